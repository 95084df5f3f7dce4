#include "skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "art.h"

namespace contentgen {

using ojson = nlohmann::ordered_json;
using nlohmann::json;

namespace {

struct Region {
  std::string name;
  int w = 0, h = 0;
  std::string look;  // "ellipse", "round", "eyes", "closed", "wheel"
  int x = 0, y = 0;  // place on the full page
};

std::string fmt(double v) {
  // Whole numbers stay whole; others keep at most three decimals.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

double num(double v) { return std::stod(fmt(v)); }

ojson curveEase(ojson key) {
  key["curve"] = 0.25;
  key["c2"] = 0;
  key["c3"] = 0.75;
  key["c4"] = 1;
  return key;
}

std::string lookFor(const std::string& bone, const json& b) {
  if (b.contains("look")) return b["look"].get<std::string>();
  if (bone.find("head") != std::string::npos) return "eyes";
  if (bone.find("wheel") != std::string::npos || bone.find("bubble") != std::string::npos ||
      bone.find("emblem") != std::string::npos)
    return "wheel";
  return "round";
}

void drawRegion(Canvas& c, const Region& r, float s, Rgba col, TextRenderer& tr, const std::string& font) {
  float x0 = r.x * s, y0 = r.y * s, w = std::max(1.0f, std::floor(r.w * s)), h = std::max(1.0f, std::floor(r.h * s));
  float m = std::min(w, h);
  Rgba dark = shade(col, 0.6f);
  if (r.look == "wheel") {
    c.ellipse(x0 + w / 2, y0 + h / 2, w / 2, h / 2, dark);
    c.ellipse(x0 + w / 2, y0 + h / 2, w / 2 - m * 0.08f, h / 2 - m * 0.08f, col);
  } else if (r.look == "eyes" || r.look == "closed") {
    c.ellipse(x0 + w / 2, y0 + h / 2, w / 2, h / 2, dark);
    c.ellipse(x0 + w / 2, y0 + h / 2, w / 2 - m * 0.05f, h / 2 - m * 0.05f, shade(col, 1.15f));
    for (int side = -1; side <= 1; side += 2) {
      float ex = x0 + w / 2 + side * w * 0.18f, ey = y0 + h * 0.42f;
      if (r.look == "closed") {
        c.line(ex - w * 0.08f, ey, ex + w * 0.08f, ey, std::max(1.0f, m * 0.04f), {0.1f, 0.1f, 0.1f, 1});
      } else {
        c.ellipse(ex, ey, w * 0.08f, h * 0.1f, {1, 1, 1, 1});
        c.ellipse(ex, ey + h * 0.02f, w * 0.04f, h * 0.05f, {0.1f, 0.1f, 0.1f, 1});
      }
    }
    return;
  } else {
    c.roundRect(x0, y0, x0 + w, y0 + h, m * 0.3f, dark);
    c.roundRect(x0 + m * 0.06f, y0 + m * 0.06f, x0 + w - m * 0.06f, y0 + h - m * 0.06f, m * 0.25f, col);
  }
  if (m * 1.0f >= 24 * s)
    drawLabel(c, tr, font, r.name, x0 + w / 2, y0 + h / 2, std::clamp(static_cast<int>(m / 3), 7, 28),
              w * 0.9f, {0.1f, 0.1f, 0.12f, 1}, {1, 1, 1, 1});
}

std::string atlasText(const std::string& page, const std::vector<Region>& regions, int pw, int ph, float s) {
  std::ostringstream o;
  o << "\n" << page << "\n";
  o << "size: " << static_cast<int>(pw * s) << "," << static_cast<int>(ph * s) << "\n";
  o << "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
  for (const auto& r : regions) {
    int w = std::max(1, static_cast<int>(std::floor(r.w * s))), h = std::max(1, static_cast<int>(std::floor(r.h * s)));
    o << r.name << "\n";
    o << "  rotate: false\n";
    o << "  xy: " << static_cast<int>(r.x * s) << ", " << static_cast<int>(r.y * s) << "\n";
    o << "  size: " << w << ", " << h << "\n";
    o << "  orig: " << w << ", " << h << "\n";
    o << "  offset: 0, 0\n";
    o << "  index: -1\n";
  }
  return o.str();
}

}  // namespace

std::vector<std::string> skeletonNames(const json& desc) {
  std::vector<std::string> out;
  if (desc.contains("skeletons"))
    for (const auto& s : desc["skeletons"]) out.push_back(s.value("name", ""));
  return out;
}

bool buildSkeleton(const json& desc, const std::string& name, TextRenderer& tr, const std::string& labelFont,
                   SkeletonFiles& out, std::string& error) {
  const json* sk = nullptr;
  for (const auto& s : desc["skeletons"])
    if (s.value("name", "") == name) sk = &s;
  if (!sk) {
    error = "no skeleton " + name;
    return false;
  }
  const std::string tname = sk->value("template", "");
  if (!desc["templates"].contains(tname)) {
    error = name + ": unknown template " + tname;
    return false;
  }
  const json& tpl = desc["templates"][tname];
  std::vector<json> bones;
  for (const auto& b : tpl["bones"]) bones.push_back(b);
  if (sk->contains("bones"))
    for (const auto& b : (*sk)["bones"]) bones.push_back(b);
  const Rgba col = hexColour(sk->value("colour", "c08040"));
  const double k = sk->value("size", 1.0);

  ojson doc;
  std::vector<Region> regions;
  ojson jbones = ojson::array();
  ojson jslots = ojson::array();
  ojson atts = ojson::object();
  jbones.push_back({{"name", "root"}});
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  std::map<std::string, std::pair<double, double>> world;  // rough bone positions for the bounds
  world["root"] = {0, 0};
  for (const auto& b : bones) {
    std::string bn = b.at("name");
    std::string parent = b.value("parent", "root");
    double x = b.value("x", 0.0) * k, y = b.value("y", 0.0) * k;
    ojson jb = {{"name", bn}, {"parent", parent}};
    if (b.contains("length")) jb["length"] = num(b["length"].get<double>() * k);
    if (x != 0) jb["x"] = num(x);
    if (y != 0) jb["y"] = num(y);
    if (b.value("rotation", 0.0) != 0) jb["rotation"] = b["rotation"];
    jbones.push_back(jb);
    auto pw = world.count(parent) ? world[parent] : std::make_pair(0.0, 0.0);
    world[bn] = {pw.first + x, pw.second + y};
    if (!b.contains("region")) continue;
    int rw = static_cast<int>(std::lround(b["region"][0].get<double>() * k));
    int rh = static_cast<int>(std::lround(b["region"][1].get<double>() * k));
    double ax = b.contains("at") ? b["at"][0].get<double>() * k : 0, ay = b.contains("at") ? b["at"][1].get<double>() * k : 0;
    std::string look = lookFor(bn, b);
    ojson slot = {{"name", bn}, {"bone", bn}, {"attachment", bn}};
    jslots.push_back(slot);
    ojson slotAtts = ojson::object();
    auto addRegion = [&](const std::string& rn, const std::string& lk) {
      regions.push_back({rn, rw, rh, lk, 0, 0});
      ojson a = {{"width", rw}, {"height", rh}};
      if (ax != 0) a["x"] = num(ax);
      if (ay != 0) a["y"] = num(ay);
      if (rn != bn) a = ojson{{"name", rn}, {"width", rw}, {"height", rh}};
      if (rn != bn) {
        if (ax != 0) a["x"] = num(ax);
        if (ay != 0) a["y"] = num(ay);
      }
      slotAtts[rn] = a;
    };
    addRegion(bn, look);
    if (b.contains("alternates"))
      for (const auto& alt : b["alternates"]) addRegion(alt.get<std::string>(), alt.get<std::string>().find("blink") != std::string::npos ? "closed" : look);
    atts[bn] = slotAtts;
    auto wp = world[bn];
    minX = std::min(minX, wp.first + ax - rw / 2.0);
    maxX = std::max(maxX, wp.first + ax + rw / 2.0);
    minY = std::min(minY, wp.second + ay - rh / 2.0);
    maxY = std::max(maxY, wp.second + ay + rh / 2.0);
  }
  doc["skeleton"] = {{"hash", fmt(nameHash(name))},
                     {"version", "orb-1.0"},
                     {"x", num(minX)},
                     {"y", num(minY)},
                     {"width", num(maxX - minX)},
                     {"height", num(maxY - minY)},
                     {"images", "./"}};
  doc["bones"] = jbones;
  doc["slots"] = jslots;
  doc["skins"] = ojson::array({ojson{{"name", "default"}, {"attachments", atts}}});
  ojson events = ojson::object();
  if (sk->contains("events"))
    for (auto& [en, ev] : (*sk)["events"].items()) {
      ojson e = ojson::object();
      if (ev.contains("int")) e["int"] = ev["int"];
      if (ev.contains("float")) e["float"] = ev["float"];
      if (ev.contains("string")) e["string"] = ev["string"];
      events[en] = e;
    }
  doc["events"] = events;

  ojson anims = ojson::object();
  for (auto& [an, a] : (*sk)["animations"].items()) {
    double d = a.value("duration", 1.0);
    ojson ja = ojson::object();
    ojson jb = ojson::object();
    auto boneTl = [&](const std::string& bone) -> ojson& {
      if (!jb.contains(bone)) jb[bone] = ojson::object();
      return jb[bone];
    };
    int cycles = a.value("cycles", 1);
    double step = d / cycles;
    if (a.contains("rotate"))
      for (auto& [bn, amp] : a["rotate"].items()) {
        ojson keys = ojson::array();
        for (int c = 0; c < cycles; ++c) {
          keys.push_back(curveEase({{"time", num(c * step)}}));
          keys.push_back(curveEase({{"time", num(c * step + step / 2)}, {"angle", num(amp.get<double>())}}));
        }
        keys.push_back({{"time", num(d)}});
        boneTl(bn)["rotate"] = keys;
      }
    if (a.contains("translate"))
      for (auto& [bn, v] : a["translate"].items()) {
        ojson keys = ojson::array();
        for (int c = 0; c < cycles; ++c) {
          keys.push_back(curveEase({{"time", num(c * step)}}));
          keys.push_back(curveEase({{"time", num(c * step + step / 2)}, {"x", num(v[0].get<double>() * k)}, {"y", num(v[1].get<double>() * k)}}));
        }
        keys.push_back({{"time", num(d)}});
        boneTl(bn)["translate"] = keys;
      }
    if (a.contains("moveTo"))
      for (auto& [bn, v] : a["moveTo"].items())
        boneTl(bn)["translate"] = ojson::array({curveEase({{"time", 0}}),
                                                {{"time", num(d)}, {"x", num(v[0].get<double>() * k)}, {"y", num(v[1].get<double>() * k)}}});
    if (a.contains("turnTo"))
      for (auto& [bn, v] : a["turnTo"].items())
        boneTl(bn)["rotate"] = ojson::array({curveEase({{"time", 0}}), {{"time", num(d)}, {"angle", num(v.get<double>())}}});
    if (a.contains("scale"))
      for (auto& [bn, v] : a["scale"].items()) {
        ojson keys = ojson::array();
        for (int c = 0; c < cycles; ++c) {
          keys.push_back(curveEase({{"time", num(c * step)}}));
          keys.push_back(curveEase({{"time", num(c * step + step / 2)}, {"x", v[0]}, {"y", v[1]}}));
        }
        keys.push_back({{"time", num(d)}});
        boneTl(bn)["scale"] = keys;
      }
    if (a.contains("scaleTo"))
      for (auto& [bn, v] : a["scaleTo"].items())
        boneTl(bn)["scale"] = ojson::array({{{"time", 0}, {"x", v[0]}, {"y", v[1]}}, {{"time", num(d)}, {"x", v[2]}, {"y", v[3]}}});
    if (a.contains("steppedRotate"))
      for (auto& [bn, v] : a["steppedRotate"].items()) {
        ojson keys = ojson::array();
        for (const auto& kv : v) keys.push_back({{"time", kv[0]}, {"angle", kv[1]}, {"curve", "stepped"}});
        boneTl(bn)["rotate"] = keys;
      }
    if (!jb.empty()) ja["bones"] = jb;
    ojson js = ojson::object();
    if (a.contains("attachment"))
      for (auto& [sn, v] : a["attachment"].items()) {
        ojson keys = ojson::array();
        for (const auto& kv : v) keys.push_back({{"time", kv[0]}, {"name", kv[1]}});
        js[sn]["attachment"] = keys;
      }
    if (a.contains("color"))
      for (auto& [sn, v] : a["color"].items())
        js[sn]["color"] = ojson::array({{{"time", 0}, {"color", v[0]}}, {{"time", num(d)}, {"color", v[1]}}});
    if (!js.empty()) ja["slots"] = js;
    if (a.contains("events")) {
      ojson ev = ojson::array();
      for (const auto& e : a["events"]) {
        std::string en = e[1];
        if (!events.contains(en)) {
          error = name + ": animation " + an + " keys the undeclared event " + en;
          return false;
        }
        ojson je = {{"time", e[0]}, {"name", en}};
        ev.push_back(je);
      }
      ja["events"] = ev;
    }
    if (a.contains("drawOrder")) {
      ojson dl = ojson::array();
      for (const auto& e : a["drawOrder"]) {
        ojson offs = ojson::array();
        for (const auto& o : e[1]) offs.push_back({{"slot", o[0]}, {"offset", o[1]}});
        dl.push_back({{"time", e[0]}, {"offsets", offs}});
      }
      ja["drawOrder"] = dl;
    }
    // Every animation lasts its duration, even when no timeline reaches the end.
    if (!ja.contains("bones")) ja["bones"] = ojson::object();
    if (!ja["bones"].contains("root")) ja["bones"]["root"]["rotate"] = ojson::array({{{"time", 0}}, {{"time", num(d)}}});
    anims[an] = ja;
  }
  doc["animations"] = anims;

  // Pack the regions on one page, shelf by shelf.
  std::vector<std::size_t> order(regions.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return regions[a].h > regions[b].h; });
  int pageW = 512;
  for (const auto& r : regions) pageW = std::max(pageW, r.w + 4);
  int x = 2, y = 2, shelf = 0;
  for (auto i : order) {
    auto& r = regions[i];
    if (x + r.w + 2 > pageW) {
      x = 2;
      y += shelf + 2;
      shelf = 0;
    }
    r.x = x;
    r.y = y;
    x += r.w + 2;
    shelf = std::max(shelf, r.h);
  }
  int pageH = y + shelf + 2;
  pageW += pageW % 2;
  pageH += pageH % 2;
  out.name = name;
  out.json = doc.dump(1) + "\n";
  out.atlasFull = atlasText(name + ".png", regions, pageW, pageH, 1.0f);
  out.atlasHalf = atlasText(name + "@2.png", regions, pageW, pageH, 0.5f);
  out.pageFull = Canvas(pageW, pageH);
  out.pageHalf = Canvas(pageW / 2, pageH / 2);
  for (const auto& r : regions) {
    drawRegion(out.pageFull, r, 1.0f, col, tr, labelFont);
    drawRegion(out.pageHalf, r, 0.5f, col, tr, labelFont);
  }
  return true;
}

}  // namespace contentgen
