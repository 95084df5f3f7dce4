/*
 * Drives an Engine frame by frame and checks when, in what order and how often its timers call
 * their listeners. A test starts timers, moves the clock with step() for one frame or advance()
 * for a span of milliseconds, then compares what the listeners recorded. Timers are looked at only
 * during a frame's pass, so a firing time is a due time rounded up to a frame of 1000/60 ms, about
 * 16.67.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/include/engine/engine.h"

using namespace engine;

namespace {

struct TimerFixture : ::testing::Test {
    Engine eng;
    std::vector<std::string> log;
    // Logs "tag:count", where count is that timer's own firing number starting at 1. The tag is
    // captured by value because the listener runs after this call has returned.
    TimerListener note(std::string tag) {
        return [this, tag](const TimerEvent& e) { log.push_back(tag + ":" + std::to_string(e.count)); };
    }
};

TEST_F(TimerFixture, DueTimersFireByDueTimeThenStartOrder) {
    eng.timers.start(10, note("c"));
    eng.timers.start(5, note("b"));
    eng.timers.start(10, note("d"));
    eng.timers.start(0, note("a"));
    // One frame reaches about 16.67 ms, so all four are due in the same pass and only the ordering
    // decides the log.
    eng.step();
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1", "c:1", "d:1"}));
}

TEST_F(TimerFixture, NeverInThePassThatStartedIt) {
    struct Case {
        double delay;
        int framesUntilFire;
    };
    // Frame 1 is at 16.67 ms and frame 2 at 33.33. A delay of 16 is due at 32.67 and makes frame
    // 2; 17 is due at 33.67 and waits for frame 3. Delay 0 is already due but still waits a pass.
    for (Case c : {Case{0, 2}, Case{1, 2}, Case{16, 2}, Case{17, 3}, Case{1000, 61}}) {
        log.clear();
        Engine e;
        int firedAt = -1;
        // Started from a listener of frame 1's pass.
        e.timers.start(0, [&](const TimerEvent&) {
            e.timers.start(c.delay, [&](const TimerEvent&) { firedAt = int(e.frame()); });
        });
        // The limit of 70 leaves room for the longest case, 61 frames, and ends the loop if the
        // timer never fires.
        for (int i = 0; i < 70 && firedAt < 0; ++i) e.step();
        EXPECT_EQ(firedAt, c.framesUntilFire + 0) << "delay " << c.delay;
    }
}

TEST_F(TimerFixture, ZeroMsTimerStartedInListenerRunsAfterTimersOfEqualDelayStartedEarlier) {
    // 1 ms timers A, B started together; B starts 0 ms timers; C (1 ms) started after them.
    eng.timers.start(1, note("A"));
    eng.timers.start(1, [this](const TimerEvent&) {
        log.push_back("B");
        eng.timers.start(0, note("text"));
        eng.timers.start(0, note("part"));
        eng.timers.start(1, note("C"));
    });
    eng.step();
    EXPECT_EQ(log, (std::vector<std::string>{"A:1", "B"}));
    eng.step();
    EXPECT_EQ(log, (std::vector<std::string>{"A:1", "B", "text:1", "part:1", "C:1"}));
}

TEST_F(TimerFixture, CancelStopsTimerDueInSamePass) {
    // Declared first and captured by reference, so the listener sees the handle assigned after its
    // own timer was started.
    TimerHandle second;
    eng.timers.start(5, [&](const TimerEvent&) {
        log.push_back("first");
        eng.timers.cancel(second);
    });
    second = eng.timers.start(5, note("second"));
    eng.step();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(eng.timers.finished(second));
}

TEST_F(TimerFixture, PauseKeepsRemainingTime) {
    auto h = eng.timers.start(100, note("t"));
    eng.advance(50);  // 3 frames: 50 ms
    eng.timers.pause(h);
    EXPECT_TRUE(eng.timers.paused(h));
    EXPECT_NEAR(eng.timers.remaining(h), 50, 1e-6);
    eng.advance(1000);
    EXPECT_TRUE(log.empty());
    eng.timers.resume(h);  // at 1050: due at 1100
    // Frames fall at 1066.67, 1083.33 and 1100 ms, so only the third step reaches the due time.
    eng.step();
    eng.step();
    EXPECT_TRUE(log.empty());
    eng.step();
    EXPECT_EQ(log, (std::vector<std::string>{"t:1"}));
    EXPECT_TRUE(eng.timers.finished(h));
}

TEST_F(TimerFixture, RepeatingTimerDoesNotDrift) {
    std::vector<double> times;
    // 90 ms is no whole number of frames: a timer that re-armed from its late firing
    // would fall a little further behind each time.
    eng.timers.start(
        90, [&](const TimerEvent& e) { times.push_back(e.time); }, 10);
    // The second firing is due at 180 and comes at 183.33. Re-arming from the first firing at 100
    // would give 190, hence frame 200, past the upper bound of 196.67.
    eng.advance(1000);
    ASSERT_EQ(times.size(), 10u);
    // Frames at k*1000/60; due times 90, 180, ... each fires at the first frame at or after it.
    for (size_t i = 0; i < times.size(); ++i) {
        const double due = 90.0 * double(i + 1);
        EXPECT_GE(times[i] + 1e-6, due) << i;
        EXPECT_LT(times[i], due + kFrameMs) << i;
    }
}

TEST_F(TimerFixture, ShortRepeatFiresAtMostOncePerFrame) {
    int count = 0;
    auto h = eng.timers.start(
        1, [&](const TimerEvent&) { ++count; }, -1);
    for (int i = 1; i <= 10; ++i) {
        // Each frame spans over 16 periods of 1 ms, yet missed periods are not made up.
        eng.step();
        EXPECT_EQ(count, i);
    }
    eng.timers.cancel(h);
    eng.step();
    EXPECT_EQ(count, 10);
}

TEST_F(TimerFixture, IterationsAndCounts) {
    struct Case {
        int iterations;
        int expectFired;
        bool finished;
    };
    // Both -1 and 0 repeat without end.
    for (Case c : {Case{1, 1, true}, Case{3, 3, true}, Case{-1, 10, false}, Case{0, 10, false}}) {
        Engine e;
        int last = 0;
        auto h = e.timers.start(
            20, [&](const TimerEvent& ev) { last = ev.count; }, c.iterations);
        // Periods of 20 ms up to 200 give ten firings; the extra frame ends near 216.67, short of
        // the eleventh at 220.
        e.advance(200 + kFrameMs);
        EXPECT_EQ(last, c.expectFired) << c.iterations;
        EXPECT_EQ(e.timers.finished(h), c.finished) << c.iterations;
    }
}

TEST_F(TimerFixture, ListenerCancelsItsOwnRepeat) {
    int count = 0;
    eng.timers.start(
        10,
        [&](const TimerEvent& e) {
        // The event carries the handle of the timer that fired, so the listener needs no captured
        // one.
        if (++count == 3) eng.timers.cancel(e.source);
        },
        -1);
    eng.advance(500);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(eng.timers.activeCount(), 0u);
}

TEST_F(TimerFixture, StaleHandlesDoNothing) {
    auto a = eng.timers.start(0, note("a"));
    eng.step();
    EXPECT_TRUE(eng.timers.finished(a));
    auto b = eng.timers.start(50, note("b"));  // likely reuses a's slot
    // A handle to a finished timer must not reach a newer one, even if both share a slot.
    eng.timers.cancel(a);
    eng.timers.pause(a);
    EXPECT_FALSE(eng.timers.finished(b));
    eng.advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1"}));
    EXPECT_TRUE(eng.timers.finished(TimerHandle{}));
}

TEST_F(TimerFixture, CancelAllInsideListener) {
    eng.timers.start(5, [&](const TimerEvent&) {
        log.push_back("x");
        eng.timers.cancelAll();
    });
    // Due in the same pass as the first timer but later in start order, so it must be dropped
    // mid-pass.
    eng.timers.start(5, note("y"));
    eng.step();
    EXPECT_EQ(log, (std::vector<std::string>{"x"}));
    EXPECT_EQ(eng.timers.activeCount(), 0u);
}

}  // namespace
