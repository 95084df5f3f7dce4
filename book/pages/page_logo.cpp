/*
 * Plays the logo animation behind a viewfinder and then turns the page without any input. create()
 * builds the scene with the logo, flash and viewfinder invisible and binds runLogo() as the first
 * part. runLogo() starts the zoom and the skeleton, and from there the skeleton's track 1 drives
 * the page: its events call snap(), its completion calls logoDone(). The methods share no state of
 * their own but find their objects by row name, so the scene must be built before they run.
 */
#include "book/pages/page_logo.h"

#include "book/book.h"
#include "book/framework/animpresets.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/rigtrigger.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};

}  // namespace

// Any language other than "fr", an empty one included, gives "en", so the sequence name built from
// it is either "logo_fr" or "logo_en".
std::string PageLogo::logoLang() const { return book.gal->lang == "fr" ? "fr" : "en"; }

void PageLogo::create(const PageParams& params) {
    pageGroup = params.pageGroup;
    part.clear();

    const Device d = *book.device;
    const float W = float(d.screenWidth), H = float(d.screenHeight);
    const float CX = float(d.screenCenterX), CY = float(d.screenCenterY);
    const std::string folder = "pg" + (book.gal->pageCur) + "/";

    SceneList setup;
    setup.push_back(GroupRow{.group = "bg"});
    setup.push_back(ObjectRow{.gen = "rect", .name = "bg", .x = CX, .y = CY, .w = W, .h = H});
    // The group starts invisible, and the "start" timer in runLogo() shows it.
    setup.push_back(GroupRow{.group = "logo", .alpha = 0});
    setup.push_back(ObjectRow{.gen = "rig", .name = "logo", .x = CX, .y = CY, .kind = RigRowPart{.data = "logo"}});
    // Listed after the logo so that the flash and the viewfinder are drawn over it.
    setup.push_back(GroupRow{.group = "snap"});
    setup.push_back(
        ObjectRow{.gen = "rect", .name = "flash", .x = CX, .y = CY, .w = W, .h = H, .fill = kWhite, .alpha = 0});
    setup.push_back(ObjectRow{.gen = "imageRect",
                              .name = "scopes",
                              .x = CX,
                              .y = CY,
                              .w = 1275,
                              .h = 1276,
                              .imgFile = folder + "scope",
                              .alpha = 0});
    lists["setup"] = setup;

    book.plist->createObj({.list = lists["setup"], .group = &groups, .pageGroup = pageGroup});

    // The second part has no method: the page is left through logoDone() instead.
    bindParts<PageLogo>({&PageLogo::runLogo, nullptr});
}

void PageLogo::runLogo() {
    auto scopes = objects() ? objects()->get("scopes") : nullptr;

    // 1. The viewfinder zooms in.
    if (scopes) {
        // Set before the tween so that it shrinks from 1.3 to 1 while fading in to 0.6; with the
        // delay this ends at 250 + 400 = 650 ms.
        scopes->xScale = scopes->yScale = 1.3f;
        book.animpresets->create(
            {.obj = scopes, .time = 400, .delay = 250, .alpha = 0.6f, .scale = 1, .ease = "outQuad"});
    }

    // 2, 3. The logo in the book's language on track 0; the main sequence on track 1.
    auto rig = objects() ? rigOf(objects()->get("logo")) : nullptr;
    if (rig) {
        // Only track 1 carries callbacks. The language sequence on track 0 can therefore end at
        // any time without turning the page or setting off a snap.
        rig->animation({{.seq = "logo_" + logoLang(), .track = 0},
                        {.seq = "logo",
                         .track = 1,
                         .onComplete = guard([this](const TrackEventInfo&) { logoDone(); }),
                         .onEvent = guard([this](const TrackEventInfo&) { snap(); })}});
    } else {
        // No skeleton holder at all: the page still goes on.
        book.eng.diag.line("page_logo: no logo skeleton");
        // Completion would never be reported here, so the page change is started directly and
        // comes 2000 ms from now.
        logoDone();
    }

    // 4. The logo shows.
    book.gal->timer("start", 100, guard([this] {
                        if (auto g = groups["logo"]) g->alpha = 1;
                    }));
}

// One snap is a chain in which each tween starts the next: shrink from 0 to 200 ms, back to full
// size until 400 ms, then fade out until 1400 ms. The flash is lit at 200 ms and put out at 300
// ms, while the viewfinder is still growing.
void PageLogo::snap() {
    auto scopes = objects() ? objects()->get("scopes") : nullptr;
    if (!scopes) return;
    // 1. In to 0.6 ...
    book.animpresets->create({.obj = scopes,
                              .time = 200,
                              .scale = 0.6f,
                              .onComplete = guard([this](const engine::ObjectPtr& s) {
                                  // With no object left to animate the chain ends here, without a
                                  // flash.
                                  if (!s) return;
                                  // 2. ... the flash, and back to 1 ...
                                  if (auto flash = objects() ? objects()->get("flash") : nullptr) {
                                      flash->alpha = 0.5f;
                                      // The timer holds the flash weakly: it does not keep the
                                      // rectangle alive, and if that is gone after the 100 ms
                                      // nothing happens.
                                      std::weak_ptr<engine::DisplayObject> wf = flash;
                                      book.gal->timer("off", 100, [wf] {
                                          if (auto f = wf.lock()) f->alpha = 0;
                                      });
                                  }
                                  book.animpresets->create({.obj = s,
                                                            .time = 200,
                                                            .scale = 1,
                                                            .ease = "outExpo",
                                                            .onComplete = guard([this](const engine::ObjectPtr& s2) {
                                                                // 3. ... and the viewfinder fades away.
                                                                if (s2)
                                                                    book.animpresets->create(
                                                                        {.obj = s2, .time = 1000, .alpha = 0});
                                                            })});
                              })});
}

// Reached from the end of track 1 or, without a skeleton, straight from runLogo(); both ways wait
// the same 2000 ms.
void PageLogo::logoDone() {
    book.gal->timer("change", 2000, guard([this] {
                        book.gal->changePage(
                            PageChangeRecord{.page = "title", .tranOut = "fadeWhite", .tranIn = "camWhite"});
                    }));
}

ObjectRegistry* PageLogo::objects() const { return &book.plist->registry(); }

}  // namespace book
