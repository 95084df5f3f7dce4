// The settings menu: the menu button, the press lock, the about page, the language,
// text and narration switches, and how the menu meets the page map and page changes.
#include <fstream>

#include "book/framework/device.h"
#include "book/framework/gui_menu.h"
#include "book/framework/gui_nav.h"
#include "book/framework/textmodule.h"
#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;

GuiMenu& menu(BookFixture& f) { return *f.book().gui_menu; }
GuiNav& nav(BookFixture& f) { return *f.book().gui_nav; }

// Counts the "play" records of a clip from trace index `from` on. Tests take traceAll().size() as
// a mark before an action and pass it here, so that sounds from earlier steps don't count.
int plays(BookFixture& f, const std::string& clip, size_t from = 0) {
    int n = 0;
    const auto& all = f.traceAll();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i]["ev"] == "play" && all[i]["clip"] == clip) ++n;
    return n;
}

// The records are copied out, so a result stays as it was while the trace grows; to see later
// events a test has to call this again with the same mark.
std::vector<nlohmann::json> since(BookFixture& f, const std::string& ev, size_t from) {
    std::vector<nlohmann::json> out;
    const auto& all = f.traceAll();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i]["ev"] == ev) out.push_back(all[i]);
    return out;
}

engine::Point centreOf(const engine::DisplayObject& o) {
    auto b = o.contentBounds();
    return {b.centerX(), b.centerY()};
}

// Steps whole frames as long as the next one still ends at or before `t`, so the clock stops on
// the last frame boundary that is not past `t`. The small tolerance keeps a frame that ends
// exactly on `t` from being lost to rounding. With `t` already past, nothing runs. Hence the
// pattern "advanceTo(press + 499), check, frames(1), check" used below to pin an event to the 500
// ms mark.
void advanceTo(BookFixture& f, double t) {
    while (f.now() + engine::kFrameMs <= t + 1e-6) f.frames(1);
}

// A tap on the place of a menu object (shown or not); the time its began phase arrived.
double tapItem(BookFixture& f, const std::string& name) {
    const GuiMenu::Item* it = menu(f).item(name);
    EXPECT_TRUE(it) << name;
    if (!it) return f.now();
    // The point is taken once, before the touch: the press may move or hide the object, and the
    // ended phase must still land where the touch began.
    const auto c = centreOf(*it->obj);
    f.eng().queueTouch(engine::TouchPhase::Began, c.x, c.y);
    f.frames(1);
    // Read after the frame that delivers the touch, since the menu's delays are measured from
    // there. When the function returns, the clock is already one frame further.
    const double began = f.now();
    f.eng().queueTouch(engine::TouchPhase::Ended, c.x, c.y);
    f.frames(1);
    return began;
}

// Shows a page (story pages and the about page as test pages) and waits until the GUI
// has settled after the show.
void showPage(BookFixture& f, const PageId& id) {
    if (isStoryPage(id) || id == "about") f.setTestPage(id, f.testPartCount(id));
    f.gal().changePage(id);
    // A failed ASSERT leaves this helper but not the test that called it, which then runs on with
    // the page not shown. The same goes for openMenu.
    ASSERT_TRUE(f.untilPage(id));
    f.frames(2);
    ASSERT_TRUE(f.advanceUntil([&] { return nav(f).listening(); }, 3000));
}

// Opens the menu and waits out the press lock.
void openMenu(BookFixture& f) {
    // The lock lasts 500 ms from the began phase. Waiting to 501 takes in a frame that ends right
    // on 500, so the buttons answer when this returns.
    const double t = tapItem(f, "nav_btn");
    ASSERT_TRUE(menu(f).open);
    advanceTo(f, t + 501);
}

// A group counts as shown when it exists, is visible and is not fully transparent; an unknown name
// gives false.
bool shown(const GuiMenu& m, const std::string& group) {
    auto g = m.group(group);
    return g && g->visible && g->alpha > 0;
}

// ---------------------------------------------------------------------------

TEST(SettingsMenu, IsBuiltClosedFromItsRows) {
    for (const char* device : {"2048x1536@iPad", "1920x1080@Pixel:420"}) {
        // goFirstScene is off so that the menu is seen as start-up builds it, before a page show
        // switches its buttons on. One image is written before the start, which gives the test a
        // button whose picture is found beside an icon whose picture is missing.
        BookFixture f({.device = device, .goFirstScene = false, .beforeStart = [](Book& b) {
                           const auto p = std::filesystem::path(b.eng.assets.root()) / "images" / "gui" / "btn.png";
                           std::filesystem::create_directories(p.parent_path());
                           // The length is passed because the literal holds zero bytes; without it
                           // the string would end at the first of them.
                           std::ofstream(p, std::ios::binary)
                               << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x96\0\0\0\x96\x08\x06\0\0\0", 29);
                       }});
        GuiMenu& m = menu(f);
        const Device& d = *f.book().device;
        const float k = float(d.guiScale()), W = float(d.screenWidth), H = float(d.screenHeight);
        ASSERT_TRUE(m.built());
        auto gpMenu = m.group("gp_menu");
        ASSERT_EQ(gpMenu->parent(), f.pageCycle().guiGroup().get());
        std::vector<std::string> names;
        for (auto& c : gpMenu->children()) names.push_back(c->name);
        // The names are compared in child order, so a reordering of the groups fails here as well
        // as a missing one.
        EXPECT_EQ(names, (std::vector<std::string>{"bg", "gp_items", "langB2", "langB3", "nav"})) << device;
        names.clear();
        for (auto& c : m.group("gp_items")->children()) names.push_back(c->name);
        EXPECT_EQ(names, (std::vector<std::string>{"about", "lang", "text", "vo"}));
        // Anchored at its top-left corner and scaled by the GUI factor.
        EXPECT_FLOAT_EQ(gpMenu->x, 0);
        EXPECT_FLOAT_EQ(gpMenu->y, 0);
        EXPECT_FLOAT_EQ(gpMenu->anchorX, 0);
        EXPECT_FLOAT_EQ(gpMenu->xScale, k);
        // Each item group sits at the centre of its objects.
        struct Place {
            const char* group;
            float x, y;
        };
        // These places are local to the menu, before its scale `k` applies, so the same numbers
        // hold for both devices.
        for (const Place& p :
             {Place{"about", 99.5f, 402.5f}, Place{"lang", 251.5f, 363.5f}, Place{"langB2", 383.5f, 427.5f},
              Place{"langB3", 260.5f, 508.5f}, Place{"text", 367.5f, 253.5f}, Place{"vo", 403.5f, 99.5f}}) {
            EXPECT_NEAR(m.group(p.group)->x, p.x, 0.01) << p.group;
            EXPECT_NEAR(m.group(p.group)->y, p.y, 0.01) << p.group;
        }
        // Closed: nothing of the fan shows, no button takes touches before the first page show.
        EXPECT_FALSE(m.open);
        for (const char* g : {"bg", "gp_items", "langB2", "langB3"}) EXPECT_FALSE(shown(m, g)) << g;
        for (const char* b : {"nav_btn", "about_btn", "lang_btn1", "langB2_btn2", "text_btn", "vo_btn", "tapR"})
            EXPECT_FALSE(m.item(b)->takes) << b;
        // The third language is shown greyed: its object exists in the menu but is not a button at
        // all, while the others are buttons that merely take no touches yet.
        EXPECT_FALSE(m.item("langB3_btn3")->button);
        EXPECT_FLOAT_EQ(m.item("nav_off")->obj->alpha, 1);
        EXPECT_FLOAT_EQ(m.item("nav_on")->obj->alpha, 0);
        EXPECT_TRUE(*m.item("text_btn")->on);
        EXPECT_TRUE(*m.item("vo_btn")->on);
        EXPECT_EQ(m.langShownIn("lang"), "en");
        EXPECT_EQ(m.langShownIn("langB2"), "fr");
        EXPECT_EQ(m.langShownIn("langB3"), "mi");
        EXPECT_EQ(m.item("langB2_btn2")->lang, "fr");
        // The menu's images take no resolution suffix; a missing one leaves its rectangle empty.
        const auto& btn = m.item("about_btn")->obj->fill;
        EXPECT_EQ(btn.kind, engine::PaintKind::Image);
        EXPECT_TRUE(btn.image.ends_with("images/gui/btn.png")) << btn.image;
        EXPECT_EQ(m.item("about_icon")->obj->fill.kind, engine::PaintKind::None);
        EXPECT_TRUE(f.diagSeen("images/gui/about_icon.png"));
        // The right-hand zone covers the right 70 % of the screen and its whole height.
        const auto z = m.item("tapR")->obj->contentBounds();
        // contentBounds gives screen coordinates, with the scale `k` already in them, so the zone
        // is checked against the screen itself: at a width of 1000 it would have to start at 300
        // and end at 1000.
        EXPECT_NEAR(z.xMin, 0.3f * W, 0.5) << device;
        EXPECT_NEAR(z.xMax, W, 0.5) << device;
        EXPECT_NEAR(z.yMin, 0, 0.5) << device;
        EXPECT_NEAR(z.yMax, H, 0.5) << device;
    }
}

TEST(SettingsMenu, OpensAndClosesFromItsButtonWithAPressLock) {
    BookFixture f;
    showPage(f, "3");
    GuiMenu& m = menu(f);
    ASSERT_TRUE(m.buttonOn());
    size_t mark = f.traceAll().size();
    const double opened = tapItem(f, "nav_btn");
    f.frames(1);
    EXPECT_EQ(plays(f, "on", mark), 1);
    EXPECT_TRUE(m.open);
    EXPECT_FLOAT_EQ(m.item("nav_on")->obj->alpha, 1);
    EXPECT_FLOAT_EQ(m.item("nav_active")->obj->alpha, 1);
    EXPECT_FLOAT_EQ(m.item("nav_off")->obj->alpha, 0);
    EXPECT_TRUE(m.item("tapR")->takes) << "the zone answers at once";
    // The items fly out from the menu button to their places.
    EXPECT_LT(m.group("vo")->x, 403.5f);
    // Long enough for the items to arrive and the fades to end, yet short enough that the press
    // below still falls inside the 500 ms lock.
    f.advance(300);
    EXPECT_NEAR(m.group("vo")->x, 403.5f, 0.01);
    EXPECT_NEAR(m.group("about")->y, 402.5f, 0.01);
    EXPECT_FLOAT_EQ(m.group("gp_items")->alpha, 1);
    EXPECT_FLOAT_EQ(m.group("bg")->alpha, 1);
    // A second press within 500 ms does nothing; the buttons take touches 500 ms after the press.
    mark = f.traceAll().size();
    tapItem(f, "nav_btn");
    EXPECT_TRUE(m.open);
    // Counts can't be negative, so a sum of 0 means that neither clip played.
    EXPECT_EQ(plays(f, "on", mark) + plays(f, "off", mark), 0);
    // Measured from the first press: the ignored second press must not have prolonged the lock.
    advanceTo(f, opened + 499);
    EXPECT_FALSE(m.item("about_btn")->takes);
    f.frames(1);
    EXPECT_TRUE(m.item("about_btn")->takes);
    EXPECT_TRUE(m.buttonOn());
    // Pressed again, it closes with "off".
    mark = f.traceAll().size();
    tapItem(f, "nav_btn");
    f.frames(1);
    EXPECT_EQ(plays(f, "off", mark), 1);
    EXPECT_FALSE(m.open);
    for (const char* g : {"bg", "gp_items", "langB2", "langB3"}) EXPECT_FALSE(shown(m, g)) << g;
    EXPECT_FLOAT_EQ(m.item("nav_off")->obj->alpha, 1);
    // The zone is switched off together with the fan; if it stayed on, it would keep taking
    // touches meant for the page.
    EXPECT_FALSE(m.item("tapR")->takes);
    EXPECT_TRUE(since(f, "tran", mark).empty()) << "opening and closing change no page";
}

TEST(SettingsMenu, TheRightHandZoneClosesItAndTheLeftOfTheScreenIsThePages) {
    for (const char* device : {"2048x1536@iPad", "1920x1080@Pixel:420"}) {
        BookFixture f({.device = device});
        showPage(f, "3");
        GuiMenu& m = menu(f);
        const float W = float(f.book().device->screenWidth), H = float(f.book().device->screenHeight);
        openMenu(f);
        // Left of the zone, away from the buttons: the page's.
        size_t mark = f.traceAll().size();
        // A quarter of the width lies left of the zone's edge at 0.3, and 0.92 of the height is
        // below the menu's buttons, so no part of the menu claims this touch. The page answers a
        // touch that hits nothing of its own with the "miss" clip.
        f.tapAt(0.25f * W, 0.92f * H);
        f.advance(100);
        EXPECT_TRUE(m.open) << device;
        EXPECT_EQ(plays(f, "miss", mark), 1) << device << ": the touch reached the page";
        // Just inside the zone: closed, with "off".
        mark = f.traceAll().size();
        // 0.32 is just right of the edge at 0.3. The zone must both close the menu and keep the
        // touch, so no "miss" may follow from the page underneath.
        f.tapAt(0.32f * W, 0.92f * H);
        f.frames(1);
        EXPECT_FALSE(m.open) << device;
        EXPECT_EQ(plays(f, "off", mark), 1) << device;
        EXPECT_EQ(plays(f, "miss", mark), 0) << device;
    }
}

TEST(SettingsMenu, TheTextAndNarrationSwitchesRebuildThePage) {
    // Each case names the switch's button, the Gal flag it turns and the prefix of its objects,
    // such as "text" for "text_on", "text_off" and "text_active". The member pointer lets one body
    // check both flags.
    struct Case {
        const char* button;
        bool Gal::*flag;
        const char* type;
    };
    for (const Case& c : {Case{"text_btn", &Gal::isTextOn, "text"}, Case{"vo_btn", &Gal::isVoOn, "vo"}}) {
        // A new fixture for each case, since a switched flag would otherwise carry over into the
        // next.
        BookFixture f;
        showPage(f, "7");
        GuiMenu& m = menu(f);
        Gal& g = f.gal();
        openMenu(f);
        // The log has kept the visits so far, so the rebuild is proved by a count one higher, not
        // by the mere presence of the entry.
        const size_t creates = std::count(f.log().begin(), f.log().end(), "create:7");
        size_t mark = f.traceAll().size();
        const double pressed = tapItem(f, c.button);
        f.frames(1);
        EXPECT_EQ(plays(f, "off", mark), 1) << c.button << ": it was on";
        EXPECT_FALSE(g.*c.flag) << c.button;
        EXPECT_FLOAT_EQ(m.item(std::string(c.type) + "_off")->obj->alpha, 1);
        EXPECT_FLOAT_EQ(m.item(std::string(c.type) + "_on")->obj->alpha, 0);
        EXPECT_FLOAT_EQ(m.item(std::string(c.type) + "_active")->obj->alpha, 0);
        EXPECT_FALSE(nav(f).listening()) << "the map button rests before the page change";
        // The flag and the pictures change with the press, but the page change waits for 500 ms:
        // none at 499, one in the frame after.
        advanceTo(f, pressed + 499);
        EXPECT_TRUE(since(f, "tran", mark).empty());
        f.frames(1);
        ASSERT_FALSE(since(f, "tran", mark).empty()) << c.button;
        EXPECT_EQ(g.pageCur, "7");
        EXPECT_FALSE(m.open) << "the page change closes the menu";
        ASSERT_TRUE(f.untilPage("7"));
        f.frames(3);
        auto tr = since(f, "tran", mark);
        ASSERT_GE(tr.size(), 2u);
        // Entry 0 is the out half that the press started; entry 1 brings the same page back in.
        EXPECT_EQ(tr[1]["half"], "in");
        EXPECT_EQ(tr[1]["kind"], "fadeBlack");
        EXPECT_EQ(size_t(std::count(f.log().begin(), f.log().end(), "create:7")), creates + 1) << "rebuilt";
        EXPECT_EQ(f.log().back(), "part:7:1") << "from its first part";
        if (c.flag == &Gal::isTextOn) {
            EXPECT_FLOAT_EQ(f.pageCycle().textGroup()->alpha, 0) << "the text group stays invisible";
        }
        // The switch stays in step with gal: pressed again, it turns the setting back on.
        ASSERT_TRUE(f.advanceUntil([&] { return m.buttonOn(); }, 2000));
        openMenu(f);
        mark = f.traceAll().size();
        tapItem(f, c.button);
        f.frames(1);
        // The clip tells the new state, not the press: "off" when the setting was turned off
        // above, "on" now.
        EXPECT_EQ(plays(f, "on", mark), 1);
        EXPECT_TRUE(g.*c.flag);
    }
}

TEST(SettingsMenu, NarrationOffDuringANarrationEndsThePartAtOnce) {
    BookFixture f;
    showPage(f, "1");
    ASSERT_TRUE(f.advanceUntil([&] { return !f.trace("vo").empty(); }, 5000));
    // The tap target of a part is armed when its narration ends, so an empty list shows that the
    // first part is still being told.
    ASSERT_TRUE(f.trace("arm").empty());
    openMenu(f);
    // Opening took a little over 500 ms of a narration that the fixture makes 2000 ms long.
    ASSERT_TRUE(f.trace("arm").empty()) << "the narration still plays";
    const size_t mark = f.traceAll().size();
    const double pressed = tapItem(f, "vo_btn");
    // tapItem ran just two frames, so an "arm" record found here belongs to the press and can't
    // come from the narration's natural end.
    auto arms = since(f, "arm", mark);
    EXPECT_EQ(arms.size(), 1u) << "the part's completion fired at once: its tap target is armed";
    bool stopped = false;
    // Channel 1 carries the narration. Other channels may stop in the same span, so one matching
    // record is enough.
    for (auto& s : since(f, "stop", mark)) stopped = stopped || s["ch"] == 1;
    EXPECT_TRUE(stopped) << "the narration stopped";
    advanceTo(f, pressed + 501);
    ASSERT_FALSE(since(f, "tran", mark).empty());
    ASSERT_TRUE(f.untilPage("1"));
    const size_t rebuilt = f.traceAll().size();
    // Twice the length of a narration, so one that wrongly started on the rebuilt page would have
    // left its "vo" record, while the part still has to arm its target without it.
    f.advance(4000);
    EXPECT_TRUE(since(f, "vo", rebuilt).empty()) << "the page rebuilds without narration";
    EXPECT_FALSE(since(f, "arm", rebuilt).empty());
}

TEST(SettingsMenu, FrenchIsChosenFromItsBubble) {
    BookFixture f;
    showPage(f, "2");
    GuiMenu& m = menu(f);
    openMenu(f);
    size_t mark = f.traceAll().size();
    const double choices = tapItem(f, "lang_btn1");
    f.frames(1);
    EXPECT_EQ(plays(f, "on", mark), 1);
    EXPECT_TRUE(m.langOpen());
    EXPECT_TRUE(m.group("langB2")->visible);
    advanceTo(f, choices + 501);
    EXPECT_FLOAT_EQ(m.group("langB2")->alpha, 1);
    EXPECT_FLOAT_EQ(m.group("langB3")->xScale, 1);
    mark = f.traceAll().size();
    const double chosen = tapItem(f, "langB2_btn2");
    // The language is set in the press itself, before the page change. The two places trade: the
    // language button now shows "fr" and the bubble offers the "en" it replaced.
    EXPECT_EQ(f.gal().lang, "fr");
    EXPECT_EQ(m.langShownIn("lang"), "fr");
    EXPECT_EQ(m.langShownIn("langB2"), "en");
    EXPECT_FALSE(nav(f).listening());
    // A language choice changes the page sooner than the switches do, between 180 and 240 ms after
    // the press instead of at 500.
    advanceTo(f, chosen + 180);
    EXPECT_TRUE(since(f, "tran", mark).empty());
    advanceTo(f, chosen + 240);
    auto tr = since(f, "tran", mark);
    ASSERT_FALSE(tr.empty());
    EXPECT_EQ(tr[0]["half"], "out");
    EXPECT_EQ(tr[0]["kind"], "fadeBlack");
    EXPECT_FALSE(shown(m, "langB2"));
    // While the page changes, the end of the press lock gives the menu button nothing back.
    advanceTo(f, chosen + 600);
    // The lock ended at 500 ms and the change must still be running at this point, or the two
    // checks that follow would say nothing about their overlap.
    ASSERT_TRUE(f.pageCycle().changing());
    EXPECT_FALSE(m.buttonOn());
    const size_t during = f.traceAll().size();
    tapItem(f, "nav_btn");
    EXPECT_FALSE(m.open);
    EXPECT_EQ(plays(f, "on", during), 0);
    ASSERT_TRUE(f.untilPage("2"));
    EXPECT_EQ(f.book().textmodule->lang(), "fr") << "the French text is read for the rebuilt page";
    // Reopened: "fr" on the language button, "en" and the greyed "mi" in the bubbles.
    f.frames(3);
    ASSERT_TRUE(m.buttonOn());
    openMenu(f);
    tapItem(f, "lang_btn1");
    EXPECT_EQ(m.langShownIn("lang"), "fr");
    EXPECT_EQ(m.langShownIn("langB2"), "en");
    EXPECT_EQ(m.langShownIn("langB3"), "mi");
    // The object keeps its name "langB2_btn2" but its language follows what the bubble shows: it
    // was "fr" before the choice, and a tap on it would now choose English.
    EXPECT_EQ(m.item("langB2_btn2")->lang, "en");
}

TEST(SettingsMenu, TheGreyedLanguageTakesNoTouch) {
    BookFixture f;
    showPage(f, "2");
    GuiMenu& m = menu(f);
    openMenu(f);
    const double choices = tapItem(f, "lang_btn1");
    // Past the 500 ms lock, so that it is the greyed state and not the lock that makes the tap
    // below do nothing.
    advanceTo(f, choices + 600);
    const size_t mark = f.traceAll().size();
    tapItem(f, "langB3_btn3");
    // A choice that was accepted would have begun its page change within 240 ms, so 300 ms are
    // enough to rule it out.
    f.advance(300);
    EXPECT_EQ(f.gal().lang, "en");
    EXPECT_TRUE(m.open);
    EXPECT_TRUE(m.langOpen());
    EXPECT_EQ(plays(f, "on", mark) + plays(f, "off", mark), 0);
    EXPECT_TRUE(since(f, "tran", mark).empty());
}

TEST(SettingsMenu, TheAboutButtonOpensTheAboutPage) {
    BookFixture f;
    showPage(f, "9");
    GuiMenu& m = menu(f);
    openMenu(f);
    const size_t mark = f.traceAll().size();
    const double pressed = tapItem(f, "about_btn");
    f.frames(1);
    EXPECT_EQ(plays(f, "on", mark), 1);
    EXPECT_FALSE(nav(f).listening());
    // The button lights up while it waits for the page change, and goes dark again once that
    // begins (checked below).
    f.advance(120);
    EXPECT_FLOAT_EQ(m.item("about_active")->obj->alpha, 1);
    advanceTo(f, pressed + 499);
    EXPECT_TRUE(since(f, "tran", mark).empty());
    f.frames(1);
    auto tr = since(f, "tran", mark);
    ASSERT_FALSE(tr.empty());
    EXPECT_EQ(tr[0]["kind"], "fadeBlack");
    EXPECT_FLOAT_EQ(m.item("about_active")->obj->alpha, 0);
    EXPECT_EQ(f.gal().pageCur, "about");
    ASSERT_TRUE(f.untilPage("about"));
    f.frames(3);
    EXPECT_EQ(since(f, "tran", mark).at(1)["kind"], "fadeBlack");
    // The page that was left is remembered, and the map button goes into its "last" state on the
    // about page.
    EXPECT_EQ(f.gal().pageLast, "9");
    EXPECT_EQ(nav(f).state, "last");
}

TEST(SettingsMenu, WhileThePageMapIsOpenTheMenuButtonRests) {
    BookFixture f;
    showPage(f, "4");
    GuiMenu& m = menu(f);
    auto mapAt = centreOf(*nav(f).button());
    f.tapAt(mapAt.x, mapAt.y);
    ASSERT_TRUE(f.advanceUntil([&] { return nav(f).isOpen(); }, 500));
    // The button stops answering as soon as the map is open; its dimming to 0.4 takes longer,
    // which is why the alpha is read only after another 1100 ms.
    EXPECT_FALSE(m.buttonOn());
    f.advance(1100);
    EXPECT_NEAR(m.group("nav")->alpha, 0.4f, 1e-4);
    const size_t mark = f.traceAll().size();
    tapItem(f, "nav_btn");
    EXPECT_FALSE(m.open);
    EXPECT_EQ(plays(f, "on", mark), 0);
}

// The press lock of a press just before the map opens ends while the map is open: the
// menu button stays dimmed and answers nothing until the map closes.
TEST(SettingsMenu, TheEndOfAPressLockLeavesTheMenuButtonToTheOpenMap) {
    BookFixture f;
    showPage(f, "4");
    GuiMenu& m = menu(f);
    openMenu(f);
    const double closed = tapItem(f, "tapR");  // closes the menu and locks its buttons
    ASSERT_FALSE(m.open);
    auto mapAt = centreOf(*nav(f).button());
    f.tapAt(mapAt.x, mapAt.y);
    ASSERT_TRUE(f.advanceUntil([&] { return nav(f).isOpen(); }, 500));
    // Beyond the end of the 500 ms lock that the closing press began, with the map still open.
    advanceTo(f, closed + 600);
    EXPECT_FALSE(m.buttonOn());
    const size_t mark = f.traceAll().size();
    tapItem(f, "nav_btn");
    EXPECT_FALSE(m.open);
    EXPECT_EQ(plays(f, "on", mark), 0);
    // Closing the map gives it back.
    ASSERT_TRUE(f.advanceUntil([&] { return nav(f).listening(); }, 3000));
    // The map button itself must be listening again before this tap, or the tap would not close
    // the map.
    f.tapAt(mapAt.x, mapAt.y);
    EXPECT_TRUE(m.buttonOn());
    EXPECT_FLOAT_EQ(m.group("nav")->alpha, 1);
}

TEST(SettingsMenu, AnyPageChangeClosesIt) {
    BookFixture f;
    showPage(f, "5");
    GuiMenu& m = menu(f);
    openMenu(f);
    tapItem(f, "lang_btn1");
    ASSERT_TRUE(m.langOpen());
    f.setTestPage("6", 1);
    f.gal().changePage("6");
    // No frame has run since changePage, so the menu has to close inside that call, not through a
    // later timer or fade.
    EXPECT_FALSE(m.open);
    EXPECT_FALSE(m.langOpen());
    for (const char* g : {"bg", "gp_items", "langB2", "langB3"}) EXPECT_FALSE(shown(m, g)) << g;
    EXPECT_FALSE(m.buttonOn());
    // The bubbles were still popping in when the page change came. These 300 ms would let a fade
    // or timer left running bring them back into sight.
    f.advance(300);
    for (const char* g : {"bg", "gp_items", "langB2", "langB3"}) EXPECT_FALSE(shown(m, g)) << g << " came back";
    ASSERT_TRUE(f.untilPage("6"));
    f.frames(3);
    EXPECT_TRUE(m.buttonOn()) << "the next page's show gives the menu button back";
}

TEST(SettingsMenu, ClosedWithTheLanguagesOpenOnePressOpensThemAgain) {
    BookFixture f;
    showPage(f, "3");
    GuiMenu& m = menu(f);
    openMenu(f);
    tapItem(f, "lang_btn1");
    ASSERT_TRUE(m.langOpen());
    const double closed = tapItem(f, "tapR");
    ASSERT_FALSE(m.open);
    advanceTo(f, closed + 501);
    openMenu(f);
    const size_t mark = f.traceAll().size();
    // Closing must also forget that the languages were open. If that state were kept, this press
    // would count as the closing one and play "off", and a second press would be needed.
    tapItem(f, "lang_btn1");
    f.frames(1);
    EXPECT_TRUE(m.langOpen());
    EXPECT_EQ(plays(f, "on", mark), 1);
    f.advance(600);
    EXPECT_FLOAT_EQ(m.group("langB2")->alpha, 1);
}

// Closing the menu while it is still fading in (the zone answers at once): nothing of
// it comes back, neither the fan nor the language bubbles.
TEST(SettingsMenu, ClosingWhileItOpensLeavesItClosed) {
    BookFixture f;
    showPage(f, "3");
    GuiMenu& m = menu(f);
    tapItem(f, "nav_btn");
    // Two frames after the opening press, so the fades have hardly begun; the zone answers
    // although the other buttons are locked.
    const double closed = tapItem(f, "tapR");
    ASSERT_FALSE(m.open);
    // Longer than the 300 ms in which the menu opens fully, so a fade that was not cancelled would
    // have ended with the groups in view.
    f.advance(400);
    for (const char* g : {"bg", "gp_items"}) {
        EXPECT_FLOAT_EQ(m.group(g)->alpha, 0) << g;
        EXPECT_FALSE(m.group(g)->visible) << g;
    }
    // The same with the language bubbles popping in.
    advanceTo(f, closed + 501);
    openMenu(f);
    tapItem(f, "lang_btn1");
    tapItem(f, "tapR");
    f.advance(700);
    EXPECT_FLOAT_EQ(m.group("langB2")->alpha, 0);
    EXPECT_FALSE(m.group("langB2")->visible);
    // tapItem aims at the object's place even when it is hidden. The lock is over after the 700 ms
    // above, so the tap fails because the bubble is out of sight.
    tapItem(f, "langB2_btn2");
    f.advance(300);
    EXPECT_EQ(f.gal().lang, "en") << "a bubble out of sight chooses nothing";
}

// A language the menu has no button for (a script may set any): the bubbles stay as
// they were, with one diagnostic line, and the book goes on.
TEST(SettingsMenu, AnUnknownLanguageLeavesTheBubblesAsTheyWere) {
    BookFixture f;
    showPage(f, "3");
    GuiMenu& m = menu(f);
    f.gal().lang = "de";
    // Setting gal's language does not touch the menu by itself; hide() is the call that brings the
    // bubbles in line with it, and here it finds no match. It leaves gal's value at "de" and does
    // not fall back to a known language.
    m.hide();
    EXPECT_TRUE(f.diagSeen("no button for the language \"de\""));
    EXPECT_EQ(f.gal().lang, "de");
    EXPECT_EQ(m.langShownIn("lang"), "en");
    EXPECT_EQ(m.langShownIn("langB2"), "fr");
    EXPECT_EQ(m.langShownIn("langB3"), "mi");
}

}  // namespace
}  // namespace book
