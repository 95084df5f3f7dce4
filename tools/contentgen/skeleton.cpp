/*
 * Turns a JSON description of skeletons into the three things a skeletal animation needs: a
 * skeleton document, atlas texts and painted texture pages. buildSkeleton merges a template's
 * bones with the skeleton's own, derives slots, attachments and bounds from them, then expands
 * short animation recipes into timelines. The regions gathered on the way are packed on one page,
 * and that one layout feeds both the atlas text and drawRegion, at full and at half scale. Atlas
 * and drawing must therefore round positions and sizes in the same way. Art comes from the cast
 * drawing first, and from the branch, logo and bubble painters here when the cast has none.
 */
#include "tools/contentgen/skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "tools/contentgen/art.h"
#include "tools/contentgen/cairo_draw.h"
#include "tools/contentgen/cast.h"

namespace contentgen {

using ojson = nlohmann::ordered_json;
using nlohmann::json;

namespace {

// One image to pack and paint. The name is both its atlas entry and the key by which the painters
// choose what to draw. The size is in whole full-page pixels, with the skeleton's size factor
// already applied; x and y stay 0 until the packing step sets them.
struct Region {
    std::string name;
    int w = 0, h = 0;
    int x = 0, y = 0;  // place on the full page
};

// Prints with three decimals, then strips trailing zeros and a bare point: 12.500 gives "12.5" and
// 120.000 gives "120". The point printed by the format stops the stripping before it reaches the
// zeros of the whole part.
std::string fmt(double v) {
    // Whole numbers stay whole; others keep at most three decimals.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0001 prints as "-0.000" and is stripped to "-0", so the sign is
    // dropped here.
    return s == "-0" ? "0" : s;
}

// Rounds by a trip through the text form, so 0.1 + 0.2 is written to the JSON as 0.3 and not with
// a long tail of digits.
double num(double v) { return std::stod(fmt(v)); }

// Adds a curve that starts and ends slowly, with control points (0.25, 0) and (0.75, 1). The curve
// shapes the way from this key to the next, which is why the closing key of a timeline goes
// without it.
ojson curveEase(ojson key) {
    key["curve"] = 0.25;
    key["c2"] = 0;
    key["c3"] = 0.75;
    key["c4"] = 1;
    return key;
}

constexpr double kPi = 3.14159265358979323846;

// The skeletons that show no one of the cast: the title page's branches, page 9's bubble
// and the maker's logo.
void drawBranchRegion(cairo_t* cr, const std::string& region, double w, double h, bool left) {
    // The side changes nothing but the leaf's green; stems and twigs look the same on both.
    const Rgba bark = hex("7a5234"), leaf = hex(left ? "4f9a3a" : "5fae48");
    if (region == "stem" || region == "twig") {
        // Along +x, thinner toward its end.
        cairo_new_path(cr);
        cairo_move_to(cr, 0, h * 0.08);
        cairo_curve_to(cr, w * 0.5, h * 0.14, w * 0.8, h * 0.3, w, h * 0.4);
        cairo_line_to(cr, w, h * 0.62);
        cairo_curve_to(cr, w * 0.8, h * 0.7, w * 0.5, h * 0.86, 0, h * 0.92);
        cairo_close_path(cr);
        setLinear(cr, 0, 0, 0, h, {{0, hex("9a6b45")}, {1, bark}});
        cairo_fill_preserve(cr);
        strokePath(cr, hex("4a3020"), std::max(1.0, h * 0.06));
        return;
    }
    // A leaf: a pointed oval with its vein, pointing +x.
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.04, h * 0.5);
    cairo_curve_to(cr, w * 0.3, h * 0.02, w * 0.75, h * 0.06, w * 0.97, h * 0.5);
    cairo_curve_to(cr, w * 0.75, h * 0.94, w * 0.3, h * 0.98, w * 0.04, h * 0.5);
    cairo_close_path(cr);
    setLinear(cr, 0, 0, 0, h, {{0, Rgba{leaf.r * 1.15f, leaf.g * 1.12f, leaf.b * 1.1f, 1}}, {1, leaf}});
    cairo_fill_preserve(cr);
    strokePath(cr, Rgba{leaf.r * 0.55f, leaf.g * 0.55f, leaf.b * 0.55f, 1}, std::max(1.0, h * 0.05));
    cairo_move_to(cr, w * 0.08, h * 0.5);
    cairo_line_to(cr, w * 0.85, h * 0.5);
    strokePath(cr, Rgba{leaf.r * 0.7f, leaf.g * 0.75f, leaf.b * 0.6f, 1}, std::max(1.0, h * 0.04));
}

void drawBubbleRegion(cairo_t* cr, const std::string& region, double w, double h) {
    if (region == "shine") {
        ellipsePath(cr, w / 2, h / 2, w * 0.45, h * 0.4);
        setRadial(cr, w / 2, h / 2, 0, w * 0.45, {{0, Rgba{1, 1, 1, 0.95f}}, {1, Rgba{1, 1, 1, 0}}});
        cairo_fill(cr);
        return;
    }
    ellipsePath(cr, w / 2, h / 2, w * 0.47, h * 0.47);
    setRadial(cr, w * 0.4, h * 0.38, 0, w * 0.5, w * 0.5, w * 0.5,
              {{0, Rgba{0.85f, 0.95f, 1, 0.15f}},
               {0.75f, Rgba{0.6f, 0.85f, 1, 0.3f}},
               {1, Rgba{0.75f, 0.6f, 1, 0.75f}}});
    cairo_fill_preserve(cr);
    strokePath(cr, Rgba{1, 1, 1, 0.8f}, w * 0.015);
}

// Region names other than "emblem" and "lens" fall through to the word plate, where the name also
// picks the wording.
void drawLogoRegion(cairo_t* cr, const std::string& region, double w, double h, TextRenderer& tr,
                    const std::string& font) {
    if (region == "emblem") {
        // A night-blue disc with a golden crescent moon and a small star.
        ellipsePath(cr, w / 2, h / 2, w * 0.48, h * 0.48);
        setRadial(cr, w * 0.4, h * 0.35, 0, w * 0.5, h * 0.5, w * 0.5, {{0, hex("3f6fb5")}, {1, hex("1d3566")}});
        cairo_fill_preserve(cr);
        strokePath(cr, hex("f2c14e"), w * 0.04);
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_arc(cr, w * 0.48, h * 0.5, w * 0.28, 0, 2 * kPi);
        // Clipping uses up the current path, so the moon's circle has to be laid down again below
        // before it can be filled.
        cairo_clip(cr);
        cairo_arc(cr, w * 0.48, h * 0.5, w * 0.28, 0, 2 * kPi);
        // Without a new sub-path, cairo would join the end of the first circle to the start of the
        // second with a line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, w * 0.6, h * 0.42, w * 0.24, 0, 2 * kPi);
        // Where the two circles overlap, the even-odd rule leaves a hole, and that makes the
        // crescent. On a square box the second circle reaches 0.144 + 0.24 = 0.384 w from the
        // moon's centre, past its radius of 0.28 w; the clip hides that outer part, which would
        // otherwise be filled too.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        fillPath(cr, hex("f2c14e"));
        // Ends both the clip and the even-odd rule, so neither touches the star.
        cairo_restore(cr);
        starPath(cr, w * 0.7, h * 0.62, w * 0.07, w * 0.03, 5, 0);
        fillPath(cr, hex("fff3c4"));
        return;
    }
    if (region == "lens") {
        // The moon's ring of light that turns round the emblem.
        for (int i = 0; i < 8; ++i) {
            // Eight spots, 45 degrees apart. Their centres lie at 0.4 of the box and their radius
            // is 0.05, so the ring reaches 0.45 and stays inside the region.
            double a = i * kPi / 4;
            ellipsePath(cr, w / 2 + std::cos(a) * w * 0.4, h / 2 + std::sin(a) * h * 0.4, w * 0.05, h * 0.05);
            fillPath(cr, Rgba{1, 0.93f, 0.7f, 0.9f});
        }
        return;
    }
    // The word plate: the maker's name on a golden ribbon.
    roundRectPath(cr, w * 0.02, h * 0.1, w * 0.96, h * 0.8, h * 0.4);
    setLinear(cr, 0, 0, 0, h, {{0, hex("f7d27a")}, {1, hex("e0a030")}});
    cairo_fill_preserve(cr);
    strokePath(cr, hex("8a5a1a"), h * 0.05);
    const std::string text = region == "word_fr" ? "Studio Orbelune" : "Orbelune Studio";
    TextBitmap b = tr.render(font, static_cast<int>(h * 0.5), text, Rgba{0.25f, 0.15f, 0.3f, 1});
    // An empty bitmap draws nothing, which also keeps the division below from meeting a zero
    // width.
    if (b.width > 0) {
        // Shrinks the text to fit 86% of the plate but does not enlarge it: on a plate 400 wide, a
        // bitmap 430 wide gets k = 344 / 430 = 0.8, while one 300 wide keeps k = 1.
        double k = std::min(1.0, w * 0.86 / b.width);
        drawBitmap(cr, b.rgba, b.width, b.height, (w - b.width * k) / 2, (h - b.height * k) / 2, k);
    }
}

// Paints one region at its packed place on a page of scale s. The painters work in full-size units
// whatever the page scale. The region's width and height must not be zero, since the scale divides
// by them.
void drawRegion(cairo_t* cr, const Region& r, float s, const std::string& skeleton, TextRenderer& tr,
                const std::string& font) {
    // The region in its own box, in content units.
    const double pw = std::max(1.0, std::floor(r.w * double(s))), ph = std::max(1.0, std::floor(r.h * double(s)));
    cairo_save(cr);
    cairo_translate(cr, static_cast<int>(r.x * s), static_cast<int>(r.y * s));
    cairo_rectangle(cr, 0, 0, pw, ph);
    // Keeps outlines and soft edges from spilling into neighbouring regions on the page.
    cairo_clip(cr);
    // Uses the rounded size and not s itself: for the 75 wide region the factor is 37 / 75, so its
    // right edge still lands on the rectangle's edge.
    cairo_scale(cr, pw / r.w, ph / r.h);
    // The cast painter reports whether it knew the region. The fallbacks go by skeleton name, and
    // the bubble is the last resort, so a new skeleton outside the cast needs its own branch here.
    if (!drawCastRegion(cr, skeleton, r.name, r.w, r.h)) {
        if (skeleton.rfind("branch", 0) == 0) drawBranchRegion(cr, r.name, r.w, r.h, skeleton == "branchL");
        else if (skeleton == "logo") drawLogoRegion(cr, r.name, r.w, r.h, tr, font);
        else drawBubbleRegion(cr, r.name, r.w, r.h);
    }
    cairo_restore(cr);
}

// Writes the atlas for one page at scale s, with regions in the order they were declared and not
// the order they were packed. Nothing is trimmed from the images, hence equal size and orig and a
// zero offset.
std::string atlasText(const std::string& page, const std::vector<Region>& regions, int pw, int ph, float s) {
    std::ostringstream o;
    o << "\n" << page << "\n";
    o << "size: " << static_cast<int>(pw * s) << "," << static_cast<int>(ph * s) << "\n";
    o << "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (const auto& r : regions) {
        int w = std::max(1, static_cast<int>(std::floor(r.w * s))),
            h = std::max(1, static_cast<int>(std::floor(r.h * s)));
        o << r.name << "\n";
        o << "  rotate: false\n";
        o << "  xy: " << static_cast<int>(r.x * s) << ", " << static_cast<int>(r.y * s) << "\n";
        o << "  size: " << w << ", " << h << "\n";
        o << "  orig: " << w << ", " << h << "\n";
        o << "  offset: 0, 0\n";
        o << "  index: -1\n";
    }
    return o.str();
}

}  // namespace

std::vector<std::string> skeletonNames(const json& desc) {
    std::vector<std::string> out;
    if (desc.contains("skeletons"))
        for (const auto& s : desc["skeletons"]) out.push_back(s.value("name", ""));
    return out;
}

// Builds one skeleton completely. It returns false with a message for an unknown skeleton, an
// unknown template or an undeclared event; out is filled only after those checks, so it is left
// untouched then. The lookups by key on the const description do not handle absence: "skeletons",
// "templates", the template's "bones" and the skeleton's "animations" must be there. Values of the
// wrong type make the JSON library throw.
bool buildSkeleton(const json& desc, const std::string& name, TextRenderer& tr, const std::string& labelFont,
                   SkeletonFiles& out, std::string& error) {
    const json* sk = nullptr;
    for (const auto& s : desc["skeletons"])
        if (s.value("name", "") == name) sk = &s;
    if (!sk) {
        error = "no skeleton " + name;
        return false;
    }
    const std::string tname = sk->value("template", "");
    if (!desc["templates"].contains(tname)) {
        error = name + ": unknown template " + tname;
        return false;
    }
    const json& tpl = desc["templates"][tname];
    std::vector<json> bones;
    // Template bones come first, so the skeleton's own bones can hang from them. A parent has to
    // stand before its children for the positions summed below.
    for (const auto& b : tpl["bones"]) bones.push_back(b);
    if (sk->contains("bones"))
        for (const auto& b : (*sk)["bones"]) bones.push_back(b);
    // Scales lengths, positions, region sizes and movements. Angles and scale factors are left
    // alone, as they do not depend on size.
    const double k = sk->value("size", 1.0);

    ojson doc;
    std::vector<Region> regions;
    ojson jbones = ojson::array();
    ojson jslots = ojson::array();
    ojson atts = ojson::object();
    jbones.push_back({{"name", "root"}});
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::map<std::string, std::pair<double, double>> world;  // rough bone positions for the bounds
    world["root"] = {0, 0};
    for (const auto& b : bones) {
        std::string bn = b.at("name");
        std::string parent = b.value("parent", "root");
        double x = b.value("x", 0.0) * k, y = b.value("y", 0.0) * k;
        ojson jb = {{"name", bn}, {"parent", parent}};
        if (b.contains("length")) jb["length"] = num(b["length"].get<double>() * k);
        if (x != 0) jb["x"] = num(x);
        if (y != 0) jb["y"] = num(y);
        if (b.value("rotation", 0.0) != 0) jb["rotation"] = b["rotation"];
        jbones.push_back(jb);
        // Sums offsets down the chain and ignores bone rotation. A parent at (0, 100) with a child
        // at (10, 20) puts the child at (10, 120); a parent not seen yet counts as (0, 0).
        auto pw = world.count(parent) ? world[parent] : std::make_pair(0.0, 0.0);
        world[bn] = {pw.first + x, pw.second + y};
        // A bone without a region only moves its children; it gets no slot and does not widen the
        // bounds.
        if (!b.contains("region")) continue;
        // Rounded to whole pixels once, here, so that attachment, atlas and page all use the same
        // size.
        int rw = static_cast<int>(std::lround(b["region"][0].get<double>() * k));
        int rh = static_cast<int>(std::lround(b["region"][1].get<double>() * k));
        double ax = b.contains("at") ? b["at"][0].get<double>() * k : 0,
               ay = b.contains("at") ? b["at"][1].get<double>() * k : 0;
        ojson slot = {{"name", bn}, {"bone", bn}, {"attachment", bn}};
        jslots.push_back(slot);
        ojson slotAtts = ojson::object();
        // Registers one image for this bone's slot, both for packing and as an attachment.
        // Alternates share the size and offset of the first image, so the bounds need to be
        // widened just once per bone.
        auto addRegion = [&](const std::string& rn) {
            regions.push_back({rn, rw, rh, 0, 0});
            ojson a = {{"width", rw}, {"height", rh}};
            if (ax != 0) a["x"] = num(ax);
            if (ay != 0) a["y"] = num(ay);
            if (rn != bn) a = ojson{{"name", rn}, {"width", rw}, {"height", rh}};
            // An alternate states its image name explicitly, and the object is rebuilt so that the
            // name comes first in the ordered output.
            if (rn != bn) {
                if (ax != 0) a["x"] = num(ax);
                if (ay != 0) a["y"] = num(ay);
            }
            slotAtts[rn] = a;
        };
        addRegion(bn);
        if (b.contains("alternates"))
            for (const auto& alt : b["alternates"]) addRegion(alt.get<std::string>());
        atts[bn] = slotAtts;
        auto wp = world[bn];
        // The image is centred on the bone plus its offset: a bone at x = 10 with a 40 wide image
        // spans -10 to 30. The bounds start at zero, so they include the root as well.
        minX = std::min(minX, wp.first + ax - rw / 2.0);
        maxX = std::max(maxX, wp.first + ax + rw / 2.0);
        minY = std::min(minY, wp.second + ay - rh / 2.0);
        maxY = std::max(maxY, wp.second + ay + rh / 2.0);
    }
    // The hash comes from the name alone, so it stays the same when bones or animations change.
    doc["skeleton"] = {{"hash", fmt(nameHash(name))}, {"version", "orb-1.0"},       {"x", num(minX)}, {"y", num(minY)},
                       {"width", num(maxX - minX)},   {"height", num(maxY - minY)}, {"images", "./"}};
    doc["bones"] = jbones;
    if (tpl.contains("order")) {
        // The template's draw order first, then the other slots as their bones come.
        ojson ordered = ojson::array();
        // With slots a, b, c and the order c, a the result is c, a, b. A listed name without a
        // slot is passed over, and a name listed twice would put its slot in twice.
        for (const auto& n : tpl["order"])
            for (const auto& sl : jslots)
                if (sl["name"] == n) ordered.push_back(sl);
        for (const auto& sl : jslots) {
            bool listed = false;
            for (const auto& n : tpl["order"]) listed = listed || sl["name"] == n;
            if (!listed) ordered.push_back(sl);
        }
        jslots = ordered;
    }
    doc["slots"] = jslots;
    doc["skins"] = ojson::array({ojson{{"name", "default"}, {"attachments", atts}}});
    // Collected before the animations, because their event keys are checked against this table.
    ojson events = ojson::object();
    if (sk->contains("events"))
        for (auto& [en, ev] : (*sk)["events"].items()) {
            ojson e = ojson::object();
            if (ev.contains("int")) e["int"] = ev["int"];
            if (ev.contains("float")) e["float"] = ev["float"];
            if (ev.contains("string")) e["string"] = ev["string"];
            events[en] = e;
        }
    doc["events"] = events;

    ojson anims = ojson::object();
    for (auto& [an, a] : (*sk)["animations"].items()) {
        double d = a.value("duration", 1.0);
        ojson ja = ojson::object();
        ojson jb = ojson::object();
        // Returns the bone's timeline object, creating it on first use. Assign through the
        // reference at once: ordered_json keeps its members in a vector, so adding another bone
        // can move them and leave an old reference dangling.
        auto boneTl = [&](const std::string& bone) -> ojson& {
            if (!jb.contains(bone)) jb[bone] = ojson::object();
            return jb[bone];
        };
        int cycles = a.value("cycles", 1);
        double step = d / cycles;
        // Each cycle goes from a key with only a time to the amplitude at half the cycle; the next
        // cycle's first key ends it. A duration of 2 with 2 cycles gives keys at 0, 0.5, 1, 1.5
        // and 2, with the angle at 0.5 and 1.5.
        if (a.contains("rotate"))
            for (auto& [bn, amp] : a["rotate"].items()) {
                ojson keys = ojson::array();
                for (int c = 0; c < cycles; ++c) {
                    keys.push_back(curveEase({{"time", num(c * step)}}));
                    keys.push_back(curveEase({{"time", num(c * step + step / 2)}, {"angle", num(amp.get<double>())}}));
                }
                // Closes the last cycle at exactly the duration, not at a sum of steps.
                keys.push_back({{"time", num(d)}});
                boneTl(bn)["rotate"] = keys;
            }
        if (a.contains("translate"))
            for (auto& [bn, v] : a["translate"].items()) {
                ojson keys = ojson::array();
                for (int c = 0; c < cycles; ++c) {
                    keys.push_back(curveEase({{"time", num(c * step)}}));
                    keys.push_back(curveEase({{"time", num(c * step + step / 2)},
                                              {"x", num(v[0].get<double>() * k)},
                                              {"y", num(v[1].get<double>() * k)}}));
                }
                keys.push_back({{"time", num(d)}});
                boneTl(bn)["translate"] = keys;
            }
        // A one-way move that ends at the target. It writes the same "translate" timeline as the
        // swing above, so it replaces that one when a bone has both. In the same way turnTo
        // replaces rotate, scaleTo replaces scale, and steppedRotate replaces both rotations.
        if (a.contains("moveTo"))
            for (auto& [bn, v] : a["moveTo"].items())
                boneTl(bn)["translate"] = ojson::array(
                    {curveEase({{"time", 0}}),
                     {{"time", num(d)}, {"x", num(v[0].get<double>() * k)}, {"y", num(v[1].get<double>() * k)}}});
        if (a.contains("turnTo"))
            for (auto& [bn, v] : a["turnTo"].items())
                boneTl(bn)["rotate"] = ojson::array(
                    {curveEase({{"time", 0}}), {{"time", num(d)}, {"angle", num(v.get<double>())}}});
        if (a.contains("scale"))
            for (auto& [bn, v] : a["scale"].items()) {
                ojson keys = ojson::array();
                for (int c = 0; c < cycles; ++c) {
                    keys.push_back(curveEase({{"time", num(c * step)}}));
                    keys.push_back(curveEase({{"time", num(c * step + step / 2)}, {"x", v[0]}, {"y", v[1]}}));
                }
                keys.push_back({{"time", num(d)}});
                boneTl(bn)["scale"] = keys;
            }
        // Four numbers per bone: x and y at the start, then x and y at the end, with no easing
        // between.
        if (a.contains("scaleTo"))
            for (auto& [bn, v] : a["scaleTo"].items())
                boneTl(bn)["scale"] = ojson::array(
                    {{{"time", 0}, {"x", v[0]}, {"y", v[1]}}, {{"time", num(d)}, {"x", v[2]}, {"y", v[3]}}});
        // Pairs of time and angle, taken as given; neither the duration nor the cycles stretch
        // them. Each angle holds until the next key.
        if (a.contains("steppedRotate"))
            for (auto& [bn, v] : a["steppedRotate"].items()) {
                ojson keys = ojson::array();
                for (const auto& kv : v) keys.push_back({{"time", kv[0]}, {"angle", kv[1]}, {"curve", "stepped"}});
                boneTl(bn)["rotate"] = keys;
            }
        if (!jb.empty()) ja["bones"] = jb;
        ojson js = ojson::object();
        if (a.contains("attachment"))
            for (auto& [sn, v] : a["attachment"].items()) {
                ojson keys = ojson::array();
                for (const auto& kv : v) keys.push_back({{"time", kv[0]}, {"name", kv[1]}});
                // Indexing creates the slot's object when needed, so a color timeline for the same
                // slot joins it below.
                js[sn]["attachment"] = keys;
            }
        if (a.contains("color"))
            for (auto& [sn, v] : a["color"].items())
                js[sn]["color"] = ojson::array({{{"time", 0}, {"color", v[0]}}, {{"time", num(d)}, {"color", v[1]}}});
        if (!js.empty()) ja["slots"] = js;
        if (a.contains("events")) {
            ojson ev = ojson::array();
            for (const auto& e : a["events"]) {
                std::string en = e[1];
                // One undeclared name fails the whole skeleton, not just this animation.
                if (!events.contains(en)) {
                    error = name + ": animation " + an + " keys the undeclared event " + en;
                    return false;
                }
                ojson je = {{"time", e[0]}, {"name", en}};
                ev.push_back(je);
            }
            ja["events"] = ev;
        }
        if (a.contains("drawOrder")) {
            ojson dl = ojson::array();
            for (const auto& e : a["drawOrder"]) {
                ojson offs = ojson::array();
                // Each entry pairs a time with a list of slot and offset pairs.
                for (const auto& o : e[1]) offs.push_back({{"slot", o[0]}, {"offset", o[1]}});
                dl.push_back({{"time", e[0]}, {"offsets", offs}});
            }
            ja["drawOrder"] = dl;
        }
        // Every animation lasts its duration, even when no timeline reaches the end.
        if (!ja.contains("bones")) ja["bones"] = ojson::object();
        // The filler goes in only when root has no timeline of its own, so it cannot overwrite
        // one. Its two keys carry nothing but times: an animation of duration 2 whose last
        // attachment key is at 0.5 still gets a key at 2.
        if (!ja["bones"].contains("root"))
            ja["bones"]["root"]["rotate"] = ojson::array({{{"time", 0}}, {{"time", num(d)}}});
        anims[an] = ja;
    }
    doc["animations"] = anims;

    // Pack the regions on one page, shelf by shelf.
    std::vector<std::size_t> order(regions.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indices and leaves the regions themselves in place. Tallest first means the first
    // region on a shelf sets its height, and the stable sort keeps equal heights in declared
    // order, so the layout is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return regions[a].h > regions[b].h; });
    int pageW = 512;
    // The widest region plus a margin of 2 on both sides must fit, so a fresh shelf can take any
    // region.
    for (const auto& r : regions) pageW = std::max(pageW, r.w + 4);
    int x = 2, y = 2, shelf = 0;
    for (auto i : order) {
        auto& r = regions[i];
        // On a 512 page, widths 300 and 200 go at x = 2 and x = 304, leaving x at 506. A third of
        // width 100 would need 608, so it starts a new shelf at x = 2.
        if (x + r.w + 2 > pageW) {
            x = 2;
            y += shelf + 2;
            shelf = 0;
        }
        r.x = x;
        r.y = y;
        // The gap of 2 still leaves at least one pixel between neighbours on the half page after
        // rounding down.
        x += r.w + 2;
        shelf = std::max(shelf, r.h);
    }
    int pageH = y + shelf + 2;
    // Even sides let the half page be exactly half, with no lost row or column. With no regions at
    // all the page is still 512 by 4.
    pageW += pageW % 2;
    pageH += pageH % 2;
    out.name = name;
    out.json = doc.dump(1) + "\n";
    out.atlasFull = atlasText(name + ".png", regions, pageW, pageH, 1.0f);
    out.atlasHalf = atlasText(name + "@2.png", regions, pageW, pageH, 0.5f);
    Picture full(pageW, pageH, pageW, pageH), half(pageW / 2, pageH / 2, pageW / 2.0, pageH / 2.0);
    // The half page is painted anew from the same layout and not shrunk from the full one, so both
    // must go through drawRegion with the scale their atlas was written for.
    for (const auto& r : regions) {
        drawRegion(full.cr(), r, 1.0f, name, tr, labelFont);
        drawRegion(half.cr(), r, 0.5f, name, tr, labelFont);
    }
    out.pageFull = full.toCanvas();
    out.pageHalf = half.toCanvas();
    return true;
}

}  // namespace contentgen
