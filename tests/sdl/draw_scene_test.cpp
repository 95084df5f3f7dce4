// The fixture scene drawn through the software renderer: what a person would see in each
// region, with a tolerance.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/src/geometry.h"
#include "tests/support/sdl_scene.h"

using namespace engine;
using sdltest::near;
using sdltest::Rgb;

namespace {

// Cells of 512 x 512 units; centre of cell (i, j).
float cx(int i) { return 256.0f + 512.0f * i; }
float cy(int j) { return 256.0f + 512.0f * j; }

// Each test gets a newly built scene, drawn once, and then only reads pixels. Offsets from a
// cell's centre below 256 stay inside that cell, so a probe never lands on a neighbour's object.
// Most objects are 400 wide, so their edges lie 200 from the centre and a probe at 230 falls in
// the black gap beside them.
struct FixtureScene : ::testing::Test {
    sdltest::Scene s;
    std::shared_ptr<ImageObject> swirled;
    std::shared_ptr<TextObject> text;

    void SetUp() override {
        Group* st = s.stage();
        // An image.
        auto image = s.eng.newImage(st, "quad.png", 400, 400);
        image->x = cx(0), image->y = cy(0);
        // A tinted rectangle at half alpha.
        auto tinted = newRect(st, cx(1), cy(0), 400, 400);
        // At half alpha over black, red comes out as 1 * 0.5 * 255 = 128 and green as 0.5 * 0.5 *
        // 255 = 64.
        tinted->fill.color = {1, 0.5f, 0, 0.5f};
        // A gradient, red at the top to blue at the bottom.
        auto grad = newRect(st, cx(2), cy(0), 400, 400);
        grad->fill.kind = PaintKind::Gradient;
        grad->fill.gradientFrom = {1, 0, 0, 1};
        grad->fill.gradientTo = {0, 0, 1, 1};
        // A text.
        text = s.eng.newText(st, "Hi", "", 200);
        text->x = cx(3), text->y = cy(0);
        text->fill.color = {1, 1, 1, 1};
        // A snapshot of a white square on transparent black.
        auto snap = s.eng.newSnapshot(st, 400, 400);
        snap->x = cx(0), snap->y = cy(1);
        // Positions in the snapshot's content count from its centre, so this square covers -100 to
        // 100 in both directions and leaves a transparent rim out to 200.
        newRect(snap->content.get(), 0, 0, 200, 200)->fill.color = {1, 1, 1, 1};
        snap->invalidate();
        // An iris at aperture 0.5: black cover with a soft hole over white.
        newRect(st, cx(1), cy(1), 512, 512)->fill.color = {1, 1, 1, 1};
        // The cover is exactly as large as the white square made just before it. Brightness in
        // this cell therefore tells how clear the iris is: white where it lets through, black
        // where it covers.
        auto iris = newRect(st, cx(1), cy(1), 512, 512);
        iris->fill.color = {0, 0, 0, 1};
        iris->filter.kind = FilterKind::Iris;
        iris->filter.aperture = 0.5f;
        iris->filter.smoothness = 0.3f;
        iris->filter.aspectRatio = 1;
        // A swirl.
        swirled = s.eng.newImage(st, "quad.png", 480, 480);
        swirled->x = cx(2), swirled->y = cy(1);
        swirled->filter.kind = FilterKind::Swirl;
        swirled->filter.intensity = 0.1f;
        // A mesh: a triangle, red, green and blue at its corners.
        auto mesh = newMesh(st);
        mesh->x = cx(3), mesh->y = cy(1);
        mesh->vertices = {{-200, -200, 0, 0, {1, 0, 0, 1}},
                          {200, -200, 0, 0, {0, 1, 0, 1}},
                          {0, 200, 0, 0, {0, 0, 1, 1}}};
        mesh->indices = {0, 1, 2};
        // An add-blended image over green.
        newRect(st, cx(0), cy(2), 400, 400)->fill.color = {0, 0.5f, 0, 1};
        // Made after the green rectangle, so that there is something below to add to. The tint
        // turns the white picture into half red, and adding that to half green gives {128, 128,
        // 0}; plain blending would have hidden the green.
        auto added = s.eng.newImage(st, "white.png", 200, 200);
        added->x = cx(0), added->y = cy(2);
        added->fill.color = {0.5f, 0, 0, 1};
        added->blend = BlendMode::Add;
        s.draw();
    }
};

TEST_F(FixtureScene, ImageShowsItsQuartersInPlace) {
    // A quarter is 200 wide, so 100 from the centre is the middle of each one, far from the
    // borders where filtering could mix colours.
    EXPECT_TRUE(near(s.at(cx(0) - 100, cy(0) - 100), {255, 0, 0}, 4));
    EXPECT_TRUE(near(s.at(cx(0) + 100, cy(0) - 100), {0, 255, 0}, 4));
    EXPECT_TRUE(near(s.at(cx(0) - 100, cy(0) + 100), {0, 0, 255}, 4));
    EXPECT_TRUE(near(s.at(cx(0) + 100, cy(0) + 100), {255, 255, 255}, 4));
    EXPECT_TRUE(near(s.at(cx(0) - 230, cy(0)), {0, 0, 0}, 0)) << "nothing outside the image";
}

TEST_F(FixtureScene, TintedRectangleBlendsAtItsAlpha) {
    EXPECT_TRUE(near(s.at(cx(1), cy(0)), {128, 64, 0}, 3));
    EXPECT_TRUE(near(s.at(cx(1) + 230, cy(0)), {0, 0, 0}, 0));
}

TEST_F(FixtureScene, GradientRunsDownFromRedToBlue) {
    // 190 is 10 units inside the edge, or 10 / 400 = 0.025 of the way along the gradient. The
    // colour there is already about {249, 0, 6}, hence the wider tolerance.
    EXPECT_TRUE(near(s.at(cx(2), cy(0) - 190), {255, 0, 0}, 16));
    EXPECT_TRUE(near(s.at(cx(2), cy(0)), {128, 0, 128}, 8));
    EXPECT_TRUE(near(s.at(cx(2), cy(0) + 190), {0, 0, 255}, 16));
}

TEST_F(FixtureScene, TextCoversPartOfItsBoxAndNothingOutside) {
    auto& t = *text;
    // The box must have a real size first, or the counts below would rest on few samples or none.
    ASSERT_GT(t.width, 100);
    ASSERT_GT(t.height, 150);
    int lit = 0, total = 0;
    for (float y = t.y - t.height / 2; y < t.y + t.height / 2; y += 4) {
        for (float x = t.x - t.width / 2; x < t.x + t.width / 2; x += 4, ++total) lit += s.brightness(x, y) > 128;
    }
    // More than a twentieth lit rules out a blank text, and less than three quarters rules out a
    // filled box.
    EXPECT_GT(lit, total / 20);
    EXPECT_LT(lit, total * 3 / 4);
    for (float y = cy(0) - 250; y < cy(0) + 250; y += 8) {
        EXPECT_EQ(s.brightness(cx(3) - 250, y), 0);
        EXPECT_EQ(s.brightness(cx(3) + 250, y), 0);
    }
}

TEST_F(FixtureScene, SnapshotShowsItsContentAroundItsCentre) {
    EXPECT_TRUE(near(s.at(cx(0), cy(1)), {255, 255, 255}, 2));
    EXPECT_TRUE(near(s.at(cx(0) + 90, cy(1) - 90), {255, 255, 255}, 2));
    // This point is outside the square (100) but inside the snapshot (200), so it checks that the
    // empty part of the snapshot lets the black background through.
    EXPECT_TRUE(near(s.at(cx(0) + 150, cy(1) - 150), {0, 0, 0}, 2));
}

TEST_F(FixtureScene, IrisIsClearInTheMiddleBlackAtTheCornersSoftBetween) {
    EXPECT_GT(s.brightness(cx(1), cy(1)), 250);
    EXPECT_LT(s.brightness(cx(1) + 240, cy(1) + 240), 6);
    EXPECT_LT(s.brightness(cx(1) - 240, cy(1) - 240), 6);
    // Starting above the highest brightness lets the first sample pass whatever it is. The walk
    // then goes from the centre to the right edge, and each sample may exceed the one before by no
    // more than 3.
    int last = 256, soft = 0;
    for (float d = 0; d <= 250; d += 10) {
        int b = s.brightness(cx(1) + d, cy(1));
        EXPECT_LE(b, last + 3) << "at " << d;
        last = b;
        soft += b > 20 && b < 235;
    }
    EXPECT_GE(soft, 5) << "a soft edge, not a hard one";
}

TEST_F(FixtureScene, SwirlTurnsTheMiddleOfThePicture) {
    // Half the picture's diagonal, about 339, is the unit of distance for swirlAngle. The farthest
    // sample, (150, 150), lies at about 212 / 339 = 0.63.
    const float R = 0.5f * std::hypot(480.0f, 480.0f);
    int differs = 0, checked = 0;
    for (float px = -150; px <= 150; px += 20) {
        for (float py = -150; py <= 150; py += 20) {
            // This works backwards: the drawn point is turned by the opposite angle to find the
            // place in the picture it shows, and that place's quarter gives the expected colour.
            float th = -swirlAngle(0.1f, std::hypot(px, py) / R);
            float sx = px * std::cos(th) - py * std::sin(th), sy = px * std::sin(th) + py * std::cos(th);
            // Close to a border between quarters a small sampling error would show the other
            // colour, so these points are left out.
            if (std::fabs(sx) < 30 || std::fabs(sy) < 30) continue;
            Rgb want = sy < 0 ? (sx < 0 ? Rgb{255, 0, 0} : Rgb{0, 255, 0})
                              : (sx < 0 ? Rgb{0, 0, 255} : Rgb{255, 255, 255});
            EXPECT_TRUE(near(s.at(cx(2) + px, cy(1) + py), want, 40)) << px << "," << py;
            ++checked;
            // Only points whose colour comes from another quarter tell a swirled picture from a
            // plain one, which would pass the colour check at all other points.
            differs += (sx < 0) != (px < 0) || (sy < 0) != (py < 0);
        }
    }
    EXPECT_GE(checked, 8);
    EXPECT_GE(differs, 2) << "the swirl moved some points into another quarter";
}

TEST_F(FixtureScene, MeshInterpolatesItsCornerColours) {
    // The average of the three corners is (0, -66.7). Each corner weighs a third there, and 255 /
    // 3 = 85 in each channel.
    EXPECT_TRUE(near(s.at(cx(3), cy(1) - 66), {85, 85, 85}, 12));
    Rgb nearRed = s.at(cx(3) - 170, cy(1) - 185);
    EXPECT_GT(nearRed.r, 180);
    // At this height the triangle is only 10 above its lower tip and about 5 wide to each side, so
    // the point is inside the mesh's bounding box but well outside its shape.
    EXPECT_TRUE(near(s.at(cx(3) - 190, cy(1) + 190), {0, 0, 0}, 0)) << "outside the triangle";
}

TEST_F(FixtureScene, AddBlendingAddsTheTintedImage) {
    EXPECT_TRUE(near(s.at(cx(0), cy(2)), {128, 128, 0}, 3));
    EXPECT_TRUE(near(s.at(cx(0) + 150, cy(2)), {0, 128, 0}, 3));
}

}  // namespace
