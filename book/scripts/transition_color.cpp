/*
 * Fades an object from one colour to another and computes lighter or darker shades. fromtocolor
 * picks a painter to suit the object, then runs a 0 to 1 value tween that feeds it blended
 * colours. The painters hold their targets weakly, so a running tween neither keeps an object
 * alive nor paints one that has gone. latest_ remembers just the newest tween for cancel.
 */
#include "book/scripts/transition_color.h"

#include <algorithm>
#include <memory>

#include "book/book.h"
#include "book/framework/rigtrigger.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

float component(const ColorList& c, size_t i, float dflt) { return i < c.size() ? c[i] : dflt; }

bool isGroup(const engine::DisplayObject& o) {
    return o.kind == engine::ObjectKind::Group || o.kind == engine::ObjectKind::Container;
}

// A group has no colour of its own: it is painted through what it holds, a skeletal
// holder through its driver's tint, anything else as its fill (a text as its text colour).
void paintAll(engine::DisplayObject& o, const engine::Color& c) {
    if (o.removed()) return;
    if (isGroup(o)) {
        // Looked for before the children: where there is a rig it takes the tint and the walk
        // stops there.
        if (auto rig = rigOf(o)) {
            rig->setTint(c);
            return;
        }
        for (const auto& child : static_cast<engine::Group&>(o).children())
            if (child) paintAll(*child, c);
        return;
    }
    o.fill.color = c;
}

}  // namespace

TransitionColor::TransitionColor(Book& b) : book(b) {}

engine::TweenHandle TransitionColor::fromtocolor(const ColorTweenParams& p) {
    if (!p.obj) {
        book.eng.diag.line("transition_color: fromtocolor without an object");
        return {};
    }
    // Components a short list leaves out take those of the default colour.
    const engine::Color from{component(p.colorFrom, 0, 1), component(p.colorFrom, 1, 1), component(p.colorFrom, 2, 1),
                             component(p.colorFrom, 3, 1)};
    // A short colorTo is filled from opaque black, a short colorFrom from opaque white: {0.5}
    // means (0.5, 0, 0, 1) as the end but (0.5, 1, 1, 1) as the start.
    const engine::Color to{component(p.colorTo, 0, 0), component(p.colorTo, 1, 0), component(p.colorTo, 2, 0),
                           component(p.colorTo, 3, 1)};
    // Going from 1 to 0, t = 0.25 gives 1 + 0.25 * (0 - 1) = 0.75. t is not clamped here.
    auto lerp = [from, to](float t) {
        return engine::Color{from.r + t * (to.r - from.r), from.g + t * (to.g - from.g), from.b + t * (to.b - from.b),
                             from.a + t * (to.a - from.a)};
    };

    // The painter is chosen once, now.
    std::function<void(float)> paint;
    if (p.obj->kind == engine::ObjectKind::Text) {
        std::weak_ptr<engine::DisplayObject> w = p.obj;
        paint = [w, lerp](float t) {
            auto o = w.lock();
            if (!o || o->removed()) return;  // a removed text offers no colour any more
            o->fill.color = lerp(t);
        };
    } else if (auto rig = rigOf(p.obj)) {
        std::weak_ptr<Rig> w = rig;
        paint = [w, lerp](float t) {
            if (auto r = w.lock()) r->setTint(lerp(t));
        };
    } else if (isGroup(*p.obj)) {
        std::weak_ptr<engine::DisplayObject> w = p.obj;
        // Walks the group anew at each step, so a child added during the fade is painted from then
        // on.
        paint = [w, lerp](float t) {
            if (auto o = w.lock()) paintAll(*o, lerp(t));
        };
    } else {
        std::weak_ptr<engine::DisplayObject> w = p.obj;
        paint = [w, lerp](float t) {
            auto o = w.lock();
            if (!o || o->removed()) return;
            o->fill.color = lerp(t);
        };
    }
    // Replaces the remembered handle without stopping the earlier tween, which runs on out of
    // cancel's reach.
    latest_ = book.eng.tweens.value({.from = 0,
                                     .to = 1,
                                     .setter = std::move(paint),
                                     .time = p.time,
                                     .delay = p.delay,
                                     .easing = p.ease.empty() ? std::string("linear") : p.ease,
                                     .onComplete = p.onComplete});
    return latest_;
}

void TransitionColor::cancel() {
    if (latest_) book.eng.tweens.cancel(latest_);
    latest_ = {};
}

// With div = 2, a component of 0.4 becomes 0.4 + 0.6 / 2 = 0.7 in light mode and 0.2 in dark. The
// limits matter when div is below 1. A fourth entry is shaded like the rest, and an unknown mode
// logs once per component and returns an empty list.
ColorList TransitionColor::shadeClr(const ColorList& rgb, const std::string& mode, float div) {
    ColorList out;
    for (float c : rgb) {
        if (mode == "light") {
            out.push_back(std::min(1.f, c + (1 - c) / div));
        } else if (mode == "dark") {
            out.push_back(std::max(0.f, c - c / div));
        } else {
            book.eng.diag.line("WARNING, Not light or Dark!");
        }
    }
    return out;
}

}  // namespace book
