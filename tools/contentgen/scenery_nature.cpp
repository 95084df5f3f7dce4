// Skies, hills, grounds, trees, bushes, clouds, shadows and glows.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "tools/contentgen/scenery_parts.h"

namespace contentgen {

namespace {

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
// Searching backwards from position 0 can match nowhere but at the very start, so a long name is
// not scanned to its end for the prefix.
bool starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Eases from 0 to 1 with no slope at either end, so whatever is scaled by it starts and stops
// without a kink. Input outside 0 to 1 is clamped, which lets callers pass raw ratios: 0.25 gives
// 0.156, 0.5 gives 0.5, and 1.8 gives 1.
double smooth(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Draws as if the picture stood on the left: the right half is the left one mirrored,
// so that every half keeps its features on its outer side.
void outerLeft(Scene& s) {
    // The translate has to come before the scale: together they send x to w - x, so a feature
    // drawn at 0.2 w lands at 0.8 w. The change stays on the context, so callers wrap this in
    // cairo_save and cairo_restore. Sides of 0 and below are left alone.
    if (s.side > 0) {
        cairo_translate(s.cr, s.w, 0);
        cairo_scale(s.cr, -1, 1);
    }
}

// Flattening towards the inner edge of a half (x measured from its outer edge).
double innerFlat(const Scene& s, double x) { return s.side == 0 ? 1.0 : 1.0 - smooth((x / s.w - 0.7) / 0.22); }

// The centre is cx, cy, and rx and ry are half sizes. Five puffs sit at 10, 30, 50, 70 and 90
// percent of the width. Before the random factor the middle one has radius ry and the outer ones
// about 0.69 ry, which gives the domed outline.
void drawCloud(cairo_t* cr, double cx, double cy, double rx, double ry, Rgba c, Dice& d) {
    // Overlapping round puffs over a flat bottom, lit from above.
    std::vector<std::array<double, 3>> puffs;
    int n = 5;
    for (int i = 0; i < n; ++i) {
        double t = (i + 0.5) / n;
        double r = ry * (0.55 + 0.45 * std::sin(t * M_PI)) * d.range(0.85, 1.1);
        puffs.push_back({cx - rx + 2 * rx * t, cy + ry * 0.35 - r * 0.7, r});
    }
    auto path = [&](cairo_t* c2) {
        for (auto& p : puffs) ellipsePath(c2, p[0], p[1], p[2] * 1.05, p[2]);
        // The rounded slab joins the lower parts of the puffs, so no gaps show between them along
        // the base.
        roundRectPath(c2, cx - rx, cy - ry * 0.2, 2 * rx, ry * 0.6, ry * 0.3);
    };
    cairo_save(cr);
    path(cr);
    setLinear(cr, 0, cy - ry, 0, cy + ry * 0.45, {{0, lighter(c, 0.5)}, {0.6, c}, {1, darker(c, 0.12)}});
    // The puffs overlap each other and the slab within one path. An even-odd rule would turn the
    // overlaps into holes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Scatters n stars over the area from 0, 0 to w, h. Each one takes four draws from the dice, and
// its opacity lies between half of alpha and alpha.
void drawStars(cairo_t* cr, double w, double h, Dice& d, int n, double alpha) {
    for (int i = 0; i < n; ++i) {
        double x = d.range(0, w), y = d.range(0, h), r = d.range(1.5, 4.5);
        double a = alpha * d.range(0.5, 1);
        // The first of each nine stars is a larger four-pointed sparkle: with n = 60 these are
        // numbers 0, 9, 18 and so on up to 54, seven in all.
        if (i % 9 == 0) {
            starPath(cr, x, y, r * 3, r * 1.1, 4, 0);
            fillPath(cr, {1, 0.97, 0.8, static_cast<float>(a)});
        } else {
            ellipsePath(cr, x, y, r, r);
            fillPath(cr, {1, 1, 0.92, static_cast<float>(a)});
        }
    }
}

// Here y is the line the tufts stand on. Each tuft is one closed shape with three blades, whose
// tips rise 1.1, 1.4 and 1.0 times s above y; the control points pull the outline down between the
// tips.
void grassTufts(cairo_t* cr, double w, double y, double size, Rgba c, Dice& d, int n) {
    for (int i = 0; i < n; ++i) {
        double x = d.range(0, w), s = size * d.range(0.6, 1.3);
        cairo_move_to(cr, x - s * 0.5, y);
        cairo_curve_to(cr, x - s * 0.4, y - s * 0.5, x - s * 0.6, y - s * 0.9, x - s * 0.7, y - s * 1.1);
        cairo_curve_to(cr, x - s * 0.2, y - s * 0.7, x - s * 0.1, y - s * 0.4, x, y - s * 1.4);
        cairo_curve_to(cr, x + s * 0.1, y - s * 0.5, x + s * 0.3, y - s * 0.6, x + s * 0.8, y - s);
        cairo_curve_to(cr, x + s * 0.5, y - s * 0.5, x + s * 0.5, y - s * 0.3, x + s * 0.5, y);
        cairo_close_path(cr);
        fillPath(cr, c);
    }
}

void flowers(cairo_t* cr, double w, double y0, double y1, double size, Dice& d, int n) {
    static const Rgba petals[] = {{1, 1, 1, 1}, {1, 0.85, 0.3, 1}, {0.95, 0.55, 0.7, 1}, {0.7, 0.7, 1, 1}};
    for (int i = 0; i < n; ++i) {
        double x = d.range(0, w), y = d.range(y0, y1), s = size * d.range(0.7, 1.2);
        // The colour follows the index and takes no draw, so the four colours come out evenly: 12
        // flowers give three of each.
        Rgba p = petals[i % 4];
        for (int k = 0; k < 5; ++k) {
            // Petal centres lie 0.5 s from the middle and their radius is 0.38 s, so neighbours
            // overlap and the five read as one bloom.
            double a = k * 2 * M_PI / 5;
            ellipsePath(cr, x + std::cos(a) * s * 0.5, y + std::sin(a) * s * 0.5, s * 0.38, s * 0.38);
        }
        fillPath(cr, p);
        ellipsePath(cr, x, y, s * 0.28, s * 0.28);
        fillPath(cr, {1, 0.75, 0.2, 1});
    }
}

// A row of treetops along y = base (their tops up to base - height), filled down to bottom.
void treeLine(Scene& s, double base, double height, double bottom, Rgba c, Dice& d, double step) {
    cairo_t* cr = s.cr;
    // The first and last points are the bottom corners, pushed 10 units outside the picture so
    // that the side walls of the shape are not seen. The points between them are the treetops.
    std::vector<std::pair<double, double>> pts;
    pts.push_back({-10, bottom});
    for (double x = -step; x <= s.w + step; x += step * d.range(0.7, 1.1)) {
        // This factor is 1 up to 0.7 of the width, 0.5 at 0.81 and 0 from 0.92 on, measured from
        // the outer edge. A scene that is no half gets 1 throughout.
        double f = innerFlat(s, x);
        // With a factor of 1 the top lies 0.35 to 1 times height above base. With 0 the random
        // part drops out and each top is exactly a quarter of height above base, so two halves
        // drawn with different dice still meet level. For base 500 and height 100 that is 465 to
        // 400 outside and 475 at the seam.
        double top = base - height * (0.35 + 0.65 * d.next()) * f - height * 0.25 * (1 - f);
        pts.push_back({x, top});
    }
    pts.push_back({s.w + 10, bottom});
    cairo_new_path(cr);
    cairo_move_to(cr, pts[0].first, pts[0].second);
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
        double x0 = pts[i].first, y0 = pts[i].second;
        double x1 = pts[i + 1].first, y1 = pts[i + 1].second;
        // Rises straight from the left bottom corner to the first treetop; the curves take over
        // from there.
        if (i == 1) cairo_line_to(cr, x0, y0);
        // A round bump between two tops.
        double mx = (x0 + x1) / 2, my = std::min(y0, y1) - (x1 - x0) * 0.35;
        // Both control points stand directly above their ends, which makes the bump steep-sided
        // and round. A curve like this climbs three quarters of the way to its control points: two
        // level tops 80 apart have them 28 higher, and the bump peaks 21 above the tops.
        cairo_curve_to(cr, x0, my, x1, my, x1, y1);
        (void)mx;
    }
    cairo_line_to(cr, s.w + 10, bottom);
    cairo_close_path(cr);
    fillPath(cr, c);
}

}  // namespace

Rgba blend(Rgba a, Rgba b, double t) { return mix(a, b, static_cast<float>(t)); }
// White is given the colour's own alpha, so lightening a translucent colour does not make it more
// solid. darker() does the same with a bluish near-black, which keeps shaded parts from going dead
// black.
Rgba lighter(Rgba c, double t) { return mix(c, {1, 1, 1, c.a}, static_cast<float>(t)); }
Rgba darker(Rgba c, double t) { return mix(c, {0.05f, 0.06f, 0.1f, c.a}, static_cast<float>(t)); }

// The spring day is set in full first, and each later branch replaces just the fields that differ.
// A name no branch knows therefore still gets a complete mood, and a new field needs its default
// here.
Mood moodOf(const std::string& f) {
    Mood m;
    // A bright spring day in the forest.
    m.skyTop = hex("5fb4ec");
    m.skyBottom = hex("d9f1ff");
    m.hillFar = hex("9fcf9a");
    m.hillNear = hex("6db35c");
    m.leafDark = hex("2f6b3a");
    m.leafMid = hex("4f9a45");
    m.leafLight = hex("8cc95a");
    m.trunk = hex("7a5234");
    m.ground = hex("8dbf55");
    m.groundDark = hex("5c8a3a");
    m.cloud = hex("ffffff");
    auto is = [&](std::initializer_list<const char*> l) {
        for (const char* x : l)
            if (f == x) return true;
        return false;
    };
    if (is({"pg5", "pg6", "pg15"})) {  // golden morning light deep in the forest
        m.skyTop = hex("f7b955");
        m.skyBottom = hex("fff1c9");
        m.hillFar = hex("b9c98a");
        m.leafDark = hex("2d5e35");
        m.leafMid = hex("5a9540");
        m.leafLight = hex("b3d35e");
    } else if (is({"pg7", "pg8", "pg9", "pg10", "pg11", "pg12", "pg14", "pg17"})) {  // the machine's haze
        m.skyTop = hex("8fb3c4");
        m.skyBottom = hex("e9ece0");
        m.hillFar = hex("a9bba0");
        m.hillNear = hex("7ea067");
        m.leafDark = hex("2e5a3a");
        m.leafMid = hex("4d8446");
        m.leafLight = hex("86b55a");
        m.ground = hex("9aa35a");
        m.groundDark = hex("6b6a3c");
        m.cloud = hex("eef0f2");
    } else if (f == "pg13") {  // caught high above the forest, among grey clouds
        m.skyTop = hex("9ea3ad");
        m.skyBottom = hex("dfe3ea");
        m.hillFar = hex("a7b8a8");
        m.cloud = hex("f2f4f8");
        m.sun = false;
    } else if (f == "pg19") {  // home at sunset
        m.skyTop = hex("f08a6c");
        m.skyBottom = hex("ffe2a8");
        m.hillFar = hex("d7a27c");
        m.hillNear = hex("8eaa5a");
        m.cloud = hex("fff0dc");
    } else if (f == "pg20") {  // night and the moon
        m.skyTop = hex("0b1640");
        m.skyBottom = hex("34488c");
        m.hillFar = hex("2b3d73");
        m.hillNear = hex("1e2d58");
        m.leafDark = hex("12203f");
        m.leafMid = hex("1f3560");
        m.leafLight = hex("3d5a8a");
        m.trunk = hex("2b2a44");
        m.ground = hex("243a5c");
        m.groundDark = hex("182842");
        m.cloud = hex("8ea0d0");
        m.night = true;
        m.sun = false;
    } else if (f == "pgabout") {
        m.skyTop = hex("7cc6ee");
        m.skyBottom = hex("f2fbff");
    }
    // Where a page paints a flat sky behind its pictures, the pictures' skies start from it.
    static const std::map<std::string, const char*> flat = {{"pg6", "c7e8d9"},  {"pg7", "ccdbe6"},  {"pg8", "dbd6c7"},
                                                            {"pg9", "9ecce6"},  {"pg10", "b3c7e0"}, {"pg11", "8ca8bd"},
                                                            {"pg13", "9ea3ad"}, {"pg14", "a3cceb"}, {"pg15", "b3cce6"},
                                                            {"pg16", "d5eff5"}, {"pg17", "807b94"}, {"pg18", "b8def5"}};
    // This runs after the branches and so overrides their sky colours while their leaves, hills
    // and ground stay. For example, pg6 keeps the golden-morning leaves but takes its sky from the
    // table, while pg5 is not listed and keeps the golden sky.
    if (auto it = flat.find(f); it != flat.end()) {
        m.skyTop = hex(it->second);
        // The lower colour is derived too, so a table entry replaces both ends of the gradient.
        // pg13 has the same top colour in its branch and in the table, yet its bottom colour still
        // changes here.
        m.skyBottom = lighter(m.skyTop, 0.6);
    }
    return m;
}

void paintSky(cairo_t* cr, double w, double h, const Mood& m) {
    setLinear(cr, 0, 0, 0, h, {{0, m.skyTop}, {1, m.skyBottom}});
    // The rectangle goes 2 units over each edge so that antialiasing leaves no thin translucent
    // border. It is added to the current path, so the path has to be empty on entry.
    cairo_rectangle(cr, -2, -2, w + 4, h + 4);
    cairo_fill(cr);
}

// Sums two sine waves with random phase and frequency, one broad and one finer, into a ridge
// filled down to bottom. flatSide below 0 levels the left end, above 0 the right end, and 0
// neither. Four draws are taken whatever the arguments are.
void drawHills(cairo_t* cr, double w, double base, double amp, double bottom, Rgba c, Dice& d, int flatSide) {
    double p1 = d.range(0, 6.28), p2 = d.range(0, 6.28), f1 = d.range(0.8, 1.6), f2 = d.range(2.2, 3.5);
    cairo_new_path(cr);
    cairo_move_to(cr, -2, bottom);
    for (int i = 0; i <= 96; ++i) {
        double x = w * i / 96.0, u = x / w;
        double flat = 1;
        if (flatSide < 0) flat = smooth(u / 0.22);
        // The waves fade out over the last 22 percent of the width and vanish at the edge, where
        // the ridge is exactly at base. At u = 0.89 they have half their height. Two halves with
        // the same base therefore join without a step.
        if (flatSide > 0) flat = smooth((1 - u) / 0.22);
        double y = base -
                   amp * flat * (0.65 * std::sin(p1 + f1 * 2 * M_PI * u) + 0.35 * std::sin(p2 + f2 * 2 * M_PI * u));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w + 2, bottom);
    cairo_close_path(cr);
    // The two wave weights add up to 1, so no crest rises above base - amp, and the gradient can
    // start there.
    setLinear(cr, 0, base - amp, 0, bottom, {{0, lighter(c, 0.08)}, {1, darker(c, 0.15)}});
    cairo_fill(cr);
}

// The foot stands at x, base. For a height of 100 the crown is centred 68 above the foot, reaches
// just under 100, and spreads about 36 to each side; callers choose their margins from these
// proportions.
void drawTree(cairo_t* cr, double x, double base, double height, const Mood& m, Dice& d, double tone) {
    Rgba haze = m.hillFar;
    // Distance haze: a tone of 1 gives the pure colour, and lower values slide it towards the far
    // hills, so trees further back look paler.
    auto t = [&](Rgba c) { return blend(haze, c, tone); };
    double tw = height * 0.085;
    // Trunk with two roots.
    cairo_move_to(cr, x - tw * 1.2, base);
    cairo_curve_to(cr, x - tw * 0.6, base - height * 0.08, x - tw * 0.5, base - height * 0.3, x - tw * 0.4,
                   base - height * 0.6);
    cairo_line_to(cr, x + tw * 0.4, base - height * 0.6);
    cairo_curve_to(cr, x + tw * 0.5, base - height * 0.3, x + tw * 0.6, base - height * 0.08, x + tw * 1.2, base);
    cairo_close_path(cr);
    setLinear(cr, x - tw, 0, x + tw, 0, {{0, t(lighter(m.trunk, 0.12))}, {1, t(darker(m.trunk, 0.25))}});
    cairo_fill(cr);
    // A branch.
    cairo_move_to(cr, x, base - height * 0.45);
    cairo_line_to(cr, x + tw * 2.2, base - height * 0.62);
    // Stroked before the crown, so that the leaves are painted over the branch and it seems to
    // grow into them.
    strokePath(cr, t(m.trunk), tw * 0.35);
    // Canopy: a dark mass, a lit mass, a few light leaves.
    double cy = base - height * 0.68, r = height * 0.3;
    std::vector<std::array<double, 3>> puffs;
    int n = 7;
    // A random starting angle turns the ring of seven puffs, so neighbouring trees do not share
    // one silhouette.
    double ph = d.range(0, 6.28);
    for (int i = 0; i < n; ++i) {
        double a = ph + i * 2 * M_PI / n;
        puffs.push_back({x + std::cos(a) * r * 0.62, cy + std::sin(a) * r * 0.5, r * d.range(0.42, 0.55)});
    }
    // The ring alone can leave a hole in the middle: its puffs sit 0.62 r out to the sides and may
    // have a radius of 0.42 r. This eighth puff closes it.
    puffs.push_back({x, cy, r * 0.62});
    for (auto& p : puffs) ellipsePath(cr, p[0], p[1] + r * 0.06, p[2] * 1.04, p[2]);
    fillPath(cr, t(m.leafDark));
    // The same puffs again, smaller and moved up and left. The dark mass under them stays visible
    // as a rim at the lower right, which reads as shade.
    for (auto& p : puffs) ellipsePath(cr, p[0] - p[2] * 0.12, p[1] - p[2] * 0.14, p[2] * 0.86, p[2] * 0.82);
    fillPath(cr, t(m.leafMid));
    for (int i = 0; i < 4; ++i) {
        // Picks ring puffs 0, 2, 4 and 6; the central puff at index 7 is not reached. Those below
        // the crown's centre are skipped, so the highlights stay on the lit upper half.
        auto& p = puffs[static_cast<std::size_t>(i * 2 % n)];
        if (p[1] > cy) continue;
        ellipsePath(cr, p[0] - p[2] * 0.3, p[1] - p[2] * 0.35, p[2] * 0.35, p[2] * 0.25);
    }
    fillPath(cr, t(m.leafLight));
}

// The centre is cx, cy with half sizes rx and ry, so the flat base lies at cy + ry. ry must not be
// 0, since the puff count comes from rx / ry.
void drawBush(cairo_t* cr, double cx, double cy, double rx, double ry, const Mood& m, Dice& d, double tone) {
    Rgba haze = m.hillFar;
    auto t = [&](Rgba c) { return blend(haze, c, tone); };
    std::vector<std::array<double, 3>> puffs;
    // Wide bushes get more puffs and narrow ones at least three: 200 by 100 gives 6. Each puff
    // takes one draw, so changing a bush's proportions also shifts the random numbers of whatever
    // is drawn after it.
    int n = std::max(3, static_cast<int>(rx / ry * 3));
    for (int i = 0; i < n; ++i) {
        double u = (i + 0.5) / n;
        double r = ry * (0.5 + 0.5 * std::sin(u * M_PI)) * d.range(0.8, 1.05);
        puffs.push_back({cx - rx + 2 * rx * u, cy + ry - r * 1.1, r});
    }
    for (auto& p : puffs) ellipsePath(cr, p[0], p[1], p[2] * 1.1, p[2]);
    roundRectPath(cr, cx - rx, cy + ry * 0.2, 2 * rx, ry * 0.8, ry * 0.3);
    // Keeps overlapping puffs solid. Nothing is saved here, so the rule remains set on the context
    // after the call.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    fillPath(cr, t(m.leafDark));
    for (auto& p : puffs) ellipsePath(cr, p[0] - p[2] * 0.1, p[1] - p[2] * 0.12, p[2] * 0.9, p[2] * 0.8);
    fillPath(cr, t(m.leafMid));
    for (auto& p : puffs) ellipsePath(cr, p[0] - p[2] * 0.35, p[1] - p[2] * 0.4, p[2] * 0.3, p[2] * 0.2);
    fillPath(cr, t(m.leafLight));
}

void drawPuff(cairo_t* cr, double cx, double cy, double r, Rgba c, Dice& d) {
    auto shape = [&](cairo_t* c2) { puffPath(c2, cx, cy, r * 0.8, r * 0.7, 7, 0.25, d.range(0, 6.28)); };
    // Each call of shape takes a draw for the puff's outline. Without the copy, the halo and the
    // body would get different outlines, and the result would depend on how often softShadow calls
    // shape.
    Dice keep = d;
    softShadow(cr, shape, r * 0.25, 0, 0, {c.r, c.g, c.b, c.a * 0.5f});
    // Rewinds to the state before the halo, so the next call of shape repeats the same outline.
    d = keep;
    shape(cr);
    // The inner circle is moved up and left of the outer one, which places the highlight there and
    // makes the puff look like a ball.
    setRadial(cr, cx - r * 0.3, cy - r * 0.35, r * 0.05, cx, cy, r,
              {{0, lighter(c, 0.35)}, {0.7, c}, {1, darker(c, 0.15)}});
    cairo_fill(cr);
    // Together with the draw in shape(cr), a puff moves the caller's dice on by two draws, however
    // many the halo used.
    d.next();
}

// ---------------------------------------------------------------------------

bool drawSkyLayer(Scene& s) {
    cairo_t* cr = s.cr;
    const Mood& m = s.mood;
    const std::string& n = s.name;
    // The special pictures are tested first and each returns at once; any other name falls through
    // to the general sky at the end. A new special case has to stand before that part.
    if (s.folder == "gui" && n == "filter") {
        // A deep night blue: page 20's night sky, and the dimming veil behind the page map,
        // the language bubbles and the cards.
        setLinear(cr, 0, 0, 0, s.h, {{0, hex("0f1c4d")}, {0.6, hex("22397a")}, {1, hex("34508f")}});
        cairo_paint(cr);
        setRadial(cr, s.w / 2, s.h * 0.45, 0, s.w * 0.6, {{0, {0.6f, 0.7f, 1, 0.18f}}, {1, {0.6f, 0.7f, 1, 0}}});
        cairo_paint(cr);
        return true;
    }
    if (n == "dots" || n == "dots1") {
        // Rows lie 48 apart and odd ones are shifted by half a step: the row at y = 24 starts at x
        // = 24, the row at y = 72 at x = 48.
        double step = 48;
        for (double y = step / 2; y < s.h; y += step)
            for (double x = step / 2 + (static_cast<int>(y / step) % 2) * step / 2; x < s.w; x += step)
                ellipsePath(cr, x, y, 5, 5);
        // All the dots form one path with a single fill, so they share the same opacity.
        fillPath(cr, {1, 1, 1, 0.35f});
        return true;
    }
    if (starts(s.folder, "pg13") && (n == "bg_l" || n == "bg_r")) {
        // Dark walls of roots and earth on the two sides of the fall.
        cairo_save(cr);
        outerLeft(s);
        // The last stop has no opacity, so the wall dissolves towards the inner edge and leaves
        // the middle of the spread open.
        setLinear(cr, 0, 0, s.w, 0, {{0, hex("5d5660")}, {0.7, hex("7a7279")}, {1, {0.48f, 0.45f, 0.47f, 0}}});
        cairo_rectangle(cr, 0, 0, s.w, s.h);
        cairo_fill(cr);
        for (int i = 0; i < 9; ++i) {
            double y = s.h * (i + 0.5) / 9;
            cairo_move_to(cr, 0, y);
            cairo_curve_to(cr, s.w * 0.3, y + 40, s.w * 0.5, y - 30, s.w * s.dice.range(0.55, 0.8),
                           y + s.dice.range(-40, 60));
            strokePath(cr, {0.42f, 0.3f, 0.22f, 0.9f}, s.dice.range(10, 22));
        }
        cairo_restore(cr);
        return true;
    }
    if (s.folder == "pg13" && n == "back") {
        // The bright sky beyond the ring of clouds.
        setRadial(cr, s.w / 2, s.h * 0.45, 0, s.w * 0.7,
                  {{0, hex("fff6d8")}, {0.45, hex("bfe0f5")}, {1, hex("8fb8d8")}});
        cairo_paint(cr);
        return true;
    }
    if (s.folder == "pg5" && (n == "bg_l" || n == "bg_r")) {
        // Deep in the forest: tall pale trunks rising into the golden light.
        cairo_save(cr);
        outerLeft(s);
        paintSky(cr, s.w, s.h, m);
        for (int row = 0; row < 2; ++row) {
            // The back row is mixed closer to the sky colour and is thinner; the front row is
            // darker, thicker and 60 units further in.
            Rgba c = blend(m.skyBottom, m.trunk, row == 0 ? 0.3 : 0.55);
            for (int i = 0; i < 4; ++i) {
                double x = s.w * (0.08 + 0.2 * i + s.dice.range(0, 0.08)) + row * 60,
                       tw = s.w * (row == 0 ? 0.035 : 0.055);
                // Keeps the inner fifth free of trunks. The draw for x has already been taken, so
                // skipping a trunk does not change the ones after it.
                if (x > s.w * 0.8) continue;
                cairo_move_to(cr, x - tw, s.h);
                cairo_line_to(cr, x - tw * 0.7, -2);
                cairo_line_to(cr, x + tw * 0.7, -2);
                cairo_line_to(cr, x + tw, s.h);
                cairo_close_path(cr);
                fillPath(cr, c);
            }
        }
        for (int i = 0; i < 4; ++i) {
            double x = s.w * (0.1 + 0.18 * i);
            cairo_move_to(cr, x, -2);
            cairo_line_to(cr, x + s.w * 0.08, -2);
            cairo_line_to(cr, x + s.w * 0.3, s.h);
            cairo_line_to(cr, x + s.w * 0.18, s.h);
            cairo_close_path(cr);
        }
        // The four slanted shafts of light are filled together and fade to nothing at the bottom,
        // so they need no edge against the ground.
        setLinear(cr, 0, 0, 0, s.h, {{0, {1, 0.95f, 0.75f, 0.35f}}, {1, {1, 0.95f, 0.75f, 0}}});
        cairo_fill(cr);
        drawHills(cr, s.w, s.h * 0.86, s.h * 0.02, s.h + 2, m.hillNear, s.dice, 1);
        cairo_restore(cr);
        return true;
    }
    if (n == "bg_trees_l" || n == "bg_trees_r") {
        // Treetops seen from above as the bird glides over them.
        cairo_save(cr);
        outerLeft(s);
        for (int row = 0; row < 4; ++row) {
            // Rows run from back to front: each stands lower, is taller and has a stronger tone,
            // from 0.55 up to 1, so later rows cover earlier ones and look nearer.
            double base = s.h * (0.55 + row * 0.15), th = s.h * (0.32 + row * 0.06);
            double step = th * 0.45;
            for (double x = -step * s.dice.range(0.2, 0.8); x < s.w + step; x += step * s.dice.range(0.8, 1.2)) {
                // The tallest tree here is 1.1 th and spreads about 0.36 of its height to a side,
                // or 0.39 th. A margin of 0.4 th thus keeps crowns from being cut at the seam.
                if (x > s.w - th * 0.4) continue;  // the inner edge stays clear
                drawTree(cr, x, base + th * 0.2, th * s.dice.range(0.85, 1.1), m, s.dice, 0.55 + row * 0.15);
            }
        }
        drawBush(cr, s.w * 0.4, s.h * 0.96, s.w * 0.45, s.h * 0.05, m, s.dice, 1);
        cairo_restore(cr);
        return true;
    }
    if (n == "nz_bg" || n == "stripe") {
        // The about page's landscape band: a long valley under a pale sky.
        if (n == "nz_bg") paintSky(cr, s.w, s.h, m);
        drawHills(cr, s.w, s.h * 0.55, s.h * 0.12, s.h, m.hillFar, s.dice, 0);
        drawHills(cr, s.w, s.h * 0.75, s.h * 0.08, s.h, m.hillNear, s.dice, 0);
        for (int i = 0; i < 14; ++i)
            drawTree(cr, s.dice.range(0, s.w), s.h * s.dice.range(0.78, 0.9), s.h * 0.3, m, s.dice, 0.8);
        return true;
    }
    bool snap = has(n, "snap_bg");
    // A whole sky, or one half of a sky pair.
    cairo_save(cr);
    outerLeft(s);
    paintSky(cr, s.w, s.h, m);
    if (m.night) drawStars(cr, s.w, s.h * 0.7, s.dice, 60, 0.8);
    int clouds = snap ? 2 : (s.side != 0 ? 2 : 3);
    for (int i = 0; i < clouds; ++i) {
        // On a half, centres stay between 12 and 55 percent from the outer edge, and even the
        // widest cloud ends near 77 percent, clear of the seam. A whole sky gives each cloud its
        // own slot: of three, the second lands between 38 and 50 percent.
        double cx = s.side != 0 ? s.w * s.dice.range(0.12, 0.55)
                                : s.w * (0.15 + 0.7 * (i + s.dice.next() * 0.5) / clouds);
        double cy = s.h * s.dice.range(0.1, 0.3);
        double rx = s.w * (s.side != 0 ? 0.16 : 0.1) * s.dice.range(0.8, 1.2);
        drawCloud(cr, cx, cy, rx, rx * 0.42, {m.cloud.r, m.cloud.g, m.cloud.b, 0.92f}, s.dice);
    }
    // A name that passes none of these tests keeps a plain sky with clouds and gets no hills.
    bool landscape = has(n, "bg") || snap || n == "sky_l" || n == "sky_r" || n == "Launch" || n == "Launch@2x";
    if (landscape) {
        int flat = s.side != 0 ? 1 : 0;  // drawn as the left half: the inner edge is on the right
        drawHills(cr, s.w, s.h * 0.62, s.h * 0.06, s.h + 2, m.hillFar, s.dice, flat);
        Scene far = s;
        // The Scene supplies width and side for the flattening, while the draws come from s.dice
        // itself, so the hills painted next carry on the same sequence.
        treeLine(far, s.h * 0.74, s.h * 0.1, s.h + 2, blend(m.hillFar, m.leafMid, 0.45), s.dice, s.w * 0.07);
        drawHills(cr, s.w, s.h * 0.84, s.h * 0.03, s.h + 2, m.hillNear, s.dice, flat);
    }
    if (snap) {
        flowers(cr, s.w, s.h * 0.88, s.h * 0.98, s.h * 0.03, s.dice, 12);
    }
    cairo_restore(cr);
    return true;
}

bool drawGroundLayer(Scene& s) {
    cairo_t* cr = s.cr;
    const Mood& m = s.mood;
    const std::string& n = s.name;
    // On this page such layers are dust, not land, so the cloud painter takes over before any
    // ground name is looked at.
    if (s.folder == "pg17" && (has(n, "bottom") || has(n, "top") || has(n, "mid"))) return drawCloudLayer(s);
    if (n == "mountain" || n == "mountains1") {
        bool big = n == "mountains1";
        // The larger picture squeezes its range between 20 and 62 percent of the height to leave
        // room for the grassy hills below. The other one uses nearly the full height.
        double top = big ? s.h * 0.2 : s.h * 0.05, foot = big ? s.h * 0.62 : s.h;
        Rgba far = m.night ? hex("2a3a70") : blend(m.skyBottom, hex("7f94b8"), 0.6);
        Rgba nearC = m.night ? hex("1c2a58") : blend(m.skyBottom, hex("6b86a8"), 0.8);
        for (int layer = 0; layer < 2; ++layer) {
            Rgba c = layer == 0 ? far : nearC;
            int peaks = layer == 0 ? 5 : 4;
            // The front range starts 30 percent lower so that the back one shows above it. For
            // "mountain" with a height of 1000, that is 335 instead of 50.
            double hTop = layer == 0 ? top : top + (foot - top) * 0.3;
            cairo_move_to(cr, -2, foot + 2);
            std::vector<std::array<double, 2>> tips;
            for (int i = 0; i <= peaks; ++i) {
                // Counted in peak widths, tip i lies between i + 0.1 and i + 0.5, its valley half
                // a width further on, and the next tip at i + 1.1 or later, so the outline does
                // not fold back. The front range moves 0.3 of a width left, which keeps its tips
                // from lining up with those behind.
                double x = s.w * (i + s.dice.range(0.1, 0.5) - (layer ? 0.3 : 0)) / peaks;
                // Tips stay in the top 30 percent of the range and valleys at most 45 percent
                // above its foot, so a valley cannot rise over a tip.
                double y = hTop + (foot - hTop) * s.dice.range(0.0, 0.3);
                double vx = x + s.w / peaks * 0.5, vy = foot - (foot - hTop) * s.dice.range(0.3, 0.45);
                cairo_line_to(cr, x, y);
                cairo_line_to(cr, vx, vy);
                tips.push_back({x, y});
            }
            cairo_line_to(cr, s.w + 2, foot + 2);
            cairo_close_path(cr);
            setLinear(cr, 0, hTop, 0, foot, {{0, lighter(c, 0.1)}, {1, darker(c, 0.08)}});
            cairo_fill(cr);
            // Snow caps.
            for (auto& t : tips) {
                // Caps are painted per layer, before the next range is filled, so the front
                // mountains cover the snow of those behind them.
                double sh = (foot - hTop) * 0.14;
                cairo_move_to(cr, t[0], t[1]);
                cairo_line_to(cr, t[0] + sh * 0.9, t[1] + sh);
                cairo_line_to(cr, t[0] + sh * 0.4, t[1] + sh * 0.8);
                cairo_line_to(cr, t[0], t[1] + sh * 1.1);
                cairo_line_to(cr, t[0] - sh * 0.4, t[1] + sh * 0.8);
                cairo_line_to(cr, t[0] - sh * 0.9, t[1] + sh);
                cairo_close_path(cr);
                fillPath(cr, m.night ? hex("b8c4ea") : hex("ffffff"));
            }
        }
        if (!big) {
            // Green foothills along the bottom, so that whatever stands below meets land, not sky.
            drawHills(cr, s.w, s.h * 0.8, s.h * 0.05, s.h + 2,
                      m.night ? hex("22335f") : blend(m.hillFar, m.hillNear, 0.4), s.dice, 0);
        }
        if (big) {
            // The grassy hill where the friends lie and listen.
            drawHills(cr, s.w, s.h * 0.66, s.h * 0.03, s.h + 2, m.hillFar, s.dice, 0);
            drawHills(cr, s.w, s.h * 0.76, s.h * 0.04, s.h + 2, m.hillNear, s.dice, 0);
            flowers(cr, s.w, s.h * 0.82, s.h * 0.98, 16, s.dice, 40);
        }
        return true;
    }
    if (n == "grad") {
        setLinear(cr, 0, 0, 0, s.h, {{0, {0.2f, 0.35f, 0.15f, 0}}, {1, {0.2f, 0.35f, 0.15f, 0.55f}}});
        cairo_paint(cr);
        return true;
    }
    bool tint = s.folder == "com";  // tinted by the pages: drawn in light tones
    Rgba g = tint ? hex("e8eadf") : m.ground, gd = tint ? hex("c4c8b8") : m.groundDark;
    double top = n == "mid" ? s.h * 0.3 : s.h * 0.16;
    if (n == "mid") {
        // A meadow hill rising into the middle of the picture.
        drawHills(cr, s.w, top + s.h * 0.1, s.h * 0.08, s.h + 2, blend(m.hillNear, m.ground, 0.5), s.dice, 0);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, -2, s.h + 2);
    for (int i = 0; i <= 64; ++i) {
        double x = s.w * i / 64.0;
        // The phase advances 0.7 per point, which gives about seven gentle waves over the width;
        // the small random shift makes them uneven.
        cairo_line_to(cr, x, top + s.h * 0.025 * std::sin(i * 0.7 + s.dice.range(0, 0.4)));
    }
    cairo_line_to(cr, s.w + 2, s.h + 2);
    cairo_close_path(cr);
    setLinear(cr, 0, top, 0, s.h, {{0, lighter(g, 0.1)}, {0.5, g}, {1, gd}});
    cairo_fill(cr);
    if (!tint) {
        // The surface dips at most 0.025 of the height below top, so roots set at 0.04 are inside
        // the soil and no tuft floats above it.
        grassTufts(cr, s.w, top + s.h * 0.04, s.h * 0.08, lighter(g, 0.15), s.dice, 30);
        grassTufts(cr, s.w, s.h * 0.75, s.h * 0.07, darker(g, 0.1), s.dice, 25);
        if (!m.night && s.folder != "pg13") flowers(cr, s.w, top + s.h * 0.15, s.h * 0.9, s.h * 0.035, s.dice, 18);
        for (int i = 0; i < 10; ++i) {
            double x = s.dice.range(0, s.w), y = s.dice.range(top + s.h * 0.2, s.h * 0.95), r = s.dice.range(6, 14);
            ellipsePath(cr, x, y, r * 1.5, r);
            fillPath(cr, darker(g, 0.25));
        }
    } else {
        grassTufts(cr, s.w, top + s.h * 0.04, s.h * 0.08, hex("f6f7f0"), s.dice, 30);
        for (int i = 0; i < 14; ++i) {
            double x = s.dice.range(0, s.w), y = s.dice.range(top + s.h * 0.2, s.h * 0.95), r = s.dice.range(6, 14);
            ellipsePath(cr, x, y, r * 1.5, r);
            fillPath(cr, hex("b4b8a8"));
        }
    }
    return true;
}

bool drawFoliageLayer(Scene& s) {
    cairo_t* cr = s.cr;
    const Mood& m = s.mood;
    const std::string& n = s.name;
    const double w = s.w, h = s.h;
    if (s.folder == "pg17" && (starts(n, "mid") || starts(n, "top"))) return drawCloudLayer(s);
    if (n == "edges") {
        // A leafy frame around a clear middle.
        Dice& d = s.dice;
        for (int i = 0; i < 26; ++i) {
            double t = (i + 0.5) / 26;
            double r = d.range(90, 150);
            // The bush's flat base lies 0.65 r below the picture's edge, so its leafy top shows
            // and the straight bottom does not.
            drawBush(cr, w * t, h - r * 0.35, r * 1.3, r, m, d, 1);
        }
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 8; ++i) {
                double y = h * (i + 0.5) / 8, r = d.range(80, 130);
                double x = side ? w + r * 0.2 : -r * 0.2;
                drawBush(cr, x, y, r, r * 0.9, m, d, 1);
            }
        for (int i = 0; i < 18; ++i) {
            double t = (i + 0.5) / 18, r = d.range(60, 110);
            // Here the centre is above the edge and the base hangs half of r into the picture,
            // between 30 and 55 units.
            drawBush(cr, w * t, -r * 0.5, r * 1.2, r, m, d, 1);
        }
        return true;
    }
    // Matched by the restore after the whole chain below. A branch that returned early would leave
    // the context saved and, for a right half, mirrored.
    cairo_save(cr);
    outerLeft(s);
    Dice& d = s.dice;
    // These flags overlap with the names tested below, and the first match in the chain wins. The
    // broken trunk and the single tree also begin with "bg", so they must come before the general
    // far trees; likewise the exact "fg" is a bush row before other "fg" names become near leaves.
    bool far = starts(n, "bg"), nearL = starts(n, "fg") || starts(n, "fore");
    bool trunk = starts(n, "bg1_r_trunk"), oneTree = starts(n, "bg1_r_tree");
    if (trunk) {
        // A tree snapped by the machine: a broken trunk.
        double cx = w * 0.5, tw = w * 0.34;
        cairo_move_to(cr, cx - tw, h);
        cairo_line_to(cr, cx - tw * 0.8, h * 0.2);
        cairo_line_to(cr, cx - tw * 0.3, h * 0.08);
        cairo_line_to(cr, cx, h * 0.18);
        cairo_line_to(cr, cx + tw * 0.4, h * 0.02);
        cairo_line_to(cr, cx + tw * 0.8, h * 0.15);
        cairo_line_to(cr, cx + tw, h);
        cairo_close_path(cr);
        setLinear(cr, cx - tw, 0, cx + tw, 0, {{0, lighter(m.trunk, 0.1)}, {1, darker(m.trunk, 0.3)}});
        cairo_fill(cr);
        ellipsePath(cr, cx, h * 0.16, tw * 0.6, h * 0.03);
        // A pale ellipse just under the jagged top shows the bare wood of the break.
        fillPath(cr, hex("e9c48e"));
    } else if (oneTree) {
        drawTree(cr, w * 0.5, h * 0.98, h * 0.98, m, d, 0.85);
    } else if (n == "bg1_r_fore" || n == "fg" || n == "treeshrubs" || n == "bush1") {
        // A row of bushes that stays inside the picture, so that its ends are round.
        int count = std::max(2, static_cast<int>(w / h * 2.2));
        for (int i = 0; i < count; ++i) {
            double u = 0.07 + 0.86 * (i + 0.5) / count;
            // Bushes stand 0.86 w / count apart, and half their width is 0.62 of that, so
            // neighbours overlap into a closed row.
            double rx = w * 0.86 / count * 0.62, ry = std::min(h * 0.45, rx * 0.8);
            drawBush(cr, w * u, h - ry * 1.05, rx, ry, m, d, n == "fg" ? 1.0 : 0.9);
        }
    } else if (n == "mid" || n == "forest" || n == "mid2_centre") {
        // A band of trees across the picture.
        Scene band = s;
        treeLine(band, h * 0.55, h * 0.35, h + 2, blend(m.hillFar, m.leafDark, 0.6), d, w * 0.08);
        int trees = std::max(3, static_cast<int>(w / h * 2));
        for (int i = 0; i < trees; ++i)
            drawTree(cr, w * (i + d.range(0.2, 0.8)) / trees, h * 0.98, h * d.range(0.7, 0.95), m, d, 0.85);
    } else if (s.folder == "pg5" && starts(n, "tree_")) {
        // A giant trunk whose top is lost in the light above the picture.
        double cx = w * 0.5, tw = w * 0.2;
        cairo_move_to(cr, cx - tw * 1.8, h);
        cairo_curve_to(cr, cx - tw, h * 0.92, cx - tw * 0.8, h * 0.8, cx - tw * 0.7, -2);
        cairo_line_to(cr, cx + tw * 0.7, -2);
        cairo_curve_to(cr, cx + tw * 0.8, h * 0.8, cx + tw, h * 0.92, cx + tw * 1.8, h);
        cairo_close_path(cr);
        setLinear(cr, cx - tw, 0, cx + tw, 0,
                  {{0, lighter(m.trunk, 0.15)}, {0.6, m.trunk}, {1, darker(m.trunk, 0.35)}});
        cairo_fill(cr);
        for (int i = 0; i < 6; ++i) {
            double x = cx + d.range(-0.5, 0.5) * tw, y0 = d.range(0.05, 0.8) * h;
            cairo_move_to(cr, x, y0);
            cairo_curve_to(cr, x + 8, y0 + h * 0.04, x - 8, y0 + h * 0.08, x + 4, y0 + h * 0.12);
            strokePath(cr, darker(m.trunk, 0.35), 7);
        }
        // Centred on the top edge, so just the lower half of the foliage hangs into the picture
        // and hides where the trunk is cut off.
        drawBush(cr, cx, h * 0.0, w * 0.45, h * 0.07, m, d, 1);
    } else if (has(n, "tree") || n == "oldtree" || has(n, "palm")) {
        // One tree filling the picture.
        bool big = n == "main_tree" || n == "oldtree" || n == "centre_tree" || n == "tree_low";
        // A big tree is taller than the picture, so its crown can run past the top edge. At 0.98 h
        // from a foot at 0.99 h, the crown stays inside.
        double th = big ? h * 1.05 : h * 0.98;
        double x = w * 0.5;
        drawTree(cr, x, h * 0.99, th, m, d, 1);
        if (n == "oldtree") {
            // A hollow in the old trunk.
            ellipsePath(cr, x, h * 0.78, th * 0.03, th * 0.05);
            fillPath(cr, darker(m.trunk, 0.6));
        }
    } else if (has(n, "branch")) {
        // A leafy branch reaching in from the outer edge.
        cairo_move_to(cr, -10, h * 0.3);
        cairo_curve_to(cr, w * 0.3, h * 0.25, w * 0.6, h * 0.45, w * 0.9, h * 0.4);
        strokePath(cr, m.trunk, h * 0.07);
        for (int i = 0; i < 9; ++i) {
            double u = 0.15 + 0.72 * i / 8.0;
            // The sine roughly follows the branch's curve, so the nine leaf clumps sit along the
            // wood: halfway across, both are near 0.4 h.
            double bx = w * u, by = h * (0.3 + 0.1 * std::sin(u * 3));
            drawBush(cr, bx, by - h * 0.05, w * 0.09, h * 0.16, m, d, 1);
        }
    } else if (s.folder == "pg4" && starts(n, "bg2")) {
        // The far forest behind the hill: sky, hills and a line of treetops, meeting its twin
        // on a flat horizon in the middle.
        paintSky(cr, w, h, m);
        // A flat right end is right for both twins, because outerLeft has already mirrored the
        // right half.
        drawHills(cr, w, h * 0.5, h * 0.05, h + 2, m.hillFar, d, 1);
        Scene band = s;
        treeLine(band, h * 0.62, h * 0.12, h + 2, blend(m.hillFar, m.leafMid, 0.5), d, w * 0.08);
        drawHills(cr, w, h * 0.78, h * 0.02, h + 2, m.hillNear, d, 1);
    } else if (far) {
        // Far trees on the outer side, pale with distance.
        double tone = 0.6;
        drawTree(cr, w * 0.18, h * 0.99, h * 0.95, m, d, tone);
        drawTree(cr, w * 0.5, h * 0.99, h * 0.75, m, d, tone * 0.9);
        drawBush(cr, w * 0.3, h * 0.9, w * 0.35, h * 0.08, m, d, tone);
    } else if (nearL) {
        // Big dark leaves in the near corner and hanging from above.
        drawBush(cr, w * 0.2, h * 0.82, w * 0.55, h * 0.16, m, d, 1);
        drawBush(cr, w * 0.05, h * 0.55, w * 0.25, h * 0.25, m, d, 1);
        for (int i = 0; i < 5; ++i) {
            double x = w * d.range(0.0, 0.45), len = h * d.range(0.12, 0.3);
            cairo_move_to(cr, x, -5);
            cairo_curve_to(cr, x + 10, len * 0.4, x - 10, len * 0.7, x + 5, len);
            strokePath(cr, m.leafDark, 8);
            for (int k = 1; k < 5; ++k) {
                double y = len * k / 5.0;
                // Leaves sit at each fifth of the stem, odd ones to the right and even ones to the
                // left.
                ellipsePath(cr, x + (k % 2 ? 18 : -18), y, 22, 12);
            }
            fillPath(cr, m.leafMid);
        }
    } else {
        // A middle tree near the outer edge, with a bush at its foot.
        drawTree(cr, w * 0.3, h * 0.99, h * 0.96, m, d, 0.9);
        drawBush(cr, w * 0.45, h * 0.9, w * 0.35, h * 0.08, m, d, 0.95);
    }
    cairo_restore(cr);
    return true;
}

bool drawCloudLayer(Scene& s) {
    cairo_t* cr = s.cr;
    const Mood& m = s.mood;
    const std::string& n = s.name;
    if (s.folder == "pg17" || s.folder == "pg10" || s.folder == "pg11") {
        // Dust and smoke: grey puffs.
        // A clump of puffs of many sizes, the big ones low.
        Rgba c = hex("bdb8ae");
        int count = 9;
        // Sizing by the shorter side keeps the puffs round and in proportion in long, narrow
        // pictures.
        double unit = std::min(s.w, s.h);
        for (int i = 0; i < count; ++i) {
            double u = s.dice.range(0.18, 0.82), v = s.dice.range(0.3, 0.7);
            // A lower puff is bigger, and the blend below makes it darker: before the random
            // factor, v = 0.3 gives 0.228 of the unit at 70 percent pale, v = 0.7 gives 0.292 at
            // 30 percent.
            double r = unit * (0.18 + 0.16 * v) * s.dice.range(0.8, 1.1);
            Rgba tone = blend(c, hex("e6e2da"), 1 - v);
            drawPuff(cr, s.w * u, s.h * v, r, tone, s.dice);
        }
        // Three large puffs come last and so in front, giving the loose clump a solid foot.
        for (int i = 0; i < 3; ++i) drawPuff(cr, s.w * (0.25 + 0.25 * i), s.h * 0.68, unit * 0.3, c, s.dice);
        return true;
    }
    if (s.folder == "pg13") {
        // The fall's rings of cloud: round puffs around an open middle.
        Rgba c = has(n, "level") ? hex("eef1f6") : hex("d9dee8");
        double R = s.w * 0.4;
        for (int i = 0; i < 14; ++i) {
            double a = i * 2 * M_PI / 14;
            // The vertical radius is also taken from the width. Neighbouring centres are about
            // 0.18 w apart and each cloud is 0.24 w wide, so the clouds close into a ring.
            drawCloud(cr, s.w / 2 + std::cos(a) * R, s.h / 2 + std::sin(a) * R * 0.9, s.w * 0.12, s.w * 0.06, c,
                      s.dice);
        }
        return true;
    }
    Rgba c = m.night ? hex("5b6ea8") : m.cloud;
    // Wide strips get several clouds side by side, and others at least one: 1000 by 200 gives 4.
    int count = std::max(1, static_cast<int>(s.w / s.h * 0.8));
    for (int i = 0; i < count; ++i) {
        double rx = s.w / count * 0.45;
        // The height is limited by the picture and by the cloud's own width. With four clouds in
        // 1000 by 200, rx is 112.5 and ry is 56.25, below the limit of 84.
        drawCloud(cr, s.w * (i + 0.5) / count, s.h * 0.55, rx, std::min(s.h * 0.42, rx * 0.5), c, s.dice);
    }
    if (m.night) {
        // Moonlight on the cloud tops.
        for (int i = 0; i < count; ++i) {
            double rx = s.w / count * 0.4;
            // Uses the same slots as the clouds, a little to the left, in a second loop so that no
            // later cloud covers the light.
            ellipsePath(cr, s.w * (i + 0.5) / count - rx * 0.2, s.h * 0.3, rx * 0.4, s.h * 0.06);
        }
        fillPath(cr, {0.85f, 0.9f, 1, 0.35f});
    }
    return true;
}

bool drawShadowLayer(Scene& s) {
    cairo_t* cr = s.cr;
    if (s.folder == "pg13") {
        // The ellipse ends 8 percent short of each side, leaving the blur room to fade.
        softShadow(cr, [&](cairo_t* c) { ellipsePath(c, s.w / 2, s.h / 2, s.w * 0.42, s.h * 0.42); }, s.w * 0.12, 0, 0,
                   {0.2f, 0.25f, 0.35f, 0.3f});
        return true;
    }
    softShadow(cr, [&](cairo_t* c) { ellipsePath(c, s.w / 2, s.h / 2, s.w * 0.38, s.h * 0.28); }, s.h * 0.25, 0, 0,
               {0.05f, 0.08f, 0.02f, 0.45f});
    return true;
}

bool drawGlowLayer(Scene& s) {
    cairo_t* cr = s.cr;
    const std::string& n = s.name;
    // The radius reaches the nearest edges. The glows below fade to zero opacity there, so the
    // picture's square outline does not show.
    double cx = s.w / 2, cy = s.h / 2, r = std::min(s.w, s.h) / 2;
    if (n == "moon") {
        // The halo begins at 0.5 r, under the rim of the 0.55 r disc painted afterwards, so no gap
        // opens between them.
        setRadial(cr, cx, cy, r * 0.5, r, {{0, {1, 0.97f, 0.8f, 0.55f}}, {1, {1, 0.97f, 0.8f, 0}}});
        cairo_paint(cr);
        ellipsePath(cr, cx, cy, r * 0.55, r * 0.55);
        setRadial(cr, cx - r * 0.2, cy - r * 0.2, 0, cx, cy, r * 0.55, {{0, hex("fffbe6")}, {1, hex("f1dfa0")}});
        cairo_fill(cr);
        const double cr3[][3] = {{-0.2, -0.1, 0.12}, {0.18, 0.15, 0.09}, {0.05, -0.28, 0.06}, {-0.12, 0.25, 0.07}};
        // Positions and sizes are fractions of r. The farthest spot ends at about 0.35 r, well
        // inside the disc.
        for (auto& c : cr3) ellipsePath(cr, cx + c[0] * r, cy + c[1] * r, c[2] * r, c[2] * r);
        fillPath(cr, {0.85f, 0.76f, 0.5f, 0.45f});
        return true;
    }
    if (n == "flash") {
        setRadial(cr, cx, cy, 0, r, {{0, {1, 1, 1, 1}}, {0.35, {1, 1, 0.85f, 0.8f}}, {1, {1, 1, 0.7f, 0}}});
        starPath(cr, cx, cy, r, r * 0.18, 8, 0);
        cairo_fill(cr);
        ellipsePath(cr, cx, cy, r * 0.3, r * 0.3);
        fillPath(cr, {1, 1, 1, 1});
        return true;
    }
    if (n == "sunlight" || n == "sunshine1") {
        // Rays of warm light.
        for (int i = 0; i < 12; ++i) {
            double a = i * M_PI / 6;
            cairo_move_to(cr, cx, cy);
            // cairo_arc joins the current point to the start of the arc, so each ray is a closed
            // wedge from the centre, about 9 degrees wide and 30 degrees from the next.
            cairo_arc(cr, cx, cy, r, a - 0.08, a + 0.08);
            cairo_close_path(cr);
        }
        setRadial(cr, cx, cy, 0, r, {{0, {1, 0.95f, 0.7f, 0.6f}}, {1, {1, 0.9f, 0.6f, 0}}});
        cairo_fill(cr);
        setRadial(cr, cx, cy, 0, r * 0.6,
                  {{0, {1, 1, 0.9f, 1}}, {0.4, {1, 0.95f, 0.7f, 0.7f}}, {1, {1, 0.9f, 0.6f, 0}}});
        cairo_paint(cr);
        return true;
    }
    // Clear in the centre, strongest at 0.66 of the radius and clear again at the edge, so
    // whatever lies in the middle is not tinted.
    if (n == "radial") {
        // The glow around the current page's thumbnail: a bright golden ring.
        setRadial(cr, cx, cy, 0, r,
                  {{0, {1, 0.9f, 0.4f, 0}},
                   {0.5, {1, 0.88f, 0.35f, 0.1f}},
                   {0.66, {1, 0.85f, 0.3f, 0.95f}},
                   {0.8, {1, 0.8f, 0.3f, 0.5f}},
                   {1, {1, 0.8f, 0.3f, 0}}});
        cairo_paint(cr);
        return true;
    }
    Rgba c = hexColour(s.folder == "pglang" ? "ffe59a" : "fff2c0");
    if (s.folder == "pglang") c = hex("ffd86b");
    // The colour is the same in all three stops and just the opacity falls, so the glow thins out
    // without changing hue.
    setRadial(cr, cx, cy, 0, r, {{0, {c.r, c.g, c.b, 0.9f}}, {0.5, {c.r, c.g, c.b, 0.45f}}, {1, {c.r, c.g, c.b, 0}}});
    cairo_paint(cr);
    return true;
}

}  // namespace contentgen
