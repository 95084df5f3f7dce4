// Table utilities.
#include "book/presets/sc_table.h"

#include <fstream>

#include "book/framework/plist.h"
#include "book/scripts/stroketext_copy_space.h"
#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;

// Sets up a book that is built but not started and reaches its table utilities through t. Members
// initialise in declaration order, so f must stay above t, which refers into f's book. Google Test
// makes a new fixture for each test, so diagnostics, loaded modules and kept objects from one test
// do not show up in the next.
struct Tables : ::testing::Test {
    BookFixture f{FixtureOptions{.start = false}};
    ScTable& t = *f.book().sc_table;
};

TEST_F(Tables, UnrequireForgetsALoadedPageModule) {
    Registry& r = *f.book().registry;
    auto m = r.load("4");
    EXPECT_TRUE(t.unrequire("pages.page_4"));
    EXPECT_FALSE(r.loaded("4"));
    // A page that was never loaded also answers true, so the result does not tell whether anything
    // was forgotten.
    EXPECT_TRUE(t.unrequire("pages.page_never_loaded"));
}

TEST_F(Tables, SetsAndLists) {
    std::vector<int> l;
    EXPECT_TRUE(ScTable::addUnique(l, 3));
    EXPECT_FALSE(ScTable::addUnique(l, 3));
    EXPECT_EQ(l.size(), 1u);
    std::map<std::string, bool> m{{"k", false}};
    // The stored value is false on purpose: the answer must come from the key being present, not
    // from what it maps to.
    EXPECT_TRUE(ScTable::compareEntry(m, std::string("k")));
    EXPECT_FALSE(ScTable::compareEntry(m, std::string("j")));
    EXPECT_EQ(t.getRandom(std::vector<int>{}), std::nullopt);
    using BoolMap = std::map<std::string, bool>;
    // The alias keeps the comma of the map's template arguments out of the macro call, where the
    // preprocessor would take it as an argument separator. A null table counts as zero entries.
    EXPECT_EQ(ScTable::count<BoolMap>(nullptr), 0u);
    std::vector<int> s{1, 2, 3, 4};
    // Comparing addresses shows that shuffle hands back the caller's own list, not a copy. With a
    // count of 0 the order must stay as it was.
    EXPECT_EQ(&t.shuffle(s, 0), &s);
    EXPECT_EQ(s, (std::vector<int>{1, 2, 3, 4}));
    t.shuffle(s, 3);
    // The order after a real shuffle is not predictable, so a sorted copy is compared: nothing may
    // be lost or doubled.
    std::vector<int> sorted = s;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ScTable::Reverse(std::vector<int>{1, 2, 3}), (std::vector<int>{3, 2, 1}));
    std::vector<int> r{1, 2, 1};
    // One call removes one match, the first: {1, 2, 1} becomes {2, 1}, with the later 1 still
    // there. A value that is not in the list changes nothing.
    ScTable::removeByRef(r, 1);
    EXPECT_EQ(r, (std::vector<int>{2, 1}));
    ScTable::removeByRef(r, 9);
    EXPECT_EQ(r.size(), 2u);
    // The 2 stands in both lists and is taken once, so four inputs give three.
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
        {"a", {"k, v = a 1"}, {"b", "c"}},                                         // the first
        {"z", {"k, v = a 1", "k, v = b \"two\"", "k, v = c 3"}, {"a", "b", "c"}},  // missing
    };
    for (const Case& c : cases) {
        // Built anew for each case because removeKey changes it. nlohmann::json keeps object keys
        // sorted by default, which is what makes the expected walk a, b, c predictable.
        nlohmann::json table{{"a", 1}, {"b", "two"}, {"c", 3}};
        f.eng().diag.clearHistory();
        EXPECT_FALSE(t.removeKey(table, c.key)) << c.key;
        const auto& lines = f.eng().diag.history();
        // One header line comes before the walked entries, hence the extra 1. This has to be an
        // ASSERT, since the checks below index lines[0] and step past begin().
        ASSERT_EQ(lines.size(), c.walked.size() + 1) << c.key;
        // The header is matched at its start and at its end, where the key stands; whatever is
        // printed between the two is left open.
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
    // The iterator rearranges l itself, so the loop reads each arrangement from l and the set
    // stores copies. Three distinct elements give 3! = 6 steps, and six different set members show
    // that none came twice.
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
    // An empty list has exactly one arrangement, the empty one, so the first step succeeds and the
    // second ends the walk.
    EXPECT_TRUE(e.next());
    EXPECT_FALSE(e.next());
}

TEST_F(Tables, Copies) {
    nlohmann::json dst{{"keep", 1}};
    EXPECT_EQ(ScTable::shallowCopy(nullptr, dst), dst);
    nlohmann::json src{{"a", 1}, {"_class", "x"}, {"n", {{"__index", 2}, {"b", 3}}}};
    // Stripping goes down into nested objects: _class goes from the top level and __index from
    // inside n, while the ordinary b beside it stays.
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
    // No keep list is given this time, yet a survives, because the first call marked it as kept.
    // The rectangle added in between has no such mark and is removed.
    t.cleanGroup(*g);
    EXPECT_EQ(g->numChildren(), 1u);
    EXPECT_EQ(g->child(0), a);
}

TEST_F(Tables, PrintersWriteDiagnosticsOnly) {
    t.dumpu(nullptr);
    EXPECT_TRUE(f.diagSeen("empty"));
    // The history still holds the "empty" of the null dump, which would spoil the check that an
    // empty object makes dumpu print no such word.
    f.eng().diag.clearHistory();
    nlohmann::json empty = nlohmann::json::object();
    t.dumpu(&empty);
    EXPECT_FALSE(f.diagSeen("empty"));
    t.dump(&empty);
    EXPECT_TRUE(f.diagSeen("empty"));
    t.kvPrint(nlohmann::json{{"k", 1}});
    EXPECT_TRUE(f.diagSeen("k, v = k 1"));
    t.print(nlohmann::json{{"a", {1, 2}}});
    // Lists print with indices from 1: in {1, 2} the first element, 1, appears as [1].
    EXPECT_TRUE(f.diagSeen("#[1] => 1"));
    auto g = engine::newGroup();
    t.printGroup(*g);
    EXPECT_TRUE(f.diagSeen("This is a group with No children"));
}

// The JSON files live in the documents folder by default, or the temporary one; neither is
// the user's own here. Paths stay inside their folder, and the resource folder is read only.
struct Files : Tables {
    std::filesystem::path docs = f.assetDir() + "_documents", tmp = f.assetDir() + "_temporary";
    void SetUp() override {
        for (const auto& d : {docs, tmp}) {
            // Clears what an interrupted earlier run may have left, so that a file found later was
            // written by the current test.
            std::filesystem::remove_all(d);
            std::filesystem::create_directories(d);
        }
        f.eng().assets.setFolder(engine::BaseDir::Documents, docs.string());
        f.eng().assets.setFolder(engine::BaseDir::Temporary, tmp.string());
    }
    void TearDown() override {
        std::filesystem::remove_all(docs);
        std::filesystem::remove_all(tmp);
    }
};

TEST_F(Files, SaveAndLoadRoundTripInEitherFolder) {
    const nlohmann::json v{{"page", 7}, {"name", "Ünïcode"}, {"list", {1, 2, 3}}, {"deep", {{"on", true}}}};
    EXPECT_TRUE(t.save(v, "progress.json"));
    EXPECT_TRUE(std::filesystem::is_regular_file(docs / "progress.json"));
    EXPECT_EQ(t.load("progress.json"), v);
    // The same name in the other folder finds nothing, so the two folders do not fall back on each
    // other.
    EXPECT_EQ(t.load("progress.json", engine::BaseDir::Temporary), std::nullopt);
    EXPECT_TRUE(t.save(nlohmann::json{1, 2}, "progress.json"));  // replaces the file
    EXPECT_EQ(t.load("progress.json"), (nlohmann::json{1, 2}));
    EXPECT_TRUE(t.save(v, "scratch.json", engine::BaseDir::Temporary));
    EXPECT_EQ(t.load("scratch.json", engine::BaseDir::Temporary), v);

    const nlohmann::json classy{{"a", 1}, {"_class", "x"}, {"n", {{"__index", 2}, {"b", 3}}}};
    EXPECT_TRUE(t.stripSave(classy, "strip.json"));
    EXPECT_EQ(t.load("strip.json"), (nlohmann::json{{"a", 1}, {"n", {{"b", 3}}}}));
}

TEST_F(Files, UnwritableAndUnreadableFilesAnswerFalseOrNothing) {
    std::ofstream(docs / "broken.json") << "{\"a\": [1, 2";
    // Well-formed JSON, 200 lists deep: it is the nesting that makes load answer nothing, not the
    // syntax.
    std::ofstream(docs / "deep.json") << std::string(200, '[') + std::string(200, ']');
    std::filesystem::create_directories(docs / "folder.json");
    const nlohmann::json v{{"a", 1}};
    using B = engine::BaseDir;
    const struct {
        std::string file;
        B base;
        const char* diag;
    } cases[] = {
        {"../escape.json", B::Documents, "refused"},
        {"/tmp/escape.json", B::Documents, "refused"},
        {"", B::Temporary, "refused"},
        {"missing/sub.json", B::Documents, "cannot write"},
        {"folder.json", B::Documents, "folder"},
        {"asset.json", B::Resource, "resource folder"},
    };
    for (const auto& c : cases) {
        f.eng().diag.clearHistory();
        EXPECT_FALSE(t.save(v, c.file, c.base)) << c.file;
        EXPECT_FALSE(t.stripSave(v, c.file, c.base)) << c.file;
        EXPECT_TRUE(f.diagSeen(c.diag)) << c.file;
    }
    // The place where "../escape.json" would land if the path were followed out of the documents
    // folder.
    EXPECT_FALSE(std::filesystem::exists(docs.parent_path() / "escape.json"));
    for (const char* bad : {"missing.json", "broken.json", "deep.json", "folder.json", "../x.json"}) {
        f.eng().diag.clearHistory();
        EXPECT_EQ(t.load(bad), std::nullopt) << bad;
        // Failing quietly is not enough: each unreadable file must also leave a diagnostic.
        EXPECT_FALSE(f.eng().diag.history().empty()) << bad;
    }
    f.eng().assets.setFolder(engine::BaseDir::Documents, "");
    EXPECT_FALSE(t.save(v, "progress.json"));
    EXPECT_TRUE(f.diagSeen("no documents folder"));
}

TEST_F(Files, RepairIndiciesTurnsNumberKeysBackIntoLists) {
    // A list with a gap, as the JSON writer leaves it, and lists beside named entries.
    nlohmann::json back = nlohmann::json::parse(R"({
        "words": {"2": "b", "1": "a", "3": {"1": "x", "2": "y"}},
        "gap": {"1": "a", "3": "c"},
        "named": {"1": "a", "name": "n"},
        "odd": {"01": "a", "1.5": "b", "-1": "c"},
        "list": [{"1": true}, 4],
        "empty": {}
    })");
    // Works in place and at every depth. An object becomes a list when its keys are exactly 1 to
    // n, placed by number: "2", "1", "3" give a, b and then the nested list. In "gap", two entries
    // reach up to 3, so it stays an object, as do objects with a named key or with keys such as
    // "01".
    ScTable::repairIndicies(back);
    EXPECT_EQ(back["words"], nlohmann::json::parse(R"(["a", "b", ["x", "y"]])"));
    EXPECT_EQ(back["gap"], nlohmann::json::parse(R"({"1": "a", "3": "c"})"));
    EXPECT_EQ(back["named"], nlohmann::json::parse(R"({"1": "a", "name": "n"})"));
    EXPECT_EQ(back["odd"].size(), 3u);
    EXPECT_TRUE(back["odd"].is_object());
    EXPECT_EQ(back["list"], nlohmann::json::parse(R"([[true], 4])"));
    // An empty object has no keys to show that it was a list, so it is left alone.
    EXPECT_TRUE(back["empty"].is_object());
    nlohmann::json top = nlohmann::json::parse(R"({"1": 5, "2": 6})");
    ScTable::repairIndicies(top);
    // The root value itself can change from object to list, so the caller's variable is replaced,
    // not just its children.
    EXPECT_EQ(top, (nlohmann::json{5, 6}));
    nlohmann::json scalar = 3;
    ScTable::repairIndicies(scalar);
    EXPECT_EQ(scalar, 3);
}

// colorGroup: text objects take the colour as their text colour, a flattened outlined text
// (the snapshot form of the outlined text) as its tint; alphas stay, other leaves keep theirs.
TEST_F(Tables, ColorGroupColoursTextsAndOutlinedTexts) {
    auto g = engine::newGroup();
    auto text = f.eng().newText(g.get(), "a", "systemFont", 20);
    text->fill.color = {0, 0, 0, 0.5f};
    auto inner = engine::newGroup(g.get());
    auto deepText = f.eng().newText(inner.get(), "b", "systemFont", 20);
    auto outlined = book::stroketext_copy_space::create(f.eng(), {.text = "c"});
    g->insert(outlined);
    auto snap = book::stroketext_copy_space::snapshotOf(*outlined);
    snap->fill.color = {1, 1, 1, 0.25f};
    auto rect = engine::newRect(g.get(), 0, 0, 1, 1);
    rect->fill.color = {0, 1, 0, 1};
    // A snapshot that is not outlined text: it must stay white, which shows that being a snapshot
    // is not enough to be tinted.
    auto plainSnap = f.eng().newSnapshot(g.get(), 10, 10);
    const engine::Color red{1, 0, 0, 1};
    // Red comes with alpha 1, but the objects set to 0.5 and 0.25 above must keep those values and
    // take just the red, green and blue. The text in the inner group shows that the colouring goes
    // into nested groups.
    t.colorGroup(*g, red);
    EXPECT_EQ(text->fill.color, (engine::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(deepText->fill.color, red);
    EXPECT_EQ(snap->fill.color, (engine::Color{1, 0, 0, 0.25f}));
    EXPECT_EQ(rect->fill.color, (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(plainSnap->fill.color, (engine::Color{1, 1, 1, 1}));
    EXPECT_TRUE(f.diagSeen("-----------------"));
}

}  // namespace
}  // namespace book
