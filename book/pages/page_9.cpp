/*
 * Builds one scene that holds every pose of the characters at once, and tells the story by
 * changing which of them can be seen. Parts 1 and 2 work through tweens and named timers, part 3
 * mostly sets values at once. Each part takes up the state the one before it left: part 2 stops
 * the arm toggle begun in part 1, and part 3 stops the bobbing begun in part 2. Groups come from
 * the group table and single pictures from the object registry, so the same name, such as "pop" or
 * "grevok", can stand in both.
 */
#include "book/pages/page_9.h"

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/gal.h"
#include "book/framework/rigtrigger.h"
#include "book/presets/animpresets2.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kSky{0.62f, 0.80f, 0.90f, 1};

}  // namespace

SceneList Page9::sceneList() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const float s = float(scale);
    // The three helpers take a row by value and return the changed copy, so they can be nested, as
    // in hidden(blinking(img(...))).
    auto hidden = [&](ObjectRow r) {
        r.alpha = 0;
        return r;
    };
    auto blinking = [&](ObjectRow r) {
        r.blink = true;
        return r;
    };
    auto fullSize = [&](ObjectRow r) {
        r.suffix = "";
        return r;
    };

    SceneList l;
    l.push_back(GroupRow{.group = "sky"});
    l.push_back(ObjectRow{.gen = "rect", .name = "sky", .x = CX, .y = CY, .w = W, .h = H, .fill = kSky});
    l.push_back(ObjectRow{.gen = "imageRect",
                          .name = "scribbles",
                          .x = CX,
                          .y = CY,
                          .w = -W,
                          .h = -H,
                          .imgFile = "com/ground1",
                          .suffix = "",
                          .fill = kSky,
                          .alpha = 0.4f});

    // The numbers in `extra` are pan distances that part2 reads back from the built group. This
    // row has no "yOffset", so the background moves only sideways, by 100, while the guys go 800
    // across and 200 down.
    l.push_back(GroupRow{.group = "bg", .accel = 1, .limit = 0.2f, .extra = {{"offset", 100.0}}});
    l.push_back(img("palml", 300, 860, 600, 900));
    l.push_back(img("exhaust_r", 1750, 560, 420, 420, "exhaust_l"));
    l.push_back(img("puffsl", 620, 420, 520, 520));
    l.push_back(img("puffsr", 1450, 380, 520, 520));

    l.push_back(
        GroupRow{.group = "puffC", .accel = 2, .factor = 0.05f, .extra = {{"offset", 400.0}, {"yOffset", 50.0}}});
    l.push_back(img("puffsc", CX, 300, 620, 620));

    l.push_back(
        GroupRow{.group = "panGuys", .accel = 3, .factor = 0, .extra = {{"offset", 800.0}, {"yOffset", 200.0}}});

    // The pop stands where the bubble is.
    const float bubX = CX - 324 * s, bubY = 190;
    // Hidden through the group's alpha, not the rig's: part3 has only to set the group to 1. The
    // "bubble" group below starts out hidden in the same way.
    l.push_back(GroupRow{.group = "pop", .alpha = 0, .accel = 4, .factor = 0});
    l.push_back(
        ObjectRow{.gen = "rig", .name = "pop", .x = bubX, .y = bubY, .scale = 2, .kind = RigRowPart{.data = "9_pop"}});

    // The guys, inside "panGuys".
    l.push_back(GroupRow{.group = "ratL", .parent = "panGuys"});
    l.push_back(img("rat_l", 200, 950, 360, 500));
    l.push_back(img("rat_l_face1", 200, 840, 240, 330));
    l.push_back(hidden(img("rat_l_face2", 200, 840, 240, 330)));
    l.push_back(hidden(img("rat_l_face3", 200, 840, 240, 330)));

    l.push_back(GroupRow{.group = "grevok", .parent = "panGuys"});
    // The alternative arms share one centre and size, and so do the faces; a pose changes by alpha
    // alone. At the start only "arm_r" and "face1" of these are not hidden, apart from the blink
    // pictures.
    const float armX = 790, armY = 780, faceX = 560, faceY = 640;
    l.push_back(img("chimneyr", 420, 470, 200, 200));
    l.push_back(hidden(img("arm_r2", armX, armY, 260, 360)));
    // Object and picture names differ here: the object "arm_r1" shows the picture "arm_point",
    // while the object "arm_r" further down shows the picture "arm_r1". The parts use the object
    // names.
    l.push_back(hidden(img("arm_r1", armX, armY, 260, 360, "arm_point")));
    l.push_back(hidden(img("arm_point2", armX, armY, 260, 360)));
    l.push_back(img("grevok", 560, 800, 520, 720));
    l.push_back(hidden(img("arm_r3", armX, armY, 260, 360)));
    l.push_back(hidden(img("blue", 560, 600, 240, 240)));
    l.push_back(hidden(blinking(img("face3", faceX, faceY, 300, 420))));
    l.push_back(hidden(blinking(img("face2", faceX, faceY, 300, 420))));
    l.push_back(blinking(img("face1", faceX, faceY, 300, 420)));
    l.push_back(img("arm_r", armX, armY, 260, 360, "arm_r1"));
    l.push_back(img("face3_blink", faceX, faceY, 300, 420, "face2_blink"));
    l.push_back(img("face2_blink", faceX, faceY, 300, 420));
    l.push_back(img("face1_blink", faceX, faceY, 300, 420));

    l.push_back(GroupRow{.group = "ratR", .parent = "panGuys"});
    l.push_back(blinking(img("rat_front", 900, 980, 360, 500)));
    l.push_back(img("rat_front_blink", 900, 980, 360, 500));

    // The bubble: drawn from the full-size set; only "bub_blue" ever takes the tap.
    l.push_back(GroupRow{.group = "bubble", .alpha = 0, .accel = 4, .factor = 0});
    l.push_back(fullSize(img("bub_blue", bubX, bubY, 300, 300)));
    l.push_back(fullSize(img("bub_castle", bubX, bubY, 220, 220)));
    l.push_back(fullSize(img("bubble_deets", bubX, bubY, 360, 360)));
    return l;
}

void Page9::create(const PageParams& params) {
    PageTemplate::create(params);
    lists["part1"] = sceneList();
    createList("part1");

    bindParts<Page9>({&Page9::part1, &Page9::part2, &Page9::part3});
}

// Takes effect at once, without a fade. Names that are not in the registry are skipped, and
// objects that are not listed keep the alpha they have.
void Page9::setAlphas(std::initializer_list<std::pair<const char*, float>> poses) {
    auto* objs = objects();
    if (!objs) return;
    for (const auto& [name, a] : poses)
        if (auto o = objs->get(name)) o->alpha = a;
}

void Page9::part1() {
    // The guys tremble until the page is left.
    for (const char* g : {"ratR", "ratL", "grevok"})
        if (auto grp = groups.get(g))
            book.animpresets->create({.obj = grp, .preset = "jiggle", .time = kTremble, .amp = kTrembleAmp});

    // Cross-fades from the resting arm to the pointing one in 100 ms. The objects are looked up
    // when the timer fires, not when it is set.
    book.gal->timer("swap", 2000, std::function<void()>(guard([this] {
                        auto* objs = objects();
                        if (!objs) return;
                        if (auto a = objs->get("arm_r")) book.animpresets->create({.obj = a, .time = 100, .alpha = 0});
                        if (auto a = objs->get("arm_point2"))
                            book.animpresets->create({.obj = a, .time = 100, .alpha = 1});
                    })));
    // Starts 500 ms after the swap; with the toggle's own delay of 1000 the first change comes at
    // 3500 ms.
    book.gal->timer("arms", 2500, std::function<void()>(guard([this] {
                        auto* objs = objects();
                        if (!objs) return;
                        book.animpresets2->toggle(
                            {.obj1 = objs->get("arm_r1"), .obj2 = objs->get("arm_point2"), .delay = 1000});
                    })));
}

void Page9::part2() {
    // 1. The pan, by each group row's own distances.
    for (const char* name : {"bg", "panGuys", "puffC"}) {
        auto g = groups.get(name);
        const PageObject* po = g ? pageObject(*g) : nullptr;
        const GroupRow* row = po ? po->groupRow() : nullptr;
        if (!row) continue;
        TweenParams t{.obj = g, .time = kPan, .ease = "inOutQuad"};
        // A distance that is missing leaves that axis out of the tween. Both count from the
        // present position: "puffC" at 0, 0 would end at 400, 50.
        if (auto dx = extraNumber(row->extra, "offset")) t.x = g->x + float(*dx);
        if (auto dy = extraNumber(row->extra, "yOffset")) t.y = g->y + float(*dy);
        book.animpresets->create(t);
    }

    // 2. The bubble grows in and bobs.
    if (auto bubble = groups.get("bubble")) {
        const auto children = bubble->children();
        for (auto& c : children) {
            if (!c) continue;
            // The start values must be set before the tween is made: each picture grows from 0.6
            // to 1 and fades in from 0. As the pictures are transparent first, the group can be
            // switched on below without the bubble showing at full size during the 250 ms delay.
            c->alpha = 0;
            c->xScale = c->yScale = 0.6f;
            book.animpresets->create(
                {.obj = c, .time = 2000, .delay = 250, .alpha = 1, .scale = 1, .ease = "outElastic"});
        }
        bubble->alpha = 1;
        // Bobs the group while the tweens above scale its children, so the two motions do not
        // touch the same object. It loops until part3 cancels it.
        book.animpresets->create({.obj = bubble,
                                  .tag = std::string("bubble"),
                                  .time = 2000,
                                  .y = bubble->y - 30,
                                  .ease = "inOutQuad",
                                  .loop = true,
                                  .reflect = true});
    }

    // 3. The pointing stops for good, and the poses change.
    book.gal->timer("swa", 250, std::function<void()>(guard([this] {
                        book.animpresets2->toggle({.cancel = true});
                        auto* objs = objects();
                        if (!objs) return;
                        // Invisible, not only transparent: a toggle still pending from part 1 (narration
                        // off) cannot bring them back.
                        for (const char* arm : {"arm_r1", "arm_point2"})
                            if (auto a = objs->get(arm)) a->visible = false;
                        // The number completes the name: "rat_l_face1" gives way to "rat_l_face2",
                        // "face1" to "face2" and "arm_r1" to "arm_r2". Renaming one of these rows
                        // breaks its swap without an error, since a missing object is skipped.
                        for (const std::string pose : {"rat_l_face", "face", "arm_r"}) {
                            if (auto o = objs->get(pose + "1")) o->alpha = 0;
                            if (auto o = objs->get(pose + "2")) o->alpha = 1;
                        }
                    })));
}

void Page9::part3() {
    // 1. The bubble goes ...
    if (auto bubble = groups.get("bubble")) {
        // The bob repeats without end, so it is cancelled here; hiding the group alone would leave
        // the tween running.
        book.animpresets->cancel({.obj = bubble});
        bubble->alpha = 0;
    }
    // 2. ... in a pop.
    if (auto pop = groups.get("pop")) pop->alpha = 1;
    // The rig is found in the registry, the group shown just above in the group table. The
    // animation is asked for without a loop, unlike those that set `loop`.
    if (auto* objs = objects())
        if (auto rig = rigOf(objs->get("pop"))) rig->animation(AnimationRecord{.seq = "pop"});
    // 3. The poses.
    setAlphas({{"face2", 0},
               {"arm_r2", 0},
               {"arm_r3", 1},
               {"face3", 1},
               {"blue", 1},
               {"rat_l_face2", 0},
               {"rat_l_face3", 1}});
}

}  // namespace book
