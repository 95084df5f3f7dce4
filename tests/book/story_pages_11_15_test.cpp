// Story pages 11 to 15, headless over the demo assets: each page builds, plays through all
// its parts to the next page with a tap on every armed object, and the behaviour that
// matters on each page holds.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "book/framework/page_text.h"
#include "book/framework/plist.h"
#include "book/framework/rigtrigger.h"
#include "book/pages/page_11.h"
#include "book/pages/page_12.h"
#include "book/pages/page_13.h"
#include "book/pages/page_14.h"
#include "book/pages/page_15.h"
#include "tests/support/book_fixture.h"
#include "tests/support/story_fixture.h"

namespace {

using book::test::BookFixture;
using book::test::FixtureOptions;

void addStoryPages(book::Book& b) {
    b.registry->add<book::Page11>("11");
    b.registry->add<book::Page12>("12");
    b.registry->add<book::Page13>("13");
    b.registry->add<book::Page14>("14");
    b.registry->add<book::Page15>("15");
}

// The fixture with the story pages, on the language page.
struct Story : book::test::StoryFixture {
    explicit Story(FixtureOptions o = {}, bool demo = true)
        : StoryFixture(book::test::withPages(addStoryPages, std::move(o), demo)) {}

    book::Plist& plist() { return *f.book().plist; }

    bool untilPart(int n, double maxMs = 30000) {
        return f.advanceUntil([&] { return f.gal().partCur == n; }, maxMs);
    }
    // Waits for the next armed object and taps it 300 ms later.
    bool tapNext(double maxMs = 30000) {
        const size_t from = armCount();
        if (!untilArmed(from, maxMs)) return false;
        const std::string name = f.trace("arm")[from]["name"];
        f.advance(300);
        return tapTarget(name);
    }
    // The times at which a clip started, from trace record `from` on.
    std::vector<double> clipStarts(const std::string& clip, double from = 0) {
        std::vector<double> out;
        for (auto& p : f.trace("play"))
            if (p["clip"] == clip && p["t"].get<double>() >= from) out.push_back(p["t"].get<double>());
        return out;
    }
    std::vector<std::string> clipsFrom(double from) {
        std::vector<std::string> out;
        for (auto& p : f.trace("play"))
            if (p["t"].get<double>() >= from) out.push_back(p["clip"]);
        return out;
    }
    // The gravity that makes `accelData` of the factory read `v` in the current orientation.
    void tiltTo(double v) {
        const bool left = f.gal().orientation && *f.gal().orientation == "landscapeLeft";
        f.tilt(0, left ? v : -v);
    }
    float layerFactor(int k) {
        auto& acc = *plist().accel;
        return acc.at(k).factor.value_or(-1);
    }
    std::shared_ptr<engine::Group> layerGroup(int k) { return plist().accel->at(k).group.lock(); }
    // The tilt layer that holds the group (its number), 0 when none.
    int layerOf(const std::shared_ptr<engine::Group>& g) {
        if (!g || !plist().accel) return 0;
        for (auto& [k, l] : *plist().accel)
            if (auto lg = l.group.lock(); lg && g->parent() == lg.get()) return k;
        return 0;
    }
};

bool inDisplay(const engine::ObjectPtr& o) { return o && !o->removed() && o->parent(); }

// ---------------------------------------------------------------------------
// Page 11

TEST(StoryPage11, PlaysThroughToPage12WithThreeTapsOnTheSky) {
    Story s;
    auto page = s.open<book::Page11>("11");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->part.size(), 5u);
    auto armed = s.playThrough("12");
    EXPECT_EQ(armed, (std::vector<std::string>{"sky", "sky", "sky"}));
    EXPECT_EQ(s.parts("11"), (std::vector<int>{1, 2, 3, 4, 5}));
    // Part 3 follows part 2 by the page's own timer; part 5 follows part 4 when "advance"
    // (3 s in the demo skeleton) completes.
    auto p2 = s.partAt("11", 2), p3 = s.partAt("11", 3), p4 = s.partAt("11", 4), p5 = s.partAt("11", 5);
    ASSERT_TRUE(p2 && p3 && p4 && p5);
    EXPECT_NEAR(*p3 - *p2, 2000, 40);
    EXPECT_NEAR(*p5 - *p4, 3000, 100);
    if (const auto out = s.outStartedAfter(*p5)) {
        EXPECT_EQ(out->second, "fadeBlack");
    }
}

TEST(StoryPage11, TheSmokeClearsRudoTurnsHisHeadAndTheMachineEngages) {
    Story s;
    auto page = s.open<book::Page11>("11");
    ASSERT_TRUE(page);
    auto& pl = s.plist();
    ASSERT_EQ(pl.layerCount(), 4);
    const float want[] = {0.125f, 0.1875f, 0.25f, 0.3125f};
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(s.layerFactor(k), want[k - 1], 1e-6) << k;
    auto head = page->groups.get("head");
    ASSERT_TRUE(head);
    EXPECT_NEAR(head->contentBounds().yMax, 1514, 0.5);  // the head's pivot at its bottom centre

    ASSERT_TRUE(s.tapNext());
    ASSERT_TRUE(s.untilPart(2, 2000));
    const double t2 = *s.partAt("11", 2);
    auto face1 = s.obj("face1"), face2 = s.obj("face2");
    ASSERT_TRUE(face1 && face2);
    const float pivotX = head->contentBounds().centerX();
    s.f.advanceUntil([&] { return s.f.now() >= t2 + 900; });
    EXPECT_FLOAT_EQ(face1->alpha, 1);
    EXPECT_FLOAT_EQ(head->rotation, 0);
    s.f.advanceUntil([&] { return s.f.now() >= t2 + 1100; });
    EXPECT_FLOAT_EQ(face1->alpha, 0);
    EXPECT_FLOAT_EQ(face2->alpha, 1);
    EXPECT_FLOAT_EQ(head->rotation, 2);
    // It turns about its bottom centre: that point stays where it was.
    const engine::Point pivot = head->localToContent({0, 0});
    EXPECT_NEAR(pivot.x, pivotX, 1);
    EXPECT_NEAR(pivot.y, 1514, 1);

    // Part 3 and the machine's "engage" start together, 2000 ms into part 2; "bounce" follows.
    ASSERT_TRUE(s.untilPart(3, 2000));
    std::optional<double> engage, bounce;
    ASSERT_TRUE(s.f.advanceUntil(
        [&] {
        for (auto& a : s.f.trace("anim")) {
            if (a["obj"] == "machine" && a["seq"] == "engage" && !engage) engage = a["t"].get<double>();
            if (a["obj"] == "machine" && a["seq"] == "bounce" && !bounce) bounce = a["t"].get<double>();
        }
        return bounce.has_value();
        },
        4000));
    ASSERT_TRUE(engage);
    EXPECT_NEAR(*engage - t2, 2000, 40);
    EXPECT_NEAR(*bounce - *engage, 1500, 40);
    for (auto& a : s.f.trace("anim"))
        if (a["seq"] == "bounce") {
            EXPECT_EQ(a["track"], 1);
        }
    // The smoke has cleared: doubled and transparent.
    for (const auto& cloud : page->groups.get("smoke")->children()) {
        EXPECT_NEAR(cloud->alpha, 0, 1e-4) << cloud->name;
        EXPECT_NEAR(cloud->xScale, 2, 1e-4) << cloud->name;
    }
}

TEST(StoryPage11, TheSecondSceneWaitsInvisibleInTheLayersAndTheClawAnswersItsEvents) {
    Story s;
    auto page = s.open<book::Page11>("11");
    ASSERT_TRUE(page);
    ASSERT_TRUE(s.tapNext());  // part 2, then part 3 by itself
    ASSERT_TRUE(s.untilPart(3, 4000));
    ASSERT_TRUE(s.tapNext());  // part 4
    ASSERT_TRUE(s.untilPart(4, 2000));
    s.f.frames(2);
    const double t4 = *s.partAt("11", 4);

    // Part 4: the second scene is built at alpha 0.01, in the running tilt layers.
    for (const char* g : {"bg2", "bg3", "bg4", "fg", "shrubs", "claw"}) {
        auto grp = page->groups.get(g);
        ASSERT_TRUE(grp) << g;
        EXPECT_FLOAT_EQ(grp->alpha, 0.01f) << g;
    }
    auto& pl = s.plist();
    ASSERT_EQ(pl.layerCount(), 6);
    EXPECT_EQ(s.layerOf(page->groups.get("shrubs")), 5);
    EXPECT_EQ(s.layerOf(page->groups.get("claw")), 6);
    EXPECT_FALSE(pl.accel->at(5).factor);  // they move with 0.25 / 5 and 0.25 / 6
    s.tiltTo(0.5);
    s.f.frames(3);
    const float shift = float(s.f.book().device->screenCenterX * 0.5);
    EXPECT_NEAR(s.layerGroup(5)->x, shift * 0.05f, 0.01);
    EXPECT_NEAR(s.layerGroup(6)->x, shift * 0.25f / 6, 0.01);
    EXPECT_NEAR(s.layerGroup(4)->x, shift * 0.3125f, 0.01);

    // Every event of "advance" plays "claw"; its completion plays part 5.
    ASSERT_TRUE(s.untilPart(5, 5000));
    const double t5 = *s.partAt("11", 5);
    EXPECT_EQ(s.clipStarts("claw", t4).size(), 2u);
    s.f.frames(2);
    for (const char* gone : {"machine", "ground", "bod", "face1", "hat", "bag", "bottom1", "main_tree"})
        EXPECT_FALSE(s.obj(gone)) << gone;
    ASSERT_TRUE(s.obj("sky"));             // the tap target stays
    EXPECT_TRUE(page->groups.get("bod"));  // the groups stay, empty
    EXPECT_EQ(page->groups.get("bod")->numChildren(), 0u);
    for (const char* g : {"bg2", "bg3", "bg4", "fg", "shrubs", "claw"})
        EXPECT_FLOAT_EQ(page->groups.get(g)->alpha, 1) << g;

    // The claw comes in: its three events, in order, then the loop.
    ASSERT_TRUE(s.f.advanceUntil(
        [&] {
        for (auto& a : s.f.trace("anim"))
            if (a["obj"] == "claw" && a["seq"] == "loop") return true;
        return false;
        },
        5000));
    const auto clips = s.clipsFrom(t5);
    auto at = [&](const std::string& c) { return std::find(clips.begin(), clips.end(), c) - clips.begin(); };
    ASSERT_NE(at("cOpen"), long(clips.size()));
    ASSERT_NE(at("skid"), long(clips.size()));
    ASSERT_NE(at("tree"), long(clips.size()));
    EXPECT_LT(at("cOpen"), at("skid"));
    EXPECT_LT(at("skid"), at("tree"));
    EXPECT_EQ(s.clipStarts("claw", t5).size(), 1u);
    EXPECT_EQ(page->clawEvents, 3);
    // The second event stopped the "machine" that part 4's music started.
    bool machineStopped = false;
    for (auto& st : s.f.trace("stop"))
        if (st["clip"] == "machine" && st["t"].get<double>() > t5 && st["natural"] == false) machineStopped = true;
    EXPECT_TRUE(machineStopped);
    // "tree" loops.
    for (auto& p : s.f.trace("play"))
        if (p["clip"] == "tree" && p["t"].get<double>() >= t5) {
            EXPECT_EQ(p["loops"], -1);
        }
    // A fourth event would do nothing.
    const size_t plays = s.f.trace("play").size();
    page->clawEvent(4);
    s.f.frames(3);
    EXPECT_EQ(s.f.trace("play").size(), plays);
}

// ---------------------------------------------------------------------------
// Page 12

TEST(StoryPage12, PlaysThroughToPage13WithOneTapOnTheSkyPicture) {
    Story s;
    auto page = s.open<book::Page12>("12");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->part.size(), 1u);
    auto sky = s.obj("sky");
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->kind, engine::ObjectKind::Image);
    auto armed = s.playThrough("13");
    EXPECT_EQ(armed, (std::vector<std::string>{"sky"}));
    EXPECT_EQ(s.parts("12"), (std::vector<int>{1}));
}

TEST(StoryPage12, OnlyTheTreeLayerMovesAndTheLeavesFall) {
    Story s;
    auto page = s.open<book::Page12>("12");
    ASSERT_TRUE(page);
    auto& pl = s.plist();
    ASSERT_EQ(pl.layerCount(), 3);
    EXPECT_FLOAT_EQ(s.layerFactor(1), 0);
    EXPECT_FLOAT_EQ(s.layerFactor(2), 0);
    EXPECT_FLOAT_EQ(s.layerFactor(3), 0.3f);
    s.tiltTo(0.4);
    s.f.frames(3);
    EXPECT_FLOAT_EQ(s.layerGroup(1)->x, 0);
    EXPECT_FLOAT_EQ(s.layerGroup(2)->x, 0);
    EXPECT_NEAR(s.layerGroup(3)->x, s.f.book().device->screenCenterX * 0.4 * 0.3, 0.01);

    auto leaves = s.obj("leaves");
    ASSERT_TRUE(leaves);
    auto holder = std::dynamic_pointer_cast<engine::Group>(leaves);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->numChildren(), 30u);
    EXPECT_EQ(leaves->parent(), page->groups.get("leaves").get());
}

// The tilt watch compares each reading with the one before it.
TEST(StoryPage12, RudoTurnsOnChangesBetweenReadingsNotOnWhereTheTiltIs) {
    struct Case {
        const char* what;
        std::vector<double> readings;  // each held for a few frames
        float rotation;                // rudo's rotation at the end
    };
    const Case cases[] = {
        {"a fall of more than the threshold leans him over", {0.1, 0.09}, 15},
        {"a rise of exactly the threshold turns him upright", {0.1, 0.09, 0.095}, 0},
        {"a fall of exactly the threshold does nothing", {0.1, 0.095}, 0},
        {"a slow tilt never turns him, however far it goes", {0.1, 0.096, 0.092, 0.088, 0.084, 0.08, 0.076, 0.072}, 0},
        {"back and forth: the last turn started wins", {0.1, 0.08, 0.1, 0.08}, 15},
        {"the first reading is only the reference", {-0.5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Story s;
        auto page = s.open<book::Page12>("12");
        ASSERT_TRUE(page);
        auto rudo = s.obj("rudo");
        ASSERT_TRUE(rudo);
        EXPECT_FLOAT_EQ(rudo->rotation, 0);
        const float feetY = rudo->contentBounds().yMax;
        for (double v : c.readings) {
            s.tiltTo(v);
            s.f.frames(3);
        }
        s.f.advance(700);
        EXPECT_NEAR(rudo->rotation, c.rotation, 1e-3);
        // About his feet: the anchor point stays at the bottom of the picture.
        EXPECT_FLOAT_EQ(rudo->anchorY, 1);
        if (c.rotation == 0) {
            EXPECT_NEAR(rudo->contentBounds().yMax, feetY, 0.5);
        }
    }
}

TEST(StoryPage12, LeavingThePageRemovesTheTiltWatch) {
    Story s;
    auto page = s.open<book::Page12>("12");
    ASSERT_TRUE(page);
    ASSERT_NE(page->tiltListener, 0);
    const size_t during = s.f.eng().events.accelListenerCount();
    EXPECT_GE(during, 2u);  // the factory's and the page's
    s.tiltTo(0.1);
    s.f.frames(2);
    std::weak_ptr<book::Page12> weak = page;
    page.reset();
    s.f.gal().changePage(book::PageId("13"));
    ASSERT_TRUE(s.f.untilPage("13"));
    EXPECT_TRUE(weak.expired());
    // Page 13 has the factory's listener only; tilting there reaches nothing of page 12.
    EXPECT_EQ(s.f.eng().events.accelListenerCount(), during - 1);
    s.tiltTo(0.3);
    s.f.frames(3);
    s.tiltTo(0.1);
    s.f.frames(3);
}

// ---------------------------------------------------------------------------
// Page 13

TEST(StoryPage13, PlaysThroughToPage14WithTwoTapsOnTheSky) {
    Story s;
    auto page = s.open<book::Page13>("13");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->part.size(), 5u);
    auto armed = s.playThrough("14");
    EXPECT_EQ(armed, (std::vector<std::string>{"sky", "sky"}));
    EXPECT_EQ(s.parts("13"), (std::vector<int>{1, 2, 3, 4, 5}));
    // Part 5 turns the page 1000 ms after it starts, through "camBlack".
    auto p5 = s.partAt("13", 5);
    ASSERT_TRUE(p5);
    const auto out = s.outStartedAfter(*p5);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->second, "camBlack");
    EXPECT_NEAR(out->first - *p5, 1000, 40);
}

TEST(StoryPage13, TheFallDrawsTheSecondSceneAndTheTapReachesTheBlackSkyBelowTheGrey) {
    Story s;
    auto page = s.open<book::Page13>("13");
    ASSERT_TRUE(page);
    auto black = s.obj("sky");
    ASSERT_TRUE(black);
    // Part 1 runs on into part 2, which arms the sky at once.
    ASSERT_TRUE(s.untilPart(2, 20000));
    ASSERT_TRUE(s.tapNext(2000));
    ASSERT_TRUE(s.untilPart(3, 2000));
    const double t3 = *s.partAt("13", 3);
    EXPECT_FLOAT_EQ(page->groups.get("fall")->alpha, 1);

    // Each event of the fall: "swoosh" at once, "wings" 500 ms later.
    ASSERT_TRUE(s.untilPart(4, 10000));
    const auto swoosh = s.clipStarts("swoosh", t3), wings = s.clipStarts("wings", t3);
    ASSERT_EQ(swoosh.size(), 2u);
    ASSERT_GE(wings.size(), 1u);
    EXPECT_NEAR(wings[0] - swoosh[0], 500, 40);
    s.f.advance(600);
    ASSERT_EQ(s.clipStarts("wings", t3).size(), 2u);

    // The second scene was drawn and the leaves removed before part 4 started.
    auto grey = s.obj("sky");
    ASSERT_TRUE(grey);
    EXPECT_NE(grey.get(), black.get());
    EXPECT_TRUE(inDisplay(black));
    EXPECT_EQ(grey->parent(), black->parent());
    EXPECT_GT(grey->parent()->indexOf(grey.get()), grey->parent()->indexOf(black.get()));
    EXPECT_TRUE(s.obj("vorla"));
    EXPECT_FALSE(page->groups.get("leaves"));  // the shower went with its group
    EXPECT_FALSE(s.obj("leaves"));

    // Part 4 arms the black sky, drawn lowest; a tap on the middle of the screen reaches it.
    const size_t from = s.armCount();
    ASSERT_TRUE(s.untilArmed(from));
    auto target = book::PageText::findTarget(*s.f.pageCycle().pageGroup(), "sky");
    EXPECT_EQ(target.get(), black.get());
    s.f.advance(300);
    const auto& d = *s.f.book().device;
    s.f.tapAt(float(d.screenCenterX), float(d.screenCenterY));
    ASSERT_TRUE(s.untilPart(5, 1000));
}

TEST(StoryPage13, StillLayersKeepTheMountainAndTheRingsTurn) {
    Story s;
    auto page = s.open<book::Page13>("13");
    ASSERT_TRUE(page);
    ASSERT_EQ(s.plist().layerCount(), 2);
    ASSERT_TRUE(s.untilPart(2, 20000));
    ASSERT_TRUE(s.tapNext(2000));
    ASSERT_TRUE(s.untilPart(4, 10000));
    s.f.frames(2);
    const double t4 = *s.partAt("13", 4);
    auto& pl = s.plist();
    ASSERT_EQ(pl.layerCount(), 4);
    EXPECT_EQ(s.layerOf(page->groups.get("mountain")), 1);
    EXPECT_EQ(s.layerOf(page->groups.get("bg2")), 2);
    EXPECT_EQ(s.layerOf(page->groups.get("bg1")), 3);
    EXPECT_EQ(s.layerOf(page->groups.get("vorla")), 4);
    s.tiltTo(0.5);
    s.f.frames(3);
    const float shift = float(s.f.book().device->screenCenterX * 0.5);
    EXPECT_FLOAT_EQ(s.layerGroup(1)->x, 0);
    EXPECT_FLOAT_EQ(s.layerGroup(2)->x, 0);
    EXPECT_NEAR(s.layerGroup(3)->x, shift * 0.2f, 0.01);
    EXPECT_NEAR(s.layerGroup(4)->x, shift * 0.15f, 0.01);

    // The clouds: 400 left of the centre, stretched.
    auto clouds = page->groups.get("clouds");
    ASSERT_TRUE(clouds);
    EXPECT_NEAR(clouds->xScale, 1.8 * s.f.book().device->scale, 1e-5);
    EXPECT_NEAR(clouds->x, s.f.book().device->screenCenterX - 400, 0.01);
    // The rings turn, each with its shadow, 20000 ms a turn for the first and 15000 ms
    // more for each next.
    s.f.advanceUntil([&] { return s.f.now() >= t4 + 2000; });
    const double elapsed = s.f.now() - t4;
    double turn = 20000;
    for (const auto& ring : book::kCloudRings) {
        for (const std::string& name : {std::string(ring.name), "shad_" + std::string(ring.name)}) {
            auto o = s.obj(name);
            ASSERT_TRUE(o) << name;
            const double want = -360.0 * ring.direction * elapsed / turn;
            EXPECT_NEAR(o->rotation, want, std::fabs(want) * 0.05 + 0.5) << name;
        }
        turn += 15000;
    }
    // vorla is in and shows.
    EXPECT_FLOAT_EQ(page->groups.get("vorla")->alpha, 1);
}

// ---------------------------------------------------------------------------
// Page 14

TEST(StoryPage14, PlaysThroughToPage15AndTurnsWhenVorlaHasFlownOff) {
    Story s;
    auto page = s.open<book::Page14>("14");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->part.size(), 3u);
    auto armed = s.playThrough("15");
    EXPECT_EQ(armed, (std::vector<std::string>{"sky", "sky"}));
    EXPECT_EQ(s.parts("14"), (std::vector<int>{1, 2, 3}));
    auto p3 = s.partAt("14", 3);
    ASSERT_TRUE(p3);
    const auto out = s.outStartedAfter(*p3);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->second, "fadeBlack");
    EXPECT_NEAR(out->first - *p3, 1000, 60);
}

TEST(StoryPage14, TheSecondSceneHasLayersOfItsOwnAndTheMachineGrowsWithTheTilt) {
    Story s;
    auto page = s.open<book::Page14>("14");
    ASSERT_TRUE(page);
    ASSERT_EQ(s.plist().layerCount(), 3);
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(s.layerFactor(k), 0.1f * float(k + 1), 1e-6) << k;
    auto machine1 = page->groups.get("machine1");
    ASSERT_TRUE(machine1);
    EXPECT_FLOAT_EQ(machine1->xScale, 1.02f);

    ASSERT_TRUE(s.tapNext());
    ASSERT_TRUE(s.untilPart(2, 2000));
    s.f.frames(2);
    auto& pl = s.plist();
    ASSERT_EQ(pl.layerCount(), 5);
    const float factors[] = {0.1f, 0.2f, 0.22f, 0.5f, 0.6f};
    for (int k = 1; k <= 5; ++k) EXPECT_NEAR(s.layerFactor(k), factors[k - 1], 1e-6) << k;
    EXPECT_EQ(pl.accel->at(1).direction, -1);
    EXPECT_EQ(s.layerOf(page->groups.get("ground2")), 1);
    for (const char* gone : {"ground1", "bg_r", "mid1_l", "fg", "grevok", "exhaust_r"})
        EXPECT_FALSE(s.obj(gone)) << gone;
    ASSERT_TRUE(s.obj("sky"));

    // The machine's size follows every reading at once.
    auto machine = s.obj("machine");
    ASSERT_TRUE(machine);
    ASSERT_TRUE(book::rigOf(machine));
    struct Reading {
        double tilt;
        float scale;
    };
    for (const Reading r : {Reading{0, 1}, Reading{1, 1.3f}, Reading{-1, 0.7f}, Reading{0.5, 1.15f}}) {
        s.tiltTo(r.tilt);
        s.f.frames(1);
        EXPECT_NEAR(machine->xScale, r.scale, 1e-5) << r.tilt;
        EXPECT_NEAR(machine->yScale, r.scale, 1e-5) << r.tilt;
    }
    // vorla drops in from 600 above, fading in.
    auto vorla = s.obj("vorla");
    ASSERT_TRUE(vorla);
    const auto* po = book::pageObject(vorla);
    ASSERT_TRUE(po && po->yOrig);
    s.f.advance(800);
    EXPECT_NEAR(vorla->y, *po->yOrig, 0.01);
    EXPECT_NEAR(vorla->alpha, 1, 1e-4);
    EXPECT_NEAR(vorla->xScale, 0.7f, 1e-5);

    // Part 3: up 800 and gone.
    ASSERT_TRUE(s.tapNext());
    ASSERT_TRUE(s.untilPart(3, 2000));
    s.f.advance(900);
    EXPECT_LT(vorla->y, *po->yOrig - 400);

    // Leaving the page removes the scale listener with the page.
    ASSERT_TRUE(s.f.untilPage("15", 10000));
    EXPECT_EQ(page->scaleListener, 0);
}

TEST(StoryPage14, VorlaDropsInFromSixHundredAbove) {
    Story s;
    auto page = s.open<book::Page14>("14");
    ASSERT_TRUE(page);
    ASSERT_TRUE(s.tapNext());
    ASSERT_TRUE(s.untilPart(2, 2000));
    auto vorla = s.obj("vorla");
    ASSERT_TRUE(vorla);
    const float rest = *book::pageObject(vorla)->yOrig;
    float highest = rest;
    for (int i = 0; i < 10; ++i) {
        highest = std::min(highest, vorla->y);
        s.f.frames(1);
    }
    EXPECT_NEAR(highest, rest - 600, 60);
}

// ---------------------------------------------------------------------------
// Page 15

TEST(StoryPage15, PlaysThroughToPage16WithThreeTapsOnTheSky) {
    Story s;
    auto page = s.open<book::Page15>("15");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->part.size(), 5u);
    auto armed = s.playThrough("16");
    EXPECT_EQ(armed, (std::vector<std::string>{"sky", "sky", "sky"}));
    EXPECT_EQ(s.parts("15"), (std::vector<int>{1, 2, 3, 4, 5}));
    auto p3 = s.partAt("15", 3), p4 = s.partAt("15", 4), p5 = s.partAt("15", 5);
    ASSERT_TRUE(p3 && p4 && p5);
    EXPECT_NEAR(*p4 - *p3, 1750, 60);
    // Part 5 waits for the clip "rudo2".
    auto rudo2 = s.clipStarts("rudo2", *p4);
    ASSERT_EQ(rudo2.size(), 1u);
    EXPECT_GT(*p5, rudo2[0]);
    if (const auto out = s.outStartedAfter(*p5)) {
        EXPECT_EQ(out->second, "dissolve");
    }
}

TEST(StoryPage15, TheCurtainStepsRunOnceAndTheSceneChangesBehindIt) {
    Story s;
    auto page = s.open<book::Page15>("15");
    ASSERT_TRUE(page);
    ASSERT_EQ(s.plist().layerCount(), 5);
    const float factors[] = {0.08f, 0, 0.16f, 0.2f, 0};
    for (int k = 1; k <= 5; ++k) EXPECT_NEAR(s.layerFactor(k), factors[k - 1], 1e-6) << k;
    EXPECT_EQ(s.plist().accel->at(1).direction, -1);
    // vorla's loop: every event a wing sound, "wings3" or "wings4".
    const double t1 = *s.partAt("15", 1);
    s.f.advance(1500);
    EXPECT_GE(s.clipStarts("wings3", t1).size() + s.clipStarts("wings4", t1).size(), 1u);
    ASSERT_TRUE(s.tapNext());
    ASSERT_TRUE(s.untilPart(2, 2000));
    ASSERT_TRUE(s.tapNext());
    ASSERT_TRUE(s.untilPart(3, 2000));
    const double t3 = *s.partAt("15", 3);
    auto rudo3 = s.obj("rudo3"), cam = s.obj("cam"), curtain = s.obj("curtain"), sky = s.obj("sky");
    ASSERT_TRUE(rudo3 && cam && curtain && sky);
    const float H = float(s.f.book().device->screenHeight);

    // 500: cross-faded; the drops begin.
    s.f.advanceUntil([&] { return s.f.now() >= t3 + 520; });
    EXPECT_NEAR(rudo3->alpha, 1, 1e-4);
    EXPECT_NEAR(cam->alpha, 1, 1e-4);
    // 1000: "head2" on vorla's track 1; rudo has dropped out and is gone.
    s.f.advanceUntil([&] { return s.f.now() >= t3 + 1050; });
    bool head2 = false;
    for (auto& a : s.f.trace("anim"))
        if (a["obj"] == "vorla" && a["seq"] == "head2" && a["track"] == 1) head2 = true;
    EXPECT_TRUE(head2);
    EXPECT_TRUE(rudo3->removed());
    EXPECT_LT(cam->y, H + 200);
    // 1250: the camera has gone below; the curtain closes.
    s.f.advanceUntil([&] { return s.f.now() >= t3 + 1270; });
    EXPECT_NEAR(cam->y, H + 200, 0.01);
    EXPECT_FALSE(s.f.book().plist->registry().hasEntry("rudo3"));
    EXPECT_LT(curtain->alpha, 0.2f);
    // 1750: closed; the change of scene and part 4, once.
    ASSERT_TRUE(s.untilPart(4, 1000));
    EXPECT_NEAR(s.f.now() - t3, 1750, 60);
    EXPECT_NEAR(curtain->alpha, 1, 1e-4);
    s.f.advance(500);
    EXPECT_EQ(s.parts("15"), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(s.f.diagSeen("ALREADY IN USE"));
    EXPECT_EQ(page->groups.get("lidTop")->numChildren(), 2u);
    EXPECT_TRUE(page->steps.crossFaded && page->steps.cameraGone && page->steps.curtainClosed);
    for (const char* gone : {"vorla", "rudo1", "rudo2", "cam", "fg_tree", "mountain", "sky_r"})
        EXPECT_FALSE(s.obj(gone)) << gone;
    EXPECT_TRUE(inDisplay(curtain));
    EXPECT_TRUE(inDisplay(sky));
    EXPECT_TRUE(s.obj("sky2"));
    EXPECT_EQ(s.clipStarts("rudo2", t3).size(), 1u);
    // A late report of any step changes nothing: no second drop, curtain, scene or part.
    const size_t tweens = s.f.eng().tweens.activeCount();
    page->crossFaded();
    page->cameraGone();
    page->curtainClosed();
    EXPECT_EQ(s.f.eng().tweens.activeCount(), tweens);
    s.f.advance(200);
    EXPECT_EQ(s.parts("15"), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(s.f.diagSeen("ALREADY IN USE"));

    // The blink pairs blink from the build of "part2" on.
    EXPECT_EQ(s.plist().blinkList, (std::vector<std::string>{"mirel", "tesk"}));
    // The sky of "part2" lies behind every layer, so behind the sky of "part1".
    auto pg = s.f.pageCycle().pageGroup();
    auto skyGroup = page->groups.get("sky");
    ASSERT_TRUE(skyGroup);
    EXPECT_EQ(skyGroup->parent(), pg.get());
    EXPECT_LT(pg->indexOf(skyGroup.get()), pg->indexOf(s.layerGroup(1).get()));

    // In the second scene the tilt moves bg2 (0.08, reversed) and mirel and tesk (0.16);
    // bg1 and the eyelids stay.
    s.tiltTo(0.5);
    s.f.frames(3);
    const float shift = float(s.f.book().device->screenCenterX * 0.5);
    EXPECT_EQ(s.layerOf(page->groups.get("bg2")), 1);
    EXPECT_NEAR(s.layerGroup(1)->x, -shift * 0.08f, 0.01);
    EXPECT_EQ(s.layerOf(page->groups.get("mirel")), 3);
    EXPECT_EQ(s.layerOf(page->groups.get("tesk")), 3);
    EXPECT_NEAR(s.layerGroup(3)->x, shift * 0.16f, 0.01);
    EXPECT_EQ(s.layerOf(page->groups.get("bg1")), 2);
    EXPECT_FLOAT_EQ(s.layerGroup(2)->x, 0);
    EXPECT_EQ(s.layerOf(page->groups.get("lidTop")), 5);
    EXPECT_FLOAT_EQ(s.layerGroup(5)->x, 0);
}

TEST(StoryPage15, TheEyesOpenFromShutToWhereTheLidsWereBuilt) {
    Story s;
    auto page = s.open<book::Page15>("15");
    ASSERT_TRUE(page);
    ASSERT_TRUE(s.tapNext());
    ASSERT_TRUE(s.untilPart(2, 2000));
    ASSERT_TRUE(s.tapNext());
    ASSERT_TRUE(s.untilPart(4, 5000));
    s.f.frames(1);
    auto top = page->groups.get("lidTop"), low = page->groups.get("lidLow");
    ASSERT_TRUE(top && low);
    const float topBuilt = top->y, lowBuilt = low->y;
    const float H = float(s.f.book().device->screenHeight);
    // The lids frame the view: the black bands lie off the screen.
    EXPECT_NEAR(s.obj("lidTop")->contentBounds().yMax, 10, 0.5);
    EXPECT_NEAR(s.obj("lidLow")->contentBounds().yMin, H - 10, 0.5);
    ASSERT_TRUE(s.untilPart(5, 20000));
    s.f.frames(1);
    EXPECT_NEAR(top->y, 200, 60);
    EXPECT_NEAR(low->y, H - 200, 60);
    // Shut: the lids overlap.
    EXPECT_GT(s.obj("lid1")->contentBounds().yMax, s.obj("lid2")->contentBounds().yMin);
    s.f.advance(3100);
    EXPECT_NEAR(top->y, topBuilt, 0.01);
    EXPECT_NEAR(low->y, lowBuilt, 0.01);
    EXPECT_NEAR(s.obj("curtain")->alpha, 0, 1e-4);
}

TEST(StoryPage15, WithNarrationOffTheBlackScreenStillWaitsForTheClip) {
    // A long clip "rudo2" in the generated assets; narration off.
    FixtureOptions o;
    o.durations["audio/rudo_2.m4a"] = 6000;
    Story s(o, false);
    s.f.gal().isVoOn = false;
    auto page = s.open<book::Page15>("15");
    ASSERT_TRUE(page);
    ASSERT_TRUE(s.tapNext());
    ASSERT_TRUE(s.tapNext());
    ASSERT_TRUE(s.untilPart(4, 5000));
    const double t4 = *s.partAt("15", 4);
    ASSERT_TRUE(s.untilPart(5, 10000));
    EXPECT_GE(*s.partAt("15", 5) - t4, 6000);
    EXPECT_TRUE(s.f.gal().isVoOn == false);
    auto armed = s.playThrough("16");
    EXPECT_EQ(armed, (std::vector<std::string>{"sky"}));
}

// ---------------------------------------------------------------------------
// Without their pictures and skeletons (the generated sound-only assets) every page still
// plays through: a skeleton that cannot be read completes its sequences at once.

TEST(StoryPages11To15, WithoutPicturesOrSkeletonsEveryPageStillTurns) {
    Story s({}, false);
    s.f.gal().changePage(book::PageId("11"));
    ASSERT_TRUE(s.f.untilPage("11"));
    for (const char* next : {"12", "13", "14", "15", "16"}) {
        SCOPED_TRACE(next);
        s.playThrough(next);
    }
    EXPECT_EQ(s.parts("15"), (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
