#pragma once
// The idle and miss watcher: keeps the screen awake while the reader touches it and
// lets it sleep after a minute without touches; a touch that hit nothing that counts
// as a hit sounds "miss" 50 ms later.
//
// Everything happens at start and in the watcher's touch listener: the module offers
// no other operations.
#include <memory>

#include "engine/include/engine/display.h"
#include "engine/include/engine/scope.h"
#include "engine/include/engine/timers.h"

namespace book {

class Book;

class PagePrompts {
public:
    static constexpr double kIdleMs = 60000;
    static constexpr double kMissCheckMs = 50;

    explicit PagePrompts(Book& b);
    ~PagePrompts();
    void start();  // screen awake, idle timer, touch watcher
    PagePrompts(const PagePrompts&) = delete;
    PagePrompts& operator=(const PagePrompts&) = delete;

    std::shared_ptr<engine::RectObject> watcher() const { return testIdle_.lock(); }

private:
    bool onTouch(const engine::TouchEvent& e);
    void restartIdle();
    void setScreenMaySleep(bool maySleep);

    Book& book_;
    std::weak_ptr<engine::RectObject> testIdle_;
    engine::TimerHandle idle_;
    engine::Scope scope_;
};

}  // namespace book
