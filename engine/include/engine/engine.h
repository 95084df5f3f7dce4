#pragma once
// The engine context: clock and frame loop, and every service of the core.
// It never reads a clock: the owner steps it. One thread runs everything.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/include/engine/audio.h"
#include "engine/include/engine/clock.h"
#include "engine/include/engine/diag.h"
#include "engine/include/engine/display.h"
#include "engine/include/engine/events.h"
#include "engine/include/engine/fonts.h"
#include "engine/include/engine/random.h"
#include "engine/include/engine/resources.h"
#include "engine/include/engine/scenes.h"
#include "engine/include/engine/scope.h"
#include "engine/include/engine/system.h"
#include "engine/include/engine/timers.h"
#include "engine/include/engine/trace.h"
#include "engine/include/engine/tweens.h"

namespace engine {

struct EngineOptions {
    std::string assetRoot{};
    DeviceProfile device{};
    uint64_t seed = 1;
    float contentHeight = 1536;  // the short side in content units
};

class Engine {
public:
    explicit Engine(EngineOptions opts = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Services
    Scopes scopes{};  // owner scopes: Scope(engine) in a module, its id on what it starts
    Diagnostics diag{};
    Random random{};
    Timers timers{};
    Tweens tweens{};
    Events events{};
    Assets assets{};
    DeviceProfile device{};
    Trace trace{};

    // Plugged in by their owner (the app, the SDL backend or a test), who keeps them while
    // the engine runs; held weakly, and may stay unset in unit tests.
    std::weak_ptr<FontMetrics> fonts{};      // unset: FixedFontMetrics
    std::weak_ptr<Mixer> mixer{};            // unset: no sound
    std::weak_ptr<SystemServices> system{};  // unset: a built-in recorder

    // Display: the stage; the scene layer is its first child, later children lie above it.
    std::shared_ptr<Group> stage{};
    std::shared_ptr<Group> sceneLayer{};
    std::unique_ptr<SceneManager> scenes{};
    // What shows where nothing is drawn.
    Color background{0, 0, 0, 1};

    // Content area: height contentHeight, width the whole part of contentHeight x the
    // display's long-to-short ratio.
    float contentWidth() const { return contentWidth_; }
    float contentHeight() const { return contentHeight_; }
    float pixelsPerUnit() const { return device.pixelHeight / contentHeight_; }

    // Time: the clock is the count of frames stepped; now() is computed from it.
    double now() const { return frameTime(frame_); }
    uint64_t frame() const { return frame_; }
    // One frame: input, timers, tweens, sprites, per-frame listeners, mixer completions.
    void step();
    // The frames that a span of `ms` covers: steps until the first frame whose time is at
    // or after now() + ms.
    void advance(double ms);

    // Input (queued, delivered at the start of the next step)
    void queueTouch(TouchPhase phase, float x, float y, int id = 0);
    void setGravity(double gx, double gy, double gz);  // the sensor reading from now on
    bool hasGravity() const { return gravity_.has_value(); }
    void queueSystem(SystemEventType t);

    // Objects that need the engine's services
    std::shared_ptr<ImageObject> newImage(Group* parent, const std::string& relPath,
                                          std::optional<float> w = std::nullopt, std::optional<float> h = std::nullopt);
    std::shared_ptr<TextObject> newText(Group* parent, const std::string& text, const std::string& fontRelPath,
                                        float size);
    void remeasure(TextObject& t);  // after changing text/font/size
    std::shared_ptr<Snapshot> newSnapshot(Group* parent, float w, float h);
    std::shared_ptr<ImageSheet> newImageSheet(const std::string& relPath, float frameW, float frameH, int count,
                                              std::optional<float> sheetW = std::nullopt,
                                              std::optional<float> sheetH = std::nullopt);
    std::shared_ptr<Sprite> newSprite(Group* parent, std::shared_ptr<ImageSheet> sheet,
                                      std::vector<SpriteSequence> seqs);
    // A local HTML page (a path below the asset root) shown in a box of w x h; a missing
    // file gives one diagnostic line and a view that draws nothing. A tap that ends on a
    // link whose address has a scheme ("https:", "mailto:") opens it with the system's
    // browser service; other links are not followed.
    std::shared_ptr<WebView> newWebView(Group* parent, const std::string& relPath, float w, float h);
    // A copy of the screen as it stands, as an object the size of the content area.
    std::shared_ptr<Capture> captureScreen(Group* parent);
    // Set by a drawing backend: fills a capture from the tree at once, so that what the
    // caller changes right after the capture (hiding the GUI, say) is not in it.
    std::function<void(Capture&)> onCapture;
    // Set by a drawing backend: draws a snapshot's content as it stands and writes the
    // picture as a PNG file at `path` (a full path); false when it cannot.
    std::function<bool(Snapshot&, const std::string& path)> onSaveSnapshot;
    // Set by a drawing backend, for the developer tools: the bytes of the textures it
    // holds, and its wireframe draw mode (the triangle outlines of everything it draws).
    std::function<uint64_t()> textureBytes;
    std::function<void(bool)> setWireframe;

    FontMetrics& fontMetrics();
    SystemServices& systemServices();

    // The span of the last frame stepped, ms (0 before the first).
    double frameDt() const { return frame_ > 0 ? kFrameMs : 0.0; }

private:
    uint64_t frame_ = 0;
    float contentWidth_ = 2048, contentHeight_ = 1536;
    std::deque<TouchEvent> touchQueue_{};
    std::deque<SystemEventType> systemQueue_{};
    std::optional<AccelEvent> gravity_{};
    double nextAccelAt_ = 0;
    std::map<int, Point> touchStarts_{};
    std::vector<std::weak_ptr<Sprite>> sprites_{};
    uint64_t nextCaptureId_ = 1;
    int diagToTrace_ = 0;  // the observer that copies diagnostics into the trace
    FixedFontMetrics fixedFonts_{};
    SystemServices defaultSystem_{};
};

}  // namespace engine
