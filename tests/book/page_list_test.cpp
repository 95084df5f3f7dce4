// The page table.
#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;

// The tests query the table directly, with the book built but not started. pl is bound through f,
// and members initialise in declaration order, so f has to stay declared first.
struct PageTable : ::testing::Test {
    BookFixture f{FixtureOptions{.device = "1920x1080@Pixel:420", .start = false}};
    PageList& pl = *f.book().page_list;
    std::vector<PromptRequest> asked;
    // Each call hands create() a callback that appends to asked, so a test can run a record's
    // onComplete and read back the request it made.
    const PageEntry* entry(const PageId& id) {
        return pl.create({.page = id, .callBack = [this](const PromptRequest& r) { asked.push_back(r); }});
    }
};

// In each pair the first kind is for coming in and the second for leaving: "title" enters with
// camWhite and leaves with tranOff.
TEST_F(PageTable, EveryPageHasItsTransitionKinds) {
    const std::map<std::string, std::pair<std::string, std::string>> kinds{
        {"testsync", {"none", "none"}},     {"lang", {"tranOff", "tranOff"}},      {"logo", {"tranOff", "tranOff"}},
        {"title", {"camWhite", "tranOff"}}, {"about", {"fadeBlack", "fadeBlack"}}, {"1", {"tranOff", "tranOff"}},
        {"2", {"tranOff", "none"}},         {"3", {"iris", "fadeBlack"}},          {"5", {"fadeBlack", "dissolve"}},
        {"6", {"none", "fadeBlack"}},       {"13", {"camBlack", "camBlack"}},      {"15", {"camBlack", "dissolve"}},
        {"16", {"none", "tranOff"}},        {"20", {"fadeBlack", "camBlack"}}};
    for (auto& [id, k] : kinds) {
        const PageEntry* e = entry(id);
        ASSERT_TRUE(e) << id;
        EXPECT_EQ(e->inKind(), k.first) << id;
        EXPECT_EQ(e->outKind(), k.second) << id;
    }
    // The count covers the whole table: pages 1 to 20 plus testsync, lang, logo, title and about.
    // Adding or removing a page changes it.
    EXPECT_EQ(pl.entries.size(), 25u);
}

TEST_F(PageTable, PagesWithoutAnEntryGiveNothing) {
    EXPECT_EQ(entry("cover"), nullptr);
    EXPECT_EQ(entry("21"), nullptr);
    EXPECT_FALSE(pl.has("cover"));
    EXPECT_TRUE(pl.has("about"));
    // Without a page, the current page's entry.
    f.gal().pageCur = "4";
    // Page "4" is stored under the key "p4", and comparing addresses shows that create() returns
    // the table's own entry, not a copy.
    const PageEntry* cur = pl.create({});
    EXPECT_EQ(cur, &pl.entries.at("p4"));
}

TEST_F(PageTable, TextRecordsPerPage) {
    // One count per page, page 1 first. They add up to 57 records, of which 48 show text, so nine
    // are empty or silent.
    const std::vector<size_t> counts{3, 4, 3, 3, 1, 3, 2, 2, 3, 2, 5, 1, 4, 2, 5, 3, 4, 2, 3, 2};
    int narrated = 0;
    for (int p = 1; p <= 20; ++p) {
        const PageEntry* e = entry(pageIdOf(p));
        ASSERT_TRUE(e && e->text) << p;
        EXPECT_EQ(e->text->size(), counts[p - 1]) << p;
        for (auto& r : *e->text) narrated += r.showsText();
    }
    EXPECT_EQ(narrated, 48);
    // An entry can exist without any text, so text has to be tested before it is dereferenced.
    EXPECT_FALSE(entry("lang")->text);
    EXPECT_TRUE((*entry("testsync")->text)[0].noText);
}

// An unset prompt differs from the string "none": page 2's first part passes "none", while page
// 3's second part leaves the prompt unset.
struct TapCase {
    PageId page;
    size_t part;  // 1-based
    std::string name;
    std::optional<std::string> prompt;
};

TEST_F(PageTable, TapCallbacksHandTheirPromptRequest) {
    const std::vector<TapCase> cases{{"1", 1, "weta", "hitWeta"},   {"2", 1, "bg", "none"},
                                     {"2", 4, "bg", "pop1"},        {"3", 2, "sky", std::nullopt},
                                     {"7", 1, "machine", "iron"},   {"9", 2, "bub_blue", "pop1"},
                                     {"6", 2, "bg", std::nullopt},  {"13", 2, "sky", std::nullopt},
                                     {"11", 5, "sky", std::nullopt}};
    for (auto& c : cases) {
        // Cleared for each case, so that a size of 1 below proves this onComplete made exactly one
        // request.
        asked.clear();
        const PageEntry* e = entry(c.page);
        // Parts count from 1 but the vector from 0, so page 2, part 4 reads index 3.
        const TextPartRecord& r = (*e->text)[c.part - 1];
        ASSERT_TRUE(r.onComplete) << c.page << "." << c.part;
        r.onComplete();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].name, c.name);
        EXPECT_EQ(asked[0].prompt, c.prompt) << c.page << "." << c.part;
    }
}

TEST_F(PageTable, RecordsThatEndNothingOrOnlySetAFlag) {
    const PageEntry* p20 = entry("20");
    EXPECT_FALSE((*p20->text)[1].onComplete) << "page 20's buttons lead on";
    // An empty record still takes up a part number, so the records after it keep their positions.
    EXPECT_TRUE((*entry("2")->text)[1].isEmpty());
    EXPECT_TRUE((*entry("11")->text)[1].isEmpty());
    const TextPartRecord& p13_3 = (*entry("13")->text)[2];
    EXPECT_TRUE(p13_3.noText);
    EXPECT_TRUE(p13_3.fadeAll);
    EXPECT_FALSE(p13_3.onComplete);
    // Page 1, texts 2 and 3: the rudo flag, no tap.
    const PageEntry* p1 = entry("1");
    asked.clear();
    (*p1->text)[1].onComplete();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(f.gal().rudo, true);
    EXPECT_DOUBLE_EQ(*(*p1->text)[1].delay, 2000);
}

TEST_F(PageTable, PositionsComeFromTheDeviceMetrics) {
    const Device& d = *f.book().device;
    const TextPartRecord& p4_2 = (*entry("4")->text)[1];
    // The offset from the right edge grows with the device scale: at a scale of 2 it would be 560.
    EXPECT_DOUBLE_EQ(*p4_2.x, d.screenWidth - 280 * d.scale);
    EXPECT_EQ(*p4_2.anchor, (PartAnchor{1, 0}));
    const TextPartRecord& p5 = (*entry("5")->text)[0];
    ASSERT_TRUE(p5.repos);
    EXPECT_EQ(*p5.repos->start, 3);
    EXPECT_EQ(*p5.repos->last, 4);
    EXPECT_DOUBLE_EQ(*p5.repos->x, d.screenWidth - 55 * d.scale);
    // Unlike x, the vertical offset is a plain 55, not multiplied by the scale.
    EXPECT_DOUBLE_EQ(*p5.repos->y, d.screenHeight - 55);
    const TextPartRecord& p9_3 = (*entry("9")->text)[2];
    EXPECT_DOUBLE_EQ(*p9_3.x, d.screenCenterX - 324 * d.scale);
    // Zero is a value that has been set here, distinct from a timeOut left unset.
    EXPECT_DOUBLE_EQ(*p9_3.timeOut, 0);
    EXPECT_DOUBLE_EQ(*(*entry("18")->text)[0].y, d.screenCenterY - 100);
    const TextPartRecord& p2_4 = (*entry("2")->text)[3];
    EXPECT_EQ(*p2_4.fill, (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(*p2_4.stroke, (engine::Color{1, 1, 1, 1}));
}

TEST_F(PageTable, CallbacksActOnTheirOwnCallsCallBack) {
    std::vector<std::string> first, second;
    const PageEntry* a = pl.create({.page = "3", .callBack = [&](const PromptRequest& r) { first.push_back(r.name); }});
    // Copied before the second create(), since both calls are for the same page and so share one
    // table entry.
    const auto onA = (*a->text)[0].onComplete;
    pl.create({.page = "3", .callBack = [&](const PromptRequest& r) { second.push_back(r.name); }});
    onA();
    EXPECT_EQ(first.size(), 1u);
    EXPECT_TRUE(second.empty());
}

// Narration keys skip empty and noText records: page 11's fifth part plays 11_3.
TEST(PageTableNarration, KeysSkipEmptyAndNoTextRecords) {
    BookFixture f;
    Book& b = f.book();
    b.gal->changePage("11");
    ASSERT_TRUE(f.untilPage("11"));
    ASSERT_TRUE(f.advanceUntil([&] { return !f.trace("arm").empty(); }, 8000));
    // Four steps lead from part 1 to part 5: tap, partPlay, tap, partPlay.
    for (int i = 0; i < 4; ++i) {
        // Counted before the step, so that an increase afterwards means a new part has armed.
        const size_t arms = f.trace("arm").size();
        if (b.gal->partCur == 1 || b.gal->partCur == 3) {
            ASSERT_TRUE(f.tap("sky"));
        } else {
            b.gal->partPlay();
        }
        if (b.gal->partCur == 5) break;
        // Parts 2 and 4 are moved on by partPlay, so reaching them ends the wait without a new
        // arm.
        f.advanceUntil([&] { return f.trace("arm").size() > arms || b.gal->partCur == 2 || b.gal->partCur == 4; },
                       8000);
        f.frames(2);
    }
    // Parts 1, 3 and 5 are the narrated ones, so the key number counts narrations: part 5 gives
    // 11_3, not 11_5.
    ASSERT_TRUE(f.advanceUntil([&] { return f.trace("vo").size() == 3; }, 10000));
    auto vos = f.trace("vo");
    EXPECT_EQ(vos[0]["name"], "11_1");
    EXPECT_EQ(vos[1]["name"], "11_2");
    EXPECT_EQ(vos[2]["name"], "11_3");
    EXPECT_EQ(b.gal->partCur, 5);
}

}  // namespace
}  // namespace book
