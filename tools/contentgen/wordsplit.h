// Reading the book's text files the way the text layout reads them:
// blocks opened by "<p" header lines, tokens split at single spaces,
// tags that make no word, inline images that do.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace contentgen {

struct TextBlock {
    std::string key;
    std::vector<std::string> lines;
};

// One word object of the layout, in reading order.
struct LayoutWord {
    std::string text;          // the token as written (for "<g" the image name)
    bool image = false;        // an inline image ("<g" tag)
    bool punctuation = false;  // the token holds no letter or digit
};

// Blocks in file order. "\r" at the end of a line is dropped; the line right
// after a header always belongs to its block.
std::vector<TextBlock> parseTextFile(std::string_view text);

// First block whose key begins with `key` (prefix match, file order), or nullptr.
const TextBlock* findBlock(const std::vector<TextBlock>& blocks, std::string_view key);

// True when the token is one of the layout's tags ("<s", ">b", "<g" ...).
bool isTag(std::string_view token);

// The words of a block as the layout counts them.
std::vector<LayoutWord> layoutWords(const TextBlock& block);

// True when the token holds no letter and no digit (UTF-8 aware: any byte
// of a multi-byte sequence counts as a letter, except the punctuation marks
// listed in the source).
bool isPunctuationOnly(std::string_view token);

// What the narrator reads for a block, with the character (code point)
// offset in it at which each layout word starts (one entry per layout word).
struct SpeechText {
    std::string text;
    std::vector<std::size_t> wordStart;
    std::size_t length = 0;  // in code points
};
SpeechText speechText(const std::vector<LayoutWord>& words);

// Maps the narrator's word events onto the layout words.
// `eventOffsets` are code point offsets into SpeechText::text of each spoken
// word, `eventMs` their times, `totalMs` the length of the recording. A word
// that owns events takes its first event's time. A word the narrator read
// together with another one (no event of its own) takes a time between its
// neighbours', in proportion to its place in the text. A punctuation token
// takes the cue of the word before it (or after it, when it comes first).
// Returns false with a message when the events cannot be mapped (no event at
// all, or times that do not rise). `interpolated` counts the words that had
// no event of their own.
struct CueResult {
    std::vector<int> cues;
    int interpolated = 0;
    std::string error;
};
CueResult mapCues(const SpeechText& speech, const std::vector<LayoutWord>& words,
                  const std::vector<std::size_t>& eventOffsets, const std::vector<int>& eventMs, int totalMs);

}  // namespace contentgen
