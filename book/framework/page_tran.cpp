#include "book/framework/page_tran.h"

#include "book/book.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/page_list.h"
#include "engine/engine.h"

namespace book {

PageTran::PageTran(Book& b) : book_(b) {}

std::optional<TranKind> PageTran::kind(const std::string& n) {
    const engine::Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
    if (n == "tranOff") return TranKind{.tranOff = true};
    if (n == "none") return TranKind{.none = true};
    if (n == "camWhite") return TranKind{.time = 1000, .fadeBlack = true, .camera = true, .clr = white};
    if (n == "camBlack" || n == "camBlackOut")
        return TranKind{.time = 1000, .fadeBlack = true, .camera = true, .clr = black};
    if (n == "iris") return TranKind{.time = 1000, .iris = true};
    if (n == "dissolve") return TranKind{.time = 1000, .dissolve = true};
    if (n == "fadeBlack" || n == "zoomFlat") return TranKind{.time = 1000, .fadeBlack = true, .clr = black};
    if (n == "fadeWhite") return TranKind{.time = 1000, .fadeBlack = true, .clr = white};
    return std::nullopt;
}

void PageTran::create(const PageTranOptions& o) {
    Gal& gal = *book_.gal;
    auto& eng = book_.eng;
    gal.tranOff = false;
    if (o.tranIn) gal.tranIn = o.tranIn;
    const bool in = o.tranType && *o.tranType == "in";

    const PageId page = in ? gal.pageCur : gal.pageLast;
    std::string name = "none";
    if (o.tranOut) {
        name = *o.tranOut;
    } else if (book_.page_list) {
        auto it = book_.page_list->entries.find(PageList::key(page));
        if (it != book_.page_list->entries.end()) name = in ? it->second.inKind() : it->second.outKind();
    }
    if (in && gal.tranIn) {
        name = *gal.tranIn;
        gal.tranIn.reset();
    }
    std::optional<TranKind> k = kind(name);
    if (!k) {
        eng.diag.line("unknown transition kind " + name);
        k = kind("none");
    }
    eng.trace.emit("tran", {{"half", in ? "in" : "out"}, {"kind", name}});

    auto cover = cover_.lock();
    if (!cover && o.tranGroup) {
        const Device& d = *book_.device;
        cover = engine::newRect(o.tranGroup.get(), static_cast<float>(d.screenCenterX),
                                static_cast<float>(d.screenCenterY), static_cast<float>(d.screenWidth),
                                static_cast<float>(d.screenHeight));
        cover_ = cover;
    }
    if (cover) cover->alpha = 0;

    auto fired = std::make_shared<bool>(false);
    auto callBack = o.callBack;
    auto finish = [&b = book_, fired, callBack, w = cover_] {
        if (!callBack || *fired) return;
        *fired = true;
        b.gal->timer("next", 1, std::function<void()>(callBack));
        b.gal->timer("remove", 1, std::function<void()>([w] {
                         if (auto c = w.lock()) c->alpha = 1;
                     }));
    };

    if (k->dissolve) {
        gal.timer("next", 2, std::function<void()>(finish));
    } else if (k->fadeBlack || k->iris) {
        if (cover) {
            cover->name = "blackRect";
            cover->fill.kind = engine::PaintKind::Color;
            cover->fill.color = k->clr;
            eng.tweens.cancelTarget(cover.get());
            if (in) {
                cover->alpha = 1;
                gal.stashTransition("blackRect",
                                    eng.tweens.to(cover, {.props = {{"alpha", 0}}, .time = k->time}));
            } else {
                gal.stashTransition("blackRect",
                                    eng.tweens.to(cover, {.props = {{"alpha", 1}}, .time = k->time,
                                                          .onComplete = finish}));
            }
        } else if (!in) {
            gal.timer("next", k->time, std::function<void()>(finish));
        }
    } else if (k->tranOff) {
        gal.tranOff = true;
        if (callBack) callBack();
    } else if (callBack) {
        callBack();
    }

    if (gal.isTextOn && o.textGroup) {
        if (in) {
            o.textGroup->alpha = 0.01f;
            eng.tweens.to(o.textGroup, {.props = {{"alpha", 1}}, .time = k->time * 0.5, .delay = k->time});
        } else {
            eng.tweens.to(o.textGroup, {.props = {{"alpha", 0.01f}}, .time = k->time * 0.5});
        }
    }
    if (!in && book_.audio) book_.audio->fadeNonList();
}

}  // namespace book
