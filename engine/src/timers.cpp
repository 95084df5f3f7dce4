#include "engine/timers.h"

#include <algorithm>

namespace engine {

namespace {
constexpr double kEps = 1e-6;  // frame times are sums of 1000/60
uint32_t nextGeneration(uint32_t g) { return g + 1 == 0 ? 1 : g + 1; }
}  // namespace

Timers::Slot* Timers::get(TimerHandle h) {
    if (!h || h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    return s.live && s.generation == h.generation ? &s : nullptr;
}

const Timers::Slot* Timers::get(TimerHandle h) const {
    if (!h || h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return s.live && s.generation == h.generation ? &s : nullptr;
}

TimerHandle Timers::start(double delayMs, TimerListener listener, int iterations) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.live = true;
    s.paused = false;
    s.delay = delayMs > 0 ? delayMs : 0;
    s.due = now_ + s.delay;
    s.remainingWhenPaused = 0;
    s.iterations = iterations < 0 ? 0 : iterations;  // 0: endless
    s.fired = 0;
    s.order = nextOrder_++;
    // A timer started during a pass waits for the next one; one started between passes
    // may fire in the coming pass.
    s.startedInPass = pass_;
    s.listener = listener ? std::make_shared<TimerListener>(std::move(listener)) : nullptr;
    ++live_;
    return TimerHandle{index, s.generation};
}

void Timers::release(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.live) return;
    s.live = false;
    s.generation = nextGeneration(s.generation);
    --live_;
    if (updating_) {
        pendingFree_.push_back(index);  // its listener may be running right now
    } else {
        s.listener.reset();
        free_.push_back(index);
    }
}

void Timers::cancel(TimerHandle h) {
    if (get(h)) release(h.index);
}

void Timers::pause(TimerHandle h) {
    Slot* s = get(h);
    if (!s || s->paused) return;
    s->paused = true;
    s->remainingWhenPaused = std::max(0.0, s->due - now_);
}

void Timers::resume(TimerHandle h) {
    Slot* s = get(h);
    if (!s || !s->paused) return;
    s->paused = false;
    s->due = now_ + s->remainingWhenPaused;
}

bool Timers::finished(TimerHandle h) const { return get(h) == nullptr; }

bool Timers::paused(TimerHandle h) const {
    const Slot* s = get(h);
    return s && s->paused;
}

double Timers::remaining(TimerHandle h) const {
    const Slot* s = get(h);
    if (!s) return 0;
    if (s->paused) return s->remainingWhenPaused;
    return std::max(0.0, s->due - now_);
}

size_t Timers::activeCount() const { return live_; }

void Timers::cancelAll() {
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].live) release(i);
}

void Timers::update(double now) {
    now_ = now;
    // Pass numbers start at 1; a timer started before this pass has startedInPass < pass_.
    ++pass_;
    updating_ = true;
    dueScratch_.clear();
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (s.live && !s.paused && s.startedInPass < pass_ && s.due <= now + kEps)
            dueScratch_.push_back({s.due, s.order, i, s.generation});
    }
    std::sort(dueScratch_.begin(), dueScratch_.end(), [](const Due& a, const Due& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Listeners may start timers: iterate over a copy of the due list.
    const std::vector<Due> due = dueScratch_;
    for (const Due& d : due) {
        Slot& s = slots_[d.index];
        // Cancelled or paused by an earlier listener of this pass: skip.
        if (!s.live || s.generation != d.generation || s.paused) continue;
        s.fired += 1;
        const int count = s.fired;
        const bool last = s.iterations > 0 && s.fired >= s.iterations;
        auto listener = s.listener;  // keeps it alive if the listener cancels its own timer
        if (!last) s.due += s.delay;  // from the previous due time: no drift
        const TimerHandle self{d.index, d.generation};
        if (last) release(d.index);
        if (listener && *listener) (*listener)(TimerEvent{count, self, now});
    }
    updating_ = false;
    for (uint32_t i : pendingFree_) {
        slots_[i].listener.reset();
        free_.push_back(i);
    }
    pendingFree_.clear();
}

}  // namespace engine
