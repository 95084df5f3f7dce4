#pragma once
// Event dispatch: per-frame listeners, touches with focus, accelerometer, system events
// and a global bus of named events.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/include/engine/display.h"
#include "engine/include/engine/scope.h"

namespace engine {

struct FrameEvent {
    double time = 0;  // virtual ms
    double dt = 0;    // ms since the previous frame
    uint64_t frame = 0;
};
using FrameListener = std::function<void(const FrameEvent&)>;

enum class TouchPhase { Began, Moved, Ended, Cancelled };
const char* touchPhaseName(TouchPhase p);

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    int id = 0;
    float x = 0, y = 0;            // content coordinates
    float xStart = 0, yStart = 0;  // where this touch began
    double time = 0;
    std::weak_ptr<DisplayObject> target{};  // the object receiving it (set during dispatch)
};

struct AccelEvent {
    double gx = 0, gy = 0, gz = 0;  // gravity
    double time = 0;
};
using AccelListener = std::function<void(const AccelEvent&)>;

enum class SystemEventType { ApplicationResume, ApplicationSuspend, ApplicationStart, ApplicationExit };
struct SystemEvent {
    SystemEventType type = SystemEventType::ApplicationResume;
};
using SystemListener = std::function<void(const SystemEvent&)>;

struct BusEvent {
    std::string name{};
    std::any payload{};
};
using BusListener = std::function<void(const BusEvent&)>;

// Ids returned by add*Listener; remove with the same id. Adding or removing
// during a dispatch is safe: a listener added during a dispatch is first called
// on the next one; a removed one is never called again. A listener added with an
// owner scope is removed when that scope ends.
using ListenerId = int;

class Events {
public:
    // Per frame
    ListenerId addFrameListener(FrameListener l, ScopeId owner = {});
    void removeFrameListener(ListenerId id);
    void dispatchFrame(const FrameEvent& e);
    size_t frameListenerCount() const;

    // Touch: hit-tested over the stage from the top-most object down. An object takes
    // part when it has touch listeners and is visible with cumulative alpha > 0, or is
    // hitTestable. Dispatch stops at the first listener that reports the touch handled.
    // Stage listeners (addTouchListener here) receive every touch not handled by an object.
    void setStage(std::shared_ptr<Group> stage) { stage_ = stage; }
    void dispatchTouch(TouchEvent e);
    void setFocus(const std::shared_ptr<DisplayObject>& obj, int touchId);  // null releases
    std::shared_ptr<DisplayObject> focus(int touchId) const;
    ListenerId addTouchListener(TouchListener l, ScopeId owner = {});
    void removeTouchListener(ListenerId id);
    // Observes every touch after dispatch: the object that took it (or null).
    std::function<void(const TouchEvent&, const DisplayObject* hit)> onTouchObserved{};

    // Accelerometer
    // Samples per second delivered by the engine from the current gravity reading.
    void setAccelerometerInterval(double hz) { accelHz_ = hz; }
    double accelerometerInterval() const { return accelHz_; }
    ListenerId addAccelListener(AccelListener l, ScopeId owner = {});
    void removeAccelListener(ListenerId id);
    void dispatchAccel(const AccelEvent& e);
    size_t accelListenerCount() const;

    // System
    ListenerId addSystemListener(SystemListener l, ScopeId owner = {});
    void removeSystemListener(ListenerId id);
    void dispatchSystem(const SystemEvent& e);

    // Global bus of named events
    ListenerId addBusListener(const std::string& name, BusListener l, ScopeId owner = {});
    void removeBusListener(ListenerId id);
    void dispatchBus(const BusEvent& e);

    // Removes every listener of that owner (frame, stage touch, accelerometer, system, bus).
    void endScope(ScopeId owner);

private:
    // A listener list that may change while it is being dispatched: dispatch walks a
    // snapshot; a removed entry is flagged dead so the snapshot skips it.
    template <class L>
    struct List {
        struct Entry {
            ListenerId id;
            L fn;
            ScopeId owner{};
            bool alive = true;
        };
        std::vector<std::shared_ptr<Entry>> items{};
        void add(ListenerId id, L fn, ScopeId owner) {
            items.push_back(std::make_shared<Entry>(Entry{id, std::move(fn), owner}));
        }
        void removeOwned(ScopeId owner, std::vector<ListenerId>* removed = nullptr) {
            size_t w = 0;
            for (size_t i = 0; i < items.size(); ++i) {
                if (items[i]->owner == owner) {
                    items[i]->alive = false;
                    if (removed) removed->push_back(items[i]->id);
                } else {
                    items[w++] = items[i];
                }
            }
            items.resize(w);
        }
        bool remove(ListenerId id) {
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i]->id == id) {
                    items[i]->alive = false;
                    items.erase(items.begin() + long(i));
                    return true;
                }
            return false;
        }
        template <class E, class Stop>
        bool dispatch(const E& e, Stop stop) {
            if (items.empty()) return false;
            auto snapshot = items;
            for (auto& it : snapshot)
                if (it->alive && stop(it->fn, e)) return true;
            return false;
        }
    };
    ListenerId nextId_ = 1;
    List<FrameListener> frame_{};
    List<AccelListener> accel_{};
    List<SystemListener> system_{};
    List<TouchListener> stageTouch_{};
    std::map<std::string, List<BusListener>> bus_{};
    std::map<ListenerId, std::string> busNames_{};
    std::map<int, std::weak_ptr<DisplayObject>> focus_{};
    std::weak_ptr<Group> stage_{};
    double accelHz_ = 10;
};

}  // namespace engine
