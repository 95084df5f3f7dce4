/*
 * Lays an invisible, screen-sized rectangle over the stage once start() runs and uses each touch
 * that begins on it twice: to begin the sleep countdown again, and to check gal.wasHit shortly
 * afterwards.
 */
#include "book/framework/page_prompts.h"

#include "book/book.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "engine/include/engine/engine.h"

namespace book {

PagePrompts::PagePrompts(Book& b) : book_(b), scope_(b.eng) {}

void PagePrompts::start() {
    setScreenMaySleep(false);
    restartIdle();
    const Device& d = *book_.device;
    auto r = engine::newRect(book_.eng.stage.get(), static_cast<float>(d.screenCenterX),
                             static_cast<float>(d.screenCenterY), static_cast<float>(d.screenWidth),
                             static_cast<float>(d.screenHeight));
    r->name = "testIdle";
    r->visible = false;
    r->hitTestable = true;
    r->addTouchListener(scope_.guard([this](const engine::TouchEvent& e) { return onTouch(e); }));
    testIdle_ = r;
}

PagePrompts::~PagePrompts() {
    book_.eng.timers.cancel(idle_);
    // testIdle_ is only a weak pointer and the stage keeps the rectangle, so it has to be taken
    // off explicitly.
    if (auto r = testIdle_.lock()) r->removeSelf();
}

// The trace tells each change of the keep-awake state ("idle", awake true or false).
void PagePrompts::setScreenMaySleep(bool maySleep) {
    auto& sys = book_.eng.systemServices();
    // Compared before the setting is written; afterwards the two would agree and no change would
    // be traced.
    const bool changed = sys.idleTimerOn != maySleep;
    sys.setIdleTimer(maySleep);
    if (changed) book_.eng.trace.emit("idle", {{"awake", !maySleep}});
}

void PagePrompts::restartIdle() {
    auto& eng = book_.eng;
    // One countdown at a time: an earlier one left running would let the screen sleep less than
    // kIdleMs after the latest touch.
    eng.timers.cancel(idle_);
    idle_ = eng.timers.start(
        kIdleMs, [this](const engine::TimerEvent&) { setScreenMaySleep(true); }, scope_);
}

bool PagePrompts::onTouch(const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began) return false;
    setScreenMaySleep(false);
    restartIdle();
    book_.eng.timers.start(
        kMissCheckMs,
        [this](const engine::TimerEvent&) {
        Gal& gal = *book_.gal;
        // The flag is used up here, so a hit excuses one check and the next touch needs its own.
        if (gal.wasHit) gal.wasHit = false;
        else book_.audio->play({.name = "miss"});
        },
        scope_);
    return false;  // the touch goes on to the page objects below
}

}  // namespace book
