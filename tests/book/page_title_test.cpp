// The title page on the demo assets: its nine tilt layers and objects, the part-1
// choreography (title and fins of the language, GUI, play bubble, frame, credits), touch
// from 2000 ms with the first flight, alternating branches, one flight at a time, the
// shadow pass over the landscape (skeletal branches included) and back, the pose toggle,
// the rustle of the active branch, the play bubble leading to story page 1, and the
// opening from the language page through the logo page to the title page and on.
#include <gtest/gtest.h>

#include <filesystem>

#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "book/framework/rigtrigger.h"
#include "book/page_cycle.h"
#include "book/pages/page_lang.h"
#include "book/pages/page_logo.h"
#include "book/pages/page_title.h"
#include "tests/support/book_fixture.h"

namespace {

using book::test::BookFixture;
using book::test::FixtureOptions;

FixtureOptions titleOptions(const std::string& device = "2048x1536@iPad") {
    return FixtureOptions{.device = device, .demoAssets = true, .beforeStart = [](book::Book& b) {
                              b.registry->add<book::PageTitle>("title");
                          }};
}

struct TitlePage {
    BookFixture f;
    double t0 = 0;  // when part 1 ran

    explicit TitlePage(FixtureOptions o = titleOptions(), const std::string& lang = "en") : f(std::move(o)) {
        EXPECT_TRUE(f.untilPage("lang", 2000));
        f.gal().lang = lang;
        f.gal().changePage(book::PageChangeRecord{.page = "title", .tranOut = "tranOff", .tranIn = "none"});
        EXPECT_TRUE(f.untilPage("title", 5000));
        EXPECT_TRUE(f.advanceUntil([&] { return page() && f.gal().partCur == 1 && !f.trace("part").empty(); }, 200));
        f.frames(1);  // part 1's function runs on its own 0 ms timer
        t0 = f.now();
    }
    std::shared_ptr<book::PageTitle> page() { return std::dynamic_pointer_cast<book::PageTitle>(f.pageCycle().page()); }
    engine::ObjectPtr obj(const std::string& n) { return page()->objects()->get(n); }
    std::shared_ptr<engine::Group> group(const std::string& n) { return page()->groups.get(n); }
    void at(double ms) {
        f.advanceUntil([&] { return f.now() >= t0 + ms; }, ms + 1000);
    }
    bool listening(const std::string& n) {
        auto* po = book::pageObject(obj(n));
        return po && po->event;
    }
    void tapObject(const std::string& n) {
        auto b = obj(n)->contentBounds();
        f.tapAt(b.centerX(), b.centerY());
    }
    int plays(const std::string& clip) {
        int n = 0;
        for (auto& p : f.trace("play"))
            if (p["clip"] == clip) ++n;
        return n;
    }
};

#define REQUIRE_DEMO_ASSETS() SKIP_WITHOUT_DEMO_ASSETS("rigData/branchR.json")

TEST(PageTitle, BuildsTheLandscapeInNineTiltLayers) {
    REQUIRE_DEMO_ASSETS();
    TitlePage tp;
    auto page = tp.page();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->parts().size(), 1u);
    auto& pl = *tp.f.book().plist;
    EXPECT_TRUE(pl.accHasStarted);
    EXPECT_EQ(pl.layerCount(), 9);
    ASSERT_TRUE(pl.accel);
    EXPECT_FLOAT_EQ(*pl.accel->at(1).factor, 0.04f);
    EXPECT_EQ(pl.accel->at(1).direction, -1);
    EXPECT_FLOAT_EQ(*pl.accel->at(3).factor, 0.1f);
    EXPECT_FLOAT_EQ(*pl.accel->at(6).factor, 0);
    EXPECT_FLOAT_EQ(*pl.accel->at(9).factor, 0);
    // The spread of 0.4 over nine layers for the others: step x (i + 1).
    EXPECT_NEAR(*pl.accel->at(2).factor, 0.4f / 9 * 3, 1e-5);
    // The branches move with the middle layer; they are skeletons with their sequence.
    for (const char* b : {"branchR", "branchL"}) {
        EXPECT_EQ(tp.group(b)->parent(), tp.group("mid").get()) << b;
        auto rig = book::rigOf(tp.obj(b));
        ASSERT_TRUE(rig) << b;
        EXPECT_FALSE(rig->empty()) << b;
        EXPECT_TRUE(rig->findAniDur("rustle1")) << b;
    }
    // Pose objects show the other pose's image; the second pose starts clear.
    auto rudo1 = std::dynamic_pointer_cast<engine::ImageObject>(tp.obj("rudo1"));
    ASSERT_TRUE(rudo1);
    EXPECT_NE(rudo1->file.find("pgtitle/rudo2"), std::string::npos);
    EXPECT_FLOAT_EQ(tp.obj("rudo2")->alpha, 0);
    EXPECT_EQ(pl.blinkList, (std::vector<std::string>{"mirel1", "mirel2", "tesk1", "tesk2", "rudo1", "rudo2"}));
    // The borrowed images and the forced large set.
    EXPECT_NE(std::dynamic_pointer_cast<engine::ImageObject>(tp.obj("sunshine"))->file.find("pg3/sunshine1@2.png"),
              std::string::npos);
    EXPECT_NE(std::dynamic_pointer_cast<engine::ImageObject>(tp.obj("edge"))->file.find("pgtitle/edges.png"),
              std::string::npos);
    // The credits are the text file's blocks; the group that is never shown.
    EXPECT_GT(tp.obj("written")->contentBounds().width(), 0);
    EXPECT_GT(tp.obj("illustr")->contentBounds().width(), 0);
    EXPECT_LT(tp.group("gak")->alpha, 0.02f);
    EXPECT_FALSE(tp.f.diagSeen("missing"));
}

TEST(PageTitle, PartOneBringsTheTitleFinsFrameBubbleCreditsAndGuiIn) {
    REQUIRE_DEMO_ASSETS();
    struct Case {
        std::string lang, shown, hidden;
    };
    for (const Case& c : {Case{"en", "en", "fr"}, Case{"fr", "fr", "en"}}) {
        SCOPED_TRACE(c.lang);
        TitlePage tp(titleOptions(), c.lang);
        auto title = std::dynamic_pointer_cast<engine::ImageObject>(tp.obj("title"));
        ASSERT_TRUE(title);
        EXPECT_NE(title->file.find("text/" + c.lang + "_title"), std::string::npos);
        EXPECT_FLOAT_EQ(title->xScale, 1.7f);
        EXPECT_FLOAT_EQ(tp.f.pageCycle().guiGroup()->alpha, 0);
        tp.at(3100);
        EXPECT_FLOAT_EQ(title->alpha, 1);
        EXPECT_FLOAT_EQ(title->xScale, 1);
        EXPECT_FLOAT_EQ(tp.obj(c.shown + "_fin_l")->alpha, 1);
        EXPECT_FLOAT_EQ(tp.obj(c.shown + "_fin_r")->xScale, 1);
        // Each fin grows from its end next to the title.
        EXPECT_FLOAT_EQ(tp.obj(c.shown + "_fin_l")->anchorX, 1);
        EXPECT_FLOAT_EQ(tp.obj(c.shown + "_fin_r")->anchorX, 0);
        EXPECT_FLOAT_EQ(tp.obj(c.hidden + "_fin_l")->alpha, 0);
        EXPECT_FLOAT_EQ(tp.obj(c.hidden + "_fin_r")->alpha, 0);
        EXPECT_FLOAT_EQ(tp.obj("frame_low")->alpha, 1);
        EXPECT_FLOAT_EQ(tp.group("btnGo")->alpha, 1);
        EXPECT_FLOAT_EQ(tp.group("btnGo")->xScale, 1);
        EXPECT_FLOAT_EQ(tp.group("credits")->alpha, 1);
        EXPECT_FLOAT_EQ(tp.f.pageCycle().guiGroup()->alpha, 1);
        EXPECT_LT(tp.group("gak")->alpha, 0.02f);
    }
}

TEST(PageTitle, TouchStartsAt2000WithTheFirstFlightFromTheBottomLeft) {
    REQUIRE_DEMO_ASSETS();
    TitlePage tp;
    auto& gal = tp.f.gal();
    const float W = 2048, H = 1536;
    // Before 2000 ms the play bubble does nothing.
    tp.at(1500);
    EXPECT_FALSE(tp.listening("bub"));
    tp.tapObject("bub");
    tp.f.advance(300);
    EXPECT_EQ(gal.pageCur, "title");
    EXPECT_EQ(tp.plays("pop1"), 0);

    tp.at(2000);
    auto vorla = tp.group("vorla");
    // The first flight: from the bottom left, large, with the wings down.
    EXPECT_TRUE(tp.page()->flying);
    EXPECT_FLOAT_EQ(vorla->xScale, 3);
    EXPECT_FLOAT_EQ(vorla->x, 0);
    EXPECT_FLOAT_EQ(vorla->y, H + 400);
    EXPECT_FLOAT_EQ(tp.obj("vorla_dwn")->alpha, 1);
    EXPECT_FLOAT_EQ(tp.obj("vorla_up")->alpha, 0);
    EXPECT_TRUE(tp.listening("bub"));
    EXPECT_TRUE(tp.listening("branchL"));
    EXPECT_FALSE(tp.listening("branchR"));
    EXPECT_EQ(tp.page()->branch, "L");
    tp.at(2300);
    EXPECT_EQ(tp.plays("wings"), 1);
    tp.at(2650);
    EXPECT_FLOAT_EQ(tp.obj("vorla_up")->alpha, 1);
    // To the top right, small and gone.
    tp.at(3050);
    EXPECT_FALSE(tp.page()->flying);
    EXPECT_GT(vorla->x, W);
    EXPECT_LT(vorla->y, 0);
    EXPECT_FLOAT_EQ(vorla->xScale, 0.2f);
    EXPECT_FLOAT_EQ(vorla->alpha, 0);
}

TEST(PageTitle, BranchesAlternateAndOneFlightAtATime) {
    REQUIRE_DEMO_ASSETS();
    TitlePage tp;
    tp.at(2100);
    // A tap on the active branch during the flight does nothing, not even its tilt.
    tp.tapObject("branchL");
    tp.f.frames(3);
    EXPECT_FLOAT_EQ(tp.obj("branchL")->rotation, 0);
    EXPECT_GT(tp.group("vorla")->xScale, 0);  // still the first flight
    tp.at(3100);
    // After the flight the left branch sends the creature from the bottom right.
    tp.tapObject("branchL");
    tp.f.frames(2);
    auto vorla = tp.group("vorla");
    EXPECT_TRUE(tp.page()->flying);
    EXPECT_LT(vorla->xScale, 0);
    EXPECT_GT(vorla->x, 1900);
    EXPECT_NE(tp.obj("branchL")->rotation, 0);  // the branch tilts, 8 degrees at most
    EXPECT_LE(std::abs(tp.obj("branchL")->rotation), 8.01f);
    EXPECT_EQ(tp.page()->branch, "R");
    EXPECT_TRUE(tp.listening("branchR"));
    EXPECT_FALSE(tp.listening("branchL"));
    tp.f.advance(600);
    EXPECT_NEAR(tp.obj("branchL")->rotation, 0, 1e-3);  // and back
    tp.f.advance(600);
    EXPECT_FALSE(tp.page()->flying);
    EXPECT_LT(vorla->x, 0);
    // The right branch sends it from the bottom left again.
    tp.tapObject("branchR");
    tp.f.frames(2);
    EXPECT_GT(vorla->xScale, 0);
    EXPECT_EQ(tp.page()->branch, "L");
    // A branch tap is no prompted hit: the watcher sounds "miss".
    EXPECT_GE(tp.plays("miss"), 2);
}

TEST(PageTitle, ShadowPassDarkensTheLandscapeAndTheBranchesAndReturns) {
    REQUIRE_DEMO_ASSETS();
    TitlePage tp;
    // The pass starts 600 ms into the first flight; "fore" first, "bg5" 250 ms later.
    tp.at(2600 + 260);
    EXPECT_NEAR(tp.obj("fore_l")->fill.color.r, 0.5f, 0.02f);
    auto rig = book::rigOf(tp.obj("branchR"));
    ASSERT_TRUE(rig && rig->skel());
    tp.at(2600 + 200 + 260);
    EXPECT_NEAR(rig->skel()->tint.r, 0.5f, 0.05f);  // a group of "mid": its skeleton is tinted
    EXPECT_NEAR(tp.obj("mid_l")->fill.color.g, 0.5f, 0.05f);
    tp.at(2600 + 250 + 520);
    for (const char* n : {"fore_l", "rudo1", "tesk2_blink", "mirel1", "mid2_r", "bg1_r"})
        EXPECT_FLOAT_EQ(tp.obj(n)->fill.color.r, 1) << n;
    EXPECT_FLOAT_EQ(rig->skel()->tint.r, 1);
    // The layers above and below the pass keep their colours.
    EXPECT_FLOAT_EQ(tp.obj("bg2_l")->fill.color.r, 1);
}

TEST(PageTitle, ChildrenChangePoseDuringEveryFlight) {
    REQUIRE_DEMO_ASSETS();
    TitlePage tp;
    tp.at(2000 + 1500 + 450);
    EXPECT_EQ(tp.page()->pose, 2);
    for (const char* who : {"rudo", "mirel", "tesk"}) {
        EXPECT_FLOAT_EQ(tp.obj(std::string(who) + "1")->alpha, 0) << who;
        EXPECT_FLOAT_EQ(tp.obj(std::string(who) + "2")->alpha, 1) << who;
    }
    tp.tapObject("branchL");
    tp.f.advance(1500 + 450);
    EXPECT_EQ(tp.page()->pose, 1);
    EXPECT_FLOAT_EQ(tp.obj("rudo1")->alpha, 1);
    EXPECT_FLOAT_EQ(tp.obj("rudo2")->alpha, 0);
}

TEST(PageTitle, ActiveBranchRustlesEvery3000Ms) {
    REQUIRE_DEMO_ASSETS();
    TitlePage tp;
    auto rustles = [&](const std::string& obj) {
        int n = 0;
        for (auto& a : tp.f.trace("anim"))
            if (a["obj"] == obj && a["seq"] == "rustle1") ++n;
        return n;
    };
    tp.at(2950);
    EXPECT_EQ(rustles("branchL") + rustles("branchR"), 0);
    tp.at(3050);
    EXPECT_EQ(rustles("branchL"), 1);  // the first flight made the left branch active
    EXPECT_EQ(tp.plays("bushes"), 1);
    tp.at(6050);
    EXPECT_EQ(rustles("branchL"), 2);
    EXPECT_EQ(tp.plays("bushes"), 2);
    auto play = tp.f.trace("play");
    for (auto& p : play) {
        if (p["clip"] == "bushes") {
            EXPECT_NEAR(double(p["vol"]), 0.1, 1e-6);
        }
    }
}

TEST(PageTitle, PlayBubbleLeadsToStoryPageOne) {
    REQUIRE_DEMO_ASSETS();
    TitlePage tp;
    tp.at(2500);  // also during a flight
    ASSERT_TRUE(tp.page()->flying);
    tp.tapObject("bub");
    EXPECT_EQ(tp.plays("pop1"), 1);
    EXPECT_FLOAT_EQ(tp.obj("bub_on")->alpha, 1);
    EXPECT_FALSE(tp.listening("bub"));  // a second tap does nothing
    EXPECT_FALSE(tp.listening("branchL"));
    tp.tapObject("bub");
    EXPECT_EQ(tp.plays("pop1"), 1);
    ASSERT_TRUE(tp.f.untilPage("1", 3000));
    auto pages = tp.f.trace("page");
    EXPECT_EQ(pages.back()["last"], "title");
    // The flight's timers ended with the page.
    tp.f.advance(3000);
    EXPECT_EQ(tp.f.gal().pageCur, "1");
}

TEST(PageTitle, AboutLeadsToTheAboutPageThroughFadeBlack) {
    REQUIRE_DEMO_ASSETS();
    TitlePage tp;
    tp.page()->about();
    tp.f.advance(400);
    EXPECT_EQ(tp.plays("bleep"), 1);
    EXPECT_EQ(tp.f.gal().pageCur, "title");
    ASSERT_TRUE(tp.f.untilPage("about", 5000));
    bool fadeIn = false;
    for (auto& t : tp.f.trace("tran"))
        if (t["half"] == "in" && t["kind"] == "fadeBlack") fadeIn = true;
    EXPECT_TRUE(fadeIn);
}

TEST(PageTitle, WideScreenStretchesTheMiddleLayerAndScalesTheBubble) {
    REQUIRE_DEMO_ASSETS();
    TitlePage tp(titleOptions("2732x1536@Pixel"));
    const double s = tp.f.book().device->scale;
    ASSERT_GT(s, 1.3);
    EXPECT_FLOAT_EQ(tp.group("mid")->xScale, float(s));
    EXPECT_NEAR(tp.group("mid")->contentBounds().centerX(), 2732 / 2.0, 2);
    tp.at(3200);
    EXPECT_NEAR(tp.group("btnGo")->xScale, s, 1e-4);
    EXPECT_NEAR(tp.obj("title")->xScale, s, 1e-4);
    EXPECT_NEAR(tp.obj("bub")->contentBounds().centerX(), 2732 / 2.0, 2);
}

TEST(PageTitle, TheOpeningLeadsThroughTheLogoToTheTitleAndOnToStoryPageOne) {
    REQUIRE_DEMO_ASSETS();
    BookFixture f(FixtureOptions{.device = "2048x1536@iPad", .demoAssets = true, .beforeStart = [](book::Book& b) {
                                     b.registry->add<book::PageLang>("lang");
                                     b.registry->add<book::PageLogo>("logo");
                                     b.registry->add<book::PageTitle>("title");
                                 }});
    ASSERT_TRUE(f.untilPage("lang", 2000));
    f.advance(700);
    ASSERT_TRUE(f.tap("bub_fr"));
    ASSERT_TRUE(f.untilPage("logo", 5000));
    ASSERT_TRUE(f.untilPage("title", 20000));
    f.frames(2);
    bool camWhite = false;
    for (auto& t : f.trace("tran"))
        if (t["half"] == "in" && t["kind"] == "camWhite") camWhite = true;
    EXPECT_TRUE(camWhite);
    auto title = std::dynamic_pointer_cast<book::PageTitle>(f.pageCycle().page());
    ASSERT_TRUE(title);
    EXPECT_NE(
        std::dynamic_pointer_cast<engine::ImageObject>(title->objects()->get("title"))->file.find("text/fr_title"),
        std::string::npos);
    // The way forward a reader takes: the play bubble, once it answers.
    auto bub = title->objects()->get("bub");
    ASSERT_TRUE(f.advanceUntil(
        [&] {
        auto* po = book::pageObject(bub);
        return po && po->event;
        },
        5000));
    f.advance(1500);  // the bubble has popped in
    auto b = bub->contentBounds();
    f.tapAt(b.centerX(), b.centerY());
    ASSERT_TRUE(f.untilPage("1", 5000));
    EXPECT_EQ(f.gal().pageLast, "title");
}

TEST(PageTitle, BuildsWithoutMissingAssetsOnEveryDisplay) {
    REQUIRE_DEMO_ASSETS();
    for (const char* device : {"2048x1536@iPad", "2732x2048@iPad", "2732x1536@Pixel", "1280x800@KFTT:213"}) {
        SCOPED_TRACE(device);
        TitlePage tp(titleOptions(device));
        ASSERT_TRUE(tp.page());
        tp.f.advance(3500);
        book::test::expectNoMissingAssets(tp.f);
    }
}

}  // namespace
