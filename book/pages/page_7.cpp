/*
 * Shows a machine, drawn as a rig, with a smoke plume that follows its exhaust while it moves.
 * create builds the scene, starts the plume at the exhaust point and adds a frame listener,
 * through which moveSmoke passes the current point to the particles. Part 1 loops one clip of the
 * rig; part 2 plays a second clip that leads by an event into a third, whose events trigger a
 * sound. The listener's id also serves as the switch that lets moveSmoke work.
 */
#include "book/pages/page_7.h"

#include "book/book.h"
#include "book/framework/audio_player.h"
#include "book/framework/gal.h"
#include "book/framework/rigtrigger.h"
#include "book/presets/particles1.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kSky{0.80f, 0.86f, 0.90f, 1};
constexpr engine::Color kGround{0.60f, 0.52f, 0.40f, 1};

}  // namespace

Page7::Page7(Book& b) : PageTemplate(b) {}
Page7::~Page7() = default;

SceneList Page7::sceneList() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);

    SceneList l;
    l.push_back(GroupRow{.group = "sky"});
    l.push_back(ObjectRow{.gen = "rect", .name = "sky", .x = CX, .y = CY, .w = W + 200, .h = H, .fill = kSky});
    // The ramp shares its x, CX + 324, with the machine rig further down; a change to one needs
    // the same change to the other.
    l.push_back(img("ramp", CX + 324, H - 330, 900, 300));
    l.push_back(ObjectRow{.gen = "imageRect",
                          .name = "ground",
                          .x = CX,
                          .y = H - 150,
                          .w = W + 300,
                          .h = 420,
                          .imgFile = "com/ground1",
                          .fill = kGround});

    l.push_back(GroupRow{.group = "mid3", .accel = 1, .direction = -1, .limit = 0.3f});
    l.push_back(img("mid3_r", W - 460, CY - 60, 1000, 1300));
    l.push_back(img("mid3_l", 460, CY - 60, 1000, 1300));

    l.push_back(GroupRow{.group = "mid2", .accel = 2});
    l.push_back(img("mid2_l", 360, CY + 160, 800, 1150));
    l.push_back(img("mid2_r", W - 360, CY + 160, 800, 1150));
    l.push_back(img("mid2_centre", CX, H - 520, 1400, 700));

    l.push_back(GroupRow{.group = "mid1", .accel = 3});
    l.push_back(img("mid1_l", 240, CY + 280, 640, 1000));
    l.push_back(img("mid1_r", W - 240, CY + 280, 640, 1000));
    l.push_back(img("bush", CX - 360, H - 250, 900, 520, "bush1"));

    // Empty when built. It has the same tilt layer number as the machine, so that the plume and
    // the exhaust shift alike.
    l.push_back(GroupRow{.group = "smoke", .alpha = 0.6f, .accel = 4});  // receives the puffs
    l.push_back(GroupRow{.group = "machine", .accel = 4});
    l.push_back(ObjectRow{.gen = "rig",
                          .name = "machine",
                          .x = CX + 324,
                          .y = H - 300,
                          .kind = RigRowPart{.data = "8_machine"}});

    l.push_back(GroupRow{.group = "fg", .accel = 5});
    l.push_back(img("fg_r", W - 300, CY + 200, 700, 1200));

    // Factor 0 keeps this overlay still under tilt: its main picture is exactly the size of the
    // screen, and a shift would uncover an edge.
    l.push_back(GroupRow{.group = "binocs", .accel = 6, .factor = 0});
    l.push_back(img("binocs", CX, CY, W, H));
    ObjectRow scope = img("scope", CX, CY, 420, 420);
    scope.alpha = 0.65f;
    l.push_back(scope);
    l.push_back(img("scope_right", W - 260, CY, 420, 420));
    l.push_back(img("scope_left", 260, CY, 420, 420));
    return l;
}

// Gives a point in every case: the bone if there is a rig, else the object's own place, else the
// middle of the screen. The bone moves with the clip being played, which is why the point is read
// again for each frame.
engine::Point Page7::exhaust() {
    auto* objs = objects();
    auto holder = objs ? objs->get("machine") : nullptr;
    if (auto rig = rigOf(holder)) return rig->bonePoint("exhaust");
    return holder ? engine::Point{holder->x, holder->y} : engine::Point{float(screenCenterX), float(screenCenterY)};
}

void Page7::create(const PageParams& params) {
    PageTemplate::create(params);
    lists["setup"] = sceneList();
    createList("setup");

    // The plume, from the exhaust of the machine in its setup pose.
    const engine::Point src = exhaust();
    // The path ends 100 short of the right edge and one picture height, 255, above the top.
    if (auto smoke = groups.get("smoke"))
        book.particles1->smoke({.imgFile = "images/com/smoke.png",
                                .imgW = 255,
                                .imgH = 255,
                                .group = smoke,
                                .number = 60,
                                .xStart = src.x,
                                .yStart = src.y,
                                .xEnd = float(screenWidth) - 100,
                                .yEnd = -255,
                                .speed = 2});

    // If create runs again while an id is still held, the old listener goes first; otherwise
    // moveSmoke would run twice a frame.
    if (moveSmokeListener) book.eng.events.removeFrameListener(moveSmokeListener);
    moveSmokeListener = book.eng.events.addFrameListener(guard([this](const engine::FrameEvent&) { moveSmoke(); }),
                                                         visitScope);

    bindParts<Page7>({&Page7::part1, &Page7::part2});
}

// With the id at 0 moveSmoke returns at once, even if a frame still reaches it.
void Page7::dispose() {
    moveSmokeListener = 0;  // the listener goes with the visit
}

void Page7::moveSmoke() {
    if (!moveSmokeListener) return;
    const engine::Point p = exhaust();
    book.particles1->smokeAlter({.xStart = p.x, .yStart = p.y});
}

void Page7::part1() {
    auto* objs = objects();
    if (auto rig = rigOf(objs ? objs->get("machine") : nullptr))
        rig->animation(AnimationRecord{.seq = "loop1", .loop = true});
}

// The order is "cut", then "loop2" at the first event of "cut", then the sound at each event of
// "loop2". The switch hangs on that first event: without it "loop2" would not start. The event of
// "cut" itself plays no sound.
void Page7::part2() {
    auto* objs = objects();
    auto rig = rigOf(objs ? objs->get("machine") : nullptr);
    if (!rig) return;
    // The rig keeps the callback, so a strong pointer captured in it would make the rig own itself
    // and stay in memory.
    std::weak_ptr<Rig> wrig = rig;
    // The first event of "cut" turns the machine to "loop2"; that request replaces the
    // callbacks, so from then on every event of "loop2" plays "claw".
    auto claw = guard([this](const TrackEventInfo&) { playClip("claw"); });
    rig->animation(AnimationRecord{.seq = "cut", .mixThis = 0.5, .onEvent = [wrig, claw](const TrackEventInfo&) {
                                       auto r = wrig.lock();
                                       if (!r) return;
                                       r->animation(AnimationRecord{.seq = "loop2", .loop = true, .onEvent = claw});
                                   }});
}

}  // namespace book
