// Reading skeleton JSON into SkeletonData. The input is untrusted: every value is
// type- and range-checked, every name resolved, and any fault yields one diagnostic
// line and an empty skeleton.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/resources.h"
#include "engine/include/engine/skeleton.h"
#include "engine/src/json_depth.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Sizes are tested against these limits before the elements are read. The by-name lookups are
// linear scans, so the limits also bound their cost: 4096 bones need about 8.4 million name
// comparisons in the duplicate check.
constexpr size_t kMaxBones = 4096;
constexpr size_t kMaxSlots = 4096;
constexpr size_t kMaxAnimations = 4096;
// Counted per key array, not per animation. 65536 keys pass, one more fails.
constexpr size_t kMaxKeys = 1 << 16;
constexpr int kMaxDepth = 64;
// Applies to plain numbers and to curve numbers alike. A float holds whole numbers exactly up to
// 16777216, so within this limit integer() can go through number() without losing a digit.
constexpr double kMaxMagnitude = 1e7;

// Every accessor below either returns a checked value or records the first failure.
class Reader {
public:
    // Empty means no failure, so a message passed to fail() must not be empty. The first message
    // is kept because later faults may only follow from the default returned after the first one.
    std::string error;
    bool failed() const { return !error.empty(); }
    void fail(const std::string& m) {
        if (error.empty()) error = m;
    }

    // An absent key and an explicit null both give `def` without a failure; a wrong type or a
    // value out of range gives `def` and records one. Callers can therefore read a run of fields
    // and test failed() once, as long as they do so before storing the result.
    float number(const json& o, const char* key, float def, const std::string& where) {
        if (!o.is_object()) return def;
        auto it = o.find(key);
        if (it == o.end() || it->is_null()) return def;
        if (!it->is_number()) {
            fail(where + ": \"" + key + "\" is not a number");
            return def;
        }
        // Checked as a double, before narrowing: 1e300 is finite here but does not fit a float.
        const double v = it->get<double>();
        if (!std::isfinite(v) || std::fabs(v) > kMaxMagnitude) {
            fail(where + ": \"" + key + "\" out of range");
            return def;
        }
        return float(v);
    }

    // Fractions are rounded to the nearest whole number, halves away from zero: 2.5 gives 3 and
    // -2.5 gives -3. A failure recorded earlier by another field also makes this return `def`.
    int integer(const json& o, const char* key, int def, const std::string& where) {
        const float v = number(o, key, float(def), where);
        if (failed()) return def;
        if (std::fabs(v) > 1e9f) {
            fail(where + ": \"" + key + "\" out of range");
            return def;
        }
        return int(std::lround(v));
    }

    std::string string(const json& o, const char* key, const std::string& def, const std::string& where) {
        if (!o.is_object()) return def;
        auto it = o.find(key);
        if (it == o.end() || it->is_null()) return def;
        if (!it->is_string()) {
            fail(where + ": \"" + key + "\" is not a string");
            return def;
        }
        return it->get<std::string>();
    }

    // Null counts as absent, as in the accessors, so a bone with "parent": null is treated as
    // having no parent. A value of the wrong type still counts as present, and reading it then
    // reports the fault.
    bool has(const json& o, const char* key) const {
        if (!o.is_object()) return false;
        auto it = o.find(key);
        return it != o.end() && !it->is_null();
    }

    // An empty string is taken as no colour given and yields `def`, not a failure.
    Color color(const json& o, const char* key, Color def, const std::string& where) {
        const std::string hex = string(o, key, "", where);
        if (hex.empty() || failed()) return def;
        return parseColor(hex, where);
    }

    // Two hex digits per channel, in either case. With six digits the fourth channel keeps its
    // initial 1. For "ff8000" the pair "80" becomes 8 * 16 + 0 = 128, then 128 / 255, about 0.502.
    Color parseColor(const std::string& hex, const std::string& where) {
        if (hex.size() != 8 && hex.size() != 6) {
            fail(where + ": bad colour \"" + hex + "\"");
            return {};
        }
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < hex.size() / 2; ++i) {
            int v = 0;
            for (int k = 0; k < 2; ++k) {
                const char ch = hex[i * 2 + size_t(k)];
                int d = -1;
                if (ch >= '0' && ch <= '9') d = ch - '0';
                else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
                else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
                if (d < 0) {
                    fail(where + ": bad colour \"" + hex + "\"");
                    return {};
                }
                v = v * 16 + d;
            }
            c[i] = float(v) / 255.0f;
        }
        return {c[0], c[1], c[2], c[3]};
    }

    // Curve of a key (to the next key) for channel `ch`.
    Curve curve(const json& key, int ch, const std::string& where) {
        // Four spellings are accepted: nothing or null, a name, a number with the fields c2 to c4
        // beside it, or an array. An absent curve and "linear" both return the default-constructed
        // Curve.
        Curve c;
        if (!key.is_object()) return c;
        auto it = key.find("curve");
        if (it == key.end() || it->is_null()) return c;
        // Only the control x values are clamped. Curve::apply searches for x by bisection, which
        // needs x to rise steadily along the curve. The y values stay free, so a curve may
        // overshoot its end values.
        auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
        if (it->is_string()) {
            const std::string s = it->get<std::string>();
            if (s == "stepped") c.kind = CurveKind::Stepped;
            else if (s != "linear") fail(where + ": unknown curve \"" + s + "\"");
            return c;
        }
        // Here the four numbers lie in the key itself. {"curve": 0.25, "c3": 0.75} gives the
        // control points (0.25, 0) and (0.75, 1), the two missing y values taking their defaults.
        if (it->is_number()) {
            c.kind = CurveKind::Bezier;
            c.cx1 = clamp01(number(key, "curve", 0, where));
            c.cy1 = number(key, "c2", 0, where);
            c.cx2 = clamp01(number(key, "c3", 1, where));
            c.cy2 = number(key, "c4", 1, where);
            return c;
        }
        if (it->is_array()) {
            const auto& a = *it;
            // An array holds four numbers per channel, one channel after another: channel 2 starts
            // at index 8 and needs 12 entries. A shorter array is taken as one curve shared by the
            // channels, so its first four numbers are used.
            size_t base = size_t(ch) * 4;
            if (a.size() < base + 4) base = 0;
            // Together with the fallback above, this guarantees that a[base + 3] exists in the
            // loop below.
            if (a.size() < 4) {
                fail(where + ": a curve needs four numbers");
                return c;
            }
            float v[4];
            for (size_t i = 0; i < 4; ++i) {
                const auto& e = a[base + i];
                if (!e.is_number() || !std::isfinite(e.get<double>()) || std::fabs(e.get<double>()) > kMaxMagnitude) {
                    fail(where + ": bad curve number");
                    return c;
                }
                v[i] = float(e.get<double>());
            }
            c.kind = CurveKind::Bezier;
            c.cx1 = clamp01(v[0]), c.cy1 = v[1], c.cx2 = clamp01(v[2]), c.cy2 = v[3];
            return c;
        }
        fail(where + ": bad curve");
        return c;
    }

    // A missing time means 0. A negative time is still returned, so the caller has to test
    // failed() before keeping the key.
    float time(const json& key, const std::string& where) {
        const float t = number(key, "time", 0, where);
        if (t < 0) fail(where + ": negative time");
        return t;
    }
};

// "chars/hero.skel.json" gives "hero.skel": only the last extension goes. A name that starts with
// its only dot, such as ".json", is kept whole, so the result does not become empty that way.
std::string baseName(std::string_view path) {
    if (auto slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    if (auto dot = path.rfind('.'); dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return std::string(path);
}

// The default skin's attachments as {slotName: {attachmentName: {...}}}, or null.
const json* defaultSkin(const json& skins, Reader& r) {
    // Two layouts are accepted: an array of {name, attachments} objects, and an object keyed by
    // skin name. Null is returned both for "no default skin" and for a failure, so the caller must
    // ask r.failed() before reading null as absence. The pointer leads into the parsed document
    // and lasts only as long as that does.
    if (skins.is_null()) return nullptr;
    if (skins.is_array()) {
        for (const auto& s : skins) {
            if (!s.is_object()) {
                r.fail("skins: an entry is not an object");
                return nullptr;
            }
            if (r.string(s, "name", "", "skins") == "default") {
                auto it = s.find("attachments");
                if (it == s.end() || it->is_null()) return nullptr;
                if (!it->is_object()) {
                    r.fail("skin \"default\": attachments is not an object");
                    return nullptr;
                }
                return &*it;
            }
        }
        return nullptr;
    }
    if (skins.is_object()) {
        auto it = skins.find("default");
        if (it == skins.end()) return nullptr;
        if (!it->is_object()) {
            r.fail("skin \"default\" is not an object");
            return nullptr;
        }
        return &*it;
    }
    r.fail("skins is neither an array nor an object");
    return nullptr;
}

// Works out the attachment's four corners in the bone's space and their texture coordinates. The
// original size must be positive, since it is a divisor; readSkin checks that before calling.
void computeQuad(RegionAttachment& a, const AtlasRegion& reg, const AtlasPage& page) {
    const float ow = float(reg.originalWidth), oh = float(reg.originalHeight);
    const float sx = a.width / ow * a.scaleX, sy = a.height / oh * a.scaleY;  // per original pixel
    // The attachment is centred on its origin at its original size, and the part held in the atlas
    // is then placed inside it by its offset. With original width 100, offsetX 10, stored width
    // 80, attachment width 200 and scale 1, sx is 2, so x0 = -100 + 20 = -80 and x1 = -80 + 160 =
    // 80.
    const float x0 = -a.width * 0.5f * a.scaleX + float(reg.offsetX) * sx;
    const float y0 = -a.height * 0.5f * a.scaleY + float(reg.offsetY) * sy;
    const float x1 = x0 + float(reg.width) * sx, y1 = y0 + float(reg.height) * sy;
    const float rad = a.rotation * std::numbers::pi_v<float> / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
    // Scale is already in px and py, so the order is scale, rotate, then move by the attachment's
    // x and y.
    auto place = [&](float px, float py) { return Point{a.x + cs * px - sn * py, a.y + sn * px + cs * py}; };
    // Corners and uvs are matched by index: uv(0, 0) belongs to (x0, y1), the corner with the
    // larger y. Reordering one list without the other would twist or mirror the picture.
    a.corners = {place(x0, y1), place(x1, y1), place(x1, y0), place(x0, y0)};
    a.uvs = {reg.uv(0, 0, page), reg.uv(1, 0, page), reg.uv(1, 1, page), reg.uv(0, 1, page)};
}

// At least one bone is required, while the other sections may be missing. Each bone is stored only
// after all its fields have been read without a failure.
bool readBones(const json& root, SkeletonData& d, Reader& r) {
    auto it = root.find("bones");
    if (it == root.end() || !it->is_array() || it->empty()) {
        r.fail("no bones");
        return false;
    }
    if (it->size() > kMaxBones) {
        r.fail("too many bones");
        return false;
    }
    for (const auto& b : *it) {
        const std::string where = "bone " + std::to_string(d.bones.size());
        if (!b.is_object()) {
            r.fail(where + " is not an object");
            return false;
        }
        BoneData bd;
        bd.name = r.string(b, "name", "", where);
        if (bd.name.empty()) r.fail(where + " has no name");
        if (r.failed()) return false;
        // Later sections refer to bones by name, and findBone returns the first match, so a second
        // bone of the same name could not be reached.
        if (d.findBone(bd.name) >= 0) {
            r.fail("bone \"" + bd.name + "\" given twice");
            return false;
        }
        const std::string w = "bone \"" + bd.name + "\"";
        if (r.has(b, "parent")) {
            const std::string parent = r.string(b, "parent", "", w);
            // The lookup sees only bones already stored, so a parent must come before its children
            // in the file. This gives each parent a lower index than its child and rules out
            // cycles and a bone that is its own parent. A bone without a parent keeps the default
            // of BoneData.
            bd.parent = d.findBone(parent);
            if (bd.parent < 0) r.fail(w + ": unknown parent bone \"" + parent + "\"");
        }
        bd.length = r.number(b, "length", 0, w);
        bd.x = r.number(b, "x", 0, w);
        bd.y = r.number(b, "y", 0, w);
        bd.rotation = r.number(b, "rotation", 0, w);
        // Scale defaults to 1 and not 0, since a missing scale has to leave the size unchanged.
        bd.scaleX = r.number(b, "scaleX", 1, w);
        bd.scaleY = r.number(b, "scaleY", 1, w);
        bd.shearX = r.number(b, "shearX", 0, w);
        bd.shearY = r.number(b, "shearY", 0, w);
        // Two keys are accepted for the same setting. The value of "transform" serves as the
        // default for "inherit", so "inherit" wins when both are given.
        std::string inherit = r.string(b, "transform", "normal", w);
        inherit = r.string(b, "inherit", inherit, w);
        if (inherit == "normal") bd.inherit = BoneInherit::Normal;
        else if (inherit == "onlyTranslation") bd.inherit = BoneInherit::OnlyTranslation;
        else if (inherit == "noRotationOrReflection") bd.inherit = BoneInherit::NoRotationOrReflection;
        else if (inherit == "noScale") bd.inherit = BoneInherit::NoScale;
        else if (inherit == "noScaleOrReflection") bd.inherit = BoneInherit::NoScaleOrReflection;
        else r.fail(w + ": unknown transform \"" + inherit + "\"");
        if (r.failed()) return false;
        d.bones.push_back(std::move(bd));
    }
    return true;
}

// Fills d.slots in file order, which is also the setup draw order that readDrawOrder shifts from.
// The attachment names go to setupNames because the attachments themselves are not read yet.
bool readSlots(const json& root, SkeletonData& d, Reader& r, std::vector<std::string>& setupNames) {
    auto it = root.find("slots");
    if (it == root.end() || it->is_null()) return true;
    if (!it->is_array()) {
        r.fail("slots is not an array");
        return false;
    }
    if (it->size() > kMaxSlots) {
        r.fail("too many slots");
        return false;
    }
    for (const auto& s : *it) {
        const std::string where = "slot " + std::to_string(d.slots.size());
        if (!s.is_object()) {
            r.fail(where + " is not an object");
            return false;
        }
        SlotData sd;
        sd.name = r.string(s, "name", "", where);
        if (sd.name.empty()) r.fail(where + " has no name");
        if (r.failed()) return false;
        if (d.findSlot(sd.name) >= 0) {
            r.fail("slot \"" + sd.name + "\" given twice");
            return false;
        }
        const std::string w = "slot \"" + sd.name + "\"";
        const std::string bone = r.string(s, "bone", "", w);
        sd.bone = d.findBone(bone);
        if (sd.bone < 0) r.fail(w + ": unknown bone \"" + bone + "\"");
        sd.color = r.color(s, "color", {1, 1, 1, 1}, w);
        const std::string blend = r.string(s, "blend", "normal", w);
        if (blend == "normal") sd.blend = SlotBlend::Normal;
        else if (blend == "additive") sd.blend = SlotBlend::Additive;
        else if (blend == "multiply") sd.blend = SlotBlend::Multiply;
        else if (blend == "screen") sd.blend = SlotBlend::Screen;
        else r.fail(w + ": unknown blend \"" + blend + "\"");
        // Pushed once per slot, empty names included, so that setupNames[i] belongs to d.slots[i].
        // If this slot fails, the whole load is given up and the extra entry does not matter.
        setupNames.push_back(r.string(s, "attachment", "", w));
        if (r.failed()) return false;
        d.slots.push_back(std::move(sd));
    }
    return true;
}

// Needs the slots to be read already, since the skin names them. Only the default skin is read,
// and only its region attachments are stored.
bool readSkin(const json& root, SkeletonData& d, const Atlas& atlas, Reader& r, int& skipped) {
    auto it = root.find("skins");
    if (it == root.end()) return true;
    // A null result is sorted out in this order: first a failure, then a skin that is simply
    // absent.
    const json* skin = defaultSkin(*it, r);
    if (r.failed()) return false;
    if (!skin) return true;
    for (auto sit = skin->begin(); sit != skin->end(); ++sit) {
        const int slot = d.findSlot(sit.key());
        if (slot < 0) {
            r.fail("skin \"default\": unknown slot \"" + sit.key() + "\"");
            return false;
        }
        if (!sit->is_object()) {
            r.fail("skin \"default\": slot \"" + sit.key() + "\" is not an object");
            return false;
        }
        for (auto ait = sit->begin(); ait != sit->end(); ++ait) {
            const std::string w = "attachment \"" + ait.key() + "\" of slot \"" + sit.key() + "\"";
            const json& a = *ait;
            if (!a.is_object()) {
                r.fail(w + " is not an object");
                return false;
            }
            const std::string type = r.string(a, "type", "region", w);
            if (r.failed()) return false;
            if (type != "region") {
                // Other kinds are counted and passed over, not refused. parseSkeletonData reports
                // the total in a single line at the end.
                ++skipped;
                continue;
            }
            // The limit is 4096 * 16 = 65536 attachments over all slots together.
            if (d.attachments.size() >= kMaxSlots * 16) {
                r.fail("too many attachments");
                return false;
            }
            RegionAttachment ra;
            ra.name = ait.key();
            ra.slot = slot;
            // The atlas path falls back step by step: "path", then "name", then the key in the
            // skin. Key "arm" with name "arm-1" and no path looks up region "arm-1", while ra.name
            // stays "arm", the name by which slots and timelines refer to it.
            const std::string shown = r.string(a, "name", ra.name, w);
            ra.path = r.string(a, "path", shown, w);
            ra.x = r.number(a, "x", 0, w);
            ra.y = r.number(a, "y", 0, w);
            ra.rotation = r.number(a, "rotation", 0, w);
            ra.scaleX = r.number(a, "scaleX", 1, w);
            ra.scaleY = r.number(a, "scaleY", 1, w);
            ra.color = r.color(a, "color", {1, 1, 1, 1}, w);
            if (r.failed()) return false;
            const AtlasRegion* reg = atlas.find(ra.path);
            if (!reg) {
                r.fail("region \"" + ra.path + "\" missing from the atlas");
                return false;
            }
            // A missing size means the region's original size, so this has to wait until the
            // region is found.
            ra.width = r.number(a, "width", float(reg->originalWidth), w);
            ra.height = r.number(a, "height", float(reg->originalHeight), w);
            if (r.failed()) return false;
            // computeQuad divides by both sizes; a zero here would put infinities or NaN into the
            // corners.
            if (reg->originalWidth <= 0 || reg->originalHeight <= 0) {
                r.fail("region \"" + ra.path + "\" is empty");
                return false;
            }
            // The index is the distance from the start of atlas.regions, which relies on find()
            // returning a pointer to an element of that vector.
            ra.region = int(reg - atlas.regions.data());
            ra.page = reg->page;
            computeQuad(ra, *reg, atlas.pages[size_t(reg->page)]);
            d.attachments.push_back(std::move(ra));
        }
    }
    return true;
}

// The values read here are the event's defaults; a key in an animation may replace each of them
// separately.
bool readEvents(const json& root, SkeletonData& d, Reader& r) {
    auto it = root.find("events");
    if (it == root.end() || it->is_null()) return true;
    if (!it->is_object()) {
        r.fail("events is not an object");
        return false;
    }
    for (auto eit = it->begin(); eit != it->end(); ++eit) {
        const std::string w = "event \"" + eit.key() + "\"";
        if (!eit->is_object()) {
            r.fail(w + " is not an object");
            return false;
        }
        EventData e;
        e.name = eit.key();
        e.intValue = r.integer(*eit, "int", 0, w);
        e.floatValue = r.number(*eit, "float", 0, w);
        e.stringValue = r.string(*eit, "string", "", w);
        if (r.failed()) return false;
        d.events.push_back(std::move(e));
    }
    return true;
}

// An array of keys, checked for size; null when absent.
const json* keyArray(const json& parent, const std::string& key, const std::string& where, Reader& r) {
    // Null stands for absence and for failure alike, so callers check r.failed() as well. An empty
    // array is returned as it is, and callers that want no empty timeline test for that
    // themselves.
    auto it = parent.find(key);
    if (it == parent.end() || it->is_null()) return nullptr;
    if (!it->is_array()) {
        r.fail(where + ": \"" + key + "\" is not an array");
        return nullptr;
    }
    if (it->size() > kMaxKeys) {
        r.fail(where + ": too many keys");
        return nullptr;
    }
    // Checked up front for the whole array, so the readers can call find() on a key without
    // testing its type again.
    for (const auto& k : *it)
        if (!k.is_object()) {
            r.fail(where + ": a key is not an object");
            return nullptr;
        }
    return &*it;
}

template <class K>
void sortKeys(std::vector<K>& keys) {
    // Keys may stand in any order in the file. Sorting puts the latest last, which the duration in
    // readAnimations relies on. The sort is stable, so keys with equal times keep their file
    // order.
    std::stable_sort(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.time < b.time; });
}

// Turns key values, which the file gives relative to the setup pose, into absolute ones by
// combining them with the bone's setup values. The bones must therefore be read first.
bool readBoneTimelines(const json& anim, const SkeletonData& d, Animation& out, Reader& r, const std::string& aw) {
    auto it = anim.find("bones");
    if (it == anim.end() || it->is_null()) return true;
    if (!it->is_object()) {
        r.fail(aw + ": bones is not an object");
        return false;
    }
    for (auto bit = it->begin(); bit != it->end(); ++bit) {
        const int bone = d.findBone(bit.key());
        if (bone < 0) {
            r.fail(aw + ": unknown bone \"" + bit.key() + "\"");
            return false;
        }
        if (!bit->is_object()) {
            r.fail(aw + ": bone \"" + bit.key() + "\" is not an object");
            return false;
        }
        const BoneData& bd = d.bones[size_t(bone)];
        static const char* names[] = {"rotate", "translate", "scale", "shear"};
        // `ch` serves both as index into `names` and as the BoneChannel value, so the two must
        // keep the same order. A bone gets at most one timeline per channel, and an empty key
        // array gives none.
        for (int ch = 0; ch < 4; ++ch) {
            const std::string w = aw + ", bone \"" + bit.key() + "\" " + names[ch];
            const json* keys = keyArray(*bit, names[ch], w, r);
            if (r.failed()) return false;
            if (!keys || keys->empty()) continue;
            BoneTimeline tl;
            tl.bone = bone;
            tl.channel = BoneChannel(ch);
            for (const auto& k : *keys) {
                BoneKey key;
                key.time = r.time(k, w);
                switch (tl.channel) {
                    case BoneChannel::Rotate: {
                        // The angle may be stored as "angle" or as "value", and "value" wins if
                        // both are there. With a setup rotation of 30, a key of 15 is stored as
                        // 45; a key with neither is stored as 30.
                        float v = r.number(k, "angle", 0, w);
                        v = r.number(k, "value", v, w);
                        key.x = bd.rotation + v;
                        break;
                    }
                    case BoneChannel::Translate:
                        key.x = bd.x + r.number(k, "x", 0, w);
                        key.y = bd.y + r.number(k, "y", 0, w);
                        break;
                    case BoneChannel::Scale:
                        // Scale is a factor, so it multiplies where the other channels add: setup
                        // 2 with key 1.5 gives 3. The default of 1 keeps the setup scale for an
                        // axis that is left out.
                        key.x = bd.scaleX * r.number(k, "x", 1, w);
                        key.y = bd.scaleY * r.number(k, "y", 1, w);
                        break;
                    case BoneChannel::Shear:
                        key.x = bd.shearX + r.number(k, "x", 0, w);
                        key.y = bd.shearY + r.number(k, "y", 0, w);
                        break;
                }
                // One curve for x and one for y. With a single set of four numbers both come out
                // the same; with eight, y takes the second four.
                key.curve[0] = r.curve(k, 0, w);
                key.curve[1] = r.curve(k, 1, w);
                // One test covers the time, the values and both curves, before the key is stored.
                if (r.failed()) return false;
                tl.keys.push_back(key);
            }
            sortKeys(tl.keys);
            out.bones.push_back(std::move(tl));
        }
    }
    return true;
}

// Reads attachment changes and colours for each slot. Names are resolved to indices here, so both
// slots and attachments must already be filled in.
bool readSlotTimelines(const json& anim, const SkeletonData& d, Animation& out, Reader& r, const std::string& aw) {
    auto it = anim.find("slots");
    if (it == anim.end() || it->is_null()) return true;
    if (!it->is_object()) {
        r.fail(aw + ": slots is not an object");
        return false;
    }
    for (auto sit = it->begin(); sit != it->end(); ++sit) {
        const int slot = d.findSlot(sit.key());
        if (slot < 0) {
            r.fail(aw + ": unknown slot \"" + sit.key() + "\"");
            return false;
        }
        if (!sit->is_object()) {
            r.fail(aw + ": slot \"" + sit.key() + "\" is not an object");
            return false;
        }
        const std::string sw = aw + ", slot \"" + sit.key() + "\"";
        // A failure in keyArray also gives null and skips this block; the test of r.failed() after
        // the block catches it.
        if (const json* keys = keyArray(*sit, "attachment", sw, r); keys && !keys->empty()) {
            SlotAttachmentTimeline tl;
            tl.slot = slot;
            for (const auto& k : *keys) {
                AttachmentKey key;
                key.time = r.time(k, sw);
                const std::string name = r.string(k, "name", "", sw);
                if (r.failed()) return false;
                // A key without a name, or with an empty or null one, is valid and keeps the
                // default of AttachmentKey. A name is looked up among this slot's attachments
                // only, so one that exists just in another slot is an error.
                if (!name.empty()) {
                    key.attachment = d.findAttachment(slot, name);
                    if (key.attachment < 0) {
                        r.fail(sw + ": unknown attachment \"" + name + "\"");
                        return false;
                    }
                }
                tl.keys.push_back(key);
            }
            sortKeys(tl.keys);
            out.attachments.push_back(std::move(tl));
        }
        if (r.failed()) return false;
        // The colour timeline may be called "color" or "rgba". The first one that holds keys is
        // taken and the loop ends, so a slot has at most one colour timeline, as its single entry
        // in colorIndex requires. An empty "color" still lets "rgba" be tried.
        for (const char* colorKey : {"color", "rgba"}) {
            const json* keys = keyArray(*sit, colorKey, sw, r);
            if (r.failed()) return false;
            if (!keys || keys->empty()) continue;
            SlotColorTimeline tl;
            tl.slot = slot;
            for (const auto& k : *keys) {
                ColorKey key;
                key.time = r.time(k, sw);
                key.color = r.color(k, "color", {1, 1, 1, 1}, sw);
                // Each of the four colour channels has its own curve: 16 numbers set them
                // separately, four numbers are shared by all.
                for (int ch = 0; ch < 4; ++ch) key.curve[size_t(ch)] = r.curve(k, ch, sw);
                if (r.failed()) return false;
                tl.keys.push_back(key);
            }
            sortKeys(tl.keys);
            out.colors.push_back(std::move(tl));
            break;
        }
    }
    return true;
}

bool readEventTimeline(const json& anim, const SkeletonData& d, Animation& out, Reader& r, const std::string& aw) {
    const json* keys = keyArray(anim, "events", aw + " events", r);
    if (r.failed()) return false;
    if (!keys) return true;
    for (const auto& k : *keys) {
        EventKey key;
        key.time = r.time(k, aw + " events");
        const std::string name = r.string(k, "name", "", aw + " events");
        if (r.failed()) return false;
        key.event = d.findEvent(name);
        if (key.event < 0) {
            r.fail(aw + ": unknown event \"" + name + "\"");
            return false;
        }
        const EventData& ed = d.events[size_t(key.event)];
        const std::string w = aw + ", event \"" + name + "\"";
        // Values missing from the key come from the event's definition. With "int" defined as 5, a
        // key without "int" fires with 5, and a key with "int": 0 fires with 0.
        key.intValue = r.integer(k, "int", ed.intValue, w);
        key.floatValue = r.number(k, "float", ed.floatValue, w);
        key.stringValue = r.string(k, "string", ed.stringValue, w);
        if (r.failed()) return false;
        out.events.push_back(std::move(key));
    }
    // Events at the same time stay in file order, because the sort is stable.
    sortKeys(out.events);
    return true;
}

bool readDrawOrder(const json& anim, const SkeletonData& d, Animation& out, Reader& r, const std::string& aw) {
    // Both spellings of the key are accepted; "drawOrder" is preferred when both exist.
    const char* name = anim.contains("drawOrder") ? "drawOrder" : "draworder";
    const std::string w = aw + " drawOrder";
    const json* keys = keyArray(anim, name, w, r);
    if (r.failed()) return false;
    if (!keys) return true;
    const int n = int(d.slots.size());
    for (const auto& k : *keys) {
        DrawOrderKey key;
        key.time = r.time(k, w);
        if (r.failed()) return false;
        // Without offsets the key's order is left as constructed. An empty offsets array is
        // different: it yields the full setup order 0, 1, 2 and so on.
        auto oit = k.find("offsets");
        if (oit != k.end() && !oit->is_null()) {
            if (!oit->is_array() || oit->size() > size_t(n)) {
                r.fail(w + ": bad offsets");
                return false;
            }
            // `order` maps a place to the slot drawn there, with -1 for a free place; `moved`
            // marks the slots that have been placed by an offset.
            std::vector<int> order(size_t(n), -1);
            std::vector<char> moved(size_t(n), 0);
            for (const auto& o : *oit) {
                if (!o.is_object()) {
                    r.fail(w + ": an offset is not an object");
                    return false;
                }
                const std::string sname = r.string(o, "slot", "", w);
                const int off = r.integer(o, "offset", 0, w);
                if (r.failed()) return false;
                const int slot = d.findSlot(sname);
                if (slot < 0) {
                    r.fail(w + ": unknown slot \"" + sname + "\"");
                    return false;
                }
                // Offsets count from the slot's place in the setup order, not from the previous
                // key. The target must lie within the slots, must still be free, and a slot may be
                // moved only once. The range is tested first, because the later tests use the
                // target as an index.
                const long target = long(slot) + long(off);
                if (target < 0 || target >= n || order[size_t(target)] >= 0 || moved[size_t(slot)]) {
                    r.fail(w + ": offset of slot \"" + sname + "\" out of range");
                    return false;
                }
                order[size_t(target)] = slot;
                moved[size_t(slot)] = 1;
            }
            // Free places are filled with the unmoved slots in setup order. With four slots and
            // slot 0 moved by +2, order starts as [-1, -1, 0, -1] and ends as [1, 2, 0, 3]. There
            // are as many free places as unmoved slots, so `next` does not run past the last slot.
            int next = 0;
            for (auto& o : order) {
                if (o >= 0) continue;
                while (next < n && moved[size_t(next)]) ++next;
                o = next++;
            }
            key.order = std::move(order);
        }
        out.drawOrder.push_back(std::move(key));
    }
    sortKeys(out.drawOrder);
    return true;
}

bool readAnimations(const json& root, SkeletonData& d, Reader& r) {
    auto it = root.find("animations");
    if (it == root.end() || it->is_null()) return true;
    if (!it->is_object()) {
        r.fail("animations is not an object");
        return false;
    }
    if (it->size() > kMaxAnimations) {
        r.fail("too many animations");
        return false;
    }
    for (auto ait = it->begin(); ait != it->end(); ++ait) {
        const std::string aw = "animation \"" + ait.key() + "\"";
        if (!ait->is_object()) {
            r.fail(aw + " is not an object");
            return false;
        }
        Animation a;
        a.name = ait.key();
        // The readers run in turn and stop at the first failure. They resolve names against `d`,
        // so the bones, slots, attachments and events must be complete by now.
        if (!readBoneTimelines(*ait, d, a, r, aw) || !readSlotTimelines(*ait, d, a, r, aw) ||
            !readEventTimeline(*ait, d, a, r, aw) || !readDrawOrder(*ait, d, a, r, aw))
            return false;
        // The duration is the time of the latest key in any timeline. Looking at the last key of
        // each is enough because the keys are sorted. An animation without keys lasts 0.
        float duration = 0;
        for (const auto& t : a.bones)
            if (!t.keys.empty()) duration = std::max(duration, t.keys.back().time);
        for (const auto& t : a.colors)
            if (!t.keys.empty()) duration = std::max(duration, t.keys.back().time);
        for (const auto& t : a.attachments)
            if (!t.keys.empty()) duration = std::max(duration, t.keys.back().time);
        if (!a.events.empty()) duration = std::max(duration, a.events.back().time);
        if (!a.drawOrder.empty()) duration = std::max(duration, a.drawOrder.back().time);
        a.duration = duration;
        // Lookup tables from bone and channel, or from slot, to a position in the timeline
        // vectors, with -1 for no timeline. They hold positions, so adding, removing or reordering
        // timelines afterwards would make them wrong.
        a.boneIndex.assign(d.bones.size(), {-1, -1, -1, -1});
        a.colorIndex.assign(d.slots.size(), -1);
        a.attachmentIndex.assign(d.slots.size(), -1);
        for (size_t i = 0; i < a.bones.size(); ++i)
            a.boneIndex[size_t(a.bones[i].bone)][size_t(a.bones[i].channel)] = int(i);
        for (size_t i = 0; i < a.colors.size(); ++i) a.colorIndex[size_t(a.colors[i].slot)] = int(i);
        for (size_t i = 0; i < a.attachments.size(); ++i) a.attachmentIndex[size_t(a.attachments[i].slot)] = int(i);
        d.animations.push_back(std::move(a));
    }
    return true;
}

}  // namespace

// Maps progress between two keys, clamped to 0..1, to the blend weight. The Bezier case runs from
// (0, 0) to (1, 1), and its result may leave 0..1 when the control y values do.
float Curve::apply(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (kind) {
        case CurveKind::Linear: return t;
        // Holds the first key's value until the very end, then jumps to the next one.
        case CurveKind::Stepped: return t >= 1.0f ? 1.0f : 0.0f;
        case CurveKind::Bezier: break;
    }
    // x(s) is monotonic for control x in 0..1: find s with x(s) = t, then y(s).
    auto bez = [](float p1, float p2, float s) {
        const float u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    // Each step halves the interval that contains s, so 24 steps narrow it to about 6e-8. With
    // both control points at (0.5, 1) and t = 0.5, the search settles on s = 0.5, and y is 0.375 +
    // 0.375 + 0.125 = 0.875.
    float lo = 0, hi = 1, s = t;
    for (int i = 0; i < 24; ++i) {
        s = (lo + hi) * 0.5f;
        if (bez(cx1, cx2, s) < t) lo = s;
        else hi = s;
    }
    return bez(cy1, cy2, (lo + hi) * 0.5f);
}

// A linear scan that returns the index of the first match, or -1. Callers must test for -1 before
// casting to size_t, where it would become a huge index.
int SkeletonData::findBone(std::string_view n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return int(i);
    return -1;
}

int SkeletonData::findSlot(std::string_view n) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == n) return int(i);
    return -1;
}

int SkeletonData::findAnimation(std::string_view n) const {
    for (size_t i = 0; i < animations.size(); ++i)
        if (animations[i].name == n) return int(i);
    return -1;
}

int SkeletonData::findEvent(std::string_view n) const {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].name == n) return int(i);
    return -1;
}

// Attachment names are unique only within a slot, so both the slot and the name have to match. The
// index returned counts over all attachments of the skeleton.
int SkeletonData::findAttachment(int slot, std::string_view n) const {
    for (size_t i = 0; i < attachments.size(); ++i)
        if (attachments[i].slot == slot && attachments[i].name == n) return int(i);
    return -1;
}

// The pointer leads into the `animations` vector, so it lasts only while this object lives and the
// vector is unchanged.
const Animation* SkeletonData::animation(std::string_view n) const {
    const int i = findAnimation(n);
    return i < 0 ? nullptr : &animations[size_t(i)];
}

// An unknown animation gives nullopt, which keeps it apart from a known one that lasts 0 seconds.
std::optional<float> SkeletonData::animationDuration(std::string_view n) const {
    if (const Animation* a = animation(n)) return a->duration;
    return std::nullopt;
}

// Returns a non-null pointer in every case; on failure the skeleton has a name and an empty atlas
// but no bones. The partly filled data is dropped, so a caller does not get half a skeleton.
std::shared_ptr<const SkeletonData> parseSkeletonData(std::string_view text, std::shared_ptr<const Atlas> atlas,
                                                      Diagnostics& diag, std::string_view sourceName) {
    const std::string source(sourceName);
    auto empty = [&](const std::string& why) {
        diag.line(source + ": bad skeleton: " + why);
        auto e = std::make_shared<SkeletonData>();
        e->name = baseName(source);
        e->atlas = std::make_shared<Atlas>();
        return std::shared_ptr<const SkeletonData>(e);
    };
    if (!atlas) atlas = std::make_shared<Atlas>();
    // Measured on the raw text, so that deeply nested input is turned away before the parser
    // builds a tree from it.
    if (jsonNestingDepth(text) > kMaxDepth) return empty("nested too deeply");
    // The last argument turns exceptions off; a syntax error then shows up as a discarded value,
    // tested in the next line.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) return empty("not JSON");
    if (!root.is_object()) return empty("not a JSON object");

    Reader r;
    std::string version;
    // A missing or malformed header leaves the version empty, and the comparison below then
    // rejects it. The version is settled before any other section is read.
    if (auto h = root.find("skeleton"); h != root.end() && h->is_object())
        version = r.string(*h, "version", "", "skeleton");
    if (version != kSkeletonFormatVersion)
        return empty("version \"" + version + "\" is not the supported \"" + std::string(kSkeletonFormatVersion) +
                     "\"");

    auto d = std::make_shared<SkeletonData>();
    d->name = baseName(source);
    d->version = version;
    d->atlas = atlas;
    std::vector<std::string> setupNames;
    int skipped = 0;
    // The order matters: slots name bones, the skin names slots, and animations name all of these
    // and the events. The first reader that fails ends the chain, and its message becomes the
    // reason given.
    if (!readBones(root, *d, r) || !readSlots(root, *d, r, setupNames) || !readSkin(root, *d, *atlas, r, skipped) ||
        !readEvents(root, *d, r) || !readAnimations(root, *d, r))
        return empty(r.error.empty() ? "unreadable" : r.error);
    // Setup attachments can be resolved only now, after readSkin has filled the attachments. Slots
    // with an empty name keep the default of SlotData.
    for (size_t i = 0; i < d->slots.size(); ++i) {
        if (setupNames[i].empty()) continue;
        d->slots[i].attachment = d->findAttachment(int(i), setupNames[i]);
        if (d->slots[i].attachment < 0)
            return empty("slot \"" + d->slots[i].name + "\": unknown attachment \"" + setupNames[i] + "\"");
    }
    if (skipped > 0)
        diag.line(source + ": " + std::to_string(skipped) + " attachment(s) of kinds other than region not drawn");
    return d;
}

// Loads the atlas first, then the JSON, and returns a non-null skeleton even when either fails.
std::shared_ptr<const SkeletonData> loadSkeletonData(const Assets& assets, Diagnostics& diag,
                                                     const SkeletonFiles& files) {
    // Unlike the helper in parseSkeletonData, this one writes no diagnostic, so each path that
    // returns it must have had the reason reported already.
    auto emptyData = [&] {
        auto e = std::make_shared<SkeletonData>();
        e->name = baseName(files.json);
        e->atlas = std::make_shared<Atlas>();
        return std::shared_ptr<const SkeletonData>(e);
    };
    auto atlas = loadAtlas(assets, diag, files.atlas, files.imageFolder);
    if (atlas->empty()) return emptyData();  // the atlas has said why
    std::optional<std::string> text;
    if (assets.exists(files.json)) text = assets.readText(files.json);
    if (!text) {
        diag.line("skeleton \"" + files.json + "\" cannot be read");
        return emptyData();
    }
    return parseSkeletonData(*text, atlas, diag, files.json);
}

// Shorthand for callers with only the two paths; the image folder is passed on as not given.
std::shared_ptr<const SkeletonData> loadSkeletonData(const Assets& assets, Diagnostics& diag,
                                                     const std::string& jsonPath, const std::string& atlasPath) {
    return loadSkeletonData(assets, diag,
                            SkeletonFiles{.json = jsonPath, .atlas = atlasPath, .imageFolder = std::nullopt});
}

}  // namespace engine
