// Tagged tween presets and the composite loops: reflection returns to the start values,
// a completion cancels what is stashed under its tag, spin and jiggle arithmetic, wobble
// times and amplitudes, pop corners, tethers, and tweens of objects that a page removes.
#include <gtest/gtest.h>

#include <cmath>

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "book/presets/animpresets2.h"
#include "engine/include/engine/engine.h"

namespace {

using book::TweenParams;
// Length of one engine frame in milliseconds, used as the slack in time checks, because a leg that
// runs out between two frames ends on the later one.
constexpr double kF = engine::kFrameMs;

// Each test gets its own engine with a fixed seed and a book with goFirstScene off, and puts its
// objects under one page group. Presets are started through ap() or ap2(), time is moved by hand
// with advance() or step(), and the stashes in book.gal show which tags are still tracked.
class PresetTest : public ::testing::Test {
protected:
    // Declared before book, which is built from it: members are destroyed in reverse order, so the
    // engine outlives the book.
    engine::Engine eng{{.seed = 5}};
    book::Book book{eng, {.goFirstScene = false}};
    std::shared_ptr<engine::Group> page;

    void SetUp() override { page = engine::newGroup(eng.stage.get()); }
    book::Animpresets& ap() { return *book.animpresets; }
    book::Animpresets2& ap2() { return *book.animpresets2; }
    // The name matters, since a tween created without a tag is stashed under it. The rectangle is
    // 100 by 100, the size that the corner checks divide.
    std::shared_ptr<engine::RectObject> obj(const std::string& name, float x = 100, float y = 200) {
        auto r = engine::newRect(page.get(), x, y, 100, 100);
        r->name = name;
        return r;
    }
    // True when the tag has an entry and the tween behind it still runs. The entry alone proves
    // little, because a tween that ended without a completion leaves its entry behind.
    bool stashed(const std::string& tag) {
        auto it = book.gal->transitionStash.find(tag);
        return it != book.gal->transitionStash.end() && eng.tweens.active(it->second);
    }
};

// Three reflected loops are six legs of 500 ms, 3000 ms in all, and the three advances add up to
// 3100 ms. The values must come back exactly, not just closely, or repeated use would make an
// object creep away.
TEST_F(PresetTest, ReflectingLoopsReturnToTheirStartValues) {
    auto o = obj("bob");
    o->rotation = 10;
    int done = 0;
    ap().create({.obj = o,
                 .time = 500.0,
                 .y = 300.f,
                 .scale = 1.2f,
                 .ease = "inOutQuad",
                 .loop = 3,
                 .reflect = true,
                 .onComplete = [&](const engine::ObjectPtr&) { ++done; }});
    eng.advance(500);
    EXPECT_NEAR(o->y, 300, 1);
    EXPECT_NEAR(o->xScale, 1.2, 0.01);
    // At 1100 ms the second trip is 100 ms old. The ease gives 2 x 0.2 x 0.2 = 0.08 of the 100 px,
    // so y is about 208.
    eng.advance(600);
    EXPECT_NEAR(o->y, 200, 10);  // on the way out again
    eng.advance(2000);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(o->y, 200);
    EXPECT_FLOAT_EQ(o->x, 100);
    EXPECT_FLOAT_EQ(o->xScale, 1);
    EXPECT_FLOAT_EQ(o->yScale, 1);
    EXPECT_FLOAT_EQ(o->rotation, 10);
    EXPECT_FLOAT_EQ(o->alpha, 1);
    EXPECT_FALSE(book.gal->transitionStash.count("bob"));
}

TEST_F(PresetTest, EndlessReflectionAndASingleThereAndBack) {
    auto a = obj("pulse");
    ap().create({.obj = a, .time = 1000.0, .alpha = 0.f, .loop = true, .reflect = true});
    auto b = obj("wiggle");
    int done = 0;
    // Reflect without a loop count gives one leg out and one back, 500 ms together, so the
    // completion is due between the checks at 300 and 600 ms.
    ap().create(
        {.obj = b, .time = 250.0, .rotation = 20.f, .reflect = true, .onComplete = [&](const engine::ObjectPtr&) {
             ++done;
         }});
    eng.advance(300);
    EXPECT_EQ(done, 0);  // not after the forward leg
    eng.advance(300);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(b->rotation, 0);
    eng.advance(10000);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(stashed("pulse"));
    // Cancelling freezes the endless tween at the alpha it has reached; it neither finishes the
    // leg nor goes back to the start value.
    book.gal->cancelAll();
    const float at = a->alpha;
    eng.advance(1000);
    EXPECT_FLOAT_EQ(a->alpha, at);
}

TEST_F(PresetTest, ACompletionCancelsWhatIsStashedUnderItsTag) {
    auto o = obj("sun");
    bool called = false;
    ap().create(
        {.obj = o, .time = 300.0, .x = 500.f, .onComplete = [&](const engine::ObjectPtr& x) { called = x == o; }});
    // Both tweens run side by side, but the stash entry now belongs to this one. When the first
    // ends at 300 ms, its completion cancels the entry and so stops y on its way from 200 to 800.
    ap().create({.obj = o, .time = 1000.0, .y = 800.f});  // same tag: the name
    eng.advance(1200);
    EXPECT_TRUE(called);
    EXPECT_FLOAT_EQ(o->x, 500);
    EXPECT_LT(o->y, 500);  // cancelled at 300 ms, about a third of the way
    EXPECT_FALSE(book.gal->transitionStash.count("sun"));
    // Without a completion the entry stays after the end, and cancelAll is harmless.
    ap().create({.obj = o, .time = 500.0, .alpha = 0.f});
    eng.advance(600);
    EXPECT_TRUE(book.gal->transitionStash.count("sun"));
    EXPECT_FALSE(stashed("sun"));
    book.gal->cancelAll();
    EXPECT_FLOAT_EQ(o->alpha, 0);
}

// A default spin turns towards negative angles, 360 degrees in the given time: after 1000 of 4000
// ms it is 90 degrees on, at -60.
TEST_F(PresetTest, SpinTurnsOnceEveryTimeAndCancelStopsItWhereItIs) {
    auto o = obj("wheel");
    o->rotation = 30;
    ap().create({.obj = o, .preset = "spin", .time = 4000.0});
    eng.advance(1000);
    EXPECT_NEAR(o->rotation, 30 - 90, 1.5);
    eng.advance(4000);
    // After 5000 ms the angle is again -60 and not -420, because each turn begins from the
    // starting rotation. The wider tolerance leaves room for the frame on which the turn restarts.
    EXPECT_NEAR(o->rotation, 30 - 90, 3);
    auto back = obj("back");
    ap().create({.obj = back, .preset = "spin", .time = 1000.0, .direction = -1});
    eng.advance(500);
    // Direction -1 reverses the sign, so half of a 1000 ms turn gives +180.
    EXPECT_NEAR(back->rotation, 180, 4);
    ap().cancel({.obj = o});
    const float at = o->rotation;
    eng.advance(1000);
    EXPECT_FLOAT_EQ(o->rotation, at);
}

// Offsets are measured from the object's first position, (100, 200). If a leg started counting
// from where the last one ended, the object would wander out of its amplitude during the 200
// frames.
TEST_F(PresetTest, JiggleStaysOnWholeOffsetsWithinItsAmplitude) {
    auto o = obj("tree", 100, 200);
    ap().create({.obj = o, .preset = "jiggle", .time = 1.0, .amp = 2});  // each leg ends within its frame
    std::set<int> dxs;
    for (int i = 0; i < 200; ++i) {
        eng.step();
        const float dx = o->x - 100, dy = o->y - 200;
        EXPECT_LE(std::fabs(dx), 2.f);
        EXPECT_LE(std::fabs(dy), 2.f);
        EXPECT_FLOAT_EQ(dx, std::round(dx));
        EXPECT_FLOAT_EQ(dy, std::round(dy));
        dxs.insert(int(dx));
    }
    EXPECT_EQ(dxs.size(), 5u);  // -2 .. 2 all come up
    // Legs of 50 ms with the default amplitude stay within 5
    auto s = obj("sky", 0, 0);
    // A leg that spans several frames passes through fractional positions, so here the bound is
    // checked and whole numbers are not.
    ap().create({.obj = s, .preset = "jiggle", .time = 50.0});
    for (int i = 0; i < 120; ++i) {
        eng.step();
        EXPECT_LE(std::fabs(s->x), 5.f);
    }
    EXPECT_TRUE(stashed("sky"));
}

// Each swing reaches half the angle of the one before, on the other side: 45, -22.5, 11.25 and so
// on. The first two take 225 ms each, then the times halve too: 112.5, 56.25 and 28.125 ms, which
// sum to the 646.875 ms of the last turning point.
TEST_F(PresetTest, WobbleSwingsWithDampedAmplitudesAndTimes) {
    auto o = obj("bell");
    bool done = false;
    ap().create({.obj = o, .preset = "wobbleStop", .ease = "linear", .onComplete = [&](const engine::ObjectPtr&) {
                     done = true;
                 }});
    // Turning points of the rotation, and when they come.
    std::vector<std::pair<double, float>> turns;
    float prev = o->rotation, prevDir = 0;
    const double t0 = eng.now();
    // Stopping at the completion matters, because a frame at rest after a swing has direction 0
    // and would be counted as one more turn.
    for (int i = 0; i < 60 && !done; ++i) {
        eng.step();
        const float dir = o->rotation > prev ? 1.f : (o->rotation < prev ? -1.f : 0.f);
        // A change of direction shows one frame late, so the turning point is the previous
        // rotation and its time is one frame back.
        if (prevDir != 0 && dir != prevDir) turns.push_back({eng.now() - kF - t0, prev});
        if (dir != 0) prevDir = dir;
        prev = o->rotation;
    }
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(o->rotation, 0);
    const float amps[] = {45, -22.5f, 11.25f, -5.625f, 2.8125f};
    const double ends[] = {225, 450, 562.5, 618.75, 646.875};
    // The count is asserted first, as the loop below indexes five turns. The final leg from 2.8125
    // back to 0 adds no turn.
    ASSERT_EQ(turns.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(turns[i].second, amps[i], 1e-3) << i;
        EXPECT_NEAR(turns[i].first, ends[i], (i + 1) * kF) << i;  // each swing may wait for its frame
    }
}

TEST_F(PresetTest, PopCornersMoveTheTopEdgeAndSettle) {
    auto o = obj("bubble");
    o->alpha = 0;
    int done = 0;
    ap().create({.obj = o, .preset = "popUp", .onComplete = [&](const engine::ObjectPtr&) { ++done; }});
    // The corners are set within the create call, before a frame has run, so the object is never
    // drawn at full size first. For 100 px the top corners come in by about 33.6 from both sides
    // and down by about 81.4, while the bottom edge stays put.
    EXPECT_NEAR(o->corners.x1, 100 / 2.98, 1e-3);
    EXPECT_NEAR(o->corners.y1, 100 / 1.228, 1e-3);
    EXPECT_NEAR(o->corners.x4, -100 / 2.98, 1e-3);
    EXPECT_FLOAT_EQ(o->corners.y2, 0);
    eng.advance(2500);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(o->alpha, 1);
    // At rest the offsets must be exactly zero, since any() would otherwise still report a
    // distorted shape.
    EXPECT_FALSE(o->corners.any());
    ap().create({.obj = o, .preset = "popTap", .onComplete = [&](const engine::ObjectPtr&) { ++done; }});
    float peak = 0;
    // The tap squash comes and goes, so its largest value has to be caught frame by frame. It is
    // about 11.2 px, a third of the popUp offset.
    for (int i = 0; i < 90; ++i) {
        eng.step();
        peak = std::max(peak, o->corners.x1);
    }
    EXPECT_NEAR(peak, 100 / 8.94, 0.05);
    EXPECT_EQ(done, 2);
    // With the pivot at the top the other edge moves: y2 goes to about -81.4, which pulls the
    // bottom up. The corners keep that shape after the end, when alpha is 0.
    ap().create(
        {.obj = o, .preset = "popDown", .onComplete = [&](const engine::ObjectPtr&) { ++done; }, .pivot = "top"});
    eng.advance(1500);
    EXPECT_EQ(done, 3);
    EXPECT_FLOAT_EQ(o->alpha, 0);
    EXPECT_NEAR(o->corners.y2, -100 / 1.228, 1e-3);  // hangs from its top: the bottom edge moved
    EXPECT_FLOAT_EQ(o->corners.y1, 0);
}

// The count of frame listeners is taken before the tether starts and must be the same after it
// ends, otherwise finished tethers would pile up and go on costing time in each frame.
TEST_F(PresetTest, TetherHandsItsValueDownAndCompletesBeforeTheDestroy) {
    auto o = obj("tethered");
    std::vector<float> values;
    // Starts as true so that a completion that never runs fails the test just like one that runs
    // after the destroy.
    bool removedAtComplete = true;
    const size_t listeners = eng.events.frameListenerCount();
    ap().tether({.start = 1,
                 .done = 0,
                 .time = 1000,
                 .callBack = [&](float v) { values.push_back(v); },
                 .obj = o,
                 .destroy = true,
                 .onComplete = [&] { removedAtComplete = o->removed(); }});
    eng.advance(1200);
    // One second of frames must hand over at least 50 values, which rules out a callback that gets
    // the two end values and little between. Their order is checked too: from 1 to 0 they may
    // repeat but not rise.
    ASSERT_GE(values.size(), 50u);
    EXPECT_FLOAT_EQ(values.front(), 1);
    EXPECT_FLOAT_EQ(values.back(), 0);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_LE(values[i], values[i - 1]);
    EXPECT_FALSE(removedAtComplete);
    EXPECT_TRUE(o->removed());
    EXPECT_EQ(eng.events.frameListenerCount(), listeners);
    EXPECT_FALSE(book.gal->transitionStash.count("objTethered"));  // not stashed
}

// Covers both ways an object can go: sky is freed at once, since nothing else owns it, and rudo is
// removed from the display but kept alive by the test's pointer.
TEST_F(PresetTest, TweensAndTethersOfRemovedObjectsEndWithoutTouchingThem) {
    // A page removes a list whose objects still jiggle, then the factory disposes.
    book::GroupTable groups;
    auto& reg = book.plist->createObj(
        {.list = {book::GroupRow{.group = "g"},
                  book::ObjectRow{.gen = "rect", .name = "sky", .x = 50, .y = 50, .w = 10, .h = 10},
                  book::ObjectRow{.gen = "rect", .name = "rudo", .x = 80, .y = 80, .w = 10, .h = 10}},
         .group = &groups,
         .pageGroup = page});
    // A weak pointer, so that the test itself does not keep sky alive and hide a tween that does.
    std::weak_ptr<engine::DisplayObject> sky = reg.get("sky");
    auto rudo = reg.get("rudo");  // the page still holds this one
    ap().create({.obj = reg.get("sky"), .preset = "jiggle", .time = 50.0});
    ap().create({.obj = rudo, .preset = "jiggle", .time = 50.0});
    int ticks = 0, done = 0;
    ap().tether({.callBack = [&](float) { ++ticks; }, .obj = rudo, .onComplete = [&] { ++done; }});
    eng.advance(200);
    book.plist->remove({.list = {book::GroupRow{.group = "g"}, book::ObjectRow{.gen = "rect", .name = "sky"},
                                 book::ObjectRow{.gen = "rect", .name = "rudo"}}});
    // Expiry here shows that the running jiggle held no owning reference to its object.
    EXPECT_TRUE(sky.expired());
    EXPECT_TRUE(rudo->removed());
    const float x = rudo->x, y = rudo->y;
    const int ticksAtRemove = ticks;
    eng.advance(2000);
    EXPECT_FLOAT_EQ(rudo->x, x);
    EXPECT_FLOAT_EQ(rudo->y, y);
    EXPECT_FALSE(stashed("sky"));
    EXPECT_FALSE(stashed("rudo"));
    // One more tick is allowed, as the tether may need a frame to notice that its object is gone.
    // Its completion must not fire for a removed object.
    EXPECT_LE(ticks, ticksAtRemove + 1);
    EXPECT_EQ(done, 0);
    book.plist->dispose();
    book.gal->cancelAll();
    EXPECT_EQ(eng.tweens.activeCount(), 0u);
}

// Two tweens of one object would share its name as their tag, and the later would take over the
// entry. Numbered tags keep both reachable, so one can be paused while the other runs.
TEST_F(PresetTest, AutoTagsCountUpAcrossTheModule) {
    auto o = obj("a");
    ap().create({.obj = o, .autoTag = true, .time = 100.0, .x = 1.f});
    ap().create({.obj = o, .autoTag = true, .time = 100.0, .y = 1.f});
    EXPECT_TRUE(book.gal->transitionStash.count("auto0"));
    EXPECT_TRUE(book.gal->transitionStash.count("auto1"));
    EXPECT_EQ(ap().autoCount(), 2);
    ap().pause({.tag = "auto0"});
    eng.advance(200);
    EXPECT_FLOAT_EQ(o->x, 100);  // paused before it began
    EXPECT_FLOAT_EQ(o->y, 1);
    ap().resume({.tag = "auto0"});
    // The paused tween had not begun, so after resuming it needs its full 100 ms to go from 100 to
    // 1.
    eng.advance(200);
    EXPECT_FLOAT_EQ(o->x, 1);
}

// The drift is to the right, so a frame with a smaller x than the last can only be the wrap. From
// 2000 the object has 98 px to go to the limit of 2098.
TEST_F(PresetTest, ParallaxDriftsAndWrapsAroundTheScreen) {
    auto o = obj("cloud", 2000, 100);
    ap().create({.obj = o, .preset = "parallax", .objs = {o}, .speed = 1000});
    eng.advance(50);
    EXPECT_GT(o->x, 2000);
    bool wrapped = false;
    float prev = o->x;
    for (int i = 0; i < 60; ++i) {
        eng.step();
        if (o->x < prev) wrapped = true;
        prev = o->x;
    }
    EXPECT_TRUE(wrapped);  // past 2048 + 50 the check puts it back at -50 with a new leg
    EXPECT_LT(o->x, 2048 + 50);
    EXPECT_TRUE(book.gal->timerStash.count("posCheck1"));
    EXPECT_TRUE(stashed("cloud"));
}

// y grows downwards, so the top of the jump is the smallest y seen. The scale must be back at 1
// afterwards, or repeated bounces would leave the ball squashed.
TEST_F(PresetTest, BounceSquashesJumpsAndLandsWhereItStarted) {
    auto o = obj("ball", 100, 800);
    int done = 0;
    ap().create(
        {.obj = o, .preset = "bounce", .onComplete = [&](const engine::ObjectPtr&) { ++done; }, .objHeight = 50});
    float top = 800;
    for (int i = 0; i < 120; ++i) {
        eng.step();
        top = std::min(top, o->y);
    }
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(top, 800 - 150, 0.5);
    EXPECT_NEAR(o->y, 800, 0.5);
    EXPECT_FLOAT_EQ(o->xScale, 1);
    EXPECT_FLOAT_EQ(o->yScale, 1);
}

// ---- composite loops

TEST_F(PresetTest, ToggleSwapsEveryDelayUntilCancelled) {
    struct Case {
        double cancelAt;         // < 0: never
        std::vector<float> aAt;  // A's alpha at 1.1 s, 2.1 s, 3.1 s
    };
    // Swaps fall at 1000, 2000 and 3000 ms and set A to 1, 0, 1. A cancel at 500 comes before the
    // first, so the start value stays; one at 2500 keeps the 0 from the second swap.
    const Case cases[] = {{-1, {1, 0, 1}}, {500, {0.5f, 0.5f, 0.5f}}, {2500, {1, 0, 0}}};
    for (const auto& c : cases) {
        // Stops the toggle left running by the case before, which would otherwise go on in this
        // one.
        book.gal->cancelAll();
        auto a = obj("A"), b = obj("B");
        // A swap sets 0 or 1, so 0.5 marks an object that has not been swapped yet.
        a->alpha = b->alpha = 0.5f;
        const double t0 = eng.now();
        ap2().toggle({.obj1 = a, .obj2 = b, .delay = 1000});
        std::vector<float> seen;
        for (double t : {1100.0, 2100.0, 3100.0}) {
            while (eng.now() - t0 < t) {
                eng.step();
                // Half a frame to either side picks the one frame nearest the cancel time.
                if (c.cancelAt >= 0 && std::fabs(eng.now() - t0 - c.cancelAt) < kF / 2) ap2().toggle({.cancel = true});
            }
            seen.push_back(a->alpha);
            if (a->alpha != 0.5f) {
                EXPECT_FLOAT_EQ(b->alpha, 1 - a->alpha);
            }
        }
        EXPECT_EQ(seen, c.aAt) << c.cancelAt;
    }
}

TEST_F(PresetTest, BobbleGoesOutAndBackForever) {
    auto o = obj("float", 100, 500);
    // yTo is an offset, so the far point is 480, and a zero random range makes the turning points
    // exact.
    ap2().bobble({.obj = o, .yTo = -20.f, .random = {0, 0}, .time = 1000});
    eng.advance(1000 + kF);
    EXPECT_NEAR(o->y, 480, 0.5);
    eng.advance(1000 + kF);
    EXPECT_NEAR(o->y, 500, 0.5);
    float lo = 500, hi = 0;
    // Ten more seconds of frames show that the range stays 480 to 500 and that the swings do not
    // drift.
    for (int i = 0; i < 600; ++i) {
        eng.step();
        lo = std::min(lo, o->y);
        hi = std::max(hi, o->y);
    }
    EXPECT_NEAR(lo, 480, 0.5);
    EXPECT_NEAR(hi, 500, 0.5);
}

TEST_F(PresetTest, ClipCyclesItsEntriesWhenLooping) {
    auto a = obj("c1"), b = obj("c2"), c = obj("c3");
    ap2().clip({.seq = {{a}, {b}, {c}}, .tFade = 200, .loop = true, .dur = 800});
    EXPECT_FLOAT_EQ(a->alpha, 1);
    EXPECT_FLOAT_EQ(b->alpha, 0);
    std::vector<std::string> shown;
    for (int i = 0; i < 60 * 5; ++i) {
        eng.step();
        // A name is noted when its object is fully opaque and differs from the last one noted, so
        // a long hold counts once and the cross-fades count for nothing.
        for (auto& o : {a, b, c})
            if (o->alpha == 1 && (shown.empty() || shown.back() != o->name)) shown.push_back(o->name);
    }
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 5),
              (std::vector<std::string>{"c1", "c2", "c3", "c1", "c2"}));
    // Without loop: one cross-fade, then it stays.
    auto d = obj("d1"), e = obj("d2"), g = obj("d3");
    // The first clip is still looping, so this one gets a tag of its own.
    ap2().clip({.seq = {{d}, {e}, {g}}, .tFade = 200, .dur = 300, .tag = "other"});
    eng.advance(3000);
    EXPECT_FLOAT_EQ(d->alpha, 0);
    EXPECT_FLOAT_EQ(e->alpha, 1);
    EXPECT_FLOAT_EQ(g->alpha, 0);
}

TEST_F(PresetTest, TwoStatesAndHopAndDrift) {
    auto a = obj("s1"), b = obj("s2");
    a->alpha = 1;
    b->alpha = 0;
    ap2().tog2States({.obj1 = a, .obj2 = b, .freq = 1});  // changes on every tick
    eng.advance(250 + kF);
    EXPECT_FLOAT_EQ(a->alpha, 0);
    EXPECT_FLOAT_EQ(b->alpha, 1);
    ap2().tog2States({.cancel = true});
    eng.advance(1000);
    EXPECT_FLOAT_EQ(b->alpha, 1);

    auto h = obj("hop", 100, 1000);
    // The hop is sampled each frame because its peak lies between the calls that could be checked.
    ap2().bounce({.obj = h});
    float top = 1000;
    for (int i = 0; i < 90; ++i) {
        eng.step();
        top = std::min(top, h->y);
    }
    EXPECT_NEAR(top, 700, 1);  // y0 - 300

    auto d = obj("cloud", 1000, 100);
    ap2().parallax({.obj = {d}, .speed = 1000});
    eng.advance(500);
    EXPECT_GT(d->x, 1000);
    EXPECT_TRUE(stashed("cloud"));
}

}  // namespace
