#include "engine/tweens.h"

#include <cmath>

#include "engine/diag.h"
#include "engine/display.h"
#include "engine/easing.h"

namespace engine {

namespace {
constexpr double kEps = 1e-6;
uint32_t nextGeneration(uint32_t g) { return g + 1 == 0 ? 1 : g + 1; }
}  // namespace

void Tweens::clear(Slot& s) {
    const uint32_t g = s.generation;
    s = Slot{};
    s.generation = g;
}

Tweens::Slot* Tweens::get(TweenHandle h) {
    if (!h || h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    return s.live && s.generation == h.generation ? &s : nullptr;
}

const Tweens::Slot* Tweens::get(TweenHandle h) const {
    if (!h || h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return s.live && s.generation == h.generation ? &s : nullptr;
}

TweenHandle Tweens::make(Slot&& fresh) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    const uint32_t gen = s.generation;
    s = std::move(fresh);
    s.generation = gen;
    s.live = true;
    ++live_;
    order_.push_back({index, gen});
    return TweenHandle{index, gen};
}

TweenHandle Tweens::to(const std::shared_ptr<DisplayObject>& target, TweenOptions opts) {
    if (!target || target->removed()) return {};  // nothing to move: ends at once, silently
    Slot s;
    s.plain = false;
    s.target = target;
    bool known = true;
    s.ease = easingByName(opts.easing, &known);
    if (!known && diag_) diag_->line("tween: unknown easing \"" + opts.easing + "\", using linear");
    for (const auto& p : opts.props) {
        const int id = DisplayObject::propertyId(p.name);
        if (id < 0 || !target->propertyById(id)) {
            if (diag_) diag_->line("tween: no property \"" + p.name + "\" on \"" + target->name + "\"");
            continue;
        }
        s.channels.push_back({id, 0, p.to});
    }
    s.startAt = now_ + (opts.delay > 0 ? opts.delay : 0);
    if (!(opts.time > 0)) opts.time = 0;  // negative or NaN: instantaneous
    s.o = std::move(opts);
    return make(std::move(s));
}

TweenHandle Tweens::value(ValueTweenOptions opts) {
    Slot s;
    s.plain = true;
    bool known = true;
    s.ease = easingByName(opts.easing, &known);
    if (!known && diag_) diag_->line("tween: unknown easing \"" + opts.easing + "\", using linear");
    s.startAt = now_ + (opts.delay > 0 ? opts.delay : 0);
    if (!(opts.time > 0)) opts.time = 0;
    s.v = std::move(opts);
    return make(std::move(s));
}

void Tweens::release(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.live) return;
    s.live = false;
    s.generation = nextGeneration(s.generation);
    --live_;
    if (updating_) {
        pendingFree_.push_back(index);  // a callback of it may be running
    } else {
        clear(s);
        free_.push_back(index);
    }
}

void Tweens::cancel(TweenHandle h) {
    if (get(h)) release(h.index);
}

void Tweens::pause(TweenHandle h) {
    Slot* s = get(h);
    if (!s || s->paused) return;
    s->paused = true;
    s->pausedAt = now_;
}

void Tweens::resume(TweenHandle h) {
    Slot* s = get(h);
    if (!s || !s->paused) return;
    s->paused = false;
    s->startAt += now_ - s->pausedAt;
}

bool Tweens::active(TweenHandle h) const { return get(h) != nullptr; }

void Tweens::cancelAll() {
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].live) release(i);
}

void Tweens::cancelTarget(const DisplayObject* target) {
    if (!target) return;
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (s.live && !s.plain && s.target.lock().get() == target) release(i);
    }
}

size_t Tweens::activeCount() const { return live_; }

void Tweens::begin(Slot& s, DisplayObject* target) {
    s.begun = true;
    if (s.plain) return;
    for (auto& c : s.channels) {
        const float* p = target->propertyById(c.prop);
        c.from = p ? *p : 0;
        if (s.o.delta) c.to = c.from + c.to;
    }
}

void Tweens::apply(Slot& s, DisplayObject* target, double progress) {
    if (s.plain) {
        if (s.v.setter) s.v.setter(float(s.v.from + (double(s.v.to) - s.v.from) * progress));
        return;
    }
    for (const auto& c : s.channels)
        if (float* p = target->propertyById(c.prop)) *p = float(c.from + (double(c.to) - c.from) * progress);
}

void Tweens::update(double now) {
    now_ = now;
    updating_ = true;
    const size_t n = order_.size();  // tweens created during this update wait for the next
    for (size_t i = 0; i < n; ++i) {
        const Entry e = order_[i];
        Slot& s = slots_[e.index];  // a deque element: stays put while callbacks create tweens
        if (!s.live || s.generation != e.generation) continue;
        std::shared_ptr<DisplayObject> target;
        if (!s.plain) {
            target = s.target.lock();
            if (!target || target->removed()) {  // gone: ends without touching anything
                release(e.index);
                continue;
            }
        }
        if (s.paused) continue;
        if (!s.begun) {
            if (now + kEps < s.startAt) continue;
            begin(s, target.get());
            if (!s.plain && s.o.onStart) {
                auto cb = s.o.onStart;
                cb();
                if (!s.live || s.generation != e.generation) continue;
                if (target->removed()) { release(e.index); continue; }
                if (s.paused) continue;
            }
        }
        const double time = s.plain ? s.v.time : s.o.time;
        const int iterations = s.plain ? s.v.iterations : s.o.iterations;
        const bool reflect = s.plain ? s.v.reflect : s.o.reflect;
        const bool endless = iterations <= 0;
        long pass;
        double local;
        bool done = false;
        if (time <= 0) {
            // Each pass is instantaneous; an endless one runs one pass per update.
            if (endless) {
                pass = s.zeroPasses++;
            } else {
                pass = iterations - 1;
                done = true;
            }
            local = 1;
        } else {
            const double q = (now - s.startAt) / time;
            pass = long(std::floor(q + kEps));
            local = q - double(pass);
            if (local < 0) local = 0;
            if (!endless && pass >= iterations) {
                pass = iterations - 1;
                local = 1;
                done = true;
            }
        }
        const bool backwards = reflect && (pass % 2 == 1);
        const double progress = s.ease(backwards ? 1 - local : local);
        apply(s, target.get(), progress);
        if (!s.live || s.generation != e.generation) continue;  // the setter cancelled it
        if (done) {
            auto cb = s.plain ? std::move(s.v.onComplete) : std::move(s.o.onComplete);
            release(e.index);
            if (cb) cb();
        }
    }
    updating_ = false;
    for (uint32_t idx : pendingFree_) {
        clear(slots_[idx]);
        free_.push_back(idx);
    }
    pendingFree_.clear();
    // Drop stale entries, keeping creation order.
    size_t w = 0;
    for (size_t i = 0; i < order_.size(); ++i) {
        const Entry e = order_[i];
        const Slot& s = slots_[e.index];
        if (s.live && s.generation == e.generation) order_[w++] = e;
    }
    order_.resize(w);
}

}  // namespace engine
