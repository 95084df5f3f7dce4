// Object kinds, transforms, clipping, blend modes, snapshots, captures, the texture cache,
// bad image files and headless screenshots.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/sdl/sdl_decode.h"
#include "tests/support/sdl_scene.h"

using namespace engine;
using sdltest::near;
using sdltest::Rgb;

namespace {

// Draws small scenes through the SDL backend and compares pixels of the frame read back with
// colours worked out beforehand. Many tests build an sdltest::Scene, add objects to its stage,
// call draw and look up points in content units with at; those that need other backend options
// create an Engine and a Backend themselves and read into FramePixels. Texture tests go by the
// counters in stats, which move with draws, engine steps and sweeps. Parameterised suites run one
// body over a table of cases. Pictures and screenshots written by tests go to a temporary folder
// shared within the process.
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// The process id keeps test processes that run side by side out of each other's files. Within one
// process each call returns the same folder, so tests that write files need distinct names.
std::string tempDir() {
    auto d = std::filesystem::temp_directory_path() / ("orbelune_sdl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened yields an empty string, not
// an error, so two missing files would compare equal; the caller has to check the size first.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Quarters of quad.png seen at an image's four quarter points, in content order
// top-left, top-right, bottom-left, bottom-right of the screen.
struct QuarterCase {
    const char* name;
    float rotation, xScale, yScale;
    // Expected colours by position on the screen, not by quarter of the picture. The untouched
    // picture reads red, green, blue, white; mirrored, left and right swap to green, red, white,
    // blue.
    Rgb tl, tr, bl, br;
};

// Cases print by name in test logs.
void PrintTo(const QuarterCase& c, std::ostream* os) { *os << c.name; }

class Transforms : public ::testing::TestWithParam<QuarterCase> {};

// The 400 unit image is centred on (1024, 768), so the middle of each quarter lies 100 units away
// on both axes, or 200 when doubled. That one distance comes from xScale and serves both axes, so
// a new case needs a yScale of the same magnitude.
TEST_P(Transforms, ImageQuartersLandWhereTheTransformPutsThem) {
    const auto& c = GetParam();
    sdltest::Scene s;
    auto im = s.eng.newImage(s.stage(), "quad.png", 400, 400);
    im->x = 1024, im->y = 768;
    im->rotation = c.rotation;
    im->xScale = c.xScale;
    im->yScale = c.yScale;
    s.draw();
    const float d = 100 * std::fabs(c.xScale);
    EXPECT_TRUE(near(s.at(1024 - d, 768 - d), c.tl, 6)) << c.name << " top left";
    EXPECT_TRUE(near(s.at(1024 + d, 768 - d), c.tr, 6)) << c.name << " top right";
    EXPECT_TRUE(near(s.at(1024 - d, 768 + d), c.bl, 6)) << c.name << " bottom left";
    EXPECT_TRUE(near(s.at(1024 + d, 768 + d), c.br, 6)) << c.name << " bottom right";
}

// Scale applies before rotation. In the turned and mirrored case the picture first becomes green,
// red over white, blue, and the clockwise quarter turn then carries the white corner from bottom
// left to top left. Turning first and mirroring afterwards would put red there.
INSTANTIATE_TEST_SUITE_P(Kinds, Transforms,
                         ::testing::Values(QuarterCase{"plain", 0, 1, 1, kRed, kGreen, kBlue, kWhite},
                                           QuarterCase{"mirrored", 0, -1, 1, kGreen, kRed, kWhite, kBlue},
                                           QuarterCase{"upside down", 0, 1, -1, kBlue, kWhite, kRed, kGreen},
                                           QuarterCase{"quarter turn clockwise", 90, 1, 1, kBlue, kRed, kWhite, kGreen},
                                           QuarterCase{"half turn", 180, 1, 1, kWhite, kBlue, kGreen, kRed},
                                           QuarterCase{"turned and mirrored", 90, -1, 1, kWhite, kGreen, kBlue, kRed},
                                           QuarterCase{"doubled", 0, 2, 2, kRed, kGreen, kBlue, kWhite}));

// Stretching after turning makes the picture's right angles oblique, so no upright box plus an
// angle can describe the result. Swapping the two, a turned parent with a stretched child, would
// give an ordinary rotated box and miss the case.
TEST(DrawKinds, ShearedImageGoesThroughTrianglesWithItsTextureIntact) {
    sdltest::Scene s;
    auto g = newGroup(s.stage());
    g->x = 1024, g->y = 768;
    g->xScale = 2;  // a stretched parent and a turned child: a shear on screen
    auto im = s.eng.newImage(g.get(), "quad.png", 200, 200);
    im->rotation = 30;
    s.draw();
    // The centre of each quarter, mapped through the same transform.
    Affine m = g->localTransform() * im->localTransform();
    const Point q[4] = {{-50, -50}, {50, -50}, {-50, 50}, {50, 50}};
    const Rgb want[4] = {kRed, kGreen, kBlue, kWhite};
    for (int i = 0; i < 4; ++i) {
        // For the red quarter, (-50, -50) turned by 30 degrees is (-18.3, -68.3); the group
        // doubles x to -36.6 and moves it by (1024, 768), so the pixel is looked up near (987,
        // 700).
        Point p = m.apply(q[i]);
        EXPECT_TRUE(near(s.at(p.x, p.y), want[i], 10)) << i;
    }
}

// A large picture stretched and turned across the whole frame: its triangles cover millions
// of pixels with texture coordinates up to 1024, which the software rasteriser's integer
// interpolation cannot hold in one piece.
TEST(DrawKinds, LargeShearedPictureKeepsItsTextureAcrossTheFrame) {
    const std::string dir = tempDir();
    const int n = 1024;
    SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(big, nullptr);
    const Uint32 quarter[4] = {SDL_MapRGBA(big->format, 255, 0, 0, 255), SDL_MapRGBA(big->format, 0, 255, 0, 255),
                               SDL_MapRGBA(big->format, 0, 0, 255, 255), SDL_MapRGBA(big->format, 255, 255, 255, 255)};
    for (int q = 0; q < 4; ++q) {
        // q counts in reading order: q = 3 gives the square that starts at (512, 512), which is
        // filled white.
        SDL_Rect r{(q % 2) * n / 2, (q / 2) * n / 2, n / 2, n / 2};
        SDL_FillRect(big, &r, quarter[q]);
    }
    ASSERT_EQ(IMG_SavePNG(big, (dir + "/bigquad.png").c_str()), 0);
    SDL_FreeSurface(big);
    sdltest::Scene s(2048, 1536, dir);
    auto g = newGroup(s.stage());
    g->x = 1024, g->y = 768;
    g->xScale = 1.8f;
    auto im = s.eng.newImage(g.get(), "bigquad.png", 1300, 1300);
    im->rotation = 80;
    im->alpha = 0.9f;
    s.draw();
    Affine m = g->localTransform() * im->localTransform();
    const Point q[4] = {{-325, -325}, {325, -325}, {-325, 325}, {325, 325}};
    // Alpha 0.9 over the black frame brings a full channel to 255 x 0.9 = 229.5, hence 230. The
    // sample points lie 1300 / 4 = 325 from the picture's centre, in the middle of each quarter.
    const Rgb want[4] = {{230, 0, 0}, {0, 230, 0}, {0, 0, 230}, {230, 230, 230}};
    for (int i = 0; i < 4; ++i) {
        Point p = m.apply(q[i]);
        EXPECT_TRUE(near(s.at(p.x, p.y), want[i], 3)) << "quarter " << i;
    }
}

TEST(DrawKinds, SpriteShowsTheFrameOfItsSequence) {
    sdltest::Scene s;
    auto sheet = s.eng.newImageSheet("sheet.png", 16, 16, 2);
    auto sp = s.eng.newSprite(s.stage(), sheet, {{.name = "all", .start = 1, .count = 2, .time = 1000}});
    sp->x = 1024, sp->y = 768;
    sp->width = sp->height = 300;
    s.draw();
    EXPECT_TRUE(near(s.at(1024, 768), kRed, 4));
    sp->play();
    // Two frames share the 1000 ms of the sequence, so 600 ms falls in the second frame's half.
    // The frame number is asserted before drawing, to tell a timing error from a drawing error.
    s.eng.advance(600);
    ASSERT_EQ(sp->sheetFrame(), 2);
    s.draw();
    EXPECT_TRUE(near(s.at(1024, 768), kBlue, 4));
}

TEST(DrawKinds, ContainerClipsItsChildren) {
    sdltest::Scene s;
    // The container's box reaches 100 units from its centre while the child reaches 400. The
    // points 90 units off are therefore inside, and those at 120 and 300 would be red without the
    // clip.
    auto box = newContainer(s.stage(), 200, 200);
    box->x = 1024, box->y = 768;
    newRect(box.get(), 0, 0, 800, 800)->fill.color = {1, 0, 0, 1};
    s.draw();
    EXPECT_TRUE(near(s.at(1024, 768), kRed, 0));
    EXPECT_TRUE(near(s.at(1024 + 90, 768 - 90), kRed, 0));
    EXPECT_TRUE(near(s.at(1024 + 120, 768), kBlack, 0));
    EXPECT_TRUE(near(s.at(1024, 768 - 300), kBlack, 0));
    // A clip outside the screen draws nothing, not everything.
    box->x = -1000;
    s.draw();
    EXPECT_TRUE(near(s.at(1024, 768), kBlack, 0));
}

// Points are chosen against the geometry. (180, 180) from the circle's centre is 255 away, beyond
// the radius of 200. (195, 195) from the rounded rect's centre is 134 from the centre of its
// corner arc, beyond radius 100 plus half the stroke, 120. The line covers 1380 to 1420, so 1450
// misses it.
TEST(DrawKinds, ShapesFillAndStroke) {
    sdltest::Scene s;
    auto circle = newCircle(s.stage(), 512, 768, 200);
    circle->fill.color = {0, 1, 0, 1};
    auto rr = newRoundedRect(s.stage(), 1536, 768, 400, 400, 100);
    rr->fill.color = {0, 0, 1, 1};
    rr->strokeWidth = 40;
    rr->strokeColor = {1, 1, 1, 1};
    auto line = newLine(s.stage(), {{100, 1400}, {1900, 1400}});
    line->strokeWidth = 40;
    line->strokeColor = {1, 0, 0, 1};
    s.draw();
    EXPECT_TRUE(near(s.at(512, 768), kGreen, 0));
    EXPECT_TRUE(near(s.at(512 + 180, 768), kGreen, 0));
    EXPECT_TRUE(near(s.at(512 + 180, 768 + 180), kBlack, 0)) << "outside the circle, inside its box";
    EXPECT_TRUE(near(s.at(1536, 768), kBlue, 0));
    EXPECT_TRUE(near(s.at(1536 + 200, 768), kWhite, 8)) << "the stroke on the edge";
    EXPECT_TRUE(near(s.at(1536 + 195, 768 + 195), kBlack, 0)) << "the rounded corner is cut";
    EXPECT_TRUE(near(s.at(1000, 1400), kRed, 0));
    EXPECT_TRUE(near(s.at(1000, 1450), kBlack, 0));
}

// Corner values are offsets added to the resting corners, here number 3 at the bottom right and 4
// at the top right. The rect's corner moves from (200, -200) to (500, -300) around its centre, so
// (300, -200) lies inside although it is outside the unmoved box.
TEST(DrawKinds, FourCornerDistortionMovesTheCorners) {
    sdltest::Scene s;
    auto r = newRect(s.stage(), 1024, 768, 400, 400);
    r->fill.color = {1, 1, 1, 1};
    r->corners.x4 = 300;  // top right pulled out to the right
    r->corners.y4 = -100;
    auto im = s.eng.newImage(s.stage(), "quad.png", 300, 300);
    im->x = 400, im->y = 400;
    im->corners.x3 = 200;  // bottom right out to the right
    s.draw();
    EXPECT_TRUE(near(s.at(1024 + 300, 768 - 200), kWhite, 0)) << "inside the pulled corner";
    EXPECT_TRUE(near(s.at(1024 - 150, 768 - 250), kBlack, 0));
    // The image's bottom right corner goes from (150, 150) to (350, 150) around its centre. At 130
    // down, the right edge then lies about 337 out, so a point at 250 shows the white quarter
    // stretched past the old edge.
    EXPECT_TRUE(near(s.at(400 + 250, 400 + 130), kWhite, 8)) << "the white quarter follows the bottom-right corner";
    EXPECT_TRUE(near(s.at(400 - 75, 400 - 75), kRed, 8));
}

TEST(DrawKinds, BlendModesMultiplyAndScreen) {
    sdltest::Scene s;
    newRect(s.stage(), 1024, 768, 2048, 1536)->fill.color = {0.5f, 0.5f, 0.5f, 1};
    auto mul = s.eng.newImage(s.stage(), "white.png", 300, 300);
    mul->x = 512, mul->y = 768;
    mul->fill.color = {1, 0, 0, 1};
    mul->blend = BlendMode::Multiply;
    auto scr = s.eng.newImage(s.stage(), "white.png", 300, 300);
    scr->x = 1536, scr->y = 768;
    scr->fill.color = {0.25f, 0.25f, 0.25f, 1};
    scr->blend = BlendMode::Screen;
    s.draw();
    // A second frame must read the same as the first: the opaque grey rect repaints the whole
    // frame, so screening does not build up from one draw to the next.
    s.draw();
    EXPECT_TRUE(near(s.at(512, 768), {128, 0, 0}, 3));
    // Screen: 0.5 + 0.25 - 0.5 x 0.25.
    EXPECT_TRUE(near(s.at(1536, 768), {159, 159, 159}, 2));
    EXPECT_TRUE(near(s.at(1536 + 200, 768), {128, 128, 128}, 0)) << "nothing beside the picture changes";
    // Screen has to work without complaint, so no diagnostic line may mention it, on either frame.
    for (auto& l : s.eng.diag.history()) EXPECT_EQ(l.find("screen"), std::string::npos) << l;
}

// Screen at alpha 0.2, by every way an object reaches the renderer. Each case puts a red
// source at alpha 0.2 (from wherever the object takes its alpha) over the centre of a 0.5
// grey screen. Screen gives d + a s (1 - d) = (0.6, 0.5, 0.5), on the software renderer
// (composited by the drawer) as with the renderer's own custom mode. (Add would give
// (0.7, 0.5, 0.5), normal blending (0.6, 0.4, 0.4), an opaque screen (1, 0.5, 0.5).)
struct ScreenCase {
    const char* name;
    // Adds the case's object to the group it is given; the created handle is dropped on return, so
    // from then on the object has to live through its parent.
    std::function<void(Engine&, Group*)> make;
};

void placeAtCentre(DisplayObject& o) { o.x = 1024, o.y = 768; }

// Each entry must cover (1024, 768) and stay clear of (1324, 768), the points the tests read. On
// that row the turned image reaches furthest right, to about 1024 + 200 / cos 30 = 1255.
const ScreenCase kScreenCases[] =
    {
        {"image",
         [](Engine& e, Group* g) {
    auto im = e.newImage(g, "white.png", 400, 400);
    placeAtCentre(*im);
    im->fill.color = {1, 0, 0, 1};
    im->alpha = 0.2f;
    im->blend = BlendMode::Screen;
         }},
        {"image in a faded group",
         [](Engine& e, Group* g) {
    auto grp = newGroup(g);
    // The image itself is opaque here; the 0.2 has to come down from the parent and still weigh
    // the screened source.
    grp->alpha = 0.2f;
    auto im = e.newImage(grp.get(), "white.png", 400, 400);
    placeAtCentre(*im);
    im->fill.color = {1, 0, 0, 1};
    im->blend = BlendMode::Screen;
         }},
                 {"image tinted with alpha, turned",
                  [](Engine& e, Group* g) {
    auto im = e.newImage(g, "white.png", 400, 400);
    placeAtCentre(*im);
    im->rotation = 30;
    // The alpha sits in the tint instead of the object, while the object's own alpha keeps its
    // default.
    im->fill.color = {1, 0, 0, 0.2f};
    im->blend = BlendMode::Screen;
                  }},
    {"image with moved corners",
     [](Engine& e, Group* g) {
    auto im = e.newImage(g, "white.png", 400, 400);
    placeAtCentre(*im);
    // A single moved corner stops the picture from being a rectangle, yet the centre stays
    // covered.
    im->corners.x3 = 50;
    im->fill.color = {1, 0, 0, 1};
    im->alpha = 0.2f;
    im->blend = BlendMode::Screen;
     }},
    {"sprite",
     [](Engine& e, Group* g) {
    // The sequence starts at frame 1, the red one, and is not played, so no tint is needed to get
    // a red source.
    auto sp = e.newSprite(g, e.newImageSheet("sheet.png", 16, 16, 2), {{.name = "all", .start = 1, .count = 2}});
    placeAtCentre(*sp);
    sp->width = sp->height = 400;  // frame 1 is red
    sp->alpha = 0.2f;
    sp->blend = BlendMode::Screen;
     }},
    {"plain rect",
     [](Engine&, Group* g) {
    auto r = newRect(g, 1024, 768, 400, 400);
    r->fill.color = {1, 0, 0, 0.2f};
    r->blend = BlendMode::Screen;
     }},
    {"gradient rect",
     [](Engine&, Group* g) {
    auto r = newRect(g, 1024, 768, 400, 400);
    r->fill.kind = PaintKind::Gradient;
    // Both ends have the same colour, so the value at the centre does not depend on the gradient's
    // direction or interpolation.
    r->fill.gradientFrom = r->fill.gradientTo = {1, 0, 0, 1};
    r->alpha = 0.2f;
    r->blend = BlendMode::Screen;
     }},
    {"rect filled with an image",
     [](Engine& e, Group* g) {
    auto r = newRect(g, 1024, 768, 400, 400);
    r->fill.kind = PaintKind::Image;
    // A fill takes the resolved path, unlike newImage, which takes the asset's name and is given
    // white.png directly.
    r->fill.image = e.assets.resolve("white.png").value_or("");
    r->fill.color = {1, 0, 0, 1};
    r->alpha = 0.2f;
    r->blend = BlendMode::Screen;
     }},
    {"circle",
     [](Engine&, Group* g) {
    auto c = newCircle(g, 1024, 768, 200);
    c->fill.color = {1, 0, 0, 1};
    c->alpha = 0.2f;
    c->blend = BlendMode::Screen;
     }},
    {"line",
     [](Engine&, Group* g) {
    auto l = newLine(g, {{800, 768}, {1248, 768}});
    // The width of 200 makes the line a bar from 668 to 868, thick enough to cover the centre well
    // away from its edges.
    l->strokeWidth = 200;
    l->strokeColor = {1, 0, 0, 0.2f};
    l->blend = BlendMode::Screen;
     }},
    {"mesh with vertex alpha",
     [](Engine&, Group* g) {
    auto m = newMesh(g);
    placeAtCentre(*m);
    m->vertices = {{-200, -200, 0, 0, {1, 0, 0, 0.2f}},
                   {200, -200, 1, 0, {1, 0, 0, 0.2f}},
                   {200, 200, 1, 1, {1, 0, 0, 0.2f}},
                   {-200, 200, 0, 1, {1, 0, 0, 0.2f}}};
    // The two triangles share the diagonal from vertex 0 to 2, which runs through the sampled
    // centre. A pixel drawn by both would be screened twice, 0.6 + 0.2 x 0.4 = 0.68 red instead of
    // 0.6, and the test would fail.
    m->indices = {0, 1, 2, 0, 2, 3};
    m->blend = BlendMode::Screen;
     }},
    {"textured mesh",
     [](Engine& e, Group* g) {
    auto m = newMesh(g);
    placeAtCentre(*m);
    m->texture = e.assets.resolve("white.png").value_or("");
    m->vertices = {{-200, -200, 0, 0, {1, 0, 0, 1}},
                   {200, -200, 1, 0, {1, 0, 0, 1}},
                   {200, 200, 1, 1, {1, 0, 0, 1}},
                   {-200, 200, 0, 1, {1, 0, 0, 1}}};
    m->indices = {0, 1, 2, 0, 2, 3};
    // The vertices are opaque this time, so the 0.2 comes from the object alone and has to combine
    // with the texture and the vertex colours.
    m->alpha = 0.2f;
    m->blend = BlendMode::Screen;
     }},
    };

// The grey backdrop goes in first so that it lies beneath the case's object. The frame is an out
// parameter because ASSERT_TRUE needs a void function; when it fails it leaves just this helper,
// and the calling test carries on.
void drawScreenCase(Engine& eng, sdl::Backend& be, const ScreenCase& c, sdl::FramePixels& frame) {
    newRect(eng.stage.get(), 1024, 768, 2048, 1536)->fill.color = {0.5f, 0.5f, 0.5f, 1};
    c.make(eng, eng.stage.get());
    be.draw();
    ASSERT_TRUE(be.readFrame(frame));
}

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ScreenAtAlpha : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenAtAlpha, SoftwareRendererScreensTheSourceWeighedByItsAlpha) {
    sdltest::Scene s;
    // The helper fills the scene's own frame in place of s.draw, so that at reads the pixels just
    // drawn.
    drawScreenCase(s.eng, *s.be, GetParam(), s.frame);
    EXPECT_TRUE(near(s.at(1024, 768), {153, 128, 128}, 3)) << GetParam().name;
    EXPECT_TRUE(near(s.at(1024 + 300, 768), {128, 128, 128}, 0)) << GetParam().name << ": beside the object";
}

// Needs a real window with an accelerated renderer and skips where there is none, so a pass on a
// machine without a display says nothing about the custom blend mode.
TEST_P(ScreenAtAlpha, CustomBlendModeScreensTheSourceWeighedByItsAlpha) {
    Engine eng({.assetRoot = sdltest::fixtures(), .device = sdltest::device(512, 384), .seed = 7});
    std::string err;
    auto be = sdl::Backend::create(eng, {.windowWidth = 512, .windowHeight = 384}, &err);
    if (!be) GTEST_SKIP() << "no window on this video driver: " << err;
    if (be->stats().software) GTEST_SKIP() << "the software renderer has no custom blend modes";
    eng.fonts = be->fonts();
    sdl::FramePixels frame;
    drawScreenCase(eng, *be, GetParam(), frame);
    // A failed read in the helper does not end this test, so the size is checked before pixels are
    // taken from the middle. The middle comes from the frame's own size, which a window may make
    // different from the one asked for.
    ASSERT_GT(frame.w, 0);
    EXPECT_TRUE(near(sdltest::rgb(frame.at(frame.w / 2, frame.h / 2)), {153, 128, 128}, 4))
        << GetParam().name << " on " << be->stats().renderer;
}

// A snapshot whose left half is drawn, screened at full alpha over grey: the left half
// gives d + s - d s, the transparent right half leaves the grey as it is.
void expectScreenLeavesTransparentPixels(Engine& eng, sdl::Backend& be, int tol) {
    newRect(eng.stage.get(), 1024, 768, 2048, 1536)->fill.color = {0.5f, 0.5f, 0.5f, 1};
    auto snap = eng.newSnapshot(eng.stage.get(), 400, 400);
    snap->x = 1024, snap->y = 768;
    // Children of a snapshot are placed from its centre: a 200 wide rect at -100 covers -200 to 0,
    // the left half. Over 0.5 grey, red gives 0.5 + 0.5 - 0.25 = 0.75 (191), green stays 128 and
    // blue reaches 255.
    newRect(snap->content.get(), -100, 0, 200, 400)->fill.color = {0.5f, 0, 1, 1};
    snap->blend = BlendMode::Screen;
    be.draw();
    sdl::FramePixels f;
    ASSERT_TRUE(be.readFrame(f));
    // Pixels per content unit, taken from the frame really read because the window may differ from
    // the request. At 384 rows it is 0.25, and content x 924 becomes column 231.
    const float k = float(f.h) / 1536;
    auto at = [&](float x, float y) { return sdltest::rgb(f.at(int(x * k), int(y * k))); };
    EXPECT_TRUE(near(at(1024 - 100, 768), {191, 128, 255}, tol)) << "screened";
    EXPECT_TRUE(near(at(1024 + 100, 768), {128, 128, 128}, tol)) << "transparent: unchanged";
}

TEST(DrawKinds, ScreenLeavesAPicturesTransparentPixelsAlone) {
    sdltest::Scene s;
    expectScreenLeavesTransparentPixels(s.eng, *s.be, 1);
}

TEST(DrawKinds, ScreenLeavesAPicturesTransparentPixelsAloneInAWindow) {
    Engine eng({.assetRoot = sdltest::fixtures(), .device = sdltest::device(512, 384), .seed = 7});
    std::string err;
    auto be = sdl::Backend::create(eng, {.windowWidth = 512, .windowHeight = 384}, &err);
    if (!be) GTEST_SKIP() << "no window on this video driver: " << err;
    if (be->stats().software) GTEST_SKIP() << "a software renderer in the window too";
    eng.fonts = be->fonts();
    expectScreenLeavesTransparentPixels(eng, *be, 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScreenAtAlpha, ::testing::ValuesIn(kScreenCases),
                         [](const ::testing::TestParamInfo<ScreenCase>& i) {
    std::string n;
    // Test names may hold just letters, digits and underscores and must be unique, so "plain rect"
    // becomes plain_rect. The cast is needed because isalnum is undefined for negative char
    // values.
    for (const char* p = i.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// Pixels of the last frame in a content box that match a colour exactly.
int countIn(const sdltest::Scene& s, float cx0, float cy0, float cx1, float cy1, sdltest::Rgb want) {
    // Content units become pixels by truncation, and the right and bottom edges are left out. At
    // 0.25 pixels per unit, 300 to 724 covers columns 75 to 180, which is 106 pixels.
    const float k = s.ppu();
    int n = 0;
    for (int y = int(cy0 * k); y < int(cy1 * k); ++y)
        for (int x = int(cx0 * k); x < int(cx1 * k); ++x) n += near(sdltest::rgb(s.frame.at(x, y)), want, 0) ? 1 : 0;
    return n;
}

TEST(DrawKinds, WireframeDrawsTheOutlinesOfTrianglesInsteadOfTheirFill) {
    sdltest::Scene s;
    newRect(s.stage(), 512, 768, 400, 400)->fill.color = {1, 0, 0, 1};  // 100 x 100 pixels
    auto im = s.eng.newImage(s.stage(), "white.png", 400, 400);
    im->x = 1536, im->y = 768;
    im->fill.color = {1, 0, 0, 1};
    im->rotation = 10;
    newCircle(s.stage(), 1024, 300, 150)->fill.color = {1, 0, 0, 1};
    auto mesh = newMesh(s.stage());
    mesh->x = 1024, mesh->y = 1300;
    mesh->vertices = {{-100, -100, 0, 0, {1, 0, 0, 1}},
                      {100, -100, 1, 0, {1, 0, 0, 1}},
                      {0, 100, 0.5f, 1, {1, 0, 0, 1}}};
    mesh->indices = {0, 1, 2};
    struct Region {
        const char* name;
        float x0, y0, x1, y1;
    };
    // Each box leaves a small margin around its object and touches no other object, so a count
    // belongs to one kind. The image turned by 10 degrees reaches about 232 units from its centre,
    // from 1304, which the box starting at 1300 still takes in.
    const Region regions[] = {{"rect", 300, 556, 724, 980},
                              {"image quad", 1300, 530, 1772, 1006},
                              {"circle", 860, 140, 1190, 460},
                              {"mesh", 900, 1190, 1150, 1410}};
    s.draw();
    // The smallest fill is the mesh, a triangle of 50 x 50 / 2 = 1250 pixels, so 800 leaves room
    // for edge rounding. The colour must match exactly, so blended edge pixels do not count.
    for (auto& r : regions) EXPECT_GT(countIn(s, r.x0, r.y0, r.x1, r.y1, {255, 0, 0}), 800) << r.name << " filled";

    // setWireframe is a callable member that may be unset, so it is checked before it is called.
    ASSERT_TRUE(s.eng.setWireframe);
    s.eng.setWireframe(true);
    s.draw();
    for (auto& r : regions) {
        EXPECT_EQ(countIn(s, r.x0, r.y0, r.x1, r.y1, {255, 0, 0}), 0) << r.name << ": no fill";
        // Outlines are expected in pure white although each object is red, so leftover fill and
        // drawn lines can be counted apart.
        EXPECT_GT(countIn(s, r.x0, r.y0, r.x1, r.y1, {255, 255, 255}), 100) << r.name << ": its outlines";
    }
    // The rect: four sides and a diagonal of 100 pixels, about 500 pixels of outline.
    EXPECT_LT(countIn(s, 300, 556, 724, 980, {255, 255, 255}), 800);

    s.eng.setWireframe(false);
    s.draw();
    // Switching back must restore the fill: the rect covers 100 x 100 = 10000 pixels, and 9000
    // allows for its edges.
    EXPECT_GT(countIn(s, 300, 556, 724, 980, {255, 0, 0}), 9000);
}

TEST(DrawKinds, TextureMemoryIsTheSumOfTheTexturesHeld) {
    sdltest::Scene s;
    s.draw();
    // Later sizes are measured against this baseline, so whatever the backend already holds does
    // not matter.
    const uint64_t before = s.be->textureBytes();
    auto a = s.eng.newImage(s.stage(), "white.png", 100, 100);  // 16 x 16 each
    auto b = s.eng.newImage(s.stage(), "quad.png", 100, 100);
    auto c = s.eng.newImage(s.stage(), "quad.png", 100, 100);  // the same texture again
    s.draw();
    // Two files of 16 x 16 at 4 bytes a pixel make 2048 bytes; counting the third image separately
    // would give 3072.
    EXPECT_EQ(s.be->textureBytes() - before, 2u * 16 * 16 * 4);
    ASSERT_TRUE(s.eng.textureBytes);
    EXPECT_EQ(s.eng.textureBytes(), s.be->textureBytes());
    auto snap = s.eng.newSnapshot(s.stage(), 400, 400);  // 100 x 100 pixels, drawn and shown
    newRect(snap->content.get(), 0, 0, 100, 100);
    s.draw();
    // The snapshot adds at least 100 x 100 x 4 = 40000 bytes. The check is a lower bound, as the
    // backend may keep more than one texture for it.
    EXPECT_GE(s.be->textureBytes() - before, 2u * 16 * 16 * 4 + 100u * 100 * 4);
    // The list's element type is spelled out because the handles point to different classes, from
    // which no common type is deduced.
    for (DisplayObject* o : std::initializer_list<DisplayObject*>{a.get(), b.get(), c.get(), snap.get()})
        o->removeSelf();
    s.be->sweepTextures();
    EXPECT_EQ(s.be->textureBytes(), before);
}

TEST(DrawKinds, SnapshotRedrawsOnlyWhenInvalidated) {
    sdltest::Scene s;
    auto snap = s.eng.newSnapshot(s.stage(), 400, 400);
    snap->x = 1024, snap->y = 768;
    auto r = newRect(snap->content.get(), 0, 0, 400, 400);
    r->fill.color = {1, 0, 0, 1};
    s.draw();
    EXPECT_TRUE(near(s.at(1024, 768), kRed, 1));
    r->fill.color = {0, 0, 1, 1};
    s.draw();
    EXPECT_TRUE(near(s.at(1024, 768), kRed, 1)) << "changes show only after invalidate";
    snap->invalidate();
    s.draw();
    EXPECT_TRUE(near(s.at(1024, 768), kBlue, 1));
    // Three draws but two renders: the first fill and the one after invalidate. The middle draw
    // reused the stored picture, stale colour included.
    EXPECT_EQ(s.be->stats().snapshotRenders, 2u);
}

TEST(DrawKinds, SnapshotKeepsTheColourOfSoftEdges) {
    // A white shape at half alpha inside a snapshot, over white: drawn straight it is white;
    // a snapshot over transparent black must not darken it.
    sdltest::Scene s;
    newRect(s.stage(), 1024, 768, 2048, 1536)->fill.color = {1, 1, 1, 1};
    auto snap = s.eng.newSnapshot(s.stage(), 400, 400);
    snap->x = 1024, snap->y = 768;
    // Half white over white gives 0.5 + 0.5 = 1. Were the colour weighed by alpha once inside the
    // snapshot and again when it is shown, the result would be 0.25 + 0.5 = 0.75, a visible grey
    // of 191.
    newRect(snap->content.get(), 0, 0, 300, 300)->fill.color = {1, 1, 1, 0.5f};
    s.draw();
    EXPECT_TRUE(near(s.at(1024, 768), kWhite, 2));
}

TEST(DrawKinds, CaptureKeepsTheFrameOfItsMoment) {
    sdltest::Scene s;
    auto r = newRect(s.stage(), 1024, 768, 2048, 1536);
    r->fill.color = {1, 0, 0, 1};
    auto cap = s.eng.captureScreen(s.stage());
    // The step has to come before the colour change below; otherwise the capture would fill with
    // the blue page.
    s.eng.step();  // the capture fills at the end of the frame
    r->fill.color = {0, 0, 1, 1};
    newRect(s.stage(), 300, 300, 200, 200)->fill.color = {0, 1, 0, 1};  // above the capture
    s.draw();
    EXPECT_TRUE(near(s.at(1024, 768), kRed, 1)) << "the capture covers the changed page";
    EXPECT_TRUE(near(s.at(300, 300), kGreen, 1));
    cap->alpha = 0.5f;
    s.draw();
    // Half of the captured red over half of the blue beneath gives (128, 0, 128). A capture with
    // transparent pixels of its own would let through more blue.
    EXPECT_TRUE(near(s.at(1024, 768), {128, 0, 128}, 3)) << "an opaque capture fades evenly";
    cap->removeSelf();
    s.draw();
    EXPECT_TRUE(near(s.at(1024, 768), kBlue, 1));
    // The handle cap is still alive here, so what releases the capture's texture is leaving the
    // tree, not the end of the last reference.
    s.be->sweepTextures();
    EXPECT_EQ(s.be->stats().captures, 0u);
}

// Walks the life of cached textures: a file is loaded on the first draw that shows it, shared by
// each image that names it, and kept as long as an object in the tree uses it, shown or not.
TEST(DrawKinds, TexturesOfImagesNoLongerInTheTreeAreReleased) {
    sdltest::Scene s;
    auto a = s.eng.newImage(s.stage(), "quad.png", 100, 100);
    auto b = s.eng.newImage(s.stage(), "quad.png", 100, 100);
    auto c = s.eng.newImage(s.stage(), "white.png", 100, 100);
    c->visible = false;  // hidden images keep their texture
    s.draw();
    EXPECT_EQ(s.be->stats().images, 1u) << "hidden images load when first shown";
    c->visible = true;
    s.draw();
    EXPECT_EQ(s.be->stats().images, 2u);
    EXPECT_EQ(s.be->stats().imageLoads, 2u) << "one texture per file";
    a->removeSelf();
    s.be->sweepTextures();
    EXPECT_EQ(s.be->stats().images, 2u) << "quad.png is still used by b";
    b->removeSelf();
    // Hidden but still in the tree, c must keep its texture through the sweep while quad.png, with
    // both users gone, is dropped.
    c->visible = false;
    s.be->sweepTextures();
    EXPECT_EQ(s.be->stats().images, 1u);
    c->removeSelf();
    // No sweep is called by hand: advancing past 2000 ms makes the engine's frames trigger it.
    s.eng.advance(2100);  // the periodic sweep, every 2 s of frames
    EXPECT_EQ(s.be->stats().images, 0u);
}

// Headless, frames are drawn only for captures and screenshots: what a capture drew and the
// capture itself are let go on the engine's frames all the same.
TEST(DrawKinds, TexturesLeftByCapturesAreReleasedWithoutDrawing) {
    sdltest::Scene s;
    auto im = s.eng.newImage(s.stage(), "quad.png", 400, 400);
    auto snap = s.eng.newSnapshot(s.stage(), 400, 400);
    newRect(snap->content.get(), 0, 0, 300, 300)->fill.color = {1, 0, 0, 1};
    auto t = s.eng.newText(s.stage(), "Dissolve", "", 60);
    s.eng.remeasure(*t);
    auto cap = s.eng.captureScreen(s.stage());
    s.eng.step();
    sdl::BackendStats held = s.be->stats();
    EXPECT_EQ(held.images, 1u);
    EXPECT_EQ(held.snapshots, 1u);
    EXPECT_EQ(held.texts, 1u);
    EXPECT_EQ(held.captures, 1u);
    // The casts bring four handle types to one base pointer, which the braced list needs to deduce
    // its type.
    for (auto* o : {static_cast<DisplayObject*>(im.get()), static_cast<DisplayObject*>(snap.get()),
                    static_cast<DisplayObject*>(t.get()), static_cast<DisplayObject*>(cap.get())})
        o->removeSelf();
    // Twice the sweep interval, so a full sweep falls inside it wherever the last one happened.
    // Nothing is drawn in between; the release has to come from the engine's frames.
    s.eng.advance(4000);
    sdl::BackendStats left = s.be->stats();
    EXPECT_EQ(left.images, 0u);
    EXPECT_EQ(left.snapshots, 0u);
    EXPECT_EQ(left.texts, 0u);
    EXPECT_EQ(left.captures, 0u);
    EXPECT_EQ(left.draws, 0u) << "nothing was drawn but the capture";
}

TEST(DrawKinds, BadImageFilesDrawNothingWithOneDiagnosticEach) {
    sdltest::Scene s;
    for (const char* f : {"corrupt.png", "notpng.png", "missing.png"}) {
        auto im = s.eng.newImage(s.stage(), f, 200, 200);
        im->x = 1024, im->y = 768;
    }
    // Cleared after the images are created, so the count below takes in just the lines told while
    // drawing.
    s.eng.diag.clearHistory();
    s.draw();
    s.draw();
    EXPECT_TRUE(near(s.at(1024, 768), kBlack, 0));
    int lines = 0;
    // rfind with position 0 tests whether the line starts with the text. Two draws of three bad
    // files must give three lines, not six: a failure is remembered and not reported again.
    for (auto& l : s.eng.diag.history()) lines += l.rfind("image '", 0) == 0;
    EXPECT_EQ(lines, 3);
}

// Decoded ahead on worker threads or on first use, pictures draw the same and bad files
// tell the same lines at the same moment: when first drawn.
TEST(DrawKinds, PicturesDecodedAheadDrawAndTellAsOnFirstUse) {
    // 0 threads decodes on first use, 2 decodes ahead; the same expectations hold for both, apart
    // from the number of loads.
    for (int threads : {0, 2}) {
        Engine eng({.assetRoot = sdltest::fixtures(), .device = sdltest::device(512, 384), .seed = 7});
        std::string err;
        auto be = sdl::Backend::create(eng, {.headless = true, .decodeThreads = threads}, &err);
        ASSERT_TRUE(be) << err;
        auto im = eng.newImage(eng.stage.get(), "quad.png", 400, 400);
        im->x = 1024, im->y = 768;
        for (const char* f : {"corrupt.png", "missing.png"})
            eng.newImage(eng.stage.get(), f, 100, 100)->visible = false;
        auto gone = eng.newImage(eng.stage.get(), "sheet.png", 100, 100);
        eng.diag.clearHistory();
        eng.step();  // asked of the decoder here, when there is one
        // Taken out after its decoding may have begun, so a result that arrives for a picture
        // nobody needs any more has to be dropped.
        gone->removeSelf();
        be->sweepTextures();
        EXPECT_TRUE(eng.diag.history().empty()) << threads << " threads: nothing told before drawing";
        for (auto& o : eng.stage->children()) o->visible = true;
        be->draw();
        sdl::FramePixels px;
        ASSERT_TRUE(be->readFrame(px));
        // At 0.25 pixels per unit the picture is 100 pixels wide around (256, 192), so 25 pixels
        // off is the middle of a quarter.
        EXPECT_TRUE(near(sdltest::rgb(px.at(256 - 25, 192 - 25)), kRed, 4)) << threads << " threads";
        EXPECT_TRUE(near(sdltest::rgb(px.at(256 + 25, 192 + 25)), kWhite, 4)) << threads << " threads";
        int lines = 0;
        for (auto& l : eng.diag.history()) lines += l.rfind("image '", 0) == 0;
        // One line for the corrupt file and one for the missing one. Their images were hidden
        // during the step, and the lines come once they are shown and drawn.
        EXPECT_EQ(lines, 2) << threads << " threads";
        // The removed picture may have become a texture before it went (a worker can
        // finish it within the step); it is not held after the sweep either way.
        EXPECT_EQ(be->stats().images, 1u) << threads << " threads";
        // With workers, sheet.png may have been loaded before it was removed, which allows a
        // second load; without them, nothing but quad.png is ever drawn.
        EXPECT_LE(be->stats().imageLoads, threads ? 2u : 1u) << threads << " threads";
    }
}

TEST(DrawKinds, TooLargeImageIsScaledDownWithADiagnostic) {
    const std::string dir = tempDir();
    // Very wide but two rows high: it exceeds the size limit while the file stays small. The
    // single colour survives any scaling, so the pixel test below does not depend on the filter.
    SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, 16400, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(big, nullptr);
    SDL_FillRect(big, nullptr, SDL_MapRGBA(big->format, 0, 255, 0, 255));
    ASSERT_EQ(IMG_SavePNG(big, (dir + "/big.png").c_str()), 0);
    SDL_FreeSurface(big);
    sdltest::Scene s(512, 384, dir);
    auto im = s.eng.newImage(s.stage(), "big.png", 2048, 400);
    im->x = 1024, im->y = 768;
    s.draw();
    EXPECT_TRUE(s.eng.diag.seen("scaled down"));
    EXPECT_TRUE(near(s.at(1024, 768), kGreen, 2));
}

TEST(DrawKinds, ScreenshotsAreOpaqueAndIdenticalForIdenticalRuns) {
    const std::string dir = tempDir();
    // Builds a new scene on each call so that nothing cached carries over between the two files.
    // It mixes a gradient, a turned and faded picture, outlined accented text and a filter, so
    // that an unsteady step in any of these would show as differing bytes.
    auto shoot = [&](const std::string& file) {
        sdltest::Scene s(300, 200);
        auto bg = newRect(s.stage(), 1000, 700, 1600, 1200);
        bg->fill.kind = PaintKind::Gradient;
        bg->fill.gradientFrom = {1, 0.8f, 0.2f, 1};
        bg->fill.gradientTo = {0.1f, 0.2f, 0.9f, 0.6f};
        auto im = s.eng.newImage(s.stage(), "quad.png", 300, 300);
        im->x = 700, im->y = 600, im->rotation = 20, im->alpha = 0.7f;
        auto t = s.eng.newText(s.stage(), "Ébène à l'école", "", 90);
        t->x = 1100, t->y = 1100, t->outline = 4, t->fill.color = {1, 1, 1, 1};
        s.eng.remeasure(*t);
        auto iris = newRect(s.stage(), 1100, 768, 2200, 1536);
        iris->fill.color = {0, 0, 0, 1};
        iris->filter = {.kind = FilterKind::Iris, .aperture = 0.6f, .aspectRatio = 2200.0f / 1536, .smoothness = 0.3f};
        s.be->draw();
        EXPECT_TRUE(s.be->savePNG(file));
    };
    shoot(dir + "/a.png");
    shoot(dir + "/b.png");
    const std::string a = slurp(dir + "/a.png"), b = slurp(dir + "/b.png");
    // Rules out two empty strings, which slurp returns for files it cannot read and which would
    // compare equal.
    ASSERT_GT(a.size(), 100u);
    EXPECT_EQ(a, b);
    SDL_Surface* back = IMG_Load((dir + "/a.png").c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 300);
    EXPECT_EQ(back->h, 200);
    // The loaded file's format is the library's choice; converting to ARGB8888 puts alpha in the
    // top byte, which the shift by 24 below relies on.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_ARGB8888, 0);
    bool opaque = true;
    for (int y = 0; y < argb->h; ++y) {
        // Rows are stepped by pitch in bytes, since a surface may pad its rows beyond width times
        // four.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) opaque = opaque && (row[x] >> 24) == 255;
    }
    EXPECT_TRUE(opaque);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(back);
}

// The height stays 1536 and the width follows the device: 480 / 270 x 1536 = 2730.7, cut to 2730.
// The strip covers 2630 to 2730, and pixel 478 corresponds to about 2719, inside it.
TEST(DrawKinds, ContentAreaIsLetterboxedIntoAWideDevice) {
    // A 16:9 device: the content area is 2730 x 1536 and fills the whole width.
    sdltest::Scene s(480, 270);
    EXPECT_EQ(s.eng.contentWidth(), 2730);
    auto r = newRect(s.stage(), s.eng.contentWidth() - 50, 768, 100, 1536);
    r->fill.color = {1, 1, 1, 1};
    s.draw();
    EXPECT_EQ(s.frame.w, 480);
    EXPECT_TRUE(near(sdltest::rgb(s.frame.at(478, 135)), kWhite, 0)) << "the right edge of the content is the device's";
}

}  // namespace

// On the software renderer, scaled and mirrored upright pictures are stretched by the
// drawer itself (no temporary surfaces a call): the pixels are the renderer's own copy's
// within a level (the tint and alpha are applied before its blend, not inside it). A picture
// zoomed far past the frame (only its visible part is sampled) stays within a level or two
// of it; a turned one (filtered once, not scaled and then turned) within a few levels, but
// for its outline.
struct StretchCase {
    const char* name;
    float xScale, yScale, rotation;
    int tolerance;  // levels per colour channel
    int outline;    // pixels allowed beyond it (the outline of a turned picture)
};

void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class StretchedCopies : public ::testing::TestWithParam<StretchCase> {};

// Draws one picture twice on the same renderer, first through the backend and then with SDL's own
// copy, and compares the frames pixel by pixel. The second drawing must repeat size, place, tint,
// alpha and filter of the first exactly, or the differences say nothing about the stretching.
TEST_P(StretchedCopies, MatchTheRenderersOwnCopy) {
    const auto& c = GetParam();
    const std::string dir = tempDir();
    // Smooth gradients and a soft alpha, so that every filter tap shows.
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(pic, nullptr);
    for (int y = 0; y < pic->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pic->pixels) + y * pic->pitch);
        for (int x = 0; x < pic->w; ++x)
            row[x] = SDL_MapRGBA(pic->format, Uint8(x * 4), Uint8(y * 5), Uint8((x * y) & 255), Uint8(128 + x + y));
    }
    // pic is kept after saving: the reference texture is made from the same pixels the backend
    // reads back from the file.
    ASSERT_EQ(IMG_SavePNG(pic, (dir + "/gradient.png").c_str()), 0);
    sdltest::Scene s(512, 384, dir);
    auto im = s.eng.newImage(s.stage(), "gradient.png", 200, 160);
    im->x = 1024, im->y = 768;
    im->xScale = c.xScale, im->yScale = c.yScale, im->rotation = c.rotation;
    im->alpha = 0.6f;
    // The tint and alpha must match the reference set below: 0.8 x 255 = 204, 0.6 x 255 = 153, and
    // alpha 0.6 again 153.
    im->fill.color = Color{1, 0.8f, 0.6f, 1};
    s.draw();
    // A copy of the frame taken before the renderer is used again, so it stays as the backend drew
    // it.
    const engine::sdl::FramePixels ours = s.frame;

    // The same picture copied by the renderer: an upright box, mirrored as the scales say.
    SDL_Renderer* r = s.be->renderer();
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, pic);
    SDL_FreeSurface(pic);
    ASSERT_NE(tex, nullptr);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, 255, 204, 153);
    SDL_SetTextureAlphaMod(tex, 153);
    // Target and clip are reset and the frame cleared to black, so that neither the backend's last
    // state nor its picture leaks into the reference.
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    // Goes from picture units to pixels: scaled by 1.3, the 200 x 160 picture is 65 x 52 pixels,
    // from (223.5, 166) to (288.5, 218).
    const Affine m = Affine{s.ppu(), 0, 0, s.ppu(), 0, 0} * im->localTransform();
    const Point p0 = m.apply({-100, -80}), p1 = m.apply({100, 80});
    if (c.rotation == 0) {
        // Under a negative scale p0 and p1 change sides. SDL wants a box with positive size, so
        // the smaller corner and the absolute extent are taken and the mirroring is passed on as a
        // flip.
        const SDL_FRect dst{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
        const int flip = (c.xScale < 0 ? SDL_FLIP_HORIZONTAL : 0) | (c.yScale < 0 ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyExF(r, tex, nullptr, &dst, 0, nullptr, SDL_RendererFlip(flip));
    } else {
        // SDL turns the box around its own centre when no pivot is given, so an unturned box
        // around the mapped middle is passed with the angle. This branch sets no flip, so a turned
        // case needs positive scales.
        const Point mid = m.apply({0, 0});
        const float w = 200 * c.xScale * s.ppu(), h = 160 * c.yScale * s.ppu();
        const SDL_FRect dst{mid.x - w / 2, mid.y - h / 2, w, h};
        SDL_RenderCopyExF(r, tex, nullptr, &dst, c.rotation, nullptr, SDL_FLIP_NONE);
    }
    // Runs the queued copy while the texture it reads from still exists.
    SDL_RenderFlush(r);
    SDL_DestroyTexture(tex);
    engine::sdl::FramePixels theirs;
    theirs.w = ours.w, theirs.h = ours.h;
    theirs.rgb.resize(size_t(ours.w) * ours.h);
    // RGB888 takes four bytes a pixel with an unused top byte, hence the row length of width times
    // four.
    ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB888, theirs.rgb.data(), ours.w * 4), 0);

    int worst = 0;
    long differing = 0, far = 0;
    for (size_t i = 0; i < ours.rgb.size(); ++i) {
        const Rgb a = sdltest::rgb(ours.rgb[i]), b = sdltest::rgb(theirs.rgb[i]);
        // A pixel counts by its worst channel, so an error in one colour is not averaged away by
        // the other two.
        const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        worst = std::max(worst, d);
        differing += d > 0;
        far += d > c.tolerance;
    }
    // Upright cases allow no pixel beyond their tolerance. The turned one allows 240, about the
    // length of its outline, 2 x (65 + 52) = 234 pixels, where the two ways of turning cover edge
    // pixels differently.
    EXPECT_LE(far, c.outline) << c.name << ": " << differing << " pixels differ, by at most " << worst;
    // Something was drawn: the picture covers the middle.
    EXPECT_NE(ours.at(ours.w / 2, ours.h / 2), 0u) << c.name;
}

// The zoomed case makes the picture 2000 x 1600 pixels in a 512 x 384 frame, so most of it falls
// outside.
INSTANTIATE_TEST_SUITE_P(Kinds, StretchedCopies,
                         // Within two levels: the copies that go straight into the frame
                         // sample the part that shows themselves, with finer weights than
                         // the renderer's stretch.
                         ::testing::Values(StretchCase{"enlarged", 1.3f, 1.3f, 0, 2, 0},
                                           StretchCase{"shrunk", 0.7f, 0.55f, 0, 2, 0},
                                           StretchCase{"mirrored", -1.3f, 1.3f, 0, 2, 0},
                                           StretchCase{"upside down and squashed", 1.3f, -0.7f, 0, 2, 0},
                                           StretchCase{"zoomed far past the frame", 40, 40, 0, 2, 0},
                                           StretchCase{"turned", 1.3f, 1.3f, 30, 16, 240}));

// Decoding ahead asks only for the pictures of objects that show (a hidden one is decoded
// when it first shows), and a picture whose objects have left the tree is released on the
// next frame, not at the next sweep.
TEST(DrawKinds, DecodingAheadTakesShownPicturesAndLetsGoOfLeftOnes) {
    Engine eng({.assetRoot = sdltest::fixtures(), .device = sdltest::device(512, 384), .seed = 7});
    std::string err;
    auto be = sdl::Backend::create(eng, {.headless = true, .decodeThreads = 2}, &err);
    ASSERT_TRUE(be) << err;
    auto hidden = eng.newImage(eng.stage.get(), "quad.png", 400, 400);
    hidden->x = 1024, hidden->y = 768;
    hidden->visible = false;
    auto group = newGroup(eng.stage.get());
    group->visible = false;
    // This image is visible by its own flag; it is the parent that hides it, so the check has to
    // look up the tree and not at the object alone.
    eng.newImage(group.get(), "sheet.png", 100, 100);  // hidden by its group
    eng.step();
    be->draw();
    EXPECT_EQ(be->stats().images, 0u) << "nothing hidden is decoded";
    EXPECT_EQ(be->stats().imageLoads, 0u);

    hidden->visible = true;
    eng.step();
    // Drawn one step after showing. The picture must be there whether or not a worker had finished
    // it by then, so it may not appear a frame late.
    be->draw();
    sdl::FramePixels px;
    ASSERT_TRUE(be->readFrame(px));
    EXPECT_TRUE(near(sdltest::rgb(px.at(256 - 25, 192 - 25)), kRed, 4)) << "drawn on the frame it shows";
    EXPECT_EQ(be->stats().images, 1u);

    hidden->removeSelf();
    // Neither a draw nor a sweep follows the removal; the step by itself has to release the
    // texture.
    eng.step();
    EXPECT_EQ(be->stats().images, 0u) << "released on the next frame";
}

// Pictures for a renderer that takes RGBA in either byte order keep the order they were
// read in (one copy of the pixels fewer); others, and pictures without alpha, become ARGB.
TEST(DrawKinds, DecodedPicturesKeepTheirRgbaOrderWhenAsked) {
    const std::string dir = tempDir();
    SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_TRUE(rgba && rgb);
    SDL_FillRect(rgba, nullptr, SDL_MapRGBA(rgba->format, 10, 20, 30, 128));
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 10, 20, 30));
    ASSERT_EQ(IMG_SavePNG(rgba, (dir + "/rgba.png").c_str()), 0);
    ASSERT_EQ(IMG_SavePNG(rgb, (dir + "/rgb.png").c_str()), 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(rgb);
    auto read = IMG_Load((dir + "/rgba.png").c_str());
    ASSERT_NE(read, nullptr);
    // The byte order IMG_Load delivers is looked up at run time instead of assumed, as it is the
    // library's choice.
    const Uint32 asRead = read->format->format;
    SDL_FreeSurface(read);
    struct Case {
        const char* file;
        bool anyRgba;
        Uint32 want;
    };
    // One case per rule: alpha with any order allowed keeps the order read; alpha without that
    // permission becomes ARGB; no alpha becomes ARGB even with it.
    for (const Case& c : {Case{"rgba.png", true, asRead}, Case{"rgba.png", false, SDL_PIXELFORMAT_ARGB8888},
                          Case{"rgb.png", true, SDL_PIXELFORMAT_ARGB8888}}) {
        auto d = sdl::decodePicture(dir + "/" + c.file, 64, 64, c.anyRgba);
        ASSERT_TRUE(d.surface) << c.file << ": " << d.error;
        EXPECT_EQ(d.surface->format->format, c.want) << c.file << (c.anyRgba ? " any order" : "");
        Uint8 r, g, b, a;
        // Reads the first pixel through the surface's own format, so a surface whose label and
        // byte order disagree would fail, for instance as 30, 20, 10. Reading a Uint32 is valid
        // because the expected formats have four bytes a pixel.
        SDL_GetRGBA(*static_cast<Uint32*>(d.surface->pixels), d.surface->format, &r, &g, &b, &a);
        EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{10, 20, 30})) << c.file;
    }
}
