#include "book/pages/page_5.h"

#include <algorithm>

#include "book/book.h"
#include "engine/include/engine/engine.h"

namespace book {

float Page5::growth(double accelData) {
    // A reading beyond one gravity (a shake) keeps the largest size.
    return float(std::clamp(1 + accelData * 0.3, 1.0, 1.3));
}

void Page5::buildLists() {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const std::string pg = folder;  // "pg5/"
    auto image = [&pg](std::string name, float x, float y, float w, float h) {
        return ObjectRow{.gen = "imageRect", .name = name, .x = x, .y = y, .w = w, .h = h, .imgFile = pg + name};
    };

    lists["part1"] = {
        GroupRow{.group = "bg1"},
        ObjectRow{.gen = "rect", .name = "sky", .x = CX, .y = CY, .w = W, .h = H, .fill = white},
        GroupRow{.group = "bgTrees", .accel = 1, .direction = -1, .limit = 0.4f},
        image("bg_r", W * 0.75f, CY, W / 2 + 100, H),
        image("bg_l", W * 0.25f, CY, W / 2 + 100, H),
        image("sunlight", CX + 500, 360, 800, 800),
        GroupRow{.group = "tree1", .x = CX + 100, .accel = 2},
        image("tree_l", CX - 300, CY, 700, 1536),
        image("tree_r", CX + 300, CY, 700, 1536),
        GroupRow{.group = "rudo", .accel = 3},
        ObjectRow{.gen = "imageRect",
                  .name = "rudo",
                  .x = CX - 480,
                  .y = H - 400,
                  .w = 520,
                  .h = 720,
                  .imgFile = pg + "rudo",
                  .blink = true},
        ObjectRow{.gen = "imageRect",
                  .name = "rudo_blink",
                  .x = CX - 480,
                  .y = H - 400,
                  .w = 520,
                  .h = 720,
                  .imgFile = pg + "rudo_blink",
                  .alpha = 0},
    };
}

void Page5::create(const PageParams& params) {
    PageTemplate::create(params);
    part.clear();
    accelListener_ = 0;

    // 1. The scene (the factory's tilt listener comes with it)
    buildLists();
    createList("part1");

    // 2. The page's own listener, after the factory's: the factory has stored this
    //    sample in accelData when it runs.
    accelListener_ = book.eng.events.addAccelListener(guard([this](const engine::AccelEvent&) { onAccel(); }),
                                                      visitScope);

    part.push_back([] {});  // text 1 and its narration only
}

void Page5::onAccel() {
    if (!book.plist->hasAccelSample) return;
    const float s = growth(book.plist->accelData);
    for (const char* n : {"tree1", "rudo"})
        if (auto g = groups.get(n)) g->xScale = g->yScale = s;
}

void Page5::dispose() { accelListener_ = 0; }  // the listener goes with the visit

}  // namespace book
