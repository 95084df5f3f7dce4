/*
 * Sends queued touches through the engine's dispatcher and checks which listeners see each one, in
 * what order, and which object is reported as the hit. The fixture queues a touch and steps the
 * engine once, so dispatch is over when its touch helper returns. Logging listeners write to one
 * shared log, and the observer hook records the name of the object that took the touch. Tests with
 * a table of cases build a new engine for each row, so no listener or object carries over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/include/engine/engine.h"

using namespace engine;

namespace {

struct TouchFixture : ::testing::Test {
    Engine eng;
    std::vector<std::string> log;
    // Neither an object name used here nor "null", so a hook that was never called can't pass for
    // a touch that hit nothing.
    std::string observedHit = "?";

    void SetUp() override {
        // The hook gets the object that handled the touch, not the topmost one under the finger. A
        // listener that saw the touch and returned false is not reported.
        eng.events.onTouchObserved = [this](const TouchEvent&, const DisplayObject* hit) {
            observedHit = hit ? hit->name : "null";
        };
    }
    // A listener that logs "name:phase" and returns `take`.
    void listen(const ObjectPtr& o, bool take) {
        // The name is copied when the listener is added, so set it before calling listen.
        // Capturing the name and not the ObjectPtr also keeps the object from owning itself
        // through its own listener.
        o->addTouchListener([this, n = o->name, take](const TouchEvent& e) {
            log.push_back(n + ":" + touchPhaseName(e.phase));
            return take;
        });
    }
    std::shared_ptr<RectObject> rect(Group* g, const char* name, float x, float y, float size = 100) {
        // The position is the centre: size 100 at (100, 100) covers 50 to 150 both ways, which is
        // why touches at 90 or 120 hit.
        auto r = newRect(g, x, y, size, size);
        r->name = name;
        return r;
    }
    void touch(TouchPhase p, float x, float y, int id = 0) {
        // Queueing alone delivers nothing; the step does. Two calls therefore fall in two separate
        // frames.
        eng.queueTouch(p, x, y, id);
        eng.step();
    }
};

TEST_F(TouchFixture, TopMostFirstStopsAtFirstHandler) {
    auto low = rect(eng.stage.get(), "low", 100, 100);
    auto g = newGroup(eng.stage.get());
    g->name = "group";
    auto mid = rect(g.get(), "mid", 100, 100);
    auto top = rect(g.get(), "top", 100, 100);
    // low would take the touch if it were asked, so its absence from the log shows that the walk
    // ended at mid.
    listen(low, true);
    listen(g, false);
    listen(mid, true);
    listen(top, false);
    touch(TouchPhase::Began, 100, 100);
    // Reverse draw order, depth first: top, mid (handles); the group and low never see it.
    EXPECT_EQ(log, (std::vector<std::string>{"top:began", "mid:began"}));
    EXPECT_EQ(observedHit, "mid");
}

TEST_F(TouchFixture, GroupReceivesAfterItsChildrenWhenNoneHandles) {
    auto g = newGroup(eng.stage.get());
    g->name = "group";
    auto a = rect(g.get(), "a", 100, 100);
    listen(g, true);
    listen(a, false);
    touch(TouchPhase::Began, 120, 120);
    EXPECT_EQ(log, (std::vector<std::string>{"a:began", "group:began"}));
    EXPECT_EQ(observedHit, "group");
    // Without this the entries of the first touch would still be there and the empty check below
    // would fail.
    log.clear();
    touch(TouchPhase::Began, 400, 400);  // outside every child: the group is not hit
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(observedHit, "null");
}

TEST_F(TouchFixture, WhoTakesPart) {
    struct Case {
        const char* what;
        bool visible;
        float alpha;
        float parentAlpha;
        bool hitTestable;
        bool takes;
    };
    // Invisible or fully transparent objects are passed over unless hitTestable is set. A parent's
    // alpha counts too: in the third row r itself has alpha 1. The limit is zero itself, as 0.01
    // still takes the touch.
    const Case cases[] = {
        {"plain", true, 1, 1, false, true},
        {"alpha 0", true, 0, 1, false, false},
        {"parent alpha 0", true, 1, 0, false, false},
        {"tiny alpha", true, 0.01f, 1, false, true},
        {"invisible", false, 1, 1, false, false},
        {"alpha 0 hit-testable", true, 0, 1, true, true},
        {"invisible hit-testable", false, 1, 1, true, true},
    };
    for (const Case& c : cases) {
        Engine e;
        auto g = newGroup(e.stage.get());
        g->alpha = c.parentAlpha;
        auto r = newRect(g.get(), 50, 50, 100, 100);
        r->visible = c.visible;
        r->alpha = c.alpha;
        r->hitTestable = c.hitTestable;
        bool got = false, stageGot = false;
        // The assignment records the call and its value, true, also marks the touch as handled.
        r->addTouchListener([&](const TouchEvent&) { return got = true; });
        e.events.addTouchListener([&](const TouchEvent&) { return stageGot = true; });
        e.queueTouch(TouchPhase::Began, 50, 50);
        e.step();
        EXPECT_EQ(got, c.takes) << c.what;
        // The stage listener is the exact complement: it runs when r was passed over and stays
        // silent when r handled the touch.
        EXPECT_EQ(stageGot, !c.takes) << c.what;
    }
}

TEST_F(TouchFixture, StageListenersGetUnhandledTouches) {
    auto a = rect(eng.stage.get(), "a", 100, 100);
    listen(a, false);
    int stage = 0;
    eng.events.addTouchListener([&](const TouchEvent& e) {
        ++stage;
        // target is a weak pointer, and at stage level no object is the target, so it must be
        // empty.
        EXPECT_TRUE(e.target.expired());
        return false;
    });
    touch(TouchPhase::Began, 100, 100);
    EXPECT_EQ(stage, 1);
    // a saw the touch but declined it, so the hit is still reported as null.
    EXPECT_EQ(observedHit, "null");
}

TEST_F(TouchFixture, FocusSendsLaterPhasesDirectlyPerTouchId) {
    auto a = rect(eng.stage.get(), "a", 100, 100);
    auto b = rect(eng.stage.get(), "b", 500, 500);
    a->addTouchListener([&](const TouchEvent& e) {
        log.push_back(std::string("a:") + touchPhaseName(e.phase) + ":" + std::to_string(e.id));
        // Focus is set for this touch id alone, and from inside the Began listener, so that the
        // next phase of the same finger already goes to a.
        if (e.phase == TouchPhase::Began) eng.events.setFocus(a, e.id);
        return true;
    });
    listen(b, true);
    touch(TouchPhase::Began, 100, 100, 1);
    touch(TouchPhase::Moved, 500, 500, 1);  // over b, but a has the focus of touch 1
    touch(TouchPhase::Began, 500, 500, 2);  // another finger: normal hit test
    touch(TouchPhase::Ended, 500, 500, 1);
    touch(TouchPhase::Moved, 500, 500, 1);  // focus gone with the end of touch 1
    // a gets its Ended at (500, 500) although b lies there, because focus is dropped only after
    // that phase. The first b entry is touch 2, the last one is touch 1 back under normal hit
    // testing.
    EXPECT_EQ(log, (std::vector<std::string>{"a:began:1", "a:moved:1", "b:began", "a:ended:1", "b:moved"}));
}

TEST_F(TouchFixture, RemovingTheFocusedObjectReleasesFocus) {
    auto g = newGroup(eng.stage.get());
    auto a = rect(g.get(), "a", 100, 100);
    auto under = rect(eng.stage.get(), "under", 500, 500);
    listen(a, true);
    listen(under, true);
    eng.events.setFocus(a, 0);
    EXPECT_EQ(eng.events.focus(0), a);
    // Removing the parent is enough. The test still holds both g and a, so leaving the stage
    // releases the focus, not destruction.
    g->removeSelf();
    EXPECT_EQ(eng.events.focus(0), nullptr);
    touch(TouchPhase::Moved, 500, 500);
    EXPECT_EQ(log, (std::vector<std::string>{"under:moved"}));
}

TEST_F(TouchFixture, HitFollowsTransformsAndAnchors) {
    struct Case {
        float rotation, xScale, anchorX;
        float tx, ty;
        bool hit;
    };
    const Case cases[] = {
        {0, 1, 0.5f, 140, 100, true},                                  // inside the 100 x 20 bar
        {0, 1, 0.5f, 100, 125, false},                                 // below it
        {90, 1, 0.5f, 100, 140, true},                                 // turned upright
        {90, 1, 0.5f, 140, 100, false}, {0, -1, 0.0f, 60, 100, true},  // mirrored: extends to the left of its anchor
        {0, -1, 0.0f, 140, 100, false}, {0, 1, 0.0f, 140, 100, true}, {0, 1, 0.0f, 60, 100, false},
    };
    for (const Case& c : cases) {
        Engine e;
        // The bar covers x 50 to 150 and y 90 to 110. Turned by 90 degrees it covers x 90 to 110
        // and y 50 to 150, so (100, 140) hits and (140, 100) misses. With anchorX 0 it runs from
        // 100 to 200, and xScale -1 flips that about the anchor to 0 to 100.
        auto r = newRect(e.stage.get(), 100, 100, 100, 20);
        r->rotation = c.rotation;
        r->xScale = c.xScale;
        r->anchorX = c.anchorX;
        bool got = false;
        r->addTouchListener([&](const TouchEvent&) { return got = true; });
        e.queueTouch(TouchPhase::Began, c.tx, c.ty);
        e.step();
        EXPECT_EQ(got, c.hit) << c.rotation << " " << c.xScale << " " << c.anchorX << " @" << c.tx << "," << c.ty;
    }
}

TEST_F(TouchFixture, ContainerClipsHits) {
    auto c = newContainer(eng.stage.get(), 100, 100);
    c->x = 100, c->y = 100;
    auto inner = rect(c.get(), "inner", 0, 0, 400);
    listen(inner, true);
    touch(TouchPhase::Began, 120, 120);
    touch(TouchPhase::Began, 300, 300);  // on the child, but clipped away
    EXPECT_EQ(log, (std::vector<std::string>{"inner:began"}));
}

TEST_F(TouchFixture, ListenerRemovingObjectsBelowDuringDispatch) {
    auto low = rect(eng.stage.get(), "low", 100, 100);
    auto top = rect(eng.stage.get(), "top", 100, 100);
    listen(low, true);
    top->addTouchListener([&](const TouchEvent&) {
        log.push_back("top");
        // low is already under the finger when it goes, and its listener would return true. It
        // must be skipped all the same, and the touch must go on to the stage. The local pointer
        // keeps low alive, so the dispatcher has to notice the removal itself.
        low->removeSelf();
        return false;
    });
    int stage = 0;
    // The comma expression counts the call and returns false.
    eng.events.addTouchListener([&](const TouchEvent&) { return ++stage, false; });
    touch(TouchPhase::Began, 100, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"top"}));
    EXPECT_EQ(stage, 1);
}

TEST_F(TouchFixture, EventCarriesStartAndContentCoordinates) {
    auto a = rect(eng.stage.get(), "a", 100, 100);
    std::vector<TouchEvent> got;
    a->addTouchListener([&](const TouchEvent& e) {
        got.push_back(e);
        return true;
    });
    touch(TouchPhase::Began, 90, 95, 3);
    // Still inside a, so the move arrives by hit test and no focus is needed.
    touch(TouchPhase::Moved, 110, 120, 3);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FLOAT_EQ(got[1].x, 110);
    // The start point is kept per touch id from Began, while x and y follow the finger.
    EXPECT_FLOAT_EQ(got[1].xStart, 90);
    EXPECT_FLOAT_EQ(got[1].yStart, 95);
    EXPECT_EQ(got[1].id, 3);
    EXPECT_EQ(got[1].target.lock(), a);
}

}  // namespace
