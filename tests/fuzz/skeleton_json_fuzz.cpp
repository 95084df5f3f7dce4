// Skeleton JSON against the fixture atlas: parsing, and on data that parses, playing
// every animation on two tracks with queues, fades and large steps, and drawing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/skeleton.h"

namespace {

// Holds two pages, with arm_up turned by 90 degrees on the second, so attachments can draw on both
// pages and on a rotated region.
constexpr std::string_view kAtlas =
    "\nfixture.png\nsize: 64,32\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "body\n  rotate: false\n  xy: 0, 0\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n"
    "arm\n  rotate: false\n  xy: 32, 0\n  size: 16, 32\n  orig: 16, 32\n  offset: 0, 0\n  index: -1\n"
    "\nfixture2.png\nsize: 16,16\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n"
    "arm_up\n  rotate: 90\n  xy: 0, 0\n  size: 16, 8\n  orig: 16, 8\n  offset: 0, 0\n  index: -1\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    engine::Diagnostics diag;
    diag.setSilenced(true);
    auto atlas = engine::parseAtlas(kAtlas, diag);
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    auto data = engine::parseSkeletonData(text, atlas, diag, "fuzz.json");
    auto view = engine::SkeletonView::create(data);
    auto& state = view->state();
    // Gives each change of animation a fade, so that the old and the new one are mixed during the
    // updates.
    state.defaultMix = 0.2f;
    int n = 0;
    for (const auto& a : data->animations) {
        // At most eight animations are played, which bounds the time of one input.
        if (++n > 8) break;
        // Odd n plays on track 1 and even n on track 0, and every third one loops. For n = 4 that
        // is track 0 without a loop, and the follower is queued with delay 0.
        state.setAnimation(n % 2, a.name, n % 3 == 0);
        state.addAnimation(n % 2, a.name, true, n % 4 == 0 ? 0.0f : 0.3f);
        view->update(1.0f / 60.0f);
        // Steps grow from 3.7 to 29.6 seconds, so one update can pass several loops and the change
        // to a queued entry.
        view->update(n * 3.7f);
    }
    // Track 0 fades out through its queue and track 1 at once. The four updates below add up to
    // one second, longer than either fade.
    state.addEmptyAnimation(0, 0.1f, 0);
    state.setEmptyAnimation(1, 0.3f);
    for (int i = 0; i < 4; ++i) view->update(0.25f);
    view->skeleton().flipX = true;
    // flipX changed after the last update, so the mirrored pose is drawn here without advancing
    // time.
    view->redraw();
    (void)view->skeleton().bounds();
    for (const auto& b : data->bones) (void)view->boneInParent(b.name);
    return 0;
}
