/*
 * Shows a layered scene with a small phone bubble, lights the phone's screen, then dims everything
 * and slides in a snapshot card. create starts two endless tweens, the bob of the bubble and the
 * ping of its icon; part2 stops the ping and leaves a glowing screen in its place. part3 is a
 * chain: the card is built while the overlay fades in, and the end of that fade starts the slide.
 */
#include "book/pages/page_19.h"

#include <string>

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/gal.h"
#include "engine/include/engine/engine.h"

namespace book {

SceneList Page19::setupList() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);

    SceneList l;
    l.push_back(GroupRow{.group = "bg"});
    l.push_back(imgAt("sky", CX, CY, W + 20, H));
    ObjectRow ground = imgAt("ground2", CX, H - 180, W + 40, 420);
    ground.suffix = "";
    l.push_back(ground);

    l.push_back(GroupRow{.group = "bg2", .accel = 1, .direction = -1, .limit = 0.4f});
    l.push_back(imgAt("bg_l", W * 0.25f, CY - 100, W / 2 + 200, 1100));
    l.push_back(imgAt("bg_r", W * 0.75f, CY - 100, W / 2 + 200, 1100));

    l.push_back(GroupRow{.group = "mid2", .accel = 2});
    l.push_back(imgAt("mid2_r", W - 300, H - 560, 640, 960));
    l.push_back(imgAt("mid2_l", 300, H - 560, 640, 960));
    l.push_back(imgAt("light_haze", CX, CY - 220, 1300, 700));

    l.push_back(GroupRow{.group = "mid1", .accel = 3});
    l.push_back(imgAt("mid1_l", 200, H - 520, 520, 900));
    l.push_back(imgAt("mid1_r", W - 200, H - 520, 520, 900));

    l.push_back(GroupRow{.group = "fg", .accel = 4});
    l.push_back(imgAt("fg_l", 110, CY + 80, 420, H + 160));
    l.push_back(imgAt("fg_r", W - 110, CY + 80, 420, H + 160));

    l.push_back(GroupRow{.group = "rudo", .anchor = AnchorPoint{1, 0.5f}, .accel = 5});
    l.push_back(imgAt("rudo", CX - 200, H - 470, 420, 580));

    // The phone bubble of page 2 at 0.13 of its size, by rudo's head.
    const float bx = CX - 560, by = CY - 200;
    // The children are written at full size around one shared centre and the group shrinks them
    // together: bubble_c, 1536 wide, comes out at about 200.
    l.push_back(GroupRow{.group = "bub", .scale = 0.13f, .accel = 5});
    l.push_back(imgAt("four_clr", bx, by, 1412, 1390, "pg2/four_clr"));
    ObjectRow lit = imgAt("screen2", bx, by, 1000, 1240);
    lit.alpha = 0;
    l.push_back(lit);
    l.push_back(imgAt("bubble_c", bx, by, 1536, 1536, "pg2/bubble_1"));
    l.push_back(imgAt("tzIcon", bx, by, 545, 547, "pg2/icon"));

    l.push_back(GroupRow{.group = "kids", .accel = 6});
    l.push_back(imgAt("mirel", CX + 300, H - 420, 340, 470));
    l.push_back(imgAt("tesk", CX + 660, H - 430, 340, 470));

    // The dimming overlay, still under tilt.
    l.push_back(GroupRow{.group = "mesh", .alpha = 0, .accel = 7, .factor = 0});
    // This group comes last in the list and so dims the layers before it, while the card, which
    // part3 builds later, lies on top.
    l.push_back(imgAt("mesh", CX, CY, W, H, "gui/filter"));
    l.push_back(imgAt("dots", CX, CY, W, H, "gui/dots"));
    return l;
}

SceneList Page19::cardList() const {
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    auto leftMiddle = [](ObjectRow r) {
        // With this anchor x names the left edge: bar starts at CX - 590 and, being 1180 wide,
        // ends at CX + 590, in line with both sides of snap_bg.
        r.anchor = AnchorPoint{0, 0.5f};
        return r;
    };
    auto caption = [](const std::string& name, float x, float y) {
        return ObjectRow{.gen = "textImg", .name = name, .x = x, .y = y, .suffix = ""};
    };

    SceneList l;
    l.push_back(GroupRow{.group = "snap", .alpha = 0});
    l.push_back(img("snap_frame", CX, CY, 1300, 1000));
    ObjectRow bg = img("snap_bg", CX, CY - 50, 1180, 760);
    bg.suffix = "";
    l.push_back(bg);
    l.push_back(img("snap_tesk", CX - 340, CY - 20, 320, 440));
    l.push_back(img("snap_mirel", CX, CY - 30, 320, 440));
    l.push_back(leftMiddle(img("snap_arm", CX + 110, CY - 80, 240, 330)));
    l.push_back(img("snap_rudo", CX + 340, CY - 20, 320, 440));
    l.push_back(leftMiddle(img("bar", CX - 590, CY + 400, 1180, 90)));
    l.push_back(img("icon", CX - 530, CY + 400, 70, 70));
    l.push_back(img("icons_r", CX + 510, CY + 400, 130, 70));
    l.push_back(caption("skerrni_r", CX + 190, CY + 400));
    l.push_back(caption("skerrin_l", CX - 190, CY + 400));
    return l;
}

void Page19::create(const PageParams& params) {
    PageTemplate::create(params);
    lists["setup"] = setupList();
    lists["part2"] = cardList();
    createList("setup");

    auto& ap = *book.animpresets;
    // The bubble bobs and the icon pings from the build on.
    if (auto bub = groups.get("bub"))
        ap.create({.obj = bub, .time = kBob, .y = bub->y - 20, .ease = "inOutQuad", .loop = true, .reflect = true});
    // Without reflect each round of the ping starts over from the full icon, whereas the bubble
    // swings back and forth.
    if (auto* objs = objects())
        if (auto icon = objs->get("tzIcon"))
            ap.create({.obj = icon, .time = kPing, .alpha = 0, .scale = 1.2f, .ease = "outQuad", .loop = true});

    bindParts<Page19>({nullptr, &Page19::part2, &Page19::part3});
}

void Page19::part2() {
    auto* objs = objects();
    if (!objs) return;
    auto& ap = *book.animpresets;
    // The looping ping also drives alpha, so it has to stop before the fade-out starts; otherwise
    // two tweens would pull at the same value.
    if (auto icon = objs->get("tzIcon")) {
        ap.pause({.obj = icon});  // for good: the ping never starts again
        ap.create({.obj = icon, .time = kLight, .alpha = 0});
    }
    if (auto lit = objs->get("screen2"))
        ap.create({.obj = lit,
                   .time = kLight,
                   .alpha = 1,
                   .onComplete = guard([this](const engine::ObjectPtr& o) {
                       // Started on completion so that the glow swings between 1 and 0.5; begun
                       // together with the fade-in, it would set out from alpha 0.
                       book.animpresets->create(
                           {.obj = o, .time = kGlow, .alpha = 0.5f, .ease = "outQuad", .loop = true, .reflect = true});
                   })});
}

// The card is built through the "draw" timer while the mesh dims, because the slide looks up the
// group "snap" once the dimming has ended.
void Page19::part3() {
    book.gal->timer("draw", 1, std::function<void()>(guard([this] { createList("part2"); })));
    auto mesh = groups.get("mesh");
    // The card's entrance hangs on the end of this group's tween, so without the mesh the card
    // stays at alpha 0.
    if (!mesh) return;
    book.animpresets->create(
        {.obj = mesh, .time = kDim, .alpha = 1, .onComplete = guard([this](const engine::ObjectPtr&) {
                                                    book.gal->timer("next", 1,
                                                                    std::function<void()>(guard(
                                                                        [this] {
            auto snap = groups.get("snap");
            if (!snap) return;
            // The card's content is centred on its x, so half its width beyond the edge puts it
            // just out of view: on a screen of 2000, a card of 1300 starts at 2650 with its left
            // edge at 2000. This comes before the tween, which raises alpha during the slide.
            snap->x = float(screenWidth) + snap->contentBounds().width() / 2;
            book.animpresets->create(
                {.obj = snap, .time = kSlide, .x = float(screenCenterX), .alpha = 1, .ease = "outBack"});
                                                                    })));
                                                })});
}

}  // namespace book
