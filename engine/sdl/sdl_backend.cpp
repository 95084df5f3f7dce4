/*
 * Draws the engine's tree into one of three targets and feeds window input back to the engine as
 * touches, gravity and system events. Headless runs draw into a memory surface, software windows
 * straight into the window's surface, and other windows into a frame texture that present() copies
 * between black bars. layout() settles scale, clip and letterbox for all three, and drawing,
 * captures, snapshots and the input loop call it before they use those values. A frame listener
 * sweeps textures, follows or records the picture plan and fills captures on engine frames,
 * whether or not draw() is called. The engine's hooks point into this object, so its destructor
 * takes them out again.
 */
#include "engine/sdl/sdl_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include "engine/sdl/picture_plan.h"
#include "engine/sdl/quiet_stderr.h"
#include "engine/sdl/sdl_draw.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_system.h"

namespace engine::sdl {

namespace {
// The display drivers that SDL tries print their own complaints when there is no display;
// the caller says what came of it in one line.
bool initVideo() {
    // Lives until the return, so it covers the whole probing of drivers.
    QuietStderr quiet;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}
}  // namespace

namespace {

constexpr uint64_t kSweepEvery = 120;  // engine frames between two sweeps of unused textures
constexpr float kTiltStep = 0.1f;

// Clamping comes first, so the rounded value stays within 0 to 255: 0.5 gives 128 and 1.2 gives
// 255.
Uint8 to8(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Maps SDL's platform names to the engine's own; a null, empty or "Unknown" name counts as Linux,
// and others pass through unchanged.
std::string platformName(const char* sdl) {
    std::string p = sdl ? sdl : "";
    if (p == "Windows") return "Win";
    if (p == "Mac OS X") return "MacOS";
    if (p.empty() || p == "Unknown") return "Linux";
    return p;
}

// The engine's background colour, where the engine carries one.
template <class E>
Color engineBackground(const E& e, Color fallback) {
    // The test depends on the template parameter, so an engine type without a background member
    // still compiles and gets the fallback.
    if constexpr (requires { e.background; }) {
        return Color(e.background);
    } else {
        return fallback;
    }
}

// Adds the wall time of its scope to a sum of ms; scopes inside it count once.
class ScopeTimer {
public:
    // The sum and the depth belong to the caller and must outlive the scope. draw() opens one
    // timer and may reach fillCaptures(), which opens another on the same pair.
    ScopeTimer(double& sum, int& depth) : sum_(sum), depth_(depth), start_(std::chrono::steady_clock::now()) {
        ++depth_;
    }
    ~ScopeTimer() {
        // Only the outermost scope brings the depth back to 0 and adds its time. Adding the inner
        // one too would count the captures made during a draw twice.
        if (--depth_ == 0)
            sum_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    }
    ScopeTimer(const ScopeTimer&) = delete;
    ScopeTimer& operator=(const ScopeTimer&) = delete;

private:
    double& sum_;
    int& depth_;
    std::chrono::steady_clock::time_point start_;
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const {
        if (s) SDL_FreeSurface(s);
    }
};

}  // namespace

// Holds the whole state behind Backend. The engine is kept by reference and must outlive it, since
// the destructor still unregisters from the engine's trace and events.
struct Backend::Impl {
    Engine& eng;
    VideoOptions opts;
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    // Set only in headless mode; elsewhere a null surface is the test for having a window. As a
    // member it is freed after the destructor's body, hence after the renderer that draws into it.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface;  // headless frame
    TexturePtr frameTex;                                   // window frame (content area)
    // A window with the software renderer: the frame is drawn straight into the window's
    // surface (letterboxed there), not into a texture copied onto it.
    bool direct = false;
    int frameW = 0, frameH = 0;
    std::shared_ptr<TtfFonts> fonts;
    std::unique_ptr<Drawer> drawer;
    std::shared_ptr<DesktopSystem> system;
    Color bg{0, 0, 0, 1};
    bool videoInited = false, sensorInited = false;
    uint64_t draws = 0;
    uint64_t lastSweep = 0;  // engine frame of the last sweep
    double drawMs = 0;       // wall time spent drawing
    int timing = 0;          // timed scopes open
    // True once draw() has finished a frame; layout() takes it back when the frame texture changes
    // size.
    bool hasFrame = false;
    int frameListener = 0;
    std::string rendererName;

    // The picture plan: recorded (a headless read writes it at the end) or followed.
    std::unique_ptr<PicturePlan> plan;
    // Tells the two uses of a plan apart: a file name here means recording, an empty string means
    // following.
    std::string planOut;
    // 0 stands for no sink, as it does for frameListener.
    int planSink = 0;
    std::string planPage;  // recording: the page that has just shown
    int planFrames = 0;    // recording: frames of it still to look at
    // Following: the next page's pictures, asked for from frame `planDue` on, and the
    // frame on which the page being read showed.
    std::vector<std::string> planNext;
    uint64_t planDue = 0, planShownAt = 0;

    // Layout: content units -> target pixels.
    float scale = 1;
    Affine frameM;
    SDL_Rect clip{};
    // Also the base for turning window positions into content units.
    SDL_Rect letterbox{};  // window: where the frame goes in the output

    // Input
    bool mouseDown = false;
    Point lastMouse{};
    std::map<SDL_FingerID, int> fingers;
    SDL_Sensor* accel = nullptr;
    float tiltX = 0, tiltY = 0;
    bool gravitySent = false;
    bool suspended = false;

    Impl(Engine& e, const VideoOptions& o) : eng(e), opts(o), system(std::make_shared<DesktopSystem>(!o.headless)) {}

    // The order matters. The sink and the listener hold this object, so they go while it is still
    // whole, and the plan is written while the engine can still take a diagnostic. Textures belong
    // to the renderer, so the drawer and the frame texture go before it, the renderer before its
    // window, and the subsystems last.
    ~Impl() {
        if (planSink) eng.trace.removeSink(planSink);
        writePlan();
        if (frameListener) eng.events.removeFrameListener(frameListener);
        drawer.reset();
        frameTex.reset();
        if (ren) SDL_DestroyRenderer(ren);
        if (win) SDL_DestroyWindow(win);
        if (accel) SDL_SensorClose(accel);
        if (sensorInited) SDL_QuitSubSystem(SDL_INIT_SENSOR);
        if (videoInited) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // May stop halfway: each resource is stored in its member as soon as it exists, so the
    // destructor cleans up after a failed init too.
    bool init(std::string* error) {
        auto fail = [&](const std::string& msg) {
            if (error) *error = msg;
            return false;
        };
        if (opts.headless) {
            // A profile without pixel sizes gives a frame of 2048x1536.
            int w = eng.device.pixelWidth > 0 ? eng.device.pixelWidth : 2048;
            int h = eng.device.pixelHeight > 0 ? eng.device.pixelHeight : 1536;
            surface.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
            if (!surface)
                return fail(std::string("no surface of ") + std::to_string(w) + "x" + std::to_string(h) + ": " +
                            SDL_GetError());
            // A software renderer on a plain surface needs no video subsystem, so a headless run
            // does not touch the display.
            ren = SDL_CreateSoftwareRenderer(surface.get());
            if (!ren) return fail(std::string("no software renderer: ") + SDL_GetError());
        } else {
            if (!initVideo()) return fail(std::string("SDL video: ") + SDL_GetError());
            // Set before the checks below, so that a later failure still shuts the subsystem down.
            videoInited = true;
            // Without a display SDL settles on a driver that shows nothing: that is no
            // window, unless SDL_VIDEODRIVER asks for it by name.
            const char* driver = SDL_GetCurrentVideoDriver();
            if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
                !SDL_getenv("SDL_VIDEODRIVER"))
                return fail("neither X11 nor Wayland answered");
            int w = opts.windowWidth, h = opts.windowHeight;
            if (w <= 0 || h <= 0) fitWindow(w, h);
            win = SDL_CreateWindow("Orbelune", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            if (!win) return fail(std::string("no window: ") + SDL_GetError());
            // The software renderer draws into the window's own surface, shown as it is.
            // Without this SDL first opens an OpenGL context to see whether it would rather
            // show that surface through OpenGL, which loads the driver and its compiler for
            // nothing (tens of MB, tens of ms at start).
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            if (opts.preferGL) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
            // Reached with ren null either because GL was not asked for or because the accelerated
            // renderer failed, so software is the fallback for both.
            if (!ren) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
            if (!ren) return fail(std::string("no renderer: ") + SDL_GetError());
            // Sensors are optional: a failure here is no error, and without an accelerometer the
            // arrow keys do the tilting. The first accelerometer that opens is taken.
            if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
                sensorInited = true;
                for (int i = 0; i < SDL_NumSensors() && !accel; ++i) {
                    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accel = SDL_SensorOpen(i);
                }
            }
        }
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(ren, &info) == 0 && info.name) rendererName = info.name;
        // Goes by the renderer that was actually created, not by preferGL, as SDL may have fallen
        // back to software.
        direct = win && rendererName == "software";
        fonts = std::make_shared<TtfFonts>(eng.assets, &eng.diag);
        drawer = std::make_unique<Drawer>(ren, *fonts, eng.diag);
        int threads = opts.decodeThreads;
        // A negative count means choose here. With 4 hardware threads a window gets 3 decoders;
        // where the count is unknown, hardware_concurrency() gives 0 and the clamp makes it 1. The
        // cast to int comes before the subtraction, since an unsigned 0 - 1 would wrap to a huge
        // number.
        if (threads < 0)
            threads = opts.headless ? 0 : std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 3);
        drawer->decodeAhead(threads);
        // A window shares the software renderer's big copies out; a headless run (many at
        // once in the tests) keeps to one thread.
        int drawThreads = opts.drawThreads;
        // Unlike the decoders, these may come to 0: on a single hardware thread the drawing thread
        // copies alone.
        if (drawThreads < 0)
            drawThreads = !opts.headless && rendererName == "software"
                              ? std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 0, 3)
                              : 0;
        drawer->drawThreads(drawThreads);
        // Runs on engine frames and not on drawn ones, so captures get filled and pictures get
        // requested in a headless run that never calls draw(). The plan's request goes out before
        // the prefetch for the current tree.
        frameListener = eng.events.addFrameListener([this](const FrameEvent&) {
            sweepNowAndThen();
            planStep();
            drawer->setFrame(eng.frame());
            if (eng.stage) drawer->prefetch(*eng.stage);
            capturePending();
        });
        return true;
    }

    // ------------------------------------------------------------ the picture plan

    // A picture's path below the asset root, as the plan keeps it.
    std::string assetPath(const std::string& file) const {
        const std::string& root = eng.assets.root();
        // A file that the assets do not count as resolved under this root keeps its full path.
        if (!eng.assets.resolvedHere(file)) return file;
        // The root may or may not end in a slash, so any slashes after it are skipped: root
        // "/book" and file "/book/img/a.png" give "img/a.png".
        size_t at = root.size();
        while (at < file.size() && file[at] == '/') ++at;
        return file.substr(at);
    }

    // Each engine frame: asks for the next page's pictures when due, or records what shows.
    void planStep() {
        // Following. The list is cleared once handed over, so a page's pictures are requested once
        // and not again on each later frame.
        if (plan && planOut.empty() && !planNext.empty() && eng.frame() >= planDue) {
            drawer->expect(planNext, eng.frame() + 30 * kFramesPerSecond);  // kept half a minute
            planNext.clear();
        }
        // Recording. planFrames runs down from the value set when the page showed; at 0 the page's
        // list is left alone, so pictures that come in later do not count as its first ones.
        // addPictures drops the repeats that successive frames bring.
        if (!plan || planOut.empty() || planFrames <= 0 || !eng.stage) return;
        --planFrames;
        std::vector<std::string> files = Drawer::shownPictures(*eng.stage);
        for (std::string& f : files) f = assetPath(f);
        plan->addPictures(planPage, files);
    }

    // Does nothing when a plan is followed. A file that cannot be opened and a short write end in
    // the same diagnostic, and the open file is closed either way.
    void writePlan() {
        if (!plan || planOut.empty()) return;
        FILE* f = std::fopen(planOut.c_str(), "wb");
        const std::string text = plan->json();
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size())
            eng.diag.line("picture plan '" + planOut + "': cannot write it");
        if (f) std::fclose(f);
    }

    // Picks a window with the device's proportions that fills at most nine tenths of the usable
    // desktop and is never larger than the device. A 2048x1536 device on a 1920x1080 desktop gives
    // k = min(1, 0.84, 0.63), so about 1296x972. The minimum of 160x120 is applied to each side on
    // its own.
    void fitWindow(int& w, int& h) const {
        int dw = eng.device.pixelWidth > 0 ? eng.device.pixelWidth : 2048;
        int dh = eng.device.pixelHeight > 0 ? eng.device.pixelHeight : 1536;
        SDL_Rect usable{0, 0, 1024, 768};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) usable = {0, 0, 1024, 768};
        double k = std::min({1.0, 0.9 * usable.w / dw, 0.9 * usable.h / dh});
        w = std::max(160, static_cast<int>(dw * k));
        h = std::max(120, static_cast<int>(dh * k));
    }

    // Recomputes where the content lands from the present output size, so it must run before
    // frameM, clip or letterbox is used. In a window it leaves the render target at the window;
    // callers that draw into a texture set their target afterwards.
    void layout() {
        const float cw = eng.contentWidth() > 0 ? eng.contentWidth() : 2048;
        const float ch = eng.contentHeight() > 0 ? eng.contentHeight() : 1536;
        int ow = 0, oh = 0;
        if (surface) {
            ow = surface->w;
            oh = surface->h;
        } else {
            // While a texture is the target, SDL reports that texture's size as the output size,
            // so the window has to be the target for this query.
            SDL_SetRenderTarget(ren, nullptr);
            if (SDL_GetRendererOutputSize(ren, &ow, &oh) != 0 || ow <= 0 || oh <= 0) {
                // A size of 1x1 keeps the divisions and texture sizes below valid when the query
                // fails or the window has no area.
                ow = 1;
                oh = 1;
            }
        }
        // The smaller ratio lets the whole content fit. Content of 2048x1536 in 1920x1080 gives
        // min(0.9375, 0.703) = 0.703, a picture of 1440x1080 with bars of 240 pixels at the left
        // and right.
        scale = std::min(ow / cw, oh / ch);
        const float rw = cw * scale, rh = ch * scale;
        if (surface || direct) {
            frameTex.reset();
            const float ox = (ow - rw) * 0.5f, oy = (oh - rh) * 0.5f;
            frameM = Affine{scale, 0, 0, scale, ox, oy};
            int x0 = static_cast<int>(std::lround(ox)), y0 = static_cast<int>(std::lround(oy));
            // Both edges are rounded and then subtracted. Rounding the width by itself could leave
            // the right edge a pixel away from where the content ends.
            clip = {x0, y0, static_cast<int>(std::lround(ox + rw)) - x0, static_cast<int>(std::lround(oy + rh)) - y0};
            frameW = clip.w;
            frameH = clip.h;
            letterbox = clip;
        } else {
            int fw = std::max(1, static_cast<int>(std::lround(rw))),
                fh = std::max(1, static_cast<int>(std::lround(rh)));
            // The texture is kept while its size holds. A new one has no content yet, so hasFrame
            // is cleared and savePNG() knows to draw first.
            if (!frameTex || fw != frameW || fh != frameH) {
                frameTex.reset(SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, fw, fh));
                if (frameTex) {
                    SDL_SetTextureScaleMode(frameTex.get(), SDL_ScaleModeLinear);
                    SDL_SetTextureBlendMode(frameTex.get(), SDL_BLENDMODE_NONE);
                }
                frameW = fw;
                frameH = fh;
                hasFrame = false;
            }
            // Uses the rounded texture size instead of scale, so the content reaches the last
            // pixel: a width of 933.33 becomes a texture of 933, and the factor is then 933 / cw.
            frameM = Affine{fw / cw, 0, 0, fh / ch, 0, 0};
            clip = {0, 0, fw, fh};
            letterbox = {(ow - fw) / 2, (oh - fh) / 2, fw, fh};
        }
    }

    // The pixels the renderer draws into without a target texture, when we can reach them.
    SDL_Surface* outputPixels() const {
        // Fetched anew for each draw, because SDL invalidates a window's surface when the window
        // is resized.
        if (surface) return surface.get();
        return direct ? SDL_GetWindowSurface(win) : nullptr;
    }

    // Null means the renderer's own output, which is the right target for a headless surface and
    // for a direct window alike.
    SDL_Texture* frameTarget() const { return surface || direct ? nullptr : frameTex.get(); }

    // The old clip rectangle is removed and blending switched off, so the colour replaces what was
    // there over the whole target.
    void clearTo(Color c) {
        SDL_RenderSetClipRect(ren, nullptr);
        SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(ren, to8(c.r), to8(c.g), to8(c.b), 255);
        SDL_RenderClear(ren);
    }

    // Renders the tree as it stands into new opaque textures for these captures.
    void fillCaptures(const std::vector<Capture*>& caps) {
        if (caps.empty() || !eng.stage) return;
        ScopeTimer timer(drawMs, timing);
        drawer->setFrame(eng.frame());
        layout();
        const int w = std::max(1, frameW), h = std::max(1, frameH);
        TexturePtr tmp(SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
        if (!tmp) {
            eng.diag.line(std::string("capture: no texture (") + SDL_GetError() + ")");
            return;
        }
        // The captures being filled must not draw themselves into their own picture.
        std::set<const DisplayObject*> skip(caps.begin(), caps.end());
        // Captures not filled yet stay out of the picture.
        for (Capture* c : drawer->pendingCaptures(*eng.stage)) skip.insert(c);
        drawer->prepareSnapshots(*eng.stage, scale, tmp.get());
        clearTo(engineBackground(eng, bg));
        Affine m = frameM;
        // The temporary texture holds only the content area, so the bars are taken off the offset:
        // with tx 240 and clip.x 240 the content starts at 0.
        m.tx -= clip.x;
        m.ty -= clip.y;
        drawer->drawTree(*eng.stage, m, SDL_Rect{0, 0, w, h}, &skip);
        SDL_Rect all{0, 0, w, h};
        std::unique_ptr<SDL_Surface, SurfaceDeleter> pixels(readTarget(ren, &all, SDL_PIXELFORMAT_RGB888));
        // Restored before the failure check, so the early return below does not leave the
        // temporary texture as the target when it is destroyed.
        SDL_SetRenderTarget(ren, frameTarget());
        if (!pixels) {
            eng.diag.line(std::string("capture: cannot read the frame (") + SDL_GetError() + ")");
            return;
        }
        for (Capture* c : caps) {
            TexturePtr t = textureFromSurface(ren, pixels.get());
            if (t) drawer->setCapture(*c, std::move(t), w, h);
        }
    }

    // Every kSweepEvery frames of the engine, whether frames are drawn (a window) or only
    // the captures are (headless): what the tree no longer uses goes.
    void sweepNowAndThen() {
        // With lastSweep at 0 the first sweep comes at frame 120. Adding to lastSweep instead of
        // subtracting from the frame keeps the unsigned numbers from wrapping.
        if (!eng.stage || eng.frame() < lastSweep + kSweepEvery) return;
        lastSweep = eng.frame();
        drawer->sweep(*eng.stage, eng.frame());
    }

    // Draws a snapshot's content into a picture of its size at the frame's scale and
    // writes it as PNG, transparent where nothing was drawn.
    bool saveSnapshot(Snapshot& s, const std::string& path) {
        // Written as a negated comparison so that a NaN size is turned away as well as zero and
        // negative ones.
        if (!(s.width > 0) || !(s.height > 0) || !s.content) {
            eng.diag.line("snapshot '" + path + "': nothing to save");
            return false;
        }
        layout();
        // At least one pixel and at most what the renderer can hold. A snapshot too wide for a
        // texture is squeezed in that direction, since the transform below takes each factor from
        // the clamped size.
        const int pw = std::clamp(static_cast<int>(std::lround(s.width * scale)), 1, drawer->maxTextureWidth());
        const int ph = std::clamp(static_cast<int>(std::lround(s.height * scale)), 1, drawer->maxTextureHeight());
        TexturePtr tmp(SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pw, ph));
        if (!tmp) {
            eng.diag.line(std::string("snapshot '") + path + "': no texture (" + SDL_GetError() + ")");
            return false;
        }
        drawer->prepareSnapshots(*s.content, scale, tmp.get());
        SDL_SetRenderTarget(ren, tmp.get());
        SDL_RenderSetClipRect(ren, nullptr);
        SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 0);
        SDL_RenderClear(ren);
        // The content's origin lies in the middle of the snapshot, so it is moved by half the
        // picture's size.
        drawer->drawTree(*s.content, Affine{pw / s.width, 0, 0, ph / s.height, pw * 0.5f, ph * 0.5f},
                         SDL_Rect{0, 0, pw, ph});
        SDL_Rect all{0, 0, pw, ph};
        std::unique_ptr<SDL_Surface, SurfaceDeleter> pixels(readTarget(ren, &all, SDL_PIXELFORMAT_ARGB8888));
        SDL_SetRenderTarget(ren, frameTarget());
        // Blending over transparent black leaves colours multiplied by their alpha, while PNG
        // stores them unmultiplied. With alpha 128 a stored 64 becomes (64 * 255 + 64) / 128 =
        // 128; half the alpha is added for rounding, and the minimum keeps a channel from spilling
        // into its neighbour. Alpha 0 would divide by zero and 255 changes nothing, so both are
        // skipped.
        if (pixels) {  // drawn over transparent black: back to straight colour
            for (int y = 0; y < pixels->h; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch);
                for (int x = 0; x < pixels->w; ++x) {
                    const Uint32 p = row[x], a = p >> 24;
                    if (a == 0 || a == 255) continue;
                    auto un = [&](int sh) {
                        return std::min<Uint32>(255, (((p >> sh) & 255) * 255 + a / 2) / a) << sh;
                    };
                    row[x] = (a << 24) | un(16) | un(8) | un(0);
                }
            }
        }
        if (!pixels || IMG_SavePNG(pixels.get(), path.c_str()) != 0) {
            eng.diag.line("snapshot '" + path + "': " + (pixels ? IMG_GetError() : SDL_GetError()));
            return false;
        }
        return true;
    }

    void capturePending() {
        if (!eng.stage) return;
        fillCaptures(drawer->pendingCaptures(*eng.stage));
    }

    // Draws the frame but does not show it; present() does that. The steps depend on their order:
    // layout() settles the target, captures and snapshots render into textures of their own, and
    // only then is the frame's target set and cleared.
    void draw() {
        if (!eng.stage) return;
        ScopeTimer timer(drawMs, timing);
        ++draws;
        drawer->prefetch(*eng.stage);  // all asked at once: the workers decode beside this thread
        drawer->setFrame(eng.frame());
        layout();
        // No texture could be made for this window size, so there is nothing to draw into;
        // hasFrame stays false.
        if (!surface && !frameTex && !direct) return;
        // Filled before the tree is drawn, so that captures made since the last engine frame
        // already show in this one.
        capturePending();
        drawer->prepareSnapshots(*eng.stage, scale, frameTarget());
        SDL_SetRenderTarget(ren, frameTarget());
        if (direct) {  // black bars about the content area, as present() leaves them
            clearTo(Color{0, 0, 0, 1});
            const Color b = engineBackground(eng, bg);
            SDL_SetRenderDrawColor(ren, to8(b.r), to8(b.g), to8(b.b), 255);
            SDL_RenderFillRect(ren, &clip);
        } else {
            clearTo(engineBackground(eng, bg));
        }
        // Handed over just for this one walk of the tree and taken back after it, since the
        // pointer may not outlive a resize.
        drawer->setOutputPixels(outputPixels());
        drawer->drawTree(*eng.stage, frameM, clip);
        drawer->setOutputPixels(nullptr);
        // SDL may queue drawing commands. Flushing carries them out now, so that the surface holds
        // the finished picture when savePNG() or readFrame() reads it.
        SDL_RenderFlush(ren);
        hasFrame = true;
    }

    // Shows the last drawn frame. Headless runs have nothing to show; a direct window already has
    // its bars and content in place.
    void present() {
        if (direct) {
            SDL_RenderPresent(ren);
            return;
        }
        if (surface || !frameTex) return;
        SDL_SetRenderTarget(ren, nullptr);
        SDL_RenderSetClipRect(ren, nullptr);
        SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
        // The window's back buffer may hold anything after the last present, so the bars are
        // painted again each time.
        SDL_RenderClear(ren);
        SDL_RenderCopy(ren, frameTex.get(), nullptr, &letterbox);
        SDL_RenderPresent(ren);
    }

    // The window's frame as RGB888 pixels: the frame texture, or the content area of the
    // window's surface.
    SDL_Surface* readFrameTarget() {
        SDL_SetRenderTarget(ren, frameTarget());
        SDL_Rect all{0, 0, frameW, frameH};
        SDL_Surface* pixels = readTarget(ren, direct ? &clip : &all, SDL_PIXELFORMAT_RGB888);
        SDL_SetRenderTarget(ren, nullptr);
        return pixels;
    }

    bool savePNG(const std::string& path) {
        // A first screenshot draws the frame itself; without a stage that draws nothing, and the
        // call fails.
        if (!hasFrame) draw();
        if (!hasFrame) return false;
        if (surface) {
            if (IMG_SavePNG(surface.get(), path.c_str()) != 0) {
                eng.diag.line("screenshot '" + path + "': " + IMG_GetError());
                return false;
            }
            return true;
        }
        std::unique_ptr<SDL_Surface, SurfaceDeleter> pixels(readFrameTarget());
        if (!pixels || IMG_SavePNG(pixels.get(), path.c_str()) != 0) {
            eng.diag.line("screenshot '" + path + "': " + (pixels ? IMG_GetError() : SDL_GetError()));
            return false;
        }
        return true;
    }

    // Unlike savePNG(), it does not draw when there is no frame yet. The result is row by row, w *
    // h values of 0xRRGGBB.
    bool readFrame(FramePixels& out) {
        if (!hasFrame) return false;
        std::unique_ptr<SDL_Surface, SurfaceDeleter> pixels;
        if (surface) {
            pixels.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGB888, 0));
        } else {
            pixels.reset(readFrameTarget());
        }
        if (!pixels) return false;
        out.w = pixels->w;
        out.h = pixels->h;
        out.rgb.resize(static_cast<size_t>(out.w) * out.h);
        for (int y = 0; y < out.h; ++y) {
            // Rows are found by pitch, because SDL may pad them beyond w * 4 bytes.
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) +
                                                              y * pixels->pitch);
            // RGB888 leaves the top byte of each pixel unused, so it is masked off to make equal
            // colours compare equal.
            for (int x = 0; x < out.w; ++x) out.rgb[static_cast<size_t>(y) * out.w + x] = row[x] & 0xFFFFFFu;
        }
        return true;
    }

    // ------------------------------------------------------------ input

    Point windowToContent(float wx, float wy) const {
        if (!win) return {wx, wy};
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(win, &ww, &wh);
        SDL_GetRendererOutputSize(ren, &ow, &oh);
        float px = ww > 0 ? wx * ow / ww : wx, py = wh > 0 ? wy * oh / wh : wy;
        const float cw = eng.contentWidth(), ch = eng.contentHeight();
        if (letterbox.w <= 0 || letterbox.h <= 0) return {px, py};
        return {(px - letterbox.x) * cw / letterbox.w, (py - letterbox.y) * ch / letterbox.h};
    }

    void sendTilt() {
        // Gravity is kept at length 1 by deriving z: a tilt of 0.6 on one axis gives z = -0.8.
        // With both axes at 1 the remainder would be -1, and the maximum with 0 spares the square
        // root a negative number.
        float gz2 = std::max(0.0f, 1 - tiltX * tiltX - tiltY * tiltY);
        eng.setGravity(tiltX, tiltY, -std::sqrt(gz2));
    }

    // Gives each finger the smallest free number from 1 up, as the mouse uses 0. With 1 and 3 in
    // use, a new finger gets 2. Without `create` an unknown finger gets -1.
    int fingerId(SDL_FingerID f, bool create) {
        auto it = fingers.find(f);
        if (it != fingers.end()) return it->second;
        if (!create) return -1;
        int id = 1;
        for (bool taken = true; taken; ++id) {
            taken = false;
            for (auto& [k, v] : fingers) taken = taken || v == id;
            if (!taken) break;
        }
        fingers[f] = id;
        return id;
    }

    // Minimising and going to the background both lead here, and the flag makes the second call do
    // nothing, so the engine gets one suspend for each resume.
    void suspend() {
        if (suspended) return;
        suspended = true;
        // A held mouse press is cancelled before the suspend is queued. Clearing mouseDown also
        // means that the later button release is not reported as the end of a touch.
        if (mouseDown) {
            mouseDown = false;
            eng.queueTouch(TouchPhase::Cancelled, lastMouse.x, lastMouse.y, 0);
        }
        eng.queueSystem(SystemEventType::ApplicationSuspend);
    }

    void resume() {
        if (!suspended) return;
        suspended = false;
        eng.queueSystem(SystemEventType::ApplicationResume);
    }

    void pumpInput(bool& quit) {
        if (!win) return;
        // Without a sensor nothing else would tell the engine which way is down, so the upright
        // default is sent once, before the first key press.
        if (!gravitySent && !accel) {
            sendTilt();
            gravitySent = true;
        }
        // Brings the letterbox up to date before the positions in the queue are converted.
        layout();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: quit = true; break;
                case SDL_KEYDOWN: {
                    SDL_Keycode k = e.key.keysym.sym;
                    if (k == SDLK_ESCAPE) {
                        quit = true;
                    } else if (k == SDLK_o && !e.key.repeat) {  // the device turned to its other landscape side
                        eng.device.orientation = eng.device.orientation == "landscapeRight" ? "landscapeLeft"
                                                                                            : "landscapeRight";
                    } else if (k == SDLK_F11 && !e.key.repeat) {
                        Uint32 fs = SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                        SDL_SetWindowFullscreen(win, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    } else if (!accel && (k == SDLK_LEFT || k == SDLK_RIGHT || k == SDLK_UP || k == SDLK_DOWN ||
                                          k == SDLK_0 || k == SDLK_HOME)) {
                        if (k == SDLK_LEFT) tiltY = std::max(-1.0f, tiltY - kTiltStep);
                        if (k == SDLK_RIGHT) tiltY = std::min(1.0f, tiltY + kTiltStep);
                        if (k == SDLK_UP) tiltX = std::max(-1.0f, tiltX - kTiltStep);
                        if (k == SDLK_DOWN) tiltX = std::min(1.0f, tiltX + kTiltStep);
                        if (k == SDLK_0 || k == SDLK_HOME) tiltX = tiltY = 0;
                        sendTilt();
                    }
                    break;
                }
                case SDL_MOUSEBUTTONDOWN:
                    // SDL also sends mouse events made from touches. They carry SDL_TOUCH_MOUSEID
                    // and are skipped, since the finger events below already report the same
                    // touch.
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        mouseDown = true;
                        Point p = windowToContent(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                        lastMouse = p;
                        eng.queueTouch(TouchPhase::Began, p.x, p.y, 0);
                    }
                    break;
                case SDL_MOUSEMOTION:
                    // Motion counts only while the button is down; the engine gets no hovering.
                    if (mouseDown && e.motion.which != SDL_TOUCH_MOUSEID) {
                        Point p = windowToContent(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                        lastMouse = p;
                        eng.queueTouch(TouchPhase::Moved, p.x, p.y, 0);
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (mouseDown && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        mouseDown = false;
                        Point p = windowToContent(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                        lastMouse = p;
                        eng.queueTouch(TouchPhase::Ended, p.x, p.y, 0);
                    }
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    int ww = 0, wh = 0;
                    SDL_GetWindowSize(win, &ww, &wh);
                    int id = fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                    // A move or release of a finger whose press was not seen has no number and is
                    // dropped.
                    if (id < 0) break;
                    // SDL gives finger positions as fractions of the window, so 0.5 in a window
                    // 800 wide is 400 before the conversion.
                    Point p = windowToContent(e.tfinger.x * ww, e.tfinger.y * wh);
                    TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                    : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                             : TouchPhase::Moved;
                    eng.queueTouch(ph, p.x, p.y, id);
                    // Forgotten only after the end is queued, which still needs the number; from
                    // here on another finger can take it.
                    if (e.type == SDL_FINGERUP) fingers.erase(e.tfinger.fingerId);
                    break;
                }
                case SDL_WINDOWEVENT:
                    // A window that only loses focus reads on; minimised, the book is
                    // suspended, and restored it resumes.
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) suspend();
                    else if (e.window.event == SDL_WINDOWEVENT_RESTORED) resume();
                    else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) layout();
                    break;
                case SDL_DISPLAYEVENT:
                    if (e.display.event == SDL_DISPLAYEVENT_ORIENTATION) {
                        if (e.display.data1 == SDL_ORIENTATION_LANDSCAPE) eng.device.orientation = "landscapeRight";
                        else if (e.display.data1 == SDL_ORIENTATION_LANDSCAPE_FLIPPED)
                            eng.device.orientation = "landscapeLeft";
                    }
                    break;
                case SDL_APP_WILLENTERBACKGROUND: suspend(); break;
                case SDL_APP_DIDENTERFOREGROUND: resume(); break;
                case SDL_SENSORUPDATE:
                    // Other sensors may report too, so the event must come from the one opened
                    // here. A device lying face up feels about +9.8 on z, which becomes -1.
                    if (accel && e.sensor.which == SDL_SensorGetInstanceID(accel)) {
                        // Acceleration in m/s^2 as the device feels it; gravity points the other way.
                        eng.setGravity(-e.sensor.data[0] / SDL_STANDARD_GRAVITY,
                                       -e.sensor.data[1] / SDL_STANDARD_GRAVITY,
                                       -e.sensor.data[2] / SDL_STANDARD_GRAVITY);
                    }
                    break;
                default: break;
            }
        }
    }
};

Backend::Backend() = default;
// The hooks hold plain pointers into impl_, so they are emptied here, before the members are
// destroyed.
Backend::~Backend() {
    if (!impl_) return;
    impl_->eng.onCapture = nullptr;
    impl_->eng.onSaveSnapshot = nullptr;
    impl_->eng.textureBytes = nullptr;
    impl_->eng.setWireframe = nullptr;
}

// Returns null with the reason in *error when init fails. The hooks are set only after it
// succeeds, so they do not refer to a half-built backend.
std::unique_ptr<Backend> Backend::create(Engine& eng, const VideoOptions& o, std::string* error) {
    std::unique_ptr<Backend> b(new Backend());
    b->impl_ = std::make_unique<Impl>(eng, o);
    if (!b->impl_->init(error)) return nullptr;
    Impl* impl = b->impl_.get();
    eng.onCapture = [impl](Capture& c) { impl->fillCaptures({&c}); };
    eng.onSaveSnapshot = [impl](Snapshot& s, const std::string& path) { return impl->saveSnapshot(s, path); };
    // Captures the plain address and not the unique_ptr, which is moved out on return; the Backend
    // itself stays where it is.
    eng.textureBytes = [b = b.get()] { return b->textureBytes(); };
    eng.setWireframe = [impl](bool on) { impl->drawer->setWireframe(on); };
    return b;
}

void Backend::pumpInput(bool& quitRequested) { impl_->pumpInput(quitRequested); }
void Backend::draw() { impl_->draw(); }
void Backend::present() { impl_->present(); }
bool Backend::savePNG(const std::string& path) { return impl_->savePNG(path); }
bool Backend::readFrame(FramePixels& out) { return impl_->readFrame(out); }
std::shared_ptr<FontMetrics> Backend::fonts() { return impl_->fonts; }
std::shared_ptr<SystemServices> Backend::system() { return impl_->system; }
void Backend::captureNow(Capture& c) { impl_->fillCaptures({&c}); }
// Takes effect only where the engine type carries no background of its own.
void Backend::setBackground(Color c) { impl_->bg = c; }
Color Backend::background() const { return impl_->bg; }
// Sweeps at once and leaves lastSweep alone, so the regular sweeps keep their rhythm.
void Backend::sweepTextures() {
    if (impl_->eng.stage) impl_->drawer->sweep(*impl_->eng.stage, impl_->eng.frame());
}
bool Backend::headless() const { return impl_->surface != nullptr; }

void Backend::recordPicturePlan(const std::string& file, const std::string& suffix) {
    Impl& m = *impl_;
    // The previous sink goes first; otherwise both would write into the plan created next.
    if (m.planSink) m.eng.trace.removeSink(m.planSink);
    m.plan = std::make_unique<PicturePlan>();
    m.plan->suffix = suffix;
    m.planOut = file;
    // The first half second of each page: part 1 starts on the frame after the page shows,
    // and what it shows first comes in then.
    m.planSink = m.eng.trace.addSink([&m](const nlohmann::json& e) {
        const std::string ev = e.value("ev", "");
        if (ev == "page" && e.contains("id") && e["id"].is_string()) {
            m.planPage = e["id"].get<std::string>();
            // Closes the entry of the page before it, so parts reported late for that page no
            // longer change its lastPart.
            m.plan->pageShown(m.planPage);
            m.planFrames = 30;
        } else if (ev == "part" && e.contains("page") && e["page"].is_string() && e.contains("n") &&
                   e["n"].is_number_integer()) {
            m.plan->partPlayed(e["page"].get<std::string>(), e["n"].get<int>());
        }
    });
}

bool Backend::usePicturePlan(const std::string& file, const std::string& suffix) {
    Impl& m = *impl_;
    // With OpenGL the process holds more per texture (the driver's copies as well), and the
    // next page's pictures on top of a heavy page's would pass the memory a tablet can give
    // the book; there pictures decode as the page shows.
    if (!m.drawer->software()) return false;
    std::string text, error;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        std::fclose(f);
    } else {
        error = "cannot read it";
    }
    // A read error keeps its own text, as parse() is then not called.
    std::optional<PicturePlan> plan = error.empty() ? PicturePlan::parse(text, &error) : std::nullopt;
    if (!plan) {
        m.eng.diag.line("picture plan '" + file + "': " + error + "; pictures decode as pages show");
        return false;
    }
    if (m.planSink) m.eng.trace.removeSink(m.planSink);
    m.plan = std::make_unique<PicturePlan>(std::move(*plan));
    m.planOut.clear();
    // When the last part of a page starts, the next page's pictures are decoded, kept for
    // half a minute if that page does not come; not in the first second of a page, whose
    // own pictures come first.
    m.planSink = m.eng.trace.addSink([&m, suffix](const nlohmann::json& e) {
        const std::string ev = e.value("ev", "");
        if (ev == "page") {
            // A new page drops a request that was not yet sent. Both values are read by planStep()
            // on the engine's frames.
            m.planShownAt = m.eng.frame();
            m.planNext.clear();
            return;
        }
        if (ev != "part" || !e.contains("page") || !e["page"].is_string() || !e.contains("n") ||
            !e["n"].is_number_integer())
            return;
        const std::vector<std::string>* next = m.plan->upcoming(e["page"].get<std::string>(), e["n"].get<int>());
        if (!next || next->empty()) return;
        std::vector<std::string> files;
        // Each path is moved to the set in use here and then resolved to a file; a picture that
        // does not resolve is left out, and the others still go ahead.
        for (const std::string& a : *next) {
            std::string mine = m.plan->inSet(a, suffix);
            if (!m.eng.assets.exists(mine)) mine = a;  // no picture of this set: the plan's own
            if (auto r = m.eng.assets.resolve(mine)) files.push_back(*r);
        }
        m.planNext = std::move(files);
        // A last part that starts 10 frames after its page showed waits until a full second has
        // passed; one that starts later is due at once.
        m.planDue = std::max<uint64_t>(m.eng.frame(), m.planShownAt + kFramesPerSecond);
    });
    return true;
}
Point Backend::windowToContent(float wx, float wy) const { return impl_->windowToContent(wx, wy); }
SDL_Renderer* Backend::renderer() const { return impl_->ren; }

uint64_t Backend::textureBytes() const {
    uint64_t n = impl_->drawer->textureBytes();
    if (SDL_Texture* t = impl_->frameTex.get()) {
        // The frame texture is not the drawer's, so it is added here; 1440x1080 comes to 6,220,800
        // bytes. The cast comes first, so the product is worked out in 64 bits.
        int w = 0, h = 0;
        if (SDL_QueryTexture(t, nullptr, nullptr, &w, &h) == 0) n += static_cast<uint64_t>(w) * h * 4;  // ARGB8888
    }
    return n;
}

// Joins the drawer's counters with those kept here. drawMs covers drawing and captures, but not
// the time spent in present().
BackendStats Backend::stats() const {
    BackendStats s;
    DrawStats d = impl_->drawer->stats();
    s.renderer = impl_->rendererName;
    s.software = impl_->drawer->software();
    s.frameWidth = impl_->frameW;
    s.frameHeight = impl_->frameH;
    s.draws = impl_->draws;
    s.images = d.images;
    s.texts = d.texts;
    s.snapshots = d.snapshots;
    s.captures = d.captures;
    s.imageLoads = d.imageLoads;
    s.decoding = d.decoding;
    s.snapshotRenders = d.snapshotRenders;
    s.drawMs = impl_->drawMs;
    return s;
}

DeviceProfile Backend::desktopProfile() {
    DeviceProfile p;
    p.platform = platformName(SDL_GetPlatform());
    p.model = "Desktop";
    p.environment = "device";
    // Also works before a backend exists: video is started just for the queries and stopped again,
    // but left running if someone else had started it. Without a display the profile keeps its
    // default sizes.
    const bool wasInit = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!wasInit && !initVideo()) return p;
    SDL_DisplayMode m{};
    if (SDL_GetCurrentDisplayMode(0, &m) == 0 && m.w > 0 && m.h > 0) {
        // The longer side is always taken as the width, so a screen turned to 1080x1920 still
        // gives a landscape profile of 1920x1080.
        p.pixelWidth = std::max(m.w, m.h);
        p.pixelHeight = std::min(m.w, m.h);
    }
    float ddpi = 0;
    if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) p.dpi = ddpi;
    if (!wasInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return p;
}

std::unique_ptr<FontMetrics> makeTtfFontMetrics(const Assets& assets, Diagnostics* diag) {
    return std::make_unique<TtfFonts>(assets, diag);
}

}  // namespace engine::sdl
