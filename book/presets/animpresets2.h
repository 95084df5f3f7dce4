#pragma once
// Composite loops on top of the tagged tweens of animpresets and the named timers of
// gal: a two-image toggle, a random two-state flicker, a bob, a screen-wide drift, a
// cross-fading clip of images and a squash-and-hop bounce. Everything lives in the
// stashes of gal and ends at the page change.
//
//     book.animpresets2->toggle({.obj1 = armA, .obj2 = armB, .delay = 1000});
//     book.animpresets2->toggle({.cancel = true});
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/include/engine/display.h"
#include "engine/include/engine/scope.h"

namespace book {

class Book;

struct ToggleOptions {
    engine::ObjectPtr obj1{}, obj2{};
    double delay = 1000;
    bool cancel = false;
};

struct Tog2StatesOptions {
    engine::ObjectPtr obj1{}, obj2{};
    int freq = 4;
    bool cancel = false;
};

struct BobbleOptions {
    engine::ObjectPtr obj{};
    std::optional<float> yTo{}, xTo{};  // the offset (one of them required)
    std::pair<int, int> random{-1, 1};  // {lo, hi}
    double time = 1000;
};

struct DriftOptions {
    std::vector<engine::ObjectPtr> obj{};  // objects built by the factory
    double speed = 1000;
    int direction = 1;
};

struct ClipOptions {
    std::vector<std::vector<engine::ObjectPtr>> seq{};  // each entry: one or more objects
    double tFade = 500;
    bool loop = false;
    double dur = 1000;
    double holdFirst = 0;
    std::string tag = "Mclip";
};

struct HopOptions {
    engine::ObjectPtr obj{};
    float xScale = 1.1f, yScale = 0.95f;
    std::optional<float> yFrom{};  // default: start y - 100
    std::optional<float> yDist{};
    std::optional<double> time{};  // default 1000: 500 ms per leg
};

class Animpresets2 {
public:
    explicit Animpresets2(Book& book);
    ~Animpresets2();
    Animpresets2(const Animpresets2&) = delete;
    Animpresets2& operator=(const Animpresets2&) = delete;

    void toggle(const ToggleOptions& o);
    void tog2States(const Tog2StatesOptions& o);
    void bobble(const BobbleOptions& o);
    void parallax(const DriftOptions& o);
    void clip(const ClipOptions& o);
    void bounce(const HopOptions& o);

    int clipCounter() const { return clipCounter_; }

    Book& book;

private:
    struct Impl;
    int clipCounter_ = 0;
    engine::Scope scope_;  // what the module starts ends with it
};

}  // namespace book
