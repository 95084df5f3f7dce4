#include "book/pages/page_6.h"

#include "book/book.h"
#include "book/framework/anchorgroups.h"
#include "book/framework/animpresets.h"
#include "book/framework/gal.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kSky{0.78f, 0.91f, 0.85f, 1};
constexpr engine::Color kGround{0.52f, 0.62f, 0.36f, 1};

}  // namespace

SceneList Page6::sceneList() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);

    SceneList l;
    // The backdrop: the tap target of parts 2 and 3.
    l.push_back(GroupRow{.group = "sky2"});
    l.push_back(ObjectRow{.gen = "rect", .name = "bg", .x = CX, .y = CY, .w = W, .h = H, .fill = kSky});

    l.push_back(GroupRow{.group = "bg", .accel = 1, .direction = -1, .limit = 0.3f});
    l.push_back(img("mountain", CX, H - 700, W + 400, 560));
    ObjectRow ground{.gen = "imageRect",
                     .name = "ground",
                     .x = CX,
                     .y = H - 260,
                     .w = W + 400,
                     .h = 560,
                     .imgFile = "com/ground1",
                     .fill = kGround};
    l.push_back(ground);
    l.push_back(img("bg1_l", 330, CY + 60, 700, 1050));

    // The right-hand wood, scaled by the display's scale about its bottom right corner,
    // which stays in the screen's corner. The back picture spans the whole group, so the
    // shaking trees inside it never change the group's box.
    l.push_back(
        GroupRow{.group = "bg_r", .anchor = AnchorPoint{1, 1}, .x = W, .y = H, .scale = float(scale), .accel = 2});
    l.push_back(img("bg1_r_back", 1548, 888, 1000, 1296));
    l.push_back(img("bg1_r_tree1", 1280, 640, 420, 620));
    l.push_back(img("bg1_r_trunk1", 1280, 1130, 110, 420));
    l.push_back(img("bg1_r_tree2", 1560, 600, 460, 680));
    l.push_back(img("bg1_r_trunk2", 1560, 1150, 120, 420));
    l.push_back(img("bg1_r_tree3", 1830, 660, 400, 600));
    l.push_back(img("bg1_r_fore", 1548, 1330, 980, 400));

    l.push_back(GroupRow{.group = "mid", .accel = 3});
    l.push_back(img("mid", CX, H - 250, W + 300, 500));

    l.push_back(GroupRow{.group = "fg", .accel = 4});
    l.push_back(img("fg", CX, H - 110, W + 400, 260));

    l.push_back(GroupRow{.group = "tree2", .accel = 5, .factor = 0.1f});
    l.push_back(img("tree2_r", W - 110, CY, 520, H + 80));
    l.push_back(img("tree2_l", 110, CY, 520, H + 80));

    // rudo's two poses share one place. The group keeps its own origin, so that a pose
    // that grows or shrinks never moves the other one (rudo keeps his feet in place).
    l.push_back(GroupRow{.group = "rudo", .anchor = std::string("none"), .accel = 6, .factor = 0.1f});
    ObjectRow rudo2 = img("rudo2", CX - 220, H - 420, 390, 540);
    rudo2.alpha = 0;
    l.push_back(rudo2);
    l.push_back(img("rudo1", CX - 220, H - 420, 390, 540));
    return l;
}

void Page6::create(const PageParams& params) {
    PageTemplate::create(params);  // metrics, folder, groups; the template's own parts
    lists["part1"] = sceneList();
    createList("part1");

    bindParts<Page6>({
        nullptr,  // part 1: the page table's callback plays part 2
        &Page6::part2,
        &Page6::part3,
        &Page6::part4,
    });
}

void Page6::part2() {
    auto* objs = objects();
    if (!objs) return;
    // Endless legs until the page change cancels them.
    for (const char* name : {"bg1_r_tree1", "bg1_r_tree2", "bg1_r_tree3"})
        if (auto tree = objs->get(name))
            book.animpresets->create({.obj = tree, .preset = "jiggle", .time = kJiggleLeg});
}

void Page6::part3() {
    auto* objs = objects();
    if (!objs) return;
    auto rudo1 = objs->get("rudo1");
    auto rudo2 = objs->get("rudo2");
    // The squash is about rudo's bottom centre.
    if (rudo2) {
        anchorgroups::create(*rudo2, 0.5f, 1.0f);
        rudo2->xScale = 1.1f;
        rudo2->yScale = 0.9f;
    }
    const std::pair<engine::ObjectPtr, float> poses[] = {{rudo1, 0.f}, {rudo2, 1.f}};
    for (const auto& [pose, alpha] : poses) {
        if (!pose) continue;
        pose->alpha = alpha;
        book.animpresets->create({.obj = pose, .time = 800, .scale = 1, .ease = "outElastic"});
    }
}

void Page6::part4() {
    // The page turns by itself; the part player's counter is not advanced again.
    book.gal->timer("nextPg", kTurnDelay, std::function<void()>(guard([this] { book.gal->changePage(); })));
}

}  // namespace book
