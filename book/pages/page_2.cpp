/*
 * Declares two scene lists up front, then lets five bound parts build, move and remove what they
 * describe. Only the first list, with the two cards, becomes objects at creation; the landscape
 * waits for the second part, which runs on into the third. The parts find their objects by name in
 * the registry and the group map, so names in the lists and in the parts must agree. The pulsing
 * icon starts on the mystery card, moves into the bubble and vanishes with it, and pulse_ decides
 * whether another ping starts.
 */
#include "book/pages/page_2.h"

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/gal.h"
#include "book/framework/rigtrigger.h"
#include "book/presets/particles2.h"
#include "engine/include/engine/audio.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kSkyBlue{37 / 255.f, 101 / 255.f, 126 / 255.f, 1};

}  // namespace

// Null when there is no registry. Callers test the result, so a missing object skips its own step
// and the rest of the part carries on.
engine::ObjectPtr Page2::obj(const std::string& name) const {
    ObjectRegistry* objs = objects();
    return objs ? objs->get(name) : nullptr;
}

void Page2::play(const std::string& clip, std::optional<double> vol) {
    book.gal->audio().play({.name = clip, .vol = vol});
}

// A null object drops the whole request, its onComplete included. Code that must go on regardless,
// like the page turn in part5, has to handle the null case itself.
void Page2::tween(TweenParams p) {
    if (p.obj) book.animpresets->create(p);
}

// Decides two things that must agree: create shows the weta's card at once, and part1 then leaves
// it alone instead of sliding it in.
bool Page2::fromPage1() const { return book.gal->pageLast == "1"; }

// ---------------------------------------------------------------------------
// Scene lists

void Page2::buildLists() {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const std::string pg = folder;  // "pg2/"
    auto image = [](std::string name, float x, float y, float w, float h, std::string file) {
        return ObjectRow{.gen = "imageRect",
                         .name = std::move(name),
                         .x = x,
                         .y = y,
                         .w = w,
                         .h = h,
                         .imgFile = std::move(file)};
    };
    auto raw = [](ObjectRow r) {  // the file without the screen's suffix
        r.suffix = "";
        return r;
    };

    SceneList& p1 = lists["part1"];
    // Both cards start with group alpha 0 and are shown by create, part1 or part3. The group
    // "icon" hangs under "snap_unknown", so the icon travels with that card until part4 moves it
    // to the bubble.
    p1 = {
        GroupRow{.group = "bg"},
        raw(image("bg", CX, CY, W + 200, H, pg + "bg1")),
        image("mesh", CX, CY, W, H, "gui/filter"),
        image("dots", CX, CY, W, H, "gui/dots"),
        // The card of the mystery creature; its icon pulses in the middle of the card.
        GroupRow{.group = "snap_unknown", .alpha = 0},
        raw(image("blank", CX, CY, 1300, 1000, pg + "blank")),
        ObjectRow{.gen = "imageRect",
                  .name = "gfx_unknown",
                  .x = CX - 600,
                  .y = CY + 300,
                  .w = 420,
                  .h = 300,
                  .imgFile = pg + "gfx_unknown",
                  .anchor = AnchorPoint{0, 0.5f}},
        raw(image("icon_unknown", CX + 520, CY - 400, 120, 120, pg + "icon_unknown")),
        ObjectRow{.gen = "textImg", .name = "unknown", .x = CX, .y = CY + 400, .suffix = ""},
        GroupRow{.group = "icon", .parent = "snap_unknown"},
        ObjectRow{.gen = "imageRect",
                  .name = "icon",
                  .x = CX,
                  .y = CY,
                  .w = 545,
                  .h = 547,
                  .imgFile = pg + "icon",
                  .alpha = 0},
        image("eye", CX, CY, 260, 360, pg + "eye"),
        // The weta's card, the art and the place of the end of story page 1
        GroupRow{.group = "snap_weta", .alpha = 0},
        image("frame", CX, CY, 1300, 1000, pg + "frame"),
        raw(image("snap_bg", CX, CY - 40, 1200, 800, pg + "snap_bg")),
        image("slug", CX - 330, CY + 170, 260, 360, pg + "slug"),
        image("rudo_snap", CX - 80, CY + 60, 300, 420, pg + "rudo_snap"),
        image("floor", CX, CY + 300, 1200, 200, pg + "floor"),
        image("spikey", CX + 380, CY + 120, 240, 330, pg + "spikey"),
        image("weta", CX + 150, CY + 60, 360, 500, pg + "weta"),
        ObjectRow{.gen = "imageRect",
                  .name = "bar_weta",
                  .x = CX - 500,
                  .y = CY - 440,
                  .w = 560,
                  .h = 70,
                  .imgFile = pg + "bar_weta",
                  .anchor = AnchorPoint{0, 0.5f}},
        raw(image("icon_weta", CX - 560, CY - 440, 90, 120, pg + "icon_weta")),
        image("icons_r", CX + 520, CY - 440, 120, 120, pg + "icons_r"),
        ObjectRow{.gen = "textImg", .name = "weta_r", .x = CX + 250, .y = CY - 440, .suffix = ""},
        ObjectRow{.gen = "textImg", .name = "weta_l", .x = CX - 250, .y = CY + 440, .suffix = ""},
    };

    // The landscape: every group starts invisible (the call's group alpha 0).
    SceneList& p2 = lists["part2"];
    // The two halves of the backdrop overlap: bg2_l is centred on W/4 and W/2 + 100 wide, so it
    // runs from -50 to W/2 + 50, while bg2_r starts at W/2 - 50. The covers black and skyBlue
    // carry alpha 0 of their own, which lets part4 raise their group without showing them; part5
    // then switches them on.
    p2 = {
        GroupRow{.group = "bg2", .accel = 1, .direction = -1, .limit = 0.2f},
        image("bg2_l", W * 0.25f, CY, W / 2 + 100, H, pg + "bg2_l"),
        image("bg2_r", W * 0.75f, CY, W / 2 + 100, H, pg + "bg2_r"),
        GroupRow{.group = "ground", .accel = 2},
        image("ground", CX, H - 260, W + 200, 520, pg + "ground"),
        GroupRow{.group = "mid", .accel = 3},
        image("mid_r", W - 300, CY + 100, 700, 1050, pg + "mid_r"),
        image("mid_l", 300, CY + 100, 700, 1050, pg + "mid_l"),
        GroupRow{.group = "fg", .accel = 3},
        image("fg_l", 200, H - 300, 600, 900, pg + "fg_l"),
        image("fg_r", W - 200, H - 300, 600, 900, pg + "fg_r"),
        GroupRow{.group = "part2", .accel = 4, .factor = 0},
        ObjectRow{.gen = "rect", .name = "black", .x = CX, .y = CY, .w = W, .h = H, .fill = black, .alpha = 0},
        ObjectRow{.gen = "rect", .name = "skyBlue", .x = CX, .y = CY, .w = W, .h = H, .fill = kSkyBlue, .alpha = 0},
        GroupRow{.group = "bub", .accel = 5},
        raw(image("four_clr", CX, CY, 1412, 1390, pg + "four_clr")),
        raw(image("bubble_c", CX, CY, 1536, 1536, pg + "bubble_1")),
        GroupRow{.group = "rudo", .anchor = std::string("addAnchor"), .scale = 2, .accel = 5},
        ObjectRow{.gen = "rig", .name = "rudo", .x = CX - 420, .y = H - 260, .kind = RigRowPart{.data = "2_rudo"}},
        GroupRow{.group = "fg1", .accel = 6, .factor = 0.2f},
        image("fg1_l", 260, H - 380, 700, 1050, pg + "fg1_l"),
        ObjectRow{.gen = "imageRect",
                  .name = "two_branch",
                  .x = W,
                  .y = 300,
                  .w = 900,
                  .h = 640,
                  .imgFile = pg + "two_branch",
                  .anchor = AnchorPoint{1, 0.5f}},
        image("two_bug", W - 420, 330, 200, 280, pg + "two_bug"),
        GroupRow{.group = "pop", .accel = 7, .factor = 0},
        ObjectRow{.gen = "particleObjs",
                  .name = "pop",
                  .x = CX,
                  .y = CY,
                  .w = 432,
                  .kind = ParticleRowPart{.preset = "pop"}},
    };
}

// ---------------------------------------------------------------------------
// new

void Page2::create(const PageParams& params) {
    PageTemplate::create(params);
    part.clear();
    // Set again here because part5 clears the flag; a page built a second time on the same object
    // would otherwise never ping.
    pulse_ = true;
    pings_ = 0;

    // 1. The cards
    buildLists();
    // Only the cards are built now. Groups such as "bub" and "rudo" come from the second list, so
    // part4 relies on part2 having run.
    createList("part1");

    // 2. Coming from story page 1, the weta's card already stands in the middle.
    if (fromPage1())
        if (auto card = groups.get("snap_weta")) card->alpha = 1;

    bindParts<Page2>({&Page2::part1, &Page2::part2, &Page2::part3, &Page2::part4, &Page2::part5});
}

// ---------------------------------------------------------------------------
// Parts

void Page2::part1() {
    if (fromPage1()) return;
    // Reached from elsewhere: the weta's card slides in.
    play("snap");
    auto card = groups.get("snap_weta");
    if (!card) return;
    // Half the card's width past the right edge puts its left edge exactly on the edge of the
    // screen. A card 1300 wide on a screen 2048 wide starts at x = 2698 and spans 2048 to 3348.
    card->x = card->contentBounds().width() / 2 + float(screenWidth);
    tween({.obj = card, .time = 500, .x = float(screenCenterX), .alpha = 1, .ease = "outBack"});
}

void Page2::part2() {
    // An automatic step: the landscape is built, and part 3 follows at once.
    play("bleep");
    book.gal->timer("next", 100, guard([this] {
                        book.gal->timer("drawscreen", 0,
                                        guard(
                                            [this] {
            book.plist->createObj({.list = lists["part2"], .group = &groups, .pageGroup = pageGroup, .gpAlpha = 0});
                                        }));
                        book.gal->timer("next", 0, guard([this] { book.gal->partPlay(); }));
                    }));
}

void Page2::part3() {
    // The weta's card aims at minus half its width: at 1300 wide it stops at x = -650 with its
    // right edge on 0, just out of view.
    book.gal->timer("next", 0, guard([this] {
                        const float W = float(screenWidth), CX = float(screenCenterX);
                        // 1, 2. The card of the mystery creature, with its sonar
                        play("snap");
                        ping();
                        // 3. The weta's card leaves to the left ...
                        if (auto weta = groups.get("snap_weta"))
                            tween(
                                {.obj = weta, .time = 500, .x = -weta->contentBounds().width() / 2, .ease = "inQuad"});
                        // 4. ... and the mystery card comes in from the right.
                        if (auto unknown = groups.get("snap_unknown")) {
                            // Placed off screen at once, although its tween waits 500 ms. That is
                            // how long the weta's card takes to leave, so the moves follow each
                            // other and the swap lasts 1000 ms.
                            unknown->x = unknown->contentBounds().width() / 2 + W;
                            tween({.obj = unknown, .time = 500, .delay = 500, .x = CX, .alpha = 1, .ease = "outBack"});
                        }
                    }));
}

// Repeats by calling itself from the tween's onComplete, not by a looping tween, so pulse_ is
// tested between pings. Clearing the flag lets the current ping run its 1200 ms and starts no
// other.
void Page2::ping() {
    if (!pulse_) return;
    auto icon = obj("icon");
    if (!icon) return;
    ++pings_;
    play("sonar", 0.25);
    // Each ping restarts at 80 percent of the end scale, 0.8 * 1.7 = 1.36, and at full alpha,
    // undoing what the last one left.
    icon->xScale = icon->yScale = 0.8f * 1.7f;
    icon->alpha = 1;
    tween({.obj = icon,
           .time = 1200,
           .alpha = 0,
           .scale = 1.7f,
           .ease = "outQuad",
           .onComplete = guard([this](const engine::ObjectPtr&) { ping(); })});
}

void Page2::part4() {
    book.gal->timer("nextPart", 1, guard([this] {
                        const double t = 750;
                        const std::string ease = "outExpo";
                        // 1. The child blinks.
                        if (auto rig = rigOf(obj("rudo")))
                            rig->animation(AnimationRecord{.seq = "blink", .loop = true});
                        // 2. The pulsing icon goes into the bubble.
                        auto bub = groups.get("bub");
                        // The icon must leave the card, because step 7 hides "snap_unknown" with
                        // everything in it. Inside the bubble it takes on the bubble's scale: 545
                        // * 0.13 is about 71 wide, times the ping's own 1.36 to 1.7, so roughly 96
                        // to 120.
                        if (auto icon = obj("icon"); icon && bub) bub->insert(icon);
                        // 3. The child comes back from the left.
                        if (auto rudo = groups.get("rudo")) {
                            const float x = rudo->x;
                            rudo->x = -500;
                            tween({.obj = rudo, .time = t, .x = x, .alpha = 1, .scale = 1, .ease = ease});
                        }
                        // 4. The layer of the black and sky-blue covers (they stay transparent)
                        if (auto g = groups.get("part2")) tween({.obj = g, .time = t, .alpha = 1, .ease = ease});
                        // 5. The zoom out of the bubble, which then bobs.
                        if (bub) {
                            bub->alpha = 1;
                            // At scale 0.13 the 1536 wide bubble ends about 200 wide. bob waits
                            // for onComplete because it starts from the bubble's current y; called
                            // earlier, it would bob around a height in mid-flight and compete with
                            // this tween.
                            tween({.obj = bub,
                                   .time = t,
                                   .x = float(screenCenterX + 200),
                                   .y = float(screenCenterY + 240),
                                   .scale = 0.13f,
                                   .ease = ease,
                                   .onComplete = guard([this](const engine::ObjectPtr& b) { bob(b); })});
                        }
                        // 6, 7.
                        if (auto mesh = obj("mesh")) tween({.obj = mesh, .time = 500, .alpha = 0});
                        if (auto unknown = groups.get("snap_unknown")) unknown->alpha = 0;
                        // 8. The landscape settles in from 1.6 times its size.
                        for (const char* n : {"bg2", "ground", "fg", "mid", "fg1"})
                            if (auto g = groups.get(n)) {
                                g->xScale = g->yScale = 1.6f;
                                tween({.obj = g, .time = t, .alpha = 1, .scale = 1, .ease = ease});
                            }
                    }));
}

// Moves between y and y - 20, 2000 ms each way, so a full bob takes 4 seconds. The loop has no end
// of its own and runs until part5 removes the bubble. A null or already removed bubble is left
// alone.
void Page2::bob(const engine::ObjectPtr& bub) {
    if (!bub || bub->removed()) return;
    tween({.obj = bub, .time = 2000, .y = bub->y - 20, .ease = "inOutQuad", .loop = true, .reflect = true});
}

void Page2::part5() {
    // 1. No new ping starts; the one under way runs out.
    pulse_ = false;

    // 2. The burst, on the bubble wherever its bobbing has taken it
    auto pop = obj("pop");
    // Measured before the bubble is removed below. The bounds of four_clr include its group's
    // scale and current bob and are in content coordinates, so the centre is converted to the
    // space of pop's parent before it is assigned.
    if (auto four = obj("four_clr"); four && pop && pop->parent()) {
        const engine::Bounds b = four->contentBounds();
        const engine::Point at = pop->parent()->contentToLocal({b.centerX(), b.centerY()});
        pop->x = at.x;
        pop->y = at.y;
    }
    if (const ParticlesControl* c = particlesControl(pop)) c->popPlay();
    else book.eng.diag.line("page_2: no burst to play");

    // 3. The bubble goes with the icon in it; the branches hide.
    if (auto bub = groups.get("bub")) bub->removeSelf();
    if (auto fg1 = groups.get("fg1")) fg1->alpha = 0;

    // 4. Sky blue behind the child
    auto skyBlue = obj("skyBlue");
    // Black lies under the blue, so when skyBlue fades in step 7 the screen ends black and not on
    // the landscape.
    if (auto b = obj("black")) b->alpha = 1;
    if (skyBlue) skyBlue->alpha = 1;

    // 5. The child goes.
    if (auto rig = rigOf(obj("rudo"))) rig->animation(AnimationRecord{.seq = "out"});

    // 6. Every channel of the mixer fades to silence.
    if (auto m = book.eng.mixer.lock()) m->fade(-1, 0, 1000);

    // 7. The sky blue fades, and the page turns.
    auto next = guard([this](const engine::ObjectPtr&) { book.gal->partPlay(); });
    // Takes 1000 ms, like the mixer's fade, so silence and the page turn fall together. Without
    // the cover no tween would report back, hence the direct call of next.
    if (skyBlue) tween({.obj = skyBlue, .time = 1000, .alpha = 0, .onComplete = next});
    else next(nullptr);
}

}  // namespace book
