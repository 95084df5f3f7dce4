#pragma once
// One-shot and repeating timers on the virtual clock.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/include/engine/handle.h"
#include "engine/include/engine/scope.h"
#include "engine/include/engine/slot_pool.h"

namespace engine {

struct TimerTag;
using TimerHandle = Handle<TimerTag>;

struct TimerEvent {
    int count = 0;         // how many times this timer has fired, this firing included
    TimerHandle source{};  // the timer itself (cancel it from the listener to stop a repeat)
    double time = 0;       // virtual time of the firing, ms
};

using TimerListener = std::function<void(const TimerEvent&)>;

class Timers {
public:
    // iterations: 1 (default) fires once, n fires n times, -1 (or 0) repeats until cancelled.
    // A timer with an owner is cancelled when that scope ends.
    TimerHandle start(double delayMs, TimerListener listener, int iterations = 1, ScopeId owner = {});
    TimerHandle start(double delayMs, TimerListener listener, ScopeId owner) {
        return start(delayMs, std::move(listener), 1, owner);
    }
    void cancel(TimerHandle h);  // stops it, even when due in the same pass
    void pause(TimerHandle h);   // keeps the remaining time
    void resume(TimerHandle h);
    bool finished(TimerHandle h) const;  // fired all its iterations, or cancelled, or stale
    bool paused(TimerHandle h) const;
    bool running(TimerHandle h) const { return !finished(h) && !paused(h); }
    double remaining(TimerHandle h) const;  // ms until it next fires (paused: the kept time)
    size_t activeCount() const;

    // Frame step: fires what is due at `now` (ms). Called by the engine once a frame.
    void update(double now);
    // Moves the clock without firing anything: timers started afterwards count from `now`.
    // The engine calls it at the start of a frame, before input is delivered.
    void setNow(double now) { now_ = now; }
    double now() const { return now_; }
    void cancelAll();
    void endScope(ScopeId owner);  // cancels every timer of that owner

private:
    struct Slot {
        bool paused = false;
        double due = 0;
        double delay = 0;
        double remainingWhenPaused = 0;
        int iterations = 1;
        int fired = 0;
        uint64_t order = 0;  // start order, ties on due time
        uint64_t startedInPass = 0;
        ScopeId owner{};
        std::shared_ptr<TimerListener> listener{};
    };
    SlotPool<Slot, TimerTag> pool_{};
    struct Due {
        double due;
        uint64_t order;
        uint32_t index;
        uint32_t generation;
    };
    std::vector<Due> dueScratch_{};
    double now_ = 0;
    uint64_t nextOrder_ = 1;
    uint64_t pass_ = 0;
};

}  // namespace engine
