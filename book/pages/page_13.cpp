/*
 * Plays a dark scene with falling leaves and a rig animation, then replaces it with a sky of
 * turning rings where a second rig flies in and out. The change hangs on `fallDone`, reached when
 * the fall completes or at once when its rig is absent; the flag `secondScene` lets it act once
 * per `create`. It builds the second list and only then starts part 4, which needs the rings and
 * "vorla" to exist. The two free functions work as a pair: one names the ring pictures and their
 * shadows, the other finds them by those names to spin them.
 */
#include "book/pages/page_13.h"

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/gal.h"
#include "book/framework/rigtrigger.h"
#include "book/pages/page_12.h"
#include "book/presets/particles2.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kBlack{0, 0, 0, 1};
constexpr engine::Color kGrey{0.62f, 0.64f, 0.68f, 1};

}  // namespace

// ---------------------------------------------------------------------------
// The sky of cloud rings

void addCloudRows(SceneList& l, const std::string& folder, float centerX, float scale) {
    // Concentric rings about one centre; the group places that centre.
    const float cx = 1024, cy = 450;
    // Name and size of one ring; the name also gives the image file and the name of the shadow.
    struct Size {
        const char* name;
        float w, h;
    };
    // The order is from the largest to the smallest, because later rows lie in front: a large ring
    // placed last would cover the smaller ones. It differs from the order of `kCloudRings`, which
    // sets the speeds, but both tables must hold the same names.
    const Size rings[] = {{"level5", 1400, 1400}, {"level4", 1200, 1200}, {"level3", 1000, 1000},
                          {"level2", 820, 820},   {"level1", 660, 660},   {"clouds3", 520, 520},
                          {"clouds2", 400, 400},  {"clouds1", 280, 280}};
    // Only the x scale is set here, which makes the round rings wide: at scale 1 the ring of 1400
    // is drawn 2520 across.
    l.push_back(GroupRow{.group = "clouds", .x = centerX - 400, .y = 450, .xScale = 1.8f * scale});
    l.push_back(ObjectRow{.gen = "imageRect",
                          .name = "back",
                          .x = cx,
                          .y = cy,
                          .w = 1500,
                          .h = 1100,
                          .imgFile = folder + "back"});
    // Each shadow goes in just before its ring, so it lies under that ring but over the larger
    // ones already placed. The shift of 10 to the right and down lets its rim show.
    for (const Size& r : rings) {
        const std::string shad = std::string("shad_") + r.name;
        l.push_back(ObjectRow{.gen = "imageRect",
                              .name = shad,
                              .x = cx + 10,
                              .y = cy + 10,
                              .w = r.w,
                              .h = r.h,
                              .imgFile = folder + shad,
                              .alpha = 0.4f});
        l.push_back(ObjectRow{.gen = "imageRect",
                              .name = r.name,
                              .x = cx,
                              .y = cy,
                              .w = r.w,
                              .h = r.h,
                              .imgFile = folder + r.name});
    }
}

// Names that are not in the registry are passed over, so the call does no harm before the rings
// are built, but it then spins nothing.
void spinCloudRings(Book& b, const ObjectRegistry& objs, double first, double step) {
    double turn = first;
    for (const CloudRing& ring : kCloudRings) {
        for (const std::string& name : {std::string(ring.name), "shad_" + std::string(ring.name)})
            if (auto o = objs.get(name))
                b.animpresets->create({.obj = o, .preset = "spin", .time = turn, .direction = ring.direction});
        // The step is added after both the ring and its shadow were started, so the two turn
        // together. With 20000 and 15000 the first ring takes 20000 ms, the second 35000 and the
        // eighth 20000 + 7 x 15000 = 125000.
        turn += step;
    }
}

// ---------------------------------------------------------------------------
// Page 13

SceneList Page13::part1List() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);

    SceneList l;
    l.push_back(GroupRow{.group = "sky"});
    l.push_back(ObjectRow{.gen = "rect", .name = "sky", .x = CX, .y = CY, .w = W, .h = H, .fill = kBlack});
    // The rig is built with the first scene but stays hidden by its group's alpha until part 3
    // raises it and starts the animation.
    l.push_back(GroupRow{.group = "fall", .alpha = 0, .accel = 1, .factor = 0.f});
    l.push_back(ObjectRow{.gen = "rig", .name = "fall", .x = CX, .y = CY, .kind = RigRowPart{.data = "15_fall"}});
    // Receives the falling leaves.
    l.push_back(GroupRow{.group = "leaves", .accel = 2, .factor = 0.f});
    return l;
}

// The rows run from back to front: sky, rings, mountain, three pairs of background pictures, then
// vorla.
SceneList Page13::part2List() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const float s = float(scale);
    const std::string f = folder;

    SceneList l;
    // The group of "part1" again: the grey sky lies over the black one and takes the name.
    l.push_back(GroupRow{.group = "sky"});
    l.push_back(ObjectRow{.gen = "rect", .name = "sky", .x = CX, .y = CY, .w = W, .h = H, .fill = kGrey});

    addCloudRows(l, f, CX, s);

    // Into the still layers of "part1"; the limit comes too late to change anything.
    l.push_back(GroupRow{.group = "mountain", .accel = 1, .limit = 0.3f});
    l.push_back(imgAt("mountain", CX, H - 430, W + 200, 520, "pg14/mountain"));
    l.push_back(GroupRow{.group = "bg2", .accel = 2});
    // The side pictures overhang the screen edge a little: by 20 for "bg3" (half width 450, centre
    // 430 in), by 60 for "bg2" and by 40 for "bg".
    l.push_back(imgAt("bg3_r", W - 430, CY + 140, 900, 1260));
    l.push_back(imgAt("bg3_l", 430, CY + 140, 900, 1260));
    l.push_back(imgAt("bg2_l", 300, CY + 220, 720, 1100));
    l.push_back(imgAt("bg2_r", W - 300, CY + 220, 720, 1100));

    l.push_back(GroupRow{.group = "bg1", .accel = 3});
    l.push_back(imgAt("bg_l", 240, CY, 560, H));
    l.push_back(imgAt("bg_r", W - 240, CY, 560, H));

    // Hidden at first: part 4 starts the rig and raises this alpha a little later.
    l.push_back(GroupRow{.group = "vorla", .alpha = 0, .accel = 4});
    l.push_back(ObjectRow{.gen = "rig",
                          .name = "vorla",
                          .x = CX - 50,
                          .y = CY,
                          .scale = s,
                          .kind = RigRowPart{.data = "13_vorla2"}});
    return l;
}

void Page13::create(const PageParams& params) {
    PageTemplate::create(params);
    // Cleared on every `create`; left set, it would make `fallDone` return at once and the page
    // would stop at part 3.
    secondScene = false;
    lists["part1"] = part1List();
    lists["part2"] = part2List();
    createList("part1");

    Particles2* p2 = book.particles2.get();
    // This must follow `createList`, which makes the group "leaves" that receives the shower.
    auto leaves = p2->create({.preset = "fallingLeaves",
                              .obj = {.file = "images/com/leaf.png", .w = 60, .h = 27},
                              .num = 30,
                              .clr = {{45 / 255.f, 61 / 255.f, 47 / 255.f, 1},
                                      {135 / 255.f, 162 / 255.f, 139 / 255.f, 1},
                                      {75 / 255.f, 97 / 255.f, 77 / 255.f, 1}},
                              .speed = 1000,
                              .group = groups.get("leaves")});
    // `fallDone` erases this same name from the registry when the leaves go.
    if (leaves) book.plist->registry().set("leaves", leaves);

    // Parts 1 and 2 have empty bodies but keep their places here, since the position in the list
    // is the part number.
    bindParts<Page13>({&Page13::part1, &Page13::part2, &Page13::part3, &Page13::part4, &Page13::part5});
}

// No tap ends this part; the completion of "fall" does, through `fallDone`.
void Page13::part3() {
    if (auto g = groups.get("fall")) g->alpha = 1;
    auto* objs = objects();
    auto rig = objs ? rigOf(objs->get("fall")) : nullptr;
    if (!rig) {
        // Nothing else would end the part.
        book.eng.diag.line("page_13: no fall to play: the second scene at once");
        fallDone();
        return;
    }
    rig->animation(AnimationRecord{.seq = "fall",
                                   .track = 0,
                                   .onComplete = guard([this](const TrackEventInfo&) { fallDone(); }),
                                   .onEvent = guard([this](const TrackEventInfo&) {
                                       playClip("swoosh");
                                       // One name for every event: each timer still fires.
                                       book.gal->timer("wings", kWings,
                                                       std::function<void()>(guard([this] { playClip("wings"); })));
                                   })});
}

// The flag is set before the timers are started, so a second call that comes before they fire does
// nothing. Without it the second scene could be built twice and a part skipped.
void Page13::fallDone() {
    if (secondScene) return;
    secondScene = true;
    // The 0 ms timer moves the building out of the rig's completion callback, from which this
    // method is usually called.
    book.gal->timer("draw", 0, std::function<void()>(guard([this] {
                        book.plist->createObj({.list = lists["part2"], .group = &groups, .pageGroup = pageGroup});
                    })));
    // This must come after "draw": `partPlay` starts part 4, which looks up the rings and "vorla"
    // by name. The leaves are deleted and their registry entry erased together, so the name does
    // not outlast them.
    book.gal->timer("delete", 0, std::function<void()>(guard([this] {
                        book.particles2->deleteLeaves();
                        book.plist->registry().erase("leaves");
                        book.gal->partPlay();
                    })));
}

// The spinning starts at once, while vorla's entrance is spread over two timers, at 1 ms and 100
// ms.
void Page13::part4() {
    if (auto* objs = objects()) spinCloudRings(book, *objs, kFirstTurn, kTurnStep);
    // The entrance starts while the group is still at alpha 0, so about its first 99 ms pass
    // unseen and vorla is already in motion when shown.
    book.gal->timer("in", 1, std::function<void()>(guard([this] {
                        auto* objs = objects();
                        auto rig = objs ? rigOf(objs->get("vorla")) : nullptr;
                        if (!rig) return;
                        // The rig holds this callback, so it captures a weak pointer, not one that
                        // could keep the rig alive.
                        std::weak_ptr<Rig> wr = rig;
                        rig->animation(
                            AnimationRecord{.seq = "in", .track = 0, .onComplete = [wr](const TrackEventInfo&) {
                                                if (auto r = wr.lock())
                                                    r->animation(
                                                        AnimationRecord{.seq = "hover", .track = 0, .loop = true});
                                            }});
                    })));
    // A separate timer shows the group, so its alpha rises even if the rig was not found.
    book.gal->timer("in2", 100, std::function<void()>(guard([this] {
                        if (auto g = groups.get("vorla")) g->alpha = 1;
                    })));
}

// "out" goes on track 0, where it takes the place of the endless "hover".
void Page13::part5() {
    if (auto* objs = objects())
        if (auto rig = rigOf(objs->get("vorla")))
            rig->animation(AnimationRecord{.seq = "out", .track = 0, .mixThis = 0.5});
    // The page turn waits for this timer and not for the end of "out", so it comes even without
    // the rig. If "out" runs longer than `kNextPage`, the turn cuts into it.
    book.gal->timer("nextPage", kNextPage, std::function<void()>(guard([this] { book.gal->partPlay(); })));
}

}  // namespace book
