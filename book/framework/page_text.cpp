#include "book/framework/page_text.h"

#include "book/book.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "book/framework/textmodule.h"
#include "engine/engine.h"

namespace book {

PageText::PageText(Book& b) : book_(b), alive_(std::make_shared<int>(0)) {}

void PageText::create(const PageTextOptions& o) {
    opts_ = o;
    if (o.pageGroup) o.pageGroup->alpha = book_.gal->isTextOn ? 1.f : 0.f;
    std::weak_ptr<int> w = alive_;
    entry_ = book_.page_list->create({.callBack = [this, w](const PromptRequest& r) {
        if (!w.expired()) prompt(r);
    }});
    text.clear();
    createText();
}

void PageText::createText() {
    if (!entry_ || !entry_->text || !opts_.pageGroup) return;
    const Device& d = *book_.device;
    int textPart = 0;
    const auto& records = *entry_->text;
    for (size_t i = 0; i < records.size(); ++i) {
        const TextPartRecord& r = records[i];
        if (r.isEmpty()) continue;
        const std::string key = "text_" + std::to_string(i + 1);
        PageTextItem item;
        item.list = r;
        if (r.noText) {
            item.placeholder = true;
            item.object = engine::newGroup(opts_.pageGroup.get());
        } else {
            item.textPart = ++textPart;
            const std::string block = r.part.value_or(book_.gal->pageCur + "_" + std::to_string(item.textPart));
            if (book_.textmodule) {
                const PartAnchor a = r.anchor.value_or(PartAnchor{0.5, 0});
                TextConfig cfg{.pageGroup = opts_.pageGroup,
                               .part = block,
                               .x = static_cast<float>(r.x.value_or(d.screenCenterX)),
                               .y = static_cast<float>(r.y.value_or(55)),
                               .anchor = {static_cast<float>(a.x), static_cast<float>(a.y)},
                               .fill = r.fill.value_or(engine::Color{1, 1, 1, 1}),
                               .stroke = r.stroke.value_or(engine::Color{0, 0, 0, 1}),
                               .justify = r.justify.value_or("left")};
                auto tb = book_.textmodule->configText(cfg);
                opts_.pageGroup->insert(tb);
                item.object = tb;
            } else {
                item.object = engine::newGroup(opts_.pageGroup.get());
            }
            item.object->alpha = static_cast<float>(r.alpha.value_or(0.01));
        }
        item.object->name = key;
        text[key] = std::move(item);
    }
}

void PageText::fadeAll(const std::string& exceptKey) {
    for (auto& [k, it] : text)
        if (k != exceptKey && it.object) {
            auto h = book_.eng.tweens.to(it.object, {.props = {{"alpha", 0.01f}}, .time = 1000});
            book_.gal->stashTransition(k, h);
        }
}

void PageText::part() {
    const int n = book_.gal->partCur;
    const std::string c = "text_" + std::to_string(n), p = "text_" + std::to_string(n - 1);
    auto ci = text.find(c);
    auto pi = text.find(p);
    auto fadePrev = [&](std::function<void()> then) {
        if (pi != text.end() && !pi->second.list.outDisable && pi->second.object) {
            const double t = pi->second.list.timeOut.value_or(500);
            auto h = book_.eng.tweens.to(pi->second.object,
                                         {.props = {{"alpha", 0.01f}}, .time = t, .onComplete = then});
            book_.gal->stashTransition(p, h);
        } else if (then) {
            then();
        }
    };
    if (ci != text.end() && ci->second.placeholder) {
        if (ci->second.list.onComplete) ci->second.list.onComplete();
        if (ci->second.list.fadeAll) fadeAll(c);
        return;
    }
    if (ci != text.end()) {
        std::weak_ptr<int> w = alive_;
        fadePrev([this, w, c] {
            if (!w.expired()) turn(c);
        });
        if (ci->second.list.fadeAll) fadeAll(c);
        return;
    }
    fadePrev({});
}

void PageText::turn(const std::string& key) {
    std::weak_ptr<int> w = alive_;
    book_.gal->timer("textIn", 0, std::function<void()>([this, w, key] {
        if (w.expired()) return;
        auto it = text.find(key);
        if (it == text.end()) return;
        const TextPartRecord r = it->second.list;
        const int k = it->second.textPart;
        std::weak_ptr<engine::Group> obj = it->second.object;
        const double delay = r.delay.value_or(0), timeIn = r.timeIn.value_or(500);
        book_.eng.timers.start(0, [this, w, obj, delay, timeIn](const engine::TimerEvent&) {
            if (w.expired()) return;
            if (auto o = obj.lock())
                book_.eng.tweens.to(o, {.props = {{"alpha", 1}}, .time = timeIn, .delay = delay});
        });
        book_.eng.timers.start(0, [this, w, r, k, delay, timeIn](const engine::TimerEvent&) {
            if (w.expired()) return;
            const double start = delay + timeIn + (k == 1 ? 500 : 0);
            book_.gal->timer("playVO", 1, std::function<void()>([this, w, r, k, start, delay] {
                                 if (w.expired() || !book_.audio) return;
                                 book_.audio->vo({.name = book_.gal->pageCur + "_" + std::to_string(k),
                                                  .delay = start,
                                                  .complete = r.onComplete,
                                                  .comDelay = r.comDelay.value_or(delay + 1000),
                                                  .comDisable = r.comDisable});
                             }));
        });
    }));
}

engine::ObjectPtr PageText::findTarget(engine::Group& g, const std::string& name) {
    engine::ObjectPtr found;
    std::function<void(engine::Group&)> walk = [&](engine::Group& grp) {
        const auto& ch = grp.children();
        for (size_t i = ch.size(); i-- > 0;) {
            const auto& c = ch[i];
            if (!c) continue;
            const PageObject* po = pageObject(*c);
            const bool holder = po && po->rig.has_value();
            auto* sub = dynamic_cast<engine::Group*>(c.get());
            if (sub && !holder) {
                walk(*sub);
                continue;
            }
            if (c->name == name) found = c;
        }
    };
    walk(g);
    return found;
}

void PageText::prompt(const PromptRequest& req) {
    GroupPtr pg = opts_.refreshPG ? opts_.refreshPG() : nullptr;
    if (!pg) return;
    engine::ObjectPtr obj = findTarget(*pg, req.name);
    if (!obj) {
        book_.eng.diag.line("prompt: no object " + req.name + " on the page");
        return;
    }
    book_.eng.trace.emit("arm", {{"name", req.name}, {"prompt", req.prompt ? nlohmann::json(*req.prompt) : nlohmann::json()}});
    std::weak_ptr<engine::DisplayObject> wobj = obj;
    auto prompt = req.prompt;
    Book& b = book_;
    PageObject& po = ensurePageObject(*obj);
    po.dispatch = DispatchFn([&b, wobj, prompt](const TouchRecord&) {
        b.gal->wasHit = true;
        if (b.audio) {
            if (!prompt) b.audio->play({.name = "hit"});
            else if (*prompt != "none") b.audio->play({.name = *prompt});
        }
        if (auto o = wobj.lock(); o && b.plist) b.plist->enable(o, false);
        b.gal->partPlay();
    });
    if (book_.plist) book_.plist->enable(obj, true);
}

void PageText::dispose() {
    for (auto& [k, it] : text)
        if (it.object) it.object->removeSelf();
    text.clear();
    entry_ = nullptr;
}

}  // namespace book
