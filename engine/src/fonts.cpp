/*
 * Estimates text size from its length alone, without opening a font: ten characters at size 20
 * without outline measure 120 by 24.
 */
#include "engine/include/engine/fonts.h"

#include "engine/include/engine/resources.h"

namespace engine {

TextMetrics FixedFontMetrics::measure(const std::string&, float size, std::string_view text, float outline) {
    TextMetrics m;
    m.width = 0.6f * size * float(utf8Length(text)) + 2 * outline;
    m.height = 1.2f * size + 2 * outline;
    m.ascent = 0.9f * size;
    m.descent = 0.3f * size;
    m.ok = true;
    return m;
}

}  // namespace engine
