/*
 * Turns the JSON text of a language's cue file into a CueTable and answers lookups on it. Control
 * runs from wordsync_en through loadCueTable, which reads the asset, to parseCueTable, which
 * checks each entry before handing it to set. A bad entry costs only its own list, while a
 * document that is not a JSON object yields an empty table. Lists sit in an ordered map keyed
 * {page, k}, so the lists of one page are neighbours.
 */
#include "book/framework/wordsync_en.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/resources.h"

namespace book {

namespace {

// "<page>_<k>" with both numbers positive and without leading zeros or signs.
bool parseKey(std::string_view key, int& page, int& k) {
    const size_t us = key.find('_');
    if (us == std::string_view::npos || us == 0 || us + 1 >= key.size()) return false;
    auto number = [](std::string_view s, int& out) {
        // Six digits at most always fit an int; the tighter page and text limits are the caller's
        // check. Refusing a leading zero keeps "01_2" from naming the same list as "1_2".
        if (s.empty() || s.size() > 6 || s[0] == '0') return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    };
    // The split is at the first underscore, so "1_2_3" leaves "2_3" for k and fails on the digit
    // test.
    return number(key.substr(0, us), page) && number(key.substr(us + 1), k);
}

}  // namespace

// The pointer refers into the map: it stays valid while other keys are added, but not after clear
// or the table's end.
const CueList* CueTable::list(int page, int k) const {
    auto it = lists_.find({page, k});
    return it == lists_.end() ? nullptr : &it->second;
}

std::vector<CueList> CueTable::page(int p) const {
    std::vector<CueList> out;
    for (auto it = lists_.lower_bound({p, 0}); it != lists_.end() && it->first.first == p; ++it) {
        const int k = it->first.second;
        // With lists for k = 1 and 3, out grows to 1, then to 3, and index 1 stays empty. The
        // index k - 1 needs k >= 1, which parseKey ensures.
        if (static_cast<int>(out.size()) < k) out.resize(static_cast<size_t>(k));
        out[static_cast<size_t>(k - 1)] = it->second;
    }
    return out;
}

void CueTable::set(int page, int k, CueList cues) { lists_[{page, k}] = std::move(cues); }

size_t CueTable::cueCount() const {
    size_t n = 0;
    for (const auto& [key, l] : lists_) n += l.size();
    return n;
}

CueTable parseCueTable(std::string_view text, const std::string& lang, engine::Diagnostics& diag,
                       std::string_view source) {
    CueTable table;
    table.lang = lang;
    const std::string src(source);
    // The final false turns exceptions off, so a syntax error comes back as a discarded value.
    const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        diag.line("cue table " + src + " is not valid JSON: no word cues for \"" + lang + "\"");
        return table;
    }
    if (!j.is_object()) {
        diag.line("cue table " + src + " is not a JSON object: no word cues for \"" + lang + "\"");
        return table;
    }
    for (const auto& [key, value] : j.items()) {
        int page = 0, k = 0;
        if (!parseKey(key, page, k) || page > CueTable::kMaxPage || k > CueTable::kMaxText) {
            diag.line("cue table " + src + ": key \"" + key + "\" is not <page>_<text>: skipped");
            continue;
        }
        if (!value.is_array() || value.size() > CueTable::kMaxCues) {
            diag.line("cue table " + src + ": \"" + key + "\" is not a list of cues: skipped");
            continue;
        }
        CueList cues;
        cues.reserve(value.size());
        bool ok = true;
        for (const auto& v : value) {
            if (!v.is_number()) {
                ok = false;
                break;
            }
            const double ms = v.get<double>();
            // Testing the double first keeps the cast below in int range; 153.0 passes, 153.5 does
            // not.
            if (!std::isfinite(ms) || ms < 0 || ms > CueTable::kMaxCue || ms != std::floor(ms)) {
                ok = false;
                break;
            }
            cues.push_back(static_cast<int>(ms));
        }
        // Cues match words by position, so leaving out one bad cue would shift all later ones; the
        // whole list goes instead.
        if (!ok) {
            diag.line("cue table " + src + ": \"" + key +
                      "\" holds a cue that is not a whole number of ms from 0 to an hour: skipped");
            continue;
        }
        table.set(page, k, std::move(cues));
    }
    return table;
}

std::string cueTablePath(const std::string& lang) { return "text/wordsync_" + lang + ".json"; }

CueTable loadCueTable(const engine::Assets& assets, engine::Diagnostics& diag, const std::string& lang) {
    const std::string path = cueTablePath(lang);
    auto text = assets.readText(path);  // a missing file gives its own diagnostic line
    if (!text) {
        diag.line("no cue table " + path + ": the words of \"" + lang + "\" pop in together");
        CueTable t;
        t.lang = lang;
        return t;
    }
    return parseCueTable(*text, lang, diag, path);
}

CueTable wordsync_en(const engine::Assets& assets, engine::Diagnostics& diag) {
    return loadCueTable(assets, diag, "en");
}

}  // namespace book
