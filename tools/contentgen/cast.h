// The book's cast: every character, creature and recurring thing drawn from one
// design each (described in content/art/cast.md).
#pragma once

#include <cairo.h>

#include <string>

namespace contentgen {

// Draws the picture at manifest path `path` (for example "images/pg1/rudo_head4")
// into `cr`, whose user space is the picture's natural size `w` x `h`.
// Returns false, drawing nothing, when the picture is not one of the cast.
bool drawCast(cairo_t* cr, const std::string& path, double w, double h);

}  // namespace contentgen
