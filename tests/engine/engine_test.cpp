/*
 * Drives an Engine through whole frames with step and advance and checks what happens in each
 * frame and when. Input is queued or set beforehand and takes effect in a later step, where
 * listeners, timers and tweens write to local logs that are compared at the end. Time is derived
 * from the frame count, so several tests compare clock values exactly. The remaining tests cover
 * content size, device specs, the trace and the objects the engine creates, including its
 * fallbacks for missing images and unusable font metrics.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/include/engine/engine.h"

using namespace engine;

namespace {

TEST(EngineFrame, OrderWithinAFrame) {
    Engine eng;
    eng.diag.setSilenced(true);
    std::vector<std::string> log;
    auto target = newRect(eng.stage.get(), 100, 100, 100, 100);
    target->addTouchListener([&](const TouchEvent&) {
        log.push_back("touch");
        return true;
    });
    eng.events.addSystemListener([&](const SystemEvent&) { log.push_back("system"); });
    eng.events.addAccelListener([&](const AccelEvent&) { log.push_back("accel"); });
    eng.events.addFrameListener([&](const FrameEvent&) { log.push_back("frame"); });
    // A delay of 0 makes the timer due in the very first frame, so it appears in the log of a
    // single step.
    eng.timers.start(0, [&](const TimerEvent&) { log.push_back("timer"); });
    eng.tweens.value({.setter = [&](float) { log.push_back("tween"); }, .time = 1000});
    eng.events.setAccelerometerInterval(60);
    // Accelerometer events need a reading as well as a rate; without this call "accel" would be
    // missing from the log.
    eng.setGravity(0, 1, 0);
    // Hits the centre of the target, whose default anchor is its middle.
    eng.queueTouch(TouchPhase::Began, 100, 100);
    eng.queueSystem(SystemEventType::ApplicationResume);
    eng.step();
    EXPECT_EQ(log, (std::vector<std::string>{"touch", "system", "accel", "timer", "tween", "frame"}));
    EXPECT_NEAR(eng.now(), kFrameMs, 1e-9);
    EXPECT_EQ(eng.frame(), 1u);
}

TEST(EngineFrame, TimerStartedByTouchCountsFromThisFrame) {
    Engine eng;
    double firedAt = -1;
    eng.events.addTouchListener([&](const TouchEvent&) {
        // The delay counts from the time of the frame that delivers the touch: 1016.67 + 50 =
        // 1066.67, which is frame 64. Counted from the frame before, it would fire at 1050, frame
        // 63.
        eng.timers.start(50, [&](const TimerEvent& e) { firedAt = e.time; });
        return true;
    });
    eng.advance(1000);
    eng.queueTouch(TouchPhase::Began, 1, 1);
    eng.step();  // the touch arrives at 1016.67
    eng.advance(100);
    EXPECT_NEAR(firedAt, 1000 + 4 * kFrameMs, 1e-6);  // first frame at or after 1066.67
}

TEST(EngineFrame, AdvanceRunsWholeFrames) {
    Engine eng;
    eng.advance(1000);
    EXPECT_EQ(eng.frame(), 60u);
    // A span shorter than a frame still runs a whole one.
    eng.advance(1);
    EXPECT_EQ(eng.frame(), 61u);
}

TEST(EngineClock, TimeIsComputedFromTheFrameCount) {
    Engine eng;
    // The counts must ascend, because one engine is stepped through them all and cannot go back.
    // Adding up 16.67 ms steps would gather rounding error and fail the exact comparison; 216000
    // frames have to give one hour to the last bit.
    for (uint64_t n : {1u, 3u, 60u, 432u, 1000u, 216000u}) {
        while (eng.frame() < n) eng.step();
        EXPECT_EQ(eng.now(), double(n) * 1000.0 / 60.0) << n;  // exactly, not nearly
    }
    EXPECT_EQ(eng.now(), 3600000.0);
    Engine e432;
    for (int i = 0; i < 432; ++i) e432.step();
    EXPECT_EQ(e432.now(), 7200.0);
}

TEST(EngineClock, FirstFrameAtOrAfterATime) {
    struct Case {
        double ms;
        uint64_t frame;
    };
    // Times are rounded up to a frame: 110 ms is 6.6 frames, so 7, and 2500.01 just misses frame
    // 150. A value a rounding error below 2500 still gives 150. Negative times and NaN give 0, and
    // a time too large for the counter gives its maximum.
    const Case cases[] = {
        {0, 0},
        {-5, 0},
        {std::nan(""), 0},
        {1, 1},
        {kFrameMs, 1},
        {2500, 150},
        {2499.9999999999995, 150},
        {2500.01, 151},
        {110, 7},
        {3600000, 216000},
        {1e300, std::numeric_limits<uint64_t>::max()},
    };
    for (const Case& c : cases) EXPECT_EQ(firstFrameAtOrAfter(c.ms), c.frame) << c.ms;
}

TEST(EngineClock, AdvanceStepsTheFramesASpanCovers) {
    struct Case {
        uint64_t from;
        double ms;
        uint64_t to;
    };
    // The span starts at the current frame's time: from frame 7, 116.67 + 100 = 216.67 ms, which
    // is frame 13. Seven frame lengths from there must reach 14 and not 15 through rounding. Zero,
    // negative and NaN spans run nothing.
    const Case cases[] = {
        {0, 100, 6}, {7, 100, 13}, {7, 7 * kFrameMs, 14}, {1, 0.5, 2},
        {5, 0, 5},   {5, -1, 5},   {5, std::nan(""), 5},  {0, 3600000, 216000},
    };
    for (const Case& c : cases) {
        Engine eng;
        while (eng.frame() < c.from) eng.step();
        eng.advance(c.ms);
        EXPECT_EQ(eng.frame(), c.to) << c.from << " + " << c.ms;
    }
}

TEST(EngineClock, TraceLinesCarryTheFrameAndItsTime) {
    Engine eng;
    eng.trace.setRecording(true);
    for (int i = 0; i < 5000; ++i) {
        eng.step();
        if (i % 97 == 0) eng.trace.emit("tick");
    }
    // Fatal, because back() below needs at least one record.
    ASSERT_FALSE(eng.trace.records().empty());
    for (const auto& r : eng.trace.records()) {
        const uint64_t f = r["f"].get<uint64_t>();
        EXPECT_EQ(r["t"].get<double>(), double(f) * 1000.0 / 60.0);
    }
    // The last multiple of 97 below 5000 is 4947, and the step before the emit has already raised
    // the frame count to 4948.
    EXPECT_EQ(eng.trace.records().back()["f"].get<uint64_t>(), 4948u);
}

TEST(EngineFrame, AccelerometerAtTheSetRate) {
    struct Case {
        double hz;
        int expect;
    };
    // At 100 Hz there are more samples than the 60 frames of a second, so a single frame can
    // deliver several.
    for (Case c : {Case{100, 100}, Case{60, 60}, Case{10, 10}, Case{30, 30}}) {
        Engine eng;
        std::vector<double> gy;
        eng.events.setAccelerometerInterval(c.hz);
        eng.events.addAccelListener([&](const AccelEvent& e) { gy.push_back(e.gy); });
        // The rate is set but gravity is not, so this frame must deliver nothing.
        eng.step();
        EXPECT_TRUE(gy.empty());  // no reading yet
        eng.setGravity(0.1, -0.5, 0);
        eng.advance(1000);
        // The first sample with the first frame, then one every 1000/hz ms.
        EXPECT_NEAR(double(gy.size()), c.expect, 1) << c.hz;
        EXPECT_DOUBLE_EQ(gy.back(), -0.5);
    }
}

TEST(EngineFrame, ListenersAddedOrRemovedDuringDispatch) {
    Engine eng;
    std::vector<std::string> log;
    // Captured by reference, since the id of the second listener is not known until after the
    // first one has been added.
    ListenerId second = 0;
    eng.events.addFrameListener([&](const FrameEvent&) {
        log.push_back("a");
        // Takes effect within the running dispatch: b is next in line and is still skipped. Later
        // frames repeat the call with an id that is already gone, which does nothing.
        eng.events.removeFrameListener(second);
        // A listener added during dispatch waits for the next frame. Another is added each frame,
        // but the second step logs "late" once because its own addition has to wait too.
        eng.events.addFrameListener([&](const FrameEvent&) { log.push_back("late"); });
    });
    second = eng.events.addFrameListener([&](const FrameEvent&) { log.push_back("b"); });
    eng.step();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    log.clear();
    eng.step();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "late"}));
}

TEST(EngineFrame, BusAndAccelListenersInOrder) {
    Engine eng;
    std::vector<int> got;
    eng.events.addBusListener("restart", [&](const BusEvent&) { got.push_back(1); });
    const ListenerId two = eng.events.addBusListener("restart", [&](const BusEvent&) { got.push_back(2); });
    eng.events.addBusListener("code", [&](const BusEvent&) { got.push_back(99); });
    eng.events.dispatchBus({.name = "restart"});
    eng.events.removeBusListener(two);
    eng.events.dispatchBus({.name = "restart"});
    // A name without listeners is ignored.
    eng.events.dispatchBus({.name = "nobody"});
    EXPECT_EQ(got, (std::vector<int>{1, 2, 1}));

    // Accelerometer listeners: in the order added, a removed one no longer called.
    std::vector<int> accel;
    eng.events.addAccelListener([&](const AccelEvent&) { accel.push_back(1); });
    const ListenerId second = eng.events.addAccelListener([&](const AccelEvent&) { accel.push_back(2); });
    eng.events.addAccelListener([&](const AccelEvent&) { accel.push_back(3); });
    // At 60 Hz each of the two steps brings one sample, so the log is 1, 2, 3 and then 1, 3.
    eng.events.setAccelerometerInterval(60);
    eng.setGravity(0, 1, 0);
    eng.step();
    eng.events.removeAccelListener(second);
    eng.step();
    EXPECT_EQ(accel, (std::vector<int>{1, 2, 3, 1, 3}));
}

TEST(EngineContent, WidthFromTheDisplayRatio) {
    struct Case {
        int w, h;
        float width;
    };
    // The height is fixed at 1536 and the width is 1536 times the longer side over the shorter,
    // rounded down: 1920 / 1080 * 1536 = 2730.67 gives 2730. A portrait display therefore gets the
    // same width as its landscape twin.
    for (Case c : {Case{2048, 1536, 2048}, Case{1920, 1080, 2730}, Case{2732, 2048, 2049}, Case{1280, 800, 2457},
                   Case{1536, 2048, 2048}}) {
        EngineOptions o;
        o.device.pixelWidth = c.w;
        o.device.pixelHeight = c.h;
        Engine eng(o);
        EXPECT_FLOAT_EQ(eng.contentWidth(), c.width) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(eng.contentHeight(), 1536);
    }
}

TEST(EngineContent, DeviceSpecs) {
    struct Case {
        const char* spec;
        bool ok;
        int w, h;
        const char* model;
        const char* platform;
        float dpi;
    };
    // A spec is a width and height, then an optional model after "@" and an optional dpi after
    // ":". The larger side becomes the width, the platform follows from the model, and a missing
    // dpi is 0. A separator with nothing after it rejects the whole spec.
    const Case cases[] = {
        {"2048x1536@iPad", true, 2048, 1536, "iPad", "iPhone OS", 0},
        {"1920x1080@Pixel:420", true, 1920, 1080, "Pixel", "Android", 420},
        {"1080x1920", true, 1920, 1080, "Desktop", "Linux", 0},
        {"800x600:96", true, 800, 600, "Desktop", "Linux", 96},
        {"2048x", false, 0, 0, "", "", 0},
        {"x1536", false, 0, 0, "", "", 0},
        {"abc", false, 0, 0, "", "", 0},
        {"2048x1536@", false, 0, 0, "", "", 0},
        {"2048x1536@iPad:", false, 0, 0, "", "", 0},
    };
    for (const Case& c : cases) {
        DeviceProfile d;
        EXPECT_EQ(parseDeviceSpec(c.spec, d), c.ok) << c.spec;
        if (!c.ok) continue;
        EXPECT_EQ(d.pixelWidth, c.w) << c.spec;
        EXPECT_EQ(d.pixelHeight, c.h) << c.spec;
        EXPECT_EQ(d.model, c.model) << c.spec;
        EXPECT_EQ(d.platform, c.platform) << c.spec;
        EXPECT_FLOAT_EQ(d.dpi, c.dpi) << c.spec;
    }
}

TEST(EngineTrace, DiagLinesAndTimeGoIntoTheTrace) {
    Engine eng;
    eng.trace.setRecording(true);
    // Silencing does not keep diagnostic lines out of the trace, which is what the select below
    // relies on.
    eng.diag.setSilenced(true);
    // Moves the clock off zero, so that the time check cannot pass on a default value.
    eng.advance(100);
    eng.diag.line("something odd");
    eng.trace.emit("scene", {{"name", "scene_1"}});
    auto d = eng.trace.select("diag");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["msg"], "something odd");
    EXPECT_NEAR(d[0]["t"].get<double>(), eng.now(), 1e-9);
    EXPECT_EQ(eng.trace.records().back()["ev"], "scene");
}

TEST(EngineObjects, MissingImageGivesOneDiagnosticAndAnObject) {
    Engine eng({.assetRoot = ::testing::TempDir() + "/nothing_here"});
    eng.diag.setSilenced(true);
    struct Case {
        const char* path;
        std::optional<float> w, h;
        float ew, eh;
    };
    // A requested size is kept even though no image can be loaded; without one the object is 0 by
    // 0. A path that climbs out of the asset root is handled like a missing file.
    for (Case c : {Case{"images/none.png", std::nullopt, std::nullopt, 0, 0},
                   Case{"images/none.png", 40.f, 30.f, 40, 30}, Case{"../escape.png", 10.f, 10.f, 10, 10}}) {
        // History would otherwise add up over the cases and spoil the count of one.
        eng.diag.clearHistory();
        auto img = eng.newImage(eng.stage.get(), c.path, c.w, c.h);
        ASSERT_TRUE(img);
        EXPECT_EQ(eng.diag.history().size(), 1u) << c.path;
        EXPECT_FLOAT_EQ(img->width, c.ew);
        EXPECT_FLOAT_EQ(img->height, c.eh);
        EXPECT_EQ(img->parent(), eng.stage.get());
    }
}

TEST(EngineObjects, TextMeasuredThroughTheFontInterface) {
    Engine eng;
    auto t = eng.newText(eng.stage.get(), "\xC3\xA9t\xC3\xA9", "fonts/any.ttf", 20);
    // The text is five bytes long but measures as three characters: 0.6 * 20 * 3 = 36.
    EXPECT_FLOAT_EQ(t->width, 0.6f * 20 * 3);
    EXPECT_FLOAT_EQ(t->height, 1.2f * 20);
    struct Broken : FontMetrics {
        // Returns value-initialised metrics, which the engine does not accept as a measurement.
        TextMetrics measure(const std::string&, float, std::string_view, float) override { return {}; }
    };
    auto broken = std::make_shared<Broken>();
    eng.fonts = broken;
    eng.diag.setSilenced(true);
    eng.diag.clearHistory();
    t->text = "ab";
    // Reports one diagnostic and then uses the fixed ratio for the two characters, giving 24.
    eng.remeasure(*t);
    EXPECT_EQ(eng.diag.history().size(), 1u);
    EXPECT_FLOAT_EQ(t->width, 0.6f * 20 * 2);  // falls back to fixed measuring
}

TEST(EngineObjects, CaptureCoversTheContentOnTopOfTheStage) {
    Engine eng;
    // Gives the stage an earlier child, so that being last in the list shows the capture went on
    // top.
    newGroup(eng.stage.get());
    auto c = eng.captureScreen(nullptr);
    EXPECT_EQ(eng.stage->children().back(), c);
    const Bounds b = c->contentBounds();
    EXPECT_FLOAT_EQ(b.xMin, 0);
    EXPECT_FLOAT_EQ(b.xMax, eng.contentWidth());
    EXPECT_FLOAT_EQ(b.yMax, eng.contentHeight());
    // Each capture gets an id of its own, so two of the same screen can be told apart.
    EXPECT_NE(eng.captureScreen(nullptr)->captureId, c->captureId);
}

TEST(EngineObjects, SnapshotInvalidateBumpsVersion) {
    Engine eng;
    auto s = eng.newSnapshot(eng.stage.get(), 100, 50);
    ASSERT_TRUE(s->content);
    // The version is compared with its earlier value, so the test does not depend on where
    // counting starts.
    const auto v = s->version;
    s->invalidate();
    EXPECT_EQ(s->version, v + 1);
}

}  // namespace
