// The push button: a rest view and a pressed view, press and release callbacks.
#include "engine/include/engine/engine.h"
#include "engine/include/engine/widgets.h"

namespace engine {

std::shared_ptr<PushButton> PushButton::create(Engine& engine, PushButtonOptions options) {
    auto b = std::make_shared<PushButton>();
    b->enabled_ = options.enabled;
    auto view = [&](const ObjectPtr& given, const std::string& file) -> ObjectPtr {
        if (given) return given;
        if (file.empty()) return nullptr;
        return engine.newImage(nullptr, file, options.width, options.height);
    };
    // The pressed view goes in after the rest view and starts hidden. Either may be null, when
    // neither an object nor a file name was given.
    b->default_ = view(options.defaultView, options.defaultFile);
    b->over_ = view(options.overView, options.overFile);
    if (b->default_) b->insert(b->default_);
    if (b->over_) {
        b->insert(b->over_);
        b->over_->visible = false;
    }
    if (!options.label.empty()) {
        b->label_ = engine.newText(b.get(), options.label, options.labelFont, options.labelSize);
        b->label_->fill.color = options.labelColor;
    }
    // Moved last, because the views and the label above still read from it.
    b->options_ = std::move(options);
    // The button holds this listener, so a shared pointer captured here would keep the button
    // alive for good.
    std::weak_ptr<PushButton> weak = b;
    Events* ev = &engine.events;
    b->addTouchListener([weak, ev](const TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onTouch(e, *ev) : false;
    });
    return b;
}

// Without a pressed view the rest view stays visible, and only the label colour tells the states
// apart.
void PushButton::show(bool over) {
    if (over_) {
        over_->visible = over;
        if (default_) default_->visible = !over;
    }
    if (label_) label_->fill.color = over ? options_.labelOverColor : options_.labelColor;
}

// Disabling in mid-press also forgets the touch id, so the lift that follows no longer matches and
// onRelease isn't called.
void PushButton::setEnabled(bool on) {
    enabled_ = on;
    if (!on) {
        pressed_ = inside_ = false;
        touchId_ = -1;
        show(false);
    }
}

bool PushButton::onTouch(const TouchEvent& e, Events& events) {
    switch (e.phase) {
        case TouchPhase::Began: {
            if (!enabled_) return false;
            touchId_ = e.id;
            pressed_ = inside_ = true;
            events.setFocus(shared_from_this(), e.id);
            show(true);
            if (auto fn = options_.onPress) fn(e);
            return true;
        }
        case TouchPhase::Moved:
            if (e.id != touchId_) return false;
            // Sliding off shows the rest view but keeps the press; sliding back on shows the
            // pressed view again.
            inside_ = hitTest(e.x, e.y);
            show(inside_);
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (e.id != touchId_) return false;
            // Decided from the lift point before the state is cleared. A cancelled touch, or one
            // lifted outside, gives no release.
            const bool release = e.phase == TouchPhase::Ended && enabled_ && hitTest(e.x, e.y);
            touchId_ = -1;
            pressed_ = inside_ = false;
            events.setFocus(nullptr, e.id);
            show(false);
            // The callback runs last, so it finds the button already at rest and may disable it.
            if (release)
                if (auto fn = options_.onRelease) fn(e);
            return true;
        }
    }
    return false;
}

}  // namespace engine
