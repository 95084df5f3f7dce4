/*
 * Plays a page of five parts in which a black curtain hides the change from the first scene to the
 * second. part3 starts a chain that runs through crossFaded, cameraGone and curtainClosed, where a
 * link is set off by the end of an animation, or by a timer or direct call when the object that
 * should carry it is missing. The flags in steps let a link run once even if it is reported twice.
 * The chain ends in partPlay, which brings on part4; the end of its clip calls partPlay again for
 * part5, where the eyelids open.
 */
#include "book/pages/page_15.h"

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/gal.h"
#include "book/framework/rigtrigger.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kSky{0.70f, 0.80f, 0.90f, 1};
// Used for the curtain and for both lid bands, so the bands match the curtain while it fades away
// over them.
constexpr engine::Color kBlack{0, 0, 0, 1};
// The .f makes these floating point divisions; between plain integers 213 / 255 would be 0.
constexpr engine::Color kSky2{213 / 255.f, 239 / 255.f, 245 / 255.f, 1};

float restY(const engine::ObjectPtr& o) {
    // Callers read this before they overwrite y, because without a recorded yOrig the answer is
    // simply the current y.
    const PageObject* po = pageObject(o);
    return po && po->yOrig ? *po->yOrig : o->y;
}

}  // namespace

SceneList Page15::part1List() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const float s = float(scale);
    const std::string f = folder;

    SceneList l;
    // Five layers under the limit 0.2: 0.08 against the tilt, still, 0.16, 0.2, still.
    l.push_back(GroupRow{.group = "bg", .accel = 1, .direction = -1, .limit = 0.2f});
    l.push_back(ObjectRow{.gen = "rect", .name = "sky", .x = CX, .y = CY, .w = W, .h = H, .fill = kSky});
    // Both sky pictures are 1024 wide and centred 512 from their own screen edge. They meet
    // exactly when W is 2048 and overlap on a narrower screen.
    l.push_back(imgAt("sky_r", W - 512, 420, 1024, 840));
    l.push_back(imgAt("sky_l", 512, 420, 1024, 840));
    // The picture comes from pg14 and not from this page's folder, so both pages depend on it.
    l.push_back(imgAt("mountain", CX, H - 560, W + 200, 520, "pg14/mountain"));

    l.push_back(GroupRow{.group = "vorla", .accel = 2, .factor = 0.f});
    l.push_back(
        ObjectRow{.gen = "rig", .name = "vorla", .x = 800 * s, .y = CY, .kind = RigRowPart{.data = "15_vorla"}});

    l.push_back(GroupRow{.group = "bg_trees", .accel = 3});
    l.push_back(imgAt("bg_trees_l", 420, CY + 160, 840, 1200));
    l.push_back(imgAt("bg_trees_r", W - 420, CY + 160, 840, 1200));

    // rudo's back poses keep content coordinates (no anchoring), so that they drop
    // below the screen by their own y.
    l.push_back(GroupRow{.group = "rudoBack", .anchor = std::string("none"), .accel = 4});
    // The camera and the third pose are built invisible; part3 fades them in while the second pose
    // fades out.
    ObjectRow cam = imgAt("cam", W - 520, H - 360, 72, 58);
    cam.alpha = 0;
    l.push_back(cam);
    ObjectRow rudo3 = imgAt("rudo3", W - 560, H - 420, 400, 560);
    rudo3.alpha = 0;
    // With this anchor x is the right edge of the picture, so it spans W - 960 to W - 560.
    rudo3.anchor = AnchorPoint{1, 0.5f};
    l.push_back(rudo3);

    l.push_back(GroupRow{.group = "trees", .xScale = s, .accel = 4});
    l.push_back(imgAt("fg_tree", W - 360, CY - 80, 900, 1400));
    l.push_back(imgAt("branch", W - 700, 360, 900, 420));

    l.push_back(GroupRow{.group = "rudoFore", .anchor = AnchorPoint{1, 0.5f}, .accel = 4});
    // Has the same place and size as rudo1 and starts at alpha 0, which lets part2 change the pose
    // by fading alone.
    ObjectRow rudo2 = imgAt("rudo2", W - 760, H - 420, 400, 560);
    rudo2.alpha = 0;
    l.push_back(rudo2);
    l.push_back(imgAt("rudo1", W - 760, H - 420, 400, 560));

    l.push_back(GroupRow{.group = "blackCurtain", .accel = 5, .factor = 0.f});
    // Built with the first scene but kept when that scene is removed, so the same object closes in
    // cameraGone and lifts in part5. It has to start at alpha 0, or it would cover the page from
    // the beginning.
    l.push_back(
        ObjectRow{.gen = "rect", .name = "curtain", .x = CX, .y = CY, .w = W, .h = H, .fill = kBlack, .alpha = 0});
    return l;
}

SceneList Page15::part2List() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const float s = float(scale);
    const std::string f = folder;
    // Takes the row by value and returns it, so the flag can be set inside a push_back call.
    auto blinking = [](ObjectRow r) {
        r.blink = true;
        return r;
    };

    SceneList l;
    // No tilt layer: behind every layer, and so behind the sky that "part1" keeps.
    l.push_back(GroupRow{.group = "sky"});
    l.push_back(ObjectRow{.gen = "rect", .name = "sky2", .x = CX, .y = CY, .w = W, .h = H, .fill = kSky2});

    // Into the layers that run; the limit has no effect any more.
    l.push_back(GroupRow{.group = "bg2", .accel = 1, .limit = 0.3f});
    l.push_back(img("bg2_r", W - 512, CY, 1024, H));
    l.push_back(img("bg2_l", 512, CY, 1024, H));
    l.push_back(GroupRow{.group = "bg1", .accel = 2});
    l.push_back(img("bg1_l", 400, CY + 200, 800, 1100));
    l.push_back(img("bg1_r", W - 400, CY + 200, 800, 1100));

    l.push_back(GroupRow{.group = "mirel", .accel = 3});
    // The _blink picture that follows has the same place and size; move the two together, or the
    // figure will jump when it blinks.
    l.push_back(blinking(img("mirel", CX + 260, CY + 200, 440, 610)));
    l.push_back(img("mirel_blink", CX + 260, CY + 200, 440, 610));
    l.push_back(GroupRow{.group = "tesk", .x = 480 * s, .accel = 3});
    l.push_back(blinking(img("tesk", 480, CY + 220, 440, 610)));
    l.push_back(img("tesk_blink", 480, CY + 220, 440, 610));

    // The eyelids: each a black band off the screen and the lid picture over its half.
    l.push_back(GroupRow{.group = "lidTop", .accel = 5, .factor = 0.f});
    // The anchor makes y the bottom edge, so the band runs from -H to 10 and at rest shows a strip
    // of 10. The group and the rect share the name lidTop; part5 moves the group, which takes the
    // lid picture along.
    ObjectRow top{.gen = "rect", .name = "lidTop", .x = CX, .y = 10, .w = W, .h = H + 10, .fill = kBlack};
    top.anchor = AnchorPoint{0.5f, 1};
    l.push_back(top);
    l.push_back(img("lid1", CX, H / 4, W, H / 2));
    l.push_back(GroupRow{.group = "lidLow", .accel = 5, .factor = 0.f});
    // Mirrors the upper band: here y is the top edge, so it runs from H - 10 down to 2H.
    ObjectRow low{.gen = "rect", .name = "lidLow", .x = CX, .y = H - 10, .w = W, .h = H + 10, .fill = kBlack};
    low.anchor = AnchorPoint{0.5f, 0};
    l.push_back(low);
    l.push_back(img("lid2", CX, H * 3 / 4, W, H / 2));
    return l;
}

void Page15::create(const PageParams& params) {
    PageTemplate::create(params);
    // Flags left over from an earlier visit would stop the chain of part3 at its first link. part3
    // clears them again for the same reason.
    steps = {};
    lists["part1"] = part1List();
    lists["part2"] = part2List();
    createList("part1");

    bindParts<Page15>({&Page15::part1, &Page15::part2, &Page15::part3, &Page15::part4, &Page15::part5});
}

void Page15::part1() {
    auto vorla = objects() ? objects()->get("vorla") : nullptr;
    if (!vorla) return;
    if (auto rig = rigOf(vorla))
        rig->animation(
            AnimationRecord{.seq = "loop", .track = 0, .loop = true, .onEvent = guard([this](const TrackEventInfo&) {
                                                                         // Drawn anew at every track event, so one wing sound
                                                                         // can differ from the one before.
                                                                         const int n = book.eng.random.range(3, 4);
                                                                         book.gal->audio().play(
                                                                             {.name = "wings" + std::to_string(n)});
                                                                     })});
    const float y = restY(vorla);
    // Moved up before the animation is created, so that it starts from there. The outBack easing
    // carries vorla a little past the rest position before it settles.
    vorla->y = y - kDropIn;
    book.animpresets->create({.obj = vorla, .time = kSwoop, .y = y, .alpha = 1, .ease = "outBack"});
}

void Page15::part2() {
    auto* objs = objects();
    if (!objs) return;
    if (auto o = objs->get("rudo1")) book.animpresets->create({.obj = o, .time = kFade, .alpha = 0});
    if (auto o = objs->get("rudo2")) book.animpresets->create({.obj = o, .time = kFade, .alpha = 1});
}

void Page15::part3() {
    steps = {};
    auto* objs = objects();

    // 1. The cross-fade 2 to 3; the drops follow when every fade of it has reported
    // its end (a shared count, so that the two fades that end together start one drop).
    auto pending = std::make_shared<int>(0);
    auto faded = guard([this] { crossFaded(); });
    // The count lives on the heap because the fades end after part3 has returned, and both copies
    // of this callback must lower the same number. With two poses it goes from 2 to 1, which
    // returns, then to 0, which goes on.
    auto fadeDone = [faded, pending](const engine::ObjectPtr&) {
        if (--*pending > 0) return;
        faded();
    };
    if (objs) {
        auto rudo2 = objs->get("rudo2"), rudo3 = objs->get("rudo3"), cam = objs->get("cam");
        *pending = (rudo2 ? 1 : 0) + (rudo3 ? 1 : 0);
        // The count is already complete before the first fade is created, so no early end can
        // mistake itself for the last one.
        if (rudo2) book.animpresets->create({.obj = rudo2, .time = kFade, .alpha = 0, .onComplete = fadeDone});
        if (rudo3) book.animpresets->create({.obj = rudo3, .time = kFade, .alpha = 1, .onComplete = fadeDone});
        // The camera's fade is left out of the count, so the drops do not wait for it.
        if (cam) book.animpresets->create({.obj = cam, .time = kFade, .alpha = 1});
    }
    // With no pose there is no fade to report an end, and the story would stop here without this
    // direct call.
    if (*pending == 0) {
        book.eng.diag.line("page_15: no poses to cross-fade");
        crossFaded();
    }

    // vorla turns its head while it is still there.
    book.gal->timer("head2", kHead2, std::function<void()>(guard([this] {
                        auto* o = objects();
                        if (auto rig = o ? rigOf(o->get("vorla")) : nullptr)
                            rig->animation(AnimationRecord{.seq = "head2", .track = 1});
                    })));
}

void Page15::crossFaded() {
    if (steps.crossFaded) return;
    steps.crossFaded = true;
    auto* objs = objects();
    const float below = float(screenHeight) + 200;
    // 2. rudo drops out of the picture and goes; the camera follows 250 ms later.
    if (auto rudo3 = objs ? objs->get("rudo3") : nullptr)
        book.animpresets->create(
            {.obj = rudo3, .time = kDrop, .y = below, .ease = "inExpo", .onComplete = [](const engine::ObjectPtr& o) {
                 if (o) o->removeSelf();
             }});
    auto cam = objs ? objs->get("cam") : nullptr;
    if (cam) {
        // The camera's arrival, not that of rudo3, carries the chain on, because it ends last: 250
        // + 500 = 750 ms against 500.
        book.animpresets->create({.obj = cam,
                                  .time = kDrop,
                                  .delay = kCamDelay,
                                  .y = below,
                                  .ease = "inExpo",
                                  .onComplete = guard([this](const engine::ObjectPtr&) { cameraGone(); })});
    } else {
        // Stands in for the missing camera with the same 750 ms, so the curtain closes at its
        // usual time.
        book.gal->timer("cam", kDrop + kCamDelay, std::function<void()>(guard([this] { cameraGone(); })));
    }
}

void Page15::cameraGone() {
    if (steps.cameraGone) return;
    steps.cameraGone = true;
    // 3. rudo is gone for good; the curtain closes.
    if (auto* objs = objects()) {
        // The drop normally removed the picture 250 ms earlier; this also covers one that has not
        // finished. The erase then takes the name out of the object list, so later lookups find
        // nothing.
        if (auto rudo3 = objs->get("rudo3")) rudo3->removeSelf();
        objs->erase("rudo3");
    }
    auto curtain = objects() ? objects()->get("curtain") : nullptr;
    // Without a curtain the change of scene happens in full view, but the story still goes on.
    if (!curtain) {
        curtainClosed();
        return;
    }
    book.animpresets->create(
        {.obj = curtain, .time = kFade, .alpha = 1, .onComplete = guard([this](const engine::ObjectPtr&) {
                                                        curtainClosed();
                                                    })});
}

void Page15::curtainClosed() {
    if (steps.curtainClosed) return;
    steps.curtainClosed = true;
    // 4. Behind the curtain: the first scene goes but for the curtain and the sky (vorla's
    // driver stops with it), the second is built, and part 4 plays.
    book.plist->remove({.list = lists["part1"], .exclude = {"curtain", "sky"}});
    book.plist->createObj({.list = lists["part2"], .group = &groups, .pageGroup = pageGroup});
    // Comes last because the later parts need the second scene in place: part5 looks up its two
    // lid groups.
    book.gal->partPlay();
}

void Page15::part4() {
    auto next = guard([this] { book.gal->partPlay(); });
    if (!book.gal->audio().exist("rudo2")) {
        // The black screen waits for this clip alone: without it, go on.
        book.eng.diag.line("page_15: no clip rudo2: part 5 at once");
        next();
        return;
    }
    // This rudo2 is the name of a clip, not the picture of that name in the first scene.
    book.gal->audio().play({.name = "rudo2", .onComplete = next});
}

void Page15::part5() {
    const float H = float(screenHeight);
    // 1, 2. The lids meet, so that the eye is shut, and open again to where they were built.
    const std::pair<const char*, float> lids[] = {{"lidTop", kShut}, {"lidLow", H - kShut}};
    for (const auto& [name, shut] : lids) {
        auto g = groups.get(name);
        if (!g) continue;
        // Must be read before the next line, since restY can fall back on the current y and would
        // then return the shut position as the target.
        const float built = restY(g);
        // Set in one step and not animated: the curtain is still opaque at this moment, so the
        // jump from open to shut is not seen.
        g->y = shut;
        book.animpresets->create({.obj = g, .time = kOpen, .y = built, .ease = "outBack"});
    }
    // The curtain is gone after 500 ms while the lids take 3000, so most of the opening is seen
    // without it.
    if (auto curtain = objects() ? objects()->get("curtain") : nullptr; curtain)
        book.animpresets->create({.obj = curtain, .time = kFade, .alpha = 0});
}

}  // namespace book
