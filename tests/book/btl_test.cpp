// The developer toolbox: the value log, the thinning stack, the cache, the reports and
// the panel.
#include "book/scripts/btl.h"

#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;

// Shared fixture for the toolbox tests. The book is built but not started, so a test drives the
// clock and the toolbox itself. lines() turns the "diag" trace into plain message strings, and
// SetUp clears that trace last, because the tests compare the whole list of lines exactly.
struct Toolbox : ::testing::Test {
    BookFixture f{FixtureOptions{.start = false}};
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& j : f.trace("diag")) out.push_back(j["msg"]);
        return out;
    }
    void SetUp() override {
        f.eng().diag.setSilenced(true);
        f.clearTrace();
    }
};

// ---------------------------------------------------------------------------
// The value log, per mode

struct ModeCase {
    int mode;
    std::vector<std::string> logged;  // lines of log({"a", 2})
    // Mode 3 hands back its running list, so the count covers both log calls: "x" from the first
    // plus "a" and 2 from the second makes 3.
    size_t logReturns;                // values log returns
    size_t cached;                    // after cache({1, 2, 3})
    size_t dumpReturns;
    size_t cachedAfterDump;
};

// Cases print by name in test logs.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class ToolboxModes : public Toolbox, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ToolboxModes, LogCacheAndDump) {
    const ModeCase& c = GetParam();
    Btl t(f.book(), {.DrawMode = c.mode});
    // Mode 3 keeps what it is given in _t and returns it, so one value comes back here and three
    // after the next call.
    EXPECT_EQ(t.log({"x"}).size(), c.mode == 3 ? 1u : 0u);
    EXPECT_EQ(t.log({"a", 2}).size(), c.logReturns);
    if (c.mode == 3) {
        EXPECT_EQ(t._t, (BtlValues{"x", "a", 2})) << "log returns every line so far";
    }
    // The lines of both calls are here, one per value. The number after the tab is how many values
    // that call had: "x\t1" for the single value, then "a\t2" and "2\t2" for the pair.
    EXPECT_EQ(lines(), c.logged);

    f.clearTrace();
    t.cache({1, 2, 3});
    EXPECT_EQ(t._cache.size(), c.cached);
    // Modes 2 and 3 cache nothing, so the cache is filled by hand. Without this, dump would have
    // nothing to show in those modes.
    t._cache = {7, "seven"};  // whatever the mode cached, dump works on what is there
    EXPECT_EQ(t.dump().size(), c.dumpReturns);
    // Modes 1 and 2 empty the cache on a dump, even though mode 2 logs nothing. Mode 3 returns the
    // values and keeps them.
    EXPECT_EQ(t._cache.size(), c.cachedAfterDump);
    if (c.mode == 1) {
        EXPECT_EQ(lines(), (std::vector<std::string>{"7\t2", "seven\t2"}));
    } else {
        EXPECT_TRUE(lines().empty());
    }
}

// The columns are positional and follow ModeCase. Mode 1 logs and returns nothing, mode 2 stays
// silent, and mode 3 returns values instead of logging them.
INSTANTIATE_TEST_SUITE_P(Modes, ToolboxModes,
                         ::testing::Values(ModeCase{1, {"x\t1", "a\t2", "2\t2"}, 0, 3, 0, 0},
                                           ModeCase{2, {}, 0, 0, 0, 0}, ModeCase{3, {}, 3, 0, 2, 2}));

TEST_F(Toolbox, StackLogsOnlyEveryTenthValue) {
    Btl t(f.book());
    // With the default delay of 10, a value is logged when it is the tenth on the stack, and the
    // stack then starts again empty. Of 25 values the 10th and 20th come out and 5 are left
    // waiting.
    for (int i = 1; i <= 25; ++i) EXPECT_EQ(t.stack({i}), std::nullopt);
    EXPECT_EQ(lines(), (std::vector<std::string>{"10\t1", "20\t1"}));
    EXPECT_EQ(t._stack.size(), 5u);

    // The same in one call of many values.
    f.clearTrace();
    // The five values left over would count towards the next ten, so the first line would then
    // come from value 5 instead of 10.
    t._stack.clear();
    BtlValues many;
    for (int i = 1; i <= 25; ++i) many.push_back(i);
    t.stack(many);
    EXPECT_EQ(lines(), (std::vector<std::string>{"10\t1", "20\t1"}));
}

TEST_F(Toolbox, StackInModeThreeReturnsTheValueAndEndsTheCall) {
    Btl t(f.book(), {.DrawMode = 3, .stackDelay = 4});
    BtlValues many;
    for (int i = 1; i <= 9; ++i) many.push_back(i);
    // The fourth value fills the stack, is returned and ends the call at once, so the rest of the
    // list is dropped rather than stacked for later.
    EXPECT_EQ(t.stack(many), BtlValue(4));
    EXPECT_TRUE(t._stack.empty()) << "5 to 9 never went in";
    // Three values fall short of the delay of 4 and give no result. The next call adds the fourth
    // and gets it back, so the count carries over between calls.
    EXPECT_EQ(t.stack({"a", "b", "c"}), std::nullopt);
    EXPECT_EQ(t.stack({"d"}), BtlValue("d"));
    EXPECT_TRUE(lines().empty());

    Btl quiet(f.book(), {.DrawMode = 2});
    EXPECT_EQ(quiet.stack(many), std::nullopt);
    EXPECT_TRUE(quiet._stack.empty());
}

TEST_F(Toolbox, AStackDelayBelowOneLetsEveryValueThrough) {
    // A delay of 0 acts like 1: each value is logged as it arrives and none stays behind.
    Btl t(f.book(), {.stackDelay = 0});
    t.stack({"a", "b"});
    EXPECT_EQ(lines(), (std::vector<std::string>{"a\t1", "b\t1"}));
    EXPECT_TRUE(t._stack.empty());
}

// ---------------------------------------------------------------------------
// Reports

struct ReportCase {
    bool inMb;
    std::string system, texture;
};

// Cases print by name in test logs.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << (c.inMb ? "in MB" : "not in MB"); }

class ToolboxReports : public Toolbox, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ToolboxReports, MemoryReportsInTheirUnits) {
    const ReportCase& c = GetParam();
    // The "log" route writes a report at once. On the stack it would wait for the delay to fill,
    // and a single report would leave no line.
    Btl t(f.book(), {.memRoute = "log",
                     .memoryInMb = c.inMb,
                     .probes = {.memoryKb = [] { return 1234.5678; }, .textureBytes = [] { return 2500000.0; }}});
    t.systemMemory();
    t.textureMemory();
    // Units step by 1000, not 1024, and the text is rounded to three places: 1234.5678 Kb becomes
    // 1.235 Mb, and 2500000 bytes become 2.500 Mb or 2500.000 Kb.
    EXPECT_EQ(lines(), (std::vector<std::string>{c.system + "\t1", c.texture + "\t1"}));
    Btl q(f.book(), {.DrawMode = 3,
                     .memoryInMb = c.inMb,
                     .probes = {.memoryKb = [] { return 1234.5678; }, .textureBytes = [] { return 2500000.0; }}});
    // Mode 3 returns the bare number without the rounding that the text gets, so 1.2345678 keeps
    // its last digits.
    EXPECT_DOUBLE_EQ(*q.systemMemory(), c.inMb ? 1.2345678 : 1234.5678);
    EXPECT_DOUBLE_EQ(*q.textureMemory(), c.inMb ? 2.5 : 2500);
    EXPECT_DOUBLE_EQ(q._textureMemory, c.inMb ? 2.5 : 2500);
}

INSTANTIATE_TEST_SUITE_P(Units, ToolboxReports,
                         ::testing::Values(ReportCase{true, "System Memory: 1.235 Mb", "Texture Memory: 2.500 Mb"},
                                           ReportCase{false, "System Memory: 1234.568 Kb",
                                                      "Texture Memory: 2500.000 Kb"}));

TEST_F(Toolbox, FrameSamples) {
    // A delay of 1 lets each report through the stack as it comes, which is why the three mode 1
    // samples below give three lines.
    Btl t(f.book(), {.stackDelay = 1});
    EXPECT_EQ(t._curTime, 0);
    f.advance(100);
    t.updateTime();
    EXPECT_EQ(t._prevTime, 0);
    EXPECT_EQ(t._curTime, f.now());

    // Mode 1: frames per second, whole, at most 60, to timeRoute.
    t._prevTime = f.now() - 100;
    t.elapsedTime();
    EXPECT_EQ(t._time, 10);
    EXPECT_EQ(t._timeDiff, 100);
    EXPECT_EQ(t._prevTime, f.now());
    // The call before moved _prevTime up to now, so this gap is 0. The rate must then come out as
    // the cap of 60 and not as the result of a division by zero.
    t.elapsedTime();  // no time since the last sample
    EXPECT_EQ(t._time, 60);
    f.frames(1);
    t.elapsedTime();  // one frame of 1000/60 ms
    EXPECT_EQ(t._time, 60);
    EXPECT_EQ(lines(), (std::vector<std::string>{"10\t1", "60\t1", "60\t1"}));

    // Mode 3: the frame time to a thousandth of a ms.
    Btl q(f.book(), {.DrawMode = 3});
    f.frames(1);
    // A new toolbox measures from time 0, so its first gap is the whole clock so far. The second
    // gap is one frame, 1000 / 60, rounded to 16.667.
    EXPECT_DOUBLE_EQ(*q.elapsedTime(), std::round(f.now() * 1000) / 1000);
    f.frames(1);
    EXPECT_DOUBLE_EQ(*q.elapsedTime(), 16.667);
}

TEST_F(Toolbox, AnUnknownRouteDropsTheReportWithADiagnostic) {
    // The route is looked up by name when a report is sent, so a wrong name shows up as a
    // diagnostic at that point and not when the toolbox is made.
    Btl t(f.book(), {.memRoute = "nowhere"});
    t.textureMemory();
    EXPECT_TRUE(f.diagSeen("btl: no operation \"nowhere\""));
}

// ---------------------------------------------------------------------------
// The panel

TEST_F(Toolbox, ThePanelIsBuiltOnlyInModeTwo) {
    Btl plain(f.book());
    // The group exists in mode 1 as well, but stays empty. The toolbox gives out a weak pointer,
    // so it has to be locked before use.
    ASSERT_TRUE(plain.gui.lock());
    EXPECT_EQ(plain.gui.lock()->numChildren(), 0u);

    Btl t(f.book(), {.DrawMode = 2, .probes = {.memoryKb = [] { return 3000.0; }}});
    auto g = t.gui.lock();
    ASSERT_TRUE(g);
    // The box comes first and the four texts follow in reading order. The checks below rely on
    // these indexes: 2 is the time, 3 the system memory.
    ASSERT_EQ(g->numChildren(), 5u);
    auto box = std::dynamic_pointer_cast<engine::RectObject>(g->child(0));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->kind, engine::ObjectKind::RoundedRect);
    EXPECT_FLOAT_EQ(box->width, 2048.f / 3);
    EXPECT_FLOAT_EQ(box->height, 1536.f / 6);
    EXPECT_FLOAT_EQ(box->cornerRadius, 2048.f / 72);
    EXPECT_EQ(box->fill.color, (engine::Color{1, 1, 0, 1}));
    std::vector<std::string> texts;
    float lastY = -1;
    for (size_t i = 1; i < 5; ++i) {
        auto tx = std::dynamic_pointer_cast<engine::TextObject>(g->child(i));
        ASSERT_TRUE(tx);
        texts.push_back(tx->text);
        EXPECT_GT(tx->y, lastY) << "stacked below one another";
        lastY = tx->y;
        EXPECT_EQ(tx->fill.color, (engine::Color{0, 0, 0, 1}));
        // Sizes follow the box width of 2048 / 3: the heading gets a twelfth, about 56.9, and the
        // other lines a twentieth, about 34.1.
        EXPECT_FLOAT_EQ(tx->fontSize, i == 1 ? box->width / 12 : box->width / 20);
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Status", "Time: 0.000", "System Memory: 0 Mb", "Texture Memory: 0 Mb"}));
    // In mode 2 a report rewrites its own line of the panel. Megabytes are the default unit, so
    // 3000 Kb reads as 3.000 Mb.
    t.systemMemory();
    EXPECT_EQ(std::dynamic_pointer_cast<engine::TextObject>(g->child(3))->text, "System Memory: 3.000 Mb");
    f.frames(1);
    t.elapsedTime();
    // The panel shows the frame time in milliseconds, 1000 / 60, and not the frames per second
    // that mode 1 logs.
    EXPECT_EQ(std::dynamic_pointer_cast<engine::TextObject>(g->child(2))->text, "Time: 16.667");
    EXPECT_TRUE(lines().empty() || lines().back().find("Memory") == std::string::npos) << "nothing is logged";
}

TEST_F(Toolbox, ThePanelDragsAndFoldsOnATap) {
    Btl t(f.book(), {.DrawMode = 2});
    auto g = t.gui.lock();
    ASSERT_TRUE(g);
    auto& eng = f.eng();
    const float x0 = g->x, y0 = g->y;
    auto other = engine::newRect(eng.stage.get(), 1500, 1000, 100, 100);  // lies above the panel
    bool otherTouched = false;
    other->addTouchListener([&](const engine::TouchEvent&) { return otherTouched = true; });

    // A drag moves it by the finger's travel and ends at alpha 1 and full size.
    eng.queueTouch(engine::TouchPhase::Began, x0 + 50, y0 + 50);
    f.frames(1);
    EXPECT_EQ(g->alpha, 0.75f);
    EXPECT_EQ(eng.stage->children().back(), g) << "it comes to the front";
    eng.queueTouch(engine::TouchPhase::Moved, x0 + 350, y0 + 250);
    f.frames(1);
    // The panel moves by the difference between touch points and does not jump to the finger: 350
    // - 50 is 300 across and 250 - 50 is 200 down.
    EXPECT_FLOAT_EQ(g->x, x0 + 300);
    EXPECT_FLOAT_EQ(g->y, y0 + 200);
    // The panel took the touch focus when the press began, so moves and the release go to it even
    // above another object. Without the focus the other listener would set otherTouched.
    eng.queueTouch(engine::TouchPhase::Moved, 1550, 1050);  // over the other object: still the panel's
    f.frames(1);
    eng.queueTouch(engine::TouchPhase::Ended, 1550, 1050);
    f.frames(1);
    EXPECT_EQ(g->alpha, 1);
    EXPECT_EQ(g->xScale, 1);
    EXPECT_FALSE(otherTouched);
    EXPECT_FALSE(eng.events.focus(0)) << "the release gives the focus back";

    // A tap without a move folds it to a fifth, and the next one unfolds it.
    auto b = g->contentBounds();
    f.tapAt(b.xMin + 10, b.yMin + 10);
    EXPECT_EQ(g->xScale, 0.2f);
    EXPECT_EQ(g->yScale, 0.2f);
    // Folding shrinks the bounds, so they are read again. An inset of 2 at a fifth of the size is
    // the same spot on the panel as the 10 used before.
    b = g->contentBounds();
    f.tapAt(b.xMin + 2, b.yMin + 2);
    EXPECT_EQ(g->xScale, 1);
}

}  // namespace
}  // namespace book
