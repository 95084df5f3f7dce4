/*
 * Builds the scene in its settled place, shifts groups away from it, and lets part 2 bring them
 * back. Part 1 loops the skeleton's idle; part 2 stops it, starts the pan and the head's tilt at
 * once and leaves the skeleton's next clips to three timers; part 3 fades rudo's group over to its
 * second picture. The link between shift and part 2 is the y stored when the list was built, so
 * shift must come after createList.
 */
#include "book/pages/page_4.h"

#include <map>

#include "book/book.h"
#include "book/framework/anchorgroups.h"
#include "book/framework/animpresets.h"
#include "book/framework/gal.h"
#include "book/framework/rigtrigger.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

engine::Color rgb255(float r, float g, float b) { return {r / 255.f, g / 255.f, b / 255.f, 1}; }

}  // namespace

// With narration on, a language such as "de" gets the "en" row, and at("en") would throw if that
// row were removed. The times returned are the bare cues; part2 adds the 1000 ms.
std::array<double, 3> Page4::cueList(const std::string& lang, bool voOn) {
    static const std::map<std::string, std::array<double, 3>> kCues{
        {"en", {3500, 7050, 8490}},
        {"fr", {3500, 7050, 8490}},
        {"mi", {3500, 7050, 8490}},
    };
    // Narration off ignores the language. With the added second the three clips start 1000, 5050
    // and 6440 ms into the part.
    if (!voOn) return {0, 4050, 5440};
    auto it = kCues.find(lang);
    // A language without a row of its own follows the English recording's times.
    return it != kCues.end() ? it->second : kCues.at("en");
}

void Page4::buildLists() {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY), s = float(scale);
    const std::string pg = folder;  // "pg4/"
    auto image = [&pg](std::string name, float x, float y, float w, float h) {
        return ObjectRow{.gen = "imageRect", .name = name, .x = x, .y = y, .w = w, .h = h, .imgFile = pg + name};
    };
    const float rudoX = CX + 560;

    // The groups bg and ground are not in kShiftList and keep still during the pan. The ground
    // stands on the screen's lower edge and is 520 high, so grad, with its bottom at H - 520, sits
    // on the ground's top edge.
    lists["setup"] = {
        GroupRow{.group = "bg", .accel = 1, .factor = 0, .limit = 0.3f},
        ObjectRow{.gen = "rect", .name = "bg", .x = CX, .y = CY, .w = W, .h = H, .fill = rgb255(145, 84, 85)},
        GroupRow{.group = "bg2", .accel = 2, .direction = -1},
        image("bg2_l", W * 0.25f, CY - 150, W / 2 + 100, H),
        image("bg2_r", W * 0.75f, CY - 150, W / 2 + 100, H),
        GroupRow{.group = "bg1", .accel = 2},
        image("bg1_l", 300, CY, 680, 1020),
        image("bg1_r", W - 300, CY, 680, 1020),
        GroupRow{.group = "ground", .scale = s * 1.1f, .accel = 3, .factor = 0.05f},
        ObjectRow{.gen = "imageRect",
                  .name = "ground",
                  .x = CX,
                  .y = H,
                  .w = W,
                  .h = 520,
                  .imgFile = pg + "ground",
                  .anchor = AnchorPoint{0.5f, 1}},
        ObjectRow{.gen = "imageRect",
                  .name = "grad",
                  .x = CX,
                  .y = H - 520,
                  .w = W,
                  .h = 74,
                  .imgFile = pg + "grad",
                  .anchor = AnchorPoint{0.5f, 1}},
        GroupRow{.group = "mid", .accel = 4},
        image("mid2_l", 420, CY + 60, 600, 900),
        image("mid2_r", W - 420, CY + 60, 600, 900),
        image("mid1_l", 200, CY + 160, 600, 900),
        image("mid1_r", W - 200, CY + 160, 600, 900),
        GroupRow{.group = "fore", .accel = 5},
        image("fg2_l", 160, H - 260, 520, 780),
        image("fg2_r", W - 160, H - 260, 520, 780),
        GroupRow{.group = "mirel", .accel = 6},
        ObjectRow{.gen = "imageRect",
                  .name = "mirel",
                  .x = CX - 520,
                  .y = H - 120,
                  .w = 400,
                  .h = 560,
                  .imgFile = pg + "mirel",
                  .anchor = AnchorPoint{0.5f, 1}},
        GroupRow{.group = "tesk", .accel = 6},
        ObjectRow{.gen = "rig", .name = "tesk", .x = CX, .y = H - 230, .kind = RigRowPart{.data = "4_tesk"}},
        GroupRow{.group = "rudo", .anchor = std::string("none"), .accel = 6},
        ObjectRow{.gen = "imageRect",
                  .name = "rudo_shad",
                  .x = rudoX,
                  .y = H - 110,
                  .w = 500,
                  .h = 140,
                  .imgFile = pg + "rudo_shad",
                  .alpha = 0.5f},
        image("rudo_head", rudoX, H - 640, 380, 520),
        image("rudo_bod", rudoX, H - 330, 380, 520),
        ObjectRow{.gen = "imageRect",
                  .name = "rudo2",
                  .x = rudoX,
                  .y = H - 420,
                  .w = 440,
                  .h = 610,
                  .imgFile = pg + "rudo2",
                  .alpha = 0,
                  .blink = true},
        ObjectRow{.gen = "imageRect",
                  .name = "rudo2_blink",
                  .x = rudoX,
                  .y = H - 420,
                  .w = 440,
                  .h = 610,
                  .imgFile = pg + "rudo2_blink",
                  .alpha = 0},
    };
}

void Page4::create(const PageParams& params) {
    PageTemplate::create(params);  // the template's (still empty) "setup"
    part.clear();

    // 1. The scene; every group keeps its built y in yOrig.
    buildLists();
    createList("setup");

    // 2. Out of place: the first four down by a running offset, then the children up.
    shift();

    bindParts<Page4>({&Page4::part1, &Page4::part2, &Page4::part3});
}

// The running offset gives bg2 +100, bg1 0, mid -100 and fore -200, with y growing downwards;
// mirel, tesk and rudo take their values from the map. The changes are added to y, so a second
// call would shift the groups twice.
void Page4::shift() {
    float offset = 100;
    const std::map<std::string, float> up{{"mirel", -200}, {"tesk", -180}, {"rudo", -160}};
    for (const char* n : kShiftList) {
        auto g = groups.get(n);
        auto it = up.find(n);
        const float dy = it != up.end() ? it->second : offset;
        // The offset falls even when the group is missing, so a name added early in kShiftList
        // changes the offsets of those after it.
        if (it == up.end()) offset -= 100;
        if (g) g->y += dy;
    }
}

void Page4::part1() {
    ObjectRegistry* objs = objects();
    if (auto rig = objs ? rigOf(objs->get("tesk")) : nullptr)
        rig->animation(AnimationRecord{.seq = "1_idle", .loop = true});
}

// The pan aims at the stored y and does not undo the offsets, so shift's numbers can change
// without a change here. It takes 1600 ms: with narration on it is over before the first clip at
// 4500 ms, with narration off that clip starts at 1000 ms, during the pan.
void Page4::part2() {
    ObjectRegistry* objs = objects();
    // 1. The camera tilts down: every shifted group back to its built y.
    for (const char* n : kShiftList)
        if (auto g = groups.get(n))
            if (const PageObject* po = pageObject(g); po && po->yOrig)
                book.animpresets->create({.obj = g, .time = 1600, .y = *po->yOrig, .ease = "inOutQuad"});

    // 2. "tesk" stops: track 0 fades out at once.
    auto tesk = objs ? objs->get("tesk") : nullptr;
    if (auto rig = rigOf(tesk)) rig->animation(AnimationRecord{.stop = true});

    // 3. The cues of the narration
    const auto cues = cueList(book.gal->lang, book.gal->isVoOn);
    // The timers hold the skeleton weakly so that a pending one does not keep it alive; the rig is
    // looked up anew when a timer fires.
    std::weak_ptr<engine::DisplayObject> wt = tesk;
    auto request = [wt](AnimationRequest req) {
        return [wt, req] {
            if (auto rig = rigOf(wt.lock())) rig->animation(req);
        };
    };
    book.gal->timer("first", cues[0] + 1000, request({{.seq = "2_flap", .loop = true}}));
    book.gal->timer("call", cues[1] + 1000, request({{.seq = "3_call"}}));
    // One request fills two tracks: the warning once on track 0 and the idle looping on track 1.
    book.gal->timer("warn", cues[2] + 1000,
                    request({{.seq = "4_warn", .track = 0}, {.seq = "1_idle", .track = 1, .loop = true}}));

    // 4. "rudo" tilts his head about its bottom-right corner.
    if (auto head = objs ? objs->get("rudo_head") : nullptr) {
        // The anchor is set first because the rotation turns about it, and the target is worked
        // out from the x and y that hold after that change.
        anchorgroups::create(*head, 1, 1);
        book.animpresets->create(
            {.obj = head, .time = 700, .x = head->x - 15, .y = head->y + 32, .rotation = 8, .ease = "inOutQuad"});
    }
}

void Page4::part3() {
    ObjectRegistry* objs = objects();
    // 1.
    if (auto rig = objs ? rigOf(objs->get("tesk")) : nullptr) rig->animation(AnimationRecord{.seq = "1_idle"});
    // 2. Head, body and shadow give way to the second pose.
    book.gal->timer("show", 500, std::function<void()>(guard([this] {
                        // The group is looked up when the timer fires. Each child gets its own
                        // fade, so the shadow goes from 0.5 to 0 while rudo2 goes from 0 to 1; a
                        // picture added to the group would fade out too unless it is named rudo2.
                        auto g = groups.get("rudo");
                        if (!g) return;
                        const auto children = g->children();
                        for (auto& c : children)
                            if (c)
                                book.animpresets->create(
                                    {.obj = c, .time = 1000, .alpha = c->name == "rudo2" ? 1.f : 0.f});
                    })));
}

}  // namespace book
