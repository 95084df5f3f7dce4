/*
 * Describes the scene as a list of group and object rows, has the plist create them, and then
 * animates the results by looking them up by name. create() resets the state and binds part1(),
 * which starts the entrance tweens and the timers, the first flight among them. That timer and a
 * tap on a branch both end in fly(), where `flying` is the lock and `branch` names the side that
 * takes the next tap. A flight sets off shadowPass() after 600 ms and togglePose() after 1500 ms.
 * As the lookups go by string, a row's name and its later uses must change together.
 */
#include "book/pages/page_title.h"

#include <cmath>

#include "book/book.h"
#include "book/framework/anchorgroups.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/rigtrigger.h"
#include "book/scripts/transition_color.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kCreditShadow{0, 0, 0, 0.1f};

}  // namespace

PageTitle::PageTitle(Book& b) : PageModule(b), colors(std::make_unique<TransitionColor>(b)) {}

// Defined here and not in the header, where TransitionColor is only declared: destroying the
// unique_ptr needs the complete type.
PageTitle::~PageTitle() = default;

ObjectRegistry* PageTitle::objects() const { return &book.plist->registry(); }

// Registry::load() returns the same instance until unrequire(), so what an earlier showing left
// behind has to be reset here. A `flying` still true from a flight that was cut short would block
// each later one, and `pose` must agree with the rows below, which start with pose 1 visible.
void PageTitle::create(const PageParams& params) {
    pageGroup = params.pageGroup;
    guiGroup = params.guiGroup;
    part.clear();
    groups = GroupTable{};
    lists.clear();
    flying = false;
    pose = 1;
    branch = "R";

    const Device d = *book.device;
    const float W = float(d.screenWidth), H = float(d.screenHeight);
    const float CX = float(d.screenCenterX), CY = float(d.screenCenterY);
    const float s = float(d.scale);
    // Prefix of the page's own images: with pageCur "title" the ground comes from
    // "pgtitle/ground". pageCur must therefore be set before create() runs. The mountains and the
    // sunshine name "pg3/" outright and don't follow it.
    const std::string f = "pg" + (book.gal->pageCur) + "/";

    DispatchFn fly = guard([this](const TouchRecord& rec) { flyVorla(rec); });
    // The this-> is needed: the local `play` is already in scope inside its own initializer and
    // hides the method.
    DispatchFn play = guard([this](const TouchRecord& rec) { this->play(rec); });
    auto image = [&](const std::string& name, const std::string& img, float x, float y, float w, float h) {
        return ObjectRow{.gen = "imageRect", .name = name, .x = x, .y = y, .w = w, .h = h, .imgFile = img};
    };
    // A child in two poses: each pose object shows the other pose's image and blinks
    // through its companion.
    auto child = [&](SceneList& l, const std::string& who, float x) {
        const float y = 1150, w = 360, h = 500;
        l.push_back(GroupRow{.group = who, .accel = 7});
        // For "mirel" the object mirel1 carries the image mirel2, and the object mirel2 the image
        // mirel1. togglePose() goes by object name, so pose 1 means that the object mirel1 is
        // visible, whatever its image is called.
        ObjectRow p1 = image(who + "1", f + who + "2", x, y, w, h);
        p1.blink = true;
        ObjectRow p2 = image(who + "2", f + who + "1", x, y, w, h);
        p2.blink = true;
        p2.alpha = 0;
        l.push_back(p1);
        l.push_back(p2);
        // The companions swap their images in the same way, so that a blink matches the picture
        // its object shows: mirel1, with the image mirel2, gets mirel2_blink.
        l.push_back(image(who + "1_blink", f + who + "2_blink", x, y, w, h));
        l.push_back(image(who + "2_blink", f + who + "1_blink", x, y, w, h));
    };
    auto forced = [](ObjectRow r) {
        r.suffix = "";
        return r;
    };
    auto credit = [&](const std::string& name, const std::string& key, float x) {
        return ObjectRow{.gen = "text",
                         .name = name,
                         .x = x,
                         .y = H - 40,
                         .w = W * 0.3f,
                         .fill = kWhite,
                         .anchor = AnchorPoint{0.5f, 1},
                         .kind = TextRowPart{.part = key,
                                             .fontSize = 40,
                                             .fontRatio = s * s,
                                             .shadow = kCreditShadow,
                                             .justify = "center"}};
    };

    SceneList l;
    l.push_back(GroupRow{.group = "bg"});
    l.push_back(ObjectRow{.gen = "rect", .name = "bg", .x = CX, .y = CY, .w = W, .h = H, .fill = kSky});
    l.push_back(image("mountains1", "pg3/mountains1", CX, CY, W, H));
    l.push_back(GroupRow{.group = "bg3"});
    // Centred 260 above the bottom and 520 high, the ground ends exactly at the screen's lower
    // edge. The extra 200 of width reach 100 past each side.
    l.push_back(forced(image("ground", f + "ground", CX, H - 260, W + 200, 520)));
    l.push_back(GroupRow{.group = "bg4", .accel = 1, .factor = 0.04f, .direction = -1, .limit = 0.4f});
    // The two halves overlap: the left one runs from -60 to W/2 + 60, the right one from W/2 - 60
    // to W + 60. That hides the seam and leaves 60 spare at both screen edges.
    l.push_back(image("bg2_l", f + "bg2_l", W * 0.25f, CY, W * 0.5f + 120, H));
    l.push_back(image("bg2_r", f + "bg2_r", W * 0.75f, CY, W * 0.5f + 120, H));
    l.push_back(GroupRow{.group = "bg5", .accel = 2});
    // These halves are pushed apart instead: they cover -60 to W/2 - 60 and W/2 + 60 to W + 60, so
    // 120 in the middle stay open to the layers behind.
    l.push_back(image("bg1_l", f + "bg1_l", W * 0.25f - 60, CY, W * 0.5f, H));
    l.push_back(image("bg1_r", f + "bg1_r", W * 0.75f + 60, CY, W * 0.5f, H));
    l.push_back(GroupRow{.group = "sun2", .accel = 3, .factor = 0.1f, .direction = -1});
    l.push_back(image("sunshine", "pg3/sunshine1", CX + 420 * s, 330, 800, 800));
    // The middle layer is drawn on the design width and stretched to the screen's.
    l.push_back(GroupRow{.group = "mid", .x = CX, .xScale = s, .accel = 4});
    // Inside "mid" x counts in design units from 0 to 2048: mid2_l covers 0 to 1024 and mid2_r
    // 1024 to 2048. Don't multiply by s here, as the group's xScale does it already.
    l.push_back(image("mid2_r", f + "mid2_r", 1536, CY, 1024, 1536));
    l.push_back(image("mid2_l", f + "mid2_l", 512, CY, 1024, 1536));
    l.push_back(image("mid_r", f + "mid_r", 1600, CY + 60, 896, 1416));
    l.push_back(image("mid_l", f + "mid_l", 448, CY + 60, 896, 1416));
    // The branches, moved into "mid" last so that they move with it.
    l.push_back(GroupRow{.group = "branchR", .accel = 5, .parent = "mid"});
    // A tap here gives d = 1: the creature crosses from left to right, and the next tap belongs to
    // branchL.
    l.push_back(ObjectRow{.gen = "rig",
                          .name = "branchR",
                          .x = 1430,
                          .y = 430,
                          .dispatch = fly,
                          .kind = RigRowPart{.data = "branchR"},
                          .extra = {{"dirx", 1.0}}});
    l.push_back(GroupRow{.group = "branchL", .accel = 5, .parent = "mid"});
    l.push_back(ObjectRow{.gen = "rig",
                          .name = "branchL",
                          .x = 40,
                          .y = 470,
                          .dispatch = fly,
                          .kind = RigRowPart{.data = "branchL"},
                          .extra = {{"dirx", -1.0}}});
    l.push_back(GroupRow{.group = "vorla", .alpha = 0, .anchor = AnchorPoint{0.5f, 0.5f}, .accel = 6, .factor = 0});
    {
        // Both wing images lie on the same spot, and fly() picks one by alpha. Position, scale and
        // fading belong to the group, which stays at alpha 0 until the first flight.
        ObjectRow dwn = image("vorla_dwn", f + "vorla_dwn", CX, CY, 520, 720);
        dwn.alpha = 0.5f;
        ObjectRow up = image("vorla_up", f + "vorla_up", CX, CY, 520, 720);
        up.alpha = 0.5f;
        l.push_back(dwn);
        l.push_back(up);
    }
    child(l, "mirel", CX - 520 * s);
    child(l, "tesk", CX + 520 * s);
    child(l, "rudo", CX);
    l.push_back(GroupRow{.group = "fore", .accel = 8});
    l.push_back(image("fore_l", f + "fore_l", W * 0.25f - 200, CY, W * 0.5f, H));
    l.push_back(image("fore_r", f + "fore_r", W * 0.75f + 200, CY, W * 0.5f, H));
    // The still front layer: the frame, the title and its fins.
    l.push_back(GroupRow{.group = "title", .accel = 9, .factor = 0});
    l.push_back(forced(image("edge", f + "edges", CX, CY, W, H)));
    l.push_back(ObjectRow{.gen = "textImg",
                          .name = "title",
                          .x = CX,
                          .y = 50,
                          .alpha = 0,
                          .scale = s,
                          .anchor = AnchorPoint{0.5f, 0}});
    {
        ObjectRow low = forced(image("frame_low", f + "frame_low", CX, H - 130, 1400, 260));
        low.alpha = 0;
        l.push_back(low);
    }
    // All four fins are built hidden. part1() reveals only the pair whose name begins with
    // gal->lang, so a further language needs its code in this list as well as its images.
    for (const char* lang : {"en", "fr"}) {
        for (const char* side : {"l", "r"}) {
            const bool left = side[0] == 'l';
            const std::string n = std::string(lang) + "_fin_" + side;
            // Anchored at its outer end; its inner end lies next to the title.
            const float inner = left ? CX - 610 * s : CX + 610 * s;
            // The left fin has its anchor at 0 and x = inner - 300, so with a width of 300 it ends
            // at inner. The right one, anchored at 1, runs from inner to inner + 300.
            ObjectRow fin = forced(image(n, f + n, left ? inner - 300 : inner + 300, 330, 300, 300));
            fin.alpha = 0;
            fin.anchor = AnchorPoint{left ? 0.f : 1.f, 0.5f};
            l.push_back(fin);
        }
    }
    l.push_back(GroupRow{.group = "credits", .alpha = 0, .accel = 9});
    // A credit is 0.3 W wide around its x, so this one spans 0.02 W to 0.32 W and the next 0.68 W
    // to 0.98 W.
    l.push_back(credit("written", "c1_6", W * 0.17f));
    l.push_back(credit("illustr", "c1_7", W * 0.83f));
    l.push_back(GroupRow{.group = "gak", .alpha = 0, .accel = 9});
    l.push_back(image("scope_right", f + "scope_right", W - 300, CY, 420, 420));
    l.push_back(image("scope_left", f + "scope_left", 300, CY, 420, 420));
    l.push_back(GroupRow{.group = "btnGo", .alpha = 0, .scale = s, .accel = 9});
    {
        const float bx = CX, by = H - 250;
        ObjectRow off = image("bub_off", f + "bub_off", bx, by, 300, 300);
        off.alpha = 0.5f;
        // play() raises this pressed state to alpha 1. Of the four bubble images only "bub" gets
        // the dispatch.
        ObjectRow on = image("bub_on", f + "bub_on", bx, by, 300, 300);
        on.alpha = 0;
        ObjectRow bub = image("bub", f + "bub", bx, by, 300, 300);
        bub.dispatch = play;
        l.push_back(off);
        l.push_back(on);
        l.push_back(bub);
        l.push_back(image("play", f + "play", bx, by, 160, 160));
    }
    lists["part1"] = l;

    // part1() looks up groups in `groups` and objects in the registry, so this creation has to
    // come before it runs.
    book.plist->createObj({.list = lists["part1"], .group = &groups, .pageGroup = pageGroup});

    bindParts<PageTitle>({&PageTitle::part1});
}

// The steps overlap by their delays: the title moves from 250 to 1250 ms, the lower frame from 800
// to 1800 and the bubble from 1000 to 3000. Taps are accepted from 2000 ms, while the bubble is
// still swinging. A tween whose object or group isn't found is left out, and the others go on.
void PageTitle::part1() {
    auto* ap = book.animpresets.get();
    Gal* gal = book.gal.get();
    const float s = float(book.device->scale);

    // 1. The title drops into place; then the fins of the language grow out of it.
    if (auto title = obj("title")) {
        title->xScale = title->yScale = 1.7f;
        ap->create({.obj = title,
                    .time = 1000,
                    .delay = 250,
                    .alpha = 1,
                    .scale = s,
                    .ease = "outQuad",
                    .onComplete = guard([this](const engine::ObjectPtr&) {
                        // Runs when the title has landed, about 1250 ms in, and reads the language
                        // at that moment.
                        for (const char* side : {"l", "r"}) {
                            auto fin = obj(book.gal->lang + "_fin_" + side);
                            if (!fin) continue;
                            // Puts the anchor at the inner end, 1 for the left fin and 0 for the
                            // right, so that growing xScale from 0.7 to 1 spreads the fin away
                            // from the title.
                            anchorgroups::create(*fin, side[0] == 'l' ? 1.f : 0.f, 0.5f);
                            fin->xScale = 0.7f;
                            book.animpresets->create({.obj = fin, .alpha = 1, .scale = 1, .ease = "outQuad"});
                        }
                    })});
    }
    // 2. The page map and the settings menu.
    if (guiGroup) ap->create({.obj = guiGroup, .delay = 1200, .alpha = 1});
    // 3. The play bubble.
    if (auto go = groups.get("btnGo")) {
        // The resting scale is read before it is enlarged, because create() gave the group s: with
        // s = 1.2 it starts at 1.56 and settles at 1.2.
        const float sx = go->xScale, sy = go->yScale;
        go->xScale = sx * 1.3f;
        go->yScale = sy * 1.3f;
        ap->create(
            {.obj = go, .time = 2000, .delay = 1000, .alpha = 1, .xScale = sx, .yScale = sy, .ease = "outElastic"});
    }
    // 4. The lower frame.
    if (auto low = obj("frame_low")) {
        low->xScale = low->yScale = 0.7f;
        ap->create({.obj = low, .time = 1000, .delay = 800, .alpha = 1, .scale = 1, .ease = "outQuad"});
    }
    // 5. The credits.
    if (auto credits = groups.get("credits")) ap->create({.obj = credits, .delay = 1200, .alpha = 1});
    // 6. The page takes taps from 2000 ms.
    gal->timer("start", 2000, guard([this] { book.plist->enable(pageGroup, true); }));
    // 7. Not the branches, though.
    book.plist->enable(obj("branchR"), false);
    book.plist->enable(obj("branchL"), false);
    // 8. The active branch rustles every 3000 ms.
    gal->timer("branchAni", 3000, guard([this] {
                   // `branch` is read on each tick, so the rustle moves to the other side as soon
                   // as fly() switches it.
                   if (auto rig = rigOf(obj("branch" + branch))) rig->animation(AnimationRecord{.seq = "rustle1"});
                   book.gal->audio().play({.name = "bushes", .vol = 0.1});
               }),
               -1);
    // 9. The first flight, after "start": from then on only the left branch takes taps.
    gal->timer("firstFly", 2000, guard([this] { flyVorla(1); }));
}

// Follows the tapped object to its page object, its row and the key dirx. If a link is missing, d
// stays 1. The target is passed on so that fly() can tilt it.
void PageTitle::flyVorla(const TouchRecord& rec) {
    int d = 1;
    if (const PageObject* po = rec.target ? pageObject(*rec.target) : nullptr)
        if (const ObjectRow* row = po->objectRow())
            if (auto dirx = extraNumber(row->extra, "dirx")) d = *dirx < 0 ? -1 : 1;
    fly(d, rec.target);
}

// Negative numbers become -1 and the rest, 0 included, 1, since fly() uses d as a sign in its
// scales. With no tapped object, no branch tilts.
void PageTitle::flyVorla(int direction) { fly(direction < 0 ? -1 : 1, nullptr); }

void PageTitle::fly(int d, const engine::ObjectPtr& tapped) {
    // 1. One flight at a time.
    if (flying) return;
    // Held for the 1000 ms of the flight tween and released in its onComplete. The pose change at
    // 1500 ms lies outside it, so a new flight can start before the children have moved.
    flying = true;
    auto* ap = book.animpresets.get();

    // 2. The tapped branch tilts and back.
    if (tapped)
        ap->create({.obj = tapped, .time = 250, .rotation = 8.f * float(d), .ease = "outQuad", .reflect = true});
    // 3. The other branch takes the next tap.
    branch = d == 1 ? "L" : "R";
    // Both are switched off first, so that just one is active whichever it was before.
    book.plist->enable(obj("branchR"), false);
    book.plist->enable(obj("branchL"), false);
    book.plist->enable(obj("branch" + branch), true);
    // 4. Wings down.
    if (auto dwn = obj("vorla_dwn")) dwn->alpha = 1;
    if (auto up = obj("vorla_up")) up->alpha = 0;
    // 5. From a bottom corner, large, to the opposite top corner, small and fading.
    auto g = groups.get("vorla");
    const Device dev = *book.device;
    const float W = float(dev.screenWidth), H = float(dev.screenHeight);
    if (g) {
        g->alpha = 0.7f;
        // The sign of d mirrors the creature for a flight to the left. The end scale below has to
        // keep the same sign, or the tween would pass through zero and flip it in mid-air.
        g->xScale = 3.f * float(d);
        g->yScale = 3.f;
        g->y = H + 400;
        g->x = d == 1 ? 0.f : W;
        // The bounds place the end point off screen. For a group of 520 by 720 and d = 1 the
        // target is x = W + 156, y = -576; at scale 0.2 the creature is then only 104 wide.
        const engine::Bounds b = g->localBounds();
        const float gw = b.width(), gh = b.height();
        const float tx = d == 1 ? W + 0.3f * gw : -0.3f * gw;
        // 6. The wings.
        book.gal->audio().play({.name = "wings", .delay = 250});
        // 7. The flight.
        ap->create({.obj = g,
                    .time = 1000,
                    .x = tx,
                    .y = -0.8f * gh,
                    .alpha = 0,
                    .xScale = 0.2f * float(d),
                    .yScale = 0.2f,
                    .ease = "inQuad",
                    .onComplete = guard([this](const engine::ObjectPtr&) { flying = false; })});
    } else {
        // Without the group no tween will release the lock, so it is released here. The two timers
        // below start all the same.
        flying = false;
    }
    // 8. Wings up, and the creature's shadow passes over the landscape.
    book.gal->timer("vorla", 600, guard([this] {
                        if (auto dwn = obj("vorla_dwn")) dwn->alpha = 0;
                        if (auto up = obj("vorla_up")) up->alpha = 1;
                        shadowPass();
                    }));
    // 9. The children change pose.
    book.gal->timer("toggle", 1500, guard([this] { togglePose(); }));
}

// Darkens the groups one after another, 50 ms apart, in the reverse of the order in which create()
// lists them. Each takes 250 ms to darken and 250 ms to return, so the last, starting at 250 ms,
// is done at 750 ms. That is 1350 ms into the flight, before the pose changes.
void PageTitle::shadowPass() {
    const ColorList shade{kShade.r, kShade.g, kShade.b};
    double delay = 0;
    for (const char* name : {"fore", "rudo", "tesk", "mirel", "mid", "bg5"}) {
        std::weak_ptr<engine::Group> wg = groups.get(name);
        book.gal->timer("darken", delay, guard([this, wg, shade] {
                            auto g = wg.lock();
                            // The group is held weakly and may have gone, or lost its children, by
                            // the time its delay is over.
                            if (!g || g->removed() || g->numChildren() == 0) return;
                            const auto children = g->children();
                            for (auto& c : children)
                                colors->fromtocolor({.obj = c, .colorFrom = {1, 1, 1}, .colorTo = shade, .time = 250});
                            // Remembers exactly the children that were darkened, so that the same
                            // ones get their colour back, and skips those that no longer exist 250
                            // ms later.
                            std::vector<std::weak_ptr<engine::DisplayObject>> back(children.begin(), children.end());
                            book.gal->timer("return", 250,
                                            guard(
                                                [this, back, shade] {
                for (auto& w : back)
                    if (auto c = w.lock())
                        colors->fromtocolor({.obj = c, .colorFrom = shade, .colorTo = {1, 1, 1}, .time = 250});
                                            }));
                        }));
        delay += 50;
    }
}

// Cross-fades each child over 400 ms: from pose 1, rudo1 goes to alpha 0 while rudo2 goes to 1.
// `pose` changes at once, without waiting for the tweens.
void PageTitle::togglePose() {
    const int from = pose, to = pose == 1 ? 2 : 1;
    auto* ap = book.animpresets.get();
    for (const char* who : {"rudo", "mirel", "tesk"}) {
        if (auto a = obj(who + std::to_string(from))) ap->create({.obj = a, .time = 400, .alpha = 0});
        if (auto b = obj(who + std::to_string(to))) ap->create({.obj = b, .time = 400, .alpha = 1});
    }
    pose = to;
}

// The page is disabled before anything else, so a double tap can't queue the page change twice.
// The 100 ms before it leave the lit bubble visible for a moment.
void PageTitle::play(const TouchRecord&) {
    // 1. No second tap, and nothing else of the page either.
    book.plist->enable(pageGroup, false);
    // 2, 3. The sound and the pressed bubble.
    book.gal->audio().play({.name = "pop1"});
    if (auto on = obj("bub_on")) on->alpha = 1;
    // 4. Story page 1.
    book.gal->timer("next", 100, guard([this] { book.gal->changePage(PageId("1")); }));
}

void PageTitle::about() {
    book.gal->audio().play({.name = "bleep"});
    // The wait lets the sound begin while the title page is still up.
    book.gal->timer("next", 500,
                    guard([this] { book.gal->changePage(PageChangeRecord{.page = "about", .tranIn = "fadeBlack"}); }));
}

}  // namespace book
