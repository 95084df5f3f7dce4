// The sprite burst, the leaf shower and the smoke plume: how they are built, named,
// stashed and timed on the virtual clock, their companions (popPlay, deleteLeaves,
// smokeAlter) acting on the latest instance, the factory's "particleObjs" rows, the page
// change ending them, and plumes whose heights leave the seeding formulas without a
// measure.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "book/presets/particles2.h"
#include "engine/include/engine/engine.h"
#include "tests/support/book_fixture.h"

namespace {

namespace fs = std::filesystem;
using book::test::writePng;
// Slack for waits that end just when a tween does.
constexpr double kF = engine::kFrameMs;

fs::path makeAssets() {
    fs::path d = book::test::freshTempDir("orbelune-particles");
    // Large enough for the five frames read from it: the right column ends at 517 + 513 = 1030 and
    // the lowest row at 1032 + 513 = 1545, two units inside each edge.
    writePng(d / "sprites/pop.png", 1032, 1547);
    writePng(d / "images/com/smoke.png", 255, 255);
    writePng(d / "images/com/leaf.png", 120, 54);
    return d;
}

class ParticlesTest : public ::testing::Test {
protected:
    fs::path dir = makeAssets();
    engine::Engine eng{{.assetRoot = dir.string(), .seed = 11}};
    book::Book book{eng, {.goFirstScene = false}};
    // Both modules are built on the same book, so their tweens and sheets share its stashes.
    std::unique_ptr<book::Particles1> p1;
    std::unique_ptr<book::Particles2> p2;
    std::shared_ptr<engine::Group> page;

    void SetUp() override {
        p1 = std::make_unique<book::Particles1>(book);
        p2 = std::make_unique<book::Particles2>(book);
        page = engine::newGroup(eng.stage.get());
        page->name = "page";
    }
    void TearDown() override {
        // The modules go before the book they were built on and before the files are removed.
        p2.reset();
        p1.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    bool stashed(const std::string& tag) {
        auto it = book.gal->transitionStash.find(tag);
        // Finding the tag is not enough, as a finished tween may leave its handle behind; the
        // engine must still be running it.
        return it != book.gal->transitionStash.end() && eng.tweens.active(it->second);
    }
    // Every quarter sits in a holder group of its own. A child that is not a group gives null, so
    // the caller can assert on it.
    std::shared_ptr<engine::Sprite> spriteOf(const engine::Group& objGP, size_t q) {
        auto holder = std::dynamic_pointer_cast<engine::Group>(objGP.child(q));
        return holder ? std::dynamic_pointer_cast<engine::Sprite>(holder->child(0)) : nullptr;
    }
};

// ---- The burst ------------------------------------------------------------------

TEST_F(ParticlesTest, BurstIsFourMirroredQuartersOfOneSquareHiddenUntilPlayed) {
    auto g = p2->create({.preset = "pop", .fill = engine::Color{1, 0.5f, 0.25f, 1}});
    page->insert(g);
    EXPECT_EQ(g->name, "objGP");
    EXPECT_FLOAT_EQ(g->alpha, 0);
    EXPECT_FLOAT_EQ(g->xScale, 1);  // no w: scale 1
    ASSERT_EQ(g->numChildren(), 4u);
    // The corner is where the quarter must appear on the page after mirroring; sx and sy are the
    // signs of its scale.
    struct Quarter {
        float x0, y0, sx, sy;
    };
    // One picture serves all four corners: mirrored left to right, top to bottom, or both. The
    // second quarter, at scale -1, still has to cover 513 to 1026, not 0 to -513.
    const Quarter want[4] = {{0, 0, 1, 1}, {513, 0, -1, 1}, {0, 513, 1, -1}, {513, 513, -1, -1}};
    for (size_t q = 0; q < 4; ++q) {
        auto s = spriteOf(*g, q);
        ASSERT_TRUE(s) << q;
        EXPECT_FLOAT_EQ(s->xScale, want[q].sx);
        EXPECT_FLOAT_EQ(s->yScale, want[q].sy);
        // Content bounds have the scale applied, so a mirrored quarter shows a positive width and
        // its true corner.
        const engine::Bounds b = s->contentBounds();
        EXPECT_NEAR(b.xMin, want[q].x0, 0.01) << q;
        EXPECT_NEAR(b.yMin, want[q].y0, 0.01) << q;
        EXPECT_NEAR(b.width(), 513, 0.01);
        EXPECT_NEAR(b.height(), 513, 0.01);
        EXPECT_EQ(s->fill.color, (engine::Color{1, 0.5f, 0.25f, 1}));
        EXPECT_FALSE(s->isPlaying());
        ASSERT_TRUE(s->sequence());
        EXPECT_EQ(s->sequence()->name, "imageSprite");
        EXPECT_EQ(s->sequence()->count, 5);
        // Five frames in 500 ms are 100 ms each, played once.
        EXPECT_DOUBLE_EQ(s->sequence()->time, 500);
        EXPECT_EQ(s->sequence()->loopCount, 1);
    }
    const engine::Bounds all = g->contentBounds();
    EXPECT_NEAR(all.xMin, 0, 0.01);
    EXPECT_NEAR(all.yMin, 0, 0.01);
    EXPECT_NEAR(all.xMax, 1026, 0.01);
    EXPECT_NEAR(all.yMax, 1026, 0.01);

    // The sheet: five 513-unit frames, three down the left column and two down the right.
    auto sheet = book.gal->spriteStash.at("pop_1_1");
    EXPECT_FLOAT_EQ(sheet->sheetWidth, 1032);
    EXPECT_FLOAT_EQ(sheet->sheetHeight, 1547);
    // Frames lie 515 apart, 513 for the picture and 2 for the gap, after a first margin of 2: 2,
    // 517, 1032.
    const std::vector<engine::Point> origins{{2, 2}, {2, 517}, {2, 1032}, {517, 2}, {517, 517}};
    ASSERT_EQ(sheet->frames.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(sheet->frames[i].x, origins[i].x);
        EXPECT_FLOAT_EQ(sheet->frames[i].y, origins[i].y);
        EXPECT_FLOAT_EQ(sheet->frames[i].width, 513);
    }
}

TEST_F(ParticlesTest, EveryBurstLoadsItsSheetFourTimesUnderACountThatNeverGoesBack) {
    p2->create({.preset = "pop"});
    // The count has to outlive the stash, or the next burst would use keys of the first again.
    book.gal->cancelAll();  // a page change empties the stash, not the count
    auto g = p2->create({.preset = "pop", .w = 432});
    EXPECT_EQ(p2->burstCount(), 2);
    std::set<std::string> keys;
    for (auto& [k, v] : book.gal->spriteStash) keys.insert(k);
    EXPECT_EQ(keys, (std::set<std::string>{"pop_2_1", "pop_2_2", "pop_2_3", "pop_2_4"}));
    // w is measured against one quarter, not the whole square: 432 / 513 = 0.842 makes the full
    // burst 1026 x 0.842 = 864 wide.
    EXPECT_NEAR(g->xScale, 432.0 / 513.0, 1e-6);
    EXPECT_NEAR(g->yScale, 432.0 / 513.0, 1e-6);
}

TEST_F(ParticlesTest, PopPlayShowsTheBurstOnceAndItRemovesItselfBeforeItsCompletion) {
    int calls = 0;
    bool removedAtCall = false;
    // Declared before the burst is created because the callback captures it by reference and reads
    // it later, when the assignment has long been made.
    std::shared_ptr<engine::Group> g;
    g = p2->create({.preset = "pop", .time = 500, .onComplete = [&] {
                        ++calls;
                        removedAtCall = g->removed();
                    }});
    page->insert(g);
    eng.advance(1000);  // built hidden: nothing plays before popPlay
    EXPECT_FLOAT_EQ(g->alpha, 0);
    EXPECT_EQ(spriteOf(*g, 3)->frame(), 1);

    p2->popPlay();
    EXPECT_FLOAT_EQ(g->alpha, 1);
    for (size_t q = 0; q < 4; ++q) EXPECT_TRUE(spriteOf(*g, q)->isPlaying());
    // Two frames short of the end: the fifth picture has been up since 400 ms and the burst must
    // still be there.
    eng.advance(500 - 2 * kF);
    EXPECT_FALSE(g->removed());
    EXPECT_EQ(spriteOf(*g, 0)->frame(), 5);
    // Takes the clock one frame past 500 ms, when the sequence has ended.
    eng.advance(3 * kF);
    EXPECT_TRUE(g->removed());
    EXPECT_EQ(calls, 1);
    // Removal comes first, so a completion handler finds the burst already out of the tree and may
    // build the next one in its place.
    EXPECT_TRUE(removedAtCall);

    // A second popPlay after the burst has gone plays nothing and calls nothing.
    eng.diag.clearHistory();
    p2->popPlay();
    eng.advance(1000);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(eng.diag.seen("popPlay"));
}

TEST_F(ParticlesTest, PopPlayReachesOnlyTheLatestBurst) {
    auto first = p2->create({.preset = "pop"});
    auto second = p2->create({.preset = "pop"});
    page->insert(first);
    page->insert(second);
    p2->popPlay();
    eng.advance(600);
    // The older burst is not played later either: popPlay knows only the last one made, so an
    // earlier one stays hidden until its owner removes it.
    EXPECT_FALSE(first->removed());
    EXPECT_FLOAT_EQ(first->alpha, 0);
    EXPECT_TRUE(second->removed());
}

TEST_F(ParticlesTest, ParticleRowsBuildThroughTheFactoryAndKeepTheModuleAsControl) {
    book::GroupTable groups;
    auto& objs = book.plist->createObj({.list = {book::GroupRow{.group = "fx", .anchor = std::string("none")},
                                                 book::ObjectRow{.gen = "particleObjs",
                                                                 .name = "pop",
                                                                 .x = 800,
                                                                 .y = 600,
                                                                 .w = 432,
                                                                 .fill = engine::Color{0.2f, 0.4f, 0.6f, 1},
                                                                 .kind = book::ParticleRowPart{.preset = "pop"}}},
                                        .group = &groups,
                                        .pageGroup = page});
    auto pop = std::dynamic_pointer_cast<engine::Group>(objs.get("pop"));
    ASSERT_TRUE(pop);
    // The factory finds the preset because SetUp has built the module; no call here ties the two
    // together.
    EXPECT_FALSE(eng.diag.seen("particle preset not available"));
    EXPECT_FLOAT_EQ(pop->x, 800);
    EXPECT_FLOAT_EQ(pop->y, 600);
    EXPECT_FLOAT_EQ(pop->alpha, 0);
    // The row's w goes through to the preset, giving the same 0.842 as a direct call.
    EXPECT_NEAR(pop->xScale, 432.0 / 513.0, 1e-6);
    EXPECT_EQ(spriteOf(*pop, 0)->fill.color, (engine::Color{0.2f, 0.4f, 0.6f, 1}));  // the row's fill tints the burst
    const book::PageObject* po = book::pageObject(*pop);
    ASSERT_TRUE(po);
    EXPECT_EQ(po->gen, "particleObjs");
    ASSERT_TRUE(po->fill_id);
    // The way back from a page object to its module: whoever holds only the object can start the
    // burst without knowing p2.
    const book::ParticlesControl* control = book::particlesControl(pop);
    ASSERT_TRUE(control);
    control->popPlay();
    EXPECT_FLOAT_EQ(pop->alpha, 1);
    eng.advance(600);
    // Removing itself from the tree also takes the burst out of the table, though pop still keeps
    // the object alive here.
    EXPECT_FALSE(objs.contains("pop"));  // removed itself

    // Options given in full through the row, and an unknown preset.
    book::ObjectRow row{.gen = "particleObjs", .name = "odd", .kind = book::ParticleRowPart{.preset = "sparkle"}};
    // An unknown preset gives a diagnostic and still an entry under the row's name, so a later
    // lookup of "odd" does not come up empty.
    book.plist->createObj({.list = {book::GroupRow{.group = "fx"}, row}, .group = &groups, .pageGroup = page});
    EXPECT_TRUE(eng.diag.seen("unknown preset \"sparkle\""));
    EXPECT_TRUE(objs.contains("odd"));
}

TEST_F(ParticlesTest, ControlOfAGoneModuleDoesNothing) {
    auto g = p2->create({.preset = "pop"});
    page->insert(g);
    // Taken while the module lives and used after it is gone: the control must notice that and do
    // nothing, as it may be kept by page objects that last longer.
    book::ParticlesControl c = p2->control();
    p2.reset();
    c.popPlay();
    c.deleteLeaves();
    EXPECT_FLOAT_EQ(g->alpha, 0);
}

// ---- The leaf shower --------------------------------------------------------------

const std::vector<engine::Color> kGreens{{45 / 255.f, 61 / 255.f, 47 / 255.f, 1},
                                         {135 / 255.f, 162 / 255.f, 139 / 255.f, 1},
                                         {75 / 255.f, 97 / 255.f, 77 / 255.f, 1}};

TEST_F(ParticlesTest, LeavesAreNamedPlacedTintedAndTaggedFromOne) {
    auto leaves = engine::newGroup(page.get());
    auto g = p2->create({.preset = "fallingLeaves",
                         .obj = {.file = "images/com/leaf.png", .w = 120, .h = 54},
                         .num = 6,
                         .clr = kGreens,
                         .speed = 500,
                         .group = leaves});
    // A shower is visible from the start, unlike a burst, which waits for popPlay.
    EXPECT_FLOAT_EQ(g->alpha, 1);
    EXPECT_EQ(g->parent(), leaves.get());
    ASSERT_EQ(g->numChildren(), 6u);
    for (int n = 1; n <= 6; ++n) {
        // Every leaf is two objects: the holder falls and the image within it sways and turns.
        // Each has its own tween, so neither writes over the other's position.
        auto holder = std::dynamic_pointer_cast<engine::Group>(g->child(size_t(n - 1)));
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->name, "gp_leaf" + std::to_string(n));
        auto leaf = std::dynamic_pointer_cast<engine::ImageObject>(holder->child(0));
        ASSERT_TRUE(leaf);
        EXPECT_EQ(leaf->name, "leaf" + std::to_string(n));
        EXPECT_FLOAT_EQ(leaf->width, 120);
        EXPECT_FLOAT_EQ(leaf->height, 54);
        EXPECT_GE(holder->x, 0);
        EXPECT_LE(holder->x, 2048);
        EXPECT_GE(holder->y, 0);
        EXPECT_LE(holder->y, 1536);
        EXPECT_EQ(holder->x, std::round(holder->x));
        EXPECT_TRUE(std::find(kGreens.begin(), kGreens.end(), leaf->fill.color) != kGreens.end());
        const float s = leaf->xScale;
        EXPECT_TRUE(s == 0.75f || s == 1.f || s == 1.25f || s == 1.5f) << s;
        EXPECT_TRUE(leaf->rotation == 45.f || leaf->rotation == -45.f);
        EXPECT_TRUE(stashed("leaf" + std::to_string(n)));
        // The second tag is stored in just this spelling, and it must match the preset letter by
        // letter to be found.
        EXPECT_TRUE(stashed("leagGP" + std::to_string(n)));
    }
    // A second shower names and tags its leaves from 1 again.
    auto again = p2->create({.preset = "fallingLeaves",
                             .obj = {.file = "images/com/leaf.png", .w = 60, .h = 27},
                             .num = 2,
                             .clr = kGreens});
    // Names and tags begin at 1 with each shower, so two running at once use the same keys in the
    // stash.
    EXPECT_EQ(again->child(0)->name, "gp_leaf1");
}

TEST_F(ParticlesTest, ALeafSwaysThirtyUnitsAndTurnsOverEverySecond) {
    // A fall that outlasts the test: only the sway moves the leaf.
    auto g = p2->create({.preset = "fallingLeaves",
                         .obj = {.file = "images/com/leaf.png", .w = 120, .h = 54},
                         .num = 1,
                         .clr = kGreens,
                         .speed = 1e6});
    page->insert(g);
    auto leaf = std::dynamic_pointer_cast<engine::Group>(g->child(0))->child(0);
    const float x0 = leaf->x, r0 = leaf->rotation;
    // The first tilt decides the side: a leaf at 45 degrees goes right first, one at -45 left.
    const float d = r0 > 0 ? 1.f : -1.f;
    eng.advance(1000 + kF);
    // After one second the leaf is 30 units aside with its tilt reversed, after two it is back
    // where it began, after three aside again. The one extra frame stays in the clock from here
    // on.
    EXPECT_NEAR(leaf->x, x0 + 30 * d, 0.5);
    EXPECT_NEAR(leaf->rotation, -r0, 0.5);
    eng.advance(1000);
    EXPECT_NEAR(leaf->x, x0, 0.5);
    EXPECT_NEAR(leaf->rotation, r0, 0.5);
    eng.advance(1000);
    EXPECT_NEAR(leaf->x, x0 + 30 * d, 0.5);
}

TEST_F(ParticlesTest, ALeafFallsAtItsSpeedAndStartsAgainAboveTheTop) {
    auto g = p2->create({.preset = "fallingLeaves",
                         .obj = {.file = "images/com/leaf.png", .w = 120, .h = 54},
                         .num = 1,
                         .clr = kGreens,
                         .speed = 100});
    page->insert(g);
    auto holder = std::dynamic_pointer_cast<engine::Group>(g->child(0));
    auto leaf = holder->child(0);
    std::vector<double> restarts;
    std::vector<float> xs;
    float lastY = holder->y;
    while (eng.now() < 8000) {
        eng.step();
        // y grows downward, so a sudden drop of more than 100 can only be the jump from the bottom
        // back to the top.
        if (holder->y < lastY - 100) {
            restarts.push_back(eng.now());
            xs.push_back(holder->x);
            EXPECT_NEAR(holder->y, -200, 1736 * kF / 347 + 1);  // placed at -200, at most a frame into its fall
            // Size and tint are drawn again at each restart, so they are checked here and not only
            // when the leaf is built.
            const float s = leaf->xScale;
            EXPECT_TRUE(s == 0.75f || s == 1.f || s == 1.25f || s == 1.5f) << s;
            EXPECT_TRUE(std::find(kGreens.begin(), kGreens.end(), leaf->fill.color) != kGreens.end());
        }
        // The fall ends at 1600, 64 below the 1536 of the screen, so the leaf is out of sight
        // before it jumps.
        EXPECT_LE(holder->y, 1600.001);
        lastY = holder->y;
    }
    // Three restarts give two full legs to measure. The stretch before the first one is left out,
    // as it began somewhere on the screen and not at -200.
    ASSERT_GE(restarts.size(), 3u);
    // From -200 the fall to 1600 lasts (1536 + 200) x 0.001 x j x speed ms, j from 2 to 4.
    for (size_t i = 1; i < restarts.size(); ++i) {
        // At speed 100 a leg lasts 347, 521 or 694 ms for j of 2, 3 and 4. Restarts are noticed
        // only on frames, so either end may be late, hence two frames of tolerance.
        const double leg = restarts[i] - restarts[i - 1];
        bool matches = false;
        for (int j = 2; j <= 4; ++j)
            if (std::fabs(leg - 1736 * 0.001 * j * 100) <= 2 * kF) matches = true;
        EXPECT_TRUE(matches) << leg;
    }
    EXPECT_NE(xs[0], xs[1]);  // a new x each time
    // Restarting stores the new tweens under the same tags; otherwise deleteLeaves and the page
    // change could not stop a leaf that has fallen once.
    EXPECT_TRUE(stashed("leaf1"));
    EXPECT_TRUE(stashed("leagGP1"));
}

TEST_F(ParticlesTest, DeleteLeavesEndsTheLatestShowerAndRemovesTheGroupItWasGiven) {
    struct Case {
        bool withGroup;
    };
    // With a group given, that group goes too; without one the shower's own group stays in the
    // tree, empty.
    for (Case c : {Case{true}, Case{false}}) {
        auto leaves = engine::newGroup(page.get());
        auto g = p2->create({.preset = "fallingLeaves",
                             .obj = {.file = "images/com/leaf.png", .w = 60, .h = 27},
                             .num = 4,
                             .clr = kGreens,
                             .speed = 1,
                             .group = c.withGroup ? leaves : nullptr});
        if (!c.withGroup) leaves->insert(g);
        // At speed 1 a fall takes 3.5 to 7 ms, so by now the leaves have restarted many times and
        // are very likely to be caught between two falls.
        eng.advance(200);
        p2->deleteLeaves();
        EXPECT_EQ(g->numChildren(), 0u);
        for (int n = 1; n <= 4; ++n) {
            EXPECT_FALSE(stashed("leaf" + std::to_string(n)));
            EXPECT_FALSE(stashed("leagGP" + std::to_string(n)));
        }
        EXPECT_EQ(leaves->removed(), c.withGroup);
        // In the first case the shower counts as removed because its parent was.
        EXPECT_EQ(g->removed(), c.withGroup);
        // A restart still waiting would put a leaf back or start a tween during this second.
        eng.advance(1000);
        EXPECT_EQ(g->numChildren(), 0u);
        // Handles may stay in the stash; what matters is that none of them still runs.
        EXPECT_TRUE(book.gal->transitionStash.empty() ||
                    std::none_of(book.gal->transitionStash.begin(), book.gal->transitionStash.end(),
                                 [&](auto& kv) { return eng.tweens.active(kv.second); }));
    }
    p2->deleteLeaves();  // again, with nothing running
}

TEST_F(ParticlesTest, TheShowerNeedsItsTintsButGoesOnWithoutThem) {
    auto g = p2->create({.preset = "fallingLeaves",
                         .obj = {.file = "images/com/leaf.png", .w = 60, .h = 27},
                         .num = 3,
                         .clr = {},
                         .speed = 1});
    page->insert(g);
    // With falls this short the leaves restart over and over, so picking a tint from the empty
    // list is tried at each restart and not only when they are built.
    eng.advance(500);
    EXPECT_TRUE(eng.diag.seen("without tints"));
    EXPECT_EQ(g->numChildren(), 3u);
}

TEST_F(ParticlesTest, ThePageChangeEndsEveryPresetThroughTheStashes) {
    auto leaves = p2->create({.preset = "fallingLeaves",
                              .obj = {.file = "images/com/leaf.png", .w = 60, .h = 27},
                              .num = 3,
                              .clr = kGreens});
    page->insert(leaves);
    p2->create({.preset = "pop"});
    auto smoke = engine::newGroup(page.get());
    // All three presets run side by side, so one cancelAll has to end the tweens of both modules.
    p1->smoke({.imgFile = "images/com/smoke.png",
               .imgW = 255,
               .imgH = 255,
               .group = smoke,
               .number = 10,
               .xStart = 700,
               .yStart = 900,
               .yEnd = -255,
               .speed = 2});
    eng.advance(100);
    EXPECT_GT(eng.tweens.activeCount(), 0u);
    book.gal->cancelAll();
    // Asks the engine for its total rather than the stash, so a tween started without a tag would
    // show up here.
    EXPECT_EQ(eng.tweens.activeCount(), 0u);
    EXPECT_TRUE(book.gal->spriteStash.empty());
    std::vector<float> ys;
    // The holders' heights are noted after the cancel; five seconds later they must be the same,
    // which rules out a restart by a late callback.
    for (auto& c : leaves->children()) ys.push_back(c->y);
    eng.advance(5000);
    for (size_t i = 0; i < ys.size(); ++i) EXPECT_FLOAT_EQ(leaves->child(i)->y, ys[i]);
}

// ---- The smoke plume --------------------------------------------------------------

book::SmokeOptions pageSeven(std::shared_ptr<engine::Group> g) {
    // The numbers behind the checks below: the rise is 900 + 255 = 1155 units, the drift 900 - 700
    // = 200, and speed is the seconds taken for 100 units, so a full rise lasts 1155 / 100 x 2 =
    // 23.1 s.
    return {.imgFile = "images/com/smoke.png",
            .imgW = 255,
            .imgH = 255,
            .group = std::move(g),
            .number = 60,
            .xStart = 700,
            .yStart = 900,
            .xEnd = 900.f,
            .yEnd = -255,
            .speed = 2};
}

TEST_F(ParticlesTest, APlumeIsFullFromItsFirstFrameAlongTheLineToItsTop) {
    auto g = engine::newGroup(page.get());
    p1->smoke(pageSeven(g));
    ASSERT_EQ(g->numChildren(), 60u);
    const auto* ps = p1->smokeParticles();
    ASSERT_TRUE(ps);
    ASSERT_EQ(ps->size(), 60u);
    for (const auto& sp : *ps) {
        auto img = sp.obj.lock();
        ASSERT_TRUE(img);
        EXPECT_GE(img->y, -255);
        EXPECT_LE(img->y, 900);
        EXPECT_EQ(img->y, std::round(img->y));
        // Seeds lie on the straight line from source to top: x is 700 at y 900 and 900 at y -255.
        // Their own xEnd, drawn up to 100 either side of 900, only shapes the way from there on.
        EXPECT_NEAR(img->x, 700 + (900 - img->y) * 200 / 1155, 1e-3);
        // At y 450 the scale is 0.1 + 0.5 = 0.6, and at the very top 0.1 + 1.283 = 1.383, more
        // than a risen particle ends with.
        EXPECT_NEAR(img->xScale, 0.1 + std::fabs(1 - img->y / 900), 1e-5);
        EXPECT_GE(sp.xEnd, 800);
        EXPECT_LE(sp.xEnd, 1000);
        // The time left is for the distance left: from y 450 it is 705 / 100 x 2 = 14.1 s. So
        // seeds and fresh particles rise at one speed.
        EXPECT_NEAR(sp.time, (img->y + 255) / 100 * 2, 1e-5);
        EXPECT_FLOAT_EQ(img->alpha, 1);
        EXPECT_EQ(img->fill.color, (engine::Color{0.27f, 0.23f, 0.22f, 1}));
        EXPECT_GE(img->rotation, 0);
        EXPECT_LE(img->rotation, 360);
        EXPECT_FLOAT_EQ(img->width, 255);
    }
}

TEST_F(ParticlesTest, AParticleRisesInItsTimeThenRespawnsAtTheLatestSource) {
    auto g = engine::newGroup(page.get());
    p1->smoke(pageSeven(g));
    const auto& ps = *p1->smokeParticles();
    // The particle with the shortest rise of at least half a second.
    size_t k = ps.size();
    for (size_t i = 0; i < ps.size(); ++i)
        if (ps[i].time >= 0.5 && (k == ps.size() || ps[i].time < ps[k].time)) k = i;
    ASSERT_LT(k, ps.size());
    auto img = ps[k].obj.lock();
    const double T = ps[k].time * 1000;
    const float xEnd = ps[k].xEnd;
    const float rot = img->rotation, alpha = img->alpha;
    const float y0 = img->y;
    eng.advance(T - 2 * kF);
    // The distance left two frames before the end, with a third frame allowed: (y0 + 255) / T is
    // the mean speed in units per millisecond.
    EXPECT_NEAR(img->y, -255, (y0 + 255) * 3 * kF / T);
    EXPECT_NEAR(img->x, xEnd, std::fabs(xEnd - 700) + 1);
    EXPECT_NEAR(img->xScale, 1, 0.1);
    p1->smokeAlter({.xStart = 100, .yStart = 1000});
    // A particle takes its course when it starts, so smokeAlter shows only from its next respawn.
    EXPECT_NEAR(ps[k].xEnd, xEnd, 0);  // in flight: its course stands
    // Two frames to finish the rise and two more to respawn. At 50 units a second the new rise has
    // hardly begun, so 5 units of tolerance are plenty.
    eng.advance(4 * kF);
    // Respawned at the new source, small, with a full rise ahead at the plume's speed.
    EXPECT_NEAR(img->x, 100, 5);
    EXPECT_NEAR(img->y, 1000, 5);
    EXPECT_NEAR(img->xScale, 0.1, 0.01);
    // The longer rise from the new source takes 1255 / 100 x 2 = 25.1 s, since the speed was not
    // altered.
    EXPECT_NEAR(ps[k].time, (1000 + 255) / 100.0 * 2, 1e-6);
    // smokeAlter was given no xEnd, so the new end is still drawn around the old 900.
    EXPECT_GE(ps[k].xEnd, 800);
    EXPECT_LE(ps[k].xEnd, 1000);
    // Rotation and alpha are set once, when the plume is built; a respawn leaves them alone.
    EXPECT_FLOAT_EQ(img->rotation, rot);
    EXPECT_FLOAT_EQ(img->alpha, alpha);
}

TEST_F(ParticlesTest, WithoutXEndThePlumeRisesStraightUpAndSpreadsAroundTheSource) {
    auto g = engine::newGroup(page.get());
    auto o = pageSeven(g);
    o.xEnd.reset();
    o.xSpread = 50;
    p1->smoke(o);
    for (const auto& sp : *p1->smokeParticles()) {
        // With no xEnd the line is upright, so all seeds share the source's x, and only the ends
        // spread, 50 to each side of it.
        EXPECT_FLOAT_EQ(sp.obj.lock()->x, 700);
        EXPECT_GE(sp.xEnd, 650);
        EXPECT_LE(sp.xEnd, 750);
    }
}

TEST_F(ParticlesTest, AParticleSeededAtTheTopRespawnsAtOnce) {
    auto g = engine::newGroup(page.get());
    p1->smoke({.imgFile = "images/com/smoke.png",
               .imgW = 10,
               .imgH = 10,
               .group = g,
               .number = 40,
               .xStart = 500,
               .yStart = 3,
               .yEnd = 0,
               .speed = 1000});
    const auto& ps = *p1->smokeParticles();
    std::vector<size_t> atTop;
    for (size_t i = 0; i < ps.size(); ++i)
        if (ps[i].obj.lock()->y == 0) atTop.push_back(i);
    // Seeds stand on whole heights, here 0 to 3, so among forty some are expected at the top;
    // without one the loops below would check nothing.
    ASSERT_FALSE(atTop.empty());
    for (size_t i : atTop) EXPECT_DOUBLE_EQ(ps[i].time, 0);
    // Two frames, so that the rise of zero length can end and the respawn take effect.
    eng.step();
    eng.step();
    for (size_t i : atTop) {
        // A speed of 1000 makes the full rise of 3 units last 30 s, so the respawned particle has
        // barely moved when it is looked at.
        EXPECT_NEAR(ps[i].obj.lock()->y, 3, 0.01);
        EXPECT_NEAR(ps[i].time, 30, 1e-9);  // 3 / 100 x 1000 s
    }
}

TEST_F(ParticlesTest, SeededHighUpAParticleStartsLargerThanItsTopScale) {
    auto g = engine::newGroup(page.get());
    // yStart 1: the particles seed at y 0 or 1; at 0 the scale is 0.1 + |1 - 0 / yStart|.
    p1->smoke({.imgFile = "images/com/smoke.png",
               .imgW = 10,
               .imgH = 10,
               .group = g,
               .number = 40,
               .xStart = 500,
               .yStart = 1,
               .yEnd = 0});
    // Guards against a run in which no particle lands on 0 and the scale is never checked.
    bool sawTop = false;
    for (const auto& sp : *p1->smokeParticles()) {
        auto img = sp.obj.lock();
        if (img->y == 0) {
            sawTop = true;
            EXPECT_NEAR(img->xScale, 1.1, 1e-6);
        }
    }
    EXPECT_TRUE(sawTop);
}

TEST_F(ParticlesTest, PlumesWithoutAHeightOrWithASourceAtZeroStayFinite) {
    struct Case {
        float yStart, yEnd;
    };
    // Each case takes a divisor away: equal heights leave no rise to divide by when placing x, and
    // a source at 0 leaves nothing to divide y by for the scale. The last does both.
    for (Case c : {Case{500, 500}, Case{0, -300}, Case{0, 0}}) {
        auto g = engine::newGroup(page.get());
        p1->smoke({.imgFile = "images/com/smoke.png",
                   .imgW = 10,
                   .imgH = 10,
                   .group = g,
                   .number = 20,
                   .xStart = 400,
                   .yStart = c.yStart,
                   .xEnd = 600.f,
                   .yEnd = c.yEnd});
        // Enough frames to see moving particles too, not just the seeded values.
        for (int i = 0; i < 30; ++i) eng.step();
        for (auto& ch : g->children()) {
            EXPECT_TRUE(std::isfinite(ch->x)) << c.yStart << " " << c.yEnd;
            EXPECT_TRUE(std::isfinite(ch->y));
            EXPECT_TRUE(std::isfinite(ch->xScale));
            EXPECT_GE(ch->xScale, 0);
        }
        if (c.yStart == c.yEnd) {
            // Without a height there is no share of the way to go along, so the particles stay at
            // the source's x and do not drift to 600.
            for (auto& ch : g->children()) EXPECT_FLOAT_EQ(ch->x, 400);
        }
        // Ends this plume so that the next case steps only its own.
        book.gal->cancelAll();
    }
}

TEST_F(ParticlesTest, SmokeAlterReachesTheSecondOfTwoPlumesOnly) {
    auto g1 = engine::newGroup(page.get()), g2 = engine::newGroup(page.get());
    p1->smoke({.imgFile = "images/com/smoke.png",
               .imgW = 10,
               .imgH = 10,
               .group = g1,
               .number = 10,
               .xStart = 100,
               .yStart = 500,
               .yEnd = 400,
               .speed = 0.1f});
    p1->smoke({.imgFile = "images/com/smoke.png",
               .imgW = 10,
               .imgH = 10,
               .group = g2,
               .number = 10,
               .xStart = 1500,
               .yStart = 500,
               .yEnd = 400,
               .speed = 0.1f});
    // Raises the second plume's rise from 100 to 500 units; at 0.1 s for 100 units that is 500 ms
    // instead of 100.
    p1->smokeAlter({.xStart = 1800, .yStart = 900});
    // The seeded rises end within 100 ms; the second plume's particles then rise again
    // from the new source, each in 500 ms, the first plume's from its own, in 100 ms.
    eng.advance(700);
    for (auto& ch : g1->children()) {
        EXPECT_NEAR(ch->x, 100, 101);
        EXPECT_GE(ch->y, 400);
        EXPECT_LE(ch->y, 500);
    }
    for (auto& ch : g2->children()) {
        // A seed ends by 100 ms and its next rise by about 600, so at 700 ms each particle is 100
        // to 200 ms into another rise from 900, near 700 to 800. The first plume, still between
        // 400 and 500, cannot meet this bound.
        EXPECT_GT(ch->y, 600);
        EXPECT_LT(ch->y, 900);
        EXPECT_GT(ch->x, 1500);
    }
}

}  // namespace
