#include "scenery.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "cairo_draw.h"
#include "scenery_parts.h"

namespace contentgen {

namespace {

bool starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool ends(const std::string& s, const std::string& e) {
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// "images/pg7/binocs" -> folder "pg7", name "binocs".
void splitPath(const std::string& path, std::string& folder, std::string& name) {
  std::string p = starts(path, "images/") ? path.substr(7) : path;
  auto s = p.find('/');
  folder = s == std::string::npos ? "" : p.substr(0, s);
  name = s == std::string::npos ? p : p.substr(s + 1);
}

// The side a half-layer stands on: -1 left ("_l", "_l1", "_l_"), +1 right, 0 neither.
int sideOf(const std::string& name) {
  static const char* lefts[] = {"_l", "_l1", "_l2", "_left", "L"};
  static const char* rights[] = {"_r", "_r1", "_r2", "_right", "R"};
  for (const char* l : lefts)
    if (ends(name, l)) return -1;
  for (const char* r : rights)
    if (ends(name, r)) return 1;
  return 0;
}

}  // namespace

bool drawScenery(cairo_t* cr, const ArtEntry& e, TextRenderer& tr, const std::string& font) {
  std::string folder, name;
  splitPath(e.path, folder, name);
  const double w = e.width, h = e.height;
  Scene sc{cr, w, h, folder, name, moodOf(folder), Dice(nameHash(e.path)), sideOf(name), tr, font};
  // Pictures with a drawing of their own first, then the layers by kind.
  if (drawInterface(sc)) return true;
  if (drawProp(sc)) return true;
  const std::string& k = e.shape;
  if (k == "sky" || k == "launch" || k == "veil" || k == "dots" || k == "panel") return drawSkyLayer(sc);
  if (k == "ground") return drawGroundLayer(sc);
  if (k == "foliage") return drawFoliageLayer(sc);
  if (k == "cloud") return drawCloudLayer(sc);
  if (k == "shadow") return drawShadowLayer(sc);
  if (k == "glow") return drawGlowLayer(sc);
  return false;
}

}  // namespace contentgen
