#pragma once
// Easing curves by name: the standard set of linear and in/out/inOut of
// Quad, Cubic, Quart, Quint, Sine, Expo, Circ, Back, Elastic, Bounce.
// Names are written "linear", "inQuad", "outQuad", "inOutQuad", ... "outInQuad" too.
#include <string_view>

namespace engine {

using EasingFn = double (*)(double t);  // t in [0,1] -> progress (0 at 0, 1 at 1)

// Looks up an easing curve; an unknown name gives linear and sets *known = false.
EasingFn easingByName(std::string_view name, bool* known = nullptr);

}  // namespace engine
