#pragma once
// The text file of the current language and the layout of its keyed blocks.
//
// The file "text/" + lang + "_text.txt" holds blocks, each opened by a header line that
// begins "<p" + key. A block's lines are split at single spaces into tokens: tags (two
// characters from the table below, then their argument) and words. configText lays one
// block out as a group of line groups of word objects, wrapping at a width:
//
//     auto block = book.textmodule->configText({.pageGroup = textGroup, .part = "5_1",
//                                               .x = 1024, .y = 55, .anchor = {0.5f, 0.f},
//                                               .fill = {1, 1, 1, 1}, .stroke = engine::Color{0, 0, 0, 1},
//                                               .wordsync = true});
//     textGroup->insert(block);            // the caller owns the result
//     block->word(0)                        // the first word object
//
// Tags: "<s"n size n x fontRatio, ">s"; "<b", ">b" bold; "<i", ">i" italic; "<o" (no
// change), ">o" outline off; "<c"r,g,b plain fill colour, ">c"; "<h"name dispatch, ">h";
// "<l"n line advance of the display line being built, ">l"; "<g"name inline image
// "text/" + lang + "_" + name + ".png".
//
// Bad input never stops the layout: a missing file or key, a block without words, a tag
// argument that is no number, a missing inline image and invalid UTF-8 each give one
// diagnostic line, and whatever can be laid out is.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/include/engine/display.h"
#include "engine/include/engine/types.h"

namespace book {

class Book;

// Cuts text at every occurrence of sep and appends the pieces, in order, to list.
// Empty pieces stay; the piece after the last separator is always appended. An empty
// separator appends the whole text as one piece.
std::vector<std::string> split(std::string_view text, std::string_view sep, std::vector<std::string> list = {});

// ---------------------------------------------------------------------------
// Reading the text file

// The lines of a text file: cut at "\n", one "\r" at the end of a line dropped.
std::vector<std::string> textFileLines(std::string_view fileText);

// Where a block's lines lie in the list of lines: [first, end). The line right after a
// header always belongs to the block; the block then runs up to the next line that
// begins with "<p".
struct BlockRange {
    size_t first = 0, end = 0;
    size_t size() const { return end - first; }
};
// The first header, in file order, whose text right after "<p" begins with key (a
// prefix match). Nothing for an empty key or when no header matches.
std::optional<BlockRange> findBlock(const std::vector<std::string>& lines, std::string_view key);

// The two characters that open a tag, or nothing for a word. A token is a tag when its
// first two characters are one of the openers; its argument is the rest of the token.
std::optional<std::string_view> tagOpener(std::string_view token);

// Words of a block's lines, as configText counts them: every non-empty token that is
// no tag, plus every "<g" inline image. A token of punctuation only is a word too.
int countWords(const std::vector<std::string>& lines, BlockRange range);

// ---------------------------------------------------------------------------
// Layout options and result

struct TextAnchor {
    float x = 0.5f, y = 0.5f;
};

// A second layout pass for the lines start to last (1-based, inclusive).
struct TextRepos {
    int start = 1;
    std::optional<int> last{};           // default: start
    std::string justify{};               // default: the block's justify
    std::optional<TextAnchor> anchor{};  // default: {0.5, 0}
    float x = 0, y = 0;
};

// The options of configText. Empty strings take the default.
struct TextConfig {
    std::weak_ptr<engine::Group> pageGroup{};  // required: where words are measured and lines built
    std::string part{};                        // required: the block key
    float x = 0, y = 0;                        // where the block's anchor point goes
    TextAnchor anchor{};                       // anchor of the block and of each line
    std::string font{};                        // regular: "fonts/" + value; default "fonts/plathorn-extbla";
                                               // "systemFont", "systemFontBold": the system fonts
    std::string bold{};                        // bold: "fonts/" + value; default the system bold font
    std::string italic{};                      // italic: "fonts/" + value; default the system font
    float fontSize = 60;                       // start size; x fontRatio on small screens only
    std::optional<float> fontRatio{};          // default: scale of device
    std::optional<float> txtWidth{};           // wrap width; default: screenWidth of device
    std::optional<float> lineSpace{};          // default: 24 on small screens, else 18
    engine::Color fill{0, 0, 0, 1};
    std::optional<engine::Color> stroke{};  // outline colour; given = outlined words
    std::optional<engine::Color> shadow{};  // drop-shadow colour (only without stroke)
    std::string justify{};                  // "left" (default), "right", anything else centres
    bool wordsync = false;                  // the caller reveals the words: outlines not flattened at build
    std::optional<TextRepos> repos{};
};

// One display line of a block.
class TextLine : public engine::Group {
public:
    std::optional<float> lineH{};  // the advance given by "<l" on this line
};

// One word of a block in reading order.
struct TextWord {
    engine::ObjectRef object{};  // the word's display object (plain text, outlined group or image)
    std::string text{};          // its token ("<g" + name for an inline image)
    std::string dispatch{};      // the "<h" name in force, or empty
    bool image = false;          // an inline image
};

// The result of configText: a group named "textGroup" whose children are the lines from
// the top (after snapShot, the flattened lines).
class TextBlock : public engine::Group {
public:
    std::string key{};                  // the block key asked for
    std::vector<TextWord> wordIndex{};  // the words in reading order
    int wordCount = 0;
    std::optional<engine::Color> stroke{};  // the outline in force at the end of the block
    bool strokeCancelled = false;           // ">o" switched the outline off
    float lineAdvance = 0;                  // font size at the end of the block + line spacing

    // Word i (0-based) of wordIndex; null when out of range or gone.
    engine::ObjectPtr word(size_t i) const;
    // The line groups (TextLine) among the children, from the top.
    std::vector<std::shared_ptr<TextLine>> lines() const;

    // Flattens every child wider than 0 into one snapshot object in place of them.
    // Children that are snapshots already stay as they are.
    void snapShot();
};

// ---------------------------------------------------------------------------
// The module

class Textmodule {
public:
    // Reads nothing: createLines reads the file of the current language.
    explicit Textmodule(Book& book);

    // Reads "text/" + lang of gal + "_text.txt" into the list of lines, replacing the
    // previous list (an empty list, with a diagnostic, when the file is missing).
    void createLines();

    // Lays one block out. Always returns a group: an empty one for a missing key.
    std::shared_ptr<TextBlock> configText(const TextConfig& cfg);

    void dispose() {}

    // The number of words configText gives the block (0 when the key has no block).
    int wordCount(std::string_view key) const;
    bool hasBlock(std::string_view key) const { return findBlock(lines_, key).has_value(); }
    // The lines of the block (a copy), empty when the key has no block.
    std::vector<std::string> blockLines(std::string_view key) const;

    const std::vector<std::string>& lines() const { return lines_; }
    const std::string& lang() const { return lang_; }

    Book& book;

private:
    std::vector<std::string> lines_{};
    std::string lang_{};
};

}  // namespace book
