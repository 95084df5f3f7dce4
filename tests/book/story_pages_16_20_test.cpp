// Story pages 16 to 20, headless over the demo assets: each page builds, plays through all
// its parts to the next page with a tap on every armed object (page 18 by its drag game,
// page 20 by its end menu), and the behaviour that matters on each page holds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "book/framework/gui_nav.h"
#include "book/framework/page_text.h"
#include "book/framework/plist.h"
#include "book/framework/rigtrigger.h"
#include "book/pages/page_16.h"
#include "book/pages/page_17.h"
#include "book/pages/page_18.h"
#include "book/pages/page_19.h"
#include "book/pages/page_20.h"
#include "tests/support/book_fixture.h"
#include "tests/support/story_fixture.h"

namespace {

using book::test::BookFixture;
using book::test::FixtureOptions;

// The string ids are the keys the tests use later, in open(), changePage() and untilPage().
// Registering makes no claim on a page being built: page 20's last tests count how often its
// module was made.
void addStoryPages(book::Book& b) {
    b.registry->add<book::Page16>("16");
    b.registry->add<book::Page17>("17");
    b.registry->add<book::Page18>("18");
    b.registry->add<book::Page19>("19");
    b.registry->add<book::Page20>("20");
}

// The fixture with pages 16 to 20, on the language page.
struct Story : book::test::StoryFixture {
    explicit Story(FixtureOptions o = {}) : StoryFixture(book::test::withPages(addStoryPages, std::move(o))) {}

    // The point is taken from the bounds at the moment of the call, so a moving object is tapped
    // where it is now. A null object fails here, but the assertion only leaves this helper; the
    // calling test goes on.
    void tapCentre(const engine::ObjectPtr& o) {
        ASSERT_TRUE(o);
        auto b = o->contentBounds();
        f.tapAt(b.centerX(), b.centerY());
    }
    bool untilPart(int n, double maxMs = 60000) {
        return f.advanceUntil([&] { return f.gal().partCur >= n; }, maxMs);
    }
    // Plays until the page is in part n, tapping every armed object.
    void playToPart(int n, double maxMs = 120000) {
        // Arm records written before the call count as seen and are not tapped, so call this while
        // the next object is still to be armed. Otherwise the loop waits for a tap that it will
        // not make.
        size_t seen = f.trace("arm").size();
        const double end = f.now() + maxMs;
        while (f.now() < end && f.gal().partCur < n) {
            auto all = f.trace("arm");
            if (all.size() > seen) {
                const std::string name = all[seen]["name"];
                // Jumps past every record present, not just the one being handled. With seen at 2
                // and four records, all[2] is tapped and all[3] is passed over.
                seen = all.size();
                f.advance(300);
                EXPECT_TRUE(tapTarget(name)) << "no target " << name;
                continue;
            }
            // One frame at a time, so that a new part or a newly armed object is noticed within a
            // frame of its happening.
            f.frames(1);
        }
        // Running out of time is reported here without ending the test, since this helper cannot
        // return from its caller.
        EXPECT_GE(f.gal().partCur, n);
        // Gives work that a part puts off by a very short timer the chance to run. The clock is
        // therefore a little past the start of the part, which is why the tests measure from
        // partAt() and not from now().
        f.frames(2);
    }
    std::optional<double> pageShownAt(const std::string& id, double after = 0) {
        for (auto& e : f.trace("page"))
            if (e["id"] == id && e["t"].get<double>() >= after) return e["t"].get<double>();
        return std::nullopt;
    }
    // Returns the sequences of the whole run in trace order, not just those since the last look. A
    // later check has to list the earlier ones too, as page 17 does with "loop" and then "loop",
    // "stop".
    std::vector<std::string> animSeqs(const std::string& objName) {
        std::vector<std::string> out;
        for (auto& a : f.trace("anim"))
            if (a["obj"] == objName) out.push_back(a["seq"]);
        return out;
    }
    // A drag: began at `from`, two moves, ended at `to`.
    void drag(engine::Point from, engine::Point to, int id = 0) {
        // Each phase gets a frame of its own, so the object sees a real movement and not a jump.
        // From (100, 200) to (300, 600) the first move goes to (200, 400). What is dragged is
        // decided by position alone, and a different id makes it a different touch.
        f.eng().queueTouch(engine::TouchPhase::Began, from.x, from.y, id);
        f.frames(1);
        f.eng().queueTouch(engine::TouchPhase::Moved, (from.x + to.x) / 2, (from.y + to.y) / 2, id);
        f.frames(1);
        f.eng().queueTouch(engine::TouchPhase::Moved, to.x, to.y, id);
        f.frames(1);
        f.eng().queueTouch(engine::TouchPhase::Ended, to.x, to.y, id);
        f.frames(1);
    }
};

// Whether the page map's button takes touches (a field of the stand-in, a query of the map).
template <class Nav>
bool navListening(const Nav& n) {
    // The choice is made while compiling: if n.listening() is a valid call it is used, else the
    // field is read. It has to stay a template, because only there is the branch not taken left
    // uncompiled for the given type.
    if constexpr (requires { n.listening(); }) return n.listening();
    else return n.listening;
}

// Works from the bounds on the screen, not from x and y, which depend on the anchor and on the
// parent group. That lets a piece and its spot be compared even when they lie in different groups.
// The object must not be null.
engine::Point centreOf(const engine::ObjectPtr& o) {
    auto b = o->contentBounds();
    return {b.centerX(), b.centerY()};
}

// ---------------------------------------------------------------------------
// Page 16

TEST(StoryPage16, PlaysThroughToPage17AndTurnsWhenTheGreyBackHasFilledIn) {
    Story s;
    auto page = s.open<book::Page16>("16");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->part.size(), 4u);
    const auto armed = s.playThrough("17");
    EXPECT_EQ(armed, (std::vector<std::string>{"sky", "sky"}));  // part 3 runs on into part 4
    EXPECT_EQ(s.parts("16"), (std::vector<int>{1, 2, 3, 4}));
    // Part 4 turns the page 1000 ms after it starts, with this page's out kind: a cut.
    auto p4 = s.partAt("16", 4);
    ASSERT_TRUE(p4);
    auto out = s.outAfter(*p4);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->second, "tranOff");
    // At about 17 ms a frame, 40 ms allows a little over two frames of rounding in timers and
    // trace times.
    EXPECT_NEAR(out->first - *p4, 1000, 40);
    // "machine" stops and "crash" plays with part 4.
    size_t crashes = 0;
    for (auto& p : s.f.trace("play"))
        if (p["clip"] == "crash" && p["t"].get<double>() >= *p4) ++crashes;
    EXPECT_EQ(crashes, 1u);
}

// The names of the shadows begin with the names of the poses, "rudo1" and "rudo2", yet they must
// keep their own alpha: the first stays at 0.3 although its figure has gone to 0, and the second
// stays at 0.
TEST(StoryPage16, PoseChangeLeavesTheShadowsAlone) {
    Story s;
    auto page = s.open<book::Page16>("16");
    ASSERT_TRUE(page);
    s.playToPart(2);
    s.f.advance(600);
    for (const std::string n : {"rudo", "tesk", "mirel", "teskArm"}) {
        EXPECT_FLOAT_EQ(s.obj(n + "1")->alpha, 0) << n;
        EXPECT_FLOAT_EQ(s.obj(n + "2")->alpha, 1) << n;
    }
    EXPECT_FLOAT_EQ(s.obj("rudo1_shadow")->alpha, 0.3f);
    EXPECT_FLOAT_EQ(s.obj("rudo2_shadow")->alpha, 0);
}

TEST(StoryPage16, SixLayersAndTheDustCloudKeepsStill) {
    Story s;
    auto page = s.open<book::Page16>("16");
    ASSERT_TRUE(page);
    auto& pl = *s.f.book().plist;
    ASSERT_TRUE(pl.accel);
    ASSERT_EQ(pl.layerCount(), 6);
    // Layers count from 1 and this array from 0, hence want[i - 1]. The first five factors rise
    // evenly as 0.2 x (i + 1) / 6: layer 1 gives 0.4 / 6 = 0.0667 and layer 5 gives 0.2. They are
    // written to four places, so the comparison allows 0.001.
    const float want[] = {0.0667f, 0.1f, 0.1333f, 0.1667f, 0.2f, 0};
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(*(*pl.accel)[i].factor, want[i - 1], 1e-3) << "layer " << i;
    EXPECT_EQ((*pl.accel)[1].direction, -1);
    // The dust starts hidden at the factory's minimum alpha.
    EXPECT_FLOAT_EQ(page->groups.get("dust")->alpha, 0.01f);
    // The sign that a raw tilt ends up with depends on the orientation. The checks below do not
    // need it: a factor of 0 keeps layer 6 at 0 either way, and layer 5 only has to have moved.
    s.f.tilt(0, 0.5);
    s.f.advance(100);
    auto dustLayer = (*pl.accel)[6].group.lock();
    ASSERT_TRUE(dustLayer);
    EXPECT_FLOAT_EQ(dustLayer->x, 0);
    EXPECT_NE((*pl.accel)[5].group.lock()->x, 0);
}

TEST(StoryPage16, CloudPiecesGrowInOneAfterAnotherAndThePageTurnsBeforeTheLastHasFinished) {
    Story s;
    auto page = s.open<book::Page16>("16");
    ASSERT_TRUE(page);
    s.playToPart(4);
    // All times below count from the recorded start of part 4, so the extra frames that
    // playToPart() runs do not shift them.
    const double p4 = *s.partAt("16", 4);
    EXPECT_FLOAT_EQ(page->groups.get("dust")->alpha, 1);
    // Before its delay a piece waits at scale 0.8, transparent; "top1" starts first.
    auto last = s.obj("bottom2");
    ASSERT_TRUE(last);
    EXPECT_FLOAT_EQ(last->xScale, 0.8f);
    EXPECT_FLOAT_EQ(last->alpha, 0);
    // By the timing of 50 ms between pieces and 500 ms for each, "top1" runs from 10 to 510 and is
    // done at 600, while "bottom2" began at 560 and is barely under way.
    s.advanceTo(p4 + 600);
    EXPECT_FLOAT_EQ(s.obj("top1")->alpha, 1);
    EXPECT_GT(s.obj("top5")->alpha, 0);
    EXPECT_LT(last->alpha, 1);
    // At 1000 the page turns while "bottom2" (10 + 11 x 50 = 560 .. 1060) is still growing.
    s.advanceTo(p4 + 990);
    EXPECT_LT(last->alpha, 1);
    // Only about 10 ms remain before the turn starts, so 500 ms leaves room for the change itself
    // and would still catch a page that waited much longer.
    EXPECT_TRUE(s.f.untilPage("17", 500));
}

TEST(StoryPage16, Page17OpensOnExactlyTheSameCloud) {
    Story s;
    auto page = s.open<book::Page16>("16");
    ASSERT_TRUE(page);
    // Bounds are stored by value while page 16 is showing, because the same names find the objects
    // of page 17 after the turn. Bounds take in position, scale and anchor together, so any
    // difference that would make the cloud jump between the pages shows up.
    std::map<std::string, engine::Bounds> on16;
    for (const char* n : book::Page17::pieceOrder()) on16[n] = s.obj(n)->contentBounds();
    on16["cloudBack"] = s.obj("cloudBack")->contentBounds();
    s.playThrough("17");
    for (auto& [name, b] : on16) {
        auto o = s.obj(name);
        ASSERT_TRUE(o) << name;
        auto c = o->contentBounds();
        EXPECT_NEAR(c.xMin, b.xMin, 0.5) << name;
        EXPECT_NEAR(c.yMin, b.yMin, 0.5) << name;
        EXPECT_NEAR(c.xMax, b.xMax, 0.5) << name;
        EXPECT_NEAR(c.yMax, b.yMax, 0.5) << name;
        EXPECT_FLOAT_EQ(o->alpha, 1) << name;
    }
}

// ---------------------------------------------------------------------------
// Page 17

TEST(StoryPage17, PlaysThroughToPage18) {
    Story s;
    auto page = s.open<book::Page17>("17");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->part.size(), 5u);
    const auto armed = s.playThrough("18");
    // Three taps serve five parts: they lead from 1 to 2, from 2 to 3 and from 4 to 5. Part 4
    // follows part 3 by its timer, and part 5 turns the page by itself.
    EXPECT_EQ(armed, (std::vector<std::string>{"sky", "sky", "sky"}));
    EXPECT_EQ(s.parts("17"), (std::vector<int>{1, 2, 3, 4, 5}));
    auto p3 = s.partAt("17", 3), p4 = s.partAt("17", 4), p5 = s.partAt("17", 5);
    ASSERT_TRUE(p3 && p4 && p5);
    EXPECT_NEAR(*p4 - *p3, 1000, 40);  // part 4 by itself
    auto out = s.outAfter(*p5);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->second, "fadeBlack");
    EXPECT_NEAR(out->first - *p5, 1000, 40);
    EXPECT_GE(s.clipPlays("camera"), 1u);
}

TEST(StoryPage17, TiltStartsWithPart2AndTheNearLayersMoveLess) {
    Story s;
    auto page = s.open<book::Page17>("17");
    ASSERT_TRUE(page);
    auto& pl = *s.f.book().plist;
    // The page opens without tilt layers and without the accelerometer started. If the layers were
    // built earlier, they would already move under the cloud of part 1.
    EXPECT_EQ(pl.layerCount(), 0);
    EXPECT_FALSE(pl.accHasStarted);
    s.playToPart(3);
    s.f.advance(1200);
    ASSERT_EQ(pl.layerCount(), 5);
    s.f.tilt(0, 0.5);
    s.f.advance(100);
    auto x = [&](int i) { return (*pl.accel)[i].group.lock()->x; };
    // Layer 2 is the divisor below, so a tilt that never arrived must stop the test here.
    ASSERT_NE(x(2), 0);
    EXPECT_FLOAT_EQ(x(1), 0);
    // Dividing by the shift of layer 2 cancels the tilt, the screen width and the sign, which
    // leaves only the proportions of the factors. Layer 3 should come to (0.4 / 3) / 0.2, about
    // 0.667 of layer 2.
    const float want[] = {0, 0.2f, 0.4f / 3, 0.1f, 0.08f};
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(x(i) / x(2), want[i - 1] / 0.2f, 1e-3) << "layer " << i;
}

TEST(StoryPage17, TheDustClearsAboveTheNewLayersAndIsGoneAfter3110) {
    Story s;
    auto page = s.open<book::Page17>("17");
    ASSERT_TRUE(page);
    s.playToPart(2);
    s.f.frames(2);  // the timer of 1
    const double p2 = *s.partAt("17", 2);
    // This pointer keeps the group alive after the page has dropped it from its table, so that
    // removed() can still be asked at the end.
    auto clouds = page->groups.get("clouds");
    ASSERT_TRUE(clouds);
    auto pg = s.f.pageCycle().pageGroup();
    // Children are drawn in index order, so the last index is the top. The tilt layers are created
    // in this part, after the cloud, and would cover it if it were not raised above them.
    EXPECT_EQ(pg->indexOf(clouds.get()), int(pg->numChildren()) - 1);  // above the tilt layers
    EXPECT_EQ(s.animSeqs("machine"), (std::vector<std::string>{"loop"}));
    // The mid layer starts close and low.
    auto mid = page->groups.get("mid");
    EXPECT_FLOAT_EQ(mid->xScale, 1.4f);
    // The two looks, at 3000 and 3180 ms, bracket the removal at 3110: still there before it, gone
    // shortly after it.
    s.advanceTo(p2 + 3000);
    EXPECT_TRUE(page->groups.get("clouds"));
    s.advanceTo(p2 + 3180);
    EXPECT_FALSE(page->groups.get("clouds"));
    EXPECT_TRUE(clouds->removed());
}

TEST(StoryPage17, ThePullBackZoomsTheNearLayersInAndTheMachineStops) {
    Story s;
    auto page = s.open<book::Page17>("17");
    ASSERT_TRUE(page);
    s.playToPart(3);
    s.f.frames(1);
    auto kids = page->groups.get("kids");
    ASSERT_TRUE(kids);
    // Checked one frame into the part, while the group is still greatly enlarged. Looking later
    // would find it partly or wholly shrunk to 1.
    EXPECT_GT(kids->xScale, 3.0f);
    const double p3 = *s.partAt("17", 3);
    s.advanceTo(p3 + 1100);
    for (const char* g : {"ground", "kids", "fore", "bg", "mid"}) {
        auto grp = page->groups.get(g);
        ASSERT_TRUE(grp) << g;
        EXPECT_NEAR(grp->xScale, 1, 1e-3) << g;
        // yOrig is the height the group comes to rest at, so the check holds whatever offset the
        // zoom began with.
        const book::PageObject* po = book::pageObject(*grp);
        ASSERT_TRUE(po && po->yOrig) << g;
        EXPECT_NEAR(grp->y, *po->yOrig, 0.5) << g;
    }
    EXPECT_NEAR(kids->alpha, 1, 1e-3);
    EXPECT_EQ(s.animSeqs("machine"), (std::vector<std::string>{"loop", "stop"}));
    // The near layers lie above the (already cleared) cloud, if it is still there.
    if (auto clouds = page->groups.get("clouds")) {
        auto pg = s.f.pageCycle().pageGroup();
        EXPECT_LT(pg->indexOf(clouds.get()), pg->indexOf(kids->parent()));
    }
}

// ---------------------------------------------------------------------------
// Page 18

struct Game : Story {
    // Empty until start() has run. piece() and place() read it without a check, so a test calls
    // start() or sets it first.
    std::shared_ptr<book::Page18> page;
    // Opens page 18 and plays it into the game, with every piece popped in.
    void start() {
        page = open<book::Page18>("18");
        ASSERT_TRUE(page);
        playToPart(3);
        // The pieces pop in one after another, the third only after a delay of 500 ms. Without
        // this wait a drag would catch pieces that are still growing.
        f.advance(1600);
    }
    engine::ObjectPtr piece(int n) { return page->groups.get("moss" + std::to_string(n)); }
    engine::ObjectPtr spot(int n) { return obj("hotspot" + std::to_string(n)); }
    void place(int piece, int onSpot) {
        // The parameter hides the method of the same name, hence this->piece. Both centres are
        // read before the drag begins, so the drop point is where the spot lies at that moment.
        drag(centreOf(this->piece(piece)), centreOf(spot(onSpot)));
        // Long enough for a piece to snap to its spot or to return, and well short of the 1000 ms
        // after which the third placement ends the page.
        f.advance(300);
    }
};

TEST(StoryPage18, TheDragGameEndsThePageAfterTheThirdPlacement) {
    Game g;
    g.start();
    const double p3 = *g.partAt("18", 3);
    EXPECT_EQ(g.parts("18"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(g.arms(), (std::vector<std::string>{"sky"}));  // part 2 runs on into part 3
    EXPECT_GE(g.clipPlays("tree_appear"), 1u);
    // Each piece goes to the spot with its own number, the only pairing that counts. The count,
    // the clip, the position and the glow are checked after each one, so a failure shows at which
    // placement it began.
    for (int i = 1; i <= 3; ++i) {
        g.place(i, i);
        EXPECT_EQ(g.page->count, i);
        EXPECT_EQ(g.clipPlays("tree" + std::to_string(i)), 1u);
        auto c = centreOf(g.piece(i)), h = centreOf(g.spot(i));
        EXPECT_NEAR(c.x, h.x, 1) << i;
        EXPECT_NEAR(c.y, h.y, 1) << i;
        EXPECT_NEAR(g.obj("glow" + std::to_string(i))->alpha, 0, 1e-3);
    }
    bool faded = false;
    for (auto& fd : g.f.trace("fade"))
        if (fd["to"].get<double>() == 0 && fd["t"].get<double>() > p3) faded = true;
    EXPECT_TRUE(faded);  // "beats" fades out
    // place() lets 300 ms pass after the drop, so this is close to the moment of the drop itself.
    // If that is T, the test now stands at T + 300, no turn may have started yet, and it is due at
    // T + 1000. The 20 ms taken off below absorb a frame of difference.
    const double placed = g.f.now() - 300;
    auto out = g.outAfter(placed - 20);
    ASSERT_FALSE(out);  // not yet
    ASSERT_TRUE(g.f.untilPage("19", 5000));
    out = g.outAfter(placed - 20);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->second, "fadeBlack");
    EXPECT_NEAR(out->first - placed, 1000, 60);
}

TEST(StoryPage18, APieceDroppedElsewhereGoesBackToItsStartAndBobs) {
    Game g;
    g.start();
    struct Case {
        const char* what;
        int piece;
        std::optional<int> spot;  // another piece's spot, or nowhere
    };
    // A spot that belongs to another piece must count as a miss just as empty ground does, so both
    // cases expect a count of 0 and a return to the start.
    for (const Case c : {Case{"nowhere", 1, std::nullopt}, Case{"another piece's spot", 3, 1}}) {
        auto p = g.piece(c.piece);
        const book::PageObject* po = book::pageObject(*p);
        ASSERT_TRUE(po && po->xOrig && po->yOrig);
        const engine::Point to = c.spot ? centreOf(g.spot(*c.spot)) : engine::Point{200, 1400};
        g.drag(centreOf(p), to);
        g.f.advance(300);
        EXPECT_EQ(g.page->count, 0) << c.what;
        EXPECT_NEAR(p->x, *po->xOrig, 0.5) << c.what;
        EXPECT_NEAR(p->y, *po->yOrig, 0.5) << c.what;
        // It bobs again: its scale keeps moving.
        const float s0 = p->xScale;
        // Two readings of the scale 400 ms apart tell a bobbing piece from a still one; the start
        // position alone would also fit a piece that had stopped.
        g.f.advance(400);
        EXPECT_NE(p->xScale, s0) << c.what;
        EXPECT_NEAR(g.obj("glow" + std::to_string(c.piece))->alpha, 0.5, 1e-3) << c.what;
    }
}

// The count is of placements, not of different pieces, and taking a piece off again does not lower
// it. Piece 1 goes on, off, on, off and on, which makes 3 and starts the end of the page.
TEST(StoryPage18, PlacingOnePieceThreeTimesEndsTheGameOnce) {
    Game g;
    g.start();
    g.place(1, 1);
    g.drag(centreOf(g.piece(1)), {200, 1400});  // off again: a miss, it goes back
    g.f.advance(300);
    g.place(1, 1);
    g.drag(centreOf(g.piece(1)), {200, 1400});
    g.f.advance(300);
    g.place(1, 1);
    EXPECT_EQ(g.page->count, 3);
    // A fourth placement within the last second counts too, but starts no second end.
    g.place(2, 2);
    EXPECT_EQ(g.page->count, 4);
    ASSERT_TRUE(g.f.untilPage("19", 5000));
    size_t outs = 0;
    // These records cover the whole run and not just the end of page 18, so they get only a lower
    // bound. The exact check is that page 19 was shown once: a second end would have shown it
    // again.
    for (auto& t : g.f.trace("tran"))
        if (t["half"] == "out") ++outs;
    size_t changes = 0;
    for (auto& p : g.f.trace("page"))
        if (p["id"] == "19") ++changes;
    EXPECT_EQ(changes, 1u);
    EXPECT_GE(outs, 1u);
}

TEST(StoryPage18, TwoMissesSoonAfterEachOtherBothReturnToTheirStarts) {
    Game g;
    g.start();
    auto a = g.piece(1), b = g.piece(3);
    const auto* pa = book::pageObject(*a);
    const auto* pb = book::pageObject(*b);
    // Separate touch ids keep the two drags apart. The second begins while the first piece is
    // still on its way back, so a return shared between the pieces would leave one of them
    // stranded.
    g.drag(centreOf(a), {200, 1400}, 1);
    g.f.frames(3);  // ~50 ms later
    g.drag(centreOf(b), {1800, 1400}, 2);
    g.f.advance(400);
    EXPECT_NEAR(a->x, *pa->xOrig, 0.5);
    EXPECT_NEAR(a->y, *pa->yOrig, 0.5);
    EXPECT_NEAR(b->x, *pb->xOrig, 0.5);
    EXPECT_NEAR(b->y, *pb->yOrig, 0.5);
    const float sa = a->xScale, sb = b->xScale;
    g.f.advance(300);
    EXPECT_NE(a->xScale, sa);  // both bob again
    EXPECT_NE(b->xScale, sb);
}

TEST(StoryPage18, TouchesOnAPieceStopItsBobAndCountAsHits) {
    Game g;
    g.page = g.open<book::Page18>("18");
    ASSERT_TRUE(g.page);
    // Goes only as far as part 3 and not through start(), whose wait of 1600 ms would let the
    // third piece finish its pop-in.
    g.playToPart(3);
    // Before its pop-in has begun (delay 500) the third piece is nearly invisible; a touch
    // on it shows it fully.
    auto third = g.piece(3);
    EXPECT_LT(third->alpha, 0.05f);
    const size_t misses = g.clipPlays("miss");
    g.drag(centreOf(third), {1800, 1450});
    g.f.advance(100);
    EXPECT_FLOAT_EQ(third->alpha, 1);
    EXPECT_EQ(g.clipPlays("miss"), misses);  // grabbing a piece is no miss
    // A touch that only slides onto a piece stops its bob at 1.4 and leaves it in place.
    g.f.advance(1500);
    auto first = g.piece(1);
    // A copy of the position, because the object itself is compared with it after the touch.
    const engine::Point at{first->x, first->y};
    const engine::Point c = centreOf(first);
    // The touch begins away from the pieces, so no drag is started. It then moves onto the first
    // piece and ends there, which must stop the bob without moving the piece.
    g.f.eng().queueTouch(engine::TouchPhase::Began, 100, 1450, 5);
    g.f.frames(1);
    g.f.eng().queueTouch(engine::TouchPhase::Moved, c.x, c.y, 5);
    g.f.frames(1);
    g.f.eng().queueTouch(engine::TouchPhase::Ended, c.x, c.y, 5);
    g.f.frames(1);
    // Half a second on, a piece that still bobbed would have left 1.4.
    g.f.advance(500);
    EXPECT_FLOAT_EQ(first->xScale, 1.4f);
    EXPECT_FLOAT_EQ(first->x, at.x);
    EXPECT_FLOAT_EQ(first->y, at.y);
}

TEST(StoryPage18, ThePanBringsTheLoweredLayersBackToTheirBuiltHeight) {
    Story s;
    auto page = s.open<book::Page18>("18");
    ASSERT_TRUE(page);
    // The order of the names carries the expected numbers: each layer lies 100 lower than the one
    // before, from 1520 + 100 = 1620 for "ground2" to 1520 + 500 = 2020 for "fg1".
    float k = 1;
    for (const char* name : {"ground2", "bg2", "bg3", "bg4", "fg1"}) {
        auto g = page->groups.get(name);
        ASSERT_TRUE(g) << name;
        const auto* po = book::pageObject(*g);
        EXPECT_NEAR(g->y - *po->yOrig, 1520 + 100 * k, 0.5) << name;
        ++k;
    }
    // The tree is measured from where it stands and not from yOrig: it does not return to its
    // built height but travels 1520 upwards, y growing downwards. The layers above cover their
    // longer distances in the same time.
    const float treeY = page->groups.get("tree")->y;
    s.playToPart(2);
    s.f.advance(2100);
    for (const char* name : {"ground2", "bg2", "bg3", "bg4", "fg1"}) {
        auto g = page->groups.get(name);
        EXPECT_NEAR(g->y, *book::pageObject(*g)->yOrig, 0.5) << name;
    }
    EXPECT_NEAR(page->groups.get("tree")->y, treeY - 1520, 0.5);
    // grevok has left the screen on the right by the end of his crossing.
    s.f.advance(6000);
    EXPECT_GE(page->groups.get("grevok")->contentBounds().xMin, float(s.f.book().device->screenWidth) - 1);
}

// ---------------------------------------------------------------------------
// Page 19

TEST(StoryPage19, PlaysThroughToPage20AndTheCardSlidesInAfterTheOverlay) {
    Story s;
    auto page = s.open<book::Page19>("19");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->part.size(), 3u);
    s.playToPart(3);
    const double p3 = *s.partAt("19", 3);
    s.advanceTo(p3 + 100);
    auto snap = page->groups.get("snap");
    ASSERT_TRUE(snap);  // built 1 ms after the part starts, not yet showing
    EXPECT_LT(snap->alpha, 0.05f);
    // It sets off from just off the right edge once the overlay has dimmed the scene.
    const float W = float(s.f.book().device->screenWidth);
    // The start of the slide is found by watching for the first change of x. It has to come at
    // least 250 ms into the part, and since the card may have moved for a frame by then, its left
    // edge may already be up to 60 inside the screen.
    const float builtX = snap->x;
    ASSERT_TRUE(s.f.advanceUntil([&] { return snap->x != builtX; }, 1000));
    EXPECT_GE(s.f.now() - p3, 250);
    EXPECT_GT(snap->contentBounds().xMin, W - 60);
    s.advanceTo(p3 + 1400);
    EXPECT_NEAR(snap->x, float(s.f.book().device->screenCenterX), 1);
    EXPECT_NEAR(snap->alpha, 1, 1e-3);
    // The card lies above every tilt layer, the overlay included.
    auto pg = s.f.pageCycle().pageGroup();
    // The last child is drawn on top. If the card lay below the overlay, it would be dimmed with
    // the scene.
    EXPECT_EQ(pg->indexOf(snap.get()), int(pg->numChildren()) - 1);
    const auto armed = s.playThrough("20");
    EXPECT_EQ(s.parts("19"), (std::vector<int>{1, 2, 3}));
    auto out = s.outAfter(p3);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->second, "fadeBlack");
}

TEST(StoryPage19, TheIconPingsFromTheBuildAndItsPausedPingNeverStartsAgain) {
    Story s;
    // Changes the page directly, in order to look at the icon before part 1 begins.
    s.f.gal().changePage(book::PageId("19"));
    ASSERT_TRUE(s.f.untilPage("19"));
    auto icon = s.obj("tzIcon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(s.f.gal().partCur, 0);  // before part 1
    s.f.frames(3);
    EXPECT_GT(icon->xScale, 1.0f);  // pinging already
    auto page = std::dynamic_pointer_cast<book::Page19>(s.f.pageCycle().page());
    s.playToPart(2);
    s.f.frames(1);
    // The scale must freeze at this value while the fade runs on: alpha may only fall from here,
    // and 3000 ms later it has to be 0. A ping that started again would change the scale or lift
    // the alpha.
    const float stoppedScale = icon->xScale;
    const float stoppedAlpha = icon->alpha;
    s.f.advance(500);
    EXPECT_FLOAT_EQ(icon->xScale, stoppedScale);
    EXPECT_LT(icon->alpha, stoppedAlpha + 1e-6f);
    s.f.advance(2500);
    EXPECT_FLOAT_EQ(icon->xScale, stoppedScale);
    EXPECT_FLOAT_EQ(icon->alpha, 0);
    // The screen is lit and glows between 1 and 0.5.
    auto lit = s.obj("screen2");
    // Both start at the opposite end, so that the first sample replaces them. Two seconds of
    // frames cover the glow, but a sample need not fall on an extreme, hence 0.95 and 0.6 in place
    // of 1 and 0.5. The last check is the hard floor.
    float lo = 1, hi = 0;
    for (int i = 0; i < 120; ++i) {
        s.f.frames(1);
        lo = std::min(lo, lit->alpha);
        hi = std::max(hi, lit->alpha);
    }
    EXPECT_GT(hi, 0.95f);
    EXPECT_LT(lo, 0.6f);
    EXPECT_GE(lo, 0.5f - 1e-3f);
}

// ---------------------------------------------------------------------------
// Page 20

struct Ending : Story {
    using Story::Story;
    std::shared_ptr<book::Page20> page;
    // The start of part 2, from which the menu times are counted. It is 0 until a test has reached
    // that part, and a second visit to the page has to set it anew.
    double p2 = 0;
    // Opens page 20 and plays into part 2.
    void start() {
        page = open<book::Page20>("20");
        ASSERT_TRUE(page);
        playToPart(2);
        p2 = *partAt("20", 2);
    }
    // The menu opens 5800 ms into part 2. The tests then use offsets from it: a tap after 2500 ms
    // is too early, and from about 3100 ms the buttons answer.
    double menuAt() const { return p2 + 5800; }
};

TEST(StoryPage20, TheEndMenuOpensOnTheMoonAndAgainLeadsToTheLogoPage) {
    Ending e;
    e.start();
    EXPECT_FALSE(e.obj("sky"));  // removed as part 2 starts
    EXPECT_TRUE(e.animSeqs("vorla").empty());
    e.advanceTo(e.p2 + 600);  // the pose change has ended: vorla rises
    EXPECT_EQ(e.animSeqs("vorla"), (std::vector<std::string>{"loop"}));
    e.advanceTo(e.menuAt() - 100);
    ASSERT_TRUE(e.page->moon);
    EXPECT_FLOAT_EQ(e.page->moon->y, 280);
    EXPECT_EQ(e.animSeqs("vorla2"), (std::vector<std::string>{"fly"}));
    EXPECT_TRUE(e.page->wingSounds);
    e.advanceTo(e.menuAt() + 50);
    EXPECT_FALSE(e.page->wingSounds);
    // Too early: the page's touch is still off.
    e.advanceTo(e.menuAt() + 2500);
    auto btn = e.obj(book::Page20::kAgain);
    ASSERT_TRUE(btn);
    e.tapCentre(btn);
    e.f.advance(200);
    EXPECT_EQ(e.f.gal().pageCur, "20");
    // Settled: the button sits on the moon target and answers.
    e.advanceTo(e.menuAt() + 3100);
    auto c = centreOf(btn);
    EXPECT_NEAR(c.x, e.page->moon->x, 2);
    EXPECT_NEAR(c.y, 280, 2);
    // Taken before the tap, because the change of page begins within it; a later time could miss
    // the record.
    const double tapAt = e.f.now();
    const size_t misses = e.clipPlays("miss");
    const size_t pops = e.clipPlays("pop1");
    e.tapCentre(btn);
    // The current page id changes with the tap itself, while the logo page is shown only after the
    // transition; untilPage() below waits for that.
    EXPECT_EQ(e.f.gal().pageCur, "logo");
    auto out = e.outAfter(tapAt);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->second, "fadeWhite");
    EXPECT_FALSE(navListening(*e.f.book().gui_nav));
    e.f.advance(200);
    EXPECT_EQ(e.clipPlays("pop1"), pops + 1);
    EXPECT_EQ(e.clipPlays("miss"), misses);  // the button took the tap
    // A second tap during the change does nothing more.
    e.tapCentre(btn);
    EXPECT_TRUE(e.f.untilPage("logo", 5000));
    EXPECT_EQ(e.f.gal().pageLast, "20");
}

TEST(StoryPage20, TheWingsFallSilentWhenTheMenuOpensWhileVorla2FliesOn) {
    Ending e;
    e.start();
    e.advanceTo(e.menuAt() - 10);
    const double menu = e.f.now();
    size_t before = 0;
    // rfind() with position 0 can match only at the start, so this picks out clips whose names
    // begin with "wings". Finding some before the menu shows that the silence afterwards is a real
    // change.
    for (auto& p : e.f.trace("play"))
        if (std::string(p["clip"]).rfind("wings", 0) == 0) ++before;
    EXPECT_GT(before, 0u);
    auto v = e.obj("vorla2");
    e.advanceTo(e.menuAt() + 1500);
    // A scale above 0 shows that the flight is not over, so the silence comes from the menu and
    // not from the end of the animation.
    EXPECT_GT(v->xScale, 0.0f);  // still flying
    size_t after = 0;
    // The time was read 10 ms before the menu opens, so adding 20 starts the count about 10 ms
    // after it and leaves out a wing beat that fell just before.
    for (auto& p : e.f.trace("play"))
        if (std::string(p["clip"]).rfind("wings", 0) == 0 && p["t"].get<double>() > menu + 20) ++after;
    EXPECT_EQ(after, 0u);
    e.advanceTo(e.menuAt() + 2100);
    EXPECT_NEAR(v->xScale, 0, 1e-3);  // vanished at the moon
    // The overlay has closed over the screen and the text group has faded.
    EXPECT_NEAR(e.obj("bgscreen")->filter.aperture, 0, 1e-3);
    EXPECT_EQ(e.obj("bgscreen")->filter.kind, engine::FilterKind::Iris);
    EXPECT_FLOAT_EQ(e.obj("bgscreen")->alpha, 0.9f);
    EXPECT_NEAR(e.f.pageCycle().textGroup()->alpha, 0, 1e-3);
}

TEST(StoryPage20, SkerrinLeadsToTheAboutPageWhoseExitLeadsToTheLogoPage) {
    Ending e;
    e.start();
    e.advanceTo(e.menuAt() + 3200);
    auto about = e.obj(book::Page20::kAbout);
    ASSERT_TRUE(about);
    e.tapCentre(about);
    EXPECT_TRUE(e.f.untilPage("about", 5000));
    // The reader came from page 20, yet the page before is recorded as the logo page. The exit of
    // the about page goes to pageLast, so this value decides where it leads.
    EXPECT_EQ(e.f.gal().pageLast, "logo");
    // On this road the module of page 20 stays loaded; the logo page's was unloaded.
    EXPECT_TRUE(e.f.book().registry->loaded("20"));
    bool fadeBlack = false;
    for (auto& t : e.f.trace("tran"))
        if (t["half"] == "out" && t["kind"] == "fadeBlack") fadeBlack = true;
    EXPECT_TRUE(fadeBlack);
    // The about page's exit (the page before it) is the logo page.
    e.f.advance(1500);
    e.f.gal().changePage(
        book::PageChangeRecord{.page = e.f.gal().pageLast, .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
    EXPECT_TRUE(e.f.untilPage("logo", 5000));
}

TEST(StoryPage20, ALoadedModuleBuildsTheWholeEndingAgain) {
    Ending e;
    e.start();
    e.advanceTo(e.menuAt() + 3200);
    e.tapCentre(e.obj(book::Page20::kAbout));
    ASSERT_TRUE(e.f.untilPage("about", 5000));
    // Keeps the page object for comparison: coming back must give this same object, made once,
    // with its state set up again. That is why wingSounds has to be true and moon empty before
    // part 2 has run.
    auto first = e.page;
    e.f.advance(1500);
    // Back to page 20 through the page map's road: the same module builds afresh.
    e.f.gal().changePage(
        book::PageChangeRecord{.page = book::PageId("20"), .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
    ASSERT_TRUE(e.f.untilPage("20", 5000));
    EXPECT_EQ(std::dynamic_pointer_cast<book::Page20>(e.f.pageCycle().page()), first);
    EXPECT_EQ(e.f.book().registry->madeCount("20"), 1u);
    EXPECT_TRUE(first->wingSounds);
    EXPECT_FALSE(first->moon);
    EXPECT_FALSE(e.f.diagSeen("ALREADY IN USE"));  // built once, into fresh groups
    // It plays through to the menu again, and the button answers.
    e.playToPart(2);
    // The trace still holds part 2 of the first visit. The loop runs to the end to keep the latest
    // record; with the first one, menuAt() would lie in the past and the tap would come far too
    // early.
    std::optional<double> last;
    for (auto& p : e.f.trace("part"))
        if (p["page"] == "20" && p["n"] == 2) last = p["t"].get<double>();
    ASSERT_TRUE(last);
    e.p2 = *last;
    e.advanceTo(e.menuAt() + 3200);
    auto btn = e.obj(book::Page20::kAgain);
    ASSERT_TRUE(btn);
    EXPECT_NEAR(centreOf(btn).y, 280, 2);
    e.tapCentre(btn);
    EXPECT_TRUE(e.f.untilPage("logo", 5000));
}

TEST(StoryPage20, SevenLayersAndThePanMovesEachGroupByBothPhases) {
    Ending e;
    e.page = e.open<book::Page20>("20");
    ASSERT_TRUE(e.page);
    auto& pl = *e.f.book().plist;
    ASSERT_EQ(pl.layerCount(), 7);
    // The first five factors follow 0.3 x (i + 1) / 7: layer 1 gives 0.6 / 7 = 0.0857 and layer 5
    // gives 1.8 / 7 = 0.2571. Layers 6 and 7 stand still.
    const float want[] = {0.0857f, 0.1286f, 0.1714f, 0.2143f, 0.2571f, 0, 0};
    for (int i = 1; i <= 7; ++i) EXPECT_NEAR(*(*pl.accel)[i].factor, want[i - 1], 1e-3) << "layer " << i;
    EXPECT_EQ((*pl.accel)[1].direction, -1);
    std::map<std::string, float> start;
    for (const char* g : {"bg2", "mid", "trees", "fore", "sky", "mt"}) start[g] = e.page->groups.get(g)->y;
    // The buttons do not answer in part 1.
    e.tapCentre(e.obj(book::Page20::kAbout));
    EXPECT_EQ(e.f.gal().pageCur, "20");
    e.playToPart(2);
    e.p2 = *e.partAt("20", 2);
    e.advanceTo(e.p2 + 4600);
    // Distances from the height in part 1, positive because the scene moves down. From "bg2" to
    // "fore" each is 1.5 times the one before: 600, 900, 1350, 2025. The count of 12 below fits
    // six groups moved in two phases each.
    const std::map<std::string, float> moved{{"bg2", 600},   {"mid", 900}, {"trees", 1350},
                                             {"fore", 2025}, {"sky", 600}, {"mt", 900}};
    for (auto& [g, by] : moved) EXPECT_NEAR(e.page->groups.get(g)->y - start[g], by, 0.5) << g;
    EXPECT_EQ(e.page->panCount, 12);
}

// ---------------------------------------------------------------------------
// All pages

TEST(StoryPages16To20, WithNarrationOffEveryPagePlaysThroughOnItsReadingDelays) {
    struct Case {
        const char* page;
        const char* next;
        size_t taps;
    };
    // Pages 18 and 20 are left out because taps on armed objects do not finish them: one ends by
    // its drag game and the other by its menu. Each case gets a new Story, so the trace of spoken
    // clips starts empty.
    for (const Case c : {Case{"16", "17", 2}, Case{"17", "18", 3}, Case{"19", "20", 3}}) {
        Story s;
        // Set before the change of page, so that the first part already runs without narration.
        s.f.gal().isVoOn = false;
        s.f.gal().changePage(book::PageId(c.page));
        ASSERT_TRUE(s.f.untilPage(c.page)) << c.page;
        const auto armed = s.playThrough(c.next);
        EXPECT_EQ(armed.size(), c.taps) << c.page;
        EXPECT_TRUE(s.f.trace("vo").empty()) << c.page;
    }
}

TEST(StoryPages16To20, TextImagesFollowTheReadersLanguage) {
    Story s;
    // The language is set before the page is opened, so the build already sees it. The file name
    // shows which picture was chosen, and a width above 0 shows that it has a size.
    s.f.gal().lang = "fr";
    auto page = s.open<book::Page20>("20");
    ASSERT_TRUE(page);
    for (const char* name : {"again", "more"}) {
        auto img = std::dynamic_pointer_cast<engine::ImageObject>(s.obj(name));
        ASSERT_TRUE(img) << name;
        EXPECT_NE(img->file.find(std::string("text/fr_") + name + ".png"), std::string::npos) << img->file;
        EXPECT_GT(img->width, 0) << name;
    }
}

}  // namespace
