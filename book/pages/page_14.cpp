/*
 * Runs a page of two scenes, of which create builds the first and merely stores the rows of the
 * second until part2 needs them. part2 swaps the scenes and leaves the motion to startScene2
 * through a zero-delay timer; startScene2 in turn registers the listener that keeps scaleMachine
 * running. Objects are looked up by name at the moment they are needed, and a missing one is
 * skipped. part3 hands control back through partPlay, either when the flight of vorla ends or at
 * once when there is no vorla.
 */
#include "book/pages/page_14.h"

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/gal.h"
#include "book/framework/rigtrigger.h"
#include "book/pages/page_13.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kSky{0.64f, 0.80f, 0.92f, 1};
// Tints the ground of both scenes, which share the picture com/ground1, so a change here shows in
// both.
constexpr engine::Color kGreen{0.56f, 0.80f, 0.46f, 1};

// Where a built object rests: its row's position.
float restY(const engine::ObjectPtr& o) {
    // The recorded yOrig comes first because o->y may be in the middle of an animation. The live y
    // is used when there is no page object or no recorded value.
    const PageObject* po = pageObject(o);
    return po && po->yOrig ? *po->yOrig : o->y;
}

}  // namespace

SceneList Page14::part1List() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);

    SceneList l;
    l.push_back(GroupRow{.group = "sky"});
    // part2 keeps this row by its name when it removes the first scene, so a new name has to be
    // changed there too.
    l.push_back(ObjectRow{.gen = "rect", .name = "sky", .x = CX, .y = CY, .w = W, .h = H, .fill = kSky});
    l.push_back(GroupRow{.group = "ground"});
    l.push_back(ObjectRow{.gen = "imageRect",
                          .name = "ground1",
                          .x = CX,
                          .y = CY,
                          .w = W,
                          .h = H,
                          .imgFile = "com/ground1",
                          .fill = kGreen});

    l.push_back(GroupRow{.group = "bg", .accel = 1, .limit = 0.3f});
    l.push_back(img("bg_r", W - 512, CY - 200, 1024, 900));
    l.push_back(img("bg_l", 512, CY - 200, 1024, 900));

    l.push_back(GroupRow{.group = "mid", .accel = 2});
    l.push_back(img("mid1_l", 360, CY + 120, 760, 1200));
    l.push_back(img("mid1_r", W - 360, CY + 120, 760, 1200));
    l.push_back(img("fg", CX, H - 260, 1400, 560));

    // grevok in the machine, in a group at the screen centre that trembles as one.
    l.push_back(GroupRow{.group = "machine1", .x = CX, .y = CY, .scale = 1.02f, .accel = 3});
    l.push_back(img("machine_r", CX + 200, CY + 180, 420, 420));
    l.push_back(img("machine_l", CX - 200, CY + 180, 420, 420));
    l.push_back(img("grevok", CX, CY - 60, 420, 580));
    l.push_back(img("exhaust_l", CX - 330, CY - 40, 200, 200));
    l.push_back(img("exhaust_r", CX + 330, CY - 40, 200, 200));
    return l;
}

SceneList Page14::part2List() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const float s = float(scale);
    const std::string f = folder;

    SceneList l;
    addCloudRows(l, "pg13/", CX, s);

    // A fresh set of layers, every one with its own factor.
    l.push_back(GroupRow{.group = "mountain", .accel = 1, .factor = 0.1f, .direction = -1});
    // The width of W + 200 reaches 100 past both side edges, which leaves cover while the layer
    // shifts with the tilt.
    l.push_back(imgAt("mountain2", CX, H - 520, W + 200, 520, f + "mountain"));
    l.push_back(GroupRow{.group = "ground2", .accel = 1});
    ObjectRow ground = imgAt("ground2", CX, H - 300, 1.1f * s * W, 640, "com/ground1");
    ground.fill = kGreen;
    l.push_back(ground);

    l.push_back(GroupRow{.group = "bg2", .accel = 2, .factor = 0.2f});
    l.push_back(imgAt("bg2_r", W - 460, CY + 160, 920, 1200));
    l.push_back(imgAt("bg2_l", 460, CY + 160, 920, 1200));

    l.push_back(GroupRow{.group = "mid2", .accel = 3, .factor = 0.22f});
    l.push_back(imgAt("mid_l", 330, CY + 200, 700, 1150));
    l.push_back(imgAt("mid_r2", W - 520, H - 420, 1000, 700));
    l.push_back(imgAt("mid_r1", W - 300, H - 330, 900, 640));
    l.push_back(GroupRow{.group = "vorla", .accel = 3});
    // Built with alpha 0 so that nothing shows at the resting place before startScene2 lifts the
    // object and fades it in.
    l.push_back(ObjectRow{.gen = "rig",
                          .name = "vorla",
                          .x = CX - 260,
                          .y = 520,
                          .alpha = 0,
                          .scale = 0.7f,
                          .kind = RigRowPart{.data = "13_vorla2"}});

    l.push_back(GroupRow{.group = "machine", .accel = 4, .factor = 0.5f});
    l.push_back(ObjectRow{.gen = "rig",
                          .name = "machine",
                          .x = W - 800,
                          .y = H - 120,
                          .kind = RigRowPart{.data = "14_machine"}});

    l.push_back(GroupRow{.group = "fore2", .accel = 5, .factor = 0.6f});
    l.push_back(imgAt("fore_l", 200, CY + 200, 500, 1200));
    l.push_back(imgAt("fore_r", W - 200, CY + 200, 500, 1200));
    return l;
}

void Page14::create(const PageParams& params) {
    PageTemplate::create(params);
    lists["part1"] = part1List();
    lists["part2"] = part2List();
    createList("part1");

    // Parts are bound by position: the first entry is part 1.
    bindParts<Page14>({&Page14::part1, &Page14::part2, &Page14::part3});
}

void Page14::part1() {
    if (auto g = groups.get("machine1"))
        book.animpresets->create({.obj = g, .preset = "jiggle", .time = kTremble, .amp = kTrembleAmp});
}

void Page14::part2() {
    // 1, 2. The tilt starts again with the layers of the second scene.
    book.plist->removeAccel();
    // Passing the page's own groups and pageGroup sets the new scene beside the old one. The rows
    // must be built before the timer below fires, because startScene2 finds its objects by name.
    book.plist->createObj({.list = lists["part2"], .group = &groups, .pageGroup = pageGroup});
    // 3. The first scene goes, but for the sky.
    book.plist->remove({.list = lists["part1"], .exclude = {"sky"}});
    // 4. The second scene starts moving.
    book.gal->timer("part2", 0, std::function<void()>(guard([this] { startScene2(); })));
}

void Page14::startScene2() {
    auto* objs = objects();
    if (!objs) return;
    // Turn times rise from ring to ring: 80000 ms, then 81500, then 83000, so the rings drift
    // apart instead of turning as one.
    spinCloudRings(book, *objs, kFirstTurn, kTurnStep);

    if (auto rig = rigOf(objs->get("machine")))
        rig->animation(AnimationRecord{.seq = "loop", .track = 0, .loop = true});
    // A nonzero id means that this visit already has its listener, so a repeated call does not add
    // a second one. visitScope ties the listener to the visit.
    if (!scaleListener) {
        scaleListener = book.eng.events.addAccelListener(guard([this](const engine::AccelEvent&) { scaleMachine(); }),
                                                         visitScope);
    }

    auto vorla = objs->get("vorla");
    if (!vorla) return;
    if (auto rig = rigOf(vorla)) rig->animation(AnimationRecord{.seq = "loop", .track = 0, .loop = true});
    // The rest position is read before y is overwritten. With a rest of 520 the drop starts at 520
    // - 600 = -80, above the top edge, and ends at 520.
    const float y = restY(vorla);
    vorla->y = y - kDropIn;
    book.animpresets->create({.obj = vorla, .time = kDropInTime, .y = y, .alpha = 1, .ease = "outQuad"});
}

void Page14::scaleMachine() {
    // Looked up again at every reading, since the listener does not hold the machine and may run
    // when it is gone.
    auto machine = objects() ? objects()->get("machine") : nullptr;
    if (!machine) return;
    // At once, about the skeleton's origin (the holder's position).
    const float s = 1 + float(book.plist->accelData) * kGrow;
    // The scale is computed afresh from the current tilt, so readings do not add up: accelData 0.5
    // gives 1.15 and -0.5 gives 0.85. Setting both axes alike keeps the proportions.
    machine->xScale = machine->yScale = s;
}

void Page14::part3() {
    // Shared by the fallback and the completion below; one call of part3 takes one of the two
    // paths.
    auto turn = guard([this] { book.gal->partPlay(); });
    auto vorla = objects() ? objects()->get("vorla") : nullptr;
    if (!vorla) {
        // Nothing else would turn the page.
        book.eng.diag.line("page_14: no vorla to fly off: the page turns at once");
        turn();
        return;
    }
    // The target is measured from the rest position and not from the current y, so starting during
    // the drop-in still ends at the same height: 520 - 800 = -280.
    book.animpresets->create({.obj = vorla,
                              .time = kFlyOffTime,
                              .y = restY(vorla) - kFlyOff,
                              .alpha = 0,
                              .ease = "inBack",
                              .onComplete = [turn](const engine::ObjectPtr&) { turn(); }});
}

void Page14::dispose() {
    // The zero also lets startScene2 register again on the next visit; with the old id left in
    // place its check would skip that.
    scaleListener = 0;  // the listener goes with the visit
}

}  // namespace book
