// The SDL_mixer backend on the dummy audio driver. Its audio thread runs on real time, so
// these tests poll update() with short delays, bounded well under two seconds in all.
#include <cstdlib>
#include <thread>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/resources.h"
#include "engine/sdl/sdl_mixer.h"

namespace {

using engine::ChannelCompletion;

// One delivered completion, with the thread it came on and whether update() was running at that
// moment.
struct Seen {
    ChannelCompletion c;
    bool onMainThread = false;
    bool insideUpdate = false;
};

// The members are built in the order they are declared: the assets need the diagnostics, and the
// mixer needs both. The completions hold a pointer to the fixture, so they must not be called
// after it is gone.
class SdlMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL chooses its audio driver when audio is started, so this has to come before open().
        // The 1 replaces any value already set.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(mix.open(32)) << (diag.history().empty() ? "" : diag.history().back());
        // Fades read the time from this clock and update() is given the same milliseconds, so both
        // count from one start.
        mix.clock = [this] { return nowMs(); };
        start = SDL_GetTicks();
    }

    double nowMs() const { return static_cast<double>(SDL_GetTicks() - start); }
    void update() {
        // The flag is up only while the mixer's update runs, so a completion that sees it set was
        // delivered from inside that call.
        inUpdate = true;
        mix.update(nowMs());
        inUpdate = false;
    }
    engine::CompletionFn record() {
        return [this](const ChannelCompletion& c) {
            seen.push_back({c, std::this_thread::get_id() == mainThread, inUpdate});
        };
    }
    // Polls update() until `n` completions have arrived or `limitMs` has passed.
    void waitFor(size_t n, Uint32 limitMs) {
        // Running out of time is not a failure here, so callers check the size of `seen`
        // afterwards. That check also catches a completion too many.
        const Uint32 until = SDL_GetTicks() + limitMs;
        while (seen.size() < n && SDL_GetTicks() < until) {
            SDL_Delay(5);
            update();
        }
    }

    engine::Diagnostics diag;
    engine::Assets assets{ORBELUNE_FIXTURES, &diag};
    engine::sdl::SdlMixer mix{assets, diag};
    std::vector<Seen> seen;
    std::thread::id mainThread = std::this_thread::get_id();
    bool inUpdate = false;
    Uint32 start = 0;
};

TEST_F(SdlMixerTest, AShortClipCompletesOnTheMainThreadInsideUpdate) {
    auto clip = mix.load("audio/tone_250ms.wav", false);
    ASSERT_FALSE(clip->empty);
    EXPECT_NEAR(clip->durationMs, 250, 1);
    // The 0 plays the clip once, with no repeats; the tests below pass -1 to loop without end.
    // play() returns the channel used.
    EXPECT_EQ(mix.play(10, clip, 0, record()), 10);
    EXPECT_TRUE(mix.isPlaying(10));
    waitFor(1, 1000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].c.completed);
    EXPECT_EQ(seen[0].c.channel, 10);
    EXPECT_EQ(seen[0].c.clip, clip);
    EXPECT_TRUE(seen[0].onMainThread);
    EXPECT_TRUE(seen[0].insideUpdate);
    EXPECT_FALSE(mix.isActive(10));
}

TEST_F(SdlMixerTest, AnAacClipDecodesToItsOwnLengthAndPlaysToItsEnd) {
    auto clip = mix.load("audio/tone_500ms.m4a", false);
    ASSERT_FALSE(clip->empty) << (diag.history().empty() ? "" : diag.history().back());
    EXPECT_TRUE(diag.history().empty());
    EXPECT_NEAR(clip->durationMs, 500, 1);  // the encoder's priming and padding left out
    EXPECT_EQ(mix.play(10, clip, 0, record()), 10);
    waitFor(1, 1500);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].c.completed);
    EXPECT_EQ(seen[0].c.clip, clip);
}

TEST_F(SdlMixerTest, AReplacedClipsEndNeverFiresTheNewOnesCompletion) {
    auto longClip = mix.load("audio/tone_1s.ogg", true);
    auto shortClip = mix.load("audio/tone_250ms.wav", false);
    ASSERT_FALSE(longClip->empty);
    EXPECT_NEAR(longClip->durationMs, 1000, 1);
    mix.play(12, longClip, -1, record());
    update();
    // The channel now owes two completions: first the loop's, marked as not completed because it
    // was cut off, then the short clip's at its natural end.
    mix.play(12, shortClip, 0, record());  // replaces the endless loop
    waitFor(2, 1000);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].c.clip, longClip);
    EXPECT_FALSE(seen[0].c.completed);
    EXPECT_EQ(seen[1].c.clip, shortClip);
    EXPECT_TRUE(seen[1].c.completed);
}

TEST_F(SdlMixerTest, HaltAndBadFilesCompleteOnTheNextUpdate) {
    auto clip = mix.load("audio/tone_500ms.ogg", true);
    mix.play(11, clip, -1, record());
    mix.halt(11);
    // The channel is free at once, but its completion waits for the next update().
    EXPECT_FALSE(mix.isActive(11));
    EXPECT_TRUE(seen.empty());  // never within the call
    update();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].c.completed);

    for (const char* f :
         {"audio/corrupt.ogg", "audio/empty.ogg", "audio/cut.wav", "audio/voice.m4a", "audio/missing.wav",
          "audio/empty.m4a", "audio/cut.m4a", "audio/corrupt.m4a", "audio/missing.m4a"}) {
        seen.clear();
        // Cleared for each file, so that exactly one message can be expected from each load.
        diag.clearHistory();
        auto bad = mix.load(f, true);
        EXPECT_TRUE(bad->empty) << f;
        EXPECT_EQ(diag.history().size(), 1u) << f;
        // A clip that could not be loaded can still be played. Even with endless looping it ends
        // at the next update and counts as completed, so whoever waits for its end is not left
        // waiting.
        mix.play(11, bad, -1, record());
        EXPECT_TRUE(seen.empty());
        update();
        ASSERT_EQ(seen.size(), 1u) << f;
        EXPECT_TRUE(seen[0].c.completed) << f;
    }
}

TEST_F(SdlMixerTest, OurVolumesReachTheDevice) {
    auto clip = mix.load("audio/tone_1s.ogg", false);
    mix.play(15, clip, -1, record());
    mix.setVolume(15, 0.5f);
    // The device counts volume from 0 to 128, so 0.5 becomes 64.
    EXPECT_EQ(mix.deviceVolume(15), 64);
    mix.setVolume(15, 1.0f);
    mix.clock = nullptr;  // fades on the times given to update(), as in a frame loop
    // With no clock set, this gives the fade below its starting time of 0.
    mix.update(0);
    mix.fade(15, 0.25f, 1000);
    mix.update(500);
    // Half of the 1000 ms has passed, so the volume is 1 - 0.75 * 0.5 = 0.625, and 0.625 * 128 =
    // 80 on the device.
    EXPECT_EQ(mix.volume(15), 0.625f);
    EXPECT_EQ(mix.deviceVolume(15), 80);
    mix.update(1000);
    EXPECT_EQ(mix.volume(15), 0.25f);
    EXPECT_EQ(mix.deviceVolume(15), 32);
    // Channel -1 means all of them, including channel 3, which has never played. The fade starts
    // at the last update, 1000, and so ends at 1100.
    mix.fade(-1, 0.0f, 100);
    mix.update(1100);
    EXPECT_EQ(mix.deviceVolume(15), 0);
    EXPECT_EQ(mix.deviceVolume(3), 0);
    // Reaching zero volume does not stop the clip.
    EXPECT_TRUE(mix.isPlaying(15));
    // Freeing a clip stops the channel that plays it and leaves the clip marked empty.
    mix.free(clip);
    EXPECT_FALSE(mix.isActive(15));
    EXPECT_TRUE(clip->empty);
}

TEST_F(SdlMixerTest, AHaltCancelsTheFadeOfAnIdleChannel) {
    // Nothing plays on 5; the clip on 10 ends by itself while the fade runs on.
    auto clip = mix.load("audio/tone_250ms.wav", false);
    for (bool every : {false, true}) {
        SCOPED_TRACE(every ? "halt(-1)" : "halt(ch)");
        seen.clear();
        // The first round leaves the volumes wherever the halted fade stopped, so the second has
        // to begin from full again.
        mix.setVolume(-1, 1.0f);
        mix.play(10, clip, 0, record());
        // At 4000 ms the fade outlasts both the 250 ms clip and the 1000 ms limit of the wait, so
        // it is still running when the halt comes.
        mix.fade(-1, 0.0f, 4000);
        waitFor(1, 1000);
        ASSERT_EQ(seen.size(), 1u);
        ASSERT_TRUE(seen[0].c.completed);
        ASSERT_FALSE(mix.isActive(10));
        ASSERT_TRUE(mix.fading(5));
        ASSERT_TRUE(mix.fading(10));
        if (every) {
            mix.halt(-1);
        } else {
            mix.halt(5);
            mix.halt(10);
        }
        EXPECT_FALSE(mix.fading(5));
        EXPECT_FALSE(mix.fading(10));
        EXPECT_EQ(mix.fading(-1), !every);  // halt(ch) leaves the other channels' fades be
        const float v5 = mix.volume(5), v10 = mix.volume(10);
        const int d5 = mix.deviceVolume(5), d10 = mix.deviceVolume(10);
        // Shows that the fade had really started to move; otherwise an unchanged volume below
        // would prove nothing.
        EXPECT_LT(v5, 1.0f);
        // Calls the mixer directly with a time 100 ms ahead, which tests the later moment without
        // waiting for it.
        mix.update(nowMs() + 100);  // 100 ms on, the fade would have moved the device by about three steps
        EXPECT_EQ(mix.volume(5), v5);
        EXPECT_EQ(mix.volume(10), v10);
        EXPECT_EQ(mix.deviceVolume(5), d5);
        EXPECT_EQ(mix.deviceVolume(10), d10);
        EXPECT_EQ(seen.size(), 1u);  // the halts deliver nothing
    }
}

}  // namespace
