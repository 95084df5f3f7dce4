// Skeleton data, atlas, posing, animation state and drawing, on the fixture skeleton
// (bones root/body/arm, slots body/arm; "walk" 1.0 s with "step" events at 0.25 and
// 0.75 and an attachment switch at 0.5; "wave" 0.5 s with "hello" at 0.1).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/resources.h"
#include "engine/include/engine/skeleton.h"

using namespace engine;

namespace {

const std::string kDir = std::string(ORBELUNE_FIXTURES) + "/skeleton";

// Loads the fixture skeleton anew for each test. The assets keep a pointer to the diagnostics, so
// `diag` has to be declared first: members are built in that order and destroyed in the reverse
// one.
struct Skeletons : ::testing::Test {
    Diagnostics diag;
    Assets assets{kDir, &diag};
    std::shared_ptr<const SkeletonData> data;

    void SetUp() override {
        data = loadSkeletonData(assets, diag, "fixture.json", "fixture.atlas");
        // A failed ASSERT here keeps the test body from running, so the tests can use `data` and
        // count diagnostic lines from an empty history. The conditional avoids calling front() on
        // an empty history.
        ASSERT_FALSE(data->empty()) << (diag.history().empty() ? "" : diag.history().front());
        ASSERT_TRUE(diag.history().empty());
    }
};

// Records every notice as "kind:animation[:event]".
struct Recorder {
    std::vector<std::string> log;
    // The callbacks hold a pointer to this recorder, so it must stay at its address for as long as
    // a state may call them. Copies of the listener all write to the one log.
    AnimationListener listener() {
        AnimationListener l;
        l.onStart = [this](TrackEntry& e) { log.push_back("start:" + e.animationName()); };
        l.onInterrupt = [this](TrackEntry& e) { log.push_back("interrupt:" + e.animationName()); };
        l.onEnd = [this](TrackEntry& e) { log.push_back("end:" + e.animationName()); };
        l.onComplete = [this](TrackEntry& e) { log.push_back("complete:" + e.animationName()); };
        l.onEvent = [this](TrackEntry& e, const SkeletonEvent& ev) {
            log.push_back("event:" + e.animationName() + ":" + ev.name);
        };
        return l;
    }
    int count(const std::string& s) const { return int(std::count(log.begin(), log.end(), s)); }
};

// "walk" on track 0 with its mix into "wave", recorded, and played `before` seconds.
void startWalk(AnimationState& st, Recorder& rec, float mix, bool loop, float before) {
    // The mix comes first because an entry takes its mixDuration from the table at the moment it
    // is requested.
    st.setMix("walk", "wave", mix);
    st.addListener(rec.listener());
    st.setAnimation(0, "walk", loop);
    // Needed even when `before` is 0: this update delivers walk's start. Without it a following
    // setAnimation would drop walk unseen instead of interrupting it.
    st.update(before);
}

constexpr float kFrame = 1.0f / 60.0f;

// Bone 1 is the body. This is its local rotation in degrees, as left by the last apply.
float bodyRotation(const SkeletonInstance& sk) { return sk.bones()[1].rotation; }

}  // namespace

// ---- Loading ----------------------------------------------------------------

TEST_F(Skeletons, LoadsBonesSlotsAnimationsAndEvents) {
    EXPECT_EQ(data->version, "orb-1.0");
    ASSERT_EQ(data->bones.size(), 3u);
    // Parents are indices into the same list: the arm (2) hangs on the body (1).
    EXPECT_EQ(data->bones[2].parent, 1);
    ASSERT_EQ(data->slots.size(), 2u);
    EXPECT_EQ(data->attachments.size(), 3u);
    EXPECT_FLOAT_EQ(*data->animationDuration("walk"), 1.0f);
    EXPECT_FLOAT_EQ(*data->animationDuration("wave"), 0.5f);
    // An unknown name gives an empty optional, not a duration of zero.
    EXPECT_FALSE(data->animationDuration("run"));
    ASSERT_EQ(data->events.size(), 2u);
    const Animation* wave = data->animation("wave");
    ASSERT_TRUE(wave);
    ASSERT_EQ(wave->events.size(), 1u);
    EXPECT_EQ(wave->events[0].intValue, 7);
    EXPECT_FLOAT_EQ(wave->events[0].floatValue, 0.5f);
    EXPECT_EQ(wave->events[0].stringValue, "hi");
    // A key without values takes the event's defaults.
    const Animation* walk = data->animation("walk");
    EXPECT_EQ(walk->events[0].intValue, 0);
    EXPECT_EQ(walk->events[1].intValue, 2);
    EXPECT_EQ(data->atlas->pages.size(), 2u);
    EXPECT_NE(data->atlas->pages[1].file.find("fixture2.png"), std::string::npos);
}

TEST_F(Skeletons, BothCurveFormsReadAsBezier) {
    const Animation* walk = data->animation("walk");
    const Animation* wave = data->animation("wave");
    // The lookup takes two steps: boneIndex[bone][channel] gives a position in the animation's own
    // `bones` list, and the entry there holds the keys. Bone 2 is the arm in both animations.
    const auto& tr = walk->bones[size_t(walk->boneIndex[2][size_t(BoneChannel::Translate)])].keys[0].curve[0];
    const auto& rot = wave->bones[size_t(wave->boneIndex[2][size_t(BoneChannel::Rotate)])].keys[0].curve[0];
    // The two curves must end up with the same control points. Their x values, 0.25 and 0.75, lie
    // symmetrically about the middle, which is why an input of 0.5 has to give 0.5 back.
    for (const Curve* c : {&tr, &rot}) {
        EXPECT_EQ(c->kind, CurveKind::Bezier);
        EXPECT_FLOAT_EQ(c->cx1, 0.25f);
        EXPECT_FLOAT_EQ(c->cx2, 0.75f);
        EXPECT_NEAR(c->apply(0.5f), 0.5f, 1e-4);  // symmetric ease
        EXPECT_LT(c->apply(0.1f), 0.1f);          // eases in
    }
}

// ---- Atlas --------------------------------------------------------------------

TEST(SkeletonAtlas, ReadsBothRegionFormsAndSeveralPages) {
    Diagnostics diag;
    // The first region spells out xy, size, orig and offset on separate lines. The second packs
    // them: bounds 1,2,8,4 is x, y, width, height, and offsets 1,1,10,6 is offset x, offset y,
    // original width, original height. Spaces after colons and commas are optional, and a blank
    // line starts the next page.
    const char* text =
        "a.png\nsize: 100,50\nformat: RGBA8888\nfilter: Nearest,Linear\nrepeat: x\n"
        "r1\n  rotate: false\n  xy: 10, 20\n  size: 30, 10\n  orig: 40, 12\n  offset: 5, 1\n  index: -1\n"
        "\nb.png\nsize:64,64\npma:true\n"
        "r2\nbounds:1,2,8,4\noffsets:1,1,10,6\nrotate:90\n";
    auto atlas = parseAtlas(text, diag, "rigData");
    ASSERT_TRUE(diag.history().empty()) << diag.history().front();
    ASSERT_EQ(atlas->pages.size(), 2u);
    // The third argument of parseAtlas is the folder put in front of the page's file name.
    EXPECT_EQ(atlas->pages[0].path, "rigData/a.png");
    EXPECT_EQ(atlas->pages[0].minFilter, "Nearest");
    EXPECT_EQ(atlas->pages[0].repeat, "x");
    EXPECT_TRUE(atlas->pages[1].premultipliedAlpha);
    const AtlasRegion* r1 = atlas->find("r1");
    ASSERT_TRUE(r1);
    EXPECT_EQ(r1->page, 0);
    EXPECT_EQ(r1->x, 10);
    EXPECT_EQ(r1->originalWidth, 40);
    EXPECT_EQ(r1->offsetX, 5);
    const AtlasRegion* r2 = atlas->find("r2");
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->page, 1);
    // "rotate" takes either true/false or a number of degrees.
    EXPECT_EQ(r2->degrees, 90);
    EXPECT_EQ(r2->width, 8);
    EXPECT_EQ(r2->originalHeight, 6);
    EXPECT_FALSE(atlas->find("r3"));
}

TEST(SkeletonAtlas, UprightCornersMapToTheTurnedFootprint) {
    AtlasPage page;
    // With a page of 100 by 100, a texture coordinate is the pixel position divided by 100.
    page.width = 100, page.height = 100;
    AtlasRegion r;
    // Width and height are those of the upright image. Unturned it covers x 10 to 40 and y 20 to
    // 30 on the page; turned by 90 or 270 degrees the same image covers x 10 to 20 and y 20 to 50.
    r.x = 10, r.y = 20, r.width = 30, r.height = 10;
    // `fu` and `fv` run from 0 to 1 across the upright image, from its left and top edges.
    // `expect` is the matching point on the page.
    struct Case {
        int degrees;
        float fu, fv;
        Point expect;
    };
    // At 180 degrees the image's top-left corner lies at the footprint's bottom-right, pixel (40,
    // 30). At 270 it lies at the top-right of the narrow footprint, pixel (20, 20).
    const Case cases[] = {
        {0, 0, 0, {0.10f, 0.20f}},
        {0, 1, 1, {0.40f, 0.30f}},
        // Stored turned a quarter counter-clockwise: the footprint is 10 wide, 30 tall,
        // the image's top-left corner lies at the footprint's bottom-left.
        {90, 0, 0, {0.10f, 0.50f}},
        {90, 1, 0, {0.10f, 0.20f}},
        {90, 1, 1, {0.20f, 0.20f}},
        {180, 0, 0, {0.40f, 0.30f}},
        {270, 0, 0, {0.20f, 0.20f}},
    };
    for (const auto& c : cases) {
        r.degrees = c.degrees;
        const Point p = r.uv(c.fu, c.fv, page);
        EXPECT_NEAR(p.x, c.expect.x, 1e-5) << c.degrees << " " << c.fu << "," << c.fv;
        EXPECT_NEAR(p.y, c.expect.y, 1e-5) << c.degrees << " " << c.fu << "," << c.fv;
    }
}

TEST(SkeletonAtlas, CorruptTextGivesOneLineAndAnEmptyAtlas) {
    // One fault anywhere rejects the whole atlas, including a page that had read well up to that
    // point. In the fourth text, for example, the page is valid but the region is 11 wide on a
    // page of 10.
    const char* cases[] = {
        "",                                                                 // no page
        "size: 10,10\n",                                                    // a field before any page
        "p.png\nsize: 10\nr\n  xy: 0, 0\n  size: 1, 1\n",                   // bad page size
        "p.png\nsize: 10,10\nr\n  xy: 0, 0\n  size: 11, 1\n",               // outside its page
        "p.png\nsize: 10,10\nr\n  xy: a, 0\n  size: 1, 1\n",                // not a number
        "p.png\nsize: 10,10\nr\n  xy: 0, 0\n  size: 4, 4\n  orig: 2, 2\n",  // larger than orig
        "p.png\nsize: 10,10\nr\n  xy: 0, 0\n  size: 4, 4\n  rotate: 45\n",  // odd rotation
        "p.png\nsize: 10,10\nr\n  xy: 99999999999, 0\n  size: 1, 1\n",      // out of range
        "p.png\nr\n  xy: 0, 0\n  size: 1, 1\n",                             // no size and no image
    };
    for (const char* text : cases) {
        // A new history for each text, so the count of one covers that text alone.
        Diagnostics diag;
        auto atlas = parseAtlas(text, diag);
        EXPECT_TRUE(atlas->empty()) << text;
        EXPECT_EQ(diag.history().size(), 1u) << text;
    }
}

TEST(SkeletonAtlas, MissingFileGivesOneLine) {
    Diagnostics diag;
    Assets assets(kDir, &diag);
    // A failed load gives an empty atlas object, not a null pointer, so callers may use the result
    // without a null check.
    auto atlas = loadAtlas(assets, diag, "nothing.atlas");
    EXPECT_TRUE(atlas->empty());
    EXPECT_EQ(diag.history().size(), 1u);
    // The missing atlas makes the skeleton empty too, yet adds only its own line: the regions that
    // can't be found as a consequence are not reported on top of it.
    auto data = loadSkeletonData(assets, diag, "fixture.json", "nothing.atlas");
    EXPECT_TRUE(data->empty());
    EXPECT_EQ(diag.history().size(), 2u);  // one more line for the second attempt
}

// ---- Bad skeleton data ------------------------------------------------------------

TEST_F(Skeletons, BadDataGivesOneLineAndAnEmptySkeleton) {
    auto text = assets.readText("fixture.json");
    ASSERT_TRUE(text);
    // Makes one faulty variant of the valid fixture by replacing the first match. The check on
    // `at` fails the test if the fixture no longer contains the pattern; otherwise the case would
    // quietly parse valid data. It also keeps replace() from throwing on a position past the end.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = *text;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    struct Case {
        const char* why;
        std::string json;
    };
    // Apart from the broken or foreign documents, each case changes a single place in the fixture,
    // so the one diagnostic line can only come from that change. The draw order case moves a slot
    // by five places although there are only two slots.
    const Case cases[] = {
        {"not JSON", text->substr(0, text->size() / 2)},
        {"not an object", "[1, 2]"},
        {"refused version", with("\"orb-1.0\"", "\"3.8.99\"")},
        {"no version", with("\"version\": \"orb-1.0\",", "")},
        {"unknown parent", with("\"parent\": \"body\"", "\"parent\": \"leg\"")},
        {"slot on unknown bone", with("\"bone\": \"arm\"", "\"bone\": \"leg\"")},
        {"missing region", with("\"arm_up\": {\"width\"", "\"arm_gone\": {\"width\"")},
        {"unknown setup attachment", with("\"attachment\": \"arm\"}", "\"attachment\": \"claw\"}")},
        {"unknown timeline bone", with("\"arm\": {\"translate\"", "\"leg\": {\"translate\"")},
        {"unknown event", with("\"name\": \"hello\"", "\"name\": \"bye\"")},
        {"draw order out of range", with("\"offset\": -1", "\"offset\": -5")},
        {"wrong type", with("\"length\": 100", "\"length\": \"long\"")},
        {"bad colour", with("\"ff000080\"", "\"red\"")},
        {"negative time", with("{\"time\": 0.25, \"name\": \"step\"}", "{\"time\": -1, \"name\": \"step\"}")},
        {"huge number", with("\"length\": 100", "\"length\": 1e300")},
        {"nested too deep", std::string(200, '[') + std::string(200, ']')},
    };
    for (const auto& c : cases) {
        diag.clearHistory();
        // The good atlas from the fixture is reused, which leaves the JSON as the only possible
        // source of a fault.
        auto d = parseSkeletonData(c.json, data->atlas, diag, "bad.json");
        EXPECT_TRUE(d->empty()) << c.why;
        EXPECT_EQ(diag.history().size(), 1u) << c.why;
        // Everything on an empty skeleton does nothing.
        auto view = SkeletonView::create(d);
        // The name is valid in the fixture, but an empty skeleton has no animations, so no entry
        // comes back.
        EXPECT_FALSE(view->state().setAnimation(0, "walk", true));
        EXPECT_FALSE(view->skeleton().boneWorld("root"));
        EXPECT_FALSE(view->skeleton().setAttachment("arm", "arm_up"));
        view->update(1.0f);
        EXPECT_EQ(view->numChildren(), 0u);
        EXPECT_TRUE(view->skeleton().bounds().empty);
    }
}

TEST_F(Skeletons, RefusedVersionNamesBothVersions) {
    auto text = *assets.readText("fixture.json");
    // 7 is the length of "orb-1.0"; the replacement is as long, and only the first occurrence
    // changes.
    text.replace(text.find("orb-1.0"), 7, "orb-2.0");
    diag.clearHistory();
    auto d = parseSkeletonData(text, data->atlas, diag, "fixture.json");
    EXPECT_TRUE(d->empty());
    ASSERT_EQ(diag.history().size(), 1u);
    // The line has to give both the version found and the version that is supported.
    EXPECT_NE(diag.history()[0].find("orb-2.0"), std::string::npos);
    EXPECT_NE(diag.history()[0].find("orb-1.0"), std::string::npos);
}

// ---- Pose ------------------------------------------------------------------------

TEST_F(Skeletons, SetupPoseIsUprightOnAYDownScreen) {
    SkeletonInstance sk(data);
    // No updateWorldTransform is needed first: a new instance can already be asked for its setup
    // pose.
    auto arm = sk.boneWorld("arm");
    ASSERT_TRUE(arm);
    EXPECT_NEAR(arm->x, 0, 1e-4);
    EXPECT_NEAR(arm->y, -150, 1e-4);  // 150 up
    EXPECT_FALSE(sk.boneWorld("leg"));
    // Turning the body 90 degrees counter-clockwise swings the arm to the left.
    sk.bone("body")->rotation = 90;
    sk.updateWorldTransform();
    arm = sk.boneWorld("arm");
    EXPECT_NEAR(arm->x, -100, 1e-3);
    EXPECT_NEAR(arm->y, -50, 1e-3);
    // The flip applies to the next read without another updateWorldTransform: the arm's x goes
    // from -100 to 100.
    sk.flipX = true;
    EXPECT_NEAR(sk.boneWorld("arm")->x, 100, 1e-3);
    // The body's quad: 32 wide, 100 tall, from 50 to 150 up (before the turn).
    sk.setToSetupPose();
    sk.flipX = false;
    sk.updateWorldTransform();
    // The box joins the quads of both slots. As y grows downwards, yMin is the top, set by the
    // arm, and yMax the bottom, set by the body.
    const Bounds b = sk.bounds();
    EXPECT_NEAR(b.xMin, -16, 1e-3);
    EXPECT_NEAR(b.xMax, 16, 1e-3);
    EXPECT_NEAR(b.yMin, -182, 1e-3);  // the arm's top: 150 + 16 + 16
    EXPECT_NEAR(b.yMax, -50, 1e-3);
}

TEST_F(Skeletons, AttachmentsSwitchBySlotAndByTimeline) {
    SkeletonInstance sk(data);
    // A slot stores an index into the skeleton's attachments, with -1 for none, so the name has to
    // be looked up through the data.
    EXPECT_EQ(data->attachments[size_t(sk.slots()[1].attachment)].name, "arm");
    EXPECT_TRUE(sk.setAttachment("arm", "arm_up"));
    EXPECT_EQ(data->attachments[size_t(sk.slots()[1].attachment)].name, "arm_up");
    // An empty name is a valid request that clears the slot, whereas an unknown slot or a foreign
    // attachment is refused.
    EXPECT_TRUE(sk.setAttachment("arm", ""));
    EXPECT_EQ(sk.slots()[1].attachment, -1);
    EXPECT_FALSE(sk.setAttachment("arm", "body"));  // another slot's attachment
    EXPECT_FALSE(sk.setAttachment("tail", "arm"));

    AnimationState st(data);
    st.setAnimation(0, "walk", false);
    // update() only moves the clock and raises notices; the instance changes in apply(). At 0.4 s
    // the apply puts "arm" back into the slot that was emptied above.
    st.update(0.4f);
    st.apply(sk);
    EXPECT_EQ(data->attachments[size_t(sk.slots()[1].attachment)].name, "arm");
    // This brings the time to 0.5 s, exactly on the key: a key counts as reached at its own time.
    st.update(0.1f);
    st.apply(sk);
    EXPECT_EQ(data->attachments[size_t(sk.slots()[1].attachment)].name, "arm_up");
}

TEST_F(Skeletons, ColourAndDrawOrderTimelines) {
    SkeletonInstance sk(data);
    AnimationState st(data);
    st.setAnimation(0, "wave", false);
    // 0.2 s is two fifths of the way through "wave". Green falls evenly from 1 to 0 over its 0.5
    // s, so 1 - 0.4 leaves 0.6.
    st.update(0.2f);
    st.apply(sk);
    EXPECT_EQ(sk.drawOrder(), (std::vector<int>{0, 1}));
    EXPECT_NEAR(sk.slots()[1].color.g, 0.6f, 1e-4);
    // Reaches the last key at 0.5 s, whose alpha byte is 0x80: 128 of 255.
    st.update(0.3f);
    st.apply(sk);
    EXPECT_EQ(sk.drawOrder(), (std::vector<int>{1, 0}));  // the arm moved below the body
    EXPECT_NEAR(sk.slots()[1].color.g, 0.0f, 1e-4);
    EXPECT_NEAR(sk.slots()[1].color.a, 128 / 255.0f, 1e-4);
}

// ---- Animation state: notices and timing ------------------------------------------

TEST_F(Skeletons, StartIsDeliveredOnTheNextUpdate) {
    AnimationState st(data);
    Recorder rec;
    auto e = st.setAnimation(0, "walk", true);
    ASSERT_TRUE(e);
    st.addListener(rec.listener());  // installed after the request, as the driver does
    int entryStarts = 0;
    // A callback on the entry itself is called as well as the listeners on the state, once each.
    e->onStart = [&](TrackEntry&) { ++entryStarts; };
    EXPECT_TRUE(rec.log.empty());
    // A step of zero moves no time but still delivers waiting notices.
    st.update(0);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"start:walk"}));
    EXPECT_EQ(entryStarts, 1);
}

TEST_F(Skeletons, EventsFireOnTheirFrames) {
    AnimationState st(data);
    Recorder rec;
    st.addListener(rec.listener());
    st.setAnimation(0, "walk", true);
    std::vector<int> stepFrames, completeFrames;
    // Frames count from 1, so an event at 0.25 s belongs to frame 0.25 * 60 = 15 and the next pass
    // repeats it at 75. Summing float steps may miss 0.25 by a rounding error, but the event may
    // not slip to the next frame.
    for (int f = 1; f <= 120; ++f) {
        rec.log.clear();
        st.update(kFrame);
        if (rec.count("event:walk:step")) stepFrames.push_back(f);
        if (rec.count("complete:walk")) completeFrames.push_back(f);
    }
    EXPECT_EQ(stepFrames, (std::vector<int>{15, 45, 75, 105}));
    EXPECT_EQ(completeFrames, (std::vector<int>{60, 120}));
}

TEST_F(Skeletons, ALargeStepFiresEveryCrossingOnceInOrder) {
    AnimationState st(data);
    Recorder rec;
    st.addListener(rec.listener());
    st.setAnimation(0, "walk", true);
    st.update(0.1f);
    // Drops the start notice, so that the comparison below covers only the large step.
    rec.log.clear();
    st.update(2.5f);  // 0.1 -> 2.6: steps at 0.25 0.75 1.25 1.75 2.25, ends at 1 and 2
    EXPECT_EQ(rec.log,
              (std::vector<std::string>{"event:walk:step", "event:walk:step", "complete:walk", "event:walk:step",
                                        "event:walk:step", "complete:walk", "event:walk:step"}));
    // The event keyed at 0 of the next pass is no event here; a single pass fires once.
    AnimationState once(data);
    Recorder r2;
    once.addListener(r2.listener());
    once.setAnimation(0, "walk", false);
    // One step far past the end still raises both events and one completion. The next step finds
    // the pass already completed and raises nothing more.
    once.update(100.0f);
    EXPECT_EQ(r2.count("event:walk:step"), 2);
    EXPECT_EQ(r2.count("complete:walk"), 1);
    once.update(100.0f);
    EXPECT_EQ(r2.count("complete:walk"), 1);
}

TEST_F(Skeletons, AHugeStepNeverHangs) {
    AnimationState st(data);
    Recorder rec;
    st.addListener(rec.listener());
    st.setAnimation(0, "wave", true);
    // At 0.5 s a pass this would be two billion completions. The state caps the passes it reports
    // for one step, and the test allows one more than that cap.
    st.update(1e9f);
    EXPECT_LE(rec.count("complete:wave"), AnimationState::kMaxPassesPerStep + 1);
    EXPECT_GE(rec.count("complete:wave"), 1);
    // Not a number, negative and infinite steps only have to return; nothing is asserted about the
    // pose or the notices after them.
    st.update(std::nanf(""));
    st.update(-5);
    st.update(INFINITY);
    SUCCEED();
}

TEST_F(Skeletons, NonLoopingEntryHoldsItsLastFrame) {
    SkeletonInstance sk(data);
    AnimationState st(data);
    st.setAnimation(0, "walk", false);
    st.update(0.5f);
    st.apply(sk);
    EXPECT_NEAR(bodyRotation(sk), 30, 1e-3);
    // The clock stands at 3.5 s, but the pose is that of walk's end at 1.0 s: the body is back at
    // 0 and the attachment switched at 0.5 s stays.
    st.update(3.0f);
    st.apply(sk);
    EXPECT_NEAR(bodyRotation(sk), 0, 1e-3);
    EXPECT_EQ(data->attachments[size_t(sk.slots()[1].attachment)].name, "arm_up");
    // A finished entry stays current until something replaces or clears it.
    EXPECT_TRUE(st.current(0));
}

TEST_F(Skeletons, AddStartsAtTheEndOfThePassMinusTheMix) {
    struct Case {
        const char* why;
        bool loop;
        float before;  // seconds played before the add
        float mix;
        float delay;
        float startsAt;  // seconds after walk started
    };
    // With a delay of zero or less, the new entry starts at the end of the pass now playing, less
    // the mix. A loop at 1.3 s is in its second pass, so it starts at 2.0; a loop at 0.1 s with a
    // mix of 0.25 gives 1.0 - 0.25 = 0.75. A positive delay is counted from walk's own start
    // instead.
    const Case cases[] = {
        {"single pass, no mix", false, 0.0f, 0, 0, 1.0f},
        {"single pass, mix 0.2", false, 0.0f, 0.2f, 0, 0.8f},
        {"looping, second pass", true, 1.3f, 0, 0, 2.0f},
        {"looping, mix 0.25", true, 0.1f, 0.25f, 0, 0.75f},
        {"positive delay after its start", false, 0.0f, 0, 0.3f, 0.3f},
        {"negative delay: as zero", false, 0.0f, 0, -0.5f, 1.0f},
    };
    for (const auto& c : cases) {
        AnimationState st(data);
        Recorder rec;
        startWalk(st, rec, c.mix, c.loop, c.before);
        auto queued = st.addAnimation(0, "wave", false, c.delay);
        ASSERT_TRUE(queued) << c.why;
        EXPECT_NEAR(queued->mixDuration, c.mix, 1e-6) << c.why;
        float t = c.before;
        float startedAt = -1;
        // Quarter frames narrow down the moment of the start. The limit of 400 steps, about 1.67
        // s, covers the longest wait of 1.0 s and ends the loop if wave never starts; startedAt
        // then stays -1 and fails the check.
        for (int f = 0; f < 400 && startedAt < 0; ++f) {
            st.update(kFrame / 4);
            t += kFrame / 4;
            if (rec.count("start:wave")) startedAt = t;
        }
        // The start is only seen after the update that contains it, so it may be read up to one
        // step late.
        EXPECT_NEAR(startedAt, c.startsAt, kFrame / 4 + 1e-4) << c.why;
        ASSERT_TRUE(st.current(0)) << c.why;
        EXPECT_EQ(st.current(0)->animationName(), "wave") << c.why;
        // The replaced entry hands over with an interrupt, and ends once the fade is done.
        EXPECT_EQ(rec.count("interrupt:walk"), 1) << c.why;
    }
}

TEST_F(Skeletons, AddOnAnEmptyTrackStartsAtOnce) {
    AnimationState st(data);
    Recorder rec;
    st.addListener(rec.listener());
    // The delay of 5 s is ignored because there is no entry to wait for. Track 2 may be used while
    // the tracks below it are empty.
    auto e = st.addAnimation(2, "wave", false, 5.0f);
    ASSERT_TRUE(e);
    EXPECT_EQ(st.current(2), e);
    st.update(0);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"start:wave"}));
}

TEST_F(Skeletons, SetReplacesAtOnceAndClearsTheQueue) {
    AnimationState st(data);
    Recorder rec;
    st.addListener(rec.listener());
    st.setAnimation(0, "walk", true);
    st.update(0.1f);
    st.addAnimation(0, "wave", false, 0);
    st.addAnimation(0, "walk", false, 0);
    // Replaces the playing walk and discards both queued entries, so the new entry has no
    // follower.
    auto e = st.setAnimation(0, "wave", true);
    EXPECT_EQ(st.current(0), e);
    EXPECT_FALSE(e->queuedNext());
    rec.log.clear();
    // Long enough for the queued entries to have come up, had they survived.
    st.update(3.0f);
    EXPECT_EQ(rec.count("start:wave"), 1);
    EXPECT_EQ(rec.count("start:walk"), 0);  // the queued ones never start
    EXPECT_EQ(rec.count("interrupt:walk"), 1);
    EXPECT_EQ(rec.count("end:walk"), 1);
    EXPECT_EQ(st.current(0)->animationName(), "wave");
}

TEST_F(Skeletons, ASetBeforeAnyUpdateDropsTheUnshownEntry) {
    AnimationState st(data);
    Recorder rec;
    st.addListener(rec.listener());
    st.setAnimation(0, "walk", true);
    // Walk has not been through an update, so it goes without a trace: no start, no interrupt and
    // no end. Nobody has to undo a start they never heard of.
    st.setAnimation(0, "wave", true);
    st.update(0);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"start:wave"}));
    EXPECT_EQ(rec.count("end:walk"), 0);
    EXPECT_EQ(rec.count("start:wave"), 1);
}

TEST_F(Skeletons, MixingCrossFadesOverTheMixDuration) {
    SkeletonInstance sk(data);
    AnimationState st(data);
    Recorder rec;
    st.addListener(rec.listener());
    st.setAnimation(0, "walk", true);
    st.update(0.5f);  // body at 30
    rec.log.clear();
    auto e = st.setAnimation(0, "wave", true);
    // The mix may still be changed on the returned entry, as long as this happens before the
    // update that begins the fade.
    e->mixDuration = 0.5f;
    // Halfway through the fade both poses weigh 0.5: 0.5 * 15 + 0.5 * -20 = -2.5.
    st.update(0.25f);  // walk at 0.75: 15; wave: -20; half way
    st.apply(sk);
    EXPECT_NEAR(bodyRotation(sk), -2.5f, 1e-3);
    EXPECT_EQ(rec.count("end:walk"), 0);
    // The fade reaches its 0.5 s here: walk raises its end in this update, and the pose is wave's
    // alone.
    st.update(0.25f);
    st.apply(sk);
    EXPECT_NEAR(bodyRotation(sk), -20, 1e-3);
    EXPECT_EQ(rec.count("end:walk"), 1);
    st.update(0);  // the ended entry has been applied at its end, and leaves
    EXPECT_FALSE(st.current(0)->mixingFrom());
    // Walk passed 0.75 and its pass end while fading out: both are raised, once.
    EXPECT_EQ(rec.count("event:walk:step"), 1);
    EXPECT_EQ(rec.count("complete:walk"), 1);
    EXPECT_EQ(rec.count("event:wave:hello"), 1);
}

TEST_F(Skeletons, AnEntryFadingOutRaisesItsNoticesUntilItsFadeEnds) {
    enum class How { Set, Queue, SetEmpty, QueueEmpty };
    // One request to replace walk, the updates that follow it, and the complete log expected from
    // walk's start onwards.
    struct Case {
        const char* why;
        bool loop;     // walk's loop flag
        float before;  // walk's seconds before the request
        How how;       // what replaces walk (wave is not looping)
        float mix;
        std::vector<float> steps;  // updates after the request
        std::vector<std::string> log;
    };
    const std::vector<float> frames(90, kFrame);  // 1.5 s on the frame clock
    // In the first case walk's pass ends at 1.0, so with a mix of 0.4 the empty entry takes over
    // at 0.6; the step at 0.75 and the completion at 1.0 still belong to the fade. In the third
    // the fade runs from 0.5 to 1.9, which lets the steps at 0.75, 1.25 and 1.75 through but not
    // the one at 2.25. In the fourth a single update goes from 0.5 to 1.2: there the old entry's
    // notices all come before the start of the new one, instead of interleaving by time.
    const Case cases[] = {
        {"queued empty with a mix: fades from 0.6 to 1.0",
         false,
         0,
         How::QueueEmpty,
         0.4f,
         frames,
         {"start:walk", "event:walk:step", "interrupt:walk", "start:<empty>", "event:walk:step", "complete:walk",
          "end:walk", "end:<empty>"}},
        {"set with a mix from 0.3 to 1.1: the two entries' notices interleave",
         true,
         0.3f,
         How::Set,
         0.8f,
         frames,
         {"start:walk", "event:walk:step", "interrupt:walk", "start:wave", "event:wave:hello", "event:walk:step",
          "complete:wave", "complete:walk", "end:walk"}},
        {"set empty, one large step past the fade's end at 1.9",
         true,
         0.5f,
         How::SetEmpty,
         1.4f,
         {3.0f, 1.0f},
         {"start:walk", "event:walk:step", "interrupt:walk", "start:<empty>", "event:walk:step", "complete:walk",
          "event:walk:step", "event:walk:step", "end:walk", "end:<empty>"}},
        {"queued with a mix, handed over at 0.6 inside a step",
         false,
         0.5f,
         How::Queue,
         0.4f,
         {0.7f, 0.5f},
         {"start:walk", "event:walk:step", "interrupt:walk", "event:walk:step", "complete:walk", "start:wave",
          "event:wave:hello", "complete:wave", "end:walk"}},
        {"queued empty without a mix: nothing after the hand-over",
         false,
         0.5f,
         How::QueueEmpty,
         0,
         {0.7f},
         {"start:walk", "event:walk:step", "event:walk:step", "complete:walk", "interrupt:walk", "start:<empty>",
          "end:walk", "end:<empty>"}},
    };
    for (const auto& c : cases) {
        AnimationState st(data);
        Recorder rec;
        startWalk(st, rec, c.mix, c.loop, c.before);
        // The two empty forms are given the mix directly; the two forms with wave take it from the
        // table filled by startWalk.
        switch (c.how) {
            case How::Set: ASSERT_TRUE(st.setAnimation(0, "wave", false)) << c.why; break;
            case How::Queue: ASSERT_TRUE(st.addAnimation(0, "wave", false)) << c.why; break;
            case How::SetEmpty: ASSERT_TRUE(st.setEmptyAnimation(0, c.mix)) << c.why; break;
            case How::QueueEmpty: ASSERT_TRUE(st.addEmptyAnimation(0, c.mix)) << c.why; break;
        }
        for (float dt : c.steps) st.update(dt);
        EXPECT_EQ(rec.log, c.log) << c.why;
    }
}

TEST_F(Skeletons, MixTableAndDefaultMix) {
    AnimationState st(data);
    st.defaultMix = 0.1f;
    st.setMix("walk", "wave", 0.3f);
    EXPECT_FLOAT_EQ(st.mix("walk", "wave"), 0.3f);
    // The table is directional: setting walk to wave says nothing about wave to walk, which falls
    // back to the default.
    EXPECT_FLOAT_EQ(st.mix("wave", "walk"), 0.1f);
    st.setAnimation(0, "walk", true);
    st.update(0.1f);
    // The value from the table, not the default, is copied into the new entry.
    EXPECT_FLOAT_EQ(st.setAnimation(0, "wave", true)->mixDuration, 0.3f);
}

TEST_F(Skeletons, EmptyAnimationFadesTheTrackToNothing) {
    SkeletonInstance sk(data);
    AnimationState st(data);
    Recorder rec;
    st.addListener(rec.listener());
    // The refusal leaves no entry behind, so the walk set next starts on a track that is still
    // empty.
    EXPECT_FALSE(st.setEmptyAnimation(0, 0.5f));  // nothing to fade on an empty track
    st.setAnimation(0, "walk", true);
    st.update(0.5f);  // body at 30
    ASSERT_TRUE(st.setEmptyAnimation(0, 0.5f));
    st.update(0.25f);  // walk at 0.75 gives 15, half faded towards the setup 0
    st.apply(sk);
    EXPECT_NEAR(bodyRotation(sk), 7.5f, 1e-3);
    // Completes the 0.5 s fade. Unlike a finished animation, a finished empty entry does not stay:
    // both entries raise their end and the track has no current entry.
    st.update(0.25f);
    st.apply(sk);
    EXPECT_NEAR(bodyRotation(sk), 0, 1e-3);
    EXPECT_FALSE(st.current(0));
    EXPECT_EQ(rec.count("end:walk"), 1);
    EXPECT_EQ(rec.count("end:<empty>"), 1);
}

TEST_F(Skeletons, QueuedEmptyWithoutMixEmptiesAtTheEndOfThePass) {
    AnimationState st(data);
    Recorder rec;
    st.addListener(rec.listener());
    st.setAnimation(0, "walk", true);
    st.update(1.2f);
    // The arguments after the track are the mix and then the delay. With both at zero, the track
    // empties when the running pass ends, here the second one at 2.0 s.
    ASSERT_TRUE(st.addEmptyAnimation(0, 0, 0));
    st.update(0.7f);  // 1.9
    EXPECT_TRUE(st.current(0));
    EXPECT_EQ(st.current(0)->animationName(), "walk");
    st.update(0.2f);  // 2.1: past the end of the second pass
    EXPECT_FALSE(st.current(0));
    // Completions at 1.0 and 2.0: the pass in which the hand-over happens still counts.
    EXPECT_EQ(rec.count("complete:walk"), 2);
    EXPECT_EQ(rec.count("end:walk"), 1);
}

TEST_F(Skeletons, HigherTracksOverrideLowerOnes) {
    SkeletonInstance sk(data);
    AnimationState st(data);
    st.setAnimation(0, "walk", true);
    st.setAnimation(1, "wave", true);
    // Both tracks key the body, and the higher one replaces the 30 degrees walk would give. The
    // override goes channel by channel: wave turns the arm but does not move it, so walk's
    // translation of 10 remains.
    st.update(0.5f);
    st.apply(sk);
    EXPECT_NEAR(bodyRotation(sk), -20, 1e-3);  // wave wins on the body
    EXPECT_NEAR(sk.bones()[2].x, 10, 1e-3);    // walk still moves the arm
    // With the upper track gone, the next apply shows walk's body rotation again, without walk
    // having been restarted.
    st.clearTrack(1);
    st.update(0);
    st.apply(sk);
    EXPECT_NEAR(bodyRotation(sk), 30, 1e-3);
}

TEST_F(Skeletons, ClearTrackEndsItsEntries) {
    AnimationState st(data);
    Recorder rec;
    st.addListener(rec.listener());
    st.setAnimation(0, "walk", true);
    st.addAnimation(0, "wave", false);
    st.update(0.1f);
    // The queue goes along with the playing entry: walk raises its end, and wave is dropped
    // without ever having started.
    st.clearTrack(0);
    st.update(0);
    EXPECT_FALSE(st.current(0));
    EXPECT_EQ(rec.count("end:walk"), 1);
    EXPECT_EQ(rec.count("start:wave"), 0);
}

TEST_F(Skeletons, MisuseIsReportedAndIgnored) {
    AnimationState st(data);
    std::vector<std::string> lines;
    // Misuse is reported through this callback and answered with no entry; nothing is thrown.
    st.diagnostic = [&](const std::string& m) { lines.push_back(m); };
    EXPECT_FALSE(st.setAnimation(0, "run", true));
    EXPECT_FALSE(st.addAnimation(-1, "walk", true));
    // Track numbers count from 0, so kMaxTracks itself is already out of range.
    EXPECT_FALSE(st.setAnimation(AnimationState::kMaxTracks, "walk", true));
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("run"), std::string::npos);
}

TEST_F(Skeletons, CallbacksMayChainRequestsAndRemoveListeners) {
    AnimationState st(data);
    std::vector<std::string> log;
    // Captured by reference, because the real id is only known once the listener has been added. A
    // copy taken earlier would hold 0.
    int id = 0;
    AnimationListener l;
    l.onComplete = [&](TrackEntry& e) {
        log.push_back("complete:" + e.animationName());
        // A request made inside a notice takes effect on the state at once, but its start waits
        // for the next update, so it is missing from the first comparison.
        if (e.animationName() == "wave") st.setAnimation(0, "walk", false);
    };
    l.onStart = [&](TrackEntry& e) {
        log.push_back("start:" + e.animationName());
        // The listener removes itself while it is being called. Its current call finishes, and
        // later notices no longer reach it.
        if (e.animationName() == "walk") st.removeListener(id);
    };
    id = st.addListener(l);
    st.setAnimation(0, "wave", false);
    st.update(0.6f);
    EXPECT_EQ(log, (std::vector<std::string>{"start:wave", "complete:wave"}));
    st.update(0.1f);  // the chained start arrives, and its listener goes
    // Walk completes within these 2 s, but with the listener gone the log stays as it was.
    st.update(2.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"start:wave", "complete:wave", "start:walk"}));
}

TEST_F(Skeletons, AStateMayBeDestroyedByItsOwnCallback) {
    auto holder = std::make_unique<AnimationState>(data);
    AnimationListener l;
    // Destroys the state, and with it the stored copy of this callback, while update() is still on
    // the stack. After each notice update() must therefore find out whether the state still exists
    // before it touches any member.
    l.onEvent = [&](TrackEntry&, const SkeletonEvent&) { holder.reset(); };
    holder->addListener(l);
    holder->setAnimation(0, "walk", true);
    holder->update(5.0f);  // many events: the first destroys the state
    EXPECT_FALSE(holder);
}

// ---- Drawing ---------------------------------------------------------------------------

TEST_F(Skeletons, ViewDrawsOneMeshPerRunOfPageAndBlend) {
    auto view = SkeletonView::create(data);
    EXPECT_EQ(view->numChildren(), 0u);  // nothing until the first redraw
    view->redraw();
    ASSERT_EQ(view->numChildren(), 1u);  // body and arm share the first page
    auto mesh = std::dynamic_pointer_cast<Mesh>(view->child(0));
    ASSERT_TRUE(mesh);
    // Two quads share the mesh, each with 4 vertices and 2 triangles, which makes 8 vertices and
    // 12 indices.
    EXPECT_EQ(mesh->vertices.size(), 8u);
    EXPECT_EQ(mesh->indices.size(), 12u);
    EXPECT_NE(mesh->texture.find("fixture.png"), std::string::npos);
    // The body's top-left corner: 16 left, 150 up; its texture corner (0, 0).
    EXPECT_NEAR(mesh->vertices[0].x, -16, 1e-3);
    EXPECT_NEAR(mesh->vertices[0].y, -150, 1e-3);
    EXPECT_NEAR(mesh->vertices[0].u, 0, 1e-6);
    // Vertex 2 is the corner opposite vertex 0. The body's region takes the left half of the page
    // at full height, so that corner samples (0.5, 1).
    EXPECT_NEAR(mesh->vertices[2].u, 0.5f, 1e-6);
    EXPECT_NEAR(mesh->vertices[2].v, 1.0f, 1e-6);

    // A change of texture page ends a run, so the arm can no longer share the body's mesh.
    view->skeleton().setAttachment("arm", "arm_up");
    // The tint reaches the vertex colours at the next redraw. Green comes out as 0.5, not 0.25, so
    // alpha is not multiplied into the colour here.
    view->skeleton().tint = {1, 0.5f, 1, 0.5f};
    view->redraw();
    ASSERT_EQ(view->numChildren(), 2u);  // the arm's region lies on the second page
    auto second = std::dynamic_pointer_cast<Mesh>(view->child(1));
    EXPECT_NE(second->texture.find("fixture2.png"), std::string::npos);
    EXPECT_FLOAT_EQ(second->vertices[0].color.g, 0.5f);
    EXPECT_FLOAT_EQ(second->vertices[0].color.a, 0.5f);
    // Turned region: the image's top-left corner samples the footprint's bottom-left.
    EXPECT_NEAR(second->vertices[0].u, 0, 1e-6);
    EXPECT_NEAR(second->vertices[0].v, 1, 1e-6);

    // Back on the first page the two slots form one run again, and redraw has to take away the
    // mesh it no longer needs.
    view->skeleton().setAttachment("arm", "arm");
    view->redraw();
    EXPECT_EQ(view->numChildren(), 1u);
}

TEST_F(Skeletons, ViewPlacesBonesInItsParentAndFollowsTheAnimation) {
    auto view = SkeletonView::create(data);
    view->x = 100;
    view->y = 200;
    // The scale applies before the position: the arm's 150 up becomes 300, and 200 - 300 puts it
    // at -100 in the parent.
    view->xScale = view->yScale = 2;
    auto p = view->boneInParent("arm");
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 100, 1e-3);
    EXPECT_NEAR(p->y, 200 - 300, 1e-3);
    view->state().setAnimation(0, "walk", true);
    // Advances the animation and poses the skeleton as well, so bone positions are current without
    // a redraw.
    view->update(0.25f);
    auto q = view->boneInParent("arm");
    EXPECT_LT(q->x, 100 - 1);  // the body leans left as it turns counter-clockwise
    EXPECT_FALSE(view->boneInParent("tail"));
}

TEST_F(Skeletons, AViewRemovedByItsCallbackIsSafe) {
    auto parent = std::make_shared<Group>();
    auto view = SkeletonView::create(data);
    parent->insert(view);
    // The callback is stored in the view's own state. A shared pointer captured there would make
    // the view own itself, and it would never be freed.
    std::weak_ptr<SkeletonView> weak = view;
    AnimationListener l;
    l.onEvent = [&](TrackEntry&, const SkeletonEvent&) {
        if (auto v = weak.lock()) v->removeSelf();
    };
    view->state().addListener(l);
    view->state().setAnimation(0, "walk", true);
    view.reset();  // only the parent owns it now
    // The temporary shared pointer lives until the end of this statement. It keeps the view alive
    // through update() even after the callback has removed it from its parent, and releases the
    // last hold on it afterwards.
    weak.lock()->update(1.0f);
    EXPECT_TRUE(weak.expired());
}
