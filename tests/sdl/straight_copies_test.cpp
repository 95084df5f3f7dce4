// The software renderer's copies that go straight into the output pixels: the blend is the
// renderer's own, and the frame is the same whether the rows are shared between threads.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <vector>

#include "engine/sdl/row_pool.h"
#include "engine/sdl/sdl_draw.h"
#include "tests/support/sdl_scene.h"

using namespace engine;

namespace {

struct Surface {
    SDL_Surface* s;
    explicit Surface(Uint32 format, int w, int h) : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)) {}
    ~Surface() { SDL_FreeSurface(s); }
    Uint32* px() const { return static_cast<Uint32*>(s->pixels); }
};

struct Mod {
    Uint8 r, g, b, a;
};

// Random straight-alpha pixels over random opaque ones, every alpha often, through each
// colour and alpha modulation: the row blend gives what the renderer's blit gives for the
// pixels modulated as the drawer modulates them (c m / 255).
TEST(StraightCopies, RowBlendIsTheRenderersBlendOfTheModulatedPixels) {
    const int w = 256, h = 256;
    std::mt19937 rng(5);
    for (Mod m : {Mod{255, 255, 255, 255}, Mod{255, 255, 255, 102}, Mod{255, 204, 153, 255}, Mod{10, 200, 90, 30},
                  Mod{255, 255, 255, 1}}) {
        Surface src(SDL_PIXELFORMAT_ARGB8888, w, h), ours(SDL_PIXELFORMAT_RGB888, w, h),
            theirs(SDL_PIXELFORMAT_RGB888, w, h);
        ASSERT_TRUE(src.s && ours.s && theirs.s);
        for (int i = 0; i < w * h; ++i) {
            Uint32 p = rng();
            if (i % 7 == 0) p |= 0xFF000000u;  // opaque and clear pixels often
            if (i % 11 == 0) p &= 0x00FFFFFFu;
            src.px()[i] = p;
            ours.px()[i] = theirs.px()[i] = rng() | 0xFF000000u;
        }
        for (int y = 0; y < h; ++y) {
            Uint32* row = src.px() + y * w;
            sdl::blendRow(ours.px() + y * w, row, w, m.r, m.g, m.b, m.a);
            for (int x = 0; x < w; ++x) {  // modulated as the drawer does before a plain blit
                const Uint32 p = row[x];
                row[x] = (((p >> 24) * m.a / 255) << 24) | ((((p >> 16) & 255) * m.r / 255) << 16) |
                         ((((p >> 8) & 255) * m.g / 255) << 8) | ((p & 255) * m.b / 255);
            }
        }
        SDL_SetSurfaceBlendMode(src.s, SDL_BLENDMODE_BLEND);
        ASSERT_EQ(SDL_BlitSurface(src.s, nullptr, theirs.s, nullptr), 0);
        int differing = 0;
        for (int i = 0; i < w * h; ++i) differing += (ours.px()[i] & 0xFFFFFFu) != (theirs.px()[i] & 0xFFFFFFu);
        EXPECT_EQ(differing, 0) << "modulation " << int(m.r) << " " << int(m.g) << " " << int(m.b) << " " << int(m.a);
    }
}

TEST(StraightCopies, RowPoolRunsEveryRowOnceWhateverTheThreads) {
    for (int threads : {0, 1, 3}) {
        sdl::RowPool pool(threads);
        for (int rows : {1, 7, 100, 1001}) {
            for (int job = 0; job < 20; ++job) {
                std::vector<std::atomic<int>> seen(static_cast<size_t>(rows));
                pool.run(rows, [&](int first, int end) {
                    ASSERT_LE(0, first);
                    ASSERT_LT(first, end);
                    ASSERT_LE(end, rows);
                    for (int y = first; y < end; ++y) ++seen[static_cast<size_t>(y)];
                });
                int wrong = 0;
                for (auto& n : seen) wrong += n != 1;
                ASSERT_EQ(wrong, 0) << threads << " threads, " << rows << " rows";
            }
        }
    }
}

// A picture with smooth colour and soft alpha, so that every tap of the filters shows.
std::string gradientPicture() {
    const auto dir = std::filesystem::temp_directory_path() / ("orbelune_straight_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Surface pic(SDL_PIXELFORMAT_ARGB8888, 96, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            pic.px()[y * 96 + x] = SDL_MapRGBA(pic.s->format, Uint8(x * 2), Uint8(y * 4), Uint8((x * y) & 255),
                                               Uint8(x < 8 ? 0 : 100 + x + y));
    IMG_SavePNG(pic.s, (dir / "gradient.png").string().c_str());
    return dir.string();
}

// Every kind of straight copy at once: stretched, mirrored, turned, sheared and tinted,
// swirled, and one far larger than the frame.
sdl::FramePixels drawScene(const std::string& root, int drawThreads, float swirl) {
    Engine eng({.assetRoot = root, .device = sdltest::device(640, 480), .seed = 7});
    std::string err;
    auto be = sdl::Backend::create(eng, {.headless = true, .drawThreads = drawThreads}, &err);
    EXPECT_TRUE(be) << err;
    sdl::FramePixels px;
    if (!be) return px;
    auto bg = newRect(eng.stage.get(), 1024, 768, 2048, 1536);
    bg->fill.color = Color{0.2f, 0.5f, 0.3f, 1};
    struct Place {
        float x, y, xs, ys, rot, alpha;
    };
    for (Place p : {Place{500, 400, 3.1f, 2.7f, 0, 1}, Place{1500, 400, -2.2f, 1.9f, 0, 0.7f},
                    Place{600, 1100, 2.5f, 2.5f, 33, 0.8f}, Place{1500, 1100, 3.3f, -1.4f, 71, 1},
                    Place{1024, 768, 40, 40, 0, 0.3f}}) {
        auto im = eng.newImage(eng.stage.get(), "gradient.png", 96, 64);
        im->x = p.x, im->y = p.y, im->xScale = p.xs, im->yScale = p.ys, im->rotation = p.rot, im->alpha = p.alpha;
        im->fill.color = Color{1, 0.8f, 0.6f, 1};
    }
    auto group = newGroup(eng.stage.get());
    group->xScale = 1.8f;
    group->x = 300;
    auto sheared = eng.newImage(group.get(), "gradient.png", 300, 200);
    sheared->x = 400, sheared->y = 760, sheared->rotation = 20;
    auto swirled = eng.newImage(eng.stage.get(), "gradient.png", 1200, 800);
    swirled->x = 1024, swirled->y = 768;
    swirled->filter.kind = FilterKind::Swirl;
    swirled->filter.intensity = swirl;
    eng.step();
    be->draw();
    EXPECT_TRUE(be->readFrame(px));
    return px;
}

TEST(StraightCopies, FrameIsTheSameOnOneThreadOrShared) {
    const std::string root = gradientPicture();
    const sdl::FramePixels one = drawScene(root, 0, 0.05f), shared = drawScene(root, 3, 0.05f);
    ASSERT_EQ(one.rgb.size(), size_t(640) * 480);
    EXPECT_TRUE(one.rgb == shared.rgb);
}

// The swirl turns the middle of the picture and leaves its corners where they were.
TEST(StraightCopies, SwirlTurnsTheMiddleAndKeepsTheCorners) {
    const std::string root = gradientPicture();
    const sdl::FramePixels still = drawScene(root, 0, 0.0001f), turned = drawScene(root, 0, 0.05f);
    ASSERT_EQ(still.rgb.size(), turned.rgb.size());
    int middle = 0, corner = 0;
    for (int y = 230; y < 250; ++y)
        for (int x = 310; x < 330; ++x) middle += still.at(x, y) != turned.at(x, y);
    // The swirled picture spans 375 x 250 pixels from (133, 115); its top-right corner.
    for (int y = 116; y < 120; ++y)
        for (int x = 503; x < 507; ++x) corner += still.at(x, y) != turned.at(x, y);
    EXPECT_GT(middle, 200);
    EXPECT_EQ(corner, 0);
    EXPECT_NE(turned.at(505, 118), turned.at(515, 118)) << "the picture reaches its corner";
}

}  // namespace
