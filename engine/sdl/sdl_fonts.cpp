/*
 * Turns font names into font files and those files into open SDL_ttf handles, then uses the
 * handles to measure text and render it to surfaces. Both measure and render go through resolve
 * and then open, and each of those two keeps a cache, so a repeated request costs a lookup. A name
 * that leads to no file gives an empty path, which open refuses, so the failure reaches the caller
 * as an unset result or a null surface. Listing the installed families is separate: it asks
 * fontconfig and touches neither cache.
 */
#include "engine/sdl/sdl_fonts.h"

#include <fontconfig/fontconfig.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace engine::sdl {

namespace {

enum class Role { Regular, Bold, Italic };

// The error_code overload makes an unreadable path count as no file instead of throwing.
bool isFile(const std::string& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

std::string lastPart(const std::string& p) {
    auto slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string stem(const std::string& name) {
    auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The bundled free fonts for the system names: first the copies in the asset tree, then
// the packages installed on the machine.
std::vector<std::string> roleCandidates(Role r, const std::string& fontDir) {
    static constexpr const char* kSys = "/usr/share/fonts/truetype/";
    std::vector<std::string> names, system;
    switch (r) {
        case Role::Regular:
            names = {"system-regular.ttf", "systemFont.ttf", "DejaVuSans.ttf"};
            system = {"dejavu/DejaVuSans.ttf", "andika/Andika-Regular.ttf"};
            break;
        case Role::Bold:
            names = {"system-bold.ttf", "systemFontBold.ttf", "DejaVuSans-Bold.ttf"};
            system = {"dejavu/DejaVuSans-Bold.ttf", "andika/Andika-Bold.ttf"};
            break;
        case Role::Italic:
            names = {"system-italic.ttf", "systemFontItalic.ttf", "DejaVuSans-Oblique.ttf"};
            // Italic ends with an upright face, so slanted text still shows when no oblique font
            // is installed.
            system = {"dejavu/DejaVuSans-Oblique.ttf", "andika/Andika-Italic.ttf", "dejavu/DejaVuSans.ttf"};
            break;
    }
    std::vector<std::string> out;
    if (!fontDir.empty()) {
        for (auto& n : names) out.push_back(fontDir + "/" + n);
    }
    for (auto& s : system) out.push_back(kSys + s);
    return out;
}

std::string firstExisting(const std::vector<std::string>& c) {
    for (auto& p : c) {
        if (isFile(p)) return p;
    }
    return {};
}

}  // namespace

TtfFonts::TtfFonts(Assets assets, Diagnostics* diag) : assets_(std::move(assets)), diag_(diag) {
    ok_ = TTF_Init() == 0;
    if (!ok_) report(std::string("fonts: SDL2_ttf failed to start: ") + TTF_GetError());
}

TtfFonts::~TtfFonts() {
    // The handles must be closed before TTF_Quit shuts the library down. A null entry records a
    // failed open.
    for (auto& [k, f] : open_) {
        if (f) TTF_CloseFont(f);
    }
    if (ok_) TTF_Quit();
}

void TtfFonts::report(const std::string& msg) {
    if (diag_) diag_->line(msg);
}

// Results are cached under the name as requested, an empty one included, so a missing font is
// searched for and reported once per name.
const std::string& TtfFonts::resolve(const std::string& font) {
    auto it = resolved_.find(font);
    if (it != resolved_.end()) return it->second;

    std::string fontDir = assets_.root().empty() ? std::string() : assets_.root() + "/fonts";
    std::string name = stem(lastPart(font));
    std::string out;
    auto roleOf = [](const std::string& n, bool& isSystem) {
        isSystem = true;
        if (n.empty() || n == "systemFont" || n == "native.systemFont") return Role::Regular;
        if (n == "systemFontBold" || n == "native.systemFontBold") return Role::Bold;
        if (n == "systemFontItalic" || n == "native.systemFontItalic") return Role::Italic;
        isSystem = false;
        std::string lower = n;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Bold is tested before italic, so a missing "Title-BoldItalic" is replaced by a bold
        // upright face.
        if (lower.find("bold") != std::string::npos) return Role::Bold;
        if (lower.find("italic") != std::string::npos || lower.find("oblique") != std::string::npos)
            return Role::Italic;
        return Role::Regular;
    };
    bool isSystem = false;
    Role role = roleOf(name, isSystem);
    // A system name that is also the path of a real file skips the role list and is loaded as that
    // file.
    if (isSystem && !isFile(font)) {
        out = firstExisting(roleCandidates(role, fontDir));
        if (out.empty()) report("fonts: no bundled font for '" + font + "'");
    } else {
        std::string path = font;
        // The engine hands over paths it has already resolved under the asset root; with a
        // relative root they are relative too and must not be resolved a second time.
        if (!path.empty() && path[0] != '/' && !assets_.root().empty() && !assets_.resolvedHere(path)) {
            if (auto r = assets_.resolve(path)) path = *r;
        }
        // The bare path comes first, so an exact name wins: "fonts/Title" is tried as it stands,
        // then as "fonts/Title.ttf".
        for (const char* ext : {"", ".ttf", ".otf", ".TTF", ".OTF"}) {
            if (isFile(path + ext)) {
                out = path + ext;
                break;
            }
        }
        if (out.empty()) {
            out = firstExisting(roleCandidates(role, fontDir));
            report("fonts: font file '" + font + "' is missing; using '" +
                   (out.empty() ? std::string("nothing") : out) + "'");
        }
    }
    return resolved_.emplace(font, out).first->second;
}

// The handle stays owned by the cache, and a later call that finds the cache full closes it, so
// use it at once and don't store it. Sizes are clamped before the key is built, so 0 and 1 px
// share one entry.
_TTF_Font* TtfFonts::open(const std::string& file, int px, int outlinePx) {
    if (!ok_ || file.empty()) return nullptr;
    px = std::clamp(px, 1, 2048);
    outlinePx = std::clamp(outlinePx, 0, 256);
    auto key = std::make_tuple(file, px, outlinePx);
    auto it = open_.find(key);
    if (it != open_.end()) return it->second;
    if (open_.size() >= 96) {
        // Many sizes in use (a zooming text): start the cache afresh.
        for (auto& [k, f] : open_) {
            if (f) TTF_CloseFont(f);
        }
        open_.clear();
    }
    TTF_Font* f = TTF_OpenFont(file.c_str(), px);
    if (!f) {
        // Reported once per file, though every further size of it fails too.
        if (!failed_[file]) report("fonts: cannot open '" + file + "': " + TTF_GetError());
        failed_[file] = true;
    } else if (outlinePx > 0) {
        // The outline is a setting of the handle itself, which is why its width is part of the
        // key: plain and outlined text never share one.
        TTF_SetFontOutline(f, outlinePx);
    }
    open_[key] = f;
    return f;
}

TextMetrics TtfFonts::measure(const std::string& font, float size, std::string_view text, float outline) {
    TextMetrics m;
    const std::string& file = resolve(font);
    // Written this way round so that NaN is turned away along with zero and negative sizes.
    if (!(size > 0)) return m;
    int px = std::max(1, static_cast<int>(std::lround(size)));
    TTF_Font* f = open(file, px);
    if (!f) return m;
    std::string s = utf8Sanitize(text);
    int w = 0, h = 0;
    if (!s.empty() && TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return m;
    if (s.empty()) h = TTF_FontHeight(f);
    float k = size / static_cast<float>(px);
    float o = std::max(0.0f, outline);
    // The outline adds its width on both sides. Empty text has no width but keeps the height of a
    // line.
    m.width = w * k + (s.empty() ? 0 : 2 * o);
    m.height = h * k + 2 * o;
    m.ascent = TTF_FontAscent(f) * k;
    // SDL_ttf gives the descent as a negative number; here it becomes a positive distance below
    // the baseline.
    m.descent = -TTF_FontDescent(f) * k;
    m.ok = true;
    return m;
}

// The caller owns the returned surface and must free it. Glyphs are drawn white, so multiplying by
// a colour yields exactly that colour.
SDL_Surface* TtfFonts::render(const std::string& font, int px, std::string_view text, int outlinePx) {
    if (text.empty()) return nullptr;
    TTF_Font* f = open(resolve(font), px, outlinePx);
    if (!f) return nullptr;
    std::string s = utf8Sanitize(text);
    SDL_Surface* raw = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) return nullptr;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return out;
}

std::vector<std::string> TtfFonts::installedFonts() {
    std::vector<std::string> out;
    FcConfig* cfg = FcInitLoadConfigAndFonts();
    if (!cfg) {
        report("fonts: fontconfig gave no configuration");
        return out;
    }
    FcPattern* all = FcPatternCreate();
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = all && fields ? FcFontList(cfg, all, fields) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        // A font can carry several family names, so the index runs until fontconfig finds no more.
        // The strings belong to the pattern and are copied before the set is destroyed.
        for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
            if (family) out.emplace_back(reinterpret_cast<const char*>(family));
    }
    if (set) FcFontSetDestroy(set);
    if (fields) FcObjectSetDestroy(fields);
    if (all) FcPatternDestroy(all);
    FcConfigDestroy(cfg);
    // Sorting comes first because unique drops only neighbouring duplicates, and the styles of one
    // family each bring its name.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace engine::sdl
