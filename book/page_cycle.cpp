#include "book/page_cycle.h"

#include "book/book.h"
#include "book/framework/audio_player.h"
#include "book/framework/audio_playlist.h"
#include "book/framework/gui_menu.h"
#include "book/framework/gui_nav.h"
#include "book/framework/page_list.h"
#include "book/framework/page_text.h"
#include "book/framework/page_tran.h"
#include "book/framework/plist.h"
#include "book/framework/registry.h"
#include "book/framework/textmodule.h"
#include "book/presets/sc_table.h"
#include "engine/include/engine/engine.h"

namespace book {

PageCycle::PageCycle(Book& b) : book_(b), scope_(b.eng) {}

PageCycle::~PageCycle() = default;

void PageCycle::createPersistentGroups() {
    auto& stage = *book_.eng.stage;
    guiGroup_ = engine::newGroup(&stage);
    guiGroup_->name = "guiGroup";
    tranGroup_ = engine::newGroup(&stage);
    tranGroup_->name = "tranGroup";
}

void PageCycle::installOrientationWatcher() {
    book_.eng.events.addFrameListener(
        [this](const engine::FrameEvent&) {
        const std::string& o = book_.eng.device.orientation;
        if (o == "landscapeLeft" || o == "landscapeRight") book_.gal->orientation = o;
        },
        scope_);
}

void PageCycle::reportOrientation(const std::string& o) { book_.eng.device.orientation = o; }

// ---------------------------------------------------------------------------
// changePage

std::optional<PageId> PageCycle::nextPage(const std::optional<PageId>& requested) {
    const PageId& cur = book_.gal->pageCur;
    if (!requested) {
        auto n = storyNumber(cur);
        if (!n) {
            book_.eng.diag.line("changePage: no next page after " + cur + ": ignored");
            return std::nullopt;
        }
        return pageIdOf(*n + 1);
    }
    if (*requested == "back") {
        auto n = storyNumber(cur);
        if (!n) {
            book_.eng.diag.line("changePage: no page before " + cur + ": ignored");
            return std::nullopt;
        }
        return *n == 1 ? PageId("cover") : pageIdOf(*n - 1);
    }
    return requested;
}

void PageCycle::changePage(PageChangeRequest request) {
    auto& diag = book_.eng.diag;
    if (changing_) {
        diag.line("changePage during a page change: ignored");
        return;
    }
    std::optional<PageId> page;
    std::optional<std::string> tranOut, tranIn;
    if (auto* id = std::get_if<PageId>(&request)) {
        page = *id;
    } else if (auto* n = std::get_if<int>(&request)) {
        page = pageIdOf(*n);
    } else if (auto* r = std::get_if<PageChangeRecord>(&request)) {
        page = r->page;
        tranOut = r->tranOut;
        tranIn = r->tranIn;
    }
    std::optional<PageId> next = nextPage(page);
    if (!next) return;
    if (!book_.registry->has(*next) || !book_.page_list->has(*next)) {
        diag.line("changePage: no page " + *next + ": ignored");
        return;
    }

    Gal& gal = *book_.gal;
    if (gal.pageCur != "about") gal.pageLast = gal.pageCur;
    gal.pageCur = *next;
    if (gal.lang != textLang_) {
        textLang_ = gal.lang;
        book_.textmodule->createLines();
    }
    const std::string nextScene = currentScene_ == "scene_1" ? "scene_2" : "scene_1";
    if (inHalfPending_) dropPendingShow();
    changing_ = true;
    GroupPtr pg = pageGroup_, tg = textGroup_;
    book_.page_tran->create({.tranGroup = tranGroup_,
                             .pageGroup = pg,
                             .textGroup = tg,
                             .guiGroup = guiGroup_,
                             .callBack = scope_.guard([this, nextScene] { goScene(nextScene); }),
                             .tranOut = tranOut,
                             .tranIn = tranIn});
    book_.gui_menu->hide();
    if (pg) book_.plist->enable(pg, false);
}

// A request that comes after a page has shown but before its in half has started (the
// 1 ms after the show; before the first frame, for the language page) leaves a page the
// reader has not seen yet. That in half must not run: it would start after the new out
// half and take over what the two share (the cover and its fade, the hand-over fields of
// gal, the finish timers "next" and "remove"), and the out half would never finish. So
// the rest of that show is dropped as a whole: its in half, and with it the sound list,
// the live flag and part 1 of the page being left (timers A, B and D go stale). A kind
// that show's out half kept for its in half goes with it. Refusing the request instead
// would turn away every request made on the first frame and right after a page has
// shown; this way every timing of the cycle stays as it is and such a request is served.
void PageCycle::dropPendingShow() {
    inHalfPending_ = false;
    ++showSerial_;
    book_.gal->tranIn.reset();
}

// ---------------------------------------------------------------------------
// Scenes

void PageCycle::goScene(const std::string& name) {
    auto& scenes = *book_.eng.scenes;
    if (!scenes.defined(name)) newPageScene(name);
    scenes.gotoScene(name);
}

void PageCycle::newPageScene(const std::string& name) {
    book_.eng.scenes->define(name, scope_.guard([this, name](const engine::SceneEvent& e) { onSceneEvent(name, e); }));
    pageGroup_ = engine::newGroup();
    pageGroup_->name = "pageGroup";
    pageGroup_->alpha = 0.01f;
    textGroup_ = engine::newGroup();
    textGroup_->name = "textGroup";
}

void PageCycle::onSceneEvent(const std::string& name, const engine::SceneEvent& e) {
    switch (e.phase) {
        case engine::ScenePhase::HideWill: disposeScene(); break;
        case engine::ScenePhase::Create: createScene(e); break;
        case engine::ScenePhase::ShowDid: showScene(name); break;
        default: break;
    }
}

void PageCycle::disposeScene() {
    Gal& gal = *book_.gal;
    gal.scChange = false;
    partCounter_ = 0;
    gal.cancelAll();
    if (page_) {
        page_->dispose();
        page_->endVisit();
    }
    book_.audio_playlist->dispose();
    book_.page_text->dispose();
    book_.plist->dispose();
    page_.reset();
    book_.sc_table->unrequire(Registry::moduleName(gal.pageLast));
    book_.eng.timers.start(
        1, [this](const engine::TimerEvent&) { book_.eng.systemServices().collectGarbage(); }, scope_);
}

void PageCycle::createScene(const engine::SceneEvent& e) {
    auto& stage = *book_.eng.stage;
    if (e.view) {
        e.view->insert(pageGroup_);
        e.view->insert(textGroup_);
        e.view->toFront(pageGroup_.get());
        e.view->toFront(textGroup_.get());
    }
    if (tranGroup_) stage.toFront(tranGroup_.get());
    if (guiGroup_) stage.toFront(guiGroup_.get());

    const PageId id = book_.gal->pageCur;
    page_ = book_.registry->load(id);
    GroupPtr tg = textGroup_;
    if (page_) {
        page_->create(PageParams{.pageGroup = pageGroup_,
                                 .guiGroup = guiGroup_,
                                 .refreshTG = scope_.guard([this]() -> GroupPtr { return textGroup_; }),
                                 .refreshPG = scope_.guard([this]() -> GroupPtr { return pageGroup_; })});
    }
    book_.page_text->create({.pageGroup = textGroup_,
                             .guiGroup = guiGroup_,
                             .refreshPG = scope_.guard([this]() -> GroupPtr { return pageGroup_; })});
    book_.plist->enable(pageGroup_, false);
}

void PageCycle::showScene(const std::string& name) {
    auto& eng = book_.eng;
    Gal& gal = *book_.gal;
    const std::string old = currentScene_;
    currentScene_ = name;
    eng.scenes->removeHidden();
    if (!old.empty() && old != name) eng.scenes->removeScene(old);
    changing_ = false;
    // The cycle's timers below belong to this show: a page shown after it makes them stale.
    const uint64_t serial = ++showSerial_;
    eng.trace.emit("page", {{"id", gal.pageCur}, {"last", gal.pageLast}});

    // A: the page's sound list; the page is live.
    auto live = scope_.guard([this, serial] { return showSerial_ == serial; });
    eng.timers.start(1, [this, live](const engine::TimerEvent&) {
        if (!live()) return;
        Gal& g = *book_.gal;
        book_.audio->dispose();
        book_.audio->create({.list = "p" + g.pageCur});
        g.isPaused = false;
        g.scChange = true;
    });
    // B: part 1; then C (the page map) and the GUI's alpha.
    eng.timers.start(1, [this, live](const engine::TimerEvent&) {
        if (!live()) return;
        partPlay();
        book_.eng.timers.start(1, [this, live](const engine::TimerEvent&) {
            if (!live()) return;
            if (book_.gal->pageCur == "about") book_.gui_nav->last();
            else book_.gui_nav->reset();
        });
        const PageId& p = book_.gal->pageCur;
        if (guiGroup_) guiGroup_->alpha = (p == "logo" || p == "lang" || p == "title") ? 0.f : 1.f;
    });
    // The in half: at once after an out half of kind "tranOff", else 1 ms later (D).
    if (gal.tranOff) {
        inHalfPending_ = false;
        startInHalf();
    } else {
        inHalfPending_ = true;
        eng.timers.start(1, [this, live](const engine::TimerEvent&) {
            if (!live()) return;
            inHalfPending_ = false;
            startInHalf();
        });
    }
    gal.tranOff = false;
}

void PageCycle::startInHalf() {
    book_.page_tran->create({.tranGroup = tranGroup_,
                             .pageGroup = pageGroup_,
                             .textGroup = textGroup_,
                             .guiGroup = guiGroup_,
                             .tranType = "in"});
    if (pageGroup_) pageGroup_->alpha = 1;
}

// ---------------------------------------------------------------------------
// partPlay

void PageCycle::partPlay(PartArg arg) {
    auto& eng = book_.eng;
    if (changing_) {
        eng.diag.line("partPlay of the page being left: ignored");
        return;
    }
    std::optional<int> given;
    if (auto* n = std::get_if<int>(&arg)) given = *n;
    if (auto* s = std::get_if<std::string>(&arg)) {
        if (auto n = storyNumber(*s)) given = *n;
    }
    ++partCounter_;
    const size_t count = page_ ? page_->parts().size() : 0;
    if (partCounter_ <= static_cast<int>(count)) {
        Gal& gal = *book_.gal;
        const int n = given.value_or(partCounter_);
        gal.partCur = n;
        eng.trace.emit("part", {{"page", gal.pageCur}, {"n", n}});
        eng.timers.start(
            0, [this](const engine::TimerEvent&) { book_.page_text->part(); }, scope_);
        std::weak_ptr<PageModule> wp = page_;
        eng.timers.start(0, [wp, n](const engine::TimerEvent&) {
            auto p = wp.lock();
            if (!p) return;
            const auto& parts = p->parts();
            if (n >= 1 && n <= static_cast<int>(parts.size()) && parts[n - 1]) parts[n - 1]();
        });
        if (book_.audio_playlist->script(gal.pageCur, n)) {
            eng.timers.start(
                0,
                [this, n](const engine::TimerEvent&) {
                if (const ScriptFn* s = book_.audio_playlist->script(book_.gal->pageCur, n)) (*s)();
                },
                scope_);
        }
        return;
    }
    partCounter_ = 0;
    if (auto* s = std::get_if<std::string>(&arg)) changePage(PageId(*s));
    else if (auto* n = std::get_if<int>(&arg)) changePage(*n);
    else changePage(PageChangeRecord{});
}

}  // namespace book
