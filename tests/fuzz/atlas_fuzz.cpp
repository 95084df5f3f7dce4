// Atlas text: parsing, texture coordinates of every region, and the fixture skeleton
// read against whatever parsed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/skeleton.h"

namespace {

// Fixed, so that the atlas is the only thing that varies. It asks for regions named body and arm,
// which the parsed atlas may or may not have.
constexpr std::string_view kSkeleton = R"({
 "skeleton": {"version": "orb-1.0"},
 "bones": [{"name": "root"}, {"name": "body", "parent": "root", "y": 50}],
 "slots": [{"name": "body", "bone": "body", "attachment": "body"}, {"name": "arm", "bone": "body", "attachment": "arm"}],
 "skins": [{"name": "default", "attachments": {"body": {"body": {"width": 32, "height": 100}}, "arm": {"arm": {}}}}],
 "animations": {"a": {"bones": {"body": {"rotate": [{"time": 0}, {"time": 1, "angle": 90}]}}}}
})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    engine::Diagnostics diag;
    diag.setSilenced(true);
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    auto atlas = engine::parseAtlas(text, diag, "rigData");
    float sum = 0;
    for (const auto& r : atlas->regions) {
        // at() throws on a page index out of range, and a negative one becomes huge in the cast,
        // so a region with a wrong page ends the run visibly.
        const auto& page = atlas->pages.at(size_t(r.page));
        // Samples two opposite corners, (0, 1) and (1, 0).
        for (float f : {0.0f, 1.0f}) sum += r.uv(f, 1 - f, page).x;
    }
    auto data = engine::parseSkeletonData(kSkeleton, atlas, diag, "fuzz.json");
    auto view = engine::SkeletonView::create(data);
    view->state().setAnimation(0, "a", true);
    // Half of the one-second animation, so the body bone is between its two rotation keys.
    view->update(0.5f);
    return sum > 1e30f ? 1 : 0;
}
