#pragma once
// The word cue table of the French narration ("text/wordsync_fr.json"); its form is the
// one both tables share (wordsync_en.h). The French cues are not always rising: words
// whose cues are equal pop in together, and a cue lower than the one before pops its
// word in before the previous word.
#include "book/framework/wordsync_en.h"

namespace book {

// The French table.
CueTable wordsync_fr(const engine::Assets& assets, engine::Diagnostics& diag);

}  // namespace book
