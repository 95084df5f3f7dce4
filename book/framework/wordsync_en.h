#pragma once
// The word cue table of the English narration, and the form both cue tables share.
//
// A cue list holds, for one narrated text, the time in whole milliseconds from the start
// of its narration at which each word pops in, one per word in reading order. A table
// holds the cue lists of every story page: the k-th list of page p belongs to the page's
// k-th narrated text (the text block and recording p + "_" + k).
//
// The tables ship as data beside the narration recordings: "text/wordsync_" + lang +
// ".json", one JSON object keyed "<page>_<k>" whose values are arrays of whole ms:
//
//     {"1_1": [55], "1_2": [153, 336, 611, 851, 998, 1179], ...}
//
// The file is read as untrusted input: a missing or unreadable file, a key that is not
// "<page>_<k>", or a list holding anything but whole non-negative milliseconds gives one
// diagnostic line and leaves that part of the table empty (its words then pop in
// together).
//
//     CueTable en = wordsync_en(eng.assets, eng.diag);
//     if (const CueList* cues = en.list(1, 2)) ...   // page 1, second text
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Assets;
class Diagnostics;
}  // namespace engine

namespace book {

// Whole milliseconds from the start of a narration, one per word in reading order.
using CueList = std::vector<int>;

class CueTable {
public:
    // Bounds of what a table file may hold.
    static constexpr int kMaxPage = 999;
    static constexpr int kMaxText = 999;
    static constexpr int kMaxCue = 3600000;    // an hour
    static constexpr size_t kMaxCues = 10000;  // per list

    std::string lang{};

    // The list of page p's k-th narrated text; null when the table has none.
    const CueList* list(int page, int k) const;
    // The lists of page p in order of k, up to its highest k (a gap is an empty list).
    std::vector<CueList> page(int p) const;
    void set(int page, int k, CueList cues);
    void clear() { lists_.clear(); }

    bool empty() const { return lists_.empty(); }
    size_t listCount() const { return lists_.size(); }
    size_t cueCount() const;
    const std::map<std::pair<int, int>, CueList>& lists() const { return lists_; }

private:
    std::map<std::pair<int, int>, CueList> lists_{};
};

// Reads a table from the text of its file; `source` names it in diagnostics.
CueTable parseCueTable(std::string_view json, const std::string& lang, engine::Diagnostics& diag,
                       std::string_view source);
// The path of a language's table under the asset root.
std::string cueTablePath(const std::string& lang);
// Reads "text/wordsync_" + lang + ".json" from the asset root (an empty table, with a
// diagnostic, when it is missing or unreadable).
CueTable loadCueTable(const engine::Assets& assets, engine::Diagnostics& diag, const std::string& lang);

// The English table.
CueTable wordsync_en(const engine::Assets& assets, engine::Diagnostics& diag);

}  // namespace book
