/*
 * Draws an engine's stage headless and reads colours back by content position. A Scene ties an
 * engine to its backend; draw() renders and copies the pixels into frame, and the probes read that
 * copy, so call draw() again after changing the stage.
 */
#include "tests/support/sdl_scene.h"

namespace sdltest {

std::string fixtures() { return std::string(ORBELUNE_FIXTURES) + "/sdl"; }

// Ignores the top byte: 0xFF804020 gives 128, 64, 32.
Rgb rgb(uint32_t p) { return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)}; }

::testing::AssertionResult near(Rgb got, Rgb want, int tol) {
    // Each channel is judged alone, and a difference equal to tol still passes.
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                         << "," << want.g << "," << want.b << ") +-" << tol;
}

engine::DeviceProfile device(int w, int h) {
    engine::DeviceProfile d;
    d.platform = "Linux";
    d.model = "Test";
    d.pixelWidth = w;
    d.pixelHeight = h;
    return d;
}

Scene::Scene(int w, int h, std::string root) : eng({.assetRoot = std::move(root), .device = device(w, h), .seed = 7}) {
    std::string err;
    be = engine::sdl::Backend::create(eng, {.headless = true}, &err);
    if (!be) ADD_FAILURE() << "no backend: " << err;
    if (be) {
        eng.fonts = be->fonts();
        eng.system = be->system();
    }
}

// Pixels per content unit, from the heights: 384 / 1536 = 0.25.
float Scene::ppu() const { return float(eng.device.pixelHeight) / eng.contentHeight(); }

void Scene::draw() {
    be->draw();
    // A failed assertion leaves draw() only; the calling test runs on.
    ASSERT_TRUE(be->readFrame(frame));
}

// Scales the point, then adds half of what the content leaves free on each axis. At 512 x 384 the
// margins are 0, so (1024, 768) reads pixel (256, 192).
Rgb Scene::at(float cx, float cy) const {
    const float k = ppu();
    const float ox = (frame.w - eng.contentWidth() * k) / 2, oy = (frame.h - eng.contentHeight() * k) / 2;
    return rgb(frame.at(int(std::floor(cx * k + ox)), int(std::floor(cy * k + oy))));
}

int Scene::brightness(float cx, float cy) const {
    Rgb c = at(cx, cy);
    // Plain mean with the fraction dropped: 128, 64, 32 gives 74.
    return (c.r + c.g + c.b) / 3;
}

}  // namespace sdltest
