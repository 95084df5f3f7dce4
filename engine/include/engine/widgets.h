#pragma once
// Controls: a vertical scroll view and a push button.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/include/engine/display.h"
#include "engine/include/engine/events.h"
#include "engine/include/engine/types.h"

namespace engine {

class Engine;

// ---- Scroll view ------------------------------------------------------------------

struct ScrollViewOptions {
    float x = 0, y = 0;  // top-left corner of the view
    float width = 2048, height = 1536;
    float scrollHeight = 0;      // height of the scrolled content; 0: the view's height
    bool hideBackground = true;  // the background still takes touches when hidden
    Color backgroundColor{1, 1, 1, 1};
    bool verticalScrollDisabled = false;
    float deceleration = 0.998f;  // momentum kept per millisecond after a fling
    // Called for every touch event the view itself gets (a touch that began on the view or
    // on content that does not listen); its result does not change the scrolling.
    std::function<bool(const TouchEvent&)> listener{};
};

// A vertical scrolling container. Its children are the (hidden) background and the
// content group; put what scrolls into content(). Horizontal scrolling is locked: the
// content only moves up and down. A touch that begins on content with a touch listener
// goes to that content (it lies above the background); one that begins anywhere else on
// the view drags the content, with resistance beyond the ends, momentum after a fling,
// and a spring back inside the ends [height - scrollHeight, 0].
class ScrollView : public Group {
public:
    // Installs the view's per-frame motion and touch handling on `events` (which must
    // outlive the view; the engine's does).
    static std::shared_ptr<ScrollView> create(Events& events, ScrollViewOptions options = {});

    const std::shared_ptr<Group>& content() const { return content_; }
    void insertContent(const ObjectPtr& child) { content_->insert(child); }

    void setScrollHeight(float h);
    float scrollHeight() const { return scrollHeight_; }
    // Places the content at y at once (no clamping, no motion afterwards).
    void scrollToPosition(float y);
    float contentY() const { return content_->y; }
    // While locked, drags and flings do not move the content; touches still reach the listener.
    void setVerticalLock(bool locked);
    bool verticalLocked() const { return locked_; }
    void setListener(std::function<bool(const TouchEvent&)> l) { options_.listener = std::move(l); }
    bool isMoving() const { return motion_ != Motion::None; }
    const ScrollViewOptions& options() const { return options_; }

    // The lowest content y the view scrolls to.
    float minContentY() const;

    // Motion by dt ms; the per-frame listener calls it.
    void step(double dtMs);

    ScrollView(ScrollViewOptions options);  // use create()

private:
    enum class Motion { None, Dragging, Momentum, SpringBack };
    bool onTouch(const TouchEvent& e, Events& events);
    ScrollViewOptions options_;
    std::shared_ptr<RectObject> background_;
    std::shared_ptr<Group> content_;
    float scrollHeight_ = 0;
    bool locked_ = false;
    Motion motion_ = Motion::None;
    int touchId_ = -1;
    float dragStartY_ = 0, dragStartContentY_ = 0;
    float velocity_ = 0;  // units per ms
    float lastMoveY_ = 0;
    double lastMoveTime_ = 0;
    double clock_ = 0;  // ms of frames seen
};

// ---- Push button --------------------------------------------------------------------

struct PushButtonOptions {
    std::string defaultFile{};               // asset path of the image shown at rest
    std::string overFile{};                  // asset path of the image shown while pressed (empty: the default one)
    std::optional<float> width{}, height{};  // image size (default: natural)
    ObjectPtr defaultView{}, overView{};     // ready-made views instead of files
    std::string label{};                     // optional text on top
    std::string labelFont{};                 // asset path of the font
    float labelSize = 24;
    Color labelColor{0, 0, 0, 1}, labelOverColor{0, 0, 0, 1};
    std::function<void(const TouchEvent&)> onPress{};    // the touch began on the button
    std::function<void(const TouchEvent&)> onRelease{};  // it ended on the button
    bool enabled = true;
};

// A button of two views, shown at rest and while pressed. Pressing takes the touch focus;
// moving off the button shows the rest view again, and ending off it releases nothing.
// A disabled button takes no touches (they pass to what lies below).
class PushButton : public Group {
public:
    static std::shared_ptr<PushButton> create(Engine& engine, PushButtonOptions options);

    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    bool pressed() const { return pressed_; }
    const ObjectPtr& defaultView() const { return default_; }
    const ObjectPtr& overView() const { return over_; }
    const std::shared_ptr<TextObject>& label() const { return label_; }

    PushButton() = default;  // use create()

private:
    bool onTouch(const TouchEvent& e, Events& events);
    void show(bool over);
    PushButtonOptions options_;
    ObjectPtr default_{}, over_{};
    std::shared_ptr<TextObject> label_;
    bool enabled_ = true;
    bool pressed_ = false;
    bool inside_ = false;
    int touchId_ = -1;
};

}  // namespace engine
