// Anchor groups.
#include "book/framework/anchorgroups.h"
#include "book/framework/plist.h"
#include "tests/support/book_fixture.h"

namespace book {
namespace {

// Changing an anchor must not move what is drawn, so x and y are rewritten to make up for it, and
// the cases compare content bounds before and after. Here a 60 high image centred at y 200 spans
// 170 to 230, so its bottom anchor lands at 230.
TEST(Anchorgroups, AnImageReanchoredToItsBottomStaysInPlace) {
    auto img = engine::newRect(nullptr, 100, 200, 40, 60);
    const engine::Bounds before = img->contentBounds();
    anchorgroups::create(*img, 0.5f, 1.f);
    EXPECT_FLOAT_EQ(img->anchorY, 1.f);
    EXPECT_FLOAT_EQ(img->y, 230.f) << "y is now its bottom edge";
    const engine::Bounds after = img->contentBounds();
    EXPECT_FLOAT_EQ(after.yMin, before.yMin);
    EXPECT_FLOAT_EQ(after.xMin, before.xMin);
    EXPECT_EQ(img->name, "nameless Group");
}

// The two rectangles span 75 to 325 across and 75 to 225 down, so the group moves to (200, 150)
// and its children shift back by as much.
TEST(Anchorgroups, AGroupIsCentredOnItsContentFirst) {
    auto root = engine::newGroup();
    auto g = engine::newGroup(root.get());
    g->name = "g";
    engine::newRect(g.get(), 100, 100, 50, 50);
    engine::newRect(g.get(), 300, 200, 50, 50);
    const engine::Bounds before = g->contentBounds();
    auto res = anchorgroups::create(*g);
    ASSERT_TRUE(res.xOrig);
    EXPECT_FLOAT_EQ(*res.xOrig, before.centerX());
    EXPECT_FLOAT_EQ(*res.yOrig, before.centerY());
    EXPECT_TRUE(g->anchorChildren);
    EXPECT_FLOAT_EQ(g->x, before.centerX());
    const engine::Bounds after = g->contentBounds();
    EXPECT_NEAR(after.xMin, before.xMin, 1e-3);
    EXPECT_NEAR(after.yMin, before.yMin, 1e-3);
    const PageObject* po = pageObject(*g);
    ASSERT_TRUE(po);
    EXPECT_EQ(po->xOrig, res.xOrig);
    // A group that already anchors its children is not moved again; only its anchor changes.
    auto again = anchorgroups::create(*g, 0.f, 0.f);
    // An empty xOrig tells the caller that no centring took place.
    EXPECT_FALSE(again.xOrig);
    EXPECT_FLOAT_EQ(g->anchorX, 0.f);
    const engine::Bounds third = g->contentBounds();
    EXPECT_NEAR(third.xMin, before.xMin, 1e-3);
    EXPECT_NEAR(third.yMin, before.yMin, 1e-3);
}

// Without content there is no centre to find, so the anchors passed in leave anchorChildren off.
TEST(Anchorgroups, AnEmptyGroupOnlyGetsItsName) {
    auto g = engine::newGroup();
    anchorgroups::create(*g, 0, 0);
    EXPECT_EQ(g->name, "nameless Group");
    EXPECT_FALSE(g->anchorChildren);
    EXPECT_FLOAT_EQ(g->x, 0);
}

}  // namespace
}  // namespace book
