#include "engine/include/engine/timers.h"

#include <algorithm>

#include "engine/include/engine/clock.h"

namespace engine {

TimerHandle Timers::start(double delayMs, TimerListener listener, int iterations, ScopeId owner) {
    const TimerHandle h = pool_.acquire();
    Slot& s = pool_.at(h.index);
    s.delay = delayMs > 0 ? delayMs : 0;
    s.due = now_ + s.delay;
    s.iterations = iterations < 0 ? 0 : iterations;  // 0: endless
    s.order = nextOrder_++;
    // A timer started during a pass waits for the next one; one started between passes
    // may fire in the coming pass.
    s.startedInPass = pass_;
    s.owner = owner;
    s.listener = listener ? std::make_shared<TimerListener>(std::move(listener)) : nullptr;
    return h;
}

void Timers::cancel(TimerHandle h) {
    if (pool_.get(h)) pool_.release(h.index);
}

void Timers::pause(TimerHandle h) {
    Slot* s = pool_.get(h);
    if (!s || s->paused) return;
    s->paused = true;
    s->remainingWhenPaused = std::max(0.0, s->due - now_);
}

void Timers::resume(TimerHandle h) {
    Slot* s = pool_.get(h);
    if (!s || !s->paused) return;
    s->paused = false;
    s->due = now_ + s->remainingWhenPaused;
}

bool Timers::finished(TimerHandle h) const { return pool_.get(h) == nullptr; }

bool Timers::paused(TimerHandle h) const {
    const Slot* s = pool_.get(h);
    return s && s->paused;
}

double Timers::remaining(TimerHandle h) const {
    const Slot* s = pool_.get(h);
    if (!s) return 0;
    if (s->paused) return s->remainingWhenPaused;
    return std::max(0.0, s->due - now_);
}

size_t Timers::activeCount() const { return pool_.liveCount(); }

void Timers::cancelAll() { pool_.releaseAll(); }

void Timers::endScope(ScopeId owner) {
    if (!owner) return;
    for (uint32_t i = 0; i < pool_.size(); ++i)
        if (pool_.live(i) && pool_.at(i).owner == owner) pool_.release(i);
}

void Timers::update(double now) {
    now_ = now;
    // Pass numbers start at 1; a timer started before this pass has startedInPass < pass_.
    ++pass_;
    pool_.beginUpdate();  // a released timer's listener may be running right now
    dueScratch_.clear();
    for (uint32_t i = 0; i < pool_.size(); ++i) {
        const Slot& s = pool_.at(i);
        if (pool_.live(i) && !s.paused && s.startedInPass < pass_ && timeReached(s.due, now))
            dueScratch_.push_back({s.due, s.order, i, pool_.generation(i)});
    }
    std::sort(dueScratch_.begin(), dueScratch_.end(),
              [](const Due& a, const Due& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    // Listeners may start timers: iterate over a copy of the due list.
    const std::vector<Due> due = dueScratch_;
    for (const Due& d : due) {
        // Cancelled or paused by an earlier listener of this pass: skip.
        if (!pool_.current(d.index, d.generation)) continue;
        Slot& s = pool_.at(d.index);
        if (s.paused) continue;
        s.fired += 1;
        const int count = s.fired;
        const bool last = s.iterations > 0 && s.fired >= s.iterations;
        auto listener = s.listener;   // keeps it alive if the listener cancels its own timer
        if (!last) s.due += s.delay;  // from the previous due time: no drift
        const TimerHandle self{d.index, d.generation};
        if (last) pool_.release(d.index);
        if (listener && *listener) (*listener)(TimerEvent{count, self, now});
    }
    pool_.endUpdate();
}

}  // namespace engine
