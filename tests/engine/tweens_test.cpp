/*
 * Checks the easing curves by name, then the tweens that use them, on the engine's virtual clock.
 * Most tween tests start a tween on the fixture's rectangle, advance the clock by some
 * milliseconds and read the property back. Time moves in frames of 1000/60 ms, so 50 ms is three
 * frames and 100 ms is six. Spans chosen this way let halfway values be worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/include/engine/easing.h"
#include "engine/include/engine/engine.h"

using namespace engine;

namespace {

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    const char* families[] = {"Quad", "Cubic", "Quart", "Quint", "Sine", "Expo", "Circ", "Back", "Elastic", "Bounce"};
    std::vector<std::string> names{"linear"};
    // Names are a form followed by a family, so ten families in four forms plus linear make 41
    // curves.
    for (const char* f : families)
        for (const char* form : {"in", "out", "inOut", "outIn"}) names.push_back(std::string(form) + f);
    for (const auto& n : names) {
        // Starts false so that the lookup has to set it. An unknown name yields the linear curve,
        // which also passes the two end checks below, so only this flag shows that the name was
        // found.
        bool known = false;
        EasingFn fn = easingByName(n, &known);
        EXPECT_TRUE(known) << n;
        EXPECT_DOUBLE_EQ(fn(0), 0) << n;
        EXPECT_DOUBLE_EQ(fn(1), 1) << n;
    }
}

TEST(Easing, KnownMidpoints) {
    struct Case {
        const char* name;
        double t, v;
    };
    // Worked values: inQuad at 0.5 is 0.5 * 0.5 = 0.25 and outQuad is 1 - 0.25 = 0.75. inOutQuad
    // at 0.25 is half of inQuad at 0.5, so 0.125. outBounce first touches 1 at 1 / 2.75, the end
    // of its first arc.
    for (Case c : {Case{"linear", 0.25, 0.25}, Case{"inQuad", 0.5, 0.25}, Case{"outQuad", 0.5, 0.75},
                   Case{"inOutQuad", 0.25, 0.125}, Case{"inCubic", 0.5, 0.125}, Case{"inOutCubic", 0.5, 0.5},
                   Case{"outSine", 0.5, 0.70710678}, Case{"outBounce", 1 / 2.75, 1.0}}) {
        EXPECT_NEAR(easingByName(c.name)(c.t), c.v, 1e-6) << c.name;
    }
    EXPECT_LT(easingByName("inBack")(0.2), 0);   // backs up first
    EXPECT_GT(easingByName("outBack")(0.8), 1);  // overshoots
}

TEST(Easing, UnknownNameIsLinear) {
    bool known = true;
    EasingFn fn = easingByName("wobbly", &known);
    EXPECT_FALSE(known);
    EXPECT_DOUBLE_EQ(fn(0.3), 0.3);
}

struct TweenFixture : ::testing::Test {
    Engine eng;
    std::shared_ptr<RectObject> r = newRect(eng.stage.get(), 0, 0, 10, 10);
    // Frames are 1000/60 ms: run the tween's whole time in frames.
    void run(double ms) { eng.advance(ms); }
};

TEST_F(TweenFixture, ReachesTargetAndCompletesOnce) {
    int done = 0;
    eng.tweens.to(r, {.props = {{"x", 100}, {"alpha", 0}}, .time = 100, .easing = "outQuad", .onComplete = [&] {
                          ++done;
                      }});
    run(50);
    // Half the time has passed, so x should be near 75, as 1 - 0.5 * 0.5 = 0.75.
    EXPECT_GT(r->x, 50);  // outQuad is ahead of linear halfway
    EXPECT_LT(r->x, 100);
    // Runs 50 ms past the end, so a second completion call would show up in the count.
    run(100);
    EXPECT_FLOAT_EQ(r->x, 100);
    EXPECT_FLOAT_EQ(r->alpha, 0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(eng.tweens.activeCount(), 0u);
}

TEST_F(TweenFixture, StartValuesReadWhenDelayEnds) {
    eng.tweens.to(r, {.props = {{"x", 100}}, .time = 100, .delay = 50});
    r->x = 40;  // moved during the delay
    run(50);    // delay over exactly now: start values read, progress 0
    EXPECT_FLOAT_EQ(r->x, 40);
    run(50);
    // Halfway from 40 to 100 is 70. A start value read at creation would have given 50.
    EXPECT_NEAR(r->x, 70, 0.5);
}

TEST_F(TweenFixture, ZeroTimeCompletesOnNextUpdate) {
    int done = 0;
    eng.tweens.to(r, {.props = {{"y", 7}}, .time = 0, .onComplete = [&] { ++done; }});
    // Even with no duration, creating the tween neither writes the property nor calls back. Both
    // happen in the next update, so the caller has the handle before the callback can run.
    EXPECT_FLOAT_EQ(r->y, 0);
    EXPECT_EQ(done, 0);
    eng.step();
    EXPECT_FLOAT_EQ(r->y, 7);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenFixture, IterationsRestartFromStartValues) {
    std::vector<float> ends;
    r->x = 10;
    eng.tweens.to(r, {.props = {{"x", 20}}, .time = 100, .iterations = 3});
    // Each pass starts again at 10: just after a pass boundary, x is back near 10.
    run(100 + kFrameMs);
    // One frame into the second pass is 10 + 10 / 6, about 11.7. Without the restart x would be at
    // 20 or beyond.
    EXPECT_LT(r->x, 13);
    run(250);
    EXPECT_FLOAT_EQ(r->x, 20);
    EXPECT_EQ(eng.tweens.activeCount(), 0u);
}

TEST_F(TweenFixture, ReflectRunsEverySecondPassBackwards) {
    struct Case {
        int iterations;
        float end;
    };
    // With reflect, an odd number of passes ends on the target and an even number ends back on the
    // start value.
    for (Case c : {Case{1, 100}, Case{2, 0}, Case{3, 100}}) {
        Engine e;
        auto o = newRect(e.stage.get(), 0, 0, 1, 1);
        int done = 0;
        e.tweens.to(
            o, {.props = {{"x", 100}}, .time = 100, .iterations = c.iterations, .reflect = true, .onComplete = [&] {
                    ++done;
                }});
        e.advance(150);
        // A single pass is over by 150 ms and rests at 100, so only the longer cases are on their
        // way back here.
        if (c.iterations >= 2) {
            EXPECT_NEAR(o->x, 50, 2);  // halfway back
        }
        e.advance(400);
        EXPECT_FLOAT_EQ(o->x, c.end) << c.iterations;
        EXPECT_EQ(done, 1);
    }
}

TEST_F(TweenFixture, EndlessRunsUntilCancelledWithoutCompletion) {
    int done = 0;
    auto h = eng.tweens.to(r, {.props = {{"rotation", 360}}, .time = 100, .iterations = -1, .onComplete = [&] {
                                   ++done;
                               }});
    run(1000);
    EXPECT_TRUE(eng.tweens.active(h));
    eng.tweens.cancel(h);
    // Read after the cancel, which leaves the property where it was instead of jumping to an end
    // or back to the start.
    const float at = r->rotation;
    run(100);
    EXPECT_FLOAT_EQ(r->rotation, at);
    EXPECT_EQ(done, 0);
}

TEST_F(TweenFixture, PauseAndResumeShiftTheTween) {
    auto h = eng.tweens.to(r, {.props = {{"x", 100}}, .time = 100});
    run(50);
    const float at = r->x;
    eng.tweens.pause(h);
    run(500);
    EXPECT_FLOAT_EQ(r->x, at);
    eng.tweens.resume(h);
    // 25 ms is one and a half frames, so the checks give a range and not an exact value. The 500
    // ms spent paused would have finished the tween if they had counted.
    run(25);
    EXPECT_GT(r->x, at);
    EXPECT_LT(r->x, 100);
    run(50);
    EXPECT_FLOAT_EQ(r->x, 100);
}

TEST_F(TweenFixture, LastCreatedWinsOnOneProperty) {
    eng.tweens.to(r, {.props = {{"x", 100}}, .time = 100});
    eng.tweens.to(r, {.props = {{"x", -100}}, .time = 100});
    run(50);
    // Halfway, the two tweens alone would give 50 and -50. A blend would sit near 0, so a negative
    // x shows that the later one decides.
    EXPECT_LT(r->x, 0);
    run(100);
    EXPECT_FLOAT_EQ(r->x, -100);
}

TEST_F(TweenFixture, GoneTargetEndsSilently) {
    struct Case {
        const char* how;
    };
    // "removed" takes the parent off the stage while the test still holds the object. "released"
    // takes it out of its group and drops the test's pointer as well, so the tween may find no
    // object at all.
    for (const char* how : {"removed", "released"}) {
        Engine e;
        auto g = newGroup(e.stage.get());
        std::shared_ptr<RectObject> o = newRect(g.get(), 0, 0, 1, 1);
        int done = 0;
        auto h = e.tweens.to(o, {.props = {{"x", 100}}, .time = 100, .onComplete = [&] { ++done; }});
        // One frame first, so that the tween is under way when its target goes.
        e.step();
        if (std::string(how) == "removed") {
            g->removeSelf();
        } else {
            g->remove(o);
            o.reset();
        }
        // The 0 for a released object is never compared, since the check below runs only if o is
        // still set.
        const float x = o ? o->x : 0;
        e.advance(200);
        EXPECT_FALSE(e.tweens.active(h)) << how;
        EXPECT_EQ(done, 0) << how;
        if (o) {
            EXPECT_FLOAT_EQ(o->x, x);
        }
    }
}

TEST_F(TweenFixture, UnknownEasingIsLinearWithOneDiagnostic) {
    eng.diag.clearHistory();
    eng.tweens.to(r, {.props = {{"x", 100}}, .time = 100, .easing = "wobbly"});
    // The message comes from the creating call, before any frame has run. The same count at the
    // end shows that updates don't repeat it.
    EXPECT_EQ(eng.diag.history().size(), 1u);
    EXPECT_TRUE(eng.diag.seen("wobbly"));
    run(50);
    EXPECT_NEAR(r->x, 50, 0.01);
    run(100);
    EXPECT_EQ(eng.diag.history().size(), 1u);
}

TEST_F(TweenFixture, DeltaCornerAndFilterProperties) {
    r->x = 5;
    // The property names form one flat list, although x1 is stored in the corners and aperture in
    // the filter.
    eng.tweens.to(r, {.props = {{"x", 10}, {"x1", 3}, {"aperture", 1}}, .time = 50, .delta = false});
    eng.tweens.to(r, {.props = {{"y", 10}}, .time = 50, .delta = true});
    // Set after the tween was created but before its first update, so the start value is 2. With
    // delta the 10 is an offset: 2 + 10 = 12.
    r->y = 2;
    run(100);
    EXPECT_FLOAT_EQ(r->x, 10);
    EXPECT_FLOAT_EQ(r->y, 12);
    EXPECT_FLOAT_EQ(r->corners.x1, 3);
    EXPECT_FLOAT_EQ(r->filter.aperture, 1);
}

TEST_F(TweenFixture, ValueTweenThroughSetter) {
    std::vector<float> seen;
    int done = 0;
    eng.tweens.value({.from = 1,
                      .to = 0,
                      .setter = [&](float v) { seen.push_back(v); },
                      .time = 100,
                      .onComplete = [&] { ++done; }});
    run(200);
    // Six frames fill the 100 ms with one setter call each, and the other six frames of the run
    // add none.
    ASSERT_EQ(seen.size(), 6u);  // counted from its creation: 1/6 of the way after one frame
    EXPECT_NEAR(seen.front(), 1 - 1.0 / 6, 1e-5);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i], seen[i - 1]);
    EXPECT_FLOAT_EQ(seen.back(), 0);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenFixture, CompletionMayStartAndCancelTweens) {
    TweenHandle other;
    int chained = 0;
    other = eng.tweens.to(r, {.props = {{"y", 50}}, .time = 1000});
    eng.tweens.to(r, {.props = {{"x", 10}}, .time = 50, .onComplete = [&] {
                          // Runs while the tweens are being updated, so the manager has to bear
                          // both a removal and an addition from inside a callback.
                          eng.tweens.cancel(other);
                          eng.tweens.to(r, {.props = {{"x", 0}}, .time = 50, .onComplete = [&] { ++chained; }});
                      }});
    run(200);
    EXPECT_FALSE(eng.tweens.active(other));
    EXPECT_FLOAT_EQ(r->x, 0);
    EXPECT_EQ(chained, 1);
}

TEST_F(TweenFixture, CancelTargetAndStaleHandles) {
    auto a = eng.tweens.to(r, {.props = {{"x", 10}}, .time = 50});
    auto b = eng.tweens.to(r, {.props = {{"y", 10}}, .time = 50});
    // Works by object and not by handle, so both tweens of r end at once.
    eng.tweens.cancelTarget(r.get());
    EXPECT_FALSE(eng.tweens.active(a));
    EXPECT_FALSE(eng.tweens.active(b));
    auto c = eng.tweens.to(r, {.props = {{"x", 10}}, .time = 50});
    // a ended above. Its handle must not match the newer tween, even though both act on the same
    // object and property.
    eng.tweens.cancel(a);  // stale: leaves c alone
    EXPECT_TRUE(eng.tweens.active(c));
}

}  // namespace
