// The book's cast: every character and creature drawn from one design each
// (the designs are described in content/art/cast.md; their data is the table in cast.cpp).
#pragma once

#include <cairo.h>

#include <string>

namespace contentgen {

// Draws the picture `path` (from the asset root, no suffix or extension, e.g.
// "images/pg1/rudo_head4") into (0, 0, w, h) of `cr` when it shows one of the cast.
// Returns false, drawing nothing, when the picture is not of the cast.
bool drawCast(cairo_t* cr, const std::string& path, double w, double h);

// Draws the atlas region `region` of the skeleton `skeleton` into (0, 0, w, h) of `cr`,
// whose user space is the region's size in content units. Returns false, drawing
// nothing, for a region of a skeleton that shows none of the cast.
bool drawCastRegion(cairo_t* cr, const std::string& skeleton, const std::string& region, double w, double h);

}  // namespace contentgen
