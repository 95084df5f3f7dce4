// The object factory: the two passes of createObj, group alpha floor, scale precedence,
// image paths of both resolution sets, mirrored rows, text images, remove with exclude,
// duplicate names, dispose, globals, and objects removed behind the registry's back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "book/book.h"
#include "book/config.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "book/framework/textmodule.h"
#include "engine/include/engine/engine.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using book::GroupRow;
using book::ObjectRow;
using book::SceneList;

using book::test::writePng;

// Writes the images that the path and size tests read and returns their folder, which becomes the
// engine's asset root. Where a file has an "@2" twin, the twin is half as large: 400 x 100 against
// 200 x 50, 2048 x 1536 against 1024 x 768. A size check can therefore tell which of the two was
// measured.
fs::path assetDir() {
    // gtest returns null here when no test is running, so a Scene has to be created in a test body
    // or as a fixture member, not as a global.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Each process its own folder: suites of several build folders may run at once.
    fs::path d = book::test::freshTempDir("orbelune_plist_" + std::string(info->test_suite_name()) + "_" +
                                          info->name());
    // Starts from an empty folder, because some tests depend on files being absent as much as on
    // files being present.
    fs::remove_all(d);
    fs::create_directories(d);
    writePng(d / "text/en_title.png", 400, 100);
    writePng(d / "text/en_title@2.png", 200, 50);
    // Has no large twin on purpose: the text image test needs a small file whose measuring file is
    // missing.
    writePng(d / "text/en_lonely@2.png", 120, 30);
    writePng(d / "images/pg1/sky.png", 2048, 1536);
    writePng(d / "images/pg1/sky@2.png", 1024, 768);
    return d;
}

// A complete book on a temporary asset folder, with one page group and one group table. The
// members are constructed in the order they are declared: eng reads dir for its asset root and
// book takes eng, so moving dir below eng or eng below book would hand over an object not yet
// constructed.
struct Scene {
    fs::path dir;
    engine::Engine eng;
    book::Book book;
    // Groups whose row names no parent are put under this one.
    std::shared_ptr<engine::Group> page;
    // Shared by all build calls of one Scene. A group name used in an earlier call is found here
    // again, and the new rows join the existing group.
    book::GroupTable groups;

    // The device profile is fixed at construction, so a test that compares displays needs a new
    // Scene for each. The default profile counts as 2048 x 1536 and shows the small files.
    explicit Scene(engine::DeviceProfile dev = {})
        : dir(assetDir()), eng({.assetRoot = dir.string(), .device = dev}), book(eng, {.goFirstScene = false}) {
        page = engine::newGroup(eng.stage.get());
        page->name = "pageGroup";
    }
    book::Plist& pl() { return *book.plist; }
    // Runs createObj with the Scene's own table and page. The reference returned is to the one
    // registry that the Plist keeps across calls, so a reg taken from a first build also sees
    // objects built later. Leaving gpAlpha out is different from passing 0; see the alpha test.
    book::ObjectRegistry& build(SceneList list, std::optional<float> gpAlpha = std::nullopt) {
        return pl().createObj({.list = std::move(list), .group = &groups, .pageGroup = page, .gpAlpha = gpAlpha});
    }
};

// gtest makes a new fixture object for each test, so groups, names and diagnostics do not carry
// over from one test to the next.
class PlistTest : public ::testing::Test {
protected:
    Scene s;
};

// x and y are the centre of the rectangle, not its corner: rect("a", 100, 100, 100, 100) covers 50
// .. 150 on both axes. The bounds expected in the tests below are worked out from this.
ObjectRow rect(std::string name, float x, float y, float w, float h) {
    return ObjectRow{.gen = "rect", .name = std::move(name), .x = x, .y = y, .w = w, .h = h};
}

// A group row opens a group and the object rows after it go there until the next group row: sun
// lands in sky1, hill in ground.
TEST_F(PlistTest, ObjectsBuildIntoTheirGroupAndCarryTheirRowFields) {
    auto& reg = s.build({GroupRow{.group = "sky1"},
                         ObjectRow{.gen = "rect",
                                   .name = "sun",
                                   .x = 100,
                                   .y = 200,
                                   .w = 50,
                                   .h = 40,
                                   .id = "7",
                                   .tag = "up",
                                   .extra = {{"offset", 12.0}}},
                         GroupRow{.group = "ground", .anchor = "none"}, rect("hill", 10, 20, 30, 40)});
    auto sun = reg.get("sun");
    ASSERT_TRUE(sun);
    EXPECT_EQ(sun->name, "sun");
    EXPECT_EQ(sun->parent(), s.groups.get("sky1").get());
    EXPECT_EQ(s.groups.get("sky1")->parent(), s.page.get());
    EXPECT_EQ(reg.get("hill")->parent(), s.groups.get("ground").get());
    const book::PageObject* po = book::pageObject(sun);
    ASSERT_NE(po, nullptr);
    EXPECT_EQ(po->gen, "rect");
    EXPECT_EQ(po->id, "7");
    EXPECT_EQ(po->tag, "up");
    // xOrig and yOrig keep the position as the row gave it, whatever the anchoring of the group
    // does to coordinates afterwards.
    EXPECT_EQ(po->xOrig, 100);
    EXPECT_EQ(po->yOrig, 200);
    ASSERT_NE(po->objectRow(), nullptr);
    // Keys without a field of their own travel in extra and are read back through the row kept
    // with the object.
    EXPECT_EQ(book::extraNumber(po->objectRow()->extra, "offset"), 12.0);
    EXPECT_TRUE(po->enable);
    const book::PageObject* gpo = book::pageObject(*s.groups.get("sky1"));
    ASSERT_NE(gpo, nullptr);
    EXPECT_EQ(gpo->gen, "group");
    EXPECT_EQ(gpo->name, "sky1");
    EXPECT_FALSE(reg.contains("sky1"));  // groups live in the group table only
}

TEST_F(PlistTest, SecondPassAnchorsGroupsAfterAllTheirObjectsExist) {
    // The group row comes first, its objects after it: the anchoring of the second pass
    // sees the whole content.
    s.build(
        {GroupRow{.group = "g", .x = 1000, .y = 500}, rect("a", 100, 100, 100, 100), rect("b", 300, 300, 100, 100)});
    auto g = s.groups.get("g");
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->anchorChildren);
    // content 50..350 in both axes: centre 200, then moved to the row's x, y
    EXPECT_FLOAT_EQ(g->x, 1000);
    EXPECT_FLOAT_EQ(g->y, 500);
    // a starts at 50, which is 150 left of the content's centre at 200. With the centre moved to
    // 1000 its left edge has to be at 850, and its top edge at 350 by the same sum. The objects
    // move with the group and keep their distances.
    auto b = s.pl().registry().get("a")->contentBounds();
    EXPECT_FLOAT_EQ(b.xMin, 1000 - 150);
    EXPECT_FLOAT_EQ(b.yMin, 500 - 150);
    const book::PageObject* po = book::pageObject(*g);
    EXPECT_EQ(po->xOrig, 1000);
    EXPECT_EQ(po->yOrig, 500);
}

// The group still takes the centre of its content as its origin, but with no x and y in the row
// nothing may shift on the screen: b stays at 300 - 50 .. 300 + 50.
TEST_F(PlistTest, GroupWithoutAnchorKeyKeepsItsContentInPlace) {
    s.build({GroupRow{.group = "g"}, rect("a", 100, 100, 100, 100), rect("b", 300, 300, 100, 100)});
    auto b = s.pl().registry().get("b")->contentBounds();
    EXPECT_FLOAT_EQ(b.xMin, 250);
    EXPECT_FLOAT_EQ(b.xMax, 350);
    EXPECT_FLOAT_EQ(s.groups.get("g")->x, 200);  // the centre of its content
}

// One row of the alpha table. An empty optional means the key was left out, which is not the same
// as 0: with both left out the group gets 1, with a row alpha of 0 it gets the floor.
struct AlphaCase {
    std::optional<float> rowAlpha, gpAlpha;
    float expected;
};

TEST_F(PlistTest, GroupAlphaHasAFloorOf001) {
    // The row's alpha comes before gpAlpha, gpAlpha before the default of 1, and the floor is
    // applied to the result. So 0.005 with gpAlpha 1 gives 0.01 and not 1, while 0.5 with gpAlpha
    // 0 stays 0.5.
    const AlphaCase cases[] = {
        {0.f, std::nullopt, 0.01f}, {std::nullopt, 0.f, 0.01f},        {0.005f, 1.f, 0.01f},
        {0.5f, 0.f, 0.5f},          {std::nullopt, std::nullopt, 1.f}, {std::nullopt, 0.3f, 0.3f},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Each case needs its own group name, since the table outlives the build call and a
        // repeated name would reuse the group of the case before.
        const std::string name = "g" + std::to_string(i++);
        s.build({GroupRow{.group = name, .alpha = c.rowAlpha}, rect(name + "_r", 0, 0, 10, 10)}, c.gpAlpha);
        EXPECT_FLOAT_EQ(s.groups.get(name)->alpha, c.expected) << name;
    }
    // Empty groups too
    s.build({GroupRow{.group = "empty", .alpha = 0.f}});
    EXPECT_FLOAT_EQ(s.groups.get("empty")->alpha, 0.01f);
}

// Both rows carry scale 2 and xScale 1. For an object the axis key wins and scale fills the axis
// left open, giving 1 and 2. For a group scale wins over the axis key, giving 2 and 2.
TEST_F(PlistTest, ScalePrecedenceDiffersForObjectsAndGroups) {
    auto& reg = s.build({GroupRow{.group = "g", .scale = 2.f, .xScale = 1.f},
                         ObjectRow{.gen = "rect", .name = "r", .w = 10, .h = 10, .scale = 2.f, .xScale = 1.f}});
    EXPECT_FLOAT_EQ(reg.get("r")->xScale, 1);
    EXPECT_FLOAT_EQ(reg.get("r")->yScale, 2);
    EXPECT_FLOAT_EQ(s.groups.get("g")->xScale, 2);
    EXPECT_FLOAT_EQ(s.groups.get("g")->yScale, 2);
}

// A negative size is split in two: its magnitude becomes the width or height, its sign goes into
// the scale of that axis. A width of -300 gives width 300 and xScale -1, and a row scale of 2 is
// multiplied in, giving -2.
TEST_F(PlistTest, NegativeSizeMirrorsTheImageAndNeverReachesTheLoader) {
    auto& reg = s.build(
        {GroupRow{.group = "g"},
         ObjectRow{.gen = "imageRect", .name = "flip", .x = 500, .y = 500, .w = -300, .h = 200, .imgFile = "pg1/sky"},
         ObjectRow{.gen = "imageRect", .name = "both", .w = -300, .h = -200, .imgFile = "pg1/sky", .scale = 2.f}});
    auto flip = reg.as<engine::ImageObject>("flip");
    ASSERT_TRUE(flip);
    EXPECT_FLOAT_EQ(flip->width, 300);
    EXPECT_FLOAT_EQ(flip->height, 200);
    EXPECT_FLOAT_EQ(flip->xScale, -1);
    EXPECT_FLOAT_EQ(flip->yScale, 1);
    // With both sizes negative the two axes are mirrored independently, and the stored sizes are
    // positive again.
    auto both = reg.get("both");
    EXPECT_FLOAT_EQ(both->width, 300);
    EXPECT_FLOAT_EQ(both->xScale, -2);
    EXPECT_FLOAT_EQ(both->yScale, -2);
    // Same place on the screen as the unmirrored image
    auto b = flip->contentBounds();
    EXPECT_FLOAT_EQ(b.xMin, 350);
    EXPECT_FLOAT_EQ(b.xMax, 650);
}

// Naming an existing group is allowed: it is reused, its earlier children stay, and a diagnostic
// line is written. r3 is not among the three children of a because it follows the row of b.
TEST_F(PlistTest, GroupReuseAndParent) {
    s.build({GroupRow{.group = "a"}, rect("r1", 0, 0, 10, 10)});
    s.build({GroupRow{.group = "a"}, rect("r2", 0, 0, 10, 10), GroupRow{.group = "b", .parent = "a"},
             rect("r3", 0, 0, 10, 10)});
    EXPECT_TRUE(s.eng.diag.seen("** group exists = a"));
    EXPECT_EQ(s.groups.get("a")->numChildren(), 3u);  // r1, r2 and group b
    EXPECT_EQ(s.groups.get("b")->parent(), s.groups.get("a").get());
}

// Both objects are built and both stay in the display group, but the name leads to the later one
// alone. Code that works by name no longer reaches the first, whose life then depends on its
// group.
TEST_F(PlistTest, DuplicateNamesTheLaterWins) {
    auto& reg = s.build({GroupRow{.group = "g"}, rect("dup", 0, 0, 10, 10), rect("dup", 50, 50, 20, 20)});
    EXPECT_TRUE(s.eng.diag.seen("***** WARNING NAME: dup ALREADY IN USE *****"));
    auto g = s.groups.get("g");
    ASSERT_EQ(g->numChildren(), 2u);
    auto first = g->child(0), second = g->child(1);
    EXPECT_EQ(reg.get("dup"), second);
    // The rows given to remove need not equal those that built the objects. This one has another
    // position and size, and its name is enough.
    s.pl().remove({.list = {GroupRow{.group = "g"}, rect("dup", 0, 0, 1, 1)}});
    EXPECT_TRUE(second->removed());
    EXPECT_FALSE(first->removed());  // out of reach by name
    // Dispose works through the registered objects, so one whose name was taken over is passed by
    // here as well.
    s.pl().dispose();
    EXPECT_FALSE(first->removed());
}

TEST_F(PlistTest, RemoveTakesTheListsObjectsButExcludedGlobalAndGroupsStay) {
    const SceneList list{GroupRow{.group = "g"}, rect("sky", 0, 0, 10, 10), rect("sun", 0, 0, 10, 10),
                         rect("moon", 0, 0, 10, 10),
                         ObjectRow{.gen = "rect", .name = "star", .w = 1, .h = 1, .global = true}};
    // exclude is what the page asks to keep; kept is what must still be registered afterwards.
    // star is in every kept list because its row is global, without being excluded.
    struct Case {
        std::vector<std::string> exclude;
        std::vector<std::string> kept;
    };
    const Case cases[] = {{{}, {"star"}}, {{"sky"}, {"sky", "star"}}, {{"sky", "moon"}, {"sky", "moon", "star"}}};
    for (const auto& c : cases) {
        // Removal uses up the objects, so each case starts from its own Scene; the fixture's s is
        // not used here.
        Scene t;
        auto& reg = t.build(list);
        // tree comes from a second list and must survive the removal of the first. Holding the
        // pointer lets the last check ask the object itself and not just the registry.
        auto other = t.build({GroupRow{.group = "h"}, rect("tree", 0, 0, 10, 10)}).get("tree");
        t.pl().remove({.list = list, .exclude = c.exclude});
        for (const std::string n : {"sky", "sun", "moon", "star"}) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), n) != c.kept.end();
            EXPECT_EQ(reg.contains(n), kept) << n;
        }
        EXPECT_TRUE(reg.contains("tree"));
        EXPECT_TRUE(t.groups.get("g"));
        // The count covers every row of the list, the group row included: one group and four
        // rectangles.
        EXPECT_TRUE(t.eng.diag.seen("Number of list = 5"));
        // A second removal of the same list does nothing more
        t.pl().remove({.list = list, .exclude = c.exclude});
        EXPECT_TRUE(other && !other->removed());
    }
}

// One list that starts both services, the accelerometer through the group row's accel and blinking
// through face, next to an ordinary and a global object. Dispose has to stop the first two, drop
// the third and spare the last.
TEST_F(PlistTest, DisposeRemovesAllButGlobalsAndResetsTheServices) {
    auto& reg = s.build({GroupRow{.group = "g", .accel = 1}, rect("a", 0, 0, 10, 10),
                         ObjectRow{.gen = "rect", .name = "keep", .w = 5, .h = 5, .global = true},
                         ObjectRow{.gen = "rect", .name = "face", .w = 5, .h = 5, .blink = true},
                         rect("face_blink", 0, 0, 5, 5)});
    // Keeps the object alive after the registry has dropped it, so that removed() can still be
    // asked.
    auto a = reg.get("a");
    EXPECT_TRUE(s.pl().accHasStarted);
    EXPECT_TRUE(s.pl().blinkStarted);
    // Taken after the build and compared as a difference, because the engine and book may have
    // frame listeners of their own that have to outlast a dispose.
    const size_t frameListeners = s.eng.events.frameListenerCount();
    s.pl().dispose();
    EXPECT_TRUE(a->removed());
    EXPECT_FALSE(reg.contains("a"));
    EXPECT_TRUE(reg.contains("keep"));
    EXPECT_FALSE(reg.get("keep")->removed());
    EXPECT_FALSE(s.pl().accHasStarted);
    EXPECT_FALSE(s.pl().accel.has_value());
    EXPECT_FALSE(s.pl().blinkStarted);
    EXPECT_TRUE(s.pl().blinkList.empty());
    EXPECT_EQ(s.eng.events.frameListenerCount(), frameListeners - 1);
    EXPECT_EQ(s.eng.events.accelListenerCount(), 0u);
    // A second dispose, and removeGlobal then dispose, take the rest.
    s.pl().dispose();
    EXPECT_TRUE(reg.contains("keep"));
    // Takes objects, not names. Once the mark is gone, the next dispose treats keep like any other
    // object and the registry ends up empty.
    s.pl().removeGlobal({reg.get("keep")});
    s.pl().dispose();
    EXPECT_FALSE(reg.contains("keep"));
    EXPECT_EQ(reg.size(), 0u);
}

TEST_F(PlistTest, ObjectsRemovedBehindTheRegistrysBackAreGoneForIt) {
    // A page removes a group whose children are registered, then the list, then disposes.
    const SceneList list{GroupRow{.group = "g"}, rect("a", 0, 0, 10, 10), rect("b", 0, 0, 10, 10)};
    auto& reg = s.build(list);
    // A weak pointer, since a strong one held by the test would itself keep the object alive and
    // spoil the final check.
    std::weak_ptr<engine::DisplayObject> a = reg.get("a");
    // Works on the display tree without telling the registry. The lookups that follow must still
    // answer no for the children, so an entry in the registry is not enough to count as present.
    s.groups.get("g")->removeSelf();
    EXPECT_FALSE(reg.contains("a"));
    EXPECT_EQ(reg.get("a"), nullptr);
    // Names whose objects are already gone have to be passed over quietly, on a first removal as
    // on a repeated one.
    s.pl().remove({.list = list});
    s.pl().remove({.list = list});
    // Gives up the Scene's own hold on the page before dispose, as a page that is already being
    // left would.
    s.page.reset();
    s.pl().dispose();
    EXPECT_EQ(reg.size(), 0u);
    // The registry kept nothing alive
    EXPECT_TRUE(a.expired());
}

// An object made outside createObj can be put in the registry under any name and is then removed
// like one from a list. The row passed to remove says rect and names a group that was not built;
// the name bub2 alone decides.
TEST_F(PlistTest, PagesMayStoreTheirOwnObjects) {
    auto& reg = s.build({GroupRow{.group = "g"}, rect("a", 0, 0, 10, 10)});
    auto snap = s.pl().snapShot({reg.get("a")}, s.page.get());
    ASSERT_TRUE(snap);
    EXPECT_TRUE(book::pageObject(*snap)->snapshot);
    reg.set("bub2", snap);
    s.pl().remove({.list = {GroupRow{.group = "x"}, rect("bub2", 0, 0, 1, 1)}});
    EXPECT_TRUE(snap->removed());
}

// One display and one image row with the path they must lead to. An empty suffix optional leaves
// the choice to the display; an empty extension optional means .png.
struct SuffixCase {
    int pixelWidth, pixelHeight;
    std::optional<std::string> suffix, extension;
    std::string expected;
};

TEST(PlistImages, PathsOfBothResolutionSets) {
    const SuffixCase cases[] = {
        {2048, 1536, std::nullopt, std::nullopt, "images/pg1/sky@2.png"},
        {1280, 800, std::nullopt, std::nullopt, "images/pg1/sky@2.png"},
        {2732, 2048, std::nullopt, std::nullopt, "images/pg1/sky.png"},
        {2048, 1536, std::string(""), std::nullopt, "images/pg1/sky.png"},
        {2732, 2048, std::string("@2"), std::nullopt, "images/pg1/sky@2.png"},
        {2048, 1536, std::nullopt, std::string(".jpg"), "images/pg1/sky.jpg"},
        {2732, 2048, std::nullopt, std::string(".jpg"), "images/pg1/sky.jpg"},
    };
    for (const auto& c : cases) {
        Scene t({.pixelWidth = c.pixelWidth, .pixelHeight = c.pixelHeight});
        auto& reg = t.build({GroupRow{.group = "g"}, ObjectRow{.gen = "imageRect",
                                                               .name = "sky",
                                                               .w = 100,
                                                               .h = 100,
                                                               .imgFile = "pg1/sky",
                                                               .suffix = c.suffix,
                                                               .extension = c.extension}});
        auto img = reg.as<engine::ImageObject>("sky");
        ASSERT_TRUE(img);
        const std::string want = (t.dir / c.expected).string();
        EXPECT_EQ(img->file, want) << c.pixelWidth << " " << c.expected;
        // The size comes from the row, so the displayed size is the same for either file.
        EXPECT_FLOAT_EQ(img->width, 100);
    }
    // A display that applies the small set itself gets no suffix from the factory.
    Scene t({.pixelWidth = 2048, .pixelHeight = 1536, .imageSuffix = "@2"});
    EXPECT_EQ(t.pl().screenSuffix(), "");
    // A row's dir replaces the image folder
    auto& reg = t.build(
        {GroupRow{.group = "g"},
         ObjectRow{.gen = "imageRect", .name = "x", .w = 1, .h = 1, .imgFile = "a/b", .dir = "sprites/"}});
    // The parts are joined as dir, imgFile and extension. dir brings its own slash, and the usual
    // images folder is left out entirely.
    EXPECT_EQ(reg.as<engine::ImageObject>("x")->file, (t.dir / "sprites/a/b.png").string());
}

// A textImg row has neither file nor size: the path is made from the text folder, the language
// prefix and the row's name, and the size is read from a file. Measuring the large file keeps the
// layout the same on both kinds of display, 400 x 100 here, even where the 200 x 50 file is shown.
TEST(PlistImages, TextImagesAreMeasuredOnTheLargeFile) {
    {
        Scene t;  // 2048 x 1536: shows the small file at the large file's size
        auto& reg = t.build({GroupRow{.group = "g"}, ObjectRow{.gen = "textImg", .name = "title", .x = 10, .y = 20}});
        auto img = reg.as<engine::ImageObject>("title");
        ASSERT_TRUE(img);
        EXPECT_EQ(img->file, (t.dir / "text/en_title@2.png").string());
        EXPECT_FLOAT_EQ(img->width, 400);
        EXPECT_FLOAT_EQ(img->height, 100);
        EXPECT_FLOAT_EQ(img->x, 10);
    }
    {
        Scene t({.pixelWidth = 2732, .pixelHeight = 2048});  // the same file, natural size
        auto& reg = t.build({GroupRow{.group = "g"}, ObjectRow{.gen = "textImg", .name = "title"}});
        auto img = reg.as<engine::ImageObject>("title");
        EXPECT_EQ(img->file, (t.dir / "text/en_title.png").string());
        EXPECT_FLOAT_EQ(img->width, 400);
    }
    {
        Scene t;  // the measuring file is missing: the shown file's own size, with a diagnostic
        auto& reg = t.build({GroupRow{.group = "g"}, ObjectRow{.gen = "textImg", .name = "lonely"}});
        auto img = reg.as<engine::ImageObject>("lonely");
        ASSERT_TRUE(img);
        EXPECT_EQ(img->file, (t.dir / "text/en_lonely@2.png").string());
        EXPECT_FLOAT_EQ(img->width, 120);
        EXPECT_FLOAT_EQ(img->height, 30);
        // The line names the file that was looked for to measure, without the suffix and relative
        // to the asset root, not the file that is shown.
        EXPECT_TRUE(t.eng.diag.seen("text image text/en_lonely.png missing"));
    }
    {
        Scene t;  // neither file: a diagnostic, an empty image, no crash
        auto& reg = t.build({GroupRow{.group = "g"}, ObjectRow{.gen = "textImg", .name = "nothing"}});
        // The object is registered even without an image, so page code that looks it up by name
        // still gets something to work with.
        EXPECT_TRUE(reg.contains("nothing"));
        EXPECT_FLOAT_EQ(reg.get("nothing")->width, 0);
    }
}

// A rig row in a group without an anchor key leaves the group unanchored at 0, so the coordinates
// of its rows hold unchanged. Anchoring has to be asked for with addAnchor.
TEST_F(PlistTest, SkeletalHolderBlocksGroupAnchoringUnlessAddAnchor) {
    s.build({GroupRow{.group = "plain"}, ObjectRow{.gen = "rig", .name = "weta", .x = 300, .y = 300},
             rect("box", 500, 500, 100, 100)});
    EXPECT_FALSE(s.groups.get("plain")->anchorChildren);
    EXPECT_FLOAT_EQ(s.groups.get("plain")->x, 0);
    // The box covers 450 .. 550 and the holder 150 .. 450, together 150 .. 550, which puts the
    // group's origin at 350.
    s.build({GroupRow{.group = "added", .anchor = "addAnchor"},
             ObjectRow{.gen = "rig", .name = "slug", .x = 300, .y = 300}, rect("box2", 500, 500, 100, 100)});
    EXPECT_TRUE(s.groups.get("added")->anchorChildren);
    // Centre of the box and of the holder, whose skeleton (its files missing) spans 150 .. 450.
    EXPECT_FLOAT_EQ(s.groups.get("added")->x, 350);
    auto holder = s.pl().registry().get("weta");
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->parent(), s.groups.get("plain").get());
    EXPECT_EQ(book::pageObject(holder)->objectRow()->gen, "rig");
}

// Anchor 0, 0.5 is the middle of the left edge. Placed at x 100, a bar 300 wide runs from 100 to
// 400; with the default centre anchor it would run from -50 to 250. The group is kept unanchored
// so that the numbers are those of the row.
TEST_F(PlistTest, ObjectAnchorPlacesThatPointAtTheRowPosition) {
    auto& reg = s.build({GroupRow{.group = "g", .anchor = "none"}, ObjectRow{.gen = "rect",
                                                                             .name = "bar",
                                                                             .x = 100,
                                                                             .y = 200,
                                                                             .w = 300,
                                                                             .h = 50,
                                                                             .anchor = book::AnchorPoint{0, 0.5f}}});
    auto bar = reg.get("bar");
    EXPECT_FLOAT_EQ(bar->anchorX, 0);
    EXPECT_FLOAT_EQ(bar->x, 100);
    auto b = bar->contentBounds();
    EXPECT_FLOAT_EQ(b.xMin, 100);
    EXPECT_FLOAT_EQ(b.xMax, 400);
}

TEST_F(PlistTest, FillStrokeAlphaAndKindsWithoutAFolder) {
    auto& reg = s.build({GroupRow{.group = "g"},
                         ObjectRow{.gen = "rect",
                                   .name = "r",
                                   .w = 10,
                                   .h = 10,
                                   .fill = engine::Color{1, 0, 0, 0.5f},
                                   .stroke = book::StrokeSpec{.width = 3, .color = {0, 1, 0, 1}},
                                   .mode = "add",
                                   .alpha = 0.25f,
                                   .visible = false,
                                   .rotate = 30},
                         ObjectRow{.gen = "circle", .name = "c", .w = 40},
                         ObjectRow{.gen = "ellipse", .name = "e", .x = 0, .y = 0, .w = 200, .h = 100},
                         ObjectRow{.gen = "button", .name = "btn", .w = 20, .h = 20},
                         ObjectRow{.gen = "rect",
                                   .name = "grad",
                                   .w = 10,
                                   .h = 10,
                                   .fill = std::string("grad"),
                                   .color1 = engine::Color{1, 1, 1, 1},
                                   .color2 = engine::Color{0, 0, 1, 1}}});
    auto r = reg.get("r");
    // The alpha inside the fill colour and the alpha of the object are kept apart: 0.5 stays in
    // the colour and 0.25 on the object, neither multiplied into the other.
    EXPECT_EQ(r->fill.color, (engine::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(book::pageObject(r)->fill_id, (engine::Color{1, 0, 0, 0.5f}));
    EXPECT_FLOAT_EQ(r->strokeWidth, 3);
    EXPECT_EQ(r->blend, engine::BlendMode::Add);
    EXPECT_FLOAT_EQ(r->alpha, 0.25f);
    EXPECT_FALSE(r->visible);
    EXPECT_FLOAT_EQ(r->rotation, 30);
    // A circle row gives its diameter in w, so 40 makes a radius of 20.
    EXPECT_FLOAT_EQ(reg.as<engine::CircleObject>("c")->radius, 20);
    // An ellipse is drawn as a line of points around 100, 50, half of w and h. The first point is
    // at angle 0, hence 100 + 100 and 50 + 0. The steps run from 0 to 628, since 2 pi / 0.01 is
    // about 628.3, and that makes 629 points.
    auto e = reg.as<engine::LineObject>("e");
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->points.front().x, 200, 1e-3);  // centre 100 + w/2
    EXPECT_NEAR(e->points.front().y, 50, 1e-3);
    EXPECT_EQ(e->points.size(), 629u);  // every 0.01 radian up to 2 pi
    // A button is invisible yet must take touches, so it needs hitTestable set in spite of its
    // alpha of 0.
    EXPECT_FLOAT_EQ(reg.get("btn")->alpha, 0);
    EXPECT_TRUE(reg.get("btn")->hitTestable);
    EXPECT_EQ(reg.get("grad")->fill.kind, engine::PaintKind::Gradient);
    EXPECT_EQ(book::Plist::triangle(0, 0, 1, 0, 0, 1).size(), 4u);
}

// A sprite row's loopDirection: "bounce" runs the frames back and forth, "forward" and
// nothing from first to last; any other word runs forward with a diagnostic.
TEST_F(PlistTest, SpriteLoopDirection) {
    // Four sprites that differ in loopDirection alone. No file for fly is written to the folder;
    // the sequence comes from the row's options and count, so it can be checked without the
    // picture.
    auto& reg = s.build(
        {GroupRow{.group = "g"},
         ObjectRow{.gen = "sprite",
                   .name = "b",
                   .imgFile = "fly",
                   .kind = book::SpriteRowPart{.options = {.width = 10, .height = 10, .numFrames = 3},
                                               .count = 3,
                                               .loopDirection = "bounce"}},
         ObjectRow{.gen = "sprite",
                   .name = "f",
                   .imgFile = "fly",
                   .kind = book::SpriteRowPart{.options = {.width = 10, .height = 10, .numFrames = 3},
                                               .count = 3,
                                               .loopDirection = "forward"}},
         ObjectRow{.gen = "sprite",
                   .name = "n",
                   .imgFile = "fly",
                   .kind = book::SpriteRowPart{.options = {.width = 10, .height = 10, .numFrames = 3}, .count = 3}},
         ObjectRow{.gen = "sprite",
                   .name = "x",
                   .imgFile = "fly",
                   .kind = book::SpriteRowPart{.options = {.width = 10, .height = 10, .numFrames = 3},
                                               .count = 3,
                                               .loopDirection = "sideways"}}});
    // The first pair is spelled out so that the type of the list can be deduced; the others may
    // then be plain braces.
    for (auto [name, bounce] : {std::pair{"b", true}, {"f", false}, {"n", false}, {"x", false}}) {
        auto sp = reg.as<engine::Sprite>(name);
        ASSERT_TRUE(sp) << name;
        ASSERT_NE(sp->sequence(), nullptr);
        EXPECT_EQ(sp->sequence()->backAndForth, bounce) << name;
        sp->play();
    }
    // 1010 ms lies past the third frame change at 999 and well before the fourth at 1332, so
    // rounding of the frame time cannot alter the result. Frames count from 1.
    s.eng.advance(1010);  // three frame times of 333 ms: 1 2 3 2 back and forth, 1 2 3 1 forward
    EXPECT_EQ(reg.as<engine::Sprite>("b")->frame(), 2);
    EXPECT_EQ(reg.as<engine::Sprite>("f")->frame(), 1);
    EXPECT_TRUE(s.eng.diag.seen("unknown loopDirection sideways"));
}

// A "webView" row: the page its name gives, from the resource folder, in the row's box; a
// missing page gives a view that draws nothing and one diagnostic line.
TEST_F(PlistTest, WebViewRowsShowTheirLocalPage) {
    fs::create_directories(s.dir / "html");
    // The temporary stream closes at the end of this statement, so the page is complete on disk
    // before the rows are built.
    std::ofstream(s.dir / "html/page.html") << "<p>hello</p>";
    // The name serves as registry key and as path below the asset root. The height of -100 has to
    // arrive as 100, as with images.
    auto& reg = s.build({GroupRow{.group = "g"},
                         ObjectRow{.gen = "webView", .name = "html/page.html", .x = 300, .y = 200, .w = 400, .h = -100},
                         ObjectRow{.gen = "webView", .name = "html/none.html", .w = 10, .h = 10}});
    auto v = reg.as<engine::WebView>("html/page.html");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->source, "html/page.html");
    EXPECT_EQ(v->file, (s.dir / "html/page.html").string());
    EXPECT_FLOAT_EQ(v->x, 300);
    EXPECT_FLOAT_EQ(v->y, 200);
    EXPECT_FLOAT_EQ(v->width, 400);
    EXPECT_FLOAT_EQ(v->height, 100);
    EXPECT_EQ(v->fill.kind, engine::PaintKind::Color);
    auto missing = reg.as<engine::WebView>("html/none.html");
    ASSERT_TRUE(missing);
    // The view exists and is registered although its page is missing; the empty file is how a
    // caller can tell.
    EXPECT_TRUE(missing->file.empty());
    EXPECT_TRUE(s.eng.diag.seen("web view: cannot read \"html/none.html\""));
}

TEST_F(PlistTest, ImgModeIsCopiedOntoEveryRow) {
    // Calls createObj directly, as build has no parameter for imgMode. The row of a does not set
    // the key, so finding "x" in its stored row shows that the value came from the call.
    auto& reg = s.pl().createObj({.list = {GroupRow{.group = "g"}, rect("a", 0, 0, 1, 1)},
                                  .group = &s.groups,
                                  .pageGroup = s.page,
                                  .imgMode = "x"});
    EXPECT_EQ(book::pageObject(reg.get("a"))->objectRow()->imgMode, "x");
    EXPECT_TRUE(s.eng.diag.seen("imgMode = x"));
}

// The shadows get a group of their own, named with _shad and placed inside the group they belong
// to. As child 0 it is drawn before the originals. Each copy is registered under its source's name
// with the same ending, so a list must not use such names itself.
TEST_F(PlistTest, ShadowCopiesTheGroupsChildrenBehindThem) {
    auto& reg = s.build(
        {GroupRow{.group = "g", .shadow = book::ShadowSpec{.alpha = 0.3f, .dist = 10}}, rect("a", 100, 100, 50, 50)});
    auto g = s.groups.get("g");
    auto sg = s.groups.get("g_shad");
    ASSERT_TRUE(sg);
    EXPECT_EQ(sg->parent(), g.get());
    EXPECT_EQ(g->child(0), sg);
    EXPECT_TRUE(book::pageObject(*sg)->shadow);
    auto shad = reg.get("a_shad");
    ASSERT_TRUE(shad);
    EXPECT_EQ(shad->fill.color, (engine::Color{0, 0, 0, 0.3f}));
    // Compares the two edges instead of fixed positions, since anchoring moves the group's content
    // together and leaves the distance of 10 as it is.
    EXPECT_NEAR(shad->contentBounds().xMin - reg.get("a")->contentBounds().xMin, 10, 1e-3);
}

}  // namespace

namespace {

// Builds its own engine on the fixtures folder instead of using a Scene, because the text comes
// from there. createLines is called before the text rows are laid out.
TEST(PlistText, TextRowsAreLaidOutAndTheirDispatchWordsAnswerOnceEnabled) {
    engine::Engine eng{{.assetRoot = ORBELUNE_FIXTURES}};
    book::Book book{eng, {.goFirstScene = false}};
    book.textmodule->createLines();
    auto page = engine::newGroup(eng.stage.get());
    book::GroupTable groups;
    auto& reg = book.plist->createObj(
        {.list = {GroupRow{.group = "words", .anchor = "none"}, ObjectRow{.gen = "text",
                                                                          .name = "caption",
                                                                          .x = 1024,
                                                                          .y = 300,
                                                                          .w = 1800,
                                                                          .kind = book::TextRowPart{.fontSize = 40.f}}},
         .group = &groups,
         .pageGroup = page});
    // The row's part names the block; without one the layout has nothing: give it one.
    EXPECT_TRUE(reg.contains("caption"));
    // The second call names words again and so adds to the same group. Its anchor of none leaves
    // the block exactly at the row's 1024, 300.
    auto& reg2 = book.plist->createObj(
        {.list = {GroupRow{.group = "words", .anchor = "none"},
                  ObjectRow{.gen = "text",
                            .name = "tags",
                            .x = 1024,
                            .y = 300,
                            .w = 1800,
                            .kind = book::TextRowPart{.part = "tags", .fontSize = 40.f}}},
         .group = &groups,
         .pageGroup = page});
    auto block = reg2.as<book::TextBlock>("tags");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->parent(), groups.get("words").get());
    EXPECT_FLOAT_EQ(block->x, 1024);
    EXPECT_FLOAT_EQ(block->y, 300);
    EXPECT_EQ(book::pageObject(block)->gen, "text");
    // "ff" and "gg" carry the dispatch "go": on once the block is switched on.
    int went = 0;
    eng.events.addBusListener("go", [&](const engine::BusEvent&) { ++went; });
    engine::ObjectPtr ff;
    // The index holds weak pointers to the word objects, so one has to be locked before use.
    // Without a break the last word that reads "ff" is taken.
    for (auto& w : block->wordIndex)
        if (w.text == "ff") ff = w.object.lock();
    ASSERT_TRUE(ff);
    auto b = ff->contentBounds();
    // A press and a release at the centre of the word, with a step after each so that the engine
    // handles them as separate events.
    auto tap = [&] {
        eng.queueTouch(engine::TouchPhase::Began, b.centerX(), b.centerY());
        eng.step();
        eng.queueTouch(engine::TouchPhase::Ended, b.centerX(), b.centerY());
        eng.step();
    };
    // The same tap before and after enable: the block must stay silent until its group is switched
    // on. The final count of exactly 1 also shows that the early tap was not saved up and that one
    // tap fires once.
    tap();
    EXPECT_EQ(went, 0);
    book.plist->enable(groups.get("words"), true);
    tap();
    EXPECT_EQ(went, 1);
}

}  // namespace
