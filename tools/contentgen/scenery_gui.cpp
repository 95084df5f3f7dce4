// Interface pictures: buttons and icons that read without words, the page map's
// frames and thumbnails, the language bubbles, the maker's mark, the splash.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/contentgen/art.h"
#include "tools/contentgen/scenery.h"
#include "tools/contentgen/scenery_parts.h"

namespace contentgen {

namespace {

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

const Rgba kTeal = {0.16f, 0.55f, 0.6f, 1};
const Rgba kGold = {1, 0.78f, 0.25f, 1};
const Rgba kCream = {1, 0.98f, 0.92f, 1};
const Rgba kInk = {0.17f, 0.2f, 0.28f, 1};
const Rgba kOff = {0.62f, 0.64f, 0.68f, 1};
const Rgba kRed = {0.89f, 0.26f, 0.25f, 1};

// Strokes the current path in ink, then fills over it, which uses the path up. A stroke is centred
// on its path, so an opaque fill hides the inner half and the visible line is half of `width`: 10
// shows as 5.
void outlined(cairo_t* cr, Rgba fill, double width) {
    setColour(cr, kInk);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
    setColour(cr, fill);
    cairo_fill(cr);
}

// A round button: soft shadow, rim, a lit face.
void roundButton(cairo_t* cr, double cx, double cy, double r, Rgba face, Rgba rim) {
    softShadow(cr, [&](cairo_t* c) { ellipsePath(c, cx, cy + r * 0.06, r * 0.96, r * 0.96); }, r * 0.14, 0, r * 0.04,
               {0, 0, 0, 0.35f});
    ellipsePath(cr, cx, cy, r, r);
    fillPath(cr, rim);
    // The face covers all but the outer 14 percent of the rim disc, so with r = 100 the rim shows
    // as a band 14 wide.
    ellipsePath(cr, cx, cy, r * 0.86, r * 0.86);
    // The gradient starts up and to the left of the centre, which puts the light there, and it
    // ends at 0.9 r, just past the edge of the face.
    setRadial(cr, cx - r * 0.3, cy - r * 0.35, r * 0.1, cx, cy, r * 0.9, {{0, lighter(face, 0.35)}, {1, face}});
    cairo_fill(cr);
    ellipsePath(cr, cx - r * 0.25, cy - r * 0.45, r * 0.4, r * 0.18);
    fillPath(cr, {1, 1, 1, 0.35f});
}

// A soap bubble: clear middle, bright rim, a curved highlight.
void bubble(cairo_t* cr, double cx, double cy, double r, Rgba tint, double inner, double centreAlpha) {
    cairo_new_path(cr);
    ellipsePath(cr, cx, cy, r, r);
    ellipsePath(cr, cx, cy, r * inner, r * inner);
    // Both circles lie in one path, and the even-odd rule fills only the band between them. The
    // middle stays empty, so what lies beneath shows through.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setRadial(cr, cx, cy, r * inner, r, {{0, lighter(tint, 0.5)}, {0.5, tint}, {1, darker(tint, 0.2)}});
    cairo_fill(cr);
    // The fill rule stays set in the context, so it goes back to winding before any later shape is
    // filled.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // A centreAlpha of 0 leaves the middle fully clear. Above 0 a thin film is laid over it, white
    // near the top and tinted towards the rim.
    if (centreAlpha > 0) {
        ellipsePath(cr, cx, cy, r * inner, r * inner);
        setRadial(cr, cx, cy - r * 0.3, 0, cx, cy, r * inner,
                  {{0, {1, 1, 1, static_cast<float>(centreAlpha)}},
                   {1, {tint.r, tint.g, tint.b, static_cast<float>(centreAlpha)}}});
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    // The highlight runs along the middle of the band, from 198 to 261 degrees, which is the upper
    // left because y points down. With inner = 0.84 it lies at 0.92 r and is 0.056 r thick.
    cairo_arc(cr, cx, cy, r * (1 + inner) / 2, M_PI * 1.1, M_PI * 1.45);
    strokePath(cr, {1, 1, 1, 0.85f}, r * (1 - inner) * 0.35);
    ellipsePath(cr, cx + r * 0.6, cy + r * 0.45, r * 0.05, r * 0.05);
    fillPath(cr, {1, 1, 1, 0.7f});
}

// Builds the outline from sixteen arcs of 22.5 degrees each, alternating between r for a tooth and
// 0.78 r for a gap. cairo_arc draws a line from the current point to its start, and those lines
// form the flanks. The 0.04 radians taken off both ends of an arc make the flanks slant.
void gear(cairo_t* cr, double cx, double cy, double r, Rgba c) {
    cairo_new_path(cr);
    int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        double a0 = i * M_PI / teeth, a1 = (i + 1) * M_PI / teeth;
        double rr = i % 2 == 0 ? r : r * 0.78;
        cairo_arc(cr, cx, cy, rr, a0 + 0.04, a1 - 0.04);
    }
    cairo_close_path(cr);
    // The hub joins the same path, so the stroke outlines it along with the teeth, and the
    // even-odd fill leaves it open.
    ellipsePath(cr, cx, cy, r * 0.34, r * 0.34);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColour(cr, kInk);
    cairo_set_line_width(cr, r * 0.16);
    cairo_stroke_preserve(cr);
    setColour(cr, c);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// Draws the line twice, a white one 1.8 times as wide beneath the red, so the mark stands out on
// any colour. With width 10 the white is 18 wide and shows 4 on both sides. The path must be set
// again because the first stroke consumes it.
void slash(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    strokePath(cr, {1, 1, 1, 1}, width * 1.8);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    strokePath(cr, kRed, width);
}

// x is the left edge and cy the middle line. The shape is 0.7 s wide, and its cone opens to 1.1 s
// high, so s must stay somewhat below the height of the picture.
void speaker(cairo_t* cr, double x, double cy, double s, Rgba c) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, cy - s * 0.22);
    cairo_line_to(cr, x + s * 0.3, cy - s * 0.22);
    cairo_line_to(cr, x + s * 0.7, cy - s * 0.55);
    cairo_line_to(cr, x + s * 0.7, cy + s * 0.55);
    cairo_line_to(cr, x + s * 0.3, cy + s * 0.22);
    cairo_line_to(cr, x, cy + s * 0.22);
    cairo_close_path(cr);
    outlined(cr, c, s * 0.09);
}

void textPage(cairo_t* cr, double w, double h, Rgba paper, Rgba lines) {
    roundRectPath(cr, w * 0.12, h * 0.06, w * 0.76, h * 0.88, w * 0.08);
    outlined(cr, paper, w * 0.06);
    for (int i = 0; i < 4; ++i) {
        // The lines sit at 0.26, 0.42, 0.58 and 0.74 of the height. The last one stops at 0.55 of
        // the width, like the end of a paragraph.
        double y = h * (0.26 + 0.16 * i);
        cairo_move_to(cr, w * 0.26, y);
        cairo_line_to(cr, w * (i == 3 ? 0.55 : 0.74), y);
        strokePath(cr, lines, h * 0.08);
    }
}

// The maker's mark, as the logo page's emblem shows it: a night-blue disc in a gold ring
// with a golden crescent moon and a small star.
void makerMark(cairo_t* cr, double cx, double cy, double r) {
    // Here w is the full width of the emblem, ring included. With r = 48, w is 100 and the ring is
    // 4 wide, centred on the disc's edge, so it reaches 50 from the centre. The other measures are
    // fractions of w counted from the corner x0, y0.
    const double w = 2 * r / 0.96, x0 = cx - w / 2, y0 = cy - w / 2;
    softShadow(cr, [&](cairo_t* c) { ellipsePath(c, cx, cy, r, r); }, r * 0.08, 0, r * 0.03, {0, 0, 0, 0.3f});
    ellipsePath(cr, cx, cy, r, r);
    setRadial(cr, x0 + w * 0.4, y0 + w * 0.35, 0, cx, cy, w * 0.5, {{0, hex("3f6fb5")}, {1, hex("1d3566")}});
    cairo_fill_preserve(cr);
    strokePath(cr, hex("f2c14e"), w * 0.04);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, x0 + w * 0.48, y0 + w * 0.5, w * 0.28, 0, 2 * M_PI);
    // Even-odd over two overlapping discs keeps the parts that lie in just one of them, which
    // would leave a second sliver outside the moon. Clipping to the moon's disc first removes that
    // sliver, so only the crescent remains. cairo_clip also empties the path, which is why the
    // same arc is added again.
    cairo_clip(cr);
    cairo_arc(cr, x0 + w * 0.48, y0 + w * 0.5, w * 0.28, 0, 2 * M_PI);
    // Without a new sub-path, cairo would join the end of the first circle to the start of the
    // second with a straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x0 + w * 0.6, y0 + w * 0.42, w * 0.24, 0, 2 * M_PI);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    fillPath(cr, hex("f2c14e"));
    // Lifts the clip, since the star would otherwise be cut where it passes the moon's disc, and
    // brings back the former fill rule.
    cairo_restore(cr);
    starPath(cr, x0 + w * 0.7, y0 + w * 0.62, w * 0.07, w * 0.03, 5, 0);
    fillPath(cr, hex("fff3c4"));
}

// Four invented partner marks, without words.
void partnerMark(cairo_t* cr, const std::string& n, double w, double h) {
    double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.42;
    // Any name besides the three tested gets the yellow face and, below, the shell. The pgabout
    // branch passes only one such name, "ostra".
    const char* face = n == "quenwick" ? "e76f51" : n == "lab" ? "2a9d8f" : n == "farrowin" ? "8e6fc1" : "e9b949";
    roundButton(cr, cx, cy, r, hex(face), kCream);
    Rgba ink = {1, 1, 1, 1};
    if (n == "quenwick") {  // a bird in flight
        cairo_move_to(cr, cx - r * 0.5, cy);
        cairo_curve_to(cr, cx - r * 0.25, cy - r * 0.35, cx - r * 0.05, cy - r * 0.2, cx, cy + r * 0.05);
        cairo_curve_to(cr, cx + r * 0.05, cy - r * 0.2, cx + r * 0.25, cy - r * 0.35, cx + r * 0.5, cy);
        strokePath(cr, ink, r * 0.12);
    } else if (n == "lab") {  // a flask
        cairo_move_to(cr, cx - r * 0.12, cy - r * 0.45);
        cairo_line_to(cr, cx - r * 0.12, cy - r * 0.1);
        cairo_line_to(cr, cx - r * 0.4, cy + r * 0.4);
        cairo_line_to(cr, cx + r * 0.4, cy + r * 0.4);
        cairo_line_to(cr, cx + r * 0.12, cy - r * 0.1);
        cairo_line_to(cr, cx + r * 0.12, cy - r * 0.45);
        strokePath(cr, ink, r * 0.1);
    } else if (n == "farrowin") {  // an arrow growing a leaf
        cairo_move_to(cr, cx - r * 0.45, cy + r * 0.35);
        cairo_line_to(cr, cx + r * 0.4, cy - r * 0.4);
        strokePath(cr, ink, r * 0.11);
        cairo_move_to(cr, cx + r * 0.45, cy - r * 0.45);
        cairo_line_to(cr, cx + r * 0.1, cy - r * 0.38);
        cairo_line_to(cr, cx + r * 0.38, cy - r * 0.1);
        cairo_close_path(cr);
        fillPath(cr, ink);
        ellipsePath(cr, cx - r * 0.12, cy + r * 0.02, r * 0.18, r * 0.08);
        fillPath(cr, ink);
    } else {  // a shell
        for (int i = 0; i < 5; ++i) {
            // The five ribs fan out over the top from 198 to 342 degrees in steps of 36. They
            // start from a point below the centre of the arc drawn afterwards, and a single stroke
            // draws them all.
            double a = M_PI * (1.1 + i * 0.2);
            cairo_move_to(cr, cx, cy + r * 0.35);
            cairo_line_to(cr, cx + std::cos(a) * r * 0.55, cy + r * 0.1 + std::sin(a) * r * 0.55);
        }
        strokePath(cr, ink, r * 0.08);
        cairo_arc(cr, cx, cy + r * 0.1, r * 0.55, M_PI, 2 * M_PI);
        strokePath(cr, ink, r * 0.1);
    }
}

// s is the full width. The walls run from 0.05 s above cy to 0.35 s below it, while the chimneys
// rise to 0.45 s above with smoke higher still, so the picture is heavier above cy than below.
void factory(cairo_t* cr, double cx, double cy, double s) {
    // Grevok's plan: a grey factory with smoking chimneys where the forest was.
    cairo_rectangle(cr, cx - s * 0.5, cy - s * 0.05, s, s * 0.4);
    outlined(cr, hex("8a8f99"), s * 0.02);
    for (int i = 0; i < 3; ++i) {
        // Three roof teeth, each a third of the width, slope up to the right and drop straight
        // down, which gives the saw-tooth outline.
        double x = cx - s * 0.5 + i * s / 3;
        cairo_move_to(cr, x, cy - s * 0.05);
        cairo_line_to(cr, x + s / 3, cy - s * 0.25);
        cairo_line_to(cr, x + s / 3, cy - s * 0.05);
        cairo_close_path(cr);
        outlined(cr, hex("6d727c"), s * 0.02);
    }
    for (int i = 0; i < 2; ++i) {
        double x = cx - s * 0.35 + i * s * 0.55;
        cairo_rectangle(cr, x, cy - s * 0.45, s * 0.09, s * 0.4);
        outlined(cr, hex("b5452f"), s * 0.02);
        // A fixed seed for each chimney gives the two puffs different dice, and the same ones
        // wherever the factory is drawn.
        Dice d(static_cast<uint32_t>(i + 3));
        drawPuff(cr, x + s * 0.05, cy - s * 0.52, s * 0.1, hex("5a5a60"), d);
    }
    for (int i = 0; i < 4; ++i) {
        cairo_rectangle(cr, cx - s * 0.4 + i * s * 0.22, cy + s * 0.08, s * 0.1, s * 0.1);
        fillPath(cr, hex("ffd35a"));
    }
}

}  // namespace

// Centres the text on (cx, cy). size and maxW are in user units. Text wider than maxW is shrunk as
// a whole, keeping its proportions, and is never wrapped.
void drawWords(Scene& s, const std::string& text, double cx, double cy, double size, double maxW, Rgba fill,
               Rgba outline) {
    // Rendered at the picture's pixel scale so that the words stay sharp in both sets.
    cairo_matrix_t mtx;
    cairo_get_matrix(s.cr, &mtx);
    // The mean scale of the two axes, taken without sign so that a mirrored context works too. At
    // a scale of 2, size 48 is rendered at 96 pixels with an outline of 8, then drawn at 0.5, so
    // it takes up 48 units again.
    double unit = std::sqrt(std::fabs(mtx.xx * mtx.yy));
    // Text is never rendered below 6 pixels. In a strongly reduced picture it can therefore come
    // out larger than `size` asks, until maxW limits it.
    int px = std::max(6, static_cast<int>(std::lround(size * unit)));
    auto bm = s.tr.renderOutlined(s.font, px, text, fill, outline, std::max(1, px / 12));
    if (bm.width <= 0) return;
    double scale = 1 / unit;
    if (bm.width * scale > maxW) scale = maxW / bm.width;
    drawBitmap(s.cr, bm.rgba, bm.width, bm.height, cx - bm.width * scale / 2, cy - bm.height * scale / 2, scale);
}

// Uses the pictures listed for the page when the layout has any, and otherwise makes up a small
// scene from the page's number and mood. Both are drawn in page coordinates, through a transform
// and a circular clip that the closing restore removes.
void drawThumbnail(Scene& s, const std::string& page) {
    // The page's own scenery, composed small inside a round window.
    cairo_t* cr = s.cr;
    double side = std::min(s.w, s.h), r = side * 0.47, cx = s.w / 2, cy = s.h / 2;
    cairo_save(cr);
    ellipsePath(cr, cx, cy, r, r);
    cairo_clip(cr);
    // The mood and the dice go by folder name, such as "pg7", while the layout is looked up by the
    // bare page, "7".
    std::string folder = page == "title" ? "pgtitle" : "pg" + page;
    Mood m = moodOf(folder);
    Dice d(nameHash(folder));
    // Draw the page's layers as a 2048 x 1536 page seen through the window.
    double k = side / 1536.0;
    cairo_translate(cr, cx - 1024 * k, cy - 768 * k);
    cairo_scale(cr, k, k);
    paintSky(cr, 2048, 1536, m);
    if (drawPageScene(cr, page, s.tr, s.font)) {
        // Restoring first returns to picture coordinates, in which cx, cy and r are given. The
        // darkened edge belongs only to this branch; the made-up scene below ends without it.
        cairo_restore(cr);
        ellipsePath(cr, cx, cy, r, r);
        setRadial(cr, cx, cy, r * 0.8, r, {{0, {0, 0, 0, 0}}, {1, {0, 0, 0, 0.25f}}});
        cairo_fill(cr);
        return;
    }
    // "title" and other words that are not numbers give 0, which matches none of the numbered
    // cases, so the title page is tested by its name instead.
    int n = std::atoi(page.c_str());
    if (m.night) {
        ellipsePath(cr, 1400, 380, 170, 170);
        fillPath(cr, hex("fff3c2"));
    } else if (n != 13) {
        ellipsePath(cr, 1600, 300, 130, 130);
        fillPath(cr, {1, 0.95f, 0.7f, 0.9f});
    }
    // Page 13 gets a dark glow over the whole window in place of hills and trees. cairo_paint has
    // no path to bound it, so the clip is what keeps it inside the circle.
    if (n == 13) {
        setRadial(cr, 1024, 900, 0, 1200, {{0, hex("2c3f73")}, {1, hex("05070f")}});
        cairo_paint(cr);
    } else {
        drawHills(cr, 2048, 900, 60, 1540, m.hillFar, d, 0);
        // Both trunks stand just outside the visible range of x, so they frame the scene with
        // whatever reaches inwards.
        drawTree(cr, 260, 1350, 1100, m, d, 0.9);
        drawTree(cr, 1800, 1350, 1000, m, d, 0.9);
        drawHills(cr, 2048, 1250, 40, 1540, m.hillNear, d, 0);
    }
    // The page's key thing.
    if (n == 7 || n == 8 || n == 11 || n == 14 || n == 16 || n == 17) drawMachine(cr, 1024, 1120, 900, true);
    if (n == 2 || n == 19) {
        roundRectPath(cr, 700, 400, 650, 760, 60);
        fillPath(cr, hex("33384a"));
        roundRectPath(cr, 740, 440, 570, 680, 40);
        fillPath(cr, hex("bfeaf7"));
    }
    if (n == 9 || n == 10) {
        bubble(cr, 1024, 650, 330, hex("8ecae6"), 0.86, 0.35);
        factory(cr, 1024, 700, 380);
    }
    if (n == 12) {
        // Separate dice with a fixed seed keep the scatter of leaves independent of what the hills
        // and trees drew from d.
        Dice leaf(5);
        for (int i = 0; i < 30; ++i) {
            ellipsePath(cr, leaf.range(300, 1750), leaf.range(200, 1200), 40, 18);
            fillPath(cr, m.leafLight);
        }
    }
    if (n == 13 || n == 15 || n == 20 || page == "title" || n == 3 || n == 4 || n == 5) {
        // A great blue bird or the sun's rays over the hills.
        if (n == 13 || n == 15 || n == 20) {
            cairo_move_to(cr, 700, 700);
            cairo_curve_to(cr, 850, 520, 950, 560, 1024, 700);
            cairo_curve_to(cr, 1100, 560, 1200, 520, 1350, 700);
            strokePath(cr, hex("2f6fa8"), 60);
        } else {
            // The rays are centred on the sun's disc and fade in alpha alone, reaching zero 600
            // units out. That is why painting the whole window leaves the rest of it unchanged.
            setRadial(cr, 1600, 300, 0, 600, {{0, {1, 0.95f, 0.7f, 0.7f}}, {1, {1, 0.95f, 0.7f, 0}}});
            cairo_paint(cr);
        }
    }
    if (n == 1 || n == 6 || n == 18) {
        drawBush(cr, 1024, 1200, 400, 200, m, d, 1);
    }
    cairo_restore(cr);
}

// Returns true once a picture is drawn. False tells drawScenery to go on to the props and layers,
// so a branch must not draw and then return false. The folder is tested before most names, as one
// name can mean different pictures: "play" is a bare triangle on the title page and a round button
// on the about page.
bool drawInterface(Scene& s) {
    cairo_t* cr = s.cr;
    const std::string& f = s.folder;
    const std::string& n = s.name;
    // m is the smaller side. Round shapes are measured by it so that they fit, and stay round, in
    // a picture that is not square.
    const double w = s.w, h = s.h, m = std::min(w, h), cx = w / 2, cy = h / 2;
    if (f == "gui") {
        // A thumbnail's page is whatever follows the first underscore: "p3_7" shows page "7". This
        // test comes before the fixed names, so any gui name with a leading p and an underscore
        // ends here.
        if (starts(n, "p") && n.find('_') != std::string::npos && n != "p") {
            std::string page = n.substr(n.find('_') + 1);
            drawThumbnail(s, page);
            return true;
        }
        if (n == "bub") {
            bubble(cr, cx, cy, m * 0.49, hex("ffd6e8"), 0.84, 0);
            return true;
        }
        if (n == "oval") {
            roundButton(cr, cx, cy, m * 0.45, hex("f08a5d"), kCream);
            return true;
        }
        if (n == "btn") {
            // The settings items' round button: a ring with a see-through middle, so that the
            // "active" disc beneath shows when the item is on.
            softShadow(cr, [&](cairo_t* c) { ellipsePath(c, cx, cy, m * 0.47, m * 0.47); }, m * 0.06, 0, m * 0.02,
                       {0, 0, 0, 0.3f});
            // The shadow also fills the middle, so it is erased there. CLEAR wipes whatever the
            // target already holds, not just this picture's shadow; drawPageScene draws each
            // picture in a group of its own, which confines the erasing to it.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            ellipsePath(cr, cx, cy, m * 0.38, m * 0.38);
            cairo_fill(cr);
            // Back to normal painting, since the fills that follow would otherwise erase as well.
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            ellipsePath(cr, cx, cy, m * 0.47, m * 0.47);
            ellipsePath(cr, cx, cy, m * 0.38, m * 0.38);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            fillPath(cr, kCream);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            // The cleared middle gets a dark wash at 45 percent, so a disc underneath still shows,
            // only dimmed.
            ellipsePath(cr, cx, cy, m * 0.38, m * 0.38);
            fillPath(cr, {0.2f, 0.25f, 0.35f, 0.45f});
            ellipsePath(cr, cx, cy, m * 0.47, m * 0.47);
            strokePath(cr, kTeal, m * 0.03);
            return true;
        }
        if (n == "active") {
            ellipsePath(cr, cx, cy, m * 0.5, m * 0.5);
            setRadial(cr, cx - m * 0.1, cy - m * 0.15, 0, cx, cy, m * 0.5, {{0, hex("9be07a")}, {1, hex("3d9a50")}});
            cairo_fill(cr);
            return true;
        }
        if (n == "btn_map_off" || n == "btn_map_on" || n == "btn_exit") {
            bool on = n == "btn_map_on";
            roundButton(cr, cx, cy, m * 0.44, on ? kGold : hex("fff8e6"), on ? hex("b5452f") : kTeal);
            if (n == "btn_exit") {
                // A door with an arrow going out of it.
                roundRectPath(cr, cx - m * 0.2, cy - m * 0.22, m * 0.24, m * 0.44, m * 0.03);
                outlined(cr, hex("b07a48"), m * 0.025);
                ellipsePath(cr, cx - m * 0.0, cy, m * 0.018, m * 0.018);
                fillPath(cr, kInk);
                // The shaft starts inside the door, whose right edge is at cx + 0.04 m, and the
                // head's tip reaches cx + 0.28 m, so the arrow clearly leaves through it.
                cairo_move_to(cr, cx - m * 0.02, cy + m * 0.02);
                cairo_line_to(cr, cx + m * 0.2, cy + m * 0.02);
                strokePath(cr, kRed, m * 0.06);
                cairo_move_to(cr, cx + m * 0.28, cy + m * 0.02);
                cairo_line_to(cr, cx + m * 0.15, cy - m * 0.09);
                cairo_line_to(cr, cx + m * 0.15, cy + m * 0.13);
                cairo_close_path(cr);
                fillPath(cr, kRed);
            } else {
                // The page map: four little pages in a grid.
                const char* cols[] = {"8ecae6", "a7c957", "f4a261", "e5989b"};
                for (int i = 0; i < 4; ++i) {
                    // i % 2 is the column and i / 2, in whole numbers, the row, so i = 3 lands at
                    // the lower right. Tiles of 0.18 m set 0.22 m apart make a block 0.4 m wide,
                    // which is centred by starting 0.2 m before the middle.
                    double x = cx - m * 0.2 + (i % 2) * m * 0.22, y = cy - m * 0.2 + (i / 2) * m * 0.22;
                    roundRectPath(cr, x, y, m * 0.18, m * 0.18, m * 0.03);
                    outlined(cr, hex(cols[i]), m * 0.02);
                }
            }
            return true;
        }
        if (n == "nav_off" || n == "nav_on") {
            bool on = n == "nav_on";
            gear(cr, cx, cy, h * 0.42, on ? kGold : kCream);
            return true;
        }
        if (n == "about_icon") {
            // "About": a little round-headed figure of the letter i, drawn as shapes.
            ellipsePath(cr, cx, h * 0.16, w * 0.24, w * 0.24);
            outlined(cr, kCream, w * 0.08);
            roundRectPath(cr, cx - w * 0.18, h * 0.36, w * 0.36, h * 0.58, w * 0.1);
            outlined(cr, kCream, w * 0.08);
            return true;
        }
        if (n == "text_on" || n == "text_off") {
            bool on = n == "text_on";
            textPage(cr, w, h, on ? kCream : kOff, on ? kTeal : darker(kOff, 0.25));
            if (!on) slash(cr, w * 0.1, h * 0.1, w * 0.9, h * 0.9, m * 0.1);
            return true;
        }
        if (n == "vo_on" || n == "vo_off") {
            bool on = n == "vo_on";
            speaker(cr, w * 0.08, cy, h * 0.8, on ? kCream : kOff);
            if (on) {
                for (int i = 0; i < 3; ++i) {
                    cairo_new_path(cr);
                    // The sound waves have radii of 0.18, 0.32 and 0.46 h and span about 46
                    // degrees above and below the horizontal, opening to the right. The path is
                    // kept after the wide ink stroke, and the narrower cream one on top leaves an
                    // edge of 0.025 h along both sides.
                    cairo_arc(cr, w * 0.5, cy, h * (0.18 + 0.14 * i), -0.8, 0.8);
                    setColour(cr, kInk);
                    cairo_set_line_width(cr, h * 0.11);
                    cairo_stroke_preserve(cr);
                    setColour(cr, kCream);
                    cairo_set_line_width(cr, h * 0.06);
                    cairo_stroke(cr);
                }
            } else {
                slash(cr, w * 0.62, h * 0.25, w * 0.92, h * 0.75, m * 0.1);
                slash(cr, w * 0.62, h * 0.75, w * 0.92, h * 0.25, m * 0.1);
            }
            return true;
        }
        if (starts(n, "lang_")) {
            std::string code = n.substr(5);
            // Every code besides "en" and "fr" shows MI, so a new language needs its own case
            // here.
            std::string word = code == "en" ? "EN" : code == "fr" ? "FR" : "MI";
            roundRectPath(cr, 2, 2, w - 4, h * 0.78, h * 0.3);
            cairo_move_to(cr, w * 0.25, h * 0.75);
            cairo_line_to(cr, w * 0.2, h - 1);
            cairo_line_to(cr, w * 0.45, h * 0.75);
            outlined(cr, kCream, 2.5);
            // The word is centred on the balloon's body, which ends near 0.78 h, and not on the
            // whole picture, because the tail takes up the rest.
            drawWords(s, word, cx, h * 0.4, h * 0.6, w * 0.8, kTeal, kCream);
            return true;
        }
        if (n == "bg") {
            // The settings menu's panel: a quarter disc in the top-left corner.
            auto shape = [&](cairo_t* c) {
                cairo_move_to(c, 0, 0);
                cairo_arc(c, 0, 0, w * 0.56, 0, M_PI / 2);
                cairo_close_path(c);
            };
            softShadow(cr, shape, 30, 8, 10, {0, 0, 0, 0.4f});
            shape(cr);
            setRadial(cr, 0, 0, 0, w * 0.56, {{0, hex("2d7f86")}, {1, hex("1f5f6a")}});
            cairo_fill(cr);
            // The gold trim follows only the curved edge. Stroking the panel's own path would also
            // draw along the two straight sides at the picture's border.
            cairo_new_path(cr);
            cairo_arc(cr, 0, 0, w * 0.555, 0, M_PI / 2);
            strokePath(cr, kGold, 8);
            return true;
        }
        return false;
    }
    if (f == "gate") {
        if (n == "box") {
            auto shape = [&](cairo_t* c) { roundRectPath(c, w * 0.03, h * 0.03, w * 0.94, h * 0.94, w * 0.06); };
            softShadow(cr, shape, 30, 0, 12, {0, 0, 0, 0.4f});
            shape(cr);
            fillPreserve(cr, kCream);
            strokePath(cr, kTeal, 14);
            return true;
        }
        if (n == "dashes") {
            // Dashes are 50 long and repeat every 70, which leaves gaps of 20. A width of 280
            // gives four, starting at 5, 75, 145 and 215. At a width that is not a multiple of 70,
            // the right edge may cut the last one. The corner radius of half the height makes the
            // ends round.
            for (double x = 0; x < w; x += 70) {
                roundRectPath(cr, x + 5, 1, 50, h - 2, (h - 2) / 2);
                fillPath(cr, kInk);
            }
            return true;
        }
        if (n == "delete") {
            // A key with a left-pointing arrow and a cross.
            cairo_move_to(cr, w * 0.05, cy);
            cairo_line_to(cr, w * 0.3, h * 0.12);
            cairo_line_to(cr, w * 0.95, h * 0.12);
            cairo_line_to(cr, w * 0.95, h * 0.88);
            cairo_line_to(cr, w * 0.3, h * 0.88);
            cairo_close_path(cr);
            outlined(cr, hex("f6d365"), 6);
            slash(cr, w * 0.48, h * 0.32, w * 0.75, h * 0.68, 9);
            slash(cr, w * 0.48, h * 0.68, w * 0.75, h * 0.32, 9);
            return true;
        }
        return false;
    }
    // Unlike the folder blocks around it, this one does not end in false, so other "ui" names go
    // on to the tests further down.
    if (f == "ui" && n == "ring2") {
        ellipsePath(cr, cx, cy, m * 0.42, m * 0.42);
        // The stroke straddles its circle, so the ring runs from 0.36 m to 0.48 m and just fits
        // inside the picture.
        strokePath(cr, kCream, m * 0.12);
        return true;
    }
    if (f == "pglang") {
        if (n == "bub_en") {
            bubble(cr, cx, cy, m * 0.48, hex("9ad1f0"), 0.84, 0.55);
            return true;
        }
        if (n == "en" || n == "fr") {
            drawWords(s, n == "en" ? "English" : "Français", cx, cy, 48, w * 0.98, kInk, kCream);
            return true;
        }
        if (n == "english" || n == "french") {
            // A speech balloon saying hello in the language.
            auto shape = [&](cairo_t* c) {
                roundRectPath(c, w * 0.04, h * 0.2, w * 0.92, h * 0.5, h * 0.2);
                cairo_move_to(c, w * 0.42, h * 0.68);
                cairo_line_to(c, w * 0.5, h * 0.86);
                cairo_line_to(c, w * 0.58, h * 0.68);
                cairo_close_path(c);
            };
            softShadow(cr, shape, 10, 0, 4, {0, 0, 0, 0.3f});
            shape(cr);
            fillPreserve(cr, kCream);
            strokePath(cr, kTeal, 5);
            // 0.45 h is the middle of the balloon's body, which runs from 0.2 h to 0.7 h; the tail
            // below it is left out of the centring.
            drawWords(s, n == "english" ? "Hello!" : "Bonjour !", cx, h * 0.45, 40, w * 0.84, kTeal, kCream);
            return true;
        }
        return false;
    }
    if (f == "pglogo" && n == "scope") {
        makerMark(cr, cx, cy, m * 0.46);
        return true;
    }
    if (n == "Launch" || n == "Launch@2x") {
        // The sky is drawn from a copy of the scene with another name and mood. n refers to
        // s.name, so changing s itself would change n too. The copy keeps the same cr, so the mark
        // and the title are painted over its sky.
        Scene sky = s;
        sky.name = "bg";
        sky.mood = moodOf("pgtitle");
        drawSkyLayer(sky);
        makerMark(cr, cx, h * 0.4, h * 0.2);
        drawWords(s, "Orbelune", cx, h * 0.72, 150, w * 0.8, {1, 1, 1, 1}, hex("1e5a3a"));
        return true;
    }
    if (f == "pgtitle") {
        if (n == "bub") {
            bubble(cr, cx, cy, m * 0.48, hex("fff1b8"), 0.86, 0);
            return true;
        }
        if (n == "bub_off" || n == "bub_on") {
            bool on = n == "bub_on";
            ellipsePath(cr, cx, cy, m * 0.42, m * 0.42);
            setRadial(cr, cx - m * 0.1, cy - m * 0.15, 0, cx, cy, m * 0.42,
                      {{0, on ? hex("ffe27a") : hex("7fc4c9")}, {1, on ? hex("f08a24") : hex("2d7f86")}});
            cairo_fill(cr);
            return true;
        }
        if (n == "play") {
            auto tri = [&](cairo_t* c) {
                cairo_move_to(c, w * 0.32, h * 0.2);
                cairo_line_to(c, w * 0.82, h * 0.5);
                cairo_line_to(c, w * 0.32, h * 0.8);
                cairo_close_path(c);
            };
            softShadow(cr, tri, 8, 0, 4, {0, 0, 0, 0.4f});
            tri(cr);
            // Stroking in the colour of the fill, with round joins, rounds the corners and also
            // widens the triangle by half the line, 0.05 w. The right tip therefore reaches about
            // 0.87 w instead of 0.82 w.
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            setColour(cr, {1, 1, 1, 1});
            cairo_set_line_width(cr, w * 0.1);
            cairo_stroke_preserve(cr);
            cairo_fill(cr);
            return true;
        }
        if (has(n, "_fin_")) {
            // A ribbon tail beside the title; the notch at the outer end.
            bool left = n.back() == 'l';
            cairo_save(cr);
            if (!left) {
                cairo_translate(cr, w, 0);
                cairo_scale(cr, -1, 1);
            }
            cairo_move_to(cr, w, h * 0.3);
            cairo_line_to(cr, w * 0.05, h * 0.3);
            cairo_line_to(cr, w * 0.25, h * 0.5);
            cairo_line_to(cr, w * 0.05, h * 0.7);
            cairo_line_to(cr, w, h * 0.7);
            cairo_close_path(cr);
            setLinear(cr, 0, h * 0.3, 0, h * 0.7, {{0, hex("e76f51")}, {1, hex("b5452f")}});
            cairo_fill_preserve(cr);
            strokePath(cr, hex("7a2a1a"), 5);
            cairo_restore(cr);
            return true;
        }
        if (n == "frame_low") {
            // A wooden plank sign along the bottom.
            auto shape = [&](cairo_t* c) { roundRectPath(c, w * 0.02, h * 0.15, w * 0.96, h * 0.7, h * 0.2); };
            softShadow(cr, shape, 16, 0, 8, {0, 0, 0, 0.35f});
            shape(cr);
            setLinear(cr, 0, h * 0.15, 0, h * 0.85, {{0, hex("c99a62")}, {1, hex("9a6b3c")}});
            cairo_fill_preserve(cr);
            strokePath(cr, hex("5e3d1f"), 6);
            // Three grain lines start at 0.35, 0.5 and 0.65 of the height, well within the plank,
            // which spans 0.15 to 0.85.
            for (int i = 0; i < 3; ++i) {
                cairo_move_to(cr, w * 0.06, h * (0.35 + 0.15 * i));
                cairo_curve_to(cr, w * 0.3, h * (0.33 + 0.15 * i), w * 0.6, h * (0.38 + 0.15 * i), w * 0.94,
                               h * (0.35 + 0.15 * i));
                strokePath(cr, {0.45f, 0.3f, 0.15f, 0.35f}, 3);
            }
            return true;
        }
        return false;
    }
    if (f == "pgabout") {
        if (n == "quenwick" || n == "lab" || n == "farrowin" || n == "ostra") {
            partnerMark(cr, n, w, h);
            return true;
        }
        if (n == "discover" || n == "learn" || n == "play") {
            roundButton(cr, cx, cy, m * 0.44,
                        n == "play"    ? hex("f4a261")
                        : n == "learn" ? hex("8ecae6")
                                       : hex("a7c957"),
                        kCream);
            if (n == "play") {
                // The triangle reaches further right than left on purpose of balance: its centroid
                // is at (-0.12 - 0.12 + 0.2) / 3, about -0.013 m, so it looks centred on the disc.
                cairo_move_to(cr, cx - m * 0.12, cy - m * 0.18);
                cairo_line_to(cr, cx + m * 0.2, cy);
                cairo_line_to(cr, cx - m * 0.12, cy + m * 0.18);
                cairo_close_path(cr);
                outlined(cr, kCream, m * 0.03);
            } else if (n == "discover") {  // a magnifying glass
                ellipsePath(cr, cx - m * 0.05, cy - m * 0.05, m * 0.15, m * 0.15);
                strokePath(cr, kCream, m * 0.05);
                cairo_move_to(cr, cx + m * 0.06, cy + m * 0.06);
                cairo_line_to(cr, cx + m * 0.2, cy + m * 0.2);
                strokePath(cr, kCream, m * 0.07);
            } else {  // an open book
                // sd is -1 for the left page and 1 for the right. Multiplying every sideways
                // offset by it mirrors one outline about the spine at cx.
                for (int sd = -1; sd <= 1; sd += 2) {
                    cairo_move_to(cr, cx, cy - m * 0.12);
                    cairo_curve_to(cr, cx + sd * m * 0.1, cy - m * 0.18, cx + sd * m * 0.2, cy - m * 0.16,
                                   cx + sd * m * 0.24, cy - m * 0.12);
                    cairo_line_to(cr, cx + sd * m * 0.24, cy + m * 0.16);
                    cairo_curve_to(cr, cx + sd * m * 0.2, cy + m * 0.12, cx + sd * m * 0.1, cy + m * 0.1, cx,
                                   cy + m * 0.16);
                    cairo_close_path(cr);
                    outlined(cr, kCream, m * 0.02);
                }
            }
            return true;
        }
        if (n == "split1") {
            roundRectPath(cr, 0, 0, w, h, h / 2);
            fillPath(cr, {1, 1, 1, 0.8f});
            return true;
        }
        return false;
    }
    if ((f == "pg2" || f == "pg19") && n == "icon") {
        // The album's app icon: a rounded square with a camera lens and a leaf.
        double r = m * 0.46;
        roundRectPath(cr, cx - r, cy - r, 2 * r, 2 * r, r * 0.35);
        setLinear(cr, 0, cy - r, 0, cy + r, {{0, hex("7fd1c8")}, {1, hex("2a9d8f")}});
        cairo_fill(cr);
        ellipsePath(cr, cx, cy, r * 0.5, r * 0.5);
        outlined(cr, kCream, r * 0.06);
        ellipsePath(cr, cx, cy, r * 0.28, r * 0.28);
        fillPath(cr, hex("2e3640"));
        ellipsePath(cr, cx - r * 0.08, cy - r * 0.1, r * 0.08, r * 0.06);
        fillPath(cr, {1, 1, 1, 0.8f});
        return true;
    }
    // From here on some pictures go by name alone and serve any folder that gets this far. Names
    // in gui, gate, pglang, pgtitle and pgabout do not, because those blocks end by returning
    // false.
    if (n == "icon_unknown") {
        roundButton(cr, cx, cy, m * 0.44, hex("b9b2a0"), kCream);
        // The hook of the question mark sweeps 225 degrees, from the left over the top to the
        // lower right. The curve then brings it back to the middle line for the stem, and the dot
        // goes below.
        cairo_arc(cr, cx, cy - m * 0.08, m * 0.13, M_PI * 1.05, M_PI * 2.3);
        cairo_curve_to(cr, cx + m * 0.02, cy + m * 0.02, cx, cy + m * 0.04, cx, cy + m * 0.1);
        strokePath(cr, kCream, m * 0.07);
        ellipsePath(cr, cx, cy + m * 0.22, m * 0.045, m * 0.045);
        fillPath(cr, kCream);
        return true;
    }
    if (n == "icons_r") {
        // The card's corner marks: a star (and a heart on the skerrin's card).
        int count = w > h * 1.5 ? 2 : 1;
        for (int i = 0; i < count; ++i) {
            double x = count == 1 ? cx : w * (0.27 + 0.46 * i);
            if (i == 0) {
                starPath(cr, x, cy, h * 0.4, h * 0.18, 5, 0);
                outlined(cr, kGold, h * 0.05);
            } else {
                cairo_move_to(cr, x, cy + h * 0.32);
                // Two mirrored curves make the heart, up the left side from the bottom point to
                // the dip, then down the right side back to it.
                cairo_curve_to(cr, x - h * 0.5, cy, x - h * 0.25, cy - h * 0.4, x, cy - h * 0.12);
                cairo_curve_to(cr, x + h * 0.25, cy - h * 0.4, x + h * 0.5, cy, x, cy + h * 0.32);
                outlined(cr, hex("e5989b"), h * 0.05);
            }
        }
        return true;
    }
    if (n == "bubble_1") {
        // The phone's ping: rings spreading out.
        for (int i = 0; i < 4; ++i) {
            // Radii grow from 0.2 m to 0.47 m while the opacity falls from 0.7 to 0.25, so the
            // outermost ring is the faintest and still fits inside the picture.
            ellipsePath(cr, cx, cy, m * (0.2 + 0.09 * i), m * (0.2 + 0.09 * i));
            strokePath(cr, {1, 1, 1, static_cast<float>(0.7 - 0.15 * i)}, m * 0.02);
        }
        return true;
    }
    if (f == "pg9" && (n == "bub_blue" || n == "bub_castle" || n == "bubble_deets")) {
        if (n == "bub_blue") bubble(cr, cx, cy, m * 0.48, hex("8ecae6"), 0.88, 0.35);
        else if (n == "bub_castle") factory(cr, cx, cy + m * 0.1, m * 0.8);
        else {
            for (int i = 0; i < 6; ++i) {
                // Six sparkles stand 60 degrees apart on a circle of 0.4 m. The turn of 0.3
                // radians keeps them off the horizontal axis.
                double a = i * M_PI / 3 + 0.3;
                starPath(cr, cx + std::cos(a) * m * 0.4, cy + std::sin(a) * m * 0.4, m * 0.06, m * 0.02, 4, 0);
                fillPath(cr, {1, 1, 1, 0.9f});
            }
        }
        return true;
    }
    if (f == "pg10" && n == "bub") {
        // Page 10 has the bubble and the factory in one picture, where page 9 has a picture for
        // each. The factory comes second, so it lies over the bubble's film, and it is smaller
        // here to stay within the rim.
        bubble(cr, cx, cy, m * 0.48, hex("8ecae6"), 0.88, 0.4);
        factory(cr, cx, cy + m * 0.08, m * 0.62);
        return true;
    }
    if (f == "pg20" && n == "btn_story") {
        // Read again: a golden button with an open book inside a turning arrow.
        roundButton(cr, cx, cy, m * 0.44, kGold, kCream);
        cairo_new_path(cr);
        // The arc runs from -63 to 243 degrees, which leaves a gap of 54 degrees centred at the
        // top. The arrowhead below is placed with the same starting angle, so both must change
        // together.
        cairo_arc(cr, cx, cy, m * 0.3, -M_PI * 0.35, M_PI * 1.35);
        strokePath(cr, hex("b5452f"), m * 0.05);
        double a = -M_PI * 0.35, ax = cx + std::cos(a) * m * 0.3, ay = cy + std::sin(a) * m * 0.3;
        cairo_move_to(cr, ax + m * 0.08, ay - m * 0.02);
        cairo_line_to(cr, ax - m * 0.06, ay - m * 0.08);
        cairo_line_to(cr, ax - m * 0.02, ay + m * 0.08);
        cairo_close_path(cr);
        fillPath(cr, hex("b5452f"));
        // The book's outer corners lie about 0.22 m from the centre, inside the arrow's inner edge
        // at 0.275 m.
        for (int sd = -1; sd <= 1; sd += 2) {
            cairo_move_to(cr, cx, cy - m * 0.1);
            cairo_curve_to(cr, cx + sd * m * 0.07, cy - m * 0.15, cx + sd * m * 0.15, cy - m * 0.13, cx + sd * m * 0.18,
                           cy - m * 0.1);
            cairo_line_to(cr, cx + sd * m * 0.18, cy + m * 0.12);
            cairo_curve_to(cr, cx + sd * m * 0.15, cy + m * 0.09, cx + sd * m * 0.07, cy + m * 0.08, cx, cy + m * 0.12);
            cairo_close_path(cr);
            outlined(cr, kCream, m * 0.015);
        }
        return true;
    }
    return false;
}

}  // namespace contentgen
