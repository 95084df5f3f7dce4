#include "book/framework/page_tran.h"

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/page_list.h"
#include "book/framework/plist.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr const char* kCaptureName = "_gal.dissFrame";
constexpr const char* kCoverName = "blackRect";

bool isGroup(const engine::ObjectPtr& o) { return std::dynamic_pointer_cast<engine::Group>(o) != nullptr; }

bool isSkeletal(const engine::DisplayObject& o) {
    const PageObject* po = pageObject(o);
    return po && po->rig;
}

}  // namespace

struct PageTran::Half {
    bool in = false;
    std::function<void()> callBack;
    bool finished = false;
};

PageTran::PageTran(Book& b) : book_(b), scope_(b.eng) {
    const Device& d = *book_.device;
    const float cx = static_cast<float>(d.screenCenterX), cy = static_cast<float>(d.screenCenterY);
    const engine::Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
    kinds_["tranOff"] = {.tranOff = true};
    kinds_["none"] = {.none = true};
    kinds_["camWhite"] =
        {.time = 1000, .zoom = 0.1f, .useAccel = true, .clr = white, .fadeBlack = true, .camera = true};
    kinds_["camBlack"] =
        {.time = 1000, .zoom = 0.1f, .useAccel = true, .clr = black, .fadeBlack = true, .camera = true};
    kinds_["camBlackOut"] = {.time = 1000,
                             .zoom = 0.25f,
                             .x = -1.25f * cx,
                             .y = -1.25f * cy,
                             .useAccel = true,
                             .clr = black,
                             .fadeBlack = true,
                             .camera = true};
    kinds_["iris"] = {.time = 1000, .x = cx, .y = cy, .iris = true};
    kinds_["dissolve"] = {.time = 1000, .dissolve = true};
    kinds_["fadeBlack"] = {.time = 1000, .clr = black, .fadeBlack = true};
    kinds_["zoomFlat"] = {.time = 1000, .clr = black, .fadeBlack = true};
    kinds_["fadeWhite"] = {.time = 1000, .clr = white, .fadeBlack = true};
}

PageTran::~PageTran() = default;

const TranKind* PageTran::kind(const std::string& name) const {
    auto it = kinds_.find(name);
    return it == kinds_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------

void PageTran::create(const PageTranOptions& o) {
    Gal& gal = *book_.gal;
    auto& eng = book_.eng;
    const Device& d = *book_.device;

    // 1, 2: a fresh half; keep a kind for the coming in half.
    gal.tranOff = false;
    if (o.tranIn) gal.tranIn = o.tranIn;
    const bool in = o.tranType && *o.tranType == "in";

    // 3, 4: the kind. The out half takes the out kind of the page being left, the in half
    // the in kind of the page that arrives; the option tranOut replaces the table's, and
    // a kind kept in gal replaces both for the in half.
    const PageId page = in ? gal.pageCur : gal.pageLast;
    std::optional<std::string> fromGal;
    if (in && gal.tranIn) {
        fromGal = gal.tranIn;
        gal.tranIn.reset();
    }
    std::string name;
    if (o.tranOut) {
        name = *o.tranOut;
    } else {
        auto it = book_.page_list->entries.find(PageList::key(page));
        if (it != book_.page_list->entries.end()) name = in ? it->second.inKind() : it->second.outKind();
    }
    if (fromGal) name = *fromGal;
    const TranKind* kp = kind(name);
    if (!kp) {
        // A half without a kind would never finish and the page change would hang.
        eng.diag.line("page_tran: no transition kind \"" + name + "\" for page " + page + ": none");
        kp = kind("none");
    }
    const TranKind k = *kp;
    eng.trace.emit("tran", {{"half", in ? "in" : "out"}, {"kind", name}});

    auto half = std::make_shared<Half>();
    half->in = in;
    half->callBack = in ? nullptr : o.callBack;

    // 5: what shows where nothing is drawn.
    eng.background = engine::Color{0, 0, 0, 1};

    // 6: the cover, made once and kept for the whole run.
    auto cover = cover_.lock();
    if (!cover && o.tranGroup) {
        cover = engine::newRect(o.tranGroup.get(), static_cast<float>(d.screenCenterX),
                                static_cast<float>(d.screenCenterY), static_cast<float>(d.screenWidth),
                                static_cast<float>(d.screenHeight));
        cover->fill.kind = engine::PaintKind::Color;
        cover->fill.color = engine::Color{1, 1, 1, 1};
        cover_ = cover;
    }
    if (cover) {
        cover->alpha = 0;
        cover->x = static_cast<float>(d.screenCenterX);
        cover->y = static_cast<float>(d.screenCenterY);
    }

    // 7: a capture left by a dissolve fades out above this page.
    fadeCapture();

    // 8: the kind's flags, in this order. tranOff and none call back at once, so with
    // them the page change has run before the text and sound fades below.
    if (k.dissolve) runDissolve(half);
    if (k.fadeBlack) runFadeBlack(half, k);
    if (k.iris) runIris(half, o);
    if (k.camera) runCamera(half, k, o.pageGroup);
    if (k.tranOff) {
        gal.tranOff = true;
        if (half->callBack) half->callBack();
    }
    if (k.none && half->callBack) half->callBack();

    // 9: the text group (not stashed: these fades survive the page change).
    if (gal.isTextOn && o.textGroup) {
        const GroupPtr& tg = o.textGroup;
        if (in) {
            tg->alpha = 0.01f;
            if (k.time > 0) eng.tweens.to(tg, {.props = {{"alpha", 1}}, .time = k.time * 0.5, .delay = k.time});
            else tg->alpha = 1;
        } else {
            if (k.time > 0) eng.tweens.to(tg, {.props = {{"alpha", 0.01f}}, .time = k.time * 0.5});
            else tg->alpha = 0.01f;
        }
    }

    // 10: the page's own sounds fall silent; global sounds and carried music play on.
    if (!in) book_.audio->fadeNonList();
}

// The finish of a half: once, and only for a half with a callBack. "next" starts the
// page change, whose cancelAll ends "remove" when it has not fired yet.
void PageTran::finish(const std::shared_ptr<Half>& h) {
    if (!h->callBack || h->finished) return;
    h->finished = true;
    Gal& gal = *book_.gal;
    gal.timer("next", 1, std::function<void()>([cb = h->callBack] { cb(); }));
    gal.timer("remove", 1, std::function<void()>(scope_.guard([this] {
                  if (auto c = cover_.lock()) c->alpha = 1;
              })));
}

// Fades the dissolve's capture out over 1000 ms, then removes it and clears the field.
// Two halves may meet the same capture (a page change within a second of a dissolve's
// arrival): a fade that is still running goes on, and only a capture without one gets a
// new fade. The fade's end removes its own capture (removing one that is gone already
// does nothing) and clears the field only while it still holds that capture, never a
// newer one. The fade is the engine's own tween stashed under the tag: the presets'
// completion would cancel whatever the tag holds by then, the fade of a newer capture.
void PageTran::fadeCapture() {
    Gal& gal = *book_.gal;
    auto& eng = book_.eng;
    auto cap = gal.dissFrame.lock();
    // An older capture still on the stage (a dissolve that followed another within its
    // second) lies under the newer one, which holds its picture: it goes now.
    std::vector<std::weak_ptr<engine::DisplayObject>> keep;
    for (auto& wo : captures_) {
        auto o = wo.lock();
        if (!o || o->removed()) continue;
        if (o == cap) keep.push_back(o);
        else o->removeSelf();
    }
    captures_ = std::move(keep);
    if (!cap || cap->removed()) return;
    if (captureFaded_.lock() == cap && eng.tweens.active(captureFade_)) return;
    std::weak_ptr<engine::DisplayObject> wc = cap;
    captureFaded_ = cap;
    captureFade_ = eng.tweens.to(cap, {.props = {{"alpha", 0}}, .time = 1000, .onComplete = scope_.guard([this, wc] {
                                           auto c = wc.lock();
                                           Gal& g = *book_.gal;
                                           auto held = g.dissFrame.lock();
                                           if (!held || held == c) g.dissFrame.reset();
                                           if (c) c->removeSelf();
                                       })});
    gal.stashTransition(kCaptureName, captureFade_);
}

// The screen is frozen into a capture on top of the stage, and the page changes about
// 3 ms later; the new scene brings "tranGroup" and "guiGroup" above the capture.
void PageTran::runDissolve(const std::shared_ptr<Half>& h) {
    auto& eng = book_.eng;
    eng.timers.start(
        1,
        [this](const engine::TimerEvent&) {
        const Device& d = *book_.device;
        auto cap = book_.eng.captureScreen(nullptr);
        cap->name = kCaptureName;
        cap->x = static_cast<float>(d.screenCenterX);
        cap->y = static_cast<float>(d.screenCenterY);
        book_.gal->dissFrame = cap;
        captures_.push_back(cap);
        },
        scope_);
    book_.gal->timer("next", 2, std::function<void()>(scope_.guard([this, h] { finish(h); })));
}

void PageTran::runFadeBlack(const std::shared_ptr<Half>& h, const TranKind& k) {
    Gal& gal = *book_.gal;
    // A capture fading above the arriving page stands in for the cover: only the in half
    // gives way to it. An out half always fades the cover, or it would never finish.
    if (h->in) {
        auto cap = gal.dissFrame.lock();
        if (cap && !cap->removed()) return;
    }
    auto cover = cover_.lock();
    book_.eng.background = k.clr;
    if (!cover) {
        // No cover to fade (no tranGroup was ever given): the out half still finishes.
        if (!h->in) gal.timer("next", k.time, std::function<void()>(scope_.guard([this, h] { finish(h); })));
        return;
    }
    cover->alpha = 0;
    cover->fill.kind = engine::PaintKind::Color;
    cover->fill.color = k.clr;
    cover->name = kCoverName;
    gal.cancelTransition(kCoverName);
    if (!h->in) {
        fade(cover, 1, k.time, kCoverName, scope_.guard([this, h] { finish(h); }));
    } else {
        cover->alpha = 1;
        fade(cover, 0, k.time, kCoverName, nullptr);
    }
}

// A black rectangle over the screen, drawn through an iris mask whose opening closes on
// the centre (out half) or opens from it (in half) over 1000 ms.
void PageTran::runIris(const std::shared_ptr<Half>& h, const PageTranOptions& o) {
    if (!o.tranGroup) {
        book_.eng.diag.line("page_tran: iris without a tranGroup");
        finish(h);
        return;
    }
    const Device& d = *book_.device;
    const float w = static_cast<float>(d.screenWidth), hgt = static_cast<float>(d.screenHeight);
    auto rect = engine::newRect(o.tranGroup.get(), static_cast<float>(d.screenCenterX),
                                static_cast<float>(d.screenCenterY), w, hgt);
    rect->name = "irisRect";
    rect->fill.kind = engine::PaintKind::Color;
    rect->fill.color = engine::Color{0, 0, 0, 1};
    rect->alpha = 0.01f;
    const bool out = !h->in;
    const float start = out ? 1.f : 0.f, done = out ? 0.f : 1.f;
    rect->filter = engine::Filter{.kind = engine::FilterKind::Iris,
                                  .centerX = 0.5f,
                                  .centerY = 0.5f,
                                  .aperture = start,
                                  .aspectRatio = hgt > 0 ? w / hgt : 1.f,
                                  .smoothness = 0.3f};
    iris_ = rect;
    std::weak_ptr<engine::RectObject> wr = rect;
    tether(
        start, done,
        [wr](float v) {
        if (auto r = wr.lock()) r->filter.aperture = v;
        },
        scope_.guard([this, wr, h] {
            finish(h);
            if (auto r = wr.lock()) r->removeSelf();
        }));
    rect->alpha = 1;
}

// The layers of the page zoom: layer i by zoom x i, so the nearer planes (higher
// numbers) zoom more. The out half eases in, the in half settles back out of the zoom.
void PageTran::runCamera(const std::shared_ptr<Half>& h, const TranKind& k, const GroupPtr& pageGroup) {
    auto& eng = book_.eng;
    const std::vector<GroupPtr> layers = cameraLayers(k, pageGroup);
    const bool out = !h->in;
    for (size_t idx = 0; idx < layers.size(); ++idx) {
        const GroupPtr& g = layers[idx];
        const float add = k.zoom * static_cast<float>(idx + 1);
        const bool last = idx + 1 == layers.size();
        std::function<void()> done;
        if (last)
            done = scope_.guard([this, h] {
                book_.eng.timers.start(
                    10, [this, h](const engine::TimerEvent&) { finish(h); }, scope_);
            });
        std::vector<engine::TweenProp> props;
        if (out) {
            props = {{"xScale", g->xScale + add}, {"yScale", g->yScale + add}};
        } else {
            props = {{"xScale", g->xScale}, {"yScale", g->yScale}};
            g->xScale += add;
            g->yScale += add;
        }
        if (k.x) props.push_back({"x", *k.x});
        if (k.y) props.push_back({"y", *k.y});
        eng.tweens.to(g, {.props = props,
                          .time = k.time,
                          .easing = k.ease.empty() ? (out ? "inExpo" : "outExpo") : k.ease,
                          .onComplete = done});
    }
}

std::vector<GroupPtr> PageTran::cameraLayers(const TranKind& k, const GroupPtr& pageGroup) const {
    std::vector<GroupPtr> out;
    if (k.useAccel) {
        Plist* pl = book_.plist.get();
        if (!pl->accel) return out;
        const int n = pl->layerCount();
        for (int i = 1; i <= n; ++i) {
            auto it = pl->accel->find(i);
            if (it == pl->accel->end()) break;
            if (auto g = it->second.group.lock()) out.push_back(g);
        }
        return out;
    }
    // The groups of the page group that directly hold a drawn or a skeletal object,
    // depth-first in child order.
    if (!pageGroup) return out;
    std::function<void(const GroupPtr&)> visit = [&](const GroupPtr& g) {
        bool holds = false;
        for (const auto& c : g->children())
            if (!isGroup(c) || isSkeletal(*c)) holds = true;
        if (holds && g != pageGroup) out.push_back(g);
        for (const auto& c : g->children())
            if (isGroup(c) && !isSkeletal(*c)) visit(std::static_pointer_cast<engine::Group>(c));
    };
    visit(pageGroup);
    return out;
}

// ---------------------------------------------------------------------------

void PageTran::fade(const engine::ObjectPtr& obj, float alpha, double time, const std::string& tag,
                    std::function<void()> onComplete) {
    TweenParams p{.obj = obj, .tag = tag, .time = time, .alpha = alpha};
    if (onComplete) p.onComplete = [cb = std::move(onComplete)](const engine::ObjectPtr&) { cb(); };
    book_.animpresets->create(p);
}

void PageTran::tether(float start, float done, std::function<void(float)> callBack, std::function<void()> onComplete) {
    book_.animpresets->tether(
        {.start = start, .done = done, .callBack = std::move(callBack), .onComplete = std::move(onComplete)});
}

}  // namespace book
