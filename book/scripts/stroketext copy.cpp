/*
 * Draws outlined text into a snapshot: copies in the outline colour at whole-unit offsets, then
 * the text itself over them. create returns the snapshot inside a new group, and snapshotOf finds
 * it there again for update and remove. Each change ends in invalidate, so that the flattened
 * picture is drawn again.
 */
#include "book/scripts/stroketext copy.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace book::stroketext_copy {

std::shared_ptr<engine::Group> create(engine::Engine& eng, const StrokeTextOptions& o) {
    auto g = engine::newGroup(nullptr);
    auto s = std::make_shared<StrokedSnapshot>();
    s->name = "stroked";
    const float sw = std::isfinite(o.strokeWidth) ? o.strokeWidth : 1;
    // Fractions are dropped and negatives become 0, which makes no copies; a final w of 2 makes 5
    // * 5 - 1 = 24.
    int w = int(std::floor(std::max(0.0f, sw)));
    if (w > kMaxStrokeWidth) {
        eng.diag.line("stroketext copy: outline width " + std::to_string(w) + " drawn as " +
                      std::to_string(kMaxStrokeWidth));
        w = kMaxStrokeWidth;
    }
    s->strokeWidth = w;
    for (int i = -w; i <= w; ++i) {
        for (int j = -w; j <= w; ++j) {
            if (i == 0 && j == 0) continue;
            if (auto t = eng.newText(s->content.get(), o.text, o.font, o.fontSize)) {
                t->fill.color = o.strokeColor;
                t->x = float(i);
                t->y = float(j);
                s->copies_.push_back(t);
            }
        }
    }
    if (auto t = eng.newText(s->content.get(), o.text, o.font, o.fontSize)) {
        t->fill.color = o.color;
        s->top_ = t;
    }
    s->resize();
    s->x = o.x;
    s->y = o.y;
    s->invalidate();
    g->insert(s);
    return g;
}

std::shared_ptr<StrokedSnapshot> snapshotOf(const engine::Group& g) {
    for (const auto& c : g.children())
        if (auto s = std::dynamic_pointer_cast<StrokedSnapshot>(c)) return s;
    return nullptr;
}

void StrokedSnapshot::resize() {
    auto t = top_.lock();
    // The margin is on both sides: text 100 wide with strokeWidth 2 gives 104.
    width = (t ? t->width : 0) + 2.0f * float(strokeWidth);
    height = (t ? t->height : 0) + 2.0f * float(strokeWidth);
}

void StrokedSnapshot::update(engine::Engine& eng, std::string_view text) {
    auto set = [&](const std::shared_ptr<engine::TextObject>& t) {
        if (!t) return;
        t->text = std::string(text);
        eng.remeasure(*t);
    };
    for (auto& c : copies_) set(c.lock());
    set(top_.lock());
    // Takes its size from the top text, so it has to follow the remeasuring.
    resize();
    invalidate();
}

void StrokedSnapshot::remove() {
    for (auto& c : copies_)
        if (auto t = c.lock()) t->removeSelf();
    // strokeWidth is kept, so the margin remains although the outline is gone.
    copies_.clear();
    invalidate();
}

size_t StrokedSnapshot::copyCount() const {
    return size_t(std::count_if(copies_.begin(), copies_.end(), [](const auto& c) { return !c.expired(); }));
}

}  // namespace book::stroketext_copy
