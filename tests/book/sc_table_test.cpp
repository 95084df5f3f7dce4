// Table utilities.
#include "book/presets/sc_table.h"
#include "fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;

struct Tables : ::testing::Test {
    BookFixture f{FixtureOptions{.start = false}};
    ScTable& t = *f.book().sc_table;
};

TEST_F(Tables, UnrequireForgetsALoadedPageModule) {
    Registry& r = *f.book().registry;
    auto m = r.load("4");
    EXPECT_TRUE(t.unrequire("pages.page_4"));
    EXPECT_FALSE(r.loaded("4"));
    EXPECT_TRUE(t.unrequire("pages.page_never_loaded"));
}

TEST_F(Tables, SetsAndLists) {
    std::vector<int> l;
    EXPECT_TRUE(ScTable::addUnique(l, 3));
    EXPECT_FALSE(ScTable::addUnique(l, 3));
    EXPECT_EQ(l.size(), 1u);
    std::map<std::string, bool> m{{"k", false}};
    EXPECT_TRUE(ScTable::compareEntry(m, std::string("k")));
    EXPECT_FALSE(ScTable::compareEntry(m, std::string("j")));
    EXPECT_EQ(t.getRandom(std::vector<int>{}), std::nullopt);
    using BoolMap = std::map<std::string, bool>;
    EXPECT_EQ(ScTable::count<BoolMap>(nullptr), 0u);
    std::vector<int> s{1, 2, 3, 4};
    EXPECT_EQ(&t.shuffle(s, 0), &s);
    EXPECT_EQ(s, (std::vector<int>{1, 2, 3, 4}));
    t.shuffle(s, 3);
    std::vector<int> sorted = s;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ScTable::Reverse(std::vector<int>{1, 2, 3}), (std::vector<int>{3, 2, 1}));
    std::vector<int> r{1, 2, 1};
    ScTable::removeByRef(r, 1);
    EXPECT_EQ(r, (std::vector<int>{2, 1}));
    ScTable::removeByRef(r, 9);
    EXPECT_EQ(r.size(), 2u);
    EXPECT_EQ(ScTable::combineUnique_i<int>({{1, 2}, {2, 3}}).size(), 3u);
    EXPECT_EQ(ScTable::count_r(nlohmann::json{{"a", 1}, {"b", {{"c", 2}, {"d", {3, 4}}}}}), 4u);
}

// removeKey logs the table and the key, then each entry it walks up to the key (in the
// object's key order), removes that entry and answers false whatever it found.
TEST_F(Tables, RemoveKeyLogsTheWalkUpToTheKeyAndRemovesIt) {
    struct Case {
        std::string key;
        std::vector<std::string> walked;  // the "k, v = " lines, in order
        std::vector<std::string> left;    // the keys that remain
    };
    const std::vector<Case> cases{
        {"b", {"k, v = a 1", "k, v = b \"two\""}, {"a", "c"}},                     // in the middle
        {"a", {"k, v = a 1"}, {"b", "c"}},                                           // the first
        {"z", {"k, v = a 1", "k, v = b \"two\"", "k, v = c 3"}, {"a", "b", "c"}},  // missing
    };
    for (const Case& c : cases) {
        nlohmann::json table{{"a", 1}, {"b", "two"}, {"c", 3}};
        f.eng().diag.clearHistory();
        EXPECT_FALSE(t.removeKey(table, c.key)) << c.key;
        const auto& lines = f.eng().diag.history();
        ASSERT_EQ(lines.size(), c.walked.size() + 1) << c.key;
        const std::string head = "removing table, key = table: ";
        EXPECT_EQ(lines[0].substr(0, head.size()), head) << lines[0];
        EXPECT_TRUE(lines[0].ends_with(" " + c.key)) << lines[0];
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.walked) << c.key;
        std::vector<std::string> left;
        for (auto it = table.begin(); it != table.end(); ++it) left.push_back(it.key());
        EXPECT_EQ(left, c.left) << c.key;
    }
}

TEST_F(Tables, PermuteIterYieldsEveryArrangementOfTheSameList) {
    std::vector<int> l{1, 2, 3};
    auto it = ScTable::permute_iter(l);
    std::set<std::vector<int>> seen;
    int n = 0;
    while (it.next()) {
        seen.insert(l);
        ++n;
    }
    EXPECT_EQ(n, 6);
    EXPECT_EQ(seen.size(), 6u);
    std::vector<int> empty;
    auto e = ScTable::permute_iter(empty);
    EXPECT_TRUE(e.next());
    EXPECT_FALSE(e.next());
}

TEST_F(Tables, Copies) {
    nlohmann::json dst{{"keep", 1}};
    EXPECT_EQ(ScTable::shallowCopy(nullptr, dst), dst);
    nlohmann::json src{{"a", 1}, {"_class", "x"}, {"n", {{"__index", 2}, {"b", 3}}}};
    auto c = ScTable::deepStripCopy(&src);
    EXPECT_FALSE(c.contains("_class"));
    EXPECT_FALSE(c["n"].contains("__index"));
    EXPECT_EQ(c["n"]["b"], 3);
    EXPECT_EQ(ScTable::shallowCopy(&src, dst)["keep"], 1);
}

TEST_F(Tables, CleanGroupKeepsWhatWasKeptOnce) {
    auto g = engine::newGroup();
    auto a = engine::newRect(g.get(), 0, 0, 1, 1);
    auto b = engine::newRect(g.get(), 0, 0, 1, 1);
    t.cleanGroup(*g, {a});
    EXPECT_EQ(g->numChildren(), 1u);
    EXPECT_TRUE(t.kept(*a));
    engine::newRect(g.get(), 0, 0, 1, 1);
    t.cleanGroup(*g);
    EXPECT_EQ(g->numChildren(), 1u);
    EXPECT_EQ(g->child(0), a);
}

TEST_F(Tables, PrintersWriteDiagnosticsOnly) {
    t.dumpu(nullptr);
    EXPECT_TRUE(f.diagSeen("empty"));
    f.eng().diag.clearHistory();
    nlohmann::json empty = nlohmann::json::object();
    t.dumpu(&empty);
    EXPECT_FALSE(f.diagSeen("empty"));
    t.dump(&empty);
    EXPECT_TRUE(f.diagSeen("empty"));
    t.kvPrint(nlohmann::json{{"k", 1}});
    EXPECT_TRUE(f.diagSeen("k, v = k 1"));
    t.print(nlohmann::json{{"a", {1, 2}}});
    EXPECT_TRUE(f.diagSeen("#[1] => 1"));
    auto g = engine::newGroup();
    t.printGroup(*g);
    EXPECT_TRUE(f.diagSeen("This is a group with No children"));
}

}  // namespace
}  // namespace book
