/*
 * Draws through Cairo in a picture's natural coordinates and converts pixels between Cairo's
 * premultiplied ARGB32 words and straight-alpha RGBA bytes. A Picture owns the surface and its
 * scaled context; the path builders leave a path on a context, the fill and stroke shortcuts then
 * use it, and toCanvas reads the result back. Gradient setters leave their pattern as the
 * context's source until another one replaces it. Shadows and glows render the caller's path into
 * a separate alpha mask, blur that and composite it, so the path pending on the caller's context
 * is not touched.
 */
#include "tools/contentgen/cairo_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace contentgen {

// The pixel size is clamped to at least 1 x 1, but w and h divide the scale and must not be zero.
// A 200 x 100 pixel picture of natural size 400 x 200 gets a scale of 0.5, so user x = 400 lands
// on pixel 200.
Picture::Picture(int pixelW, int pixelH, double w, double h)
    : pw_(std::max(1, pixelW)), ph_(std::max(1, pixelH)), w_(w), h_(h) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw_, ph_);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
    cairo_scale(cr_, pw_ / w_, ph_ / h_);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Picture::~Picture() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

Canvas Picture::toCanvas() const {
    cairo_surface_flush(surface_);
    Canvas c(pw_, ph_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < ph_; ++y) {
        // ARGB32 is a native-endian 32-bit word, so shifting a uint32_t works whatever the byte
        // order. Rows are found by stride, which can be wider than the pixels in them.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        uint8_t* out = &c.px[static_cast<std::size_t>(y) * pw_ * 4];
        for (int x = 0; x < pw_; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
            } else {
                // Undoes the premultiplication with rounding: a stored red of 64 at alpha 128
                // gives (64 * 255 + 64) / 128 = 128. Alpha 0 is handled above because it would
                // divide by zero.
                out[0] = static_cast<uint8_t>(std::min<uint32_t>(255, (r * 255 + a / 2) / a));
                out[1] = static_cast<uint8_t>(std::min<uint32_t>(255, (g * 255 + a / 2) / a));
                out[2] = static_cast<uint8_t>(std::min<uint32_t>(255, (b * 255 + a / 2) / a));
                out[3] = static_cast<uint8_t>(a);
            }
            out += 4;
        }
    }
    return c;
}

void setColour(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }
void setColour(cairo_t* cr, Rgba c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }
Rgba hex(const char* rrggbb) { return hexColour(rrggbb); }

namespace {
void addStops(cairo_pattern_t* p, std::initializer_list<Stop> stops) {
    for (const auto& s : stops)
        cairo_pattern_add_color_stop_rgba(p, s.at, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
}
}  // namespace

// cairo_set_source takes its own reference, so destroying the pattern here leaves it alive on cr.
// The end points are read in the user space in force at this call.
void setLinear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStops(p, stops);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void setRadial(cairo_t* cr, double cx, double cy, double r0, double r1, std::initializer_list<Stop> stops) {
    setRadial(cr, cx, cy, r0, cx, cy, r1, stops);
}

void setRadial(cairo_t* cr, double fx, double fy, double r0, double cx, double cy, double r1,
               std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(fx, fy, r0, cx, cy, r1);
    addStops(p, stops);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Caps the radius at half the shorter side so that corners cannot overlap: a 140 x 20 box with
    // r = 30 uses 10. The straight sides come from cairo_arc, which joins each arc to the end of
    // the one before.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero radius would make the matrix singular and put cr into an error state. Restoring after
    // the arc keeps the path but drops the uneven scale, so a later stroke has an even width.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

namespace {
// Each span from p1 to p2 becomes one Bézier whose handles are a sixth of the chord between the
// neighbours on either side. For an open curve through x = 0, 60, 120 the first span has its
// controls at 0 + 60 / 6 = 10 and 60 - 120 / 6 = 40. Fewer than two points add nothing.
void catmull(cairo_t* cr, const std::vector<std::pair<double, double>>& p, bool closed) {
    const std::size_t n = p.size();
    if (n < 2) return;
    // Neighbours past the ends wrap round on a closed curve (index -1 of 4 points is 3) and repeat
    // the end point on an open one. Adding n before the second remainder is needed because % keeps
    // the sign of a negative index.
    auto at = [&](long i) {
        if (closed)
            return p[static_cast<std::size_t>((i % static_cast<long>(n) + static_cast<long>(n)) %
                                              static_cast<long>(n))];
        return p[static_cast<std::size_t>(std::clamp<long>(i, 0, static_cast<long>(n) - 1))];
    };
    cairo_new_sub_path(cr);
    cairo_move_to(cr, p[0].first, p[0].second);
    long segs = closed ? static_cast<long>(n) : static_cast<long>(n) - 1;
    for (long i = 0; i < segs; ++i) {
        auto p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        cairo_curve_to(cr, p1.first + (p2.first - p0.first) / 6, p1.second + (p2.second - p0.second) / 6,
                       p2.first - (p3.first - p1.first) / 6, p2.second - (p3.second - p1.second) / 6, p2.first,
                       p2.second);
    }
    if (closed) cairo_close_path(cr);
}
}  // namespace

void blobPath(cairo_t* cr, const std::vector<std::pair<double, double>>& pts) { catmull(cr, pts, true); }
void smoothPath(cairo_t* cr, const std::vector<std::pair<double, double>>& pts) { catmull(cr, pts, false); }

void puffPath(cairo_t* cr, double cx, double cy, double rx, double ry, int n, double bump, double phase) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < n; ++i) {
        // Each bump runs between two neighbouring points on the ellipse and is pulled out by
        // controls aimed at a point beyond it, halfway in angle. With bump = 0.25 that point lies
        // at 1.4 radii. Neighbouring bumps share an end point, which gives the creases between
        // puffs.
        double a0 = phase + 2 * M_PI * i / n, a1 = phase + 2 * M_PI * (i + 1) / n;
        double x0 = cx + rx * std::cos(a0), y0 = cy + ry * std::sin(a0);
        double x1 = cx + rx * std::cos(a1), y1 = cy + ry * std::sin(a1);
        double am = (a0 + a1) / 2;
        double k = 1 + bump * 1.6;
        double mx = cx + rx * k * std::cos(am), my = cy + ry * k * std::sin(am);
        if (i == 0) cairo_move_to(cr, x0, y0);
        cairo_curve_to(cr, (x0 + mx * 2) / 3 + (mx - cx) * 0.15 * bump, (y0 + my * 2) / 3 + (my - cy) * 0.15 * bump,
                       (x1 + mx * 2) / 3 + (mx - cx) * 0.15 * bump, (y1 + my * 2) / 3 + (my - cy) * 0.15 * bump, x1,
                       y1);
    }
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double rOut, double rIn, int n, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * n; ++i) {
        // The 2 * n corners alternate between rOut and rIn, and -M_PI / 2 puts the first outer tip
        // at the top because y grows downward. Five points give ten corners 36 degrees apart.
        double a = turn - M_PI / 2 + M_PI * i / n;
        double r = i % 2 == 0 ? rOut : rIn;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void fillPath(cairo_t* cr, Rgba c) {
    setColour(cr, c);
    cairo_fill(cr);
}
void fillPreserve(cairo_t* cr, Rgba c) {
    setColour(cr, c);
    cairo_fill_preserve(cr);
}
void strokePath(cairo_t* cr, Rgba c, double width) {
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}
void strokePreserve(cairo_t* cr, Rgba c, double width) {
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
}

namespace {

// Three box passes each way approximate a Gaussian of the given radius.
void boxBlur(std::vector<uint8_t>& a, int w, int h, int r) {
    if (r <= 0) return;
    std::vector<uint8_t> tmp(a.size());
    auto pass =
        [&](const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, int len, int lines, int step, int lineStep) {
        int div = 2 * r + 1;
        for (int l = 0; l < lines; ++l) {
            const std::size_t base = static_cast<std::size_t>(l) * lineStep;
            int sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += (i >= 0 && i < len) ? src[base + static_cast<std::size_t>(i) * step] : 0;
            for (int i = 0; i < len; ++i) {
                dst[base + static_cast<std::size_t>(i) * step] = static_cast<uint8_t>((sum + div / 2) / div);
                int out = i - r, in = i + r + 1;
                if (out >= 0) sum -= src[base + static_cast<std::size_t>(out) * step];
                if (in < len) sum += src[base + static_cast<std::size_t>(in) * step];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(a, tmp, w, h, 1, w);
        pass(tmp, a, h, w, w, 1);
    }
}

void blurredMask(cairo_t* cr, const std::function<void(cairo_t*)>& shape, double blur, double dx, double dy, Rgba c,
                 cairo_operator_t op) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The square root of the determinant is the average scale of the matrix, which turns the blur
    // from user units into pixels: blur 12 at scale 0.5 gives a box radius of 3.
    double unit = std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
    int r = std::max(0, static_cast<int>(std::lround(blur * unit / 2)));
    // The shape's extents on the device, padded by the blur.
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    // The shape is first built on a throwaway context with the same matrix, just to measure it;
    // nothing is filled there.
    cairo_t* pc = cairo_create(probe);
    cairo_set_matrix(pc, &m);
    cairo_translate(pc, dx, dy);
    shape(pc);
    double x0, y0, x1, y1;
    cairo_path_extents(pc, &x0, &y0, &x1, &y1);
    cairo_user_to_device(pc, &x0, &y0);
    cairo_user_to_device(pc, &x1, &y1);
    cairo_destroy(pc);
    cairo_surface_destroy(probe);
    // Three passes spread the mask by up to 3 * r pixels, so r = 3 needs 9 and gets 11. The box is
    // then cut to the target plus the same margin, which keeps shapes just off the edge whose blur
    // still reaches in.
    int pad = 3 * r + 2;
    int ix0 = static_cast<int>(std::floor(std::min(x0, x1))) - pad,
        iy0 = static_cast<int>(std::floor(std::min(y0, y1))) - pad;
    int ix1 = static_cast<int>(std::ceil(std::max(x0, x1))) + pad,
        iy1 = static_cast<int>(std::ceil(std::max(y0, y1))) + pad;
    cairo_surface_t* target = cairo_get_target(cr);
    ix0 = std::max(ix0, -pad);
    iy0 = std::max(iy0, -pad);
    ix1 = std::min(ix1, cairo_image_surface_get_width(target) + pad);
    iy1 = std::min(iy1, cairo_image_surface_get_height(target) + pad);
    int w = ix1 - ix0, h = iy1 - iy0;
    if (w <= 0 || h <= 0) return;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* mc = cairo_create(mask);
    // Cairo applies the last transform first: points are offset by dx, dy in user units, taken to
    // device pixels by m, then moved to the mask's corner.
    cairo_translate(mc, -ix0, -iy0);
    cairo_transform(mc, &m);
    cairo_translate(mc, dx, dy);
    shape(mc);
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    cairo_fill(mc);
    cairo_destroy(mc);
    cairo_surface_flush(mask);
    int stride = cairo_image_surface_get_stride(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    std::vector<uint8_t> a(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&a[static_cast<std::size_t>(y) * w], data + static_cast<std::size_t>(y) * stride, w);
    boxBlur(a, w, h, r);
    for (int y = 0; y < h; ++y)
        std::memcpy(data + static_cast<std::size_t>(y) * stride, &a[static_cast<std::size_t>(y) * w], w);
    cairo_surface_mark_dirty(mask);
    cairo_save(cr);
    // The mask is already in device pixels, so the caller's matrix must not be applied to it
    // again.
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, op);
    setColour(cr, c);
    cairo_mask_surface(cr, mask, ix0, iy0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

}  // namespace

void softShadow(cairo_t* cr, const std::function<void(cairo_t*)>& shape, double blur, double dx, double dy, Rgba c) {
    blurredMask(cr, shape, blur, dx, dy, c, CAIRO_OPERATOR_OVER);
}

void softGlow(cairo_t* cr, const std::function<void(cairo_t*)>& shape, double blur, Rgba c) {
    blurredMask(cr, shape, blur, 0, 0, c, CAIRO_OPERATOR_OVER);
}

// The buffer must hold w * h * 4 bytes. Colours are premultiplied with rounding for Cairo, so 200
// at alpha 128 is stored as 100. The filter is set after the source because it belongs to the
// pattern that call creates, and the restore lets go of that pattern before the surface is
// released.
void drawBitmap(cairo_t* cr, const std::vector<uint8_t>& rgba, int w, int h, double x, double y, double scale) {
    if (w <= 0 || h <= 0) return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int yy = 0; yy < h; ++yy) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<std::size_t>(yy) * stride);
        for (int xx = 0; xx < w; ++xx) {
            const uint8_t* p = &rgba[(static_cast<std::size_t>(yy) * w + xx) * 4];
            uint32_t a = p[3];
            uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            row[xx] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

}  // namespace contentgen
