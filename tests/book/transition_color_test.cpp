// Colour tweens: the painter chosen by the object (fill, text, skeleton tint), the start
// and end alphas, delay and easing on the virtual clock, objects removed on the way,
// cancel of the latest tween only, the page change passing them by, and shadeClr.
#include <gtest/gtest.h>

#include "book/book.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "book/framework/rigtrigger.h"
#include "book/scripts/transition_color.h"
#include "engine/include/engine/engine.h"

namespace {

// One frame of the virtual clock, in milliseconds. Tests add it to a tween's length so that the
// clock is past the end when they read the final colour.
constexpr double kF = engine::kFrameMs;

// Members are built in the order written and destroyed in reverse. `book` is constructed from
// `eng`, so `eng` must stay above it.
class ColorTweenTest : public ::testing::Test {
protected:
    engine::Engine eng{{.seed = 2}};
    book::Book book{eng, {.goFirstScene = false}};
    std::unique_ptr<book::TransitionColor> tc;
    std::shared_ptr<engine::Group> page;

    void SetUp() override {
        tc = std::make_unique<book::TransitionColor>(book);
        page = engine::newGroup(eng.stage.get());
    }
    std::shared_ptr<engine::RectObject> rect() { return engine::newRect(page.get(), 100, 100, 50, 50); }
};

// Compares channel by channel within `tol`. A caller widens the tolerance where the reading
// depends on how frames fall on an easing curve.
void expectColor(const engine::Color& c, float r, float g, float b, float a, float tol = 1e-4f) {
    EXPECT_NEAR(c.r, r, tol);
    EXPECT_NEAR(c.g, g, tol);
    EXPECT_NEAR(c.b, b, tol);
    EXPECT_NEAR(c.a, a, tol);
}

TEST_F(ColorTweenTest, GreyToWhiteInTwoHundredMillisecondsEndsWhiteAndOpaque) {
    auto key = rect();
    int done = 0;
    auto h = tc->fromtocolor(
        {.obj = key, .colorFrom = {0.5f, 0.5f, 0.5f}, .colorTo = {1, 1, 1}, .time = 200, .onComplete = [&] {
             ++done;
         }});
    EXPECT_TRUE(h);
    EXPECT_EQ(tc->latest(), h);
    // Halfway through 200 ms: 0.5 + (1 - 0.5) x 100 / 200 = 0.75 in each channel. Neither colour
    // gives an alpha, so it stays 1 from start to end.
    eng.advance(100);
    expectColor(key->fill.color, 0.75f, 0.75f, 0.75f, 1);
    eng.advance(100 + kF);
    expectColor(key->fill.color, 1, 1, 1, 1);
    EXPECT_EQ(done, 1);
    // Running on well past the end shows that the completion callback fires once and is not
    // repeated by later frames.
    eng.advance(500);
    EXPECT_EQ(done, 1);
}

TEST_F(ColorTweenTest, AlphasComeFromTheFourthComponentsWhenGiven) {
    struct Case {
        book::ColorList from, to;
        float a0, a1;
    };
    // A missing fourth component counts as 1. The first row therefore fades from 0.5 to 1, and the
    // third from 1 to 0.
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.5f}, {1, 1, 1}, 0.5f, 1},
        {{1, 1, 1, 0.2f}, {0, 0, 0, 0.8f}, 0.2f, 0.8f},
        {{1, 1, 1}, {0, 0, 0, 0}, 1, 0},
        {{1, 1, 1}, {0, 0, 0}, 1, 1},
    };
    for (const auto& c : cases) {
        auto o = rect();
        tc->fromtocolor({.obj = o, .colorFrom = c.from, .colorTo = c.to, .time = 300});
        eng.step();
        // The first step already moves the tween by a whole frame, so the alpha is a0 plus kF /
        // 300 of the way to a1. It is not still at a0.
        EXPECT_NEAR(o->fill.color.a, c.a0 + (c.a1 - c.a0) * float(kF / 300), 1e-3);
        eng.advance(300);
        EXPECT_NEAR(o->fill.color.a, c.a1, 1e-5);
        EXPECT_NEAR(o->fill.color.r, c.to[0], 1e-5);
    }
}

// With no colours or time given, the tween runs from white to black in 1000 ms. The delay comes on
// top of that.
TEST_F(ColorTweenTest, DefaultsGoFromWhiteToBlackInASecondAfterTheDelayOnTheCurve) {
    auto o = rect();
    // A start colour that is neither white nor black, so that painting the tween's first colour
    // too early would show during the delay.
    o->fill.color = {0.1f, 0.2f, 0.3f, 1};
    tc->fromtocolor({.obj = o, .delay = 500, .ease = "outQuad"});
    eng.advance(500 - kF);
    expectColor(o->fill.color, 0.1f, 0.2f, 0.3f, 1);  // untouched while the delay runs
    // The clock stands at 1000 ms, which is 500 ms into the tween. The curve gives p = 0.75 there,
    // so each channel has fallen from 1 to 0.25.
    eng.advance(kF + 500);
    const float p = 1 - 0.5f * 0.5f;  // outQuad halfway
    expectColor(o->fill.color, 1 - p, 1 - p, 1 - p, 1, 2e-2f);
    eng.advance(500 + kF);
    expectColor(o->fill.color, 0, 0, 0, 1);
    // An unknown curve counts as linear.
    auto o2 = rect();
    tc->fromtocolor({.obj = o2, .time = 1000, .ease = "sideways"});
    eng.advance(500);
    expectColor(o2->fill.color, 0.5f, 0.5f, 0.5f, 1, 1e-3f);
}

TEST_F(ColorTweenTest, TextGetsItsTextColourAndImagesTheirTint) {
    auto t = eng.newText(page.get(), "hello", "", 40);
    auto img = eng.newImage(page.get(), "images/none.png", 10, 10);
    tc->fromtocolor({.obj = t, .colorFrom = {1, 0, 0}, .colorTo = {0, 0, 1}, .time = 100});
    tc->fromtocolor({.obj = img, .colorFrom = {1, 1, 1}, .colorTo = {0.5f, 0.5f, 0.5f}, .time = 100});
    eng.advance(100 + kF);
    expectColor(t->fill.color, 0, 0, 1, 1);
    expectColor(img->fill.color, 0.5f, 0.5f, 0.5f, 1);
    // The tint goes into the fill's colour and leaves its kind alone. A fill turned into plain
    // colour would no longer draw the picture.
    EXPECT_EQ(img->fill.kind, engine::PaintKind::Image);
}

TEST_F(ColorTweenTest, ASkeletalHolderIsTintedWholeThroughItsDriverAtEveryStep) {
    book::GroupTable groups;
    auto& objs = book.plist->createObj(
        {.list = {book::GroupRow{.group = "g"}, book::ObjectRow{.gen = "rig",
                                                                .name = "hero",
                                                                .x = 500,
                                                                .y = 600,
                                                                .kind = book::RigRowPart{.data = "hero"}}},
         .group = &groups,
         .pageGroup = page});
    auto holder = objs.get("hero");
    // The tint lives on the skeleton, reached from the holder through `rigOf`. Both pointers are
    // asserted because the lines below dereference them.
    auto rig = book::rigOf(holder);
    ASSERT_TRUE(rig);
    ASSERT_TRUE(rig->skeleton);
    tc->fromtocolor({.obj = holder, .colorFrom = {1, 1, 1}, .colorTo = {0.4f, 0.4f, 0.4f}, .time = 250});
    std::vector<float> seen;
    // Sixteen single steps cover the 250 ms and take one reading per frame, so the path of the
    // tint is tested as well as its end.
    for (int i = 0; i < 16; ++i) {
        eng.step();
        seen.push_back(rig->skeleton->skeleton().tint.r);
    }
    // Equal neighbours are allowed, since the tint stays at 0.4 once the tween is over. The check
    // on `seen[3]` rules out a tint that jumps at the end.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]);
    EXPECT_LT(seen[3], 1);
    expectColor(rig->skeleton->skeleton().tint, 0.4f, 0.4f, 0.4f, 1);
    expectColor(holder->fill.color, 1, 1, 1, 1);  // the holder's own fill is not the painter
}

TEST_F(ColorTweenTest, AGroupIsPaintedThroughEverythingItHolds) {
    // A landscape layer: images, a nested group and a skeletal holder.
    book::GroupTable groups;
    auto& objs = book.plist->createObj(
        {.list = {book::GroupRow{.group = "fore"}, book::ObjectRow{.gen = "rect", .name = "hill", .w = 100, .h = 50},
                  book::ObjectRow{.gen = "rig", .name = "rudo", .kind = book::RigRowPart{.data = "rudo"}}},
         .group = &groups,
         .pageGroup = page});
    auto fore = groups.get("fore");
    // This group is added by hand and is in no row list, so its rectangle can be reached only by
    // walking down the children: `fore`, `inner`, `tree`.
    auto inner = engine::newGroup(fore.get());
    auto tree = engine::newRect(inner.get(), 0, 0, 10, 10);
    tc->fromtocolor({.obj = fore, .colorFrom = {1, 1, 1}, .colorTo = {0.5f, 0.5f, 0.5f}, .time = 250});
    eng.advance(250 + kF);
    expectColor(objs.get("hill")->fill.color, 0.5f, 0.5f, 0.5f, 1);
    expectColor(tree->fill.color, 0.5f, 0.5f, 0.5f, 1);
    expectColor(book::rigOf(objs.get("rudo"))->skeleton->skeleton().tint, 0.5f, 0.5f, 0.5f, 1);
}

TEST_F(ColorTweenTest, ARemovedObjectIsPaintedNoMoreAndTheTweenStillEnds) {
    auto o = rect();
    int done = 0;
    tc->fromtocolor({.obj = o, .time = 200, .onComplete = [&] { ++done; }});
    eng.advance(100);
    // The default white to black is halfway here. The test's own shared pointer keeps the object
    // alive after `removeSelf`, so its colour can still be read and must equal this copy exactly.
    const engine::Color mid = o->fill.color;
    o->removeSelf();
    eng.advance(200);
    EXPECT_EQ(o->fill.color, mid);
    // Losing the object ends the painting but not the tween: the callback still comes, so code
    // waiting for it is not left hanging.
    EXPECT_EQ(done, 1);
}

TEST_F(ColorTweenTest, CancelStopsOnlyTheLatestTween) {
    auto a = rect(), b = rect();
    tc->fromtocolor({.obj = a, .time = 400});
    tc->fromtocolor({.obj = b, .time = 400});
    eng.advance(200);
    // `b` was started last, so it is the one stopped, at 200 of 400 ms. `a` keeps running and
    // reaches black.
    tc->cancel();
    const engine::Color bAt = b->fill.color;
    eng.advance(400);
    EXPECT_EQ(b->fill.color, bAt);
    expectColor(a->fill.color, 0, 0, 0, 1);
    // After a cancel there is no latest tween. It does not fall back to `a`, so a second cancel
    // cannot stop an older one.
    EXPECT_FALSE(tc->latest());
    tc->cancel();  // nothing left to cancel
}

TEST_F(ColorTweenTest, ThePageChangePassesColourTweensBy) {
    auto o = rect();
    tc->fromtocolor({.obj = o, .time = 300});
    // `cancelAll` on `gal` stands for the page change. The colour tween must survive it and still
    // reach black.
    book.gal->cancelAll();
    eng.advance(300 + kF);
    expectColor(o->fill.color, 0, 0, 0, 1);
}

TEST_F(ColorTweenTest, WithoutAnObjectNothingStarts) {
    // Without an object the call gives back an empty handle and a diagnostic, so callers can test
    // the result.
    auto h = tc->fromtocolor({});
    EXPECT_FALSE(h);
    EXPECT_TRUE(eng.diag.seen("without an object"));
}

TEST_F(ColorTweenTest, ShadeClrLightensAndDarkensByTheDivisor) {
    struct Case {
        book::ColorList in;
        std::string mode;
        float div;
        book::ColorList want;
    };
    // The wanted values follow c + (1 - c) / div for "light" and c - c / div for "dark", held to
    // 0..1. For 0.2 by 2 that is 0.2 + 0.4 = 0.6 and 0.2 - 0.1 = 0.1. A divisor below 1
    // overshoots: 0.5 - 0.5 / 0.5 = -0.5 becomes 0.
    const Case cases[] = {
        {{0.2f, 0.6f, 1}, "light", 2, {0.6f, 0.8f, 1}}, {{0.2f, 0.6f, 1}, "dark", 2, {0.1f, 0.3f, 0.5f}},
        {{0.5f, 0, 1}, "light", 4, {0.625f, 0.25f, 1}}, {{0.5f, 0, 1}, "dark", 0.5f, {0, 0, 0}},  // at least 0
        {{0.5f, 0, 1}, "light", 0.5f, {1, 1, 1}},                                                 // at most 1
    };
    for (const auto& c : cases) {
        auto got = tc->shadeClr(c.in, c.mode, c.div);
        // The sizes must agree before the loop, which indexes both lists by the size of the
        // result.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-5) << c.mode << " " << i;
    }
    EXPECT_EQ(tc->shadeClr({0.2f, 0.4f}).size(), 2u);  // "light" by 2 by default
    EXPECT_NEAR(tc->shadeClr({0.2f})[0], 0.6f, 1e-6);
    // Cleared so that the count below covers this one call: three diagnostics for a colour of
    // three components, and an empty result.
    eng.diag.clearHistory();
    EXPECT_TRUE(tc->shadeClr({0.2f, 0.4f, 0.6f}, "grey").empty());
    EXPECT_EQ(eng.diag.history().size(), 3u);
    EXPECT_TRUE(eng.diag.seen("WARNING, Not light or Dark!"));
}

}  // namespace
