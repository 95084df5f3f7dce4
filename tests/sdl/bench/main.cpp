// A 2048 x 1536 frame of 200 tinted sprites: drawn through the display tree, and drawn by a
// plain loop of SDL_RenderCopy on the same renderer in the same run. Prints both times per
// frame (medians) and their ratio, for the software renderer and, when a display with GL
// is there (a desktop or xvfb-run), for the GL renderer.
//   sdl_bench [frames]
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/include/engine/engine.h"
#include "engine/sdl/sdl_backend.h"

using namespace engine;

namespace {

// Times the display tree against a bare SDL loop on the same sprites. makeSheet writes the picture
// to a temporary folder, layout scatters the sprites, and run builds one engine and backend per
// renderer, fills the tree with buildTree and then alternates be->draw and plainLoop on the
// backend's own renderer. Each of the two ends with sync inside its timed span, so that queued
// drawing counts towards the side that queued it. Both sides must keep the same positions, size
// and tint, or the printed ratio compares different work.
struct SpriteInfo {
    float x, y;
    int frame;  // 1 or 2
    Color tint;
};

constexpr int kSprites = 200;
constexpr float kSize = 128;

// A two-frame sheet of 128 x 128 frames with soft edges.
std::string makeSheet() {
    auto dir = std::filesystem::temp_directory_path() / "orbelune_sdl_bench";
    std::filesystem::create_directories(dir);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 128, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 128; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < 256; ++x) {
            int fx = x % 128;
            float dx = (fx - 64) / 64.0f, dy = (y - 64) / 64.0f;
            // Clamping to 1 matters in the corners, where the distance reaches about 1.41: 1 - d *
            // d would turn negative, and converting that to Uint32 is undefined. The centre gets
            // alpha 255, half way out 191, the rim 0.
            float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            Uint32 a = static_cast<Uint32>(255 * (1 - d * d));
            // fx and y stop at 127, so the doubled values stay at or below 254 and do not spill
            // into the neighbouring channel when shifted.
            Uint32 r = x < 128 ? 255 : 120, g = static_cast<Uint32>(2 * fx), b = static_cast<Uint32>(2 * y);
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    IMG_SavePNG(s, (dir / "sheet.png").c_str());
    SDL_FreeSurface(s);
    return dir.string();
}

std::vector<SpriteInfo> layout() {
    std::vector<SpriteInfo> out;
    uint32_t seed = 12345;
    // The fixed seed gives both renderers the same layout. Unsigned overflow wraps by definition,
    // and the shift drops the low bits, which vary least in such a generator.
    auto next = [&]() { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int i = 0; i < kSprites; ++i) {
        SpriteInfo s;
        // Centres run from 64 to 1983 across and 64 to 1471 down, so a 128 pixel sprite always
        // lies wholly inside the 2048 x 1536 frame.
        s.x = 64 + float(next() % 1920);
        s.y = 64 + float(next() % 1408);
        s.frame = 1 + int(i % 2);
        s.tint = {0.5f + float(next() % 128) / 255, 0.5f + float(next() % 128) / 255, 0.5f + float(next() % 128) / 255,
                  0.8f + float(next() % 50) / 255};
        out.push_back(s);
    }
    return out;
}

void buildTree(Engine& eng, const std::vector<SpriteInfo>& info) {
    auto sheet = eng.newImageSheet("sheet.png", 128, 128, 2);
    for (auto& s : info) {
        auto sp = eng.newSprite(eng.stage.get(), sheet, {{.name = "f", .start = s.frame, .count = 1}});
        sp->x = s.x, sp->y = s.y;
        sp->width = sp->height = kSize;
        sp->fill.color = s.tint;
    }
}

// Reading a pixel back makes the renderer carry out what it has queued, on GL too, where the calls
// otherwise return before the drawing is done.
void sync(SDL_Renderer* r) {
    Uint32 px = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
}

void plainLoop(SDL_Renderer* r, SDL_Texture* tex, const std::vector<SpriteInfo>& info) {
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (auto& s : info) {
        SDL_Rect src{(s.frame - 1) * 128, 0, 128, 128};
        // Positions are centres, so half the size comes off to get the top left corner SDL wants.
        SDL_FRect dst{s.x - kSize / 2, s.y - kSize / 2, kSize, kSize};
        auto c8 = [](float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        SDL_SetTextureColorMod(tex, c8(s.tint.r), c8(s.tint.g), c8(s.tint.b));
        SDL_SetTextureAlphaMod(tex, c8(s.tint.a));
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(r, tex, &src, &dst);
    }
}

double median(std::vector<double> v) {
    // Sorts its own copy. For an even count the upper middle value is taken: 1, 2, 3, 4 gives 3.
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool run(const char* label, const std::string& root, const sdl::VideoOptions& vo, int frames) {
    DeviceProfile dev;
    dev.pixelWidth = 2048;
    dev.pixelHeight = 1536;
    dev.model = "Bench";
    Engine eng({.assetRoot = root, .device = dev});
    std::string err;
    auto be = sdl::Backend::create(eng, vo, &err);
    if (!be) {
        std::printf("%-9s skipped: %s\n", label, err.c_str());
        return false;
    }
    const auto st0 = be->stats();
    // A window can still end up with a software renderer; timing it would repeat the headless run
    // under the wrong label.
    if (!vo.headless && st0.software) {
        std::printf("%-9s skipped: no GL renderer here (got '%s')\n", label, st0.renderer.c_str());
        return false;
    }
    eng.fonts = be->fonts();
    auto info = layout();
    buildTree(eng, info);
    SDL_Renderer* r = be->renderer();
    SDL_Texture* tex = IMG_LoadTexture(r, (root + "/sheet.png").c_str());
    if (!tex) {
        std::printf("%-9s skipped: %s\n", label, IMG_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    using clk = std::chrono::steady_clock;
    std::vector<double> tree, plain;
    for (int i = 0; i < frames + 3; ++i) {
        auto t0 = clk::now();
        be->draw();
        sync(r);
        auto t1 = clk::now();
        plainLoop(r, tex, info);
        sync(r);
        auto t2 = clk::now();
        if (i >= 3) {  // warmed up: textures loaded
            tree.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            plain.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    }
    SDL_DestroyTexture(tex);
    const auto st = be->stats();
    const double a = median(tree), b = median(plain);
    std::printf("%-9s renderer %-10s frame %dx%d  tree %.3f ms  plain %.3f ms  ratio %.3f (%d frames, %d sprites)\n",
                label, st.renderer.c_str(), st.frameWidth, st.frameHeight, a, b, b > 0 ? a / b : 0.0, frames, kSprites);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi turns text that is no number into 0, which max raises to 1, so at least one frame is
    // measured.
    int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const std::string root = makeSheet();
    run("software", root, {.headless = true}, frames);
    run("gl", root, {.windowWidth = 2048, .windowHeight = 1536, .preferGL = true}, frames * 3);
    return 0;
}
