// Text texture atlas: pages separated by blank lines, each a header of "key: value"
// lines and its regions, each a name followed by "key: value" lines.
#include <charconv>
#include <cmath>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/resources.h"
#include "engine/include/engine/skeleton.h"

namespace engine {

namespace {

// This is 65536, so a sum of two values that passed the checks still fits an int, as the border
// checks further down need.
constexpr int kMaxPixels = 1 << 16;  // a page side or a coordinate
constexpr size_t kMaxRegions = 100000;
constexpr size_t kMaxPages = 1000;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits "a, b, c" into trimmed fields.
std::vector<std::string_view> fields(std::string_view v) {
    // An empty value gives one empty field, not none, and "1,2," gives three, so a stray comma
    // fails the callers' count checks.
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start <= v.size()) {
        size_t comma = v.find(',', start);
        if (comma == std::string_view::npos) comma = v.size();
        out.push_back(trim(v.substr(start, comma - start)));
        start = comma + 1;
        // Stops at 17 fields, which is still more than the callers accept, so an overlong line is
        // refused without being split to its end.
        if (out.size() > 16) break;
    }
    return out;
}

// The whole text must be one number: "12px" fails because from_chars stops before the end, and a
// value too big for int fails through ec. On failure out keeps its old value.
bool toInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    // from_chars takes a minus sign but no plus sign.
    if (s.front() == '+') s.remove_prefix(1);
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    out = v;
    return true;
}

// n integers in [lo, hi].
bool ints(std::string_view v, int n, int lo, int hi, int* out) {
    // On failure out may already hold some of the values, so callers must not use it unless the
    // result is true.
    auto f = fields(v);
    if (int(f.size()) != n) return false;
    for (int i = 0; i < n; ++i)
        if (!toInt(f[i], out[i]) || out[i] < lo || out[i] > hi) return false;
    return true;
}

// What the parsing helpers share: the name used in messages, the number of the line being read
// (from 1) and the first error.
struct Parser {
    std::string source;
    int line = 0;
    std::string error;

    bool fail(const std::string& msg) {
        // The first error stays, as later ones may only follow from it. The result is false in
        // each case, so a helper can report and give up in one return.
        if (error.empty()) error = msg + " (line " + std::to_string(line) + ")";
        return false;
    }
};

bool pageField(Parser& p, AtlasPage& page, std::string_view key, std::string_view value) {
    if (key == "size") {
        int wh[2];
        // A stated side must be at least 1. A header without a size passes here, and parseAtlas
        // then tries the image itself.
        if (!ints(value, 2, 1, kMaxPixels, wh)) return p.fail("bad page size \"" + std::string(value) + "\"");
        page.width = wh[0];
        page.height = wh[1];
    } else if (key == "format") {
        page.format = std::string(value);
    } else if (key == "filter") {
        auto f = fields(value);
        if (f.size() != 2) return p.fail("bad page filter");
        page.minFilter = std::string(f[0]);
        page.magFilter = std::string(f[1]);
    } else if (key == "repeat") {
        page.repeat = std::string(value);
    } else if (key == "pma") {
        // Only the exact word "true" turns this on; other values turn it off.
        page.premultipliedAlpha = value == "true";
    }
    // Other page keys (scale, ...) do not change how we draw.
    return true;
}

// Stores one field as it comes and checks it alone. Rules that join several fields wait for
// finishRegion, since the fields may come in varying order.
bool regionField(Parser& p, AtlasRegion& r, std::string_view key, std::string_view value, bool& sawOrig) {
    int v[4];
    if (key == "rotate") {
        if (value == "true") r.degrees = 90;
        else if (value == "false") r.degrees = 0;
        else if (toInt(value, v[0]) && (v[0] == 0 || v[0] == 90 || v[0] == 180 || v[0] == 270)) r.degrees = v[0];
        else return p.fail("bad region rotate \"" + std::string(value) + "\"");
    } else if (key == "xy") {
        if (!ints(value, 2, 0, kMaxPixels, v)) return p.fail("bad region xy");
        r.x = v[0], r.y = v[1];
    } else if (key == "size") {
        if (!ints(value, 2, 0, kMaxPixels, v)) return p.fail("bad region size");
        r.width = v[0], r.height = v[1];
    } else if (key == "bounds") {
        if (!ints(value, 4, 0, kMaxPixels, v)) return p.fail("bad region bounds");
        r.x = v[0], r.y = v[1], r.width = v[2], r.height = v[3];
    } else if (key == "orig") {
        if (!ints(value, 2, 0, kMaxPixels, v)) return p.fail("bad region orig");
        r.originalWidth = v[0], r.originalHeight = v[1];
        sawOrig = true;
    } else if (key == "offset") {
        // Negative offsets pass here and are refused in finishRegion, together with those that are
        // too large.
        if (!ints(value, 2, -kMaxPixels, kMaxPixels, v)) return p.fail("bad region offset");
        r.offsetX = v[0], r.offsetY = v[1];
    } else if (key == "offsets") {
        // The last two numbers are the original size, hence the extra test: the shared lower limit
        // would let them be negative.
        if (!ints(value, 4, -kMaxPixels, kMaxPixels, v) || v[2] < 0 || v[3] < 0) return p.fail("bad region offsets");
        r.offsetX = v[0], r.offsetY = v[1], r.originalWidth = v[2], r.originalHeight = v[3];
        sawOrig = true;
    } else if (key == "index") {
        if (!toInt(value, v[0]) || v[0] < -1) return p.fail("bad region index");
        r.index = v[0];
    }
    // split, pad and custom values do not change how we draw.
    return true;
}

// Runs once a region's fields are all read. Sizes and offsets are those of the upright image, so
// rotation plays no part. With width 30 in an original width of 40, offset 5 passes (35) and
// offset 12 fails (42).
bool finishRegion(Parser& p, AtlasRegion& r, bool sawOrig) {
    // Without a stated original size nothing was trimmed, so the region is its own original; a
    // nonzero offset then fails below.
    if (!sawOrig) r.originalWidth = r.width, r.originalHeight = r.height;
    if (r.originalWidth < r.width || r.originalHeight < r.height)
        return p.fail("region \"" + r.name + "\" larger than its original size");
    if (r.offsetX < 0 || r.offsetY < 0 || r.offsetX + r.width > r.originalWidth ||
        r.offsetY + r.height > r.originalHeight)
        return p.fail("region \"" + r.name + "\" offset outside its original size");
    return true;
}

// Both "ui" and "ui/" with "a.png" give "ui/a.png"; an empty folder leaves the name alone, without
// a leading slash.
std::string joinFolder(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string out(folder);
    if (out.back() != '/') out += '/';
    out += name;
    return out;
}

}  // namespace

// Turns a fraction of the upright region, (0, 0) to (1, 1), into a fraction of the page. Width and
// height are the upright ones, so at 90 and 270 degrees the region covers h by w page pixels.
// Offsets and original size are not applied here.
Point AtlasRegion::uv(float fu, float fv, const AtlasPage& pg) const {
    // A page without a size counts as 1 pixel, which avoids a division by zero.
    const float pw = pg.width > 0 ? float(pg.width) : 1.0f, ph = pg.height > 0 ? float(pg.height) : 1.0f;
    const float w = float(width), h = float(height);
    float px = 0, py = 0;  // page pixels
    switch (degrees) {
        case 90:  // upright (u, v) lies at (v, w - u) of the turned footprint
            // For a region at (10, 20), 30 wide and 40 high, upright (0, 0) lands on page pixel
            // (10, 50) and (1, 1) on (50, 20).
            px = x + fv * h;
            py = y + (1 - fu) * w;
            break;
        case 180:
            px = x + (1 - fu) * w;
            py = y + (1 - fv) * h;
            break;
        case 270:
            // The opposite turn: the same region puts upright (0, 0) at (50, 20) and (1, 1) at
            // (10, 50).
            px = x + (1 - fv) * h;
            py = y + fu * w;
            break;
        default:
            px = x + fu * w;
            py = y + fv * h;
            break;
    }
    return {px / pw, py / ph};
}

// Of several regions with one name the lowest index wins, and the first in the list when indexes
// are equal. The result points into regions, so it lasts only while the atlas lives and that list
// is unchanged.
const AtlasRegion* Atlas::find(std::string_view name) const {
    const AtlasRegion* best = nullptr;
    for (const auto& r : regions)
        if (r.name == name && (!best || r.index < best->index)) best = &r;
    return best;
}

// Reads the text line by line, then checks what needs the complete atlas: page sizes first, region
// borders after them. A failure gives an empty atlas and one diagnostic line, not null. Without
// assets, each page must state its size.
std::shared_ptr<const Atlas> parseAtlas(std::string_view text, Diagnostics& diag, std::string_view imageFolder,
                                        const Assets* assets, std::string_view sourceName) {
    auto atlas = std::make_shared<Atlas>();
    Parser p{.source = std::string(sourceName), .line = 0, .error = {}};

    enum class Expect { Page, PageField, RegionField } state = Expect::Page;
    AtlasRegion region;
    bool inRegion = false, sawOrig = false;

    // Checks and stores the region being read. It does nothing when none is open, so it can be
    // called wherever a region might end.
    auto closeRegion = [&]() -> bool {
        if (!inRegion) return true;
        inRegion = false;
        if (!finishRegion(p, region, sawOrig)) return false;
        if (atlas->regions.size() >= kMaxRegions) return p.fail("too many regions");
        atlas->regions.push_back(region);
        return true;
    };

    size_t pos = 0;
    bool ok = true;
    while (ok && pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        // The last line may lack a newline; pos then moves past the end of the text and the loop
        // stops.
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view raw = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++p.line;
        const std::string_view line = trim(raw);
        if (line.empty()) {
            ok = closeRegion();
            state = Expect::Page;
            if (nl == text.size()) break;
            continue;
        }
        if (line.find('\0') != std::string_view::npos) {
            ok = p.fail("NUL byte");
            break;
        }
        const size_t colon = line.find(':');
        if (state == Expect::Page) {
            // The first line with content must name a page. This is what lets the code below use
            // pages.back() and gives each region a valid page number.
            if (colon != std::string_view::npos && atlas->pages.empty()) {
                ok = p.fail("expected a page image name");
                break;
            }
            if (colon != std::string_view::npos) {
                // Fields after a blank line inside a page (some writers put one there):
                // they belong to the current page or region.
                state = inRegion ? Expect::RegionField : Expect::PageField;
            } else {
                if (atlas->pages.size() >= kMaxPages) {
                    ok = p.fail("too many pages");
                    break;
                }
                AtlasPage page;
                page.name = std::string(line);
                page.path = joinFolder(imageFolder, page.name);
                atlas->pages.push_back(std::move(page));
                state = Expect::PageField;
                continue;
            }
        }
        if (colon == std::string_view::npos) {
            // A region name.
            ok = closeRegion();
            if (!ok) break;
            // Starts from defaults, so no field of the previous region carries over.
            region = AtlasRegion{};
            region.name = std::string(line);
            region.page = int(atlas->pages.size()) - 1;
            inRegion = true;
            sawOrig = false;
            state = Expect::RegionField;
            continue;
        }
        // Only the first colon splits the line, so a value may contain more of them.
        const std::string_view key = trim(line.substr(0, colon)), value = trim(line.substr(colon + 1));
        if (state == Expect::PageField) ok = pageField(p, atlas->pages.back(), key, value);
        else ok = regionField(p, region, key, value, sawOrig);
    }
    // The text may end without a blank line, which leaves the last region open until here.
    if (ok) ok = closeRegion();
    if (ok && atlas->pages.empty()) ok = p.fail("no page");

    if (ok) {
        for (auto& page : atlas->pages) {
            if (assets) {
                if (page.width <= 0 || page.height <= 0) {
                    // A size in the header wins; the image is consulted only when that is missing.
                    if (auto sz = assets->pngSize(page.path)) page.width = sz->first, page.height = sz->second;
                }
                if (auto full = assets->resolve(page.path)) page.file = *full;
                // A missing image is only reported. The atlas still loads if the header gave the
                // page size.
                if (!assets->exists(page.path)) diag.line(p.source + ": page image \"" + page.path + "\" is missing");
            }
            if (page.width <= 0 || page.height <= 0) {
                ok = p.fail("page \"" + page.name + "\" has no size");
                break;
            }
        }
    }
    if (ok) {
        for (const auto& r : atlas->regions) {
            const auto& page = atlas->pages[size_t(r.page)];
            const bool turned = r.degrees == 90 || r.degrees == 270;
            // A turned region swaps its sides on the page: 30 by 40 covers 40 by 30. At x 70 on a
            // page 100 wide it would reach 110 and is refused.
            const int fw = turned ? r.height : r.width, fh = turned ? r.width : r.height;
            if (r.x + fw > page.width || r.y + fh > page.height) {
                // Set without p.fail, which would add the number of the last line read, not that
                // of the region.
                p.error = "region \"" + r.name + "\" lies outside its page";
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        diag.line(p.source + ": bad atlas: " + p.error);
        // Pages and regions read before the error are dropped, so callers never get half an atlas.
        return std::make_shared<Atlas>();
    }
    return atlas;
}

std::shared_ptr<const Atlas> loadAtlas(const Assets& assets, Diagnostics& diag, const std::string& atlasPath,
                                       std::optional<std::string> imageFolder) {
    std::optional<std::string> text;
    if (assets.exists(atlasPath)) text = assets.readText(atlasPath);
    if (!text) {
        diag.line("atlas \"" + atlasPath + "\" cannot be read");
        return std::make_shared<Atlas>();
    }
    std::string folder;
    // A folder given by the caller wins even when it is empty. Otherwise images are looked for
    // beside the atlas: "a/b/hero.atlas" gives "a/b/", and a path without a slash gives no folder.
    if (imageFolder) folder = *imageFolder;
    else if (auto slash = atlasPath.rfind('/'); slash != std::string::npos) folder = atlasPath.substr(0, slash + 1);
    return parseAtlas(*text, diag, folder, &assets, atlasPath);
}

}  // namespace engine
