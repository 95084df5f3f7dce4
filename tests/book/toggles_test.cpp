// The two-image toggle and the loops of animpresets2 as the pages use them: the pointing
// arms of story page 9 started from a timer and stopped from the next part, a restart
// after a stop, stops with nothing running, and the page change ending every loop.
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

constexpr double kF = engine::kFrameMs;

class TogglesTest : public ::testing::Test {
protected:
    engine::Engine eng{{.seed = 4}};
    book::Book book{eng, {.goFirstScene = false}};
    std::shared_ptr<engine::Group> page;
    std::shared_ptr<engine::RectObject> a, b;

    void SetUp() override {
        page = engine::newGroup(eng.stage.get());
        a = rect("arm_r1");
        b = rect("arm_point2");
    }
    std::shared_ptr<engine::RectObject> rect(const std::string& name) {
        auto r = engine::newRect(page.get(), 100, 100, 50, 50);
        r->name = name;
        return r;
    }
    book::Animpresets2& ap2() { return *book.animpresets2; }
    // A's alpha sampled every second at the given offsets from now.
    std::vector<float> samples(std::initializer_list<double> at) {
        const double t0 = eng.now();
        std::vector<float> out;
        for (double t : at) {
            eng.advance(t0 + t - eng.now());
            out.push_back(a->alpha);
        }
        return out;
    }
};

TEST_F(TogglesTest, ThePointingArmsSwapEverySecondFromTheirFirstSwapOn) {
    a->alpha = b->alpha = 0.3f;
    // Story page 9: timer "arms" at 2500 ms starts the toggle with a delay of 1000 ms.
    book.gal->timer("arms", 2500,
                    std::function<void()>([this] { ap2().toggle({.obj1 = a, .obj2 = b, .delay = 1000}); }));
    auto seen = samples({3400, 3600, 4600, 5600, 6600});
    EXPECT_EQ(seen, (std::vector<float>{0.3f, 1, 0, 1, 0}));
    EXPECT_FLOAT_EQ(b->alpha, 1);
    EXPECT_TRUE(book.gal->timerStash.count("togit"));
}

TEST_F(TogglesTest, AStoppedToggleStartsAfreshAndStopsWithNothingRunningDoNothing) {
    ap2().toggle({.cancel = true});
    ap2().tog2States({.cancel = true});
    EXPECT_TRUE(book.gal->timerStash.empty());

    ap2().toggle({.obj1 = a, .obj2 = b, .delay = 500});
    eng.advance(1200);  // shown, swapped once
    ap2().toggle({.cancel = true});
    const float held = a->alpha;
    eng.advance(2000);
    EXPECT_FLOAT_EQ(a->alpha, held);

    ap2().toggle({.obj1 = a, .obj2 = b, .delay = 500});
    eng.advance(500 + kF);
    EXPECT_FLOAT_EQ(a->alpha, 1);  // the first step of a new toggle shows obj1
    EXPECT_FLOAT_EQ(b->alpha, 0);
    eng.advance(500);
    EXPECT_FLOAT_EQ(a->alpha, 0);
}

TEST_F(TogglesTest, ThePageChangeEndsTogglesFlickersAndClips) {
    auto c = rect("c"), d = rect("d"), e = rect("e"), f = rect("f");
    ap2().toggle({.obj1 = a, .obj2 = b, .delay = 300});
    ap2().tog2States({.obj1 = c, .obj2 = d, .freq = 1});
    ap2().clip({.seq = {{e}, {f}}, .tFade = 100, .loop = true, .dur = 200});
    eng.advance(700);
    book.gal->cancelAll();
    const float aa = a->alpha, ca = c->alpha, ea = e->alpha;
    eng.advance(3000);
    EXPECT_FLOAT_EQ(a->alpha, aa);
    EXPECT_FLOAT_EQ(c->alpha, ca);
    EXPECT_FLOAT_EQ(e->alpha, ea);
    EXPECT_EQ(eng.timers.activeCount(), 0u);
}

// One toggle runs at a time: a second toggle started while the first swaps must leave
// one chain that a stop reaches. Enabled once toggle stops the running toggle before it
// starts (cancelTimer "start" and "togit" first).
TEST_F(TogglesTest, ASecondToggleReplacesTheRunningOne) {
    ap2().toggle({.obj1 = a, .obj2 = b, .delay = 400});
    eng.advance(1000);
    auto c = rect("c"), d = rect("d");
    ap2().toggle({.obj1 = c, .obj2 = d, .delay = 400});
    eng.advance(1000);
    ap2().toggle({.cancel = true});
    const float aa = a->alpha, ca = c->alpha;
    eng.advance(2000);
    EXPECT_FLOAT_EQ(a->alpha, aa);
    EXPECT_FLOAT_EQ(c->alpha, ca);
    EXPECT_EQ(eng.timers.activeCount(), 0u);
}

}  // namespace
