/*
 * Moves numbers over time, either properties of display objects or plain values handed to a
 * setter. Creating a tween fills a pool slot and queues an entry; each update walks the queue in
 * creation order, begins tweens that are due, applies eased progress and releases those that are
 * done. Callbacks run in the middle of that walk and may cancel tweens, so an entry's generation
 * is checked again before its slot is used further. Start times are based on the time of the
 * latest update.
 */
#include "engine/include/engine/tweens.h"

#include <cmath>

#include "engine/include/engine/clock.h"
#include "engine/include/engine/diag.h"
#include "engine/include/engine/display.h"
#include "engine/include/engine/easing.h"

namespace engine {

// The entry stores the generation with the index, so that once the slot is released, update can
// tell the entry is stale.
TweenHandle Tweens::make(Slot&& fresh) {
    const TweenHandle h = pool_.acquire();
    pool_.at(h.index) = std::move(fresh);
    order_.push_back({h.index, h.generation});
    return h;
}

TweenHandle Tweens::to(const std::shared_ptr<DisplayObject>& target, TweenOptions opts) {
    // The returned handle is empty and neither onStart nor onComplete will run.
    if (!target || target->removed()) return {};  // nothing to move: ends at once, silently
    Slot s;
    s.plain = false;
    s.target = target;
    bool known = true;
    s.ease = easingByName(opts.easing, &known);
    if (!known && diag_) diag_->line("tween: unknown easing \"" + opts.easing + "\", using linear");
    for (const auto& p : opts.props) {
        const int id = DisplayObject::propertyId(p.name);
        // Only the unknown property is dropped. A tween left with no channels still runs its time
        // and calls its callbacks.
        if (id < 0 || !target->propertyById(id)) {
            if (diag_) diag_->line("tween: no property \"" + p.name + "\" on \"" + target->name + "\"");
            continue;
        }
        // The 0 is a placeholder; begin fills in the real starting value.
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

// Releases the slot without calling onComplete. A stale handle does nothing.
void Tweens::cancel(TweenHandle h) {
    if (pool_.get(h)) pool_.release(h.index);
}

void Tweens::pause(TweenHandle h) {
    Slot* s = pool_.get(h);
    if (!s || s->paused) return;
    s->paused = true;
    s->pausedAt = now_;
}

void Tweens::resume(TweenHandle h) {
    Slot* s = pool_.get(h);
    if (!s || !s->paused) return;
    s->paused = false;
    // Shifts the start by the length of the pause. Started at 100, paused at 150 and resumed at
    // 400, the tween gets start 350 and is still 50 in. A pause during the delay keeps the
    // remaining delay the same way.
    s->startAt += now_ - s->pausedAt;
}

bool Tweens::active(TweenHandle h) const { return pool_.get(h) != nullptr; }

void Tweens::cancelAll() { pool_.releaseAll(); }

// Value tweens have no target and are passed over. A target that has already been destroyed locks
// to null and never matches.
void Tweens::cancelTarget(const DisplayObject* target) {
    if (!target) return;
    for (uint32_t i = 0; i < pool_.size(); ++i) {
        const Slot& s = pool_.at(i);
        if (pool_.live(i) && !s.plain && s.target.lock().get() == target) pool_.release(i);
    }
}

// The two kinds end differently: value tweens stop at once, since their setter belongs to the
// scope, while property tweens run on to their end without callbacks or owner.
void Tweens::endScope(ScopeId owner) {
    if (!owner) return;
    for (uint32_t i = 0; i < pool_.size(); ++i) {
        if (!pool_.live(i)) continue;
        Slot& s = pool_.at(i);
        if (s.plain && s.v.owner == owner) {
            pool_.release(i);  // a running setter stays intact until the update is over
        } else if (!s.plain && s.o.owner == owner) {
            // A running onStart or onComplete is a copy: clearing these does not touch it.
            s.o.onStart = nullptr;
            s.o.onComplete = nullptr;
            s.o.owner = {};
        }
    }
}

size_t Tweens::activeCount() const { return pool_.liveCount(); }

// Starting values are read when the tween begins, not when it is created, so a delayed tween
// starts from wherever the property is by then. With delta set, a property at 10 and a to of 5
// ends at 15.
void Tweens::begin(Slot& s, DisplayObject* target) {
    s.begun = true;
    if (s.plain) return;
    for (auto& c : s.channels) {
        const float* p = target->propertyById(c.prop);
        c.from = p ? *p : 0;
        if (s.o.delta) c.to = c.from + c.to;
    }
}

// Interpolates in double and narrows at the end: from 10 to 20 at progress 0.25 gives 12.5.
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
    pool_.beginUpdate();             // a released tween's callback may be running
    const size_t n = order_.size();  // tweens created during this update wait for the next
    for (size_t i = 0; i < n; ++i) {
        const Entry e = order_[i];
        if (!pool_.current(e.index, e.generation)) continue;
        Slot& s = pool_.at(e.index);  // stays put while callbacks create tweens
        std::shared_ptr<DisplayObject> target;
        if (!s.plain) {
            target = s.target.lock();
            if (!target || target->removed()) {  // gone: ends without touching anything
                pool_.release(e.index);
                continue;
            }
        }
        if (s.paused) continue;
        if (!s.begun) {
            if (!timeReached(s.startAt, now)) continue;
            // Comes before onStart, so a property changed by that callback does not alter the
            // starting value.
            begin(s, target.get());
            if (!s.plain && s.o.onStart) {
                auto cb = s.o.onStart;
                cb();
                // onStart may have cancelled this tween, removed its target or paused it; each
                // case must be caught before a value is written.
                if (!pool_.current(e.index, e.generation)) continue;
                if (target->removed()) {
                    pool_.release(e.index);
                    continue;
                }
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
                // Counting the passes lets reflect alternate between the end value and the start
                // value from one update to the next.
                pass = s.zeroPasses++;
            } else {
                // Jumps straight to the last pass. With reflect and 2 iterations that is pass 1, a
                // backward one, so the tween finishes at the start of its curve.
                pass = iterations - 1;
                done = true;
            }
            local = 1;
        } else {
            const double q = (now - s.startAt) / time;
            // At 250 ms into passes of 100 ms, q is 2.5, pass is 2 and local is 0.5. If q falls
            // just below pass, local would be negative and is held at 0.
            pass = long(wholePasses(now - s.startAt, time));
            local = q - double(pass);
            if (local < 0) local = 0;
            // A late update overshoots the end, so the tween is set to the exact end of its last
            // pass.
            if (!endless && pass >= iterations) {
                pass = iterations - 1;
                local = 1;
                done = true;
            }
        }
        // Odd passes run the same curve back in time: local 0.25 is eased as 0.75.
        const bool backwards = reflect && (pass % 2 == 1);
        const double progress = s.ease(backwards ? 1 - local : local);
        apply(s, target.get(), progress);
        if (!pool_.current(e.index, e.generation)) continue;  // the setter cancelled it
        if (done) {
            // The callback is moved out and the slot released before the call, so the tween is
            // already inactive when onComplete runs, and releasing the slot cannot destroy the
            // running function.
            auto cb = s.plain ? std::move(s.v.onComplete) : std::move(s.o.onComplete);
            pool_.release(e.index);
            if (cb) cb();
        }
    }
    pool_.endUpdate();
    // Drop stale entries, keeping creation order.
    size_t w = 0;
    // Tweens created by callbacks during this update are in the queue by now and are kept.
    for (size_t i = 0; i < order_.size(); ++i) {
        const Entry e = order_[i];
        if (pool_.current(e.index, e.generation)) order_[w++] = e;
    }
    order_.resize(w);
}

}  // namespace engine
