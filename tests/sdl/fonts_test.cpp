// Measuring with SDL2_ttf without a window: the bundled fonts behind the system names,
// missing files, French text, bad UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/resources.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sdl/sdl_fonts.h"

using namespace engine;

namespace {

// The font must be installed at this path: SetUp copies it, and copy_file throws when the source
// is missing.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Each test works in its own temporary asset folder holding one font. The process id in the name
// keeps test processes running side by side from sharing a folder.
struct Fonts : ::testing::Test {
    Diagnostics diag;
    std::string root =
        (std::filesystem::temp_directory_path() / ("orbelune_fonts_" + std::to_string(::getpid()))).string();
    void SetUp() override {
        std::filesystem::create_directories(root + "/fonts");
        // The copy is a real font under a name that is not its own, so finding it depends on the
        // file name alone. Overwriting lets a folder left behind by an earlier process with the
        // same id be used again.
        std::filesystem::copy_file(kDejaVu, root + "/fonts/plathorn-extbla.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    Assets assets() { return Assets(root, &diag); }
};

TEST_F(Fonts, MeasuresWithTheFileAndScalesWithTheSize) {
    auto m = sdl::makeTtfFontMetrics(assets(), &diag);
    TextMetrics a = m->measure(root + "/fonts/plathorn-extbla", 60, "Hello world");
    TextMetrics b = m->measure(root + "/fonts/plathorn-extbla", 120, "Hello world");
    ASSERT_TRUE(a.ok);
    EXPECT_GT(a.width, 200);
    EXPECT_NEAR(b.width / a.width, 2.0, 0.08);
    // 60 * 1.16 is 69.6, so heights from about 60 to 80 pass.
    EXPECT_NEAR(a.height, 60 * 1.16, 10);
    EXPECT_GT(a.ascent, a.descent);
    EXPECT_TRUE(diag.history().empty()) << "the file without its extension is found quietly";
}

// A book started with a relative asset folder: the engine's resolved font paths are
// relative to the working folder and name the bundled file, not a fallback.
TEST_F(Fonts, ResolvedPathsUnderARelativeRootAreUsedAsTheyAre) {
    const auto here = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it has to be put back below. The checks
    // in between are EXPECTs, which carry on after a failure and still reach that line.
    std::filesystem::current_path(std::filesystem::path(root).parent_path());
    const std::string rel = std::filesystem::path(root).filename().string();
    for (const std::string& given : {rel, rel + "/"}) {  // as typed, with or without the slash
        const Assets a(given, &diag);
        auto m = sdl::makeTtfFontMetrics(a, &diag);
        // This path already starts with the root, while the next call gives the name below the
        // root. Equal widths mean both reach the same font, and the empty history at the end shows
        // that neither was reported missing.
        TextMetrics viaRoot = m->measure(*a.resolve("fonts/plathorn-extbla"), 60, "Hello world");
        TextMetrics byName = m->measure("fonts/plathorn-extbla", 60, "Hello world");
        EXPECT_TRUE(viaRoot.ok) << given;
        EXPECT_FLOAT_EQ(viaRoot.width, byName.width) << given;
    }
    std::filesystem::current_path(here);
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty history.
    EXPECT_TRUE(diag.history().empty()) << diag.history().front();
}

TEST_F(Fonts, OutlineAddsItsThicknessOnEachSide) {
    auto m = sdl::makeTtfFontMetrics(assets(), &diag);
    TextMetrics a = m->measure(kDejaVu, 60, "Word");
    TextMetrics b = m->measure(kDejaVu, 60, "Word", 3);
    // A thickness of 3 on the left and 3 on the right adds 6 to the width, and likewise to the
    // height.
    EXPECT_FLOAT_EQ(b.width, a.width + 6);
    EXPECT_FLOAT_EQ(b.height, a.height + 6);
}

struct NameCase {
    const char* font;
    bool diagnostic;  // a missing file says so once
};

// Cases print by name in test logs.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.font; }

// Fonts already derives from Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class FontNames : public Fonts, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FontNames, EveryNameMeasuresWithSomeFont) {
    auto m = sdl::makeTtfFontMetrics(assets(), &diag);
    std::string f = GetParam().font;
    // The system names get the root in front as well, so they have to be recognised at the end of
    // a path. Only the empty name is passed as it is.
    if (!f.empty()) f = root + "/" + f;
    TextMetrics a = m->measure(f, 48, "Élève à l'école, où ça ?");
    // Measuring a second text with the same font shows that a missing file is reported once, not
    // at each call.
    TextMetrics again = m->measure(f, 48, "x");
    EXPECT_TRUE(a.ok && again.ok) << f;
    EXPECT_GT(a.width, 100);
    int lines = 0;
    for (auto& l : diag.history()) lines += l.find("missing") != std::string::npos;
    EXPECT_EQ(lines, GetParam().diagnostic ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Names, FontNames,
                         ::testing::Values(NameCase{"systemFont", false}, NameCase{"systemFontBold", false},
                                           NameCase{"systemFontItalic", false}, NameCase{"", false},
                                           NameCase{"fonts/MyriadPro-Bold", true},
                                           NameCase{"fonts/nothing-here.ttf", true}));

TEST_F(Fonts, BoldNamesFallBackToABoldFace) {
    sdl::TtfFonts f(assets(), &diag);
    EXPECT_NE(f.resolve("systemFontBold").find("Bold"), std::string::npos);
    EXPECT_NE(f.resolve(root + "/fonts/MyriadPro-Bold").find("Bold"), std::string::npos);
    // The extension is added when the name comes without one and the file exists.
    EXPECT_EQ(f.resolve(root + "/fonts/plathorn-extbla"), root + "/fonts/plathorn-extbla.ttf");
}

TEST_F(Fonts, BadTextAndSizesDoNotBreakMeasuring) {
    auto m = sdl::makeTtfFontMetrics(assets(), &diag);
    // The bytes ff and fe never occur in valid UTF-8. The literal is split because c and d are hex
    // digits and would otherwise be read as part of the \xfe escape.
    TextMetrics bad = m->measure(kDejaVu, 40,
                                 std::string("ab\xff\xfe"
                                             "cd"));
    EXPECT_TRUE(bad.ok);
    EXPECT_GT(bad.width, 0);
    TextMetrics empty = m->measure(kDejaVu, 40, "");
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.width, 0);
    // An empty text has no width but keeps a line's height.
    EXPECT_GT(empty.height, 0);
    EXPECT_FALSE(m->measure(kDejaVu, 0, "x").ok);
    EXPECT_FALSE(m->measure(kDejaVu, -5, "x").ok);
    // A size above zero but below one must still measure, although cutting it to a whole number
    // would give the refused size 0.
    EXPECT_TRUE(m->measure(kDejaVu, 0.3f, "x").ok);
}

TEST_F(Fonts, ACorruptFontFileIsReportedNotFatal) {
    std::ofstream(root + "/fonts/broken.ttf") << "not a font";
    auto m = sdl::makeTtfFontMetrics(assets(), &diag);
    EXPECT_FALSE(m->measure(root + "/fonts/broken.ttf", 40, "x").ok);
    // A different text makes this a new measurement, which must fail again without adding a second
    // line to the history.
    EXPECT_FALSE(m->measure(root + "/fonts/broken.ttf", 40, "y").ok);
    int lines = 0;
    for (auto& l : diag.history()) lines += l.find("cannot open") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace

// fontconfig's families: sorted, each once, and the DejaVu fonts that setup installs among them.
TEST(TtfFontsInstalled, ListsTheSystemsFontFamilies) {
    engine::Assets assets{"", nullptr};
    engine::sdl::TtfFonts fonts(assets);
    const auto names = fonts.installedFonts();
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // In a sorted list equal names stand side by side, so looking at neighbours finds every
    // duplicate.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
    engine::FixedFontMetrics fixed;
    EXPECT_TRUE(fixed.installedFonts().empty());
}
