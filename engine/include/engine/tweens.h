#pragma once
// Tweens of numeric properties of display objects, or of plain values through a setter.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/include/engine/handle.h"
#include "engine/include/engine/scope.h"
#include "engine/include/engine/slot_pool.h"

namespace engine {

class DisplayObject;
class Diagnostics;

struct TweenTag;
using TweenHandle = Handle<TweenTag>;

// One property and its end value. Property names are those of DisplayObject::property:
// "x", "y", "rotation", "xScale", "yScale", "alpha", "width", "height",
// "x1".."y4" (corner offsets), "aperture", "centerX", "centerY", "aspectRatio",
// "smoothness", "intensity" (filter parameters), "anchorX", "anchorY".
struct TweenProp {
    std::string name{};
    float to = 0;
};

struct TweenOptions {
    std::vector<TweenProp> props{};      // for a display-object tween
    double time = 500;                   // ms
    double delay = 0;                    // ms; start values are read when it ends
    std::string easing = "linear";       // easing curve name
    int iterations = 1;                  // n passes, -1 (or 0) endless; each restarts from the start values
    bool reflect = false;                // every second pass runs backwards
    bool delta = false;                  // props[].to are offsets from the start values
    std::function<void()> onStart{};     // when the delay ends
    std::function<void()> onComplete{};  // after the last pass (not on cancel)
    ScopeId owner{};                     // when it ends: onStart and onComplete are dropped, the motion goes on
};

// A tween of a plain value: from -> to, each step handed to the setter.
struct ValueTweenOptions {
    float from = 0;
    float to = 1;
    std::function<void(float)> setter{};
    double time = 500;
    double delay = 0;
    std::string easing = "linear";
    int iterations = 1;
    bool reflect = false;
    std::function<void()> onComplete{};
    ScopeId owner{};  // when it ends, the tween is cancelled (its setter is a callback)
};

class Tweens {
public:
    explicit Tweens(Diagnostics* diag = nullptr) : diag_(diag) {}
    void setDiagnostics(Diagnostics* d) { diag_ = d; }

    TweenHandle to(const std::shared_ptr<DisplayObject>& target, TweenOptions opts);
    TweenHandle value(ValueTweenOptions opts);
    void cancel(TweenHandle h);  // no completion
    void pause(TweenHandle h);
    void resume(TweenHandle h);
    bool active(TweenHandle h) const;  // neither finished nor cancelled
    void cancelAll();
    void cancelTarget(const DisplayObject* target);  // every tween on this object
    void endScope(ScopeId owner);                    // drops the callbacks of that owner
    size_t activeCount() const;

    void update(double now);  // frame step
    // Moves the clock without updating: tweens created afterwards count from `now`.
    void setNow(double now) { now_ = now; }
    double now() const { return now_; }

private:
    struct Channel {
        int prop = -1;
        float from = 0, to = 0;
    };
    struct Slot {
        bool paused = false;
        bool begun = false;  // delay over, start values read
        bool plain = false;
        double startAt = 0;  // end of delay
        double pausedAt = 0;
        int zeroPasses = 0;  // passes run by an endless 0 ms tween
        std::weak_ptr<DisplayObject> target{};
        TweenOptions o{};
        ValueTweenOptions v{};
        std::vector<Channel> channels{};
        double (*ease)(double) = nullptr;
    };
    struct Entry {
        uint32_t index;
        uint32_t generation;
    };
    TweenHandle make(Slot&& s);
    void begin(Slot& s, DisplayObject* target);
    void apply(Slot& s, DisplayObject* target, double progress);
    SlotPool<Slot, TweenTag> pool_{};  // slots stay put while callbacks create tweens
    std::vector<Entry> order_{};       // slots in creation order (stale entries dropped in update)
    Diagnostics* diag_ = nullptr;
    double now_ = 0;
};

}  // namespace engine
