/*
 * Builds small trees of groups, rectangles, circles and sprites and checks the geometry, ordering
 * and lifetime rules they follow. A child is created into its parent through a raw pointer while
 * the test keeps its own handle. Positions run from an object's local space through its ancestors
 * to content space, and the expected boxes are worked out by hand from that. The sprite tests also
 * need an Engine, because animation moves on when the engine's clock is advanced.
 */
#include <gtest/gtest.h>

#include "engine/include/engine/engine.h"

using namespace engine;

namespace {

// The tolerance absorbs float error from rotation and scaling. The checks are non-fatal, so one
// wrong edge does not hide the others, and the label tells which table row failed.
void expectBounds(const Bounds& b, float x0, float y0, float x1, float y1, const char* what = "") {
    EXPECT_FALSE(b.empty) << what;
    EXPECT_NEAR(b.xMin, x0, 1e-3) << what;
    EXPECT_NEAR(b.yMin, y0, 1e-3) << what;
    EXPECT_NEAR(b.xMax, x1, 1e-3) << what;
    EXPECT_NEAR(b.yMax, y1, 1e-3) << what;
}

TEST(Display, DefaultAnchors) {
    EXPECT_EQ(Group().anchorX, 0);
    EXPECT_EQ(Group().anchorY, 0);
    EXPECT_EQ(RectObject().anchorX, 0.5f);
    EXPECT_EQ(Container().anchorX, 0.5f);
    EXPECT_EQ(TextObject().anchorY, 0.5f);
}

TEST(Display, ContentBoundsOfObjects) {
    struct Case {
        const char* what;
        float anchorX, anchorY, xScale, rotation;
        float x0, y0, x1, y1;
    };
    // The rectangle is 100 by 20 with its anchor at (100, 100). Centred, it spans 50..150 across;
    // doubling xScale grows it about the anchor to 0..200. Mirroring the top-left anchored one
    // flips 100..200 to 0..100, with xMin still the smaller number. A quarter turn swaps the sides
    // to 20 by 100.
    const Case cases[] = {
        {"centred", 0.5f, 0.5f, 1, 0, 50, 90, 150, 110},      {"top-left anchor", 0, 0, 1, 0, 100, 100, 200, 120},
        {"bottom-right anchor", 1, 1, 1, 0, 0, 80, 100, 100}, {"scaled x2", 0.5f, 0.5f, 2, 0, 0, 90, 200, 110},
        {"mirrored", 0, 0, -1, 0, 0, 100, 100, 120},          {"turned 90", 0.5f, 0.5f, 1, 90, 90, 50, 110, 150},
    };
    for (const Case& c : cases) {
        auto g = newGroup();
        auto r = newRect(g.get(), 100, 100, 100, 20);
        r->anchorX = c.anchorX, r->anchorY = c.anchorY, r->xScale = c.xScale, r->rotation = c.rotation;
        expectBounds(r->contentBounds(), c.x0, c.y0, c.x1, c.y1, c.what);
    }
}

TEST(Display, GroupBoundsAreUnionOfChildren) {
    auto stage = newGroup();
    auto g = newGroup(stage.get());
    // Moving the group shifts its content bounds by 1000 and leaves its local bounds alone.
    g->x = 1000;
    newRect(g.get(), 0, 0, 100, 100);  // -50..50
    newCircle(g.get(), 200, 0, 10);    // 190..210, -10..10
    expectBounds(g->localBounds(), -50, -50, 210, 50);
    expectBounds(g->contentBounds(), 950, -50, 1210, 50);
    // A group without children has empty bounds, not a zero-sized box at its origin.
    EXPECT_TRUE(newGroup()->localBounds().empty);
}

TEST(Display, AnchorChildrenPlacesTheChildrenBoxAroundTheAnchor) {
    struct Case {
        float ax, ay;
        float x0, y0, x1, y1;
    };
    // The children's box is 120 by 100. Anchor 0.5 places it at -60..60 by -50..50, and anchor 1
    // makes it end at the origin, -120..0 by -100..0. childrenBounds still reports the box as it
    // was before that shift.
    for (Case c : {Case{0.5f, 0.5f, -60, -50, 60, 50}, Case{0, 0, 0, 0, 120, 100}, Case{1, 1, -120, -100, 0, 0}}) {
        auto g = newGroup();
        newRect(g.get(), 100, 200, 100, 100);  // 50..150, 150..250
        newRect(g.get(), 160, 200, 20, 20);    // 150..170
        g->anchorX = c.ax, g->anchorY = c.ay;
        g->anchorChildren = true;
        expectBounds(g->childrenBounds(), 50, 150, 170, 250);
        expectBounds(g->localBounds(), c.x0, c.y0, c.x1, c.y1);
        g->x = 500, g->y = 500;
        expectBounds(g->contentBounds(), 500 + c.x0, 500 + c.y0, 500 + c.x1, 500 + c.y1);
    }
}

TEST(Display, LocalContentRoundTrip) {
    auto stage = newGroup();
    auto g = newGroup(stage.get());
    g->x = 100, g->y = 50, g->rotation = 30, g->xScale = 2, g->yScale = -1;
    auto r = newRect(g.get(), 10, 20, 5, 5);
    r->rotation = -45;
    const Point p{3, 4};
    const Point c = r->localToContent(p);
    const Point back = r->contentToLocal(c);
    EXPECT_NEAR(back.x, 3, 1e-3);
    EXPECT_NEAR(back.y, 4, 1e-3);
    // Its centre is the group's origin, (100, 50) in content space, so the miss below comes from
    // the zero scale and not from distance.
    auto flat = newRect(g.get(), 0, 0, 1, 1);
    flat->xScale = 0;  // singular: maps nowhere, never hit
    EXPECT_FALSE(flat->hitTest(100, 50));
}

TEST(Display, ChildOrder) {
    auto g = newGroup();
    auto a = newRect(g.get(), 0, 0, 1, 1), b = newRect(g.get(), 0, 0, 1, 1), c = newRect(g.get(), 0, 0, 1, 1);
    // The string reads from back to front, so toFront moves a letter to the end and toBack to the
    // start.
    auto order = [&] {
        std::string s;
        for (auto& ch : g->children()) s += ch == a ? 'a' : ch == b ? 'b' : 'c';
        return s;
    };
    EXPECT_EQ(order(), "abc");
    g->toFront(a.get());
    EXPECT_EQ(order(), "bca");
    g->toBack(c.get());
    EXPECT_EQ(order(), "cba");
    // The object is taken out before the index is applied: "cba" becomes "cb", and a then goes in
    // at index 1.
    g->insert(1, a);  // re-insert moves it
    EXPECT_EQ(order(), "cab");
    // An index past the end means append: "ab" is left after c is taken out, then c follows.
    g->insert(99, c);
    EXPECT_EQ(order(), "abc");
    auto other = newGroup();
    other->insert(b);  // moving to another group detaches, does not remove
    EXPECT_EQ(order(), "ac");
    EXPECT_EQ(b->parent(), other.get());
    EXPECT_FALSE(b->removed());
    EXPECT_EQ(g->indexOf(b.get()), -1);
}

TEST(Display, RemovalDetachesMarksSubtreeAndIsIdempotent) {
    auto stage = newGroup();
    auto g = newGroup(stage.get());
    auto inner = newGroup(g.get());
    auto leaf = newRect(inner.get(), 0, 0, 1, 1);
    leaf->addTouchListener([](const TouchEvent&) { return true; });
    // The handles held here keep the whole subtree alive, so its state can still be read after the
    // removal.
    g->removeSelf();
    EXPECT_TRUE(g->removed());
    EXPECT_TRUE(inner->removed());
    EXPECT_TRUE(leaf->removed());
    EXPECT_FALSE(leaf->hasTouchListeners());
    EXPECT_EQ(g->parent(), nullptr);
    EXPECT_EQ(stage->numChildren(), 0u);
    g->removeSelf();
    leaf->removeSelf();
    stage->insert(g);  // a removed object cannot come back
    EXPECT_EQ(stage->numChildren(), 0u);
}

TEST(Display, NoCycles) {
    auto a = newGroup();
    auto b = newGroup(a.get());
    // b is already inside a, so this would close a loop. Both inserts are refused quietly and a
    // keeps b as its one child.
    b->insert(a);
    a->insert(a);
    EXPECT_EQ(b->numChildren(), 0u);
    EXPECT_EQ(a->numChildren(), 1u);
}

TEST(Display, FindByNameTopmostFirstAndWalk) {
    auto g = newGroup();
    auto a = newRect(g.get(), 0, 0, 1, 1);
    a->name = "sky";
    auto sub = newGroup(g.get());
    auto b = newRect(sub.get(), 0, 0, 1, 1);
    b->name = "sky";
    // sub was added after a and is therefore in front, so the search enters it first and finds b.
    EXPECT_EQ(g->findByName("sky"), b);
    // Passing false limits the search to direct children, which leaves a as the match.
    EXPECT_EQ(g->findByName("sky", false), a);
    EXPECT_EQ(g->findByName("sea"), nullptr);
    int n = 0;
    walk(*g, [&](DisplayObject& o) {
        ++n;
        // The return value decides whether the walk goes into this object's children, so b is not
        // counted.
        return &o != sub.get();
    });
    EXPECT_EQ(n, 3);  // g, a, sub (its children skipped)
}

TEST(Display, PropertiesByName) {
    RectObject r;
    for (const char* n : {"x", "y", "rotation", "xScale", "yScale", "alpha", "width", "height", "x1", "y4", "aperture",
                          "centerX", "centerY", "aspectRatio", "smoothness", "intensity", "anchorX"})
        EXPECT_NE(r.property(n), nullptr) << n;
    EXPECT_EQ(r.property("nonsense"), nullptr);
    EXPECT_EQ(r.property("radius"), nullptr);
    CircleObject c;
    // The result points at the object's own field, so writing through it changes the object
    // directly. An unknown name, or one that belongs to another type, gives null.
    EXPECT_EQ(c.property("radius"), &c.radius);
    EXPECT_EQ(r.property("y3"), &r.corners.y3);
}

TEST(Display, VisibilityAndAlphaAccumulate) {
    auto g = newGroup();
    auto inner = newGroup(g.get());
    auto r = newRect(inner.get(), 0, 0, 1, 1);
    g->alpha = 0.5f;
    inner->alpha = 0.5f;
    // The groups multiply: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(r->cumulativeAlpha(), 0.25f);
    EXPECT_TRUE(r->effectivelyVisible());
    g->visible = false;
    EXPECT_FALSE(r->effectivelyVisible());
}

TEST(Display, SpriteSequencesAndEnded) {
    Engine eng;
    // Frames of 10 by 20 on a 30 by 40 sheet make three columns and two rows, so index 4 is the
    // middle of the second row, at (10, 20).
    auto sheet = eng.newImageSheet("sprites/none.png", 10, 20, 6, 30.f, 40.f);
    ASSERT_EQ(sheet->frames.size(), 6u);
    EXPECT_FLOAT_EQ(sheet->frames[4].x, 10);
    EXPECT_FLOAT_EQ(sheet->frames[4].y, 20);
    auto s = eng.newSprite(eng.stage.get(), sheet,
                           {{.name = "walk", .start = 1, .count = 3, .time = 300, .loopCount = 2},
                            {.name = "blink", .frames = {6, 5}, .time = 100, .loopCount = 0}});
    std::vector<std::string> ev;
    s->onEvent = [&](const SpriteEvent& e) { ev.push_back(e.phase); };
    EXPECT_FALSE(s->isPlaying());
    eng.advance(200);
    EXPECT_EQ(s->frame(), 1);  // paused until play
    s->play();
    eng.advance(100);
    EXPECT_EQ(s->frame(), 2);
    // Each of the three frames lasts 100 ms, so two loops take 600 ms. With the 100 ms already
    // played this runs past the end.
    eng.advance(600);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(ev.front(), "began");
    EXPECT_EQ(ev.back(), "ended");
    s->setSequence("blink");
    // sheetFrame gives the number in the sheet, counted from 1, while frame gives the position
    // within the sequence.
    EXPECT_EQ(s->sheetFrame(), 6);
    s->play();
    eng.advance(50);
    EXPECT_EQ(s->sheetFrame(), 5);
}

// Back and forth: frames 1 2 3 2 1 per pass; a pass ends back at the first frame, and the
// last pass stops there. A sequence of one frame behaves as it does forward.
TEST(Display, SpriteBackAndForth) {
    Engine eng;
    auto sheet = eng.newImageSheet("sprites/none.png", 10, 10, 4, 40.f, 10.f);
    auto s =
        eng.newSprite(eng.stage.get(), sheet,
                      {{.name = "swing", .start = 2, .count = 3, .time = 300, .loopCount = 2, .backAndForth = true},
                       {.name = "still", .start = 1, .count = 1, .time = 100, .loopCount = 2, .backAndForth = true}});
    std::vector<std::string> ev;
    // Starts with the frame shown before playing; the listener skips "began" so that this frame is
    // not recorded twice.
    std::vector<int> shown{s->sheetFrame()};
    s->onEvent = [&](const SpriteEvent& e) {
        ev.push_back(e.phase);
        if (e.phase != "began") shown.push_back(s->sheetFrame());
    };
    s->play();
    // A step lasts 300 / 3 = 100 ms and a pass has four steps, so two passes end after eight. The
    // two extra advances show that nothing follows "ended".
    for (int i = 0; i < 10; ++i) eng.advance(100);
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 3, 2, 3, 4, 3, 2}));
    EXPECT_EQ(ev, (std::vector<std::string>{"began", "next", "next", "next", "loop", "next", "next", "next", "ended"}));
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->frame(), 1);
    s->play();  // an ended sequence starts again forward from its first frame
    eng.advance(100);
    EXPECT_EQ(s->sheetFrame(), 3);

    s->pause();
    s->setSequence("still");
    // Cleared before play, so the list holds just the events of the one-frame sequence: a pass of
    // 100 ms gives "loop", the second gives "ended", and there is no "next".
    ev.clear();
    s->play();
    eng.advance(200);
    EXPECT_EQ(ev, (std::vector<std::string>{"began", "loop", "ended"}));
    EXPECT_EQ(s->sheetFrame(), 1);
}

}  // namespace
