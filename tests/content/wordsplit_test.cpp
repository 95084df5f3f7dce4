/*
 * Checks how marked-up book text becomes words, and how a narrator's events become one time per
 * word. parseTextFile cuts the text into blocks by their header lines, layoutWords splits a block
 * into words, and findBlock looks a block up by the start of its key. For the cues, speechText
 * turns the words back into one string, and mapCues matches event offsets in that string to the
 * words. All input is written in the tests, so no asset is read.
 */
#include <gtest/gtest.h>

#include "tools/contentgen/wordsplit.h"

using namespace contentgen;

namespace {

// Puts brackets around images, so that an image called star and the word "star" give different
// results.
std::vector<std::string> texts(const std::vector<LayoutWord>& ws) {
    std::vector<std::string> out;
    for (const auto& w : ws) out.push_back(w.image ? "[" + w.text + "]" : w.text);
    return out;
}

}  // namespace

struct WordCase {
    // The whole content of a text file, header line included, and not a path.
    const char* file;
    std::vector<std::string> words;
};

// Cases print by name in test logs.
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.file; }

class LayoutWordsTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(LayoutWordsTest, CountsWordsAsTheLayoutDoes) {
    auto blocks = parseTextFile(GetParam().file);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(texts(layoutWords(blocks[0])), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutWordsTest,
    ::testing::Values(
        WordCase{"<p1_1\nHello there.\n", {"Hello", "there."}},
        WordCase{"<p1_1\n<s90 Big >s words\n", {"Big", "words"}},       // tags make no word
        WordCase{"<p1_1\nA <gstar star.\n", {"A", "[star]", "star."}},  // an inline image is a word
        WordCase{"<p1_1\nTwo  spaces\n", {"Two", "spaces"}},            // an empty token is no word
        WordCase{"<p1_1\r\nLine one\r\n\r\nline two\r\n", {"Line", "one", "line", "two"}},
        WordCase{"<p1_1\n<c1,0,0 red >c <b bold >b <i it >i <h go >h <l80 x >l >o\n", {"red", "bold", "it", "go", "x"}},
        WordCase{"<p1_1\n<pnot a header\n", {"<pnot", "a", "header"}},  // the line after a header belongs to it
        WordCase{"<p1_1\nWait \xe2\x80\x94 now\n", {"Wait", "\xe2\x80\x94", "now"}}));

TEST(TextFile, PrefixMatchFindsTheFirstHeader) {
    auto blocks = parseTextFile("<p10_1\nten\n<p1_1\none\n");
    ASSERT_NE(findBlock(blocks, "1"), nullptr);
    // "1" is the beginning of both keys, and "10_1" stands first in the file. The full key "1_1"
    // does not match "10_1", so it finds its own block.
    EXPECT_EQ(findBlock(blocks, "1")->key, "10_1");
    EXPECT_EQ(findBlock(blocks, "1_1")->key, "1_1");
    EXPECT_EQ(findBlock(blocks, "2"), nullptr);
}

TEST(TextFile, PunctuationOnlyTokens) {
    EXPECT_TRUE(isPunctuationOnly("\xe2\x80\x94"));
    EXPECT_TRUE(isPunctuationOnly("..."));
    EXPECT_TRUE(isPunctuationOnly("\xc2\xa0!"));
    EXPECT_FALSE(isPunctuationOnly("vacarme\xc2\xa0!"));
    // Accented letters take two bytes in UTF-8, none of them ASCII, and still count as letters.
    // The no-break space and the dash above are multi-byte too but do not.
    EXPECT_FALSE(isPunctuationOnly("\xc3\xa9t\xc3\xa9"));
    EXPECT_FALSE(isPunctuationOnly("42"));
}

namespace {
// Runs one line of text through the whole chain. The offsets and ms lists run in parallel: event i
// was reported at character offsets[i] and at time ms[i].
CueResult cuesFor(const char* line, std::vector<std::size_t> offsets, std::vector<int> ms, int total = 5000) {
    auto blocks = parseTextFile(std::string("<p1_1\n") + line + "\n");
    auto words = layoutWords(blocks[0]);
    return mapCues(speechText(words), words, offsets, ms, total);
}
}  // namespace

TEST(Cues, OneEventPerWord) {
    // "Big red dog": words start at 0, 4, 8.
    auto r = cuesFor("Big red dog", {0, 4, 8}, {10, 300, 600});
    EXPECT_EQ(r.cues, (std::vector<int>{10, 300, 600}));
    EXPECT_EQ(r.interpolated, 0);
}

// Offsets count characters, not bytes: the dash takes three bytes in UTF-8, so "now" is at
// character 7 but at byte 9. The dash has no event and repeats the 20 of "Wait".
TEST(Cues, PunctuationTakesTheWordBefore) {
    // "Wait — now": "Wait" 0, "—" 5, "now" 7.
    auto r = cuesFor("Wait \xe2\x80\x94 now", {0, 7}, {20, 500});
    EXPECT_EQ(r.cues, (std::vector<int>{20, 20, 500}));
}

// The true offsets would be 0, 5, 9 and 15. With as many events as words, the times go to the
// words in sequence despite the wrong places.
TEST(Cues, MisplacedEventsAreTakenInOrder) {
    // The narrator reports "and" and "there" at the place of "here".
    auto r = cuesFor("here and there now", {0, 1, 1, 15}, {0, 200, 400, 700});
    EXPECT_EQ(r.cues, (std::vector<int>{0, 200, 400, 700}));
}

TEST(Cues, AWordReadWithItsNeighbourGetsATimeBetween) {
    // "qu'est-ce que c'est": no event for "que".
    auto r = cuesFor("abc que def", {0, 8}, {100, 900});
    ASSERT_TRUE(r.error.empty()) << r.error;
    // Only the bounds are checked, so the way the time in between is chosen may change without
    // breaking this test.
    EXPECT_EQ(r.interpolated, 1);
    EXPECT_GT(r.cues[1], 100);
    EXPECT_LT(r.cues[1], 900);
}

TEST(Cues, NoEventsIsAnError) {
    auto r = cuesFor("abc def", {}, {});
    EXPECT_FALSE(r.error.empty());
}
