/*
 * Paints the book's characters, creatures and machine as vector figures, either as whole pictures
 * or as separate skeleton pieces. drawCast looks a path up in a table of poses, part masks and
 * page frames, sets the transform that fits the figure into w x h, and calls the painter for that
 * character. drawCastRegion picks a painter by skeleton name and draws one body part filling its
 * own box. Both set the per-thread outline width first, and the painters read or change it as they
 * go. Painting order is depth order throughout: what is drawn later lies on top.
 */
#include "tools/contentgen/cast.h"

#include "tools/contentgen/cairo_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace contentgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------
// Colours and painting

struct Col {
    // Components run from 0 to 1 and alpha is straight; this is a double-precision colour used by
    // the painters here, separate from the float Rgba of the canvas.
    double r = 0, g = 0, b = 0, a = 1;
};

// Takes a number rather than a string, with alpha given apart: hex(0xff7a8a, 0.45) is red 1, green
// 122 / 255, blue 138 / 255 at 45 percent. Inside this namespace it hides the string version from
// the drawing header.
Col hex(uint32_t v, double a = 1) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, a};
}
Col mixc(Col a, Col b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// The white carries the colour's own alpha, so mixing changes the tint and leaves translucency as
// it was; darker does the same.
Col lighter(Col c, double t) { return mixc(c, {1, 1, 1, c.a}, t); }
// Mixes toward a dark violet instead of pure black, which keeps shades and outlines tinted. White
// darkened by 0.55 has red 1 - 0.92 * 0.55 = 0.494.
Col darker(Col c, double t) { return mixc(c, {0.08, 0.06, 0.12, c.a}, t); }
Col withA(Col c, double a) { return {c.r, c.g, c.b, a}; }

void setCol(cairo_t* cr, Col c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Outline width in the units of the drawing space (figure units: a child is 1000 tall);
// one per drawing thread.
thread_local double gOutline = 7;

// Fills the current path with a soft top-lit gradient of `c` and strokes its outline in a
// deeper shade of the same colour. Consumes the path.
void paint(cairo_t* cr, Col c, double outline = -1) {
    // A negative outline means the current gOutline, and 0 means no outline at all, so the two
    // must not be confused. Callers pass a fraction of gOutline for small details.
    if (outline < 0) outline = gOutline;
    double x0, y0, x1, y1;
    // The extents have to be read while the path is still there. The gradient runs from the box's
    // top-left corner to a point 35 percent across its bottom edge, so each shape is shaded over
    // its own size.
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x0 + (x1 - x0) * 0.35, y1);
    Col top = lighter(c, 0.16), bottom = darker(c, 0.12);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, c.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, c.a);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    // The stroke is centred on the path, so half of the outline falls outside the shape. Both
    // branches leave an empty path; otherwise the next shape would be filled together with this
    // one.
    if (outline > 0) {
        setCol(cr, darker(c, 0.55));
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        cairo_new_path(cr);
    }
}

// Flat fill, no outline.
void flat(cairo_t* cr, Col c) {
    setCol(cr, c);
    cairo_fill(cr);
}

// Only adds a sub-path; the caller fills or strokes it. Radii are held at 0.01 or more because a
// zero scale would break the matrix. The scale is undone before any stroke, so outlines keep an
// even width on flat ellipses.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

struct Pt {
    double x = 0, y = 0;
};
Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator*(Pt a, double k) { return {a.x * k, a.y * k}; }
// t = 0 gives a and t = 1 gives b. The painters use it to place cuffs, socks and sleeve ends as a
// share of a limb's length.
Pt lerp(Pt a, Pt b, double t) { return a + (b - a) * t; }

// A thick rounded stroke along the points, with its outline.
void limb(cairo_t* cr, const std::vector<Pt>& pts, double width, Col c, double outline = -1) {
    // The outline is made by drawing the same line twice: first dark and wider by one outline on
    // each side, then in the real colour on top. A width of 58 with outline 7 strokes 72 and then
    // 58. There must be at least one point, since pts[0] is read unchecked.
    if (outline < 0) outline = gOutline;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        cairo_move_to(cr, pts[0].x, pts[0].y);
        for (std::size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
        if (pass == 0) {
            // With no outline only the colour pass runs.
            if (outline <= 0) continue;
            setCol(cr, darker(c, 0.55));
            cairo_set_line_width(cr, width + 2 * outline);
        } else {
            setCol(cr, c);
            cairo_set_line_width(cr, width);
        }
        cairo_stroke(cr);
    }
}

// A thin line (features, whiskers, antennae).
void line(cairo_t* cr, const std::vector<Pt>& pts, double width, Col c, bool curve = false) {
    cairo_new_path(cr);
    cairo_move_to(cr, pts[0].x, pts[0].y);
    // The curve flag acts on exactly three points; any other count is drawn as straight pieces
    // even when the flag is set.
    if (curve && pts.size() == 3) {
        // A quadratic through the middle point as control.
        Pt a = pts[0], k = pts[1], b = pts[2];
        // Cairo has cubic curves only, so the quadratic is raised by putting each handle two
        // thirds of the way to the control point. The curve does not reach that point, only half
        // the way from the chord: a control 30 above a level line bends it by 15.
        cairo_curve_to(cr, a.x + (k.x - a.x) * 2 / 3, a.y + (k.y - a.y) * 2 / 3, b.x + (k.x - b.x) * 2 / 3,
                       b.y + (k.y - b.y) * 2 / 3, b.x, b.y);
    } else {
        for (std::size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, width);
    setCol(cr, c);
    cairo_stroke(cr);
}

// A radial fade squeezed into an ellipse, with no blur involved; this is the shadow on the ground
// under a figure. The arc is added without starting a new path, so the caller must have none
// pending.
void softShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double a = 0.28) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.1, 0.08, 0.15, a);
    cairo_pattern_add_color_stop_rgba(g, 0.6, 0.1, 0.08, 0.15, a * 0.6);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.08, 0.15, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// The white is translucent, so it must come after the shape it lies on.
void highlight(cairo_t* cr, double cx, double cy, double rx, double ry, double a = 0.35) {
    ellipse(cr, cx, cy, rx, ry);
    flat(cr, {1, 1, 1, a});
}

const Col kInk = hex(0x2a2233);
const Col kWhite = hex(0xffffff);
const Col kBlush = hex(0xff7a8a, 0.45);

// ---------------------------------------------------------------------------
// Eyes and mouths shared by the cast

enum class Eyes { Open, Closed, Happy, Wide };
enum class Mouth { Smile, Grin, Oh, Frown, Flat, Laugh, Shout };
enum class Brows { Calm, Worried, Up, Cross };

// One big friendly eye: white, a coloured iris looking at (lx, ly) in -1..1, two lights.
void eye(cairo_t* cr, double cx, double cy, double rx, double ry, Col iris, Eyes e, double lx, double ly, double lw) {
    // A closed eye is one curve sagging below the centre plus a lash at each corner. Iris and gaze
    // play no part, and the early return skips the white.
    if (e == Eyes::Closed) {
        line(cr, {{cx - rx * 0.95, cy + ry * 0.05}, {cx, cy + ry * 0.62}, {cx + rx * 0.95, cy + ry * 0.05}}, lw * 1.3,
             kInk, true);
        line(cr, {{cx - rx * 0.75, cy + ry * 0.3}, {cx - rx * 1.05, cy + ry * 0.55}}, lw * 0.8, kInk);
        line(cr, {{cx + rx * 0.75, cy + ry * 0.3}, {cx + rx * 1.05, cy + ry * 0.55}}, lw * 0.8, kInk);
        return;
    }
    // The control point lies above the ends here, which gives an upward arch, the reverse of the
    // closed eye.
    if (e == Eyes::Happy) {
        line(cr, {{cx - rx * 0.95, cy + ry * 0.35}, {cx, cy - ry * 0.55}, {cx + rx * 0.95, cy + ry * 0.35}}, lw * 1.3,
             kInk, true);
        return;
    }
    // A wide eye grows the white by 15 percent and shrinks the iris from 0.7 to 0.55 of rx, and
    // the larger rim of white is what reads as surprise.
    double k = e == Eyes::Wide ? 1.15 : 1.0;
    ellipse(cr, cx, cy, rx * k, ry * k);
    setCol(cr, kWhite);
    cairo_fill_preserve(cr);
    setCol(cr, kInk);
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
    double ir = rx * (e == Eyes::Wide ? 0.55 : 0.7);
    // Looking fully sideways shifts the iris by 0.3 * rx. With the open iris radius of 0.7 * rx
    // that just reaches the rim: for rx = 36 it is 10.8 + 25.2 = 36. The iris is not clipped, so
    // gaze values beyond -1..1 would run over the white.
    double ix = cx + lx * rx * 0.3, iy = cy + ly * ry * 0.28 + ry * 0.08;
    ellipse(cr, ix, iy, ir, ir * ry / rx * 0.95);
    setCol(cr, iris);
    cairo_fill(cr);
    ellipse(cr, ix, iy, ir * 0.55, ir * 0.6);
    setCol(cr, kInk);
    cairo_fill(cr);
    // The lights sit at a fixed offset from the iris, upper left and lower right, so they travel
    // with the gaze.
    ellipse(cr, ix - ir * 0.35, iy - ir * 0.4, ir * 0.32, ir * 0.32);
    flat(cr, kWhite);
    ellipse(cr, ix + ir * 0.3, iy + ir * 0.35, ir * 0.14, ir * 0.14);
    flat(cr, kWhite);
}

void mouth(cairo_t* cr, double cx, double cy, double w, Mouth m, double lw) {
    Col inside = hex(0x8c2f3c), tongue = hex(0xf07a86);
    // The thin mouths are three-point curves that differ in whether the middle lies below the ends
    // or above them. cy is the line the mouth hangs around, not the middle of its drawn shape.
    switch (m) {
        case Mouth::Smile:
            line(cr, {{cx - w / 2, cy - w * 0.08}, {cx, cy + w * 0.42}, {cx + w / 2, cy - w * 0.08}}, lw, kInk, true);
            break;
        case Mouth::Flat:
            line(cr, {{cx - w * 0.35, cy}, {cx, cy + w * 0.1}, {cx + w * 0.35, cy}}, lw, kInk, true);
            break;
        case Mouth::Frown:
            line(cr, {{cx - w * 0.4, cy + w * 0.15}, {cx, cy - w * 0.22}, {cx + w * 0.4, cy + w * 0.15}}, lw, kInk,
                 true);
            break;
        case Mouth::Oh:
            ellipse(cr, cx, cy + w * 0.1, w * 0.2, w * 0.26);
            setCol(cr, inside);
            cairo_fill_preserve(cr);
            setCol(cr, kInk);
            cairo_set_line_width(cr, lw * 0.8);
            cairo_stroke(cr);
            break;
        case Mouth::Grin:
        case Mouth::Laugh:
        case Mouth::Shout: {
            // The three open mouths share one outline and differ in size: with w = 78 a grin has h
            // = 31.2, a laugh 42.9, and a shout 46.8 at a narrower width of 62.4. The value h
            // places the curve's handles, so the lip itself stops short of it.
            double h = m == Mouth::Grin ? w * 0.4 : (m == Mouth::Laugh ? w * 0.55 : w * 0.6);
            double ww = m == Mouth::Shout ? w * 0.8 : w;
            cairo_new_path(cr);
            cairo_move_to(cr, cx - ww / 2, cy - h * 0.1);
            cairo_curve_to(cr, cx - ww / 2, cy + h, cx + ww / 2, cy + h, cx + ww / 2, cy - h * 0.1);
            cairo_close_path(cr);
            setCol(cr, inside);
            cairo_fill_preserve(cr);
            cairo_save(cr);
            cairo_clip_preserve(cr);
            ellipse(cr, cx, cy + h * 0.75, ww * 0.3, h * 0.3);
            flat(cr, tongue);
            roundRectPath(cr, cx - ww * 0.4, cy - h * 0.3, ww * 0.8, h * 0.28, h * 0.1);
            flat(cr, kWhite);
            cairo_restore(cr);
            setCol(cr, kInk);
            cairo_set_line_width(cr, lw * 0.9);
            cairo_stroke(cr);
            break;
        }
    }
}

void brow(cairo_t* cr, double cx, double cy, double w, double side, Brows b, Col c, double lw) {
    // side: -1 for the brow on the viewer's left, 1 on the right; the inner end is toward 0.
    double inner = cx - side * w / 2, outer = cx + side * w / 2;
    double yi = cy, yo = cy;
    // Y grows downward, so subtracting raises an end. Worried lifts the inner end, cross lowers it
    // and lifts the outer one a little, and up raises both.
    if (b == Brows::Worried) yi -= w * 0.3;
    if (b == Brows::Cross) yi += w * 0.32, yo -= w * 0.08;
    if (b == Brows::Up) yi -= w * 0.25, yo -= w * 0.25;
    // The control sits above the higher end, so the brow keeps some arch in every mood.
    line(cr, {{inner, yi}, {(inner + outer) / 2, std::min(yi, yo) - w * 0.15}, {outer, yo}}, lw, c, true);
}

// ---------------------------------------------------------------------------
// The children (and the shape of every person in the book)

enum class Hair { Curls, Puffs, Bowl };

struct KidDesign {
    // One set of colours and switches per child; the painters test the switches and never ask
    // which child it is. The sleeve has a colour of its own because one child wears sleeves unlike
    // the dress.
    Col skin, hair, top, sleeve, bottom, legs, shoe, iris;
    Hair style;
    // dress replaces shirt and seat, and shorts decides both the trouser legs and the sock colour.
    bool hat = false, glasses = false, freckles = false, dress = false, shortSleeves = false, shorts = false;
    // Besides hanging a camera on the chest, this switch picks the shirt's decoration in
    // drawTorso.
    bool camera = false;
    Col hatCol{}, hatBand{}, trim{};
};

enum class Kid { Rudo, Tesk, Mirel };

// Each design is built once, on first use, and lives to the end of the program, so callers may
// keep the reference. C++ makes the first call to a local static wait for other threads.
const KidDesign& kidDesign(Kid k) {
    static const KidDesign rudo = [] {
        KidDesign d;
        d.skin = hex(0x9c6442);
        d.hair = hex(0x2b1b14);
        d.top = hex(0x2a9d8f);
        d.sleeve = hex(0x2a9d8f);
        d.bottom = hex(0x2f4b7c);
        d.legs = hex(0x9c6442);
        d.shoe = hex(0xe63946);
        d.iris = hex(0x5a3416);
        d.style = Hair::Curls;
        d.hat = true;
        d.hatCol = hex(0xf4b63f);
        d.hatBand = hex(0xe07a2e);
        d.shortSleeves = true;
        d.shorts = true;
        d.camera = true;
        d.trim = hex(0xffffff);
        return d;
    }();
    static const KidDesign tesk = [] {
        KidDesign d;
        d.skin = hex(0xf6d0ae);
        d.hair = hex(0xe0662a);
        d.top = hex(0x8a5cc2);
        d.sleeve = hex(0xffd35c);
        d.bottom = hex(0x8a5cc2);
        d.legs = hex(0x5a3f8e);
        d.shoe = hex(0xf08c3a);
        d.iris = hex(0x3f8a3f);
        d.style = Hair::Puffs;
        d.freckles = true;
        d.dress = true;
        d.trim = hex(0xffd35c);
        return d;
    }();
    static const KidDesign mirel = [] {
        KidDesign d;
        d.skin = hex(0xd39a6a);
        d.hair = hex(0x1f2a48);
        d.top = hex(0xe4573d);
        d.sleeve = hex(0xe4573d);
        d.bottom = hex(0x5e8c3a);
        d.legs = hex(0x5e8c3a);
        d.shoe = hex(0x6b4226);
        d.iris = hex(0x3b2414);
        d.style = Hair::Bowl;
        d.glasses = true;
        d.trim = hex(0xfff3e0);
        return d;
    }();
    switch (k) {
        case Kid::Rudo: return rudo;
        case Kid::Tesk: return tesk;
        default: return mirel;
    }
}

// Upper and Fore are the two halves of a waving arm drawn apart (the forearm swings at the elbow).
enum class Arm { Down, Wave, Up, Point, Hips, Ear, Front, Aim, Flap, Open, Cling, Cheer, Back, Hang, Upper, Fore };
enum class Legs { Stand, Walk, Sit, Dangle, Jump };
enum class Held { None, Camera, Phone, Moss, Screen };

struct Pose {
    // Left and right are the viewer's. Arms are looked up in armShape, which describes the left
    // one, and mirrored for the right.
    Arm left = Arm::Down, right = Arm::Down;  // the arm on the viewer's left and right
    Legs legs = Legs::Stand;
    double turn = 0, up = 0, tilt = 0;  // head: turn -1..1 (toward the viewer's left/right), up -1..1, tilt degrees
    Eyes eyes = Eyes::Open;
    Mouth mouth = Mouth::Smile;
    Brows brows = Brows::Calm;
    Held held = Held::None;
    // In figure units, with x = 0 on the body's middle line. Unlike shoulders and elbows this
    // point is not lowered when the figure sits, so a sitting pose has to give it already lowered.
    Pt hold{0, 560};              // where held things are
    double lookX = 0, lookY = 0;  // where the eyes look, -1..1
    bool flash = false;           // the camera's flash goes off
};

enum Part : unsigned {
    // Each part is one bit, so masks are joined with | and cut with & ~. The seven bits from 1 to
    // 64 add up to kAll = 127, and kAll & ~kArmR = 95 is a figure without its right arm.
    kHead = 1,
    kHat = 2,
    kTorso = 4,
    kLegs = 8,
    kArmL = 16,
    kArmR = 32,
    kShadow = 64,
    kArms = kArmL | kArmR,
    kBody = kTorso | kLegs | kArms,
    kAll = 127,
    kSilhouette = 256,  // everything in one flat colour (a soft backing glow)
};

// Sitting moves head, torso and arms down together by this amount, while the sitting legs have
// their own lower hip positions in drawLegs. All upper-body painters must use the same drop or the
// parts come apart.
double bodyDrop(const Pose& p) {
    if (p.legs == Legs::Sit) return 170;
    return 0;
}

// The left shoulder is at (-112, 448) when standing and (-112, 618) when sitting.
Pt shoulder(int side, const Pose& p) { return {side * 112.0, 448 + bodyDrop(p)}; }

// The elbow and the hand of an arm, for the arm on the viewer's left (mirrored for the right).
std::pair<Pt, Pt> armShape(Arm a) {
    // Figure units with y growing down, so a hand at 165 is above the head's centre and one at 672
    // beside the hip. The drop for sitting is added by drawArm, not here.
    switch (a) {
        case Arm::Down: return {{-150, 565}, {-165, 672}};
        case Arm::Wave: return {{-235, 420}, {-262, 282}};
        case Arm::Up: return {{-165, 300}, {-168, 165}};
        case Arm::Point: return {{-235, 440}, {-355, 420}};
        case Arm::Hips: return {{-215, 540}, {-132, 628}};
        case Arm::Ear: return {{-230, 390}, {-186, 278}};
        case Arm::Front: return {{-160, 585}, {-62, 560}};
        case Arm::Flap: return {{-250, 395}, {-345, 330}};
        case Arm::Open: return {{-235, 500}, {-335, 470}};
        case Arm::Cling: return {{-150, 300}, {-92, 172}};
        case Arm::Cheer: return {{-200, 340}, {-215, 215}};
        case Arm::Back: return {{-135, 560}, {-95, 640}};
        case Arm::Hang: return {{-175, 300}, {-120, 130}};
        case Arm::Aim: return {{-190, 520}, {-60, 0}};  // the hand goes to the held thing
        // Upper and Fore share the elbow (-272, 369). The pictures of the two halves fit together
        // only while these points stay equal. Upper's second point goes unused, since just the
        // part from shoulder to elbow is drawn for it.
        case Arm::Upper: return {{-272, 369}, {-272, 369}};
        case Arm::Fore: return {{-272, 369}, {-300, 190}};
    }
    return {{-150, 565}, {-165, 672}};
}

// c is the middle of the body and k scales the shape; the outline width is not scaled by k. The
// camera shows its back when screen is set and its lens otherwise.
void drawCamera(cairo_t* cr, Pt c, double k, bool flash, bool screen) {
    // Rudo's camera: silver body, big dark lens, red button, red strap.
    if (flash) {
        // The flash glow comes first, so the body covers its middle and it shines out around the
        // top. It also lies over whatever the caller has painted already.
        cairo_pattern_t* g = cairo_pattern_create_radial(c.x + 38 * k, c.y - 40 * k, 0, c.x + 38 * k, c.y - 40 * k,
                                                         150 * k);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.85, 0.95);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 0.7, 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, c.x + 38 * k, c.y - 40 * k, 150 * k, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    roundRectPath(cr, c.x - 70 * k, c.y - 45 * k, 140 * k, 92 * k, 20 * k);
    paint(cr, hex(0xc9d3da));
    roundRectPath(cr, c.x - 70 * k, c.y - 8 * k, 140 * k, 22 * k, 4 * k);
    flat(cr, hex(0x3d4a57, 0.85));
    roundRectPath(cr, c.x + 22 * k, c.y - 62 * k, 32 * k, 20 * k, 6 * k);
    paint(cr, hex(0xe63946));
    if (screen) {
        roundRectPath(cr, c.x - 52 * k, c.y - 32 * k, 104 * k, 66 * k, 8 * k);
        paint(cr, hex(0x5aa9c9));
        // A tiny picture of the big blue bird on the screen.
        ellipse(cr, c.x, c.y + 4 * k, 22 * k, 14 * k);
        flat(cr, hex(0x2f6fa8));
        line(cr, {{c.x - 40 * k, c.y - 14 * k}, {c.x - 10 * k, c.y}, {c.x + 10 * k, c.y}, {c.x + 40 * k, c.y - 14 * k}},
             6 * k, hex(0x2f6fa8));
        // The back has no lens or front lamp, so the rest is skipped.
        return;
    }
    ellipse(cr, c.x, c.y + 2 * k, 36 * k, 36 * k);
    paint(cr, hex(0x2e3640));
    ellipse(cr, c.x, c.y + 2 * k, 21 * k, 21 * k);
    // Without an outline the inner glass blends into the dark ring around it.
    paint(cr, hex(0x4f7ca8), 0);
    highlight(cr, c.x - 8 * k, c.y - 7 * k, 8 * k, 6 * k, 0.8);
    ellipse(cr, c.x - 50 * k, c.y - 28 * k, 9 * k, 7 * k);
    flat(cr, hex(0xfff6c8));
}

// c is the centre of the phone. The screen is filled by a radial gradient reaching 80 * k, beyond
// which the outer colour simply continues to the corners.
void drawPhone(cairo_t* cr, Pt c, double k) {
    roundRectPath(cr, c.x - 46 * k, c.y - 78 * k, 92 * k, 156 * k, 16 * k);
    paint(cr, hex(0x33384a));
    roundRectPath(cr, c.x - 36 * k, c.y - 64 * k, 72 * k, 124 * k, 8 * k);
    cairo_pattern_t* g = cairo_pattern_create_radial(c.x, c.y, 0, c.x, c.y, 80 * k);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.98, 0.8, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.55, 0.85, 0.95, 1);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void drawMoss(cairo_t* cr, Pt c, double k) {
    Col moss = hex(0x6fae4a);
    // Five overlapping tufts on a flattened ring, 72 degrees apart. Even ones are lighter, and
    // because five is odd the first and last are both light neighbours.
    for (int i = 0; i < 5; ++i) {
        double a = i * 2 * kPi / 5;
        ellipse(cr, c.x + std::cos(a) * 30 * k, c.y + std::sin(a) * 18 * k, 34 * k, 28 * k);
        paint(cr, i % 2 ? moss : lighter(moss, 0.15));
    }
    highlight(cr, c.x - 10 * k, c.y - 14 * k, 18 * k, 9 * k, 0.3);
}

void drawArm(cairo_t* cr, const KidDesign& d, const Pose& p, int side) {
    Pt s = shoulder(side, p);
    Arm a = side < 0 ? p.left : p.right;
    auto [e, h] = armShape(a);
    // The table is for the left arm, so side = -1 keeps x and side = 1 flips it: an elbow at -150
    // becomes 150.
    e.x *= -side;
    h.x *= -side;
    e.y += bodyDrop(p);
    h.y += bodyDrop(p);
    // An aiming arm ignores the table and reaches for the held thing, which must therefore be set
    // in the pose. With hold = (40, 300) the left hand goes to (-16, 324) and the elbow to (-197,
    // 543), 85 out and 95 below the shoulder.
    if (a == Arm::Aim) {
        // Elbows out and down, forearms up to the sides of the camera.
        h = p.hold + Pt{side * 56.0, 24};
        e = s + Pt{side * 85.0, 95};
    }
    // Front hands close in on a held thing, one on each side; with empty hands they stay where the
    // table puts them.
    if (a == Arm::Front && p.held != Held::None) h = p.hold + Pt{side * 66.0, 18};
    const double w = 58;
    // The upper half is all sleeve and ends at the elbow with a round cap, over which the
    // separately drawn forearm can swing.
    if (a == Arm::Upper) {
        limb(cr, {s, e}, w + 8, d.sleeve);
        return;
    }
    if (a == Arm::Fore) {
        // Skin first, then the sleeve to 72 percent of the forearm, then a cuff from 68 to 78
        // percent that hides the sleeve's end. The hand comes last, over the wrist.
        limb(cr, {e, h}, w, d.skin);
        limb(cr, {e, lerp(e, h, 0.72)}, w + 8, d.sleeve);
        limb(cr, {lerp(e, h, 0.68), lerp(e, h, 0.78)}, w + 10, d.trim);
        ellipse(cr, h.x, h.y, 33, 33);
        paint(cr, d.skin);
        return;
    }
    // The whole arm in skin, then the sleeve over its upper part.
    limb(cr, {s, e, h}, w, d.skin);
    // A short sleeve ends 60 percent down the upper arm. A long one follows the elbow to 78
    // percent of the forearm, with its cuff across that end. Sleeves are wider than the 58 of the
    // arm so that no skin shows at their edges.
    if (d.shortSleeves) {
        limb(cr, {s, lerp(s, e, 0.6)}, w + 14, d.sleeve);
    } else {
        limb(cr, {s, e, lerp(e, h, 0.78)}, w + 8, d.sleeve);
        limb(cr, {lerp(e, h, 0.72), lerp(e, h, 0.8)}, w + 10, d.trim);
    }
    ellipse(cr, h.x, h.y, 33, 33);
    paint(cr, d.skin);
}

// Joins the tops of both legs under the shirt. A dress reaches over that area, so it needs none.
// The notch in the lower edge at x = 0 suggests the two trouser legs.
void drawSeat(cairo_t* cr, const KidDesign& d, const Pose& p) {
    if (d.dress) return;
    // The seat of the shorts or trousers.
    double y0 = p.legs == Legs::Sit ? 820 : 700;
    cairo_new_path(cr);
    cairo_move_to(cr, -122, y0);
    cairo_line_to(cr, 122, y0);
    cairo_line_to(cr, 118, y0 + 72);
    cairo_curve_to(cr, 60, y0 + 92, 20, y0 + 80, 0, y0 + 56);
    cairo_curve_to(cr, -20, y0 + 80, -60, y0 + 92, -118, y0 + 72);
    cairo_close_path(cr);
    paint(cr, d.bottom);
}

// Both legs (side 0) or the leg on the viewer's left (-1) or right (1), with the seat when both.
void drawLegs(cairo_t* cr, const KidDesign& d, const Pose& p, int only = 0) {
    // One leg as three joints. shoeTurn is -1 or 1 and does two jobs: it turns the shoe outward
    // and tells which leg this is when only one is wanted.
    struct L {
        Pt hip, knee, foot;
        double shoeTurn;
    };
    std::vector<L> legs;
    switch (p.legs) {
        case Legs::Stand:
            legs = {{{-56, 730}, {-58, 850}, {-62, 958}, -1}, {{56, 730}, {58, 850}, {62, 958}, 1}};
            break;
        case Legs::Walk:
            // The walking legs are uneven: the right foot is at y = 918 against 955 for the left,
            // which reads as a lifted step.
            legs = {{{-52, 730}, {-100, 850}, {-150, 955}, -1}, {{52, 730}, {108, 825}, {88, 918}, 1}};
            break;
        case Legs::Jump:
            legs = {{{-52, 730}, {-120, 820}, {-110, 920}, -1}, {{52, 730}, {120, 820}, {110, 920}, 1}};
            break;
        case Legs::Dangle:
            legs = {{{-52, 730}, {-72, 850}, {-66, 950}, -1}, {{52, 730}, {88, 840}, {104, 935}, 1}};
            break;
        case Legs::Sit:
            // When sitting, the knees are slightly above the hips (860 against 880) and the feet
            // stay at standing height, so the figure sinks while its soles keep to the same
            // ground.
            legs = {{{-52, 880}, {-150, 860}, {-168, 958}, -1}, {{52, 880}, {150, 860}, {168, 958}, 1}};
            break;
    }
    for (const auto& l : legs) {
        // Relies on the legs being marked -1 and 1; only = 0 lets both through.
        if (only != 0 && l.shoeTurn != only) continue;
        Col legCol = d.legs;
        limb(cr, {l.hip, l.knee, l.foot}, 62, legCol);
        // The shorts cover 55 percent of the thigh and are 30 units wider than the leg, so the leg
        // seems to come out of them.
        if (d.shorts) limb(cr, {l.hip, lerp(l.hip, l.knee, 0.55)}, 92, d.bottom);
        // A white sock band and the shoe.
        limb(cr, {lerp(l.knee, l.foot, 0.78), lerp(l.knee, l.foot, 0.86)}, 66, d.shorts ? kWhite : darker(legCol, 0.1));
        // The shoe lies 20 units to the outside of the ankle and 14 below it; its painted parts
        // hide the round end of the leg.
        Pt f = l.foot + Pt{l.shoeTurn * 20, 14};
        ellipse(cr, f.x, f.y, 66, 34);
        paint(cr, d.shoe);
        roundRectPath(cr, f.x - 64, f.y + 14, 128, 18, 9);
        paint(cr, hex(0xf4f1ea), gOutline * 0.6);
        highlight(cr, f.x - l.shoeTurn * 10, f.y - 14, 26, 9, 0.4);
    }
    // The seat spans both legs, so a single leg goes without it. drawChildRegion paints it with
    // the torso instead, which keeps it from appearing twice on a jointed figure.
    if (only == 0) drawSeat(cr, d, p);
}

void drawTorso(cairo_t* cr, const KidDesign& d, const Pose& p) {
    // The body is described for a standing child and the whole of it is shifted down for sitting.
    double dy = bodyDrop(p);
    cairo_save(cr);
    cairo_translate(cr, 0, dy);
    if (d.dress) {
        // The outline goes down the left side, along the hem and up the right side as a mirror
        // image. The neck edge from 70 to -70 is closed by a straight line that the head covers.
        cairo_new_path(cr);
        cairo_move_to(cr, -70, 405);
        cairo_curve_to(cr, -130, 405, -140, 440, -140, 500);
        cairo_curve_to(cr, -150, 620, -180, 700, -190, 792);
        cairo_curve_to(cr, -100, 815, 100, 815, 190, 792);
        cairo_curve_to(cr, 180, 700, 150, 620, 140, 500);
        cairo_curve_to(cr, 140, 440, 130, 405, 70, 405);
        cairo_close_path(cr);
        paint(cr, d.top);
        // A yellow collar and two buttons.
        cairo_new_path(cr);
        cairo_move_to(cr, -62, 405);
        cairo_curve_to(cr, -40, 450, 40, 450, 62, 405);
        cairo_close_path(cr);
        paint(cr, d.sleeve, gOutline * 0.7);
        // The buttons sit 60 apart at y = 500 and 560, in the sleeve colour so that they stand out
        // on the dress.
        for (int i = 0; i < 2; ++i) {
            ellipse(cr, 0, 500 + i * 60, 11, 11);
            paint(cr, d.sleeve, gOutline * 0.5);
        }
        // A little bird stitched on the pocket.
        roundRectPath(cr, 40, 620, 78, 64, 18);
        paint(cr, lighter(d.top, 0.2), gOutline * 0.6);
        ellipse(cr, 79, 652, 18, 13);
        flat(cr, d.sleeve);
    } else {
        cairo_new_path(cr);
        cairo_move_to(cr, -70, 402);
        cairo_curve_to(cr, -132, 404, -140, 440, -138, 520);
        cairo_line_to(cr, -132, 740);
        cairo_curve_to(cr, -60, 752, 60, 752, 132, 740);
        cairo_line_to(cr, 138, 520);
        cairo_curve_to(cr, 140, 440, 132, 404, 70, 402);
        cairo_close_path(cr);
        paint(cr, d.top);
        // The camera switch also separates the two shirts: with it comes the pocket, without it
        // the stripe and the ribbed hem.
        if (d.camera) {
            // A round leaf pocket on Rudo's T-shirt.
            ellipse(cr, -62, 640, 34, 30);
            paint(cr, lighter(d.top, 0.22), gOutline * 0.6);
        } else {
            // Mirel's jumper: a cream stripe across the chest.
            cairo_save(cr);
            // The shirt's outline is repeated as a clip because paint has consumed the first one.
            // The stripe is a plain 300-wide rectangle, and without the clip it would stick out
            // past the body, which is 276 wide at most between these straight sides. Restoring
            // removes the clip before the hem is drawn.
            cairo_new_path(cr);
            cairo_move_to(cr, -70, 402);
            cairo_curve_to(cr, -132, 404, -140, 440, -138, 520);
            cairo_line_to(cr, -132, 740);
            cairo_line_to(cr, 132, 740);
            cairo_line_to(cr, 138, 520);
            cairo_curve_to(cr, 140, 440, 132, 404, 70, 402);
            cairo_close_path(cr);
            cairo_clip(cr);
            cairo_rectangle(cr, -150, 560, 300, 44);
            flat(cr, d.trim);
            cairo_restore(cr);
            roundRectPath(cr, -135, 712, 270, 34, 14);
            paint(cr, darker(d.top, 0.12), gOutline * 0.6);
        }
        // The collar.
        cairo_new_path(cr);
        cairo_move_to(cr, -58, 404);
        cairo_curve_to(cr, -40, 445, 40, 445, 58, 404);
        cairo_set_line_width(cr, 14);
        setCol(cr, darker(d.top, 0.25));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void drawHeadShape(cairo_t* cr, const KidDesign& d, const Pose& p, unsigned parts) {
    // The head turns by sliding its features at different rates, with the skull fixed. At turn =
    // 1, tx is 40: the nose moves 56, the eyes 40, the cheeks 32, and the ears 20 the other way.
    // Looking up moves features up, as ty = -30 at up = 1.
    const double tx = p.turn * 40, ty = -p.up * 30;
    const bool head = parts & kHead, hat = parts & kHat;
    // Hair behind the head.
    if (head) {
        // Puffs and bowl hair need a mass behind the face, so it goes before the ears and the
        // skull; the matching fringe is drawn at the end.
        if (d.style == Hair::Puffs) {
            for (int s = -1; s <= 1; s += 2) {
                ellipse(cr, s * 178 - tx * 0.3, 175, 82, 88);
                paint(cr, d.hair);
                ellipse(cr, s * 128 - tx * 0.3, 150, 22, 26);
                paint(cr, d.top, gOutline * 0.6);
            }
        } else if (d.style == Hair::Bowl) {
            ellipse(cr, -tx * 0.2, 225, 182, 175);
            paint(cr, d.hair);
        }
        // Ears.
        for (int s = -1; s <= 1; s += 2) {
            // Drawn before the face so that its ellipse covers their inner edge.
            ellipse(cr, s * 166 - tx * 0.5, 270, 34, 40);
            paint(cr, d.skin);
        }
        // The face.
        ellipse(cr, 0, 255, 170, 162);
        paint(cr, d.skin);
        // Cheeks and freckles.
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, s * 100 + tx * 0.8, 330 + ty * 0.5, 28, 17);
            flat(cr, kBlush);
            if (d.freckles)
                for (int i = 0; i < 3; ++i) {
                    // Three dots on each cheek, 16 apart, the middle one 10 lower. On the left
                    // side the spacing is mirrored by s.
                    ellipse(cr, s * (82 + i * 16) + tx * 0.8, 312 + ty * 0.5 + (i % 2) * 10, 4.5, 4.5);
                    flat(cr, hex(0xc0703a, 0.8));
                }
        }
        double ex = 62, ey = 270 + ty;
        for (int s = -1; s <= 1; s += 2) {
            // The pupils follow the head: a full turn adds 0.6 to the gaze, and looking up
            // subtracts 0.8 because y grows downward. An explicit look adds to this, so both at
            // full size would exceed the range the eye is made for.
            eye(cr, s * ex + tx, ey, 36, 44, d.iris, p.eyes, p.lookX + p.turn * 0.6, p.lookY - p.up * 0.8, 6);
            brow(cr, s * ex + tx, ey - 70, 56, s, p.brows, darker(d.hair, 0.1), 9);
        }
        // The glasses go over the finished eyes, and the lens tint is translucent so that they
        // stay visible. Their centres move with the eyes, while the far ends of the side pieces
        // move only 0.4 as much and stay near the ears.
        if (d.glasses) {
            Col frame = hex(0x2b2b3a);
            for (int s = -1; s <= 1; s += 2) {
                ellipse(cr, s * ex + tx, ey + 2, 54, 54);
                setCol(cr, {0.85, 0.95, 1, 0.25});
                cairo_fill_preserve(cr);
                setCol(cr, frame);
                cairo_set_line_width(cr, 8);
                cairo_stroke(cr);
                line(cr, {{s * (ex + 54) + tx, ey - 8}, {s * 160 + tx * 0.4, ey - 16}}, 7, frame);
            }
            // The lenses reach 54 from centres at 62, so at rest the bridge spans the gap from -8
            // to 8.
            line(cr, {{-ex + 54 + tx, ey - 6}, {tx, ey - 14}, {ex - 54 + tx, ey - 6}}, 7, frame, true);
        }
        // Nose and mouth.
        line(cr, {{tx * 1.4 - 10, 318 + ty}, {tx * 1.4, 330 + ty}, {tx * 1.4 + 10, 318 + ty}}, 6, darker(d.skin, 0.35),
             true);
        // The mouth moves less than the nose, 1.2 against 1.4 times tx, which adds to the sense of
        // depth.
        mouth(cr, tx * 1.2, 366 + ty * 0.8, 78, p.mouth, 7);
        // Hair in front.
        if (d.style == Hair::Curls) {
            // The curls on the crown are left out only when a hat is drawn in this same picture
            // and the child owns one. A head picture without the hat part therefore shows them,
            // ready for a hat picture laid over it.
            if (!(parts & kHat) || !d.hat) {
                for (int i = 0; i < 9; ++i) {
                    // Nine curls, 22.5 degrees apart, run from the left side over the top to the
                    // right. Angles between pi and two pi have a negative sine, which is upward
                    // here.
                    double a = kPi + i * kPi / 8;
                    ellipse(cr, std::cos(a) * 150, 190 + std::sin(a) * 110, 46, 42);
                    paint(cr, d.hair);
                }
            }
            // The tufts at the temples stay whatever the hat does, since the brim leaves them
            // partly in view.
            for (int s = -1; s <= 1; s += 2) {
                ellipse(cr, s * 150, 160, 34, 30);
                paint(cr, d.hair);
            }
        } else if (d.style == Hair::Puffs) {
            // A fringe with an uneven lower edge, so the parting is off centre. It reaches down to
            // y = 235 at both temples to meet the sides of the face.
            cairo_new_path(cr);
            cairo_move_to(cr, -168, 235);
            cairo_curve_to(cr, -180, 90, -60, 70, 0, 84);
            cairo_curve_to(cr, 80, 72, 185, 100, 168, 235);
            cairo_curve_to(cr, 140, 170, 80, 150, 30, 190);
            cairo_curve_to(cr, 20, 150, -60, 140, -110, 170);
            cairo_curve_to(cr, -140, 190, -155, 215, -168, 235);
            cairo_close_path(cr);
            paint(cr, d.hair);
        } else {
            cairo_new_path(cr);
            cairo_move_to(cr, -176, 270);
            cairo_curve_to(cr, -190, 80, 190, 80, 176, 270);
            cairo_curve_to(cr, 160, 210, 150, 200, 140, 196);
            cairo_line_to(cr, -140, 196);
            cairo_curve_to(cr, -150, 200, -160, 210, -176, 270);
            cairo_close_path(cr);
            paint(cr, d.hair);
            highlight(cr, -60, 130, 50, 16, 0.22);
        }
    }
    // The hat is a part of its own and can be drawn without a head. Crown, band, then brim: the
    // brim's ellipse has to come last to cover the lower edges of both.
    if (hat && d.hat) {
        // Rudo's bucket hat.
        cairo_new_path(cr);
        cairo_move_to(cr, -138, 140);
        cairo_curve_to(cr, -140, 40, -70, 18, 0, 18);
        cairo_curve_to(cr, 70, 18, 140, 40, 138, 140);
        cairo_close_path(cr);
        paint(cr, d.hatCol);
        roundRectPath(cr, -140, 104, 280, 36, 10);
        paint(cr, d.hatBand);
        ellipse(cr, 0, 150, 212, 40);
        paint(cr, d.hatCol);
        highlight(cr, -60, 58, 46, 16, 0.3);
    }
}

// Parts are painted from back to front whatever the mask is, so a figure split over several
// pictures looks the same when they are stacked in the order legs, body, head, arms.
void drawKid(cairo_t* cr, Kid k, const Pose& p, unsigned parts) {
    const KidDesign& d = kidDesign(k);
    if (parts & kShadow) softShadow(cr, 0, 985, 210, 30);
    if (parts & kLegs) drawLegs(cr, d, p);
    // An arm behind the body when it hangs back.
    if ((parts & kTorso)) drawTorso(cr, d, p);
    // The camera hangs from its strap only when the hands are empty and the torso is drawn.
    // Marking it as held is therefore also the way to get a torso without it.
    if (d.camera && p.held == Held::None && (parts & kTorso)) {
        double dy = bodyDrop(p);
        line(cr, {{-60, 412 + dy}, {-36, 520 + dy}}, 9, hex(0xd0343f));
        line(cr, {{60, 412 + dy}, {36, 520 + dy}}, 9, hex(0xd0343f));
        drawCamera(cr, {0, 548 + dy}, 0.78, false, false);
    }
    if (parts & (kHead | kHat)) {
        cairo_save(cr);
        double dy = bodyDrop(p);
        cairo_translate(cr, 0, dy);
        // The head tilts about (0, 420), the neck. Read the calls backward: the neck goes to the
        // origin, the head is rotated, moved back, and dropped if sitting. Turning about the
        // origin itself would swing the head off the shoulders.
        cairo_translate(cr, 0, 420);
        cairo_rotate(cr, p.tilt * kPi / 180);
        cairo_translate(cr, 0, -420);
        drawHeadShape(cr, d, p, parts);
        cairo_restore(cr);
    }
    // Held things sit between the hands; the arms come last.
    // A camera held up to take a picture sits under the hands; a camera screen, the phone
    // or moss shown to someone sit over them.
    const bool armsHere = parts & kArms;
    // Held things belong to the arms, so a picture without either arm shows none of them, whatever
    // the pose says. One arm is enough to bring them in.
    if (armsHere && p.held == Held::Camera) {
        line(cr, {{p.hold.x - 60, p.hold.y}, {p.hold.x - 40, p.hold.y + 80}, {p.hold.x + 60, p.hold.y}}, 8,
             hex(0xd0343f), true);
        drawCamera(cr, p.hold, 1.0, p.flash, false);
    }
    if (parts & kArmL) drawArm(cr, d, p, -1);
    if (parts & kArmR) drawArm(cr, d, p, 1);
    if (armsHere && p.held == Held::Screen) drawCamera(cr, p.hold, 1.1, false, true);
    if (armsHere && p.held == Held::Phone) drawPhone(cr, p.hold, 1.0);
    if (armsHere && p.held == Held::Moss) drawMoss(cr, p.hold, 1.0);
}

// ---------------------------------------------------------------------------
// Grevok: a tall, round, greedy man in a plum coat and a black top hat

struct GrevokPose {
    // A smaller pose than the children's: his painter has no use for head tilt, sitting or held
    // things. The defaults, a grin under cross brows, give his usual look.
    Arm left = Arm::Down, right = Arm::Down;
    Eyes eyes = Eyes::Open;
    Mouth mouth = Mouth::Grin;
    Brows brows = Brows::Cross;
    double turn = 0;
    bool hanging = false;  // hangs from a bar with both hands, rats on his boots
};

const Col kGrevokSkin = hex(0xf0c9a8), kGrevokCoat = hex(0x6b2d6e), kGrevokHat = hex(0x2a2430),
          kGrevokTrousers = hex(0x5c6470), kGrevokGold = hex(0xf2c14e), kGrevokHair = hex(0xb9bcc4),
          kGrevokBoot = hex(0x3a2a22);

void drawGrevokArm(cairo_t* cr, const GrevokPose& p, int side) {
    Pt s{side * 150.0, 420};
    Arm a = side < 0 ? p.left : p.right;
    Pt e, h;
    // His arms have joints of their own since his shoulders are wider and start at y = 420. Here
    // side is multiplied in directly, so no later mirroring is needed. Gestures not listed fall to
    // the default, a hanging arm.
    switch (a) {
        case Arm::Point:
            e = {side * 280.0, 400};
            h = {side * 400.0, 360};
            break;
        case Arm::Up:
            e = {side * 220.0, 280};
            h = {side * 250.0, 150};
            break;
        case Arm::Wave:
            e = {side * 300.0, 380};
            h = {side * 330.0, 250};
            break;
        case Arm::Hips:
            e = {side * 260.0, 520};
            h = {side * 175.0, 610};
            break;
        case Arm::Front:
            e = {side * 230.0, 560};
            h = {side * 80.0, 590};
            break;
        case Arm::Cheer:
            e = {side * 300.0, 330};
            h = {side * 300.0, 200};
            break;
        case Arm::Hang:
            e = {side * 175.0, 250};
            h = {side * 110.0, 60};
            break;
        case Arm::Flap:
            e = {side * 300.0, 460};
            h = {side * 395.0, 470};
            break;
        default:
            e = {side * 205.0, 560};
            h = {side * 220.0, 680};
            break;
    }
    limb(cr, {s, e, h}, 74, kGrevokCoat);
    // The cuff lies across the forearm from 74 to 82 percent and is 10 units wider than the
    // sleeve.
    limb(cr, {lerp(e, h, 0.74), lerp(e, h, 0.82)}, 84, hex(0xf4efe6));
    ellipse(cr, h.x, h.y, 40, 40);
    paint(cr, kGrevokSkin);
    // A gold ring.
    ellipse(cr, h.x + side * 18, h.y - 20, 10, 10);
    paint(cr, kGrevokGold, gOutline * 0.5);
}

// Declared ahead because the hanging figure has rats on its boots, while their painter is defined
// after him.
void drawRat(cairo_t* cr, int facing, Eyes eyes, Mouth m, unsigned parts, double pose);

void drawGrevokHead(cairo_t* cr, const GrevokPose& p, unsigned parts) {
    // He turns less than the children, 30 units at most, and only face features move; head, ears
    // and hat stay put.
    const double tx = p.turn * 30;
    if (parts & kHead) {
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, s * 132, 235, 30, 36);
            paint(cr, kGrevokSkin);
            // The hair tufts overlap the ears, and the head drawn next covers the inner half of
            // both.
            ellipse(cr, s * 118, 190, 42, 34);
            paint(cr, kGrevokHair);
        }
        ellipse(cr, 0, 225, 125, 130);
        paint(cr, kGrevokSkin);
        for (int s = -1; s <= 1; s += 2) {
            eye(cr, s * 46 + tx, 200, 24, 28, hex(0x4b5d2a), p.eyes, p.turn, 0, 5);
            brow(cr, s * 48 + tx, 160, 62, s, p.brows, hex(0x8d9099), 16);
            ellipse(cr, s * 78 + tx, 262, 22, 13);
            flat(cr, kBlush);
        }
        // The long nose.
        cairo_new_path(cr);
        // The nose has to follow the eyes and precede the mouth and moustache, because the
        // moustache starts just under its tip at y = 296 and overlaps it.
        cairo_move_to(cr, tx - 14, 210);
        cairo_curve_to(cr, tx - 30, 260, tx - 36, 282, tx, 290);
        cairo_curve_to(cr, tx + 36, 284, tx + 28, 255, tx + 14, 210);
        cairo_close_path(cr);
        paint(cr, hex(0xe8a08a));
        mouth(cr, tx, 322, 86, p.mouth, 7);
        // The big curly moustache.
        for (int s = -1; s <= 1; s += 2) {
            cairo_new_path(cr);
            // Half a moustache mirrored by s. It leaves the middle, rises into a curl at the outer
            // end and returns a little lower, so the two halves meet under the nose.
            cairo_move_to(cr, tx, 296);
            cairo_curve_to(cr, tx + s * 40, 280, tx + s * 90, 290, tx + s * 112, 300);
            cairo_curve_to(cr, tx + s * 130, 282, tx + s * 128, 262, tx + s * 112, 262);
            cairo_curve_to(cr, tx + s * 128, 290, tx + s * 90, 322, tx, 312);
            cairo_close_path(cr);
            paint(cr, kGrevokHair);
        }
    }
    if (parts & kHat) {
        // The hat's crown starts at y = -80, above the figure's zero line. Whoever places this
        // figure has to leave room there, as drawCast does by moving him down 100.
        roundRectPath(cr, -96, -80, 192, 220, 16);
        paint(cr, kGrevokHat);
        roundRectPath(cr, -96, 90, 192, 34, 6);
        paint(cr, hex(0x9b3d7a));
        ellipse(cr, 0, 138, 160, 26);
        paint(cr, kGrevokHat);
        highlight(cr, -50, -20, 16, 60, 0.15);
    }
}

void drawGrevok(cairo_t* cr, const GrevokPose& p, unsigned parts) {
    if (parts & kShadow) softShadow(cr, 0, 985, 250, 32);
    if (parts & kLegs) {
        for (int s = -1; s <= 1; s += 2) {
            // The legs are straight, with no knee. When he hangs, the feet come up by 30 and
            // spread by 18 on each side.
            Pt hip{s * 80.0, 720}, foot{s * 92.0, 930};
            if (p.hanging) foot = {s * 110.0, 900};
            limb(cr, {hip, foot}, 84, kGrevokTrousers);
            // Stripes on the trousers.
            line(cr, {lerp(hip, foot, 0.15) + Pt{s * 8.0, 0}, lerp(hip, foot, 0.85) + Pt{s * 8.0, 0}}, 5,
                 darker(kGrevokTrousers, 0.2));
            cairo_new_path(cr);
            // The boot is drawn around the foot point, with s turning the toe outward on both
            // sides. Its top at foot.y - 40 covers the end of the trouser leg.
            cairo_move_to(cr, foot.x - s * 46, foot.y - 40);
            cairo_line_to(cr, foot.x + s * 46, foot.y - 40);
            cairo_line_to(cr, foot.x + s * 50, foot.y + 20);
            cairo_curve_to(cr, foot.x + s * 110, foot.y + 22, foot.x + s * 112, foot.y + 62, foot.x + s * 60,
                           foot.y + 62);
            cairo_line_to(cr, foot.x - s * 52, foot.y + 62);
            cairo_close_path(cr);
            paint(cr, kGrevokBoot);
        }
    }
    if (parts & kTorso) {
        // The coat with its tails and the round belly.
        cairo_new_path(cr);
        // The coat goes over the tops of the legs and reaches down to y = 800, below the hips at
        // 720.
        cairo_move_to(cr, -90, 360);
        cairo_curve_to(cr, -200, 370, -250, 480, -240, 600);
        cairo_curve_to(cr, -235, 690, -215, 760, -190, 800);
        cairo_line_to(cr, 190, 800);
        cairo_curve_to(cr, 215, 760, 235, 690, 240, 600);
        cairo_curve_to(cr, 250, 480, 200, 370, 90, 360);
        cairo_close_path(cr);
        paint(cr, kGrevokCoat);
        // The waistcoat over the belly.
        cairo_new_path(cr);
        cairo_move_to(cr, -60, 372);
        cairo_curve_to(cr, -170, 470, -170, 690, -40, 740);
        cairo_line_to(cr, 40, 740);
        cairo_curve_to(cr, 170, 690, 170, 470, 60, 372);
        cairo_close_path(cr);
        paint(cr, hex(0xd9a441));
        // Four buttons 70 apart, from y = 470 to 680, down the middle of the waistcoat.
        for (int i = 0; i < 4; ++i) {
            ellipse(cr, 0, 470 + i * 70, 12, 12);
            paint(cr, kGrevokGold, gOutline * 0.5);
        }
        // The collar and the bow tie.
        for (int s = -1; s <= 1; s += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, 0, 380);
            cairo_line_to(cr, s * 60, 352);
            cairo_line_to(cr, s * 60, 408);
            cairo_close_path(cr);
            paint(cr, hex(0xc0392b));
        }
        ellipse(cr, 0, 380, 16, 16);
        paint(cr, hex(0xc0392b));
    }
    if ((parts & kTorso) && !(parts & kArmR)) {
        // The shoulder under an arm drawn apart.
        ellipse(cr, 150, 430, 46, 46);
        // When the right arm is a separate picture, this round patch in the coat's colour closes
        // the shoulder where that arm will be laid on. Only the right side has it.
        paint(cr, kGrevokCoat);
    }
    if (parts & (kHead | kHat)) drawGrevokHead(cr, p, parts);
    if (parts & kArmL) drawGrevokArm(cr, p, -1);
    if (parts & kArmR) drawGrevokArm(cr, p, 1);
    if (p.hanging && (parts & kLegs)) {
        // His two rats cling to his boots.
        for (int s = -1; s <= 1; s += 2) {
            cairo_save(cr);
            // A rat 1000 units tall becomes 300, from y = 760 to 1060, so its lifted paws come to
            // about the ankles. It looks inward (-s), has its arms up, and goes without a ground
            // shadow because it hangs in the air.
            cairo_translate(cr, s * 140, 760);
            cairo_scale(cr, 0.3, 0.3);
            drawRat(cr, -s, Eyes::Wide, Mouth::Oh, kAll & ~kShadow, 1);
            cairo_restore(cr);
        }
    }
}

// ---------------------------------------------------------------------------
// The rats: grey, pink ears and tail, buck teeth, standing on their hind legs

const Col kRatFur = hex(0x8e8a99), kRatBelly = hex(0xd9d3dc), kRatPink = hex(0xf4a3b4);

// In a 720 x 1000 box, feet at the bottom. facing 1 = looking to the viewer's right, 0 = front,
// -1 = left. pose 0 = standing, 1 = arms up (clinging, cheering).
void drawRat(cairo_t* cr, int facing, Eyes eyes, Mouth m, unsigned parts, double pose) {
    // f scales every sideways shift, so one set of numbers serves left, right and front, where the
    // shifts vanish. Only the head, torso and shadow bits matter: tail, feet and arms all come
    // with the torso.
    const double f = facing;
    if (parts & kShadow) softShadow(cr, 0, 980, 200, 26);
    if (parts & kTorso) {
        // The tail curls out behind.
        line(cr,
             {{-f * 60 - (facing == 0 ? 90 : 0), 860},
              {-f * 300 - (facing == 0 ? 260 : 0), 930},
              {-f * 320 - (facing == 0 ? 280 : 0), 700}},
             26, darker(kRatPink, 0.4), true);
        line(cr,
             {{-f * 60 - (facing == 0 ? 90 : 0), 860},
              {-f * 300 - (facing == 0 ? 260 : 0), 930},
              {-f * 320 - (facing == 0 ? 280 : 0), 700}},
             16, kRatPink, true);
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, s * 80 + f * 20, 950, 72, 32);
            paint(cr, kRatPink);
        }
        ellipse(cr, f * 10, 720, 170, 230);
        paint(cr, kRatFur);
        // No outline, so the belly reads as a patch of lighter fur and not as a separate body.
        ellipse(cr, f * 30, 750, 110, 170);
        paint(cr, kRatBelly, 0);
        for (int s = -1; s <= 1; s += 2) {
            Pt sh{s * 130.0 + f * 10, 600};
            // pose works as a switch at 0.5 with nothing in between: raised paws at y = 420, or
            // paws held before the belly at 720. The elbow is the midpoint pushed 30 outward so
            // that the arm bends.
            Pt h = pose > 0.5 ? Pt{s * 190.0, 420} : Pt{s * 95.0 + f * 50, 720};
            limb(cr, {sh, lerp(sh, h, 0.5) + Pt{s * 30.0, 0}, h}, 40, kRatFur);
            ellipse(cr, h.x, h.y, 26, 22);
            paint(cr, kRatPink);
        }
    }
    if (parts & kHead) {
        const double hx = f * 20, hy = 360;
        for (int s = -1; s <= 1; s += 2) {
            // Both ears shift against the facing side, which makes the head look turned. They are
            // painted before the skull, so only their upper parts show.
            double ex = hx + s * 120 - f * 30;
            ellipse(cr, ex, hy - 130, 80, 86);
            paint(cr, kRatFur);
            ellipse(cr, ex, hy - 124, 52, 58);
            paint(cr, kRatPink, 0);
        }
        // Head: round at the back, a long snout toward the facing side.
        ellipse(cr, hx, hy, 165, 150);
        paint(cr, kRatFur);
        // The snout carries teeth, mouth, nose and whiskers, so they are all placed from its
        // centre. Facing right, the head's centre is at 20 and the snout's at 115; from the front
        // both are at 0 and the snout is narrower.
        const double sx = hx + f * 95, sy = hy + 70;
        ellipse(cr, sx, sy, facing == 0 ? 80 : 92, 66);
        paint(cr, lighter(kRatFur, 0.3));
        // Buck teeth.
        roundRectPath(cr, sx - 18, sy + 48, 36, 34, 6);
        paint(cr, kWhite, gOutline * 0.6);
        line(cr, {{sx, sy + 50}, {sx, sy + 80}}, 4, hex(0xb8b0b8));
        mouth(cr, sx, sy + 36, 60, m, 6);
        ellipse(cr, sx + f * 62, sy - 6, 26, 22);
        paint(cr, hex(0xe86a88));
        for (int s = -1; s <= 1; s += 2)
            for (int i = 0; i < 2; ++i)
                line(cr, {{sx + s * 50, sy + 6 + i * 20}, {sx + s * 125, sy - 6 + i * 34}}, 4, hex(0x4a4458));
        // The eyes move 40 units toward the facing side on top of the head's shift, and look that
        // way as well.
        for (int s = -1; s <= 1; s += 2) eye(cr, hx + s * 62 + f * 40, hy - 20, 32, 40, hex(0x2a1a2a), eyes, f, 0, 5);
    }
}

// ---------------------------------------------------------------------------
// The weta: a big, gentle, chestnut insect with banded spiny legs and long antennae

const Col kWetaShell = hex(0x9a5a2b), kWetaBand = hex(0x6b3a1c), kWetaLeg = hex(0xb8773f);

// Side view facing right in a 1000 x 640 box, feet at the bottom.
void drawWeta(cairo_t* cr, Eyes e) {
    // Legs on the far side come first in a darker shade, then the body, then the near legs, which
    // is all that gives the side view its depth.
    softShadow(cr, 500, 610, 380, 26);
    // Far legs.
    for (int i = 0; i < 3; ++i) {
        // Feet stand at y = 600, just above the shadow's centre at 610. The knee offset changes
        // with i, so the three legs do not look copied.
        double x = 360 + i * 170;
        limb(cr, {{x + 30, 400}, {x - 40 + i * 20, 520}, {x + 10, 600}}, 22, darker(kWetaLeg, 0.2));
    }
    // The big jumping leg behind.
    limb(cr, {{300, 390}, {120, 200}, {70, 590}}, 44, kWetaLeg);
    // Short spines along the shin of the jumping leg, 70 apart going down.
    for (int i = 0; i < 4; ++i)
        line(cr, {{102.0 - i * 6, 290.0 + i * 70}, {80.0 - i * 6, 280.0 + i * 70}}, 8, kWetaBand);
    // The body: a segmented abdomen, the thorax and the head.
    ellipse(cr, 380, 380, 260, 150);
    paint(cr, kWetaShell);
    cairo_save(cr);
    // The clip is 2 units smaller than the body on each side, so the bands end on its outline.
    // Without it they would poke out, since they run from y = 236 to 530 at all five places.
    ellipse(cr, 380, 380, 258, 148);
    cairo_clip(cr);
    for (int i = 0; i < 5; ++i) {
        line(cr, {{210.0 + i * 70, 236}, {230.0 + i * 70, 380}, {210.0 + i * 70, 530}}, 10, kWetaBand, true);
    }
    cairo_restore(cr);
    highlight(cr, 330, 290, 130, 36, 0.22);
    // Thorax and head are each a little lighter than the part behind them, and each overlaps it.
    ellipse(cr, 640, 360, 130, 120);
    paint(cr, lighter(kWetaShell, 0.08));
    highlight(cr, 620, 290, 60, 24, 0.22);
    ellipse(cr, 790, 370, 120, 115);
    paint(cr, lighter(kWetaShell, 0.15));
    // Antennae.
    line(cr, {{820, 270}, {900, 60}, {620, 10}}, 12, kWetaBand, true);
    line(cr, {{860, 280}, {990, 120}, {980, 20}}, 12, kWetaBand, true);
    // Near legs with spines.
    for (int i = 0; i < 2; ++i) {
        // The near legs attach to the thorax and go over it. Their spines lean outward to the
        // right of each shin.
        double x = 560 + i * 180;
        limb(cr, {{x, 440}, {x + 50, 540}, {x + 10, 605}}, 28, kWetaLeg);
        for (int j = 0; j < 2; ++j)
            line(cr, {{x + 34 - j * 14, 500.0 + j * 50}, {x + 64 - j * 14, 488.0 + j * 50}}, 7, kWetaBand);
    }
    // A big friendly eye and a little smile.
    eye(cr, 820, 340, 48, 54, hex(0x2a1a10), e, 0.5, 0, 6);
    mouth(cr, 860, 430, 60, Mouth::Smile, 7);
}

// ---------------------------------------------------------------------------
// The slug and the worm

const Col kSlug = hex(0xd8b84a), kSlugSpot = hex(0xb08f2e), kWorm = hex(0xe58f98), kWormBand = hex(0xc96a78);

// Side view facing right in a 1000 x 500 box.
void drawSlug(cairo_t* cr) {
    // Tail at the left, head at the right, with a flat sole near y = 450. Closing the path draws
    // that sole as one straight edge.
    softShadow(cr, 500, 470, 420, 22);
    cairo_new_path(cr);
    cairo_move_to(cr, 60, 450);
    cairo_curve_to(cr, 120, 330, 300, 250, 560, 250);
    cairo_curve_to(cr, 700, 250, 800, 190, 860, 230);
    cairo_curve_to(cr, 950, 290, 960, 440, 900, 460);
    cairo_close_path(cr);
    paint(cr, kSlug);
    for (int i = 0; i < 4; ++i) {
        ellipse(cr, 300 + i * 130, 360 - (i % 2) * 30, 30, 20);
        flat(cr, withA(kSlugSpot, 0.7));
    }
    highlight(cr, 560, 290, 160, 22, 0.3);
    for (int s = 0; s < 2; ++s) {
        // The two eye stalks lean apart: the bases are 50 from each other and the tips 110. Each
        // is stroked dark and wide first to get an outline, and the eye hides the open end.
        Pt base{840.0 + s * 50, 240}, top{800.0 + s * 110, 80};
        line(cr, {base, top}, 22, darker(kSlug, 0.4));
        line(cr, {base, top}, 14, kSlug);
        ellipse(cr, top.x, top.y, 30, 30);
        paint(cr, kWhite);
        ellipse(cr, top.x + 8, top.y + 4, 15, 16);
        flat(cr, kInk);
    }
    mouth(cr, 905, 370, 50, Mouth::Smile, 7);
}

void drawWorm(cairo_t* cr) {
    softShadow(cr, 500, 470, 400, 20);
    std::vector<Pt> pts;
    for (int i = 0; i <= 24; ++i) {
        double t = i / 24.0;
        // The body is 25 samples of a wave that starts at (100, 380), humps up and ends low at
        // (860, 500). The factor 0.4 + 0.6 * t makes the swing grow toward the head.
        pts.push_back({100 + t * 760, 380 - std::sin(t * kPi * 1.5) * 120 * (0.4 + t * 0.6)});
    }
    limb(cr, pts, 90, kWorm);
    for (int i = 2; i < 22; i += 3) {
        Pt a = pts[i], b = pts[i + 1];
        // n is the direction along the body turned by a right angle and cut to length 40. The
        // bands thus cross the body at any slope and stay inside its half width of 45. x advances
        // at every sample, so the length is not zero.
        Pt n{-(b.y - a.y), b.x - a.x};
        double l = std::hypot(n.x, n.y);
        n = n * (40 / l);
        line(cr, {a + n, a - n}, 7, kWormBand);
    }
    // The face is placed from the last sample, so changing the wave moves the head with it.
    Pt h = pts.back();
    ellipse(cr, h.x + 20, h.y, 70, 64);
    paint(cr, kWorm);
    eye(cr, h.x + 30, h.y - 18, 20, 24, kInk, Eyes::Open, 0.6, 0, 4);
    eye(cr, h.x + 70, h.y - 16, 18, 22, kInk, Eyes::Open, 0.6, 0, 4);
    mouth(cr, h.x + 56, h.y + 24, 40, Mouth::Smile, 6);
    ellipse(cr, h.x + 10, h.y + 16, 14, 9);
    flat(cr, kBlush);
}

// Little round green shield bugs; a beetle with soft spikes.
void drawBug(cairo_t* cr, Pt c, double k, Col shell) {
    // Everything is placed from c and scaled by k, but the shell's outline stays at gOutline, so
    // small bugs have relatively thicker edges. Legs and feelers come first and the shell hides
    // where they join.
    for (int s = -1; s <= 1; s += 2)
        for (int i = 0; i < 3; ++i)
            line(cr, {{c.x + s * 40 * k, c.y + (i * 30 - 20) * k}, {c.x + s * 90 * k, c.y + (i * 40 - 30) * k}}, 9 * k,
                 kInk);
    line(cr, {{c.x - 20 * k, c.y - 80 * k}, {c.x - 50 * k, c.y - 150 * k}}, 7 * k, kInk);
    line(cr, {{c.x + 20 * k, c.y - 80 * k}, {c.x + 50 * k, c.y - 150 * k}}, 7 * k, kInk);
    ellipse(cr, c.x, c.y + 10 * k, 78 * k, 92 * k);
    paint(cr, shell);
    line(cr, {{c.x, c.y - 60 * k}, {c.x, c.y + 95 * k}}, 6 * k, darker(shell, 0.4));
    ellipse(cr, c.x, c.y - 72 * k, 46 * k, 34 * k);
    paint(cr, hex(0x3d3a4a));
    for (int s = -1; s <= 1; s += 2) {
        ellipse(cr, c.x + s * 18 * k, c.y - 80 * k, 11 * k, 13 * k);
        flat(cr, kWhite);
        ellipse(cr, c.x + s * 18 * k, c.y - 77 * k, 5 * k, 6 * k);
        flat(cr, kInk);
    }
    highlight(cr, c.x - 28 * k, c.y - 18 * k, 22 * k, 30 * k, 0.35);
}

void drawSpikey(cairo_t* cr) {
    // A round violet beetle with soft orange spikes, seen from the front (720 x 1000 box).
    softShadow(cr, 360, 960, 240, 26);
    // Three bent legs on each side; the shell painted later covers where they start.
    for (int s = -1; s <= 1; s += 2)
        for (int i = 0; i < 3; ++i)
            limb(cr,
                 {{360 + s * 150.0, 700.0 + i * 60},
                  {360 + s * 250.0, 760.0 + i * 60},
                  {360 + s * 260.0, 900.0 + i * 20}},
                 20, hex(0x3d3a4a));
    for (int i = 0; i < 7; ++i) {
        // Seven spikes fan over the upper half, each in the middle of its seventh, so the fourth
        // (i = 3) is at 1.5 * pi and points straight up.
        double a = kPi + (i + 0.5) * kPi / 7;
        Pt base{360 + std::cos(a) * 200, 700 + std::sin(a) * 200};
        Pt tip{360 + std::cos(a) * 300, 700 + std::sin(a) * 300};
        cairo_new_path(cr);
        // The corners of the spike's foot lie 40 to either side, at a right angle to its
        // direction. The foot is 200 from (360, 700) and the body drawn next is large enough to
        // hide most of it.
        cairo_move_to(cr, base.x + std::sin(a) * 40, base.y - std::cos(a) * 40);
        cairo_line_to(cr, tip.x, tip.y);
        cairo_line_to(cr, base.x - std::sin(a) * 40, base.y + std::cos(a) * 40);
        cairo_close_path(cr);
        paint(cr, hex(0xf4a261));
    }
    ellipse(cr, 360, 720, 220, 200);
    paint(cr, hex(0x7b5ea7));
    highlight(cr, 290, 620, 80, 40, 0.3);
    for (int s = -1; s <= 1; s += 2) eye(cr, 360 + s * 70, 700, 44, 52, hex(0x2a1a3a), Eyes::Open, 0, 0, 6);
    mouth(cr, 360, 800, 80, Mouth::Smile, 8);
}

// ---------------------------------------------------------------------------
// Vorla, the great mountain bird (the skerrin): deep blue, white breast, golden crest,
// orange beak, big golden eyes, long tail feathers tipped with gold

const Col kVorla = hex(0x2f6fb0), kVorlaDeep = hex(0x214f86), kVorlaBreast = hex(0xeef6fb), kVorlaGold = hex(0xf2b53a),
          kVorlaBeak = hex(0xf08a24), kVorlaIris = hex(0xe8a317);

void drawFeather(cairo_t* cr, Pt base, Pt tip, double width, Col c, Col tipCol) {
    // base and tip must differ, as the length l divides the side vector n. For a feather from
    // (360, 960) to (360, 40) of width 190, n is (190, 0): the curve bulges toward 190 on each
    // side near the middle and narrows to half of that at the tip.
    Pt d = tip - base;
    double l = std::hypot(d.x, d.y);
    Pt n{-d.y / l * width, d.x / l * width};
    Pt m = lerp(base, tip, 0.45);
    cairo_new_path(cr);
    cairo_move_to(cr, base.x, base.y);
    cairo_curve_to(cr, m.x + n.x, m.y + n.y, tip.x + n.x * 0.5, tip.y + n.y * 0.5, tip.x, tip.y);
    cairo_curve_to(cr, tip.x - n.x * 0.5, tip.y - n.y * 0.5, m.x - n.x, m.y - n.y, base.x, base.y);
    cairo_close_path(cr);
    paint(cr, c);
    // The golden tip.
    cairo_save(cr);
    // The outline is rebuilt as a clip, because painting used up the first one, and then a disc
    // around the tip is filled. Its radius is 22 percent of the length plus a little: 212.5 for a
    // feather 920 long. The clip trims it to the feather's own edge.
    cairo_new_path(cr);
    cairo_move_to(cr, base.x, base.y);
    cairo_curve_to(cr, m.x + n.x, m.y + n.y, tip.x + n.x * 0.5, tip.y + n.y * 0.5, tip.x, tip.y);
    cairo_curve_to(cr, tip.x - n.x * 0.5, tip.y - n.y * 0.5, m.x - n.x, m.y - n.y, base.x, base.y);
    cairo_clip(cr);
    Pt t0 = lerp(base, tip, 0.78);
    ellipse(cr, tip.x, tip.y, std::hypot(tip.x - t0.x, tip.y - t0.y) * 1.05,
            std::hypot(tip.x - t0.x, tip.y - t0.y) * 1.05);
    flat(cr, tipCol);
    cairo_restore(cr);
    // The quill is drawn last, over the golden tip as well, and never gets thinner than 2 units.
    line(cr, {lerp(base, tip, 0.05), lerp(base, tip, 0.92)}, std::max(2.0, width * 0.1), darker(c, 0.35));
}

void drawVorlaHead(cairo_t* cr, Pt c, double k, Eyes e, double facing) {
    // Crest.
    for (int i = 0; i < 3; ++i)
        drawFeather(cr, c + Pt{-facing * 20 * k, -70 * k}, c + Pt{-facing * (60 + i * 50) * k, (-200 + i * 40) * k},
                    26 * k, kVorlaGold, hex(0xe07a2e));
    ellipse(cr, c.x, c.y, 110 * k, 100 * k);
    paint(cr, kVorla);
    ellipse(cr, c.x + facing * 20 * k, c.y + 40 * k, 70 * k, 50 * k);
    paint(cr, kVorlaBreast, 0);
    // Beak.
    if (facing == 0) {
        cairo_new_path(cr);
        cairo_move_to(cr, c.x - 34 * k, c.y + 22 * k);
        cairo_curve_to(cr, c.x - 20 * k, c.y + 80 * k, c.x + 20 * k, c.y + 80 * k, c.x + 34 * k, c.y + 22 * k);
        cairo_close_path(cr);
        paint(cr, kVorlaBeak);
        for (int s = -1; s <= 1; s += 2)
            eye(cr, c.x + s * 50 * k, c.y - 16 * k, 30 * k, 36 * k, kVorlaIris, e, 0, 0, 5 * k);
    } else {
        cairo_new_path(cr);
        // The profile beak starts inside the head, at 70 of its 110 units, so no gap appears
        // between them. Its tip hooks down at 170.
        cairo_move_to(cr, c.x + facing * 70 * k, c.y - 10 * k);
        cairo_curve_to(cr, c.x + facing * 150 * k, c.y - 10 * k, c.x + facing * 175 * k, c.y + 20 * k,
                       c.x + facing * 170 * k, c.y + 50 * k);
        cairo_curve_to(cr, c.x + facing * 130 * k, c.y + 40 * k, c.x + facing * 100 * k, c.y + 40 * k,
                       c.x + facing * 70 * k, c.y + 34 * k);
        cairo_close_path(cr);
        paint(cr, kVorlaBeak);
        eye(cr, c.x + facing * 30 * k, c.y - 20 * k, 34 * k, 40 * k, kVorlaIris, e, facing * 0.6, 0, 5 * k);
    }
}

// A wing as a fan of long feathers from the shoulder `s` toward `dir` (radians), spread `spread`.
void drawWing(cairo_t* cr, Pt s, double dir, double len, double spread, double k) {
    for (int i = 0; i < 6; ++i) {
        // The six feathers divide the spread into five steps, the middle of which lies along dir.
        // The sine makes the outer ones shorter: 84 percent of len at the edge and 99 percent in
        // the middle, which rounds the wing.
        double a = dir - spread / 2 + spread * i / 5.0;
        double l = len * (0.72 + 0.28 * std::sin(kPi * (i + 1) / 7.0));
        drawFeather(cr, s, s + Pt{std::cos(a) * l, std::sin(a) * l}, 48 * k, i % 2 ? kVorla : kVorlaDeep, kVorlaGold);
    }
    // A patch in the body colour covers the bundle of feather roots near the shoulder. It must
    // come after the feathers.
    ellipse(cr, s.x + std::cos(dir) * len * 0.25, s.y + std::sin(dir) * len * 0.25, len * 0.28, 60 * k);
    paint(cr, kVorla);
}

// Vorla seen from the front in a 720 x 1000 box: wings up, down or folded.
enum class WingPose { Up, Down, Folded };
void drawVorlaFront(cairo_t* cr, WingPose w, Eyes e) {
    // Angles are measured with y downward, so negative ones point up. The left wing uses pi minus
    // the right wing's angle and so mirrors it. Open wings go before the body, which hides their
    // roots; folded ones are drawn later, on top of it.
    if (w == WingPose::Up) {
        drawWing(cr, {290, 470}, -kPi * 0.78, 340, 0.9, 1);
        drawWing(cr, {430, 470}, -kPi * 0.22, 340, 0.9, 1);
    } else if (w == WingPose::Down) {
        drawWing(cr, {290, 480}, kPi * 0.82, 330, 0.9, 1);
        drawWing(cr, {430, 480}, kPi * 0.18, 330, 0.9, 1);
    }
    // Tail.
    for (int i = 0; i < 5; ++i)
        drawFeather(cr, {360, 700}, {360 + (i - 2) * 70.0, 960 - std::abs(i - 2) * 40.0}, 40,
                    i % 2 ? kVorlaDeep : kVorla, kVorlaGold);
    ellipse(cr, 360, 560, 170, 210);
    paint(cr, kVorla);
    ellipse(cr, 360, 600, 110, 160);
    paint(cr, kVorlaBreast, 0);
    // Nine small curved marks in a 3 x 3 grid suggest feathers on the breast; each is a shallow
    // curve 28 wide.
    for (int i = 0; i < 3; ++i)
        for (int j = -1; j <= 1; ++j) {
            line(cr,
                 {{360 + j * 50 - 14.0, 540 + i * 60.0},
                  {360 + j * 50.0, 552 + i * 60.0},
                  {360 + j * 50 + 14.0, 540 + i * 60.0}},
                 5, hex(0xb7cde0), true);
        }
    if (w == WingPose::Folded) {
        for (int s = -1; s <= 1; s += 2) {
            // A folded wing is a crescent along the flank, mirrored by s, that begins and ends at
            // the same shoulder point.
            cairo_new_path(cr);
            cairo_move_to(cr, 360 + s * 120, 420);
            cairo_curve_to(cr, 360 + s * 230, 480, 360 + s * 230, 700, 360 + s * 150, 830);
            cairo_curve_to(cr, 360 + s * 130, 700, 360 + s * 110, 560, 360 + s * 120, 420);
            cairo_close_path(cr);
            paint(cr, kVorlaDeep);
        }
    }
    // Golden talons.
    for (int s = -1; s <= 1; s += 2)
        for (int i = -1; i <= 1; ++i) line(cr, {{360 + s * 60.0, 750}, {360 + s * 60 + i * 26.0, 800}}, 16, kVorlaGold);
    drawVorlaHead(cr, {360, 300}, 1, e, 0);
}

// The eye of the mystery creature, peeking: the card's pulsing icon.
void drawMysteryEye(cairo_t* cr) {
    // The glow fades to nothing at radius 340, exactly where the filled circle ends, so no edge is
    // visible.
    cairo_pattern_t* g = cairo_pattern_create_radial(360, 500, 0, 360, 500, 340);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.18, 0.44, 0.69, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.18, 0.44, 0.69, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 360, 500, 340, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // This eye is far larger than any other here, so it is given an outline of 16 to match.
    eye(cr, 360, 500, 190, 200, kVorlaIris, Eyes::Open, 0, 0, 16);
    for (int i = 0; i < 3; ++i)
        drawFeather(cr, {360, 290}, {360 + (i - 1) * 110.0, 120.0 + std::abs(i - 1) * 40}, 34, kVorlaGold,
                    hex(0xe07a2e));
}

// ---------------------------------------------------------------------------
// The table: which picture shows whom, how

enum class Who {
    // Chooses the painter in drawCast; the three children share one painter and differ by design.
    Rudo,
    Tesk,
    Mirel,
    Grevok,
    Rat,
    Weta,
    Slug,
    Worm,
    Bugs,
    Spikey,
    Vorla,
    Feather,
    Eye,
    CardBar,
    RudoHat
};

// Lets several pictures show pieces of one figure in a common layout, so that the pieces join when
// each is put at its own rect. An fscale of 0, the default, means the figure is not framed and is
// fitted whole into its picture.
struct Frame {
    // The figure's box in the picture's own layout units: where figure x = 0 and y = 0 fall and
    // how many layout units one figure unit is; and the picture's rect in the same units.
    double fx = 0, ftop = 0, fscale = 0;
    // The centre and size of the piece's own rect. w and h divide the scale in fitFrame, so a
    // framed entry must set both.
    double cx = 0, cy = 0, w = 0, h = 0;
};

// One table row. Fields that a character has no use for are left at their defaults. Member order
// matters, since several rows are built by position.
struct Pic {
    std::string path;
    Who who;
    // Used by the children; rats borrow its eyes and mouth, and its tilt to say whether the arms
    // are raised.
    Pose pose{};
    unsigned parts = kAll;
    Frame frame{};
    GrevokPose gpose{};
    int facing = 0;  // creatures: 1 right, -1 left, 0 front
    WingPose wings = WingPose::Folded;
    double angle = 0;      // tilt of the whole figure, degrees
    bool backing = false;  // a soft moonlit silhouette behind the figure
};

// These helpers take and return the pose by value, so they can be nested freely and a named pose
// can serve several rows without being changed.
Pose pose(Arm l, Arm r, Mouth m = Mouth::Smile, Eyes e = Eyes::Open) {
    Pose p;
    p.left = l;
    p.right = r;
    p.mouth = m;
    p.eyes = e;
    return p;
}
// Changes nothing but the eyes, so the blink picture matches the open-eyed one everywhere else
// when they are swapped.
Pose blinkOf(Pose p) {
    p.eyes = Eyes::Closed;
    return p;
}
Pose withLegs(Pose p, Legs l) {
    p.legs = l;
    return p;
}
// Sets all three head values at once: leaving out up or tilt resets it to 0, even if an earlier
// call had set it.
Pose look(Pose p, double turn, double up = 0, double tilt = 0) {
    p.turn = turn;
    p.up = up;
    p.tilt = tilt;
    return p;
}
Pose holding(Pose p, Held h, Pt at, bool flash = false) {
    p.held = h;
    p.hold = at;
    p.flash = flash;
    return p;
}
Pose browsOf(Pose p, Brows b) {
    p.brows = b;
    return p;
}
GrevokPose gp(Arm l, Arm r, Mouth m, Eyes e = Eyes::Open, Brows b = Brows::Cross) {
    GrevokPose g;
    g.left = l;
    g.right = r;
    g.mouth = m;
    g.eyes = e;
    g.brows = b;
    return g;
}

// The frame that places a figure where a whole picture of rect (cx, cy, w, h) shows it
// (the same fit as drawCast gives a whole child), for pieces that must meet that picture.
Frame fitted(double cx, double cy, double w, double h) {
    // Must repeat the arithmetic of fitBox for a 760 x 1040 box followed by the shift of 20 in
    // drawCast; if one changes, so must the other. For the rect 440 x 610 around (1584, 1116), k
    // is 440 / 760 * 0.96 = 0.556 and the figure's zero line falls at about y = 843.
    const double k = std::min(w / 760, h / 1040) * 0.96;
    const double top = cy - h / 2;
    return {cx, top + h - (h - 1040 * k) * 0.35 - 1040 * k + 20 * k, k, 0, 0, 0, 0};
}

const std::vector<Pic>& picTable() {
    // Built on first use and never changed afterwards. The index in findPic keeps pointers into
    // this vector, so it has to stay that way.
    static const std::vector<Pic> table = [] {
        std::vector<Pic> t;
        // Leaving out the frame gives one with fscale 0, so the child is fitted whole into the
        // picture.
        auto kid = [&](const char* path, Who who, Pose p, unsigned parts = kAll, Frame f = {}) {
            Pic pic{path, who, p, parts, f};
            t.push_back(pic);
        };
        // Story page 1: Rudo in one piece, then put together from legs, body, heads and arms
        // (one figure box for all of them, so the pieces meet).
        kid("images/pg1/rudo", Who::Rudo, holding(pose(Arm::Aim, Arm::Aim, Mouth::Oh), Held::Camera, {40, 300}));
        // In this frame a figure point (x, y) lies at (1024 + 0.95 * x, 474 + 0.95 * y) on the
        // page; the neck at y = 420 is at 873. All pieces of the page must use it or they will not
        // meet.
        const Frame pg1{1024, 474, 0.95, 0, 0, 0, 0};
        // Adds a piece's rect to a shared frame. It works on a copy, so the figure's own position
        // and scale stay the same for each piece.
        auto at = [](Frame f, double cx, double cy, double w, double h) {
            f.cx = cx;
            f.cy = cy;
            f.w = w;
            f.h = h;
            return f;
        };
        const Pose p1 = pose(Arm::Down, Arm::Down);
        kid("images/pg1/rudo_legs", Who::Rudo, p1, kLegs | kShadow, at(pg1, 1024, 1276, 360, 500));
        // The camera is marked as held only to keep it off the chest. No arms are in this mask, so
        // it is not drawn here at all; the arms pictures bring it along.
        kid("images/pg1/rudo_body", Who::Rudo, holding(p1, Held::Camera, {0, 0}), kTorso,
            at(pg1, 1024, 1016, 420, 580));
        kid("images/pg1/rudo_head1", Who::Rudo, p1, kHead | kHat, at(pg1, 1024, 716, 420, 580));
        // Same rect and pose as the first head, so the two can be swapped in place.
        kid("images/pg1/rudo_blink", Who::Rudo, blinkOf(p1), kHead | kHat, at(pg1, 1024, 716, 420, 580));
        kid("images/pg1/rudo_head2", Who::Rudo, look(pose(Arm::Down, Arm::Down, Mouth::Oh), -1), kHead | kHat,
            at(pg1, 1024, 716, 420, 580));
        kid("images/pg1/rudo_head3", Who::Rudo, look(pose(Arm::Down, Arm::Down, Mouth::Grin), 1), kHead | kHat,
            at(pg1, 1024, 716, 420, 580));
        kid("images/pg1/rudo_head4", Who::Rudo, look(pose(Arm::Down, Arm::Down, Mouth::Oh), 0, 1), kHead | kHat,
            at(pg1, 1024, 716, 420, 580));
        kid("images/pg1/rudo_arms1", Who::Rudo, holding(p1, Held::Camera, {0, 600}), kArms,
            at(pg1, 1024, 1016, 520, 720));
        // The hands follow the camera's position, so moving this one point turns the arms to the
        // left, to the right or upward in the rows below.
        kid("images/pg1/rudo_arms2", Who::Rudo, holding(pose(Arm::Aim, Arm::Aim), Held::Camera, {-165, 470}), kArms,
            at(pg1, 1024, 1016, 520, 720));
        kid("images/pg1/rudo_arms3", Who::Rudo, holding(pose(Arm::Aim, Arm::Aim), Held::Camera, {165, 470}), kArms,
            at(pg1, 1024, 1016, 520, 720));
        kid("images/pg1/rudo_arms4", Who::Rudo, holding(pose(Arm::Aim, Arm::Aim), Held::Camera, {150, 250}), kArms,
            at(pg1, 1024, 1016, 520, 720));
        // Story page 2: the weta's card.
        kid("images/pg2/rudo_snap", Who::Rudo,
            holding(pose(Arm::Aim, Arm::Aim, Mouth::Grin), Held::Camera, {30, 300}, true));
        t.push_back({"images/pg2/weta", Who::Weta});
        // The same creature as the row above; drawCast finds the word icon in the path and shows
        // only the head.
        t.push_back({"images/pg2/icon_weta", Who::Weta});
        t.push_back({"images/pg2/slug", Who::Slug});
        t.push_back({"images/pg2/spikey", Who::Spikey});
        t.push_back({"images/pg2/two_bug", Who::Bugs});
        t.push_back({"images/pg2/eye", Who::Eye});
        t.push_back({"images/pg2/bar_weta", Who::CardBar});
        // Story page 3: the friends on the hill.
        kid("images/pg3/tesk1", Who::Tesk, pose(Arm::Wave, Arm::Down, Mouth::Grin));
        kid("images/pg3/tesk2", Who::Tesk,
            look(withLegs(pose(Arm::Ear, Arm::Down, Mouth::Flat), Legs::Sit), -0.4, 0.2));
        kid("images/pg3/tesk3", Who::Tesk,
            browsOf(look(pose(Arm::Down, Arm::Front, Mouth::Oh, Eyes::Wide), 0.3, 1), Brows::Up));
        kid("images/pg3/mirel1", Who::Mirel, pose(Arm::Down, Arm::Wave, Mouth::Grin));
        kid("images/pg3/mirel2", Who::Mirel,
            look(withLegs(pose(Arm::Down, Arm::Ear, Mouth::Flat), Legs::Sit), 0.4, 0.2));
        kid("images/pg3/mirel3", Who::Mirel,
            browsOf(look(pose(Arm::Point, Arm::Down, Mouth::Oh, Eyes::Wide), -0.3, 1), Brows::Up));
        kid("images/pg3/rudo2", Who::Rudo,
            look(withLegs(pose(Arm::Down, Arm::Ear, Mouth::Smile), Legs::Sit), -0.4, 0.2));
        kid("images/pg3/rudo3", Who::Rudo,
            browsOf(look(pose(Arm::Down, Arm::Point, Mouth::Oh, Eyes::Wide), -0.2, 1), Brows::Up));
        kid("images/pg3/rudopov", Who::Rudo, look(withLegs(pose(Arm::Wave, Arm::Down, Mouth::Grin), Legs::Walk), -0.6));
        kid("images/pg3/rudopov_blink", Who::Rudo,
            blinkOf(look(withLegs(pose(Arm::Wave, Arm::Down, Mouth::Grin), Legs::Walk), -0.6)));
        // Story page 4: Rudo tilts his head (head and body apart, then whole).
        const Frame pg4 = fitted(1584, 1116, 440, 610);
        const Pose p4 = look(pose(Arm::Down, Arm::Hips, Mouth::Flat), 0.5);
        kid("images/pg4/rudo_head", Who::Rudo, browsOf(p4, Brows::Worried), kHead | kHat, at(pg4, 1584, 896, 380, 520));
        kid("images/pg4/rudo_bod", Who::Rudo, p4, kBody | kShadow, at(pg4, 1584, 1206, 380, 520));
        kid("images/pg4/rudo2", Who::Rudo, look(pose(Arm::Ear, Arm::Down, Mouth::Oh), 0.6, 0.2, 10));
        kid("images/pg4/rudo2_blink", Who::Rudo, blinkOf(look(pose(Arm::Ear, Arm::Down, Mouth::Oh), 0.6, 0.2, 10)));
        kid("images/pg4/mirel", Who::Mirel, look(pose(Arm::Down, Arm::Front, Mouth::Smile), 0.5, 0.3));
        // Story pages 5 to 8.
        kid("images/pg5/rudo", Who::Rudo,
            look(withLegs(pose(Arm::Down, Arm::Wave, Mouth::Smile), Legs::Walk), 0.3, 0.8));
        kid("images/pg5/rudo_blink", Who::Rudo,
            blinkOf(look(withLegs(pose(Arm::Down, Arm::Wave, Mouth::Smile), Legs::Walk), 0.3, 0.8)));
        kid("images/pg6/rudo1", Who::Rudo, browsOf(pose(Arm::Open, Arm::Open, Mouth::Oh, Eyes::Wide), Brows::Up));
        kid("images/pg6/rudo2", Who::Rudo,
            browsOf(look(pose(Arm::Front, Arm::Cling, Mouth::Frown), 0.6), Brows::Worried));
        kid("images/pg8/rudo", Who::Rudo,
            browsOf(look(pose(Arm::Cling, Arm::Front, Mouth::Oh, Eyes::Wide), 0.7), Brows::Worried));
        // Story page 11: Rudo by the biggest tree; his hat apart.
        const Frame pg11{1408, 794, 0.72, 0, 0, 0, 0};
        const Pose p11 = browsOf(pose(Arm::Down, Arm::Back, Mouth::Flat), Brows::Worried);
        // Body, face and hat share this frame. The faces are drawn without the hat, so the curls
        // show until the hat picture is laid on top.
        kid("images/pg11/rudo", Who::Rudo, p11, kBody | kShadow, at(pg11, 1408, 1154, 520, 720));
        kid("images/pg11/face1", Who::Rudo, p11, kHead, at(pg11, 1408, 1154, 520, 720));
        kid("images/pg11/face2", Who::Rudo,
            browsOf(look(pose(Arm::Down, Arm::Back, Mouth::Oh, Eyes::Wide), -0.8), Brows::Up), kHead,
            at(pg11, 1408, 1154, 520, 720));
        kid("images/pg11/hat", Who::Rudo, p11, kHat, at(pg11, 1408, 824, 300, 300));
        kid("images/pg12/rudo", Who::Rudo,
            browsOf(withLegs(pose(Arm::Cling, Arm::Cling, Mouth::Frown, Eyes::Wide), Legs::Dangle), Brows::Worried));
        // Story pages 15 to 20.
        kid("images/pg15/rudo1", Who::Rudo, look(pose(Arm::Down, Arm::Down, Mouth::Grin), -0.5, 0.5));
        kid("images/pg15/rudo2", Who::Rudo,
            look(holding(pose(Arm::Aim, Arm::Aim, Mouth::Grin), Held::Camera, {-40, 300}), -0.5, 0.5));
        kid("images/pg15/rudo3", Who::Rudo,
            look(holding(pose(Arm::Aim, Arm::Aim, Mouth::Laugh), Held::Camera, {-40, 300}, true), -0.5, 0.5));
        kid("images/pg15/mirel", Who::Mirel,
            look(withLegs(pose(Arm::Front, Arm::Front, Mouth::Smile), Legs::Sit), -0.3, 0.3));
        kid("images/pg15/mirel_blink", Who::Mirel,
            blinkOf(look(withLegs(pose(Arm::Front, Arm::Front, Mouth::Smile), Legs::Sit), -0.3, 0.3)));
        kid("images/pg15/tesk", Who::Tesk,
            look(withLegs(pose(Arm::Front, Arm::Front, Mouth::Smile), Legs::Sit), 0.3, 0.3));
        kid("images/pg15/tesk_blink", Who::Tesk,
            blinkOf(look(withLegs(pose(Arm::Front, Arm::Front, Mouth::Smile), Legs::Sit), 0.3, 0.3)));
        kid("images/pg16/rudo1", Who::Rudo, pose(Arm::Open, Arm::Open, Mouth::Grin));
        kid("images/pg16/rudo2", Who::Rudo,
            look(holding(pose(Arm::Front, Arm::Front, Mouth::Grin), Held::Screen, {0, 500}), 0.5));
        kid("images/pg16/mirel1", Who::Mirel, pose(Arm::Open, Arm::Open, Mouth::Grin));
        kid("images/pg16/mirel2", Who::Mirel,
            browsOf(look(pose(Arm::Cheer, Arm::Cheer, Mouth::Laugh, Eyes::Wide), -0.5), Brows::Up));
        // The right arm is a picture of its own with the same frame but its own rect. The body's
        // mask leaves that arm out; otherwise it would appear twice.
        const Frame pg16 = fitted(1404, 1106, 340, 470);
        kid("images/pg16/tesk1", Who::Tesk, pose(Arm::Open, Arm::Down, Mouth::Grin), kAll & ~kArmR,
            at(pg16, 1404, 1106, 340, 470));
        kid("images/pg16/tesk1_arm", Who::Tesk, pose(Arm::Open, Arm::Point, Mouth::Grin), kArmR,
            at(pg16, 1464, 1066, 300, 420));
        kid("images/pg16/tesk2", Who::Tesk, look(pose(Arm::Open, Arm::Down, Mouth::Laugh, Eyes::Happy), -0.4),
            kAll & ~kArmR, at(pg16, 1404, 1106, 340, 470));
        kid("images/pg16/tesk2_arm", Who::Tesk, pose(Arm::Open, Arm::Cheer, Mouth::Grin), kArmR,
            at(pg16, 1464, 1066, 300, 420));
        kid("images/pg17/rudo", Who::Rudo,
            holding(pose(Arm::Aim, Arm::Aim, Mouth::Grin), Held::Camera, {-30, 300}, true));
        kid("images/pg17/mirel", Who::Mirel, look(pose(Arm::Cheer, Arm::Hips, Mouth::Laugh), 0.4));
        kid("images/pg17/tesk", Who::Tesk, pose(Arm::Hips, Arm::Wave, Mouth::Grin));
        kid("images/pg18/mirel", Who::Mirel,
            look(holding(pose(Arm::Front, Arm::Front, Mouth::Smile), Held::Moss, {0, 560}), 0.5, 0.2));
        kid("images/pg18/mirel_blink", Who::Mirel,
            blinkOf(look(holding(pose(Arm::Front, Arm::Front, Mouth::Smile), Held::Moss, {0, 560}), 0.5, 0.2)));
        kid("images/pg18/tesk", Who::Tesk,
            look(holding(pose(Arm::Front, Arm::Front, Mouth::Smile), Held::Moss, {0, 560}), -0.5, 0.2));
        kid("images/pg18/tesk_blink", Who::Tesk,
            blinkOf(look(holding(pose(Arm::Front, Arm::Front, Mouth::Smile), Held::Moss, {0, 560}), -0.5, 0.2)));
        kid("images/pg19/rudo", Who::Rudo,
            look(holding(pose(Arm::Front, Arm::Front, Mouth::Grin), Held::Phone, {0, 520}), 0, -0.5));
        kid("images/pg19/mirel", Who::Mirel, look(pose(Arm::Down, Arm::Hips, Mouth::Grin), -0.5));
        kid("images/pg19/tesk", Who::Tesk, look(pose(Arm::Front, Arm::Down, Mouth::Grin), -0.6));
        // The photo of the three friends that fills the card.
        kid("images/pg19/snap_rudo", Who::Rudo, pose(Arm::Cheer, Arm::Down, Mouth::Laugh));
        kid("images/pg19/snap_tesk", Who::Tesk, pose(Arm::Down, Arm::Cheer, Mouth::Grin));
        // The whole figure ends its right arm at the elbow and the forearm picture goes on from
        // there. The scale is 0.404, so the elbow lies at x = 1024 + 272 * 0.404 = 1134 and y =
        // 688, which is the middle of the left edge of the 240 x 330 rect around (1254, 688).
        const Frame snap = fitted(1024, 738, 320, 440);
        kid("images/pg19/snap_mirel", Who::Mirel, pose(Arm::Down, Arm::Upper, Mouth::Grin), kAll,
            at(snap, 1024, 738, 320, 440));
        // The forearm picture is placed by its left middle, where the elbow is.
        kid("images/pg19/snap_arm", Who::Mirel, pose(Arm::Down, Arm::Fore, Mouth::Grin), kArmR,
            at(snap, 1254, 688, 240, 330));
        // Night on page 20: each child before a soft moonlit glow, then looking up.
        for (Who w : {Who::Rudo, Who::Mirel, Who::Tesk}) {
            const std::string n = w == Who::Rudo ? "rudo" : (w == Who::Mirel ? "mirel" : "tesk");
            const Pose night = pose(Arm::Down, Arm::Down, Mouth::Smile);
            // The glow is made from the same pose as the first night picture, so the outlines
            // agree. The ground shadow is left out, since it would turn into part of the
            // silhouette.
            Pic bg{"images/pg20/" + n + "_bg", w, night, kAll & ~kShadow};
            bg.backing = true;
            t.push_back(bg);
            t.push_back({"images/pg20/" + n + "_1", w, night});
            // One of the children points with the left arm; the other two let it hang. All three
            // wave with the right.
            t.push_back({"images/pg20/" + n + "_2", w,
                         look(pose(w == Who::Tesk ? Arm::Point : Arm::Down, Arm::Wave, Mouth::Grin), 0, 1)});
        }
        // The about page and the title page.
        kid("images/pgabout/rudo", Who::Rudo, pose(Arm::Down, Arm::Wave, Mouth::Grin));
        kid("images/pgabout/mirel", Who::Mirel, pose(Arm::Hips, Arm::Hips, Mouth::Grin));
        kid("images/pgabout/tesk", Who::Tesk, pose(Arm::Wave, Arm::Down, Mouth::Grin));
        kid("images/pgtitle/rudo1", Who::Rudo, pose(Arm::Down, Arm::Wave, Mouth::Grin));
        kid("images/pgtitle/rudo1_blink", Who::Rudo, blinkOf(pose(Arm::Down, Arm::Wave, Mouth::Grin)));
        kid("images/pgtitle/rudo2", Who::Rudo,
            look(holding(pose(Arm::Aim, Arm::Aim, Mouth::Grin), Held::Camera, {30, 300}), 0.3));
        kid("images/pgtitle/rudo2_blink", Who::Rudo,
            blinkOf(look(holding(pose(Arm::Aim, Arm::Aim, Mouth::Grin), Held::Camera, {30, 300}), 0.3)));
        kid("images/pgtitle/mirel1", Who::Mirel, pose(Arm::Wave, Arm::Down, Mouth::Grin));
        kid("images/pgtitle/mirel1_blink", Who::Mirel, blinkOf(pose(Arm::Wave, Arm::Down, Mouth::Grin)));
        kid("images/pgtitle/mirel2", Who::Mirel, look(pose(Arm::Cheer, Arm::Cheer, Mouth::Laugh), 0.3, 0.3));
        kid("images/pgtitle/mirel2_blink", Who::Mirel,
            blinkOf(look(pose(Arm::Cheer, Arm::Cheer, Mouth::Laugh), 0.3, 0.3)));
        kid("images/pgtitle/tesk1", Who::Tesk, pose(Arm::Down, Arm::Wave, Mouth::Grin));
        kid("images/pgtitle/tesk1_blink", Who::Tesk, blinkOf(pose(Arm::Down, Arm::Wave, Mouth::Grin)));
        kid("images/pgtitle/tesk2", Who::Tesk, look(pose(Arm::Flap, Arm::Flap, Mouth::Oh), -0.3, 0.4));
        kid("images/pgtitle/tesk2_blink", Who::Tesk, blinkOf(look(pose(Arm::Flap, Arm::Flap, Mouth::Oh), -0.3, 0.4)));

        // Grevok.
        auto grev = [&](const char* path, GrevokPose g, unsigned parts = kAll, Frame f = {}) {
            Pic pic{path, Who::Grevok};
            pic.gpose = g;
            pic.parts = parts;
            pic.frame = f;
            t.push_back(pic);
        };
        // Body, heads and arms of this page all use this frame. Each head has the same rect and so
        // does each arm, so any face can be combined with any arm.
        const Frame pg9{560, 493, 0.667, 0, 0, 0, 0};
        // Taking out the right arm makes drawGrevok add the coat patch at that shoulder, where one
        // of the arm pictures below belongs.
        grev("images/pg9/grevok", gp(Arm::Hips, Arm::Down, Mouth::Grin), kAll & ~kArmR & ~kHead & ~kHat,
             at(pg9, 560, 800, 520, 720));
        grev("images/pg9/face1", gp(Arm::Down, Arm::Down, Mouth::Grin), kHead | kHat, at(pg9, 560, 640, 300, 420));
        grev("images/pg9/face1_blink", gp(Arm::Down, Arm::Down, Mouth::Grin, Eyes::Closed), kHead | kHat,
             at(pg9, 560, 640, 300, 420));
        grev("images/pg9/face2", gp(Arm::Down, Arm::Down, Mouth::Shout, Eyes::Open, Brows::Cross), kHead | kHat,
             at(pg9, 560, 640, 300, 420));
        grev("images/pg9/face2_blink", gp(Arm::Down, Arm::Down, Mouth::Shout, Eyes::Closed), kHead | kHat,
             at(pg9, 560, 640, 300, 420));
        grev("images/pg9/face3", gp(Arm::Down, Arm::Down, Mouth::Laugh, Eyes::Happy, Brows::Up), kHead | kHat,
             at(pg9, 560, 640, 300, 420));
        grev("images/pg9/arm_point", gp(Arm::Down, Arm::Point, Mouth::Grin), kArmR, at(pg9, 790, 780, 260, 360));
        grev("images/pg9/arm_point2", gp(Arm::Down, Arm::Wave, Mouth::Grin), kArmR, at(pg9, 790, 780, 260, 360));
        grev("images/pg9/arm_r1", gp(Arm::Down, Arm::Hips, Mouth::Grin), kArmR, at(pg9, 790, 780, 260, 360));
        grev("images/pg9/arm_r2", gp(Arm::Down, Arm::Flap, Mouth::Grin), kArmR, at(pg9, 790, 780, 260, 360));
        grev("images/pg9/arm_r3", gp(Arm::Down, Arm::Cheer, Mouth::Grin), kArmR, at(pg9, 790, 780, 260, 360));
        grev("images/pg10/grevok", gp(Arm::Hips, Arm::Point, Mouth::Grin));
        grev("images/pg14/grevok", gp(Arm::Up, Arm::Up, Mouth::Oh, Eyes::Wide, Brows::Worried));
        {
            GrevokPose g = gp(Arm::Hang, Arm::Hang, Mouth::Frown, Eyes::Wide, Brows::Worried);
            // Hanging changes his feet, adds the rats and selects a different fit in drawCast.
            g.hanging = true;
            grev("images/pg18/grevok", g);
        }
        // The rats.
        auto rat =
            [&](const char* path, int facing, Eyes e, Mouth m, unsigned parts = kAll, Frame f = {}, double arms = 0) {
            Pic pic{path, Who::Rat};
            pic.facing = facing;
            pic.pose.eyes = e;
            pic.pose.mouth = m;
            // The tilt field carries the raising of the arms for rats, whose heads do not tilt;
            // drawCast passes it on as the painter's pose value, and anything above 0.5 raises
            // them.
            pic.pose.tilt = arms;
            pic.parts = parts;
            pic.frame = f;
            t.push_back(pic);
        };
        const Frame ratL{200, 686, 0.514, 0, 0, 0, 0};
        // This body has no head. The three faces below share its frame, so each of them sits on
        // the neck.
        rat("images/pg9/rat_l", 1, Eyes::Open, Mouth::Grin, kTorso | kShadow, at(ratL, 200, 950, 360, 500));
        rat("images/pg9/rat_l_face1", 1, Eyes::Open, Mouth::Grin, kHead, at(ratL, 200, 840, 240, 330));
        rat("images/pg9/rat_l_face2", 1, Eyes::Closed, Mouth::Grin, kHead, at(ratL, 200, 840, 240, 330));
        rat("images/pg9/rat_l_face3", 1, Eyes::Happy, Mouth::Laugh, kHead, at(ratL, 200, 840, 240, 330));
        rat("images/pg9/rat_front", 0, Eyes::Open, Mouth::Grin);
        rat("images/pg9/rat_front_blink", 0, Eyes::Closed, Mouth::Grin);
        rat("images/pg10/rat_l1", 1, Eyes::Open, Mouth::Grin);
        // An empty frame has to be spelled out here to reach the last argument, which lifts the
        // arms.
        rat("images/pg10/rat_l2", 1, Eyes::Happy, Mouth::Laugh, kAll, {}, 1);
        rat("images/pg10/rat_r1", -1, Eyes::Open, Mouth::Grin);
        rat("images/pg10/rat_r2", -1, Eyes::Happy, Mouth::Laugh, kAll, {}, 1);
        // Vorla and her feathers.
        auto bird = [&](const char* path, Who who, WingPose w, double angle = 0) {
            Pic pic{path, who};
            pic.wings = w;
            pic.angle = angle;
            t.push_back(pic);
        };
        bird("images/pgtitle/vorla_up", Who::Vorla, WingPose::Up);
        bird("images/pgtitle/vorla_dwn", Who::Vorla, WingPose::Down);
        bird("images/pgabout/skerrin", Who::Vorla, WingPose::Folded);
        for (const char* f :
             {"images/pg20/feather1", "images/pg20/feather2", "images/pg20/feather3", "images/pgabout/feather1",
              "images/pgabout/feather2", "images/pgabout/feather3", "images/pgabout/feather4"})
            bird(f, Who::Feather, WingPose::Folded);
        return t;
    }();
    return table;
}

const Pic* findPic(const std::string& path) {
    // The index is built once from the finished table. If two rows had the same path the later one
    // would win. An unknown path gives a null pointer, which drawCast turns into false.
    static const std::map<std::string, const Pic*> index = [] {
        std::map<std::string, const Pic*> m;
        for (const auto& p : picTable()) m[p.path] = &p;
        return m;
    }();
    auto it = index.find(path);
    return it == index.end() ? nullptr : it->second;
}

// Sets up `cr` so that a box of bw x bh drawing units, feet on its bottom, fills (w, h).
void fitBox(cairo_t* cr, double w, double h, double bw, double bh, double margin = 0.96) {
    // One scale for both axes keeps the proportions. The space left over in height is split 35
    // percent below and 65 above. A 760 x 1040 box in 380 x 520 gets k = 0.48 and is 499.2 high,
    // so its bottom lies 7.3 above the picture's edge.
    double k = std::min(w / bw, h / bh) * margin;
    cairo_translate(cr, w / 2, h - (h - bh * k) * 0.35);
    cairo_scale(cr, k, k);
    // After this, (0, 0) is the box's top-left corner, so painters that centre on x = 0 need a
    // further shift by the caller.
    cairo_translate(cr, -bw / 2, -bh);
}

// Sets up `cr` for a picture that is one piece of a figure laid out in page units.
void fitFrame(cairo_t* cr, double w, double h, const Frame& f) {
    // The rect is stretched to the picture on each axis, so a picture of another shape distorts
    // the piece just as the page's rect would. For the 360 x 500 legs rect drawn at that size, the
    // page corner (844, 1026) goes to 0, 0 and the figure's origin to (180, -552), above the
    // picture.
    double sx = w / f.w, sy = h / f.h;
    cairo_scale(cr, sx, sy);
    cairo_translate(cr, -(f.cx - f.w / 2), -(f.cy - f.h / 2));
    cairo_translate(cr, f.fx, f.ftop);
    cairo_scale(cr, f.fscale, f.fscale);
}

// Declared here because drawCast uses it before its definition.
void drawBacking(cairo_t* cr, double w, double h, const std::function<void(cairo_t*)>& figure);

}  // namespace

bool drawCast(cairo_t* cr, const std::string& path, double w, double h) {
    // An unknown path returns before anything is saved or changed on cr, so the caller can go on
    // to draw something else with it.
    const Pic* pic = findPic(path);
    if (!pic) return false;
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    const bool framed = pic->frame.fscale > 0;
    // Some painters below change the outline and leave it changed, so it is reset for each
    // picture. Otherwise the result would depend on what this thread drew before.
    gOutline = 7;
    // Takes the context as an argument because the backing draws the figure on a surface of its
    // own instead of on cr.
    auto drawFigure = [&](cairo_t* c) {
        switch (pic->who) {
            case Who::Rudo:
            case Who::Tesk:
            case Who::Mirel: {
                Kid k = pic->who == Who::Rudo ? Kid::Rudo : (pic->who == Who::Tesk ? Kid::Tesk : Kid::Mirel);
                if (framed) {
                    fitFrame(c, w, h, pic->frame);
                } else {
                    // The children are drawn around x = 0, so half the box width is added, and 20
                    // units are kept free above. The fitted frames rely on these same numbers.
                    fitBox(c, w, h, 760, 1040);
                    cairo_translate(c, 380, 20);
                }
                drawKid(c, k, pic->pose, pic->parts);
                break;
            }
            case Who::Grevok:
                if (framed) {
                    fitFrame(c, w, h, pic->frame);
                } else {
                    // The top hat rises to y = -80, so the standing figure is moved down by 100 in
                    // a taller box. The hanging one uses its own box and shift.
                    fitBox(c, w, h, 900, pic->gpose.hanging ? 1080 : 1120);
                    cairo_translate(c, 450, pic->gpose.hanging ? 20 : 100);
                }
                drawGrevok(c, pic->gpose, pic->parts);
                break;
            case Who::Rat:
                if (framed) {
                    fitFrame(c, w, h, pic->frame);
                } else {
                    fitBox(c, w, h, 760, 1040);
                    cairo_translate(c, 380, 40);
                }
                drawRat(c, pic->facing, pic->pose.eyes, pic->pose.mouth, pic->parts, pic->pose.tilt);
                break;
            case Who::Weta:
                if (path.find("icon") != std::string::npos) {
                    // The weta's head on the card's corner icon.
                    fitBox(c, w, h, 300, 400, 1.0);
                    cairo_translate(c, -650, -120);
                    gOutline = 10;
                    drawWeta(c, Eyes::Open);
                } else {
                    fitBox(c, w, h, 720, 1000);
                    // The insect is wider than tall but the picture is upright, so it is turned
                    // about its body at (500, 420), which lands on (360, 720). The angle of -0.6
                    // is about 34 degrees and lifts the head.
                    cairo_translate(c, 360, 720);
                    cairo_rotate(c, -0.6);
                    cairo_translate(c, -500, -420);
                    drawWeta(c, Eyes::Open);
                }
                break;
            case Who::Slug:
                fitBox(c, w, h, 1000, 520);
                drawSlug(c);
                break;
            case Who::Worm:
                fitBox(c, w, h, 1000, 520);
                drawWorm(c);
                break;
            case Who::Bugs:
                fitBox(c, w, h, 720, 1000);
                // The second bug is drawn later and a little smaller, in front of the first.
                drawBug(c, {250, 420}, 1.2, hex(0x7bbf4a));
                drawBug(c, {480, 760}, 1.0, hex(0x5fa23a));
                break;
            case Who::Spikey:
                fitBox(c, w, h, 720, 1000);
                drawSpikey(c);
                break;
            case Who::Eye:
                fitBox(c, w, h, 720, 1000);
                cairo_translate(c, 0, -60);
                drawMysteryEye(c);
                break;
            case Who::Vorla:
                // Spread wings need more room, so the bird is fitted with a wider margin than when
                // they are folded.
                fitBox(c, w, h, 720, 1000, pic->wings == WingPose::Folded ? 0.96 : 0.92);
                drawVorlaFront(c, pic->wings, Eyes::Open);
                break;
            case Who::Feather:
                fitBox(c, w, h, 720, 1000);
                drawFeather(c, {360, 960}, {360, 40}, 190, kVorla, kVorlaGold);
                break;
            case Who::CardBar: {
                // Shown stretched to 560 x 70: drawn in that shape.
                cairo_scale(c, w / 560, h / 70);
                roundRectPath(c, 2, 2, 556, 66, 33);
                cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 560, 0);
                Col a = kWetaShell, b = lighter(kWetaLeg, 0.3);
                cairo_pattern_add_color_stop_rgba(g, 0, a.r, a.g, a.b, 1);
                cairo_pattern_add_color_stop_rgba(g, 1, b.r, b.g, b.b, 1);
                cairo_set_source(c, g);
                cairo_fill(c);
                cairo_pattern_destroy(g);
                break;
            }
            case Who::RudoHat: break;
        }
    };
    if (pic->backing) {
        drawBacking(cr, w, h, drawFigure);
    } else {
        drawFigure(cr);
    }
    cairo_restore(cr);
    return true;
}

namespace {

// The figure drawn into a group, then its shape filled with a pale moonlit colour and
// softened by a few offset copies.
void drawBacking(cairo_t* cr, double w, double h, const std::function<void(cairo_t*)>& figure) {
    // Only the alpha of this surface is used later, so the figure's colours do not matter. The
    // size is w x h in the caller's units, held to at least one pixel.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, int(w)), std::max(1, int(h)));
    cairo_t* c = cairo_create(s);
    // Shrinks the figure to 94 percent with 3 percent free on each side, which leaves room for the
    // copies that are moved outward by about that much.
    cairo_translate(c, w * 0.03, h * 0.03);
    cairo_scale(c, 0.94, 0.94);
    figure(c);
    cairo_destroy(c);
    cairo_surface_flush(s);
    const double r = std::max(2.0, w * 0.03);
    for (int i = 0; i < 8; ++i) {
        double a = i * kPi / 4;
        cairo_save(cr);
        cairo_translate(cr, std::cos(a) * r, std::sin(a) * r);
        // Eight faint copies, 45 degrees apart on a small circle. Where all of them overlap the
        // cover is 1 - 0.78^8, about 0.86, and toward the rim fewer overlap, which makes the edge
        // soft.
        cairo_set_source_rgba(cr, 0.78, 0.86, 1.0, 0.22);
        cairo_mask_surface(cr, s, 0, 0);
        cairo_restore(cr);
    }
    cairo_surface_destroy(s);
}

}  // namespace

}  // namespace contentgen

// ---------------------------------------------------------------------------
// Skeleton regions: each region drawn in its own box, the way its bone holds it

namespace contentgen {

namespace {

// The child skeleton is the figure at 0.6 content units per figure unit; each region is
// the box of figure space around its part (the bones in content/skeletons/skeletons.json
// sit at the figure's neck, shoulders and hips).
struct ChildRegion {
    // The region's name as the skeleton gives it. Each part is drawn at the position it has in the
    // standing figure, and the centre says which point goes to the middle of the box.
    const char* name;
    Pt centre;    // in figure units
    // The scale comes from the width alone, so the box's height has to match in proportion or the
    // part is cut or surrounded by space.
    double figW;  // the region's width in figure units
};
const ChildRegion kChildRegions[] = {
    {"torso", {0, 600}, 400},  {"head", {0, 235}, 540},   {"head_blink", {0, 235}, 540}, {"armL", {-140, 560}, 150},
    {"armR", {140, 560}, 150}, {"legL", {-70, 850}, 180}, {"legR", {70, 850}, 180},
};

bool drawChildRegion(cairo_t* cr, Kid kid, const std::string& region, double w, double h) {
    // A name that is not in the table is refused before the context is transformed.
    const ChildRegion* r = nullptr;
    for (const auto& c : kChildRegions)
        if (region == c.name) r = &c;
    if (!r) return false;
    const KidDesign& d = kidDesign(kid);
    // All regions use the default pose, arms down and standing, since the bones do the moving.
    // Only the blink head differs, by its closed eyes.
    Pose p;
    if (region == "head_blink") p.eyes = Eyes::Closed;
    // A head box 270 wide gives 270 / 540 = 0.5, and the figure point (0, 235) lands in its
    // middle. The outline shrinks by the same factor because it is in figure units.
    const double k = w / r->figW;
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, k, k);
    cairo_translate(cr, -r->centre.x, -r->centre.y);
    if (region == "torso") {
        // The seat goes under the shirt, as in the whole figure, and belongs to this region
        // because single legs are drawn without it.
        drawSeat(cr, d, p);
        drawTorso(cr, d, p);
        if (d.camera) {
            // Repeats the strap and camera that drawKid adds for empty hands, as that function is
            // not used here.
            line(cr, {{-60, 412}, {-36, 520}}, 9, hex(0xd0343f));
            line(cr, {{60, 412}, {36, 520}}, 9, hex(0xd0343f));
            drawCamera(cr, {0, 548}, 0.78, false, false);
        }
    } else if (region == "head" || region == "head_blink") {
        // The hat is drawn with the head and so moves with its bone; a child without one gets no
        // hat, as the design decides.
        drawHeadShape(cr, d, p, kHead | kHat);
    } else if (region == "armL" || region == "armR") {
        drawArm(cr, d, p, region == "armL" ? -1 : 1);
    } else {
        // Only the two leg names are left at this point. Asking for one side also keeps the seat
        // out.
        drawLegs(cr, d, p, region == "legL" ? -1 : 1);
    }
    return true;
}

// The weta in pieces: side view facing +x (the head's side).
bool drawWetaRegion(cairo_t* cr, const std::string& region, double w, double h) {
    // These pieces are laid out as shares of w and h and not in figure units, so the outline is
    // derived from the box too. Each region below may replace it with a width that suits its
    // shape.
    gOutline = std::max(1.5, std::min(w, h) * 0.05);
    if (region == "body") {
        gOutline = h * 0.035;
        ellipse(cr, w * 0.38, h * 0.52, w * 0.36, h * 0.44);
        paint(cr, kWetaShell);
        cairo_save(cr);
        // The clip lies just inside the abdomen's edge, so the five bands stop at the outline. It
        // is released before the thorax, which reaches beyond it.
        ellipse(cr, w * 0.38, h * 0.52, w * 0.355, h * 0.43);
        cairo_clip(cr);
        for (int i = 0; i < 5; ++i)
            line(cr,
                 {{w * (0.1 + i * 0.1), h * 0.08}, {w * (0.13 + i * 0.1), h * 0.52}, {w * (0.1 + i * 0.1), h * 0.96}},
                 h * 0.05, kWetaBand, true);
        cairo_restore(cr);
        highlight(cr, w * 0.32, h * 0.28, w * 0.2, h * 0.1, 0.22);
        ellipse(cr, w * 0.78, h * 0.48, w * 0.21, h * 0.42);
        paint(cr, lighter(kWetaShell, 0.1));
        highlight(cr, w * 0.76, h * 0.25, w * 0.1, h * 0.08, 0.22);
        return true;
    }
    if (region == "head") {
        gOutline = h * 0.04;
        ellipse(cr, w * 0.48, h * 0.5, w * 0.44, h * 0.44);
        paint(cr, lighter(kWetaShell, 0.16));
        eye(cr, w * 0.56, h * 0.4, w * 0.18, h * 0.22, hex(0x2a1a10), Eyes::Open, 0.5, 0, h * 0.03);
        mouth(cr, w * 0.72, h * 0.74, w * 0.22, Mouth::Smile, h * 0.035);
        ellipse(cr, w * 0.36, h * 0.62, w * 0.09, h * 0.06);
        flat(cr, kBlush);
        return true;
    }
    // Matches any name that begins with leg, so all the legs share one drawing and can be told
    // apart by suffix.
    if (region.rfind("leg", 0) == 0) {
        // Hangs from its top: a thick thigh, a thin spiny shin and a little foot.
        gOutline = w * 0.1;
        // The thigh is wider than the shin and is drawn first, so the darker shin overlaps it at
        // the knee, halfway down.
        limb(cr, {{w * 0.5, h * 0.08}, {w * 0.5, h * 0.5}}, w * 0.62, kWetaLeg);
        limb(cr, {{w * 0.5, h * 0.5}, {w * 0.5, h * 0.9}}, w * 0.4, darker(kWetaLeg, 0.1));
        for (int i = 0; i < 2; ++i)
            line(cr, {{w * 0.6, h * (0.6 + i * 0.14)}, {w * 0.9, h * (0.55 + i * 0.14)}}, w * 0.12, kWetaBand);
        for (int i = 0; i < 3; ++i)
            line(cr, {{w * 0.3, h * (0.15 + i * 0.1)}, {w * 0.7, h * (0.15 + i * 0.1)}}, w * 0.08, kWetaBand);
        ellipse(cr, w * 0.5, h * 0.93, w * 0.42, h * 0.05);
        paint(cr, kWetaBand);
        return true;
    }
    if (region.rfind("antenna", 0) == 0) {
        // The root is at the bottom middle of the box and the tip near the top, with a bend to the
        // left on the way.
        line(cr, {{w * 0.5, h * 0.98}, {w * 0.2, h * 0.5}, {w * 0.55, h * 0.03}}, w * 0.38, kWetaBand, true);
        return true;
    }
    return false;
}

bool drawCrawlerRegion(cairo_t* cr, bool slug, const std::string& region, double w, double h) {
    // Sized from the height, so the segments and the head of one animal have matching outlines
    // only if their boxes are equally high.
    gOutline = h * 0.045;
    const Col body = slug ? kSlug : kWorm;
    if (region.rfind("seg", 0) == 0) {
        // The outline is taken off the half width, so the stroke stays inside the box and
        // neighbouring segments are not cut at the sides.
        ellipse(cr, w / 2, h * 0.55, w * 0.5 - gOutline, h * 0.42);
        paint(cr, body);
        // Slug and worm share the segment's shape; the slug gets a spot and the worm a curved
        // band.
        if (slug) {
            ellipse(cr, w * 0.45, h * 0.45, w * 0.12, h * 0.09);
            flat(cr, withA(kSlugSpot, 0.7));
        } else {
            line(cr, {{w * 0.5, h * 0.16}, {w * 0.56, h * 0.55}, {w * 0.5, h * 0.94}}, w * 0.06, kWormBand, true);
        }
        highlight(cr, w * 0.45, h * 0.28, w * 0.22, h * 0.07, 0.3);
        return true;
    }
    if (region == "head") {
        if (slug) {
            for (int s = 0; s < 2; ++s) {
                // The stalks are drawn before the head, whose ellipse then hides their lower ends.
                // The second one leans out further: its tip is at 0.85 of the width against 0.45
                // for the first.
                Pt base{w * (0.5 + s * 0.15), h * 0.45}, top{w * (0.45 + s * 0.4), h * 0.1};
                line(cr, {base, top}, w * 0.12, darker(body, 0.4));
                line(cr, {base, top}, w * 0.07, body);
                ellipse(cr, top.x, top.y, w * 0.1, w * 0.1);
                paint(cr, kWhite, gOutline * 0.6);
                ellipse(cr, top.x + w * 0.03, top.y + w * 0.01, w * 0.05, w * 0.055);
                flat(cr, kInk);
            }
            ellipse(cr, w * 0.5, h * 0.65, w * 0.46, h * 0.32);
            paint(cr, body);
            mouth(cr, w * 0.7, h * 0.72, w * 0.22, Mouth::Smile, h * 0.035);
        } else {
            ellipse(cr, w * 0.5, h * 0.52, w * 0.46, h * 0.44);
            paint(cr, body);
            // The two eyes differ a little in size, which suggests a head turned slightly to the
            // side.
            eye(cr, w * 0.52, h * 0.4, w * 0.1, h * 0.13, kInk, Eyes::Open, 0.6, 0, h * 0.025);
            eye(cr, w * 0.76, h * 0.41, w * 0.09, h * 0.12, kInk, Eyes::Open, 0.6, 0, h * 0.025);
            mouth(cr, w * 0.68, h * 0.68, w * 0.24, Mouth::Smile, h * 0.035);
            ellipse(cr, w * 0.4, h * 0.62, w * 0.08, h * 0.05);
            flat(cr, kBlush);
        }
        return true;
    }
    return false;
}

// Vorla in pieces, side view facing +x.
bool drawBirdRegion(cairo_t* cr, const std::string& region, double w, double h) {
    gOutline = std::max(1.5, std::min(w, h) * 0.035);
    if (region == "body") {
        ellipse(cr, w * 0.5, h * 0.5, w * 0.48, h * 0.45);
        paint(cr, kVorla);
        cairo_save(cr);
        // The white breast and its feather marks are clipped to the body, because their ellipse
        // reaches below and beyond it.
        ellipse(cr, w * 0.5, h * 0.5, w * 0.47, h * 0.44);
        cairo_clip(cr);
        ellipse(cr, w * 0.68, h * 0.78, w * 0.34, h * 0.4);
        flat(cr, kVorlaBreast);
        for (int i = 0; i < 3; ++i)
            line(cr,
                 {{w * (0.55 + i * 0.1), h * 0.62}, {w * (0.6 + i * 0.1), h * 0.7}, {w * (0.65 + i * 0.1), h * 0.62}},
                 h * 0.025, hex(0xb7cde0), true);
        cairo_restore(cr);
        highlight(cr, w * 0.4, h * 0.25, w * 0.2, h * 0.07, 0.25);
        // Golden talons under the body.
        for (int i = -1; i <= 1; ++i)
            line(cr, {{w * 0.55, h * 0.9}, {w * (0.55 + i * 0.05), h * 0.99}}, h * 0.05, kVorlaGold);
        return true;
    }
    if (region == "head" || region == "head_blink") {
        // The shared head painter works in its own units, so 320 of them are matched to the height
        // and the outline is scaled alike. At h = 160, k is 0.5 and the outline 3.5.
        const double k = h / 320;
        gOutline = 7 * k;
        drawVorlaHead(cr, {w * 0.38, h * 0.6}, k, region == "head" ? Eyes::Open : Eyes::Closed, 1);
        return true;
    }
    if (region == "wingL" || region == "wingR") {
        // Rises from the bottom of its box: a fan of long feathers, the far wing darker.
        const bool far = region == "wingL";
        const double k = w / 120;
        gOutline = 5 * k;
        Pt base{w * 0.5, h * 0.97};
        for (int i = 0; i < 5; ++i) {
            double x = w * (0.14 + i * 0.18);
            // Feathers get shorter away from i = 2.6, so the fourth (i = 3) is the longest, with
            // its tip at 0.064 of the height, and the first is the shortest at 0.196. The wing
            // leans slightly to one side as a result.
            double top = h * (0.04 + std::abs(i - 2.6) * 0.06);
            drawFeather(cr, base, {x, top}, w * 0.2,
                        far ? (i % 2 ? kVorlaDeep : darker(kVorla, 0.2)) : (i % 2 ? kVorla : kVorlaDeep), kVorlaGold);
        }
        // Covers the point where all five feathers start.
        ellipse(cr, w * 0.5, h * 0.78, w * 0.4, h * 0.2);
        paint(cr, far ? kVorlaDeep : kVorla);
        return true;
    }
    if (region == "tail") {
        const double k = h / 60;
        gOutline = 1.2 * k;
        // The feathers start together at the right edge, where the body is, and fan out to the
        // left.
        for (int i = 0; i < 3; ++i)
            drawFeather(cr, {w * 0.97, h * 0.5}, {w * 0.03, h * (0.2 + i * 0.3)}, h * 0.22, i % 2 ? kVorlaDeep : kVorla,
                        kVorlaGold);
        return true;
    }
    return false;
}

// Grevok's machine: a mustard excavator with plum trims, black tyres, steel arm and claw,
// grey pipes that puff the smoke; Grevok's top hat shows in the cabin window.
const Col kMachine = hex(0xe0a030), kMachineTrim = hex(0x6b2d6e), kSteel = hex(0x8a93a0), kTyre = hex(0x2d2a30),
          kPipe = hex(0x6a707a);

bool drawMachineRegion(cairo_t* cr, const std::string& region, double w, double h) {
    // A default for all the pieces; each region then sets a width measured on the side that
    // matters for its shape. The pieces fill their boxes by shares of w and h, so no shared scale
    // is needed.
    gOutline = std::max(1.5, std::min(w, h) * 0.04);
    if (region == "chassis") {
        gOutline = h * 0.03;
        roundRectPath(cr, w * 0.02, h * 0.06, w * 0.96, h * 0.62, h * 0.14);
        paint(cr, kMachine);
        // Hazard stripes and a dark track band.
        roundRectPath(cr, w * 0.02, h * 0.6, w * 0.96, h * 0.36, h * 0.18);
        paint(cr, hex(0x3a3540));
        for (int i = 0; i < 9; ++i) {
            // Nine rollers, evenly spaced from 0.08 to 0.92 of the width. Their radii use h on
            // both axes, so they stay round in a long box.
            ellipse(cr, w * (0.08 + i * 0.105), h * 0.78, h * 0.07, h * 0.07);
            paint(cr, kSteel, gOutline * 0.5);
        }
        roundRectPath(cr, w * 0.06, h * 0.14, w * 0.88, h * 0.1, h * 0.05);
        flat(cr, kMachineTrim);
        for (int i = 0; i < 7; ++i) {
            ellipse(cr, w * (0.1 + i * 0.13), h * 0.45, h * 0.025, h * 0.025);
            flat(cr, darker(kMachine, 0.35));
        }
        highlight(cr, w * 0.3, h * 0.3, w * 0.2, h * 0.04, 0.3);
        // A gold coin badge: the greedy owner's mark.
        ellipse(cr, w * 0.72, h * 0.38, h * 0.1, h * 0.1);
        paint(cr, kGrevokGold);
        return true;
    }
    if (region == "cabin") {
        gOutline = h * 0.035;
        // The cabin's shell has to be painted first, as the window is laid on top of it.
        roundRectPath(cr, w * 0.04, h * 0.06, w * 0.92, h * 0.9, h * 0.16);
        paint(cr, kMachineTrim);
        roundRectPath(cr, w * 0.16, h * 0.18, w * 0.62, h * 0.5, h * 0.1);
        setCol(cr, hex(0xbfe3f2));
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_clip_preserve(cr);
        // Grevok's top hat in the window.
        roundRectPath(cr, w * 0.36, h * 0.26, w * 0.2, h * 0.36, h * 0.03);
        flat(cr, kGrevokHat);
        ellipse(cr, w * 0.46, h * 0.62, w * 0.17, h * 0.05);
        flat(cr, kGrevokHat);
        line(cr, {{w * 0.2, h * 0.6}, {w * 0.34, h * 0.22}}, w * 0.04, {1, 1, 1, 0.6});
        cairo_restore(cr);
        setCol(cr, darker(kMachineTrim, 0.55));
        cairo_set_line_width(cr, gOutline);
        cairo_stroke(cr);
        return true;
    }
    // Any name beginning with wheel gets the same drawing, made around the centre of its box, the
    // point a turning wheel should rotate about.
    if (region.rfind("wheel", 0) == 0) {
        gOutline = w * 0.03;
        ellipse(cr, w / 2, h / 2, w * 0.47, h * 0.47);
        paint(cr, kTyre);
        for (int i = 0; i < 12; ++i) {
            double a = i * kPi / 6;
            // Twelve short treads 30 degrees apart, from 0.36 to 0.45 of the size, which keeps
            // them inside the tyre's edge at 0.47.
            line(cr,
                 {{w / 2 + std::cos(a) * w * 0.36, h / 2 + std::sin(a) * h * 0.36},
                  {w / 2 + std::cos(a) * w * 0.45, h / 2 + std::sin(a) * h * 0.45}},
                 w * 0.05, hex(0x4a4550));
        }
        ellipse(cr, w / 2, h / 2, w * 0.25, h * 0.25);
        paint(cr, kMachine);
        for (int i = 0; i < 5; ++i) {
            double a = i * 2 * kPi / 5;
            // Five bolts 72 degrees apart around the hub. They are visible when the wheel turns,
            // unlike the plain rings.
            ellipse(cr, w / 2 + std::cos(a) * w * 0.14, h / 2 + std::sin(a) * h * 0.14, w * 0.03, w * 0.03);
            flat(cr, darker(kMachine, 0.4));
        }
        ellipse(cr, w / 2, h / 2, w * 0.07, h * 0.07);
        paint(cr, kMachineTrim);
        return true;
    }
    if (region == "arm") {
        // A steel beam along +x with a piston.
        gOutline = h * 0.06;
        // The beam lies along the length of the box, and the pins at 0.08 and 0.92 mark its two
        // joints.
        roundRectPath(cr, w * 0.01, h * 0.12, w * 0.98, h * 0.76, h * 0.3);
        paint(cr, kSteel);
        roundRectPath(cr, w * 0.15, h * 0.32, w * 0.5, h * 0.22, h * 0.1);
        paint(cr, hex(0xc9d3da));
        for (double x : {0.08, 0.92}) {
            ellipse(cr, w * x, h * 0.5, h * 0.16, h * 0.16);
            paint(cr, kMachineTrim);
        }
        return true;
    }
    if (region == "claw") {
        // Three hooked steel fingers reaching toward +x.
        gOutline = w * 0.035;
        for (int i = -1; i <= 1; ++i) {
            cairo_new_path(cr);
            // The outer fingers mirror each other, since i = -1 and i = 1 send the same offsets up
            // and down from the middle line. All roots lie under the hub, which is why it is
            // painted after them.
            cairo_move_to(cr, w * 0.25, h * (0.5 + i * 0.12));
            cairo_curve_to(cr, w * 0.6, h * (0.5 + i * 0.42), w * 0.9, h * (0.5 + i * 0.36), w * 0.97,
                           h * (0.5 + i * 0.1));
            cairo_curve_to(cr, w * 0.82, h * (0.5 + i * 0.22), w * 0.6, h * (0.5 + i * 0.2), w * 0.35,
                           h * (0.5 + i * 0.02));
            cairo_close_path(cr);
            paint(cr, i == 0 ? lighter(kSteel, 0.1) : kSteel);
        }
        ellipse(cr, w * 0.28, h * 0.5, w * 0.24, h * 0.26);
        paint(cr, kMachineTrim);
        ellipse(cr, w * 0.28, h * 0.5, w * 0.09, h * 0.09);
        paint(cr, kGrevokGold, gOutline * 0.6);
        return true;
    }
    if (region.rfind("exhaust", 0) == 0) {
        gOutline = w * 0.07;
        // The pipe first, then a wider dark rim over its top end. Corner radii follow the width,
        // so a taller box only lengthens the pipe.
        roundRectPath(cr, w * 0.2, h * 0.12, w * 0.6, h * 0.86, w * 0.12);
        paint(cr, kPipe);
        roundRectPath(cr, w * 0.08, h * 0.02, w * 0.84, h * 0.16, w * 0.08);
        paint(cr, hex(0x2d2a30));
        highlight(cr, w * 0.38, h * 0.5, w * 0.07, h * 0.3, 0.3);
        return true;
    }
    if (region == "hatch") {
        gOutline = h * 0.1;
        roundRectPath(cr, w * 0.02, h * 0.1, w * 0.96, h * 0.8, h * 0.35);
        paint(cr, darker(kMachineTrim, 0.1));
        // The small steel handle overlaps the plate's upper edge, so it is painted second.
        roundRectPath(cr, w * 0.42, h * 0.02, w * 0.16, h * 0.3, h * 0.1);
        paint(cr, kSteel);
        return true;
    }
    if (region == "jawTop" || region == "jawBottom") {
        // A curved steel jaw along +x with teeth facing the other jaw.
        const bool top = region == "jawTop";
        gOutline = h * 0.07;
        cairo_save(cr);
        if (!top) {
            // The lower jaw is the upper one flipped by y -> h - y, so a point at 0.9 of the
            // height goes to 0.1 and the teeth point up. The shading flips with it, because paint
            // works in the transformed space.
            cairo_translate(cr, 0, h);
            cairo_scale(cr, 1, -1);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, w * 0.02, h * 0.2);
        cairo_curve_to(cr, w * 0.5, h * 0.0, w * 0.85, h * 0.1, w * 0.98, h * 0.9);
        cairo_line_to(cr, w * 0.8, h * 0.75);
        cairo_curve_to(cr, w * 0.6, h * 0.6, w * 0.3, h * 0.8, w * 0.02, h * 0.8);
        cairo_close_path(cr);
        paint(cr, kSteel);
        for (int i = 0; i < 3; ++i) {
            double x = w * (0.3 + i * 0.17);
            cairo_new_path(cr);
            // The foot of each tooth lies inside the jaw at about 0.7 of the height and its point
            // reaches 0.98, so the teeth seem to grow out of the steel. They are painted after the
            // jaw.
            cairo_move_to(cr, x - w * 0.05, h * 0.72);
            cairo_line_to(cr, x, h * 0.98);
            cairo_line_to(cr, x + w * 0.05, h * 0.7);
            cairo_close_path(cr);
            paint(cr, hex(0xdfe5ea), gOutline * 0.6);
        }
        // Needed for both jaws, since the save above is made before the test for flipping.
        cairo_restore(cr);
        return true;
    }
    return false;
}

}  // namespace

// Returns false when the skeleton or the region is unknown, and cr is restored either way. An
// unknown region is refused before any painting, so the caller can still fill the box in another
// way.
bool drawCastRegion(cairo_t* cr, const std::string& skeleton, const std::string& region, double w, double h) {
    bool drawn = false;
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    // The children are drawn in figure units and rely on this value; the other painters replace it
    // by one measured from their box.
    gOutline = 7;
    // Two skeletons share this child's pieces.
    if (skeleton == "2_rudo" || skeleton == "15_fall") {
        drawn = drawChildRegion(cr, Kid::Rudo, region, w, h);
    } else if (skeleton == "4_tesk") {
        drawn = drawChildRegion(cr, Kid::Tesk, region, w, h);
    } else if (skeleton == "weta" || skeleton == "weta_small") {
        drawn = drawWetaRegion(cr, region, w, h);
    } else if (skeleton == "slug" || skeleton == "worm") {
        drawn = drawCrawlerRegion(cr, skeleton == "slug", region, w, h);
    } else if (skeleton.find("vorla") != std::string::npos) {
        drawn = drawBirdRegion(cr, region, w, h);
    } else if (skeleton.find("machine") != std::string::npos) {
        drawn = drawMachineRegion(cr, region, w, h);
    }
    cairo_restore(cr);
    return drawn;
}

}  // namespace contentgen
