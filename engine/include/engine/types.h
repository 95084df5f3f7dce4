#pragma once
// Small value types shared across the engine.
#include <cstdint>
#include <string>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;  // components 0..1
    bool operator==(const Color&) const = default;
};

struct Point {
    float x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// An axis-aligned box in content coordinates (y grows downwards).
struct Bounds {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool empty = true;  // no geometry at all
    float width() const { return empty ? 0 : xMax - xMin; }
    float height() const { return empty ? 0 : yMax - yMin; }
    float centerX() const { return (xMin + xMax) * 0.5f; }
    float centerY() const { return (yMin + yMax) * 0.5f; }
    void add(float x, float y);
    void add(const Bounds& o);
    bool contains(float x, float y) const { return !empty && x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};

// 2D affine transform: | a c tx |
//                      | b d ty |
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const;  // this ∘ o (o applied first)
    Affine inverse() const;
    static Affine make(float x, float y, float rotationDeg, float sx, float sy);
};

}  // namespace engine
