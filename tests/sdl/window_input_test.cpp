// The window: SDL events become engine touches, gravity and system events; the frame is
// letterboxed into the window. Runs on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "tests/support/sdl_scene.h"

using namespace engine;

namespace {

// Feeds events through SDL's own queue and records what the engine's listeners hear. A test calls
// open first, pushes events, then pumps to hand them to the backend and steps the engine so that
// the listeners run.
struct Window : ::testing::Test {
    Engine eng{{.assetRoot = sdltest::fixtures(), .device = sdltest::device(2048, 1536)}};
    std::unique_ptr<sdl::Backend> be;
    std::vector<TouchEvent> touches;
    std::vector<SystemEventType> systems;
    std::vector<AccelEvent> accels;

    void open(int w, int h) {
        std::string err;
        be = sdl::Backend::create(eng, {.windowWidth = w, .windowHeight = h, .preferGL = false}, &err);
        if (!be) GTEST_SKIP() << "no window on this video driver: " << err;
        eng.fonts = be->fonts();
        eng.system = be->system();
        eng.events.addTouchListener([this](const TouchEvent& e) {
            touches.push_back(e);
            return true;
        });
        eng.events.addSystemListener([this](const SystemEvent& e) { systems.push_back(e.type); });
        eng.events.addAccelListener([this](const AccelEvent& e) { accels.push_back(e); });
        // Done after the listeners are added and before the lists are emptied, so that events from
        // opening the window are used up here and do not count in a test.
        pump();  // whatever the window itself raised on opening
        eng.step();
        touches.clear();
        systems.clear();
    }
    // The flag starts false at each call, so the answer is about the events handled in this call
    // alone.
    bool pump() {
        bool quit = false;
        be->pumpInput(quit);
        return quit;
    }
    // SDL copies the event into its queue, so callers may change and push the same variable again.
    // A result of 1 means it was queued; 0 means a filter dropped it.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // The event is a union, and motion and button lay out their fields differently, so the
        // position has to go into the member that belongs to the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.which = 0;
        } else {
            e.button.x = x, e.button.y = y, e.button.which = 0, e.button.button = SDL_BUTTON_LEFT;
        }
        push(e);
    }
    void window(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        push(e);
    }
    void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        push(e);
    }
};

TEST_F(Window, LeftButtonIsATouchInContentCoordinates) {
    open(1024, 768);
    mouse(SDL_MOUSEBUTTONDOWN, 512, 384);
    mouse(SDL_MOUSEMOTION, 600, 384);
    mouse(SDL_MOUSEBUTTONUP, 600, 400);
    mouse(SDL_MOUSEMOTION, 700, 400);  // no button: no touch
    pump();
    eng.step();
    // Four events but three touches. The window shows half a pixel per content unit, so positions
    // double: 512 becomes 1024, 600 becomes 1200 and 400 becomes 800.
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].phase, TouchPhase::Began);
    EXPECT_NEAR(touches[0].x, 1024, 3);
    EXPECT_NEAR(touches[0].y, 768, 3);
    EXPECT_EQ(touches[1].phase, TouchPhase::Moved);
    EXPECT_NEAR(touches[1].x, 1200, 3);
    EXPECT_EQ(touches[2].phase, TouchPhase::Ended);
    EXPECT_NEAR(touches[2].y, 800, 3);
}

TEST_F(Window, LetterboxedWindowMapsItsBarsOutsideTheContent) {
    open(1000, 500);  // wider than 4:3: bars left and right
    // The height decides the scale: 500 / 1536 is about 0.326, the content is about 667 pixels
    // wide, and each bar is about 167.
    const float s = 500.0f / 1536;
    const float bar = (1000 - 2048 * s) / 2;
    Point p = be->windowToContent(bar, 0);
    EXPECT_NEAR(p.x, 0, 4);
    EXPECT_NEAR(p.y, 0, 4);
    p = be->windowToContent(500, 250);
    EXPECT_NEAR(p.x, 1024, 4);
    EXPECT_NEAR(p.y, 768, 4);
    // Halfway into the left bar is about 83 pixels before the content, which comes out near x =
    // -256. Positions in the bars are not clamped to the edge.
    EXPECT_LT(be->windowToContent(bar / 2, 250).x, 0);
}

TEST_F(Window, FingersAreTouchesWithTheirOwnIds) {
    open(1024, 768);
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 77;
    // SDL gives finger positions as fractions of the window: 0.25 of 1024 is pixel 256, or 512 in
    // content units, and 0.5 of 768 is pixel 384, or 768.
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.5f;
    push(e);
    // The same event with only its type changed, so the finger that lifts is the one that went
    // down.
    e.type = SDL_FINGERUP;
    push(e);
    pump();
    eng.step();
    ASSERT_EQ(touches.size(), 2u);
    // The engine's ids are its own: SDL's finger 77 arrives as touch 1.
    EXPECT_EQ(touches[0].id, 1);
    EXPECT_EQ(touches[1].phase, TouchPhase::Ended);
    EXPECT_NEAR(touches[0].x, 512, 3);
    EXPECT_NEAR(touches[0].y, 768, 3);
}

// Focus changes send nothing (coming back to the window once restarted the page); the
// window minimised and restored, and the app sent to the background and back, suspend and
// resume, each once.
TEST_F(Window, MinimisedAndRestoredSuspendAndResumeButFocusDoesNot) {
    open(1024, 768);
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    window(SDL_WINDOWEVENT_RESTORED);  // restored without being minimised is no resume
    pump();
    eng.step();
    EXPECT_TRUE(systems.empty());
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    // Minimised a second time with no restore between, which must not suspend again. The focus
    // events around it add nothing either.
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    window(SDL_WINDOWEVENT_RESTORED);
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    push(bg);
    SDL_Event fg{};
    fg.type = SDL_APP_DIDENTERFOREGROUND;
    push(fg);
    // All seven events go through one pump and one step, so the list below also checks that
    // suspends and resumes keep their order.
    pump();
    eng.step();
    const std::vector<SystemEventType> want{SystemEventType::ApplicationSuspend, SystemEventType::ApplicationResume,
                                            SystemEventType::ApplicationSuspend, SystemEventType::ApplicationResume};
    EXPECT_EQ(systems, want);
}

// O flips the landscape side; the display's orientation event sets it, and portrait
// readings leave it.
TEST_F(Window, TheOKeyAndTheDisplaysOrientationTurnTheLandscapeSide) {
    open(1024, 768);
    // Set by hand so that the first flip has a known side to start from. The side changes while
    // the events are pumped, and no engine step is needed before reading it.
    eng.device.orientation = "landscapeLeft";
    key(SDLK_o);
    pump();
    EXPECT_EQ(eng.device.orientation, "landscapeRight");
    key(SDLK_o);
    pump();
    EXPECT_EQ(eng.device.orientation, "landscapeLeft");
    auto display = [&](int o) {
        SDL_Event e{};
        e.type = SDL_DISPLAYEVENT;
        e.display.event = SDL_DISPLAYEVENT_ORIENTATION;
        e.display.data1 = o;
        push(e);
        pump();
    };
    display(SDL_ORIENTATION_LANDSCAPE);
    EXPECT_EQ(eng.device.orientation, "landscapeRight");
    // Sent while the side is landscapeRight, the value the next check expects to find untouched.
    display(SDL_ORIENTATION_PORTRAIT);
    EXPECT_EQ(eng.device.orientation, "landscapeRight");
    display(SDL_ORIENTATION_LANDSCAPE_FLIPPED);
    EXPECT_EQ(eng.device.orientation, "landscapeLeft");
}

TEST_F(Window, ArrowKeysTiltASimulatedDevice) {
    open(1024, 768);
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);
    key(SDLK_UP);
    pump();
    // Keys only set the tilt; the readings reach the listener as the engine steps, and back() is
    // the newest of them.
    for (int i = 0; i < 12; ++i) eng.step();
    ASSERT_FALSE(accels.empty());
    // Each press adds a tenth: two to the right give 0.2 in gy and one up gives -0.1 in gx. A
    // vector of length 1 with those two parts has about 0.97 left for the third, which fits the
    // check on gz.
    EXPECT_NEAR(accels.back().gy, 0.2, 1e-6);
    EXPECT_NEAR(accels.back().gx, -0.1, 1e-6);
    EXPECT_LT(accels.back().gz, -0.9);
    // The 0 key levels the device again in one press, however many arrow presses came before.
    key(SDLK_0);
    pump();
    for (int i = 0; i < 12; ++i) eng.step();
    EXPECT_NEAR(accels.back().gy, 0, 1e-9);
}

TEST_F(Window, EscapeAndClosingAskToQuit) {
    open(1024, 768);
    // With nothing pressed there is no request, so the two answers below come from the escape key
    // and the quit event.
    EXPECT_FALSE(pump());
    key(SDLK_ESCAPE);
    EXPECT_TRUE(pump());
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    EXPECT_TRUE(pump());
}

TEST_F(Window, DrawsTheStageIntoTheWindow) {
    open(1024, 768);
    // Half the content's width and height around its centre, so in this window it fills x from 256
    // to 768 and y from 192 to 576. Pixel (512, 384) is inside it and (10, 10) is on the empty
    // stage.
    newRect(eng.stage.get(), 1024, 768, 1024, 768)->fill.color = {1, 0, 0, 1};
    be->draw();
    be->present();
    sdl::FramePixels f;
    ASSERT_TRUE(be->readFrame(f));
    EXPECT_EQ(f.w, 1024);
    EXPECT_EQ(f.h, 768);
    EXPECT_EQ(f.at(512, 384), 0xFF0000u);
    EXPECT_EQ(f.at(10, 10), 0u);
}

TEST_F(Window, SystemServicesRecordWhatTheyWereAsked) {
    open(1024, 768);
    auto& sys = *be->system();
    sys.setIdleTimer(false);
    EXPECT_FALSE(sys.idleTimerOn);
    // The idle timer is carried through to SDL's screen saver switch, which is off while the timer
    // is off.
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    // Turning it on again is checked too, and it leaves SDL's setting enabled for what runs next
    // in this process.
    sys.setIdleTimer(true);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    sys.setStatusBarHidden(true);
    EXPECT_TRUE(sys.statusBarHidden);
}

}  // namespace
