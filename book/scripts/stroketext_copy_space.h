#pragma once
// "stroketext copy": outlined text drawn into a snapshot, an older form that nothing
// loads: the text in color over copies in strokeColor at every whole-unit offset (i, j)
// with i and j from -w to w, except (0, 0), w = strokeWidth; the snapshot is the text's
// size plus 2w in each direction, placed at (x, y), and comes back inside a new group. On
// Android the snapshot's picture is also saved as "stroked" + a running number + ".png"
// in the temporary folder (the first number whose file is not there yet, from 1).
//
//     auto g = book::stroketext_copy_space::create(eng, {.text = "Hello", .strokeWidth = 2});
//     auto s = book::stroketext_copy_space::snapshotOf(*g);
//     s->update(eng, "Bye");   // new text on the text and every copy, redrawn
//     s->remove();             // the copies go, the text stays
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/include/engine/display.h"
#include "engine/include/engine/types.h"

namespace engine {
class Engine;
}

namespace book::stroketext_copy_space {

// The largest outline drawn; wider ones are drawn at this width (the copies grow with
// its square).
constexpr int kMaxStrokeWidth = 16;

struct StrokeTextOptions {
    std::string text{};
    float x = 0, y = 0;
    std::string font = "systemFont";
    float fontSize = 60;
    engine::Color color{1, 1, 1, 1};
    float strokeWidth = 1;
    engine::Color strokeColor{0, 0, 0, 1};
};

class StrokedSnapshot : public engine::Snapshot {
public:
    const bool snapshot = true;  // marks a flattened object
    int strokeWidth = 1;         // the whole-unit outline width in use
    std::string savedAs{};       // the picture's file in the temporary folder, when saved

    // Sets the text on the text and on every copy, resizes and redraws.
    void update(engine::Engine& eng, std::string_view text);
    // Removes the copies; the text stays. Redraws.
    void remove();

    size_t copyCount() const;
    std::shared_ptr<engine::TextObject> top() const { return top_.lock(); }

private:
    friend std::shared_ptr<engine::Group> create(engine::Engine&, const StrokeTextOptions&);
    void resize();
    std::vector<std::weak_ptr<engine::TextObject>> copies_{};
    std::weak_ptr<engine::TextObject> top_{};
};

std::shared_ptr<engine::Group> create(engine::Engine& eng, const StrokeTextOptions& opts);

// The file name the snapshot was saved under ("stroked3.png"), empty when it was not.
std::string savedAs(const engine::Group& g);

// The snapshot inside a group that create returned; null for any other group.
std::shared_ptr<StrokedSnapshot> snapshotOf(const engine::Group& g);

}  // namespace book::stroketext_copy_space
