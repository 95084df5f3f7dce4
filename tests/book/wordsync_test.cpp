// The word cue tables: reading a table file (and refusing what is not one), the tables of
// the demo content: their shape per page, one cue per word of each text block, in both
// languages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "book/framework/textmodule.h"
#include "book/framework/wordsync_en.h"
#include "book/framework/wordsync_fr.h"
#include "book/pages/page_testsync.h"
#include "engine/include/engine/diag.h"
#include "engine/include/engine/resources.h"

namespace book {
namespace {

namespace fs = std::filesystem;

TEST(CueTable, ReadsListsByPageAndText) {
    engine::Diagnostics diag;
    const CueTable t = parseCueTable(R"({"1_1": [55], "1_2": [153, 336, 611], "1_3": [], "12_1": [0, 0, 9]})", "en",
                                     diag, "test");
    EXPECT_TRUE(diag.history().empty());
    EXPECT_EQ(t.lang, "en");
    ASSERT_TRUE(t.list(1, 1));
    EXPECT_EQ(*t.list(1, 1), (CueList{55}));
    EXPECT_EQ(*t.list(1, 2), (CueList{153, 336, 611}));
    // An empty list is present and has no cues. A missing one is a null pointer, so callers must
    // check before they dereference.
    ASSERT_TRUE(t.list(1, 3));
    EXPECT_TRUE(t.list(1, 3)->empty());
    EXPECT_EQ(*t.list(12, 1), (CueList{0, 0, 9}));
    EXPECT_EQ(t.list(1, 4), nullptr);
    EXPECT_EQ(t.list(2, 1), nullptr);
    // The empty list counts as a list here and in `listCount`, but adds nothing to `cueCount`: 1 +
    // 3 + 0 + 3 = 7.
    EXPECT_EQ(t.page(1).size(), 3u);
    EXPECT_EQ(t.page(12).size(), 1u);
    EXPECT_TRUE(t.page(5).empty());
    EXPECT_EQ(t.listCount(), 4u);
    EXPECT_EQ(t.cueCount(), 7u);
}

TEST(CueTable, RefusesWhatIsNotATable) {
    struct Case {
        const char* name;
        const char* json;
        size_t lists;      // lists kept
        const char* diag;  // part of the diagnostic line
    };
    // A text that is not a JSON object yields an empty table. A bad key or list costs that entry
    // alone, and the good ones beside it are kept. One bad cue drops its whole list: [10, -5] does
    // not survive as [10], because cues are matched to words by position.
    const Case cases[] = {
        {"not JSON", "{\"1_1\": [1, 2", 0, "not valid JSON"},
        {"not an object", "[[1, 2]]", 0, "not a JSON object"},
        {"empty file", "", 0, "not valid JSON"},
        {"key without text number", R"({"1": [1], "1_1": [1]})", 1, "key \"1\""},
        {"key with letters", R"({"a_1": [1], "1_b": [1], "1_1": [1]})", 1, "not <page>_<text>"},
        {"key with a leading zero", R"({"01_1": [1], "1_1": [1]})", 1, "key \"01_1\""},
        {"key with a negative number", R"({"-1_1": [1]})", 0, "key \"-1_1\""},
        {"page beyond the table", R"({"1000_1": [1]})", 0, "key \"1000_1\""},
        {"not a list", R"({"1_1": 55, "1_2": {"a": 1}, "1_3": [1]})", 1, "not a list of cues"},
        {"a negative cue", R"({"1_1": [10, -5], "1_2": [1]})", 1, "whole number"},
        {"a fractional cue", R"({"1_1": [10.5], "1_2": [1]})", 1, "whole number"},
        {"a string cue", R"({"1_1": ["10"], "1_2": [1]})", 1, "whole number"},
        {"a cue beyond an hour", R"({"1_1": [3600001]})", 0, "whole number"},
        {"a null cue", R"({"1_1": [null]})", 0, "whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Diagnostics diag;
        const CueTable t = parseCueTable(c.json, "fr", diag, "text/wordsync_fr.json");
        EXPECT_EQ(t.listCount(), c.lists);
        // The first diagnostic is printed on failure; the guard keeps an empty history from being
        // indexed.
        EXPECT_TRUE(diag.seen(c.diag)) << (diag.history().empty() ? std::string("no diagnostic") : diag.history()[0]);
        EXPECT_TRUE(diag.seen("text/wordsync_fr.json"));
    }
}

TEST(CueTable, AMissingFileGivesAnEmptyTable) {
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("orbelune_wordsync_missing_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    engine::Diagnostics diag;
    engine::Assets assets(dir.string(), &diag);
    const CueTable en = wordsync_en(assets, diag);
    EXPECT_TRUE(en.empty());
    EXPECT_EQ(en.lang, "en");
    // A missing file is no failure for the caller: the table is empty but still carries its
    // language, and a diagnostic names the path.
    EXPECT_TRUE(diag.seen("no cue table text/wordsync_en.json"));
    // A file that is there is read.
    fs::create_directories(dir / "text");
    std::ofstream(dir / "text/wordsync_fr.json") << R"({"2_1": [100, 200]})";
    const CueTable fr = wordsync_fr(assets, diag);
    EXPECT_EQ(fr.lang, "fr");
    ASSERT_TRUE(fr.list(2, 1));
    EXPECT_EQ(fr.list(2, 1)->size(), 2u);
    fs::remove_all(dir);
}

// ---------------------------------------------------------------------------
// The demo content's tables

struct Demo {
    // Must stay above `assets`, which is given its address on construction.
    engine::Diagnostics diag;
    engine::Assets assets{ORBELUNE_ASSETS, &diag};
    // Both languages are needed, since the tests compare them in one run. Without them the tests
    // are skipped, not failed.
    bool present() const { return assets.exists("text/wordsync_en.json") && assets.exists("text/wordsync_fr.json"); }
};

TEST(DemoCueTables, ShapeAndCountsInBothLanguages) {
    Demo d;
    if (!d.present()) GTEST_SKIP() << "the demo assets are not built (target assets)";
    const CueTable en = wordsync_en(d.assets, d.diag), fr = wordsync_fr(d.assets, d.diag);
    // The message is evaluated only when the check fails, and then the history has a first line to
    // show.
    EXPECT_TRUE(d.diag.history().empty()) << d.diag.history().front();
    for (const CueTable* t : {&en, &fr}) {
        SCOPED_TRACE(t->lang);
        EXPECT_EQ(t->listCount(), 48u);
        for (int p = 1; p <= 20; ++p) {
            const auto lists = t->page(p);
            // Pages count from 1 and `kTexts` from 0, hence p - 1.
            EXPECT_EQ(static_cast<int>(lists.size()), PageTestsync::kTexts[size_t(p - 1)]) << "page " << p;
            for (size_t k = 0; k < lists.size(); ++k) {
                const CueList& l = lists[k];
                // An assertion, since `back` on an empty list is undefined.
                ASSERT_FALSE(l.empty()) << p << "_" << k + 1;
                // The last cue of every list is its largest.
                EXPECT_EQ(l.back(), *std::max_element(l.begin(), l.end())) << p << "_" << k + 1;
            }
        }
    }
    // Fixed totals: changing the words of the demo texts means changing the tables and these
    // numbers with them.
    EXPECT_EQ(en.cueCount(), 548u);
    EXPECT_EQ(fr.cueCount(), 624u);
}

TEST(DemoCueTables, OneCuePerWordOfEveryTextBlock) {
    Demo d;
    if (!d.present()) GTEST_SKIP() << "the demo assets are not built (target assets)";
    for (const std::string lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        const CueTable t = loadCueTable(d.assets, d.diag, lang);
        auto file = d.assets.readText("text/" + lang + "_text.txt");
        ASSERT_TRUE(file);
        const auto lines = textFileLines(*file);
        // The map's key is a pair of page and text number. Joined as in "1_2" it names the
        // matching block in the language's text file.
        for (const auto& [pk, cues] : t.lists()) {
            const std::string key = std::to_string(pk.first) + "_" + std::to_string(pk.second);
            const auto range = findBlock(lines, key);
            ASSERT_TRUE(range) << key;
            // A cue belongs to a word by its index, so one word more or less would shift the
            // highlighting of the words after it.
            EXPECT_EQ(static_cast<size_t>(countWords(lines, *range)), cues.size()) << key;
        }
    }
}

}  // namespace
}  // namespace book
