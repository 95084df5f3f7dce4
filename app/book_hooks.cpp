#include "app/book_hooks.h"

#include <memory>
#include <set>
#include <string>

#include "book/book.h"
#include "book/framework/gal.h"
#include "book/framework/registry.h"
#include "book/page_cycle.h"
#include "book/pages/overlay_pgate.h"
#include "book/pages/page_about.h"
#include "engine/headless/runner.h"
#include "engine/include/engine/engine.h"

namespace app {

struct BookApp {
    explicit BookApp(engine::Engine& eng) : book(eng) {}
    book::Book book;
    // The parental gate that the script's "gate" opens on pages other than the about page.
    std::shared_ptr<book::OverlayPgate> gate{};
    std::weak_ptr<engine::Group> gateGroup{};
};

void BookAppDeleter::operator()(BookApp* p) const { delete p; }

BookAppPtr startBook(engine::Engine& eng) {
    BookAppPtr app(new BookApp(eng));
    app->book.start();
    return app;
}

bool hasPage(const BookApp& app, const std::string& id) { return app.book.registry->has(id); }

std::string pictureSuffix(const BookApp& app) { return app.book.plist->screenSuffix(); }

namespace {

bool parseBool(const std::string& v, bool& out) {
    if (v == "true" || v == "1" || v == "on") return out = true, true;
    if (v == "false" || v == "0" || v == "off") return out = false, true;
    return false;
}

}  // namespace

void wireRunner(BookApp& app, engine::headless::Runner& runner) {
    book::Book& b = app.book;
    runner.onPage = [&b](const std::string& id) { b.gal->changePage(book::PageChangeRequest{book::PageId(id)}); };
    runner.onSet = [&b](const std::string& field, const std::string& value) {
        auto& gal = *b.gal;
        if (field == "lang") {
            if (value != "en" && value != "fr") return false;
            gal.lang = value;
            return true;
        }
        if (field == "isVoOn") return parseBool(value, gal.isVoOn);
        if (field == "isTextOn") return parseBool(value, gal.isTextOn);
        return false;
    };
    // Pages that wait for a control other than an armed tap target: the way forward a
    // reader would take.
    runner.autoplayControl = [&b]() -> std::string {
        if (b.page_cycle->changing()) return "";
        const auto& page = b.gal->pageCur;
        if (page == "lang") return "bub_" + b.gal->lang;
        if (page == "title") return "bub";     // the play bubble
        if (page == "20") return "btn_again";  // the end menu: read again
        // Story page 10's last part: the sky takes one tap of its own, unarmed.
        if (page == "10" && b.gal->partCur == 3) return "sky";
        // Story page 1: the critters answer a tap on the worm, not an armed target.
        if (page == "1" && b.gal->rudo.value_or(false)) return "worm";
        return "";
    };
    // Story page 18's game: each moss piece dragged onto its spot, once per visit.
    auto placed = std::make_shared<std::set<std::string>>();
    runner.autoplayDrag = [&b, placed]() -> std::pair<std::string, std::string> {
        if (b.page_cycle->changing() || b.gal->pageCur != "18" || b.gal->partCur != 3) {
            placed->clear();
            return {};
        }
        for (int i = 1; i <= 3; ++i) {
            const std::string piece = "moss" + std::to_string(i);
            if (placed->count(piece)) continue;
            // A piece still popping in waits.
            auto obj = engine::headless::findTopmostByName(*b.eng.stage, piece, true);
            if (!obj || obj->cumulativeAlpha() < 0.99f) return {};
            placed->insert(piece);
            return {piece, "hotspot" + std::to_string(i)};
        }
        return {};
    };
    // The parental gate over the current page, opened as its opener would: on the about
    // page into its "gate" group, the page's group losing touch while it shows; elsewhere
    // into a group of its own on top of everything, gone again once the gate has closed.
    runner.onGate = [&app, &b]() {
        if (auto about = std::dynamic_pointer_cast<book::PageAbout>(b.page_cycle->page())) {
            auto group = about->groups.get("gate");
            if (!group || !about->pageGroup) return false;
            if (!about->gate) about->gate = std::make_shared<book::OverlayPgate>(b);
            about->gate->create({.group = group, .page = {}, .gEnable = about->pageGroup});
            return true;
        }
        auto pageGroup = b.page_cycle->pageGroup();
        if (!pageGroup) return false;
        auto group = engine::newGroup(b.eng.stage.get());
        group->name = "gate";
        if (!app.gate) app.gate = std::make_shared<book::OverlayPgate>(b);
        std::weak_ptr<engine::Group> weak = group;
        app.gate->create({.group = group,
                          .page =
                              [weak] {
            if (auto g = weak.lock()) g->removeSelf();
                          },
                          .gEnable = pageGroup});
        // A gate opened again while one showed took the old one away: its group goes too.
        if (auto old = app.gateGroup.lock(); old && old != group) old->removeSelf();
        app.gateGroup = group;
        return true;
    };
    runner.onOrientation = [&b](const std::string& o) {
        if (o == "landscapeLeft" || o == "landscapeRight") b.eng.device.orientation = o;
    };
}

}  // namespace app
