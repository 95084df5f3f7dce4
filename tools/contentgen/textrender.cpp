/*
 * Turns a line of text into an RGBA bitmap with SDL_ttf and places outlined labels on a canvas.
 * Drawing goes from drawLabel through renderOutlined to render, which fetches the font from a
 * cache keyed by path and size. One mutex, taken in render, covers both the cache and the SDL_ttf
 * calls. Failures travel upward as a bitmap of width 0, which the callers test before drawing.
 */
#include "tools/contentgen/textrender.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace contentgen {

void TextRenderer::FontCloser::operator()(_TTF_Font* f) const { TTF_CloseFont(f); }

TextRenderer::TextRenderer() { ok_ = TTF_Init() == 0; }

// Fonts must be closed before TTF_Quit, so the cache is emptied by hand; left to member
// destruction, it would close them after the library had shut down.
TextRenderer::~TextRenderer() {
    fonts_.clear();
    if (ok_) TTF_Quit();
}

// Call with mutex_ held, as render does. A failed open is cached as null too, so the same path and
// size are not tried again.
_TTF_Font* TextRenderer::font(const std::string& path, int size) {
    auto key = std::make_pair(path, size);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    auto& slot = fonts_[key];
    slot.reset(f);
    return f;
}

TextBitmap TextRenderer::render(const std::string& fontPath, int size, const std::string& text, Rgba colour) {
    std::lock_guard lock(mutex_);
    TextBitmap out;
    if (!ok_ || text.empty()) return out;
    TTF_Font* f = font(fontPath, std::max(1, size));
    if (!f) return out;
    // The text is drawn in white because only its alpha is read below; the RGB comes from
    // `colour`.
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), white);
    if (!s) return out;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!conv) return out;
    out.width = conv->w;
    out.height = conv->h;
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y) {
        // Rows are stepped by pitch, since SDL may pad them beyond width * 4 bytes.
        const uint8_t* row = static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch;
        for (int x = 0; x < conv->w; ++x) {
            uint8_t* d = &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4];
            d[0] = static_cast<uint8_t>(colour.r * 255 + 0.5f);
            d[1] = static_cast<uint8_t>(colour.g * 255 + 0.5f);
            d[2] = static_cast<uint8_t>(colour.b * 255 + 0.5f);
            d[3] = static_cast<uint8_t>(row[x * 4 + 3] * colour.a + 0.5f);
        }
    }
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return out;
}

// Takes no lock itself: render locks the non-recursive mutex on each call, so holding it here
// would deadlock.
TextBitmap TextRenderer::renderOutlined(const std::string& fontPath, int size, const std::string& text, Rgba fill,
                                        Rgba outline, int width) {
    TextBitmap inner = render(fontPath, size, text, fill);
    if (inner.width == 0 || width <= 0) return inner;
    TextBitmap shadow = render(fontPath, size, text, outline);
    Canvas c(inner.width + 2 * width, inner.height + 2 * width);
    // Stamps the outline-coloured copy at offsets within a rough disc. The + 1 fills out small
    // widths: width 1 covers the full 3x3 square, width 2 leaves out just the four corners of 5x5.
    for (int dy = -width; dy <= width; ++dy)
        for (int dx = -width; dx <= width; ++dx)
            if (dx * dx + dy * dy <= width * width + 1)
                c.drawImage(shadow.rgba, shadow.width, shadow.height, width + dx, width + dy);
    c.drawImage(inner.rgba, inner.width, inner.height, width, width);
    return {c.width, c.height, std::move(c.px)};
}

void drawLabel(Canvas& c, TextRenderer& tr, const std::string& font, const std::string& text, float cx, float cy,
               int size, float maxWidth, Rgba fill, Rgba outline) {
    int outlineW = std::max(1, size / 14);
    TextBitmap b = tr.renderOutlined(font, size, text, fill, outline, outlineW);
    // One retry in proportion, with 6 as the smallest size: size 40, 160 pixels wide, maxWidth 100
    // gives 25. At that floor the label may stay wider than maxWidth.
    if (b.width > maxWidth && size > 6) {
        int smaller = std::max(6, static_cast<int>(size * maxWidth / b.width));
        if (smaller < size) b = tr.renderOutlined(font, smaller, text, fill, outline, std::max(1, smaller / 14));
    }
    if (b.width == 0) return;
    c.drawImage(b.rgba, b.width, b.height, static_cast<int>(cx - b.width / 2.0f),
                static_cast<int>(cy - b.height / 2.0f));
}

}  // namespace contentgen
