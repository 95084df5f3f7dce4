/*
 * Grows bounding boxes and does the arithmetic of 2D transforms. An Affine maps x to a*x + c*y +
 * tx and y to b*x + d*y + ty, so b and c sit the other way round than in the skeleton's bone
 * matrices.
 */
#include "engine/include/engine/types.h"

#include <cmath>
#include <limits>

namespace engine {

void Bounds::add(float x, float y) {
    if (empty) {
        xMin = xMax = x;
        yMin = yMax = y;
        empty = false;
        return;
    }
    if (x < xMin) xMin = x;
    if (x > xMax) xMax = x;
    if (y < yMin) yMin = y;
    if (y > yMax) yMax = y;
}

// An empty box is skipped so its coordinates cannot stretch this one; otherwise two opposite
// corners are enough.
void Bounds::add(const Bounds& o) {
    if (o.empty) return;
    add(o.xMin, o.yMin);
    add(o.xMax, o.yMax);
}

// The product applies o first, then this transform.
Affine Affine::operator*(const Affine& o) const {
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) {
        // Singular (a zero scale): nothing maps back; every point lands nowhere.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return Affine{0, 0, 0, 0, nan, nan};
    }
    Affine r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // Undoes the offset through the inverted matrix. Scale 2 with tx 10 gives a 0.5 and tx -5, so
    // 30 maps back to 10.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

// Scales first, then rotates, then moves to (x, y). With 90 degrees and sx 2, the point (1, 0)
// lands at about (0, 2) from there.
Affine Affine::make(float x, float y, float rotationDeg, float sx, float sy) {
    Affine r;
    if (rotationDeg == 0) {
        r.a = sx;
        r.d = sy;
    } else {
        const double rad = double(rotationDeg) * 3.14159265358979323846 / 180.0;
        const float cs = float(std::cos(rad)), sn = float(std::sin(rad));
        // y grows downwards, so this turns clockwise on screen.
        r.a = cs * sx;
        r.b = sn * sx;
        r.c = -sn * sy;
        r.d = cs * sy;
    }
    r.tx = x;
    r.ty = y;
    return r;
}

}  // namespace engine
