// Things that are not characters: the machine, its claw, smoke and steam, the phone
// and the album card, the binoculars, the hat and the bag, the helicopter, moss, mud.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/contentgen/scenery_parts.h"

namespace contentgen {

namespace {

// Substring match, not equality: has(n, "puff") accepts the text anywhere in the name, so a short
// part can catch names meant for a later branch of drawProp.
bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Fills the path with a top-lit gradient of `c` and outlines it in a deeper shade.
void paint(cairo_t* cr, Rgba c, double outline) {
    // The extents come back in user space, so the gradient runs from the top to the bottom of
    // whatever path is current, and it turns with the shape when the context is rotated, as it is
    // for the pincers.
    double x0, y0, x1, y1;
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    setLinear(cr, x0, y0, x0, y1, {{0, lighter(c, 0.18)}, {1, darker(c, 0.12)}});
    // The path has to outlive the fill because the same path is stroked below.
    cairo_fill_preserve(cr);
    if (outline > 0) {
        setColour(cr, darker(c, 0.55));
        cairo_set_line_width(cr, outline);
        cairo_stroke(cr);
    } else {
        // With no outline nothing has consumed the preserved path yet. Dropping it here means the
        // path is gone on both branches, so the next shape doesn't get joined to this one.
        cairo_new_path(cr);
    }
}

// The machine's colours, as the cast draws its skeleton: mustard body, plum cab and trim,
// steel arm and claw, dark tracks, grey pipes.
const Rgba kBody = hexColour("e0a030");
const Rgba kCab = hexColour("6b2d6e");
const Rgba kMetal = hexColour("8a93a0");
const Rgba kTrack = hexColour("3a3540");
// Shared by both machine views and by the "chimneyr" prop in drawProp, so a change here alters all
// three.
const Rgba kPipe = hexColour("6a707a");
const Rgba kWindow = hexColour("bfe3f2");

// `k` is picture units per machine unit. `open` sets how far each pincer turns from the
// horizontal: 0.35 radians at 0, 0.85 at 1. drawMachine passes 0.6, which gives 0.35 + 0.5 * 0.6 =
// 0.65 radians each way.
void drawClaw(cairo_t* cr, double x, double y, double k, double open) {
    // Arm from (x, y) up and forward, pincers at its end.
    double ex = x + 150 * k, ey = y - 120 * k;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 60 * k, y - 140 * k);
    cairo_line_to(cr, ex, ey);
    setColour(cr, darker(kMetal, 0.5));
    cairo_set_line_width(cr, 34 * k);
    // The arm is stroked twice along one path: 34 wide in the dark shade, then 24 wide in steel.
    // The difference leaves a dark edge 5 units wide on each side, which is why the first stroke
    // preserves the path.
    cairo_stroke_preserve(cr);
    setColour(cr, kMetal);
    cairo_set_line_width(cr, 24 * k);
    cairo_stroke(cr);
    // s is -1 and then +1. It flips both the angle and the y coordinates, so the two pincers
    // mirror each other about the hand at (ex, ey).
    for (int s = -1; s <= 1; s += 2) {
        double a = s * (0.35 + 0.5 * open);
        cairo_save(cr);
        cairo_translate(cr, ex, ey);
        cairo_rotate(cr, a);
        cairo_move_to(cr, 0, -8 * k * s);
        cairo_curve_to(cr, 50 * k, -30 * k * s, 80 * k, -10 * k * s, 90 * k, 20 * k * s);
        cairo_line_to(cr, 70 * k, 10 * k * s);
        cairo_curve_to(cr, 55 * k, -5 * k * s, 30 * k, 0, 0, 10 * k * s);
        cairo_close_path(cr);
        paint(cr, kMetal, 5 * k);
        cairo_restore(cr);
    }
    // The hub comes after the pincers so that it covers their roots and the end of the arm.
    ellipsePath(cr, ex, ey, 20 * k, 20 * k);
    paint(cr, darker(kMetal, 0.2), 4 * k);
}

}  // namespace

// Works in a 600-unit design scaled by k, painted from back to front. `size` measures the hull,
// not the full reach: the tracks span 560 units, but the hand of the arm sits 370 units right of
// x. At size 600 that is past the 300 of half the width, and the smoke rises far above the cab, so
// leave room on both sides.
void drawMachine(cairo_t* cr, double x, double y, double size, bool smoke) {
    double k = size / 600;
    // A local Dice with a fixed start gives the same smoke on each call and leaves the caller's
    // own dice where they were.
    Dice d(7);
    if (smoke)
        for (int i = 0; i < 4; ++i)
            drawPuff(cr, x - 150 * k + i * 40 * k, y - 330 * k - i * 80 * k, (50 + i * 22) * k, hex("4a4a50"), d);
    // Chimney.
    roundRectPath(cr, x - 180 * k, y - 300 * k, 50 * k, 170 * k, 8 * k);
    // The pipe runs down to y - 130, ten units below the top of the body at y - 140. The body is
    // painted later and hides that joint; the cap that follows covers the top end.
    paint(cr, kPipe, 5 * k);
    roundRectPath(cr, x - 192 * k, y - 312 * k, 74 * k, 28 * k, 8 * k);
    paint(cr, kPipe, 5 * k);
    // Tracks.
    roundRectPath(cr, x - 280 * k, y + 40 * k, 560 * k, 130 * k, 65 * k);
    paint(cr, kTrack, 6 * k);
    for (int i = 0; i < 5; ++i) {
        // Five wheels 105 units apart, starting at -210, end at +210, so they sit evenly about x.
        // With a radius of 40 there are 25 units between neighbours.
        ellipsePath(cr, x - 210 * k + i * 105 * k, y + 105 * k, 40 * k, 40 * k);
        paint(cr, hex("6a6e78"), 5 * k);
        ellipsePath(cr, x - 210 * k + i * 105 * k, y + 105 * k, 12 * k, 12 * k);
        paint(cr, hex("c9ccd2"), 0);
    }
    // Body with a stripe and rivets.
    roundRectPath(cr, x - 250 * k, y - 140 * k, 500 * k, 190 * k, 30 * k);
    paint(cr, kBody, 7 * k);
    cairo_rectangle(cr, x - 250 * k, y - 30 * k, 500 * k, 26 * k);
    setColour(cr, kCab);
    cairo_fill(cr);
    for (int i = 0; i < 8; ++i) {
        ellipsePath(cr, x - 220 * k + i * 63 * k, y + 25 * k, 7 * k, 7 * k);
    }
    // The rivets are gathered in one path by the loop and filled together here. They lie at y +
    // 25, between the stripe, which ends at y - 4, and the lower edge of the body at y + 50.
    setColour(cr, darker(kBody, 0.45));
    cairo_fill(cr);
    // Cab with a round window.
    roundRectPath(cr, x - 60 * k, y - 290 * k, 210 * k, 170 * k, 26 * k);
    paint(cr, kCab, 7 * k);
    ellipsePath(cr, x + 45 * k, y - 210 * k, 52 * k, 52 * k);
    paint(cr, kWindow, 8 * k);
    ellipsePath(cr, x + 30 * k, y - 226 * k, 16 * k, 12 * k);
    fillPath(cr, {1, 1, 1, 0.7f});
    // The shoulder lies inside the body, whose right edge is at x + 250, so the arm is drawn last
    // to pass in front of it.
    drawClaw(cr, x + 220 * k, y - 80 * k, k, 0.6);
}

// Only x goes through the X() mapping, which puts box x 410 at cx. Heights are just multiplied by
// k, so the box top stays at y = 0 and a caller who wants it lower must translate the context. The
// layout is symmetric about 410, which is what lets the picture be split into two halves.
void drawMachineFront(cairo_t* cr, double cx, double k) {
    // In units of an 820 x 420 box whose middle is at x = cx (scaled by k).
    auto X = [&](double x) { return cx + (x - 410) * k; };
    for (double px : {80.0, 740.0}) {
        roundRectPath(cr, X(px - 24), 0, 48 * k, 170 * k, 10 * k);
        paint(cr, kPipe, 5 * k);
    }
    for (double tx : {40.0, 620.0}) {
        roundRectPath(cr, X(tx), 290 * k, 160 * k, 128 * k, 30 * k);
        paint(cr, kTrack, 6 * k);
        for (int i = 0; i < 4; ++i) {
            // Four tread bars 28 units apart, from 305 to 389. They are inset 10 units from the
            // sides of the track, and the last one ends at 399, above the track's lower edge at
            // 418.
            cairo_rectangle(cr, X(tx + 10), (305 + i * 28) * k, 140 * k, 10 * k);
            setColour(cr, hex("4a4c55"));
            cairo_fill(cr);
        }
    }
    roundRectPath(cr, X(60), 140 * k, 700 * k, 180 * k, 30 * k);
    paint(cr, kBody, 7 * k);
    cairo_rectangle(cr, X(60), 250 * k, 700 * k, 24 * k);
    setColour(cr, kCab);
    cairo_fill(cr);
    for (double lx : {150.0, 670.0}) {
        ellipsePath(cr, X(lx), 200 * k, 38 * k, 38 * k);
        paint(cr, hex("fff1a8"), 6 * k);
        ellipsePath(cr, X(lx - 10), 190 * k, 12 * k, 9 * k);
        fillPath(cr, {1, 1, 1, 0.8f});
    }
    roundRectPath(cr, X(290), 30 * k, 240 * k, 140 * k, 24 * k);
    paint(cr, kCab, 7 * k);
    roundRectPath(cr, X(320), 52 * k, 180 * k, 80 * k, 16 * k);
    paint(cr, kWindow, 5 * k);
    // The claw, folded on the front.
    cairo_move_to(cr, X(410), 300 * k);
    cairo_line_to(cr, X(410), 390 * k);
    // A wide dark stroke under a narrower steel one, as on the arm in drawClaw. strokePath stands
    // between the two, so the line is laid out again for the second stroke.
    strokePath(cr, darker(kMetal, 0.4), 30 * k);
    cairo_move_to(cr, X(410), 300 * k);
    cairo_line_to(cr, X(410), 390 * k);
    strokePath(cr, kMetal, 20 * k);
    for (int sd = -1; sd <= 1; sd += 2) {
        cairo_move_to(cr, X(410), 390 * k);
        cairo_curve_to(cr, X(410 + sd * 50), 392 * k, X(410 + sd * 60), 410 * k, X(410 + sd * 40), 418 * k);
        strokePath(cr, kMetal, 14 * k);
    }
}

namespace {

void drawBinoculars(Scene& s) {
    // Black all around two round lenses; the lenses are clear so the view shows through.
    cairo_t* cr = s.cr;
    // The radius follows the height alone, and the lens centres lie 1.56 r apart, so the circles
    // overlap. Both fit across the picture only if it is at least about 1.5 times as wide as it is
    // high.
    double r = s.h * 0.42, cy = s.h / 2;
    cairo_rectangle(cr, -2, -2, s.w + 4, s.h + 4);
    ellipsePath(cr, s.w / 2 - r * 0.78, cy, r, r);
    ellipsePath(cr, s.w / 2 + r * 0.78, cy, r, r);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_new_path(cr);
    // Even-odd would clear the overlap too: build the union of the lenses as a clip instead.
    cairo_save(cr);
    cairo_rectangle(cr, -2, -2, s.w + 4, s.h + 4);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    setColour(cr, hex("0d0f14"));
    cairo_fill(cr);
    // CLEAR removes the black and its alpha instead of painting over it, so the target needs an
    // alpha channel for the view to show through. Each lens is cleared by a separate fill, which
    // makes the overlap transparent as well.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    ellipsePath(cr, s.w / 2 - r * 0.78, cy, r, r);
    cairo_fill(cr);
    ellipsePath(cr, s.w / 2 + r * 0.78, cy, r, r);
    cairo_fill(cr);
    // Brings back the operator in force before the save. Without it the rim fills below would
    // erase too, instead of shading.
    cairo_restore(cr);
    // A soft dark rim inside each lens.
    for (int i = -1; i <= 1; i += 2) {
        double cx = s.w / 2 + i * r * 0.78;
        // Transparent up to 0.82 r, then darkening to the edge, so the middle of each lens keeps
        // its full view.
        setRadial(cr, cx, cy, r * 0.82, r, {{0, {0, 0, 0, 0}}, {1, {0.05f, 0.06f, 0.08f, 0.85f}}});
        ellipsePath(cr, cx, cy, r, r);
        cairo_fill(cr);
    }
}

void drawCard(Scene& s, bool blank) {
    // The album card: a rounded white card with a coloured top bar.
    cairo_t* cr = s.cr;
    // Margins, radii and line widths hang on m, 4% of the shorter side. A 500 x 400 card gives m =
    // 16: the card starts at 16, its top bar at 32, and the border is 8 wide.
    double m = std::min(s.w, s.h) * 0.04;
    // The outline is a function of the context because it is needed twice, once by softShadow and
    // once for the card itself, and both must match.
    auto shape = [&](cairo_t* c) { roundRectPath(c, m, m, s.w - 2 * m, s.h - 2 * m, m * 1.5); };
    softShadow(cr, shape, m * 1.2, 0, m * 0.5, {0, 0, 0, 0.35f});
    shape(cr);
    fillPreserve(cr, hex("fffdf6"));
    strokePath(cr, hex("e0c58a"), m * 0.5);
    roundRectPath(cr, m * 2, m * 2, s.w - 4 * m, s.h * 0.1, m);
    fillPath(cr, hex("7ab8d9"));
    if (blank) {
        // An empty place for a photo, with a big question mark.
        roundRectPath(cr, s.w * 0.08, s.h * 0.2, s.w * 0.84, s.h * 0.7, m);
        fillPath(cr, hex("e9e6dc"));
        cairo_set_dash(cr, nullptr, 0, 0);
        // Dashes of 1.2 m and gaps of 0.8 m, so 19.2 and 12.8 when m is 16. Cairo puts the context
        // into an error state if all dash lengths are 0, so the picture needs a real size.
        double dash[] = {m * 1.2, m * 0.8};
        cairo_set_dash(cr, dash, 2, 0);
        roundRectPath(cr, s.w * 0.08, s.h * 0.2, s.w * 0.84, s.h * 0.7, m);
        strokePath(cr, hex("b9b2a0"), m * 0.35);
        // The dash pattern belongs to the context and outlasts the stroke. It is reset so that the
        // question mark and later strokes come out solid.
        cairo_set_dash(cr, nullptr, 0, 0);
        double qx = s.w / 2, qy = s.h * 0.52, q = s.h * 0.18;
        // Cairo's angles grow clockwise on the screen: the hook starts at the left, passes over
        // the top and ends at the lower right. The curve then continues from that end to the stem,
        // which stops at qy + 0.45 q, above the dot at qy + 0.85 q.
        cairo_arc(cr, qx, qy - q * 0.5, q * 0.6, M_PI * 1.05, M_PI * 2.35);
        cairo_curve_to(cr, qx + q * 0.1, qy + q * 0.05, qx, qy + q * 0.1, qx, qy + q * 0.45);
        strokePath(cr, hex("c3bba6"), q * 0.28);
        ellipsePath(cr, qx, qy + q * 0.85, q * 0.16, q * 0.16);
        fillPath(cr, hex("c3bba6"));
    }
}

}  // namespace

// Tries the tests from top to bottom and the first match draws the picture and returns true. False
// means that nothing was drawn, so the caller can tell the name isn't a prop. Put a new exact name
// above any substring test that would also match it.
bool drawProp(Scene& s) {
    cairo_t* cr = s.cr;
    const std::string& f = s.folder;
    const std::string& n = s.name;
    const double w = s.w, h = s.h, m = std::min(w, h);
    // A reference, so rolls made here advance the scene's own dice. Adding or removing a roll
    // changes the random shapes that follow in the same scene.
    Dice& d = s.dice;
    if (f == "pg7" && n == "binocs") {
        drawBinoculars(s);
        return true;
    }
    if (f == "pg7" && n == "scope") {
        // A glint on the lenses.
        setRadial(cr, w * 0.4, h * 0.4, 0, m * 0.5, {{0, {1, 1, 1, 0.35f}}, {1, {1, 1, 1, 0}}});
        cairo_paint(cr);
        return true;
    }
    if ((f == "pg7" || f == "pgtitle") && (n == "scope_left" || n == "scope_right")) {
        // Round leafy corner pieces framing the view.
        Scene t = s;
        drawBush(cr, w / 2, h * 0.55, w * 0.42, h * 0.3, s.mood, d, 1);
        (void)t;
        return true;
    }
    if (n == "ramp") {
        // A mound of churned earth and broken stumps.
        cairo_move_to(cr, 0, h);
        cairo_curve_to(cr, w * 0.2, h * 0.3, w * 0.8, h * 0.2, w, h);
        cairo_close_path(cr);
        paint(cr, hex("8a6a46"), 5);
        for (int i = 0; i < 3; ++i) {
            double x = w * (0.25 + 0.25 * i);
            // The stumps are placed by width but have a fixed size of 60 units across, so they
            // would touch in a picture 240 units wide or less. Their feet at 0.62 h lie inside the
            // mound and their jagged tops rise out of it.
            cairo_move_to(cr, x - 30, h * 0.62);
            cairo_line_to(cr, x - 25, h * 0.4);
            cairo_line_to(cr, x, h * 0.48);
            cairo_line_to(cr, x + 22, h * 0.36);
            cairo_line_to(cr, x + 30, h * 0.62);
            cairo_close_path(cr);
            paint(cr, hex("7a5234"), 4);
            ellipsePath(cr, x, h * 0.62, 30, 8);
            fillPath(cr, hex("e9c48e"));
        }
        return true;
    }
    if (n == "machine_l" || n == "machine_r") {
        // The two halves of the machine seen from the front, side by side on the page.
        drawMachineFront(cr, n == "machine_l" ? w * 410 / 420 : w * 10 / 420, w / 420);
        return true;
    }
    if (has(n, "shrub")) {
        drawBush(cr, w / 2, h * 0.6, w * 0.45, h * 0.35, s.mood, d, 1);
        return true;
    }
    if (n == "details_1") {
        // Tufts of grass and two small flowers in the moonlight.
        for (int i = 0; i < 5; ++i) {
            double x = w * (0.15 + 0.17 * i);
            cairo_move_to(cr, x - 12, h);
            // One closed outline makes three blades, with tips at x - 28, x + 4 and x + 30 and a
            // foot 24 units wide on the lower edge of the picture.
            cairo_curve_to(cr, x - 10, h * 0.6, x - 20, h * 0.3, x - 28, h * 0.15);
            cairo_curve_to(cr, x - 4, h * 0.4, x + 2, h * 0.5, x + 4, h * 0.1);
            cairo_curve_to(cr, x + 8, h * 0.5, x + 14, h * 0.6, x + 30, h * 0.3);
            cairo_curve_to(cr, x + 16, h * 0.6, x + 14, h * 0.8, x + 12, h);
            cairo_close_path(cr);
            fillPath(cr, s.mood.leafMid);
        }
        return true;
    }
    if (n == "chimneyr") {
        // The machine's chimney behind the open hatch, with a last puff.
        roundRectPath(cr, w * 0.38, h * 0.4, w * 0.24, h * 0.6, 6);
        paint(cr, kPipe, 4);
        roundRectPath(cr, w * 0.32, h * 0.36, w * 0.36, h * 0.1, 6);
        paint(cr, kPipe, 4);
        drawPuff(cr, w * 0.5, h * 0.2, m * 0.18, hex("6a6a70"), d);
        return true;
    }
    if (has(n, "exhaust") || has(n, "puff") || has(n, "poof") || n == "chimneyr" || n == "steam" || n == "traffic_l" ||
        n == "traffic_r" || n == "light_haze") {
        bool dark = has(n, "exhaust");
        Rgba c = n == "steam" ? hex("f4f6f8") : (dark ? hex("55555c") : hex("d8d6d0"));
        // The haze shares the test above but is a single glow without dice. Its radius is half the
        // longer side, so in a 400 x 200 picture it still has half its strength at the top and
        // bottom edges.
        if (n == "light_haze") {
            setRadial(cr, w / 2, h / 2, 0, std::max(w, h) / 2, {{0, {1, 0.93f, 0.7f, 0.6f}}, {1, {1, 0.9f, 0.6f, 0}}});
            cairo_paint(cr);
            return true;
        }
        int count = n == "steam" ? 5 : 3;
        for (int i = 0; i < count; ++i) {
            // The largest radius is 0.26 m and the centres keep 0.3 of the size from each edge. In
            // a 200 x 200 picture that is at most 52 around a centre at 60 or more, which leaves 8
            // units of margin.
            double r = m * d.range(0.18, 0.26);
            drawPuff(cr, w * d.range(0.3, 0.7), h * d.range(0.3, 0.7), r, c, d);
        }
        return true;
    }
    if (n == "mud") {
        cairo_move_to(cr, 0, h * 0.4);
        // The surface is 24 straight steps whose height swings between 0.29 h and 0.41 h, about
        // five waves across the width. The corners added next close the shape along the bottom.
        for (int i = 0; i <= 24; ++i) cairo_line_to(cr, w * i / 24.0, h * (0.35 + 0.06 * std::sin(i * 1.3)));
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
        cairo_close_path(cr);
        setLinear(cr, 0, h * 0.3, 0, h, {{0, hex("7a5a3a")}, {1, hex("4a3422")}});
        cairo_fill(cr);
        for (int i = 0; i < 18; ++i) {
            // Puddle centres start at 0.5 h, below the lowest dip of the surface. Sizes are in
            // fixed units, up to 48 to each side, whatever the size of the picture.
            double x = d.range(0, w), y = d.range(h * 0.5, h * 0.95), r = d.range(12, 30);
            ellipsePath(cr, x, y, r * 1.6, r * 0.6);
            fillPath(cr, hex("9a7654"));
            ellipsePath(cr, x - r * 0.4, y - r * 0.2, r * 0.4, r * 0.15);
            fillPath(cr, {1, 1, 1, 0.35f});
        }
        return true;
    }
    if (n == "hat") {
        // Grevok's black top hat, knocked off.
        ellipsePath(cr, w / 2, h * 0.78, w * 0.42, h * 0.1);
        paint(cr, hex("25222c"), 5);
        // The crown ends at 0.78 h, the middle line of the brim, and is painted after it, so the
        // front of the brim shows below and the back is hidden.
        roundRectPath(cr, w * 0.27, h * 0.22, w * 0.46, h * 0.56, w * 0.05);
        paint(cr, hex("2e2a36"), 5);
        cairo_rectangle(cr, w * 0.27, h * 0.6, w * 0.46, h * 0.09);
        setColour(cr, hex("7b3f8c"));
        cairo_fill(cr);
        return true;
    }
    if (n == "bag") {
        // A lumpy sack with a string.
        blobPath(cr, {{w * 0.5, h * 0.25},
                      {w * 0.8, h * 0.45},
                      {w * 0.85, h * 0.8},
                      {w * 0.5, h * 0.92},
                      {w * 0.15, h * 0.8},
                      {w * 0.2, h * 0.45}});
        paint(cr, hex("b48a58"), 5);
        cairo_move_to(cr, w * 0.38, h * 0.3);
        cairo_line_to(cr, w * 0.62, h * 0.3);
        strokePath(cr, hex("6b4a2a"), 8);
        return true;
    }
    if (n == "chopper") {
        // A tiny helicopter.
        double cx = w * 0.5, cy = h * 0.55;
        // The tail starts inside the hull, which is painted next and covers the joint. The tail
        // points left and the window sits right of the middle, so the helicopter faces right.
        cairo_move_to(cr, cx - w * 0.05, cy);
        cairo_line_to(cr, cx - w * 0.42, cy - h * 0.08);
        strokePath(cr, hex("7b3f8c"), h * 0.07);
        ellipsePath(cr, cx + w * 0.05, cy, w * 0.2, h * 0.28);
        paint(cr, hex("7b3f8c"), 4);
        ellipsePath(cr, cx + w * 0.12, cy - h * 0.05, w * 0.09, h * 0.15);
        paint(cr, hex("9fd3e6"), 3);
        cairo_move_to(cr, cx + w * 0.05, cy - h * 0.28);
        cairo_line_to(cr, cx + w * 0.05, cy - h * 0.4);
        strokePath(cr, hex("3a3a40"), 6);
        ellipsePath(cr, cx + w * 0.05, cy - h * 0.42, w * 0.42, h * 0.04);
        fillPath(cr, {0.2f, 0.2f, 0.25f, 0.6f});
        cairo_move_to(cr, cx - w * 0.1, cy + h * 0.32);
        cairo_line_to(cr, cx + w * 0.22, cy + h * 0.32);
        strokePath(cr, hex("3a3a40"), 6);
        return true;
    }
    if (has(n, "moss_p")) {
        for (int i = 0; i < 6; ++i) {
            // Six lobes 60 degrees apart. Sideways they reach 0.25 w + 0.22 w from the middle, so
            // the clump stays between 0.03 w and 0.97 w.
            double a = i * 2 * M_PI / 6;
            ellipsePath(cr, w / 2 + std::cos(a) * w * 0.25, h / 2 + std::sin(a) * h * 0.2, w * 0.22, h * 0.28);
        }
        paint(cr, hex("6fae4a"), 3);
        ellipsePath(cr, w * 0.42, h * 0.38, w * 0.15, h * 0.1);
        fillPath(cr, {1, 1, 1, 0.3f});
        return true;
    }
    if (n == "cam") {
        roundRectPath(cr, w * 0.05, h * 0.18, w * 0.9, h * 0.72, h * 0.15);
        paint(cr, hex("c9d3da"), 2);
        // Both radii come from the height, which keeps the lens round in a wide picture.
        ellipsePath(cr, w / 2, h * 0.55, h * 0.26, h * 0.26);
        paint(cr, hex("2e3640"), 2);
        ellipsePath(cr, w / 2, h * 0.55, h * 0.14, h * 0.14);
        fillPath(cr, hex("4f7ca8"));
        roundRectPath(cr, w * 0.65, h * 0.04, w * 0.2, h * 0.16, 3);
        fillPath(cr, hex("e63946"));
        return true;
    }
    if (n == "phone" || n == "screen2") {
        // Rudo's phone (dark frame, bright screen); on page 19 its glowing screen seen close.
        double r = m * 0.12;
        roundRectPath(cr, 1, 1, w - 2, h - 2, r);
        fillPath(cr, hex("33384a"));
        // The inset uses m on both axes, so the frame is equally thick all round: 8 units on a 100
        // x 200 phone.
        roundRectPath(cr, m * 0.08, m * 0.08, w - m * 0.16, h - m * 0.16, r * 0.6);
        setRadial(cr, w / 2, h / 2, 0, std::max(w, h) * 0.6, {{0, hex("fffacc")}, {1, hex("8cd8f2")}});
        cairo_fill(cr);
        return true;
    }
    if (n == "lid1" || n == "lid2") {
        // Closed eyelids: lid1 comes down from the top, lid2 up from the bottom.
        bool top = n == "lid1";
        cairo_save(cr);
        if (!top) {
            // Turns the picture upside down, so y becomes h - y and one path serves both lids. The
            // edge corners at 0.7 h land at 0.3 h for lid2, and the gradient set below is flipped
            // with them.
            cairo_translate(cr, 0, h);
            cairo_scale(cr, 1, -1);
        }
        cairo_move_to(cr, -2, -2);
        cairo_line_to(cr, w + 2, -2);
        cairo_line_to(cr, w + 2, h * 0.7);
        cairo_curve_to(cr, w * 0.7, h * 1.0, w * 0.3, h * 1.0, -2, h * 0.7);
        cairo_close_path(cr);
        setLinear(cr, 0, 0, 0, h, {{0, hex("2a1a22")}, {1, hex("6a4048")}});
        cairo_fill(cr);
        if (top)
            for (int i = 1; i < 16; ++i) {
                // Fifteen lashes follow a sine close to the curved edge of the lid. They lean away
                // from the middle: the first tip is shifted by (1/16 - 0.5) * 40 = -17.5, the
                // eighth by 0, the last by +17.5.
                double u = i / 16.0, x = w * u, y = h * (0.7 + 0.25 * std::sin(u * M_PI));
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + (u - 0.5) * 40, y + 40);
                strokePath(cr, hex("1a1016"), 7);
            }
        cairo_restore(cr);
        return true;
    }
    // These names are plain words, so the folder is tested too; in another folder they fall
    // through to the later tests.
    if (f == "pg2" && (n == "blank" || n == "frame")) {
        drawCard(s, n == "blank");
        return true;
    }
    if (f == "pg19" && n == "snap_frame") {
        drawCard(s, false);
        return true;
    }
    if (n == "gfx_unknown") {
        // The unknown creature's tracks: three big three-toed bird footprints across the corner.
        for (int i = 0; i < 3; ++i) {
            double x = w * (0.22 + 0.28 * i), y = h * (0.72 - 0.22 * i), k = m * 0.2;
            cairo_save(cr);
            cairo_translate(cr, x, y);
            // The prints climb to the right and lean by 0.5, 0.75 and 0.5 radians, so the steps
            // don't look stamped.
            cairo_rotate(cr, 0.5 + (i % 2) * 0.25);
            for (int t = -1; t <= 1; ++t) {
                cairo_move_to(cr, 0, 0);
                // All three toes have length k and stand 0.5 radians apart, with the middle one
                // straight up before the rotation.
                cairo_line_to(cr, std::sin(t * 0.5) * k, -std::cos(t * 0.5) * k);
            }
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, 0, k * 0.35);
            // Toes and heel are stroked in one go. The colour is half transparent, so separate
            // strokes would show a darker spot where they meet.
            strokePath(cr, {0.42f, 0.42f, 0.52f, 0.5f}, k * 0.18);
            cairo_restore(cr);
        }
        return true;
    }
    if (f == "pg19" && n == "bar") {
        // The card's progress bar.
        roundRectPath(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
        fillPreserve(cr, hex("e9e6dc"));
        strokePath(cr, hex("b9b2a0"), 4);
        roundRectPath(cr, 10, 10, w - 20, h - 20, (h - 20) / 2);
        setLinear(cr, 0, 0, w, 0, {{0, hex("7ad98a")}, {1, hex("3aa0d8")}});
        cairo_fill(cr);
        return true;
    }
    if (n == "four_clr") {
        // The album: four cards of four colours, each with a little creature shape.
        const char* cols[] = {"f4a261", "8ecae6", "a7c957", "e5989b"};
        for (int i = 0; i < 4; ++i) {
            // i % 2 picks the column and the integer division i / 2 the row: card 2 is at (0.27 w,
            // 0.73 h), lower left. Cards take 0.4 of each side, which leaves a gap of 0.06 between
            // them.
            double cx = w * (0.27 + 0.46 * (i % 2)), cy = h * (0.27 + 0.46 * (i / 2));
            auto shape = [&](cairo_t* c) { roundRectPath(c, cx - w * 0.2, cy - h * 0.2, w * 0.4, h * 0.4, w * 0.04); };
            softShadow(cr, shape, 20, 0, 10, {0, 0, 0, 0.3f});
            shape(cr);
            paint(cr, hex(cols[i]), 8);
            ellipsePath(cr, cx, cy + h * 0.04, w * 0.1, h * 0.08);
            fillPath(cr, {1, 1, 1, 0.6f});
            ellipsePath(cr, cx + w * 0.06, cy - h * 0.05, w * 0.05, h * 0.05);
            fillPath(cr, {1, 1, 1, 0.6f});
        }
        return true;
    }
    if (f == "pg9" && n == "blue") {
        setRadial(cr, w / 2, h / 2, 0, m / 2,
                  {{0, {0.75f, 0.9f, 1, 0.9f}}, {0.6, {0.45f, 0.7f, 1, 0.5f}}, {1, {0.4f, 0.6f, 1, 0}}});
        cairo_paint(cr);
        return true;
    }
    if (n == "palml") {
        // Foot at 0.99 h and height 0.98 h put the top at 0.01 h, just inside the picture.
        drawTree(cr, w * 0.45, h * 0.99, h * 0.98, s.mood, d, 1);
        return true;
    }
    if (n == "handle") {
        // The wooden stick on which Grevok holds up his plan.
        roundRectPath(cr, w * 0.44, h * 0.02, w * 0.12, h * 0.96, w * 0.06);
        paint(cr, hex("a0703e"), 4);
        cairo_move_to(cr, w * 0.47, h * 0.1);
        cairo_line_to(cr, w * 0.47, h * 0.9);
        strokePath(cr, {1, 1, 1, 0.25f}, w * 0.02);
        return true;
    }
    if (n == "rim_1") {
        // A soft ring of moonlight.
        setRadial(cr, w / 2, h / 2, m * 0.3, m * 0.5,
                  {{0, {0.9f, 0.92f, 1, 0}}, {0.5, {0.9f, 0.92f, 1, 0.35f}}, {1, {0.9f, 0.92f, 1, 0}}});
        cairo_paint(cr);
        return true;
    }
    if (n == "stars") {
        for (int i = 0; i < 160; ++i) {
            double x = d.range(0, w), y = d.range(0, h * 0.75), r = d.range(1.5, 4.5);
            // Every tenth star is a four-pointed sparkle, 16 of the 160, and the rest are dots. A
            // dot takes one more roll, for its alpha, so changing this ratio also moves the stars
            // that follow.
            if (i % 10 == 0) {
                starPath(cr, x, y, r * 3.2, r * 1.1, 4, 0);
                fillPath(cr, {1, 0.97f, 0.8f, 0.95f});
            } else {
                ellipsePath(cr, x, y, r, r);
                fillPath(cr, {1, 1, 0.92f, static_cast<float>(d.range(0.4, 0.9))});
            }
        }
        return true;
    }
    return false;
}

}  // namespace contentgen
