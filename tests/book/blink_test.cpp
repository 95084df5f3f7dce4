// The blink service: the companion follows the face for 200 ms at the seeded intervals;
// a face at alpha 0.9 or less does not blink; missing or removed pairs are skipped.
#include <gtest/gtest.h>

#include "book/book.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "engine/include/engine/engine.h"

namespace {

using book::GroupRow;
using book::ObjectRow;

constexpr uint64_t kSeed = 77;

class BlinkTest : public ::testing::Test {
protected:
    engine::Engine eng{{.seed = kSeed}};
    book::Book book{eng, {.goFirstScene = false}};
    std::shared_ptr<engine::Group> page;
    book::GroupTable groups;

    void SetUp() override { page = engine::newGroup(eng.stage.get()); }
    book::ObjectRegistry& build(book::SceneList l) {
        return book.plist->createObj({.list = std::move(l), .group = &groups, .pageGroup = page});
    }
    book::ObjectRegistry& face(const std::string& name, float alpha = 1) {
        return build({GroupRow{.group = name + "_g"},
                      ObjectRow{.gen = "rect", .name = name, .w = 100, .h = 100, .alpha = alpha, .blink = true},
                      ObjectRow{.gen = "rect", .name = name + "_blink", .w = 100, .h = 100}});
    }
    // Frames at which the companion is shown: [start, end) pairs in ms.
    std::vector<std::pair<double, double>> watch(const engine::ObjectPtr& comp, double ms) {
        std::vector<std::pair<double, double>> shown;
        const double end = eng.now() + ms;
        while (eng.now() < end) {
            eng.step();
            const bool on = comp->alpha > 0;
            if (on && (shown.empty() || shown.back().second >= 0)) shown.push_back({eng.now(), -1});
            if (!on && !shown.empty() && shown.back().second < 0) shown.back().second = eng.now();
        }
        return shown;
    }
};

TEST_F(BlinkTest, CompanionFollowsTheFaceFor200msAtSeededIntervals) {
    auto& reg = face("eyes");
    auto comp = reg.get("eyes_blink");
    EXPECT_TRUE(book.plist->blinkStarted);
    EXPECT_FLOAT_EQ(comp->alpha, 1);  // until the first frame hides it
    auto shown = watch(comp, 12000);
    ASSERT_GE(shown.size(), 3u);
    // The same seed gives the same waits: 1 to 3 s, drawn as the checks are scheduled.
    engine::Random r(kSeed);
    double scheduledAt = engine::kFrameMs;  // the first frame schedules the first check
    for (size_t i = 0; i + 1 < shown.size(); ++i) {
        const double wait = r.range(1, 3) * 1000.0;
        EXPECT_NEAR(shown[i].first, scheduledAt + wait, 2 * engine::kFrameMs) << i;
        EXPECT_NEAR(shown[i].second - shown[i].first, 200, 2 * engine::kFrameMs) << i;
        scheduledAt = shown[i].second + engine::kFrameMs;  // the next frame schedules again
    }
    EXPECT_EQ(book.plist->blinkCount, int(shown.size()) + 1);
}

TEST_F(BlinkTest, AFaceAt09OrLessDoesNotBlinkAndABlinkHidesWhenTheFaceFades) {
    auto& reg = face("dim", 0.9f);
    auto shown = watch(reg.get("dim_blink"), 8000);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(book.plist->blinkCount, 1);
    // Brighten it above 0.9: it blinks at the face's own alpha; fade it during a blink:
    // hidden at once.
    auto f = reg.get("dim");
    auto c = reg.get("dim_blink");
    f->alpha = 0.95f;
    bool faded = false;
    for (int i = 0; i < 60 * 5 && !faded; ++i) {
        eng.step();
        if (c->alpha > 0) {
            EXPECT_FLOAT_EQ(c->alpha, 0.95f);
            f->alpha = 0.5f;
            eng.step();
            EXPECT_FLOAT_EQ(c->alpha, 0);
            faded = true;
        }
    }
    EXPECT_TRUE(faded);
    EXPECT_TRUE(watch(c, 5000).empty());
}

TEST_F(BlinkTest, MissingOrRemovedPairsAreSkipped) {
    build({GroupRow{.group = "g"}, ObjectRow{.gen = "rect", .name = "alone", .w = 10, .h = 10, .blink = true}});
    auto& reg = face("gone");
    auto comp = reg.get("gone_blink");
    eng.step();  // the check is scheduled
    reg.get("gone")->removeSelf();
    auto shown = watch(comp, 5000);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(book.plist->blinkCount, 1);
    // Names of a later list join the running service.
    auto& reg2 = face("late");
    EXPECT_EQ(book.plist->blinkList.size(), 3u);
    EXPECT_FALSE(watch(reg2.get("late_blink"), 4000).empty());
}

TEST_F(BlinkTest, DisposeStopsTheServiceAndPendingChecksDoNothing) {
    auto& reg = face("eyes");
    auto comp = reg.get("eyes_blink");
    eng.step();
    book.plist->dispose();
    EXPECT_FALSE(book.plist->blinkStarted);
    EXPECT_TRUE(comp->removed());
    eng.advance(5000);  // the pending check fires on a removed pair
    EXPECT_EQ(book.plist->blinkCount, 1);
}

}  // namespace
