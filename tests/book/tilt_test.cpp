// Tilt parallax: factors from the limit and the layer count, the deferred start until
// layer 1 exists, later layers, direction and orientation signs, pause and resume, the
// reading before the first sample, and removeAccel.
#include <gtest/gtest.h>

#include "book/book.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "engine/include/engine/engine.h"

namespace {

using book::GroupRow;
using book::ObjectRow;
using book::SceneList;

class TiltTest : public ::testing::Test {
protected:
    engine::Engine eng{{.device = {.pixelWidth = 2048, .pixelHeight = 1536}}};
    book::Book book{eng, {.goFirstScene = false}};
    std::shared_ptr<engine::Group> page;
    book::GroupTable groups;

    void SetUp() override {
        book.gal->orientation = "landscapeLeft";
        page = engine::newGroup(eng.stage.get());
    }
    book::Plist& pl() { return *book.plist; }
    void build(SceneList list) { pl().createObj({.list = std::move(list), .group = &groups, .pageGroup = page}); }

    // A group row for layer k with one small rectangle in it.
    static std::string layer(SceneList& l, int k, GroupRow row = {}) {
        row.group = "layer" + std::to_string(k) + "_" + std::to_string(l.size());
        row.accel = k;
        l.push_back(row);
        l.push_back(ObjectRow{.gen = "rect", .name = row.group + "_r", .x = 100, .y = 100, .w = 10, .h = 10});
        return row.group;
    }
    float layerX(int k) { return pl().accel->at(k).group.lock()->x; }
    void sample(double gy, double gx = 0) {
        eng.setGravity(gx, gy, 0);
        eng.step();
    }
};

struct OrientationCase {
    std::string orientation;
    double sign;
};

TEST_F(TiltTest, FourLayersWithoutFactorsAtHalfGravity) {
    SceneList l;
    for (int k = 1; k <= 4; ++k) layer(l, k);
    build(l);
    ASSERT_TRUE(pl().accHasStarted);
    EXPECT_DOUBLE_EQ(eng.events.accelerometerInterval(), 100);
    const float factors[] = {0.3f, 0.45f, 0.6f, 0.75f};
    for (int k = 1; k <= 4; ++k) EXPECT_FLOAT_EQ(*pl().accel->at(k).factor, factors[k - 1]);
    for (const auto& c : {OrientationCase{"landscapeLeft", 1}, OrientationCase{"landscapeRight", -1}}) {
        book.gal->orientation = c.orientation;
        sample(0.5);
        const float want[] = {153.6f, 230.4f, 307.2f, 384.f};
        for (int k = 1; k <= 4; ++k) EXPECT_NEAR(layerX(k), c.sign * want[k - 1], 1e-3) << c.orientation << " " << k;
        EXPECT_DOUBLE_EQ(pl().accelData, c.sign * 0.5);
    }
}

TEST_F(TiltTest, ReadsZeroBeforeTheFirstSampleAndKeepsTheLastAfterTheEnd) {
    EXPECT_EQ(pl().accelData, 0);
    EXPECT_FALSE(pl().hasAccelSample);
    SceneList l;
    layer(l, 1);
    build(l);
    eng.advance(200);  // no sensor reading yet
    EXPECT_EQ(pl().accelData, 0);
    EXPECT_EQ(pl().accelY, 0);
    EXPECT_FLOAT_EQ(layerX(1), 0);
    sample(0.25, 0.1);
    EXPECT_DOUBLE_EQ(pl().accelData, 0.25);
    EXPECT_DOUBLE_EQ(pl().accelY, 0.1);
    pl().removeAccel();
    EXPECT_FALSE(pl().accHasStarted);
    EXPECT_FALSE(pl().accel.has_value());
    EXPECT_EQ(eng.events.accelListenerCount(), 0u);
    sample(-0.7);
    EXPECT_DOUBLE_EQ(pl().accelData, 0.25);
}

TEST_F(TiltTest, StartWaitsForLayerOne) {
    SceneList first;
    for (int k = 3; k <= 5; ++k) layer(first, k);
    build(first);
    EXPECT_FALSE(pl().accHasStarted);
    EXPECT_EQ(pl().layerCount(), 0);
    SceneList second;
    layer(second, 1, {.limit = 0.5f});
    layer(second, 2);
    build(second);
    ASSERT_TRUE(pl().accHasStarted);
    EXPECT_EQ(pl().layerCount(), 5);
    for (int k = 1; k <= 5; ++k) EXPECT_NEAR(*pl().accel->at(k).factor, 0.1 * (k + 1), 1e-6) << k;
}

TEST_F(TiltTest, LaterLayersMoveByTheLimitOverTheirNumber) {
    SceneList l;
    layer(l, 1, {.limit = 0.25f});
    for (int k = 2; k <= 4; ++k) layer(l, k);
    build(l);
    const float start[] = {0.125f, 0.1875f, 0.25f, 0.3125f};
    for (int k = 1; k <= 4; ++k) EXPECT_FLOAT_EQ(*pl().accel->at(k).factor, start[k - 1]);
    SceneList later;
    layer(later, 5, {.limit = 0.9f});  // replaces the factory's limit, not the running one
    layer(later, 6);
    layer(later, 8);  // after a gap: takes no part
    build(later);
    EXPECT_FALSE(pl().accel->at(5).factor.has_value());
    EXPECT_FLOAT_EQ(*pl().limit, 0.9f);
    sample(1);
    EXPECT_NEAR(layerX(5), 1024 * 0.05, 1e-3);
    EXPECT_NEAR(layerX(6), 1024 * 0.25 / 6, 1e-3);
    EXPECT_FLOAT_EQ(layerX(8), 0);
    EXPECT_NEAR(layerX(1), 1024 * 0.125, 1e-3);
}

TEST_F(TiltTest, FactorDirectionAndPause) {
    SceneList l;
    layer(l, 1, {.factor = 0.f});
    layer(l, 2, {.factor = 0.2f, .direction = -1});
    layer(l, 2, {.factor = 0.9f, .direction = 1});  // the layer exists: its factor and direction stay
    layer(l, 3);
    build(l);
    EXPECT_FLOAT_EQ(*pl().accel->at(2).factor, 0.2f);
    EXPECT_EQ(pl().accel->at(2).direction, -1);
    EXPECT_NEAR(*pl().accel->at(3).factor, 0.6 / 3 * 4, 1e-6);
    sample(0.5);
    EXPECT_FLOAT_EQ(layerX(1), 0);
    EXPECT_NEAR(layerX(2), -512 * 0.2, 1e-3);
    EXPECT_NEAR(layerX(3), 512 * 0.8, 1e-3);
    pl().accelPause();
    sample(1);
    EXPECT_NEAR(layerX(2), -512 * 0.2, 1e-3);  // still where they were
    EXPECT_NEAR(layerX(3), 512 * 0.8, 1e-3);
    pl().accelResume();
    sample(1);
    EXPECT_NEAR(layerX(2), -1024 * 0.2, 1e-3);
    EXPECT_NEAR(layerX(3), 1024 * 0.8, 1e-3);
    EXPECT_FLOAT_EQ(layerX(1), 0);
}

TEST_F(TiltTest, LayersLieAboveTheOtherGroupsLayerOneLowest) {
    SceneList l;
    layer(l, 2);
    l.push_back(GroupRow{.group = "plain"});
    l.push_back(ObjectRow{.gen = "rect", .name = "p", .w = 5, .h = 5});
    const std::string one = layer(l, 1);
    build(l);
    build({GroupRow{.group = "later"}, ObjectRow{.gen = "rect", .name = "q", .w = 5, .h = 5}});
    const auto& kids = page->children();
    ASSERT_GE(kids.size(), 3u);
    // "later" was inserted on top afterwards; among the first build the layers are on top.
    EXPECT_EQ(page->indexOf(groups.get("plain").get()), 0);
    EXPECT_EQ(kids[1]->name, "accel1");
    EXPECT_EQ(kids[2]->name, "accel2");
    EXPECT_TRUE(book::pageObject(*kids[1])->accel);
    ASSERT_TRUE(groups.get(one));
    EXPECT_EQ(groups.get(one)->parent(), kids[1].get());
}

TEST_F(TiltTest, DisposeEndsTiltAndANewPageStartsAfresh) {
    SceneList l;
    layer(l, 1, {.limit = 0.2f});
    build(l);
    pl().dispose();
    EXPECT_FALSE(pl().accHasStarted);
    EXPECT_FALSE(pl().limit.has_value());
    SceneList next;
    layer(next, 1);
    layer(next, 2);
    build(next);
    EXPECT_TRUE(pl().accHasStarted);
    EXPECT_NEAR(*pl().accel->at(1).factor, 0.6, 1e-6);
    EXPECT_NEAR(*pl().accel->at(2).factor, 0.9, 1e-6);
}

TEST_F(TiltTest, AccelTweakMovesAGroupIntoALayer) {
    SceneList l;
    layer(l, 1);
    l.push_back(GroupRow{.group = "free"});
    l.push_back(ObjectRow{.gen = "rect", .name = "f", .w = 5, .h = 5});
    build(l);
    pl().accelTweak({.accel = 1, .group = groups.get("free")});
    EXPECT_EQ(groups.get("free")->parent(), pl().accel->at(1).group.lock().get());
}

}  // namespace
