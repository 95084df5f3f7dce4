// The idle and miss watcher.
#include "book/framework/page_prompts.h"
#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;

// Counts over the whole trace, so the result is a running total and not the misses since the last
// call.
size_t misses(BookFixture& f) {
    size_t n = 0;
    for (auto& p : f.trace("play"))
        if (p["clip"] == "miss") ++n;
    return n;
}

struct Watcher : ::testing::Test {
    BookFixture f;
    void SetUp() override {
        f.book().gal->changePage("3");
        ASSERT_TRUE(f.untilPage("3"));
        // Leaves page 3 running but with nothing armed yet, which the miss tests rely on.
        f.advance(100);
    }
};

TEST_F(Watcher, ATouchThatHitsNothingSoundsMissFiftyMsLater) {
    f.tapAt(600, 900);  // nothing is armed yet
    // tapAt steps two frames before it returns, so the touch began that much earlier than now.
    const double began = f.now() - 2 * engine::kFrameMs;
    EXPECT_EQ(misses(f), 0u);
    f.advance(50);
    ASSERT_EQ(misses(f), 1u);
    double at = 0;
    for (auto& p : f.trace("play"))
        if (p["clip"] == "miss") at = p["t"];
    EXPECT_GE(at - began, 50);
    // The check can land up to two frames after its 50 ms are due; the extra 1 ms absorbs
    // rounding.
    EXPECT_LT(at - began, 50 + 2 * engine::kFrameMs + 1);
}

TEST_F(Watcher, ATapOnTheArmedObjectIsNoMiss) {
    ASSERT_TRUE(f.advanceUntil([&] { return !f.trace("arm").empty(); }, 8000));
    ASSERT_TRUE(f.tap("sky"));
    f.advance(200);
    EXPECT_EQ(misses(f), 0u);
    EXPECT_FALSE(f.gal().wasHit) << "the check cleared it";
    EXPECT_EQ(f.gal().partCur, 2);
}

TEST_F(Watcher, AHitSilencesOnlyTheNextCheck) {
    // Set by hand, as a hit would. The first check consumes the flag and stays silent, so the same
    // tap then sounds the one miss.
    f.gal().wasHit = true;
    f.tapAt(600, 900);
    f.advance(100);
    EXPECT_EQ(misses(f), 0u);
    f.tapAt(600, 900);
    f.advance(100);
    EXPECT_EQ(misses(f), 1u);
}

TEST_F(Watcher, TheScreenMaySleepAfterAMinuteWithoutATouch) {
    auto& sys = f.eng().systemServices();
    EXPECT_FALSE(sys.idleTimerOn);
    f.advance(30000);
    f.tapAt(600, 900);
    // 89 s since the first wait began but only 59 s since the touch, so the timer stays off only
    // if the touch restarted the count. Two more seconds make 61.
    f.advance(59000);
    EXPECT_FALSE(sys.idleTimerOn) << "the touch restarted the minute";
    f.advance(2000);
    EXPECT_TRUE(sys.idleTimerOn);
    f.tapAt(600, 900);
    EXPECT_FALSE(sys.idleTimerOn);
}

TEST_F(Watcher, TheTraceTellsEachChangeOfTheKeepAwakeState) {
    auto awake = [&] {
        // Pairs of time and awake state, one for each "idle" record.
        std::vector<std::pair<double, bool>> out;
        for (auto& e : f.trace("idle")) out.emplace_back(e["t"].get<double>(), e["awake"].get<bool>());
        return out;
    };
    // Loading kept the screen awake.
    ASSERT_EQ(awake().size(), 1u);
    EXPECT_TRUE(awake()[0].second);
    // Time of the newest touch's start, or -1 if there was none. Later checks measure from it,
    // since tapAt returns some frames after the touch began.
    auto lastBegan = [&] {
        double t = -1;
        for (auto& e : f.trace("touch"))
            if (e["phase"] == "began") t = e["t"];
        return t;
    };
    f.tapAt(600, 900);
    const double touched = lastBegan();
    EXPECT_EQ(awake().size(), 1u) << "still awake: no change to tell";
    f.advance(59000);
    EXPECT_EQ(awake().size(), 1u);
    f.advance(2000);
    ASSERT_EQ(awake().size(), 2u);
    EXPECT_FALSE(awake()[1].second);
    // The minute counts from the start of the touch, not from its end.
    EXPECT_AT(awake()[1].first, touched + PagePrompts::kIdleMs, 1);
    f.advance(5000);
    f.tapAt(600, 900);
    ASSERT_EQ(awake().size(), 3u);
    EXPECT_TRUE(awake()[2].second);
    EXPECT_DOUBLE_EQ(awake()[2].first, lastBegan()) << "the touch itself wakes it";
}

TEST_F(Watcher, TheWatcherLetsTheTouchThrough) {
    auto w = f.book().page_prompts->watcher();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->name, "testIdle");
    // Invisible yet hit-testable: it draws nothing but still receives touches.
    EXPECT_FALSE(w->visible);
    EXPECT_TRUE(w->hitTestable);
    // A touch handler below the watcher still runs.
    bool reached = false;
    auto r = engine::newRect(f.book().page_cycle->pageGroup().get(), 1000, 1000, 100, 100);
    // The assignment is also the return value, so the handler sets the flag and reports the touch
    // as handled.
    r->addTouchListener([&](const engine::TouchEvent&) { return reached = true; });
    f.tapAt(1000, 1000);
    EXPECT_TRUE(reached);
}

}  // namespace
}  // namespace book
