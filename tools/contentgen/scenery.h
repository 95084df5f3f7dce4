// Everything drawn that is not of the cast: each page's scene layers, props, the
// interface pictures, thumbnails, the language bubbles and the maker's mark.
#pragma once

#include <cairo.h>

#include "art.h"
#include "textrender.h"

namespace contentgen {

// Draws the entry into `cr` (user space: its natural size). Returns false when it
// has no drawing of its own.
bool drawScenery(cairo_t* cr, const ArtEntry& e, TextRenderer& tr, const std::string& font);

}  // namespace contentgen
