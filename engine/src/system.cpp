/*
 * Reads a device description such as "1920x1080@iPhone:326" into a profile: size, then an optional
 * model after '@' and an optional dpi after ':'. The text is first cut at its markers, then each
 * number is parsed strictly, and the caller's profile is written only once everything has passed.
 */
#include "engine/include/engine/system.h"

#include <charconv>
#include <string_view>

namespace engine {

namespace {
// The whole text must be a number: "12px" fails because parsing stops before the end. out may have
// been written even then, so use it only on success.
bool parseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool parseFloat(std::string_view s, float& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool isApple(std::string_view model) {
    for (std::string_view p : {"iPad", "iPhone", "iPod"})
        if (model.substr(0, p.size()) == p) return true;
    return false;
}
}  // namespace

bool parseDeviceSpec(const std::string& spec, DeviceProfile& out) {
    std::string_view s = spec;
    std::string_view dims = s, model, dpi;
    const auto at = s.find('@');
    // With a model present the colon is searched from the '@' on. In "800x600:160@Pixel" the colon
    // stays in the size part, where "600:160" fails as a height.
    const auto colon = s.find(':', at == std::string_view::npos ? 0 : at);
    if (at != std::string_view::npos) {
        dims = s.substr(0, at);
        model = s.substr(at + 1, colon == std::string_view::npos ? std::string_view::npos : colon - at - 1);
        if (model.empty()) return false;
    } else if (colon != std::string_view::npos) {
        dims = s.substr(0, colon);
    }
    if (colon != std::string_view::npos) dpi = s.substr(colon + 1);
    const auto x = dims.find('x');
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    if (!parseInt(dims.substr(0, x), w) || !parseInt(dims.substr(x + 1), h) || w <= 0 || h <= 0) return false;
    float d = 0;
    // Without a colon the dpi stays 0; a colon with nothing after it is an error.
    if (colon != std::string_view::npos && (!parseFloat(dpi, d) || d <= 0)) return false;
    // Starts from the caller's profile, so fields not set below keep their values.
    DeviceProfile p = out;
    p.pixelWidth = w > h ? w : h;  // landscape: the long side first
    p.pixelHeight = w > h ? h : w;
    p.dpi = d;
    if (model.empty()) {
        p.platform = "Linux";
        p.model = "Desktop";
    } else {
        p.model = std::string(model);
        p.platform = isApple(model) ? "iPhone OS" : "Android";
    }
    out = p;
    return true;
}

}  // namespace engine
