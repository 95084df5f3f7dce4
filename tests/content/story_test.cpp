// The story text of both languages and the word cue tables of its narration.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tools/contentgen/wordsplit.h"

using namespace contentgen;

namespace {

// Indexed by page number minus one. The entries add up to the 48 narrated texts that the tests
// below expect, so a change here has to change those numbers too.
const int kTextsPerPage[20] = {3, 3, 3, 3, 1, 2, 2, 2, 3, 2, 3, 1, 2, 2, 3, 3, 3, 2, 3, 2};
// Keys of texts without narration. They begin with a letter, which is how the count of narrated
// blocks tells them apart. These 18 and the 48 narrated ones make the 66 blocks of a file.
const char* kStaticKeys[] = {"a1_1", "a1_2", "a1_3", "a2_1", "a2_2", "a2_3", "a2_4", "a2_5", "a2_6",
                             "a3_1", "a3_2", "c1_1", "c1_2", "c1_3", "c1_4", "c1_5", "c1_6", "c1_7"};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Language {
    std::vector<TextBlock> blocks;
    nlohmann::json cues;
};

// Reads each language once per test process. The returned reference stays valid when another
// language is added later, because a std::map does not move its elements on insertion.
const Language& language(const std::string& lang) {
    static std::map<std::string, Language> cache;
    auto it = cache.find(lang);
    if (it != cache.end()) return it->second;
    Language l;
    l.blocks = parseTextFile(readFile(std::string(ORBELUNE_ASSETS) + "/text/" + lang + "_text.txt"));
    // A missing or malformed cue file does not throw here. It leaves a discarded value, which the
    // cue test catches with is_object().
    l.cues = nlohmann::json::parse(readFile(std::string(ORBELUNE_ASSETS) + "/text/wordsync_" + lang + ".json"), nullptr,
                                   false);
    return cache.emplace(lang, std::move(l)).first->second;
}

}  // namespace

class StoryTest : public ::testing::TestWithParam<std::string> {};

TEST_P(StoryTest, EveryPageHasItsNarratedTextsAndNoOthers) {
    const auto& l = language(GetParam());
    int narrated = 0;
    for (const auto& b : l.blocks)
        if (!b.key.empty() && b.key[0] >= '0' && b.key[0] <= '9') ++narrated;
    EXPECT_EQ(narrated, 48);
    for (int p = 1; p <= 20; ++p) {
        for (int k = 1; k <= kTextsPerPage[p - 1]; ++k) {
            std::string key = std::to_string(p) + "_" + std::to_string(k);
            const TextBlock* b = findBlock(l.blocks, key);
            ASSERT_NE(b, nullptr) << key;
            // findBlock also accepts a key that merely begins with the one asked for and returns
            // the first match, so a block being found does not prove that it is the right one.
            EXPECT_EQ(b->key, key) << "a prefix of another key";
            EXPECT_FALSE(layoutWords(*b).empty()) << key;
        }
        // Asks for the number after the page's last text. Page 5 has one text, so "5_2" must find
        // nothing.
        EXPECT_EQ(findBlock(l.blocks, std::to_string(p) + "_" + std::to_string(kTextsPerPage[p - 1] + 1)), nullptr);
    }
    for (const char* key : kStaticKeys) {
        const TextBlock* b = findBlock(l.blocks, key);
        ASSERT_NE(b, nullptr) << key;
        EXPECT_EQ(b->key, key);
    }
    EXPECT_EQ(l.blocks.size(), 66u);
}

TEST_P(StoryTest, EveryCueListHasOneRisingCuePerWord) {
    const auto& l = language(GetParam());
    ASSERT_TRUE(l.cues.is_object());
    EXPECT_EQ(l.cues.size(), 48u);
    for (auto& [key, list] : l.cues.items()) {
        const TextBlock* b = findBlock(l.blocks, key);
        ASSERT_NE(b, nullptr) << key;
        auto words = layoutWords(*b);
        ASSERT_TRUE(list.is_array());
        // Must stop the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(list.size(), words.size()) << key;
        // Starting below zero lets the first word have its cue at 0 ms.
        int prev = -1;
        for (std::size_t i = 0; i < words.size(); ++i) {
            ASSERT_TRUE(list[i].is_number_integer()) << key;
            int cue = list[i].get<int>();
            EXPECT_GE(cue, 0) << key;
            // A token of punctuation alone may share the cue of the word before it, so equal
            // values are allowed there. A real word must come strictly later: 20, 20, 500 is fine
            // for a word, a dash and a word, but not for three words.
            if (words[i].punctuation) EXPECT_GE(cue, prev) << key << " word " << i + 1;
            else EXPECT_GT(cue, prev) << key << " word " << i + 1;
            prev = cue;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, StoryTest, ::testing::Values("en", "fr"));

struct CountCase {
    const char* lang;
    const char* key;
    // Counts what layoutWords returns, so a dash standing alone or an inline image counts as a
    // word.
    std::size_t words;
};

// Cases print by name in test logs.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.lang << " " << c.key; }

class WordCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(WordCountTest, TextsWithAGivenLength) {
    const auto& l = language(GetParam().lang);
    const TextBlock* b = findBlock(l.blocks, GetParam().key);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(layoutWords(*b).size(), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, WordCountTest,
    ::testing::Values(CountCase{"en", "1_1", 1}, CountCase{"en", "1_2", 6}, CountCase{"en", "1_3", 12},
                      CountCase{"fr", "1_1", 2}, CountCase{"fr", "1_2", 8}, CountCase{"fr", "1_3", 10},
                      CountCase{"en", "5_1", 25}, CountCase{"fr", "5_1", 30}, CountCase{"en", "20_2", 1},
                      CountCase{"fr", "20_2", 2}, CountCase{"fr", "4_2", 30}),
    [](const ::testing::TestParamInfo<CountCase>& i) { return std::string(i.param.lang) + "_" + i.param.key; });

TEST(Story, WholeTablesHoldTheBooksNumberOfWords) {
    for (auto [lang, total] : {std::pair{"en", 548}, std::pair{"fr", 624}}) {
        int n = 0;
        // Adds up the cue lists and not the words. The two totals agree because the cue test above
        // demands one cue per word in each list.
        for (auto& [key, list] : language(lang).cues.items()) n += static_cast<int>(list.size());
        EXPECT_EQ(n, total) << lang;
    }
}
