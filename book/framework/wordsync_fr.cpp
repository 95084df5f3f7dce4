/*
 * Gets the French cue table by passing the language code "fr" to the loader.
 */
#include "book/framework/wordsync_fr.h"

namespace book {

CueTable wordsync_fr(const engine::Assets& assets, engine::Diagnostics& diag) {
    return loadCueTable(assets, diag, "fr");
}

}  // namespace book
