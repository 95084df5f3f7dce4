/*
 * Builds triangle meshes for fills, strokes, distorted grids and the iris overlay. The builders
 * append to a TriMesh and index from its vertex count on entry, so several shapes can share one
 * mesh. The outline functions return points clockwise on screen, with y growing downwards and the
 * first point not repeated, ready for buildConvexFill or buildStroke. applySwirl and
 * splitLargeTriangles instead rework a mesh that already exists.
 */
#include "engine/src/geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

Vtx lerp(const Vtx& a, const Vtx& b, float t) {
    // Blends every field, so colour and texture coordinates stay continuous across a cut or split
    // edge.
    auto m = [t](float p, float q) { return p + (q - p) * t; };
    return {m(a.x, b.x), m(a.y, b.y), m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a), m(a.u, b.u), m(a.v, b.v)};
}

float smoothstep01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// One clipping pass of Sutherland-Hodgman against the half plane side(v) >= 0.
template <class Side>
std::vector<Vtx> clipPass(const std::vector<Vtx>& in, Side side) {
    std::vector<Vtx> out;
    if (in.empty()) return out;
    out.reserve(in.size() + 2);
    for (size_t i = 0; i < in.size(); ++i) {
        const Vtx& a = in[i];
        const Vtx& b = in[(i + 1) % in.size()];
        float sa = side(a), sb = side(b);
        // A point exactly on the boundary counts as inside.
        if (sa >= 0) out.push_back(a);
        // The edge crosses where side reaches zero: sa = 3 and sb = -1 give t = 0.75. The signs
        // differ here, so the divisor cannot be zero.
        if ((sa >= 0) != (sb >= 0)) out.push_back(lerp(a, b, sa / (sa - sb)));
    }
    return out;
}

// Joins every triangle to the first point, which is correct only for convex polygons. Clipping may
// leave fewer than three points, and those draw nothing.
void fan(TriMesh& out, const std::vector<Vtx>& poly) {
    if (poly.size() < 3) return;
    int base = static_cast<int>(out.vertices.size());
    for (auto& v : poly) out.vertices.push_back(v);
    for (size_t i = 1; i + 1 < poly.size(); ++i)
        out.tri(base, base + static_cast<int>(i), base + static_cast<int>(i) + 1);
}

}  // namespace

Box anchoredBox(float w, float h, float anchorX, float anchorY) {
    // The origin is the anchor: a width of 100 with anchorX 0.25 spans -25 to 75.
    return {-anchorX * w, -anchorY * h, (1 - anchorX) * w, (1 - anchorY) * h};
}

Color paintColorAt(const Paint& p, const Box& box, float x, float y) {
    // Kinds other than colour and gradient give opaque white.
    if (p.kind != PaintKind::Gradient) return p.kind == PaintKind::Color ? p.color : Color{1, 1, 1, 1};
    float fx = box.w() != 0 ? (x - box.x0) / box.w() : 0;
    float fy = box.h() != 0 ? (y - box.y0) / box.h() : 0;
    float t = fy;  // "down": from at the top, to at the bottom
    if (p.direction == "up") t = 1 - fy;
    else if (p.direction == "right") t = fx;
    else if (p.direction == "left") t = 1 - fx;
    t = std::clamp(t, 0.0f, 1.0f);
    const Color& a = p.gradientFrom;
    const Color& b = p.gradientTo;
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Lays nx by ny cells over the box, with its corners moved by the offsets in the order top left,
// bottom left, bottom right, top right. Positions blend all four corners, so more cells follow a
// skewed shape more closely.
void buildGrid(TriMesh& out, const Box& box, int nx, int ny, const CornerOffsets& c, float u0, float v0, float u1,
               float v1) {
    nx = std::max(1, nx);
    ny = std::max(1, ny);
    const Point tl{box.x0 + c.x1, box.y0 + c.y1}, bl{box.x0 + c.x2, box.y1 + c.y2};
    const Point br{box.x1 + c.x3, box.y1 + c.y3}, tr{box.x1 + c.x4, box.y0 + c.y4};
    int base = static_cast<int>(out.vertices.size());
    for (int j = 0; j <= ny; ++j) {
        float t = static_cast<float>(j) / ny;
        for (int i = 0; i <= nx; ++i) {
            float s = static_cast<float>(i) / nx;
            Vtx v;
            v.x = (1 - s) * (1 - t) * tl.x + (1 - s) * t * bl.x + s * t * br.x + s * (1 - t) * tr.x;
            v.y = (1 - s) * (1 - t) * tl.y + (1 - s) * t * bl.y + s * t * br.y + s * (1 - t) * tr.y;
            v.u = u0 + (u1 - u0) * s;
            v.v = v0 + (v1 - v0) * t;
            out.vertices.push_back(v);
        }
    }
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            // A row holds nx + 1 vertices: with nx = 2, the first cell of row 1 has a = base + 3
            // and d = base + 6.
            int a = base + j * (nx + 1) + i, b = a + 1, d = a + (nx + 1), e = d + 1;
            out.tri(a, b, e);
            out.tri(a, e, d);
        }
    }
}

// The angle in radians falls with the square of the distance: 10 * intensity at the centre, 2.5 *
// intensity halfway out, and 0 from t = 1 on.
float swirlAngle(float intensity, float t) {
    if (t >= 1) return 0;
    float k = 1 - t;
    return intensity * 10.0f * k * k;
}

// Moves texture coordinates only; positions stay put. The u and v bounds must be the ones the grid
// was built with, because each vertex's place is recovered from them. Every vertex in the mesh is
// changed, so it should hold nothing but that grid.
void applySwirl(TriMesh& grid, const Box& box, float intensity, float u0, float v0, float u1, float v1) {
    if (intensity == 0 || box.w() <= 0 || box.h() <= 0) return;
    float cx = (box.x0 + box.x1) * 0.5f, cy = (box.y0 + box.y1) * 0.5f;
    // Half the diagonal, so the corners lie at t = 1 and do not turn.
    float R = 0.5f * std::hypot(box.w(), box.h());
    for (auto& v : grid.vertices) {
        // The fraction of the box this vertex shows when undistorted.
        float fx = (u1 != u0) ? (v.u - u0) / (u1 - u0) : 0;
        float fy = (v1 != v0) ? (v.v - v0) / (v1 - v0) : 0;
        float px = box.x0 + fx * box.w() - cx, py = box.y0 + fy * box.h() - cy;
        // Negative because this picks where to sample from: looking up backwards turns the picture
        // forwards.
        float a = -swirlAngle(intensity, std::hypot(px, py) / R);
        float sx = px * std::cos(a) - py * std::sin(a) + cx;
        float sy = px * std::sin(a) + py * std::cos(a) + cy;
        // Clamping keeps the lookup within the given u and v range, which may be only part of a
        // texture.
        float nfx = std::clamp((sx - box.x0) / box.w(), 0.0f, 1.0f);
        float nfy = std::clamp((sy - box.y0) / box.h(), 0.0f, 1.0f);
        v.u = u0 + (u1 - u0) * nfx;
        v.v = v0 + (v1 - v0) * nfy;
    }
}

IrisShape irisShape(const Filter& f) {
    IrisShape s{};
    s.cx = f.centerX;
    s.cy = f.centerY;
    s.aspect = f.aspectRatio > 0 ? f.aspectRatio : 1;
    float sm = std::max(0.0f, f.smoothness);
    auto dist = [&](float fx, float fy) { return std::hypot((fx - s.cx) * s.aspect, fy - s.cy); };
    // The farthest corner bounds the hole, wherever its centre lies.
    s.rmax = std::max({dist(0, 0), dist(1, 0), dist(0, 1), dist(1, 1)});
    float ap = std::clamp(f.aperture, 0.0f, 1.0f);
    // The range includes the soft band, so both ends are complete: aperture 0 gives outer = 0 and
    // covers everything, aperture 1 gives inner = rmax and covers nothing. With rmax 0.7,
    // smoothness 0.2 and aperture 0.5, outer is 0.45 and inner 0.25.
    s.outer = ap * (s.rmax + sm);
    s.inner = s.outer - sm;
    return s;
}

float opacityAt(const IrisShape& s, float d) {
    // Tested first so that a hard edge, where inner equals outer, never reaches the division
    // below.
    if (d >= s.outer) return 1;
    if (d <= s.inner) return 0;
    return smoothstep01((d - s.inner) / (s.outer - s.inner));
}

float irisOpacity(const Filter& f, float, float fx, float fy) {
    IrisShape s = irisShape(f);
    return opacityAt(s, std::hypot((fx - s.cx) * s.aspect, fy - s.cy));
}

void buildIris(TriMesh& out, const Box& box, const Filter& f) {
    if (box.w() <= 0 || box.h() <= 0) return;
    IrisShape s = irisShape(f);
    if (s.inner >= s.rmax) return;  // wide open: nothing covers the box

    // Rings of (distance, opacity) from the hole outwards, the last beyond every corner.
    std::vector<std::pair<float, float>> rings;
    // The rings are polygons whose chords run slightly inside the circle, by a factor of about
    // 0.9997 for 128 sides; the margin keeps the corners covered.
    const float beyond = s.rmax * 1.02f + 0.01f;
    if (s.outer <= s.inner) {
        // A hard edge needs one opaque ring; the one added at beyond completes the band.
        rings.push_back({std::max(0.0f, s.outer), 1});
    } else {
        const int K = 8;
        for (int i = 0; i <= K; ++i) {
            float d = s.inner + (s.outer - s.inner) * i / K;
            if (d < 0) continue;
            // When the soft band starts below zero, the centre is already partly opaque. With
            // inner -0.15 and outer 0.65 the first ring kept is at 0.05, and one at 0 with opacity
            // about 0.09 goes in before it.
            if (rings.empty() && i > 0 && s.inner < 0) rings.push_back({0.0f, opacityAt(s, 0)});
            rings.push_back({d, smoothstep01(static_cast<float>(i) / K)});
            if (d > beyond) break;
        }
        if (rings.empty()) rings.push_back({0.0f, 1});
    }
    if (rings.back().first < beyond) rings.push_back({beyond, 1});

    const int N = 128;
    // One extra entry lets the last sector read k + 1.
    std::vector<float> cs(N + 1), sn(N + 1);
    for (int k = 0; k <= N; ++k) {
        float th = 2 * kPi * k / N;
        cs[k] = std::cos(th);
        sn[k] = std::sin(th);
    }
    auto vert = [&](float d, float alpha, int k) {
        // Dividing by the aspect undoes the scaling used to measure distance. fx and fy are
        // fractions of the box.
        float fx = s.cx + d * cs[k] / s.aspect, fy = s.cy + d * sn[k];
        Vtx v;
        v.x = box.x0 + fx * box.w();
        v.y = box.y0 + fy * box.h();
        v.u = fx;
        v.v = fy;
        v.a = alpha;
        return v;
    };
    auto inside = [&](const Vtx& v) { return v.x >= box.x0 && v.x <= box.x1 && v.y >= box.y0 && v.y <= box.y1; };
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        auto [d0, a0] = rings[i];
        auto [d1, a1] = rings[i + 1];
        // Bands that are transparent on both sides are skipped, which leaves the hole free of
        // triangles.
        if ((a0 <= 0 && a1 <= 0) || d1 <= 0) continue;
        for (int k = 0; k < N; ++k) {
            std::vector<Vtx> q = {vert(d0, a0, k), vert(d1, a1, k), vert(d1, a1, k + 1), vert(d0, a0, k + 1)};
            if (d0 <= 0) q.erase(q.begin() + 3);  // the centre: a triangle
            // The box is convex, so a piece with all its corners inside needs no clipping.
            bool allIn = std::all_of(q.begin(), q.end(), inside);
            fan(out, allIn ? q : clipToBox(q, box));
        }
    }
}

// Cuts against the four sides in turn. The result is empty when the polygon lies outside the box.
std::vector<Vtx> clipToBox(const std::vector<Vtx>& poly, const Box& b) {
    auto p = clipPass(poly, [&](const Vtx& v) { return v.x - b.x0; });
    p = clipPass(p, [&](const Vtx& v) { return b.x1 - v.x; });
    p = clipPass(p, [&](const Vtx& v) { return v.y - b.y0; });
    p = clipPass(p, [&](const Vtx& v) { return b.y1 - v.y; });
    return p;
}

void buildConvexFill(TriMesh& out, const std::vector<Point>& poly, const Paint& paint, const Box& box) {
    if (poly.size() < 3) return;
    float cx = 0, cy = 0;
    for (auto& p : poly) {
        cx += p.x;
        cy += p.y;
    }
    // The mean of the points lies inside a convex polygon, so the triangles around it do not
    // overlap.
    cx /= poly.size();
    cy /= poly.size();
    auto make = [&](float x, float y) {
        // The paint is sampled only at the vertices; the triangles blend between them.
        Color c = paintColorAt(paint, box, x, y);
        Vtx v{x, y, c.r, c.g, c.b, c.a, 0, 0};
        v.u = box.w() != 0 ? (x - box.x0) / box.w() : 0;
        v.v = box.h() != 0 ? (y - box.y0) / box.h() : 0;
        return v;
    };
    int c = out.add(make(cx, cy));
    int first = static_cast<int>(out.vertices.size());
    for (auto& p : poly) out.add(make(p.x, p.y));
    int n = static_cast<int>(poly.size());
    // The modulo joins the last point back to the first.
    for (int i = 0; i < n; ++i) out.tri(c, first + i, first + (i + 1) % n);
}

void buildStroke(TriMesh& out, const std::vector<Point>& raw, float w, bool closed, Color c) {
    if (w <= 0) return;
    std::vector<Point> pts;
    pts.reserve(raw.size());
    for (auto& p : raw) {
        // Drops points that nearly coincide, since a segment of zero length has no normal and
        // would divide by zero.
        if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > 1e-4f) pts.push_back(p);
    }
    // A closed path that repeats its first point loses the copy; the index wrap below closes it.
    if (closed && pts.size() > 2 && std::hypot(pts.front().x - pts.back().x, pts.front().y - pts.back().y) <= 1e-4f)
        pts.pop_back();
    size_t n = pts.size();
    if (n < 2) return;
    // Two points have a single segment, and closing it would draw it twice.
    if (n == 2) closed = false;
    const float hw = w * 0.5f;
    auto normal = [&](size_t i, size_t j) {
        float dx = pts[j].x - pts[i].x, dy = pts[j].y - pts[i].y;
        float len = std::hypot(dx, dy);
        return Point{-dy / len, dx / len};
    };
    int base = static_cast<int>(out.vertices.size());
    for (size_t i = 0; i < n; ++i) {
        Point m;
        float len = hw;
        bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
        if (hasPrev && hasNext) {
            Point a = normal((i + n - 1) % n, i), b = normal(i, (i + 1) % n);
            m = {a.x + b.x, a.y + b.y};
            float ml = std::hypot(m.x, m.y);
            // The path doubles back on itself, so the two normals cancel out; the next segment's
            // is used instead.
            if (ml < 1e-4f) {
                m = b;
            } else {
                m = {m.x / ml, m.y / ml};
                float cosHalf = m.x * b.x + m.y * b.y;
                // Lengthening the offset keeps the stroke's width through a bend: at a right angle
                // with w = 10 it is 5 / 0.707, about 7.07. Sharp bends are held to twice the width
                // so that they do not spike.
                len = std::min(hw / std::max(cosHalf, 1e-3f), w * 2);
            }
        } else {
            m = hasNext ? normal(i, i + 1) : normal(i - 1, i);
        }
        // Each point adds two vertices, one per side, which is why the loop below finds point i at
        // base + 2 * i.
        out.add({pts[i].x + m.x * len, pts[i].y + m.y * len, c.r, c.g, c.b, c.a, 0, 0});
        out.add({pts[i].x - m.x * len, pts[i].y - m.y * len, c.r, c.g, c.b, c.a, 0, 0});
    }
    size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        int a = base + static_cast<int>(2 * i), b = base + static_cast<int>(2 * ((i + 1) % n));
        out.tri(a, b, b + 1);
        out.tri(a, b + 1, a + 1);
    }
}

std::vector<Point> rectOutline(const Box& b) { return {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}}; }

std::vector<Point> roundedRectOutline(const Box& b, float radius, int seg) {
    // The radius stops at half the shorter side: 30 on a 100 x 40 box becomes 20.
    float r = std::clamp(radius, 0.0f, std::min(b.w(), b.h()) * 0.5f);
    if (r <= 0) return rectOutline(b);
    seg = std::max(1, seg);
    std::vector<Point> out;
    const Point centres[4] = {{b.x1 - r, b.y0 + r}, {b.x1 - r, b.y1 - r}, {b.x0 + r, b.y1 - r}, {b.x0 + r, b.y0 + r}};
    // With y downwards, -pi/2 points up, so the first arc runs from the top edge to the right
    // edge. At the full radius neighbouring arcs share an end point, which buildStroke drops.
    const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= seg; ++i) {
            float a = starts[c] + (kPi / 2) * i / seg;
            out.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
        }
    }
    return out;
}

std::vector<Point> ellipseOutline(const Box& b, int segments) {
    segments = std::max(8, segments);
    std::vector<Point> out;
    out.reserve(segments);
    float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f, rx = b.w() * 0.5f, ry = b.h() * 0.5f;
    for (int i = 0; i < segments; ++i) {
        float a = 2 * kPi * i / segments;
        out.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return out;
}

// Halves triangles until each meets both limits and returns whether any exceeded them. Pieces of a
// large triangle that lie beyond one side of keep are dropped; triangles within the limits pass
// through untouched, even outside it.
bool splitLargeTriangles(TriMesh& mesh, float maxArea, float maxEdge, const Box& keep) {
    // These helpers take indices rather than references, because adding midpoints can move the
    // vertex storage.
    auto len2 = [&](int a, int b) {
        const Vtx &p = mesh.vertices[static_cast<size_t>(a)], &q = mesh.vertices[static_cast<size_t>(b)];
        return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
    };
    auto area = [&](int a, int b, int c) {
        const Vtx &p = mesh.vertices[static_cast<size_t>(a)], &q = mesh.vertices[static_cast<size_t>(b)],
                  &r = mesh.vertices[static_cast<size_t>(c)];
        return 0.5f * std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x));
    };
    auto outside = [&](int a, int b, int c) {
        const Vtx* v[3] = {&mesh.vertices[static_cast<size_t>(a)], &mesh.vertices[static_cast<size_t>(b)],
                           &mesh.vertices[static_cast<size_t>(c)]};
        auto all = [&](auto pred) { return pred(*v[0]) && pred(*v[1]) && pred(*v[2]); };
        // All three corners must be beyond the same side. A triangle that passes a corner of the
        // box without touching it is kept.
        return all([&](const Vtx& p) { return p.x < keep.x0; }) || all([&](const Vtx& p) { return p.x > keep.x1; }) ||
               all([&](const Vtx& p) { return p.y < keep.y0; }) || all([&](const Vtx& p) { return p.y > keep.y1; });
    };
    const float maxEdge2 = maxEdge * maxEdge;
    auto tooLarge = [&](int a, int b, int c) {
        return area(a, b, c) > maxArea || len2(a, b) > maxEdge2 || len2(b, c) > maxEdge2 || len2(c, a) > maxEdge2;
    };
    bool any = false;
    std::vector<int> out;
    out.reserve(mesh.indices.size());
    struct Tri {
        int a, b, c, depth;
    };
    std::vector<Tri> work;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const int a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (!tooLarge(a, b, c)) {
            out.insert(out.end(), {a, b, c});
            continue;
        }
        any = true;
        work.push_back({a, b, c, 0});
        while (!work.empty()) {
            Tri t = work.back();
            work.pop_back();
            if (outside(t.a, t.b, t.c)) continue;
            // Halvings are bounded for input no split can bring within the limits.
            if (t.depth >= 40 || !tooLarge(t.a, t.b, t.c)) {
                out.insert(out.end(), {t.a, t.b, t.c});
                continue;
            }
            // Rotate so that a-b is the longest edge, keeping the winding.
            const float ab = len2(t.a, t.b), bc = len2(t.b, t.c), ca = len2(t.c, t.a);
            if (bc >= ab && bc >= ca) t = {t.b, t.c, t.a, t.depth};
            else if (ca >= ab && ca >= bc) t = {t.c, t.a, t.b, t.depth};
            // lerp returns a finished copy before add can move the vertices it was read from.
            const int m = mesh.add(
                lerp(mesh.vertices[static_cast<size_t>(t.a)], mesh.vertices[static_cast<size_t>(t.b)], 0.5f));
            // Both halves keep the winding of the parent. Cutting the longest edge keeps pieces
            // from growing ever thinner.
            work.push_back({t.a, m, t.c, t.depth + 1});
            work.push_back({m, t.b, t.c, t.depth + 1});
        }
    }
    // The indices are replaced only now, since the loop above still reads the old ones. Vertices
    // of dropped pieces stay in the mesh unused.
    mesh.indices = std::move(out);
    return any;
}

}  // namespace engine
