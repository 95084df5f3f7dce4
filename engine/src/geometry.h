#pragma once
// Triangle meshes the drawer hands to the renderer: shapes, strokes, subdivided grids for
// four-corner distortion and the swirl, and the iris cover with its soft elliptical hole.
// Everything here is plain arithmetic in an object's local coordinates; no SDL.
#include <vector>

#include "engine/include/engine/display.h"
#include "engine/include/engine/types.h"

namespace engine {

struct Vtx {
    float x = 0, y = 0;
    float r = 1, g = 1, b = 1, a = 1;
    float u = 0, v = 0;
};

struct TriMesh {
    std::vector<Vtx> vertices;
    std::vector<int> indices;
    void clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
    int add(const Vtx& v) {
        vertices.push_back(v);
        return static_cast<int>(vertices.size()) - 1;
    }
    void tri(int a, int b, int c) {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
};

// An axis-aligned box in local coordinates.
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float w() const { return x1 - x0; }
    float h() const { return y1 - y0; }
};

// The box of an object of size w x h around its anchor.
Box anchoredBox(float w, float h, float anchorX, float anchorY);

// The colour of a paint at a point of the box (gradients run across the box).
Color paintColorAt(const Paint& p, const Box& box, float x, float y);

// A grid of nx x ny cells over the box. Positions follow the four corners displaced by
// `corners` (bilinear), texture coordinates span [u0,u1] x [v0,v1].
void buildGrid(TriMesh& out, const Box& box, int nx, int ny, const CornerOffsets& corners, float u0 = 0, float v0 = 0,
               float u1 = 1, float v1 = 1);

// Warps the texture coordinates of a grid built over `box` by the swirl: points turn about
// the box centre by an angle that is largest at the centre and falls to 0 at half the
// diagonal. Coordinates are clamped into the texture.
void applySwirl(TriMesh& grid, const Box& box, float intensity, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
float swirlAngle(float intensity, float radiusFraction);  // radians at radius / half-diagonal

// The iris cover: the whole box except a soft-edged elliptical hole. Vertex alpha is the
// cover's opacity (0 inside the hole, 1 outside the soft band), texture coordinates span
// the box. See irisOpacity for the shape.
void buildIris(TriMesh& out, const Box& box, const Filter& f);
// Opacity of the cover at a point given in the box's fractions (0..1 each way).
float irisOpacity(const Filter& f, float boxAspect, float fx, float fy);
// The iris worked out once: its centre and the aspect of its ellipse, in the box's
// fractions, and the distances (in those fractions, scaled by the aspect across) where
// the cover starts to fade in (inner) and is whole (outer); rmax reaches every corner.
struct IrisShape {
    float cx, cy, aspect, inner, outer, rmax;
};
IrisShape irisShape(const Filter& f);
float opacityAt(const IrisShape& s, float d);

// Filled convex polygon (fan from its centroid); colours from the paint.
void buildConvexFill(TriMesh& out, const std::vector<Point>& poly, const Paint& paint, const Box& box);
// A stroke of width w along a polyline (closed: back to the first point), centred on it.
void buildStroke(TriMesh& out, const std::vector<Point>& pts, float w, bool closed, Color c);

// Outlines in local coordinates.
std::vector<Point> rectOutline(const Box& b);
std::vector<Point> roundedRectOutline(const Box& b, float radius, int segmentsPerCorner);
std::vector<Point> ellipseOutline(const Box& b, int segments);

// Clips a polygon (with per-vertex attributes) to a box; the result may be empty.
std::vector<Vtx> clipToBox(const std::vector<Vtx>& poly, const Box& b);

// Splits the triangles of a mesh, halving the longest edge, until none has an area above
// maxArea or an edge longer than maxEdge; new vertices take the linear mean of colour and
// texture coordinates, so the surface drawn stays the same. Pieces made by a split that lie
// wholly outside `keep` are dropped; triangles within the limits stay as they are. Returns
// whether anything was split.
bool splitLargeTriangles(TriMesh& mesh, float maxArea, float maxEdge, const Box& keep);

}  // namespace engine
