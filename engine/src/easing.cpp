/*
 * Turns an easing name into a function from progress t to eased progress. Ten base curves are
 * written in their "in" form, and four templates derive the in, out, inOut and outIn variants,
 * which a macro lists in a table that easingByName scans. The templates pin the ends to exactly 0
 * and 1, while linear passes t through unclamped.
 */
#include "engine/include/engine/easing.h"

#include <cmath>
#include <string>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

double linear(double t) { return t; }

// "in" curves; the out, inOut and outIn forms derive from them.
double quad(double t) { return t * t; }
double cubic(double t) { return t * t * t; }
double quart(double t) { return t * t * t * t; }
double quint(double t) { return t * t * t * t * t; }
double sine(double t) { return 1 - std::cos(t * kPi / 2); }
double expo(double t) { return t <= 0 ? 0 : std::pow(2.0, 10 * (t - 1)); }
double circ(double t) { return 1 - std::sqrt(std::max(0.0, 1 - t * t)); }
double back(double t) {
    // With this s the curve runs below zero until t = s / (s + 1), about 0.63, and dips to about
    // -0.1 near t = 0.42.
    constexpr double s = 1.70158;
    return t * t * ((s + 1) * t - s);
}
double elastic(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr double p = 0.3, s = p / 4;
    return -(std::pow(2.0, 10 * (t - 1)) * std::sin(((t - 1) - s) * (2 * kPi) / p));
}
// Parabolas of equal curvature that meet at 1: at t = 1 / 2.75 the first gives 7.5625 / 2.75² = 1.
double bounceOut(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
double bounce(double t) { return 1 - bounceOut(1 - t); }

using Fn = double (*)(double);

template <Fn In>
double easeIn(double t) {
    return t <= 0 ? 0 : t >= 1 ? 1 : In(t);
}
template <Fn In>
double easeOut(double t) {
    return t <= 0 ? 0 : t >= 1 ? 1 : 1 - In(1 - t);
}
template <Fn In>
double easeInOut(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // With quad, t = 0.75 gives 1 - 0.5² / 2 = 0.875.
    return t < 0.5 ? In(2 * t) / 2 : 1 - In(2 - 2 * t) / 2;
}
template <Fn In>
double easeOutIn(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return t < 0.5 ? (1 - In(1 - 2 * t)) / 2 : 0.5 + In(2 * t - 1) / 2;
}

struct Named {
    const char* name;
    Fn fn;
};

#define ORB_EASE_FAMILY(Name, fn) \
    {"in" Name, easeIn<fn>}, {"out" Name, easeOut<fn>}, {"inOut" Name, easeInOut<fn>}, { "outIn" Name, easeOutIn<fn> }

const Named kCurves[] = {
    {"linear", linear},
    ORB_EASE_FAMILY("Quad", quad),
    ORB_EASE_FAMILY("Cubic", cubic),
    ORB_EASE_FAMILY("Quart", quart),
    ORB_EASE_FAMILY("Quint", quint),
    ORB_EASE_FAMILY("Sine", sine),
    ORB_EASE_FAMILY("Expo", expo),
    ORB_EASE_FAMILY("Circ", circ),
    ORB_EASE_FAMILY("Back", back),
    ORB_EASE_FAMILY("Elastic", elastic),
    ORB_EASE_FAMILY("Bounce", bounce),
};
#undef ORB_EASE_FAMILY

}  // namespace

// The match is exact and case-sensitive; known may be null, and an unknown name yields linear.
EasingFn easingByName(std::string_view name, bool* known) {
    for (const auto& c : kCurves)
        if (name == c.name) {
            if (known) *known = true;
            return c.fn;
        }
    if (known) *known = false;
    return linear;
}

}  // namespace engine
