/*
 * Reads the list of pictures and draws each one at a given scale. drawPicture offers an entry to
 * drawCast, then to drawScenery, and falls back to drawPlaceholder, which picks simple shapes by
 * the entry's shape word. Within a placeholder, the file name can choose details such as wings or
 * a trunk, and a hash of the path seeds the random numbers. The same entry therefore gets the same
 * layout each time. Sizes are mostly fractions of the canvas, and later shapes cover earlier ones,
 * so the order of the drawing calls matters.
 */
#include "tools/contentgen/art.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tools/contentgen/cairo_draw.h"
#include "tools/contentgen/cast.h"
#include "tools/contentgen/scenery.h"

namespace contentgen {

// 32-bit FNV-1a. The bytes are taken as unsigned, so a name with accents hashes the same whether
// or not plain char is signed. The multiplication wraps modulo 2^32. A changed constant would
// alter the random layout of the placeholders.
uint32_t nameHash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

namespace {

// A small linear congruential generator with its whole state in s. Adding, removing or moving a
// call to next() shifts the numbers of all draws after it and so changes the picture.
struct Rng {
    uint32_t s;
    float next() {
        s = s * 1664525u + 1013904223u;
        // Uses the upper 24 bits, since the low bits of such a generator repeat quickly. 24 bits
        // fit a float exactly, and dividing by 2^24 gives a value from 0 up to but not including
        // 1.
        return static_cast<float>((s >> 8) & 0xFFFFFF) / 16777216.0f;
    }
};

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool endsWith(const std::string& s, const std::string& e) {
    // The size test comes first, because the subtraction would wrap round for an ending longer
    // than the string.
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// Gives the part after the last slash, or the whole path when there is none. Words in a directory
// name thus do not affect which features are drawn.
std::string baseName(const std::string& path) {
    auto p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

const Rgba kWhite{1, 1, 1, 1};
const Rgba kInk{0.12f, 0.12f, 0.16f, 1};

// Builds a figure from back to front: wings or legs, tail, body, head, ears, eyes, mouth. Words in
// the name switch the features on.
void drawCharacter(Canvas& c, const std::string& name, Rgba col, Rng& rng) {
    float w = static_cast<float>(c.width), h = static_cast<float>(c.height), m = std::min(w, h);
    // Only the eyes depend on this, so an open and a blinking picture of equal size whose names
    // otherwise choose the same features match everywhere else.
    bool blink = endsWith(name, "_blink") || contains(name, "blink");
    bool bug = contains(name, "weta") || contains(name, "spikey") || contains(name, "bug") || contains(name, "slug") ||
               contains(name, "worm");
    bool bird = contains(name, "vorla") || contains(name, "feather") || contains(name, "skerrin");
    bool rat = contains(name, "rat");
    Rgba dark = shade(col, 0.6f);
    // Limbs are pictures of their own: one thick stroke with a blob at the lower end, and no body
    // or face.
    if (contains(name, "arm") || contains(name, "leg")) {
        // The wider dark stroke goes first, and the narrower one leaves an edge of 0.03 * m on
        // each side. Body and head get their outlines in the same way.
        c.line(w * 0.2f, h * 0.2f, w * 0.8f, h * 0.8f, m * 0.22f, dark);
        c.line(w * 0.2f, h * 0.2f, w * 0.8f, h * 0.8f, m * 0.16f, col);
        c.ellipse(w * 0.8f, h * 0.8f, m * 0.13f, m * 0.13f, shade(col, 1.2f));
        return;
    }
    if (bird) {
        c.ellipse(w * 0.25f, h * 0.5f, w * 0.24f, h * 0.12f, shade(col, 0.8f));
        c.ellipse(w * 0.75f, h * 0.5f, w * 0.24f, h * 0.12f, shade(col, 0.8f));
    }
    if (bug) {
        for (int i = 0; i < 3; ++i) {
            // Three pairs of legs, at 0.3, 0.5 and 0.7 of the width; their upper ends are later
            // hidden by the body.
            float x = w * (0.3f + 0.2f * i);
            c.line(x, h * 0.65f, x - w * 0.12f, h * 0.95f, m * 0.03f, dark);
            c.line(x, h * 0.65f, x + w * 0.12f, h * 0.95f, m * 0.03f, dark);
        }
        c.line(w * 0.45f, h * 0.2f, w * 0.3f, h * 0.02f, m * 0.02f, dark);
        c.line(w * 0.55f, h * 0.2f, w * 0.7f, h * 0.02f, m * 0.02f, dark);
    } else if (!bird) {
        c.line(w * 0.4f, h * 0.8f, w * 0.38f, h * 0.98f, m * 0.07f, dark);
        c.line(w * 0.6f, h * 0.8f, w * 0.62f, h * 0.98f, m * 0.07f, dark);
    }
    if (rat) c.line(w * 0.78f, h * 0.72f, w * 0.98f, h * 0.5f, m * 0.03f, dark);
    // Body and head.
    c.ellipse(w * 0.5f, h * 0.62f, w * 0.3f, h * 0.26f, dark);
    c.ellipse(w * 0.5f, h * 0.62f, w * 0.28f, h * 0.24f, col);
    float hr = m * 0.22f;
    float hy = h * 0.3f;
    c.ellipse(w * 0.5f, hy, hr + m * 0.015f, hr + m * 0.015f, dark);
    c.ellipse(w * 0.5f, hy, hr, hr, shade(col, 1.15f));
    if (rat || contains(name, "rudo") || contains(name, "tesk") || contains(name, "mirel")) {
        c.ellipse(w * 0.5f - hr * 0.8f, hy - hr * 0.8f, hr * 0.3f, hr * 0.3f, shade(col, 1.1f));
        c.ellipse(w * 0.5f + hr * 0.8f, hy - hr * 0.8f, hr * 0.3f, hr * 0.3f, shade(col, 1.1f));
    }
    // Eyes, open or closed.
    for (int side = -1; side <= 1; side += 2) {
        float ex = w * 0.5f + side * hr * 0.4f, ey = hy - hr * 0.1f;
        if (blink) {
            // The stroke is at least 1.5 pixels wide, so that closed eyes remain visible in a
            // small picture.
            c.line(ex - hr * 0.2f, ey, ex + hr * 0.2f, ey, std::max(1.5f, hr * 0.08f), kInk);
        } else {
            c.ellipse(ex, ey, hr * 0.2f, hr * 0.24f, kWhite);
            c.ellipse(ex, ey + hr * 0.04f, hr * 0.1f, hr * 0.12f, kInk);
        }
    }
    c.line(w * 0.5f - hr * 0.25f, hy + hr * 0.45f, w * 0.5f + hr * 0.25f, hy + hr * 0.45f, std::max(1.5f, hr * 0.06f),
           shade(col, 0.4f));
    (void)rng;
}

// Draws a leafy border, a bare trunk, a tree or a bush, depending on the name. A side found in the
// name also makes it a tree and moves the trunk away from the middle.
void drawFoliage(Canvas& c, const std::string& name, Rgba col, Rng& rng) {
    float w = static_cast<float>(c.width), h = static_cast<float>(c.height), m = std::min(w, h);
    int side = 0;
    if (endsWith(name, "_l") || contains(name, "_l_") || contains(name, "L")) side = -1;
    if (endsWith(name, "_r") || contains(name, "_r_") || contains(name, "R")) side = 1;
    if (contains(name, "edge")) {
        // A leafy frame around a clear middle.
        for (int i = 0; i < 40; ++i) {
            // Each step puts one clump of the same size and shade on each of the four sides. At i
            // = 10, t is 0.25, a quarter of the way along each side.
            float t = i / 40.0f;
            float r = m * (0.08f + 0.05f * rng.next());
            Rgba leaf = shade(col, 0.8f + 0.4f * rng.next());
            c.ellipse(w * t, r * 0.6f, r, r, leaf);
            c.ellipse(w * t, h - r * 0.6f, r, r, leaf);
            c.ellipse(r * 0.6f, h * t, r, r, leaf);
            c.ellipse(w - r * 0.6f, h * t, r, r, leaf);
        }
        return;
    }
    bool tree = contains(name, "tree") || contains(name, "trunk") || side != 0 || contains(name, "branch");
    // The trunk stands at 30% of the width for the left side, 70% for the right and in the middle
    // otherwise.
    float tx = side < 0 ? w * 0.3f : (side > 0 ? w * 0.7f : w * 0.5f);
    Rgba bark{0.45f, 0.3f, 0.18f, 1};
    if (tree) {
        c.roundRect(tx - w * 0.07f, h * 0.35f, tx + w * 0.07f, h, w * 0.02f, bark);
        // A trunk ends here, before any leaves are drawn.
        if (contains(name, "trunk")) return;
    }
    float cy = tree ? h * 0.32f : h * 0.6f;
    int n = tree ? 7 : 9;
    for (int i = 0; i < n; ++i) {
        // The clumps are spread evenly round the crown, each turned by up to one radian. With 7
        // clumps the even spacing is about 0.9 radian, so neighbours can overlap or change places.
        float a = 6.2831853f * i / n + rng.next();
        float rr = m * (tree ? 0.18f : 0.16f) * (0.8f + 0.4f * rng.next());
        float cx = tx + std::cos(a) * w * (tree ? 0.16f : 0.3f);
        float yy = cy + std::sin(a) * h * (tree ? 0.14f : 0.15f);
        c.ellipse(cx, yy, rr, rr, shade(col, 0.75f));
        // The lighter clump is a little smaller and moved up and left, which leaves a darker rim
        // at the lower right.
        c.ellipse(cx - rr * 0.1f, yy - rr * 0.1f, rr * 0.9f, rr * 0.9f, shade(col, 0.9f + 0.3f * rng.next()));
    }
    // A plain clump in the middle fills the hole that the ring could leave.
    c.ellipse(tx, cy, m * 0.2f, m * 0.2f, col);
}

void drawClouds(Canvas& c, Rgba col, Rng& rng, int count) {
    float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    for (int i = 0; i < count; ++i) {
        // Declarators in one declaration are evaluated from left to right, so the random numbers
        // go to cx and cy in a fixed order. As arguments of a single call they would have no fixed
        // order.
        float cx = w * (0.1f + 0.8f * rng.next()), cy = h * (0.3f + 0.4f * rng.next());
        float rx = w * (0.08f + 0.08f * rng.next()), ry = h * (0.12f + 0.12f * rng.next());
        c.ellipse(cx, cy, rx, ry, col);
        c.ellipse(cx + rx * 0.7f, cy + ry * 0.2f, rx * 0.8f, ry * 0.8f, col);
        c.ellipse(cx - rx * 0.7f, cy + ry * 0.25f, rx * 0.7f, ry * 0.7f, col);
    }
}

}  // namespace

// Reads one entry per line, with fields split at white space, so a path cannot contain a space.
// The first bad line ends the reading and returns an empty list with error set. A manifest without
// entries also gives an empty list, but leaves error as it was, so callers should pass in an empty
// string.
std::vector<ArtEntry> readArtManifest(const std::string& text, std::string& error) {
    std::vector<ArtEntry> out;
    std::istringstream in(text);
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        ++no;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        ArtEntry e;
        std::string sets;
        // Zero and negative sizes are refused here. Words after the colour are ignored, and the
        // shape is not checked: an unknown one is later drawn as a prop.
        if (!(ls >> e.path >> sets >> e.width >> e.height >> e.shape >> e.colour) || e.width <= 0 || e.height <= 0) {
            error = "art manifest line " + std::to_string(no) + " is not \"path sets width height shape colour\"";
            return {};
        }
        // Any word other than "both" means the full size file only.
        e.bothSets = sets == "both";
        out.push_back(std::move(e));
    }
    return out;
}

// Draws from the shape word alone and always returns a canvas. The pixel size is the entry's size
// times scale.
Canvas drawPlaceholder(const ArtEntry& e, float scale, TextRenderer& tr, const std::string& labelFont) {
    // Rounded to the nearest pixel and never below 1, so a tiny entry still has a canvas. A width
    // of 101 at scale 0.5 gives 50.5, which becomes 51.
    int W = std::max(1, static_cast<int>(std::lround(e.width * scale)));
    int H = std::max(1, static_cast<int>(std::lround(e.height * scale)));
    Canvas c(W, H);
    float w = static_cast<float>(W), h = static_cast<float>(H), m = std::min(w, h);
    Rgba col = hexColour(e.colour);
    // Seeded by the path and not by the size, so the full and the half size picture get the same
    // random layout.
    Rng rng{nameHash(e.path)};
    const std::string name = baseName(e.path);
    const std::string& k = e.shape;
    bool label = false;
    if (k == "sky") {
        c.verticalGradient(shade(col, 0.85f), shade(col, 1.5f));
        drawClouds(c, {1, 1, 1, 0.55f}, rng, 3);
    } else if (k == "veil") {
        c.verticalGradient({1, 1, 1, 1}, {0.86f, 0.93f, 1, 1});
    } else if (k == "dots") {
        // The spacing follows the scale, 48 pixels at 1 and 24 at 0.5, but stays at 4 or more so
        // that the loops always advance.
        float step = std::max(4.0f, 48 * scale);
        for (float y = step / 2; y < h; y += step)
            for (float x = step / 2; x < w; x += step) c.ellipse(x, y, step * 0.12f, step * 0.12f, {1, 1, 1, 0.35f});
        label = false;
    } else if (k == "launch") {
        c.verticalGradient(shade(col, 0.7f), shade(col, 1.4f));
        drawClouds(c, {1, 1, 1, 0.3f}, rng, 4);
        c.hill(h * 0.78f, h * 0.04f, 1.5f, 0.3f, {0.3f, 0.55f, 0.3f, 1});
        drawLabel(c, tr, labelFont, "Orbelune", w / 2, h * 0.42f, static_cast<int>(h / 6), w * 0.8f, kWhite,
                  shade(col, 0.4f));
        label = false;
    } else if (k == "panel") {
        c.roundRect(0, 0, w, h, m * 0.08f, shade(col, 0.7f));
        c.roundRect(m * 0.02f, m * 0.02f, w - m * 0.02f, h - m * 0.02f, m * 0.07f, col);
    } else if (k == "ground") {
        // Three layers from back to front, each starting lower than the one before.
        c.hill(h * 0.3f, h * 0.08f, 1.5f, rng.next() * 6, shade(col, 0.8f));
        c.hill(h * 0.42f, h * 0.06f, 2.5f, rng.next() * 6, col);
        c.hill(h * 0.75f, h * 0.03f, 3.0f, rng.next() * 6, shade(col, 0.85f));
    } else if (k == "foliage") {
        drawFoliage(c, name, col, rng);
    } else if (k == "character") {
        drawCharacter(c, name, col, rng);
    } else if (k == "cloud") {
        drawClouds(c, {col.r, col.g, col.b, 0.92f}, rng, 4);
    } else if (k == "shadow") {
        drawClouds(c, {col.r, col.g, col.b, 0.5f}, rng, 3);
    } else if (k == "glow") {
        c.radialGlow(w / 2, h / 2, m / 2, col);
    } else if (k == "frame") {
        c.roundRect(0, 0, w, h, m * 0.05f, shade(col, 0.7f));
        c.roundRect(m * 0.05f, m * 0.05f, w - m * 0.05f, h - m * 0.05f, m * 0.04f, {1, 1, 1, 0.25f});
    } else if (k == "thumb") {
        c.roundRect(0, 0, w, h, m * 0.12f, shade(col, 0.8f));
        // The small landscape is drawn on a canvas of its own, then only its middle is copied, so
        // the frame stays visible round it.
        Canvas inner(W, H);
        inner.verticalGradient(shade(col, 1.2f), shade(col, 0.9f));
        inner.hill(h * 0.65f, h * 0.05f, 1.5f, 1, {0.45f, 0.65f, 0.35f, 1});
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // How far the pixel centre lies outside the inner rectangle in each direction; it
                // is inside when both values are negative. For 100x100 the margin is 6: column 6
                // gives 43.5 - 44 = -0.5 and is copied, column 5 gives 0.5 and stays frame.
                float qx = std::fabs(x + 0.5f - w / 2) - (w / 2 - m * 0.06f),
                      qy = std::fabs(y + 0.5f - h / 2) - (h / 2 - m * 0.06f);
                if (qx < 0 && qy < 0) {
                    // Pixels are stored row by row with four bytes each. The index is widened to
                    // size_t before the multiplication.
                    const uint8_t* p = &inner.px[(static_cast<std::size_t>(y) * W + x) * 4];
                    c.blend(x, y, {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1}, 1);
                }
            }
    } else if (k == "button") {
        // Nearly square buttons are drawn round. The sides may differ by an eighth of the longer
        // one: 100x90 differs by 10, within 12, and is round; 100x80 is a rounded bar.
        if (std::abs(W - H) <= std::max(W, H) / 8) {
            c.ellipse(w / 2, h / 2, w / 2, h / 2, shade(col, 0.7f));
            c.ellipse(w / 2, h / 2, w / 2 - m * 0.05f, h / 2 - m * 0.05f, col);
            c.ellipse(w * 0.4f, h * 0.35f, w * 0.15f, h * 0.1f, {1, 1, 1, 0.5f});
        } else {
            c.roundRect(0, 0, w, h, m * 0.3f, shade(col, 0.7f));
            c.roundRect(m * 0.05f, m * 0.05f, w - m * 0.05f, h - m * 0.05f, m * 0.25f, col);
        }
    } else {  // prop
        // Also the result for any shape word not handled above.
        c.roundRect(0, 0, w, h, m * 0.1f, shade(col, 0.7f));
        c.roundRect(m * 0.04f, m * 0.04f, w - m * 0.04f, h - m * 0.04f, m * 0.08f, col);
    }
    if (label) {
        std::string text = e.path.rfind("images/", 0) == 0 ? e.path.substr(7) : e.path;
        int size = std::clamp(static_cast<int>(m / 6), 8, std::max(8, static_cast<int>(120 * scale)));
        drawLabel(c, tr, labelFont, text, w / 2, h / 2, size, w * 0.92f, kInk, kWhite);
    }
    return c;
}

// Tries the drawing code in order and takes the first that returns true. If both return false, the
// placeholder starts on a fresh canvas, so nothing left on pic reaches the result.
Canvas drawPicture(const ArtEntry& e, float scale, TextRenderer& tr, const std::string& labelFont) {
    int W = std::max(1, static_cast<int>(std::lround(e.width * scale)));
    int H = std::max(1, static_cast<int>(std::lround(e.height * scale)));
    // Takes both the pixel size and the entry's own size. The drawing calls below are given the
    // entry's size, whatever the scale.
    Picture pic(W, H, e.width, e.height);
    if (drawCast(pic.cr(), e.path, e.width, e.height)) return pic.toCanvas();
    if (drawScenery(pic.cr(), e, tr, labelFont)) return pic.toCanvas();
    return drawPlaceholder(e, scale, tr, labelFont);
}

}  // namespace contentgen
