/*
 * Unfolds a page from layers built one after another: a wall of dust pieces, the far scenery under
 * it, then the near scenery in front. create stores the three scene lists and binds the parts, and
 * later parts find their groups and objects by name, so the names in the lists, in pieceOrder and
 * in the parts must agree. Parts 2 and 3 work inside short timer callbacks. Part 2 leaves the far
 * groups enlarged and shifted, and part 3 tweens them back to their built height and scale 1.
 */
#include "book/pages/page_17.h"

#include <string>

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/gal.h"
#include "book/framework/rigtrigger.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kSky{128 / 255.f, 123 / 255.f, 148 / 255.f, 1};
constexpr engine::Color kCloudBack{0.8f, 0.8f, 0.8f, 1};

// The rest height of a group as built (its yOrig), else where it is now.
float builtY(const engine::Group& g) {
    const PageObject* po = pageObject(g);
    return po && po->yOrig ? *po->yOrig : g.y;
}

}  // namespace

const std::array<const char*, 12>& Page17::pieceOrder() {
    static constexpr std::array<const char*, 12> kOrder{"top1", "top2", "top3", "top4", "top5",    "mid1",
                                                        "mid2", "mid3", "mid4", "mid5", "bottom1", "bottom2"};
    return kOrder;
}

// Rows are pushed back to front: the grey back, the two bottom pieces, mid5 to mid1, then top5 to
// top1. So top1 lies above all the others and is also the first to clear.
std::vector<ObjectRow> Page17::dustCloud(float W, float H) {
    const float CX = W / 2, CY = H / 2;
    auto piece = [](const std::string& name, float x, float y, float w, float h, AnchorPoint a) {
        return ObjectRow{.gen = "imageRect",
                         .name = name,
                         .x = x,
                         .y = y,
                         .w = w,
                         .h = h,
                         .imgFile = "pg17/" + name,
                         .anchor = a};
    };
    std::vector<ObjectRow> rows;
    rows.push_back(ObjectRow{.gen = "rect", .name = "cloudBack", .x = CX, .y = CY, .w = W, .h = H, .fill = kCloudBack});
    // Standing on the bottom edge.
    rows.push_back(piece("bottom1", W * 0.28f, H + 30, W * 0.62f, 560, {0.5f, 1}));
    // Each bottom piece is 0.62 W wide about its x, so bottom1 spans -0.03 W to 0.59 W and bottom2
    // 0.41 W to 1.03 W. Their frames overlap by 0.18 W and pass both sides of the screen.
    rows.push_back(piece("bottom2", W * 0.72f, H + 30, W * 0.62f, 560, {0.5f, 1}));
    // Across the middle, mid1 on the right to mid5 on the left.
    for (int i = 5; i >= 1; --i) {
        // i = 1 gives 0.9 W, i = 3 gives 0.5 W and i = 5 gives 0.1 W; at a width of 0.38 W
        // neighbours overlap by 0.18 W.
        const float x = W * (0.9f - 0.2f * float(i - 1));
        const float y = CY + ((i % 2) ? -40.f : 60.f);
        rows.push_back(piece("mid" + std::to_string(i), x, y, W * 0.38f, 760, {0.5f, 0.5f}));
    }
    // Hanging from the top edge, top1 on the left to top5 on the right.
    for (int i = 5; i >= 1; --i)
        rows.push_back(
            piece("top" + std::to_string(i), W * (0.1f + 0.2f * float(i - 1)), -30, W * 0.36f, 620, {0.5f, 0}));
    return rows;
}

SceneList Page17::part1List() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    SceneList l;
    l.push_back(GroupRow{.group = "sky"});
    l.push_back(ObjectRow{.gen = "rect", .name = "sky", .x = CX, .y = CY, .w = W, .h = H, .fill = kSky});
    l.push_back(GroupRow{.group = "clouds"});
    for (auto& r : dustCloud(W, H)) l.push_back(r);
    return l;
}

SceneList Page17::part2List() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    SceneList l;
    l.push_back(GroupRow{.group = "bg", .accel = 1, .factor = 0});
    // The image sky is named horizon here, as part 1's rectangle already goes by sky. It is 240
    // taller than the screen but centred 60 higher, so it passes the lower edge by 60.
    l.push_back(img("horizon", CX, CY - 60, W + 240, H + 240, "sky"));
    l.push_back(img("bg_r", W * 0.75f, CY + 60, W / 2 + 160, H));
    l.push_back(img("bg_l", W * 0.25f, CY + 60, W / 2 + 160, H));

    l.push_back(
        GroupRow{.group = "mid", .anchor = std::string("addAnchor"), .accel = 2, .factor = 0.2f, .limit = 0.4f});
    l.push_back(img("forest", CX, CY - 40, W + 300, 1000));
    l.push_back(img("mud", CX, H - 240, W + 200, 520));
    l.push_back(img("steam", CX + 260, CY - 260, 760, 760));
    l.push_back(
        ObjectRow{.gen = "rig", .name = "machine", .x = CX, .y = H - 380, .kind = RigRowPart{.data = "17_machine"}});
    return l;
}

SceneList Page17::part3List() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const float s = float(scale);
    SceneList l;
    // The three groups of this list start with alpha 0, so they do not flash up at full size
    // before part3 has scaled them and started their tweens.
    l.push_back(GroupRow{.group = "ground", .alpha = 0, .accel = 3});
    l.push_back(img("ground", CX, H - 150, 2400 * s, 520));

    l.push_back(GroupRow{.group = "kids", .alpha = 0, .accel = 4});
    l.push_back(img("mirel", CX - 460, H - 400, 360, 500));
    l.push_back(img("tesk", CX, H - 420, 360, 500));
    ObjectRow flash = img("flash", CX + 110, H - 560, 151, 155);
    flash.alpha = 0;
    l.push_back(flash);
    l.push_back(img("rudo", CX + 460, H - 400, 360, 500));

    l.push_back(GroupRow{.group = "fore", .alpha = 0, .accel = 5});
    l.push_back(img("fg_r", W - 200, CY + 40, 560, H + 200));
    l.push_back(img("fg_l", 200, CY + 40, 560, H + 200));
    return l;
}

void Page17::create(const PageParams& params) {
    PageTemplate::create(params);
    lists["part1"] = part1List();
    lists["part2"] = part2List();
    lists["part3"] = part3List();
    createList("part1");

    bindParts<Page17>({
        nullptr,  // part 1: the cloud stands; the narration's end arms "sky"
        &Page17::part2,
        &Page17::part3,
        &Page17::part4,
        &Page17::part5,
    });
}

void Page17::part2() {
    book.gal->timer("next", 1, std::function<void()>(guard([this] {
                        auto& ap = *book.animpresets;
                        // 1. The new layers, with the dust above them.
                        createList("part2");
                        auto clouds = groups.get("clouds");
                        // createList has just put bg and mid on the page after clouds, so without
                        // this step the new scenery would cover the dust.
                        if (clouds && pageGroup) pageGroup->toFront(clouds.get());
                        // 2. The camera starts close.
                        if (auto bg = groups.get("bg")) {
                            // The offset is taken from the recorded height, not from the present
                            // y, so it does not add up with an earlier shift. part3 aims at the
                            // recorded height again, which undoes the 60.
                            bg->y = builtY(*bg) + 60;
                            bg->xScale = bg->yScale = 1.1f;
                        }
                        if (auto mid = groups.get("mid")) {
                            mid->y = builtY(*mid) + 300;
                            // The nearer layer starts larger and lower than bg, 1.4 against 1.1
                            // and 300 against 60, so it travels further in the pull-back and gives
                            // depth.
                            mid->xScale = mid->yScale = 1.4f;
                        }
                        // 3. The machine runs.
                        auto* objs = objects();
                        if (objs)
                            if (auto rig = rigOf(objs->get("machine")))
                                rig->animation(AnimationRecord{.seq = "loop", .track = 0, .loop = true});
                        // 4. The pieces clear one after another; the last one takes the cloud away.
                        const auto& order = pieceOrder();
                        for (size_t i = 0; i < order.size(); ++i) {
                            auto piece = objs ? objs->get(order[i]) : nullptr;
                            if (!piece) continue;
                            // The starts are staggered and the length is the same: top1 runs from
                            // 10 to 2010 ms, top2 from 110 to 2110, and bottom2, at index 11, from
                            // 1110 to 3110.
                            TweenParams t{.obj = piece,
                                          .time = kClearTime,
                                          .delay = 10 + kClearStagger * double(i),
                                          .alpha = 0,
                                          .scale = 0.8f,
                                          .ease = "inQuad"};
                            // The removal hangs on the last name alone. That piece ends last, so
                            // no other is still fading when the group goes.
                            if (i + 1 == order.size()) {
                                t.onComplete = guard([this](const engine::ObjectPtr&) {
                                    if (auto c = groups.get("clouds")) c->removeSelf();
                                    groups.erase("clouds");
                                });
                            }
                            ap.create(t);
                        }
                        // 5. The grey behind the pieces goes first.
                        if (auto back = objs ? objs->get("cloudBack") : nullptr)
                            ap.create({.obj = back, .time = 500, .alpha = 0});
                    })));
}

void Page17::part3() {
    // A one-shot timer of 0, kept straight in the stash under "next".
    engine::TimerHandle h = book.eng.timers.start(0, guard(
                                                         [this](const engine::TimerEvent&) {
        auto& ap = *book.animpresets;
        // 1. The near layers.
        createList("part3");
        // 2. They come in from close up.
        for (const char* name : {"ground", "kids", "fore"}) {
            auto g = groups.get(name);
            if (!g) continue;
            // Read before y is changed below: builtY falls back to the present y when no yOrig is
            // recorded, and would then return the shifted value.
            const float rest = builtY(*g);
            g->xScale = g->yScale = 4;
            g->y = rest + 200;
            // One tween undoes the offset and the scale set above and fades the group in.
            ap.create({.obj = g, .time = kPullBack, .y = rest, .alpha = 1, .scale = 1, .ease = "outExpo"});
        }
        // 3. The far layers go back to where they were built.
        for (const char* name : {"bg", "mid"})
            if (auto g = groups.get(name))
                ap.create({.obj = g, .time = kPullBack, .y = builtY(*g), .scale = 1, .ease = "outExpo"});
        // 4. The machine stops, blended over one second.
        if (auto* objs = objects())
            if (auto rig = rigOf(objs->get("machine")))
                rig->animation(AnimationRecord{.seq = "stop", .track = 0, .loop = false, .mixThis = 1});
        // 5. Part 4 follows by itself.
        book.gal->timer("p4", kStep, std::function<void()>(guard([this] { book.gal->partPlay(); })));
    }));
    book.gal->stashTimer("next", h);
}

void Page17::part4() {
    playClip("camera");
    auto* objs = objects();
    auto flash = objs ? objs->get("flash") : nullptr;
    if (!flash) return;
    // The object was built with alpha 0, so it is switched on at once, and the tween then fades it
    // while it grows to double size.
    flash->alpha = 1;
    book.animpresets->create({.obj = flash, .time = 1000, .alpha = 0, .scale = 2, .ease = "outQuad"});
}

// As part 5 is the last one bound, this call of partPlay leads off the page.
void Page17::part5() {
    book.gal->timer("next", kStep, std::function<void()>(guard([this] { book.gal->partPlay(); })));
}

}  // namespace book
