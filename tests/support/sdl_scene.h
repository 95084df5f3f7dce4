#pragma once
// A fresh engine drawn headless through the software renderer, and pixel probes in
// content coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/include/engine/engine.h"
#include "engine/sdl/sdl_backend.h"

namespace sdltest {

std::string fixtures();

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb rgb(uint32_t p);

::testing::AssertionResult near(Rgb got, Rgb want, int tol);

engine::DeviceProfile device(int w, int h);

// 512 x 384 pixels for a content area of 2048 x 1536: a quarter pixel per unit.
struct Scene {
    engine::Engine eng;
    std::unique_ptr<engine::sdl::Backend> be;
    engine::sdl::FramePixels frame;

    explicit Scene(int w = 512, int h = 384, std::string root = fixtures());
    engine::Group* stage() { return eng.stage.get(); }
    float ppu() const;
    void draw();
    // The colour at a content point of the last frame.
    Rgb at(float cx, float cy) const;
    int brightness(float cx, float cy) const;
};

}  // namespace sdltest
