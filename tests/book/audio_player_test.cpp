// The sound lists and the sound player.
#include <fstream>

#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;

// A started book on the language page (live), with page 2's list loaded as well:
// "title" (stream), "amb" (stream), "snap", "sonar" (vol 0.3), "swish" (sounds).
struct Player : ::testing::Test {
    // Music scripts are off so that page music does not take channels or add to the traces that
    // the tests read. This member comes first, as the two references below point into it.
    BookFixture f{FixtureOptions{.musicScripts = false}};
    AudioPlayer& a = f.audio();
    engine::headless::VirtualMixer& m = f.mixer();

    // The page must be live before a test starts, because completions are dropped while scChange
    // is false.
    void SetUp() override {
        f.advance(100);
        ASSERT_TRUE(f.gal().scChange);
        a.create({.list = "p2"});
    }
    // Gives -1 for a clip that holds no channel. The name must be loaded, since the record is used
    // without a null check.
    int ch(const std::string& name) { return a.record(name)->channel.value_or(-1); }
    float vol(const std::string& name) { return m.volume(ch(name)); }
    // The default recording lasts 2000 ms; the waits in the narration tests are chosen around
    // that, the delay and the 1000 ms of a restore.
    void vo(const std::string& name = "1_1", double delay = 100, std::function<void()> done = {}) {
        a.vo({.name = name, .delay = delay, .complete = std::move(done)});
    }
};

TEST_F(Player, ListsLoadByKindAndSkipLoadedNames) {
    EXPECT_EQ(a.record("title")->type, "stream");
    EXPECT_EQ(a.record("snap")->type, "sound");
    EXPECT_TRUE(a.record("snap")->audio);
    EXPECT_FALSE(a.record("title")->audio) << "a stream opens at each start";
    // Loading the same list again must leave the records alone, because a clip may be playing from
    // them.
    a.create({.list = "p2"});
    EXPECT_TRUE(f.diagSeen("AUDIO ALREADY LOADED title"));
    a.create({.list = "nolist"});
    EXPECT_TRUE(f.diagSeen("** NO AUDIO, audioList is empty **"));
    // A page list holding a global name skips it: the global clip stays.
    const ClipRecord* bleep = a.record("bleep");
    EXPECT_EQ(bleep->focus, "global");
}

TEST_F(Player, PlayStartsAfterItsDelayOnTheFirstFreeChannelFromTen) {
    // Even without a delay the start goes through a timer, so the channel is known one frame later
    // and not on return.
    a.play({.name = "snap"});
    EXPECT_FALSE(a.isChannelPlaying({.name = "snap"})) << "never within the call";
    f.frames(1);
    EXPECT_EQ(ch("snap"), 10);
    EXPECT_TRUE(a.isChannelPlaying({.name = "snap"}));
    a.play({.name = "swish"});
    f.frames(1);
    EXPECT_EQ(ch("swish"), 11);
    a.play({.name = "sonar", .channel = 5});
    f.frames(1);
    EXPECT_EQ(ch("sonar"), 5);
    EXPECT_FLOAT_EQ(vol("sonar"), 0.3f) << "the entry's volume";
    // A channel that a record holds is not free even when it has stopped playing.
    f.advance(600);
    EXPECT_FALSE(m.isActive(10));
    // snap still holds 10 and swish 11, so the next free one is 12. Giving out 10 again would let
    // a later stop of snap halt some other clip.
    EXPECT_EQ(a.freeChannel(), 12);
    auto plays = f.trace("play");
    EXPECT_EQ(plays.back()["clip"], "sonar");
}

// A record remembers one channel, that of the latest start. Stopping by name therefore halts 11,
// while the first copy on 10 plays out.
TEST_F(Player, TheSameClipTwiceInOneFramePlaysOnTwoChannels) {
    a.play({.name = "snap"});
    a.play({.name = "snap"});
    f.frames(1);
    EXPECT_TRUE(m.isPlaying(10));
    EXPECT_TRUE(m.isPlaying(11));
    EXPECT_EQ(ch("snap"), 11);
    a.stop({.name = "snap"});
    EXPECT_TRUE(m.isPlaying(10));
    EXPECT_FALSE(m.isPlaying(11));
}

TEST_F(Player, AClipPlayedTwiceIsHaltedOnBothChannelsBeforeItIsFreed) {
    a.play({.name = "snap", .loop = true});
    a.play({.name = "snap", .loop = true});
    f.frames(1);
    ASSERT_TRUE(m.isPlaying(10));
    ASSERT_TRUE(m.isPlaying(11));
    // Taken before the dispose, which drops the record and with it the way to reach the clip.
    engine::ClipPtr clip = a.record("snap")->audio;
    // The player halts both channels itself: by the time it frees the clip, neither plays it
    // (the mixer's own halt inside free is only a second guard).
    int stillPlaying = -1;
    // Runs at the moment a clip is freed and counts the channels that still carry it. The count
    // starts at -1, so a clip that is never freed fails the test as well.
    m.onFree = [&](const engine::ClipPtr& c) {
        if (c != clip) return;
        stillPlaying = 0;
        for (int ch = 0; ch < m.channels(); ++ch)
            if (m.clipOn(ch) == clip) ++stillPlaying;
    };
    a.dispose();
    // The hook refers to locals of this test, so it is cleared before they go out of scope.
    m.onFree = nullptr;
    EXPECT_EQ(stillPlaying, 0) << "channels still playing the clip when it was freed";
    EXPECT_FALSE(a.exist("snap"));
    EXPECT_FALSE(m.isActive(10));
    EXPECT_FALSE(m.isActive(11));
    EXPECT_TRUE(clip->empty) << "freed";
    int stops = 0;
    for (auto& s : f.trace("stop"))
        if (s["clip"] == "snap") ++stops;
    // Both channels were stopped by name of the clip, though the record itself knew just the later
    // one.
    EXPECT_EQ(stops, 2);
}

TEST_F(Player, NarrationLowersOthersToAQuarterAndItsNaturalEndRestoresThem) {
    a.play({.name = "title", .vol = 0.8, .loop = true});
    f.frames(1);
    bool done = false;
    vo("1_1", 100, [&] { done = true; });
    // The narration starts after its 100 ms delay and takes channel 1, outside the range from 10
    // up that ordinary clips are given.
    f.advance(150);
    EXPECT_TRUE(m.isPlaying(1));
    auto vos = f.trace("vo");
    ASSERT_EQ(vos.size(), 1u);
    EXPECT_EQ(vos[0]["name"], "1_1");
    EXPECT_EQ(vos[0]["file"], "audio/en/1_1.m4a");
    f.advance(1000);
    // 0.8 x 0.25 = 0.2, on the channel as well as in the record's volSet, which later starts and
    // fades depend on.
    EXPECT_FLOAT_EQ(vol("title"), 0.2f);
    EXPECT_NEAR(*a.record("title")->volSet, 0.2, 1e-6);
    // A clip started during the narration starts at a quarter of its volume.
    a.play({.name = "snap", .vol = 1});
    f.frames(1);
    EXPECT_FLOAT_EQ(vol("snap"), 0.25f);
    // With fadeIn, it fades in to the quarter.
    a.play({.name = "amb", .vol = 0.4, .loop = true, .fadeIn = 500});
    f.advance(600);
    EXPECT_NEAR(vol("amb"), 0.1f, 1e-6);
    EXPECT_FALSE(done);
    // About 2250 ms have now passed, beyond the 100 ms delay and the 2000 ms recording.
    f.advance(500);  // the recording (2000 ms) has ended
    EXPECT_TRUE(done);
    // The restore is a fade of 1000 ms and brings clips back to the volume they were asked for,
    // including amb, which has not yet been heard at its 0.4.
    f.advance(1100);
    EXPECT_FLOAT_EQ(vol("title"), 0.8f);
    EXPECT_FLOAT_EQ(vol("amb"), 0.4f);
}

TEST_F(Player, AClipLoweredTwiceFallsToASixteenthAndRestoresToItsBase) {
    a.play({.name = "title", .vol = 1, .loop = true});
    f.frames(1);
    vo("1_1", 10);
    f.advance(1100);
    EXPECT_FLOAT_EQ(vol("title"), 0.25f);
    // Replaying lowers from the present level and not from the base: 0.25 x 0.25 = 0.0625. The
    // base must survive this, or the restore would stop at 0.25.
    a.voPlay();
    f.advance(1100);
    EXPECT_FLOAT_EQ(vol("title"), 0.0625f);
    f.advance(1000);  // the replayed recording ends by itself: restore
    f.advance(1100);
    EXPECT_FLOAT_EQ(vol("title"), 1.f);
    EXPECT_EQ(f.trace("vo").size(), 2u);
}

TEST_F(Player, AFadeToSilenceDuringNarrationStaysSilentAfterIt) {
    a.play({.name = "title", .vol = 1, .loop = true});
    f.frames(1);
    vo("1_1", 10);
    f.advance(200);
    // A fade asked for during the narration has to win over the restore that follows. The 3000 ms
    // wait covers the rest of the recording and the whole restore.
    a.fade({.name = "title", .vol = 0, .time = 100});
    f.advance(3000);
    EXPECT_FLOAT_EQ(vol("title"), 0.f);
    EXPECT_TRUE(m.isPlaying(ch("title"))) << "a fade never stops the channel";
}

TEST_F(Player, ARestartWithFadeInAfterALoweringFadesToTheLoweredLevel) {
    a.play({.name = "amb", .vol = 0.8, .loop = true});
    f.frames(1);
    vo("1_1", 10);
    f.advance(1100);
    a.voStop();  // restores the base over 1000 ms
    f.advance(1100);
    EXPECT_FLOAT_EQ(vol("amb"), 0.8f);
    a.stop({.name = "amb"});
    // The call asks for 0.8, yet the fade goes to 0.8 x 0.25 = 0.2, because the earlier lowering
    // is still on record although the restore has run. volReturn then brings the base back.
    a.play({.name = "amb", .vol = 0.8, .loop = true, .fadeIn = 200});
    f.advance(300);
    EXPECT_FLOAT_EQ(vol("amb"), 0.2f) << "the lowered volume left from this page";
    a.volReturn();
    f.advance(1100);
    EXPECT_FLOAT_EQ(vol("amb"), 0.8f);
}

// Whoever waits for the narration must be released exactly once. The stop comes 100 ms into a
// delay of 1000, and the 3000 ms after it would show a recording that starts late or a second
// completion.
TEST_F(Player, VoStopDuringTheDelayFiresAtOnceAndTheRecordingNeverStarts) {
    int done = 0;
    vo("1_1", 1000, [&] { ++done; });
    f.advance(100);
    a.voStop();
    EXPECT_EQ(done, 1);
    f.advance(3000);
    EXPECT_TRUE(f.trace("vo").empty());
    EXPECT_EQ(done, 1);
    // voStop when nothing is pending and channel 1 is idle does nothing.
    a.voStop();
    EXPECT_EQ(done, 1);
}

TEST_F(Player, VoStopDuringTheRecordingFiresAndStopsIt) {
    int done = 0;
    a.play({.name = "title", .vol = 1, .loop = true});
    f.frames(1);
    vo("1_1", 10, [&] { ++done; });
    f.advance(1100);
    // The stop itself fires the completion and begins the restore. The recording's natural end
    // would have come at about 2010 ms, well inside the waits that follow.
    a.voStop();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(m.isActive(1));
    f.advance(1100);
    EXPECT_FLOAT_EQ(vol("title"), 1.f);
    f.advance(2000);
    EXPECT_EQ(done, 1) << "the stopped recording fires nothing";
}

// With narration off there is no recording whose end could fire the completion, so comDelay times
// it instead. It has not come by 1400 ms and comes no earlier than 1500 ms after the call.
TEST_F(Player, NarrationOffFiresTheCompletionAfterComDelay) {
    f.gal().isVoOn = false;
    double firedAt = -1;
    const double t0 = f.now();
    a.vo({.name = "1_1", .delay = 100, .complete = [&] { firedAt = f.now(); }, .comDelay = 1500});
    f.advance(1400);
    EXPECT_LT(firedAt, 0);
    f.advance(200);
    EXPECT_GE(firedAt - t0, 1500);
    EXPECT_TRUE(f.trace("vo").empty());
    EXPECT_TRUE(a.record("1_1")) << "the recording is opened all the same";
}

TEST_F(Player, CompletionsFireOnlyWhileThePageIsLive) {
    bool clipDone = false, voDone = false;
    a.play({.name = "snap", .onComplete = [&] { clipDone = true; }});
    vo("1_1", 10, [&] { voDone = true; });
    f.advance(100);
    // Turned off after both starts, so the callbacks are already pending and the check has to be
    // made when they fall due, not when they are set up.
    f.gal().scChange = false;
    f.advance(3000);
    EXPECT_FALSE(clipDone);
    EXPECT_FALSE(voDone);
}

TEST_F(Player, ComDisableNeverFires) {
    bool done = false;
    // The completion is passed in and the recording runs to its end, but the flag drops the call.
    a.vo({.name = "1_1", .delay = 10, .complete = [&] { done = true; }, .comDisable = true});
    f.advance(3000);
    EXPECT_FALSE(done);
}

TEST_F(Player, AGlobalSoundPlayingIsLoweredToo) {
    // Being global protects a clip from the page's clean-up, not from being lowered under a
    // narration.
    a.play({.name = "hit", .loop = true});
    f.frames(1);
    vo("1_1", 10);
    f.advance(1100);
    EXPECT_FLOAT_EQ(vol("hit"), 0.25f);
}

// The exception is set by the play call, so the same clip can be lowered at another start.
TEST_F(Player, VoExceptClipsAreNeverLowered) {
    a.play({.name = "title", .vol = 1, .loop = true, .voExcept = true});
    f.frames(1);
    vo("1_1", 10);
    f.advance(1100);
    EXPECT_FLOAT_EQ(vol("title"), 1.f);
}

TEST_F(Player, VolumeZeroIsAVolumeAndLoopTrueIsEndless) {
    // Zero must be told apart from no volume given; treating it as missing would play the entry at
    // its own 0.3.
    a.play({.name = "sonar", .vol = 0});
    a.play({.name = "snap", .loop = true});
    f.frames(1);
    EXPECT_FLOAT_EQ(vol("sonar"), 0.f);
    f.advance(5000);
    EXPECT_TRUE(m.isPlaying(ch("snap")));
    a.stop({.name = "snap"});
    EXPECT_FALSE(m.isPlaying(ch("snap")));
    // An entry flagged music: gal's musicVol when neither the entry nor the call gives a
    // volume, the call's 0 when it gives 0, and the entry's own vol over musicVol.
    EXPECT_DOUBLE_EQ(f.gal().musicVol, 0.3) << "set when the player loads";
    // The list is put together here to have one music entry without a volume and one with 0.6;
    // both use the same file.
    f.book().audio_list->lists["pmusic"] = SoundList{
        .subLists = {{},
                     {AudioListEntry{.name = "tune", .file = "sfx_album", .music = true},
                      AudioListEntry{.name = "tuneVol", .file = "sfx_album", .vol = 0.6, .music = true}}}};
    a.create({.list = "pmusic"});
    // An empty vol means that the play call gives none. Expected are 0.3 from musicVol, 0 from the
    // call and 0.6 from the entry.
    struct Case {
        std::string name;
        std::optional<double> vol;
        float want;
    };
    for (const Case& c :
         {Case{"tune", std::nullopt, 0.3f}, Case{"tune", 0.0, 0.f}, Case{"tuneVol", std::nullopt, 0.6f}}) {
        ASSERT_TRUE(a.record(c.name)) << c.name;
        a.play({.name = c.name, .vol = c.vol});
        f.frames(1);
        EXPECT_TRUE(m.isPlaying(ch(c.name))) << c.name;
        EXPECT_FLOAT_EQ(vol(c.name), c.want) << c.name << " vol " << c.vol.value_or(-1);
        // Frees the name for the next case, which plays tune again with another volume.
        a.stop({.name = c.name});
    }
}

TEST_F(Player, MissingClipsAndChannelsOnlyWriteDiagnostics) {
    a.play({.name = "nothing"});
    f.frames(1);
    EXPECT_TRUE(f.diagSeen("** SOUND NOT FOUND = nothing **"));
    EXPECT_TRUE(f.diagSeen("** PLAYLIST SOUND NOT FOUND = nothing **"));
    // swish is loaded but was never played, so there is a record without a channel: a different
    // case from a name that is not loaded at all.
    a.stop({.name = "swish"});
    EXPECT_TRUE(f.diagSeen("No channel assigned"));
    EXPECT_FALSE(a.isChannelPlaying({.name = "nothing"}));
    a.fade({.name = "nothing", .vol = 0});
    a.globalToLocal("nothing");
    EXPECT_TRUE(f.diagSeen("WARNING! Global nothingNot found in audioClip to dispose"));
}

TEST_F(Player, FadeNonListSilencesPageClipsAndLeavesGlobalOnes) {
    a.play({.name = "hit", .loop = true});
    a.play({.name = "amb", .vol = 1, .loop = true});
    f.frames(1);
    // Both clips loop, so the silence of amb after 700 ms comes from the fade and not from the
    // clip running out.
    a.fadeNonList();
    f.advance(700);
    EXPECT_FLOAT_EQ(vol("amb"), 0.f);
    EXPECT_FLOAT_EQ(vol("hit"), 1.f);
}

TEST_F(Player, DisposeFreesPageClipsAndKeepsCarriedOnes) {
    a.create({.list = "p1"});  // "title" is already loaded from p2: skipped
    a.play({.name = "amb", .loop = true});
    a.play({.name = "hit", .loop = true});
    f.frames(1);
    // Besides freeing clips, the dispose marks the page as no longer live, which also silences
    // completions still to come.
    a.dispose();
    EXPECT_FALSE(f.gal().scChange);
    EXPECT_FALSE(a.exist("amb"));
    EXPECT_TRUE(a.exist("hit"));
    // The record of a global sound stays loaded, but its channel and base volume belong to the old
    // page and are cleared, so the next play picks a channel afresh.
    EXPECT_FALSE(a.record("hit")->channel) << "a global sound gives up its channel";
    EXPECT_FALSE(a.record("hit")->volOrig);
}

// A carried clip across a page change, and the map's jump that frees it.
TEST(PlayerPages, ACarriedClipPlaysOnAcrossThePageChangeAndIsFreedAfterADemotion) {
    BookFixture f{FixtureOptions{.musicScripts = false}};
    Book& b = f.book();
    b.gal->changePage("1");
    ASSERT_TRUE(f.untilPage("1"));
    f.advance(100);
    b.audio->play({.name = "title", .loop = true});
    f.frames(1);
    // Kept in a local, because the record is gone by the end while the channel still has to be
    // checked.
    const int ch = *b.audio->record("title")->channel;
    b.gal->changePage(PageChangeRecord{.page = "2", .tranOut = "fadeBlack"});
    f.advance(700);
    EXPECT_FLOAT_EQ(f.mixer().volume(ch), 1.f) << "carried clips are not faded out";
    ASSERT_TRUE(f.untilPage("2"));
    f.frames(2);
    EXPECT_TRUE(b.audio->isChannelPlaying({.name = "title"}));
    // The list of page 2 names title without the flag, but a loaded name is skipped, so the record
    // from page 1 keeps its flag.
    EXPECT_TRUE(b.audio->record("title")->globalList);
    // A jump as the page map makes it: demote, fade out with the page, freed.
    b.audio->globalToLocal();
    b.gal->changePage(PageChangeRecord{.page = "5", .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
    f.advance(700);
    EXPECT_FLOAT_EQ(f.mixer().volume(ch), 0.f);
    ASSERT_TRUE(f.untilPage("5"));
    f.frames(2);
    EXPECT_FALSE(b.audio->exist("title"));
    EXPECT_FALSE(f.mixer().isActive(ch));
}

TEST(PlayerPages, ACarriedClipLoweredAtThePageChangeKeepsItsLevelAsTheNewBase) {
    // Pages without text, so that only this test's narrations play.
    BookFixture f{FixtureOptions{.musicScripts = false}};
    Book& b = f.book();
    f.advance(100);
    b.audio->create({.list = "p1"});  // "title" is carried (globalList)
    b.audio->play({.name = "title", .vol = 1, .loop = true});
    f.frames(1);
    const int ch = *b.audio->record("title")->channel;
    b.audio->vo({.name = "1_1", .delay = 10});
    f.advance(1100);
    ASSERT_FLOAT_EQ(f.mixer().volume(ch), 0.25f);
    // The page is left in the middle of the narration, before a restore could run, so the clip
    // crosses over at a quarter of its volume.
    b.gal->changePage("logo");
    ASSERT_TRUE(f.untilPage("logo"));
    f.frames(2);
    EXPECT_FLOAT_EQ(f.mixer().volume(ch), 0.25f);
    EXPECT_FALSE(b.audio->record("title")->volOrig) << "its base volume is gone";
    // Lowering starts from the new base: 0.25 x 0.25 = 0.0625. The restore then ends at 0.25 and
    // not at 1, since the old volume was dropped with volOrig.
    b.audio->vo({.name = "2_1", .delay = 10});
    f.advance(1100);
    EXPECT_FLOAT_EQ(f.mixer().volume(ch), 0.0625f);
    f.advance(2100);  // the recording ends by itself
    EXPECT_FLOAT_EQ(f.mixer().volume(ch), 0.25f) << "restored to the level it had as its new base";
}

TEST(PlayerPages, APageChangeDropsPendingStarts) {
    BookFixture f;
    Book& b = f.book();
    f.advance(100);
    // The 2000 ms delay is still running when the page changes, and the 3000 ms after the change
    // would bring the start out if its timer had survived.
    b.audio->play({.name = "hit", .delay = 2000});
    b.gal->changePage("1");
    ASSERT_TRUE(f.untilPage("1"));
    f.advance(3000);
    for (auto& p : f.trace("play")) EXPECT_NE(p["clip"], "hit");
}

// A missing narration recording must not leave the book waiting.
TEST(PlayerFaults, AMissingNarrationFiresItsCompletionAsIfEmpty) {
    // A duration of -1 has the fixture provide no usable recording for this file.
    BookFixture f{FixtureOptions{.durations = {{"audio/en/3_1.m4a", -1}}}};
    Book& b = f.book();
    b.gal->changePage("3");
    ASSERT_TRUE(f.untilPage("3"));
    // The page arms its tap when the narration is over, so an armed tap proves that the completion
    // fired. The limit keeps a failure from waiting for ever.
    ASSERT_TRUE(f.advanceUntil([&] { return !f.trace("arm").empty(); }, 5000)) << "the tap is armed";
    EXPECT_TRUE(f.diagSeen("narration recording missing or unreadable: audio/en/3_1.m4a"));
    EXPECT_TRUE(f.trace("vo").empty());
}

TEST(PlayerFaults, AnUndecodableNarrationFiresItsCompletion) {
    BookFixture f;
    { std::ofstream(f.assetDir() + "/audio/en/1_9.m4a") << "not a sound"; }
    // The stream above is closed at the end of its block, so the file is complete on disk before
    // the player opens it.
    f.advance(100);
    bool done = false;
    f.audio().vo({.name = "1_9", .delay = 10, .complete = [&] { done = true; }});
    f.advance(100);
    EXPECT_TRUE(done);
}

TEST(PlayerLists, SequencesPlayOneClipAfterAnotherOnOneChannel) {
    BookFixture f{FixtureOptions{.soundMs = 300}};
    f.advance(100);
    AudioPlayer& a = f.audio();
    a.create({.list = "p2"});
    // The second clip starts when the first ends, about 310 ms in with sounds of 300 ms, so both
    // starts fall within the second that follows.
    a.play({.delay = 10, .list = {"snap", "swish"}});
    f.advance(1000);
    std::vector<std::string> clips;
    for (auto& p : f.trace("play")) clips.push_back(p["clip"]);
    EXPECT_EQ(clips, (std::vector<std::string>{"snap", "swish"}));
    // Unlike a list, the sync elements start together, and each may name its own channel.
    a.play({.name = "snap", .sync = {SyncElement{.name = "snap"}, SyncElement{.name = "swish", .channel = 20}}});
    f.frames(1);
    EXPECT_TRUE(f.mixer().isPlaying(20));
}

TEST(SoundLists, EveryListEntryGivesTheDeviceExtension) {
    Device apple = computeDevice(engine::DeviceProfile{.model = "iPad"});
    Device android = computeDevice(engine::DeviceProfile{.model = "Pixel"});
    for (auto& [device, ext] : {std::pair{apple, ".m4a"}, std::pair{android, ".ogg"}}) {
        AudioList l(device);
        EXPECT_EQ(l.ext, ext);
        // An entry without a format counts as an empty string here and so fails, instead of being
        // passed over.
        for (auto& [name, list] : l.lists)
            for (auto& sub : list.subLists)
                for (auto& e : sub) EXPECT_EQ(e.format.value_or(""), ext) << name << " " << e.name;
    }
}

// The names that each page's scripts and page play, and the carried flags.
TEST(SoundLists, PageListsHoldTheNamesTheirPagesUse) {
    AudioList l(computeDevice(engine::DeviceProfile{}));
    const std::map<std::string, std::vector<std::string>> need{
        {"p4", {"forest", "skerrin", "beat1", "beat2"}},
        {"p5", {"forest", "skerrin"}},
        {"p6", {"forest", "breaking", "call", "machine"}},
        {"p7", {"machine", "rats", "theme", "claw", "tree"}},
        {"p8", {"machineIn", "machine", "theme", "rats", "grevok", "cPop"}},
        {"p9", {"stab", "grevok1", "grevok2", "grevok3", "theme", "machine", "rats", "gloop", "splat"}},
        {"p10",
         {"theme", "rats1", "rats2", "rats3", "mIdle", "mCut", "whistle", "doing", "chatter", "eerie", "zip1",
          "splat"}},
        {"p11",
         {"eerie", "grevok", "splat", "theme11", "theme12", "mStart", "mIdle", "mArm", "machine", "cOpen", "skid",
          "claw", "tree"}},
        {"p12", {"theme12", "tree"}},
        {"p13", {"theme12", "tree", "fall", "descend", "ascend", "call", "swoosh", "wings", "wings2", "theme"}},
        {"p14", {"grevok1", "grevok2", "theme14", "call"}},
        {"p15", {"theme14", "rudo1", "rudo2", "wings3", "wings4", "theme16_1", "theme16_2"}},
        {"p16", {"theme16_1", "theme16_2", "machine", "crash"}},
        {"p17", {"crash", "machine", "grevok", "beats", "magma", "camera"}},
        {"p18", {"beats", "chopper", "tree1", "tree2", "tree3", "tree_appear"}},
        {"p19", {"beats19_1", "beats19_2", "snap"}},
        {"p20", {"crickets", "beats19_2", "call", "theme_1", "wings1", "wings2"}}};
    const std::map<std::string, std::vector<std::string>> carried{{"p1", {"title"}},
                                                                  {"p3", {"skerrin", "call"}},
                                                                  {"p5", {"forest"}},
                                                                  {"p7", {"theme", "machine"}},
                                                                  {"p9", {"theme"}},
                                                                  {"p10", {"eerie"}},
                                                                  {"p11", {"theme12", "tree"}},
                                                                  {"p14", {"theme14", "call"}},
                                                                  {"p15", {"theme16_1", "theme16_2"}},
                                                                  {"p16", {"crash"}},
                                                                  {"p17", {"beats"}},
                                                                  {"p18", {"tree_appear", "tree3"}},
                                                                  {"p19", {"beats19_2"}}};
    // Flattens the sublists into one map by name, as a page asks for a clip by name and does not
    // care which sublist holds it.
    auto entries = [&](const std::string& list) {
        std::map<std::string, AudioListEntry> out;
        for (auto& sub : l.find(list)->subLists)
            for (auto& e : sub) out[e.name] = e;
        return out;
    };
    for (auto& [list, names] : need) {
        ASSERT_TRUE(l.find(list)) << list;
        auto es = entries(list);
        for (auto& n : names) EXPECT_TRUE(es.count(n)) << list << " lacks " << n;
    }
    for (auto& [list, names] : carried) {
        auto es = entries(list);
        // Goes through all entries of the list, so a flag that is set without being expected fails
        // just like one that is missing. A wrong flag would either cut a clip at the page change
        // or let it play on.
        for (auto& [n, e] : es) {
            const bool want = std::find(names.begin(), names.end(), n) != names.end();
            EXPECT_EQ(e.globalList, want) << list << " " << n;
        }
    }
    EXPECT_TRUE(l.find("global")->flat);
    EXPECT_EQ(l.find("plogo")->subLists.size(), 1u);
    EXPECT_TRUE(entries("p1")["title"].globalList);
    EXPECT_FALSE(entries("p2")["title"].globalList);
    // A clip carried over from page 1 stands in for the entry of page 2, which is skipped, so both
    // must name the same file.
    EXPECT_EQ(entries("p1")["title"].file, entries("p2")["title"].file);
}

// The content's description of the sound lists (which the generator makes files for)
// says what these lists say: same names, files, kinds, volumes and flags.
TEST(SoundLists, MatchTheDemoContentsSoundDescriptions) {
    const auto path = std::filesystem::path(ORBELUNE_FIXTURES).parent_path().parent_path() /
                      "content/sounds/sounds.json";
    std::ifstream in(path);
    if (!in) GTEST_SKIP() << "no " << path;
    // Parsing is told not to throw; broken text gives a discarded value, which has no lists and is
    // caught by the assert below.
    const nlohmann::json content = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(content.contains("lists"));
    AudioList l(computeDevice(engine::DeviceProfile{}));
    for (auto& [name, list] : l.lists) {
        ASSERT_TRUE(content["lists"].contains(name)) << name;
        std::map<std::string, nlohmann::json> theirs;
        for (auto& e : content["lists"][name]) theirs[e["name"]] = e;
        size_t n = 0;
        for (size_t s = 0; s < list.subLists.size(); ++s)
            for (auto& e : list.subLists[s]) {
                ++n;
                ASSERT_TRUE(theirs.count(e.name)) << name << " " << e.name;
                const nlohmann::json& t = theirs[e.name];
                EXPECT_EQ(t["file"], e.file) << name << " " << e.name;
                // The kind is worked out from the list and the place of the sublist in it, so
                // moving an entry to another sublist can change it.
                EXPECT_EQ(t["kind"], AudioList::kindOf(list, s, e)) << name << " " << e.name;
                EXPECT_EQ(t.value("globalList", false), e.globalList) << name << " " << e.name;
                EXPECT_EQ(t.value("global", false), e.global) << name << " " << e.name;
                // A volume left out on either side counts as 1, so leaving it out and writing 1
                // are the same.
                EXPECT_DOUBLE_EQ(t.value("vol", 1.0), e.vol.value_or(1.0)) << name << " " << e.name;
            }
        // The loop checks that each entry here is in the content; equal counts show that the
        // content has no further ones.
        EXPECT_EQ(n, theirs.size()) << name;
    }
}

// The demo content generator makes every file the lists name.
TEST(SoundLists, TheDemoAssetsHoldEveryListedFile) {
    const std::string root = ORBELUNE_ASSETS;
    // The assets are generated separately, so a tree without them skips this test instead of
    // failing it.
    if (!std::filesystem::exists(root + "/audio")) GTEST_SKIP() << "demo assets not generated at " << root;
    AudioList l(computeDevice(engine::DeviceProfile{}));
    for (auto& file : l.files()) EXPECT_TRUE(std::filesystem::exists(root + "/" + file)) << file;
}

}  // namespace
}  // namespace book
