/*
 * Re-anchors a display object at new fractions of its size and shifts its position by the matching
 * distance. A group that does not yet anchor its children is first put at the centre of its
 * content with anchor 0.5, 0.5, and the shift is applied on top of that. An object without width
 * or height keeps its position and anchor.
 */
#include "book/framework/anchorgroups.h"

#include "book/framework/plist.h"

namespace book::anchorgroups {

namespace {
bool isGroup(const engine::DisplayObject& o) {
    return o.kind == engine::ObjectKind::Group || o.kind == engine::ObjectKind::Container;
}
}  // namespace

AnchorResult create(engine::DisplayObject& obj, float ax, float ay) {
    AnchorResult res;
    if (obj.name.empty()) obj.name = "nameless Group";
    const bool group = isGroup(obj);
    auto* g = group ? static_cast<engine::Group*>(&obj) : nullptr;
    // A group that does not anchor its children has no anchor of its own yet: 0.5, 0.5.
    const float pax = (g && !g->anchorChildren) ? 0.5f : obj.anchorX;
    const float pay = (g && !g->anchorChildren) ? 0.5f : obj.anchorY;
    float w = obj.width, h = obj.height;
    if (g) {
        engine::Bounds b = g->childrenBounds();
        w = b.width();
        h = b.height();
    }
    // Measured from the old anchor: a width of 200 going from 0.5 to 0 gives dx = -100.
    const float dx = w * (ax - pax), dy = h * (ay - pay);
    if (g && w > 0 && h > 0 && !g->anchorChildren) {
        engine::Bounds cb = g->contentBounds();
        res.xOrig = cb.centerX();
        res.yOrig = cb.centerY();
        g->x = cb.centerX();
        g->y = cb.centerY();
        g->anchorX = 0.5f;
        g->anchorY = 0.5f;
        g->anchorChildren = true;
        PageObject& po = ensurePageObject(obj);
        po.xOrig = res.xOrig;
        po.yOrig = res.yOrig;
    }
    if (w > 0 && h > 0) {
        obj.x += dx;
        obj.y += dy;
        obj.anchorX = ax;
        obj.anchorY = ay;
    }
    return res;
}

}  // namespace book::anchorgroups
