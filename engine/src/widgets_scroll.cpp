// The vertical scroll view: drag, momentum, resistance beyond the ends and spring back.
#include <algorithm>
#include <cmath>

#include "engine/include/engine/widgets.h"

namespace engine {

namespace {

constexpr float kResistance = 0.5f;  // share of a drag that moves content beyond an end
constexpr float kMinSpeed = 0.02f;   // units per ms below which a fling stops
// Share of the speed kept per ms beyond an end, on top of the normal deceleration.
constexpr float kOvershootDecay = 0.985f;
constexpr float kSpringDecay = 0.985f;  // share of the distance to the end kept per ms
constexpr double kRestedMs = 100;       // a finger still this long before lifting flings nothing

}  // namespace

// The parameter is moved from here, so the body must read options_. The background is inserted
// first, to lie behind the content.
ScrollView::ScrollView(ScrollViewOptions options) : Group(ObjectKind::Group), options_(std::move(options)) {
    x = options_.x;
    y = options_.y;
    anchorX = anchorY = 0;
    background_ = std::make_shared<RectObject>();
    background_->name = "background";
    background_->anchorX = background_->anchorY = 0;
    background_->width = options_.width;
    background_->height = options_.height;
    background_->fill.color = options_.backgroundColor;
    background_->visible = !options_.hideBackground;
    background_->hitTestable = true;
    insert(background_);
    content_ = std::make_shared<Group>();
    content_->name = "content";
    insert(content_);
    locked_ = options_.verticalScrollDisabled;
    setScrollHeight(options_.scrollHeight);
}

std::shared_ptr<ScrollView> ScrollView::create(Events& events, ScrollViewOptions options) {
    auto view = std::make_shared<ScrollView>(std::move(options));
    std::weak_ptr<ScrollView> weak = view;
    Events* ev = &events;
    // The listener needs its own id to remove itself, but the id exists only once addFrameListener
    // has returned. Both share this cell, which is filled in afterwards.
    auto id = std::make_shared<ListenerId>(0);
    *id = events.addFrameListener([weak, ev, id](const FrameEvent& f) {
        auto v = weak.lock();
        if (!v || v->removed()) {
            ev->removeFrameListener(*id);
            return;
        }
        v->step(f.dt);
    });
    view->addTouchListener([weak, ev](const TouchEvent& e) {
        auto v = weak.lock();
        return v ? v->onTouch(e, *ev) : false;
    });
    return view;
}

// A zero, negative or non-finite height falls back to the view's own, which leaves nothing to
// scroll.
void ScrollView::setScrollHeight(float h) { scrollHeight_ = std::isfinite(h) && h > 0 ? h : options_.height; }

// Content rests between this value and 0. A view 400 high with 1000 of content gives -600; with
// 300 of content it gives 0. It never exceeds 0, as the clamps in step need.
float ScrollView::minContentY() const { return std::min(0.0f, options_.height - scrollHeight_); }

// Takes the content's y, so negative values show what lies further down, and doesn't clamp it to
// the ends. During a drag the start is rebased on the last finger position, so the next move
// carries on from here.
void ScrollView::scrollToPosition(float yPos) {
    if (!std::isfinite(yPos)) return;
    content_->y = yPos;
    if (motion_ != Motion::Dragging) motion_ = Motion::None;
    else dragStartContentY_ = yPos, dragStartY_ = lastMoveY_;
    velocity_ = 0;
}

// Locking stops a drag or fling where it is. Unlocking doesn't resume it: the next touch has to
// begin a new drag.
void ScrollView::setVerticalLock(bool locked) {
    locked_ = locked;
    if (locked) {
        motion_ = Motion::None;
        velocity_ = 0;
    }
}

bool ScrollView::onTouch(const TouchEvent& e, Events& events) {
    const float top = 0, bottom = minContentY();
    switch (e.phase) {
        case TouchPhase::Began:
            touchId_ = e.id;
            events.setFocus(shared_from_this(), e.id);
            dragStartY_ = lastMoveY_ = e.y;
            dragStartContentY_ = content_->y;
            lastMoveTime_ = clock_;
            velocity_ = 0;
            motion_ = locked_ ? Motion::None : Motion::Dragging;  // a touch stops a fling
            break;
        case TouchPhase::Moved:
            if (e.id != touchId_) break;
            if (motion_ == Motion::Dragging) {
                // Measured from the drag's start rather than the last move, so resistance isn't
                // applied twice to the same distance. With an end at -600, a raw target of -700
                // becomes -650.
                float target = dragStartContentY_ + (e.y - dragStartY_);
                if (target > top) target = top + (target - top) * kResistance;
                if (target < bottom) target = bottom + (target - bottom) * kResistance;
                content_->y = target;
                const double dt = clock_ - lastMoveTime_;
                // clock_ advances only in step, so two moves within one frame are 0 ms apart; the
                // old speed then stands in, avoiding a division by zero.
                const float inst = dt > 0 ? float((e.y - lastMoveY_) / dt) : velocity_;
                // Smooths out jitter: from rest, two moves at 1 unit per ms give 0.6, then 0.84.
                velocity_ = 0.6f * inst + 0.4f * velocity_;
            }
            lastMoveY_ = e.y;
            lastMoveTime_ = clock_;
            break;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            if (e.id != touchId_) break;
            touchId_ = -1;
            events.setFocus(nullptr, e.id);
            if (motion_ == Motion::Dragging) {
                // Speed changes only on moves, so a finger held still would otherwise fling with
                // its old speed.
                if (clock_ - lastMoveTime_ > kRestedMs) velocity_ = 0;
                // Beyond an end, springing back takes precedence over any fling.
                if (content_->y > top || content_->y < bottom) motion_ = Motion::SpringBack;
                else if (std::fabs(velocity_) > kMinSpeed) motion_ = Motion::Momentum;
                else motion_ = Motion::None;
            }
            break;
    }
    if (options_.listener) {
        auto l = options_.listener;
        l(e);
    }
    return true;
}

void ScrollView::step(double dtMs) {
    if (!std::isfinite(dtMs) || dtMs <= 0) return;
    // Runs even when nothing moves, since onTouch times its moves by this clock. It takes the full
    // step, while the motion below is capped at one second.
    clock_ += dtMs;
    const float top = 0, bottom = minContentY();
    const float dt = float(std::min(dtMs, 1000.0));
    float& cy = content_->y;
    switch (motion_) {
        case Motion::None:
        case Motion::Dragging: return;
        case Motion::Momentum: {
            cy += velocity_ * dt;
            // Raising to the power of dt makes the slowdown depend on elapsed time, not on the
            // frame rate.
            velocity_ *= std::pow(options_.deceleration, dt);
            const bool beyond = cy > top || cy < bottom;
            if (beyond) {
                velocity_ *= std::pow(kOvershootDecay, dt);
                const float limit = std::clamp(cy, bottom, top);
                // A fling may overshoot by a quarter of the view's height, 100 for a height of
                // 400. Zeroing the speed there starts the spring back in this same step.
                if (std::fabs(cy - limit) > options_.height * 0.25f) {
                    cy = limit + std::copysign(options_.height * 0.25f, cy - limit);
                    velocity_ = 0;
                }
            }
            if (std::fabs(velocity_) < kMinSpeed) {
                velocity_ = 0;
                motion_ = beyond ? Motion::SpringBack : Motion::None;
            }
            return;
        }
        case Motion::SpringBack: {
            const float limit = std::clamp(cy, bottom, top);
            // From 100 beyond the end, a 16 ms step leaves about 78.5. The distance only shrinks
            // by a share each time, so the last half unit is snapped.
            cy = limit + (cy - limit) * std::pow(kSpringDecay, dt);
            if (std::fabs(cy - limit) < 0.5f) {
                cy = limit;
                motion_ = Motion::None;
            }
            return;
        }
    }
}

}  // namespace engine
