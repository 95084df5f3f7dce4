// The pieces the scenery is drawn from: each page's light and palette, and the
// drawers of layers, props and interface pictures.
#pragma once

#include <cairo.h>

#include <string>

#include "tools/contentgen/cairo_draw.h"
#include "tools/contentgen/textrender.h"

namespace contentgen {

// The light of a page: sky, hills, leaves, bark and ground.
struct Mood {
    Rgba skyTop, skyBottom;
    Rgba hillFar, hillNear;
    Rgba leafDark, leafMid, leafLight;
    Rgba trunk, ground, groundDark;
    Rgba cloud;
    bool night = false;
    bool sun = true;
};

Mood moodOf(const std::string& folder);

// One picture being drawn: its user space is w x h (its size on the screen).
struct Scene {
    cairo_t* cr;
    double w, h;
    std::string folder, name;
    Mood mood;
    Dice dice;
    int side;  // -1: the left half of a pair, +1: the right half, 0: a whole picture
    TextRenderer& tr;
    const std::string& font;
};

// Layers by kind.
bool drawSkyLayer(Scene& s);
bool drawGroundLayer(Scene& s);
bool drawFoliageLayer(Scene& s);
bool drawCloudLayer(Scene& s);
bool drawShadowLayer(Scene& s);
bool drawGlowLayer(Scene& s);
// Things with a drawing of their own (the machine, the phone, the card, the moon...).
bool drawProp(Scene& s);
// Buttons, icons, the page map, the language bubbles, the maker's mark.
bool drawInterface(Scene& s);

// Shared shapes.
void paintSky(cairo_t* cr, double w, double h, const Mood& m);
// A round-topped tree standing on (x, base), `height` tall.
void drawTree(cairo_t* cr, double x, double base, double height, const Mood& m, Dice& d, double tone = 1);
// A clump of leaves: round puffs filling the ellipse (cx, cy, rx, ry).
void drawBush(cairo_t* cr, double cx, double cy, double rx, double ry, const Mood& m, Dice& d, double tone = 1);
// Hills from y = base (amplitude amp) down to `bottom`; the outline flattens to `base`
// over the last fifth of the width on the side `flatSide` (-1 left, +1 right, 0 none).
void drawHills(cairo_t* cr, double w, double base, double amp, double bottom, Rgba c, Dice& d, int flatSide);
// The machine, facing right, its body centred at (x, y), `size` wide.
void drawMachine(cairo_t* cr, double x, double y, double size, bool smoke);
// The machine seen from the front, as two halves: the middle of its 820 x 420 box at x = cx,
// its top at y = 0, k picture units per box unit.
void drawMachineFront(cairo_t* cr, double cx, double k);
// A soft puff of smoke or dust.
void drawPuff(cairo_t* cr, double cx, double cy, double r, Rgba c, Dice& d);
// Words drawn centred at (cx, cy), at most maxW wide.
void drawWords(Scene& s, const std::string& text, double cx, double cy, double size, double maxW, Rgba fill,
               Rgba outline);
// A small rendering of a page's scene for the page map, in the square (0, 0, side, side).
void drawThumbnail(Scene& s, const std::string& page);

Rgba lighter(Rgba c, double t);
Rgba darker(Rgba c, double t);
Rgba blend(Rgba a, Rgba b, double t);

}  // namespace contentgen
