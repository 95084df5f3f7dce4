/*
 * Builds the opening scene from one scene list, then waits for a choice of language. create()
 * lists the rows in drawing order, adds the launch picture by hand and starts the fades; the tap
 * handler is put into the bubble rows as they are made. A tap arrives in go(), which takes the
 * language from the tapped object's tag and uses the "white" rectangle, built invisible in
 * create(), to lead out of the page. Row names tie the two methods together: go() looks up "orb_"
 * plus the tag, and "white", in the factory's registry.
 */
#include "book/pages/page_lang.h"

#include "book/book.h"
#include "book/config.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kBlack{0, 0, 0, 1};

}  // namespace

// Either source can ask for the small set: the engine's own suffix or the one the config gives for
// this display. If one says "@2" and the other does not, the result is still "Launch.png"; the
// large picture needs both to differ from "@2".
std::string PageLang::launchFile() const {
    const auto& dev = book.eng.device;
    bool smallSet = dev.imageSuffix == "@2";
    smallSet = smallSet || book.config->displayImageSuffix(dev) == "@2";
    return smallSet ? "Launch.png" : "Launch@2x.png";
}

void PageLang::create(const PageParams& params) {
    pageGroup = params.pageGroup;
    // Parts are appended further down, so entries left from an earlier build would stay in front
    // of the new ones. A chosen flag left true would make go() drop the taps of this visit.
    part.clear();
    chosen = false;

    const Device d = *book.device;
    const float W = float(d.screenWidth), H = float(d.screenHeight);
    const float CX = float(d.screenCenterX), CY = float(d.screenCenterY);
    const std::string folder = "pg" + (book.gal->pageCur) + "/";

    DispatchFn go = guard([this](const TouchRecord& rec) { this->go(rec); });

    // A bubble: its glow, the bubble that takes the tap, and its two labels.
    auto bubble =
        [&](SceneList& l, const std::string& group, const std::string& lang, const std::string& word, float x) {
        l.push_back(GroupRow{.group = group, .alpha = 0});
        // The glow has its own alpha of 0 besides the group's, so it stays dark when the group
        // fades in; go() raises it alone.
        l.push_back(ObjectRow{.gen = "imageRect",
                              .name = "orb_" + lang,
                              .x = x,
                              .y = CY,
                              .w = 700,
                              .h = 700,
                              .imgFile = folder + "orb",
                              .alpha = 0});
        // go() stores this tag as the book's language, so it has to be the language code and not
        // the word shown on the label.
        l.push_back(ObjectRow{.gen = "imageRect",
                              .name = "bub_" + lang,
                              .x = x,
                              .y = CY,
                              .w = 300,
                              .h = 300,
                              .imgFile = folder + "bub_en",
                              .tag = lang,
                              .dispatch = go});
        l.push_back(ObjectRow{.gen = "imageRect",
                              .name = word,
                              .x = x,
                              .y = CY - 230,
                              .w = 200,
                              .h = 200,
                              .imgFile = folder + word});
        l.push_back(
            ObjectRow{.gen = "imageRect", .name = lang, .x = x, .y = CY, .w = 160, .h = 160, .imgFile = folder + lang});
    };

    SceneList setup;
    setup.push_back(GroupRow{.group = "bg"});
    setup.push_back(ObjectRow{.gen = "rect", .name = "black", .x = CX, .y = CY, .w = W, .h = H, .fill = kBlack});
    setup.push_back(GroupRow{.group = "mesh", .alpha = 0});
    setup.push_back(ObjectRow{.gen = "imageRect",
                              .name = "mesh",
                              .x = CX,
                              .y = CY,
                              .w = W,
                              .h = H,
                              .imgFile = "gui/filter",
                              .alpha = 0.9f});
    setup.push_back(
        ObjectRow{.gen = "imageRect", .name = "dots", .x = CX, .y = CY, .w = W, .h = H, .imgFile = "gui/dots"});
    // With the screen's centre at 1024 the bubbles are centred at 824 and 1224. Being 300 wide,
    // they span 674 to 974 and 1074 to 1374, which leaves 100 between them.
    bubble(setup, "bub1", "en", "english", CX - 200);
    bubble(setup, "bub2", "fr", "french", CX + 200);
    // Comes last in the list so that it covers the bubbles too when go() fades it in.
    setup.push_back(GroupRow{.group = "white"});
    setup.push_back(
        ObjectRow{.gen = "rect", .name = "white", .x = CX, .y = CY, .w = W, .h = H, .fill = kWhite, .alpha = 0});
    lists["setup"] = setup;

    // 1. The scene and the launch picture over the black.
    book.plist->createObj({.list = lists["setup"], .group = &groups, .pageGroup = pageGroup});
    if (auto bg = groups["bg"]) {
        // Added to "bg" after the black rectangle, so it is drawn above the black but below the
        // groups that follow.
        launch = book.eng.newImage(bg.get(), launchFile(), 2048, 1536);
        launch->name = "launch";
        launch->x = CX;
        launch->y = CY;
    }

    // 2. The filter and the dots fade in over it.
    if (auto mesh = groups["mesh"])
        book.animpresets->create({.obj = mesh, .time = 1000, .alpha = 1, .ease = "outQuad"});
    // 3. The bubbles pop in.
    double delay = 500;
    for (const char* name : {"bub1", "bub2"}) {
        if (auto g = groups[name]) {
            // The scale must be below 1 before the tween starts, or there would be no growth to
            // see. "bub1" runs from 500 to 1500 ms, "bub2" from 600 to 1600 ms.
            g->xScale = g->yScale = 0.8f;
            book.animpresets->create(
                {.obj = g, .time = 1000, .delay = delay, .alpha = 1, .scale = 1, .ease = "outElastic"});
        }
        delay += 100;
    }

    // Part 1: the bubbles take taps from now on (also while they pop in). Part 2 never runs.
    part.push_back(guard([this] { book.plist->enable(pageGroup, true); }));
    part.push_back([] {});
}

void PageLang::go(const TouchRecord& rec) {
    if (chosen) return;  // touch is off by now; a tap queued in the same frame counts for nothing
    const PageObject* po = rec.target ? pageObject(*rec.target) : nullptr;
    const std::string lang = po ? po->tag : std::string();
    // Returns before chosen is set, so a tap that carries no tag does not use up the one choice.
    if (lang.empty()) return;
    chosen = true;

    // 1. The tap's sound.
    book.gal->audio().play({.name = "pop1"});
    // 2. The tapped bubble glows.
    if (objects())
        if (auto orb = objects()->get("orb_" + lang)) book.animpresets->create({.obj = orb, .time = 500, .alpha = 1});
    // 3. No second tap.
    book.plist->enable(pageGroup, false);
    // 4. The book's language.
    book.gal->lang = lang;
    // 5. White, then the logo page (the page change re-reads the text file).
    auto next = guard([this](const engine::ObjectPtr&) { book.gal->changePage(PageId("logo")); });
    auto white = objects() ? objects()->get("white") : nullptr;
    if (white) {
        // Full white is reached at 100 + 500 = 600 ms, after the glow's 500 ms are over, and only
        // then does the page change.
        book.animpresets->create({.obj = white, .time = 500, .delay = 100, .alpha = 1, .onComplete = next});
    } else {
        // Without the rectangle a timer of the same 600 ms keeps the page from getting stuck; next
        // ignores its argument, so null will do.
        book.gal->timer("white", 600, [next] { next(nullptr); });
    }
}

ObjectRegistry* PageLang::objects() const { return &book.plist->registry(); }

}  // namespace book
