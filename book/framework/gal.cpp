/*
 * Keeps the handles of timers, tweens and image sheets in maps under names, so that one timer or
 * tween can be cancelled by name, or a whole stash at once. Timers started here go straight into
 * their stash; handles started elsewhere come in through the two stash calls. Pausing and resuming
 * timers work together through a mark in each entry. Page changes and parts are passed on to the
 * book's page flow, but only once the book has started.
 */
#include "book/framework/gal.h"

#include "book/book.h"
#include "book/framework/audio_player.h"
#include "engine/include/engine/engine.h"

namespace book {

Gal::Gal(Book& b) : book(b) {}

AudioPlayer& Gal::audio() { return *book.audio; }

engine::TimerHandle Gal::timer(std::optional<std::string> name, double delay, engine::TimerListener listener,
                               int iterations) {
    // Named calls count too: one named call followed by an unnamed one gives the key "timer2".
    ++timerCounter_;
    std::string key = name ? *name : "timer" + std::to_string(timerCounter_);
    engine::TimerHandle h = book.eng.timers.start(delay, std::move(listener), iterations);
    timerStash[key] = TimerEntry{.handle = h, .mark = ""};
    return h;
}

engine::TimerHandle Gal::timer(std::optional<std::string> name, double delay, std::function<void()> listener,
                               int iterations) {
    // Naming TimerListener sends the call to the overload above. The wrapper drops the event and
    // lets an empty listener fire without effect.
    return timer(std::move(name), delay, engine::TimerListener([l = std::move(listener)](const engine::TimerEvent&) {
                     if (l) l();
                 }),
                 iterations);
}

void Gal::stashTimer(const std::string& name, engine::TimerHandle h) {
    timerStash[name] = TimerEntry{.handle = h, .mark = ""};
}

void Gal::stashTransition(const std::string& tag, engine::TweenHandle h) { transitionStash[tag] = h; }

void Gal::cancelTimer(const std::string& name) {
    auto it = timerStash.find(name);
    if (it == timerStash.end()) return;
    book.eng.timers.cancel(it->second.handle);
    timerStash.erase(it);
}

void Gal::cancelTransition(const std::string& tag) {
    auto it = transitionStash.find(tag);
    if (it == transitionStash.end()) return;
    book.eng.tweens.cancel(it->second);
}

void Gal::cancelAllTransitions() {
    // The stash is emptied before the first cancel, so the loop runs over a local map that nothing
    // called from here can change.
    auto old = std::move(transitionStash);
    transitionStash = {};
    for (auto& [k, h] : old) book.eng.tweens.cancel(h);
}

void Gal::cancelAllTimers() {
    auto old = std::move(timerStash);
    timerStash = {};
    for (auto& [k, e] : old) book.eng.timers.cancel(e.handle);
}

// Drops only this map's share of each sheet; a sheet with another owner lives on.
void Gal::cancelSprites() { spriteStash = {}; }

void Gal::cancelAll() {
    cancelAllTransitions();
    cancelAllTimers();
    cancelSprites();
}

void Gal::pauseTransitions() {
    for (auto& [k, h] : transitionStash) book.eng.tweens.pause(h);
}

void Gal::pauseTimers() {
    auto& t = book.eng.timers;
    for (auto& [k, e] : timerStash)
        if (!t.finished(e.handle) && !t.paused(e.handle)) {
            // A timer that other code had paused already gets no new mark here, and resumeTimers
            // passes over an unmarked one.
            t.pause(e.handle);
            e.mark = "paused";
        }
}

void Gal::pauseAll() {
    pauseTransitions();
    pauseTimers();
}

void Gal::resumeTran() {
    for (auto& [k, h] : transitionStash) book.eng.tweens.resume(h);
}

void Gal::resumeTimers() {
    auto& t = book.eng.timers;
    for (auto& [k, e] : timerStash)
        if (!t.finished(e.handle) && e.mark == "paused") {
            t.resume(e.handle);
            e.mark = "resumed";
        }
}

void Gal::resumeAll() {
    resumeTran();
    resumeTimers();
}

void Gal::changePage(PageChangeRequest request) {
    if (!book.started()) {
        book.eng.diag.line("changePage before start-up");
        return;
    }
    book.pageFlow().changePage(std::move(request));
}

void Gal::partPlay(PartArg arg) {
    if (!book.started()) {
        book.eng.diag.line("partPlay before start-up");
        return;
    }
    book.pageFlow().partPlay(std::move(arg));
}

}  // namespace book
