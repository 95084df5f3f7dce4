/*
 * Draws a string several times into one group, the offset copies first and the text itself last so
 * that it lies on top.
 */
#include "book/framework/stroketext.h"

#include <cmath>

#include "engine/include/engine/engine.h"

namespace book::stroketext {

std::vector<engine::Point> copyOffsets(const StrokeTextOptions& o) {
    // A NaN or infinite width falls back to 2, which with a stroke puts the corner copies 2 units
    // out and the extra one at (6, 6).
    const float w = std::isfinite(o.strokeWidth) ? o.strokeWidth : 2;
    if (o.stroke) return {{-w, -w}, {w, -w}, {-w, w}, {w, w}, {w + 4, w + 4}};
    if (o.shadow) return {{w + 4, w + 4}};
    return {};
}

std::shared_ptr<engine::Group> create(engine::Engine& eng, const StrokeTextOptions& o) {
    auto g = engine::newGroup(nullptr);
    const engine::Color under = o.stroke ? *o.stroke : o.shadow.value_or(engine::Color{0, 0, 0, 1});
    for (const auto& d : copyOffsets(o)) {
        auto t = eng.newText(g.get(), o.text, o.font, o.fontSize);
        if (!t) continue;
        t->fill.color = under;
        t->x = o.x + d.x;
        t->y = o.y + d.y;
    }
    if (auto t = eng.newText(g.get(), o.text, o.font, o.fontSize)) {
        t->fill.color = o.color;
        t->x = o.x;
        t->y = o.y;
    }
    return g;
}

}  // namespace book::stroketext
