#include "cast.h"

namespace contentgen {

bool drawCast(cairo_t* cr, const std::string& path, double w, double h) {
  (void)cr;
  (void)path;
  (void)w;
  (void)h;
  return false;
}

}  // namespace contentgen
