// The virtual mixer on the virtual clock: channel states, fades, completions; and the
// mixer's front over a scripted back end.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/headless/virtual_mixer.h"
#include "engine/include/engine/diag.h"
#include "engine/include/engine/resources.h"

namespace {

using engine::ChannelCompletion;
using engine::ClipPtr;
using engine::headless::VirtualMixer;

// One frame at 60 per second, in milliseconds. Adding it up leaves small rounding errors, which is
// why times are compared with a margin of 1e-6 in this file.
constexpr double kFrame = 1000.0 / 60.0;

// One completion as it arrived; t is the rig's time when the callback ran, which can be later than
// the call that caused it.
struct Done {
    double t;
    int ch;
    bool completed;
    std::string clip;
};

// A mixer stepped in whole frames, the way the engine steps it: the calls of a frame
// happen first, at that frame's time (the mixer's clock), then the mixer's update.
struct Rig {
    // The order of these members matters: assets takes the address of diag, and mix takes
    // references to both, so each has to be built before the one that uses it.
    engine::Diagnostics diag;
    engine::Assets assets{ORBELUNE_FIXTURES, &diag};
    VirtualMixer mix{assets, diag};
    double t = 0;
    long frame = 0;
    std::vector<Done> done;

    Rig() {
        // The clock and the recording callbacks hold this rig's address, so a rig must stay where
        // it was built and outlive the clips it plays.
        mix.clock = [this] { return t; };
    }
    // Loads anew on each call, so two calls with one name give two clips with different ids. Tests
    // that compare or free a clip keep the pointer.
    ClipPtr clip(const std::string& f) { return mix.load("audio/" + f, false); }
    engine::CompletionFn record() {
        return [this](const ChannelCompletion& c) {
            done.push_back({t, c.channel, c.completed, c.clip ? c.clip->name : ""});
        };
    }
    // loops is the number of further passes: 0 plays once, 2 plays three times, and -1 goes on
    // without end.
    int play(int ch, const ClipPtr& c, int loops = 0) { return mix.play(ch, c, loops, record()); }
    // Time moves first, so the clock already shows the new frame when completions run inside the
    // update.
    void step() {
        ++frame;
        t += kFrame;
        mix.update(t);
    }
    // Steps until the clock has reached `ms` (the frame at or after it).
    void runTo(double ms) {
        while (t < ms - 1e-6) step();
    }
};

TEST(AudioMixer, ClipDurationsComeFromTheFiles) {
    Rig r;
    EXPECT_DOUBLE_EQ(r.clip("tone_1s.ogg")->durationMs, 1000.0);
    EXPECT_DOUBLE_EQ(r.clip("tone_500ms.ogg")->durationMs, 500.0);
    EXPECT_DOUBLE_EQ(r.clip("tone_250ms.wav")->durationMs, 250.0);
    EXPECT_FALSE(r.clip("tone_1s.ogg")->empty);
    EXPECT_EQ(r.clip("tone_1s.ogg")->file, "audio/tone_1s.ogg");
    EXPECT_NE(r.clip("tone_1s.ogg")->id, r.clip("tone_1s.ogg")->id);
}

// ---- Channel states -------------------------------------------------------------------

enum class Op { Play, PlayLoops2, PlayEndless, PlayShort, Halt, Pause, Resume, HaltAll, PauseAll };

// The action is carried out at the first frame whose time is at or after this one, so an action at
// 10 happens at 16.67.
struct Action {
    double at;
    Op op;
};

struct StateCase {
    const char* name;
    std::vector<Action> actions;  // on channel 12; Play* use the 1 s clip, PlayShort the 500 ms one
    // The states are read at the first frame that reaches this time, after that frame's update.
    double checkAt;
    bool playing;
    bool active;
    std::vector<std::pair<double, bool>> completions;  // (time, completed) up to checkAt
};

// Cases print by name in test logs.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class ChannelStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(ChannelStates, FollowTheVirtualClock) {
    const StateCase& k = GetParam();
    Rig r;
    auto longClip = r.clip("tone_1s.ogg");
    auto shortClip = r.clip("tone_500ms.ogg");
    constexpr int ch = 12;
    size_t next = 0;
    // Carries out the actions that are due, in list order, so the list must be sorted by time. The
    // small margin lets an action at 500 run on the thirtieth frame even if the summed time falls
    // a hair short.
    auto act = [&] {
        while (next < k.actions.size() && k.actions[next].at <= r.t + 1e-6) {
            switch (k.actions[next].op) {
                case Op::Play: r.play(ch, longClip); break;
                case Op::PlayLoops2: r.play(ch, longClip, 2); break;
                case Op::PlayEndless: r.play(ch, longClip, -1); break;
                case Op::PlayShort: r.play(ch, shortClip); break;
                case Op::Halt: r.mix.halt(ch); break;
                case Op::Pause: r.mix.pause(ch); break;
                case Op::Resume: r.mix.resume(ch); break;
                case Op::HaltAll: r.mix.halt(-1); break;
                case Op::PauseAll: r.mix.pause(-1); break;
            }
            ++next;
        }
    };
    // Actions at time 0 run before the first update, in the same order of calls and then update
    // that each later frame has.
    act();
    r.mix.update(r.t);
    // Does by hand what Rig::step does, because the actions have to go between the clock's advance
    // and the mixer's update.
    while (r.t < k.checkAt - 1e-6) {
        ++r.frame;
        r.t += kFrame;
        act();
        r.mix.update(r.t);
    }
    EXPECT_EQ(r.mix.isPlaying(ch), k.playing);
    EXPECT_EQ(r.mix.isActive(ch), k.active);
    // A paused channel keeps its clip, so clipOn follows the active state and not the playing
    // state.
    EXPECT_EQ(r.mix.clipOn(ch) != nullptr, k.active);
    // Stops the test on a wrong count, because the loop below indexes both lists.
    ASSERT_EQ(r.done.size(), k.completions.size());
    for (size_t i = 0; i < k.completions.size(); ++i) {
        EXPECT_NEAR(r.done[i].t, k.completions[i].first, 1e-6) << "completion " << i;
        EXPECT_EQ(r.done[i].completed, k.completions[i].second) << "completion " << i;
        EXPECT_EQ(r.done[i].ch, ch);
    }
}

// The times follow from the actions. With 300 ms played, a pause until 800 and 700 ms left, the
// end comes at 1500. A 500 ms clip that replaces another at 400 ends at 900, and the replaced one
// completes as stopped at 400. Two further passes of the 1 s clip end at 3000.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelStates,
    ::testing::Values(
        StateCase{"PlayingBeforeItsEnd", {{0, Op::Play}}, 980, true, true, {}},
        StateCase{"EndsAtTheFrameOfItsEnd", {{0, Op::Play}}, 1000, false, false, {{1000, true}}},
        StateCase{"StartsAtTheFrameOfTheCall", {{10, Op::Play}}, 1100, false, false, {{1016.6666666, true}}},
        StateCase{"TwoMorePassesPlayOn", {{0, Op::PlayLoops2}}, 2980, true, true, {}},
        StateCase{"TwoMorePassesEnd", {{0, Op::PlayLoops2}}, 3100, false, false, {{3000, true}}},
        StateCase{"EndlessNeverEnds", {{0, Op::PlayEndless}}, 20000, true, true, {}},
        StateCase{"HaltStops", {{0, Op::Play}, {500, Op::Halt}}, 2000, false, false, {{500, false}}},
        StateCase{"HaltEveryChannel", {{0, Op::PlayEndless}, {500, Op::HaltAll}}, 600, false, false, {{500, false}}},
        StateCase{"HaltOfAnIdleChannel", {{0, Op::Halt}}, 100, false, false, {}},
        StateCase{"PausedIsActiveNotPlaying", {{0, Op::Play}, {300, Op::Pause}}, 5000, false, true, {}},
        StateCase{"PauseEveryChannel", {{0, Op::Play}, {300, Op::PauseAll}}, 5000, false, true, {}},
        StateCase{"PauseKeepsThePosition",
                  {{0, Op::Play}, {300, Op::Pause}, {800, Op::Resume}},
                  1600,
                  false,
                  false,
                  {{1500, true}}},
        StateCase{"ResumedPlaysOn", {{0, Op::Play}, {300, Op::Pause}, {800, Op::Resume}}, 1400, true, true, {}},
        StateCase{
            "HaltWhilePaused", {{0, Op::Play}, {300, Op::Pause}, {400, Op::Halt}}, 2000, false, false, {{400, false}}},
        StateCase{"ResumeWithoutPause", {{0, Op::Play}, {300, Op::Resume}}, 1000, false, false, {{1000, true}}},
        StateCase{"ReplacedClipStopsAndTheNewOneEnds",
                  {{0, Op::Play}, {400, Op::PlayShort}},
                  1000,
                  false,
                  false,
                  {{400, false}, {900, true}}},
        StateCase{
            "ReplacedEndlessLoop", {{0, Op::PlayEndless}, {2500, Op::PlayShort}}, 2900, true, true, {{2500, false}}},
        StateCase{"PlayAgainAfterTheEnd",
                  {{0, Op::PlayShort}, {600, Op::PlayShort}},
                  1200,
                  false,
                  false,
                  {{500, true}, {1100, true}}}),
    [](const ::testing::TestParamInfo<StateCase>& i) { return std::string(i.param.name); });

TEST(AudioMixer, PositionKeepsAcrossPauseAndWrapsAcrossLoops) {
    Rig r;
    auto c = r.clip("tone_1s.ogg");
    r.mix.update(0);
    r.play(3, c, 1);
    r.runTo(250);
    EXPECT_NEAR(r.mix.positionMs(3), 250, 1e-6);
    r.mix.pause(3);
    r.runTo(750);
    // The 500 ms of pause do not count, so the position is still where the pause found it.
    EXPECT_NEAR(r.mix.positionMs(3), 250, 1e-6);
    r.mix.resume(3);
    r.runTo(1750);  // 1250 played: the second pass, 250 in
    EXPECT_NEAR(r.mix.positionMs(3), 250, 1e-6);
    EXPECT_TRUE(r.mix.isPlaying(3));
}

// Channel -1 asks for the lowest free channel that is not reserved. With ten reserved the search
// runs from 10 to 31.
TEST(AudioMixer, FreeChannelsStartAboveTheReservedOnes) {
    Rig r;
    auto c = r.clip("tone_1s.ogg");
    EXPECT_EQ(r.mix.channels(), 32);
    EXPECT_EQ(r.play(-1, c), 0);
    r.mix.reserveChannels(10);
    EXPECT_EQ(r.mix.reservedChannels(), 10);
    EXPECT_EQ(r.play(-1, c), 10);
    EXPECT_EQ(r.play(-1, c), 11);
    r.mix.pause(11);  // a paused channel is still taken
    EXPECT_EQ(r.play(-1, c), 12);
    for (int i = 13; i < 32; ++i) EXPECT_EQ(r.play(-1, c), i);
    // Channels 1 to 9 are idle at this point, but being reserved they are not handed out, so the
    // search fails with -1.
    EXPECT_EQ(r.play(-1, c), -1);
    EXPECT_EQ(r.play(5, c), 5);  // an explicit channel may be a reserved one
}

TEST(AudioMixer, OpenGivesAtLeastThirtyTwoChannels) {
    Rig r;
    EXPECT_TRUE(r.mix.open(8));
    EXPECT_EQ(r.mix.channels(), 32);
    EXPECT_TRUE(r.mix.open(48));
    EXPECT_EQ(r.mix.channels(), 48);
}

TEST(AudioMixer, BadChannelsAndNullClipsPlayNothing) {
    Rig r;
    auto c = r.clip("tone_1s.ogg");
    // Clears anything logged during loading, so that the three lines counted below are those of
    // the three refused plays.
    r.diag.clearHistory();
    EXPECT_EQ(r.play(32, c), -1);
    EXPECT_EQ(r.play(-2, c), -1);
    EXPECT_EQ(r.play(3, nullptr), -1);
    EXPECT_EQ(r.diag.history().size(), 3u);
    // Calls on channels that do not exist do nothing, and a query for one answers inactive or
    // volume 0.
    r.mix.halt(99);
    r.mix.pause(-7);
    r.mix.setVolume(40, 0.5f);
    r.mix.fade(40, 0.5f, 100);
    EXPECT_FALSE(r.mix.isActive(99));
    EXPECT_FLOAT_EQ(r.mix.volume(99), 0.0f);
    r.step();
    // A refused play drops its callback: no completion comes even after an update.
    EXPECT_TRUE(r.done.empty());
}

// ---- Volumes and fades ----------------------------------------------------------------

TEST(AudioMixer, VolumeIsClamped) {
    struct Case {
        float in, out;
    };
    // NaN compares false with everything, so a plain clamp could let it through. It has to end as
    // silence.
    const Case cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {1.5f, 1.0f},
                          {0.0f, 0.0f},   {1.0f, 1.0f},  {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    Rig r;
    for (const auto& k : cases) {
        r.mix.setVolume(4, k.in);
        EXPECT_EQ(r.mix.volume(4), k.out) << k.in;
    }
    // Channel -1 sets every channel, idle ones included.
    r.mix.setVolume(-1, 0.5f);
    for (int i = 0; i < r.mix.channels(); ++i) EXPECT_EQ(r.mix.volume(i), 0.5f);
}

TEST(AudioMixer, FadeIsLinearFrameByFrame) {
    struct Case {
        float from, to;
        double ms, at;
        float expect;
    };
    // Each expected value is from + (to - from) * at / ms: from 1 to 0.25 over 1000 ms, the value
    // at 500 is 1 - 0.75 * 0.5 = 0.625. Past the end the target stays.
    const Case cases[] = {
        {1.0f, 0.25f, 1000, 500, 0.625f}, {1.0f, 0.25f, 1000, 250, 0.8125f}, {1.0f, 0.25f, 1000, 1000, 0.25f},
        {1.0f, 0.25f, 1000, 3000, 0.25f}, {0.0f, 0.6f, 6000, 3000, 0.3f},    {0.3f, 0.0f, 600, 300, 0.15f},
        {0.5f, 0.5f, 1000, 500, 0.5f},    {0.2f, 1.0f, 2000, 0, 0.2f},
    };
    for (const auto& k : cases) {
        Rig r;
        r.mix.setVolume(7, k.from);
        r.mix.fade(7, k.to, k.ms);
        r.mix.update(0);
        r.runTo(k.at);
        EXPECT_NEAR(r.mix.volume(7), k.expect, 1e-6) << k.from << "->" << k.to << " at " << k.at;
        // A fade runs until its time is up even when start and target are equal, as in the case
        // from 0.5 to 0.5.
        EXPECT_EQ(r.mix.fading(7), k.at < k.ms - 1e-6);
    }
    Rig r;  // exactly, not merely nearly
    r.mix.setVolume(7, 1.0f);
    r.mix.fade(7, 0.25f, 1000);
    r.mix.update(0);
    // Sets the time directly, since thirty added frames might miss 500 by a rounding error and the
    // comparison below is exact.
    r.t = 500;
    r.mix.update(500);
    EXPECT_EQ(r.mix.volume(7), 0.625f);
}

TEST(AudioMixer, FadeNeverStopsTheChannelAndRunsOnPastTheClipsEnd) {
    Rig r;
    auto c = r.clip("tone_500ms.ogg");
    r.mix.update(0);
    r.play(9, c, -1);
    r.mix.fade(9, 0.0f, 500);
    r.runTo(1000);
    // Silence is not a stop: the channel goes on looping at volume 0 until something halts it.
    EXPECT_TRUE(r.mix.isPlaying(9));
    EXPECT_EQ(r.mix.volume(9), 0.0f);
    r.mix.halt(9);

    r.play(9, c);  // ends at 1500, while a fade of 1000 ms runs on
    // The first fade left the channel at 0 and a new play keeps the volume, so it has to be raised
    // for the second fade to have anything to do.
    r.mix.setVolume(9, 1.0f);
    r.mix.fade(9, 0.0f, 1000);
    r.runTo(1500);
    EXPECT_FALSE(r.mix.isActive(9));
    // Fades belong to the channel and not to the clip, so this one runs on after the clip has
    // ended at 1500.
    EXPECT_TRUE(r.mix.fading(9));
    r.runTo(2000);
    EXPECT_EQ(r.mix.volume(9), 0.0f);
}

TEST(AudioMixer, ANewFadeReplacesTheRunningOne) {
    Rig r;
    r.mix.setVolume(2, 0.0f);
    r.mix.fade(2, 1.0f, 1000);
    r.mix.update(0);
    r.runTo(500);
    EXPECT_EQ(r.mix.volume(2), 0.5f);
    r.mix.fade(2, 0.0f, 500);  // from 0.5, where the first one had got to
    r.runTo(750);
    // The second fade starts at 500 from 0.5 and takes 500 ms, so halfway through it the volume is
    // 0.25.
    EXPECT_NEAR(r.mix.volume(2), 0.25f, 1e-6);
    r.runTo(1000);
    EXPECT_EQ(r.mix.volume(2), 0.0f);
    EXPECT_FALSE(r.mix.fading(2));
}

TEST(AudioMixer, SetVolumeHaltAndPlayCancelAFade) {
    enum class Cancel { SetVolume, Halt, HaltAll, Play, ZeroTimeFade };
    struct Case {
        const char* name;
        const char* clip;  // played on channel 5 at 0, endlessly or once; null: nothing plays
        bool endless;
        int fadeCh;  // the fade from 1 to 0 over 1 s, from 0
        double at;   // when it is cancelled
        bool idle;   // channel 5 is idle by then
        Cancel how;
        float expect;  // channel 5's volume from then on
    };
    // Most expected values are what the fade from 1 to 0 had reached when it was cancelled: 0.75
    // at 250 ms and 0.5 at 500 ms. Setting a volume or a fade of zero time puts its own value
    // there.
    const std::vector<Case> cases = {
        {"set volume", "tone_1s.ogg", true, 5, 250, false, Cancel::SetVolume, 0.4f},
        {"halt", "tone_1s.ogg", true, 5, 250, false, Cancel::Halt, 0.75f},
        {"play", "tone_1s.ogg", true, 5, 250, false, Cancel::Play, 0.75f},
        {"zero-time fade", "tone_1s.ogg", true, 5, 250, false, Cancel::ZeroTimeFade, 0.9f},
        {"halt of an idle channel", nullptr, false, 5, 250, true, Cancel::Halt, 0.75f},
        {"halt of every channel, all idle", nullptr, false, -1, 250, true, Cancel::HaltAll, 0.75f},
        {"halt after the clip ended in the fade", "tone_250ms.wav", false, 5, 500, true, Cancel::Halt, 0.5f},
        {"halt of every channel after the clip ended", "tone_250ms.wav", false, -1, 500, true, Cancel::HaltAll, 0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig r;
        int stops = 0;
        r.mix.onStop = [&](const ClipPtr&, int, bool) { ++stops; };
        auto tone = r.clip("tone_1s.ogg");
        r.mix.update(0);
        if (k.clip) r.play(5, r.clip(k.clip), k.endless ? -1 : 0);
        r.mix.setVolume(k.fadeCh, 1.0f);
        r.mix.fade(k.fadeCh, 0.0f, 1000);
        r.runTo(k.at);
        // Checks the starting point of the case: channel 5 is idle or busy as the table says, and
        // the fade is still running, so that there is something to cancel.
        ASSERT_EQ(r.mix.isActive(5), !k.idle);
        ASSERT_TRUE(r.mix.fading(5));
        const size_t doneBefore = r.done.size();
        const int stopsBefore = stops;
        switch (k.how) {
            case Cancel::SetVolume: r.mix.setVolume(5, 0.4f); break;
            case Cancel::Halt: r.mix.halt(5); break;
            case Cancel::HaltAll: r.mix.halt(-1); break;
            case Cancel::Play: r.play(5, tone); break;
            case Cancel::ZeroTimeFade: r.mix.fade(5, 0.9f, 0); break;
        }
        EXPECT_FALSE(r.mix.fading(5));
        // Channel -1 asks whether any channel is fading. The cases that fade every channel also
        // halt every channel, so none may be left.
        EXPECT_FALSE(r.mix.fading(-1));
        // Goes on to the time when the cancelled fade would have reached 0, so a fade still
        // running in secret would show in the volume.
        r.runTo(1000);
        EXPECT_NEAR(r.mix.volume(5), k.expect, 1e-6);
        if (k.idle) {  // a halt of an idle channel stops nothing and completes nothing
            EXPECT_EQ(r.done.size(), doneBefore);
            EXPECT_EQ(stops, stopsBefore);
        }
    }
}

TEST(AudioMixer, FadeOfEveryChannelAtOnce) {
    Rig r;
    auto c = r.clip("tone_1s.ogg");
    std::vector<std::pair<int, float>> fades;
    r.mix.onFade = [&](int ch, float to, double ms) {
        fades.push_back({ch, to});
        EXPECT_EQ(ms, 1000);
    };
    r.mix.update(0);
    // The setting for all channels has to come first, or it would overwrite the 0.5 of channel 20.
    r.mix.setVolume(-1, 1.0f);
    r.mix.setVolume(20, 0.5f);
    r.play(1, c, -1);
    r.play(20, c, -1);
    r.mix.fade(-1, 0.0f, 1000);
    // A fade of every channel is reported to the observer once, with channel -1, and not once per
    // channel.
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0].first, -1);
    r.runTo(500);
    EXPECT_EQ(r.mix.volume(1), 0.5f);
    // Each channel fades from its own volume, so halfway 0.5 has become 0.25 while the others have
    // gone from 1 to 0.5. Channel 31 plays nothing and fades as well.
    EXPECT_EQ(r.mix.volume(20), 0.25f);
    EXPECT_EQ(r.mix.volume(31), 0.5f);
    EXPECT_TRUE(r.mix.fading(-1));
    r.runTo(1000);
    for (int i = 0; i < r.mix.channels(); ++i) EXPECT_EQ(r.mix.volume(i), 0.0f) << i;
    EXPECT_TRUE(r.mix.isPlaying(1));
    EXPECT_TRUE(r.mix.isPlaying(20));
    EXPECT_FALSE(r.mix.fading(-1));
}

TEST(AudioMixer, QuarterAndSixteenthStayExact) {
    Rig r;
    r.mix.setVolume(11, 0.6f);
    float lowered = r.mix.volume(11) * 0.25f;
    r.mix.setVolume(11, lowered);
    r.mix.setVolume(11, r.mix.volume(11) * 0.25f);
    // Multiplying by 0.25 changes only the exponent of a float, so two such steps equal one
    // division by 16 to the last bit. The mixer has to keep the volume as a float without rounding
    // it.
    EXPECT_EQ(r.mix.volume(11), 0.6f / 16.0f);
}

// ---- Completions ----------------------------------------------------------------------

TEST(AudioMixer, CompletionsOfAFrameComeStopsFirstThenByChannel) {
    Rig r;
    auto c = r.clip("tone_500ms.ogg");
    auto other = r.clip("tone_1s.ogg");
    other->name = "long";
    r.mix.update(0);
    // The channels are started out of order, so the order of the ends below can only come from the
    // channel numbers.
    r.play(12, c);
    r.play(3, c);
    r.play(7, c);
    r.play(25, other, -1);
    r.play(2, other, -1);
    r.runTo(500 - kFrame);
    // Halting 25 before 2 shows that stops keep the order of the calls. Their callbacks wait for
    // the next update, so they are recorded at 500 although the calls came one frame earlier.
    r.mix.halt(25);  // in the frame of the natural ends, before the update
    r.mix.halt(2);
    r.step();
    ASSERT_EQ(r.done.size(), 5u);
    const int order[] = {25, 2, 3, 7, 12};
    const bool completed[] = {false, false, true, true, true};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.done[i].ch, order[i]);
        EXPECT_EQ(r.done[i].completed, completed[i]);
        EXPECT_NEAR(r.done[i].t, 500, 1e-6);
    }
    EXPECT_EQ(r.done[0].clip, "long");
}

TEST(AudioMixer, EachCompletionFiresOnceWithItsOwnClip) {
    Rig r;
    auto a = r.clip("tone_1s.ogg");
    auto b = r.clip("tone_500ms.ogg");
    a->name = "a";
    b->name = "b";
    std::vector<std::string> seen;
    r.mix.update(0);
    r.mix.play(6, a, 0, [&](const ChannelCompletion& c) {
        seen.push_back("a:" + std::to_string(c.completed) + ":" + c.clip->name);
    });
    r.runTo(200);
    // Replacing the clip on channel 6 ends the first play as stopped. Its callback still gets clip
    // a and not the new one, hence "a:0:a".
    r.mix.play(6, b, 0, [&](const ChannelCompletion& c) {
        seen.push_back("b:" + std::to_string(c.completed) + ":" + c.clip->name);
    });
    r.runTo(3000);
    EXPECT_EQ(seen, (std::vector<std::string>{"a:0:a", "b:1:b"}));
}

TEST(AudioMixer, ACompletionMayStartTheNextClip) {
    Rig r;
    auto c = r.clip("tone_500ms.ogg");
    int passes = 0;
    std::vector<double> ends;
    // The function passes itself on as the next callback, so it has to be a named std::function
    // that outlives the run.
    std::function<void(const ChannelCompletion&)> again = [&](const ChannelCompletion& done) {
        ends.push_back(r.t);
        // Plays from within the mixer's update. The new pass starts at the time of that update, so
        // the ends fall at 500, 1000 and 1500, and the third one starts nothing more.
        if (done.completed && ++passes < 3) r.mix.play(done.channel, c, 0, again);
    };
    r.mix.update(0);
    r.mix.play(14, c, 0, again);
    r.runTo(2000);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_NEAR(ends[0], 500, 1e-6);
    EXPECT_NEAR(ends[1], 1000, 1e-6);
    EXPECT_NEAR(ends[2], 1500, 1e-6);
}

TEST(AudioMixer, CallsBetweenUpdatesTakeTheClocksTime) {
    Rig r;
    auto c = r.clip("tone_500ms.ogg");
    double engineNow = 0;
    r.mix.clock = [&] { return engineNow; };  // the engine's time, not the rig's frames
    r.mix.update(0);
    engineNow = 100;  // a timer of the next frame, before that frame's update
    r.play(4, c);
    r.mix.setVolume(4, 1.0f);
    r.mix.fade(4, 0.0f, 400);
    engineNow = 300;
    // No update has happened since the fade began at 100. Reading the volume works it out from the
    // clock: 200 of 400 ms gives 0.5.
    EXPECT_NEAR(r.mix.volume(4), 0.5f, 1e-6);
    r.mix.update(500);
    EXPECT_EQ(r.mix.volume(4), 0.0f);
    EXPECT_FALSE(r.mix.fading(4));
    // The play took its start from the clock at 100 and not from the last update at 0, so the clip
    // ends at 600.
    r.mix.update(599);
    EXPECT_TRUE(r.mix.isPlaying(4));
    r.mix.update(600);  // the first update at or after the end
    EXPECT_FALSE(r.mix.isActive(4));
    EXPECT_EQ(r.done.size(), 1u);
}

TEST(AudioMixer, WithoutAClockCallsTakeTheLastUpdatesTime) {
    Rig r;
    // With no clock, a play counts from the last update, here 250, so the 500 ms clip is still
    // active at 749 and gone at 750.
    r.mix.clock = nullptr;
    auto c = r.clip("tone_500ms.ogg");
    r.mix.update(250);
    r.play(4, c);
    r.mix.update(749);
    EXPECT_TRUE(r.mix.isActive(4));
    r.mix.update(750);
    EXPECT_FALSE(r.mix.isActive(4));
}

TEST(AudioMixer, ObserversSeePlayStopAndFade) {
    Rig r;
    auto c = r.clip("tone_500ms.ogg");
    c->name = "chime";
    std::vector<std::string> log;
    // The observer gets the channel's volume at the start of the play and the loop count as it was
    // passed in.
    r.mix.onPlay = [&](const ClipPtr& k, int ch, float vol, int loops) {
        log.push_back("play " + k->name + " " + std::to_string(ch) + " " + std::to_string(vol).substr(0, 4) + " " +
                      std::to_string(loops));
    };
    r.mix.onStop = [&](const ClipPtr& k, int ch, bool natural) {
        log.push_back("stop " + k->name + " " + std::to_string(ch) + (natural ? " natural" : " stopped"));
    };
    r.mix.onFade = [&](int ch, float to, double ms) {
        log.push_back("fade " + std::to_string(ch) + " " + std::to_string(to).substr(0, 4) + " " +
                      std::to_string(static_cast<int>(ms)));
    };
    r.mix.update(0);
    r.mix.setVolume(10, 0.5f);
    r.play(10, c, 1);
    r.mix.fade(10, 0.25f, 300);
    // Two passes of 500 ms end here by themselves. The fade's own end at 300 is not reported to
    // any observer.
    r.runTo(1000);
    r.play(11, c, -1);
    // No update follows, yet the stop is in the log: observers hear of a halt during the call,
    // while completions wait for the next update.
    r.mix.halt(11);
    EXPECT_EQ(log, (std::vector<std::string>{"play chime 10 0.50 1", "fade 10 0.25 300", "stop chime 10 natural",
                                             "play chime 11 1.00 -1", "stop chime 11 stopped"}));
}

TEST(AudioMixer, FreeHaltsEveryChannelPlayingTheClip) {
    Rig r;
    auto c = r.clip("tone_1s.ogg");
    auto keep = r.clip("tone_500ms.ogg");
    r.mix.update(0);
    r.play(10, c, -1);
    r.play(11, c, -1);
    r.play(12, keep, -1);
    r.runTo(100);
    // Halts the two channels that play this clip and marks it empty. The object itself lives on
    // through the pointer held here, so it can still be examined and played.
    r.mix.free(c);
    EXPECT_FALSE(r.mix.isActive(10));
    EXPECT_FALSE(r.mix.isActive(11));
    EXPECT_TRUE(r.mix.isPlaying(12));
    EXPECT_TRUE(c->empty);
    r.step();
    ASSERT_EQ(r.done.size(), 2u);
    EXPECT_FALSE(r.done[0].completed);
    EXPECT_FALSE(r.done[1].completed);
    // A freed clip plays as silence of length 0.
    r.play(10, c, -1);
    // Although it was asked to loop without end, the freed clip completes at the next update, and
    // as completed, not as stopped.
    r.step();
    ASSERT_EQ(r.done.size(), 3u);
    EXPECT_TRUE(r.done[2].completed);
    // Freeing a null pointer must be accepted without effect.
    r.mix.free(nullptr);
}

// ---- The front alone ------------------------------------------------------------------

// A back end that does only what a back end does: it records the voices it is asked to
// start, stop, pause and resume, and reports the ends it is told to, in any order.
class ScriptedVoices : public engine::Mixer {
public:
    explicit ScriptedVoices(engine::Diagnostics& d) : Mixer(d, 0) {}
    // Makes a clip of fixed length without reading a file, so these tests depend on nothing on
    // disk.
    ClipPtr load(const std::string& file, bool) override {
        auto c = std::make_shared<engine::Clip>();
        c->name = file;
        c->empty = false;
        c->durationMs = 1000;
        return c;
    }
    std::vector<std::string> calls;
    // The latest voice number started on each channel, kept so that a test can report its end. It
    // has room for kMinChannels channels, so a test that opens more has to enlarge it.
    std::vector<uint64_t> voiceOn = std::vector<uint64_t>(kMinChannels, 0);
    std::vector<uint64_t> toEnd;  // reported at the next update

protected:
    bool openVoices(int n) override { return log("open", n); }
    void startVoice(int ch, const ClipPtr&, int, uint64_t v) override {
        voiceOn[ch] = v;
        log("start", ch);
    }
    void stopVoice(int ch, uint64_t) override { log("stop", ch); }
    void pauseVoice(int ch) override { log("pause", ch); }
    void resumeVoice(int ch) override { log("resume", ch); }
    void endedVoices(double, std::vector<uint64_t>& out) override {
        // Hands the list over once. The clear is needed because a moved-from vector has no
        // guaranteed content, and an end reported twice would confuse the next update.
        out = std::move(toEnd);
        toEnd.clear();
    }

private:
    // Returns true so that openVoices can pass it on as success.
    bool log(const char* what, int n) {
        calls.push_back(what + std::string(" ") + std::to_string(n));
        return true;
    }
};

TEST(AudioMixer, TheFrontChoosesChannelsAndOrdersTheEndsWhateverTheBackEndReports) {
    engine::Diagnostics diag;
    ScriptedVoices m(diag);
    EXPECT_EQ(m.channels(), 0);
    // Asks for 8 but the back end is told to open 32, as the recorded calls at the end show.
    ASSERT_TRUE(m.open(8));
    m.reserveChannels(10);
    std::vector<std::pair<int, bool>> done;
    auto record = [&](const ChannelCompletion& c) { done.emplace_back(c.channel, c.completed); };
    auto a = m.load("a", false), b = m.load("b", false), c = m.load("c", false);
    EXPECT_EQ(m.play(-1, a, 0, record), 10);
    EXPECT_EQ(m.play(-1, b, 0, record), 11);
    EXPECT_EQ(m.play(-1, c, 0, record), 12);
    m.pause(11);
    m.pause(11);  // already paused: not passed on
    m.pause(20);  // idle: not passed on
    m.resume(11);
    // Kept now because the next start on channel 12 overwrites the entry.
    const uint64_t endedC = m.voiceOn[12];
    m.toEnd = {m.voiceOn[12], m.voiceOn[10]};  // out of channel order
    m.halt(11);
    m.update(0);
    // The stop comes first, then the natural ends by channel, although the back end reported 12
    // before 10.
    EXPECT_EQ(done, (std::vector<std::pair<int, bool>>{{11, false}, {10, true}, {12, true}}));
    EXPECT_FALSE(m.isActive(-1));

    // A voice that ended by itself but was replaced before the update is the stop it was.
    done.clear();
    EXPECT_EQ(m.play(12, c, 0, record), 12);
    m.toEnd = {m.voiceOn[12]};
    // The first voice on 12 has already ended in the back end, but the front has not heard of it
    // yet. The replacement comes first, so the play counts as stopped and completes only once.
    m.play(12, a, 0, record);
    m.toEnd.push_back(endedC);  // long gone: passed over
    m.update(0);
    EXPECT_EQ(done, (std::vector<std::pair<int, bool>>{{12, false}}));
    // Ends are matched by voice number and not by channel, so neither of the two old numbers stops
    // the clip that now plays on 12.
    EXPECT_EQ(m.clipOn(12), a);
    // The list shows what reaches the back end: one pause and one resume for channel 11, nothing
    // for the idle channel 20, and no stop for the voices that ended by themselves.
    EXPECT_EQ(m.calls, (std::vector<std::string>{"open 32", "start 10", "start 11", "start 12", "pause 11", "resume 11",
                                                 "stop 11", "start 12", "stop 12", "start 12"}));
}

}  // namespace
