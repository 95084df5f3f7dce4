/*
 * Rasterises soft-edged shapes into a straight-alpha RGBA byte buffer and encodes it as a PNG. The
 * shape routines turn a pixel centre's distance from an edge into a coverage between 0 and 1 and
 * hand it to blend, which does the bounds check and the source-over mixing; fill and the vertical
 * gradient overwrite bytes directly. encodePng reads the finished buffer, and writeFile puts bytes
 * on disk unless the file already holds the same ones.
 */
#include "tools/contentgen/canvas.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace contentgen {

namespace {
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
uint8_t to8(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }
}  // namespace

// A colour pair missing from the string reads as 1.0, and alpha counts only from eight digits on.
// "ff8000" gives red 1, green 128 / 255, blue 0 and alpha 1. The digits start at index 0, so there
// is no room for a leading sign such as '#'.
Rgba hexColour(const std::string& hex) {
    auto byte = [&](std::size_t i) {
        return i + 2 <= hex.size() ? std::stoi(hex.substr(i, 2), nullptr, 16) / 255.0f : 1.0f;
    };
    return {byte(0), byte(2), byte(4), hex.size() >= 8 ? byte(6) : 1.0f};
}

Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Up to 1 the factor scales toward black; above 1 the excess is the share of the way to white, so
// f = 1.5 takes 0.4 to 0.7. Alpha is kept.
Rgba shade(Rgba c, float f) {
    if (f <= 1) return {c.r * f, c.g * f, c.b * f, c.a};
    float t = f - 1;
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

Canvas::Canvas(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w) * h * 4, 0) {}

// Source-over for straight alpha: the colours are weighted by their alphas and divided by the
// resulting alpha oa. Half coverage of an opaque colour over an opaque pixel is the plain average.
// Points off the canvas are ignored, which lets callers such as drawImage pass any position.
void Canvas::blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    float sa = clamp01(c.a * coverage);
    if (sa <= 0) return;
    uint8_t* p = &px[(static_cast<std::size_t>(y) * width + x) * 4];
    float da = p[3] / 255.0f;
    float oa = sa + da * (1 - sa);
    auto ch = [&](float s, uint8_t d) {
        float dv = d / 255.0f;
        return oa > 0 ? (s * sa + dv * da * (1 - sa)) / oa : 0.0f;
    };
    p[0] = to8(ch(c.r, p[0]));
    p[1] = to8(ch(c.g, p[1]));
    p[2] = to8(ch(c.b, p[2]));
    p[3] = to8(oa);
}

void Canvas::fill(Rgba c) {
    for (int i = 0; i < width * height; ++i) {
        px[i * 4 + 0] = to8(c.r);
        px[i * 4 + 1] = to8(c.g);
        px[i * 4 + 2] = to8(c.b);
        px[i * 4 + 3] = to8(c.a);
    }
}

void Canvas::verticalGradient(Rgba top, Rgba bottom) {
    for (int y = 0; y < height; ++y) {
        // Dividing by height - 1 makes the last row exactly the bottom colour; a canvas one row
        // high uses the top colour instead of dividing by zero.
        Rgba c = mix(top, bottom, height > 1 ? static_cast<float>(y) / (height - 1) : 0.0f);
        uint8_t v[4] = {to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
        for (int x = 0; x < width; ++x) std::copy(v, v + 4, &px[(static_cast<std::size_t>(y) * width + x) * 4]);
    }
}

void Canvas::rect(float x0, float y0, float x1, float y1, Rgba c) { roundRect(x0, y0, x1, y1, 0, c); }

void Canvas::roundRect(float x0, float y0, float x1, float y1, float radius, Rgba c) {
    int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1),
        ix1 = std::min(width, static_cast<int>(std::ceil(x1)) + 1);
    int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1),
        iy1 = std::min(height, static_cast<int>(std::ceil(y1)) + 1);
    float r = std::max(0.0f, std::min(radius, std::min(x1 - x0, y1 - y0) / 2));
    // The inner box (hx, hy) is the rectangle shrunk by the radius; d is the signed distance from
    // the rounded edge, negative inside. A pixel centre right on the edge has d = 0 and gets
    // coverage 0.5, and the ramp is one pixel wide. The loop bounds go one pixel further to hold
    // it.
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            float qx = std::fabs(x + 0.5f - cx) - hx, qy = std::fabs(y + 0.5f - cy) - hy;
            float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
            blend(x, y, c, clamp01(0.5f - d));
        }
}

void Canvas::ellipse(float cx, float cy, float rx, float ry, Rgba c) {
    if (rx <= 0 || ry <= 0) return;
    int ix0 = std::max(0, static_cast<int>(cx - rx) - 2), ix1 = std::min(width, static_cast<int>(cx + rx) + 2);
    int iy0 = std::max(0, static_cast<int>(cy - ry) - 2), iy1 = std::min(height, static_cast<int>(cy + ry) + 2);
    float rm = std::min(rx, ry);
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            // Only an approximate distance: the error in unit-circle space is scaled by the
            // smaller radius, so the edge is softer along the longer axis of a stretched ellipse.
            float d = (std::sqrt(dx * dx + dy * dy) - 1) * rm;
            blend(x, y, c, clamp01(0.5f - d));
        }
}

void Canvas::ring(float cx, float cy, float r, float thickness, Rgba c) {
    int ix0 = std::max(0, static_cast<int>(cx - r - thickness) - 2),
        ix1 = std::min(width, static_cast<int>(cx + r + thickness) + 2);
    int iy0 = std::max(0, static_cast<int>(cy - r - thickness) - 2),
        iy1 = std::min(height, static_cast<int>(cy + r + thickness) + 2);
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float d = std::fabs(std::sqrt(dx * dx + dy * dy) - r) - thickness / 2;
            blend(x, y, c, clamp01(0.5f - d));
        }
}

void Canvas::radialGlow(float cx, float cy, float r, Rgba c) {
    int ix0 = std::max(0, static_cast<int>(cx - r)), ix1 = std::min(width, static_cast<int>(cx + r) + 1);
    int iy0 = std::max(0, static_cast<int>(cy - r)), iy1 = std::min(height, static_cast<int>(cy + r) + 1);
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float t = 1 - std::sqrt(dx * dx + dy * dy) / r;
            if (t > 0) blend(x, y, c, t * t);
        }
}

void Canvas::line(float x0, float y0, float x1, float y1, float thickness, Rgba c) {
    float h = thickness / 2;
    int ix0 = std::max(0, static_cast<int>(std::min(x0, x1) - h) - 2),
        ix1 = std::min(width, static_cast<int>(std::max(x0, x1) + h) + 2);
    int iy0 = std::max(0, static_cast<int>(std::min(y0, y1) - h) - 2),
        iy1 = std::min(height, static_cast<int>(std::max(y0, y1) + h) + 2);
    float vx = x1 - x0, vy = y1 - y0, len2 = vx * vx + vy * vy;
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) {
            float px_ = x + 0.5f - x0, py = y + 0.5f - y0;
            // The nearest point on the segment is clamped to its ends, which rounds them; a
            // segment of zero length becomes a dot.
            float t = len2 > 0 ? std::clamp((px_ * vx + py * vy) / len2, 0.0f, 1.0f) : 0.0f;
            float dx = px_ - t * vx, dy = py - t * vy;
            float d = std::sqrt(dx * dx + dy * dy) - h;
            blend(x, y, c, clamp01(0.5f - d));
        }
}

void Canvas::hill(float base, float amp, float waves, float phase, Rgba c) {
    for (int x = 0; x < width; ++x) {
        float top = base + amp * std::sin(phase + waves * 6.2831853f * (x + 0.5f) / width);
        for (int y = std::max(0, static_cast<int>(top) - 1); y < height; ++y)
            blend(x, y, c, clamp01(y + 0.5f - top + 0.5f));
    }
}

void Canvas::drawImage(const std::vector<uint8_t>& rgba, int w, int h, int ox, int oy) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            if (s[3] == 0) continue;
            blend(ox + x, oy + y, {s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, 1.0f}, s[3] / 255.0f);
        }
}

namespace {
void put32(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x >> 24));
    v.push_back(static_cast<uint8_t>(x >> 16));
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}
// The PNG length field counts the data alone, while the checksum covers the four type letters and
// the data, hence the start mark taken after the length.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, &out[start], static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}
}  // namespace

std::vector<uint8_t> encodePng(const Canvas& c) {
    const std::size_t stride = static_cast<std::size_t>(c.width) * 4;
    // Each row has one extra leading byte naming its filter. The filters store differences, which
    // compress better than the raw values.
    std::vector<uint8_t> raw((stride + 1) * c.height);
    for (int y = 0; y < c.height; ++y) {
        uint8_t* row = &raw[y * (stride + 1)];
        const uint8_t* src = &c.px[y * stride];
        const uint8_t* up = y > 0 ? &c.px[(y - 1) * stride] : nullptr;
        row[0] = up ? 2 : 1;  // Up filter below the first row, Sub on it
        for (std::size_t i = 0; i < stride; ++i) {
            uint8_t pred = up ? up[i] : (i >= 4 ? src[i - 4] : 0);
            // The difference wraps modulo 256, as PNG expects: 5 under a pixel of 250 is stored as
            // 11.
            row[1 + i] = static_cast<uint8_t>(src[i] - pred);
        }
    }
    // compressBound gives the worst-case size; compress2 then writes the real length into zlen,
    // and the buffer is cut to it before it becomes the IDAT chunk.
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(zlen);
    compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 6);
    z.resize(zlen);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(c.width));
    put32(ihdr, static_cast<uint32_t>(c.height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Leave an identical file untouched so that its time stamp stays.
    {
        // The inner scope closes the input stream before the same path is opened for truncation.
        // An unreadable or absent file simply falls through to the write.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes) return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool writeFile(const std::string& path, const std::string& text) {
    return writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace contentgen
