/*
 * Turns a parameter record into engine tweens stashed under tags. create() picks a branch by
 * preset name; simple cases start one tween, while the others fill a shared state record and hand
 * it to a Chain function whose completion callback starts the next leg. These records hold the
 * object weakly, and callbacks check the scope watch before they touch the module. The start
 * values must be recorded before anything moves the object, since the way back of a reflection
 * reads them. Tethers go another way: a proxy group's x carries the number, and a frame listener
 * hands it out.
 */
#include "book/framework/animpresets.h"

#include <cmath>

#include "book/book.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

using Done = std::function<void(const engine::ObjectPtr&)>;
using engine::ObjectPtr;
using engine::TweenOptions;
using engine::TweenProp;

std::string easeName(const std::string& e) { return e.empty() ? std::string("linear") : e; }

// Tween options with every field defaulted, filled by designated initializers.
struct Tw {
    std::vector<TweenProp> props{};
    double time = 500;
    double delay = 0;
    std::string easing = "linear";
    int iterations = 1;
    bool reflect = false;
    TweenOptions make() const {
        TweenOptions o;
        o.props = props;
        o.time = time;
        o.delay = delay;
        o.easing = easing;
        o.iterations = iterations;
        o.reflect = reflect;
        return o;
    }
};

// Splits the loop setting into a pass count and an endless flag. true gives endless with a count
// of 1, false gives 1, and a number below 1 is raised to 1, so loop = -3 still plays once. Callers
// that pass the count to the engine replace it by -1 when endless is set.
int passesOf(const std::variant<bool, int>& loop, bool& endless) {
    endless = false;
    if (auto b = std::get_if<bool>(&loop)) {
        endless = *b;
        return 1;
    }
    int n = std::get<int>(loop);
    return n < 1 ? 1 : n;
}

// A removed object can still be held by another shared pointer, so a successful lock() alone does
// not prove it usable.
bool gone(const ObjectPtr& o) { return !o || o->removed(); }

// These fields belong to the object, not to one tween. A second create() on the same object
// replaces them, so a reflection still running returns to the newer values, or stops if the newer
// call has reflect off.
void recordStart(engine::DisplayObject& o, bool reflect) {
    PageObject& po = ensurePageObject(o);
    po.origX = o.x;
    po.origY = o.y;
    po.origAlpha = o.alpha;
    po.origRot = o.rotation;
    po.origXscale = o.xScale;
    po.origYscale = o.yScale;
    po.reflect = reflect;
}

}  // namespace

// Only fields that are set give a target, so the list may be empty. scale = 1.2 with yScale = 1
// gives xScale 1.2 and yScale 1.
std::vector<TweenProp> tweenTargets(const TweenParams& p) {
    std::vector<TweenProp> props;
    if (p.x) props.push_back({"x", *p.x});
    if (p.y) props.push_back({"y", *p.y});
    if (p.alpha) props.push_back({"alpha", *p.alpha});
    if (p.rotation) props.push_back({"rotation", *p.rotation});
    if (auto xs = p.xScale ? p.xScale : p.scale) props.push_back({"xScale", *xs});
    if (auto ys = p.yScale ? p.yScale : p.scale) props.push_back({"yScale", *ys});
    return props;
}

// The presets whose legs chain on completion. Every callback holds the module's
// liveness token and the objects weakly: a leg whose object is gone starts nothing.
struct Animpresets::Chain {
    struct Ctx {
        // A bare pointer that may dangle once the module is gone, so ok() has to be asked before
        // it is used.
        Animpresets* self = nullptr;
        engine::ScopeWatch owner;
        bool ok() const { return owner.live(); }
    };

    static Ctx ctx(Animpresets& a) { return {&a, a.scope_.watch()}; }

    static engine::Tweens& tweens(Animpresets& a) { return a.book.eng.tweens; }

    // Clears the tag and calls the completion (the end of a "linear" tween).
    static void finish(Animpresets& a, const std::string& tag, const Done& cb, const ObjectPtr& obj) {
        // The entry is cleared before the callback runs, so a tween the callback stashes under the
        // same tag is not cancelled here.
        a.book.gal->cancelTransition(tag);
        a.book.gal->transitionStash.erase(tag);
        if (cb) cb(obj);
    }

    // ---- reflection
    struct Reflect {
        std::weak_ptr<engine::DisplayObject> obj;
        std::vector<TweenProp> props;
        double time = 1000, delay = 0;
        std::string ease, fixedTag, tag;
        bool autoTag = false, endless = false;
        int passes = 1;
        Done cb;
    };

    // Starts the forward leg. The delay applies again on each pass, while the back leg has none.
    static void reflectPass(Ctx c, std::shared_ptr<Reflect> st) {
        if (!c.ok()) return;
        auto o = st->obj.lock();
        if (gone(o)) return;
        Animpresets& a = *c.self;
        // With autoTag each pass draws a new tag; st keeps it so that the back leg is stashed and
        // cleared under the same one.
        st->tag = st->autoTag ? a.nextAutoTag() : st->fixedTag;
        TweenOptions fwd = Tw{.props = st->props, .time = st->time, .delay = st->delay, .easing = st->ease}.make();
        fwd.onComplete = [c, st] { reflectBack(c, st); };
        a.stash(st->tag, tweens(a).to(o, fwd));
    }

    // Runs when the forward leg completes. It drives all six recorded values back, including
    // properties the forward leg did not name.
    static void reflectBack(Ctx c, std::shared_ptr<Reflect> st) {
        if (!c.ok()) return;
        auto o = st->obj.lock();
        if (gone(o)) return;
        const PageObject* po = pageObject(*o);
        if (!po || !po->reflect) return;  // a later call on the object took the reflection away
        Animpresets& a = *c.self;
        TweenOptions back = Tw{.props = {{"x", po->origX},
                                         {"y", po->origY},
                                         {"alpha", po->origAlpha},
                                         {"rotation", po->origRot},
                                         {"xScale", po->origXscale},
                                         {"yScale", po->origYscale}},
                               .time = st->time,
                               .delay = 0,
                               .easing = st->ease}
                                .make();
        back.onComplete = [c, st] {
            if (!c.ok()) return;
            Animpresets& a2 = *c.self;
            // Cleared before the next pass starts, because that pass may reuse the tag and its new
            // tween would be cancelled at once.
            a2.book.gal->cancelTransition(st->tag);
            a2.book.gal->transitionStash.erase(st->tag);
            --st->passes;
            // With loop = 2 the count goes 2, 1, 0: the first return starts another pass, the
            // second calls the callback. An endless reflection does not reach the callback.
            if (st->endless || st->passes > 0) {
                reflectPass(c, st);
            } else if (st->cb) {
                if (auto o2 = st->obj.lock()) st->cb(o2);
            }
        };
        a.stash(st->tag, tweens(a).to(o, back));
    }

    // ---- jiggle
    struct Jiggle {
        std::weak_ptr<engine::DisplayObject> obj;
        float sx = 0, sy = 0;
        int amp = 5;
        double time = 1000;
        std::string ease, fixedTag;
        bool autoTag = false;
    };

    // Each leg aims at a random point around the fixed start, not around the present position, so
    // the object cannot wander off: with sx = 300 and amp = 5 the target stays within 5 of 300
    // however many legs have run. Completion calls this again with delay 0, so only the first leg
    // waits.
    static void jiggleLeg(Ctx c, std::shared_ptr<Jiggle> st, double delay) {
        if (!c.ok()) return;
        auto o = st->obj.lock();
        if (gone(o)) return;
        Animpresets& a = *c.self;
        auto& rnd = a.book.eng.random;
        const int dx = rnd.range(-st->amp, st->amp);
        const int dy = rnd.range(-st->amp, st->amp);
        TweenOptions leg = Tw{.props = {{"x", st->sx + float(dx)}, {"y", st->sy + float(dy)}},
                              .time = st->time,
                              .delay = delay,
                              .easing = st->ease}
                               .make();
        leg.onComplete = [c, st] { jiggleLeg(c, st, 0); };
        a.stash(st->autoTag ? a.nextAutoTag() : st->fixedTag, tweens(a).to(o, leg));
    }

    // ---- spin
    struct Spin {
        std::weak_ptr<engine::DisplayObject> obj;
        float r0 = 0;
        int direction = 1;
        double time = 1000;
        std::string fixedTag;
        bool autoTag = false;
    };

    // One full turn, repeated from its own completion. Setting the angle back to r0 first keeps it
    // from growing without end: r0 = 30 with direction 1 runs from 30 to -330, which looks the
    // same as 30, so the jump back is not seen.
    static void spinTurn(Ctx c, std::shared_ptr<Spin> st, double delay) {
        if (!c.ok()) return;
        auto o = st->obj.lock();
        if (gone(o)) return;
        Animpresets& a = *c.self;
        o->rotation = st->r0;
        TweenOptions turn = Tw{.props = {{"rotation", st->r0 - 360.f * float(st->direction)}},
                               .time = st->time,
                               .delay = delay,
                               .easing = "linear"}
                                .make();
        turn.onComplete = [c, st] { spinTurn(c, st, 0); };
        a.stash(st->autoTag ? a.nextAutoTag() : st->fixedTag, tweens(a).to(o, turn));
    }

    // ---- sequences of steps (wobble swings, pop corner steps)
    struct Step {
        std::vector<TweenProp> props;
        double time = 0, delay = 0;
        std::string ease;
        std::string tag;  // empty: the chain's tag
    };
    struct Seq {
        std::weak_ptr<engine::DisplayObject> obj;
        std::vector<Step> steps;
        std::string fixedTag;
        bool autoTag = false;
        std::function<void(const ObjectPtr&)> done;  // after the last step
    };

    // Plays step i and goes on to i + 1 from its completion. An index past the end, which includes
    // 0 for an empty list, calls done instead. If the object goes away midway, the remaining steps
    // are dropped and done is not called.
    static void seqStep(Ctx c, std::shared_ptr<Seq> st, size_t i) {
        if (!c.ok()) return;
        auto o = st->obj.lock();
        if (gone(o)) return;
        if (i >= st->steps.size()) {
            if (st->done) st->done(o);
            return;
        }
        Animpresets& a = *c.self;
        const Step& s = st->steps[i];
        TweenOptions t = Tw{.props = s.props, .time = s.time, .delay = s.delay, .easing = easeName(s.ease)}.make();
        t.onComplete = [c, st, i] { seqStep(c, st, i + 1); };
        const std::string tag = !s.tag.empty() ? s.tag : (st->autoTag ? a.nextAutoTag() : st->fixedTag);
        a.stash(tag, tweens(a).to(o, t));
    }

    // ---- parallax drift
    struct Drift {
        std::vector<std::weak_ptr<engine::DisplayObject>> objs;
        TweenParams p;  // obj and objs cleared
        float displace = 0;
        double screenWidth = 2048;
    };

    // Starts one stretch of drift for one object. The duration is the row's parallax factor times
    // speed, so a factor of 3 at speed 1000 takes 3000 ms; an object without a row or without that
    // number uses 1.
    static void driftLeg(Ctx c, const std::shared_ptr<Drift>& st, const ObjectPtr& o) {
        if (!c.ok() || gone(o)) return;
        Animpresets& a = *c.self;
        double f = 1;
        if (const PageObject* po = pageObject(*o))
            if (const ObjectRow* r = po->objectRow())
                if (auto v = extraNumber(r->extra, "parallax")) f = *v;
        TweenParams q = st->p;
        q.x = (o->x + st->displace) * float(q.direction);
        bool endless = false;
        const int passes = passesOf(q.loop, endless);
        TweenOptions t = Tw{.props = tweenTargets(q),
                            .time = f * q.speed,
                            .delay = q.delay,
                            .easing = easeName(q.ease),
                            .iterations = endless ? -1 : passes}
                             .make();
        // Stashed under the object's own name, whatever tag the record gives, because driftCheck
        // cancels by that name.
        a.stash(o->name, tweens(a).to(o, t));
    }

    // Called again and again by a timer, because the wrap depends on where an object is and not on
    // the end of a tween. With screenWidth 2048 and an object 200 wide, one going right wraps when
    // x reaches 2148 and comes in again at -100; going left it is the reverse.
    static void driftCheck(Ctx c, const std::shared_ptr<Drift>& st) {
        if (!c.ok()) return;
        Animpresets& a = *c.self;
        for (auto& w : st->objs) {
            auto o = w.lock();
            if (gone(o)) continue;
            const float half = o->width / 2;
            const double sw = st->screenWidth;
            bool wrap = false;
            if (st->p.direction >= 0 && o->x >= sw + half) {
                wrap = true;
                // The old tween has to stop before x is set, or its next update would write over
                // the new position.
                a.book.gal->cancelTransition(o->name);
                o->x = -half;
            } else if (st->p.direction < 0 && o->x <= -half) {
                wrap = true;
                a.book.gal->cancelTransition(o->name);
                o->x = float(sw + half);
            }
            if (wrap) driftLeg(c, st, o);
        }
    }

    // ---- tether
    struct Tether {
        std::shared_ptr<engine::Group> proxy;
        std::function<void(float)> callBack;
        std::weak_ptr<engine::DisplayObject> obj;
        bool hadObj = false, destroy = false;
        std::function<void()> onComplete;
        engine::ListenerId listener = 0;
        engine::TweenHandle tween;
        float done = 1;
        // The value most recently given out; handed tells whether there was one at all. Together
        // they keep the final value from being delivered twice.
        float last = 0;
        bool handed = false;
    };

    // Tweens the proxy from its present x to done. At the end come the final value, then
    // onComplete, then the removal of the object, so both callbacks run before the tether removes
    // it.
    static void startTether(Ctx c, const std::shared_ptr<Tether>& st, double time) {
        TweenOptions t = Tw{.props = {{"x", st->done}}, .time = time, .easing = "linear"}.make();
        t.onComplete = [c, st] {
            if (!c.ok()) return;
            // hadObj tells an object that has gone apart from a tether that was never given one,
            // since the weak pointer is empty in both cases. In the first case the tether ends
            // without any callback.
            if (st->hadObj && gone(st->obj.lock())) {
                tetherEnd(c, st);
                return;
            }
            if (st->callBack && (!st->handed || st->last != st->done)) st->callBack(st->done);
            if (st->onComplete) st->onComplete();
            if (st->destroy)
                if (auto obj = st->obj.lock()) obj->removeSelf();
            tetherEnd(c, st);
        };
        st->tween = c.self->book.eng.tweens.to(st->proxy, t);
        if (!st->tween) t.onComplete();  // nothing to tween: it has arrived
    }

    static void tetherEnd(Ctx c, const std::shared_ptr<Tether>& st) {
        if (!c.ok()) return;
        // The id is set to 0 after removal, so a second call does nothing.
        if (st->listener) {
            c.self->book.eng.events.removeFrameListener(st->listener);
            st->listener = 0;
        }
    }
};

// ---------------------------------------------------------------------------

Animpresets::Animpresets(Book& b) : book(b), scope_(b.eng) {}

Animpresets::~Animpresets() = default;

// A given tag wins over the name. An unnamed object yields an empty tag, which is logged unless
// autoTag will supply tags.
std::string Animpresets::tagFor(const TweenParams& p) const {
    if (p.tag) return *p.tag;
    if (p.obj && p.obj->name.empty() && !p.autoTag)
        book.eng.diag.line("animpresets: an object without a name and no tag");
    return p.obj ? p.obj->name : std::string();
}

void Animpresets::stash(const std::string& tag, engine::TweenHandle h) { book.gal->stashTransition(tag, h); }

void Animpresets::create(const TweenParams& p) {
    if (p.preset == "parallax") {
        if (p.obj) recordStart(*p.obj, p.reflect);
        Chain::Ctx c = Chain::ctx(*this);
        auto st = std::make_shared<Chain::Drift>();
        st->p = p;
        // This copy lives as long as the repeating timer. Strong pointers left in it, or caught in
        // the callback, would keep the objects alive, and the weak pointers in st->objs would not
        // expire.
        st->p.obj = nullptr;
        st->p.objs.clear();
        st->p.onComplete = nullptr;
        st->screenWidth = book.device->screenWidth;
        // The default of two screen widths reaches well past the wrap line: from x = -100 on a
        // 2048 screen the target is 3996, while an object 200 wide wraps at 2148, still moving.
        st->displace = p.displace ? *p.displace : float(2 * st->screenWidth);
        for (auto& o : p.objs) st->objs.push_back(o);
        ++parallaxCounter_;
        for (auto& o : p.objs) Chain::driftLeg(c, st, o);
        book.gal->timer("posCheck" + std::to_string(parallaxCounter_), 100,
                        std::function<void()>([c, st] { Chain::driftCheck(c, st); }), -1);
        return;
    }
    if (!p.obj) {
        book.eng.diag.line("animpresets: no object for preset " + p.preset);
        return;
    }
    const ObjectPtr& obj = p.obj;
    recordStart(*obj, p.reflect);
    const std::string fixedTag = tagFor(p);
    const double time = p.time.value_or(1000);
    Chain::Ctx c = Chain::ctx(*this);

    if (p.preset == "jiggle") {
        auto st = std::make_shared<Chain::Jiggle>();
        st->obj = obj;
        st->sx = obj->x;
        st->sy = obj->y;
        // The sign is dropped so that the random range runs from low to high, and the amount is
        // rounded: -4.6 becomes 5.
        st->amp = int(std::lround(std::fabs(p.amp)));
        st->time = time;
        st->ease = easeName(p.ease);
        st->fixedTag = fixedTag;
        st->autoTag = p.autoTag;
        Chain::jiggleLeg(c, st, p.delay);
        return;
    }
    if (p.preset == "spin") {
        auto st = std::make_shared<Chain::Spin>();
        st->obj = obj;
        st->r0 = obj->rotation;
        st->direction = p.direction < 0 ? -1 : 1;
        st->time = time;
        st->fixedTag = fixedTag;
        st->autoTag = p.autoTag;
        Chain::spinTurn(c, st, p.delay);
        return;
    }
    if (p.preset == "wobbleStop") {
        const float r0 = obj->rotation;
        const float R = p.rotation.value_or(45);
        const double d = p.degrees;
        const int F = p.freq < 1 ? 1 : p.freq;
        // Asks p.time itself, because time already has 1000 filled in and would hide that none was
        // given.
        const double T = p.time ? *p.time : 10.0 * std::fabs(R);
        const std::string ease = p.ease.empty() ? "inOutQuad" : p.ease;
        auto st = std::make_shared<Chain::Seq>();
        st->obj = obj;
        st->fixedTag = fixedTag;
        st->autoTag = p.autoTag;
        // With the defaults (R = 45, d = 0.5, F = 5, so T = 450) the swings go to 45, -22.5,
        // 11.25, -5.625 and 2.8125 degrees in 225, 225, 112.5, 56.25 and 28.125 ms. A closing step
        // as long as the last swing then returns to r0.
        double amp = R, t = T, swingTime = T * 0.5;
        st->steps.push_back(
            {.props = {{"rotation", float(amp)}}, .time = swingTime, .delay = p.delay, .ease = ease, .tag = {}});
        for (int k = 2; k <= F; ++k) {
            t *= d;
            amp = -amp * d;
            swingTime = t;
            st->steps.push_back(
                {.props = {{"rotation", float(amp)}}, .time = swingTime, .delay = 0, .ease = ease, .tag = {}});
        }
        st->steps.push_back({.props = {{"rotation", r0}}, .time = swingTime, .delay = 0, .ease = ease, .tag = {}});
        st->done = p.onComplete;
        Chain::seqStep(c, st, 0);
        return;
    }
    if (p.preset == "popUp" || p.preset == "popDown" || p.preset == "popTap") {
        // A factor on the step times, not the total: time = 500 halves each step, and at factor 1
        // the seven steps of popUp add up to 2150 ms.
        const double t = time / 1000.0;
        const float w = obj->width, h = obj->height;
        const bool top = p.pivot == "top";
        // The corner offsets of a set, moving the two corners of one edge.
        auto corners = [w, h, top](float fx, float fy) {
            // A divisor of 0 stands for no offset and must not be divided by. For a width of 298,
            // fx = 2.98 gives 100: one corner of the moving edge gets +100 in x and the other
            // -100. A negative divisor swaps the signs.
            const float ox = fx == 0 ? 0 : w / fx, oy = fy == 0 ? 0 : h / fy;
            if (top)
                return std::vector<TweenProp>{{"x1", 0},  {"y1", 0},   {"x4", 0},   {"y4", 0},
                                              {"x2", ox}, {"y2", -oy}, {"x3", -ox}, {"y3", -oy}};
            return std::vector<TweenProp>{{"x2", 0},  {"y2", 0},  {"x3", 0},   {"y3", 0},
                                          {"x1", ox}, {"y1", oy}, {"x4", -ox}, {"y4", oy}};
        };
        auto setA = corners(2.98f, 1.228f), setB = corners(-5.96f, 12.28f), setC = corners(5.96f, 6.14f),
             setD = corners(-23.84f, 49.12f), setE = corners(8.94f, 9.21f), set0 = corners(0, 0);
        auto st = std::make_shared<Chain::Seq>();
        st->obj = obj;
        st->fixedTag = fixedTag;
        st->done = p.onComplete;
        // Each step has its own stash tag: step 2 of an object tagged bird is pop2bird. seqStep
        // prefers a step's tag, so autoTag plays no part here.
        auto step = [&](const std::vector<TweenProp>& props, double ms, const char* ease, int n) {
            st->steps.push_back({.props = props,
                                 .time = ms * t,
                                 .delay = 0,
                                 .ease = ease,
                                 .tag = "pop" + std::to_string(n) + fixedTag});
        };
        std::function<void()> begin;
        if (p.preset == "popUp") {
            // Set at once and not by the timer, so the object already has its first shape while
            // the delay runs. A property that comes back null is skipped.
            for (auto& pr : setA)
                if (float* f = obj->property(pr.name)) *f = pr.to;
            step(set0, 250, "inQuad", 2);
            step(setB, 300, "outQuad", 3);
            step(set0, 300, "inQuad", 4);
            step(setC, 250, "outQuad", 5);
            step(set0, 250, "inQuad", 6);
            step(setD, 300, "outQuad", 7);
            step(set0, 500, "inOutQuad", 8);
            std::weak_ptr<engine::DisplayObject> wo = obj;
            begin = [c, st, wo, t, fixedTag] {
                if (!c.ok()) return;
                auto o = wo.lock();
                if (gone(o)) return;
                TweenOptions fade = Tw{.props = {{"alpha", 1}}, .time = 100 * t}.make();
                c.self->stash("pop1" + fixedTag, c.self->book.eng.tweens.to(o, fade));
                Chain::seqStep(c, st, 0);
            };
        } else if (p.preset == "popDown") {
            step(setD, 300, "outQuad", 9);
            step(set0, 250, "inQuad", 10);
            step(setA, 400, "inQuad", 12);
            // The fade of the last step runs beside it: start it with that step.
            auto done = st->done;
            std::weak_ptr<engine::DisplayObject> wo = obj;
            // The three steps are split so that the fade can start between them. inner plays the
            // first two and gets a new done below; last keeps the done copied from st, so the
            // caller's callback comes after the third step only.
            auto inner = std::make_shared<Chain::Seq>(*st);
            inner->steps.resize(2);
            auto last = std::make_shared<Chain::Seq>(*st);
            last->steps = {st->steps[2]};
            inner->done = [c, last, t, fixedTag](const ObjectPtr& o) {
                if (!c.ok()) return;
                // Waits 320 and fades for 80, so it ends together with the 400 ms step it runs
                // beside, all scaled by t.
                TweenOptions fade = Tw{.props = {{"alpha", 0}}, .time = 80 * t, .delay = 320 * t}.make();
                c.self->stash("pop11" + fixedTag, c.self->book.eng.tweens.to(o, fade));
                Chain::seqStep(c, last, 0);
            };
            begin = [c, inner] { Chain::seqStep(c, inner, 0); };
        } else {
            step(setE, 250, "outQuad", 13);
            step(set0, 800, "inOutQuad", 14);
            begin = [c, st] { Chain::seqStep(c, st, 0); };
        }
        // The delay is spent in this timer, which is why the steps have none.
        book.gal->timer(fixedTag, p.delay, std::function<void()>(begin));
        return;
    }
    if (p.preset == "bounce") {
        std::weak_ptr<engine::DisplayObject> wo = obj;
        const float hgt = p.objHeight;
        auto cb = p.onComplete;
        const std::string tag = fixedTag;
        // Squash twice there and back, jump, rise a little more, then fall with a bounce.
        TweenOptions squash = Tw{.props = {{"xScale", 1.2f}, {"yScale", 0.85f}},
                                 .time = 100,
                                 .delay = 100,
                                 .easing = "inQuad",
                                 .iterations = 2,
                                 .reflect = true}
                                  .make();
        squash.onComplete = [c, wo, hgt, cb, tag] {
            if (!c.ok()) return;
            auto o = wo.lock();
            if (gone(o)) return;
            // With hgt = 100 and y = 500 the object jumps to 300, rises to 200 and then falls by
            // 300 back to 500. The factors 2, 1 and 3 have to balance, or each bounce would leave
            // it at another height.
            o->y -= 2 * hgt;
            o->xScale = 0.8f;
            o->yScale = 1.2f;
            TweenOptions rise = Tw{.props = {{"y", o->y - hgt}, {"xScale", 1}, {"yScale", 1}},
                                   .time = 250,
                                   .delay = 100,
                                   .easing = "outQuad"}
                                    .make();
            rise.onComplete = [c, wo, hgt, cb, tag] {
                if (!c.ok()) return;
                auto o2 = wo.lock();
                if (gone(o2)) return;
                TweenOptions fall =
                    Tw{.props = {{"y", o2->y + 3 * hgt}}, .time = 500, .delay = 100, .easing = "outBounce"}.make();
                fall.onComplete = [c, wo, cb, tag] {
                    if (!c.ok()) return;
                    if (auto o3 = wo.lock()) Chain::finish(*c.self, tag, cb, o3);
                };
                c.self->stash("bounce", c.self->book.eng.tweens.to(o2, fall));
            };
            c.self->stash("stretch", c.self->book.eng.tweens.to(o, rise));
        };
        stash(tag, book.eng.tweens.to(obj, squash));
        return;
    }

    // "linear" (and any other name)
    if (p.preset != "linear") book.eng.diag.line("animpresets: unknown preset " + p.preset + ", using linear");
    bool endless = false;
    const int passes = passesOf(p.loop, endless);
    if (p.reflect) {
        auto st = std::make_shared<Chain::Reflect>();
        st->obj = obj;
        st->props = tweenTargets(p);
        st->time = time;
        st->delay = p.delay;
        st->ease = easeName(p.ease);
        st->fixedTag = fixedTag;
        st->autoTag = p.autoTag;
        st->endless = endless;
        st->passes = passes;
        st->cb = p.onComplete;
        Chain::reflectPass(c, st);
        return;
    }
    const std::string tag = p.autoTag ? nextAutoTag() : fixedTag;
    TweenOptions t = Tw{.props = tweenTargets(p),
                        .time = time,
                        .delay = p.delay,
                        .easing = easeName(p.ease),
                        .iterations = endless ? -1 : passes}
                         .make();
    // Only with a callback is the stash entry cleared at the end; the tag is captured because an
    // automatic one cannot be worked out again later.
    if (p.onComplete) {
        std::weak_ptr<engine::DisplayObject> wo = obj;
        t.onComplete = [c, tag, cb = p.onComplete, wo] {
            if (!c.ok()) return;
            if (auto o = wo.lock()) Chain::finish(*c.self, tag, cb, o);
        };
    }
    stash(tag, book.eng.tweens.to(obj, t));
}

void Animpresets::tether(const TetherOptions& o) {
    Chain::Ctx c = Chain::ctx(*this);
    auto st = std::make_shared<Chain::Tether>();
    st->proxy = std::make_shared<engine::Group>();
    st->proxy->name = "objTethered";
    st->proxy->x = o.start;
    st->callBack = o.callBack;
    st->obj = o.obj;
    st->hadObj = o.obj != nullptr;
    st->destroy = o.destroy;
    st->onComplete = o.onComplete;
    st->done = o.done;
    // The listener comes first: its first call hands the start value and starts the
    // tween, so the value runs from start to done over `time` from that frame on.
    const double time = o.time;
    // The listener outlives this call, so it captures the copied time and not o, which is a
    // reference to the caller's record.
    st->listener = book.eng.events.addFrameListener([c, st, time](const engine::FrameEvent&) {
        if (!c.ok()) return;
        if (st->hadObj && gone(st->obj.lock())) {
            // The tethered object went away: the tether ends without touching it.
            c.self->book.eng.tweens.cancel(st->tween);
            Chain::tetherEnd(c, st);
            return;
        }
        st->last = st->proxy->x;
        st->handed = true;
        if (st->callBack) st->callBack(st->proxy->x);
        if (!st->tween) Chain::startTether(c, st, time);
    });
}

// An explicit tag wins over the object's name; with neither, the tag is the empty string.
void Animpresets::cancel(const TagRef& r) {
    const std::string tag = !r.tag.empty() ? r.tag : (r.obj ? r.obj->name : std::string());
    book.gal->cancelTransition(tag);
}

void Animpresets::pause(const TagRef& r) {
    const std::string tag = !r.tag.empty() ? r.tag : (r.obj ? r.obj->name : std::string());
    // Finds the handle stashed under the tag now, so in a chained preset this pauses the present
    // leg. A tag without an entry is passed over silently.
    auto it = book.gal->transitionStash.find(tag);
    if (it != book.gal->transitionStash.end()) book.eng.tweens.pause(it->second);
}

void Animpresets::resume(const TagRef& r) {
    const std::string tag = !r.tag.empty() ? r.tag : (r.obj ? r.obj->name : std::string());
    auto it = book.gal->transitionStash.find(tag);
    if (it != book.gal->transitionStash.end()) book.eng.tweens.resume(it->second);
}

}  // namespace book
