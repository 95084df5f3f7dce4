// Every skeleton and the emitter record of the generated demo assets read cleanly with
// both atlas sizes, and every animation plays to its end. Skipped when the asset tree
// has not been generated (ORBELUNE_ASSETS_DIR in the environment overrides its place).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/particles.h"
#include "engine/include/engine/resources.h"
#include "engine/include/engine/skeleton.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string assetRoot() {
    // A variable that is set but empty still wins over the built-in path, since only a null result
    // falls through.
    if (const char* env = std::getenv("ORBELUNE_ASSETS_DIR")) return env;
    return ORBELUNE_ASSETS;
}

}  // namespace

TEST(SkeletonContent, EverySkeletonReadsAndPlays) {
    const std::string root = assetRoot();
    if (!fs::is_directory(root + "/rigData")) GTEST_SKIP() << "no generated assets in " << root;
    Diagnostics diag;
    Assets assets(root, &diag);
    // Counted so that a directory without any skeleton file fails at the end instead of passing
    // with nothing checked.
    int skeletons = 0;
    for (const auto& entry : fs::directory_iterator(root + "/rigData")) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        for (const std::string suffix : {"", "@2"}) {
            SCOPED_TRACE(name + suffix);
            // Lines from an earlier skeleton would otherwise fail the empty-history check of this
            // one.
            diag.clearHistory();
            auto data = loadSkeletonData(assets, diag,
                                         {.json = "rigData/" + name + ".json",
                                          .atlas = "rigData/" + name + suffix + ".atlas",
                                          .imageFolder = "rigData/"});
            ASSERT_FALSE(data->empty());
            EXPECT_TRUE(diag.history().empty()) << diag.history().front();
            ASSERT_GE(data->findBone("root"), 0);
            auto view = SkeletonView::create(data);
            view->redraw();
            EXPECT_GT(view->numChildren(), 0u);
            EXPECT_FALSE(view->skeleton().bounds().empty);
            for (const auto& a : data->animations) {
                int completes = 0;
                AnimationListener l;
                l.onComplete = [&](TrackEntry&) { ++completes; };
                // The listener refers to a counter local to this pass of the loop, so it is
                // removed before the pass ends.
                const int id = view->state().addListener(l);
                view->state().setAnimation(0, a.name, false);
                // Runs 0.1 s past the end, so that rounding in the summed steps can't leave the
                // last update short of it. A 1 s animation gets about 66 updates; since it doesn't
                // loop, the extra ones must not complete it again.
                for (float t = 0; t <= a.duration + 0.1f; t += 1.0f / 60.0f) view->update(1.0f / 60.0f);
                EXPECT_EQ(completes, 1) << a.name;
                view->state().removeListener(id);
            }
        }
        ++skeletons;
    }
    EXPECT_GT(skeletons, 0);
}

TEST(SkeletonContent, TheEmitterRecordReads) {
    const std::string root = assetRoot();
    if (!fs::exists(root + "/presets/pdesigner/comet.json")) GTEST_SKIP() << "no generated assets in " << root;
    Diagnostics diag;
    Assets assets(root, &diag);
    Random random(3);
    auto e = loadEmitter(assets, diag, random, "presets/pdesigner/comet.json");
    EXPECT_TRUE(diag.history().empty()) << diag.history().front();
    EXPECT_FALSE(e->texture().empty());
    // 120 frames, or two seconds. The step is in milliseconds here, whereas the skeleton view
    // takes seconds.
    for (int i = 0; i < 120; ++i) e->update(1000.0 / 60.0);
    EXPECT_GT(e->particleCount(), 0u);
}
