/*
 * Plays a closing scene as one chain of callbacks: the children change pose, the view pans up to
 * the moon, a flyer crosses to it, and a menu opens around the spot where it vanished. From part2
 * on, each step starts the next from a tween's end or a timer, until the menu answers to touch.
 * The moon's position, taken once during the pan, is shared by the flight, the overlay, the button
 * and its label. The two controls then leave for the logo page or the about page.
 */
#include "book/pages/page_20.h"

#include <string>
#include <utility>
#include <vector>

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/gal.h"
#include "book/framework/gui_nav.h"
#include "book/framework/rigtrigger.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kGround{0.07f, 0.10f, 0.28f, 1};

// Prefers the y stored at build time where there is one, because o.y changes as soon as something
// moves the object. showMore uses the result as the resting place to return to.
float builtY(const engine::DisplayObject& o) {
    const PageObject* po = pageObject(o);
    return po && po->yOrig ? *po->yOrig : o.y;
}

// A content point in the coordinates in which `obj`'s own x and y are given.
engine::Point inParentSpace(const engine::DisplayObject& obj, engine::Point content) {
    const engine::Group* parent = obj.parent();
    if (!parent) return content;
    // The parent's transform combined with its child offset maps local to content, so the inverse
    // maps back. Leaving out childOffset would shift the targets in a group whose children are
    // offset.
    return (parent->contentTransform() * parent->childOffset()).inverse().apply(content);
}

// The pan: each list's groups and the distance of the first phase (the second phase
// moves each group five times as far).
struct PanStep {
    const char* group;
    float by;
};
const std::vector<std::vector<PanStep>>& panLists() {
    // Nearer layers move further: each step in the first list is 1.5 times the one before. Both
    // phases together move a group six times its distance, so sky travels 600 and fore 2025. The
    // last entry of a list has a role of its own, as lookUp hangs the start of the second phase on
    // it.
    static const std::vector<std::vector<PanStep>> kLists{
        {{"bg2", 100}, {"mid", 150}, {"trees", 225}, {"fore", 337.5f}},
        {{"sky", 100}, {"mt", 150}},
    };
    return kLists;
}

}  // namespace

SceneList Page20::sceneList() {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const std::string f = folder;
    auto alpha = [](ObjectRow r, float a) {
        r.alpha = a;
        return r;
    };
    auto fullSize = [](ObjectRow r) {
        r.suffix = "";
        return r;
    };

    SceneList l;
    l.push_back(GroupRow{.group = "bg"});
    l.push_back(imgAt("sky2", CX, CY, W + 40, H, "gui/filter"));
    // Lies over sky2 until part2 removes it and uncovers that one. This is an object, while the
    // group "sky" is looked up in groups, so the shared name does not clash.
    l.push_back(imgAt("sky", CX, CY, W + 40, H, "gui/filter"));

    l.push_back(GroupRow{.group = "sky"});
    l.push_back(alpha(imgAt("clouds", CX, 300, W + 200, 600), 0.3f));
    ObjectRow stars = imgAt("stars", CX, -1300, W, 1500);
    // Anchored at its top edge: the stars run from -1300 to 200, mostly above the screen, and the
    // pan of 600 brings them to -700 to 800.
    stars.anchor = AnchorPoint{0.5f, 0};
    l.push_back(stars);
    l.push_back(fullSize(imgAt("moon", CX + 320, -140, 420, 420)));

    l.push_back(GroupRow{.group = "mt", .accel = 1, .direction = -1, .limit = 0.3f});
    l.push_back(fullSize(imgAt("mountain", CX, H - 640, W + 300, 620)));

    l.push_back(GroupRow{.group = "bg2", .accel = 2});
    l.push_back(
        ObjectRow{.gen = "rect", .name = "ground", .x = CX, .y = H - 260, .w = W + 200, .h = 560, .fill = kGround});
    l.push_back(fullSize(imgAt("ground_tex", CX, H - 260, W + 200, 560)));
    l.push_back(imgAt("bg1_l", 260, H - 620, 620, 900));
    l.push_back(imgAt("bg1_r", W - 260, H - 620, 620, 900));

    l.push_back(GroupRow{.group = "mid", .accel = 3});
    l.push_back(imgAt("mid2_l", 240, H - 560, 560, 900, f + "mid2_r"));
    l.push_back(imgAt("mid2_r", W - 240, H - 560, 560, 900, f + "mid2_l"));
    l.push_back(imgAt("mid2_centre", CX, H - 480, 1300, 800));

    l.push_back(GroupRow{.group = "trees", .accel = 4});
    l.push_back(imgAt("centre_tree", CX, H - 720, 1400, 1000));
    l.push_back(imgAt("fg_l", 150, CY + 60, 480, H + 200));
    l.push_back(imgAt("fg_r", W - 150, CY + 60, 480, H + 200));
    const std::pair<const char*, float> kids[] = {{"tesk", CX - 420}, {"rudo", CX}, {"mirel", CX + 420}};
    for (const auto& [kid, x] : kids) {
        const std::string k = kid;
        // Both poses below sit on the same spot, the second at alpha 0, so that changePose can
        // cross-fade them. It finds them by the suffixes _1 and _2.
        l.push_back(imgAt(k + "_bg", x, H - 330, 340, 470));
        l.push_back(imgAt(k + "_1", x, H - 330, 320, 440));
        l.push_back(alpha(imgAt(k + "_2", x, H - 330, 320, 440), 0));
    }

    l.push_back(GroupRow{.group = "fore", .accel = 5});
    l.push_back(imgAt("palm_tree", W - 260, H - 520, 700, 1100));

    // The two flights; their groups stay at the origin (they hold skeletons).
    l.push_back(GroupRow{.group = "vorla", .alpha = 0, .accel = 6, .factor = 0});
    l.push_back(ObjectRow{.gen = "rig",
                          .name = "vorla",
                          .x = CX,
                          .y = CY,
                          .scale = 0.9f,
                          .kind = RigRowPart{.data = "13_vorla2", .flipX = true}});
    l.push_back(GroupRow{.group = "vorla2", .alpha = 0, .accel = 6});
    l.push_back(ObjectRow{.gen = "rig", .name = "vorla2", .x = CX, .y = CY, .kind = RigRowPart{.data = "20_vorla"}});

    // The end menu: the overlay, the two controls and their labels.
    l.push_back(GroupRow{.group = "bgscreen", .accel = 7, .factor = 0});
    l.push_back(alpha(imgAt("bgscreen", CX, CY, W, H, "gui/filter"), 0));
    l.push_back(alpha(imgAt("dots", CX, CY, W, H, "gui/dots"), 0));
    l.push_back(GroupRow{.group = "btn_more", .alpha = 0, .accel = 7});
    l.push_back(GroupRow{.group = "skerrin", .alpha = 0, .accel = 7});
    ObjectRow about = fullSize(imgAt(kAbout, 430, H - 470, 665, 754, "pgabout/skerrin"));
    about.dispatch = DispatchFn(guard([this](const TouchRecord&) { tapSkerrin(); }));
    l.push_back(about);
    l.push_back(GroupRow{.group = "feathers", .alpha = 0, .accel = 7});
    l.push_back(imgAt("feather3", 300, H - 900, 110, 150));
    l.push_back(imgAt("feather2", 430, H - 930, 110, 150));
    l.push_back(imgAt("feather1", 560, H - 900, 110, 150));
    l.push_back(GroupRow{.group = "btn_again", .alpha = 0, .accel = 7});
    ObjectRow again = alpha(imgAt(kAgain, CX, CY, 505, 489, f + "btn_story"), 0);
    again.dispatch = DispatchFn(guard([this](const TouchRecord&) { tapAgain(); }));
    l.push_back(again);
    l.push_back(imgAt("rim_1", CX, CY, 540, 520));
    l.push_back(imgAt("details_1", CX, CY + 130, 260, 120));
    // The labels keep the layer's own coordinates, so that "again" can go to the moon's x.
    l.push_back(GroupRow{.group = "btn_text", .anchor = std::string("none"), .accel = 7});
    l.push_back(ObjectRow{.gen = "textImg", .name = "more", .x = 430, .y = H - 60, .suffix = "", .alpha = 0});
    l.push_back(ObjectRow{.gen = "textImg", .name = "again", .x = CX, .y = 640, .suffix = "", .alpha = 0});
    return l;
}

void Page20::create(const PageParams& params) {
    // Reset before anything is built: wingSounds and panning are both cleared during a run, and
    // with panning still false the pan's second phase would never start.
    wingSounds = true;
    panCount = 0;
    panning = true;
    panFrom.clear();
    moon.reset();
    refreshTG = params.refreshTG;
    PageTemplate::create(params);
    lists["setup"] = sceneList();
    createList("setup");

    bindParts<Page20>({
        nullptr,  // the narration's end arms "sky"; the page's touch stays off
        &Page20::part2,
    });
}

void Page20::part2() {
    if (auto* objs = objects()) {
        if (auto sky = objs->get("sky")) sky->removeSelf();
        // Dropped from the registry too, so that a later lookup of "sky" cannot return the removed
        // object.
        objs->erase("sky");
    }
    changePose();
}

void Page20::changePose() {
    auto* objs = objects();
    if (!objs) return;
    auto& ap = *book.animpresets;
    for (const char* kid : {"rudo", "mirel", "tesk"})
        if (auto o = objs->get(std::string(kid) + "_1")) ap.create({.obj = o, .time = kPose, .alpha = 0});
    bool chained = false;
    for (const char* kid : {"rudo", "mirel", "tesk"}) {
        auto o = objs->get(std::string(kid) + "_2");
        if (!o) continue;
        TweenParams t{.obj = o, .time = kPose, .alpha = 1};
        // Only the last pose in the loop carries the chain, so lookUp runs once and not once per
        // child.
        if (std::string(kid) == "tesk") {
            t.onComplete = guard([this](const engine::ObjectPtr&) { lookUp(); });
            chained = true;
        }
        ap.create(t);
    }
    if (!chained)  // without its last pose the ending still goes on
        book.gal->timer("pose", kPose, std::function<void()>(guard([this] { lookUp(); })));
}

void Page20::lookUp() {
    auto& ap = *book.animpresets;

    // The pan's first phase; the last group of either list starts the second phase once.
    for (const auto& list : panLists()) {
        for (size_t i = 0; i < list.size(); ++i) {
            auto g = groups.get(list[i].group);
            // Counted even for a missing group, so the tags stay tied to positions: go1 to go6
            // here, go7 to go12 in panPhase2.
            const std::string tag = "go" + std::to_string(++panCount);
            if (!g) continue;
            panFrom[list[i].group] = g->y;
            TweenParams t{.obj = g, .tag = tag, .time = kPan1, .y = g->y + list[i].by, .ease = "inQuad"};
            if (i + 1 == list.size())
                t.onComplete = guard([this](const engine::ObjectPtr&) {
                    // Both lists end with such a callback, on fore and on mt; the first to arrive
                    // clears the flag and the second finds it cleared.
                    if (!panning) return;
                    panning = false;
                    panPhase2();
                });
            ap.create(t);
        }
    }

    // vorla rises from below the screen and shoots up out of view.
    auto group = groups.get("vorla");
    if (!group) return;
    const float H = float(screenHeight);
    // The rig stands at CY inside the group, so the two add up: on a screen 1536 high, 936 + 768 =
    // 1704 is below the bottom edge.
    group->y = H - 600;
    if (auto* objs = objects())
        if (auto rig = rigOf(objs->get("vorla")))
            rig->animation(AnimationRecord{.seq = "loop", .track = 0, .loop = true});
    ap.create({.obj = group, .time = 1000, .delay = 500, .y = 0, .alpha = 1, .ease = "outBack"});
    // Starts at 1600 ms, after the rise has ended at 500 + 1000 = 1500, so the two tweens do not
    // pull on y together. On a screen 1536 high it ends at y = -1464, with the rig at -696. Its
    // completion at 2300 ms carries the chain on to flyToMoon.
    ap.create({.obj = group,
               .time = 700,
               .delay = 1600,
               .y = H - 3000,
               .alpha = 0,
               .ease = "inBack",
               .onComplete = guard([this](const engine::ObjectPtr&) { flyToMoon(); })});
}

void Page20::panPhase2() {
    for (const auto& list : panLists())
        for (const auto& step : list) {
            auto g = groups.get(step.group);
            const std::string tag = "go" + std::to_string(++panCount);
            if (!g) continue;
            // From where the first phase ends: the other list's last tween may not have
            // written its end yet when this phase starts.
            auto from = panFrom.find(step.group);
            // For a sky group that started at 0 this gives 100, and the tween ends at 100 + 5 *
            // 100 = 600.
            const float y1 = (from != panFrom.end() ? from->second : g->y) + step.by;
            book.animpresets->create({.obj = g, .tag = tag, .time = kPan2, .y = y1 + 5 * step.by, .ease = "outQuad"});
        }
}

void Page20::flyToMoon() {
    auto* objs = objects();
    if (!objs) return;
    // The moon target: where the moon is now (the sky is still panning), at a fixed height.
    float moonX = float(screenCenterX);
    if (auto m = objs->get("moon")) moonX = m->contentBounds().centerX();
    moon = engine::Point{moonX, kMoonHeight};

    if (auto g = groups.get("vorla2")) g->alpha = 1;
    if (auto v = objs->get("vorla2")) {
        // The flight starts 300 left of the screen at the moon's height and ends on the moon. Both
        // points are content coordinates, while v->x and v->y are local to the parent group.
        const engine::Point from = inParentSpace(*v, {-300, kMoonHeight});
        const engine::Point to = inParentSpace(*v, *moon);
        v->x = from.x;
        v->y = from.y;
        book.animpresets->create({.obj = v, .time = kFlight, .x = to.x, .y = to.y, .scale = 0, .ease = "outQuad"});
        if (auto rig = rigOf(v))
            rig->animation(
                AnimationRecord{.seq = "fly", .track = 0, .loop = true, .onEvent = guard([this](const TrackEventInfo&) {
                                                                            // Tested at each event because the fly loop is not
                                                                            // stopped when the menu opens; openMenu silences it
                                                                            // through this flag.
                                                                            if (!wingSounds) return;
                                                                            const int n = book.eng.random.range(1, 2);
                                                                            book.gal->audio().play(
                                                                                {.name = "wings" + std::to_string(n)});
                                                                        })});
    }
    // Stands outside the test for the object "vorla2", so the menu opens even without the flyer.
    book.gal->timer("menu", kMenuAfter, std::function<void()>(guard([this] {
                        openMenu();
                        if (refreshTG)
                            if (auto tg = refreshTG()) book.animpresets->create({.obj = tg, .time = 500, .alpha = 0});
                    })));
}

void Page20::openMenu() {
    auto* objs = objects();
    if (!objs) return;
    auto& ap = *book.animpresets;
    const engine::Point at = moon.value_or(engine::Point{float(screenCenterX), kMoonHeight});
    const float W = float(screenWidth), H = float(screenHeight);

    // 1. The wings fall silent; the call rises.
    wingSounds = false;
    book.gal->audio().play({.name = "call", .fadeIn = 2000});

    // 2. The overlay closes in from the edges towards the moon.
    if (auto g = groups.get("bgscreen"); g && g->parent()) g->parent()->toFront(g.get());
    for (const char* name : {"bgscreen", "dots"}) {
        auto o = objs->get(name);
        if (!o) continue;
        // The centre is given as a fraction of the screen: a moon at x = 1344 on a width of 2048
        // gives about 0.656. The aspect ratio falls back to 1 when the height is 0, which avoids a
        // division by zero.
        o->filter = engine::Filter{.kind = engine::FilterKind::Iris,
                                   .centerX = at.x / W,
                                   .centerY = at.y / H,
                                   .aperture = 0,
                                   .aspectRatio = o->height > 0 ? o->width / o->height : 1,
                                   .smoothness = 0.2f};
        // The tether's callback holds only a weak pointer, so it does not keep the overlay alive
        // and does nothing once it is gone. The aperture runs from 1 down to 0.
        std::weak_ptr<engine::DisplayObject> weak = o;
        ap.tether({.start = 1, .done = 0, .time = kIris, .callBack = [weak](float v) {
                       if (auto obj = weak.lock()) obj->filter.aperture = v;
                   }});
    }
    const std::pair<const char*, float> shows[] = {{"bgscreen", 0.9f}, {"dots", 1.f}};
    for (int i = 0; i < 2; ++i) {
        const std::string name = shows[i].first;
        const float a = shows[i].second;
        // The overlay is shown 100 ms later, with its filter already in place. name and a are
        // captured by value because the loop's locals are gone by then, and the object is looked
        // up afresh.
        book.gal->timer("show" + std::to_string(i + 1), 100, std::function<void()>(guard([this, name, a] {
                            auto* o = objects();
                            if (auto obj = o ? o->get(name) : nullptr) obj->alpha = a;
                        })));
    }

    // 3. The button shrinks from twenty times its size onto the moon.
    if (auto btn = groups.get("btn_again")) {
        const engine::Point p = inParentSpace(*btn, at);
        btn->xScale = btn->yScale = 20;
        ap.create({.obj = btn, .time = 1000, .x = p.x, .y = p.y, .alpha = 1, .scale = 1, .ease = "outQuad"});
    }

    // 4. The controls above the overlay, "skerrin" on top.
    book.gal->timer("show", 100, std::function<void()>(guard([this] {
                        // Each toFront puts its group above the one before, so the order of the
                        // names is the stacking order. It has to run after the overlay was brought
                        // to the front, or the overlay would cover the controls.
                        for (const char* name : {"btn_again", "btn_more", "btn_text", "feathers", "skerrin"})
                            if (auto g = groups.get(name); g && g->parent()) g->parent()->toFront(g.get());
                    })));

    // 5. The button's picture.
    if (auto img = objs->get(kAgain)) ap.create({.obj = img, .time = 1000, .delay = 1000, .alpha = 1});
    book.gal->audio().play({.name = "pop1", .delay = 1000});

    // 6. The label; once it has settled, both controls answer.
    if (auto label = objs->get("again")) {
        label->x = inParentSpace(*label, at).x;
        label->xScale = label->yScale = 1.5f;
        // Touch comes on at 1000 + 2000 = 3000 ms, so a tap cannot leave the page while the button
        // is still arriving.
        ap.create({.obj = label,
                   .time = 2000,
                   .delay = 1000,
                   .alpha = 1,
                   .scale = 1,
                   .ease = "outElastic",
                   .onComplete = guard([this](const engine::ObjectPtr&) {
                       if (pageGroup) book.plist->enable(pageGroup, true);
                   })});
    } else {
        // Without the label there is no tween whose end could turn touch on, so a timer takes its
        // place.
        book.gal->timer("enable", kSettle, std::function<void()>(guard([this] {
                            if (pageGroup) book.plist->enable(pageGroup, true);
                        })));
    }

    // 7. The about picture and its label follow.
    book.gal->timer("more", 2000, std::function<void()>(guard([this] { showMore(); })));
}

void Page20::showMore() {
    auto& ap = *book.animpresets;
    // Lifted and dropping back into place.
    const std::pair<const char*, double> drops[] = {{"skerrin", 0}, {"feathers", 300}};
    for (const auto& [name, delay] : drops)
        if (auto g = groups.get(name)) {
            const float rest = builtY(*g);
            // Lifted at once, although the feathers' tween waits 300 ms; they are still at alpha
            // 0, so the jump is not seen.
            g->y = rest - 300;
            ap.create({.obj = g, .time = 1000, .delay = delay, .y = rest, .alpha = 1, .ease = "outExpo"});
        }
    // Growing in.
    auto grow = [&](const engine::ObjectPtr& o, double delay) {
        if (!o) return;
        o->xScale = o->yScale = 0.8f;
        ap.create({.obj = o, .time = 1000, .delay = delay, .alpha = 1, .scale = 1, .ease = "outElastic"});
    };
    // Counted from openMenu, which calls this after 2000 ms, the group grows from 2600 to 3600 ms
    // and the label follows from 2900 to 3900.
    grow(groups.get("btn_more"), 600);
    if (auto* objs = objects()) grow(objs->get("more"), 900);
    book.gal->audio().play({.name = "pop1", .delay = 600});
}

void Page20::tapAgain() {
    // Touch and navigation go off first, so that a second tap does not ask for another page
    // change.
    if (pageGroup) book.plist->enable(pageGroup, false);
    book.gui_nav->disable();
    book.gal->wasHit = true;  // a control took the tap: no "miss" after it
    book.gal->audio().play({.name = "pop1"});
    book.gal->changePage(PageChangeRecord{.page = PageId("logo"), .tranOut = "fadeWhite", .tranIn = "fadeWhite"});
}

// Takes the same closing steps as tapAgain, with one more: pageCur is overwritten before
// changePage, so the change starts as if from the logo page.
void Page20::tapSkerrin() {
    if (pageGroup) book.plist->enable(pageGroup, false);
    book.gui_nav->disable();
    book.gal->wasHit = true;  // a control took the tap: no "miss" after it
    book.gal->audio().play({.name = "pop1"});
    // The about page's exit leads to the page left last: the logo page, not this one.
    book.gal->pageCur = "logo";
    book.gal->changePage(PageChangeRecord{.page = PageId("about"), .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
}

}  // namespace book
