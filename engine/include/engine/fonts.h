#pragma once
// Text measuring. The SDL backend fills it from SDL2_ttf; tests may use a fixed-width one.
#include <string>
#include <string_view>
#include <vector>

#include "engine/include/engine/types.h"

namespace engine {

struct TextMetrics {
    float width = 0, height = 0;  // content units at the given size
    float ascent = 0, descent = 0;
    bool ok = false;  // false when the font could not be opened
};

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // font: resolved file path; size in content units; outline thickness (0 none).
    virtual TextMetrics measure(const std::string& font, float size, std::string_view text, float outline = 0) = 0;
    // The family names of the fonts installed on the system, sorted, each once; empty
    // where the backend cannot ask.
    virtual std::vector<std::string> installedFonts() { return {}; }
};

// Every glyph 0.6 x size wide, height 1.2 x size: for tests that need no font file.
class FixedFontMetrics : public FontMetrics {
public:
    TextMetrics measure(const std::string& font, float size, std::string_view text, float outline = 0) override;
};

}  // namespace engine
