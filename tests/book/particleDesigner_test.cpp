// The emitter loader: parameter files read from a folder, the texture found beside the
// file when it is named alone, files that are missing, not JSON or outside the asset
// root, the colour setters, and the factory's kind "emitter".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "book/book.h"
#include "book/framework/gal.h"
#include "book/framework/particleDesigner.h"
#include "book/framework/plist.h"
#include "engine/include/engine/engine.h"
#include "tests/support/book_fixture.h"

namespace {

namespace fs = std::filesystem;
using book::test::writePng;
using book::test::writeFile;

// Builds the JSON by pasting the texture name between two raw strings with no escaping, so a name
// must hold no quote or backslash. Every field but the texture is the same in each file, which
// lets the tests expect 50 particles at most whichever file they load.
std::string record(const std::string& texture) {
    return R"({"textureFileName": ")" + texture + R"(", "maxParticles": 50, "particleLifespan": 1,
               "speed": 100, "angle": 90, "startParticleSize": 20, "finishParticleSize": 5,
               "startColorRed": 0.3, "startColorGreen": 0.3, "startColorBlue": 0.3, "startColorAlpha": 0.5})";
}

class DesignerTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the folder and its files exist
    // before the engine below takes its path as asset root. Moving this field under eng would pass
    // on a path not yet built.
    fs::path dir = [] {
        fs::path d = book::test::freshTempDir("orbelune-designer");
        writeFile(d / "presets/pdesigner/comet.json", record("comet.png"));
        writePng(d / "presets/pdesigner/comet.png", 32, 32);
        writeFile(d / "presets/pdesigner/smoky.json", record("images/com/smoke.png"));
        writePng(d / "images/com/smoke.png", 255, 255);
        // Stands at the root with no comet.png next to it, unlike the same record under
        // presets/pdesigner, so its texture cannot be found.
        writeFile(d / "alone.json", record("comet.png"));
        writeFile(d / "presets/pdesigner/broken.json", "{ not json");
        writeFile(d / "presets/pdesigner/list.json", "[1, 2, 3]");
        return d;
    }();
    engine::Engine eng{{.assetRoot = dir.string(), .seed = 9}};
    book::Book book{eng, {.goFirstScene = false}};
    std::unique_ptr<book::ParticleDesigner> pd;
    std::shared_ptr<engine::Group> page;

    void SetUp() override {
        pd = std::make_unique<book::ParticleDesigner>(book);
        page = engine::newGroup(eng.stage.get());
    }
    void TearDown() override {
        // The designer was built on book, so it goes first, while book and the engine still live.
        pd.reset();
        // With an error_code, remove_all reports a failure instead of throwing, so a file that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST_F(DesignerTest, AnEmitterReadsItsFileAndFindsItsTextureBesideIt) {
    auto e = pd->newEmitter("presets/pdesigner/comet.json");
    ASSERT_TRUE(e);
    // The parameter keeps the name relative to the asset root, while texture() gives the path
    // joined to that root.
    EXPECT_EQ(e->params().textureFileName, "presets/pdesigner/comet.png");
    EXPECT_EQ(e->texture(), (dir / "presets/pdesigner/comet.png").string());
    EXPECT_EQ(e->params().maxParticles, 50);
    EXPECT_TRUE(e->emitting());
    // It steps itself every frame once it stands in the tree.
    page->insert(e);
    eng.advance(500);
    EXPECT_GT(e->particleCount(), 10u);
    EXPECT_LE(e->particleCount(), 50u);
    // Removed, it is stepped no more.
    e->removeSelf();
    // The count is compared with itself, not with zero: removal freezes the particles already
    // alive. At half a second the emitter is still filling, so two more seconds of stepping would
    // change the number.
    const size_t n = e->particleCount();
    eng.advance(2000);
    EXPECT_EQ(e->particleCount(), n);
}

TEST_F(DesignerTest, TheTextureNameIsChangedOnlyWhenTheFileHasAFolderAndTheNameHasNone) {
    // An empty wantResolved means that no texture is found; the loop then expects an empty
    // texture() and a diagnostic.
    struct Case {
        std::string file, baseDir, wantName, wantResolved;
    };
    // Two steps are told apart here. The file's own folder goes in front of a bare texture name
    // and shows in the parameters; baseDir is used only to find files. So "pdesigner/comet.json"
    // under "presets/" gives the name "pdesigner/comet.png" and the file
    // presets/pdesigner/comet.png. baseDir works with or without its closing slash.
    const Case cases[] = {
        {"presets/pdesigner/comet.json", "", "presets/pdesigner/comet.png", "presets/pdesigner/comet.png"},
        {"presets/pdesigner/smoky.json", "", "images/com/smoke.png", "images/com/smoke.png"},
        {"alone.json", "", "comet.png", ""},  // no such file at the root: read, with a diagnostic
        {"comet.json", "presets/pdesigner", "comet.png", "presets/pdesigner/comet.png"},
        {"pdesigner/comet.json", "presets/", "pdesigner/comet.png", "presets/pdesigner/comet.png"},
    };
    for (const auto& c : cases) {
        // Without this the "is missing" line of alone.json would still be seen in the cases after
        // it.
        eng.diag.clearHistory();
        auto e = pd->newEmitter(c.file, c.baseDir);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->params().textureFileName, c.wantName) << c.file;
        EXPECT_EQ(e->texture(), c.wantResolved.empty() ? std::string() : (dir / c.wantResolved).string()) << c.file;
        EXPECT_EQ(eng.diag.seen("is missing"), c.wantResolved.empty()) << c.file;
        EXPECT_EQ(e->params().maxParticles, 50);
    }
}

TEST_F(DesignerTest, ABadFileGivesOneLineAndAnEmitterThatEmitsNothing) {
    // In order: no such file, text that does not parse, valid JSON that is an array and not an
    // object, a path climbing out of the root, and an absolute path.
    for (const std::string file : {"presets/pdesigner/none.json", "presets/pdesigner/broken.json",
                                   "presets/pdesigner/list.json", "../outside.json", "/etc/passwd"}) {
        eng.diag.clearHistory();
        auto e = pd->newEmitter(file);
        // Even a failed load returns an emitter, so a caller can insert it without a check; it
        // just stays empty when stepped.
        ASSERT_TRUE(e) << file;
        EXPECT_FALSE(eng.diag.history().empty()) << file;
        EXPECT_LE(eng.diag.history().size(), 2u) << file;
        page->insert(e);
        eng.advance(500);
        EXPECT_EQ(e->particleCount(), 0u) << file;
    }
}

TEST_F(DesignerTest, TheColourSettersGiveOpaqueRedGreenAndBlue) {
    auto e = pd->newEmitter("presets/pdesigner/comet.json");
    // Each setter overwrites the whole start colour, alpha included: the file's 0.3, 0.3, 0.3, 0.5
    // becomes 1, 0, 0, 1.
    book::ParticleDesigner::red_color(*e);
    EXPECT_EQ(e->params().startColor, (engine::Color{1, 0, 0, 1}));
    book::ParticleDesigner::green_color(*e);
    EXPECT_EQ(e->params().startColor, (engine::Color{0, 1, 0, 1}));
    book::ParticleDesigner::blue_color(*e);
    EXPECT_EQ(e->params().startColor, (engine::Color{0, 0, 1, 1}));
    // Inserted only after the last setter, so no particle is born before the colour is blue.
    page->insert(e);
    eng.advance(300);
    ASSERT_GT(e->particleCount(), 0u);
    EXPECT_FLOAT_EQ(e->particles().back().color.b, 1);
    EXPECT_FLOAT_EQ(e->particles().back().color.r, 0);
}

TEST_F(DesignerTest, EmitterRowsLoadTheCometAtTheirPlaceUpsideDown) {
    book::GroupTable groups;
    // The row names no file. The texture name checked below shows that the record in
    // presets/pdesigner was read, since the folder in it comes from the file's own path.
    auto& objs = book.plist->createObj(
        {.list = {book::GroupRow{.group = "fx", .anchor = std::string("none")},
                  book::ObjectRow{.gen = "emitter", .name = "comet", .x = 300, .y = 400}},
         .group = &groups,
         .pageGroup = page});
    auto e = objs.as<engine::ParticleEmitter>("comet");
    ASSERT_TRUE(e);
    EXPECT_FALSE(eng.diag.seen("emitter not available"));
    EXPECT_FLOAT_EQ(e->x, 300);
    EXPECT_FLOAT_EQ(e->y, 400);
    EXPECT_FLOAT_EQ(e->yScale, -1);
    EXPECT_EQ(e->params().textureFileName, "presets/pdesigner/comet.png");
    // Nothing is inserted by hand here: the particles appear because createObj has already put the
    // emitter in the tree under pageGroup.
    eng.advance(300);
    EXPECT_GT(e->particleCount(), 0u);
}

TEST(DesignerDemo, TheDemoCometLoadsWithItsTexture) {
#ifdef ORBELUNE_ASSETS
    // The assets are generated apart from the build, so a missing file skips the test and does not
    // fail it.
    if (!fs::exists(fs::path(ORBELUNE_ASSETS) / book::ParticleDesigner::kEmitterFile))
        GTEST_SKIP() << "demo assets not generated";
    engine::Engine eng{{.assetRoot = ORBELUNE_ASSETS, .seed = 1}};
    book::Book b{eng, {.goFirstScene = false}};
    book::ParticleDesigner pd(b);
    auto e = pd.newEmitter(book::ParticleDesigner::kEmitterFile);
    EXPECT_FALSE(e->texture().empty());
    // Checked before any stepping, so an entry here can only come from building the book and the
    // designer or from the load.
    EXPECT_TRUE(eng.diag.history().empty());
    auto g = engine::newGroup(eng.stage.get());
    g->insert(e);
    eng.advance(1000);
    EXPECT_GT(e->particleCount(), 0u);
#else
    GTEST_SKIP();
#endif
}

}  // namespace
