/*
 * Imitates an outline by stacking five offset copies of a text beneath the coloured one, all plain
 * children of a new group.
 */
#include "book/scripts/stroketext_copy_dash.h"

#include <cmath>

#include "engine/include/engine/engine.h"

namespace book::stroketext_copy_dash {

std::shared_ptr<engine::Group> create(engine::Engine& eng, const StrokeTextOptions& o) {
    auto g = engine::newGroup(nullptr);
    const float w = std::isfinite(o.strokeWidth) ? o.strokeWidth : 2;
    // With w = 2 the last copy lies at (6, 6), past the corner copy at (2, 2), like a shadow.
    const engine::Point offsets[] = {{-w, -w}, {w, -w}, {-w, w}, {w, w}, {w + 4, w + 4}};
    for (const auto& d : offsets) {
        if (auto t = eng.newText(g.get(), o.text, o.font, o.fontSize)) {
            t->fill.color = o.strokeColor;
            t->x = o.x + d.x;
            t->y = o.y + d.y;
        }
    }
    if (auto t = eng.newText(g.get(), o.text, o.font, o.fontSize)) {
        t->fill.color = o.color;
        t->x = o.x;
        t->y = o.y;
    }
    return g;
}

}  // namespace book::stroketext_copy_dash
