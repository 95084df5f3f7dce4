/*
 * Stacks two scenes on one page and leads the reader from the first to the second, then to an
 * album card. Work passes from step to step through completion callbacks: part2 waits for the big
 * weta's sequence, cameraMove launches a set of tweens, the last of them calls afterMoves, and
 * that shows the idle pose and frees the first scene. From then on a critter tap runs rudoPose,
 * showPose and poseEnded, and poseEnded may play the next part. part2 has to note the resting
 * positions before cameraMove displaces the objects, because the tweens use them as goals. Where
 * an object or group needed for a step is not found, the chain mostly goes on without it, so that
 * the page can still reach its end.
 */
#include "book/pages/page_1.h"

#include <array>

#include "book/book.h"
#include "book/framework/anchorgroups.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/gal.h"
#include "book/framework/rigtrigger.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

// Each word completes the names "rudo_head_" and "rudo_arms_" in scene two, and the critters' tags
// use the same words. A new pose therefore needs a head row and an arms row, and a "flash_" row if
// a flash should go with it.
constexpr std::array<const char*, 4> kPoses{"idle", "left", "right", "up"};
// These are object names in scene two, and cameraMove also builds sequence names from them, such
// as "cycle_worm". Page1::isCritter lists the same three names by hand, so the two have to change
// together.
constexpr std::array<const char*, 3> kCritters{"worm", "weta_small", "slug"};

}  // namespace

// Gives null while the page has no object registry, so callers test the result before they use it.
engine::ObjectPtr Page1::obj(const std::string& name) const {
    ObjectRegistry* objs = objects();
    return objs ? objs->get(name) : nullptr;
}

void Page1::play(const std::string& clip) { book.gal->audio().play({.name = clip}); }

// ---------------------------------------------------------------------------
// Scene lists

void Page1::buildLists() {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY), s = float(scale);
    const std::string pg = folder;  // "pg1/"
    // One handler serves the three critter rows. It tells them apart by the touched object's tag
    // and name, so a critter's row needs a tag that is one of the pose words.
    DispatchFn pose = guard([this](const TouchRecord& t) { rudoPose(t); });
    auto image = [](std::string name, float x, float y, float w, float h, std::string file) {
        return ObjectRow{.gen = "imageRect",
                         .name = std::move(name),
                         .x = x,
                         .y = y,
                         .w = w,
                         .h = h,
                         .imgFile = std::move(file)};
    };
    // Takes the row by value, so the alpha is set on a copy that is then returned.
    auto faded = [](ObjectRow r, float a) {
        r.alpha = a;
        return r;
    };

    // Scene one
    SceneList& p1 = lists["part1"];
    // A group and an object may share a name, as "rudo" and "tether" do here: groups.get finds the
    // group and obj finds the object. The "tether" rectangle is never seen; its x is merely a
    // number that a tween swings and the sky's filter reads.
    p1 = {
        GroupRow{.group = "sky1"},
        image("sky", CX, CY, W + 200 * s, H + 200 * s, pg + "sky"),
        GroupRow{.group = "ground1", .accel = 1, .limit = 0.4f},
        ObjectRow{.gen = "imageRect",
                  .name = "ground",
                  .x = CX,
                  .y = H - 380,
                  .w = W + 200,
                  .h = 1000,
                  .imgFile = pg + "mid",
                  .suffix = ""},
        GroupRow{.group = "rudo", .accel = 2},
        image("rudo", CX - 520, H - 430, 520, 720, pg + "rudo"),
        ObjectRow{.gen = "rect", .name = "rudoJig", .x = CX - 200, .y = H - 400, .w = 400, .h = 600, .alpha = 0},
        GroupRow{.group = "weta_gp", .accel = 3},
        ObjectRow{.gen = "rig",
                  .name = "weta",
                  .x = CX + 330,
                  .y = H - 330,
                  .scale = 1.1f,
                  .kind = RigRowPart{.data = "weta"}},
        GroupRow{.group = "fore1", .accel = 4},
        image("fg", CX + 350, H - 150, 1400, 1000, pg + "fg"),
        GroupRow{.group = "tether"},
        ObjectRow{.gen = "rect", .name = "tether", .x = 0, .y = 0, .w = 1, .h = 1, .alpha = 0},
    };

    // Scene two: every group starts invisible
    const float headY = H - 820, bodyY = H - 520;
    SceneList& p2 = lists["part2"];
    // The "right" head and arms start at alpha 1 and the other poses at 0, so the child fades in
    // facing right. That matches "flash_right", which afterMoves fires before it switches to the
    // idle pose.
    p2 = {
        GroupRow{.group = "sky2", .alpha = 0},
        image("sky2", CX, CY, W + 200 * s, H + 200 * s, pg + "sky2"),
        GroupRow{.group = "ground2", .alpha = 0, .accel = 5, .factor = 0.1f, .direction = -1},
        ObjectRow{.gen = "imageRect",
                  .name = "ground2",
                  .x = CX,
                  .y = H - 260,
                  .w = W + 200,
                  .h = 520,
                  .imgFile = pg + "ground2",
                  .suffix = ""},
        image("bg_r", W * 0.75f, CY - 200, W / 2 + 100, H - 400, pg + "bg_r"),
        image("bg_l", W * 0.25f, CY - 200, W / 2 + 100, H - 400, pg + "bg_l"),
        image("mid2_r", W - 300, CY, 700, 1050, pg + "mid2_r"),
        image("mid2_l", 300, CY, 700, 1050, pg + "mid2_l"),
        GroupRow{.group = "mid", .alpha = 0, .accel = 6, .factor = 0.3f},
        image("mid_l", 260, CY, 620, H, pg + "mid_l"),
        image("mid_r", W - 260, CY, 620, H, pg + "mid_r"),
        ObjectRow{.gen = "rig",
                  .name = "worm",
                  .x = 420,
                  .y = 700,
                  .rotate = -90,
                  .tag = "up",
                  .dispatch = pose,
                  .prompt = "camera",
                  .kind = RigRowPart{.data = "worm"}},
        GroupRow{.group = "rudo2",
                 .alpha = 0,
                 .anchor = AnchorPoint{0.5f, 1},
                 .x = CX,
                 .y = H - 30,
                 .accel = 7,
                 .factor = 0.2f},
        ObjectRow{.gen = "rect", .name = "rudoBoundary", .x = CX, .y = H - 530, .w = 1200, .h = 1000, .alpha = 0},
        image("rudo_legs", CX, H - 260, 360, 500, pg + "rudo_legs"),
        image("rudo_body", CX, bodyY, 420, 580, pg + "rudo_body"),
        ObjectRow{.gen = "imageRect",
                  .name = "rudo_head_idle",
                  .x = CX,
                  .y = headY,
                  .w = 420,
                  .h = 580,
                  .imgFile = pg + "rudo_head1",
                  .alpha = 0,
                  .blink = true},
        faded(image("rudo_head_idle_blink", CX, headY, 420, 580, pg + "rudo_blink"), 0),
        faded(image("rudo_arms_idle", CX, bodyY, 520, 720, pg + "rudo_arms1"), 0),
        faded(image("rudo_head_left", CX, headY, 420, 580, pg + "rudo_head2"), 0),
        faded(image("rudo_arms_left", CX, bodyY, 520, 720, pg + "rudo_arms2"), 0),
        faded(image("rudo_head_right", CX, headY, 420, 580, pg + "rudo_head3"), 1),
        faded(image("rudo_arms_right", CX, bodyY, 520, 720, pg + "rudo_arms3"), 1),
        faded(image("rudo_head_up", CX, headY, 420, 580, pg + "rudo_head4"), 0),
        faded(image("rudo_arms_up", CX, bodyY, 520, 720, pg + "rudo_arms4"), 0),
        faded(image("flash_right", CX + 380, H - 760, 149, 149, pg + "flash"), 0),
        faded(image("flash_left", CX - 380, H - 760, 149, 149, pg + "flash"), 0),
        faded(image("flash_up", CX, H - 1000, 149, 149, pg + "flash"), 0),
        GroupRow{.group = "critters", .alpha = 0, .accel = 8, .factor = 0.4f},
        ObjectRow{.gen = "rig",
                  .name = "weta_small",
                  .x = W - 520,
                  .y = H - 250,
                  .tag = "right",
                  .dispatch = pose,
                  .prompt = "camera",
                  .kind = RigRowPart{.data = "weta_small"}},
        ObjectRow{.gen = "rig",
                  .name = "slug",
                  .x = 560,
                  .y = H - 170,
                  .tag = "left",
                  .dispatch = pose,
                  .prompt = "camera",
                  .kind = RigRowPart{.data = "slug"}},
        GroupRow{.group = "fore2", .alpha = 0, .accel = 9, .factor = 0.5f},
        image("fg_l", 200, H - 300, 600, 900, pg + "fg_l"),
        image("fg_r", W - 200, H - 300, 600, 900, pg + "fg_r"),
        GroupRow{.group = "mesh", .alpha = 0, .accel = 10, .factor = 0},
        ObjectRow{.gen = "rect", .name = "whiteBack", .x = CX, .y = CY, .w = W, .h = H, .fill = white},
        image("mesh", CX, CY, W, H, "gui/filter"),
        image("dots", CX, CY, W, H, "gui/dots"),
    };

    // The weta's album card: the art of story page 2, which shows the card in the same place.
    const std::string card = "pg2/";
    SceneList& p3 = lists["part3"];
    // This only describes the card; part4 creates the list. Its "weta" picture has the same name
    // as scene one's rig, whose list afterMoves removes.
    p3 = {
        GroupRow{.group = "snap_weta", .alpha = 0, .accel = 10},
        image("frame", CX, CY, 1300, 1000, card + "frame"),
        image("snap_bg", CX, CY - 40, 1200, 800, card + "snap_bg"),
        image("slug_snap", CX - 330, CY + 170, 260, 360, card + "slug"),
        image("rudo_snap", CX - 80, CY + 60, 300, 420, card + "rudo_snap"),
        image("floor", CX, CY + 300, 1200, 200, card + "floor"),
        image("spikey", CX + 380, CY + 120, 240, 330, card + "spikey"),
        image("weta", CX + 150, CY + 60, 360, 500, card + "weta"),
        ObjectRow{.gen = "imageRect",
                  .name = "bar_weta",
                  .x = CX - 500,
                  .y = CY - 440,
                  .w = 560,
                  .h = 70,
                  .imgFile = card + "bar_weta",
                  .anchor = AnchorPoint{0, 0.5f}},
        ObjectRow{.gen = "imageRect",
                  .name = "icon_weta",
                  .x = CX - 560,
                  .y = CY - 440,
                  .w = 90,
                  .h = 120,
                  .imgFile = card + "icon_weta",
                  .suffix = ""},
        image("icons_r", CX + 520, CY - 440, 120, 120, card + "icons_r"),
        ObjectRow{.gen = "textImg", .name = "weta_r", .x = CX + 250, .y = CY - 440, .suffix = ""},
        ObjectRow{.gen = "textImg", .name = "weta_l", .x = CX - 250, .y = CY + 440, .suffix = ""},
    };
}

// ---------------------------------------------------------------------------
// new

void Page1::create(const PageParams& params) {
    PageTemplate::create(params);  // the set-up every page shares
    part.clear();
    swirlListener_ = 0;
    cameraMoved_ = false;
    touched_.clear();
    // The flag belongs to this visit: one left set by an earlier visit (the reader
    // left during part 2 or 3) would let the first critter tap skip the narration.
    book.gal->rudo = false;
    book.gal->done = false;
    book.gal->ready = false;

    // 1. Both scenes
    buildLists();
    // Both scenes are built at the start, because the camera move animates objects of the two at
    // the same time. Scene two stays unseen until then through the zero alpha of its groups.
    createList("part1");
    createList("part2");

    // 2. The whole scene at ten times its size
    if (pageGroup) pageGroup->xScale = pageGroup->yScale = 10;

    // 3. The swirl's oscillator: -0.05 to 0.05 and back, 4000 ms each way
    if (auto tether = obj("tether")) {
        tether->x = -0.05f;
        book.animpresets->create(
            {.obj = tether, .time = 4000, .x = 0.05f, .ease = "inOutQuad", .loop = true, .reflect = true});
    }

    // 4. The sky swirls with it
    if (auto sky = obj("sky")) {
        // The filter's intensity follows the tether's x on every frame, so the swirl turns one
        // way, passes through zero and turns the other way.
        sky->filter.kind = engine::FilterKind::Swirl;
        // Weak pointers keep the listener from holding the sky or the tether alive. Once either is
        // gone, the lock fails and the frame is skipped.
        std::weak_ptr<engine::DisplayObject> wsky = sky, wtether = obj("tether");
        swirlListener_ = book.eng.events.addFrameListener(
            [wsky, wtether](const engine::FrameEvent&) {
            auto sk = wsky.lock();
            auto t = wtether.lock();
            if (sk && t) sk->filter.intensity = t->x;
            },
            visitScope);
    }

    // The place in this list decides which part a method belongs to, so the null entry has to stay
    // for part4 to remain fourth.
    bindParts<Page1>({
        &Page1::part1,
        &Page1::part2,
        nullptr,  // text 3 and its narration only
        &Page1::part4,
    });
}

void Page1::dispose() { swirlListener_ = 0; }  // the listener goes with the visit

// ---------------------------------------------------------------------------
// Part 1: scene one

void Page1::part1() {
    // 1. The scene zooms in about the top-left corner of the screen.
    if (pageGroup) book.animpresets->create({.obj = pageGroup, .time = 500, .scale = 1, .ease = "outExpo"});

    // 2. The weta claws at every event of its loop.
    if (auto rig = rigOf(obj("weta")))
        rig->animation(AnimationRecord{.seq = "loop", .loop = true, .onEvent = guard([this](const TrackEventInfo&) {
                                                                        play("claw");
                                                                    })});

    // 3. Scene one trembles until its objects are removed.
    for (const char* n : {"sky", "rudo", "weta"})
        if (auto o = obj(n)) book.animpresets->create({.obj = o, .preset = "jiggle", .time = 50});
}

// ---------------------------------------------------------------------------
// Part 2: the camera move into scene two

void Page1::part2() {
    // 1. Where scene two's child and small weta stand
    if (auto g = groups.get("rudo2")) rudo2X_ = g->x;
    // These are the resting places that cameraMove uses as tween goals. They must be read before
    // it runs, since it shifts the small weta by 200 and moves the "rudo2" group to a new x.
    if (auto ws = obj("weta_small")) {
        wetaSmallX_ = ws->x;
        wetaSmallY_ = ws->y;
    }

    // 2. The weta settles; its event is the moment of the camera move. The move runs
    //    once: at the first event, or at the end of the sequence when the skeleton
    //    data fired none (the page would otherwise never reach its critters).
    auto move = guard([this](const TrackEventInfo&) { cameraMove(); });
    // The same callback sits on both hooks, and whichever fires second returns at the cameraMoved_
    // test. Without a rig there is nothing to wait for, so the move starts at once.
    if (auto rig = rigOf(obj("weta")))
        rig->animation(AnimationRecord{.seq = "to_idle", .mixThis = 0.5, .onComplete = move, .onEvent = move});
    else cameraMove();
}

// Puts scene two's objects into their starting state, collects the goals for both scenes in
// `moves`, and then launches the tweens together, so that they share one duration and one easing.
void Page1::cameraMove() {
    // A second run would multiply the starting scales again and set another set of tweens on the
    // same objects.
    if (cameraMoved_) return;
    cameraMoved_ = true;

    // 1. The swish, half a second in
    book.gal->timer("audio1", 500, guard([this] { play("swish"); }));

    // 2. The sky keeps its last swirl.
    if (swirlListener_) {
        // With the listener gone nothing writes the filter's intensity any more, so it keeps the
        // value of the last frame. Zeroing the id makes swirling() answer false.
        book.eng.events.removeFrameListener(swirlListener_);
        swirlListener_ = 0;
    }

    // 3. The critters come alive.
    for (const char* n : kCritters)
        if (auto rig = rigOf(obj(n))) rig->animation(AnimationRecord{.seq = std::string("cycle_") + n, .loop = true});

    Animpresets* ap = book.animpresets.get();
    // 4. The worm creeps to and fro.
    if (auto worm = obj("worm"))
        ap->create({.obj = worm,
                    .time = 44000,
                    .x = worm->x + 100,
                    .y = worm->localBounds().width(),
                    .rotation = -80,
                    .loop = true,
                    .reflect = true});

    // 5. Eleven moves, together, 1000 ms "inOutExpo" each.
    struct Move {
        // Holds just what differs from one move to the next. The loop at the end fills in the
        // target, tag, time and easing.
        engine::ObjectPtr target;
        TweenParams to;
    };
    std::vector<Move> moves;
    // A null target is dropped here, so the last entry of `moves` is always a real object that can
    // carry the completion callback.
    auto add = [&](const engine::ObjectPtr& o, TweenParams p) {
        if (o) moves.push_back({o, std::move(p)});
    };
    auto group = [&](const char* n) -> engine::ObjectPtr { return groups.get(n); };

    // 1 to 4: scene one goes
    add(group("ground1"), {.scale = 2});
    // Scene one's child fades out towards the place where scene two's child will stand, while
    // scene two's child starts from this one's place. The two cross-fade along the same stretch
    // and read as one figure.
    add(group("rudo"), {.x = rudo2X_, .alpha = 0, .scale = 2});
    // The big weta shrinks to 0.4 and fades while it heads for a point near the small weta's
    // resting place, so that it seems to become the small one.
    add(obj("weta"), {.x = wetaSmallX_ + 200, .y = wetaSmallY_ + 300, .alpha = 0, .scale = 0.4f});
    if (auto fore1 = group("fore1")) {
        // Moves the pivot to the bottom centre before the tween is made, so that the foreground
        // shrinks towards its lower edge.
        anchorgroups::create(*fore1, 0.5f, 1);
        add(fore1, {.x = float(screenRight - 300 * scale), .scale = 0.48f});
    }
    // 5 to 11: scene two settles in from double size
    add(group("sky2"), {.alpha = 1});
    add(group("critters"), {.alpha = 1});
    if (auto g = group("ground2")) {
        // The current scale is doubled and the goal is 1, so a group that stood at 1 starts at 2
        // and settles back to where it was built.
        g->xScale *= 2;
        g->yScale *= 2;
        add(g, {.alpha = 1, .scale = 1});
    }
    if (auto g = group("mid")) {
        // Besides halving its scale, this group travels from (-1000, -1000) to (1, 1).
        g->x = -1000;
        g->y = -1000;
        g->xScale *= 2;
        g->yScale *= 2;
        add(g, {.x = 1, .y = 1, .alpha = 1, .scale = 1});
    }
    if (auto g = groups.get("rudo2")) {
        // Scene two's child starts where scene one's stands.
        if (auto r = obj("rudo"); r && g->parent()) {
            // The content bounds already include the scale and position of the groups above.
            // contentToLocal turns the centre into the coordinates of the parent of "rudo2", which
            // is what g->x is measured in. Only x is taken over; the height stays as built.
            const engine::Bounds b = r->contentBounds();
            g->x = g->parent()->contentToLocal({b.centerX(), b.centerY()}).x;
        }
        // This group starts at half size, where the others start at double: it grows from 0.5 to 1
        // while scene one's child grows to 2, so both get bigger during the cross-fade.
        g->xScale *= 0.5f;
        g->yScale *= 0.5f;
        add(g, {.x = rudo2X_, .alpha = 1, .scale = 1});
    }
    if (auto ws = obj("weta_small")) {
        // Starts 200 up and to the left of its resting place at twice its size. The goals are the
        // values noted in part2, so the shift is undone exactly.
        ws->x -= 200;
        ws->y -= 200;
        ws->xScale *= 2;
        ws->yScale *= 2;
        add(ws, {.x = wetaSmallX_, .y = wetaSmallY_, .alpha = 1, .scale = 1});
    }
    if (auto g = group("fore2")) {
        g->xScale *= 2;
        g->yScale *= 2;
        add(g, {.alpha = 1, .scale = 1});
    }

    for (size_t i = 0; i < moves.size(); ++i) {
        TweenParams p = moves[i].to;
        p.obj = moves[i].target;
        p.tag = "partTran" + moves[i].target->name;
        p.time = 1000;
        p.ease = "inOutExpo";
        // The moves start together and last equally long, so the end of the last one stands for
        // the end of them all. With the full eleven this is index 10.
        if (i + 1 == moves.size()) p.onComplete = guard([this](const engine::ObjectPtr&) { afterMoves(); });
        ap->create(p);
    }
    // With no tween there is no completion callback, so the next step has to be called directly.
    if (moves.empty()) afterMoves();
}

// Plays the camera sound and the flash, and leaves the rest to `done`, which runs when the flash
// has faded, or at once if there is no flash object.
void Page1::afterMoves() {
    // 6. The flash of the camera, then the child's idle pose; scene one's objects go.
    auto done = guard([this](const engine::ObjectPtr&) {
        rudoPose(std::string("idle"));
        // Scene one can go only now: cameraMove needed the bounds of "rudo", and its tweens were
        // still moving these objects until a moment ago.
        book.plist->remove({.list = lists["part1"]});
    });
    auto flash = obj("flash_right");
    play("camera");
    if (!flash) {
        done(nullptr);
        return;
    }
    flash->alpha = 1;
    // The flash ends at scale 4 and alpha 0, which is why rudoPose sets both back before it uses
    // the same object again.
    book.animpresets->create({.obj = flash, .time = 500, .alpha = 0, .scale = 4, .onComplete = done});
}

// ---------------------------------------------------------------------------
// The pose handler

void Page1::enableCritters(bool on) {
    // A tap turns the critters off in rudoPose, and poseEnded turns them on again once the idle
    // pose has settled, so that a second tap does not cut into a running pose.
    for (const char* n : kCritters)
        if (auto o = obj(n)) book.plist->enable(o, on);
}

// A tap on the slug, for example, gives the tag "left": touched_ becomes "slug", "flash_left"
// fires, and showPose("left") runs for 800 ms. poseEnded then shows "idle" for another 800 ms,
// after which the critters take taps again. Called with a word instead, it leaves touched_ as it
// was.
void Page1::rudoPose(const PoseArg& arg) {
    // 1. The pose: the tag of the touched critter, or the word given
    std::string pose;
    if (auto* t = std::get_if<TouchRecord>(&arg)) {
        const PageObject* po = pageObject(t->target);
        pose = po ? po->tag : std::string();
        touched_ = t->name;
        enableCritters(false);
    } else {
        pose = std::get<std::string>(arg);
    }
    // A target without page data or without a tag falls back to the idle pose, which has no flash
    // but still ends by turning the critters on again.
    if (pose.empty()) pose = "idle";

    // 2. The flash on that side
    if (pose != "idle")
        if (auto flash = obj("flash_" + pose)) {
            // A fade still running from an earlier flash would go on pulling alpha and scale away
            // from the values set next.
            book.animpresets->cancel({.obj = flash});
            flash->alpha = 1;
            flash->xScale = flash->yScale = 1;
            book.animpresets->create({.obj = flash, .time = 500, .alpha = 0, .scale = 4});
        }

    // 3. and 4.
    showPose(pose);
}

// Switches the pictures at once, then gives the child a short springy squash. That tween is also
// the clock of the pose, as its completion calls poseEnded.
void Page1::showPose(const std::string& pose) {
    for (const char* p : kPoses) {
        const bool on = pose == p;
        for (const char* prefix : {"rudo_head_", "rudo_arms_"})
            if (auto o = obj(std::string(prefix) + p)) o->alpha = on ? 1.f : 0.f;
    }
    auto g = groups.get("rudo2");
    // Without the group there is no tween to wait for, so the pose ends immediately and the
    // critters still get their touch back.
    if (!g) {
        poseEnded(pose);
        return;
    }
    // Two per cent wider and two per cent flatter; the elastic tween brings both scales back to 1.
    g->xScale *= 1.02f;
    g->yScale *= 0.98f;
    // Stops the spring of the previous pose, found by its tag, before a new one starts on the same
    // group.
    book.animpresets->cancel({.tag = "rudo2"});
    book.animpresets->create({.obj = g,
                              .tag = "rudo2",
                              .time = 800,
                              .scale = 1,
                              .ease = "outElastic",
                              .onComplete = guard([this, pose](const engine::ObjectPtr&) { poseEnded(pose); })});
}

// Runs twice for a critter's pose: first with that pose, where it goes back to "idle" and may play
// the next part, then with "idle", where it just turns the critters on. The "idle" branch calls no
// further pose, which ends the chain.
void Page1::poseEnded(const std::string& pose) {
    if (pose == "idle") {
        enableCritters(true);
        return;
    }
    showPose("idle");
    const std::string who = touched_;
    if (isCritter(who) && book.gal->rudo.value_or(false)) {
        // The flag is used up before the part plays, so one setting of it advances the page by one
        // tap. An unset flag counts as false.
        book.gal->rudo = false;
        book.gal->partPlay();
    }
}

// ---------------------------------------------------------------------------
// Part 4: the album card

void Page1::part4() {
    // The white cover takes 500 ms of delay and 500 ms of fade, and the card is built once the
    // cover is opaque. Without the cover, the card is built and slid in at once.
    auto mesh = groups.get("mesh");
    if (!mesh) {
        createList("part3");
        slideCardIn();
        return;
    }
    book.animpresets->create(
        {.obj = mesh, .time = 500, .delay = 500, .alpha = 1, .onComplete = guard([this](const engine::ObjectPtr&) {
                                                                 createList("part3");
                                                                 book.gal->timer("next", 0,
                                                                                 guard([this] { slideCardIn(); }));
                                                             })});
}

void Page1::slideCardIn() {
    play("snap");
    auto card = groups.get("snap_weta");
    // With no card to slide, the part is played on directly, as the tween's completion would have
    // done.
    if (!card) {
        book.gal->partPlay();
        return;
    }
    // Parks the card beyond the right edge by half its own width. For a card 1400 wide on a screen
    // 2000 wide, x becomes 700 + 2000 = 2700.
    card->x = card->contentBounds().width() / 2 + float(screenWidth);
    book.animpresets->create({.obj = card,
                              .time = 500,
                              .x = float(screenCenterX),
                              .alpha = 1,
                              .ease = "outBack",
                              .onComplete = guard([this](const engine::ObjectPtr&) { book.gal->partPlay(); })});
}

}  // namespace book
