/*
 * Lays out the scene as a list of rows, builds it once, starts a plume at each exhaust and binds
 * the two parts. The order in create matters, because the rig and the smoke groups are looked up
 * among what createList has built. The parts find the machine and the groups again by name, so a
 * name changed in sceneList must also change in create and in the parts; a name that is not found
 * is skipped.
 */
#include "book/pages/page_8.h"

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/gal.h"
#include "book/framework/rigtrigger.h"
#include "book/presets/particles1.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kSky{0.86f, 0.84f, 0.78f, 1};
constexpr engine::Color kGround{0.58f, 0.50f, 0.36f, 1};

}  // namespace

Page8::Page8(Book& b) : PageTemplate(b) {}
Page8::~Page8() = default;

SceneList Page8::sceneList() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const std::string p14 = "pg14/";

    SceneList l;
    l.push_back(GroupRow{.group = "sky"});
    l.push_back(ObjectRow{.gen = "rect", .name = "sky", .x = CX, .y = CY, .w = W, .h = H, .fill = kSky});

    l.push_back(GroupRow{.group = "ground2", .accel = 1, .factor = 0});
    // Centred 200 above the bottom edge and 520 tall, the ground runs from H - 460 to H + 60; the
    // extra 200 of width leaves 100 to spare on each side.
    l.push_back(ObjectRow{.gen = "imageRect",
                          .name = "ground",
                          .x = CX,
                          .y = H - 200,
                          .w = W + 200,
                          .h = 520,
                          .imgFile = "com/ground1",
                          .fill = kGround});

    l.push_back(GroupRow{.group = "bg2", .accel = 2, .factor = 0.2f, .direction = -1});
    l.push_back(imgAt("bg2_r", W - 520, CY - 100, 1024, 1336, p14 + "bg2_r"));
    l.push_back(imgAt("bg2_l", 520, CY - 100, 1024, 1336, p14 + "bg2_l"));
    l.push_back(imgAt("mid_r2", W - 640, H - 560, 1400, 800, p14 + "mid_r2"));
    l.push_back(imgAt("mid_r1", W - 520, H - 460, 1400, 700, p14 + "mid_r1"));

    l.push_back(GroupRow{.group = "mid2", .accel = 3, .factor = 0.22f});
    l.push_back(imgAt("tree1", 560, CY - 120, 1300, 1000, "pg8/tree1"));
    l.push_back(imgAt("rudo", 720, H - 330, 130, 180, "pg8/rudo"));
    l.push_back(imgAt("mid_l", 250, CY, 700, 1300, p14 + "mid_l"));

    // The machine's origin on the right edge, 120 above the bottom; its plumes' groups
    // share its layer.
    l.push_back(GroupRow{.group = "machine", .accel = 4, .factor = 0.3f});
    l.push_back(
        ObjectRow{.gen = "rig", .name = "machine", .x = W, .y = H - 120, .kind = RigRowPart{.data = "9_machine2"}});
    // These rows name only the layer; the factor 0.3 stands in the machine's row. They list no
    // objects: create finds them as "smoke_" + side and passes them to the particles.
    l.push_back(GroupRow{.group = "smoke_R", .accel = 4});
    l.push_back(GroupRow{.group = "smoke_L", .accel = 4});

    l.push_back(GroupRow{.group = "fore2", .accel = 5, .factor = 0.6f});
    l.push_back(imgAt("fore_l", 220, CY + 100, 600, 1400, p14 + "fore_l"));
    l.push_back(imgAt("fore_r", W - 220, CY + 100, 600, 1400, p14 + "fore_r"));
    return l;
}

void Page8::create(const PageParams& params) {
    PageTemplate::create(params);
    lists["setup"] = sceneList();
    createList("setup");

    // The plumes, right then left, from the exhausts in the setup pose. Their sources stay
    // fixed inside their groups, which move with the machine.
    auto* objs = objects();
    auto rig = rigOf(objs ? objs->get("machine") : nullptr);
    for (const std::string side : {"R", "L"}) {
        auto group = groups.get("smoke_" + side);
        if (!group) continue;
        // Without a rig the plume starts at the machine's origin, the same W and H - 120 as its
        // row in sceneList, so the two must change together.
        const engine::Point src = rig ? rig->bonePoint("exhaust" + side)
                                      : engine::Point{float(screenWidth), float(screenHeight) - 120};
        sources[side] = src;
        // The end point lies 100 to the right of the source and at y -255, one image height above
        // the top of the screen, however high the exhaust sits.
        book.particles1->smoke({.imgFile = "images/com/smoke.png",
                                .imgW = 255,
                                .imgH = 255,
                                .group = group,
                                .number = 60,
                                .xStart = src.x,
                                .yStart = src.y,
                                .xEnd = src.x + 100,
                                .yEnd = -255,
                                .speed = 2,
                                .alpha = 0.4f});
    }

    bindParts<Page8>({&Page8::part1, &Page8::part2});
}

void Page8::part1() {
    auto* objs = objects();
    auto rig = rigOf(objs ? objs->get("machine") : nullptr);
    if (rig) rig->animation(AnimationRecord{.seq = "loopIN", .loop = true});
    // The callback holds the rig weakly: a running tween does not keep it alive, and if it is gone
    // by then nothing is played.
    std::weak_ptr<Rig> wrig = rig;
    for (const char* name : {"machine", "smoke_R", "smoke_L"}) {
        auto g = groups.get(name);
        if (!g) continue;
        // The target counts from the group's present x: a group at 0 ends at -555, and a second
        // run of the part would carry it on to -1110. The three groups get the same distance and
        // time, which keeps the plumes with the machine.
        TweenParams t{.obj = g, .time = kDriveMs, .x = g->x - kDrive};
        // Only the machine's own move ends the drive-in.
        if (std::string(name) == "machine")
            t.onComplete = [wrig](const engine::ObjectPtr&) {
                if (auto r = wrig.lock()) r->animation(AnimationRecord{.seq = "stop", .loop = true, .mixThis = 1});
            };
        book.animpresets->create(t);
    }
}

void Page8::part2() {
    playClip("grevok");
    auto* objs = objects();
    auto rig = rigOf(objs ? objs->get("machine") : nullptr);
    // The clip has already been started, so it plays even without a rig; the animation and its
    // event sounds then drop out.
    if (!rig) return;
    rig->animation(AnimationRecord{.seq = "popUp", .track = 1, .onEvent = guard([this](const TrackEventInfo&) {
                                                                   playClip("cPop");
                                                               })});
}

}  // namespace book
