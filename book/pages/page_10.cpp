/*
 * Plays a three-part scene in which a bubble springs open, two rats vanish in puffs and smoke
 * rolls in, after which one tap on the sky ends the page. The parts run mostly on named timers,
 * whose callbacks look their objects up afresh instead of keeping them. Tags link the objects: a
 * rat's second pose carries the name of its puff, and the sky carries the name of the cloud that a
 * tap brings up. The third part relies on the second, which has by then swapped the rats' poses
 * and frozen the bubble into "bub2".
 */
#include "book/pages/page_10.h"

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/gal.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kSky{0.70f, 0.78f, 0.88f, 1};

// Reads the "hidden" entry of the row's extras, not the alpha. An object without page data,
// without a row or without that entry counts as not hidden.
bool isHidden(const engine::DisplayObject& o) {
    const PageObject* po = pageObject(o);
    const ObjectRow* row = po ? po->objectRow() : nullptr;
    return row && extraNumber(row->extra, "hidden").value_or(0) != 0;
}

// In this page a tag is the name of another object, so the result goes straight into a registry
// lookup.
std::string tagOf(const engine::ObjectPtr& o) {
    const PageObject* po = pageObject(o);
    return po ? po->tag : std::string();
}

}  // namespace

SceneList Page10::sceneList() const {
    const float W = float(screenWidth), H = float(screenHeight);
    const float CX = float(screenCenterX), CY = float(screenCenterY);
    const float s = float(scale);
    // Sets only the alpha to 0, so tweens can still bring the object up. The "hidden" extra that
    // isHidden reads is a separate mark, and just the "touchCloud" row gets it.
    auto hidden = [&](ObjectRow r) {
        r.alpha = 0;
        return r;
    };
    auto tagged = [&](ObjectRow r, const std::string& tag) {
        r.tag = tag;
        return r;
    };

    SceneList l;
    l.push_back(GroupRow{.group = "sky"});
    l.push_back(
        ObjectRow{.gen = "rect", .name = "sky", .x = CX, .y = CY, .w = W, .h = H, .fill = kSky, .tag = "touchCloud"});

    l.push_back(GroupRow{.group = "mid", .accel = 1, .direction = -1, .limit = 0.1f});
    l.push_back(imgAt("mid", CX, H - 520, W + 200, 900));
    l.push_back(imgAt("mid_r", W - 420, H - 600, 900, 700, "pg14/mid_r2"));
    l.push_back(imgAt("mid_l", 300, CY, 700, 1300, "pg14/mid_l"));

    l.push_back(GroupRow{.group = "tree", .accel = 2});
    l.push_back(imgAt("tree", CX + 420, CY - 80, 1300, 1000, "pg8/tree1"));

    // The bubble on its handle: the group's pivot at 0.3 across and at its bottom.
    l.push_back(GroupRow{.group = "bub", .alpha = 0, .anchor = AnchorPoint{0.3f, 1}, .y = 902, .accel = 2});
    l.push_back(imgAt("handle", 560, 760, 260, 300));
    ObjectRow bub = imgAt("bub", 560, 300, 300, 300);
    // The anchor is the middle of the top edge, so y = 300 places the top of the bubble and not
    // its centre.
    bub.anchor = AnchorPoint{0.5f, 0};
    bub.scale = s;
    l.push_back(bub);
    l.push_back(GroupRow{.group = "bub2", .accel = 2});  // receives the frozen bubble

    l.push_back(GroupRow{.group = "shrubs", .accel = 3});
    l.push_back(imgAt("shrub_l", 250, H - 250, 500, 500));
    l.push_back(imgAt("shrub_r", W - 250, H - 250, 500, 500));

    // The rats' groups keep their own origin, so that a falling puff moves nothing else.
    l.push_back(GroupRow{.group = "ratL", .anchor = std::string("none"), .accel = 4});
    // The second pose lies exactly over the first and is invisible until part2 cross-fades them.
    // Its tag is what poof follows to find the puff.
    l.push_back(tagged(hidden(imgAt("rat_l2", 1150, 1080, 360, 500)), "poof_l"));
    l.push_back(imgAt("rat_l1", 1150, 1080, 360, 500));
    l.push_back(hidden(imgAt("poof_l", 1150, 1080, 420, 420)));
    l.push_back(GroupRow{.group = "ratR", .anchor = std::string("none"), .accel = 4});
    l.push_back(tagged(hidden(imgAt("rat_r2", 1750, 1080, 360, 500)), "poof_r"));
    l.push_back(imgAt("rat_r1", 1750, 1080, 360, 500));
    l.push_back(hidden(imgAt("poof_r", 1750, 1080, 420, 420)));
    l.push_back(GroupRow{.group = "grevok", .accel = 4});
    l.push_back(imgAt("grevok", 1450, 950, 520, 720));

    // The smoke layer stays put and keeps its own origin: content coordinates.
    l.push_back(GroupRow{.group = "smoke", .anchor = std::string("none"), .accel = 5, .factor = 0});
    const std::string smoke = "pg17/";
    l.push_back(hidden(imgAt("bottom1", CX, H - 200, W + 200, 520, smoke + "bottom1")));
    l.push_back(hidden(imgAt("bottom2", CX, H - 420, W, 520, smoke + "bottom2")));
    l.push_back(hidden(imgAt("mid4", 520, 900, 1200, 860, smoke + "mid4")));
    l.push_back(hidden(imgAt("mid2", W - 520, 850, 1200, 860, smoke + "mid2")));
    l.push_back(hidden(imgAt("top1", CX, 480, 1400, 1000, smoke + "top1")));
    ObjectRow cloud = hidden(imgAt("touchCloud", CX, CY, -1100, 260, smoke + "bottom2"));
    // Without this mark rollSmoke would show the cloud along with the rest of the smoke, before
    // any tap.
    cloud.extra["hidden"] = true;
    l.push_back(cloud);
    return l;
}

void Page10::create(const PageParams& params) {
    PageTemplate::create(params);
    // The text group is held weakly; part3 locks it and leaves out its fade if the group has gone.
    if (params.refreshTG) textGroup = params.refreshTG();
    lists["setup"] = sceneList();
    createList("setup");

    bindParts<Page10>({&Page10::part1, &Page10::part2, &Page10::part3});
}

// Accepts null, so callers can pass the result of a lookup as it is.
void Page10::tremble(const engine::ObjectPtr& obj) {
    if (obj) book.animpresets->create({.obj = obj, .preset = "jiggle", .time = kTremble, .amp = kTrembleAmp});
}

void Page10::part1() {
    for (const char* g : {"ratR", "ratL", "grevok"}) tremble(groups.get(g));
}

// Sets three steps going: the bubble is folded now, opens after 500 ms, and the rats change at
// 1500 ms. Without the "bub" group the part ends here, before any of the timers.
void Page10::part2() {
    auto bub = groups.get("bub");
    if (!bub) return;
    // 1. Folded up ...
    bub->xScale = bub->yScale = 0.8f;
    // 2. ... it springs open, and is frozen into one flat picture in "bub2".
    book.gal->timer("bubIn", 500, std::function<void()>(guard([this] {
                        auto g = groups.get("bub");
                        if (!g) return;
                        // The alpha jumps to 1 before the tween starts, so the bubble does not
                        // fade in; just its scale springs from 0.8 to 1.
                        g->alpha = 1;
                        book.animpresets->create({.obj = g,
                                                  .alpha = 1,
                                                  .scale = 1,
                                                  .ease = "outElastic",
                                                  .onComplete = guard([this](const engine::ObjectPtr& o) {
                                                      if (!o) return;
                                                      auto target = groups.get("bub2");
                                                      if (!target) return;
                                                      // The picture goes into the "bub2" group and is also
                                                      // registered under that name. Taking it on
                                                      // completion means it shows the bubble at its full
                                                      // size.
                                                      if (auto snap = book.plist->snapShot({o}, target.get()))
                                                          book.plist->registry().set("bub2", snap);
                                                  })});
                    })));
    // 3. The rats change pose.
    book.gal->timer("rats", 1500, std::function<void()>(guard([this] {
                        auto* objs = objects();
                        if (!objs) return;
                        for (const char* n : {"rat_l1", "rat_r1"})
                            if (auto o = objs->get(n)) book.animpresets->create({.obj = o, .time = 500, .alpha = 0});
                        for (const char* n : {"rat_l2", "rat_r2"})
                            if (auto o = objs->get(n)) book.animpresets->create({.obj = o, .time = 500, .alpha = 1});
                    })));
}

// For "rat_l2" the tag gives "poof_l": the rat disappears at once, and the puff appears in its
// place, then drops by 800 while it fades, from y 1080 to 1880.
void Page10::poof(const char* rat) {
    auto* objs = objects();
    if (!objs) return;
    book.gal->audio().play({.name = "zip1"});
    auto pose = objs->get(rat);
    if (!pose) return;
    pose->alpha = 0;
    auto puff = objs->get(tagOf(pose));
    if (!puff) return;
    puff->alpha = 1;
    book.animpresets->create({.obj = puff, .time = 500, .y = puff->y + 800, .alpha = 0, .ease = "inQuad"});
}

void Page10::rollSmoke() {
    auto smoke = groups.get("smoke");
    if (!smoke) return;
    const auto clouds = smoke->children();
    for (size_t i = 0; i < clouds.size(); ++i) {
        const auto& c = clouds[i];
        // The hidden cloud is skipped, and still counts in the delays.
        if (!c || isHidden(*c)) continue;
        // The delay grows with the place in the group: the first cloud starts after 50 ms and the
        // fifth after 250 ms, so that one is fully in at 500 ms. Each cloud begins to tremble once
        // it has arrived.
        book.animpresets->create({.obj = c,
                                  .time = 250,
                                  .delay = 50.0 * double(i + 1),
                                  .alpha = 1,
                                  .onComplete = guard([this](const engine::ObjectPtr& o) { tremble(o); })});
    }
}

void Page10::part3() {
    // 1, 2. The bubble's tween stops; the frozen bubble and the text fade away.
    if (auto bub = groups.get("bub")) book.animpresets->cancel({.obj = bub});
    if (auto bub2 = groups.get("bub2")) book.animpresets->create({.obj = bub2, .time = 500, .alpha = 0});
    if (auto tg = textGroup.lock()) book.animpresets->create({.obj = tg, .time = 500, .alpha = 0});

    // 3, 4. The rats vanish in puffs, the right one first.
    book.gal->timer("ratR", 500, std::function<void()>(guard([this] { poof("rat_r2"); })));
    // Hiding the second pose is enough, because part2 has already faded the first one to 0.
    book.gal->timer("ratL", 1000, std::function<void()>(guard([this] { poof("rat_l2"); })));
    // 5. The smoke rolls in with the left rat's puff (started after "ratL", so it runs after it).
    book.gal->timer("smoke", 1000, std::function<void()>(guard([this] {
                        if (auto g = groups.get("grevok")) book.animpresets->cancel({.obj = g});
                        rollSmoke();
                    })));

    // 6. The sky takes one tap from now on.
    auto* objs = objects();
    auto sky = objs ? objs->get("sky") : nullptr;
    if (!sky) return;
    // The sky's row has no dispatch of its own. It is set here, before the touch is turned on, so
    // that no tap can arrive without a handler.
    if (auto* po = pageObject(sky)) po->dispatch = DispatchFn(guard([this](const TouchRecord& t) { next(t); }));
    book.plist->enable(sky, true);
}

void Page10::next(const TouchRecord& touch) {
    // The tap counts as a hit: the miss watcher stays quiet, and "splat" is its only sound.
    book.gal->wasHit = true;
    auto* objs = objects();
    if (!objs || !touch.target) return;
    auto cloud = objs->get(tagOf(touch.target));
    // Only one tap counts.
    book.plist->enable(touch.target, false);
    if (cloud) {
        cloud->alpha = 1;
        // The touch point in the cloud's parent's coordinates: its centre lands under the finger.
        engine::Point p{touch.tX, touch.tY};
        // Undoes the parent's transform together with its child offset. If the two only shift by
        // (100, 0), a touch at (700, 400) becomes (600, 400), which the parent draws at (700, 400)
        // again.
        if (auto* parent = cloud->parent()) p = (parent->contentTransform() * parent->childOffset()).inverse().apply(p);
        cloud->x = p.x;
        cloud->y = p.y;
    }
    // From here on no cloud is needed: the sound plays, tremble ignores null, and the timer still
    // leads to partPlay.
    playClip("splat");
    tremble(cloud);
    book.gal->timer("next", kTurnDelay, std::function<void()>(guard([this] { book.gal->partPlay(); })));
}

}  // namespace book
