// The scroll view and the push button, driven by queued touches on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/include/engine/engine.h"
#include "engine/include/engine/widgets.h"

using namespace engine;

namespace {

struct Widgets : ::testing::Test {
    // The asset root points at the fixtures because the button tests load image files. The content
    // height of 1536 equals the height of the scroll view, so the view fills the screen from top
    // to bottom.
    Engine engine{EngineOptions{.assetRoot = ORBELUNE_FIXTURES, .device = {}, .seed = 1, .contentHeight = 1536}};

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step();
    }
    void touch(TouchPhase p, float x, float y) {
        // The same id each time, so successive calls act as one finger.
        engine.queueTouch(p, x, y, 1);
        engine.step();
    }
    // A drag from (x, y0) to (x, y1) in `steps` frames, optionally resting before lifting.
    void drag(float x, float y0, float y1, int steps, int restFrames = 0) {
        touch(TouchPhase::Began, x, y0);
        // Counts from 1 because Began already stands at y0, and the last step lands exactly on y1.
        // From 1000 to 800 in 5 steps gives 960, 920, 880, 840 and 800, one a frame.
        for (int i = 1; i <= steps; ++i) touch(TouchPhase::Moved, x, y0 + (y1 - y0) * float(i) / float(steps));
        // The finger stays down without moving, so the speed has died away before the lift and no
        // fling follows. With no rest frames the lift comes at full speed.
        frames(restFrames);
        touch(TouchPhase::Ended, x, y1);
    }

    std::shared_ptr<ScrollView> view(float scrollHeight = 3000) {
        // With the default height the content can move from 0 down to 1536 - 3000 = -1464.
        auto v = ScrollView::create(engine.events, {.width = 2048, .height = 1536, .scrollHeight = scrollHeight});
        // Touches are found by walking the stage, so the view has to be on it before a drag can
        // reach it.
        engine.stage->insert(v);
        return v;
    }
};

}  // namespace

TEST_F(Widgets, ADragMovesTheContentByTheFingersWay) {
    auto v = view();
    EXPECT_FALSE(v->children()[0]->visible);  // the hidden background
    drag(500, 1000, 800, 5, 10);
    EXPECT_FLOAT_EQ(v->contentY(), -200);
    frames(60);
    EXPECT_FLOAT_EQ(v->contentY(), -200);  // the finger rested: no fling
    EXPECT_FALSE(v->isMoving());
    EXPECT_FLOAT_EQ(v->content()->x, 0);  // never sideways
}

TEST_F(Widgets, AFlingCarriesOnAndSlowsToAStop) {
    auto v = view();
    drag(500, 1200, 1000, 4);  // 50 units a frame, lifted at once (and already a frame on)
    const float released = v->contentY();
    EXPECT_LT(released, -200);
    EXPECT_TRUE(v->isMoving());
    frames(10);
    const float later = v->contentY();
    EXPECT_LT(later, released - 50);
    // Ten seconds of virtual time, ample for the fling to die out. Where it stops is not fixed,
    // only that it went further and stayed within the range.
    frames(600);
    EXPECT_FALSE(v->isMoving());
    EXPECT_LT(v->contentY(), later);
    EXPECT_GE(v->contentY(), v->minContentY());
}

TEST_F(Widgets, TheEndsResistAndSpringBack) {
    auto v = view();
    touch(TouchPhase::Began, 500, 400);
    touch(TouchPhase::Moved, 500, 700);  // 300 down from the top
    // Past the end the content follows at half the finger's way: 300 down gives 150.
    EXPECT_FLOAT_EQ(v->contentY(), 150);
    touch(TouchPhase::Ended, 500, 700);
    EXPECT_TRUE(v->isMoving());
    // The frame that delivers the lift already moves the content back, so it is below 150 without
    // a further step.
    EXPECT_LT(v->contentY(), 150);
    frames(90);
    EXPECT_FLOAT_EQ(v->contentY(), 0);
    EXPECT_FALSE(v->isMoving());
    // A hard fling upwards stops at the bottom end.
    for (int i = 0; i < 3; ++i) drag(500, 1500, 100, 3);
    frames(600);
    // One drag covers 1400 of the 1464 units, so the repeats push past the end. The content has to
    // settle exactly on it.
    EXPECT_FLOAT_EQ(v->contentY(), v->minContentY());
    EXPECT_FLOAT_EQ(v->minContentY(), 1536 - 3000);
}

TEST_F(Widgets, ShortContentDoesNotScroll) {
    // The content is shorter than the view, so 1536 - 1000 would be a positive end position. The
    // content has to rest at 0 and not move towards that.
    auto v = view(1000);
    drag(500, 1000, 600, 5, 10);
    frames(120);
    EXPECT_FLOAT_EQ(v->contentY(), 0);
}

TEST_F(Widgets, LockStopsScrollingButNotTheListener) {
    auto v = view();
    std::vector<TouchPhase> phases;
    v->setListener([&](const TouchEvent& e) {
        phases.push_back(e.phase);
        return true;
    });
    // The lock stops the movement only. The listener still gets the whole sequence, with one Moved
    // for each of the three steps.
    v->setVerticalLock(true);
    drag(500, 1000, 700, 3);
    frames(30);
    EXPECT_FLOAT_EQ(v->contentY(), 0);
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved,
                                               TouchPhase::Moved, TouchPhase::Ended}));
    v->setVerticalLock(false);
    drag(500, 1000, 700, 3, 10);
    // Exactly the 300 of this drag: nothing of the locked one was stored up and added later.
    EXPECT_FLOAT_EQ(v->contentY(), -300);
}

TEST_F(Widgets, JumpPlacesTheContentAtOnce) {
    auto v = view();
    v->scrollToPosition(-700);
    EXPECT_FLOAT_EQ(v->contentY(), -700);
    frames(30);
    EXPECT_FLOAT_EQ(v->contentY(), -700);
    v->scrollToPosition(350);  // beyond the top: as asked
    EXPECT_FLOAT_EQ(v->contentY(), 350);
    // A fling in progress stops at a jump.
    drag(500, 1200, 1000, 4);
    // The lift left the content in motion. If the jump set only the position, the remaining speed
    // would carry it away from -100 in the next 30 frames.
    v->scrollToPosition(-100);
    frames(30);
    EXPECT_FLOAT_EQ(v->contentY(), -100);
    v->setScrollHeight(5000);
    // The lower end follows the new height at once, with no frame in between.
    EXPECT_FLOAT_EQ(v->minContentY(), 1536 - 5000);
}

TEST_F(Widgets, ATouchOnAListeningChildGoesToTheChild) {
    auto v = view();
    // The thumbnail covers 200 to 400 both ways, so the drag from 300 to 250 stays on it
    // throughout.
    auto thumb = newRect(v->content().get(), 300, 300, 200, 200);
    int began = 0;
    thumb->addTouchListener([&](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) ++began;
        // Taking the touch here keeps it from the view behind, which is why the content does not
        // scroll.
        return true;
    });
    int viewTouches = 0;
    v->setListener([&](const TouchEvent&) {
        ++viewTouches;
        return true;
    });
    drag(300, 300, 250, 2, 10);  // begins on the thumbnail
    EXPECT_EQ(began, 1);
    EXPECT_FLOAT_EQ(v->contentY(), 0);
    // Beside it the content scrolls, and it moves with the content.
    drag(900, 1000, 900, 2, 10);
    EXPECT_FLOAT_EQ(v->contentY(), -100);
    EXPECT_GT(viewTouches, 0);
    // These bounds include the scroll of the parent: 300 - 100 = 200, though the thumbnail's own y
    // is unchanged.
    EXPECT_NEAR(thumb->contentBounds().centerY(), 200, 1e-3);
}

TEST_F(Widgets, ARemovedViewLeavesTheFrameLoop) {
    // Taken as a baseline, so the test does not depend on how many frame listeners the engine has
    // of its own.
    const size_t before = engine.events.frameListenerCount();
    auto v = view();
    EXPECT_EQ(engine.events.frameListenerCount(), before + 1);
    v->removeSelf();
    v.reset();
    // The count is read only after some frames, so the listener may be dropped by the frame loop
    // and not at the removal itself.
    frames(2);
    EXPECT_EQ(engine.events.frameListenerCount(), before);
}

// ---- Push button ---------------------------------------------------------------------

namespace {

struct Buttons : Widgets {
    // Members of the fixture, as the callbacks below reach them through this and run long after
    // button() has returned.
    int presses = 0, releases = 0;
    std::shared_ptr<PushButton> button(bool enabled = true) {
        auto b = PushButton::create(engine, {.defaultFile = "particles/spark.png",
                                             .overFile = "skeleton/fixture2.png",
                                             .width = 200.0f,
                                             .height = 100.0f,
                                             .label = "Go",
                                             .labelColor = {0, 0, 0, 1},
                                             .labelOverColor = {1, 0, 0, 0.5f},
                                             .onPress = [this](const TouchEvent&) { ++presses; },
                                             .onRelease = [this](const TouchEvent&) { ++releases; },
                                             .enabled = enabled});
        b->x = 1000;
        b->y = 700;
        engine.stage->insert(b);
        return b;
    }
};

}  // namespace

TEST_F(Buttons, PressShowsThePressedViewAndReleaseCalls) {
    auto b = button();
    EXPECT_TRUE(b->defaultView()->visible);
    EXPECT_FALSE(b->overView()->visible);
    EXPECT_FLOAT_EQ(b->defaultView()->width, 200);
    touch(TouchPhase::Began, 1010, 710);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(b->pressed());
    EXPECT_TRUE(b->overView()->visible);
    EXPECT_FALSE(b->defaultView()->visible);
    // Red is 1 in the pressed label colour and 0 in the rest colour, so this one channel tells
    // which is in use.
    EXPECT_FLOAT_EQ(b->label()->fill.color.r, 1);
    // The button is 200 wide, so this point is well outside it. It still gets the move, which
    // means the press holds the touch and not the hit test.
    touch(TouchPhase::Moved, 1500, 710);  // off the button: the rest view again
    EXPECT_TRUE(b->defaultView()->visible);
    touch(TouchPhase::Moved, 1050, 690);  // back on
    EXPECT_TRUE(b->overView()->visible);
    touch(TouchPhase::Ended, 1050, 690);
    // The finger left and came back, and that still counts as one press and one release. What
    // matters is where the finger is when it lifts.
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(b->pressed());
    EXPECT_TRUE(b->defaultView()->visible);
    EXPECT_FLOAT_EQ(b->label()->fill.color.r, 0);
}

TEST_F(Buttons, EndingOffTheButtonReleasesNothing) {
    auto b = button();
    touch(TouchPhase::Began, 1000, 700);
    touch(TouchPhase::Moved, 1600, 700);
    touch(TouchPhase::Ended, 1600, 700);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 0);
}

TEST_F(Buttons, ADisabledButtonLetsTouchesThrough) {
    // Larger than the button and at the same place, so a touch that the button lets through lands
    // here.
    auto below = newRect(engine.stage.get(), 1000, 700, 400, 400);
    engine.stage->toBack(below.get());
    int belowTouches = 0;
    below->addTouchListener([&](const TouchEvent&) {
        ++belowTouches;
        return true;
    });
    auto b = button(false);
    touch(TouchPhase::Began, 1000, 700);
    touch(TouchPhase::Ended, 1000, 700);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(releases, 0);
    // Both Began and Ended went through, so a disabled button takes no part in either phase.
    EXPECT_EQ(belowTouches, 2);
    b->setEnabled(true);
    touch(TouchPhase::Began, 1000, 700);
    touch(TouchPhase::Ended, 1000, 700);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    // Still 2: once enabled, the button keeps both phases to itself.
    EXPECT_EQ(belowTouches, 2);
}

TEST_F(Buttons, ReadyMadeViewsAndARemovalInTheCallback) {
    auto rest = std::make_shared<RectObject>(ObjectKind::RoundedRect);
    rest->width = 240, rest->height = 80;
    auto over = std::make_shared<RectObject>(ObjectKind::RoundedRect);
    over->width = 240, over->height = 80;
    // The callback is stored with the button. Capturing a shared pointer there would let the
    // button keep itself alive, and the last check could not hold.
    std::weak_ptr<PushButton> weak;
    auto b = PushButton::create(engine, {.defaultView = rest, .overView = over, .onRelease = [&](const TouchEvent&) {
                                             // This takes the button off the stage while its own
                                             // touch is still being handled. self keeps it alive
                                             // for the length of the call.
                                             if (auto self = weak.lock()) self->removeSelf();
                                         }});
    // Has to be set before the first touch, as the callback reads it by reference.
    weak = b;
    engine.stage->insert(b);
    // Leaves the stage as the owner, so the removal in the callback is what lets the button go.
    b.reset();
    touch(TouchPhase::Began, 0, 0);
    touch(TouchPhase::Ended, 0, 0);
    // Holds only if neither the dispatcher nor a leftover focus still owns the button once the
    // frame is over.
    EXPECT_TRUE(weak.expired());
}
