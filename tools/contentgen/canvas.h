// A small RGBA canvas with soft shapes and a deterministic PNG writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace contentgen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

Rgba hexColour(const std::string& hex);  // "rrggbb" or "rrggbbaa"
Rgba mix(Rgba a, Rgba b, float t);
Rgba shade(Rgba c, float f);  // f < 1 darker, f > 1 lighter

struct Canvas {
    int width = 0, height = 0;
    std::vector<uint8_t> px;  // RGBA, straight alpha

    Canvas(int w, int h);
    void blend(int x, int y, Rgba c, float coverage);
    void fill(Rgba c);
    void verticalGradient(Rgba top, Rgba bottom);
    void rect(float x0, float y0, float x1, float y1, Rgba c);
    void roundRect(float x0, float y0, float x1, float y1, float radius, Rgba c);
    void ellipse(float cx, float cy, float rx, float ry, Rgba c);
    void ring(float cx, float cy, float r, float thickness, Rgba c);
    void radialGlow(float cx, float cy, float r, Rgba c);
    void line(float x0, float y0, float x1, float y1, float thickness, Rgba c);
    // Area under y = base + amp * sin(...) down to the bottom of the canvas.
    void hill(float base, float amp, float waves, float phase, Rgba c);
    // Copies a straight-alpha RGBA buffer over the canvas at (x, y).
    void drawImage(const std::vector<uint8_t>& rgba, int w, int h, int x, int y);
};

std::vector<uint8_t> encodePng(const Canvas& c);
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeFile(const std::string& path, const std::string& text);

}  // namespace contentgen
