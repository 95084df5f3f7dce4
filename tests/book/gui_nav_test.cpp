// The page map: the map button, the field of bubbles, the jump to a page, the about
// page's exit.
#include <fstream>

#include "book/framework/device.h"
#include "book/framework/gui_menu.h"
#include "book/framework/gui_nav.h"
#include "book/framework/textmodule.h"
#include "engine/include/engine/widgets.h"
#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;

using test::writePng;

// The page map's images, both sets.
void writeMapImages(const std::string& root) {
    const std::filesystem::path gui = std::filesystem::path(root) / "images" / "gui";
    for (const char* n : {"btn_map_off", "btn_map_on", "btn_exit"}) writePng(gui / (std::string(n) + ".png"), 193, 193);
    writePng(gui / "filter.png", 2048, 1536);
    writePng(gui / "dots.png", 2048, 1536);
    writePng(gui / "radial.png", 1100, 1100);
    for (const char* sfx : {"", "@2"}) {
        // The test on the suffix's first character is false for the empty string, so the plain set
        // has full size and the @2 set half: bub is 468 by 482 and bub@2 is 234 by 241.
        const int div = *sfx ? 2 : 1;
        writePng(gui / (std::string("bub") + sfx + ".png"), 468 / div, 482 / div);
        writePng(gui / (std::string("oval") + sfx + ".png"), 114 / div, 114 / div);
        for (const char* t :
             {"p1_title", "p1_1",  "p1_2",  "p1_3",  "p2_5",  "p2_4",  "p2_7",  "p2_6",  "p3_9",  "p3_8", "p3_11",
              "p3_10",    "p4_13", "p4_12", "p4_15", "p4_14", "p5_17", "p5_16", "p5_19", "p5_18", "p5_20"})
            writePng(gui / (std::string(t) + sfx + ".png"), 400 / div, 400 / div);
    }
    // The two language images differ in size, so the language test can show that the title keeps
    // its position whatever the size of the picture.
    writePng(std::filesystem::path(root) / "text" / "en_title_nav.png", 400, 120);
    writePng(std::filesystem::path(root) / "text" / "fr_title_nav.png", 440, 150);
}

// Adds the image writing to the given options and leaves the others as they are; a beforeStart
// already set in them is replaced. The images are written from this hook because the asset root is
// read from the book itself.
FixtureOptions withMapImages(FixtureOptions o = {}) {
    o.beforeStart = [](Book& b) { writeMapImages(b.eng.assets.root()); };
    return o;
}

// Counts the starts of one sound clip in the trace from index from on. Callers take the trace's
// size as a mark before the action they test, so that sounds from showing the page or opening the
// map don't count.
int plays(BookFixture& f, const std::string& clip, size_t from = 0) {
    int n = 0;
    const auto& all = f.traceAll();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i]["ev"] == "play" && all[i]["clip"] == clip) ++n;
    return n;
}

// Collects the page transition events from index from on, in trace order. For one page change,
// entry 0 is the out half and entry 1 the in half, which is what the tests index.
std::vector<nlohmann::json> tranSince(BookFixture& f, size_t from) {
    std::vector<nlohmann::json> out;
    const auto& all = f.traceAll();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i]["ev"] == "tran") out.push_back(all[i]);
    return out;
}

GuiNav& nav(BookFixture& f) { return *f.book().gui_nav; }

// The centre in content coordinates, the ones touches are given in. It holds only for the moment
// of the call: after the field has scrolled or a bubble has grown it must be taken again.
engine::Point centreOf(const engine::DisplayObject& o) {
    auto b = o.contentBounds();
    return {b.centerX(), b.centerY()};
}

// Taps the button wherever the layout put it. The same button opens the map, closes it, or leaves
// the about page, depending on the state the navigation is in.
void pressMap(BookFixture& f) {
    auto c = centreOf(*nav(f).button());
    f.tapAt(c.x, c.y);
}

// Shows a page and waits until the map button listens. Story pages and the about page
// are test pages here, whatever modules the book has for them.
void showPage(BookFixture& f, const PageId& id) {
    // The test page is installed before changePage is called. Other pages, such as logo or
    // testsync, are shown as the book defines them.
    if (isStoryPage(id) || id == "about") f.setTestPage(id, f.testPartCount(id));
    f.gal().changePage(id);
    // ASSERT macros return from the function they stand in, so they need a void function and end
    // only this helper, not the test that called it.
    ASSERT_TRUE(f.untilPage(id));
    f.frames(2);  // the page show's reset
    ASSERT_TRUE(f.advanceUntil([&] { return nav(f).listening(); }, 3000));
}

// Whole frames up to the last one at or before virtual time t.
void advanceTo(BookFixture& f, double t) {
    while (f.now() + engine::kFrameMs <= t + 1e-6) f.frames(1);
}

// A tap whose began phase is delivered at the returned time, its ended one frame later.
double tapAtTime(BookFixture& f, float x, float y) {
    // A queued touch is delivered by the next frame, so the clock is read after that frame and
    // gives the moment the began phase arrived. Delays that count from the start of a touch are
    // measured from this value.
    f.eng().queueTouch(engine::TouchPhase::Began, x, y);
    f.frames(1);
    const double began = f.now();
    f.eng().queueTouch(engine::TouchPhase::Ended, x, y);
    f.frames(1);
    return began;
}

// Opens the map on the page shown; returns the time at which it opened.
double openMap(BookFixture& f) {
    pressMap(f);
    // EXPECT is used here because the function returns a value, which an ASSERT doesn't allow. The
    // time returned is that of the first frame on which the map was seen open, so it is exact to
    // one frame.
    EXPECT_TRUE(f.advanceUntil([&] { return nav(f).isOpen(); }, 500));
    return f.now();
}

// The bubble's y inside the scrolled layer, not on the screen; adding the scroll view's contentY
// gives the screen position. The page must have a bubble, since the pointer isn't checked.
float navY(const GuiNav& n, const PageId& id) { return n.bubble(id)->group->y; }

// ---------------------------------------------------------------------------

TEST(PageMap, IsBuiltOnceIntoTheGuiGroupInItsLayers) {
    // No first scene is started, so the checks below see the map as built, before any page show
    // has reset it.
    BookFixture f(withMapImages({.goFirstScene = false}));
    GuiNav& n = nav(f);
    auto gui = f.pageCycle().guiGroup();
    ASSERT_TRUE(n.built());
    // Layers from the bottom, the settings menu above them.
    std::vector<std::string> names;
    // Children are listed from the bottom layer up, so this one comparison checks both which
    // layers exist and what covers what.
    for (auto& c : gui->children()) names.push_back(c->name);
    EXPECT_EQ(names, (std::vector<std::string>{"gp_screen", "gp_bg", "navScroll", "gp_btn", "gp_menu"}));
    // The glow first, then the bubbles screen by screen, slot by slot.
    std::vector<std::string> order;
    for (auto& c : n.bubbleLayer()->children()) order.push_back(c->name);
    std::vector<std::string> want{"radial", "bubble_title"};
    for (const char* p : {"1",  "2",  "3",  "5",  "4",  "7",  "6",  "9",  "8",  "11",
                          "10", "13", "12", "15", "14", "17", "16", "19", "18", "20"})
        want.push_back(std::string("bubble_") + p);
    EXPECT_EQ(order, want);
    // Thumbnails by screen and slot, with their sides; page numbers on every bubble but the title's.
    struct Case {
        PageId page;
        std::string thumb;
        float side;
    };
    // Thumbnail names hold the map screen and the page: p2_7 is page 7 on the second screen. The
    // title's bubble is the one case here without a number.
    for (const Case& c : {Case{"title", "p1_title", 516}, Case{"1", "p1_1", 382}, Case{"3", "p1_3", 434},
                          Case{"5", "p2_5", 460}, Case{"7", "p2_7", 501}, Case{"20", "p5_20", 504}}) {
        const GuiNav::Bubble* b = n.bubble(c.page);
        ASSERT_TRUE(b) << c.page;
        EXPECT_EQ(b->thumb->name, c.thumb);
        EXPECT_FLOAT_EQ(b->thumb->width, c.side);
        EXPECT_EQ(b->number != nullptr, c.page != "title") << c.page;
        if (b->number) {
            EXPECT_EQ(b->number->text, c.page);
        }
        EXPECT_FLOAT_EQ(b->group->alpha, 0);
        EXPECT_FALSE(GuiNav::carriesImage(*b->thumb)) << "thumbnails carry images only while the map is open";
    }
    // Each screen lies 1100 units below the previous one (plus the bubbles' random offsets).
    EXPECT_NEAR(navY(n, "5") - navY(n, "title"), 1100, 60);
    EXPECT_NEAR(navY(n, "17") - navY(n, "5"), 3 * 1100, 60);
    EXPECT_GT(navY(n, "20"), navY(n, "17"));
    // The bounds of the bubble groups are merged into one box, so the expected scroll height
    // follows the random offsets instead of being a fixed number.
    engine::Bounds field;
    for (auto& b : n.bubbles()) field.add(b.group->contentBounds());
    EXPECT_FLOAT_EQ(n.scrollView()->scrollHeight(), field.height() + 100) << "the field's height + 100";
    EXPECT_FALSE(n.isOpen());
    EXPECT_EQ(n.state, "off");
    EXPECT_FALSE(n.listening()) << "the first reset lets the button listen";
    EXPECT_EQ(n.buttonImage(), "btn_map_off");
    EXPECT_TRUE(GuiNav::carriesImage(*n.button()));
}

TEST(PageMap, TheButtonAndThePageNumbersFollowTheScreen) {
    struct Case {
        std::string device;
        bool unscaled;
        float numberSize;
    };
    for (const Case& c : {Case{"2048x1536@iPad", true, 60}, Case{"2732x2048@iPad", false, 60},
                          Case{"1920x1080@Pixel:420", false, 90}}) {
        BookFixture f({.device = c.device, .goFirstScene = false});
        GuiNav& n = nav(f);
        const Device& d = *f.book().device;
        const float W = float(d.screenWidth);
        // The extra factor 1.1 applies only when the device scale isn't 1. At scale 1 the button
        // stays 193 units wide; at a scale of 1.25, k would be 1.375 and the width about 265.4.
        const float k = d.scale == 1 ? 1.0f : float(d.scale * 1.1);
        EXPECT_EQ(k == 1.0f, c.unscaled) << c.device;
        auto btn = n.button();
        EXPECT_NEAR(btn->width, 193 * k, 0.01) << c.device;
        EXPECT_NEAR(btn->height, 193 * k, 0.01) << c.device;
        EXPECT_NEAR(btn->x, W - 100 * k, 0.01) << c.device;
        EXPECT_NEAR(btn->y, 100 * k, 0.01) << c.device;
        EXPECT_FLOAT_EQ(n.bubble("9")->number->fontSize, c.numberSize) << c.device;
        // The title image takes the plain device scale, without the button's factor of 1.1.
        EXPECT_FLOAT_EQ(n.titleImage()->xScale, float(f.book().device->scale)) << c.device;
    }
}

TEST(PageMap, OpeningOnStoryPageFive) {
    BookFixture f(withMapImages());
    showPage(f, "5");
    GuiNav& n = nav(f);
    GuiMenu& menu = *f.book().gui_menu;
    const size_t mark = f.traceAll().size();
    pressMap(f);
    // The button's picture changes with the press itself, while the opening waits for its timer; a
    // check after the map has opened couldn't tell the two apart.
    EXPECT_EQ(n.buttonImage(), "btn_map_on");
    EXPECT_FALSE(n.isOpen()) << "the map opens 100 ms after the press";
    ASSERT_TRUE(f.advanceUntil([&] { return n.isOpen(); }, 500));
    const double opened = f.now();
    EXPECT_EQ(plays(f, "on", mark), 1);
    // The field is scrolled so that page 5's bubble is in the middle of the screen.
    EXPECT_FLOAT_EQ(n.scrollView()->contentY(), -(navY(n, "5") - 768));
    // A picture of the page lies behind the whole GUI; the menu button rests.
    ASSERT_EQ(n.captureLayer()->numChildren(), 1u);
    EXPECT_EQ(n.captureLayer()->child(0)->kind, engine::ObjectKind::Capture);
    EXPECT_EQ(f.pageCycle().guiGroup()->indexOf(n.captureLayer().get()), 0);
    EXPECT_FLOAT_EQ(f.pageCycle().guiGroup()->alpha, 1);
    EXPECT_FALSE(menu.buttonOn());
    EXPECT_FALSE(n.listening());

    // 525 ms: the images; 550 ms: the pop-in wave, forward from the bubble of page 3
    // (position 5 of the layer) and backward from the bubble of page 2 (position 4).
    f.advance(500);
    EXPECT_FALSE(GuiNav::carriesImage(*n.bubble("5")->thumb));
    ASSERT_TRUE(f.advanceUntil([&] { return n.state == "exit"; }, 100));
    const double wave = f.now();
    EXPECT_GE(wave - opened, 550);
    // Timers fire on whole frames, so the wave begins on the first frame at or after 550 ms and at
    // most one frame late.
    EXPECT_LT(wave - opened, 550 + engine::kFrameMs + 0.01);
    EXPECT_TRUE(GuiNav::carriesImage(*n.bubble("5")->thumb));
    EXPECT_TRUE(GuiNav::carriesImage(*n.bubble("title")->frame));
    EXPECT_TRUE(GuiNav::carriesImage(*n.glow()));
    EXPECT_EQ(n.buttonImage(), "btn_exit");
    // Two frames are enough for the first bubble in each direction to become visible, but not for
    // the next ones, so exactly pages 3 and 2 may show.
    f.frames(2);
    for (auto& b : n.bubbles()) {
        const bool first = b.page == "3" || b.page == "2";
        EXPECT_EQ(b.group->alpha > 0, first) << "bubble " << b.page;
    }
    EXPECT_FLOAT_EQ(n.bubble("5")->group->xScale, 0.8f) << "waiting its turn at 0.8";
    // 800 ms: the glow marks page 5's thumbnail.
    advanceTo(f, wave + 249);
    EXPECT_FLOAT_EQ(n.glow()->alpha, 0);
    f.frames(2);
    EXPECT_GT(n.glow()->alpha, 0);
    // The thumbnail sits in a group that is still being scaled, so its origin is converted to
    // content coordinates and from there into the layer that holds the glow. The glow lies 4 units
    // further along both axes.
    const auto t = n.bubbleLayer()->contentToLocal(n.bubble("5")->thumb->localToContent({0, 0}));
    EXPECT_NEAR(n.glow()->x, t.x + 4, 1) << "placed on the thumbnail of a bubble that still settles";
    EXPECT_NEAR(n.glow()->y, t.y + 4, 1);
    // The exit listens 1500 ms after the wave began.
    advanceTo(f, wave + 1499);
    EXPECT_FALSE(n.listening());
    f.frames(1);
    EXPECT_TRUE(n.listening());
    // The last bubbles are still landing when the exit begins to listen, so the final alpha and
    // scale are read a little later.
    f.advance(100);
    for (auto& b : n.bubbles()) {
        EXPECT_FLOAT_EQ(b.group->alpha, 1) << b.page;
        EXPECT_FLOAT_EQ(b.group->xScale, 1) << b.page;
    }
    EXPECT_FLOAT_EQ(n.filter()->alpha, 0.85f);
    EXPECT_FLOAT_EQ(n.dots()->alpha, 1);
    EXPECT_NEAR(menu.group("nav")->alpha, 0.4f, 1e-4) << "the menu button is dimmed while the map is open";
    EXPECT_TRUE(n.listening());
}

TEST(PageMap, TappingABubbleJumpsThroughFadeBlack) {
    struct Case {
        PageId from, tapped, to;
    };
    // In each case both pages lie on the same map screen, so the tapped bubble is in view once the
    // map has centred on the page it was opened from. The title's bubble leads to the page logo,
    // not to a page called title.
    for (const Case& c : {Case{"5", "4", "4"}, Case{"1", "title", "logo"}, Case{"12", "13", "13"}}) {
        BookFixture f(withMapImages());
        showPage(f, c.from);
        GuiNav& n = nav(f);
        const double opened = openMap(f);
        // At 700 ms the bubbles already take taps, although the exit button listens only about
        // 2050 ms after opening (550 + 1500).
        f.advance(opened + 700 - f.now());
        const size_t mark = f.traceAll().size();
        auto at = centreOf(*n.bubble(c.tapped)->thumb);
        const double tapped = tapAtTime(f, at.x, at.y);
        // The sound starts from a timer one frame after the tap, so it can be counted only now.
        f.frames(1);
        EXPECT_EQ(plays(f, "on", mark), 1) << c.from;
        EXPECT_TRUE(n.scrollView()->verticalLocked());
        for (auto& b : n.bubbles()) EXPECT_FALSE(b.listening);
        // A second tap in that time does nothing.
        f.tapAt(at.x, at.y);
        EXPECT_EQ(plays(f, "on", mark), 1);
        // The 500 ms run from the began phase, not from the release. With a touch that began at
        // 10000, nothing may change up to 10499, and the next frame makes the change.
        advanceTo(f, tapped + 499);
        EXPECT_TRUE(tranSince(f, mark).empty()) << "the page changes 500 ms after the tap";
        f.frames(1);
        auto tr = tranSince(f, mark);
        ASSERT_FALSE(tr.empty()) << c.from;
        EXPECT_EQ(tr[0]["half"], "out");
        EXPECT_EQ(tr[0]["kind"], "fadeBlack");
        // The current page is already the new one when the out half starts, before the page itself
        // has arrived.
        EXPECT_EQ(f.gal().pageCur, c.to);
        ASSERT_TRUE(f.untilPage(c.to)) << c.from;
        f.frames(3);
        tr = tranSince(f, mark);
        ASSERT_GE(tr.size(), 2u);
        EXPECT_EQ(tr[1]["half"], "in");
        EXPECT_EQ(tr[1]["kind"], "fadeBlack");
        EXPECT_EQ(f.gal().pageLast, c.from);
        // The page show closed the map.
        EXPECT_FALSE(n.isOpen());
        EXPECT_EQ(n.state, "off");
        EXPECT_FALSE(n.scrollView()->verticalLocked());
    }
}

TEST(PageMap, DraggingScrollsTheFieldEvenFromAThumbnailAndATapChoosesIt) {
    BookFixture f(withMapImages());
    showPage(f, "5");
    GuiNav& n = nav(f);
    const double opened = openMap(f);
    f.advance(opened + 700 - f.now());
    auto& eng = f.eng();
    // A drag that begins beside the bubbles moves the field.
    const float y0 = n.scrollView()->contentY();
    // Ten moves of 60 units take the finger from y 1100 to 500, and the field must follow by the
    // same 600.
    eng.queueTouch(engine::TouchPhase::Began, 60, 1100);
    f.frames(1);
    for (int i = 1; i <= 10; ++i) {
        eng.queueTouch(engine::TouchPhase::Moved, 60, 1100 - 60.f * i);
        f.frames(1);
    }
    EXPECT_NEAR(n.scrollView()->contentY(), y0 - 600, 1);
    f.frames(8);  // the finger rests before it lifts: no fling
    eng.queueTouch(engine::TouchPhase::Ended, 60, 500);
    f.frames(30);
    EXPECT_NEAR(n.scrollView()->contentY(), y0 - 600, 1);
    EXPECT_EQ(f.gal().pageCur, "5");
    // A touch that begins on a thumbnail and moves more than 20 units scrolls the field
    // from where it began, and chooses nothing.
    const size_t mark = f.traceAll().size();
    // The drag has moved page 5's bubble from 768 to about 168, so page 4's bubble, on the same
    // map screen, may have left the top edge, depending on the random offsets. Page 9 on the next
    // screen is then taken instead; the two asserts make sure that the touch lands on the screen.
    const PageId target = navY(n, "4") + n.scrollView()->contentY() > 0 ? "4" : "9";
    auto at = centreOf(*n.bubble(target)->thumb);
    ASSERT_GT(at.y, 0);
    ASSERT_LT(at.y, 1536);
    const float before = n.scrollView()->contentY();
    // The last argument stays the same through all phases of one touch and differs from the other
    // touches in this test.
    eng.queueTouch(engine::TouchPhase::Began, at.x, at.y, 3);
    f.frames(1);
    eng.queueTouch(engine::TouchPhase::Moved, at.x, at.y - 15, 3);
    f.frames(1);
    EXPECT_FLOAT_EQ(n.scrollView()->contentY(), before) << "within 20 units it may still be a tap";
    for (int i = 1; i <= 5; ++i) {
        eng.queueTouch(engine::TouchPhase::Moved, at.x, at.y - 60.f * i, 3);
        f.frames(1);
    }
    // Once the touch counts as a drag, the whole way from its start is applied: 300 units, not 300
    // less the 20 of tolerance.
    EXPECT_NEAR(n.scrollView()->contentY(), before - 300, 1);
    f.frames(8);
    eng.queueTouch(engine::TouchPhase::Ended, at.x, at.y - 300, 3);
    f.frames(30);
    EXPECT_NEAR(n.scrollView()->contentY(), before - 300, 1);
    EXPECT_EQ(plays(f, "on", mark), 0);
    EXPECT_FALSE(n.scrollView()->verticalLocked());
    for (auto& b : n.bubbles()) EXPECT_TRUE(b.listening);
    // Waits twice the 500 ms delay of a page change, so a choice made by mistake would show.
    f.advance(1000);
    EXPECT_EQ(f.gal().pageCur, "5");

    // A tap that wanders less than 20 units chooses the thumbnail it began on, and the page
    // changes 500 ms after the touch began, however long the finger stayed.
    PageId chosen;
    // Takes the first bubble whose thumbnail centre is at least 100 units inside the top and
    // bottom edges, since the scrolling above decides which ones are in view. Page 5 is left out
    // because arriving there couldn't be told from staying.
    for (const auto& b : n.bubbles()) {
        const auto c = centreOf(*b.thumb);
        if (chosen.empty() && b.page != "5" && c.y > 100 && c.y < 1436) chosen = b.page;
    }
    ASSERT_FALSE(chosen.empty());
    const auto tapAt = centreOf(*n.bubble(chosen)->thumb);
    eng.queueTouch(engine::TouchPhase::Began, tapAt.x, tapAt.y, 4);
    f.frames(1);
    const double began = f.now();
    // 12 units along both axes is a distance of about 17, still under the limit of 20.
    eng.queueTouch(engine::TouchPhase::Moved, tapAt.x + 12, tapAt.y + 12, 4);
    f.advance(200);
    EXPECT_EQ(plays(f, "on", mark), 0) << "nothing is chosen before the touch ends";
    eng.queueTouch(engine::TouchPhase::Ended, tapAt.x + 12, tapAt.y + 12, 4);
    f.frames(2);  // the sound starts on the player's timer, a frame on
    EXPECT_EQ(plays(f, "on", mark), 1);
    EXPECT_TRUE(n.scrollView()->verticalLocked());
    // The finger was held for about 200 ms, so only about 300 remain after the release: the delay
    // isn't started again when the touch ends.
    advanceTo(f, began + 499);
    EXPECT_EQ(f.gal().pageCur, "5");
    f.frames(1);
    EXPECT_EQ(f.gal().pageCur, chosen == "title" ? PageId("logo") : chosen);
}

// A touch cancelled on a thumbnail chooses nothing, and the next tap still chooses.
TEST(PageMap, ACancelledTouchOnAThumbnailChoosesNothing) {
    BookFixture f(withMapImages());
    showPage(f, "5");
    GuiNav& n = nav(f);
    const double opened = openMap(f);
    f.advance(opened + 700 - f.now());
    const size_t mark = f.traceAll().size();
    auto at = centreOf(*n.bubble("4")->thumb);
    f.eng().queueTouch(engine::TouchPhase::Began, at.x, at.y, 2);
    f.frames(1);
    f.eng().queueTouch(engine::TouchPhase::Cancelled, at.x, at.y, 2);
    // Longer than the 500 ms a choice needs, so a page change started by the cancelled touch would
    // be seen. The position can be used again afterwards because the field hasn't moved.
    f.advance(1000);
    EXPECT_EQ(plays(f, "on", mark), 0);
    EXPECT_EQ(f.gal().pageCur, "5");
    tapAtTime(f, at.x, at.y);
    f.frames(1);
    EXPECT_EQ(plays(f, "on", mark), 1);
    ASSERT_TRUE(f.untilPage("4", 3000));
}

TEST(PageMap, TheExitClosesTheMap) {
    BookFixture f(withMapImages());
    showPage(f, "8");
    GuiNav& n = nav(f);
    GuiMenu& menu = *f.book().gui_menu;
    openMap(f);
    ASSERT_TRUE(f.advanceUntil([&] { return n.listening(); }, 3000));
    // Lets the last bubbles land, so this test closes a map at rest; closing during the wave has
    // its own test.
    f.advance(500);
    const size_t mark = f.traceAll().size();
    pressMap(f);
    const double closed = f.now();  // the ended phase pressed it
    f.frames(1);
    EXPECT_EQ(plays(f, "off", mark), 1);
    EXPECT_EQ(plays(f, "on", mark), 0);
    EXPECT_FALSE(n.isOpen());
    EXPECT_EQ(n.state, "off");
    EXPECT_EQ(n.buttonImage(), "btn_map_off");
    EXPECT_EQ(n.captureLayer()->numChildren(), 0u);
    // This walks the layer's children rather than the bubbles, so the glow is checked as well.
    for (auto& c : n.bubbleLayer()->children()) EXPECT_FLOAT_EQ(c->alpha, 0) << c->name;
    for (auto& b : n.bubbles()) {
        EXPECT_FALSE(GuiNav::carriesImage(*b.thumb));
        EXPECT_FALSE(GuiNav::carriesImage(*b.frame));
    }
    EXPECT_FALSE(GuiNav::carriesImage(*n.glow()));
    EXPECT_FLOAT_EQ(n.filter()->alpha, 0);
    EXPECT_FLOAT_EQ(n.dots()->alpha, 0);
    EXPECT_TRUE(menu.buttonOn());
    EXPECT_FLOAT_EQ(menu.group("nav")->alpha, 1);
    EXPECT_TRUE(tranSince(f, mark).empty()) << "closing the map changes no page";
    // After closing, the button stays deaf for 1000 ms; the check stops just before that and the
    // next frame crosses it.
    advanceTo(f, closed + 999);
    EXPECT_FALSE(n.listening());
    f.frames(1);
    EXPECT_TRUE(n.listening());
}

TEST(PageMap, TheButtonPressesOnTheNextPhaseOfATouchThatBeganOnIt) {
    struct Case {
        std::string name;
        std::vector<engine::TouchPhase> phases;
        bool beganOnButton;
        bool presses;
    };
    using P = engine::TouchPhase;
    for (const Case& c :
         {Case{"began, ended", {P::Began, P::Ended}, true, true},
          Case{"began, moved", {P::Began, P::Moved}, true, true}, Case{"began only", {P::Began}, true, false},
          Case{"began, cancelled", {P::Began, P::Cancelled}, true, false},
          Case{"began elsewhere, ended on it", {P::Began, P::Ended}, false, false}}) {
        BookFixture f;
        showPage(f, "3");
        GuiNav& n = nav(f);
        const size_t mark = f.traceAll().size();
        auto at = centreOf(*n.button());
        // Each phase gets its own frame, so it is handled separately and in order.
        for (size_t i = 0; i < c.phases.size(); ++i) {
            // Only the first phase can fall beside the button. In the last case the touch begins
            // at 1000, 700 and ends on the button, which must not count as a press.
            const bool onIt = i > 0 || c.beganOnButton;
            f.eng().queueTouch(c.phases[i], onIt ? at.x : 1000, onIt ? at.y : 700);
            f.frames(1);
        }
        // Well past the 100 ms between a press and the opening, so a map still closed here means
        // that there was no press.
        f.advance(300);
        EXPECT_EQ(n.isOpen(), c.presses) << c.name;
        EXPECT_EQ(plays(f, "on", mark), c.presses ? 1 : 0) << c.name;
    }
}

TEST(PageMap, DisableAndRemoveStopTheButtonAndTheBubbles) {
    BookFixture f(withMapImages());
    showPage(f, "6");
    GuiNav& n = nav(f);
    n.disable();
    pressMap(f);
    f.advance(300);
    EXPECT_FALSE(n.isOpen());
    // The next page show gives the button back.
    showPage(f, "7");
    openMap(f);
    // Waits until the bubbles would take taps, so that the silence checked below comes from remove
    // and not from a tap made too early.
    f.advance(700);
    n.remove();
    EXPECT_FALSE(n.listening());
    const size_t mark = f.traceAll().size();
    auto at = centreOf(*n.bubble("7")->thumb);
    f.tapAt(at.x, at.y);
    // Beyond the 500 ms after which a chosen page would start its transition.
    f.advance(600);
    EXPECT_EQ(plays(f, "on", mark), 0);
    EXPECT_TRUE(tranSince(f, mark).empty());
}

TEST(PageMap, TheAboutPagesExitLeadsBackToThePageLeftLast) {
    struct Case {
        PageId from;
        bool likePageTwenty;
        PageId back;
    };
    for (const Case& c : {Case{"7", false, "7"}, Case{"20", true, "logo"}}) {
        BookFixture f(withMapImages());
        showPage(f, c.from);
        GuiNav& n = nav(f);
        if (c.likePageTwenty) f.gal().pageCur = "logo";  // what story page 20 does before it asks for the about page
        f.gal().changePage(PageChangeRecord{.page = "about", .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
        ASSERT_TRUE(f.untilPage("about"));
        f.frames(3);
        // In this state the button shows the exit picture and a press leads back to a page instead
        // of opening the map.
        EXPECT_EQ(n.state, "last");
        EXPECT_EQ(n.buttonImage(), "btn_exit");
        ASSERT_TRUE(f.advanceUntil([&] { return n.listening(); }, 2000));
        const size_t mark = f.traceAll().size();
        pressMap(f);
        const double pressed = f.now();
        f.frames(1);
        EXPECT_EQ(plays(f, "off", mark), 1);
        // The way back starts 200 ms after the press, so up to 199 ms no transition may be traced.
        advanceTo(f, pressed + 199);
        EXPECT_TRUE(tranSince(f, mark).empty());
        EXPECT_FALSE(n.isOpen()) << "the exit opens no map";
        f.frames(1);
        auto tr = tranSince(f, mark);
        ASSERT_FALSE(tr.empty()) << c.from;
        EXPECT_EQ(tr[0]["kind"], "fadeBlack");
        EXPECT_EQ(n.buttonImage(), "btn_map_off");
        ASSERT_TRUE(f.untilPage(c.back)) << c.from;
        f.frames(3);
        EXPECT_EQ(tranSince(f, mark).at(1)["kind"], "fadeBlack");
        // From page 7, pageLast is 7 and stays so, rather than becoming about. In the other case
        // pageCur was logo when the about page was asked for, so logo is both the page returned to
        // and pageLast.
        EXPECT_EQ(f.gal().pageLast, c.likePageTwenty ? "logo" : c.from) << "leaving the about page keeps pageLast";
    }
}

TEST(PageMap, TheTitleImageFollowsTheLanguageFromTheNextPageShow) {
    BookFixture f(withMapImages());
    showPage(f, "2");
    GuiNav& n = nav(f);
    // The shared pointer keeps the old image object alive after the map drops it, so it can still
    // be asked below whether it was removed. The cast gives null for an object of another kind.
    auto img = std::dynamic_pointer_cast<engine::ImageObject>(n.titleImage());
    ASSERT_TRUE(img);
    EXPECT_NE(img->file.find("en_title_nav.png"), std::string::npos);
    EXPECT_FLOAT_EQ(img->anchorX, 0.5f);
    EXPECT_FLOAT_EQ(img->anchorY, 1.0f);
    const float x = img->x, y = img->y;
    f.gal().lang = "fr";
    f.advance(100);
    EXPECT_EQ(n.titleImage(), img) << "not before the next page show";
    showPage(f, "3");
    auto fr = std::dynamic_pointer_cast<engine::ImageObject>(n.titleImage());
    ASSERT_TRUE(fr);
    EXPECT_NE(fr->file.find("fr_title_nav.png"), std::string::npos);
    EXPECT_TRUE(img->removed());
    // The French image is larger, yet x and y stay the same: with the anchor at the middle of the
    // bottom edge, the extra size goes upwards and to both sides.
    EXPECT_FLOAT_EQ(fr->x, x);
    EXPECT_FLOAT_EQ(fr->y, y);
    EXPECT_FLOAT_EQ(fr->anchorY, 1.0f);
    EXPECT_EQ(fr->parent(), n.bubble("title")->group.get());
}

// The word-cue test page has no bubble: the map opens on the title page's bubble.
TEST(PageMap, OpensOnAPageWithoutABubble) {
    BookFixture f(withMapImages());
    showPage(f, "testsync");
    GuiNav& n = nav(f);
    const double opened = openMap(f);
    EXPECT_FLOAT_EQ(n.scrollView()->contentY(), -(navY(n, "title") - 768));
    // 1000 ms is past the glow's start at 800, so its position and alpha can be read.
    f.advance(opened + 1000 - f.now());
    const auto t = n.bubbleLayer()->contentToLocal(n.bubble("title")->thumb->localToContent({0, 0}));
    EXPECT_NEAR(n.glow()->x, t.x + 4, 1);
    EXPECT_GT(n.glow()->alpha, 0);
    f.advance(2000);
    for (auto& b : n.bubbles()) EXPECT_FLOAT_EQ(b.group->alpha, 1) << b.page;
}

// Closing the map while the last bubbles still pop in: none of them comes back.
TEST(PageMap, ClosingWhileTheWaveRunsLeavesEveryBubbleHidden) {
    BookFixture f(withMapImages());
    showPage(f, "1");
    GuiNav& n = nav(f);
    openMap(f);
    ASSERT_TRUE(f.advanceUntil([&] { return n.listening(); }, 3000));
    bool stillPopping = false;
    // True as soon as one bubble is not yet fully opaque. Without this the test could pass on a
    // wave that had already ended.
    for (auto& b : n.bubbles()) stillPopping = stillPopping || b.group->alpha < 1;
    ASSERT_TRUE(stillPopping) << "the exit listens before the last bubble has landed";
    pressMap(f);
    // Gives pop-ins still waiting in the wave time to run, so a bubble brought back after the
    // close would show up.
    f.advance(1000);
    for (auto& c : n.bubbleLayer()->children()) EXPECT_FLOAT_EQ(c->alpha, 0) << c->name;
    // Opened again, no bubble shows before its turn.
    ASSERT_TRUE(f.advanceUntil([&] { return n.listening(); }, 2000));
    openMap(f);
    // Stays below the 550 ms at which the new wave begins, so a bubble visible now could only be
    // left over from the wave that was cut short.
    f.advance(400);
    for (auto& c : n.bubbleLayer()->children()) EXPECT_FLOAT_EQ(c->alpha, 0) << c->name;
}

// While closed, the map's full-screen scroll view takes no touch: the page gets it.
TEST(PageMap, TheClosedMapLetsTouchesThroughToThePage) {
    BookFixture f;
    showPage(f, "4");
    const size_t mark = f.traceAll().size();
    f.tapAt(1000, 800);
    f.advance(100);
    const auto& all = f.traceAll();
    for (size_t i = mark; i < all.size(); ++i)
        if (all[i]["ev"] == "touch") {
            EXPECT_NE(all[i]["hit"], "background");
        }
    EXPECT_EQ(plays(f, "miss", mark), 1) << "the touch reached the watcher";
    // Open, the field takes it instead.
    openMap(f);
    f.advance(700);
    const size_t mark2 = f.traceAll().size();
    // x 60 lies beside the bubbles, so the tap falls on the field itself and chooses no page.
    f.tapAt(60, 800);
    f.advance(100);
    EXPECT_EQ(plays(f, "miss", mark2), 0);
}

}  // namespace
}  // namespace book
