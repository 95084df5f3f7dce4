// Objects parked at the hidden alpha (0.01, the floor of a group that still takes touches)
// draw nothing, however many copies are stacked; just above it they show; and they take
// touches as before.
#include <gtest/gtest.h>

#include "tests/support/sdl_scene.h"

using namespace engine;

namespace {

// A white word drawn six times over itself, as an outlined word is (five outline copies
// and the word), in a group of the given alpha whose words have the given alpha, on black.
struct Stack {
    sdltest::Scene s;
    std::shared_ptr<Group> group;
    std::shared_ptr<RectObject> pad;  // a touch target under the words

    Stack(float groupAlpha, float wordAlpha) {
        group = newGroup(s.stage());
        group->alpha = groupAlpha;
        pad = newRect(group.get(), 1024, 768, 1600, 600);
        pad->fill.color = {0, 0, 0, 1};
        for (int i = 0; i < 6; ++i) {
            auto t = s.eng.newText(group.get(), "WWWW", "", 400);
            t->x = 1024, t->y = 768;
            t->fill.color = {1, 1, 1, 1};
            t->alpha = wordAlpha;
        }
        s.draw();
    }

    // The brightest pixel over the words' box.
    int brightest() const {
        int best = 0;
        for (float y = 600; y < 940; y += 4)
            for (float x = 400; x < 1650; x += 4) best = std::max(best, s.brightness(x, y));
        return best;
    }
};

struct AlphaCase {
    float group, word;
    bool shows;
};

// Cases print by name in test logs.
void PrintTo(const AlphaCase& c, std::ostream* os) { *os << "group alpha " << c.group << ", word alpha " << c.word; }

class HiddenAlpha : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(HiddenAlpha, StackedWordsShowOnlyAboveTheFloor) {
    const AlphaCase c = GetParam();
    Stack st(c.group, c.word);
    if (c.shows) EXPECT_GT(st.brightest(), 0) << "group " << c.group << " word " << c.word;
    else EXPECT_EQ(st.brightest(), 0) << "group " << c.group << " word " << c.word;
}

INSTANTIATE_TEST_SUITE_P(Cases, HiddenAlpha,
                         ::testing::Values(AlphaCase{0.01f, 1, false},    // a text parked at the floor
                                           AlphaCase{1, 0.01f, false},    // words at the floor
                                           AlphaCase{0.1f, 0.1f, false},  // the product counts
                                           AlphaCase{0.05f, 0.2f, false},
                                           AlphaCase{0.05f, 1, true},  // fading in: seen at once
                                           AlphaCase{0.02f, 1, true}, AlphaCase{1, 1, true}));

TEST(HiddenAlphaTouch, ObjectAtTheFloorStillTakesItsTouch) {
    Stack st(0.01f, 1);
    int began = 0;
    st.pad->addTouchListener([&](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) ++began;
        return true;
    });
    st.s.eng.queueTouch(TouchPhase::Began, 1024, 768);
    st.s.eng.step();
    st.s.eng.queueTouch(TouchPhase::Ended, 1024, 768);
    st.s.eng.step();
    EXPECT_EQ(began, 1);
    EXPECT_EQ(st.brightest(), 0);
}

}  // namespace
