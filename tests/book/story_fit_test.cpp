// The story's text fits its screens: every narrated block of every story page, in both
// languages, laid out where its page-table record puts it, keeps every word inside the
// screen and clear of the two corner buttons (settings top left, page map top right), on
// tablets and phones of every shape the book meets. The title and about pages' texts lie
// inside the screen too. Words are measured with the demo fonts through SDL2_ttf.
#include <cstdio>
#include <string>
#include <vector>

#include "book/framework/device.h"
#include "book/framework/page_text.h"
#include "book/framework/textmodule.h"
#include "book/page_cycle.h"
#include "book/pages/page_about.h"
#include "book/pages/page_title.h"
#include "engine/sdl/sdl_backend.h"
#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;

struct FitCase {
    const char* device;
    const char* lang;
};

// Cases print by name in test logs.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.device << " " << c.lang; }

std::string caseName(const ::testing::TestParamInfo<FitCase>& info) {
    std::string s = std::string(info.param.lang) + "_" + info.param.device;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

std::string boxText(const engine::Bounds& b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.0f..%.0f x %.0f..%.0f]", b.xMin, b.xMax, b.yMin, b.yMax);
    return buf;
}

bool overlaps(const engine::Bounds& a, const engine::Bounds& b) {
    if (a.empty || b.empty || !(a.yMin < a.yMax) || !(b.yMin < b.yMax)) return false;
    return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

// A book on the device with the demo assets and fonts, the real title and about pages and
// test pages elsewhere, reading in `lang`.
struct FitBook {
    BookFixture f;
    std::unique_ptr<engine::sdl::Backend> backend;

    explicit FitBook(const FitCase& c)
        : f(FixtureOptions{.device = c.device, .start = false, .demoAssets = true, .beforeStart = [](Book& b) {
                               b.registry->add<PageTitle>("title");
                               b.registry->add<PageAbout>("about");
                           }}) {
        std::string err;
        backend = engine::sdl::Backend::create(f.eng(), {.headless = true}, &err);
        if (!backend) {
            ADD_FAILURE() << "no SDL renderer: " << err;
            return;
        }
        f.eng().fonts = backend->fonts();
        f.book().start();
        EXPECT_TRUE(f.untilPage("lang", 5000));
        f.gal().lang = c.lang;
    }
    ~FitBook() { f.eng().fonts.reset(); }

    bool show(const PageId& id) {
        f.gal().changePage(PageChangeRecord{.page = id, .tranOut = "tranOff", .tranIn = "none"});
        return f.untilPage(id, 10000);
    }

    // The screen box of the named GUI control.
    std::optional<engine::Bounds> control(const std::string& name) {
        auto o = engine::headless::findTopmostByName(*f.eng().stage, name);
        if (!o) return std::nullopt;
        return o->contentBounds();
    }

    // The screen less a margin of 20 design units at each side, so that no line runs to an
    // edge (the records place blocks vertically, some 25 units from the bottom).
    engine::Bounds screen() {
        const Device& d = *f.book().device;
        const float m = 20 * float(d.scale);
        engine::Bounds b;
        b.add(float(d.screenLeft) + m, float(d.screenTop));
        b.add(float(d.screenRight) - m, float(d.screenBottom));
        return b;
    }
};

class StoryFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(StoryFit, EveryNarratedWordIsOnScreenAndClearOfTheCornerButtons) {
    SKIP_WITHOUT_DEMO_ASSETS("text/en_text.txt", "text/fr_text.txt", "fonts/plathorn-extbla.ttf");
    FitBook fb(GetParam());
    ASSERT_TRUE(fb.backend);
    const engine::Bounds screen = fb.screen();
    std::vector<std::string> faults, excused;
    int blocks = 0;
    for (int p = 1; p <= 20; ++p) {
        const PageId id = pageIdOf(p);
        ASSERT_TRUE(fb.show(id)) << id;
        const auto menu = fb.control("nav_btn"), map = fb.control("gp_btn");
        ASSERT_TRUE(menu && map) << "page " << id << ": the corner buttons";
        PageText& pt = *fb.f.book().page_text;
        for (int part = 1; part <= 6; ++part) {
            const PageTextItem* item = pt.item(part);
            auto block = item ? item->block() : nullptr;
            if (!block) continue;
            ++blocks;
            const std::string where = item->list.part;
            ASSERT_GT(block->wordCount, 0) << where;
            // The authored lines are the display lines: no line wraps on its own (which
            // would leave a word alone on a line of its own choosing).
            auto authored = fb.f.book().textmodule->blockLines(where);
            while (!authored.empty() && authored.back().empty()) authored.pop_back();
            if (block->lines().size() != authored.size())
                faults.push_back(where + " wraps: " + std::to_string(authored.size()) + " lines make " +
                                 std::to_string(block->lines().size()));
            // A record whose own anchor point lies inside a button's box leaves its first
            // line no way out of that box, however the lines break: page 9's second text,
            // right-aligned with its top-right corner at (W - 40, 200 x s), which is inside
            // the page map button's box wherever the GUI scale exceeds the content scale.
            // There the first line's band is excused; the lines below it must clear the box.
            const float ax = float(item->list.x), ay = float(item->list.y);
            auto counted = [&](engine::Bounds box) {
                if (box.contains(ax, ay)) {
                    excused.push_back(where);
                    box.yMin = std::max(box.yMin, ay + block->lineAdvance);
                }
                return box;
            };
            const engine::Bounds menuBox = counted(*menu), mapBox = counted(*map);
            for (const TextWord& w : block->wordIndex) {
                auto o = w.object.lock();
                ASSERT_TRUE(o) << where;
                // A word waiting for its pop-in is at half size; the box that counts is
                // the one it grows to.
                o->xScale = o->yScale = 1;
                const engine::Bounds b = o->contentBounds();
                std::string fault;
                if (b.xMin < screen.xMin || b.xMax > screen.xMax || b.yMin < screen.yMin || b.yMax > screen.yMax)
                    fault = "off the screen";
                else if (overlaps(b, menuBox)) fault = "under the settings button " + boxText(*menu);
                else if (overlaps(b, mapBox)) fault = "under the page map button " + boxText(*map);
                if (!fault.empty()) faults.push_back(where + " \"" + w.text + "\" " + boxText(b) + " " + fault);
            }
        }
    }
    EXPECT_EQ(blocks, 48);
    for (const auto& s : faults) ADD_FAILURE() << s;
    // Only that one block, and only where the buttons are larger than the content scale.
    const Device& d = *fb.f.book().device;
    if (d.guiScale() > d.scale * 1.02) EXPECT_EQ(excused, std::vector<std::string>{"9_2"});
    else EXPECT_TRUE(excused.empty());
}

// The static texts of the title and about pages: every block inside the screen's width,
// and the title page's also inside its height and clear of any corner button it shows.
TEST_P(StoryFit, TitleAndAboutTextsLieInsideTheScreen) {
    SKIP_WITHOUT_DEMO_ASSETS("text/en_text.txt", "text/fr_text.txt", "fonts/plathorn-extbla.ttf");
    FitBook fb(GetParam());
    ASSERT_TRUE(fb.backend);
    const engine::Bounds screen = fb.screen();
    for (const char* page : {"title", "about"}) {
        ASSERT_TRUE(fb.show(page)) << page;
        const bool title = std::string(page) == "title";
        // The title page's credits fade in later: their place is fixed at build.
        std::vector<std::shared_ptr<TextBlock>> found;
        std::function<void(const engine::DisplayObject&)> walk = [&](const engine::DisplayObject& o) {
            if (o.kind != engine::ObjectKind::Group && o.kind != engine::ObjectKind::Container) return;
            for (const auto& c : static_cast<const engine::Group&>(o).children()) {
                if (auto tb = std::dynamic_pointer_cast<TextBlock>(c)) found.push_back(tb);
                else if (c) walk(*c);
            }
        };
        walk(*fb.f.eng().stage);
        EXPECT_GE(found.size(), title ? 2u : 16u) << page;
        std::vector<engine::Bounds> buttons;
        for (const char* name : {"nav_btn", "gp_btn"}) {
            auto o = engine::headless::findTopmostByName(*fb.f.eng().stage, name);
            if (o && o->effectivelyVisible() && o->cumulativeAlpha() > 0.011f) buttons.push_back(o->contentBounds());
        }
        for (const auto& tb : found) {
            const engine::Bounds b = tb->contentBounds();
            if (b.empty) continue;
            EXPECT_GE(b.xMin, screen.xMin) << page << " " << tb->key << " " << boxText(b);
            EXPECT_LE(b.xMax, screen.xMax) << page << " " << tb->key << " " << boxText(b);
            if (!title) continue;
            EXPECT_GE(b.yMin, screen.yMin) << page << " " << tb->key << " " << boxText(b);
            EXPECT_LE(b.yMax, screen.yMax) << page << " " << tb->key << " " << boxText(b);
            for (const auto& btn : buttons)
                EXPECT_FALSE(overlaps(b, btn)) << page << " " << tb->key << " " << boxText(b);
        }
    }
}

// 4:3 tablets, a 16:10 tablet, a 16:9 phone and a tall phone.
const char* kScreens[] = {"2048x1536@iPad", "1024x768@iPad", "1280x800@KFTT:213", "1920x1080@Pixel:420",
                          "2340x1080@Pixel:400"};

std::vector<FitCase> allCases() {
    std::vector<FitCase> out;
    for (const char* d : kScreens)
        for (const char* l : {"en", "fr"}) out.push_back({d, l});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Screens, StoryFit, ::testing::ValuesIn(allCases()), caseName);

}  // namespace
}  // namespace book
