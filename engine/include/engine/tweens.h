#pragma once
// Tweens of numeric properties of display objects, or of plain values through a setter.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/handle.h"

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
    std::string name;
    float to = 0;
};

struct TweenOptions {
    std::vector<TweenProp> props;            // for a display-object tween
    double time = 500;                       // ms
    double delay = 0;                        // ms; start values are read when it ends
    std::string easing = "linear";           // easing curve name
    int iterations = 1;                      // n passes, -1 (or 0) endless; each restarts from the start values
    bool reflect = false;                    // every second pass runs backwards
    bool delta = false;                      // props[].to are offsets from the start values
    std::function<void()> onStart;           // when the delay ends
    std::function<void()> onComplete;        // after the last pass (not on cancel)
};

// A tween of a plain value: from -> to, each step handed to the setter.
struct ValueTweenOptions {
    float from = 0;
    float to = 1;
    std::function<void(float)> setter;
    double time = 500;
    double delay = 0;
    std::string easing = "linear";
    int iterations = 1;
    bool reflect = false;
    std::function<void()> onComplete;
};

class Tweens {
public:
    explicit Tweens(Diagnostics* diag = nullptr) : diag_(diag) {}
    void setDiagnostics(Diagnostics* d) { diag_ = d; }

    TweenHandle to(const std::shared_ptr<DisplayObject>& target, TweenOptions opts);
    TweenHandle value(ValueTweenOptions opts);
    void cancel(TweenHandle h);        // no completion
    void pause(TweenHandle h);
    void resume(TweenHandle h);
    bool active(TweenHandle h) const;  // neither finished nor cancelled
    void cancelAll();
    void cancelTarget(const DisplayObject* target);  // every tween on this object
    size_t activeCount() const;

    void update(double now);           // frame step
    double now() const { return now_; }

private:
    struct Channel { std::string name; float from = 0, to = 0; float* ptr = nullptr; };
    struct Slot {
        uint32_t generation = 1;
        bool live = false;
        bool paused = false;
        bool begun = false;      // delay over, start values read
        bool plain = false;
        bool needsFirstUpdate = true;
        double created = 0;      // time of creation
        double startAt = 0;      // end of delay
        double pausedAt = 0;
        int pass = 0;
        std::weak_ptr<DisplayObject> target;
        TweenOptions o;
        ValueTweenOptions v;
        std::vector<Channel> channels;
        double (*ease)(double) = nullptr;
        uint64_t order = 0;
    };
    void begin(Slot& s);
    void apply(Slot& s, double progress);
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> order_;  // live slot indices in creation order
    Diagnostics* diag_ = nullptr;
    double now_ = 0;
    uint64_t nextOrder_ = 1;
};

}  // namespace engine
