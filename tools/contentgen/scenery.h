// Everything drawn that is not of the cast: each page's scene layers, props, the
// interface pictures, thumbnails, the language bubbles and the maker's mark.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "tools/contentgen/art.h"
#include "tools/contentgen/textrender.h"

namespace contentgen {

// Draws the entry into `cr` (user space: its natural size). Returns false when it
// has no drawing of its own.
bool drawScenery(cairo_t* cr, const ArtEntry& e, TextRenderer& tr, const std::string& font);

// The pictures each page shows, with their places on the screen, for the page-map
// thumbnails (content/art/thumbs.tsv); `art` is the whole manifest.
void setThumbLayout(const std::string& tsv, const std::vector<ArtEntry>& art);

// Draws the pictures page `page` shows, in their places on a 2048 x 1536 screen, into cr.
// Returns false when the layout has no pictures for the page.
bool drawPageScene(cairo_t* cr, const std::string& page, TextRenderer& tr, const std::string& font);

}  // namespace contentgen
