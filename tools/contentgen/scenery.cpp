#include "scenery.h"

#include "cairo_draw.h"

namespace contentgen {

bool drawScenery(cairo_t* cr, const ArtEntry& e, TextRenderer& tr, const std::string& font) {
  (void)cr;
  (void)e;
  (void)tr;
  (void)font;
  return false;
}

}  // namespace contentgen
