/*
 * Reads the book's text into blocks and words, and gives each word a start time in the narration.
 * parseTextFile and findBlock supply a block, layoutWords turns its lines into words, speechText
 * joins those into the spoken string with code point offsets, and mapCues uses the offsets to tie
 * narrator events to words. Word indexes must stay aligned throughout: wordStart and the final
 * cues are parallel to the same LayoutWord list.
 */
#include "tools/contentgen/wordsplit.h"

#include <algorithm>
#include <array>

namespace contentgen {

namespace {

// Adjacent spaces yield empty tokens ("a  b" gives "a", "", "b"), which layoutWords skips.
std::vector<std::string> splitSpaces(std::string_view line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t sp = line.find(' ', start);
        if (sp == std::string_view::npos) {
            out.emplace_back(line.substr(start));
            return out;
        }
        out.emplace_back(line.substr(start, sp - start));
        start = sp + 1;
    }
}

// Multi-byte punctuation marks that must not count as letters.
constexpr std::array<std::string_view, 10> kWidePunct = {"\u2014", "\u2013", "\u2026", "\u00ab", "\u00bb",
                                                         "\u201c", "\u201d", "\u2018", "\u2019", "\u00a0"};

}  // namespace

// Lines before the first header are dropped. The key is what follows "<p" up to a space or tab, so
// "<p12 x" gives "12".
std::vector<TextBlock> parseTextFile(std::string_view text) {
    std::vector<TextBlock> blocks;
    bool needFirstLine = false;
    std::size_t pos = 0;
    // The <= admits one more pass when the text ends in a line feed; the empty line it adds is
    // removed after the loop.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = nl == std::string_view::npos ? text.substr(pos) : text.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Right after a header this test is off, so a line that itself begins with "<p" is still
        // stored as text.
        if (!needFirstLine && line.size() >= 2 && line.substr(0, 2) == "<p") {
            std::string_view rest = line.substr(2);
            std::size_t end = rest.find_first_of(" \t");
            blocks.push_back({std::string(rest.substr(0, end)), {}});
            needFirstLine = true;
        } else if (!blocks.empty()) {
            blocks.back().lines.emplace_back(line);
            needFirstLine = false;
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    // A file that ends with a line feed gives one empty last line: not part of the block.
    if (!blocks.empty() && !blocks.back().lines.empty() && blocks.back().lines.back().empty() && !text.empty() &&
        text.back() == '\n')
        blocks.back().lines.pop_back();
    return blocks;
}

// The pointer refers into `blocks` and holds only while that vector is unchanged. Key "1" also
// matches a block "12" if it comes first, and an empty key matches the first block.
const TextBlock* findBlock(const std::vector<TextBlock>& blocks, std::string_view key) {
    for (const auto& b : blocks)
        if (b.key.size() >= key.size() && std::string_view(b.key).substr(0, key.size()) == key) return &b;
    return nullptr;
}

// Looks at the first two characters only, so whatever follows them does not matter. "g" is missing
// from the closing set: ">g" is an ordinary word.
bool isTag(std::string_view token) {
    if (token.size() < 2) return false;
    static constexpr std::string_view kOpen = "sbiochlg";
    static constexpr std::string_view kClose = "sbiochl";
    if (token[0] == '<') return kOpen.find(token[1]) != std::string_view::npos;
    if (token[0] == '>') return kClose.find(token[1]) != std::string_view::npos;
    return false;
}

// An empty token counts as punctuation.
bool isPunctuationOnly(std::string_view token) {
    std::size_t i = 0;
    while (i < token.size()) {
        unsigned char c = static_cast<unsigned char>(token[i]);
        if (c < 0x80) {
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return false;
            ++i;
            continue;
        }
        bool punct = false;
        for (auto p : kWidePunct)
            if (token.substr(i, p.size()) == p) {
                i += p.size();
                punct = true;
                break;
            }
        if (!punct) return false;  // a letter outside ASCII
    }
    return true;
}

std::vector<LayoutWord> layoutWords(const TextBlock& block) {
    std::vector<LayoutWord> words;
    for (const auto& line : block.lines) {
        if (line.empty()) continue;
        for (auto& tok : splitSpaces(line)) {
            if (tok.empty()) continue;
            if (isTag(tok)) {
                // "<gred_fox" becomes an image word "red_fox"; other tags are dropped along with
                // any text attached to them.
                if (tok[0] == '<' && tok[1] == 'g') words.push_back({tok.substr(2), true, false});
                continue;
            }
            words.push_back({tok, false, isPunctuationOnly(tok)});
        }
    }
    return words;
}

namespace {
// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is one per code point
// in valid UTF-8.
std::size_t codePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

SpeechText speechText(const std::vector<LayoutWord>& words) {
    SpeechText s;
    for (const auto& w : words) {
        if (!s.text.empty()) s.text += ' ';
        s.wordStart.push_back(codePoints(s.text));
        if (w.image) {
            std::string spoken = w.text;
            std::replace(spoken.begin(), spoken.end(), '_', ' ');
            s.text += spoken;
        } else {
            s.text += w.text;
        }
    }
    s.length = codePoints(s.text);
    return s;
}

// Works in passes: place events on words, check that the times rise, interpolate words without an
// event, then fill in punctuation. Failure shows as a non-empty `error`; `cues` may then be empty
// or partly filled.
CueResult mapCues(const SpeechText& speech, const std::vector<LayoutWord>& words,
                  const std::vector<std::size_t>& eventOffsets, const std::vector<int>& eventMs, int totalMs) {
    CueResult r;
    const std::size_t n = words.size();
    std::vector<int> own(n, -1);
    // A word's range runs to the start of the next one, so the space after it belongs to it.
    // Offsets at or past the end of the speech give -1.
    auto wordAt = [&](std::size_t offset) -> std::ptrdiff_t {
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t begin = speech.wordStart[i];
            std::size_t end = i + 1 < n ? speech.wordStart[i + 1] : speech.length;
            if (offset >= begin && offset < end) return static_cast<std::ptrdiff_t>(i);
        }
        return -1;
    };
    // Events whose place in the text does not move forward are kept aside; when
    // the words skipped before the next placed event are as many as the events
    // kept aside, they are taken in order.
    std::ptrdiff_t last = -1;
    std::vector<int> pending;
    // Reads `last`, so it must run before `last` moves on. With last 0, upTo 3 and two events
    // pending, words 1 and 2 take them in order; if the counts differ, the pending times are
    // discarded.
    auto settle = [&](std::ptrdiff_t upTo) {
        std::vector<std::size_t> gap;
        for (std::ptrdiff_t i = last + 1; i < upTo; ++i)
            if (!words[static_cast<std::size_t>(i)].punctuation) gap.push_back(static_cast<std::size_t>(i));
        if (!gap.empty() && gap.size() == pending.size())
            for (std::size_t g = 0; g < gap.size(); ++g) own[gap[g]] = pending[g];
        pending.clear();
    };
    for (std::size_t e = 0; e < eventOffsets.size() && e < eventMs.size(); ++e) {
        std::ptrdiff_t w = wordAt(eventOffsets[e]);
        // `last` starts at -1, so an unplaced event (w of -1) fails the first test and never
        // indexes `words`. A second event on the same word also fails it, which leaves the word
        // its first time.
        if (w > last && !words[static_cast<std::size_t>(w)].punctuation) {
            settle(w);
            own[static_cast<std::size_t>(w)] = eventMs[e];
            last = w;
        } else {
            pending.push_back(eventMs[e]);
        }
    }
    settle(static_cast<std::ptrdiff_t>(n));
    // Anchors: the words that own an event, with their times rising.
    std::vector<std::size_t> anchors;
    // Times must rise strictly, which also leaves interpolation a positive span between two
    // anchors.
    for (std::size_t i = 0; i < n; ++i)
        if (own[i] >= 0) {
            if (!anchors.empty() && own[i] <= own[anchors.back()]) {
                r.error = "word times do not rise at \"" + words[i].text + "\"";
                return r;
            }
            anchors.push_back(i);
        }
    if (anchors.empty()) {
        r.error = "no word event maps onto the block";
        return r;
    }
    r.cues.assign(n, -1);
    for (auto a : anchors) r.cues[a] = own[a];
    for (std::size_t i = 0; i < n; ++i) {
        if (words[i].punctuation || r.cues[i] >= 0) continue;
        // The anchors around word i.
        std::size_t p = n, q = n;
        // Anchors are in ascending order, so p ends as the nearest one before i and q as the first
        // one after; n means there is none on that side.
        for (auto a : anchors) {
            if (a < i) p = a;
            if (a > i) {
                q = a;
                break;
            }
        }
        double t0, t1, x0, x1;
        if (p == n) {
            t0 = 0;
            x0 = 0;
        } else {
            t0 = own[p];
            x0 = static_cast<double>(speech.wordStart[p]);
        }
        if (q == n) {
            // After the last anchor the recording's end closes the span, pushed at least 1 ms past
            // that anchor in case totalMs is too small.
            t1 = std::max(totalMs, static_cast<int>(t0) + 1);
            x1 = static_cast<double>(speech.length);
        } else {
            t1 = own[q];
            x1 = static_cast<double>(speech.wordStart[q]);
        }
        double x = static_cast<double>(speech.wordStart[i]);
        // Linear in text position: between anchors at offset 0, 1000 ms and offset 10, 2000 ms, a
        // word at offset 4 gets 1400 ms.
        double t = x1 > x0 ? t0 + (t1 - t0) * (x - x0) / (x1 - x0) : t0;
        int cue = static_cast<int>(t);
        // Truncation can land on the previous anchor's time, so the cue moves 1 ms past it.
        // Anchors at 500 and 501 ms leave no value between them, and mapping fails.
        if (p != n && cue <= own[p]) cue = own[p] + 1;
        if (q != n && cue >= own[q]) {
            r.error = "no room for a cue of \"" + words[i].text + "\"";
            return r;
        }
        r.cues[i] = cue;
        ++r.interpolated;
    }
    // Only punctuation is still without a cue. Going left to right lets a run of marks pass the
    // same cue along; a mark at the very start looks ahead instead.
    for (std::size_t i = 0; i < n; ++i) {
        if (r.cues[i] >= 0) continue;
        if (i > 0 && r.cues[i - 1] >= 0) {
            r.cues[i] = r.cues[i - 1];
            continue;
        }
        for (std::size_t j = i + 1; j < n; ++j)
            if (r.cues[j] >= 0) {
                r.cues[i] = r.cues[j];
                break;
            }
    }
    for (std::size_t i = 0; i < n; ++i)
        if (r.cues[i] < 0) {
            r.error = "a block of punctuation only has no cue";
            return r;
        }
    return r;
}

}  // namespace contentgen
