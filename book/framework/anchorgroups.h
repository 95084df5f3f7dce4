#pragma once
// Moves the anchor point of a display object or group without moving it on the screen.
// A group is first made to anchor its children around the centre of their content.
#include <optional>

#include "engine/include/engine/display.h"

namespace book::anchorgroups {

struct AnchorResult {
    std::optional<float> xOrig{}, yOrig{};  // the centre a group was moved to
};

// `new(obj, anchorX, anchorY)`: the new anchor in the object's own fractions.
// xOrig and yOrig are also written on the object's page-object fields.
AnchorResult create(engine::DisplayObject& obj, float anchorX = 0.5f, float anchorY = 0.5f);

}  // namespace book::anchorgroups
