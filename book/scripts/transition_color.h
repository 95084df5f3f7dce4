#pragma once
// Colour tweens: an object's colour from one colour to another over time. A text object
// gets its text colour, a skeletal holder the tint of its whole skeleton, any other group
// (which has no colour of its own) everything it holds, painted the same way, and
// anything else its fill colour (the tint of an image). Colour tweens are not stashed in
// gal: they run to their end across a page change unless `cancel` stops the latest one.
//
//     book.transition_color->fromtocolor({.obj = key, .colorFrom = {0.5f, 0.5f, 0.5f},
//                                         .colorTo = {1, 1, 1}, .time = 200});
//     book.transition_color->cancel();           // the latest only
//     auto pale = book.transition_color->shadeClr({0.2f, 0.4f, 0.6f}, "light", 2);
#include <functional>
#include <string>
#include <vector>

#include "engine/include/engine/display.h"
#include "engine/include/engine/tweens.h"

namespace book {

class Book;

// A colour list {r, g, b} or {r, g, b, a}, components 0 to 1.
using ColorList = std::vector<float>;

struct ColorTweenParams {
    engine::ObjectPtr obj{};       // required
    ColorList colorFrom{1, 1, 1};  // a fourth component is the start alpha (else 1)
    ColorList colorTo{0, 0, 0};    // a fourth component is the end alpha (else 1)
    double time = 1000;            // ms
    double delay = 0;              // ms
    std::string ease = "linear";   // an unknown name counts as linear
    std::function<void()> onComplete{};
};

class TransitionColor {
public:
    explicit TransitionColor(Book& book);
    TransitionColor(const TransitionColor&) = delete;
    TransitionColor& operator=(const TransitionColor&) = delete;

    // Starts a colour tween; its handle becomes the latest. A null handle without an object.
    engine::TweenHandle fromtocolor(const ColorTweenParams& p);
    // Cancels the latest colour tween, when there is one, and forgets it.
    void cancel();
    engine::TweenHandle latest() const { return latest_; }

    // "light" (default) moves each component c to c + (1 - c) / div, at most 1; "dark"
    // to c - c / div, at least 0. Any other mode writes one diagnostic line per component
    // and gives an empty list.
    ColorList shadeClr(const ColorList& rgb, const std::string& mode = "light", float div = 2);

    Book& book;

private:
    engine::TweenHandle latest_{};
};

}  // namespace book
