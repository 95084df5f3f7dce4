#include "book/framework/page_prompts.h"

#include "book/book.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "engine/include/engine/engine.h"

namespace book {

PagePrompts::PagePrompts(Book& b) : book_(b), alive_(std::make_shared<int>(0)) {}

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
    std::weak_ptr<int> w = alive_;
    r->addTouchListener([this, w](const engine::TouchEvent& e) { return !w.expired() && onTouch(e); });
    testIdle_ = r;
}

PagePrompts::~PagePrompts() {
    book_.eng.timers.cancel(idle_);
    if (auto r = testIdle_.lock()) r->removeSelf();
}

// The trace tells each change of the keep-awake state ("idle", awake true or false).
void PagePrompts::setScreenMaySleep(bool maySleep) {
    auto& sys = book_.eng.systemServices();
    const bool changed = sys.idleTimerOn != maySleep;
    sys.setIdleTimer(maySleep);
    if (changed) book_.eng.trace.emit("idle", {{"awake", !maySleep}});
}

void PagePrompts::restartIdle() {
    auto& eng = book_.eng;
    eng.timers.cancel(idle_);
    std::weak_ptr<int> w = alive_;
    idle_ = eng.timers.start(kIdleMs, [this, w](const engine::TimerEvent&) {
        if (!w.expired()) setScreenMaySleep(true);
    });
}

bool PagePrompts::onTouch(const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began) return false;
    setScreenMaySleep(false);
    restartIdle();
    std::weak_ptr<int> w = alive_;
    book_.eng.timers.start(kMissCheckMs, [this, w](const engine::TimerEvent&) {
        if (w.expired()) return;
        Gal& gal = *book_.gal;
        if (gal.wasHit) gal.wasHit = false;
        else book_.audio->play({.name = "miss"});
    });
    return false;  // the touch goes on to the page objects below
}

}  // namespace book
