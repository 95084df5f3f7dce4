// The about page on the demo assets: the five sections stacked without overlap after
// their texts are laid out (English and French), the scroll view over them with its
// height, the glows at half the content's speed, touches on the scroll view counting as
// hits (no "miss"), the exit back to the page it was opened from, revisits of the loaded
// module, the empty gate group and the links that no control calls.
#include <gtest/gtest.h>

#include <filesystem>

#include "book/framework/gal.h"
#include "book/framework/gui_nav.h"
#include "book/framework/plist.h"
#include "book/page_cycle.h"
#include "book/pages/overlay_pgate.h"
#include "book/pages/page_about.h"
#include "book/pages/page_title.h"
#include "engine/include/engine/widgets.h"
#include "tests/support/book_fixture.h"

namespace {

using book::test::BookFixture;
using book::test::FixtureOptions;

FixtureOptions aboutOptions(const std::string& device = "2048x1536@iPad") {
    return FixtureOptions{.device = device, .demoAssets = true, .beforeStart = [](book::Book& b) {
                              b.registry->add<book::PageAbout>("about");
                              b.registry->add<book::PageTitle>("title");
                          }};
}

struct AboutPage {
    BookFixture f;
    explicit AboutPage(FixtureOptions o = aboutOptions(), const std::string& lang = "en", const std::string& from = "5")
        : f(std::move(o)) {
        EXPECT_TRUE(f.untilPage("lang", 2000));
        f.gal().lang = lang;
        f.gal().changePage(book::PageChangeRecord{.page = from, .tranOut = "tranOff", .tranIn = "none"});
        EXPECT_TRUE(f.untilPage(from, 5000));
        open();
    }
    void open() {
        f.frames(3);  // the page on screen has started its in half
        f.gal().changePage(book::PageChangeRecord{.page = "about", .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
        EXPECT_TRUE(f.untilPage("about", 5000));
        f.frames(3);
    }
    std::shared_ptr<book::PageAbout> page() { return std::dynamic_pointer_cast<book::PageAbout>(f.pageCycle().page()); }
    std::shared_ptr<engine::Group> group(const std::string& n) { return page()->groups.get(n); }
    engine::ObjectPtr obj(const std::string& n) { return page()->objects()->get(n); }
    std::shared_ptr<engine::ScrollView> view() { return page()->scrollView.lock(); }
    int plays(const std::string& clip) {
        int n = 0;
        for (auto& p : f.trace("play"))
            if (p["clip"] == clip) ++n;
        return n;
    }
};

#define REQUIRE_DEMO_ASSETS() SKIP_WITHOUT_DEMO_ASSETS("images/pgabout/nz_bg.png")

// The box of an object on the screen.
engine::Bounds box(const engine::ObjectPtr& o) { return o->contentBounds(); }

TEST(PageAbout, SectionsAreStackedBelowOneAnotherAfterTheirTexts) {
    REQUIRE_DEMO_ASSETS();
    std::map<std::string, float> heights;
    for (const std::string lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        AboutPage ap(aboutOptions(), lang);
        auto page = ap.page();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->parts().size(), 2u);
        // The texts of a section: each 70 below the one before, the divider 20 below the
        // title, the first right below the logo.
        EXPECT_NEAR(box(ap.obj("tx1")).yMin, box(ap.obj("logo1")).yMax, 0.5);
        EXPECT_NEAR(box(ap.obj("split1")).yMin - box(ap.obj("tx1")).yMax, 20, 0.5);
        EXPECT_NEAR(box(ap.obj("tx2")).yMin - box(ap.obj("split1")).yMax, 70, 0.5);
        EXPECT_NEAR(box(ap.obj("tx3")).yMin - box(ap.obj("tx2")).yMax, 70, 0.5);
        const char* features[] = {"icon_play", "tx4", "tx5", "icon_discover", "tx6", "tx7", "icon_learn", "tx8", "tx9"};
        for (size_t i = 1; i < 9; ++i)
            EXPECT_NEAR(box(ap.obj(features[i])).yMin - box(ap.obj(features[i - 1])).yMax, 70, 0.5) << features[i];
        EXPECT_NEAR(box(ap.obj("tx11")).yMin - box(ap.obj("tx10")).yMax, 70, 0.5);
        // The sections: each 300 below the one before.
        for (int k = 2; k <= 5; ++k) {
            const auto prev = box(ap.group("part" + std::to_string(k - 1)));
            const auto cur = box(ap.group("part" + std::to_string(k)));
            EXPECT_NEAR(cur.yMin - prev.yMax, 300, 0.5) << k;
        }
        // The credits and the logos in two columns either side of a gutter of 110.
        const float cx = 1024;
        EXPECT_NEAR(box(ap.obj("tx_credits")).xMax, cx - 55, 0.5);
        EXPECT_NEAR(box(ap.obj("tx_team")).xMin, cx + 55, 0.5);
        EXPECT_NEAR(box(ap.obj("quenwick")).xMax, cx - 55, 0.5);
        EXPECT_NEAR(box(ap.obj("lab")).xMin, cx + 55, 0.5);
        EXPECT_NEAR(box(ap.obj("icon_learn")).xMin, cx, 0.5);
        EXPECT_NEAR(box(ap.obj("tx10")).xMin, 120, 0.5);
        // The scroll height follows the stacked content.
        auto scroll = ap.group("scroll");
        EXPECT_NEAR(ap.view()->scrollHeight(), box(scroll).height() + 400, 0.5);
        heights[lang] = box(scroll).height();
    }
    // Texts of other lengths move the sections below them.
    EXPECT_NE(heights["en"], heights["fr"]);
}

TEST(PageAbout, LayersAndTheEmptyGate) {
    REQUIRE_DEMO_ASSETS();
    AboutPage ap;
    auto pg = ap.f.pageCycle().pageGroup();
    std::vector<std::string> order;
    for (auto& c : pg->children()) order.push_back(c->name);
    EXPECT_EQ(order, (std::vector<std::string>{"bg", "techLayer", "scrollView", "gate"}));
    auto view = ap.view();
    ASSERT_TRUE(view);
    EXPECT_EQ(ap.group("scroll")->parent(), view->content().get());
    EXPECT_FLOAT_EQ(view->x, 0);
    EXPECT_FLOAT_EQ(view->y, 0);
    EXPECT_FLOAT_EQ(view->options().width, 2048);
    EXPECT_FLOAT_EQ(view->options().height, 1536);
    EXPECT_EQ(ap.group("gate")->numChildren(), 0u);
    ASSERT_TRUE(ap.page()->gate);  // the overlay is loaded; nothing opens it
    EXPECT_FALSE(ap.page()->gate->showing());
    EXPECT_FALSE(ap.page()->gate->subscribed());
    // The colours.
    EXPECT_EQ(ap.obj("bg")->fill.color, book::PageAbout::kBackground);
    EXPECT_EQ(ap.obj("radial3")->fill.color, book::PageAbout::kGlow);
    EXPECT_EQ(ap.obj("stripe")->fill.color, book::PageAbout::kStripe);
    EXPECT_EQ(ap.obj("logo2")->fill.color, book::PageAbout::kLogo2);
    // The glows lie 0, 1000, 3000 and 5000 below the first.
    const float y1 = box(ap.obj("radial1")).centerY();
    EXPECT_NEAR(box(ap.obj("radial2")).centerY() - y1, 1000, 0.5);
    EXPECT_NEAR(box(ap.obj("radial3")).centerY() - y1, 3000, 0.5);
    EXPECT_NEAR(box(ap.obj("dots4")).centerY() - y1, 5000, 0.5);
}

TEST(PageAbout, ScrollingMovesTheGlowsAtHalfSpeedAndNeverSoundsMiss) {
    REQUIRE_DEMO_ASSETS();
    AboutPage ap;
    auto& eng = ap.f.eng();
    auto view = ap.view();
    auto tech = ap.group("techLayer");
    const float y2 = box(ap.obj("radial2")).centerY();
    ap.f.gal().wasHit = false;
    // A slow drag of 2000 upwards, held still before lifting: no fling.
    float y = 1400;
    eng.queueTouch(engine::TouchPhase::Began, 1000, y);
    ap.f.frames(1);
    EXPECT_TRUE(ap.f.gal().wasHit);
    for (int i = 0; i < 20; ++i) {
        y -= 50;
        eng.queueTouch(engine::TouchPhase::Moved, 1000, y);
        ap.f.frames(1);
    }
    ap.f.frames(10);
    eng.queueTouch(engine::TouchPhase::Ended, 1000, y);
    ap.f.frames(2);
    EXPECT_NEAR(view->contentY(), -1000, 1);
    EXPECT_NEAR(tech->y, view->contentY() * 0.5f, 0.01);
    EXPECT_NEAR(box(ap.obj("radial2")).centerY(), y2 - 500, 1);
    // Taps here and there: the listener marks every one a hit.
    ap.f.tapAt(300, 700);
    ap.f.advance(300);
    ap.f.tapAt(1700, 1300);
    ap.f.advance(300);
    EXPECT_EQ(ap.plays("miss"), 0);
}

TEST(PageAbout, ExitLeadsBackAndTheLoadedModuleBuildsAgain) {
    REQUIRE_DEMO_ASSETS();
    AboutPage ap;
    auto& eng = ap.f.eng();
    ap.f.advance(50);
    EXPECT_EQ(ap.f.book().gui_nav->state, "last");
    EXPECT_EQ(ap.f.gal().pageLast, "5");
    const size_t listeners = eng.events.frameListenerCount();
    auto first = ap.page();
    EXPECT_NE(first->frameListener, 0);
    // The exit: back to the page the about page was opened from.
    ap.f.gal().changePage(
        book::PageChangeRecord{.page = ap.f.gal().pageLast, .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
    ASSERT_TRUE(ap.f.untilPage("5", 5000));
    EXPECT_EQ(ap.f.gal().pageLast, "5");  // leaving the about page keeps it
    EXPECT_EQ(first->frameListener, 0);
    EXPECT_TRUE(ap.f.book().registry->loaded("about"));
    // Again: the same module, built afresh, with one per-frame listener.
    ap.open();
    EXPECT_EQ(ap.page(), first);
    EXPECT_EQ(first->builds, 2);
    EXPECT_EQ(ap.f.book().registry->madeCount("about"), 1u);
    EXPECT_EQ(eng.events.frameListenerCount(), listeners);
    EXPECT_NEAR(box(ap.group("part3")).yMin - box(ap.group("part2")).yMax, 300, 0.5);
}

TEST(PageAbout, OpenedFromTheTitlePageItLeadsBackThere) {
    REQUIRE_DEMO_ASSETS();
    AboutPage ap(aboutOptions(), "en", "title");
    EXPECT_EQ(ap.f.gal().pageLast, "title");
    ap.f.gal().changePage(
        book::PageChangeRecord{.page = ap.f.gal().pageLast, .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
    ASSERT_TRUE(ap.f.untilPage("title", 5000));
    EXPECT_TRUE(std::dynamic_pointer_cast<book::PageTitle>(ap.f.pageCycle().page()));
}

TEST(PageAbout, WideScreenKeepsTheColumnsAtTheCentre) {
    REQUIRE_DEMO_ASSETS();
    AboutPage ap(aboutOptions("2732x1536@Pixel"));
    const float cx = float(ap.f.book().device->screenCenterX);
    ASSERT_GT(cx, 1300);
    EXPECT_NEAR(box(ap.obj("tx_credits")).xMax, cx - 55, 0.5);
    EXPECT_NEAR(box(ap.obj("tx_team")).xMin, cx + 55, 0.5);
    EXPECT_NEAR(box(ap.obj("ostra")).xMin, cx + 55, 0.5);
    EXPECT_NEAR(ap.obj("ostra")->xScale, ap.f.book().device->scale, 1e-5);
    EXPECT_FLOAT_EQ(ap.view()->options().width, float(ap.f.book().device->screenWidth));
}

TEST(PageAbout, StorePopUpsAndTheWebSite) {
    book::StoreLink app{.iOSAppId = "123",
                        .androidAppPackageName = "org.example.app",
                        .supportedAndroidStores = {"google", "amazon"}};
    struct Case {
        const char* what;
        book::Device d;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"Apple", book::Device{.isApple = true, .is_iPad = true}, "123"},
        {"Android", book::Device{.isAndroid = true, .isGoogle = true}, "org.example.app"},
        {"Kindle Fire", book::Device{.isAndroid = true, .isKindleFire = true}, "org.example.app"},
        {"Nook, not carried", book::Device{.isAndroid = true, .isNook = true}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(book::PageAbout::storeId(app, c.d), c.id) << c.what;
    EXPECT_EQ(book::PageAbout::storeId(book::StoreLink{}, book::Device{.isApple = true}), std::nullopt);

    REQUIRE_DEMO_ASSETS();
    AboutPage ap(aboutOptions("2048x1536@iPad"));
    auto& sys = ap.f.eng().systemServices();
    ap.page()->tolven();
    EXPECT_EQ(sys.lastStore, ap.page()->tolvenApp.iOSAppId);
    ap.page()->pembrill();
    EXPECT_EQ(sys.lastStore, ap.page()->pembrillApp.iOSAppId);
    ap.page()->website();
    EXPECT_EQ(sys.lastURL, ap.page()->webAddress);
    // On a Nook only the app that its store carries opens.
    AboutPage nook(aboutOptions("1280x800@BNRV200:170"));
    auto& sys2 = nook.f.eng().systemServices();
    nook.page()->tolven();
    EXPECT_EQ(sys2.lastStore, "");
    nook.page()->pembrill();
    EXPECT_EQ(sys2.lastStore, nook.page()->pembrillApp.androidAppPackageName);
}

TEST(PageAbout, BuildsWithoutMissingAssetsOnEveryDisplay) {
    REQUIRE_DEMO_ASSETS();
    for (const char* device : {"2048x1536@iPad", "2732x2048@iPad", "2732x1536@Pixel", "1280x800@KFTT:213"}) {
        SCOPED_TRACE(device);
        AboutPage ap(aboutOptions(device));
        ASSERT_TRUE(ap.page());
        ap.f.advance(3500);
        book::test::expectNoMissingAssets(ap.f);
    }
}

}  // namespace
