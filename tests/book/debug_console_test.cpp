// The developer console: silencing at start-up and the on-screen developer tools.
#include "book/scripts/debug_console.h"

#include <filesystem>
#include <fstream>

#include "book/framework/device.h"
#include "engine/sdl/sdl_backend.h"
#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;

// Stands in for the system services and counts garbage collections, so a test can tell how often a
// tool asked for one.
struct CountingSystem : engine::SystemServices {
    int collections = 0;
    void collectGarbage() override { ++collections; }
};

// Probes with values the test sets.
struct Probe {
    double memoryKb = 0;
    double textureBytes = 0;
    // Records each draw mode the console asks for, in order, so a test can see repeated or missing
    // calls as well as the final state.
    std::vector<bool> wireframe{};
    // The functions capture this and read the fields when called, so a test may change a value
    // after the console is made. The Probe must stay in place and outlive the console that holds
    // them.
    DevProbes probes() {
        return {.memoryKb = [this] { return memoryKb; },
                .textureBytes = [this] { return textureBytes; },
                .setWireframe = [this](bool on) { wireframe.push_back(on); }};
    }
};

// Counts lines that contain the text. A line that has it twice still counts once.
size_t linesWith(engine::Engine& eng, const std::string& needle) {
    size_t n = 0;
    for (const auto& l : eng.diag.history())
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

// Gives null both when the name is not on the stage and when the object found is not a text, so
// callers check the result before using it.
std::shared_ptr<engine::TextObject> textNamed(engine::Engine& eng, const std::string& name) {
    return std::dynamic_pointer_cast<engine::TextObject>(eng.stage->findByName(name));
}

// ---------------------------------------------------------------------------
// print

TEST(DebugConsolePrint, NothingIsWrittenAfterPrintWhateverTheLine) {
    // Start-up silences the diagnostics by itself, so the book is left unstarted. Otherwise the
    // check that a line does reach stderr before print() could not pass.
    BookFixture f{FixtureOptions{.start = false}};
    auto& eng = f.eng();
    ::testing::internal::CaptureStderr();
    eng.diag.line("before print");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("before print"), std::string::npos);

    // The console is a temporary and is gone after this statement, so the silence has to be kept
    // outside it to last.
    DebugConsole(f.book()).print();
    // Lines that could slip past a simple filter: an empty one, one far longer than usual, one
    // with a line break, one with printf format marks, and bytes that are not valid UTF-8.
    const std::vector<std::string> lines{"",           "plain",         std::string(5000, 'x'),
                                         "two\nlines", "Grüße \t%s %d", "\xff\xfe"};
    f.clearTrace();
    ::testing::internal::CaptureStderr();
    for (const auto& l : lines) eng.diag.line(l);
    f.advance(100);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The trace and the diagnostics' history still have them, for tests and headless runs.
    EXPECT_EQ(f.trace("diag").size(), lines.size());
    EXPECT_TRUE(eng.diag.seen("two\nlines"));
}

TEST(DebugConsolePrint, StartUpLeavesDiagnosticsSilent) {
    BookFixture f;
    ::testing::internal::CaptureStderr();
    f.eng().diag.line("after start-up");
    // A request for a page that does not exist, followed by half a second of running, must leave
    // stderr empty too.
    f.book().gal->changePage("no such page");
    f.advance(500);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// ---------------------------------------------------------------------------
// grid

struct GridCase {
    const char* device;
    // Lines stand at multiples of 50 inside the screen: 2048 / 50 gives 40 vertical ones, 2730.67
    // / 50 gives 54, and 1536 / 50 gives 30 horizontal ones.
    size_t vertical, horizontal;  // lines
    // The label size is 25 times the device scale, so a scale of 4/3 gives about 33.3.
    float labelSize;
};

// Cases print by name in test logs.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.device; }

class DebugConsoleGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(DebugConsoleGrid, LinesEveryFiftyUnitsAndLabelsEveryHundred) {
    const GridCase& c = GetParam();
    BookFixture f{FixtureOptions{.device = c.device, .start = false}};
    auto& eng = f.eng();
    const Device& d = *f.book().device;
    DebugConsole dc(f.book());
    dc.grid();

    std::vector<std::shared_ptr<engine::LineObject>> vertical, horizontal;
    for (const auto& o : eng.stage->children())
        if (auto l = std::dynamic_pointer_cast<engine::LineObject>(o)) {
            ASSERT_EQ(l->points.size(), 2u);
            (l->points[0].x == l->points[1].x ? vertical : horizontal).push_back(l);
        }
    // These must stop the test when they fail, because the code below indexes the lists and calls
    // back() on them.
    ASSERT_EQ(vertical.size(), c.vertical);
    ASSERT_EQ(horizontal.size(), c.horizontal);
    for (size_t i = 0; i < vertical.size(); ++i) {
        const auto& l = *vertical[i];
        EXPECT_FLOAT_EQ(l.points[0].x, 50.f * (i + 1));
        EXPECT_FLOAT_EQ(l.points[0].y, d.screenTop);
        EXPECT_FLOAT_EQ(l.points[1].y, d.screenBottom);
        // Every second line falls on a multiple of 100 and is drawn 8 wide, the ones between 3
        // wide: index 1 is x = 100 and thick, index 2 is x = 150 and thin.
        EXPECT_EQ(l.strokeWidth, (i + 1) % 2 == 0 ? 8.f : 3.f) << "x = " << l.points[0].x;
        EXPECT_EQ(l.strokeColor, (engine::Color{1, 1, 1, 1}));
    }
    EXPECT_FLOAT_EQ(horizontal.back()->points[1].x, static_cast<float>(d.screenRight));

    // The labels share one group, at the front of the stage.
    auto labels = std::dynamic_pointer_cast<engine::Group>(eng.stage->children().back());
    ASSERT_TRUE(labels);
    // Labels go to the thick lines alone, half of each set: 40 / 2 + 30 / 2 is 35 on the iPad and
    // 54 / 2 + 30 / 2 is 42 on the wider screen.
    EXPECT_EQ(labels->numChildren(), c.vertical / 2 + c.horizontal / 2);
    auto first = std::dynamic_pointer_cast<engine::TextObject>(labels->child(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "100");
    EXPECT_EQ(first->x, 100);
    EXPECT_EQ(first->y, 50);
    EXPECT_EQ(first->fill.color, (engine::Color{0, 0, 0, 1}));
    EXPECT_NEAR(first->fontSize, c.labelSize, 1e-3);
    // The labels for the vertical lines come first in the group, so the first label of a
    // horizontal line sits right after them, at index 20 on the iPad.
    auto firstRow = std::dynamic_pointer_cast<engine::TextObject>(labels->child(c.vertical / 2));
    ASSERT_TRUE(firstRow);
    EXPECT_EQ(firstRow->text, "100");
    EXPECT_EQ(firstRow->x, 50);
    EXPECT_EQ(firstRow->y, 100);
}

INSTANTIATE_TEST_SUITE_P(Devices, DebugConsoleGrid,
                         ::testing::Values(GridCase{"2048x1536@iPad", 40, 30, 25},
                                           // 1920 x 1080 shows 2730.67 units across: scale 4/3
                                           GridCase{"1920x1080@Pixel:420", 54, 30, 25 * 4.f / 3}));

// ---------------------------------------------------------------------------
// leakTest

struct DebugConsoleTools : ::testing::Test {
    std::shared_ptr<CountingSystem> sys = std::make_shared<CountingSystem>();
    // Declared before the console because the console's probe functions point into it. Members are
    // destroyed in reverse order, so the probe goes later.
    Probe probe;
    BookFixture f;
    std::unique_ptr<DebugConsole> dc;
    void SetUp() override {
        f.eng().system = sys;
        dc = std::make_unique<DebugConsole>(f.book(), probe.probes());
        // Start-up may have written lines of its own. Dropping them lets a test count its own
        // lines exactly.
        f.eng().diag.clearHistory();
    }
    void TearDown() override {
        // The console goes first, while the book and engine it was built on still exist.
        dc.reset();
        f.eng().system.reset();
    }
};

TEST_F(DebugConsoleTools, LeakCheckWithBothSwitchesOffOnlySamples) {
    // 10.125 and 10.0 are exact in binary, so their difference is exactly 0.125 and the rounding
    // checks below meet true halves.
    probe.memoryKb = 10.125;
    // No frame runs in this test, so the per-frame check that leakTest() also sets up does not add
    // samples, lines or collections to the counts.
    LeakTest leak = dc->leakTest();
    // Direct calls, between frames: the first takes its own sample as the previous one.
    LeakSample s = leak.check(false, false);
    EXPECT_EQ(s.m, 10.125);
    EXPECT_EQ(s.previous, 10.125);
    EXPECT_EQ(s.change, 0);
    probe.memoryKb = 10.0;
    s = leak.check(false, false);
    EXPECT_EQ(s.previous, 10.125);
    EXPECT_EQ(s.change, -0.125);
    EXPECT_EQ(sys->collections, 0);
    EXPECT_EQ(linesWith(f.eng(), "Current mem"), 0u);

    // Either switch left out counts as on.
    probe.memoryKb = 10.125;
    leak.check(std::nullopt, false);
    EXPECT_EQ(sys->collections, 0);
    // Halves go towards the larger number: 10.125 becomes 10.13 and 0.125 becomes 0.13, while
    // -0.125 becomes -0.12 further down. Plain printf rounding would give 10.12.
    EXPECT_TRUE(f.diagSeen("Current mem: 10.13 Last mem: 10.00 Change in mem: 0.13")) << "halves upward";
    probe.memoryKb = 10.0;
    leak.check(true, std::nullopt);
    EXPECT_EQ(sys->collections, 1);
    EXPECT_TRUE(f.diagSeen("Current mem: 10.00 Last mem: 10.13 Change in mem: -0.12")) << "-0.125 rounds up";
}

TEST_F(DebugConsoleTools, LeakTestCollectsAndLogsEveryFrame) {
    probe.memoryKb = 2000;
    // The result can be dropped: the check runs on each frame without it.
    dc->leakTest();
    f.frames(3);
    EXPECT_EQ(sys->collections, 3);
    EXPECT_EQ(linesWith(f.eng(), "Current mem: 2000.00 Last mem: 2000.00 Change in mem: 0.00"), 3u);
    probe.memoryKb = 2001.5;
    f.frames(1);
    // The previous value is the sample of the frame before, so the jump from 2000 to 2001.5 shows
    // once as a change of 1.50.
    EXPECT_TRUE(f.diagSeen("Current mem: 2001.50 Last mem: 2000.00 Change in mem: 1.50"));
}

// ---------------------------------------------------------------------------
// performance and showPage

TEST_F(DebugConsoleTools, PerformanceLabelRefreshesEveryFrameWithItsShadow) {
    probe.memoryKb = 2048.7;
    probe.textureBytes = 12345678;
    dc->performance();
    // The flag tells whether the refresh is running, and a tap on the label switches it.
    EXPECT_TRUE(dc->added);
    auto white = textNamed(f.eng(), "performance text1"), black = textNamed(f.eng(), "performance text2");
    ASSERT_TRUE(white && black);
    // The label starts with a placeholder and gets its first real figures at the next frame.
    EXPECT_EQ(white->text, "00 00.00 000");
    EXPECT_EQ(white->fill.color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(black->fill.color, (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(white->x, 1024);
    EXPECT_EQ(white->y, 25);
    EXPECT_EQ(white->anchorY, 0);
    // The black copy lies 5 units right of and below the white one and reads as its shadow.
    EXPECT_EQ(black->x, white->x + 5);
    EXPECT_EQ(black->y, white->y + 5);
    ASSERT_EQ(dc->text.size(), 2u);

    // Something put on the stage later is overtaken at the next frame.
    auto cover = engine::newRect(f.eng().stage.get(), 0, 0, 10, 10);
    f.frames(1);
    // Figures are cut off, not rounded: 12345678 bytes are 12.345678 MB and show as 12.34, and
    // 2048.7 KB shows as 2048.
    EXPECT_EQ(white->text, "FrameRate = 60 Texture = 12.34MB   Memory = 2048KB");
    EXPECT_EQ(black->text, white->text);
    const auto& kids = f.eng().stage->children();
    // Each refresh brings both texts to the front, the white one last. The other way round the
    // shadow would cover the text.
    EXPECT_EQ(kids.back(), white);
    EXPECT_EQ(kids[kids.size() - 2], black);
}

TEST_F(DebugConsoleTools, ATapOnThePerformanceLabelStopsAndRestartsItsRefresh) {
    probe.memoryKb = 100;
    dc->performance();
    f.frames(1);
    auto white = textNamed(f.eng(), "performance text1");
    ASSERT_TRUE(white);
    // The refresh may have collected already, so the taps are measured against this count.
    const int before = sys->collections;

    ASSERT_TRUE(f.tap("performance text1"));
    EXPECT_FALSE(dc->added);
    // The label is made nearly invisible instead of hidden, because it must still take the tap
    // that brings it back.
    EXPECT_EQ(white->alpha, 0.01f);
    EXPECT_EQ(sys->collections, before + 1);
    probe.memoryKb = 900;
    f.frames(2);
    // The probe says 900 by now, so the old 100 proves that no refresh has read it since the tap.
    EXPECT_NE(white->text.find("Memory = 100KB"), std::string::npos) << "the refresh has stopped";

    ASSERT_TRUE(f.tap("performance text1"));  // alpha 0.01 still takes touches
    EXPECT_TRUE(dc->added);
    EXPECT_EQ(white->alpha, 1);
    EXPECT_NE(white->text.find("Memory = 900KB"), std::string::npos);
    // Stopping and restarting each collect once, which makes two more than before the first tap.
    EXPECT_EQ(sys->collections, before + 2);
}

TEST_F(DebugConsoleTools, ShowPageFollowsTheCurrentPage) {
    dc->showPage();
    auto label = textNamed(f.eng(), "pagenumber");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "PAGE = lang");
    EXPECT_EQ(label->fill.color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(label->fontSize, 60);
    auto box = std::dynamic_pointer_cast<engine::RectObject>(f.eng().stage->findByName("pagenumber box"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->width, 400);
    EXPECT_EQ(box->height, 80);
    EXPECT_EQ(box->alpha, 0.4f);
    EXPECT_EQ(box->anchorY, 0);
    EXPECT_EQ(box->y, 25);

    f.book().gal->changePage("7");
    // The change takes some time, so the test waits until the page is current and then gives the
    // label one frame to pick it up.
    ASSERT_TRUE(f.untilPage("7"));
    f.frames(1);
    EXPECT_EQ(label->text, "PAGE = 7");
    EXPECT_EQ(f.eng().stage->children().back(), label);
    EXPECT_FALSE(label->removed()) << "a page change leaves the tools in place";
}

TEST_F(DebugConsoleTools, EachToolKeepsItsOwnRefreshWhenBothRun) {
    dc->performance();
    dc->showPage();
    EXPECT_EQ(dc->labelUpdater != 0, true);
    // Both tools store their labels in the same member. performance() had two there, and
    // showPage() replaced them with its one, so the performance refresh cannot depend on this
    // list.
    ASSERT_EQ(dc->text.size(), 1u) << "the later tool's label";
    // Stopping the performance label leaves the page label refreshing.
    ASSERT_TRUE(f.tap("performance text1"));
    EXPECT_FALSE(dc->added);
    // The page name is set directly, with no page change, so the label's own refresh is the one
    // thing that can bring in the new text.
    f.gal().pageCur = "about";
    f.frames(1);
    EXPECT_EQ(textNamed(f.eng(), "pagenumber")->text, "PAGE = about");
    // And the page label never takes the performance text.
    EXPECT_EQ(textNamed(f.eng(), "pagenumber")->text.find("FrameRate"), std::string::npos);
}

TEST_F(DebugConsoleTools, WireframeButtonFlipsTheDrawModeOnEachRelease) {
    dc->wireframe();
    auto button = f.eng().stage->findByName("wireframe");
    ASSERT_TRUE(button);
    // The button sits 120 units in from the right edge of the actual screen, so it moves with the
    // width of the device.
    EXPECT_EQ(button->x, static_cast<float>(f.book().device->screenWidth) - 120);
    EXPECT_EQ(button->y, 60);
    EXPECT_EQ(f.eng().stage->children().back(), button);
    ASSERT_TRUE(f.tap("wireframe"));
    EXPECT_TRUE(dc->wireframeOn);
    ASSERT_TRUE(f.tap("wireframe"));
    ASSERT_TRUE(f.tap("wireframe"));
    // The probe is given the new state on each release. It starts off, so three taps give on, off,
    // on.
    EXPECT_EQ(probe.wireframe, (std::vector<bool>{true, false, true}));
}

TEST(DebugConsoleBackend, WithoutProbesTextureMemoryAndWireframeAreTheDrawingBackends) {
    BookFixture f;
    auto& eng = f.eng();
    std::vector<bool> modes;
    {
        // The inner block ends this console's life before the second one is made. Both use the
        // same object names, and a lookup by name must not find the old label or button.
        DebugConsole plain(f.book());  // no backend yet: 0 and only the flag
        plain.performance();
        plain.wireframe();
        f.frames(1);
        EXPECT_NE(textNamed(eng, "performance text1")->text.find("Texture = 0.00MB"), std::string::npos);
        ASSERT_TRUE(f.tap("wireframe"));
        EXPECT_TRUE(plain.wireframeOn);
    }
    f.frames(1);
    DebugConsole dc(f.book());
    dc.performance();
    dc.wireframe();
    // A backend plugged in after the console was made still counts.
    eng.textureBytes = [] { return uint64_t{23456789}; };
    eng.setWireframe = [&](bool on) { modes.push_back(on); };
    f.frames(1);
    // 23456789 bytes are 23.456789 MB, again cut to 23.45 and not rounded to 23.46.
    EXPECT_NE(textNamed(eng, "performance text1")->text.find("Texture = 23.45MB"), std::string::npos)
        << textNamed(eng, "performance text1")->text;
    ASSERT_TRUE(f.tap("wireframe"));
    ASSERT_TRUE(f.tap("wireframe"));
    EXPECT_EQ(modes, (std::vector<bool>{true, false}));
    // The toolbox falls back on the same engine function when it has no probe of its own, and
    // returns the full figure.
    Btl t(f.book(), {.DrawMode = 3, .memoryInMb = true});
    EXPECT_NEAR(*t.textureMemory(), 23.456789, 1e-9);
    // The wireframe function holds a reference to the local list of modes, which is destroyed
    // before the fixture. Taking both functions out here keeps the engine from holding a dangling
    // reference.
    eng.textureBytes = nullptr;
    eng.setWireframe = nullptr;
}

// ---------------------------------------------------------------------------
// btl, suffix, fontNames

TEST_F(DebugConsoleTools, ToolboxReportsShareOneStackAndOutliveAPageChange) {
    probe.memoryKb = 1500;
    probe.textureBytes = 2500000;
    Btl& t = dc->btl();
    EXPECT_EQ(dc->toolbox(), &t);
    const std::string texture = "Texture Memory: 2.500 Mb\t1";
    f.advance(4900);
    EXPECT_EQ(linesWith(f.eng(), "Memory: "), 0u) << "nine reports wait in the stack";
    // Each second sends a system report and then a texture report to the stack, so there are eight
    // after 4.9 seconds. The fifth second adds the ninth and the tenth, and the tenth is logged.
    EXPECT_EQ(t._stack.size(), 8u);
    // The latest value is stored with each report, whether or not a line comes out: 1500 Kb is 1.5
    // Mb.
    EXPECT_EQ(t._systemMemory, 1.5);
    f.advance(200);
    EXPECT_EQ(linesWith(f.eng(), "Memory: "), 1u);
    EXPECT_TRUE(f.diagSeen(texture)) << "every fifth second, the tenth report: a texture report";
    // One collection per second: five in the 5.1 seconds that have passed.
    EXPECT_EQ(sys->collections, 5);

    // Cancels the timers the book keeps for its pages. The toolbox's reports must go on, and ten
    // more in the next five seconds bring the same texture line a second time.
    f.gal().cancelAll();  // the timers are not stashed
    f.advance(5000);
    EXPECT_EQ(linesWith(f.eng(), texture), 2u);
}

TEST_F(DebugConsoleTools, SuffixAndFontNames) {
    f.eng().device.imageSuffix = "@2";
    dc->suffix();
    EXPECT_TRUE(f.diagSeen("Imagesuffix = @2"));

    const auto fonts = std::filesystem::path(f.assetDir()) / "fonts";
    std::filesystem::create_directories(fonts);
    // Two of these five are listed. Notes.txt is not a font file, DejaVuSans does not contain the
    // text looked for, and nunito differs from it in case. The names are logged without their
    // extension.
    for (const char* n : {"Nunito-Bold.ttf", "DejaVuSans.ttf", "NotoSerif.otf", "Notes.txt", "nunito.ttf"})
        std::ofstream(fonts / n) << "x";
    dc->fontNames();
    EXPECT_EQ(linesWith(f.eng(), "fonts = "), 2u);
    EXPECT_TRUE(f.diagSeen("fonts = Nunito-Bold"));
    EXPECT_TRUE(f.diagSeen("fonts = NotoSerif"));

    // The installed fonts come first, then the asset folder's; the text to look for may be given.
    DebugConsole other(f.book(), {.fontNames = [] { return std::vector<std::string>{"Trebuchet MS", "Noteworthy"}; }});
    f.eng().diag.clearHistory();
    other.fontNames();
    // One of the two installed names matches, plus the two files from the asset folder.
    EXPECT_EQ(linesWith(f.eng(), "fonts = "), 3u);
    EXPECT_EQ(f.eng().diag.history().front(), "fonts = Noteworthy");
    f.eng().diag.clearHistory();
    // The given text replaces the default one and may stand anywhere in the name, here at the end
    // of Nunito-Bold.
    other.fontNames("Bold");
    EXPECT_EQ(linesWith(f.eng(), "fonts = "), 1u);
    EXPECT_TRUE(f.diagSeen("fonts = Nunito-Bold"));
    f.eng().diag.clearHistory();
    other.fontNames("Zapf");
    EXPECT_EQ(linesWith(f.eng(), "fonts = "), 0u);
}

// Without a probe the console asks the engine's font backend, which lists what fontconfig knows.
TEST_F(DebugConsoleTools, FontNamesAsksTheFontBackend) {
    // This is the real font backend, so the test needs DejaVu Sans installed on the machine. The
    // name it finds is the family name with a space, not a file name.
    std::shared_ptr<engine::FontMetrics> ttf = engine::sdl::makeTtfFontMetrics(f.eng().assets);
    f.eng().fonts = ttf;
    f.eng().diag.clearHistory();
    dc->fontNames("DejaVu");
    EXPECT_TRUE(f.diagSeen("fonts = DejaVu Sans"));
    f.eng().fonts.reset();
}

TEST_F(DebugConsoleTools, TheConsoleTakesItsToolsAndTimersWithIt) {
    dc->grid();
    dc->performance();
    dc->showPage();
    dc->leakTest();
    dc->btl();
    // Counted while all the tools run, so the drop after the reset is the console's own share.
    const size_t frameListeners = f.eng().events.frameListenerCount();
    dc.reset();
    // The performance label, the page label and the leak check each hold one frame listener. The
    // grid holds none, and the toolbox works on timers.
    EXPECT_EQ(f.eng().events.frameListenerCount(), frameListeners - 3);
    EXPECT_FALSE(f.eng().stage->findByName("pagenumber"));
    EXPECT_FALSE(f.eng().stage->findByName("performance text1"));
    f.eng().diag.clearHistory();
    // Twelve seconds would cover two full rounds of ten reports, so a toolbox timer left running
    // would show up as lines.
    f.advance(12000);
    EXPECT_EQ(linesWith(f.eng(), "Memory: "), 0u);
}

}  // namespace
}  // namespace book
