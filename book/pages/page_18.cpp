/*
 * Runs a vertical camera pan followed by a drag-and-drop game. create builds the whole scene at
 * once and pushes the near layers below the screen; part2 pans by moving the layers, not a camera,
 * and so brings them to their built places. part3 gives each piece a touch listener and a pop-in,
 * after which onPieceTouch carries the game: it keeps the drag state by piece name, judges each
 * drop and counts placements until the third one sets the timer for the next page.
 */
#include "book/pages/page_18.h"

#include <array>
#include <string>

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/gal.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kSky{0.72f, 0.87f, 0.96f, 1};

// The groups that start below the screen, in the order of their extra drop (100 each).
constexpr std::array<const char*, 5> kBelow{"ground2", "bg2", "bg3", "bg4", "fg1"};

// Returns the y recorded for the group when it was built, or its present y if none was recorded.
// part2 needs the recorded one, since create has moved the groups away from it.
float builtY(const engine::Group& g) {
    const PageObject* po = pageObject(g);
    return po && po->yOrig ? *po->yOrig : g.y;
}

// On one axis: the lower edge of either lies between the edges of the other, edges included.
bool overlapAxis(float aMin, float aMax, float bMin, float bMax) {
    // With a = 0..10 and b = 10..20 the second test holds, since 10 lies in 0..10, so mere contact
    // counts. With b = 11..20 neither test holds.
    return (aMin >= bMin && aMin <= bMax) || (bMin >= aMin && bMin <= aMax);
}

bool overlaps(const engine::Bounds& a, const engine::Bounds& b) {
    if (a.empty || b.empty) return false;
    return overlapAxis(a.xMin, a.xMax, b.xMin, b.xMax) && overlapAxis(a.yMin, a.yMax, b.yMin, b.yMax);
}

// A content point in the coordinates in which `obj`'s own x and y are given.
engine::Point inParentSpace(const engine::DisplayObject& obj, engine::Point content) {
    const engine::Group* parent = obj.parent();
    if (!parent) return content;
    // The transform leads from the children's coordinates to content coordinates, so its inverse
    // takes the point back. Without it a shifted or scaled parent would send the piece to the
    // wrong place.
    return (parent->contentTransform() * parent->childOffset()).inverse().apply(content);
}

}  // namespace

SceneList Page18::sceneList() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const float s = float(scale);
    auto fullSize = [](ObjectRow r) {
        r.suffix = "";
        return r;
    };
    auto blinking = [](ObjectRow r) {
        r.blink = true;
        return r;
    };

    SceneList l;
    l.push_back(GroupRow{.group = "bg"});
    l.push_back(ObjectRow{.gen = "rect", .name = "sky", .x = CX, .y = CY, .w = W, .h = H, .fill = kSky});
    l.push_back(img("skyFill", CX, 565, W, 1130, "sky"));

    l.push_back(GroupRow{.group = "cloud"});
    l.push_back(img("cloud_r", W - 420, 260, 1100, 340));
    l.push_back(img("cloud_l", 420, 150, 1000, 320));

    l.push_back(
        GroupRow{.group = "bg1", .xScale = 1.1f * s, .accel = 1, .factor = 0.1f, .direction = -1, .limit = 0.2f});
    l.push_back(fullSize(img("ground1", CX, H - 170, W, 420)));
    l.push_back(img("bg1_l", 260, H - 500, 560, 840));
    l.push_back(img("bg1_r", W - 260, H - 500, 560, 840));
    l.push_back(img("traffic_l", 560, H - 260, 200, 200));
    l.push_back(img("traffic_r", W - 560, H - 260, 200, 200));

    // Off the left edge until part 1.
    l.push_back(GroupRow{.group = "grevok", .x = -449, .accel = 2, .factor = 0});
    l.push_back(img("chopper", 0, 170, 420, 200));
    l.push_back(img("grevok", 0, 420, 300, 420));

    l.push_back(GroupRow{.group = "ground2", .scale = 1.2f * s, .accel = 3, .factor = 0.06f});
    l.push_back(fullSize(img("ground2", CX, H - 150, W, 420)));

    l.push_back(GroupRow{.group = "bg2", .accel = 4, .direction = -1});
    l.push_back(img("bg2_r", W - 300, H - 560, 640, 960));
    l.push_back(img("bg2_l", 300, H - 560, 640, 960));
    l.push_back(GroupRow{.group = "bg3", .accel = 5, .direction = -1});
    l.push_back(img("bg3_l", 220, H - 600, 560, 1000));
    l.push_back(img("bg3_r", W - 220, H - 600, 560, 1000));
    l.push_back(GroupRow{.group = "bg4", .accel = 6});
    l.push_back(img("bg4_l", 150, CY + 60, 500, H));
    l.push_back(img("bg4_r", W - 150, CY + 60, 500, H));
    l.push_back(GroupRow{.group = "fg1", .accel = 7});
    l.push_back(img("fg1_l", 110, CY + 120, 420, H + 200));
    l.push_back(img("fg1_r", W - 110, CY + 120, 420, H + 200));

    // The tree: its top in view, its trunk and the children one pan below.
    l.push_back(GroupRow{.group = "tree", .accel = 8});
    // Things one pan below are placed at kLowered plus their final y. part2 takes 1520 off the
    // group's y, so tree_low ends centred at CY and the children at H - 360.
    l.push_back(img("tree_low", CX + 40, kLowered + CY, 1400, 1500));
    l.push_back(img("tree_top", CX + 40, CY - 60, 1400, 1000));
    l.push_back(blinking(img("mirel", CX - 560, kLowered + H - 360, 340, 470)));
    l.push_back(img("mirel_blink", CX - 560, kLowered + H - 360, 340, 470));
    l.push_back(blinking(img("tesk", CX + 600, kLowered + H - 360, 340, 470)));
    l.push_back(img("tesk_blink", CX + 600, kLowered + H - 360, 340, 470));

    // Where the pieces belong, on the tree as it stands after the pan.
    const float spots[3][2] = {{CX - 152 * s, 746}, {CX + 46 * s, 725}, {CX + 248 * s, 560}};
    // part2 does not move this group, so the spots stand at their final places from the start.
    // Alpha 0 hides them, while their bounds still serve the drop test.
    l.push_back(GroupRow{.group = "hotspots", .accel = 8});
    for (int i = 0; i < 3; ++i)
        l.push_back(ObjectRow{.gen = "rect",
                              .name = "hotspot" + std::to_string(i + 1),
                              .x = spots[i][0],
                              .y = spots[i][1],
                              .w = 100,
                              .h = 100,
                              .alpha = 0});

    // The pieces: a glow under each moss image, popping in where they start.
    l.push_back(GroupRow{.group = "moss", .accel = 8, .factor = 0});
    struct Piece {
        float glowW, glowH, mossW, mossH, x;
    };
    // Order links the tables: row i here, with name suffix i + 1, belongs on spots[i]. The glow is
    // twice the size of the moss for pieces 1 and 3 and 1.5 times as wide for piece 2.
    const Piece pieces[3] = {{250 * s, 180, 125 * s, 90, CX - 500},
                             {382.5f * s, 262, 255 * s, 103, CX},
                             {276 * s, 184, 138 * s, 92, CX + 500}};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        const Piece& p = pieces[i];
        // The id is what onPieceTouch appends to "hotspot" and "glow" to find the piece's
        // partners. The x and y given here are the place to which a missed piece returns.
        l.push_back(GroupRow{.group = "moss" + n, .alpha = 0, .x = p.x, .y = 400, .id = n, .parent = "moss"});
        ObjectRow glow{.gen = "imageRect",
                       .name = "glow" + n,
                       .x = p.x,
                       .y = 400,
                       .w = p.glowW,
                       .h = p.glowH,
                       .imgFile = "com/rad_circle1",
                       .alpha = 0.5f};
        l.push_back(glow);
        l.push_back(img("moss_p" + n, p.x, 400, p.mossW, p.mossH));
    }
    return l;
}

void Page18::create(const PageParams& params) {
    drag.clear();
    count = 0;
    PageTemplate::create(params);
    lists["setup"] = sceneList();
    createList("setup");

    // The near layers wait below the screen, each a little further down.
    for (size_t k = 0; k < kBelow.size(); ++k)
        if (auto g = groups.get(kBelow[k])) g->y += kLowered + 100.f * float(k + 1);

    bindParts<Page18>({&Page18::part1, &Page18::part2, &Page18::part3});
}

void Page18::part1() {
    auto g = groups.get("grevok");
    if (!g) return;
    const float w = g->contentBounds().width();
    book.animpresets->create({.obj = g, .time = kCross, .x = float(screenWidth) + w});
}

void Page18::part2() {
    auto& ap = *book.animpresets;
    // A rise is relative to the present y, and a missing group is passed over. The calls below
    // lift the tree by the full 1520 but the distant layers by 200 to 400, so nearer things appear
    // to move faster.
    auto rise = [&](const char* name, float by) {
        if (auto g = groups.get(name)) ap.create({.obj = g, .time = kPan, .y = g->y - by, .ease = "inOutCubic"});
    };
    rise("tree", kLowered);
    rise("bg", 200);
    rise("cloud", 300);
    rise("bg1", 400);
    // These groups go to a recorded height instead of rising by one fixed amount because create
    // dropped each by a different one: ground2 by 1620, fg1 by 2020. In equal time the deeper ones
    // move faster.
    for (const char* name : kBelow)
        if (auto g = groups.get(name)) ap.create({.obj = g, .time = kPan, .y = builtY(*g), .ease = "inOutCubic"});
}

// Entered when a pop-in or a return completes. Both end at scale 1, so the pulse runs between 1
// and 1.2. It does not end by itself; the cancel in onPieceTouch stops it.
void Page18::bob(const engine::ObjectPtr& piece) {
    if (!piece) return;
    book.animpresets->create(
        {.obj = piece, .time = 1000, .scale = 1.2f, .ease = "inOutQuad", .loop = true, .reflect = true});
}

void Page18::part3() {
    book.gal->audio().play({.name = "tree_appear"});
    count = 0;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "moss" + std::to_string(i + 1);
        auto piece = groups.get(name);
        if (!piece) continue;
        drag[name] = Drag{};
        // The listener holds the name, not the group, and looks the group up at each event. It is
        // added before the pop-in, so a piece can be grabbed while still growing.
        piece->addTouchListener(guard([this, name](const engine::TouchEvent& e) { return onPieceTouch(name, e); }));
        piece->xScale = piece->yScale = 0.5f;
        book.animpresets->create({.obj = piece,
                                  .time = kPop,
                                  .delay = 250.0 * i,
                                  .alpha = 1,
                                  .scale = 1,
                                  .ease = "outBack",
                                  .onComplete = guard([this](const engine::ObjectPtr& o) { bob(o); })});
    }
}

bool Page18::onPieceTouch(const std::string& name, const engine::TouchEvent& e) {
    auto piece = groups.get(name);
    if (!piece) return false;
    Drag& d = drag[name];
    auto& ap = *book.animpresets;

    // Whatever the phase: the piece stops what it was doing and shows held. A pop-in cut
    // short leaves the piece fully shown, so that it never stays (nearly) invisible.
    ap.cancel({.obj = piece});
    // These values must follow the cancel, or a tween still running would overwrite them.
    piece->xScale = piece->yScale = kHeld;
    piece->alpha = 1;

    switch (e.phase) {
        case engine::TouchPhase::Began: {
            book.eng.events.setFocus(piece, e.id);
            d.isFocus = true;
            // Keeps the distance between finger and piece, so the piece does not jump to the
            // finger: finger at 520 and piece at 500 store 20, and a move to 600 puts the piece at
            // 580.
            d.x0 = e.x - piece->x;
            d.y0 = e.y - piece->y;
            if (auto moss = groups.get("moss")) moss->toFront(piece.get());
            // Grabbing a piece is a hit: no "miss" follows it.
            book.gal->wasHit = true;
            break;
        }
        case engine::TouchPhase::Moved:
            if (d.isFocus) {
                piece->x = e.x - d.x0;
                piece->y = e.y - d.y0;
            }
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled: {
            if (!d.isFocus) break;
            book.eng.events.setFocus(nullptr, e.id);
            d.isFocus = false;
            const PageObject* po = pageObject(*piece);
            const std::string id = po ? po->id : std::string();
            auto* objs = objects();
            // The spot with the piece's own id is the one looked at: moss1 dropped on hotspot2 is
            // a miss unless it also touches hotspot1.
            auto spot = objs ? objs->get("hotspot" + id) : nullptr;
            if (spot && overlaps(piece->contentBounds(), spot->contentBounds())) {
                // Placement: onto the spot, the glow goes, and the tree answers.
                const engine::Bounds sb = spot->contentBounds();
                const engine::Point at = inParentSpace(*piece, {sb.centerX(), sb.centerY()});
                ap.create({.obj = piece, .time = kSettle, .x = at.x, .y = at.y, .scale = 1, .ease = "outBack"});
                // objs needs no check of its own here, because spot can be non-null only if objs
                // was.
                if (auto glow = objs->get("glow" + id)) ap.create({.obj = glow, .time = kSettle, .alpha = 0});
                ++count;
                book.gal->audio().play({.name = "tree" + std::to_string(count)});
                // Tested after the increment, so it is the third placement that arms the page turn
                // and fades the beats.
                if (count == 3) {
                    book.gal->timer("next", kTurn, std::function<void()>(guard([this] { book.gal->partPlay(); })));
                    book.gal->audio().fade({.name = std::string("beats"), .vol = 0});
                }
            } else {
                // Miss: back to where it popped in, then it bobs again. Each piece returns
                // under a tag of its own, so one return never stops another piece's.
                const float x = po && po->xOrig ? *po->xOrig : piece->x;
                const float y = po && po->yOrig ? *po->yOrig : piece->y;
                ap.create({.obj = piece,
                           .tag = "back" + id,
                           .time = kSettle,
                           .x = x,
                           .y = y,
                           .scale = 1,
                           .ease = "outBack",
                           .onComplete = guard([this](const engine::ObjectPtr& o) { bob(o); })});
            }
            break;
        }
    }
    return true;
}

}  // namespace book
