// Outlined text: the module the layout uses and the two older forms that nothing loads.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <set>

#include <SDL2/SDL_image.h>

#include "book/framework/stroketext.h"
#include "book/scripts/stroketext_copy_dash.h"
#include "book/scripts/stroketext_copy_space.h"
#include "engine/include/engine/engine.h"
#include "engine/sdl/sdl_backend.h"

namespace {

const engine::Color kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1}, kGrey{0.2f, 0.2f, 0.2f, 0.5f}, kRed{1, 0, 0, 1};

// Gives null when the child is some other kind of object, so a wrong child type shows up as a
// failed check or a null pointer, never as a misread object.
std::shared_ptr<engine::TextObject> textAt(const engine::Group& g, size_t i) {
    return std::dynamic_pointer_cast<engine::TextObject>(g.child(i));
}

class StroketextTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so diagnostics recorded by one test
    // can't satisfy a `seen` check in another.
    engine::Engine eng{{.assetRoot = ORBELUNE_FIXTURES}};
};

TEST_F(StroketextTest, CopiesLieUnderTheTextAtTheirOffsets) {
    struct Case {
        std::optional<engine::Color> stroke, shadow;
        float w;
        // Expected positions relative to the text, in child order: four corners at plus or minus
        // w, then one copy at w + 4 on both axes. With w = 3 that last one sits at (7, 7). Without
        // a stroke only the last remains, and with neither colour there are no copies.
        std::vector<engine::Point> offsets;
        engine::Color under;
    };
    const Case cases[] = {
        {kBlack, std::nullopt, 2, {{-2, -2}, {2, -2}, {-2, 2}, {2, 2}, {6, 6}}, kBlack},
        {kRed, kGrey, 3, {{-3, -3}, {3, -3}, {-3, 3}, {3, 3}, {7, 7}}, kRed},  // the stroke wins
        {std::nullopt, kGrey, 2, {{6, 6}}, kGrey},
        {std::nullopt, std::nullopt, 2, {}, kBlack},
    };
    for (const auto& c : cases) {
        auto g = book::stroketext::create(eng, {.text = "Hop",
                                                .x = 100,
                                                .y = 50,
                                                .font = "fonts/plathorn-extbla",
                                                .fontSize = 40,
                                                .color = kWhite,
                                                .strokeWidth = c.w,
                                                .stroke = c.stroke,
                                                .shadow = c.shadow});
        // The extra child is the text itself. This has to be an ASSERT because the loop below
        // indexes children by the expected count.
        ASSERT_EQ(g->numChildren(), c.offsets.size() + 1);
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            auto t = textAt(*g, i);
            ASSERT_TRUE(t);
            EXPECT_EQ(t->text, "Hop");
            EXPECT_EQ(t->fontSize, 40);
            EXPECT_EQ(t->fill.color, c.under);
            EXPECT_FLOAT_EQ(t->x, 100 + c.offsets[i].x);
            EXPECT_FLOAT_EQ(t->y, 50 + c.offsets[i].y);
        }
        // The text comes after its copies in child order, so its index equals the number of
        // copies.
        auto top = textAt(*g, c.offsets.size());
        EXPECT_EQ(top->fill.color, kWhite);
        EXPECT_FLOAT_EQ(top->x, 100);
        EXPECT_FLOAT_EQ(top->y, 50);
        // Only the ending is compared, which lets the stored font name carry a prefix.
        EXPECT_TRUE(top->font.ends_with("fonts/plathorn-extbla"));
    }
}

TEST_F(StroketextTest, OldFormAlwaysMakesFiveCopiesInStrokeColor) {
    auto g = book::stroketext_copy_dash::create(
        eng, {.text = "Ab", .x = 10, .y = 20, .color = kRed, .strokeWidth = 1, .strokeColor = kGrey});
    ASSERT_EQ(g->numChildren(), 6u);
    // Same pattern as the newer form with w = 1: corners at 1, last copy at 1 + 4 = 5. No shadow
    // is passed here, yet the fifth copy is still expected, in the stroke colour.
    const engine::Point want[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {5, 5}};
    for (size_t i = 0; i < 5; ++i) {
        auto t = textAt(*g, i);
        EXPECT_EQ(t->fill.color, kGrey);
        EXPECT_FLOAT_EQ(t->x, 10 + want[i].x);
        EXPECT_FLOAT_EQ(t->y, 20 + want[i].y);
    }
    EXPECT_EQ(textAt(*g, 5)->fill.color, kRed);
}

TEST_F(StroketextTest, SnapshotFormCoversEveryWholeOffsetAndUpdates) {
    struct Case {
        float w;
        int whole;
    };
    // The outline width is cut to a whole number and never goes below zero: 2.7 counts as 2, and
    // -3 as 0, which leaves the text alone.
    const Case cases[] = {{1, 1}, {2.7f, 2}, {0, 0}, {-3, 0}};
    for (const auto& c : cases) {
        auto g = book::stroketext_copy_space::create(
            eng, {.text = "abc", .x = 300, .y = 200, .fontSize = 10, .strokeWidth = c.w});
        ASSERT_EQ(g->numChildren(), 1u);
        auto s = book::stroketext_copy_space::snapshotOf(*g);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->snapshot);
        EXPECT_FLOAT_EQ(s->x, 300);
        EXPECT_FLOAT_EQ(s->y, 200);
        // One child per whole offset from -w to w on both axes. For 2.7 the side is 5, so 25
        // children: 24 copies plus the text, which takes the place of offset (0, 0).
        const size_t side = size_t(2 * c.whole + 1);
        ASSERT_EQ(s->content->numChildren(), side * side) << c.w;  // the copies and the text on top
        // A set drops duplicates, so its size matches the number of copies only if no offset is
        // used twice.
        std::set<std::pair<int, int>> seen;
        // Stops before the last child, the text. Writing i + 1 on the left avoids the unsigned
        // wrap that a count minus one would give for an empty group.
        for (size_t i = 0; i + 1 < s->content->numChildren(); ++i) {
            auto t = textAt(*s->content, i);
            EXPECT_EQ(t->fill.color, kBlack);
            // Children are placed relative to the snapshot, so these are bare offsets without the
            // 300 and 200.
            seen.insert({int(t->x), int(t->y)});
        }
        EXPECT_EQ(seen.size(), side * side - 1);
        EXPECT_FALSE(seen.count({0, 0}));
        auto top = s->top();
        EXPECT_EQ(top->fill.color, kWhite);
        // Fixed-width measuring: 3 glyphs of 6, 12 high, plus 2w each way.
        EXPECT_FLOAT_EQ(s->width, 18 + 2 * c.whole);
        EXPECT_FLOAT_EQ(s->height, 12 + 2 * c.whole);

        const auto v = s->version;
        s->update(eng, "abcdef");
        EXPECT_GT(s->version, v);
        // The new string must reach the copies as well as the text, or the outline would no longer
        // match the letters.
        for (const auto& ch : s->content->children())
            EXPECT_EQ(std::static_pointer_cast<engine::TextObject>(ch)->text, "abcdef");
        // Six glyphs of 6 make 36; the outline margin is unchanged by the update.
        EXPECT_FLOAT_EQ(s->width, 36 + 2 * c.whole);

        s->remove();
        EXPECT_EQ(s->copyCount(), 0u);
        ASSERT_EQ(s->content->numChildren(), 1u);
        // Compares pointers: removing the outline must keep the very same text object, not build a
        // new one. With width 0 there was nothing to remove and this still holds.
        EXPECT_EQ(s->content->child(0), top);
    }
}

TEST_F(StroketextTest, SnapshotFormBoundsItsOutlineWidth) {
    // Unbounded, this width would ask for about 4 million million children, since the count grows
    // with the square of the width.
    auto g = book::stroketext_copy_space::create(eng, {.text = "x", .strokeWidth = 1e6f});
    auto s = book::stroketext_copy_space::snapshotOf(*g);
    const int w = book::stroketext_copy_space::kMaxStrokeWidth;
    EXPECT_EQ(s->strokeWidth, w);
    EXPECT_EQ(s->content->numChildren(), size_t((2 * w + 1) * (2 * w + 1)));
    EXPECT_TRUE(eng.diag.seen("outline width"));
}

// On Android the snapshot form saves its picture in the temporary folder as "stroked" + a
// running number + ".png", drawn by the renderer: the text's white over the black outline.
// Elsewhere, without a temporary folder or without a renderer, nothing is written.
TEST(StroketextSave, AndroidSavesEachSnapshotUnderTheNextNumber) {
    namespace fs = std::filesystem;
    const fs::path tmp = fs::path(::testing::TempDir()) / ("orbelune_stroked_" + std::to_string(::getpid()));
    // Numbering depends on which files exist, so a leftover stroked1.png would shift every name
    // expected below.
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    engine::DeviceProfile android;
    ASSERT_TRUE(engine::parseDeviceSpec("1024x768@Pixel", android));
    engine::Engine eng{{.assetRoot = ORBELUNE_FIXTURES, .device = android}};
    eng.diag.setSilenced(true);
    std::string err;
    auto be = engine::sdl::Backend::create(eng, {.headless = true}, &err);
    ASSERT_TRUE(be) << err;
    eng.fonts = be->fonts();
    // The folder and the fonts must be set before the first create call, because creating the
    // object is what measures the text and writes the picture.
    eng.assets.setFolder(engine::BaseDir::Temporary, tmp.string());

    auto a = book::stroketext_copy_space::create(eng, {.text = "Hi", .fontSize = 80, .strokeWidth = 3});
    auto b = book::stroketext_copy_space::create(eng, {.text = "Ho", .fontSize = 80, .strokeWidth = 3});
    EXPECT_EQ(book::stroketext_copy_space::savedAs(*a), "stroked1.png");
    EXPECT_EQ(book::stroketext_copy_space::savedAs(*b), "stroked2.png");
    SDL_Surface* png = IMG_Load((tmp / "stroked1.png").c_str());
    ASSERT_NE(png, nullptr);
    auto s = book::stroketext_copy_space::snapshotOf(*a);
    // Screen pixels per content unit. The picture is saved at device resolution, so its size is
    // the snapshot's size times this, give or take a pixel of rounding.
    const float ppu = float(android.pixelHeight) / eng.contentHeight();
    EXPECT_NEAR(png->w, s->width * ppu, 1);
    EXPECT_NEAR(png->h, s->height * ppu, 1);
    // Fixes the pixel layout whatever the PNG loader returned, so alpha is always the top byte of
    // the 32-bit value.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_NE(argb, nullptr);
    int white = 0, black = 0, clear = 0;
    for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x) {
            // Pitch is in bytes and may exceed four times the width, so the row is found with a
            // byte pointer before indexing whole pixels.
            const Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                             y * argb->pitch)[x];
            const Uint32 al = p >> 24, rgb = p & 0xFFFFFF;
            // Blended edge pixels fall into none of the three counts, so the checks ask only for a
            // minimum of each.
            if (al == 0) ++clear;
            else if (al == 255 && rgb == 0xFFFFFF) ++white;
            else if (al == 255 && rgb == 0) ++black;
        }
    EXPECT_GT(white, 20);
    EXPECT_GT(black, 20);
    EXPECT_GT(clear, 20);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(png);

    // A picture already there keeps its number: the next free one is taken.
    fs::remove(tmp / "stroked1.png");
    auto c = book::stroketext_copy_space::create(eng, {.text = "Ha"});
    // stroked2.png is still on disk, so a plain counter would have given 3; the gap at 1 is filled
    // instead.
    EXPECT_EQ(book::stroketext_copy_space::savedAs(*c), "stroked1.png");

    struct Case {
        const char* what;
        const char* device;
        bool folder, renderer;
        // Null means no message is checked for that row.
        const char* diag;
    } cases[] = {
        {"Apple", "1024x768@iPad", true, true, nullptr},
        {"desktop", "1024x768", true, true, nullptr},
        {"no folder", "1024x768@Pixel", false, true, "no temporary folder"},
        {"no renderer", "1024x768@Pixel", true, false, "no renderer"},
    };
    for (const auto& k : cases) {
        // Earlier pictures are still in the folder, so the test compares counts instead of
        // expecting it to be empty.
        const auto before = std::distance(fs::directory_iterator(tmp), fs::directory_iterator());
        ASSERT_TRUE(engine::parseDeviceSpec(k.device, eng.device));
        eng.assets.setFolder(engine::BaseDir::Temporary, k.folder ? tmp.string() : "");
        // Kept so that a row that runs without a renderer doesn't disable saving for any row after
        // it.
        auto hook = eng.onSaveSnapshot;
        if (!k.renderer) eng.onSaveSnapshot = nullptr;
        // Without this, a message from an earlier row could satisfy the check below.
        eng.diag.clearHistory();
        auto g = book::stroketext_copy_space::create(eng, {.text = "x"});
        EXPECT_EQ(book::stroketext_copy_space::savedAs(*g), "") << k.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), before) << k.what;
        if (k.diag) {
            EXPECT_TRUE(eng.diag.seen(k.diag)) << k.what;
        }
        eng.onSaveSnapshot = hook;
    }
    be.reset();
    fs::remove_all(tmp);
}

}  // namespace
