// The utilities that nothing in the book loads: the wallpaper tiler, the file check and
// the cube sky.
#include <dirent.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "book/presets/tiles.h"
#include "book/scripts/routines.h"
#include "book/scripts/skybox.h"
#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;

// The fixture is made with `start` off. Diagnostics are silenced, yet `diagSeen` can still find
// them, which the tests below rely on.
struct Utils : ::testing::Test {
    BookFixture f{FixtureOptions{.start = false}};
    void SetUp() override { f.eng().diag.setSilenced(true); }
    // Writes a file below the asset folder, making its parent folders first. The stream is a
    // temporary, so it is flushed and closed by the end of the statement and the file is complete
    // when the test looks for it.
    void file(const std::string& rel, const std::string& bytes = "x") {
        auto p = std::filesystem::path(f.assetDir()) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
};

// ---------------------------------------------------------------------------
// tiles

struct CountCase {
    double extent, size, gap;
    int n;
};

// Cases print by name in test logs.
void PrintTo(const CountCase& c, std::ostream* os) {
    *os << "extent " << c.extent << ", size " << c.size << ", gap " << c.gap;
}

class TileCounts : public ::testing::TestWithParam<CountCase> {};

// The count is the smallest n for which n x (size + gap) is greater than the extent. Reaching the
// edge exactly is not enough, so a fifth tile follows 4 x 512 = 2048.
TEST_P(TileCounts, FewestThatReachPastTheEdge) {
    const CountCase& c = GetParam();
    EXPECT_EQ(Tiles::countFor(c.extent, c.size, c.gap), c.n) << c.extent << " / (" << c.size << " + " << c.gap << ")";
}

// For an extent of 1536 with size 100 and gap -50 the step is 50: 30 tiles reach 1500 and 31 reach
// 1550. A step of zero, a negative size or a NaN gives 0 tiles, which keeps a grid from being
// built at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileCounts,
    ::testing::Values(CountCase{2048, 512, 0, 5},                                  // 4 x 512 only reaches the edge
                      CountCase{2048, 500, 12, 5}, CountCase{2048, 3000, 0, 1},    // wider than the screen
                      CountCase{2048, 2047, 0, 2}, CountCase{1536, 100, -50, 31},  // gaps may overlap tiles
                      CountCase{0, 100, 0, 1},                                     // always at least one
                      CountCase{2048, 0, 0, 0},                                    // no step: no grid
                      CountCase{2048, 100, -100, 0}, CountCase{2048, -10, 0, 0}, CountCase{2048, NAN, 0, 0}));

TEST_F(Utils, WallpaperColumnsTouchAndEveryOtherIsUpsideDown) {
    auto g = engine::newGroup(f.eng().stage.get());
    Tiles(f.book()).wPaper({.group = g, .obj = "images/com/paper.png", .w = 512, .h = 512});
    // Down the screen, 3 x 512 = 1536 only meets the lower edge, so a fourth row is added just as
    // a fifth column is.
    ASSERT_EQ(g->numChildren(), 5u);  // 2048 x 1536: 5 columns of 4 rows
    for (size_t i = 0; i < 5; ++i) {
        // The group holds columns and each column holds its images, so an image is found by column
        // first and row second.
        auto col = std::dynamic_pointer_cast<engine::Group>(g->child(i));
        ASSERT_TRUE(col);
        ASSERT_EQ(col->numChildren(), 4u);
        for (size_t j = 0; j < 4; ++j) {
            auto img = std::dynamic_pointer_cast<engine::ImageObject>(col->child(j));
            ASSERT_TRUE(img);
            // The name is the file's stem with the column and row, both counted from 1: the first
            // image is `paper_1_1`.
            EXPECT_EQ(img->name, "paper_" + std::to_string(i + 1) + "_" + std::to_string(j + 1));
            EXPECT_EQ(img->width, 512);
            EXPECT_EQ(img->height, 512);
            // The second and fourth columns are flipped. The flip is about the tile's centre, so
            // it does not move the tile and the bounds checked below are the same for both kinds
            // of column.
            EXPECT_EQ(img->yScale, i % 2 == 1 ? -1 : 1) << img->name;
            auto b = img->contentBounds();
            EXPECT_FLOAT_EQ(b.xMin, 512.f * i) << "columns touch";
            EXPECT_FLOAT_EQ(b.yMin, 512.f * j) << "rows touch";
            EXPECT_FLOAT_EQ(b.width(), 512);
        }
    }
}

TEST_F(Utils, WallpaperGapsAndOneWideColumn) {
    auto g = engine::newGroup();
    // Across, the step is 3000 + 10 = 3010, which passes 2048 with one column. Down, it is 400 +
    // 20 = 420, and four rows reach 1680.
    Tiles(f.book()).wPaper({.group = g, .obj = "images/com/paper.png", .w = 3000, .h = 400, .xGap = 10, .yGap = 20});
    ASSERT_EQ(g->numChildren(), 1u);
    auto col = std::dynamic_pointer_cast<engine::Group>(g->child(0));
    ASSERT_EQ(col->numChildren(), 4u);  // 3 x 420 = 1260 does not pass 1536
    // Tiles are placed by their centres: 3000 / 2 = 1500 and 400 / 2 = 200. The gap follows a tile
    // and does not shift the first one.
    EXPECT_EQ(col->child(0)->x, 1500);
    EXPECT_EQ(col->child(0)->y, 200);
    // The fourth centre is at 1460, so that tile starts at 1260, still above the lower edge, and
    // runs past it.
    EXPECT_EQ(col->child(3)->y, 200 + 3 * 420);
    EXPECT_TRUE(f.diagSeen("images/com/paper.png")) << "a missing tile image is one diagnostic, and the grid is built";
}

TEST_F(Utils, WallpaperThatCannotBeFormedBuildsNothing) {
    auto g = engine::newGroup();
    Tiles t(f.book());
    // A width of 0 gives no columns. In the next call height 10 with gap -10 makes a step of 0,
    // which gives no rows.
    t.wPaper({.group = g, .obj = "images/com/paper.png", .w = 0, .h = 100});
    t.wPaper({.group = g, .obj = "images/com/paper.png", .w = 100, .h = 10, .yGap = -10});
    // A step of 0.01 would ask for some 204,800 columns of 153,600 rows. The call has to refuse by
    // the count, before it creates any image.
    t.wPaper({.group = g, .obj = "images/com/paper.png", .w = 0.01f, .h = 0.01f});  // millions of tiles
    EXPECT_EQ(g->numChildren(), 0u);
    EXPECT_TRUE(f.diagSeen("too many"));
    // With no group to fill, the call reports it and returns.
    t.wPaper({.obj = "images/com/paper.png", .w = 100, .h = 100});
    EXPECT_TRUE(f.diagSeen("wPaper: no group"));
}

// ---------------------------------------------------------------------------
// routines

size_t openFiles() {
    // The count includes the entries "." and ".." and the descriptor that `opendir` itself holds.
    // These are the same in every call, so only a difference between two counts means anything.
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

TEST_F(Utils, FileExistsOnlyForReadableFilesBelowTheAssetRoot) {
    file("images/com/here.png");
    file("text/empty.txt", "");
    Routines r(f.book());
    const size_t before = openFiles();
    struct Case {
        std::string name;
        bool exists;
    };
    // The path with ".." in the middle leads to a file that does exist below the root and is still
    // refused: any such step counts as leaving. An empty file exists, since its size does not
    // matter.
    for (const Case& c : std::vector<Case>{{"images/com/here.png", true},
                                           {"text/empty.txt", true},
                                           {"images/com/missing.png", false},
                                           {"images/com", false},  // a folder is no file
                                           {"images/com/../com/here.png", false},
                                           {"../outside.txt", false},
                                           {"/etc/hostname", false},
                                           {"", false}})
        EXPECT_EQ(r.fileExists(c.name), c.exists) << c.name;
    EXPECT_EQ(openFiles(), before) << "nothing is left open";
}

// The base folder: the documents and temporary folders answer for their own files only,
// with the same confinement; a folder the run has not got holds nothing.
TEST_F(Utils, FileExistsInTheDocumentsAndTemporaryFolders) {
    namespace fs = std::filesystem;
    // Both folders lie beside the asset folder, with its name plus a suffix. That makes them real
    // neighbours which a path with ".." could reach, as one of the cases tries.
    const fs::path docs = fs::path(f.assetDir()).string() + "_documents";
    const fs::path tmp = fs::path(f.assetDir()).string() + "_temporary";
    Routines r(f.book());
    EXPECT_FALSE(r.fileExists("saved.json", engine::BaseDir::Documents));  // no folder yet
    for (const auto& d : {docs, tmp}) {
        // Leftovers of an earlier run would make the cases answer for the wrong files, so each
        // folder starts empty.
        fs::remove_all(d);
        fs::create_directories(d);
    }
    std::ofstream(docs / "saved.json") << "{}";
    std::ofstream(tmp / "stroked1.png") << "x";
    file("images/com/here.png");
    // From here on the two bases have a folder. The same question for `saved.json` was answered
    // with false above, before this call.
    f.eng().assets.setFolder(engine::BaseDir::Documents, docs.string());
    f.eng().assets.setFolder(engine::BaseDir::Temporary, tmp.string());
    const size_t before = openFiles();
    struct Case {
        std::string name;
        engine::BaseDir base;
        bool exists;
    };
    using B = engine::BaseDir;
    // Each file is found under its own base and no other. The last three names are refused for
    // their form: the first two of them point at a file that exists, one by way of "..", the other
    // by an absolute path that even lies in the right folder.
    for (const Case& c :
         std::vector<Case>{{"saved.json", B::Documents, true},
                           {"saved.json", B::Temporary, false},
                           {"saved.json", B::Resource, false},
                           {"stroked1.png", B::Temporary, true},
                           {"images/com/here.png", B::Documents, false},
                           {"images/com/here.png", B::Resource, true},
                           {"../" + fs::path(docs).filename().string() + "/saved.json", B::Temporary, false},
                           {docs.string() + "/saved.json", B::Documents, false},
                           {"", B::Documents, false}})
        EXPECT_EQ(r.fileExists(c.name, c.base), c.exists) << c.name << " in " << int(c.base);
    EXPECT_EQ(openFiles(), before) << "nothing is left open";
    // The folders are removed by hand. The checks above are EXPECTs, which do not end the test, so
    // a failed case still gets here.
    fs::remove_all(docs);
    fs::remove_all(tmp);
}

// ---------------------------------------------------------------------------
// skybox

constexpr double kEps = 1e-3;

// The base `Utils` is constructed before these members, so `f` is ready when `sky` takes its book.
// `images` is a template that tests copy before changing it.
struct Sky : Utils {
    SkyImages images{.path = "images/sky/", .file = "sky_", .extension = "png", .width = 1024, .height = 1024};
    Skybox sky{f.book()};

    // Where each corner of a cell's image is drawn, relative to the view's centre.
    static std::array<engine::Point, 4> drawn(const SkyView& v, const engine::Sprite& img) {
        // The sprite's corners are offsets from the flat cell rectangle, in the order top left,
        // bottom left, bottom right, top right. Adding the cell's width and height where they
        // apply gives the drawn point. With a cell of 256, a third corner of x3 = -506 is drawn at
        // -250.
        const auto& k = img.corners;
        return {{{k.x1, k.y1},
                 {k.x2, v._cellHeight + k.y2},
                 {v._cellWidth + k.x3, v._cellHeight + k.y3},
                 {v._cellWidth + k.x4, k.y4}}};
    }
    // Joins the drawn corners of a face's visible cells. Cells hold their images weakly, so one
    // that is gone is skipped like a hidden one. With no cell shown the bounds stay as
    // constructed, so look at `shown` before trusting them.
    static engine::Bounds faceBounds(const SkyView& v, const std::string& face, size_t* shown = nullptr) {
        engine::Bounds b;
        size_t n = 0;
        for (const auto& c : v._faces.at(face).cells) {
            auto img = c.image.lock();
            if (!img || !img->visible) continue;
            ++n;
            for (auto p : drawn(v, *img)) b.add(p.x, p.y);
        }
        if (shown) *shown = n;
        return b;
    }
};

TEST_F(Sky, TheFrontFaceFillsASquareOfTheViewWidthStraightAhead) {
    auto v = sky.create({.width = 1000, .height = 600, .images = images});
    ASSERT_EQ(v->_faces.size(), 6u);
    // The scale is half the width over the tangent of half the field of view. 500 for a width of
    // 1000 means a tangent of 1, so the view opens at 90 degrees by default.
    EXPECT_DOUBLE_EQ(v->_screenScale, 500);
    size_t shown = 0;
    auto b = faceBounds(*v, "front", &shown);
    EXPECT_EQ(shown, 16u);
    EXPECT_NEAR(b.xMin, -500, kEps);
    EXPECT_NEAR(b.xMax, 500, kEps);
    // The square is as tall as the view is wide. With a height of 600 it reaches beyond the view's
    // upper and lower edges at -300 and 300.
    EXPECT_NEAR(b.yMin, -500, kEps);
    EXPECT_NEAR(b.yMax, 500, kEps);
    // The first cell is the face's top-left frame, its corners on the square's corner.
    auto first = v->_faces.at("front").cells.front().image.lock();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sheetFrame(), 1);
    EXPECT_NEAR(drawn(*v, *first)[0].x, -500, kEps);
    EXPECT_NEAR(drawn(*v, *first)[0].y, -500, kEps);
    // Index 2 is the bottom right corner. Straight ahead nothing is foreshortened, so the square's
    // 1000 units split into four cells of 250.
    EXPECT_NEAR(drawn(*v, *first)[2].x, -250, kEps);
    // The back face is behind the eye; the side faces lie beside the square.
    faceBounds(*v, "back", &shown);
    EXPECT_EQ(shown, 0u);
    struct Side {
        const char* name;
        // A pointer to a member lets one loop check a different edge for each side.
        float engine::Bounds::*edge;  // the edge that meets the square
        float at;                     // where it lies, or beyond
        int outward;                  // -1: the face lies before it; 1: beyond it
    };
    for (const Side& side :
         {Side{"left", &engine::Bounds::xMax, -500, -1}, Side{"right", &engine::Bounds::xMin, 500, 1},
          Side{"up", &engine::Bounds::yMax, -500, -1}, Side{"down", &engine::Bounds::yMin, 500, 1}}) {
        auto s = faceBounds(*v, side.name, &shown);
        // The cells wholly in front of the eye: the column that reaches its plane is hidden too.
        EXPECT_EQ(shown, 4u) << side.name;
        // Multiplying by `outward` turns both directions into one test. For "left", an edge at
        // -600 gives -1 x (-600 + 500) = 100, which passes; an edge at -400 gives -100 and fails.
        EXPECT_GE(side.outward * (s.*side.edge - side.at), -kEps) << side.name;
    }
}

TEST_F(Sky, TurningBringsOtherFacesToTheFront) {
    struct Case {
        double yaw, pitch;
        const char* ahead;
    };
    // The angles are yaw, then pitch. A positive yaw brings the left face to the front, a positive
    // pitch the upper one.
    for (const Case& c :
         std::vector<Case>{{90, 0, "left"}, {-90, 0, "right"}, {180, 0, "back"}, {0, 90, "up"}, {0, -90, "down"}}) {
        // A new view for each case, so every turn starts from the default angles and does not add
        // to the one before.
        auto v = sky.create({.width = 1000, .images = images});
        EXPECT_TRUE(sky.update(*v, c.yaw, c.pitch));
        size_t shown = 0;
        auto b = faceBounds(*v, c.ahead, &shown);
        EXPECT_EQ(shown, 16u) << c.ahead;
        EXPECT_NEAR(b.xMin, -500, 0.01) << c.ahead;
        EXPECT_NEAR(b.yMax, 500, 0.01) << c.ahead;
        // Called for its count alone. The face that was ahead now lies to the side or behind, so
        // some of its cells must be hidden.
        faceBounds(*v, "front", &shown);
        EXPECT_LT(shown, 16u) << c.ahead;
    }
}

TEST_F(Sky, ACellReachingBehindTheEyeIsHiddenWhole) {
    auto v = sky.create({.width = 1000, .xAngle = 20, .yAngle = 30, .images = images});
    // The test works out the depth by itself: yaw about the vertical axis with its sign reversed,
    // then pitch. A corner at (0, 0, 1) gets z1 = cos 30 = 0.866 and z2 = 0.866 x cos 20 = 0.814.
    const double ry = -30 * std::numbers::pi / 180, rp = 20 * std::numbers::pi / 180;
    size_t hidden = 0, shown = 0;
    for (const auto& [name, face] : v->_faces)
        for (const auto& c : face.cells) {
            bool behind = false;
            for (const auto& p : c.corners) {
                const double z1 = p.z * std::cos(ry) + p.x * std::sin(ry);
                const double z2 = z1 * std::cos(rp) + p.y * std::sin(rp);
                // One corner at or behind the cull plane is enough to hide the whole cell. A
                // projection divides by depth, so a corner at or behind the eye has no usable
                // place on the screen.
                behind = behind || z2 <= v->_zCull;
            }
            auto img = c.image.lock();
            ASSERT_TRUE(img);
            EXPECT_EQ(img->visible, !behind) << name;
            (behind ? hidden : shown) += 1;
        }
    // Both counts must be above zero, or the loop would have tested just one of the two outcomes.
    EXPECT_GT(hidden, 0u);
    EXPECT_GT(shown, 0u);
}

TEST_F(Sky, UpdateRedrawsOnlyWhenTheAnglesChange) {
    auto v = sky.create({.width = 1000, .xAngle = 5, .yAngle = 10, .images = images});
    auto img = v->_faces.at("front").cells[5].image.lock();
    const auto before = img->corners;
    // `update` takes yaw first, so 10 and 5 are the `yAngle` and `xAngle` given to `create` the
    // other way round. Nothing has changed, and it returns false without drawing.
    EXPECT_FALSE(sky.update(*v, 10, 5));
    EXPECT_EQ(img->corners.x1, before.x1);

    // One angle alone: redrawn at the stored angles, the given one ignored.
    img->corners = {};
    EXPECT_TRUE(sky.update(*v, 40));
    EXPECT_EQ(v->yAngle, 10);
    EXPECT_EQ(v->xAngle, 5);
    EXPECT_FLOAT_EQ(img->corners.x1, before.x1);
    EXPECT_FLOAT_EQ(img->corners.y3, before.y3);

    // The view's own `update` does the same job: the new yaw is stored and the corners move.
    EXPECT_TRUE(v->update(12, 5));
    EXPECT_EQ(v->yAngle, 12);
    EXPECT_NE(img->corners.x1, before.x1);
}

TEST_F(Sky, FieldOfViewIsClampedToOneTo170Degrees) {
    auto v = sky.create({.width = 800, .images = images});
    struct Case {
        double given, used;
    };
    // The order matters. The NaN case comes right after the one that sets 60 and expects the view
    // still to be at 60.
    for (const Case& c : std::vector<Case>{{0, 1}, {180, 170}, {-20, 1}, {60, 60}, {NAN, 60}}) {
        EXPECT_TRUE(sky.setFieldOfView(*v, c.given));
        EXPECT_EQ(v->fov, c.used) << c.given;
        // Dividing by 360 halves the angle and turns it into radians in one go. At 60 degrees the
        // scale is 400 / tan 30, about 692.8.
        EXPECT_NEAR(v->_screenScale, 400 / std::tan(c.used * std::numbers::pi / 360), 1e-9) << c.given;
    }
}

TEST_F(Sky, FacesChosenByListOrMap) {
    struct Case {
        decltype(SkyImages::faces) faces;
        std::vector<std::string> files;  // sheet files, in the face table's order
    };
    const std::string dir = f.assetDir() + "/images/sky/sky_";
    // A list picks faces, a map also gives each face its file name, and an empty state means all
    // six. An empty map is a choice of none. The unknown "sideways" is dropped with a diagnostic
    // and does not spoil "up".
    for (const Case& c :
         std::vector<Case>{{std::vector<std::string>{"back", "front"}, {dir + "front.png", dir + "back.png"}},
                           {std::map<std::string, std::string>{}, {}},
                           {std::map<std::string, std::string>{{"up", "U"}, {"sideways", "S"}}, {dir + "U.png"}},
                           {std::monostate{},
                            {dir + "up.png", dir + "down.png", dir + "front.png", dir + "back.png", dir + "left.png",
                             dir + "right.png"}}}) {
        SkyImages im = images;
        im.faces = c.faces;
        auto v = sky.create({.images = im});
        std::vector<std::string> files;
        // Walking the face table fixes the order of the files, so the list "back", "front" is
        // expected as front, then back.
        for (const auto& geom : Skybox::faceTable())
            if (auto it = v->_faces.find(geom.name); it != v->_faces.end()) {
                files.push_back(it->second.sheet->file);
                EXPECT_EQ(it->second.dir, geom.name);
                EXPECT_EQ(it->second.cells.size(), 16u);
            }
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(std::dynamic_pointer_cast<engine::Group>(v->object)->numChildren(), 16 * c.files.size());
    }
    EXPECT_TRUE(f.diagSeen("skybox: no face \"sideways\""));
}

TEST_F(Sky, ViewObjectsByKindAndPlace) {
    auto parent = engine::newGroup(f.eng().stage.get());
    struct Case {
        std::string objType, reads;
        engine::ObjectKind kind;
    };
    // An unknown type such as "cube" falls back to a group, and the view's `objType` then reads
    // "group" as well.
    for (const Case& c : std::vector<Case>{{"snapshot", "snapshot", engine::ObjectKind::Snapshot},
                                           {"container", "container", engine::ObjectKind::Container},
                                           {"group", "group", engine::ObjectKind::Group},
                                           {"cube", "group", engine::ObjectKind::Group}}) {
        auto v = sky.create(
            {.width = 600, .height = 400, .left = 100, .objType = c.objType, .parent = parent, .images = images});
        EXPECT_EQ(v->objType, c.reads);
        ASSERT_EQ(v->object->kind, c.kind);
        EXPECT_EQ(v->object->parent(), parent.get());
        EXPECT_EQ(v->object->x, 400) << "left + width / 2";
        EXPECT_EQ(v->object->y, 200) << "no top: height / 2";
        EXPECT_EQ(v->_snapshot, c.reads == "snapshot");
        if (c.kind == engine::ObjectKind::Snapshot) {
            auto s = std::dynamic_pointer_cast<engine::Snapshot>(v->object);
            EXPECT_EQ(s->content->numChildren(), 6 * 16u);
            EXPECT_EQ(s->width, 600);
            // A snapshot shows a stored picture, so moving the sprites in its content is not
            // enough. The version must rise with `update`, here called without angles.
            const auto version = s->version;
            v->update();
            EXPECT_GT(s->version, version) << "redrawn";
        } else {
            EXPECT_EQ(std::dynamic_pointer_cast<engine::Group>(v->object)->numChildren(), 6 * 16u);
        }
        if (c.kind != engine::ObjectKind::Group) {
            EXPECT_EQ(v->object->anchorX, 0.5f);
            EXPECT_EQ(v->object->anchorY, 0.5f);
        }
    }
    // Given centres win over `left` and `top`, which would have put the view at 400.
    auto centred = sky.create({.width = 600, .x = 7, .y = 9, .left = 100, .top = 100, .images = images});
    EXPECT_EQ(centred->object->x, 7);
    EXPECT_EQ(centred->object->y, 9);
    // 601 / 2 = 300.5 becomes 300. With no height given, y is half the screen's 1536.
    auto whole = sky.create({.width = 601, .images = images});
    EXPECT_EQ(whole->object->x, 300) << "the whole part of half the width";
    EXPECT_EQ(whole->object->y, 768);
}

TEST_F(Sky, CellsAreTheFramesOfTheirFaceAcrossThenDown) {
    // 10 / 4 leaves 2 units over: still four frames to a row.
    SkyImages small = images;
    // 10 / 4 is cut down to 2, so a row covers 8 of the 10 units. Fitting as many 2-unit frames as
    // possible would give five to a row and shift every frame number after the fourth.
    small.width = small.height = 10;
    small.faces = std::vector<std::string>{"front"};
    auto v = sky.create({.images = small});
    EXPECT_EQ(v->_cellWidth, 2);
    EXPECT_EQ(v->_cellHeight, 2);
    const auto& face = v->_faces.at("front");
    ASSERT_EQ(face.sheet->frames.size(), 16u);
    // Frames run across the sheet, so index 4 opens the second row at x 0, y 2. The cells run down
    // instead, which is why the two orders need the formula below.
    EXPECT_EQ(face.sheet->frames[4].x, 0);
    EXPECT_EQ(face.sheet->frames[4].y, 2);
    // Cells run down each column in turn; cell (i, j) shows frame (j - 1) x 4 + i.
    auto cell = face.cells[1].image.lock();  // i = 1, j = 2
    // (2 - 1) x 4 + 1 = 5, the frame just below the first.
    EXPECT_EQ(cell->sheetFrame(), 5);
    EXPECT_EQ(cell->width, 2);
    EXPECT_EQ(cell->anchorX, 0);
    // The cube reaches from -1 to 1, so four cells are 0.5 apart. The second cell down begins at 1
    // - 0.5 = 0.5.
    EXPECT_NEAR(face.cells[1].corners[0].y, 0.5, 1e-12);

    // No cells at all cannot be: a face has at least one.
    auto one = sky.create({.subdivide = 0, .images = small});
    EXPECT_EQ(one->_subdivide, 1);
    EXPECT_EQ(one->_faces.at("front").cells.size(), 1u);
}

}  // namespace
}  // namespace book
