/*
 * Picks a drawing for each manifest entry: the interface pictures are tried first, then the props,
 * then a layer painter chosen by the entry's shape. It also composes whole pages from such
 * entries. setThumbLayout fills two file-wide maps, one of rows by page and one of entries by
 * path, and drawPageScene reads both, so a page has no pictures until the layout is loaded. Rows
 * the cast does not draw go back through drawScenery, and the interface thumbnails call
 * drawPageScene in turn.
 */
#include "tools/contentgen/scenery.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include <sstream>

#include "tools/contentgen/cairo_draw.h"
#include "tools/contentgen/cast.h"
#include "tools/contentgen/scenery_parts.h"

namespace contentgen {

namespace {

bool starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool ends(const std::string& s, const std::string& e) {
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// "images/pg7/binocs" -> folder "pg7", name "binocs".
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    std::string p = starts(path, "images/") ? path.substr(7) : path;
    auto s = p.find('/');
    // Only the first slash splits: "images/a/b/c" gives folder "a" and name "b/c". Without a slash
    // the folder is empty.
    folder = s == std::string::npos ? "" : p.substr(0, s);
    name = s == std::string::npos ? p : p.substr(s + 1);
}

// The side a half-layer stands on: -1 left ("_l", "_l1", "_l_"), +1 right, 0 neither.
int sideOf(const std::string& name) {
    static const char* lefts[] = {"_l", "_l1", "_l2", "_left", "L"};
    static const char* rights[] = {"_r", "_r1", "_r2", "_right", "R"};
    for (const char* l : lefts)
        if (ends(name, l)) return -1;
    for (const char* r : rights)
        if (ends(name, r)) return 1;
    return 0;
}

struct ThumbRow {
    std::string path;
    double cx, cy, w, h, alpha;
};
std::map<std::string, std::vector<ThumbRow>> gThumbRows;
std::map<std::string, ArtEntry> gEntries;

}  // namespace

void setThumbLayout(const std::string& tsv, const std::vector<ArtEntry>& art) {
    gThumbRows.clear();
    gEntries.clear();
    for (const auto& e : art) gEntries[e.path] = e;
    std::istringstream in(tsv);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string page;
        ThumbRow r;
        // A row counts only if all seven fields parse. Rows keep their file order, which is also
        // the painting order, so later ones cover earlier ones.
        if (ls >> page >> r.path >> r.cx >> r.cy >> r.w >> r.h >> r.alpha) gThumbRows[page].push_back(r);
    }
}

bool drawPageScene(cairo_t* cr, const std::string& page, TextRenderer& tr, const std::string& font) {
    auto it = gThumbRows.find(page);
    if (it == gThumbRows.end()) return false;
    for (const auto& r : it->second) {
        auto e = gEntries.find(r.path);
        // The size test ignores the sign, so a negative width passes and mirrors the picture about
        // its centre: -200 for a picture 100 wide scales x by -2.
        if (e == gEntries.end() || std::fabs(r.w) < 1 || std::fabs(r.h) < 1) continue;
        const ArtEntry& a = e->second;
        cairo_save(cr);
        cairo_translate(cr, r.cx, r.cy);
        cairo_scale(cr, r.w / a.width, r.h / a.height);
        cairo_translate(cr, -a.width / 2.0, -a.height / 2.0);
        // Painting through a group applies alpha once to the finished picture, so overlapping
        // shapes inside it do not show through each other.
        cairo_push_group(cr);
        if (!drawCast(cr, a.path, a.width, a.height)) drawScenery(cr, a, tr, font);
        cairo_pattern_t* pic = cairo_pop_group(cr);
        if (a.path == "images/com/ground1") {
            // The pages tint the shared ground: green grass.
            cairo_set_source_rgba(cr, 0.5, 0.68, 0.34, r.alpha);
            cairo_mask(cr, pic);
        } else {
            cairo_set_source(cr, pic);
            cairo_paint_with_alpha(cr, r.alpha);
        }
        cairo_pattern_destroy(pic);
        cairo_restore(cr);
    }
    return true;
}

bool drawScenery(cairo_t* cr, const ArtEntry& e, TextRenderer& tr, const std::string& font) {
    std::string folder, name;
    splitPath(e.path, folder, name);
    const double w = e.width, h = e.height;
    // The dice are seeded from the path, which ties the random details to the picture rather than
    // to the order of drawing.
    Scene sc{cr, w, h, folder, name, moodOf(folder), Dice(nameHash(e.path)), sideOf(name), tr, font};
    // Pictures with a drawing of their own first, then the layers by kind.
    if (drawInterface(sc)) return true;
    if (drawProp(sc)) return true;
    const std::string& k = e.shape;
    if (k == "sky" || k == "launch" || k == "veil" || k == "dots" || k == "panel") return drawSkyLayer(sc);
    if (k == "ground") return drawGroundLayer(sc);
    if (k == "foliage") return drawFoliageLayer(sc);
    if (k == "cloud") return drawCloudLayer(sc);
    if (k == "shadow") return drawShadowLayer(sc);
    if (k == "glow") return drawGlowLayer(sc);
    return false;
}

}  // namespace contentgen
