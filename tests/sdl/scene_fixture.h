/*
 * Lets a test build a stage, draw it without a window and ask for colours by content position.
 * Scene owns an engine and a backend made from it; draw renders and copies the pixels into frame,
 * and at and brightness read that copy, so they show changes to the stage only after another draw.
 * Colours are compared with near, which takes a tolerance.
 */
#pragma once
// A fresh engine drawn headless through the software renderer, and pixel probes in
// content coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "sdl_backend.h"

namespace sdltest {

inline std::string fixtures() { return std::string(ORBELUNE_FIXTURES) + "/sdl"; }

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// Takes a pixel as 0xRRGGBB and ignores the top byte, so 0xFF0000 gives {255, 0, 0}.
inline Rgb rgb(uint32_t p) { return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)}; }

// The tolerance holds for each channel by itself and includes its end: with 4, a red of 251 still
// matches 255.
inline ::testing::AssertionResult near(Rgb got, Rgb want, int tol) {
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                         << "," << want.g << "," << want.b << ") +-" << tol;
}

inline engine::DeviceProfile device(int w, int h) {
    engine::DeviceProfile d;
    d.platform = "Linux";
    d.model = "Test";
    d.pixelWidth = w;
    d.pixelHeight = h;
    return d;
}

// 512 x 384 pixels for a content area of 2048 x 1536: a quarter pixel per unit.
struct Scene {
    engine::Engine eng;
    // Declared after the engine it is created from, so it is destroyed first.
    std::unique_ptr<engine::sdl::Backend> be;
    engine::sdl::FramePixels frame;

    explicit Scene(int w = 512, int h = 384, std::string root = fixtures())
        : eng({.assetRoot = std::move(root), .device = device(w, h), .seed = 7}) {
        std::string err;
        be = engine::sdl::Backend::create(eng, {.headless = true}, &err);
        if (!be) ADD_FAILURE() << "no backend: " << err;
        if (be) {
            eng.fonts = &be->fonts();
            eng.system = &be->system();
        }
    }
    engine::Group* stage() { return eng.stage.get(); }
    float ppu() const { return float(eng.device.pixelHeight) / eng.contentHeight(); }
    void draw() {
        be->draw();
        ASSERT_TRUE(be->readFrame(frame));
    }
    // The colour at a content point of the last frame.
    Rgb at(float cx, float cy) const {
        // Content is scaled by the height and centred, and ox and oy are the bars left over. At
        // 512 x 384 the scale is 0.25 and both bars are 0, so content (1024, 768) reads pixel
        // (256, 192).
        const float k = ppu();
        const float ox = (frame.w - eng.contentWidth() * k) / 2, oy = (frame.h - eng.contentHeight() * k) / 2;
        return rgb(frame.at(int(std::floor(cx * k + ox)), int(std::floor(cy * k + oy))));
    }
    int brightness(float cx, float cy) const {
        Rgb c = at(cx, cy);
        return (c.r + c.g + c.b) / 3;
    }
};

}  // namespace sdltest
