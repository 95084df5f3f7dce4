#pragma once
// The shared state of the book: pages, part, language, switches, flags, the sound
// player, the stashes of page-bound timers, tweens and image sheets, and the page-cycle
// operations changePage and partPlay.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "book/framework/page_module.h"
#include "engine/include/engine/display.h"
#include "engine/include/engine/timers.h"
#include "engine/include/engine/tweens.h"

namespace book {

class Book;
class AudioPlayer;

// The record form of a page-change request.
struct PageChangeRecord {
    std::optional<PageId> page{};          // nothing: the next page number
    std::optional<std::string> tranOut{};  // replaces the page table's out kind
    std::optional<std::string> tranIn{};   // replaces the page table's in kind
};

// A page id ("logo", "7", "back"), a story number, a record, or anything else
// (monostate: nothing, or the event of a timer), which means the next page number.
using PageChangeRequest = std::variant<std::monostate, PageId, int, PageChangeRecord>;

// The argument of partPlay: nothing (or an event), or a part number / page id.
using PartArg = std::variant<std::monostate, int, std::string>;

// The page cycle as the framework sees it: gal forwards changePage and partPlay to it.
// The book's page cycle (PageCycle) implements it; Book::pageFlow() gives it.
class PageFlow {
public:
    virtual void changePage(PageChangeRequest request) = 0;
    virtual void partPlay(PartArg arg) = 0;
    virtual void goScene(const std::string& name) = 0;
    // A page change is under way: from changePage until the new page has shown.
    virtual bool changing() const = 0;

protected:
    ~PageFlow() = default;
};

class Gal {
public:
    explicit Gal(Book& b);
    Gal(const Gal&) = delete;
    Gal& operator=(const Gal&) = delete;

    Book& book;

    // State (defaults as start-up sets them).
    PageId pageCur = "lang";
    PageId pageLast = "title";
    int partCur = 0;
    std::string lang = "en";
    bool isVoOn = true;
    bool isTextOn = true;
    bool scChange = false;
    bool isPaused = false;
    bool wasHit = false;
    std::optional<std::string> orientation{};  // "landscapeLeft" / "landscapeRight", from the first frame

    // Hand-over between the two halves of a page transition.
    bool tranOff = false;
    std::optional<std::string> tranIn{};
    std::weak_ptr<engine::DisplayObject> dissFrame{};

    double musicVol = 0.3;       // set when the sound player loads
    std::optional<bool> melo{};  // page 3's melody runs
    std::optional<bool> rudo{};  // story page 1: set by the page table's callbacks
    // Set and read by nobody but page scripts.
    int pageNum = 20;
    bool audioOn = true;
    bool beat2 = false;
    bool done = false;
    bool ready = false;

    // The sound player.
    AudioPlayer& audio();

    // Stashes of page-bound handles. Storing under a name in use replaces the stored
    // handle without stopping the older timer or tween. Reach them through gal at each use.
    struct TimerEntry {
        engine::TimerHandle handle{};
        std::string mark{};  // "", "paused" or "resumed"
    };
    std::map<std::string, TimerEntry> timerStash{};
    std::map<std::string, engine::TweenHandle> transitionStash{};
    std::map<std::string, std::shared_ptr<engine::ImageSheet>> spriteStash{};

    // Starts a timer and stashes it under the name; without a name it is stashed as
    // "timer" + the count of every call so far (this one included). iterations: 1 once,
    // n times, -1 endless. Returns the handle (callers may ignore it).
    engine::TimerHandle timer(std::optional<std::string> name, double delay, engine::TimerListener listener,
                              int iterations = 1);
    engine::TimerHandle timer(std::optional<std::string> name, double delay, std::function<void()> listener,
                              int iterations = 1);
    // Stores a handle started elsewhere (the sound player's "audio_vo", presets...).
    void stashTimer(const std::string& name, engine::TimerHandle h);
    void stashTransition(const std::string& tag, engine::TweenHandle h);
    int timerCalls() const { return timerCounter_; }

    void cancelTimer(const std::string& name);
    void cancelTransition(const std::string& tag);
    void cancelAllTransitions();
    void cancelAllTimers();
    void cancelSprites();
    void cancelAll();  // transitions, then timers, then sprites

    void pauseTransitions();
    void pauseTimers();
    void pauseAll();
    void resumeTran();
    void resumeTimers();
    void resumeSprites() {}
    void resumeAll();

    // The page cycle (installed by start-up; before it they only write a diagnostic).
    void changePage(PageChangeRequest request = {});
    void partPlay(PartArg arg = {});

private:
    int timerCounter_ = 0;
};

}  // namespace book
