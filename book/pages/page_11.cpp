/*
 * Lays out two scenes as row lists and plays the page as a chain of parts that hand over through
 * `partPlay`, from timers, from the end of a rig animation or after a tap. `create` fills both
 * lists but builds only the first; part 4 builds the second at group alpha 0, and part 5 removes
 * the first and raises those alphas. The methods find pictures, rigs and groups again by the names
 * given in the rows, so a renamed row must be renamed in its lookups too. Callbacks that use the
 * page are wrapped in `guard`, while those that only chain a rig animation hold a weak pointer to
 * the rig.
 */
#include "book/pages/page_11.h"

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/gal.h"
#include "book/framework/rigtrigger.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kSky{0.55f, 0.66f, 0.74f, 1};

}  // namespace

// The rows after a group row belong to that group, and later rows lie in front of earlier ones, so
// the order here is the depth of the scene. Positions are centres: those meant for the right side
// count back from W and those for the floor from H, so they follow the screen size.
SceneList Page11::part1List() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const float s = float(scale);
    const std::string f = folder;
    const std::string smoke = "pg17/";

    SceneList l;
    l.push_back(GroupRow{.group = "sky"});
    l.push_back(ObjectRow{.gen = "rect", .name = "sky", .x = CX, .y = CY, .w = W, .h = H, .fill = kSky});

    l.push_back(GroupRow{.group = "ground2", .scale = 1.2f * s, .accel = 1, .limit = kLimit});
    // The extra 200 of width is split by the centring: 100 hang over each side edge, before the
    // group's own scale.
    l.push_back(imgAt("ground", CX, H - 240, W + 200, 520, f + "ground2"));
    ObjectRow shadow = imgAt("shadow", CX + 300, H - 150, 700, 200, f + "shad");
    shadow.alpha = 0.4f;
    l.push_back(shadow);

    l.push_back(GroupRow{.group = "forest", .accel = 1});
    // The pairs mirror each other and reach past the screen edge: 460 in from the edge with a half
    // width of 512 leaves 52 outside, and the "mid" pair leaves 50 (410 - 360).
    l.push_back(imgAt("bg1_r", W - 460, CY - 60, 1024, 1536));
    l.push_back(imgAt("bg1_l", 460, CY - 60, 1024, 1536));
    l.push_back(imgAt("mid_r", W - 360, CY + 80, 820, 1300));
    l.push_back(imgAt("mid_l", 360, CY + 80, 820, 1300));

    l.push_back(GroupRow{.group = "fore", .accel = 2});
    l.push_back(imgAt("fg_r", W - 220, CY, 640, 1536));

    l.push_back(GroupRow{.group = "machine", .accel = 3});
    // `engage`, and later part 4, look this rig up by the name "machine".
    l.push_back(
        ObjectRow{.gen = "rig", .name = "machine", .x = 640, .y = H - 330, .kind = RigRowPart{.data = "11_machine"}});

    // The smoke of page 17, every cloud visible until part 2 clears it.
    l.push_back(GroupRow{.group = "smoke", .accel = 3});
    l.push_back(imgAt("bottom1", CX, H - 200, W + 200, 520, smoke + "bottom1"));
    l.push_back(imgAt("bottom2", CX - 200, H - 420, W, 520, smoke + "bottom2"));
    l.push_back(imgAt("mid4", 560, 880, 1200, 860, smoke + "mid4"));
    l.push_back(imgAt("mid2", W - 760, 840, 1200, 860, smoke + "mid2"));
    l.push_back(imgAt("top1", CX - 300, 460, 1400, 1000, smoke + "top1"));

    // rudo: the body by the tree; the head on its own pivot at its bottom centre, so
    // that it turns where it sits on the body; the bag in front.
    const float rudoX = W - 640, rudoY = 1154;
    l.push_back(GroupRow{.group = "bod", .accel = 4});
    l.push_back(imgAt("main_tree", W - 420, CY - 180, 1400, 1000));
    l.push_back(imgAt("bod", rudoX, rudoY, 520, 720, f + "rudo"));

    // The pivot height 1514 is the lower edge of the face pictures: rudoY 1154 plus half of their
    // height 720. If rudoY or that height changes, this number must change with it.
    l.push_back(GroupRow{.group = "head", .anchor = AnchorPoint{0.5f, 1}, .y = 1514, .accel = 4});
    // The second face has the place and size of the first and starts invisible, so part 2 can
    // change the face by swapping two alphas.
    ObjectRow face2 = imgAt("face2", rudoX, rudoY, 520, 720);
    face2.alpha = 0;
    l.push_back(face2);
    l.push_back(imgAt("face1", rudoX, rudoY, 520, 720));
    l.push_back(imgAt("hat", rudoX, rudoY - 330, 300, 300));

    l.push_back(GroupRow{.group = "bag", .accel = 4});
    l.push_back(imgAt("bag", rudoX + 300, 1300, 280, 280));
    return l;
}

// Part 5 shows these groups by name. A group added here must be added to its list there, or it
// stays at the alpha 0 it was built with.
SceneList Page11::part2List() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);

    SceneList l;
    // The limit comes after the tilt started: it changes nothing.
    l.push_back(GroupRow{.group = "bg2", .accel = 1, .limit = 0.4f});
    // A width of 1024 centred 512 from the edge ends exactly on it, while the nearer pairs
    // overhang: "bg3" by 30, "bg4" by 80 and "fg" by 60.
    l.push_back(img("bg2_r", W - 512, CY, 1024, 1536));
    l.push_back(img("bg2_l", 512, CY, 1024, 1536));

    l.push_back(GroupRow{.group = "bg3", .accel = 2});
    l.push_back(img("bg3_l", 420, CY + 80, 900, 1400));
    l.push_back(img("bg3_r", W - 420, CY + 80, 900, 1400));

    l.push_back(GroupRow{.group = "bg4", .accel = 3});
    l.push_back(img("bg4_l", 300, CY + 180, 760, 1300));
    l.push_back(img("bg4_r", W - 300, CY + 180, 760, 1300));

    l.push_back(GroupRow{.group = "fg", .accel = 4});
    l.push_back(img("fg1_l", 220, CY, 560, 1536));
    l.push_back(img("fg1_r", W - 220, CY, 560, 1536));

    l.push_back(GroupRow{.group = "shrubs", .accel = 5});
    l.push_back(img("treeshrubs", CX, H - 260, W, 620));

    l.push_back(GroupRow{.group = "claw", .accel = 6});
    l.push_back(ObjectRow{.gen = "rig",
                          .name = "claw",
                          .x = CX + 160,
                          .y = CY + 120,
                          .kind = RigRowPart{.data = "12_machine"}});
    return l;
}

void Page11::create(const PageParams& params) {
    PageTemplate::create(params);
    lists["part1"] = part1List();
    lists["part2"] = part2List();
    createList("part1");

    // The position in this list is the part number. Part 3 has an empty body but must stay in the
    // list, or the later parts would move up by one.
    bindParts<Page11>({&Page11::part1, &Page11::part2, &Page11::part3, &Page11::part4, &Page11::part5});
}

void Page11::part1() {
    auto smoke = groups.get("smoke");
    if (!smoke) return;
    for (const auto& cloud : smoke->children())
        if (cloud) book.animpresets->create({.obj = cloud, .preset = "jiggle", .time = kTremble, .amp = kTrembleAmp});
}

// Everything here runs by time: the clouds fade for 2000 ms, the head turns halfway through, and
// part 3 starts as the fade ends. Changing `kClear` alone would pull the fade and the next part
// apart.
void Page11::part2() {
    // 1. The smoke stops trembling and clears.
    if (auto smoke = groups.get("smoke")) {
        const auto clouds = smoke->children();
        for (const auto& cloud : clouds) {
            if (!cloud) continue;
            // The trembling has to be cancelled before the fade starts, or it would go on beside
            // it. The clouds end at alpha 0 but stay in the scene until part 5 removes the list.
            book.animpresets->cancel({.obj = cloud});
            book.animpresets->create({.obj = cloud, .time = kClear, .alpha = 0, .scale = 2, .ease = "outQuad"});
        }
    }
    // 2. rudo turns his head.
    book.gal->timer("rudo", kHeadTurn, std::function<void()>(guard([this] {
                        if (auto* objs = objects()) {
                            if (auto o = objs->get("face1")) o->alpha = 0;
                            if (auto o = objs->get("face2")) o->alpha = 1;
                        }
                        // The turn is added to the present angle and applies to the whole group,
                        // so the hat moves with the face.
                        if (auto head = groups.get("head")) head->rotation += 2;
                    })));
    // 3. Part 3, and the machine starts up.
    book.gal->timer("next", kNext, std::function<void()>(guard([this] {
                        book.gal->partPlay();
                        engage();
                    })));
}

// "engage" plays once on track 0, and its completion starts the endless "bounce" on track 1.
// Without the rig the method does nothing, and the page still goes on because part 3 waits for a
// tap.
void Page11::engage() {
    auto* objs = objects();
    auto rig = objs ? rigOf(objs->get("machine")) : nullptr;
    if (!rig) return;
    // The callback is handed to the rig itself; a shared pointer captured in it could keep the rig
    // alive through its own callback.
    std::weak_ptr<Rig> wr = rig;
    rig->animation(AnimationRecord{.seq = "engage", .track = 0, .onComplete = [wr](const TrackEventInfo&) {
                                       if (auto r = wr.lock())
                                           r->animation(AnimationRecord{.seq = "bounce", .track = 1, .loop = true});
                                   }});
}

// The second scene is built while the first still shows, so part 5 has only alphas to raise. The
// part has no tap: it ends when "advance" completes.
void Page11::part4() {
    // 1. The second scene, present and invisible.
    book.plist->createObj({.list = lists["part2"], .group = &groups, .pageGroup = pageGroup, .gpAlpha = 0.f});

    // 2. The machine advances over its bounce; its end plays part 5.
    auto* objs = objects();
    auto rig = objs ? rigOf(objs->get("machine")) : nullptr;
    if (!rig) {
        // Without the machine nothing else would end the part.
        book.eng.diag.line("page_11: no machine to advance: part 5 at once");
        book.gal->partPlay();
        return;
    }
    // Track 2 leaves the bounce on track 1 running. "advance" does not loop, so its completion can
    // end the part.
    rig->animation(
        AnimationRecord{.seq = "advance",
                        .track = 2,
                        .onComplete = guard([this](const TrackEventInfo&) { book.gal->partPlay(); }),
                        .onEvent = guard([this](const TrackEventInfo&) { book.gal->audio().play({.name = "claw"}); })});
}

// The events are told apart by their order alone, not by name: n counts from 1, so the second
// event of "in" stops "machine" and plays "skid". An event added to the sequence shifts the sounds
// after it.
void Page11::clawEvent(int n) {
    AudioPlayer& audio = book.gal->audio();
    switch (n) {
        case 1: audio.play({.name = "cOpen"}); break;
        case 2:
            audio.stop({.name = "machine"});
            audio.play({.name = "skid"});
            break;
        case 3:
            audio.play({.name = "claw"});
            audio.play({.name = "tree", .loop = true});
            break;
        default: break;  // the claw has nothing to say to a fourth event
    }
}

// The removal goes by the rows of `lists["part1"]`, so that list must still describe what `create`
// built. The sky is spared because the tap that turns the page is armed on it.
void Page11::part5() {
    // 1. The first scene goes, but for the sky; its groups stay, empty.
    book.plist->remove({.list = lists["part1"], .exclude = {"sky"}});
    // 2. The second scene shows.
    for (const char* g : {"bg2", "bg3", "bg4", "fg", "shrubs", "claw"})
        if (auto grp = groups.get(g)) grp->alpha = 1;
    // 3. The claw comes in, and then loops.
    clawEvents = 0;
    auto* objs = objects();
    auto rig = objs ? rigOf(objs->get("claw")) : nullptr;
    if (!rig) return;
    std::weak_ptr<Rig> wr = rig;
    // The count was set to 0 above and is raised before the call, so the first event arrives as 1.
    // Only this record carries the event callback; events of "loop" are not counted.
    rig->animation(AnimationRecord{.seq = "in",
                                   .track = 0,
                                   .onComplete =
                                       [wr](const TrackEventInfo&) {
        // "loop" takes over the same track 0 once "in" has completed.
        if (auto r = wr.lock()) r->animation(AnimationRecord{.seq = "loop", .track = 0, .loop = true});
                                   },
                                   .onEvent = guard([this](const TrackEventInfo&) { clawEvent(++clawEvents); })});
}

}  // namespace book
