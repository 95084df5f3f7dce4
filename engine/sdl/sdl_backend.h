#pragma once
// The SDL backend: a window (or, headless, a software-rendered surface at the device's
// pixel size) that shows the engine's stage letterboxed, the fonts and images it draws
// with, the input that becomes engine events, and the desktop's system services.
// The engine must outlive the backend.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/include/engine/engine.h"

struct SDL_Renderer;

namespace engine::sdl {

struct VideoOptions {
    bool headless = false;
    int windowWidth = 0, windowHeight = 0;  // 0 = fit the screen
    bool preferGL = true;                   // else the software renderer in the window too
    // Worker threads decoding a page's pictures as soon as they are in the tree, before they
    // are first drawn: -1 = a few in a window, none headless (pictures decode when first drawn).
    int decodeThreads = -1;
    // More threads that share the rows of the software renderer's big copies: -1 = a few in
    // a window with the software renderer, none headless. The pixels are the same either way.
    int drawThreads = -1;
};

// The last drawn frame: w x h pixels, 0xRRGGBB each, row by row.
struct FramePixels {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return (x >= 0 && y >= 0 && x < w && y < h) ? rgb[size_t(y) * w + x] : 0; }
};

struct BackendStats {
    std::string renderer;  // the SDL renderer's name
    bool software = false;
    int frameWidth = 0, frameHeight = 0;  // pixels of the content area as drawn
    uint64_t draws = 0;
    size_t images = 0, texts = 0, snapshots = 0, captures = 0;
    size_t decoding = 0;  // pictures being decoded ahead
    uint64_t imageLoads = 0, snapshotRenders = 0;
    double drawMs = 0;  // wall time spent drawing so far: frames and captures
};

class Backend {
public:
    // Null, with a message in *error, when there is no display (window) or no renderer.
    static std::unique_ptr<Backend> create(Engine& eng, const VideoOptions& o, std::string* error);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // Window: SDL events become touches, gravity and system events (suspend when the
    // window is minimised or the app goes to the background, resume when it comes back;
    // focus changes send nothing); Escape or closing the window asks to quit; F11 toggles
    // fullscreen; O, and the display's orientation event, turn the device to its other
    // landscape side; without an accelerometer the arrow keys tilt a simulated device
    // (0 levels it). Headless: nothing.
    void pumpInput(bool& quitRequested);
    // Draws the stage into the frame: the content area letterboxed into the window, or
    // into the headless surface at the device's pixel size.
    void draw();
    void present();  // window: shows the frame
    // The last drawn frame as an opaque PNG; identical runs give identical files.
    bool savePNG(const std::string& path);
    bool readFrame(FramePixels& out);  // false when nothing was drawn yet

    std::shared_ptr<FontMetrics> fonts();      // SDL2_ttf; plug into eng.fonts
    std::shared_ptr<SystemServices> system();  // desktop services; plug into eng.system
    static DeviceProfile desktopProfile();     // from SDL's display when no --device is given

    // Fills a capture object from the tree as it stands, now (captures otherwise fill
    // themselves at the end of the frame in which they appear).
    void captureNow(Capture& c);
    // What shows where nothing is drawn; black unless set (an engine field named
    // `background`, when the engine has one, wins).
    void setBackground(Color c);
    Color background() const;
    // Releases at once the textures that the tree no longer uses (done every 2 s anyway).
    void sweepTextures();
    BackendStats stats() const;
    // The bytes of every texture held: the drawer's and, in a window, the frame's.
    uint64_t textureBytes() const;
    bool headless() const;
    // Records which pictures each page shows as it arrives, and writes them to `file` when
    // the backend goes (a headless read makes the plan that a window follows).
    // `suffix` is the picture set's ("" or "@2") on this device.
    void recordPicturePlan(const std::string& file, const std::string& suffix);
    // Follows such a plan: the next page's pictures are decoded while the last part of a
    // page plays, in the picture set of `suffix` whatever set the plan was made with. The
    // software renderer only (false with OpenGL); false, with a diagnostic, when the file is
    // not a plan.
    bool usePicturePlan(const std::string& file, const std::string& suffix);
    // Window coordinates (SDL's window units) to content coordinates.
    Point windowToContent(float wx, float wy) const;
    // The renderer, for benchmarks that compare with plain SDL calls.
    SDL_Renderer* renderer() const;

private:
    Backend();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Measuring through SDL2_ttf without a window (text layout tests, tools).
std::unique_ptr<FontMetrics> makeTtfFontMetrics(const Assets& assets, Diagnostics* diag = nullptr);

}  // namespace engine::sdl
