// Outlined text: the module the layout uses and the two older forms that nothing loads.
#include <gtest/gtest.h>

#include <set>

#include "book/scripts/stroketext - Copy.h"
#include "book/scripts/stroketext copy.h"
#include "book/scripts/stroketext.h"
#include "engine/engine.h"

namespace {

const engine::Color kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1}, kGrey{0.2f, 0.2f, 0.2f, 0.5f}, kRed{1, 0, 0, 1};

std::shared_ptr<engine::TextObject> textAt(const engine::Group& g, size_t i) {
    return std::dynamic_pointer_cast<engine::TextObject>(g.child(i));
}

class StroketextTest : public ::testing::Test {
protected:
    engine::Engine eng{{.assetRoot = ORBELUNE_FIXTURES}};
};

TEST_F(StroketextTest, CopiesLieUnderTheTextAtTheirOffsets) {
    struct Case {
        std::optional<engine::Color> stroke, shadow;
        float w;
        std::vector<engine::Point> offsets;
        engine::Color under;
    };
    const Case cases[] = {
        {kBlack, std::nullopt, 2, {{-2, -2}, {2, -2}, {-2, 2}, {2, 2}, {6, 6}}, kBlack},
        {kRed, kGrey, 3, {{-3, -3}, {3, -3}, {-3, 3}, {3, 3}, {7, 7}}, kRed},  // the stroke wins
        {std::nullopt, kGrey, 2, {{6, 6}}, kGrey},
        {std::nullopt, std::nullopt, 2, {}, kBlack},
    };
    for (const auto& c : cases) {
        auto g = book::stroketext::create(eng, {.text = "Hop",
                                                .x = 100,
                                                .y = 50,
                                                .font = "fonts/plathorn-extbla",
                                                .fontSize = 40,
                                                .color = kWhite,
                                                .strokeWidth = c.w,
                                                .stroke = c.stroke,
                                                .shadow = c.shadow});
        ASSERT_EQ(g->numChildren(), c.offsets.size() + 1);
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            auto t = textAt(*g, i);
            ASSERT_TRUE(t);
            EXPECT_EQ(t->text, "Hop");
            EXPECT_EQ(t->fontSize, 40);
            EXPECT_EQ(t->fill.color, c.under);
            EXPECT_FLOAT_EQ(t->x, 100 + c.offsets[i].x);
            EXPECT_FLOAT_EQ(t->y, 50 + c.offsets[i].y);
        }
        auto top = textAt(*g, c.offsets.size());
        EXPECT_EQ(top->fill.color, kWhite);
        EXPECT_FLOAT_EQ(top->x, 100);
        EXPECT_FLOAT_EQ(top->y, 50);
        EXPECT_TRUE(top->font.ends_with("fonts/plathorn-extbla"));
    }
}

TEST_F(StroketextTest, OldFormAlwaysMakesFiveCopiesInStrokeColor) {
    auto g = book::stroketext_Copy::create(eng, {.text = "Ab", .x = 10, .y = 20, .color = kRed, .strokeWidth = 1,
                                                 .strokeColor = kGrey});
    ASSERT_EQ(g->numChildren(), 6u);
    const engine::Point want[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {5, 5}};
    for (size_t i = 0; i < 5; ++i) {
        auto t = textAt(*g, i);
        EXPECT_EQ(t->fill.color, kGrey);
        EXPECT_FLOAT_EQ(t->x, 10 + want[i].x);
        EXPECT_FLOAT_EQ(t->y, 20 + want[i].y);
    }
    EXPECT_EQ(textAt(*g, 5)->fill.color, kRed);
}

TEST_F(StroketextTest, SnapshotFormCoversEveryWholeOffsetAndUpdates) {
    struct Case {
        float w;
        int whole;
    };
    const Case cases[] = {{1, 1}, {2.7f, 2}, {0, 0}, {-3, 0}};
    for (const auto& c : cases) {
        auto g = book::stroketext_copy::create(eng, {.text = "abc", .x = 300, .y = 200, .fontSize = 10,
                                                     .strokeWidth = c.w});
        ASSERT_EQ(g->numChildren(), 1u);
        auto s = book::stroketext_copy::snapshotOf(*g);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->snapshot);
        EXPECT_FLOAT_EQ(s->x, 300);
        EXPECT_FLOAT_EQ(s->y, 200);
        const size_t side = size_t(2 * c.whole + 1);
        ASSERT_EQ(s->content->numChildren(), side * side) << c.w;  // the copies and the text on top
        std::set<std::pair<int, int>> seen;
        for (size_t i = 0; i + 1 < s->content->numChildren(); ++i) {
            auto t = textAt(*s->content, i);
            EXPECT_EQ(t->fill.color, kBlack);
            seen.insert({int(t->x), int(t->y)});
        }
        EXPECT_EQ(seen.size(), side * side - 1);
        EXPECT_FALSE(seen.count({0, 0}));
        auto top = s->top();
        EXPECT_EQ(top->fill.color, kWhite);
        // Fixed-width measuring: 3 glyphs of 6, 12 high, plus 2w each way.
        EXPECT_FLOAT_EQ(s->width, 18 + 2 * c.whole);
        EXPECT_FLOAT_EQ(s->height, 12 + 2 * c.whole);

        const auto v = s->version;
        s->update(eng, "abcdef");
        EXPECT_GT(s->version, v);
        for (const auto& ch : s->content->children())
            EXPECT_EQ(std::static_pointer_cast<engine::TextObject>(ch)->text, "abcdef");
        EXPECT_FLOAT_EQ(s->width, 36 + 2 * c.whole);

        s->remove();
        EXPECT_EQ(s->copyCount(), 0u);
        ASSERT_EQ(s->content->numChildren(), 1u);
        EXPECT_EQ(s->content->child(0), top);
    }
}

TEST_F(StroketextTest, SnapshotFormBoundsItsOutlineWidth) {
    auto g = book::stroketext_copy::create(eng, {.text = "x", .strokeWidth = 1e6f});
    auto s = book::stroketext_copy::snapshotOf(*g);
    const int w = book::stroketext_copy::kMaxStrokeWidth;
    EXPECT_EQ(s->strokeWidth, w);
    EXPECT_EQ(s->content->numChildren(), size_t((2 * w + 1) * (2 * w + 1)));
    EXPECT_TRUE(eng.diag.seen("outline width"));
}

}  // namespace
