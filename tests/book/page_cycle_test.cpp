// Start-up, the scene cycle and the part player.
#include "book/framework/audio_playlist.h"
#include "book/framework/gui_menu.h"
#include "book/framework/gui_nav.h"
#include "book/framework/page_prompts.h"
#include "book/framework/page_text.h"
#include "book/framework/page_tran.h"
#include "book/framework/textmodule.h"
#include "book/settings.h"
#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;

std::vector<std::string> sceneEvents(BookFixture& f, size_t from) {
    std::vector<std::string> out;
    const auto& all = f.traceAll();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i]["ev"] == "scene")
            out.push_back(all[i]["name"].get<std::string>() + ":" + all[i]["phase"].get<std::string>());
    return out;
}

TEST(StartUp, DefaultsModulesAndTheLanguagePage) {
    BookFixture f;
    Gal& g = f.gal();
    Book& b = f.book();
    EXPECT_EQ(g.lang, "en");
    EXPECT_EQ(g.pageCur, "lang");
    EXPECT_EQ(g.pageLast, "title");
    EXPECT_EQ(g.partCur, 0);
    EXPECT_TRUE(g.isVoOn);
    EXPECT_TRUE(g.isTextOn);
    EXPECT_FALSE(g.scChange);
    EXPECT_EQ(g.pageNum, 20);
    EXPECT_TRUE(f.eng().diag.silenced());
    EXPECT_EQ(b.textmodule->lang(), "en") << "the English text was read at load";
    EXPECT_FALSE(b.textmodule->lines().empty());
    EXPECT_GE(b.gui_menu->hides, 1) << "the menu is built closed";
    EXPECT_TRUE(f.eng().systemServices().statusBarHidden);
    EXPECT_FALSE(f.eng().systemServices().idleTimerOn);  // the screen is kept awake
    // The interface sounds are loaded, every one global.
    for (const char* n : {"miss", "hit", "iron", "on", "off", "pop1", "bleep"}) {
        const ClipRecord* r = f.audio().record(n);
        ASSERT_TRUE(r) << n;
        EXPECT_EQ(r->focus, "global");
        EXPECT_EQ(r->type, "sound");
    }
    EXPECT_EQ(g.musicVol, 0.3);
    // Stage layers, bottom to top: scenes, the touch watcher, tranGroup, guiGroup.
    auto& stage = *f.eng().stage;
    EXPECT_EQ(stage.indexOf(f.eng().sceneLayer.get()), 0);
    EXPECT_LT(stage.indexOf(b.page_prompts->watcher().get()), stage.indexOf(b.page_cycle->tranGroup().get()));
    EXPECT_LT(stage.indexOf(b.page_cycle->tranGroup().get()), stage.indexOf(b.page_cycle->guiGroup().get()));
    // The language page is built in scene_1 and shown through an in half of kind tranOff.
    EXPECT_EQ(b.page_cycle->currentScene(), "scene_1");
    EXPECT_EQ(sceneEvents(f, 0), (std::vector<std::string>{"scene_1:create", "scene_1:show-will", "scene_1:show-did"}));
    auto pages = f.trace("page");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]["id"], "lang");
    EXPECT_EQ(pages[0]["last"], "title");
    EXPECT_EQ(f.log().front(), "create:lang");
    EXPECT_FLOAT_EQ(b.page_cycle->pageGroup()->alpha, 0.01f);
    f.frames(1);
    auto tran = f.trace("tran");
    ASSERT_FALSE(tran.empty());
    EXPECT_EQ(tran.back()["half"], "in");
    EXPECT_EQ(tran.back()["kind"], "tranOff");
    EXPECT_TRUE(g.scChange);
    EXPECT_EQ(g.partCur, 1);
    EXPECT_FLOAT_EQ(b.page_cycle->pageGroup()->alpha, 1.f);
    EXPECT_FLOAT_EQ(b.page_cycle->guiGroup()->alpha, 0.f);  // hidden on the language page
    f.frames(1);
    EXPECT_EQ(b.gui_nav->resets, 1);
    // The orientation watcher fills gal on the first frame.
    ASSERT_TRUE(g.orientation.has_value());
    b.page_cycle->reportOrientation("landscapeLeft");
    f.frames(1);
    EXPECT_EQ(*g.orientation, "landscapeLeft");
    b.page_cycle->reportOrientation("portrait");
    f.frames(1);
    EXPECT_EQ(*g.orientation, "landscapeLeft");
}

// What the page cycle has done at the moment of each trace event.
struct Snapshot {
    std::string ev;
    bool scChange = false;
    int partCur = 0;
    size_t logSize = 0;
    int resets = 0;
};

TEST(PageCycle, SceneOrderThenTimersABDThenPartOneThenC) {
    BookFixture f;
    Book& b = f.book();
    f.advance(100);
    // A music script for part 1 of page 1, and what ran before it.
    std::vector<std::string> order;
    std::optional<int> resetsAtMusic;
    b.audio_playlist->part["1"][1] = [&] {
        order.push_back("music");
        EXPECT_EQ(f.log().back(), "part:1:1");  // the part function ran before it
        resetsAtMusic = b.gui_nav->resets;      // C has not run yet
    };
    std::vector<Snapshot> snaps;
    f.eng().trace.addSink([&](const nlohmann::json& e) {
        snaps.push_back({e["ev"], b.gal->scChange, b.gal->partCur, f.log().size(), b.gui_nav->resets});
    });
    const size_t from = f.traceAll().size();
    const int resetsBefore = b.gui_nav->resets;
    b.gal->changePage(PageChangeRecord{.page = "1", .tranOut = "fadeBlack"});
    EXPECT_EQ(b.gal->pageLast, "lang");
    EXPECT_EQ(b.gal->pageCur, "1");
    ASSERT_TRUE(f.untilPage("1", 3000));
    EXPECT_EQ(sceneEvents(f, from),
              (std::vector<std::string>{"scene_1:hide-will", "scene_2:create", "scene_2:show-will", "scene_1:hide-did",
                                        "scene_2:show-did", "scene_1:destroy"}));
    // The old page was disposed (hide will) before the new one was made (create).
    auto& log = f.log();
    auto pos = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    EXPECT_LT(pos("dispose:lang"), pos("create:1"));
    EXPECT_FALSE(b.gal->scChange);
    // Page 1's part function notes whether the page text's part had run before it.
    auto page = b.registry->find("1");
    ASSERT_TRUE(page);
    ASSERT_FALSE(page->part.empty());
    page->part[0] = [&, fn = page->part[0]] {
        order.push_back(b.gal->timerStash.count("textIn") ? "part after text" : "part before text");
        fn();
    };

    f.frames(1);  // timers A, B, D
    // A before B: the page is live when part 1 is asked for; D after B.
    auto at = [&](const std::string& ev) {
        for (auto& s : snaps)
            if (s.ev == ev && s.partCur == 1 && s.scChange) return s;
        return Snapshot{};
    };
    Snapshot part = at("part");
    EXPECT_EQ(part.ev, "part");
    EXPECT_TRUE(part.scChange);
    EXPECT_TRUE(b.audio->record("title")) << "page 1's list is loaded by A";
    auto tran = f.trace("tran");
    EXPECT_EQ(tran.back()["half"], "in");
    // D's in half comes after B's part 1 of page 1.
    const auto& all = f.traceAll();
    size_t partAt = all.size(), inAt = all.size();
    for (size_t i = from; i < all.size(); ++i) {
        if (all[i]["ev"] == "part" && all[i]["page"] == "1" && partAt == all.size()) partAt = i;
        if (all[i]["ev"] == "tran" && all[i]["half"] == "in" && inAt == all.size()) inAt = i;
    }
    ASSERT_LT(partAt, all.size());
    ASSERT_LT(inAt, all.size());
    EXPECT_LT(partAt, inAt) << "the in half starts after part 1";
    EXPECT_EQ(tran.back()["kind"], "tranOff");  // page 1 comes in with its table's kind
    EXPECT_FLOAT_EQ(b.page_cycle->pageGroup()->alpha, 1.f);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(b.gui_nav->resets, resetsBefore);

    f.frames(1);  // part 1's text, part function and music, then C
    EXPECT_EQ(order, (std::vector<std::string>{"part after text", "music"}));
    EXPECT_TRUE(b.gal->timerStash.count("textIn")) << "the page text's part ran";
    EXPECT_EQ(resetsAtMusic, resetsBefore) << "C runs after the music script";
    EXPECT_EQ(b.gui_nav->resets, resetsBefore + 1);
    EXPECT_FLOAT_EQ(b.page_cycle->guiGroup()->alpha, 1.f);
}

TEST(PageCycle, PartPlayAfterTheLastPartTurnsToTheNextPage) {
    BookFixture f;
    Book& b = f.book();
    b.gal->changePage("5");
    ASSERT_TRUE(f.untilPage("5"));
    f.frames(2);
    EXPECT_EQ(b.gal->partCur, 1);
    // Page 5 has one part: a timer event (no argument) after it turns to page 6.
    b.gal->timer("go", 10, engine::TimerListener([&](const engine::TimerEvent&) { b.gal->partPlay(); }));
    ASSERT_TRUE(f.untilPage("6", 5000));
    EXPECT_EQ(b.gal->pageLast, "5");
    EXPECT_EQ(b.page_cycle->partCounter(), 0);
}

TEST(PageCycle, TheStoryReadsByTappingTheArmedObjects) {
    BookFixture f;
    Book& b = f.book();
    b.gal->changePage("3");
    ASSERT_TRUE(f.untilPage("3"));
    for (int part = 1; part <= 3; ++part) {
        ASSERT_TRUE(f.advanceUntil(
            [&] {
            auto arms = f.trace("arm");
            return !arms.empty() && arms.back()["name"] == "sky" && b.gal->partCur == part &&
                   f.trace("arm").size() == static_cast<size_t>(part);
            },
            10000))
            << "part " << part;
        ASSERT_TRUE(f.tap("sky"));
    }
    ASSERT_TRUE(f.untilPage("4", 5000));
    auto vos = f.trace("vo");
    ASSERT_EQ(vos.size(), 3u);
    EXPECT_EQ(vos[0]["name"], "3_1");
    EXPECT_EQ(vos[2]["name"], "3_3");
    EXPECT_EQ(vos[0]["ch"], 1);
    // Each tap played "hit" and was no miss.
    int hits = 0;
    for (auto& p : f.trace("play"))
        if (p["clip"] == "hit") ++hits;
    EXPECT_EQ(hits, 3);
    for (auto& p : f.trace("play")) EXPECT_NE(p["clip"], "miss");
}

TEST(PageCycle, LeavingAboutKeepsPageLastAndTheAboutModuleStaysLoaded) {
    BookFixture f;
    Book& b = f.book();
    b.gal->changePage("7");
    ASSERT_TRUE(f.untilPage("7"));
    f.advance(100);
    b.gal->changePage(PageChangeRecord{.page = "about", .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
    ASSERT_TRUE(f.untilPage("about"));
    EXPECT_EQ(b.gal->pageLast, "7");
    f.frames(2);
    EXPECT_EQ(b.gui_nav->lasts, 1);
    EXPECT_EQ(b.gui_nav->state, "last");
    auto about = b.registry->find("about");
    ASSERT_TRUE(about);
    b.gal->changePage(PageChangeRecord{.page = b.gal->pageLast, .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
    ASSERT_TRUE(f.untilPage("7"));
    EXPECT_EQ(b.gal->pageLast, "7") << "the page being left was the about page";
    EXPECT_TRUE(b.registry->loaded("about"));
    EXPECT_EQ(b.registry->find("about"), about);
    f.advance(100);
    b.gal->changePage("about");
    ASSERT_TRUE(f.untilPage("about"));
    EXPECT_EQ(b.registry->madeCount("about"), 1u) << "built again from the loaded module";
    EXPECT_EQ(std::static_pointer_cast<test::TestPage>(about)->creates, 2);
}

TEST(PageCycle, ARequestForTheCurrentPageRebuildsItFromPartOne) {
    BookFixture f;
    Book& b = f.book();
    b.gal->changePage("11");
    ASSERT_TRUE(f.untilPage("11"));
    f.frames(2);
    b.gal->partPlay();
    f.frames(2);
    EXPECT_EQ(b.gal->partCur, 2);
    const size_t made = b.registry->madeCount("11");
    b.gal->changePage(PageChangeRecord{.page = "11", .tranIn = "fadeBlack"});
    ASSERT_TRUE(f.untilPage("11"));
    EXPECT_EQ(b.registry->madeCount("11"), made + 1) << "unloaded and loaded again";
    f.frames(2);
    EXPECT_EQ(b.gal->partCur, 1);
    EXPECT_EQ(b.gal->pageLast, "11");
}

TEST(PageCycle, ALanguageChangeRereadsTheTextFileBeforeTheNewPage) {
    BookFixture f;
    Book& b = f.book();
    b.gal->lang = "fr";
    b.gal->changePage("2");
    EXPECT_EQ(b.page_cycle->textLang(), "fr");
    ASSERT_TRUE(f.untilPage("2"));
    b.gal->changePage("3");
    EXPECT_EQ(b.page_cycle->textLang(), "fr");
}

// --- Faults mended -------------------------------------------------------------------

TEST(PageCycleFaults, ASecondChangePageDuringAChangeIsIgnored) {
    BookFixture f;
    Book& b = f.book();
    b.gal->changePage("4");
    ASSERT_TRUE(f.untilPage("4"));
    f.advance(200);
    b.gal->changePage(PageChangeRecord{.tranOut = "fadeBlack"});  // the next page, out over 1000 ms
    EXPECT_EQ(b.gal->pageCur, "5");
    f.advance(300);
    b.gal->changePage();  // a narration end or tap during the out half
    b.gal->partPlay();    // and a partPlay of the page being left
    EXPECT_EQ(b.gal->pageCur, "5");
    EXPECT_TRUE(f.diagSeen("changePage during a page change: ignored"));
    EXPECT_TRUE(f.diagSeen("partPlay of the page being left: ignored"));
    ASSERT_TRUE(f.untilPage("5"));
    f.advance(3000);
    auto pages = f.trace("page");
    EXPECT_EQ(pages.back()["id"], "5");
    for (auto& p : pages) EXPECT_NE(p["id"], "6");
    // Once the new page has shown, changePage works again.
    b.gal->changePage("6");
    ASSERT_TRUE(f.untilPage("6"));
}

TEST(PageCycleFaults, AResumeDuringAChangeIsIgnored) {
    BookFixture f{FixtureOptions{.device = "1280x800@KFTT:213"}};
    Book& b = f.book();
    ASSERT_TRUE(b.settings->installed());
    b.gal->changePage("1");
    ASSERT_TRUE(f.untilPage("1"));
    f.advance(500);
    ASSERT_TRUE(b.audio->record("title"));
    b.gal->changePage(PageChangeRecord{.page = "2", .tranOut = "fadeBlack"});
    f.eng().queueSystem(engine::SystemEventType::ApplicationResume);
    f.frames(1);
    EXPECT_TRUE(f.diagSeen("application resume during a page change: ignored"));
    EXPECT_TRUE(b.audio->record("title")->globalList) << "the carried music was not demoted";
    ASSERT_TRUE(f.untilPage("2"));
    f.advance(2000);
    EXPECT_EQ(f.trace("page").back()["id"], "2");
}

TEST(PageCycleFaults, ResumeOnAndroidRebuildsTheCurrentPage) {
    BookFixture f{FixtureOptions{.device = "1280x800@KFTT:213"}};
    Book& b = f.book();
    b.gal->changePage("1");
    ASSERT_TRUE(f.untilPage("1"));
    f.advance(500);
    f.eng().queueSystem(engine::SystemEventType::ApplicationResume);
    f.frames(1);
    EXPECT_FALSE(b.audio->record("title")->globalList) << "carried music demoted";
    ASSERT_TRUE(f.untilPage("1"));
    EXPECT_EQ(b.gal->pageLast, "1");
}

TEST(PageCycleFaults, NoResumeHandlingOffAndroid) {
    BookFixture f;
    EXPECT_FALSE(f.book().settings->installed());
}

// A request in the 1 ms between a page's show and its in half (made here right after the
// frame in which the page showed, or before the first frame) is served: the page it
// leaves never comes in, and the requested page shows and plays.
struct EarlyCase {
    std::string out;  // the out kind of the early request
    std::string why;
};

void PrintTo(const EarlyCase& c, std::ostream* os) { *os << c.why; }

class EarlyRequest : public ::testing::TestWithParam<EarlyCase> {};

std::vector<nlohmann::json> tranSince(BookFixture& f, size_t from) {
    auto ts = f.trace("tran");
    return {ts.begin() + static_cast<std::ptrdiff_t>(std::min(from, ts.size())), ts.end()};
}

bool partPlayed(BookFixture& f, const PageId& page) {
    for (auto& p : f.trace("part"))
        if (p["page"] == page) return true;
    return false;
}

TEST_P(EarlyRequest, RightAfterAPageHasShown) {
    BookFixture f;
    Book& b = f.book();
    const EarlyCase& c = GetParam();
    b.gal->changePage("6");
    ASSERT_TRUE(f.untilPage("6"));
    f.advance(500);
    b.gal->changePage(PageChangeRecord{.page = "8", .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
    ASSERT_TRUE(f.untilPage("8", 3000));
    ASSERT_TRUE(b.page_cycle->inHalfPending()) << "the request below must come before page 8's in half";
    const size_t trans = f.trace("tran").size();
    b.gal->changePage(PageChangeRecord{.page = "7", .tranOut = c.out, .tranIn = "fadeBlack"});
    EXPECT_FALSE(f.diagSeen("changePage during a page change: ignored"));
    ASSERT_TRUE(f.untilPage("7", 3000)) << c.why;
    ASSERT_TRUE(f.advanceUntil([&] { return partPlayed(f, "7"); }, 500));
    f.advance(1500);
    // Page 8 never came in and never played; page 7 came in with the kind asked for.
    auto ts = tranSince(f, trans);
    ASSERT_EQ(ts.size(), 2u);
    EXPECT_EQ(ts[0]["half"], "out");
    EXPECT_EQ(ts[0]["kind"], c.out);
    EXPECT_EQ(ts[1]["half"], "in");
    EXPECT_EQ(ts[1]["kind"], "fadeBlack");
    EXPECT_FALSE(partPlayed(f, "8"));
    EXPECT_FALSE(f.diagSeen("partPlay of the page being left: ignored"));
    EXPECT_EQ(b.gal->pageLast, "8");
    EXPECT_TRUE(b.gal->scChange);
    EXPECT_FLOAT_EQ(b.page_cycle->pageGroup()->alpha, 1);
    EXPECT_FLOAT_EQ(b.page_tran->cover()->alpha, 0);
    // And the book goes on.
    b.gal->changePage("9");
    EXPECT_TRUE(f.untilPage("9", 3000));
}

INSTANTIATE_TEST_SUITE_P(Kinds, EarlyRequest,
                         ::testing::Values(EarlyCase{"fadeBlack", "a cover fade"},
                                           EarlyCase{"camBlack", "a camera kind"}, EarlyCase{"iris", "an iris"},
                                           EarlyCase{"dissolve", "a dissolve"}, EarlyCase{"none", "no transition"}));

TEST(PageCycleFaults, ARequestBeforeTheFirstFrameIsServed) {
    BookFixture f;
    Book& b = f.book();
    ASSERT_TRUE(b.page_cycle->inHalfPending());  // the language page's in half waits for the first frame
    b.gal->changePage(PageChangeRecord{.page = "1", .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
    ASSERT_TRUE(f.untilPage("1", 3000));
    ASSERT_TRUE(f.advanceUntil([&] { return partPlayed(f, "1"); }, 500));
    EXPECT_FALSE(partPlayed(f, "lang"));
    auto ts = f.trace("tran");
    ASSERT_EQ(ts.size(), 2u);  // the language page never came in
    EXPECT_EQ(ts[0]["half"], "out");
    EXPECT_EQ(ts[1]["half"], "in");
    EXPECT_EQ(ts[1]["kind"], "fadeBlack");
    f.advance(1500);
    EXPECT_FLOAT_EQ(b.page_tran->cover()->alpha, 0);
    EXPECT_FLOAT_EQ(b.page_cycle->pageGroup()->alpha, 1);
}

TEST(PageCycleFaults, ADroppedInHalfLeavesNoKindForTheNextPage) {
    BookFixture f;
    Book& b = f.book();
    b.gal->changePage("6");
    ASSERT_TRUE(f.untilPage("6"));
    f.advance(500);
    // Page 8 was to come in by "iris"; the request for page 7 names no in kind, so page 7
    // comes in by its own ("fadeBlack"), not by the one page 8 never used.
    b.gal->changePage(PageChangeRecord{.page = "8", .tranOut = "none", .tranIn = "iris"});
    ASSERT_TRUE(b.page_cycle->inHalfPending());
    b.gal->changePage(PageId("7"));
    ASSERT_TRUE(f.untilPage("7", 3000));
    f.advance(100);
    auto ts = f.trace("tran");
    ASSERT_FALSE(ts.empty());
    EXPECT_EQ(ts.back()["half"], "in");
    EXPECT_EQ(ts.back()["kind"], "fadeBlack");
    for (auto& t : ts) EXPECT_NE(t["kind"], "iris");
}

struct UnknownCase {
    PageId from;
    PageChangeRequest request;
    std::string why;
};

void PrintTo(const UnknownCase& c, std::ostream* os) { *os << c.why; }

class UnknownPage : public ::testing::TestWithParam<UnknownCase> {};

TEST_P(UnknownPage, IsIgnoredWithADiagnostic) {
    BookFixture f;
    Book& b = f.book();
    const UnknownCase& c = GetParam();
    if (c.from != "lang") {
        b.gal->changePage(c.from);
        ASSERT_TRUE(f.untilPage(c.from));
    }
    f.advance(100);
    const PageId last = b.gal->pageLast;
    b.gal->changePage(c.request);
    EXPECT_EQ(b.gal->pageCur, c.from);
    EXPECT_EQ(b.gal->pageLast, last);
    EXPECT_FALSE(b.page_cycle->changing());
    EXPECT_TRUE(f.diagSeen("ignored")) << c.why;
    // The book goes on: the next good request works.
    b.gal->changePage("2");
    EXPECT_TRUE(f.untilPage("2"));
}

INSTANTIATE_TEST_SUITE_P(Requests, UnknownPage,
                         ::testing::Values(UnknownCase{"1", PageId("back"), "back of page 1 is cover"},
                                           UnknownCase{"20", PageChangeRequest{}, "after page 20"},
                                           UnknownCase{"title", PageChangeRecord{}, "next from a front page"},
                                           UnknownCase{"lang", PageId("cover"), "no such page"},
                                           UnknownCase{"lang", 21, "no such number"}));

TEST(PageCycleFaults, APageWithoutAModuleIsRefused) {
    BookFixture f{FixtureOptions{.testPages = false}};  // the book's own registry
    Book& b = f.book();
    f.advance(100);
    const PageId cur = b.gal->pageCur;
    b.registry->remove("5");
    b.gal->changePage("5");
    EXPECT_TRUE(f.diagSeen("changePage: no page 5: ignored"));
    EXPECT_EQ(b.gal->pageCur, cur);
    // A page that has a factory but whose factory makes nothing is refused at its build.
    b.registry->add("about", [](Book&) -> PageModulePtr { return nullptr; });
    EXPECT_EQ(b.registry->load("about"), nullptr);
    EXPECT_TRUE(f.diagSeen("could not be made"));
}

TEST(Registry, LoadKeepsStateUntilUnrequire) {
    BookFixture f{FixtureOptions{.start = false}};
    Registry& r = *f.book().registry;
    auto a = r.load("3");
    EXPECT_EQ(r.load("3"), a);
    EXPECT_TRUE(r.unrequire("pages.page_3"));
    EXPECT_FALSE(r.loaded("3"));
    EXPECT_NE(r.load("3"), a);
    EXPECT_EQ(r.madeCount("3"), 2u);
    EXPECT_TRUE(r.unrequire("page_never"));
    EXPECT_EQ(Registry::idFromModuleName("page_about"), "about");
    EXPECT_EQ(storyNumber("07"), std::nullopt);
    EXPECT_EQ(storyNumber("12"), 12);
}

}  // namespace
}  // namespace book
