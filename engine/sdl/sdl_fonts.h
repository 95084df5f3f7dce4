#pragma once
// Fonts through SDL2_ttf: which file a font name stands for, a cache of open fonts per
// file, pixel size and outline, measuring, and rendering one line into a surface.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/fonts.h"
#include "engine/include/engine/resources.h"

struct _TTF_Font;
struct SDL_Surface;

namespace engine::sdl {

class TtfFonts : public FontMetrics {
public:
    explicit TtfFonts(Assets assets, Diagnostics* diag = nullptr);
    ~TtfFonts() override;
    TtfFonts(const TtfFonts&) = delete;
    TtfFonts& operator=(const TtfFonts&) = delete;

    // size and outline in content units; one content unit measures as one pixel.
    TextMetrics measure(const std::string& font, float size, std::string_view text, float outline = 0) override;
    // Asks fontconfig for the installed font families.
    std::vector<std::string> installedFonts() override;

    // The font file that a name given to a text object stands for: the file itself when it
    // exists, else the file with ".ttf" or ".otf"; "systemFont", "systemFontBold" and
    // "systemFontItalic" (also as the last part of a path) and "" map to the bundled fonts.
    // A missing file falls back to a bundled font, with one diagnostic line per name.
    // Empty when no font at all can be found.
    const std::string& resolve(const std::string& font);

    // The open font of that file at a pixel size (and outline in pixels); null on failure.
    _TTF_Font* open(const std::string& file, int px, int outlinePx = 0);

    // One line in white (alpha coverage) at a pixel size; with outlinePx > 0 the outline
    // only, larger by 2 x outlinePx each way. Null for an empty text or a font that fails.
    // The caller frees the surface.
    SDL_Surface* render(const std::string& font, int px, std::string_view text, int outlinePx = 0);

    bool ok() const { return ok_; }  // SDL2_ttf started

private:
    void report(const std::string& msg);
    Assets assets_;
    Diagnostics* diag_ = nullptr;
    bool ok_ = false;
    std::map<std::string, std::string> resolved_;
    std::map<std::tuple<std::string, int, int>, _TTF_Font*> open_;
    std::map<std::string, bool> failed_;
};

}  // namespace engine::sdl
