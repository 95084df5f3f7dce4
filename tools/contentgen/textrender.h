// Renders words into RGBA buffers with the book's font files.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tools/contentgen/canvas.h"

struct _TTF_Font;

namespace contentgen {

struct TextBitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool ok() const { return ok_; }
    // One line of text; an empty bitmap when the font cannot be opened.
    TextBitmap render(const std::string& fontPath, int size, const std::string& text, Rgba colour);
    // Text with a dark outline of `outline` pixels around it.
    TextBitmap renderOutlined(const std::string& fontPath, int size, const std::string& text, Rgba fill, Rgba outline,
                              int width);

private:
    struct FontCloser {
        void operator()(_TTF_Font* f) const;
    };
    _TTF_Font* font(const std::string& path, int size);
    std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::unique_ptr<_TTF_Font, FontCloser>> fonts_;
    bool ok_ = false;
};

// Draws `text` centred at (cx, cy), shrunk to fit `maxWidth`.
void drawLabel(Canvas& c, TextRenderer& tr, const std::string& font, const std::string& text, float cx, float cy,
               int size, float maxWidth, Rgba fill, Rgba outline);

}  // namespace contentgen
