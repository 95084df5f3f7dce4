#pragma once
// "stroketext - Copy": outlined text, an older form that nothing loads: always five
// copies of the text in strokeColor, offset by (-w, -w), (w, -w), (-w, w), (w, w) and
// (w + 4, w + 4) with w = strokeWidth, and the text in color on top at (x, y).
#include <memory>
#include <string>

#include "engine/include/engine/display.h"
#include "engine/include/engine/types.h"

namespace engine {
class Engine;
}

namespace book::stroketext_copy_dash {

struct StrokeTextOptions {
    std::string text{};
    float x = 0, y = 0;
    std::string font = "systemFont";
    float fontSize = 60;
    engine::Color color{1, 1, 1, 1};
    float strokeWidth = 2;
    engine::Color strokeColor{0, 0, 0, 1};
};

std::shared_ptr<engine::Group> create(engine::Engine& eng, const StrokeTextOptions& opts);

}  // namespace book::stroketext_copy_dash
