// Drawing helpers over Cairo for the generated pictures: a picture surface drawn in
// its natural coordinates whatever the set's scale, colours, gradients, rounded
// shapes, smooth blobs, soft shadows, and a deterministic hand-over to the PNG writer.
//
// Every helper is a pure function of its arguments: the same calls give the same
// pixels on every run (no clock, no shared state; one cairo_t per thread).
#pragma once

#include <cairo.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tools/contentgen/canvas.h"

namespace contentgen {

// One picture: an ARGB32 surface of `pixelW` x `pixelH` and a context whose user
// space is the picture's natural size `w` x `h` (the "@2" set passes half the pixels).
class Picture {
public:
    Picture(int pixelW, int pixelH, double w, double h);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int pixelWidth() const { return pw_; }
    int pixelHeight() const { return ph_; }
    double width() const { return w_; }
    double height() const { return h_; }

    // Straight-alpha RGBA copy for the PNG writer.
    Canvas toCanvas() const;

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int pw_ = 0, ph_ = 0;
    double w_ = 0, h_ = 0;
};

// Colours.
void setColour(cairo_t* cr, Rgba c);
void setColour(cairo_t* cr, Rgba c, double alpha);  // alpha replaces c.a
Rgba hex(const char* rrggbb);                       // "rrggbb" or "rrggbbaa"

struct Stop {
    double at;
    Rgba colour;
};
// Gradient sources; the pattern is set on cr and released.
void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);
void setRadial(cairo_t* cr, double cx, double cy, double r0, double r1, std::initializer_list<Stop> stops);
void setRadial(cairo_t* cr, double fx, double fy, double r0, double cx, double cy, double r1,
               std::initializer_list<Stop> stops);

// Paths (each starts a new sub-path; none fills).
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
// A closed smooth curve through the points (Catmull-Rom turned into Béziers).
void blobPath(cairo_t* cr, const std::vector<std::pair<double, double>>& pts);
// An open smooth curve through the points.
void smoothPath(cairo_t* cr, const std::vector<std::pair<double, double>>& pts);
// A puffy cloud-like outline: `n` bumps around the ellipse (cx, cy, rx, ry).
void puffPath(cairo_t* cr, double cx, double cy, double rx, double ry, int n, double bump, double phase);
// A star with `n` points.
void starPath(cairo_t* cr, double cx, double cy, double rOut, double rIn, int n, double turn);

// Fill shortcuts.
void fillPath(cairo_t* cr, Rgba c);                  // fills and clears the path
void fillPreserve(cairo_t* cr, Rgba c);              // fills and keeps the path
void strokePath(cairo_t* cr, Rgba c, double width);  // round joins and caps, clears the path
void strokePreserve(cairo_t* cr, Rgba c, double width);

// A soft shadow of the shape that `shape` builds as a path (in the current user
// space): blurred by `blur` user units, moved by (dx, dy), painted in `c`.
void softShadow(cairo_t* cr, const std::function<void(cairo_t*)>& shape, double blur, double dx, double dy, Rgba c);
// A soft glow: the same as a shadow without offset, painted additively light.
void softGlow(cairo_t* cr, const std::function<void(cairo_t*)>& shape, double blur, Rgba c);

// Draws a straight-alpha RGBA bitmap with its top-left corner at (x, y) in user
// space, `scale` user units per bitmap pixel.
void drawBitmap(cairo_t* cr, const std::vector<uint8_t>& rgba, int w, int h, double x, double y, double scale = 1);

// A small deterministic random source for scattering leaves, stars and grass.
struct Dice {
    uint32_t s;
    explicit Dice(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
    double next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<double>((s >> 8) & 0xFFFFFF) / 16777216.0;
    }
    double range(double a, double b) { return a + (b - a) * next(); }
};

}  // namespace contentgen
