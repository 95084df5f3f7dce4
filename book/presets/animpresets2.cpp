/*
 * Runs looping animations as chains in which the end of a timer or tween starts the next step;
 * tog2States() uses one repeating timer instead. The public methods check their options, fill a
 * shared state struct and start the first step in Impl. The callbacks keep that struct alive but
 * hold the animated objects weakly, so they can vanish at any time. Before a callback reaches
 * through `self`, it or the step it calls checks that the owner's scope is still live.
 */
#include "book/presets/animpresets2.h"

#include <cmath>

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {
using engine::ObjectPtr;
using Weak = std::weak_ptr<engine::DisplayObject>;

// The second test matters because a removed object can still be held by someone, in which case the
// weak pointer locks successfully.
bool gone(const ObjectPtr& o) { return !o || o->removed(); }
}  // namespace

struct Animpresets2::Impl {
    // Copied by value into each callback. `self` is a plain pointer, so ok() must be asked before
    // gal() or presets() is used there.
    struct Ctx {
        Animpresets2* self = nullptr;
        engine::ScopeWatch owner;
        bool ok() const { return owner.live(); }
        Gal& gal() const { return *self->book.gal; }
        Animpresets& presets() const { return *self->book.animpresets; }
    };

    // ---- toggle
    struct Toggle {
        Weak a, b;
        double delay = 1000;
        bool firstShown = true;  // obj1 is the one shown
    };

    // Flips the state, applies it and queues itself again. It goes on even when an object is gone,
    // and ends when the timer is cancelled or the owner is no longer live.
    static void togit(Ctx c, std::shared_ptr<Toggle> st) {
        c.gal().timer("togit", st->delay, std::function<void()>([c, st] {
                          if (!c.ok()) return;
                          auto a = st->a.lock(), b = st->b.lock();
                          st->firstShown = !st->firstShown;
                          if (!gone(a)) a->alpha = st->firstShown ? 1.f : 0.f;
                          if (!gone(b)) b->alpha = st->firstShown ? 0.f : 1.f;
                          togit(c, st);
                      }));
    }

    // ---- bobble
    struct Bob {
        Weak obj;
        bool alongY = true;
        float offset = 0;
        int lo = -1, hi = 1;
        double time = 1000;
        std::optional<double> rate;  // ms per unit, fixed at the first cycle
        float x0 = 0, y0 = 0;
    };

    // One swing out and back. With offset -20 and time 1000, a first r of 0 gives m = 20 and fixes
    // the rate at 50 ms per unit. A later r of -5 gives m = 25, a leg of 1250 ms and a move of
    // -25: the random part only lengthens the swing, and speed stays constant.
    static void bobCycle(Ctx c, std::shared_ptr<Bob> st) {
        if (!c.ok()) return;
        auto o = st->obj.lock();
        if (gone(o)) return;
        const int r = c.self->book.eng.random.range(st->lo, st->hi);
        const double m = std::fabs(st->offset) + std::abs(r);
        // An offset and r of 0 would divide by zero, so the full time is used instead.
        if (!st->rate) st->rate = m > 0 ? st->time / m : st->time;
        const double leg = m > 0 ? m * *st->rate : st->time;
        const float side = st->offset > 0 ? float(m) : -float(m);
        TweenParams there{.obj = o, .time = leg, .ease = "inOutQuad"};
        if (st->alongY) there.y = o->y + side;
        else there.x = o->x + side;
        there.onComplete = [c, st, leg](const ObjectPtr& o2) {
            if (!c.ok()) return;
            // Returns to the stored start and not by the distance travelled, so errors can't add
            // up over the cycles.
            TweenParams back{.obj = o2, .time = leg, .x = st->x0, .y = st->y0, .ease = "inOutQuad"};
            back.onComplete = [c, st](const ObjectPtr&) { bobCycle(c, st); };
            c.presets().create(back);
        };
        c.presets().create(there);
    }

    // ---- drift
    struct Drift {
        double speed = 1000;
        int direction = 1;
        double screenWidth = 2048;
    };
    struct DriftObj {
        Weak obj;
        float xTo = 0;
    };

    // Moves the object out past one edge, then puts it behind the opposite one and repeats. With a
    // screen of 2000, a width of 200 and speed 1100 the rate is 0.5 units per ms. A full crossing
    // from x = -100 to 2100 is 2200 units and takes 4400 ms. The first leg starts wherever the
    // object stands, so its time follows from the distance left.
    static void driftLeg(Ctx c, std::shared_ptr<Drift> d, std::shared_ptr<DriftObj> st) {
        if (!c.ok()) return;
        auto o = st->obj.lock();
        if (gone(o)) return;
        const double w = o->width, sw = d->screenWidth;
        const double rate = d->speed / (sw + w);
        const double remaining = d->direction >= 0 ? sw + w / 2 - o->x : w / 2 + o->x;
        // The row's "parallax" value multiplies the time, so 2 makes this object half as fast as
        // the others.
        double f = 1;
        if (const PageObject* po = pageObject(*o))
            if (const ObjectRow* r = po->objectRow())
                if (auto v = extraNumber(r->extra, "parallax")) f = *v;
        // An object already beyond its target would get a negative time; with 0 it moves to the
        // other side at once.
        const double legTime = std::max(0.0, remaining / rate * f);
        TweenParams leg{.obj = o, .time = legTime, .x = st->xTo};
        leg.onComplete = [c, d, st](const ObjectPtr& o2) {
            const double w2 = o2->width, sw2 = d->screenWidth;
            o2->x = d->direction >= 0 ? float(-w2 / 2) : float(sw2 + w2 / 2);
            st->xTo = d->direction >= 0 ? float(sw2 + w2 / 2) : float(-w2 / 2);
            driftLeg(c, d, st);
        };
        c.presets().create(leg);
    }

    // ---- clip
    struct Clip {
        std::vector<std::vector<Weak>> seq;
        double tFade = 500, dur = 1000;
        bool loop = false;
        std::string tag;
    };

    // After `hold`, fades entry k out and the next one in together. In a loop, the end of that
    // fade-in waits `dur` and calls this again with no hold, so with tFade 500 and dur 1000 an
    // entry's turn lasts about 1500 ms.
    static void clipStep(Ctx c, std::shared_ptr<Clip> st, size_t k, double hold) {
        if (!c.ok()) return;
        const std::string name = st->tag + std::to_string(c.self->clipCounter_);
        c.gal().timer(name, hold, std::function<void()>([c, st, k] {
                          if (!c.ok()) return;
                          for (auto& w : st->seq[k])
                              if (auto o = w.lock(); !gone(o))
                                  c.presets().create({.obj = o, .time = st->tFade, .alpha = 0.f});
                          // A loop of three entries goes 0, 1, 2, 0. A loop of one finds itself as
                          // the next and stops.
                          std::optional<size_t> next;
                          if (k + 1 < st->seq.size()) next = k + 1;
                          else if (st->loop) next = 0;
                          if (!next || *next == k) return;
                          const auto& entry = st->seq[*next];
                          for (size_t i = 0; i < entry.size(); ++i) {
                              auto o = entry[i].lock();
                              if (gone(o)) continue;
                              TweenParams in{.obj = o, .time = st->tFade, .alpha = 1.f};
                              // Only the entry's last object carries the loop on, so that an entry
                              // of several objects starts one follow-up and not one for each. That
                              // object has to exist for the loop to continue.
                              if (st->loop && i + 1 == entry.size()) {
                                  const size_t shown = *next;
                                  in.onComplete =
                                      [c, st, shown](const ObjectPtr&) {
                        if (!c.ok()) return;
                        ++c.self->clipCounter_;
                        c.gal().timer(st->tag + std::to_string(c.self->clipCounter_), st->dur,
                                      std::function<void()>([c, st, shown] { clipStep(c, st, shown, 0); }));
                                  };
                              }
                              c.presets().create(in);
                          }
                      }));
    }

    // ---- hop
    struct Hop {
        Weak obj;
        float y0 = 0, yFrom = 0, yTop = 0, xScale = 1.1f, yScale = 0.95f;
        double leg = 500;
    };

    // Squash, release, rise, fall, then again. With the default leg of 500 ms a cycle takes 250 +
    // 250 + 500 + 500 = 1500 ms.
    static void hopCycle(Ctx c, std::shared_ptr<Hop> st) {
        if (!c.ok()) return;
        auto o = st->obj.lock();
        if (gone(o)) return;
        // The fall ends at yFrom, above the ground, so this line sets the object back on its base
        // before the squash.
        o->y = st->y0;
        TweenParams squash{.obj = o, .time = 250.0, .xScale = st->xScale, .yScale = st->yScale, .ease = "outQuad"};
        squash.onComplete = [c, st](const ObjectPtr& o1) {
            if (!c.ok()) return;
            TweenParams unsquash{.obj = o1, .time = 250.0, .xScale = 1.f, .yScale = 1.f, .ease = "inQuad"};
            unsquash.onComplete = [c, st](const ObjectPtr& o2) {
                if (!c.ok()) return;
                o2->y = st->yFrom;
                TweenParams up{.obj = o2, .time = st->leg, .y = st->yTop, .ease = "outQuad"};
                up.onComplete = [c, st](const ObjectPtr& o3) {
                    if (!c.ok()) return;
                    TweenParams down{.obj = o3, .time = st->leg, .y = st->yFrom, .ease = "inQuad"};
                    down.onComplete = [c, st](const ObjectPtr&) { hopCycle(c, st); };
                    c.presets().create(down);
                };
                c.presets().create(up);
            };
            c.presets().create(unsquash);
        };
        c.presets().create(squash);
    }
};

Animpresets2::Animpresets2(Book& b) : book(b), scope_(b.eng) {}

Animpresets2::~Animpresets2() = default;

void Animpresets2::toggle(const ToggleOptions& o) {
    Impl::Ctx c{this, scope_.watch()};
    if (!c.ok()) {
        book.eng.diag.line("toggle: no stashes or presets");
        return;
    }
    // One toggle at a time: a second one replaces the running chain, which would
    // otherwise re-stash itself out of reach of every cancel and outlive the page.
    c.gal().cancelTimer("start");
    // "start" is the first wait and "togit" the chain after it. Cancelling both stops the toggle
    // at either stage, which is all that a call with `cancel` does.
    c.gal().cancelTimer("togit");
    if (o.cancel) return;
    auto st = std::make_shared<Impl::Toggle>();
    st->a = o.obj1;
    st->b = o.obj2;
    st->delay = o.delay;
    // With a delay of 1000, obj1 is shown alone at 1000 ms, obj2 at 2000 and obj1 again at 3000.
    c.gal().timer("start", o.delay, std::function<void()>([c, st] {
                      if (!c.ok()) return;
                      auto a = st->a.lock(), b = st->b.lock();
                      st->firstShown = true;
                      if (!gone(a)) a->alpha = 1;
                      if (!gone(b)) b->alpha = 0;
                      Impl::togit(c, st);
                  }));
}

void Animpresets2::tog2States(const Tog2StatesOptions& o) {
    Impl::Ctx c{this, scope_.watch()};
    if (!c.ok()) return;
    c.gal().cancelTimer("toggle");  // one at a time, as toggle above
    if (o.cancel) return;
    Weak wa = o.obj1, wb = o.obj2;
    // Keeps the range below valid. At each 250 ms tick the switch happens about once in freq
    // times: with 4, roughly once a second on average.
    const int freq = o.freq < 1 ? 1 : o.freq;
    c.gal().timer("toggle", 250, std::function<void()>([c, wa, wb, freq] {
                      if (!c.ok()) return;
                      if (c.self->book.eng.random.range(1, freq) != freq) return;
                      auto a = wa.lock(), b = wb.lock();
                      if (gone(a) || gone(b)) return;
                      // The current alpha of the first object is the state, so a change made
                      // elsewhere is taken into account.
                      if (a->alpha > 0) {
                          a->alpha = 0;
                          b->alpha = 1;
                      } else {
                          b->alpha = 0;
                          a->alpha = 1;
                      }
                  }),
                  -1);
}

void Animpresets2::bobble(const BobbleOptions& o) {
    Impl::Ctx c{this, scope_.watch()};
    if (!c.ok() || gone(o.obj)) return;
    auto make = [&](float offset) {
        auto st = std::make_shared<Impl::Bob>();
        st->obj = o.obj;
        st->alongY = o.yTo.has_value();
        st->offset = offset;
        // The random pair may come in either order: (5, -5) becomes lo -5 and hi 5.
        st->lo = std::min(o.random.first, o.random.second);
        st->hi = std::max(o.random.first, o.random.second);
        st->time = o.time;
        st->x0 = o.obj->x;
        st->y0 = o.obj->y;
        Impl::bobCycle(c, st);
    };
    if (o.yTo) make(*o.yTo);
    if (o.xTo) make(*o.xTo);
    if (!o.yTo && !o.xTo) book.eng.diag.line("bobble: no yTo or xTo");
}

// The settings in `d` are shared by all objects of the call, while each has its own target and
// runs its own chain. A direction of 0 counts as 1.
void Animpresets2::parallax(const DriftOptions& o) {
    Impl::Ctx c{this, scope_.watch()};
    if (!c.ok()) return;
    auto d = std::make_shared<Impl::Drift>();
    d->speed = o.speed;
    d->direction = o.direction < 0 ? -1 : 1;
    d->screenWidth = book.device->screenWidth;
    for (auto& obj : o.obj) {
        if (gone(obj)) continue;
        auto st = std::make_shared<Impl::DriftObj>();
        st->obj = obj;
        const double w = obj->width;
        // Half a width past the edge hides the object entirely: on a screen of 2048 a width of 200
        // gives 2148 to the right or -100 to the left.
        st->xTo = d->direction >= 0 ? float(d->screenWidth + w / 2) : float(-w / 2);
        Impl::driftLeg(c, d, st);
    }
}

void Animpresets2::clip(const ClipOptions& o) {
    Impl::Ctx c{this, scope_.watch()};
    // clipStep() reads seq[0] without a check, so an empty sequence must stop here.
    if (!c.ok() || o.seq.empty()) return;
    auto st = std::make_shared<Impl::Clip>();
    st->tFade = o.tFade;
    st->dur = o.dur;
    st->loop = o.loop;
    st->tag = o.tag;
    for (size_t k = 0; k < o.seq.size(); ++k) {
        std::vector<Weak> entry;
        for (auto& obj : o.seq[k]) {
            // The first entry shows at once and the others wait hidden, ready to be faded in.
            if (!gone(obj)) obj->alpha = k == 0 ? 1.f : 0.f;
            entry.push_back(obj);
        }
        st->seq.push_back(std::move(entry));
    }
    Impl::clipStep(c, st, 0, o.holdFirst);
}

// Smaller y is higher. From y0 = 800 the defaults give yFrom 700 and yTop 500. A yDist of 200
// gives 740 and 600 instead and overrides a given yFrom.
void Animpresets2::bounce(const HopOptions& o) {
    Impl::Ctx c{this, scope_.watch()};
    if (!c.ok() || gone(o.obj)) return;
    auto st = std::make_shared<Impl::Hop>();
    st->obj = o.obj;
    st->y0 = o.obj->y;
    st->yFrom = o.yFrom.value_or(st->y0 - 100);
    st->yTop = st->y0 - 300;
    if (o.yDist) {
        st->yFrom = st->y0 - 0.3f * *o.yDist;
        st->yTop = st->y0 - *o.yDist;
    }
    st->xScale = o.xScale;
    st->yScale = o.yScale;
    // `time` covers rise and fall together, so 600 makes two legs of 300 ms; the 500 ms of squash
    // and release come on top.
    st->leg = o.time ? *o.time / 2 : 500;
    Impl::hopCycle(c, st);
}

}  // namespace book
