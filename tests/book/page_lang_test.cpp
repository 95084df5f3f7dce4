// The language page: its scene over the launch picture, the overlays and bubbles coming
// in, a tap on a bubble ("pop1", the glow, the language, the white fade, the logo page
// with the text file re-read), only the first tap counting, and a tap beside the bubbles.
#include <gtest/gtest.h>

#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "book/framework/textmodule.h"
#include "book/page_cycle.h"
#include "book/pages/page_lang.h"
#include "tests/support/book_fixture.h"

namespace {

using book::test::BookFixture;
using book::test::FixtureOptions;

FixtureOptions langOptions(const std::string& device = "2048x1536@Pixel") {
    return FixtureOptions{.device = device,
                          .beforeStart = [](book::Book& b) { b.registry->add<book::PageLang>("lang"); }};
}

struct LangPage {
    BookFixture f;
    explicit LangPage(FixtureOptions o = langOptions()) : f(std::move(o)) {
        EXPECT_TRUE(f.untilPage("lang", 1000));
        f.frames(2);  // part 1 has switched the touch on
    }
    std::shared_ptr<book::PageLang> page() { return std::dynamic_pointer_cast<book::PageLang>(f.pageCycle().page()); }
    engine::ObjectPtr obj(const std::string& name) { return page()->objects()->get(name); }
    int plays(const std::string& clip) {
        int n = 0;
        for (auto& p : f.trace("play"))
            if (p["clip"] == clip) ++n;
        return n;
    }
};

}  // namespace

TEST(PageLang, BuildsOverTheLaunchPictureAndBringsTheBubblesIn) {
    LangPage lp;
    auto page = lp.page();
    ASSERT_TRUE(page);
    EXPECT_EQ(lp.f.pageCycle().page()->parts().size(), 2u);
    // Groups bottom to top.
    auto pg = lp.f.pageCycle().pageGroup();
    std::vector<std::string> order;
    for (auto& c : pg->children()) order.push_back(c->name);
    EXPECT_EQ(order, (std::vector<std::string>{"bg", "mesh", "bub1", "bub2", "white"}));
    // The launch picture above the black, read from the root of the assets.
    auto bg = page->groups["bg"];
    ASSERT_EQ(bg->numChildren(), 2u);
    EXPECT_EQ(bg->child(0)->name, "black");
    EXPECT_EQ(bg->child(1), page->launch);
    EXPECT_EQ(page->launchFile(), "Launch@2x.png");
    EXPECT_FLOAT_EQ(page->launch->width, 2048);
    EXPECT_FLOAT_EQ(page->launch->height, 1536);
    EXPECT_TRUE(lp.f.diagSeen("\"Launch@2x.png\""));  // the generated test assets have no picture
    // Bubbles 200 either side of the screen centre; the cover and the glows start clear.
    EXPECT_NEAR(lp.obj("bub_en")->contentBounds().centerX(), 1024 - 200, 1);
    EXPECT_NEAR(lp.obj("bub_fr")->contentBounds().centerX(), 1024 + 200, 1);
    EXPECT_FLOAT_EQ(lp.obj("white")->alpha, 0);
    EXPECT_FLOAT_EQ(lp.obj("orb_fr")->alpha, 0);
    EXPECT_EQ(book::pageObject(lp.obj("bub_fr"))->tag, "fr");
    EXPECT_FALSE(book::pageObject(lp.obj("bub_fr"))->objectRow()->prompt);

    EXPECT_LT(page->groups["mesh"]->alpha, 0.1f);
    EXPECT_FLOAT_EQ(page->groups["bub1"]->xScale, 0.8f);
    lp.f.advance(1700);
    EXPECT_FLOAT_EQ(page->groups["mesh"]->alpha, 1);
    for (const char* g : {"bub1", "bub2"}) {
        EXPECT_FLOAT_EQ(page->groups[g]->alpha, 1) << g;
        EXPECT_FLOAT_EQ(page->groups[g]->xScale, 1) << g;
    }
}

TEST(PageLang, LaunchPictureFollowsTheDisplaysImageSet) {
    struct Case {
        std::string device;
        std::string file;
    };
    for (const Case& c : {Case{"2048x1536@Pixel", "Launch@2x.png"}, Case{"2732x2048@iPad", "Launch@2x.png"},
                          Case{"1024x768@Pixel", "Launch.png"}, Case{"800x480@Pixel", "Launch.png"}}) {
        SCOPED_TRACE(c.device);
        LangPage lp(langOptions(c.device));
        ASSERT_TRUE(lp.page());
        EXPECT_EQ(lp.page()->launchFile(), c.file);
    }
}

TEST(PageLang, TappingTheFrenchBubbleChoosesFrenchAndLeadsToTheLogoPage) {
    LangPage lp;
    EXPECT_EQ(lp.f.book().textmodule->lang(), "en");
    auto page = lp.page();
    const double t0 = lp.f.now();
    ASSERT_TRUE(lp.f.tap("bub_fr"));
    EXPECT_EQ(lp.plays("pop1"), 1);
    EXPECT_EQ(lp.f.gal().lang, "fr");
    // The glow comes up in 500 ms, the white cover after 100 ms in 500 ms.
    auto orb = lp.obj("orb_fr");
    auto white = lp.obj("white");
    lp.f.advanceUntil([&] { return lp.f.now() >= t0 + 400; });
    EXPECT_GT(orb->alpha, 0.5f);
    EXPECT_LT(white->alpha, 1);
    EXPECT_FLOAT_EQ(lp.obj("orb_en")->alpha, 0);
    lp.f.advanceUntil([&] { return lp.f.now() >= t0 + 560; });
    EXPECT_FLOAT_EQ(orb->alpha, 1);
    ASSERT_TRUE(lp.f.untilPage("logo", 2000));
    EXPECT_NEAR(lp.f.now() - t0, 600, 60);
    EXPECT_FLOAT_EQ(white->alpha, 1);
    // The text file was read again, in French; both halves were of kind "tranOff".
    EXPECT_EQ(lp.f.book().textmodule->lang(), "fr");
    EXPECT_EQ(lp.f.pageCycle().textLang(), "fr");
    auto trans = lp.f.trace("tran");
    ASSERT_GE(trans.size(), 2u);
    EXPECT_EQ(trans[trans.size() - 2]["half"], "out");
    EXPECT_EQ(trans[trans.size() - 2]["kind"], "tranOff");
    EXPECT_EQ(trans.back()["half"], "in");
    EXPECT_EQ(trans.back()["kind"], "tranOff");
    EXPECT_EQ(lp.f.trace("page").back()["last"], "lang");
}

TEST(PageLang, OnlyTheFirstTapCounts) {
    LangPage lp;
    ASSERT_TRUE(lp.f.tap("bub_fr"));
    ASSERT_TRUE(lp.f.tap("bub_en"));
    ASSERT_TRUE(lp.f.tap("bub_fr"));
    EXPECT_EQ(lp.plays("pop1"), 1);
    EXPECT_EQ(lp.f.gal().lang, "fr");
    EXPECT_FLOAT_EQ(lp.obj("orb_en")->alpha, 0);
    ASSERT_TRUE(lp.f.untilPage("logo", 2000));
    int logos = 0;
    for (auto& p : lp.f.trace("page"))
        if (p["id"] == "logo") ++logos;
    EXPECT_EQ(logos, 1);
}

TEST(PageLang, EnglishBeforeTheBubblesHavePoppedInAndATapBesideThem) {
    LangPage lp;
    // Beside the bubbles: no language, no pop.
    lp.f.tapAt(200, 200);
    EXPECT_EQ(lp.plays("pop1"), 0);
    EXPECT_EQ(lp.f.gal().lang, "en");
    // The bubble group is still nearly transparent: the tap already counts.
    EXPECT_LT(lp.page()->groups["bub1"]->alpha, 0.1f);
    ASSERT_TRUE(lp.f.tap("bub_en"));
    EXPECT_EQ(lp.plays("pop1"), 1);
    EXPECT_EQ(lp.f.gal().lang, "en");
    ASSERT_TRUE(lp.f.untilPage("logo", 2000));
    EXPECT_EQ(lp.f.book().textmodule->lang(), "en");
}

TEST(PageLang, NoTapBeforePartOne) {
    // Built, but part 1 has not run: the bubbles do not answer yet.
    BookFixture f(langOptions());
    ASSERT_TRUE(f.advanceUntil([&] { return f.pageCycle().page() != nullptr; }, 500));
    ASSERT_TRUE(f.pageCycle().page()->parts().size() == 2);
    auto bub = f.pageCycle().page()->book.plist->registry().get("bub_fr");
    ASSERT_TRUE(bub);
    EXPECT_FALSE(book::pageObject(bub)->event);
    ASSERT_TRUE(f.untilPage("lang", 500));
    f.frames(2);
    EXPECT_TRUE(book::pageObject(bub)->event);
}
