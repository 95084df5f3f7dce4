// The headless runner: when scripted commands and autoplay taps reach the engine, how a
// run ends, and the script parser's handling of bad lines.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/headless/runner.h"
#include "engine/include/engine/engine.h"

using namespace engine;
using engine::headless::Runner;
using engine::headless::RunnerOptions;

namespace {

// A runner over a bare engine with the engine's trace wired and recorded.
struct Rig {
    // eng must be declared before runner, whose constructor takes it. The sink holds this, so a
    // Rig must not be copied or moved once it is built.
    explicit Rig(RunnerOptions o = {}) : runner(eng, std::move(o)) {
        eng.diag.setSilenced(true);
        engine::headless::wireEngineTrace(eng);
        eng.trace.addSink([this](const nlohmann::json& ev) { events.push_back(ev); });
    }
    // For scripts that are meant to be valid: a line that fails to parse fails the test. Bad lines
    // are tested on parseScript directly.
    void script(const std::string& text) {
        std::vector<std::string> errors;
        runner.setScript(engine::headless::parseScript(text, &errors));
        EXPECT_TRUE(errors.empty());
    }
    std::vector<nlohmann::json> of(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (auto& e : events)
            if (e.value("ev", "") == name) out.push_back(e);
        return out;
    }
    Engine eng;
    Runner runner;
    std::vector<nlohmann::json> events;
};

struct InputCase {
    std::string line;
    uint64_t began;  // the frame in which the touch reaches the engine
    uint64_t ended;  // 0: no end phase
};

TEST(RunnerScript, InputReachesTheEngineInTheFirstFrameAtOrAfterItsTime) {
    // A time is rounded up to a whole frame of 1000/60 ms. 100 ms is exactly 6 frames; 110 ms is
    // 6.6 frames and so waits for frame 7. Time 0 gives frame 1, as no input arrives in frame 0.
    const InputCase cases[] = {
        {"100 touch began 10 10", 6, 0},                           // 100 ms is frame 6
        {"400 tap 10 10", 24, 25},                                 // frame 24; the end one frame later
        {"2500 tap 10 10", 150, 151},    {"110 tap 10 10", 7, 8},  // between frames: the next one
        {"0 tap 10 10", 1, 2},                                     // the first frame is the earliest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The limit lies past the latest command, at 2500 ms, so the end of that tap in frame 151
        // is still recorded.
        Rig r({.until = {.time = 3000}});
        r.script(c.line);
        ASSERT_EQ(r.runner.run(), 0);
        const auto touches = r.of("touch");
        // A tap gives two touch events, began and ended; a lone "touch began" gives one, because
        // nothing ends it for the script.
        ASSERT_EQ(touches.size(), c.ended == 0 ? 1u : 2u);
        EXPECT_EQ(touches[0]["phase"], "began");
        EXPECT_EQ(touches[0]["f"], c.began);
        // Compared without a tolerance: the event must carry the very double that frameTime gives
        // for the frame, which a clock that added up rounded steps could miss.
        EXPECT_EQ(touches[0]["t"].get<double>(), frameTime(c.began));  // the time of that frame, exactly
        if (c.ended != 0) {
            EXPECT_EQ(touches[1]["phase"], "ended");
            EXPECT_EQ(touches[1]["f"], c.ended);
            EXPECT_EQ(touches[1]["t"].get<double>(), frameTime(c.ended));
        }
    }
}

TEST(RunnerScript, BookCommandsRunOnceTheirTimeHasCome) {
    Rig r({.until = {.time = 500}});
    std::vector<std::pair<std::string, double>> calls;
    // The page and set commands go to these callbacks, which note the engine time at which they
    // are called.
    r.runner.onPage = [&](const std::string& id) { calls.push_back({"page " + id, r.eng.now()}); };
    r.runner.onSet = [&](const std::string& f, const std::string& v) {
        calls.push_back({"set " + f + " " + v, r.eng.now()});
        return true;
    };
    // Written in the wrong order on purpose. 110 ms falls between frames and runs in frame 7, at
    // about 116.7 ms; 250 ms is exactly frame 15.
    r.script("250 page 7\n110 set lang fr\n");
    ASSERT_EQ(r.runner.run(), 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "set lang fr");  // the script is taken in time order
    EXPECT_NEAR(calls[0].second, 7 * kFrameMs, 1e-6);
    EXPECT_EQ(calls[1].first, "page 7");
    EXPECT_NEAR(calls[1].second, 250, 1e-6);
}

TEST(RunnerAutoplay, TapsAnArmedTarget300msAfterItsArmEvent) {
    Rig r({.until = {.time = 2000}, .autoplay = true});
    auto target = newRect(r.eng.stage.get(), 300, 300, 100, 100);
    // The arm event below carries just a name, and autoplay finds the object to tap through it.
    target->name = "door";
    int taps = 0;
    target->addTouchListener([&](const TouchEvent& e) {
        // A tap also delivers its end, so only the began phase is counted. The final count of 1
        // shows that one arm event leads to a single tap.
        if (e.phase == TouchPhase::Began) ++taps;
        return true;
    });
    // Arms the door at 500 ms, so the tap is due at 800 ms.
    r.eng.timers.start(500, [&](const TimerEvent&) { r.eng.trace.emit("arm", {{"name", "door"}}); });
    ASSERT_EQ(r.runner.run(), 0);
    EXPECT_EQ(taps, 1);
    const auto touches = r.of("touch");
    ASSERT_FALSE(touches.empty());
    EXPECT_EQ(touches[0]["hit"], "door");
    EXPECT_NEAR(touches[0]["t"].get<double>(), 800, kFrameMs + 1e-6);
    // Together with the line above: the tap may come up to one frame late, but never early.
    EXPECT_GE(touches[0]["t"].get<double>(), 800 - 1e-6);
}

TEST(RunnerEnd, StopConditionsAndTheirExitStatus) {
    {  // without a stop condition: one frame after the last scheduled command
        Rig r;
        // The tap begins in frame 18, at 300 ms, and ends in frame 19. The extra frame before the
        // run stops gives it time to end.
        r.script("300 tap 1 1\n");
        EXPECT_EQ(r.runner.run(), 0);
        EXPECT_NEAR(r.eng.now(), 300 + kFrameMs, 1e-6);
    }
    {  // an event: the run ends on it
        // Both the event name and the page id are set here, and the run has to stop when the timer
        // emits that page at 1000 ms.
        Rig r({.until = {.event = "page", .page = "3"}});
        r.eng.timers.start(1000, [&](const TimerEvent&) { r.eng.trace.emit("page", {{"id", "3"}}); });
        EXPECT_EQ(r.runner.run(), 0);
        EXPECT_NEAR(r.eng.now(), 1000, kFrameMs + 1e-6);
    }
    {  // an event that never comes: exit status 3 after an hour of virtual time
        Rig r({.until = {.event = "part", .page = "3", .part = 2}});
        EXPECT_EQ(r.runner.run(), 3);
        EXPECT_GE(r.eng.now(), 3600.0 * 1000.0 - 1e-3);
    }
    {  // open-ended (a window): nothing ends the run but poll's caller
        Rig r({.openEnded = true});
        // poll doesn't advance the engine: its caller steps it after each call, and goes on for as
        // long as poll returns no value.
        for (int i = 0; i < 1200; ++i) {  // 20 s, past the 10 s default
            ASSERT_FALSE(r.runner.poll().has_value());
            r.eng.step();
        }
    }
}

TEST(RunnerDump, EachObjectGivesAnchorBlendTouchFilterAndTheBoundsThatHitTestingUses) {
    Rig r({.until = {.time = 100}});
    auto g = newGroup(r.eng.stage.get());
    g->name = "panel";
    g->x = 400;
    g->y = 300;
    // The group is given anchor settings of its own so that the dump shows them, and so that the
    // button's place on the screen depends on more than its own x and y.
    g->anchorChildren = true;
    g->anchorX = g->anchorY = 0.5f;
    auto button = newRect(g.get(), 50, 20, 100, 40);
    button->name = "button";
    button->anchorX = 0;
    button->anchorY = 1;
    button->xScale = 2;
    button->blend = BlendMode::Add;
    int began = 0;
    // The comma operator adds to the count first and then returns true, whatever the phase.
    button->addTouchListener([&](const TouchEvent& e) { return began += e.phase == TouchPhase::Began, true; });
    auto cover = newRect(r.eng.stage.get(), 1024, 768, 2048, 1536);
    cover->name = "cover";
    cover->visible = false;
    // The cover lies over the whole content area, above the button. It is hidden but still
    // hit-testable and has no listener, and the taps at the end must reach the button all the
    // same.
    cover->hitTestable = true;
    cover->filter = Filter{.kind = FilterKind::Iris,
                           .centerX = 0.25f,
                           .centerY = 0.75f,
                           .aperture = 0.4f,
                           .aspectRatio = 1.5f,
                           .smoothness = 0.2f};
    auto swirl = newCircle(r.eng.stage.get(), 10, 10, 5);
    swirl->filter = Filter{.kind = FilterKind::Swirl, .intensity = 0.8f};
    auto empty = newGroup(r.eng.stage.get());

    const nlohmann::json tree = engine::headless::dumpTree(*r.eng.stage);
    // The stage may hold children of its own, so the test asks for at least four.
    ASSERT_GE(tree["children"].size(), 4u);
    // The four made here are the topmost children of the stage.
    const std::vector<nlohmann::json> kids(tree["children"].end() - 4, tree["children"].end());
    const auto& panel = kids[0];
    EXPECT_EQ(panel["anchorChildren"], true);
    EXPECT_EQ(panel["x"], 400);  // the fields that were there stay
    const auto& b = panel["children"][0];
    EXPECT_EQ(b["name"], "button");
    EXPECT_EQ(b["anchorX"], 0);
    EXPECT_EQ(b["anchorY"], 1);
    EXPECT_EQ(b["blend"], "add");
    EXPECT_EQ(b["listening"], true);
    EXPECT_EQ(b["hitTestable"], false);
    // The filter key is there only for an object that has a filter, and the plain rectangle has no
    // anchorChildren key, while a group writes it even when it is false.
    EXPECT_FALSE(b.contains("filter"));
    EXPECT_FALSE(b.contains("anchorChildren"));
    const Bounds cb = button->contentBounds();
    ASSERT_EQ(b["bounds"].size(), 4u);
    // The order is xMin, yMin, xMax, yMax, and the numbers must equal contentBounds exactly, since
    // the taps below aim by them.
    EXPECT_EQ(b["bounds"], nlohmann::json::array({cb.xMin, cb.yMin, cb.xMax, cb.yMax}));
    // A width of 100 with an xScale of 2.
    EXPECT_FLOAT_EQ(cb.width(), 200);  // scaled, in content coordinates
    const auto& c = kids[1];
    EXPECT_EQ(c["blend"], "normal");
    EXPECT_EQ(c["hitTestable"], true);
    EXPECT_EQ(c["listening"], false);
    EXPECT_EQ(c["filter"], (nlohmann::json{{"kind", "iris"},
                                           {"centerX", 0.25f},
                                           {"centerY", 0.75f},
                                           {"aperture", 0.4f},
                                           {"aspectRatio", 1.5f},
                                           {"smoothness", 0.2f}}));
    // A filter writes the fields that its kind uses: the swirl gives its intensity and none of the
    // iris fields.
    EXPECT_EQ(kids[2]["filter"], (nlohmann::json{{"kind", "swirl"}, {"intensity", 0.8f}}));
    EXPECT_TRUE(kids[3]["bounds"].is_null()) << "a group with nothing in it has no bounds";
    EXPECT_EQ(kids[3]["anchorChildren"], false);

    // The box's inner corners take a touch; just outside them nothing does.
    auto at = [&](size_t i) { return b["bounds"][i].get<float>(); };
    r.runner.tapAt(at(0) + 0.5f, at(1) + 0.5f);
    r.runner.tapAt(at(2) - 0.5f, at(3) - 0.5f);
    // Half a unit past the right edge. The two taps before it lie half a unit inside opposite
    // corners, so the count after the run is 2 and not 3.
    r.runner.tapAt(at(2) + 0.5f, at(3) - 0.5f);
    ASSERT_EQ(r.runner.run(), 0);
    EXPECT_EQ(began, 2);
}

TEST(RunnerEnd, ATimeEndsOnTheFirstFrameAtOrAfterIt) {
    struct Case {
        double until;
        uint64_t frame;
    };
    // No cap on a time: a soak run goes past the hour that an event wait gives up at.
    const Case cases[] = {{1000, 60}, {110, 7}, {2500, 150}, {3600000, 216000}, {4000000, 240000}};
    for (const Case& c : cases) {
        Rig r({.until = {.time = c.until}});
        EXPECT_EQ(r.runner.run(), 0) << c.until;
        EXPECT_EQ(r.eng.frame(), c.frame) << c.until;
    }
    {  // the hour of an event wait is counted in frames too
        Rig r({.until = {.event = "page", .page = "9"}});
        EXPECT_EQ(r.runner.run(), 3);
        // 3600 s at 60 frames a second. Status 3 tells this end apart from a normal one, which
        // gives 0.
        EXPECT_EQ(r.eng.frame(), 216000u);
    }
}

TEST(RunnerScript, BadLinesAreReportedAndSkipped) {
    std::vector<std::string> errors;
    // Three lines are bad, and each gives one error without stopping the parser. The blank line
    // and the comment line are neither commands nor errors, and the comment behind "page 4"
    // doesn't become an argument.
    const auto cmds = engine::headless::parseScript(
        "# a comment\n"
        "200 tap 1 2\n"
        "x tap 1 2\n"  // no time
        "100 fly 1\n"  // no such command
        "50 tap 1\n"   // too few arguments
        "\n"
        "10 page 4  # turn\n",
        &errors);
    EXPECT_EQ(errors.size(), 3u);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].name, "page");  // in time order
    EXPECT_EQ(cmds[0].args, std::vector<std::string>{"4"});
    EXPECT_EQ(cmds[1].name, "tap");
}

TEST(RunnerScript, NumbersAreRangeCheckedBeforeTheyAreConverted) {
    struct Case {
        const char* line;
        const char* error;
    };  // error "": accepted
    // The limits are tested on both sides. A touch id may go up to 2147483647, the largest 32-bit
    // int, and one more is refused. A coordinate must fit a float, whose largest value is about
    // 3.4e38, so 1e30 passes and -1e39 does not. Converting a double outside the range of the
    // target type is undefined in C++, so the check has to come first.
    const Case cases[] = {
        {"500 touch began 10 10 7", ""},
        {"500 touch began 10 10 2147483647", ""},
        {"500 touch began 10 10 2147483648",
         "the touch id must be a whole number from 0 to 2147483647, not '2147483648'"},
        {"500 touch began 10 10 1e20", "the touch id must be a whole number from 0 to 2147483647, not '1e20'"},
        {"500 touch began 10 10 -1", "the touch id must be a whole number from 0 to 2147483647, not '-1'"},
        {"500 touch began 10 10 1.5", "the touch id must be a whole number from 0 to 2147483647, not '1.5'"},
        {"500 tap 1e300 10", "coordinate '1e300' out of range"},
        {"500 touch moved 10 -1e39 3", "coordinate '-1e39' out of range"},
        {"500 tap 1e30 -1e30", ""},
        {"1e300 tap 1 1", "bad time '1e300'"},
        {"nan tap 1 1", "bad time 'nan'"},
        {"1000000000000 resume", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        const auto cmds = engine::headless::parseScript(c.line, &errors);
        if (*c.error) {
            ASSERT_EQ(errors.size(), 1u) << c.line;
            // The parser puts the line number before the reason, counted from 1.
            EXPECT_EQ(errors[0], std::string("script line 1: ") + c.error);
            EXPECT_TRUE(cmds.empty());
        } else {
            EXPECT_TRUE(errors.empty()) << c.line << ": " << (errors.empty() ? "" : errors[0]);
            EXPECT_EQ(cmds.size(), 1u);
        }
    }
}

TEST(RunnerScript, TimesAndStopConditions) {
    struct Case {
        const char* text;
        bool ok;
        const char* why;
    };
    // A bare number is a time in ms, and 10^12 is its upper limit, so 1e13 is refused. A page id
    // is free text such as "lang", while a part number must be a whole number.
    const Case stops[] = {
        {"3600000", true, ""},
        {"part:1:3", true, ""},
        {"page:lang", true, ""},
        {"part:1:1e20", false, "the part number of 'part:1:1e20' must be a whole number from 0 to 2147483647"},
        {"part:1:-2", false, "the part number of 'part:1:-2' must be a whole number from 0 to 2147483647"},
        {"part:1:2.5", false, "the part number of 'part:1:2.5' must be a whole number from 0 to 2147483647"},
        {"nan", false, "'nan' is not a time (ms, from 0 to 10^12), page:ID or part:ID:N"},
        {"-5", false, "'-5' is not a time (ms, from 0 to 10^12), page:ID or part:ID:N"},
        {"1e13", false, "'1e13' is not a time (ms, from 0 to 10^12), page:ID or part:ID:N"},
    };
    for (const Case& c : stops) {
        engine::headless::StopCondition sc;
        std::string why;
        EXPECT_EQ(engine::headless::parseStopCondition(c.text, sc, &why), c.ok) << c.text;
        // On success the reason stays empty.
        EXPECT_EQ(why, c.why) << c.text;
    }
    engine::headless::StopCondition part;
    // The pointer for the reason may be left out.
    ASSERT_TRUE(engine::headless::parseStopCondition("part:7:2", part));
    EXPECT_EQ(part.page, "7");
    EXPECT_EQ(part.part, 2);

    struct List {
        const char* text;
        bool ok;
        std::vector<double> times;
        const char* bad;
    };
    // Parsing stops at the first bad entry. The times before it stay in the output, so "100,inf"
    // leaves 100 there, and a caller must go by the return value. An empty entry, from a double
    // comma or one at the end, is bad too, and its text is empty.
    const List lists[] = {
        {"0,2500,3600000", true, {0, 2500, 3600000}, ""},
        {"nan", false, {}, "nan"},
        {"100,inf", false, {100}, "inf"},
        {"100,1e300", false, {100}, "1e300"},
        {"100,,200", false, {100}, ""},
        {"100,", false, {100}, ""},
        {"-1", false, {}, "-1"},
    };
    for (const List& l : lists) {
        std::vector<double> out;
        std::string bad;
        EXPECT_EQ(engine::headless::parseTimeList(l.text, out, &bad), l.ok) << l.text;
        EXPECT_EQ(out, l.times) << l.text;
        EXPECT_EQ(bad, l.bad) << l.text;
    }
}

TEST(RunnerTrace, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    const std::string path = ::testing::TempDir() + "runner_trace_bytes.jsonl";
    {
        // The scope closes the trace file before it is read back.
        Engine eng;
        eng.diag.setSilenced(true);
        engine::headless::TraceFile file;
        ASSERT_TRUE(file.open(path));
        file.attach(eng.trace);
        // Without this step the events would not carry frame 1, which the last check expects.
        eng.step();
        eng.diag.line("atlas: page \"x\xff\" has no size");
        // Bad bytes stand in a value, inside a nested list and in a key, as all three must be
        // repaired. In the first, the lead byte has no continuation: it is replaced, and the "("
        // after it is kept.
        eng.trace.emit("page", {{"id", "\xc3\x28"}, {"list", {"ok", "\xfe"}}, {"\xff", 1}});
        auto box = newRect(eng.stage.get(), 0, 0, 10, 10);
        box->name = "bad\xe2\x82";  // a cut-off sequence
        // By default nlohmann's own dump() throws on text that is not UTF-8, so the tree is
        // written through jsonText. The two bytes of the cut-off sequence become one replacement
        // character.
        const std::string tree = jsonText(engine::headless::dumpTree(*eng.stage));
        EXPECT_NE(tree.find("\"bad\xEF\xBF\xBD\""), std::string::npos) << tree;
    }
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));  // throws on bad UTF-8
    // One line for the diagnostic and one for the page event; neither the step nor the new
    // rectangle writes a line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["msg"], "atlas: page \"x\xEF\xBF\xBD\" has no size");
    EXPECT_EQ(lines[1]["id"], "\xEF\xBF\xBD(");
    EXPECT_EQ(lines[1]["list"][1], "\xEF\xBF\xBD");
    EXPECT_EQ(lines[1]["\xEF\xBF\xBD"], 1);
    EXPECT_EQ(lines[1]["f"], 1);
}

}  // namespace
