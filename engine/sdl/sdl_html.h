#pragma once
// Local HTML pages laid out and painted into a surface: the layout engine calls back here
// for fonts (SDL2_ttf), text, images (SDL2_image, PNG files below the asset root), fills,
// borders and list markers.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/display.h"
#include "engine/sdl/sdl_fonts.h"

namespace engine::sdl {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const {
        if (s) SDL_FreeSurface(s);
    }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct HtmlPicture {
    SurfacePtr pixels;           // ARGB, straight colour, transparent where nothing is drawn
    std::vector<WebLink> links;  // in the picture's units (one a CSS pixel)
};

// Lays out and paints the page of `view` (its `file`, with images and style sheets below
// its `root`, relative to its `source`) at w x h units. Nothing, with a diagnostic line,
// when the page cannot be read.
std::optional<HtmlPicture> renderHtml(const WebView& view, int w, int h, TtfFonts& fonts, Diagnostics& diag);

}  // namespace engine::sdl
