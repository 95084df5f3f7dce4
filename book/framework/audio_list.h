#pragma once
// The sound lists: one flat list of interface sounds ("global"), loaded once at
// start-up, and one list per page ("p" + page id), loaded when the page has shown.
#include <map>
#include <optional>
#include <string>
#include <vector>
#include "book/config.h"

#include <nlohmann/json.hpp>

namespace book {

struct Device;

// One clip of a list.
struct AudioListEntry {
    std::string name{};                   // the name every caller uses; required
    std::string file{};                   // without folder and extension; required
    std::optional<std::string> format{};  // extension with its dot; default the device's
    std::optional<std::string> type{};    // "stream" or "sound": overrides the sub-list's kind
    bool global = false;                  // stays loaded for the whole run
    bool globalList = false;              // survives page changes until demoted
    std::optional<double> vol{};          // volume when a play call gives none
    bool music = false;                   // no vol anywhere: plays at gal.musicVol
    bool voExcept = false;                // never lowered under narration
};

// A list: flat (every element one entry of kind "sound"), or sub-lists (the first of
// streams, the second of sounds, any further ones of streams).
struct SoundList {
    bool flat = false;
    std::vector<std::vector<AudioListEntry>> subLists{};  // a flat list is subLists[0]
};

class AudioList {
public:
    explicit AudioList(const Device& device);

    // ".m4a" on Apple devices, else ".ogg"; ".wav" is offered for entries that need it.
    std::string ext{};
    static constexpr const char* kWav = ".wav";

    std::map<std::string, SoundList> lists{};

    const SoundList* find(const std::string& name) const;
    // The kind an entry loads as ("sound" or "stream") within its list.
    static std::string kindOf(const SoundList& l, size_t subList, const AudioListEntry& e);

    // Every list as JSON (for the content generator and checks):
    // {"ext": ".ogg", "lists": {name: {"flat": bool, "subLists": [[{entry}...]...]}}}
    nlohmann::json toJson() const;
    // Every file a list names, as a path under the asset root with this list's extension.
    std::vector<std::string> files() const;
};

}  // namespace book
