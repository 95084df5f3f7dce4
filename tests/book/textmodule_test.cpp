// Text file and text layout: reading blocks, words and lines, tags, alignment, repos,
// flattening, and the faults of bad text files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "book/book.h"
#include "book/config.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "book/framework/textmodule.h"
#include "engine/include/engine/engine.h"
#include "engine/include/engine/resources.h"
#include "engine/sdl/sdl_fonts.h"

namespace {

using book::TextBlock;
using book::TextConfig;

// Fixed-width measuring (no font files): a glyph is 0.6 x size wide, 1.2 x size high.
// At size 10 every character and the space are 6 units wide and lines 12 high.
constexpr float kChar = 6;

// One laid-out word with its edges in content coordinates. The defaulted comparison is exact on
// text and floats, so two layouts match as equal box lists when nothing has moved at all.
struct Box {
    std::string text;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Box&) const = default;
};

// GoogleTest finds this through the argument's namespace and prints readable boxes when a
// comparison of box lists fails.
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << b.text << " [" << b.x0 << "," << b.y0 << " - " << b.x1 << "," << b.y1 << "]";
}

// Collects the boxes in word order but skips words without a drawn area, so a box's position can
// differ from its word's: three words with a missing image in between give two boxes.
std::vector<Box> boxes(const TextBlock& b) {
    std::vector<Box> out;
    for (const auto& w : b.wordIndex) {
        // The index holds weak references, so the block has to stay alive while it is read. In
        // boxes(*lay(...)) the temporary lives until the end of the full expression, which is long
        // enough.
        auto o = w.object.lock();
        if (!o) continue;
        const auto cb = o->contentBounds();
        if (cb.empty) continue;  // a placeholder for a missing image
        out.push_back({w.text, cb.xMin, cb.yMin, cb.xMax, cb.yMax});
    }
    return out;
}

// Gives the words of each display line, joined by one space whatever the real gap. A line without
// words yields an empty string, which is how the wrap tests see an empty line.
std::vector<std::string> lineTexts(const TextBlock& b) {
    std::vector<std::string> out;
    for (const auto& l : b.lines()) {
        std::string s;
        for (const auto& c : l->children()) {
            // Children are matched to index entries by identity and not by text, so equal words on
            // different lines can't be confused.
            for (const auto& w : b.wordIndex)
                if (w.object.lock() == c) s += (s.empty() ? "" : " ") + w.text;
        }
        out.push_back(s);
    }
    return out;
}

// Shared set-up for the layout tests. The order of the fields matters: book is built on eng and tm
// on book, and members are destroyed in reverse, so each one goes before what it was built on.
class TextmoduleTest : public ::testing::Test {
protected:
    engine::Engine eng{{.assetRoot = ORBELUNE_FIXTURES}};
    book::Book book{eng, {.goFirstScene = false}};
    std::shared_ptr<engine::Group> pageGroup;
    std::unique_ptr<book::Textmodule> tm;

    // createLines reads the text file of the current language, so it has to run before a test asks
    // for a block.
    void SetUp() override {
        pageGroup = engine::newGroup(eng.stage.get());
        tm = std::make_unique<book::Textmodule>(book);
        tm->createLines();
    }

    // Setting the language alone leaves the lines already read in place; the second call to
    // createLines replaces them.
    void setLang(const std::string& lang) {
        book.gal->lang = lang;
        tm->createLines();
    }

    // Small fixed-width text: size 10, wrapping at 1000 unless given.
    std::shared_ptr<TextBlock> lay(const std::string& key, TextConfig cfg = {}) {
        // The fixture's group and the key overwrite whatever the caller put in these two fields.
        cfg.pageGroup = pageGroup;
        cfg.part = key;
        // 60 is the config's default and is taken here to mean "not given". A test that really
        // wants size 60 has to call configText itself, as the screen class test does.
        if (cfg.fontSize == 60) cfg.fontSize = 10;
        // The width is optional, so an explicit 0 counts as given and reaches the layout
        // unchanged; the test of broken options depends on that.
        if (!cfg.txtWidth) cfg.txtWidth = 1000;
        return tm->configText(cfg);
    }

    // Distance between the tops of two successive lines at size 10, 28 units, when no line tag is
    // in force.
    float advance() const { return 10 + 18; }  // size + line spacing on a big screen
};

// ---------------------------------------------------------------------------
// The file and its blocks

TEST(TextFile, SplitKeepsEmptyPiecesAndTheLastOne) {
    struct Case {
        std::string text, sep;
        std::vector<std::string> want;
    };
    // A doubled separator yields an empty piece, empty input yields one empty piece and not an
    // empty list, and an empty separator returns the text whole.
    const Case cases[] = {
        {"a b", " ", {"a", "b"}}, {"a  b", " ", {"a", "", "b"}}, {"a,", ",", {"a", ""}},
        {"", ",", {""}},          {"x\ny", "\n", {"x", "y"}},    {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) EXPECT_EQ(book::split(c.text, c.sep), c.want) << c.text;
    // The third argument is a list to append to: its pieces come first in the result.
    EXPECT_EQ(book::split("b,c", ",", {"a"}), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(TextFile, CarriageReturnsAreDroppedAtLineEnds) {
    EXPECT_EQ(book::textFileLines("<pa\r\nx y\r\n\r\nz"), (std::vector<std::string>{"<pa", "x y", "", "z"}));
    // The newline that ends the file opens no further line, unlike in split, where "a," gives a
    // second, empty piece.
    EXPECT_EQ(book::textFileLines("<pa\nx y\n\nz\n"), (std::vector<std::string>{"<pa", "x y", "", "z"}));
}

TEST(TextFile, FindBlockMatchesTheFirstHeaderByPrefix) {
    const auto lines = book::textFileLines("junk\n<pk10 rest\nten\n<pk1\none\n<pq\n<pnot a header\nq2\n<pz");
    struct Case {
        std::string key;
        std::optional<std::pair<size_t, size_t>> range;
    };
    const Case cases[] = {
        {"k10", std::pair<size_t, size_t>{2, 3}},
        {"k1", std::pair<size_t, size_t>{2, 3}},  // a prefix of an earlier header's key
        {"k", std::pair<size_t, size_t>{2, 3}},
        {"q", std::pair<size_t, size_t>{6, 8}},  // the line right after a header is the block's
        {"not", std::nullopt},
        {"z", std::pair<size_t, size_t>{9, 9}},  // a header on the last line: an empty block
        {"zz", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto r = book::findBlock(lines, c.key);
        // The presence check is fatal because the code below dereferences the expected range
        // whenever a block was found.
        ASSERT_EQ(r.has_value(), c.range.has_value()) << c.key;
        if (r) {
            EXPECT_EQ(r->first, c.range->first) << c.key;
            EXPECT_EQ(r->end, c.range->second) << c.key;
        }
    }
}

TEST(TextFile, WordsAreTokensThatAreNoTagsPlusInlineImages) {
    struct Case {
        std::string line;
        int words;
    };
    // Tokens are split at spaces, and the empty ones between two spaces don't count. In "<h go"
    // the tag ends at the space with no argument, so "go" is an ordinary word; "<p", "<x" and a
    // lone "<" open no tag and count as words themselves.
    const Case cases[] = {
        {"<s90 Rumble!", 1},
        {"a  b", 2},
        {"closer — what , now", 5},  // punctuation alone is a word
        {"<b bold >b <c1,0,0 red >c", 2},
        {"a <gstar b", 3},  // an inline image is a word
        {"<hgo >h <l30 >l <o >o <i >i >s", 0},
        {"<h go", 1},    // a tag's argument has no space in it
        {"<p <x <", 3},  // not tag openers
        {"", 0},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines{c.line};
        // {0, 1} is the half-open range that covers the single line.
        EXPECT_EQ(book::countWords(lines, {0, 1}), c.words) << c.line;
    }
}

// ---------------------------------------------------------------------------
// Words and lines

TEST_F(TextmoduleTest, ResultIsATextGroupOfLinesOfWords) {
    auto b = lay("twolines");
    EXPECT_EQ(b->name, "textGroup");
    EXPECT_EQ(b->wordCount, 3);
    ASSERT_EQ(b->wordIndex.size(), 3u);
    EXPECT_EQ(lineTexts(*b), (std::vector<std::string>{"aa bb", "cc"}));
    // Without outline or shadow a word is a bare text object; with either it is a group of copies,
    // and this cast would give null.
    auto w = std::dynamic_pointer_cast<engine::TextObject>(b->word(0));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->text, "aa");
    // A word is placed by its left edge and its vertical middle, so words of different sizes on
    // one line share a centre line.
    EXPECT_FLOAT_EQ(w->anchorX, 0);
    EXPECT_FLOAT_EQ(w->anchorY, 0.5f);
    EXPECT_EQ(w->fontSize, 10);
    // Nothing of the layout stays behind in the measuring group.
    EXPECT_EQ(pageGroup->numChildren(), 0u);
    // The result comes back without a parent, so inserting it into the scene is left to the
    // caller.
    EXPECT_EQ(b->parent(), nullptr);
}

// With the anchor at the left edge the first word covers 0 to 12, the space 12 to 18, and the
// second word starts at 18. Both sit at the same height.
TEST_F(TextmoduleTest, WordsFollowEachOtherOneSpaceApart) {
    auto bx = boxes(*lay("one", {.anchor = {0, 0}}));
    ASSERT_EQ(bx.size(), 2u);
    EXPECT_FLOAT_EQ(bx[0].x0, 0);
    EXPECT_FLOAT_EQ(bx[0].x1, 2 * kChar);
    EXPECT_FLOAT_EQ(bx[1].x0, 3 * kChar);
    EXPECT_FLOAT_EQ(bx[1].y0, bx[0].y0);
}

// The blank line has no box of its own and shows up just as distance: the second word lies 2 x 28
// = 56 units below the first, against 28 in the block without a gap.
TEST_F(TextmoduleTest, BlankLineInsideABlockGivesOneAdvanceOfGap) {
    for (const char* key : {"gap", "gap_lf"}) {
        auto bx = boxes(*lay(key));
        ASSERT_EQ(bx.size(), 2u) << key;
        EXPECT_FLOAT_EQ(bx[1].y0 - bx[0].y0, 2 * advance()) << key;
    }
    auto bx = boxes(*lay("notrail"));
    EXPECT_FLOAT_EQ(bx[1].y0 - bx[0].y0, advance());
}

// The anchor is at the bottom on purpose. If trailing blank lines counted towards the height, they
// would push the words up, and the two box lists would differ.
TEST_F(TextmoduleTest, BlankLinesAtTheEndLeaveNoGap) {
    auto trail = lay("trail", {.anchor = {0.5f, 1}});
    auto notrail = lay("notrail", {.anchor = {0.5f, 1}});
    EXPECT_EQ(trail->numChildren(), 2u);
    EXPECT_EQ(boxes(*trail), boxes(*notrail));
    EXPECT_FLOAT_EQ(trail->contentBounds().yMax, notrail->contentBounds().yMax);
}

TEST_F(TextmoduleTest, CrlfFileLaysOutExactlyLikeLf) {
    const std::vector<std::string> keys{"one",     "spaces",  "twolines", "gap",   "gap_lf", "trail", "notrail",
                                        "wide",    "long",    "k1",       "first", "sizes",  "tags",  "line",
                                        "justify", "outline", "badtags",  "blank", "punct",  "last"};
    std::map<std::string, std::vector<Box>> lf;
    std::map<std::string, size_t> lfLines;
    for (const auto& k : keys) {
        // The narrow width forces wraps and right alignment ties each line's position to its
        // width, so a carriage return left on a word would show in its text or its place.
        auto b = lay(k, {.txtWidth = 90, .justify = "right", .wordsync = true});
        lf[k] = boxes(*b);
        // Empty lines have no boxes, so the number of lines is compared separately.
        lfLines[k] = b->numChildren();
    }
    // The LF results must be complete before this call, because it replaces the lines that lay
    // reads from.
    setLang("cr");
    for (const auto& k : keys) {
        auto b = lay(k, {.txtWidth = 90, .justify = "right", .wordsync = true});
        EXPECT_EQ(boxes(*b), lf[k]) << k;
        EXPECT_EQ(b->numChildren(), lfLines[k]) << k;
    }
}

// The empty token between the two spaces is neither a word nor an extra gap, so count and boxes
// equal those of the single-space block.
TEST_F(TextmoduleTest, TwoSpacesGiveTheSameGapAsOne) {
    auto one = lay("one");
    auto two = lay("spaces");
    EXPECT_EQ(two->wordCount, 2);
    EXPECT_EQ(boxes(*two), boxes(*one));
}

TEST_F(TextmoduleTest, WordAsWideAsTheWrapWidthLeavesAnEmptyLineAbove) {
    // "aaaaaaaaa" is 54 wide, 60 with one space.
    struct Case {
        float wrap;
        std::vector<std::string> lines;
    };
    // Each word adds its width plus one space, and a line breaks once the sum reaches the wrap
    // width, even before its first word. At 61 the long word's 60 fits, but "bb" brings the sum to
    // 60 + 18 = 78; at 79 both words stay together.
    const Case cases[] = {
        {60, {"", "aaaaaaaaa", "bb"}},  // reaches the wrap width: an empty line above
        {50, {"", "aaaaaaaaa", "bb"}},  // wider than it
        {61, {"aaaaaaaaa", "bb"}},      // fits; "bb" then wraps
        {79, {"aaaaaaaaa bb"}},
    };
    for (const auto& c : cases) {
        auto b = lay("wide", {.txtWidth = c.wrap});
        EXPECT_EQ(lineTexts(*b), c.lines) << c.wrap;
        // The empty line is layout and adds no word, so cue lists keep their numbering however the
        // text wraps.
        EXPECT_EQ(b->wordCount, 2);
    }
    // The empty first line still takes an advance.
    const auto lines = lay("wide", {.txtWidth = 60})->lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines[1]->y - lines[0]->y, advance());
}

// The block holds 44 letters and 16 words, so (44 + 16) x 6 = 360 units with a space per word.
// Even the widest wrap, 150, therefore needs three lines.
TEST_F(TextmoduleTest, EveryLineOfAWrappedFileLineStaysUnderTheWrapWidth) {
    const float space = kChar;
    for (bool outlined : {false, true})
        for (float wrap : {100.f, 73.f, 150.f}) {
            // wordsync keeps an outlined block as separate lines; otherwise it would be flattened
            // into one snapshot and there would be no lines to measure.
            TextConfig cfg{.txtWidth = wrap, .wordsync = true};
            if (outlined) cfg.stroke = engine::Color{0, 0, 0, 1};
            auto b = lay("long", cfg);
            EXPECT_EQ(b->wordCount, 16);
            const auto lines = b->lines();
            ASSERT_GE(lines.size(), 3u) << wrap;  // the file line wraps at least twice
            std::vector<std::string> order;
            for (const auto& l : lines) {
                float sum = 0;
                // Outlined words count with their outline, so drawn lines stay inside too.
                for (const auto& c : l->children()) sum += space + c->localBounds().width();
                // The bound is strict because a sum equal to the wrap width already breaks the
                // line.
                EXPECT_LT(sum, wrap) << "wrap " << wrap << " outlined " << outlined;
                EXPECT_LT(l->localBounds().width(), wrap);
                // Each word here is narrower than the wrap width, so the empty line seen above an
                // over-wide word must not appear.
                EXPECT_GT(l->numChildren(), 0u);
            }
            for (const auto& w : b->wordIndex) order.push_back(w.text);
            // Wrapping must neither drop, repeat nor reorder words, since cue i belongs to word i.
            EXPECT_EQ(order, book::split("aa bbb cc dddd ee fff gg hhhh ii jjj kk llll mm nnn oo pppp", " "));
        }
}

// Key "k1" is a prefix of the earlier header "<pk10", so that block wins and the word is "ten". A
// file with such keys has to put the shorter one first.
TEST_F(TextmoduleTest, PrefixKeyFindsTheEarlierBlock) {
    auto b = lay("k1");
    ASSERT_EQ(b->wordCount, 1);
    EXPECT_EQ(b->wordIndex[0].text, "ten");
    auto first = lay("first");
    ASSERT_GE(first->wordCount, 1);
    // The line right after a header is content even if it starts with "<p", so this token is laid
    // out as a plain word.
    EXPECT_EQ(first->wordIndex[0].text, "<pnot-a-header:");
}

// ---------------------------------------------------------------------------
// Tags

TEST_F(TextmoduleTest, SizesFollowTheScreenClassAndFontRatio) {
    struct Case {
        bool small;
        float aa, bb, cc;
    };
    // The base size is multiplied by the device scale on a small screen, 60 x 1.3 = 78, and stays
    // 60 on a big one. The tagged word comes out at 52 on both, and the third returns to the base
    // size.
    const Case cases[] = {{true, 78, 52, 78}, {false, 60, 52, 60}};
    for (const auto& c : cases) {
        // The two screen flags are separate fields and have to be switched together. The scale
        // stays 1.3 in both cases, which shows that a big screen leaves the base size alone.
        book.device->screenSmall = c.small;
        book.device->screenBig = !c.small;
        book.device->scale = 1.3;
        // Called directly because lay would turn the default size 60 into 10.
        auto b = tm->configText({.pageGroup = pageGroup, .part = "sizes"});
        ASSERT_EQ(b->wordCount, 3);
        const float want[] = {c.aa, c.bb, c.cc};
        for (int i = 0; i < 3; ++i) {
            auto t = std::dynamic_pointer_cast<engine::TextObject>(b->word(size_t(i)));
            ASSERT_TRUE(t);
            EXPECT_FLOAT_EQ(t->fontSize, want[i]) << "small " << c.small << " word " << i;
        }
        // Every line of a block without "<l" advances by the size in force at its end.
        EXPECT_FLOAT_EQ(b->lineAdvance, c.cc + (c.small ? 24 : 18));
    }
}

// Each tag holds until its closing tag, so the words after bold, system font and colour fall back
// to the block's own font and fill. One dispatch tag covers both "ff" and "gg".
TEST_F(TextmoduleTest, TagsChangeFontColourAndDispatch) {
    auto b = lay("tags", {.bold = "MyBold", .fill = {0, 0, 1, 1}});
    ASSERT_EQ(b->wordCount, 8);
    struct Want {
        std::string text, fontEnd;
        engine::Color color;
        std::string dispatch;
    };
    const engine::Color blue{0, 0, 1, 1}, pink{1, 0, 0.5f, 1};
    const Want want[] = {
        {"aa", "fonts/plathorn-extbla", blue, ""},
        {"bb", "fonts/MyBold", blue, ""},
        {"cc", "systemFont", blue, ""},
        {"dd", "fonts/plathorn-extbla", pink, ""},
        {"ee", "fonts/plathorn-extbla", blue, ""},
        {"ff", "fonts/plathorn-extbla", blue, "go"},
        {"gg", "fonts/plathorn-extbla", blue, "go"},
        {"hh", "fonts/plathorn-extbla", blue, ""},
    };
    for (size_t i = 0; i < 8; ++i) {
        auto t = std::dynamic_pointer_cast<engine::TextObject>(b->word(i));
        ASSERT_TRUE(t) << i;
        EXPECT_EQ(t->text, want[i].text);
        // Comparing just the end of the path keeps the test independent of what stands before it.
        EXPECT_TRUE(t->font.ends_with(want[i].fontEnd)) << t->font;
        EXPECT_EQ(t->fill.color, want[i].color) << want[i].text;
        EXPECT_EQ(b->wordIndex[i].dispatch, want[i].dispatch);
        const auto* po = book::pageObject(*t);
        if (want[i].dispatch.empty()) {
            // A word without a dispatch may have no page data at all or page data with an empty
            // dispatch; both are accepted.
            EXPECT_TRUE(!po || std::holds_alternative<std::monostate>(po->dispatch)) << want[i].text;
        } else {
            ASSERT_TRUE(po);
            ASSERT_TRUE(std::holds_alternative<std::string>(po->dispatch));
            EXPECT_EQ(std::get<std::string>(po->dispatch), "go");
        }
    }
}

TEST_F(TextmoduleTest, LineTagSetsTheAdvanceOfItsOwnDisplayLine) {
    auto b = lay("line");
    const auto lines = b->lines();
    ASSERT_EQ(lines.size(), 2u);
    // The first line carries its own advance of 99; the second has none and falls back to the
    // block's.
    EXPECT_EQ(lines[0]->lineH, 99.f);
    EXPECT_FALSE(lines[1]->lineH.has_value());  // ">l" cancelled "<l50"
    auto bx = boxes(*b);
    // Box 2 is the first word of the second line. It lies 99 units down, where the usual advance
    // would have given 28.
    EXPECT_FLOAT_EQ(bx[2].y0 - bx[0].y0, 99);
}

TEST_F(TextmoduleTest, InlineImagesAreWordsAtNaturalSizeAndNeverWrap) {
    // At this width ordinary words would have wrapped, so a single line shows that images don't
    // trigger a break.
    auto b = lay("image", {.txtWidth = 50});
    EXPECT_EQ(b->wordCount, 5);
    EXPECT_EQ(b->lines().size(), 1u);  // 18 + 3 x 40 + ... is far past 50
    auto img = std::dynamic_pointer_cast<engine::ImageObject>(b->word(1));
    ASSERT_TRUE(img);
    EXPECT_FLOAT_EQ(img->width, 40);
    EXPECT_FLOAT_EQ(img->height, 30);
    EXPECT_TRUE(b->wordIndex[1].image);
    // The index keeps the raw tag as an image word's text, and the image flag tells it from a real
    // word.
    EXPECT_EQ(b->wordIndex[1].text, "<gstar");
    // All the images of this block exist, so box numbers equal word numbers here. The gap on
    // either side of an image is one ordinary space.
    auto bx = boxes(*b);
    EXPECT_FLOAT_EQ(bx[2].x0 - bx[1].x1, kChar);
    EXPECT_FLOAT_EQ(bx[4].x0 - bx[3].x1, kChar);
}

TEST(TextmoduleDisplay, InlineImagesFollowTheDisplaysImageSet) {
    struct Case {
        int pw, ph;
        std::string fileEnd;
    };
    const Case cases[] = {{2048, 1536, "text/en_star.png"}, {1024, 768, "text/en_star@2.png"}};
    for (const auto& c : cases) {
        // The display size goes in when the engine is built, so each case needs an engine of its
        // own and can't use the fixture's.
        engine::Engine eng{{.assetRoot = ORBELUNE_FIXTURES, .device = {.pixelWidth = c.pw, .pixelHeight = c.ph}}};
        book::Book b{eng, {.goFirstScene = false}};
        book::Textmodule tm(b);
        tm.createLines();
        auto blk = tm.configText({.part = "image"});
        auto img = std::dynamic_pointer_cast<engine::ImageObject>(blk->word(1));
        ASSERT_TRUE(img);
        // The display of half the size picks the file with the suffix, yet the object keeps its 40
        // x 30 units, so the layout is the same on both displays.
        EXPECT_TRUE(img->file.ends_with(c.fileEnd)) << img->file;
        EXPECT_FLOAT_EQ(img->width, 40);  // the size of the file without suffix
        EXPECT_FLOAT_EQ(img->height, 30);
    }
}

TEST_F(TextmoduleTest, JustifyAlignsLinesToTheWidest) {
    struct Case {
        std::string justify;
        int edge;  // 0 left, 1 centre, 2 right
    };
    // An empty justify means left, and "middle" is another word for "center".
    const Case cases[] = {{"left", 0}, {"", 0}, {"right", 2}, {"center", 1}, {"middle", 1}};
    for (const auto& c : cases) {
        for (float ax : {0.f, 0.5f, 1.f}) {
            auto b = lay("justify", {.x = 500, .y = 300, .anchor = {ax, 0}, .justify = c.justify});
            const auto lines = b->lines();
            ASSERT_EQ(lines.size(), 3u);
            // The first line of this block is the widest, so it serves as the reference for the
            // edges of the others.
            const auto wide = lines[0]->contentBounds();
            for (const auto& l : lines) {
                const auto lb = l->contentBounds();
                const float got = c.edge == 0 ? lb.xMin : c.edge == 2 ? lb.xMax : lb.centerX();
                const float want = c.edge == 0 ? wide.xMin : c.edge == 2 ? wide.xMax : wide.centerX();
                EXPECT_NEAR(got, want, 1e-3) << c.justify << " ax " << ax;
            }
            // The block's anchor point lies at (x, y).
            const auto all = b->contentBounds();
            // With x 500 and a block of width w, the left edge must lie at 500 - ax x w. The
            // anchor moves the block as a whole and leaves the lines' alignment to each other
            // alone.
            EXPECT_NEAR(all.xMin + ax * all.width(), 500, 1e-3);
            EXPECT_NEAR(all.yMin, 300, 1e-3);
        }
    }
}

TEST_F(TextmoduleTest, ReposLaysTheLastLinesOutAgainElsewhere) {
    // Line numbers in repos start at 1, so start 3 moves lines[2]. With no last given, it moves
    // that line alone.
    auto b = lay("justify",
                 {.x = 500,
                  .y = 300,
                  .anchor = {0.5f, 0},
                  .repos = book::TextRepos{.start = 3, .justify = "left", .anchor = {{0, 0}}, .x = 100, .y = 1000}});
    EXPECT_FLOAT_EQ(b->x, 0);  // with repos the result stays at the origin
    EXPECT_FLOAT_EQ(b->y, 0);
    // The block itself stays at the origin, so each line's own position has to carry its full
    // offset; that lets one block sit in two places.
    const auto lines = b->lines();
    ASSERT_EQ(lines.size(), 3u);
    const auto l3 = lines[2]->contentBounds();
    EXPECT_NEAR(l3.xMin, 100, 1e-3);
    EXPECT_NEAR(l3.yMin, 1000, 1e-3);
    // The first lines stay where the first pass put them: top centre at (500, 300).
    const auto l1 = lines[0]->contentBounds();
    EXPECT_NEAR(l1.centerX(), 500, 1e-3);
    EXPECT_LT(l1.yMax, 400);

    // Default anchor {0.5, 0}, last defaulting to start, range beyond the block clamped.
    auto d = lay("justify", {.repos = book::TextRepos{.start = 2, .x = 700, .y = 50}});
    const auto l2 = d->lines()[1]->contentBounds();
    EXPECT_NEAR(l2.centerX(), 700, 1e-3);
    EXPECT_NEAR(l2.yMin, 50, 1e-3);
    auto e = lay("justify", {.repos = book::TextRepos{.start = 2, .last = 9, .x = 700, .y = 50}});
    // The range 2 to 9 is cut to the three lines that exist; the layout is kept and the cut is
    // reported.
    EXPECT_EQ(e->lines().size(), 3u);
    EXPECT_TRUE(eng.diag.seen("repos"));
}

// ---------------------------------------------------------------------------
// Outlined text and flattening

TEST_F(TextmoduleTest, OutlinedBlockIsFlattenedAtOnceWithoutWordsync) {
    // Without wordsync an outline still in force at the end would flatten this block at once, so
    // the tag that closes it decides the result.
    auto b = lay("outline", {.fill = {1, 1, 1, 1}, .stroke = engine::Color{0, 0, 0, 1}});
    // ">o" in the middle: the outline is no longer in force, nothing is flattened.
    EXPECT_FALSE(b->stroke.has_value());
    EXPECT_TRUE(b->strokeCancelled);
    EXPECT_EQ(b->lines().size(), 2u);
    for (size_t i = 0; i < 4; ++i) {
        auto w = b->word(i);
        ASSERT_TRUE(w);
        if (i < 3) {
            auto g = std::dynamic_pointer_cast<engine::Group>(w);
            ASSERT_TRUE(g) << i;
            // An outlined word is a group of six text copies. The last child carries the fill
            // colour, which is why child 5 is the one checked.
            EXPECT_EQ(g->numChildren(), 6u);
            // Outlined words take the block's fill, not the colour tag's.
            auto top = std::dynamic_pointer_cast<engine::TextObject>(g->child(5));
            EXPECT_EQ(top->fill.color, (engine::Color{1, 1, 1, 1}));
        } else {
            // The fourth word follows the closing tag, so it is a single text object again.
            EXPECT_TRUE(std::dynamic_pointer_cast<engine::TextObject>(w)) << i;
        }
    }

    auto flat = lay("twolines", {.stroke = engine::Color{0, 0, 0, 1}});
    ASSERT_TRUE(flat->stroke.has_value());
    // Both lines have moved into one snapshot, which is now the block's sole child, so lines()
    // can't be used to reach them any more.
    ASSERT_EQ(flat->numChildren(), 1u);
    auto snap = std::dynamic_pointer_cast<engine::Snapshot>(flat->child(0));
    ASSERT_TRUE(snap);
    const auto* po = book::pageObject(*snap);
    ASSERT_TRUE(po);
    EXPECT_TRUE(po->snapshot);
    EXPECT_GT(snap->version, 0u);
    ASSERT_EQ(snap->content->numChildren(), 1u);
    auto inner = std::dynamic_pointer_cast<engine::Group>(snap->content->child(0));
    EXPECT_EQ(inner->numChildren(), 2u);  // both lines
    // The snapshot takes the size of its content with the outlines included, so none of the
    // drawing is cut off at the edges.
    EXPECT_FLOAT_EQ(snap->width, inner->localBounds().width());
    EXPECT_FLOAT_EQ(snap->height, inner->localBounds().height());
    EXPECT_EQ(flat->wordCount, 3);
    EXPECT_TRUE(flat->word(2));  // the words live on inside the snapshot
}

TEST_F(TextmoduleTest, WordsyncLeavesOutlinesForTheCallerToFlatten) {
    auto b = lay("gap", {.stroke = engine::Color{0, 0, 0, 1}, .wordsync = true});
    // Measured before flattening, because snapShot changes this same block in place.
    const auto before = b->contentBounds();
    ASSERT_EQ(b->lines().size(), 3u);
    b->snapShot();
    // The lines with words go into one snapshot; the empty line stays; nothing moves.
    size_t snaps = 0;
    for (const auto& c : b->children())
        if (c->kind == engine::ObjectKind::Snapshot) ++snaps;
    EXPECT_EQ(snaps, 1u);
    // A snapshot doesn't count as a line, so just the empty line is left of the three.
    EXPECT_EQ(b->lines().size(), 1u);
    const auto after = b->contentBounds();
    EXPECT_NEAR(after.xMin, before.xMin, 1e-3);
    EXPECT_NEAR(after.yMin, before.yMin, 1e-3);
    EXPECT_NEAR(after.xMax, before.xMax, 1e-3);
    EXPECT_NEAR(after.yMax, before.yMax, 1e-3);
    b->snapShot();  // a second call leaves the snapshot alone
    // The two children are the snapshot and the empty line; a snapshot nested in another would
    // mean that the first had been taken up as content.
    EXPECT_EQ(b->numChildren(), 2u);
}

TEST_F(TextmoduleTest, ShadowWithoutStrokeMakesOneCopy) {
    auto b = lay("one", {.shadow = engine::Color{0, 0, 0, 0.1f}, .wordsync = true});
    auto g = std::dynamic_pointer_cast<engine::Group>(b->word(0));
    ASSERT_TRUE(g);
    // The two children are the shadow copy and the word itself, against six for an outlined word.
    EXPECT_EQ(g->numChildren(), 2u);
    EXPECT_FALSE(b->stroke.has_value());
    // A shadow alone is enough to have the block flattened when wordsync is off, although no
    // stroke is set.
    auto flat = lay("one", {.shadow = engine::Color{0, 0, 0, 0.1f}});
    EXPECT_EQ(flat->child(0)->kind, engine::ObjectKind::Snapshot);
}

// ---------------------------------------------------------------------------
// Bad text files

TEST_F(TextmoduleTest, BadTagArgumentsAreReportedAndSkipped) {
    // Clears earlier messages, so the checks below can match just what this layout reports.
    eng.diag.clearHistory();
    auto b = lay("badtags");
    EXPECT_EQ(b->wordCount, 10);  // aa .. ii and the nameless "<g"
    // Counting and laying out must treat faulty tags alike, or cue lists would run out of step
    // with the words.
    EXPECT_EQ(tm->wordCount("badtags"), 10);
    auto last = std::dynamic_pointer_cast<engine::TextObject>(b->word(9));
    ASSERT_TRUE(last);
    EXPECT_FLOAT_EQ(last->fontSize, 1536);  // a huge size tag is held at the screen height
    for (size_t i = 0; i < 9; ++i) {
        // The cast passes over the nameless image tag, which has no text object. For the other
        // words a faulty tag must leave size and colour as they were.
        if (auto t = std::dynamic_pointer_cast<engine::TextObject>(b->word(i))) {
            EXPECT_FLOAT_EQ(t->fontSize, 10) << t->text;
            EXPECT_EQ(t->fill.color, (engine::Color{0, 0, 0, 1})) << t->text;
        }
    }
    for (const char* s : {"<sxx", "<s-3", "<cred", "<c1,2", "<lzz", "\"<h\"", "\"<g\"", "<s1e30"})
        EXPECT_TRUE(eng.diag.seen(s)) << s;
    // An unreadable line height is dropped, so each line keeps the block's normal advance.
    for (const auto& l : b->lines()) EXPECT_FALSE(l->lineH.has_value());
}

TEST_F(TextmoduleTest, MissingInlineImageKeepsItsPlaceInTheWordCount) {
    eng.diag.clearHistory();
    auto b = lay("missingimg");
    // The missing image still counts, so the words after it keep their numbers and with them their
    // cues.
    EXPECT_EQ(b->wordCount, 3);
    EXPECT_TRUE(eng.diag.seen("text/en_nope.png"));
    auto bx = boxes(*b);
    ASSERT_EQ(bx.size(), 2u);  // the placeholder has no box
    // The placeholder takes neither width nor a second space: the words on either side are one
    // space, 6 units, apart.
    EXPECT_FLOAT_EQ(bx[1].x0 - bx[0].x1, kChar);
}

TEST_F(TextmoduleTest, BlockOfBlankLinesGivesAnEmptyResult) {
    eng.diag.clearHistory();
    auto b = lay("blank", {.x = 10, .y = 20});
    EXPECT_EQ(b->wordCount, 0);
    EXPECT_EQ(b->numChildren(), 0u);
    // An empty block is still placed, so a caller can use its position without checking for words
    // first.
    EXPECT_FLOAT_EQ(b->x, 10);
    EXPECT_TRUE(eng.diag.seen("holds no word"));
    b->snapShot();  // nothing to flatten
    EXPECT_EQ(b->numChildren(), 0u);
}

TEST_F(TextmoduleTest, MissingKeyGivesAnEmptyResult) {
    eng.diag.clearHistory();
    // The stroke is set so that the flattening step is also run on a block without lines.
    auto b = lay("nosuchkey", {.stroke = engine::Color{0, 0, 0, 1}});
    // A missing key yields an empty block and a message, not a null pointer, so callers can use
    // the result directly.
    ASSERT_TRUE(b);
    EXPECT_EQ(b->name, "textGroup");
    EXPECT_EQ(b->wordCount, 0);
    EXPECT_TRUE(eng.diag.seen("nosuchkey"));
    EXPECT_FALSE(tm->hasBlock("nosuchkey"));
    EXPECT_EQ(tm->wordCount("nosuchkey"), 0);
    EXPECT_EQ(lay("")->wordCount, 0);
}

TEST_F(TextmoduleTest, MissingFileEmptiesTheLinesAndLayoutGoesOn) {
    eng.diag.clearHistory();
    setLang("zz");
    // The lines of the previous language are dropped, so a missing file shows no text instead of
    // text in the wrong language.
    EXPECT_TRUE(tm->lines().empty());
    EXPECT_TRUE(eng.diag.seen("text/zz_text.txt"));
    auto b = lay("one");
    EXPECT_EQ(b->wordCount, 0);
    setLang("en");  // the next language change reads again
    EXPECT_EQ(lay("one")->wordCount, 2);
}

TEST_F(TextmoduleTest, InvalidUtf8IsReplacedAndLaidOut) {
    eng.diag.clearHistory();
    setLang("bad");
    EXPECT_TRUE(eng.diag.seen("UTF-8"));
    auto b = lay("bad");
    // A bad byte is replaced inside its word and splits nothing, so the count stays at 3.
    EXPECT_EQ(b->wordCount, 3);
    for (const auto& w : b->wordIndex) EXPECT_TRUE(engine::utf8Valid(w.text)) << w.text;
    // These three bytes are U+FFFD, the replacement character, in UTF-8. The valid two-byte "é" in
    // the next word must come through untouched.
    EXPECT_NE(b->wordIndex[0].text.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_EQ(b->wordIndex[1].text, "caf\xC3\xA9");
    EXPECT_EQ(lay("blank")->wordCount, 0);
    // The block after the damaged text must still be found, so the fault stays within its own
    // block.
    EXPECT_EQ(lay("after")->wordCount, 1);
}

TEST_F(TextmoduleTest, HugeOrBrokenOptionsNeverHang) {
    // Zero and negative wrap widths put every word on its own line behind an empty one.
    for (float wrap : {0.f, -5.f, 1e-6f}) {
        // Any word reaches such a width at once. The first leaves an empty line above it and each
        // following one opens a new line: 1 + 16 = 17.
        auto b = lay("long", {.txtWidth = wrap});
        EXPECT_EQ(b->wordCount, 16);
        EXPECT_EQ(b->lines().size(), 17u);
    }
    // A negative size goes through lay unchanged, as just 60 is replaced there. The layout reports
    // it and still returns both words.
    auto n = lay("one", {.fontSize = -4});
    EXPECT_EQ(n->wordCount, 2);
    EXPECT_TRUE(eng.diag.seen("font size"));
}

// ---------------------------------------------------------------------------
// Word counts

TEST_F(TextmoduleTest, WordCountAgreesWithTheLayoutOnEveryBlock) {
    // The list covers the cases where counting from the file and laying out could drift apart:
    // doubled spaces, images present and missing, faulty tags and blank blocks.
    for (const char* key : {"one", "spaces", "gap", "wide", "long", "k1", "first", "sizes", "tags", "line", "justify",
                            "image", "missingimg", "outline", "badtags", "blank", "punct", "last"}) {
        EXPECT_EQ(tm->wordCount(key), lay(key)->wordCount) << key;
    }
    EXPECT_EQ(tm->wordCount("punct"), 5);
    // blockLines returns the content without the header line.
    EXPECT_EQ(tm->blockLines("twolines"), (std::vector<std::string>{"aa bb", "cc"}));
}

// The demo text files: narrated blocks hold one word per cue of their cue lists.
TEST(DemoText, WordCountsMatchTheCueCounts) {
    const std::string dir = std::string(ORBELUNE_FIXTURES) + "/../../content/text/";
    struct Case {
        std::string lang;
        std::vector<std::pair<std::string, int>> counts;
        int total;
    };
    // A few blocks are checked one by one to show where a count is off; the total over all 48
    // blocks catches a change in the others.
    const Case cases[] = {
        {"en", {{"1_1", 1}, {"1_2", 6}, {"1_3", 12}, {"5_1", 25}, {"20_2", 1}}, 548},
        {"fr", {{"1_1", 2}, {"1_2", 8}, {"1_3", 10}, {"5_1", 30}, {"20_2", 2}, {"4_2", 30}}, 624},
    };
    // Number of texts on pages 1 to 20, 48 in all, from which the keys "page_text" are built.
    const int perPage[] = {3, 3, 3, 3, 1, 2, 2, 2, 3, 2, 3, 1, 2, 2, 3, 3, 3, 2, 3, 2};
    for (const auto& c : cases) {
        // Binary mode hands the line ends over as they are in the file, so textFileLines does the
        // stripping on each platform.
        std::ifstream in(dir + c.lang + "_text.txt", std::ios::binary);
        if (!in) GTEST_SKIP() << "no demo text in " << dir;
        std::stringstream ss;
        ss << in.rdbuf();
        const auto lines = book::textFileLines(ss.str());
        for (const auto& [key, n] : c.counts) {
            const auto r = book::findBlock(lines, key);
            ASSERT_TRUE(r) << c.lang << " " << key;
            EXPECT_EQ(book::countWords(lines, *r), n) << c.lang << " " << key;
        }
        int total = 0;
        for (int p = 1; p <= 20; ++p)
            for (int k = 1; k <= perPage[p - 1]; ++k) {
                // findBlock matches by prefix, but the part number is a single digit here, so no
                // key built by this loop is a prefix of another.
                const auto r = book::findBlock(lines, std::to_string(p) + "_" + std::to_string(k));
                ASSERT_TRUE(r) << c.lang << " " << p << "_" << k;
                total += book::countWords(lines, *r);
            }
        EXPECT_EQ(total, c.total) << c.lang;
    }
}

// The demo story text measured with real fonts, as page_text lays it out: every narrated
// block of both languages keeps its words, stays inside the screen and wraps under the
// screen width.
TEST(DemoText, NarratedBlocksLayOutWithRealFonts) {
    const std::string root = std::string(ORBELUNE_FIXTURES) + "/../../content";
    engine::Engine eng{{.assetRoot = root}};
    auto fonts = std::make_shared<engine::sdl::TtfFonts>(eng.assets, &eng.diag);
    if (!fonts->ok()) GTEST_SKIP() << "no font renderer";
    // Replaces the fixed-width measuring and has to happen before the first layout, which measures
    // its words with these fonts.
    eng.fonts = fonts;
    book::Book b{eng, {.goFirstScene = false}};
    auto pageGroup = engine::newGroup(eng.stage.get());
    const int perPage[] = {3, 3, 3, 3, 1, 2, 2, 2, 3, 2, 3, 1, 2, 2, 3, 3, 3, 2, 3, 2};
    for (const char* lang : {"en", "fr"}) {
        b.gal->lang = lang;
        // A new module for each language, created after the language is set, because createLines
        // picks the file by it.
        book::Textmodule tm(b);
        tm.createLines();
        if (tm.lines().empty()) GTEST_SKIP() << "no demo text";
        // The width of a space in the same font and size as the story text, needed to repeat the
        // wrap sum below.
        const float space = fonts->measure(fonts->resolve("fonts/plathorn-extbla"), 60, " ").width;
        ASSERT_GT(space, 0);
        for (int p = 1; p <= 20; ++p) {
            for (int k = 1; k <= perPage[p - 1]; ++k) {
                const std::string key = std::to_string(p) + "_" + std::to_string(k);
                // Centred at 1024 on a screen 2048 wide. wordsync keeps the outlined lines
                // unflattened, so their words can be measured one at a time.
                auto blk = tm.configText({.pageGroup = pageGroup,
                                          .part = key,
                                          .x = 1024,
                                          .y = 55,
                                          .anchor = {0.5f, 0},
                                          .fill = {1, 1, 1, 1},
                                          .stroke = engine::Color{0, 0, 0, 1},
                                          .wordsync = true});
                EXPECT_EQ(blk->wordCount, tm.wordCount(key)) << lang << " " << key;
                const auto bb = blk->contentBounds();
                EXPECT_NEAR(bb.centerX(), 1024, 0.01) << key;
                EXPECT_NEAR(bb.yMin, 55, 0.01) << key;
                EXPECT_GE(bb.xMin, 0) << lang << " " << key;
                EXPECT_LE(bb.xMax, 2048) << lang << " " << key;
                for (const auto& l : blk->lines()) {
                    float sum = 0;
                    for (const auto& w : l->children()) {
                        auto g = std::dynamic_pointer_cast<engine::Group>(w);
                        ASSERT_TRUE(g && g->numChildren() == 6) << key;  // outlined words
                        // The same sum the wrap uses, a space plus the outlined width for each
                        // word, so it runs one space past the drawn line.
                        sum += space + g->localBounds().width();         // outline included
                    }
                    // A line with one word is left out, since wrapping can't make a single
                    // over-wide word any narrower.
                    if (l->numChildren() > 1) {
                        EXPECT_LT(sum, 2048) << lang << " " << key;
                    }
                }
                // Checked after each layout, so remains of one block can't pile up in the shared
                // group and go unnoticed.
                EXPECT_EQ(pageGroup->numChildren(), 0u);
            }
        }
    }
}

}  // namespace
