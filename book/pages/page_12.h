#pragma once
// Story page 12: rudo by a tree and a branch while leaves fall; tilting the device turns
// rudo's picture upright or leans it over. One part; the tap on the sky turns the page.
//
// One scene list, "part1", built in create with the leaf shower. Three tilt layers, each
// with its own factor: the sky and the leaves stay still (0), the tree layer moves (0.3).
//
// The tilt watch of part 1 compares each reading of the factory's `accelData` with the
// one before: a rise of 0.005 or more turns rudo upright (0 degrees), a fall of more
// than 0.005 leans him over (15 degrees), each over 500 ms "outBack" about his feet;
// anything smaller leaves him as he is. The first reading, when none had come before
// the part, only becomes the reference.
#include <memory>
#include <optional>

#include "book/framework/plist.h"
#include "book/pages/page_template.h"
#include "engine/include/engine/events.h"

namespace book {

class Book;
class Particles2;

class Page12 : public PageTemplate {
public:
    explicit Page12(Book& b) : PageTemplate(b) {}

    void create(const PageParams& params) override;
    void dispose() override;

    void part1();
    // One reading of the tilt watch.
    void onTilt();

    SceneList part1List() const;

    // Tilt watch
    engine::ListenerId tiltListener = 0;
    std::optional<double> reference{};  // accelData at the previous reading

    static constexpr double kThreshold = 0.005;
    static constexpr double kTurn = 500;  // ms
    static constexpr float kUpright = 0;  // degrees
    static constexpr float kLeaning = 15;
};

}  // namespace book
