// The skeletal-animation driver over the object factory: holders built from rows, atlas
// file naming by display size, the request forms (track, loop, mixThis, setAni "add",
// stop, lists with mixTime), callbacks replaced per request, the frame clock with its
// time multiplier, bone links and their guard, missing sequences, tint and row options,
// the "anim" trace, and the factory's remove and dispose.
//
// The test skeleton "dancer": bones root/body/arm; "walk" 1.0 s with "step" events at
// 0.25 and 0.75, "wave" 0.5 s with "hello" at 0.1, "jump" 0.5 s, "idle" 2.0 s.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "book/framework/rigtrigger.h"
#include "tests/support/book_fixture.h"

namespace {

namespace fs = std::filesystem;
using book::AnimationRecord;
using book::GroupRow;
using book::ObjectRow;
using book::TrackEventInfo;

// The numbers here are relied on far below, so a changed length or duration breaks tests that look
// unrelated. The arm sits 50 + 100 = 150 above the root, which BoneLinkReturnsTheSameLiveBone
// expects as -150. "walk" swings the body to 30 degrees and back within 1.0 s, and the advance()
// calls in the request tests are chosen around the ends of "wave" and "jump" at 0.5 s.
const char* kSkeleton = R"({
 "skeleton": {"hash": "dancer", "version": "orb-1.0", "width": 64, "height": 200},
 "bones": [
  {"name": "root"},
  {"name": "body", "parent": "root", "length": 100, "y": 50},
  {"name": "arm", "parent": "body", "length": 40, "y": 100}
 ],
 "slots": [
  {"name": "body", "bone": "body", "attachment": "body"},
  {"name": "arm", "bone": "arm", "attachment": "arm"}
 ],
 "skins": [{"name": "default", "attachments": {
   "body": {"body": {"y": 50, "width": 32, "height": 100}},
   "arm": {"arm": {"y": 16, "width": 16, "height": 32}, "arm_up": {"width": 16, "height": 8}}}}],
 "events": {"step": {}, "hello": {"int": 1, "float": 0.25, "string": "x"}},
 "animations": {
  "walk": {"bones": {"body": {"rotate": [{"time": 0}, {"time": 0.5, "angle": 30}, {"time": 1.0}]}},
           "events": [{"time": 0.25, "name": "step"}, {"time": 0.75, "name": "step"}]},
  "wave": {"bones": {"arm": {"rotate": [{"time": 0}, {"time": 0.5, "angle": 90}]}},
           "events": [{"time": 0.1, "name": "hello", "int": 7}]},
  "jump": {"bones": {"body": {"translate": [{"time": 0}, {"time": 0.5, "y": 100}]}}},
  "idle": {"bones": {"root": {"rotate": [{"time": 0}, {"time": 2.0}]}}}
 }
})";

// The target folder is made first because copy_file does not create missing directories.
// Overwriting lets a second call with the same root succeed, and a missing source throws
// filesystem_error, which fails the test at once.
void copyFile(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// The skeleton and both atlases (and their page images) under rigData/ of `root`;
// `atlasDir` puts the atlases into a sub-folder, `sets` limits them to "" or "@2".
void writeSkeleton(const fs::path& root, const std::string& atlasDir = "", std::vector<std::string> sets = {"", "@2"}) {
    const fs::path rig = root / "rigData";
    fs::create_directories(rig);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before anything loads it.
    std::ofstream(rig / "dancer.json") << kSkeleton;
    const fs::path fx = fs::path(ORBELUNE_FIXTURES) / "skeleton";
    // The page images stay directly in rigData/ even when `atlasDir` moves the atlases into a
    // sub-folder.
    copyFile(fx / "fixture.png", rig / "fixture.png");
    copyFile(fx / "fixture2.png", rig / "fixture2.png");
    for (const auto& s : sets) copyFile(fx / "fixture.atlas", rig / atlasDir / ("dancer" + s + ".atlas"));
}

// One book with its own asset folder, group table and layer. `f` is declared first and therefore
// destroyed last, so the layer and the groups are released while the engine they were made in
// still exists.
struct RigEnv {
    book::test::BookFixture f;
    book::GroupTable groups;
    std::shared_ptr<engine::Group> layer;

    // With `files` false no skeleton is written, and the test must put its own selection into
    // assetDir() before it calls build() or rig().
    explicit RigEnv(const std::string& device = "2048x1536@Pixel", bool files = true)
        : f(book::test::FixtureOptions{.device = device}) {
        if (files) writeSkeleton(f.assetDir());
        layer = engine::newGroup(f.eng().stage.get());
        layer->name = "rigLayer";
    }
    // `name` is the object's name in the registry and in callbacks, while the data name stays
    // "dancer". A row called "hero" therefore still loads dancer.json. Tests that want missing
    // files change the data name, not this one.
    ObjectRow row(const std::string& name = "dancer") {
        return ObjectRow{.gen = "rig", .name = name, .x = 500, .y = 600, .kind = book::RigRowPart{.data = "dancer"}};
    }
    // Sends the row through the object factory as a page would, behind a group header, then
    // fetches the holder by name from the registry. The row is taken by value, so the caller's
    // copy stays usable, for instance for a later remove().
    engine::ObjectPtr build(ObjectRow r) {
        // Copied before the row is moved into the list below; the registry lookup still needs it
        // afterwards.
        const std::string name = r.name;
        f.book().plist->createObj(
            {.list = {GroupRow{.group = "g"}, std::move(r)}, .group = &groups, .pageGroup = layer});
        return f.book().plist->registry().get(name);
    }
    std::shared_ptr<book::Rig> rig(ObjectRow r) { return book::rigOf(build(std::move(r))); }
    std::shared_ptr<book::Rig> rig() { return rig(row()); }
    engine::TrackEntryPtr current(book::Rig& r, int track) { return r.state()->current(track); }
    // An empty track gives "" instead of a null entry, so a comparison with a sequence name fails
    // as an ordinary expectation and does not crash the test.
    std::string seqOn(book::Rig& r, int track) {
        auto e = current(r, track);
        return e ? e->animationName() : "";
    }
};

// Records each callback as "kind:track:name[:event]".
struct Calls {
    // Shared with each callback made by cb(), so a callback that a rig still holds can write to
    // the log even after this Calls object is gone.
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    book::TrackCallback cb(const std::string& kind) {
        auto l = log;
        return [l, kind](const TrackEventInfo& i) {
            // The event part is added only when there is one: a "step" on track 1 of "hero" gives
            // "event:1:hero:step", a completion gives "complete:1:hero".
            l->push_back(kind + ":" + std::to_string(i.track) + ":" + i.name +
                         (i.eventName.empty() ? "" : ":" + i.eventName));
        };
    }
    // Compares whole entries, so "complete" alone would count nothing; the track and the object
    // name must be given too.
    int count(const std::string& s) const { return int(std::count(log->begin(), log->end(), s)); }
};

}  // namespace

// ---- Building --------------------------------------------------------------------

TEST(RigtriggerBuild, HolderFromRowIsPlacedAndDrawnInItsSetupPose) {
    RigEnv env;
    // The object name differs from the data name on purpose, which lets the checks below tell the
    // holder's name ("hero") from the skeleton's ("dancer.json").
    ObjectRow r = env.row("hero");
    r.scale = 2;
    r.xScale = 3;  // scale wins
    r.rotate = 15;
    r.alpha = 0.5f;
    book::partIn<book::RigRowPart>(r).flipX = true;
    book::partIn<book::RigRowPart>(r).timeMultiplier = 1.5f;
    r.tag = "t1";
    auto holder = env.build(r);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->name, "hero");
    EXPECT_EQ(holder->parent(), env.groups["g"].get());
    EXPECT_FLOAT_EQ(holder->x, 500);
    EXPECT_FLOAT_EQ(holder->y, 600);
    EXPECT_FLOAT_EQ(holder->xScale, 2);
    // yScale is not set in the row; it gets 2 from `scale`, just as xScale does in place of its
    // own 3.
    EXPECT_FLOAT_EQ(holder->yScale, 2);
    EXPECT_FLOAT_EQ(holder->rotation, 15);
    EXPECT_FLOAT_EQ(holder->alpha, 0.5f);
    auto* po = book::pageObject(holder);
    ASSERT_TRUE(po);
    EXPECT_EQ(po->tag, "t1");
    // The row was written with gen "rig", yet the page object's gen is expected to be empty.
    EXPECT_TRUE(po->gen.empty());
    auto rig = book::rigOf(holder);
    ASSERT_TRUE(rig);
    EXPECT_EQ(rig->name, "hero");
    EXPECT_FALSE(rig->empty());
    ASSERT_TRUE(rig->skeleton);
    EXPECT_EQ(rig->skeleton->name, "dancer.json");
    EXPECT_EQ(rig->skeleton->parent(), holder.get());
    EXPECT_TRUE(rig->skel()->flipX);
    // flipY is on without the row asking for it: the skeleton data counts y upwards and the screen
    // downwards. flipX on the line above comes from the row.
    EXPECT_TRUE(rig->skel()->flipY);
    EXPECT_DOUBLE_EQ(rig->timeMultiplier, 1.5);
    EXPECT_FALSE(rig->animationIsPlaying);
    EXPECT_FALSE(rig->startTime);
    // removeEL is 0 while no frame listener is registered. Building alone starts no clock; the
    // first applied request does.
    EXPECT_EQ(rig->removeEL, 0);
    ASSERT_TRUE(rig->root());
    EXPECT_GT(rig->skeleton->numChildren(), 0u);  // drawn before any request
}

// The two scales are independent when `scale` is absent, and a negative xScale is passed on as it
// is, which mirrors the holder. Alpha left out of the row means 1.
TEST(RigtriggerBuild, XScaleAndYScaleApplyWithoutScale) {
    RigEnv env;
    ObjectRow r = env.row();
    r.xScale = -1;
    r.yScale = 0.5f;
    auto holder = env.build(r);
    EXPECT_FLOAT_EQ(holder->xScale, -1);
    EXPECT_FLOAT_EQ(holder->yScale, 0.5f);
    EXPECT_FLOAT_EQ(holder->alpha, 1);
}

TEST(RigtriggerBuild, AtlasFileFollowsTheDisplaysLongSideOnly) {
    struct Case {
        std::string device;
        std::string dir;
        std::optional<std::string> rowSuffix;
        std::string atlas;
    };
    // The change of atlas lies between a long side of 2048, which still takes "@2", and 2560,
    // which takes the plain name. Both device kinds appear so that the result is seen to depend on
    // the size and not on the device name.
    const std::vector<Case> cases = {
        {"2048x1536@Pixel", "", std::nullopt, "rigData/dancer@2.atlas"},
        {"2048x1536@iPad", "", std::nullopt, "rigData/dancer@2.atlas"},
        {"2732x2048@iPad", "", std::nullopt, "rigData/dancer.atlas"},
        {"2560x1600@Pixel", "", std::nullopt, "rigData/dancer.atlas"},
        {"1920x1080@Pixel:420", "", std::nullopt, "rigData/dancer@2.atlas"},
        // The display applies the small image set itself (images take no suffix); the
        // atlas still takes "@2".
        {"1024x768@Pixel", "", std::nullopt, "rigData/dancer@2.atlas"},
        // A row's suffix does not count.
        {"2048x1536@Pixel", "", std::string(""), "rigData/dancer@2.atlas"},
        {"2732x2048@iPad", "", std::string("@2"), "rigData/dancer.atlas"},
        // dir applies to the atlas only; the skeleton file stays in rigData/.
        {"2048x1536@Pixel", "sub", std::nullopt, "rigData/sub/dancer@2.atlas"},
        {"2732x2048@iPad", "sub", std::nullopt, "rigData/sub/dancer.atlas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device + " dir=" + c.dir);
        RigEnv env(c.device, false);
        const fs::path root = env.f.assetDir();
        // Only the expected atlas exists: the skeleton loads only when it is the one read.
        writeSkeleton(root, c.dir, {c.atlas.find("@2") != std::string::npos ? "@2" : ""});
        ObjectRow r = env.row();
        // `dir` stays unset for the cases without a folder, so they also cover a row that never
        // mentions it.
        if (!c.dir.empty()) r.dir = c.dir;
        r.suffix = c.rowSuffix;
        auto rig = env.rig(r);
        ASSERT_TRUE(rig);
        EXPECT_EQ(rig->atlasFile, c.atlas);
        EXPECT_FALSE(rig->empty());
    }
}

// Missing files do not stop the build: the holder is still created and registered under its name
// and still carries a Rig. Only the skeleton in it is empty, and the diagnostic names the data
// that was not found.
TEST(RigtriggerBuild, MissingFilesGiveAnEmptySkeletonAndOneDiagnostic) {
    RigEnv env;
    ObjectRow r = env.row("ghost");
    book::partIn<book::RigRowPart>(r).data = "nothere";
    auto holder = env.build(r);
    ASSERT_TRUE(holder);
    auto rig = book::rigOf(holder);
    ASSERT_TRUE(rig);
    EXPECT_TRUE(rig->empty());
    EXPECT_TRUE(env.f.diagSeen("nothere"));
    EXPECT_EQ(holder->name, "ghost");
}

TEST(RigtriggerBuild, AHolderWithoutItsFilesStillTakesATap) {
    // A page that waits on a tap on a skeleton must go on when the skeleton's files are missing.
    RigEnv env;
    ObjectRow r = env.row("ghost");
    book::partIn<book::RigRowPart>(r).data = "nothere";
    // No skeleton art exists to give the holder a size, so its touch area has to come from w and
    // h. Centred on (500, 600) they span x 400 to 600 and y 550 to 650.
    r.w = 200;
    r.h = 100;
    auto holder = env.build(r);
    ASSERT_TRUE(holder);
    int taps = 0;
    holder->addTouchListener([&](const engine::TouchEvent& e) {
        // Only the Began phase is counted, so a tap that also delivers a later phase still adds
        // one. Two taps fall inside the box, hence the 2 below.
        if (e.phase == engine::TouchPhase::Began) ++taps;
        return true;
    });
    env.f.tapAt(500, 600);
    env.f.tapAt(590, 640);  // inside the row's 200 x 100 box
    env.f.tapAt(700, 600);  // outside it
    env.f.advance(100);
    EXPECT_EQ(taps, 2);
    EXPECT_FALSE(holder->contentBounds().empty);
}

// The options are read back from the skeleton's own bones and slots, without a request or a frame
// in between, so they must take effect during the build.
TEST(RigtriggerBuild, RowOptionsTintAttachRotationAndPose) {
    RigEnv env;
    ObjectRow r = env.row();
    book::partIn<book::RigRowPart>(r).tint = engine::Color{1, 0.5f, 0.25f, 1};
    book::partIn<book::RigRowPart>(r).rigOptions =
        book::RigOptions{.attach = {{.slot = "arm", .attachment = "arm_up"}},
                         .setRotation = book::BoneRotation{.name = "arm", .rotation = 45},
                         .scheme = {{.slot = {"body"}, .color = {0, 1, 0, 1}}}};
    auto rig = env.rig(r);
    auto* sk = rig->skel();
    EXPECT_FLOAT_EQ(sk->tint.g, 0.5f);
    EXPECT_FLOAT_EQ(sk->tint.b, 0.25f);
    const auto& d = sk->data();
    // A slot stores the index of its attachment, not the name, so the name is looked up in the
    // skeleton data. The arm's slot starts with "arm" in the data; "arm_up" can only come from the
    // attach option.
    EXPECT_EQ(d.attachments[size_t(sk->slot("arm")->attachment)].name, "arm_up");
    EXPECT_FLOAT_EQ(sk->bone("arm")->rotation, 45);
    // The scheme colour is {0, 1, 0, 1}, so a red part of 0 shows that it reached the body slot.
    EXPECT_FLOAT_EQ(sk->slot("body")->color.r, 0);

    // pose: the sequence is applied once on track 0, without time passing.
    ObjectRow p = env.row("posed");
    book::partIn<book::RigRowPart>(p).pose = "jump";
    auto posed = env.rig(p);
    EXPECT_EQ(env.seqOn(*posed, 0), "jump");
    EXPECT_TRUE(env.current(*posed, 0)->loop());
    // The pose occupies track 0 with a looping entry, but the frame clock is not started by it.
    EXPECT_FALSE(posed->animationIsPlaying);

    rig->setTint({0.2f, 0.2f, 0.2f, 0.5f});
    EXPECT_FLOAT_EQ(sk->tint.a, 0.5f);
}

// ---- Request forms -----------------------------------------------------------------

TEST(RigtriggerRequests, ListSetsEachRecordOnItsTrack) {
    RigEnv env;
    auto rig = env.rig();
    // Without a mixTime in the list each record is set on its own track and both play side by
    // side. A record that names no track goes to 0, and one without `loop` plays once.
    rig->animation({{.seq = "walk"}, {.seq = "wave", .track = 1, .loop = true}});
    EXPECT_TRUE(rig->animationIsPlaying);
    EXPECT_EQ(env.seqOn(*rig, 0), "walk");
    EXPECT_FALSE(env.current(*rig, 0)->loop());
    EXPECT_EQ(env.seqOn(*rig, 1), "wave");
    EXPECT_TRUE(env.current(*rig, 1)->loop());
    EXPECT_NE(rig->removeEL, 0);
}

TEST(RigtriggerRequests, LoopGivenAsANumberLoops) {
    RigEnv env;
    auto rig = env.rig();
    // The number 0 does not mean false here: the sequence loops all the same, and a diagnostic
    // reports the misuse.
    rig->animation(AnimationRecord{.seq = "wave", .loop = 0});
    EXPECT_TRUE(env.current(*rig, 0)->loop());
    EXPECT_TRUE(env.f.diagSeen("*** Loops Can't be Numbers ***"));
}

TEST(RigtriggerRequests, MixThisCrossFadesFromTheCurrentSequence) {
    RigEnv env;
    auto rig = env.rig();
    rig->animation(AnimationRecord{.seq = "walk", .loop = true});
    // Lets "walk" run for a few frames first, so that there is a playing entry to fade from.
    env.f.frames(6);
    rig->animation(AnimationRecord{.seq = "wave", .mixThis = 0.5});
    auto e = env.current(*rig, 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->animationName(), "wave");
    EXPECT_FLOAT_EQ(e->mixDuration, 0.5f);
    // During the fade the old entry is not dropped at once; it stays reachable as mixingFrom() of
    // the new current entry.
    ASSERT_TRUE(e->mixingFrom());
    EXPECT_EQ(e->mixingFrom()->animationName(), "walk");

    // Without mixThis (an unknown key has nothing to say) the sequence is simply set.
    rig->animation(AnimationRecord{.seq = "jump"});
    EXPECT_EQ(env.seqOn(*rig, 0), "jump");
    EXPECT_FLOAT_EQ(env.current(*rig, 0)->mixDuration, 0);
}

// "wave" lasts 0.5 s, so it is still current after 400 ms and has given way to "walk" after 600
// ms. Without "add" the second request would have replaced it immediately.
TEST(RigtriggerRequests, SetAniAddQueuesBehindTheCurrentSequence) {
    RigEnv env;
    auto rig = env.rig();
    rig->animation(AnimationRecord{.seq = "wave"});
    rig->animation(AnimationRecord{.seq = "walk", .setAni = "add"});
    EXPECT_EQ(env.seqOn(*rig, 0), "wave");
    ASSERT_TRUE(env.current(*rig, 0)->queuedNext());
    EXPECT_EQ(env.current(*rig, 0)->queuedNext()->animationName(), "walk");
    env.f.advance(400);
    EXPECT_EQ(env.seqOn(*rig, 0), "wave");
    env.f.advance(200);
    EXPECT_EQ(env.seqOn(*rig, 0), "walk");
    auto anims = env.f.trace("anim");
    // An "anim" line is written when an entry starts, not when it is queued. That is why the two
    // times lie about 500 ms apart although both requests were made at the same moment; the
    // tolerance allows for the change falling on a frame.
    ASSERT_EQ(anims.size(), 2u);
    EXPECT_EQ(anims[0]["seq"], "wave");
    EXPECT_EQ(anims[1]["seq"], "walk");
    EXPECT_EQ(anims[1]["obj"], "dancer");
    EXPECT_EQ(anims[1]["track"], 0);
    EXPECT_NEAR(double(anims[1]["t"]) - double(anims[0]["t"]), 500, 20);

    // On an empty track "add" starts at once.
    rig->animation(AnimationRecord{.seq = "jump", .track = 3, .setAni = "add"});
    EXPECT_EQ(env.seqOn(*rig, 3), "jump");
}

// A stop does not cut the sequence off. "walk" is 1.0 s long and the stop comes at 0.3 s, so the
// track still holds it at 0.9 s and is empty at 1.1 s, after the pass has ended.
TEST(RigtriggerRequests, StopEmptiesTheTrackAtTheEndOfThePassOrFadesOut) {
    RigEnv env;
    auto rig = env.rig();
    rig->animation(AnimationRecord{.seq = "walk", .loop = true});
    env.f.advance(300);
    rig->animation(AnimationRecord{.stop = true});
    env.f.advance(600);  // 0.9 s into the pass
    EXPECT_EQ(env.seqOn(*rig, 0), "walk");
    env.f.advance(200);
    EXPECT_EQ(env.current(*rig, 0), nullptr);

    // With mixThis: the queued empty sequence fades the track out over that time.
    rig->animation(AnimationRecord{.seq = "walk", .track = 1, .loop = true});
    env.f.frames(2);
    rig->animation(AnimationRecord{.track = 1, .mixThis = 0.3, .stop = true});
    auto q = env.current(*rig, 1)->queuedNext();
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->isEmptyAnimation());
    EXPECT_FLOAT_EQ(q->mixDuration, 0.3f);
}

TEST(RigtriggerRequests, ListWithMixTimeSetsPairMixesSetsTheFirstAndQueuesTheRest) {
    RigEnv env;
    auto rig = env.rig();
    // One mixTime turns the whole list into a chain on the track, where the records would
    // otherwise replace each other. Each record's mixTime belongs to the step to its successor:
    // 0.3 for wave to jump, then the default 0.2 for jump to walk. "walk" has no successor and
    // sets no pair.
    rig->animation({{.seq = "wave", .mixTime = 0.3}, {.seq = "jump"}, {.seq = "walk"}});
    auto* st = rig->state();
    EXPECT_FLOAT_EQ(st->mix("wave", "jump"), 0.3f);
    EXPECT_FLOAT_EQ(st->mix("jump", "walk"), 0.2f);  // a record without mixTime: 0.2
    auto e = env.current(*rig, 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->animationName(), "wave");
    ASSERT_TRUE(e->queuedNext());
    EXPECT_EQ(e->queuedNext()->animationName(), "jump");
    ASSERT_TRUE(e->queuedNext()->queuedNext());
    EXPECT_EQ(e->queuedNext()->queuedNext()->animationName(), "walk");
    EXPECT_FLOAT_EQ(e->queuedNext()->mixDuration, 0.3f);

    // A single record with mixTime is no list.
    rig->animation(AnimationRecord{.seq = "idle", .mixTime = 0.7});
    // Shows that no pair was registered for the single record: 0.7 appears nowhere in the mix
    // table for "idle".
    EXPECT_FLOAT_EQ(st->mix("idle", "idle"), 0);
    EXPECT_EQ(env.seqOn(*rig, 0), "idle");
}

TEST(RigtriggerRequests, DelayShiftsAQueuedSequenceFromTheInstancesStart) {
    RigEnv env;
    auto rig = env.rig();
    // "idle" runs for 2.0 s, so it is still the current entry at the moment the delayed one is
    // due, 0.75 s after its start.
    rig->animation(AnimationRecord{.seq = "idle"});
    env.f.advance(500);
    // d = (now - startTime) + delay = 0.5 + 0.25 s after the entry started
    rig->animation(AnimationRecord{.seq = "wave", .setAni = "add", .delay = 0.25});
    auto q = env.current(*rig, 0)->queuedNext();
    ASSERT_TRUE(q);
    EXPECT_NEAR(q->delay(), 0.75, 0.02);
}

// A record without a sequence leaves the tracks alone and, unlike a real request, does not replace
// the callbacks either. On a rig that has not played yet it does not start the frame clock.
TEST(RigtriggerRequests, ARequestWithoutSequenceIsNotApplied) {
    RigEnv env;
    auto rig = env.rig();
    Calls calls;
    rig->animation(AnimationRecord{.seq = "wave", .onComplete = calls.cb("complete")});
    rig->animation(AnimationRecord{.track = 2});
    EXPECT_EQ(env.seqOn(*rig, 0), "wave");
    env.f.advance(600);
    EXPECT_EQ(calls.count("complete:0:dancer"), 1);  // the earlier callbacks stand

    RigEnv idle;
    auto r2 = idle.rig();
    r2->animation(AnimationRecord{});
    EXPECT_FALSE(r2->animationIsPlaying);
    EXPECT_EQ(r2->removeEL, 0);
}

// ---- Callbacks -----------------------------------------------------------------------

TEST(RigtriggerCallbacks, NoticesReachTheRequestsCallbacksWithTrackAndObjectName) {
    RigEnv env;
    // Callbacks get the object's name, so "hero" is expected in the log and not "dancer".
    auto rig = env.rig(env.row("hero"));
    Calls calls;
    rig->animation(AnimationRecord{.seq = "walk",
                                   .track = 1,
                                   .onStart = calls.cb("start"),
                                   .onEnd = calls.cb("end"),
                                   .onComplete = calls.cb("complete"),
                                   .onEvent = calls.cb("event")});
    // 1100 ms pass both "step" events, at 0.25 s and 0.75 s, and the end of the sequence at 1.0 s.
    // No "end" is logged yet, because a finished entry stays on its track until something replaces
    // it.
    env.f.advance(1100);
    EXPECT_EQ(*calls.log,
              (std::vector<std::string>{"start:1:hero", "event:1:hero:step", "event:1:hero:step", "complete:1:hero"}));
    // The "end" that arrives belongs to "walk", but it is delivered to the callbacks of this newer
    // request. onEnd must therefore be passed again here, since the callbacks of the first request
    // are gone by then.
    rig->animation(AnimationRecord{.seq = "wave", .track = 1, .onEnd = calls.cb("end")});
    env.f.frames(2);
    EXPECT_EQ(calls.log->back(), "end:1:hero");
}

// Callbacks belong to the rig as a whole and not to a track. The request for track 0 at 100 ms
// also discards the one for track 2, so the completion of "wave" at 500 ms reaches nobody.
TEST(RigtriggerCallbacks, EveryRequestReplacesAllCallbacks) {
    RigEnv env;
    auto rig = env.rig();
    Calls calls;
    rig->animation(AnimationRecord{.seq = "wave", .track = 2, .onComplete = calls.cb("complete2")});
    env.f.advance(100);
    rig->animation(AnimationRecord{.seq = "jump", .onComplete = calls.cb("complete0")});
    env.f.advance(1000);
    EXPECT_EQ(calls.count("complete2:2:dancer"), 0);  // track 2 completed, but has no callback now
    EXPECT_EQ(calls.count("complete0:0:dancer"), 1);

    // Within one request a later record of the same track replaces the earlier one's.
    Calls c2;
    // The second record also replaces the first "wave" entry on track 4, so there is a single
    // completion to report, and "second" receives it.
    rig->animation({{.seq = "wave", .track = 4, .onComplete = c2.cb("first")},
                    {.seq = "wave", .track = 4, .onComplete = c2.cb("second")}});
    env.f.advance(600);
    EXPECT_EQ(*c2.log, (std::vector<std::string>{"second:4:dancer"}));
}

TEST(RigtriggerCallbacks, ACallbackMayChainTheNextRequest) {
    RigEnv env;
    auto rig = env.rig();
    Calls calls;
    // The rig holds its callbacks, so a callback that captured the rig by shared_ptr would keep it
    // alive in a cycle. The weak pointer avoids that and is locked for each call.
    std::weak_ptr<book::Rig> w = rig;
    auto done = calls.cb("done");
    rig->animation(AnimationRecord{.seq = "wave", .onComplete = [w, done](const TrackEventInfo& i) {
                                       // This request is made while the completion of "wave" is
                                       // still being delivered, so replacing the callbacks from
                                       // inside a running callback has to work. "jump" starts at
                                       // about 500 ms and ends at about 1000 ms, between the two
                                       // checks below.
                                       if (auto r = w.lock())
                                           r->animation(AnimationRecord{.seq = "jump", .onComplete = done});
                                       (void)i;
                                   }});
    env.f.advance(600);
    EXPECT_EQ(env.seqOn(*rig, 0), "jump");
    env.f.advance(600);
    EXPECT_EQ(calls.count("done:0:dancer"), 1);
}

// ---- Frame clock -------------------------------------------------------------------------

TEST(RigtriggerClock, TimeMultiplierScalesTheFrameClock) {
    struct Case {
        float multiplier;
        double completeAfterMs;  // of "walk" (1.0 s)
    };
    // The multiplier divides the time needed: 1.0 s of "walk" takes 1000 / 2 = 500 ms at 2 and
    // 1000 / 0.5 = 2000 ms at 0.5. The 5000 ms limit leaves room for the slowest case.
    for (const Case c : {Case{1, 1000}, Case{2, 500}, Case{0.5f, 2000}}) {
        SCOPED_TRACE(c.multiplier);
        RigEnv env;
        ObjectRow r = env.row();
        book::partIn<book::RigRowPart>(r).timeMultiplier = c.multiplier;
        auto rig = env.rig(r);
        Calls calls;
        const double t0 = env.f.now();
        rig->animation(AnimationRecord{.seq = "walk", .onComplete = calls.cb("c")});
        ASSERT_TRUE(env.f.advanceUntil([&] { return !calls.log->empty(); }, 5000));
        EXPECT_NEAR(env.f.now() - t0, c.completeAfterMs, 20);
    }
    // time(m) changes it on the fly.
    RigEnv env;
    auto rig = env.rig();
    // Set after the build and before the request; at 4 the sequence is through in 1000 / 4 = 250
    // ms.
    rig->time(4);
    Calls calls;
    const double t0 = env.f.now();
    rig->animation(AnimationRecord{.seq = "walk", .onComplete = calls.cb("c")});
    ASSERT_TRUE(env.f.advanceUntil([&] { return !calls.log->empty(); }, 5000));
    EXPECT_NEAR(env.f.now() - t0, 250, 20);
}

TEST(RigtriggerClock, PausedBookHoldsTheClockAndRemoveStopsTheUpdate) {
    RigEnv env;
    auto rig = env.rig();
    Calls calls;
    rig->animation(AnimationRecord{.seq = "walk", .onComplete = calls.cb("c")});
    env.f.frames(6);
    // Counted while the rig is playing, so the number includes its own listener and must fall by
    // exactly one after remove().
    const size_t listeners = env.f.eng().events.frameListenerCount();
    // remove() stops the clock but does not clear the tracks: "walk" is still on track 0 when the
    // next request starts the clock again. No completion may arrive in the 2000 ms between.
    rig->remove();
    EXPECT_FALSE(rig->animationIsPlaying);
    EXPECT_EQ(rig->removeEL, 0);
    EXPECT_EQ(env.f.eng().events.frameListenerCount(), listeners - 1);
    env.f.advance(2000);
    EXPECT_TRUE(calls.log->empty());
    // A new request resumes it; its first update covers the whole stopped time.
    rig->animation(AnimationRecord{.seq = "wave", .track = 1, .onComplete = calls.cb("c")});
    env.f.frames(1);
    EXPECT_EQ(env.seqOn(*rig, 0), "walk");
    EXPECT_TRUE(env.current(*rig, 0) == nullptr || env.current(*rig, 0)->trackTime() >= 1.0f);

    // isPaused of gal: nothing moves, not even the clock.
    RigEnv p;
    auto r2 = p.rig();
    r2->animation(AnimationRecord{.seq = "idle"});
    p.f.frames(3);
    // lastTime is the rig's record of its last update. It must stay the same through 500 ms of
    // running frames, which shows that a paused book also keeps the rig from taking over the new
    // time.
    const double last = r2->lastTime;
    p.f.gal().isPaused = true;
    p.f.advance(500);
    EXPECT_DOUBLE_EQ(r2->lastTime, last);
    p.f.gal().isPaused = false;
}

// ---- Bones -------------------------------------------------------------------------------

TEST(RigtriggerBones, BoneLinkReturnsTheSameLiveBone) {
    RigEnv env;
    auto rig = env.rig();
    auto b1 = rig->boneLink({.bone = "arm"});
    auto b2 = rig->boneLink({.bone = "arm"});
    ASSERT_TRUE(b1);
    ASSERT_TRUE(b2);
    // The links are compared by the bone they refer to, so two separate requests for "arm" must
    // come out equal.
    EXPECT_TRUE(*b1 == *b2);
    const float x0 = b1->worldX(), y0 = b1->worldY();
    EXPECT_NEAR(x0, 0, 0.01);
    EXPECT_NEAR(y0, -150, 0.01);  // y up in the data, y down in the holder
    rig->animation(AnimationRecord{.seq = "walk"});
    env.f.advance(250);
    // At 0.25 s the body has turned by about 15 of its 30 degrees. The arm sits 100 above it and
    // so moves sideways by about 100 * sin(15) = 26, far more than 1. The absolute value keeps the
    // check independent of the direction.
    EXPECT_GT(std::abs(b1->worldX() - x0), 1);
    const float x1 = b1->worldX();
    env.f.advance(100);
    EXPECT_NE(b1->worldX(), x1);
    // World coordinates of a bone are relative to the holder, and bonePoint() adds the holder's
    // position. The plain sum holds here because this holder is neither scaled nor rotated.
    auto p = rig->bonePoint("arm");
    EXPECT_FLOAT_EQ(p.x, 500 + b1->worldX());
    EXPECT_FLOAT_EQ(p.y, 600 + b1->worldY());
}

TEST(RigtriggerBones, MissingBoneGivesNothingAndTheGuardGivesTheHolderPosition) {
    RigEnv env;
    auto rig = env.rig();
    EXPECT_FALSE(rig->boneLink({.bone = "exhaust"}));
    // A page that places smoke at a bone every frame.
    std::vector<engine::Point> seen;
    std::weak_ptr<book::Rig> w = rig;
    // The listener writes to `seen` by reference, so it has to be removed before that vector goes
    // out of scope. The rig is held weakly, so the listener does not prolong its life.
    auto id = env.f.eng().events.addFrameListener([w, &seen](const engine::FrameEvent&) {
        if (auto r = w.lock()) seen.push_back(r->bonePoint("exhaust"));
    });
    rig->animation(AnimationRecord{.seq = "walk", .loop = true});
    env.f.frames(30);
    env.f.eng().events.removeFrameListener(id);
    ASSERT_EQ(seen.size(), 30u);
    for (auto& p : seen) {
        EXPECT_FLOAT_EQ(p.x, 500);
        EXPECT_FLOAT_EQ(p.y, 600);
    }
    int lines = 0;
    for (auto& l : env.f.eng().diag.history())
        if (l.find("no bone \"exhaust\"") != std::string::npos) ++lines;
    // The missing bone was asked for once by boneLink() and 30 times by the listener, yet it is
    // reported once, so a page that asks on every frame does not flood the diagnostics.
    EXPECT_EQ(lines, 1);

    // An empty skeleton (files missing) too.
    ObjectRow r = env.row("ghost");
    book::partIn<book::RigRowPart>(r).data = "nothere";
    auto ghost = env.rig(r);
    // Even "root" is unknown in an empty skeleton, so the link is absent and bonePoint() falls
    // back to the holder's position.
    EXPECT_FALSE(ghost->boneLink({.bone = "root"}));
    EXPECT_FLOAT_EQ(ghost->bonePoint("root").x, 500);
}

TEST(RigtriggerBones, PosBoneSetRotationAndSetupBones) {
    RigEnv env;
    auto rig = env.rig();
    // Only x is given, so y keeps its setup value of 100. The world position is correct right
    // away, without a frame in between.
    rig->posBone({.name = "arm", .x = 20});
    auto b = rig->boneLink({.bone = "arm"});
    EXPECT_FLOAT_EQ(b->x(), 20);
    EXPECT_FLOAT_EQ(b->y(), 100);
    EXPECT_NEAR(b->worldX(), 20, 0.01);
    rig->setRotation({.name = "body", .rotation = 90});
    EXPECT_FLOAT_EQ(rig->boneLink({.bone = "body"})->rotation(), 90);
    rig->setupBones();
    EXPECT_FLOAT_EQ(b->x(), 0);
    // setupBones() resets the local values; the world position is read only after this update.
    // Reaching 0 also needs the body's 90 degrees undone, as the arm would otherwise lie about 100
    // to the side.
    rig->update();
    EXPECT_NEAR(b->worldX(), 0, 0.01);
    EXPECT_NEAR(*rig->findAniDur("walk"), 1.0, 1e-6);
    EXPECT_FALSE(rig->findAniDur("fly"));
}

// ---- Missing sequences ---------------------------------------------------------------------

TEST(RigtriggerMissing, AMissingSequenceCompletesAtOnceWithADiagnostic) {
    RigEnv env;
    auto rig = env.rig();
    Calls calls;
    rig->animation(
        {{.seq = "walk", .onComplete = calls.cb("walk")}, {.seq = "fly", .track = 1, .onComplete = calls.cb("fly")}});
    EXPECT_TRUE(env.f.diagSeen("has no sequence \"fly\""));
    EXPECT_TRUE(calls.log->empty());  // delivered at the next update, not inside the request
    env.f.frames(1);
    EXPECT_EQ(*calls.log, (std::vector<std::string>{"fly:1:dancer"}));
    EXPECT_EQ(env.seqOn(*rig, 0), "walk");
    // A missing sequence never starts, so it leaves no "anim" line.
    for (auto& a : env.f.trace("anim")) EXPECT_NE(a["seq"], "fly");

    // An empty skeleton: every sequence is missing, every completion comes at once.
    ObjectRow r = env.row("ghost");
    book::partIn<book::RigRowPart>(r).data = "nothere";
    auto ghost = env.rig(r);
    Calls g;
    ghost->animation(AnimationRecord{.seq = "logo", .track = 1, .onComplete = g.cb("c")});
    env.f.frames(1);
    EXPECT_EQ(*g.log, (std::vector<std::string>{"c:1:ghost"}));
}

// ---- Trace and the factory -------------------------------------------------------------------

TEST(RigtriggerTrace, AnimEventForEveryStartOnEveryTrack) {
    RigEnv env;
    auto rig = env.rig(env.row("hero"));
    rig->animation({{.seq = "walk"}, {.seq = "wave", .track = 1, .loop = true}});
    env.f.frames(1);
    auto anims = env.f.trace("anim");
    ASSERT_EQ(anims.size(), 2u);
    EXPECT_EQ(anims[0]["obj"], "hero");
    EXPECT_EQ(anims[0]["track"], 0);
    EXPECT_EQ(anims[0]["seq"], "walk");
    EXPECT_EQ(anims[1]["track"], 1);
    EXPECT_EQ(anims[1]["seq"], "wave");
    // Looping passes are no new starts; a stop's empty sequence is none either.
    env.f.advance(1200);
    rig->animation(AnimationRecord{.track = 1, .stop = true});
    env.f.advance(600);
    EXPECT_EQ(env.f.trace("anim").size(), 2u);
}

TEST(RigtriggerFactory, RemoveAndDisposeStopTheUpdate) {
    RigEnv env;
    ObjectRow a = env.row("a");
    ObjectRow b = env.row("b");
    // These pointers keep both rigs alive, so their state can still be read after the factory has
    // let go of the objects.
    auto ra = env.rig(a);
    auto rb = env.rig(b);
    ra->animation(AnimationRecord{.seq = "idle"});
    rb->animation(AnimationRecord{.seq = "idle"});
    const size_t n = env.f.eng().events.frameListenerCount();
    // The list names the group and row "a" only, so "b" in the same group keeps playing and just
    // one listener disappears.
    env.f.book().plist->remove({.list = {GroupRow{.group = "g"}, a}});
    EXPECT_FALSE(ra->animationIsPlaying);
    EXPECT_TRUE(rb->animationIsPlaying);
    EXPECT_EQ(env.f.eng().events.frameListenerCount(), n - 1);
    // This stops the rigs found in the registry but leaves the objects usable: "b" accepts a new
    // request and plays again. Disposing of the factory afterwards has to stop it a second time.
    env.f.book().rigtrigger->dispose(env.f.book().plist->registry());
    EXPECT_FALSE(rb->animationIsPlaying);
    rb->animation(AnimationRecord{.seq = "wave"});
    EXPECT_TRUE(rb->animationIsPlaying);
    env.f.book().plist->dispose();
    EXPECT_FALSE(rb->animationIsPlaying);
    EXPECT_EQ(rb->removeEL, 0);
}

TEST(RigtriggerFactory, AHolderDroppedWhilePlayingLeavesNoListener) {
    RigEnv env;
    // Taken before the build, so the comparison at the end covers whatever building and playing
    // have added.
    const size_t n0 = env.f.eng().events.frameListenerCount();
    {
        auto holder = env.build(env.row());
        book::rigOf(holder)->animation(AnimationRecord{.seq = "walk", .loop = true});
        EXPECT_EQ(env.f.eng().events.frameListenerCount(), n0 + 1);
        // Three references to the holder are given up in turn: the display tree here, the local
        // pointer at the end of the block, and the registry entry by erase(). No remove() is
        // called on the rig, so its listener has to disappear without one.
        holder->removeSelf();
    }
    env.f.book().plist->registry().erase("dancer");
    env.f.frames(2);
    EXPECT_EQ(env.f.eng().events.frameListenerCount(), n0);
}
