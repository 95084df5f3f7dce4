// Web views: a local HTML page laid out into the view's box without a background of its
// own, its pictures and style sheets from below the asset root, and its links opened with
// the system's browser service; pages that cannot be read draw nothing.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "tests/support/sdl_scene.h"

using namespace engine;
using sdltest::near;
using sdltest::Rgb;

namespace {

namespace fs = std::filesystem;

const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

// An asset root of its own for each test: pages, a picture, a style sheet.
struct Pages : ::testing::Test {
    // The process number and the test's name together give each running test its own directory, so
    // one test's clean-up cannot remove another's pages.
    fs::path root = fs::path(::testing::TempDir()) / ("orbelune_web_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<sdltest::Scene> s;
    void SetUp() override {
        // A process number can come round again, so whatever an earlier run left under the same
        // name goes first.
        fs::remove_all(root);
        fs::create_directories(root / "html/pics");
        fs::copy_file(sdltest::fixtures() + "/quad.png", root / "html/pics/quad.png");
        // A file that is named as a PNG but cannot be read as one, for the page with the broken
        // picture.
        fs::copy_file(sdltest::fixtures() + "/notpng.png", root / "html/pics/bad.png");
        write("html/green.css", "#g { background-color: #00ff00; width: 200px; height: 100px; }");
        s = std::make_unique<sdltest::Scene>(512, 384, root.string());
        // Silenced messages still count as seen, which the checks on diag.seen below rely on.
        s->eng.diag.setSilenced(true);
        // What lies below the view shows through where the page draws nothing.
        auto under = newRect(s->stage(), 1024, 768, 2048, 1536);
        // Blue is therefore the answer wherever a view draws nothing, and kBlue in the tests
        // stands for a clear page.
        under->fill.color = {0, 0, 1, 1};
    }
    void TearDown() override {
        // The scene goes before the directory it reads from.
        s.reset();
        fs::remove_all(root);
    }
    void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel, std::ios::binary) << text; }
    // A view of 800 x 600 units with its top-left corner at (400, 200).
    std::shared_ptr<WebView> view(const std::string& rel) {
        auto v = s->eng.newWebView(s->stage(), rel, 800, 600);
        // Position is the middle of the view: 800 - 800 / 2 = 400 and 500 - 600 / 2 = 200 give the
        // corner that the probes add to their page positions.
        v->x = 800;
        v->y = 500;
        return v;
    }
};

TEST_F(Pages, ThePageIsDrawnInTheViewsBoxWithoutABackground) {
    // With no body margin the parts stack from the view's top: the red box fills 0 to 200, the
    // green one 200 to 300, and the picture starts at 300. The sheet and the picture are named
    // relative to the page's own directory, html.
    write("html/page.html",
          "<html><head><link rel=\"stylesheet\" href=\"green.css\"></head><body style=\"margin:0\">"
          "<div style=\"background-color:#ff0000;width:400px;height:200px\"></div>"
          "<div id=\"g\"></div>"
          "<img src=\"pics/quad.png\" width=\"160\" height=\"160\">"
          "</body></html>");
    auto v = view("html/page.html");
    EXPECT_EQ(v->kind, ObjectKind::WebView);
    s->draw();
    EXPECT_TRUE(near(s->at(400 + 100, 200 + 100), kRed, 8)) << "the first box, at the view's top left";
    EXPECT_TRUE(near(s->at(400 + 500, 200 + 100), kBlue, 8)) << "beside it the page is clear";
    EXPECT_TRUE(near(s->at(400 + 100, 200 + 250), kGreen, 8)) << "styled by the page's own sheet";
    // The picture is 160 units square, so 40 and 120 are the middles of its quarters.
    EXPECT_TRUE(near(s->at(400 + 40, 200 + 300 + 40), kRed, 12)) << "the picture's red quarter";
    EXPECT_TRUE(near(s->at(400 + 120, 200 + 300 + 120), (Rgb{255, 255, 255}), 12)) << "its white quarter";
    EXPECT_TRUE(near(s->at(300, 100), kBlue, 8)) << "nothing outside the view";
    // Inside the view but beyond everything on the page, so clear as well.
    EXPECT_TRUE(near(s->at(400 + 700, 200 + 550), kBlue, 8));
}

TEST_F(Pages, TextIsDrawnInItsColourAndLinksOpenInTheBrowser) {
    write("html/links.html",
          "<body style=\"margin:0; font-size:60px; color:#ffffff\">"
          "<p style=\"margin:0\"><a href=\"https://example.org/x\" style=\"color:#ff0000\">WWWWWW</a></p>"
          "<p style=\"margin:0\"><a href=\"other.html\">MMMMMM</a></p>"
          "<p style=\"margin:0\">plain words</p></body>");
    auto v = view("html/links.html");
    s->draw();
    ASSERT_EQ(v->links.size(), 2u);
    EXPECT_EQ(v->links[0].href, "https://example.org/x");
    EXPECT_EQ(v->links[1].href, "other.html");
    // A reference into the view's own list, used until the end of the test, so it holds only while
    // that list is not rebuilt. The box is measured from the view's top left corner, hence the 400
    // and 200 added to it.
    const Bounds& b = v->links[0].box;
    EXPECT_NEAR(b.xMin, 0, 1);
    EXPECT_NEAR(b.yMin, 0, 1);
    EXPECT_GT(b.width(), 200);
    EXPECT_LT(b.yMax, v->links[1].box.yMin + 1);
    int red = 0;
    // Four units are one pixel at this scale, so each pixel of the box is looked at about once.
    // The wide tolerance also accepts letter edges that are partly blended with what lies below.
    for (float x = b.xMin; x < b.xMax; x += 4)
        for (float y = b.yMin; y < b.yMax; y += 4) red += near(s->at(400 + x, 200 + y), kRed, 40) ? 1 : 0;
    EXPECT_GT(red, 10) << "the link's letters in its colour";

    // Each phase gets a step of its own, so the press has been handled before the release arrives.
    auto tap = [&](float lx, float ly) {
        s->eng.queueTouch(TouchPhase::Began, 400 + lx, 200 + ly);
        s->eng.step();
        s->eng.queueTouch(TouchPhase::Ended, 400 + lx, 200 + ly);
        s->eng.step();
    };
    tap(b.centerX(), b.centerY());
    EXPECT_EQ(s->eng.systemServices().lastURL, "https://example.org/x");
    // Emptied so that the checks from here on can only see an address opened by a later touch.
    s->eng.systemServices().lastURL.clear();
    const Bounds& local = v->links[1].box;
    tap(local.centerX(), local.centerY());
    EXPECT_EQ(s->eng.systemServices().lastURL, "");
    EXPECT_TRUE(s->eng.diag.seen("local link \"other.html\" not followed"));
    tap(700, 550);  // no link there
    EXPECT_EQ(s->eng.systemServices().lastURL, "");
    // A touch that slides onto a link from elsewhere does not follow it.
    s->eng.queueTouch(TouchPhase::Began, 400 + 700, 200 + 550);
    s->eng.step();
    // The release lands on the web link, which does open when it is also pressed there; here the
    // press was on an empty part of the page.
    s->eng.queueTouch(TouchPhase::Ended, 400 + b.centerX(), 200 + b.centerY());
    s->eng.step();
    EXPECT_EQ(s->eng.systemServices().lastURL, "");
}

TEST_F(Pages, PagesThatCannotBeReadDrawNothing) {
    write("html/badpic.html",
          "<body><img src=\"pics/bad.png\" width=\"50\" height=\"50\"><img src=\"../../x.png\"></body>");
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // The 16 are the 15 bytes written plus the closing zero.
    write("html/garbage.html", std::string("\x89PNG\r\n\x1a\n\0\0\xff<<<<", 16));
    // A missing page, a path that climbs out of the asset root, a page whose pictures fail, and
    // bytes that are no page. A null diag means that no particular message is expected, only a
    // clear view without links.
    struct Case {
        const char* path;
        const char* diag;
    } cases[] = {
        {"html/missing.html", "cannot read \"html/missing.html\""},
        {"../outside.html", "refused"},
        {"html/badpic.html", "cannot read the PNG picture \"html/pics/bad.png\""},
        {"html/garbage.html", nullptr},
    };
    for (const auto& c : cases) {
        // The message must come from this case and not from one before it.
        s->eng.diag.clearHistory();
        auto v = view(c.path);
        s->draw();
        EXPECT_TRUE(near(s->at(400 + 400, 200 + 300), kBlue, 8)) << c.path;
        if (c.diag) {
            EXPECT_TRUE(s->eng.diag.seen(c.diag)) << c.path;
        }
        EXPECT_TRUE(v->links.empty());
        // Removed so that the next case is drawn with its own view alone.
        v->removeSelf();
    }
}

// The demo content's page, as the factory's "webView" row shows it.
TEST(DemoPage, TheAboutPageLaysOutWithItsLink) {
    const std::string assets = ORBELUNE_ASSETS;
    if (!fs::exists(assets + "/html/about.html")) GTEST_SKIP() << "no demo assets";
    sdltest::Scene s(1024, 768, assets);
    auto v = s.eng.newWebView(s.stage(), "html/about.html", 1200, 500);
    v->x = 1024;
    v->y = 768;
    v->invalidate();
    s.draw();
    ASSERT_EQ(v->links.size(), 1u);
    EXPECT_EQ(v->links[0].href, "https://example.org/orbelune");
    int ink = 0;
    // The loops cover the view's box: 1024 - 600 = 424 to 1624 across and 768 - 250 = 518 to 1018
    // down. Nothing else was put on this stage, so points that are bright come from the page.
    for (float y = 518; y < 1018; y += 6)
        for (float x = 424; x < 1624; x += 6) ink += s.brightness(x, y) > 20 ? 1 : 0;
    EXPECT_GT(ink, 50) << "words drawn over the clear page";
}

}  // namespace
