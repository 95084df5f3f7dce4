#pragma once
// Tagged tweens: the one way the book's own code starts a tween of a display object.
// Every tween a preset starts is kept in the transitionStash of gal under a tag (the
// object's name unless given), so a page can cancel it by tag and the page change
// cancels them all. Tethers feed a tweened value to a per-frame callback and are not
// stashed.
//
//     book.animpresets->create({.obj = sky, .preset = "jiggle", .time = 50});
//     book.animpresets->create({.obj = sun, .time = 1000, .scale = 1.2f,
//                               .ease = "inOutQuad", .loop = true, .reflect = true});
//     book.animpresets->cancel({.obj = sun});
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/include/engine/display.h"
#include "engine/include/engine/events.h"
#include "engine/include/engine/scope.h"
#include "engine/include/engine/tweens.h"

namespace book {

class Book;

struct TweenParams {
    engine::ObjectPtr obj{};           // required
    std::string preset = "linear";     // "linear", "jiggle", "spin", "wobbleStop", "popUp",
                                       // "popDown", "popTap", "bounce", "parallax"
    std::optional<std::string> tag{};  // default: the object's name
    bool autoTag = false;              // every tween started gets a fresh "auto" + n
    std::optional<double> time{};      // ms; 1000 (wobbleStop: 10 ms per degree)
    double delay = 0;                  // ms before each forward tween (and the pop presets)
    std::optional<float> x{}, y{}, alpha{}, rotation{};
    std::optional<float> scale{};             // both scales
    std::optional<float> xScale{}, yScale{};  // each wins over scale
    std::string ease{};                       // easing curve name; unknown or empty: linear
    std::variant<bool, int> loop = false;     // true: endless; n: n passes
    bool reflect = false;                     // each pass goes there and back to the start values
    std::function<void(const engine::ObjectPtr&)> onComplete{};
    float amp = 5;                          // jiggle: largest offset in x and in y
    int direction = 1;                      // spin: sense of turning; parallax: 1 right, -1 left
    float degrees = 0.5f;                   // wobbleStop: damping per swing
    int freq = 5;                           // wobbleStop: number of swings
    std::string pivot{};                    // pop presets: "top" hangs from its top edge
    float objHeight = 100;                  // bounce: height unit of the jump
    std::vector<engine::ObjectPtr> objs{};  // parallax: the drifting objects
    double speed = 1000;                    // parallax: ms per unit of the row's parallax factor
    std::optional<float> displace{};        // parallax: distance added to x; default 2 x screenWidth
};

struct TetherOptions {
    float start = 0;
    float done = 1;
    double time = 1000;
    std::function<void(float)> callBack{};  // the current value, every frame
    engine::ObjectPtr obj{};                // removed at the end when destroy is set
    bool destroy = false;
    std::function<void()> onComplete{};
};

// A tag, or an object whose name is the tag.
struct TagRef {
    std::string tag{};
    engine::ObjectPtr obj{};
};

class Animpresets {
public:
    explicit Animpresets(Book& book);
    ~Animpresets();
    Animpresets(const Animpresets&) = delete;
    Animpresets& operator=(const Animpresets&) = delete;

    void create(const TweenParams& p);  // `new`
    void tether(const TetherOptions& o);
    void cancel(const TagRef& r);
    void pause(const TagRef& r);
    void resume(const TagRef& r);

    int autoCount() const { return autoCounter_; }

    Book& book;

private:
    struct Chain;  // the chained presets (legs that start the next leg on completion)
    std::string tagFor(const TweenParams& p) const;
    std::string nextAutoTag() { return "auto" + std::to_string(autoCounter_++); }
    void stash(const std::string& tag, engine::TweenHandle h);

    int autoCounter_ = 0;
    int parallaxCounter_ = 0;
    engine::Scope scope_;  // what the module starts ends with it
};

// The tween properties a record names (x, y, alpha, rotation, the scales).
std::vector<engine::TweenProp> tweenTargets(const TweenParams& p);

}  // namespace book
