#include "book/pages/page_12.h"

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/gal.h"
#include "book/presets/particles2.h"
#include "engine/include/engine/engine.h"

namespace book {

SceneList Page12::part1List() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const std::string f = folder;

    SceneList l;
    // The sky is a picture here, and the tap target.
    l.push_back(GroupRow{.group = "sky2", .accel = 1, .factor = 0.f});
    l.push_back(imgAt("sky", CX, CY, W, H, f + "bg"));
    // Receives the falling leaves.
    l.push_back(GroupRow{.group = "leaves", .accel = 2, .factor = 0.f});
    l.push_back(GroupRow{.group = "tree", .accel = 3, .factor = 0.3f});
    l.push_back(imgAt("tree", CX + 260, CY - 120, 1400, 1000));
    ObjectRow rudo = imgAt("rudo", 760, H - 110, 400, 560);
    rudo.anchor = AnchorPoint{0.5f, 1};  // turns about his feet
    l.push_back(rudo);
    l.push_back(imgAt("branch", CX + 380, 300, 1200, 520));
    return l;
}

void Page12::create(const PageParams& params) {
    PageTemplate::create(params);
    lists["part1"] = part1List();
    createList("part1");

    // The leaves fall from the start until the page is left.
    Particles2* p2 = book.particles2.get();
    auto leaves = p2->create({.preset = "fallingLeaves",
                              .obj = {.file = "images/com/leaf.png", .w = 120, .h = 54},
                              .num = 30,
                              .clr = {{45 / 255.f, 61 / 255.f, 47 / 255.f, 1},
                                      {135 / 255.f, 162 / 255.f, 139 / 255.f, 1},
                                      {75 / 255.f, 97 / 255.f, 77 / 255.f, 1}},
                              .speed = 500,
                              .group = groups.get("leaves")});
    if (leaves) book.plist->registry().set("leaves", leaves);

    bindParts<Page12>({&Page12::part1});
}

void Page12::part1() {
    if (tiltListener) return;  // the watch runs once per visit
    // The reference is the latest reading, or the first one to come.
    reference.reset();
    if (book.plist->hasAccelSample) reference = book.plist->accelData;
    tiltListener = book.eng.events.addAccelListener(guard([this](const engine::AccelEvent&) { onTilt(); }), visitScope);
}

void Page12::onTilt() {
    const double value = book.plist->accelData;
    if (!reference) {
        reference = value;
        return;
    }
    // A hair of slack, so that a change of exactly the threshold counts as it reads.
    constexpr double kSlack = 1e-9;
    std::optional<float> target;
    if (value - *reference >= kThreshold - kSlack) target = kUpright;
    else if (*reference - value > kThreshold + kSlack) target = kLeaning;
    if (target) {
        if (auto rudo = objects() ? objects()->get("rudo") : nullptr)
            book.animpresets->create(
                {.obj = rudo, .tag = std::string("rudo"), .time = kTurn, .rotation = *target, .ease = "outBack"});
    }
    reference = value;
}

void Page12::dispose() {
    tiltListener = 0;  // the listener goes with the visit
    reference.reset();
}

}  // namespace book
