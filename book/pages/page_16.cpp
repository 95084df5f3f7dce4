/*
 * Builds one scene up front and brings it to life in two of its four parts. The second poses and
 * the dust cloud are already there from the start, hidden by alpha, so the parts have little to do
 * but fade and scale. part2 finds its pictures by a naming rule, a base name followed by 1 or 2.
 * part4 takes the names of the cloud's pieces from Page17, which also supplies their rows, and
 * calls partPlay when the grey back has filled in.
 */
#include "book/pages/page_16.h"

#include <string>

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/gal.h"
#include "book/pages/page_17.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kSky{213 / 255.f, 239 / 255.f, 245 / 255.f, 1};
constexpr engine::Color kGround{189 / 255.f, 255 / 255.f, 163 / 255.f, 1};

}  // namespace

SceneList Page16::sceneList() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const std::string f = folder;
    auto withAlpha = [](ObjectRow r, float a) {
        r.alpha = a;
        return r;
    };

    SceneList l;
    l.push_back(GroupRow{.group = "sky"});
    l.push_back(ObjectRow{.gen = "rect", .name = "sky", .x = CX, .y = CY, .w = W, .h = H, .fill = kSky});
    // The anchor makes y the bottom edge, so the ground covers the strip from H - 600 to H.
    l.push_back(ObjectRow{.gen = "imageRect",
                          .name = "ground",
                          .x = CX,
                          .y = H,
                          .w = W,
                          .h = 600,
                          .imgFile = "com/ground1",
                          .suffix = "",
                          .fill = kGround,
                          .anchor = AnchorPoint{0.5f, 1}});

    l.push_back(GroupRow{.group = "bg2", .accel = 1, .direction = -1, .limit = 0.2f});
    // Centred on a quarter of the screen with half the width plus 240, this half runs from -120 to
    // W / 2 + 120. The two halves thus overlap by 240 in the middle and reach 120 past the sides.
    l.push_back(img("bg2_l", W * 0.25f, CY - 120, W / 2 + 240, 1100));
    l.push_back(img("bg2_r", W * 0.75f, CY - 120, W / 2 + 240, 1100));

    l.push_back(GroupRow{.group = "bg1", .accel = 2});
    l.push_back(img("bg1_l", 300, CY + 20, 720, 1160));
    l.push_back(img("bg1_r", W - 300, CY + 20, 720, 1160));

    l.push_back(GroupRow{.group = "mid", .accel = 3});
    l.push_back(img("mid_r", W - 220, H - 460, 620, 920));
    l.push_back(img("mid_l", 220, H - 460, 620, 920));

    l.push_back(GroupRow{.group = "tree", .accel = 4});
    l.push_back(img("oldtree", CX + 380, CY - 140, 1400, 1000));
    l.push_back(withAlpha(img("shads", CX + 240, H - 240, 1000, 240), 0.3f));
    l.push_back(img("phone", CX + 560, H - 470, 88, 57));

    // The children stand where their two poses are; the group is centred on the screen.
    const float rudoX = CX - 380, mirelX = CX, teskX = CX + 380, kidY = H - 430;
    l.push_back(GroupRow{.group = "kids", .x = CX, .accel = 5});
    l.push_back(withAlpha(img("rudo1_shadow", rudoX, H - 170, 420, 120), 0.3f));
    l.push_back(withAlpha(img("rudo2_shadow", rudoX + 40, H - 170, 420, 120), 0));
    // The picture file is named separately because the object's name has to end in its pose number
    // for part2 to find it.
    l.push_back(withAlpha(img("teskArm2", teskX + 60, kidY - 40, 300, 420, "tesk2_arm"), 0));
    l.push_back(img("teskArm1", teskX + 60, kidY - 40, 300, 420, "tesk1_arm"));
    l.push_back(withAlpha(img("mirel2", mirelX, kidY, 340, 470), 0));
    l.push_back(img("mirel1", mirelX, kidY, 340, 470));
    l.push_back(withAlpha(img("rudo2", rudoX, kidY, 340, 470), 0));
    l.push_back(img("rudo1", rudoX, kidY, 340, 470));
    l.push_back(withAlpha(img("tesk2", teskX, kidY, 340, 470), 0));
    l.push_back(img("tesk1", teskX, kidY, 340, 470));

    // The dust cloud of page 17, hidden until part 4, and never moved by tilt.
    l.push_back(GroupRow{.group = "dust", .alpha = 0, .accel = 6, .factor = 0});
    // part4 looks these rows up by name, through pieceOrder and as "cloudBack", so the names in
    // both places must agree; a piece that is not found is passed over.
    for (auto& r : Page17::dustCloud(W, H)) l.push_back(r);
    return l;
}

void Page16::create(const PageParams& params) {
    PageTemplate::create(params);
    lists["setup"] = sceneList();
    createList("setup");

    // The null entries hold the places of parts 1 and 3, which have no method; without them part4
    // would be bound to the wrong number.
    bindParts<Page16>({nullptr, &Page16::part2, nullptr, &Page16::part4});
}

void Page16::part2() {
    auto* objs = objects();
    if (!objs) return;
    // The name "rudo" leads to "rudo1" fading out and "rudo2" fading in. Both poses share one
    // place, so nothing has to move. The arm is a picture of its own and needs its own entry to
    // change along with tesk.
    for (const std::string name : {"rudo", "tesk", "mirel", "teskArm"}) {
        if (auto first = objs->get(name + "1")) book.animpresets->create({.obj = first, .time = kPoseTime, .alpha = 0});
        if (auto second = objs->get(name + "2"))
            book.animpresets->create({.obj = second, .time = kPoseTime, .alpha = 1});
    }
}

void Page16::part4() {
    auto* objs = objects();
    if (!objs) return;
    auto& ap = *book.animpresets;
    // 1. The pieces grow in one after another.
    const auto& order = Page17::pieceOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        auto piece = objs->get(order[i]);
        if (!piece) continue;
        // The start state is set now and not when the delay ends, because the group becomes
        // visible at the end of this method and waiting pieces must not show yet.
        piece->xScale = piece->yScale = 0.8f;
        piece->alpha = 0;
        // Piece 0 starts at 10 ms, piece 1 at 60 and piece 9 at 460, which ends at 960, before the
        // page turns at 1000. An eleventh piece would end at 1010, too late. The delay follows the
        // index, so a missing piece leaves its gap in the rhythm.
        ap.create({.obj = piece,
                   .time = kPieceTime,
                   .delay = 10 + kPieceStagger * double(i),
                   .alpha = 1,
                   .scale = 1,
                   .ease = "outQuad"});
    }
    // 2. The grey back fills in; when it has, the page turns.
    if (auto back = objs->get("cloudBack")) {
        back->alpha = 0;
        // The end of this fade turns the page, so changing kBackTime also changes how long the
        // pieces have to finish.
        ap.create({.obj = back, .time = kBackTime, .alpha = 1, .onComplete = guard([this](const engine::ObjectPtr&) {
                                                                   book.gal->partPlay();
                                                               })});
    } else {
        // Without its grey back the cloud still turns the page on time.
        book.gal->timer("next", kBackTime, std::function<void()>(guard([this] { book.gal->partPlay(); })));
    }
    // 3. The cloud shows, through its pieces' own fades.
    if (auto dust = groups.get("dust")) dust->alpha = 1;
}

}  // namespace book
