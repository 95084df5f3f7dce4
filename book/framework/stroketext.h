#pragma once
// Outlined and shadowed text: copies of the text in the outline or shadow colour under
// the text itself.
//
//     auto g = book::stroketext::create(eng, {.text = "Rumble!", .font = "fonts/plathorn-extbla",
//                                             .fontSize = 60, .stroke = engine::Color{0, 0, 0, 1}});
//
// With a stroke: five copies offset by (-w, -w), (w, -w), (-w, w), (w, w) and
// (w + 4, w + 4), w = strokeWidth, so the outline also throws a shadow down and to the
// right. Without a stroke but with a shadow: one copy at (w + 4, w + 4).
#include <memory>
#include <optional>
#include <string>

#include "engine/include/engine/display.h"
#include "engine/include/engine/types.h"

namespace engine {
class Engine;
}

namespace book::stroketext {

struct StrokeTextOptions {
    std::string text{};
    float x = 0, y = 0;               // where the text itself goes, in the group
    std::string font = "systemFont";  // font path below the asset root, or a system font name
    float fontSize = 60;
    engine::Color color{1, 1, 1, 1};  // the text on top
    float strokeWidth = 2;
    std::optional<engine::Color> stroke{};  // outline colour
    std::optional<engine::Color> shadow{};  // shadow colour, used only without stroke
};

// The group: the copies first, then the text in `color` on top at (x, y). With neither
// stroke nor shadow it holds the text alone.
std::shared_ptr<engine::Group> create(engine::Engine& eng, const StrokeTextOptions& opts);

// The offsets of the copies for these options, in drawing order.
std::vector<engine::Point> copyOffsets(const StrokeTextOptions& opts);

}  // namespace book::stroketext
