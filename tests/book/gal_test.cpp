// Shared state and the named stashes.
#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;

// Book::start() is not run here, so the tests work on the bare gal. `f` must stay declared before
// `gal`, which refers into the book that `f` owns.
struct GalTest : ::testing::Test {
    BookFixture f{FixtureOptions{.start = false}};
    Gal& gal = f.gal();
};

TEST_F(GalTest, TwoTimersUnderOneNameBothFireButCancelReachesOnlyTheSecond) {
    int first = 0, second = 0;
    gal.timer("t", 100, std::function<void()>([&] { ++first; }));
    gal.timer("t", 100, std::function<void()>([&] { ++second; }));
    // The stash holds one entry per name, so the second "t" took the place of the first, whose
    // timer can no longer be reached: after 200 ms `first` is 1 and `second` still 0.
    gal.cancelTimer("t");
    f.advance(200);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    gal.timer("u", 100, std::function<void()>([&] { ++first; }));
    gal.timer("u", 100, std::function<void()>([&] { ++second; }));
    gal.cancelAll();
    f.advance(200);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
}

TEST_F(GalTest, CancelOfAnUnknownOrRemovedNameDoesNothing) {
    int n = 0;
    gal.timer("a", 50, std::function<void()>([&] { ++n; }));
    gal.cancelTimer("never");
    gal.cancelTimer("a");
    gal.cancelTimer("a");
    f.advance(100);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(gal.timerStash.empty());
}

TEST_F(GalTest, UnnamedTimersCountEveryCall) {
    auto noop = std::function<void()>([] {});
    gal.timer("x", 10, noop);
    gal.timer("y", 10, noop);
    gal.timer("z", 10, noop);
    gal.timer(std::nullopt, 10, noop);
    // The number in a generated name counts the named calls too: after "x", "y" and "z" the
    // unnamed one is the fourth. The clock has not moved, so all four entries are still there.
    EXPECT_TRUE(gal.timerStash.count("timer4"));
    EXPECT_EQ(gal.timerStash.size(), 4u);
}

TEST_F(GalTest, EndlessTimerRunsUntilCancelledOrTheNextCancelAll) {
    int n = 0;
    gal.timer("loop", 100, std::function<void()>([&] { ++n; }), -1);
    // Firings fall due at 100, 200, up to 1000 ms; the 10 ms on top keep the tenth clearly inside
    // the span.
    f.advance(1010);
    EXPECT_EQ(n, 10);
    gal.cancelTimer("loop");
    f.advance(500);
    EXPECT_EQ(n, 10);

    gal.timer("loop", 100, std::function<void()>([&] { ++n; }), -1);
    f.advance(310);
    EXPECT_EQ(n, 13);
    gal.cancelAll();
    f.advance(500);
    EXPECT_EQ(n, 13);
}

TEST_F(GalTest, CancelAllOnEmptyStashesLeavesThemEmpty) {
    gal.cancelAll();
    EXPECT_TRUE(gal.timerStash.empty());
    EXPECT_TRUE(gal.transitionStash.empty());
    EXPECT_TRUE(gal.spriteStash.empty());
    gal.spriteStash["sheet"] = std::make_shared<engine::ImageSheet>();
    gal.cancelSprites();
    EXPECT_TRUE(gal.spriteStash.empty());
}

TEST_F(GalTest, StashedTweensAreCancelledByTagAndAll) {
    auto r = engine::newRect(f.eng().stage.get(), 0, 0, 10, 10);
    gal.stashTransition("a", f.eng().tweens.to(r, {.props = {{"x", 100}}, .time = 1000}));
    gal.cancelTransition("a");
    f.advance(100);
    // A tween still running would have moved x off 0 by now.
    EXPECT_EQ(r->x, 0);
    gal.stashTransition("b", f.eng().tweens.to(r, {.props = {{"y", 100}}, .time = 1000}));
    gal.cancelAll();
    f.advance(100);
    EXPECT_EQ(r->y, 0);
    EXPECT_TRUE(gal.transitionStash.empty());
}

TEST_F(GalTest, PauseAndResumeMarkTheTimersTheyTouch) {
    int n = 0;
    gal.timer("p", 100, std::function<void()>([&] { ++n; }));
    gal.pauseAll();
    EXPECT_EQ(gal.timerStash["p"].mark, "paused");
    f.advance(300);
    EXPECT_EQ(n, 0);
    gal.resumeAll();
    EXPECT_EQ(gal.timerStash["p"].mark, "resumed");
    // The 100 ms timer was paused before any time had passed, so its whole delay is still to run;
    // 150 ms cover it once.
    f.advance(150);
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(gal.isPaused);
}

TEST_F(GalTest, PageCycleOperationsBeforeStartUpOnlyWriteADiagnostic) {
    gal.changePage("logo");
    gal.partPlay();
    EXPECT_TRUE(f.diagSeen("before start-up"));
}

}  // namespace
}  // namespace book
