/*
 * Builds the scene from one list and changes the children's poses by fading pictures against each
 * other. Each child has pictures numbered 1 to 3, of which the list shows only the first; parts 2
 * and 3 call crossFade, which finds them in the registry by name and number. The names in the list
 * must therefore match kChildren plus a digit. Each fade starts from the pose the part before left
 * visible, so the parts have to play in order.
 */
#include "book/pages/page_3.h"

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

// Maps components of 0 to 255 onto 0 to 1, so 230 gives about 0.9; nothing is clamped.
engine::Color rgb255(float r, float g, float b) { return {r / 255.f, g / 255.f, b / 255.f, 1}; }

}  // namespace

void Page3::buildLists() {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY), s = float(scale);
    const std::string pg = folder;  // "pg3/"
    // The name is both the registry name and the file name in the page's folder. Alpha is written
    // only when it differs from 1; otherwise the row keeps its default.
    auto image = [&pg](std::string name, float x, float y, float w, float h, float alpha = 1) {
        ObjectRow r{.gen = "imageRect", .name = name, .x = x, .y = y, .w = w, .h = h, .imgFile = pg + name};
        if (alpha != 1) r.alpha = alpha;
        return r;
    };
    // The children stand in a row; each pose of a child at the same place.
    const float mirelX = CX - 520, teskX = CX - 80, rudoX = CX + 380, feetY = H - 430;

    // Poses 2 and 3 start at alpha 0, ready to be faded in. The picture rudo1 is in layer 8 near
    // the right edge, but rudo2 and rudo3 are in layer 6 at rudoX, so his first fade also takes
    // him to another place.
    lists["part1"] = {
        GroupRow{.group = "sky"},
        ObjectRow{.gen = "rect", .name = "sky", .x = CX, .y = CY, .w = W, .h = H, .fill = rgb255(248, 255, 229)},
        GroupRow{.group = "mt", .accel = 1, .direction = -1, .limit = 0.2f},
        image("mountains1", CX, CY - 100, W * 1.1f * s, H),
        GroupRow{.group = "bg1", .accel = 2},
        ObjectRow{.gen = "imageRect",
                  .name = "ground1",
                  .x = CX,
                  .y = H,
                  .w = W,
                  .h = 620,
                  .imgFile = "com/ground1",
                  .fill = rgb255(230, 255, 186),
                  .anchor = AnchorPoint{0.5f, 1}},
        image("bg1_l1", 420, H - 560, 980, 700),
        image("bg1_r1", W - 420, H - 560, 980, 700),
        GroupRow{.group = "sun1", .accel = 3, .direction = -1},
        ObjectRow{.gen = "imageRect",
                  .name = "sunshine1",
                  .x = W - 420,
                  .y = 340,
                  .w = 800,
                  .h = 800,
                  .imgFile = pg + "sunshine1",
                  .suffix = ""},
        GroupRow{.group = "mid2", .accel = 4},
        image("mid2_r1", W - 350, H - 640, 840, 600),
        image("mid2_l1", 350, H - 640, 840, 600),
        GroupRow{.group = "mid", .accel = 5},
        image("tree1", CX + 120, CY - 120, 1120, 800),
        GroupRow{.group = "characters", .accel = 6},
        image("tesk1", teskX, feetY, 360, 500),
        image("tesk2", teskX, feetY, 360, 500, 0),
        image("tesk3", teskX, feetY, 360, 500, 0),
        image("mirel1", mirelX, feetY, 360, 500),
        image("mirel2", mirelX, feetY, 360, 500, 0),
        image("mirel3", mirelX, feetY, 360, 500, 0),
        image("rudo2", rudoX, feetY, 360, 500, 0),
        image("rudo3", rudoX, feetY, 360, 500, 0),
        image("mid_l1", 360, H - 260, 700, 500),
        image("mid_l2", CX - 260, H - 200, 700, 500),
        image("mid_r1", W - 360, H - 240, 700, 500),
        GroupRow{.group = "fore", .accel = 7, .factor = 0.4f},
        image("fore_l1", 220, H - 180, 700, 500),
        image("branch2", 300, 160, 840, 600),
        image("fore_r1", W - 220, H - 180, 700, 500),
        image("branch1", W - 300, 140, 840, 600),
        GroupRow{.group = "rudoFore", .accel = 8, .factor = 0.5f},
        ObjectRow{.gen = "imageRect",
                  .name = "rudo1",
                  .x = W - 330,
                  .y = H - 420,
                  .w = 520,
                  .h = 720,
                  .imgFile = pg + "rudopov",
                  .blink = true},
        ObjectRow{.gen = "imageRect",
                  .name = "rudo1_blink",
                  .x = W - 330,
                  .y = H - 420,
                  .w = 520,
                  .h = 720,
                  .imgFile = pg + "rudopov_blink",
                  .alpha = 0},
    };
}

void Page3::create(const PageParams& params) {
    PageTemplate::create(params);
    part.clear();
    buildLists();
    createList("part1");

    // The position in this list is the part number, so the null entry keeps the first fade at part
    // 2.
    bindParts<Page3>({
        nullptr,  // text 1 and its narration only
        [](Page3& p) { p.crossFade(1); },
        [](Page3& p) { p.crossFade(2); },
    });
}

// The old and the new pose fade at the same time: crossFade(2) takes mirel2 to alpha 0 and mirel3
// to 1, and likewise tesk and rudo. A picture missing from the registry is skipped, so from = 3
// would fade out the last pose with nothing to replace it.
void Page3::crossFade(int from) {
    ObjectRegistry* objs = objects();
    if (!objs) return;
    for (int to : {0, 1})
        for (const char* child : kChildren)
            if (auto o = objs->get(std::string(child) + std::to_string(from + to)))
                book.animpresets->create({.obj = o, .time = 1000, .alpha = float(to)});
}

}  // namespace book
