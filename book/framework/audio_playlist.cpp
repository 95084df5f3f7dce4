#include "book/framework/audio_playlist.h"

namespace book {

const ScriptFn* AudioPlaylist::script(const PageId& page, int n) const {
    (void)book_;
    auto p = part.find(page);
    if (p == part.end()) return nullptr;
    auto s = p->second.find(n);
    if (s == p->second.end() || !s->second) return nullptr;
    return &s->second;
}

}  // namespace book
