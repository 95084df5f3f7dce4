// The drawing meshes of the core, without any renderer: boxes, clipping, splitting and
// the iris and swirl shapes.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/src/geometry.h"

namespace {

using engine::Box;
using engine::TriMesh;
using engine::Vtx;

// Adds up half the cross product of two sides per triangle. The absolute value makes the winding
// irrelevant, and it also means that overlapping triangles count twice, so a split that overlaps
// itself shows up as too large a sum.
float meshArea(const TriMesh& m) {
    float sum = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vtx &p = m.vertices[size_t(m.indices[i])], &q = m.vertices[size_t(m.indices[i + 1])],
                  &r = m.vertices[size_t(m.indices[i + 2])];
        sum += 0.5f * std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x));
    }
    return sum;
}

TEST(Geometry, AnAnchoredBoxLiesAroundItsAnchor) {
    struct Case {
        float ax, ay;
        Box box;
    };
    // The anchor is the fraction of the size that lies before the origin. For 0.25 and 1 with a
    // size of 100 by 50, x runs from -25 to 75 and y from -50 to 0.
    for (const Case& c : {Case{0.5f, 0.5f, {-50, -25, 50, 25}}, Case{0, 0, {0, 0, 100, 50}},
                          Case{1, 1, {-100, -50, 0, 0}}, Case{0.25f, 1, {-25, -50, 75, 0}}}) {
        const Box b = engine::anchoredBox(100, 50, c.ax, c.ay);
        EXPECT_FLOAT_EQ(b.x0, c.box.x0);
        EXPECT_FLOAT_EQ(b.y0, c.box.y0);
        EXPECT_FLOAT_EQ(b.x1, c.box.x1);
        EXPECT_FLOAT_EQ(b.y1, c.box.y1);
    }
}

TEST(Geometry, ClippingKeepsAPolygonInsideTheBox) {
    const Box box{0, 0, 10, 10};
    // All three corners lie outside the box, so none of them may survive. What is left is the
    // strip from y 5 to y 10 across the full width.
    const std::vector<Vtx> tri{{.x = -10, .y = 5}, {.x = 20, .y = 5}, {.x = 5, .y = 20}};
    const auto clipped = engine::clipToBox(tri, box);
    ASSERT_GE(clipped.size(), 3u);
    for (const Vtx& v : clipped) {
        EXPECT_GE(v.x, box.x0 - 1e-4f);
        EXPECT_LE(v.x, box.x1 + 1e-4f);
        EXPECT_GE(v.y, box.y0 - 1e-4f);
        EXPECT_LE(v.y, box.y1 + 1e-4f);
    }
    EXPECT_TRUE(engine::clipToBox(tri, Box{30, 30, 40, 40}).empty()) << "wholly outside";
}

TEST(Geometry, SplittingKeepsTheSurfaceAndMeetsTheLimits) {
    TriMesh m;
    const int a = m.add({.x = 0, .y = 0}), b = m.add({.x = 100, .y = 0}), c = m.add({.x = 100, .y = 100}),
              d = m.add({.x = 0, .y = 100});
    m.tri(a, b, c);
    m.tri(a, c, d);
    // The two triangles have an area of 5000 each, far above the limit of 200, so a split has to
    // happen. The box reaches one unit past the square on each side and so holds the whole
    // surface.
    ASSERT_TRUE(engine::splitLargeTriangles(m, 200, 40, Box{-1, -1, 101, 101}));
    EXPECT_NEAR(meshArea(m), 100.f * 100.f, 1.f);
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        TriMesh one;
        for (int k = 0; k < 3; ++k) one.add(m.vertices[size_t(m.indices[i + size_t(k)])]);
        one.tri(0, 1, 2);
        EXPECT_LE(meshArea(one), 200.f + 1e-3f);
    }
    // A second pass with the same limits must return false, which is how a caller learns that
    // nothing was split.
    TriMesh small = m;
    EXPECT_FALSE(engine::splitLargeTriangles(small, 200, 40, Box{-1, -1, 101, 101})) << "nothing left to split";
}

TEST(Geometry, TheSwirlTurnsMostAtTheCentreAndNotAtItsEdge) {
    // The second argument is the distance from the centre, with 1 at the edge. Past the edge the
    // angle stays 0 and doesn't turn the other way.
    EXPECT_FLOAT_EQ(engine::swirlAngle(0.1f, 1), 0);
    EXPECT_FLOAT_EQ(engine::swirlAngle(0.1f, 2), 0);
    EXPECT_GT(engine::swirlAngle(0.1f, 0), engine::swirlAngle(0.1f, 0.5f));
    EXPECT_GT(engine::swirlAngle(0.1f, 0.5f), 0);
}

TEST(Geometry, TheIrisIsClearInItsHoleAndCoversTheCorners) {
    engine::Filter f{.kind = engine::FilterKind::Iris, .aperture = 0.4f, .smoothness = 0.1f};
    // The middle is clear. The corner is about 0.71 away from it, beyond the aperture of 0.4 and
    // the smoothness of 0.1, and so is fully covered.
    EXPECT_FLOAT_EQ(engine::irisOpacity(f, 1, 0.5f, 0.5f), 0);
    EXPECT_FLOAT_EQ(engine::irisOpacity(f, 1, 0, 0), 1);
    TriMesh cover;
    engine::buildIris(cover, Box{0, 0, 100, 100}, f);
    EXPECT_FALSE(cover.empty());
}

}  // namespace
