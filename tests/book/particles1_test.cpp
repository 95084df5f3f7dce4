// The further image-particle presets: the ring pulse, the sparkle throws under their
// numbered timers, the rain with its depths, steps and re-entries and rainAlter, the sun
// rays standing or turning and blinking, the flickering beams and the twinkling stars.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "book/presets/particles1.h"
#include "engine/include/engine/engine.h"
#include "tests/support/book_fixture.h"

namespace {

namespace fs = std::filesystem;
using book::test::writePng;
// One frame, added to a wait so that a tween or timer due exactly at its end has surely been
// stepped past it.
constexpr double kF = engine::kFrameMs;

fs::path makeAssets() {
    fs::path d = book::test::freshTempDir("orbelune-particles1");
    writePng(d / "images/ui/ring2.png", 64, 64);
    writePng(d / "images/fx/drop.png", 8, 40);
    writePng(d / "images/fx/ray.png", 600, 40);
    writePng(d / "images/fx/star.png", 20, 20);
    return d;
}

class FurtherPresetsTest : public ::testing::Test {
protected:
    // Declared before eng, which reads the path while it is being initialised.
    fs::path dir = makeAssets();
    engine::Engine eng{{.assetRoot = dir.string(), .seed = 3}};
    book::Book book{eng, {.goFirstScene = false}};
    std::unique_ptr<book::Particles1> p1;
    std::shared_ptr<engine::Group> page;

    void SetUp() override {
        p1 = std::make_unique<book::Particles1>(book);
        page = engine::newGroup(eng.stage.get());
    }
    void TearDown() override {
        p1.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::shared_ptr<engine::Group> group() { return engine::newGroup(page.get()); }
    // A tag counts only while its tween still runs: a handle left in the stash by a finished tween
    // gives false, as does a tag never stored.
    bool stashed(const std::string& tag) {
        auto it = book.gal->transitionStash.find(tag);
        return it != book.gal->transitionStash.end() && eng.tweens.active(it->second);
    }
};

// ---- Rings ------------------------------------------------------------------------

TEST_F(FurtherPresetsTest, ARingGrowsSixfoldAndFadesInHalfASecondAndStays) {
    auto g = group();
    p1->rings({.group = g, .x = 300, .y = 400});
    ASSERT_EQ(g->numChildren(), 1u);
    auto ring = g->child(0);
    // The preset sets its own size: the picture is 64 wide, the ring 40.
    EXPECT_FLOAT_EQ(ring->width, 40);
    EXPECT_FLOAT_EQ(ring->x, 300);
    EXPECT_FLOAT_EQ(ring->alpha, 0.65f);
    EXPECT_EQ(ring->fill.kind, engine::PaintKind::Image);
    EXPECT_NE(ring->fill.image.find("images/ui/ring2.png"), std::string::npos);
    EXPECT_TRUE(stashed("ring1"));
    eng.advance(250);
    // Halfway through, "outQuad" has covered 1 - 0.5 x 0.5 = 0.75 of the way, so a scale going
    // from 1 to 6 stands near 4.75. A linear growth would only be at 3.5, which is why that is the
    // bound.
    EXPECT_GT(ring->xScale, 3.5);  // "outQuad": most of the growth comes first
    eng.advance(250 + kF);
    EXPECT_FLOAT_EQ(ring->xScale, 6);
    EXPECT_FLOAT_EQ(ring->alpha, 0);
    // The ring is left in its group at alpha 0; clearing it away is up to whoever owns the group.
    EXPECT_EQ(g->numChildren(), 1u);
}

// ---- Sparkles ---------------------------------------------------------------------

TEST_F(FurtherPresetsTest, SparklesThrowAHundredParticlesFromNumberedTimers) {
    auto g = group();
    const int calls = book.gal->timerCalls();
    p1->sparkles({.x = 1000, .y = 700, .image = "images/fx/star.png", .group = g});
    // The tags are bare numbers, "1" to "100", so another timer stored under such a number would
    // share its key with a throw.
    for (int i = 1; i <= 100; ++i) EXPECT_TRUE(book.gal->timerStash.count(std::to_string(i))) << i;
    EXPECT_EQ(book.gal->timerCalls(), calls);  // stored directly, not through gal's timer
    eng.advance(300);
    const size_t half = g->numChildren();
    // A hundred throws in about 600 ms are one every six, so some 50 are out by 300 ms; the range
    // leaves room for throws that fall between frames.
    EXPECT_GE(half, 45u);
    EXPECT_LE(half, 51u);
    // Brings the clock to 620 ms, just past the last throw and long before the first particle
    // ends.
    eng.advance(320);
    ASSERT_EQ(g->numChildren(), 100u);
    for (auto& sys : g->children()) {
        EXPECT_EQ(sys->name, "myParticleSystem");
        // Each throw is a small group of its own with the image as first child, so the size and
        // tint are read one level down.
        auto img = std::dynamic_pointer_cast<engine::Group>(sys)->child(0);
        EXPECT_GE(img->width, 20);
        EXPECT_LE(img->width, 100);
        EXPECT_FLOAT_EQ(img->fill.color.r, 1);
        EXPECT_FLOAT_EQ(img->fill.color.g, 1);
        // Red and green stay full and only blue varies, from 0.1 to 1, so the tints run from
        // yellow to white. The small slack covers float rounding.
        EXPECT_GE(img->fill.color.b, 0.1f - 1e-6f);
        EXPECT_LE(img->fill.color.b, 1.f + 1e-6f);
    }
    // The first particle falls under gravity: 294 units/s^2 pull it down over its life.
    auto first = std::dynamic_pointer_cast<engine::Group>(g->child(0))->child(0);
    const float y1 = first->y;
    eng.advance(1000);
    EXPECT_NE(first->y, y1);
    // Each lives five seconds.
    eng.advance(5000 - 1620 + 2 * kF);
    EXPECT_LT(g->numChildren(), 100u);
    // The last throw came at about 600 ms and so ends at about 5600; this wait reaches some 5700.
    eng.advance(700);
    EXPECT_EQ(g->numChildren(), 0u);
}

TEST_F(FurtherPresetsTest, APageChangeStopsTheThrowsStillPending) {
    auto g = group();
    p1->sparkles({.x = 1000, .y = 700, .image = "images/fx/star.png", .group = g});
    eng.advance(100);
    const size_t thrown = g->numChildren();
    // The throws did not go through gal's timer call, yet cancelAll must still find them, which it
    // can only do through the stash they were stored in. The count then stays as it was at 100 ms.
    book.gal->cancelAll();
    eng.advance(1000);
    EXPECT_EQ(g->numChildren(), thrown);
}

// ---- Rain -------------------------------------------------------------------------

TEST_F(FurtherPresetsTest, RainDropsTakeADepthAndStepByTheirTurnedWidth) {
    auto g = group();
    p1->rain({.group = g,
              .file = "images/fx/drop.png",
              .width = 8,
              .height = 40,
              .rotation = 60,
              .count = 12,
              .alpha = 0.5f,
              .speed = 1,
              .fill = engine::Color{0.6f, 0.7f, 1, 1}});
    ASSERT_EQ(g->numChildren(), 4u);  // the four depth groups
    EXPECT_TRUE(book.gal->timerStash.count("rain1"));
    // A reference to the preset's own list, not a copy, so depth, size and origin are read as they
    // stand after each step.
    const auto& drops = *p1->rainDrops();
    ASSERT_EQ(drops.size(), 12u);
    const double c = std::cos(60 * M_PI / 180), s = std::sin(60 * M_PI / 180);
    // The fall per unit of sideways travel, here 0.8665 / 0.5009 = 1.73. The 0.001 terms keep the
    // divisor off zero: at 90 degrees the cosine vanishes and the slope becomes 1 / 0.001 = 1000
    // instead of infinite.
    const double slope = (s + 0.001 * c) / (c + 0.001 * s);
    std::set<std::string> names;
    for (const auto& d : drops) {
        auto img = d.obj.lock();
        names.insert(img->name);
        EXPECT_GE(d.depth, 1);
        EXPECT_LE(d.depth, 4);
        EXPECT_NEAR(d.scale, d.depth * 0.15, 1e-6);
        EXPECT_NEAR(img->width, 8 * d.scale, 1e-4);
        // wCur is the horizontal extent of the turned drop. At depth 4 the scale is 0.6, the image
        // 4.8 by 24, and wCur = 4.8 x 0.5 + 24 x 0.866 = 23.2. Near drops are larger and, since
        // the step is taken from wCur, also faster.
        EXPECT_NEAR(d.wCur, img->width * c + img->height * s, 1e-3);
        // Depths count from 1 and children from 0, so a drop of depth 1 hangs in the first group.
        EXPECT_EQ(img->parent(), g->child(size_t(d.depth - 1)).get());
        EXPECT_EQ(img->blend, engine::BlendMode::Add);
        EXPECT_FLOAT_EQ(img->alpha, 0.5f);
        EXPECT_FLOAT_EQ(img->rotation, 60);
        EXPECT_FLOAT_EQ(d.xOrig, img->x);
        EXPECT_EQ(img->fill.color, (engine::Color{0.6f, 0.7f, 1, 1}));
    }
    EXPECT_EQ(names.size(), 12u);
    EXPECT_TRUE(names.count("rainDrop1") && names.count("rainDrop12"));

    // One tick a frame: x + wCur x 0.1, y + that x the slope (drops that leave re-enter).
    std::vector<engine::Point> before;
    // Positions are copied out because the step moves these same objects.
    for (const auto& d : drops) before.push_back({d.obj.lock()->x, d.obj.lock()->y});
    eng.step();
    for (size_t i = 0; i < drops.size(); ++i) {
        auto img = drops[i].obj.lock();
        // At 60 degrees the drops move right, so an x that became smaller can only mean a return
        // at the left or at the top.
        if (img->x < before[i].x) continue;  // re-entered
        // For the depth 4 drop above this is 2.3 units to the right, and the next check 2.3 x 1.73
        // = 4.0 down.
        EXPECT_NEAR(img->x - before[i].x, drops[i].wCur * 0.1, 1e-3);
        EXPECT_NEAR(img->y - before[i].y, drops[i].wCur * 0.1 * slope, 1e-2);
    }

    // Paused: no step.
    book.gal->isPaused = true;
    before.clear();
    for (const auto& d : drops) before.push_back({d.obj.lock()->x, d.obj.lock()->y});
    eng.advance(100);
    for (size_t i = 0; i < drops.size(); ++i) EXPECT_FLOAT_EQ(drops[i].obj.lock()->x, before[i].x);
    book.gal->isPaused = false;
}

TEST_F(FurtherPresetsTest, RainAlterSetsTheStepFactorAsGivenAndAddsDrops) {
    auto g = group();
    p1->rain(
        {.group = g, .file = "images/fx/drop.png", .width = 8, .height = 40, .rotation = 10, .count = 3, .speed = 2});
    auto& drops = *p1->rainDrops();
    // Puts the drop back at one inner point before each measure, so no re-entry can mix with the
    // step. It looks the drop up by index every time, because adding drops may move the list's
    // storage.
    auto stepOf = [&](size_t i) {
        auto img = drops[i].obj.lock();
        img->x = 100;  // well inside the screen
        img->y = 100;
        eng.step();
        return img->x - 100;
    };
    EXPECT_NEAR(stepOf(0), drops[0].wCur * 0.2, 1e-3);  // rain: 0.1 x speed
    p1->rainAlter({.speed = 2});
    // The same speed value means two things: rain multiplies it by 0.1, rainAlter stores it as it
    // is. Going from one to the other with speed 2 changes the step from 0.2 to 2 times wCur.
    EXPECT_NEAR(stepOf(0), drops[0].wCur * 2, 1e-3);  // rainAlter: the factor itself, ten times more
    p1->rainAlter({.count = 4});
    // count is added to the three drops already falling, not taken as a new total, and the names
    // go on from the last number.
    ASSERT_EQ(drops.size(), 7u);
    EXPECT_EQ(drops.back().obj.lock()->name, "rainDrop7");
}

TEST_F(FurtherPresetsTest, DropsLeavingTheScreenReenterByTheirDirection) {
    struct Case {
        float rotation;
        bool sameDepth;  // the last range keeps its depth and its line
    };
    const float W = 2048, H = 1536;
    // One angle for each direction of travel: 30 right and down, 135 left and down, 225 left and
    // up, 300 right and up. The last, -20, is a negative angle that also goes right and up and
    // must act like 300.
    for (Case c : {Case{30, false}, Case{135, false}, Case{225, false}, Case{300, true}, Case{-20, true}}) {
        // Ends the rain of the case before, whose timer would otherwise go on beside the new one.
        book.gal->cancelAll();
        auto g = group();
        p1->rain({.group = g,
                  .file = "images/fx/drop.png",
                  .width = 8,
                  .height = 40,
                  .rotation = c.rotation,
                  .count = 1,
                  .speed = 1});
        // Kept as a reference, since re-entry rewrites the depth and extents that the checks below
        // read.
        auto& d = p1->rainDrops()->front();
        auto img = d.obj.lock();
        const int depth0 = d.depth;
        const double slope = [&] {
            const double a = c.rotation * M_PI / 180;
            // The slope is a plain size without sign; the direction comes from the angle's range,
            // as in the two flags below.
            const double cs = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
            return (sn + 0.001 * cs) / (cs + 0.001 * sn);
        }();
        // Just inside the edge it is about to cross.
        const bool right = c.rotation <= 90 || c.rotation > 270 || c.rotation < 0;
        const bool down = c.rotation >= 0 && c.rotation <= 180;
        // One hundredth of a unit inside the edge. A step is a tenth of wCur, far more than that,
        // so a single frame carries the drop over.
        img->x = right ? W + d.wCur - 0.01f : -d.wCur + 0.01f;
        // Well away from top and bottom, so the side edge is the only one that can be crossed.
        img->y = 700;
        eng.step();
        if (c.sameDepth) {
            EXPECT_EQ(d.depth, depth0) << c.rotation;
            EXPECT_GE(img->y, H + d.hCur - 100);
            EXPECT_LE(img->y, H + d.hCur + 100);
            // The drop returns near the bottom, within 100 units, on the line through its first
            // position. Moving right and up, x gets smaller as y grows, hence the minus: 173 units
            // lower at slope 1.73 puts it 100 further left.
            EXPECT_NEAR(img->x, d.xOrig - (img->y - d.yOrig) / slope, 0.05) << c.rotation;
        } else {
            // At the side it comes from, with a y on the screen; or at the top (down) or
            // bottom (up) edge with an x on the screen; by the edges of its new depth.
            const bool side = std::fabs(img->x - (right ? -d.wCur : W + d.wCur)) < 1e-3;
            const bool edge = std::fabs(img->y - (down ? -d.hCur : H + d.hCur)) < 1e-3;
            EXPECT_TRUE(side || edge) << c.rotation << " at " << img->x << "," << img->y;
            if (side) {
                EXPECT_GE(img->y, 0);
                EXPECT_LE(img->y, H);
            } else {
                EXPECT_GE(img->x, 0);
                EXPECT_LE(img->x, W);
            }
        }
    }
}

// ---- Sun rays ---------------------------------------------------------------------

TEST_F(FurtherPresetsTest, RaysStandAtEqualStepsFromTheFirstStepWithoutAnimation) {
    auto g = group();
    p1->sunRays({.obj = "images/fx/ray.png", .objW = 600, .objH = 40, .number = 4, .group = g, .alpha = 0.6f});
    ASSERT_EQ(g->numChildren(), 4u);
    // Four rays are 360 / 4 = 90 degrees apart, and the first stands at one step, not at 0, so the
    // last lands on 360.
    const float want[4] = {90, 180, 270, 360};
    for (size_t i = 0; i < 4; ++i) {
        auto r = g->child(i);
        EXPECT_FLOAT_EQ(r->rotation, want[i]);
        // Anchored at the middle of its right end, a ray turns about that end and reaches outward
        // from the common centre.
        EXPECT_FLOAT_EQ(r->anchorX, 1);
        EXPECT_FLOAT_EQ(r->anchorY, 0.5f);
        EXPECT_FLOAT_EQ(r->alpha, 0.6f);
        // Each ray draws its own height, from 50 below to 60 above the objH given.
        EXPECT_GE(r->height, 40 - 50);
        EXPECT_LE(r->height, 40 + 60);
    }
    EXPECT_TRUE(g->anchorChildren);
    eng.advance(5000);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(g->child(i)->rotation, want[i]);
        EXPECT_FLOAT_EQ(g->child(i)->alpha, 0.6f);
    }
    EXPECT_FLOAT_EQ(g->rotation, 0);
}

TEST_F(FurtherPresetsTest, TurningRaysBlinkAndTakeTheNextAngles) {
    auto g = group();
    p1->sunRays({.obj = "images/fx/ray.png",
                 .objW = 600,
                 .objH = 40,
                 .number = 4,
                 .group = g,
                 .alpha = 1,
                 .seed = 0,
                 .time = 8000,
                 .animation = "rotation"});
    EXPECT_TRUE(stashed("rot"));
    eng.advance(2000);
    // A turn takes the 8000 ms of time, so a quarter of it gives 90 degrees.
    EXPECT_NEAR(g->rotation, 90, 1);
    EXPECT_LT(g->child(0)->alpha, 1);
    eng.advance(2000 + kF);
    // Fading out takes half of time, 4000 ms; the angle changes only once the ray cannot be seen.
    EXPECT_FLOAT_EQ(g->child(0)->alpha, 0);
    // The wait between fade-out and return is a timer for each ray, under tags "rain1" to "rain4".
    // The first is the same tag that rain uses for its own timer.
    EXPECT_TRUE(book.gal->timerStash.count("rain1"));
    EXPECT_TRUE(book.gal->timerStash.count("rain4"));
    eng.advance(250 + kF);
    // The four rays take the angles after the first four, in order: 450, 540, 630, 720.
    std::multiset<float> angles;
    for (auto& r : g->children()) angles.insert(r->rotation);
    // Compared as a sorted set, because which ray takes which angle is left open. Multiples of 90
    // are exact in float, so equality is enough.
    EXPECT_EQ(angles, (std::multiset<float>{450, 540, 630, 720}));
    eng.advance(4000);
    EXPECT_NEAR(g->child(0)->alpha, 1, 0.01);
    eng.advance(4000);
    // The group's rotation starts from 0 with each turn, while the rays' angles run on past 360.
    // At a little over 12250 ms the clock gives about 1.53 turns, so roughly 193 degrees.
    EXPECT_NEAR(g->rotation, std::fmod(eng.now() / 8000 * 360, 360.0), 0.5);  // turn after turn
}

// ---- Beams ------------------------------------------------------------------------

TEST_F(FurtherPresetsTest, BeamsFlickerFromOnePointAtNewLengthsAndAngles) {
    auto g = group();
    p1->beams({.file = "images/fx/ray.png", .width = 600, .height = 40, .group = g, .x = 500, .y = 300, .count = 3});
    ASSERT_EQ(g->numChildren(), 3u);
    std::set<float> angles;
    // Checked on every frame, since a beam redrawn out of range could be back inside it by the
    // next one.
    for (int f = 0; f < 60; ++f) {
        eng.step();
        for (size_t i = 0; i < 3; ++i) {
            auto r = g->child(i);
            EXPECT_EQ(r->name, "ray" + std::to_string(i + 1));
            EXPECT_FLOAT_EQ(r->x, 500);
            EXPECT_FLOAT_EQ(r->y, 300);
            EXPECT_EQ(r->blend, engine::BlendMode::Add);
            EXPECT_GE(r->height, 100);
            EXPECT_LE(r->height, 300);
            EXPECT_GE(r->rotation, -44);
            EXPECT_LE(r->rotation, 45);
            EXPECT_LE(r->alpha, 0.2f + 1e-6f);
            angles.insert(r->rotation);
        }
    }
    // Three beams that kept their angles would leave three values in the set; more than ten shows
    // that they are drawn anew.
    EXPECT_GT(angles.size(), 10u);
}

// ---- Stars ------------------------------------------------------------------------

TEST_F(FurtherPresetsTest, StarsAreNamedByCallAndKindAndTwinkleInTheirBox) {
    auto g = group();
    p1->starTwinkle({.obj = "images/fx/star.png",
                     .w = 20,
                     .h = 20,
                     .count = 3,
                     .group = g,
                     .X1 = 100.f,
                     .X2 = 300.f,
                     .Y1 = 50.f,
                     .Y2 = 80.f,
                     .time = 200});
    // count holds for each kind: two kinds with count 2 make four stars. They are numbered
    // through, so star_2_3 is the first of the second kind.
    p1->starTwinkle({.obj = std::vector<book::StarKind>{{"images/fx/star.png", 10, 10}, {"images/fx/star.png", 30, 30}},
                     .count = 2,
                     .group = g});
    ASSERT_EQ(g->numChildren(), 7u);
    const std::vector<std::string> names{"star_1_1", "star_1_2", "star_1_3", "star_2_1",
                                         "star_2_2", "star_2_3", "star_2_4"};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(g->child(i)->name, names[i]);
    EXPECT_FLOAT_EQ(g->child(3)->width, 10);
    EXPECT_FLOAT_EQ(g->child(5)->width, 30);
    for (size_t i = 0; i < 3; ++i) {
        auto s = g->child(i);
        // Before the first frame a star is small and fully transparent, and its tween is stored
        // under its own name.
        EXPECT_FLOAT_EQ(s->xScale, 0.1f);
        EXPECT_FLOAT_EQ(s->alpha, 0);
        EXPECT_TRUE(stashed(s->name));
    }
    float peak = 0;
    for (int f = 0; f < 60; ++f) {
        eng.step();
        for (size_t i = 0; i < 3; ++i) {
            auto s = g->child(i);
            EXPECT_GE(s->x, 100);
            EXPECT_LE(s->x, 300);
            EXPECT_GE(s->y, 50);
            EXPECT_LE(s->y, 80);
            // Growth ends at 1.5; the slack is for rounding in the tween.
            EXPECT_LE(s->xScale, 1.5f + 1e-5f);
            peak = std::max(peak, s->alpha);
        }
    }
    // The other checks would also pass for stars that never light up, so the highest alpha seen
    // has to show a twinkle.
    EXPECT_GT(peak, 0.5f);
}

TEST_F(FurtherPresetsTest, StarsWithoutGrowingOnlyFadeAndAZeroTimeStillTwinkles) {
    auto g = group();
    // A zero time must neither hang the frame loop nor upset the scale, so the thirty steps have
    // to come to an end with every scale still 1.
    p1->starTwinkle({.obj = "images/fx/star.png", .w = 20, .h = 20, .count = 4, .group = g, .time = 0, .scale = "off"});
    for (int f = 0; f < 30; ++f) {
        eng.step();
        for (auto& s : g->children()) EXPECT_FLOAT_EQ(s->xScale, 1);
    }
    // Counts calls, not stars: four stars were made in one call.
    EXPECT_EQ(p1->starCalls(), 1);
}

}  // namespace
