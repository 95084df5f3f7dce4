#pragma once
// The parental gate: an overlay that dims the screen and asks for three digits, shown as
// English number words, on a key pad. A correct entry shows "success" and closes the
// overlay 500 ms later; a wrong one shows "sorry" and leaves only the exit button.
// Whichever way it closes, it then calls its opener's `page`, once.
//
//     auto gate = std::make_shared<book::OverlayPgate>(book);   // held by a shared_ptr
//     gate->create({.group = gateGroup,
//                   .page = [] { /* the overlay has closed */ },
//                   .gEnable = pageGroup});
//
// While it shows, the module listens to the global named events that its rows raise:
// "restart" (the delete key), "code" (a key of the pad) and "hideGate" (the exit button);
// each event's payload is the TouchRecord of the touch. The trace gets a "gate" event at
// each step: phase "open" (with the three challenge digits), "right" or "wrong" at the
// third digit, and "close" once the overlay has closed. One overlay shows at a time: a
// new `create` while one shows takes the old one away at once (without calling its
// `page`) and builds afresh with a new challenge.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "book/framework/page_module.h"
#include "book/framework/plist.h"
#include "engine/include/engine/events.h"
#include "engine/include/engine/scope.h"
#include "engine/include/engine/types.h"

namespace engine {
class Engine;
}

namespace book {

class Book;
class TransitionColor;

struct GateParams {
    GroupPtr group{};              // the overlay builds itself into it (the page group of its list)
    std::function<void()> page{};  // called, without arguments, when the overlay has closed
    GroupPtr gEnable{};            // its touch is off while the overlay shows, on again after
};

class OverlayPgate : public std::enable_shared_from_this<OverlayPgate> {
public:
    explicit OverlayPgate(Book& b);
    ~OverlayPgate();
    OverlayPgate(const OverlayPgate&) = delete;
    OverlayPgate& operator=(const OverlayPgate&) = delete;

    // `new`: builds and opens the overlay.
    void create(const GateParams& params);
    // Clears the entry (the delete key); the challenge stays.
    void restart();
    // Enters the digit of the touched key (its name is its number, 1 to 10; 10 is 0).
    void code(const TouchRecord& event);
    // Closes the overlay: slide-out and fade, then clean-up and `page`. Does nothing
    // while no overlay shows or once closing has begun.
    void hideGate();
    // Stops listening to "restart", "code" and "hideGate".
    void dispose();

    // The number word of a digit ("zero" to "nine"); empty outside 0 to 9.
    static std::string numberWord(int digit);
    // The challenge as shown: "one,  two,  three  ".
    static std::string challengeText(const std::vector<int>& digits);

    // State
    bool showing() const { return showing_; }
    bool closing() const { return closing_; }
    bool subscribed() const { return subscribed_; }
    const std::vector<int>& challenge() const { return challenge_; }
    const std::vector<int>& entered() const { return entered_; }
    int count() const { return static_cast<int>(entered_.size()); }
    bool allCorrect() const { return allCorrect_; }
    float nextX() const { return nextX_; }

    // What it built (live while it shows)
    GroupTable groups{};                                       // "bg", "gate", "numPad"
    SceneList stage{};                                         // the scene list "stage"
    std::vector<std::weak_ptr<engine::DisplayObject>> keys{};  // the ten key circles, key 1 first
    std::weak_ptr<engine::Group> challengeGroup{};
    std::weak_ptr<engine::Group> digitsGroup{};
    engine::ObjectPtr object(const std::string& name) const;  // an object of "stage", or null

private:
    void subscribe();
    void discard();  // takes a showing overlay away at once
    void buildKeys();
    void showChallenge();
    void finishEntry();
    void closed();

    Book& book_;
    engine::Engine& eng_;
    std::unique_ptr<TransitionColor> colors_;  // the keys light up
    GateParams params_{};
    engine::Scope scope_;         // the overlay's timers and tweens end with it
    engine::Scope subscription_;  // the bus listeners, from subscribe() until dispose()
    bool subscribed_ = false;
    std::vector<std::pair<std::string, std::weak_ptr<engine::DisplayObject>>> stageObjects_{};
    std::vector<int> challenge_{};
    std::vector<int> entered_{};
    std::vector<std::weak_ptr<engine::DisplayObject>> digitTexts_{};
    bool allCorrect_ = true;
    float nextX_ = 0;
    bool showing_ = false;
    bool closing_ = false;
    uint64_t serial_ = 0;  // one per create: callbacks of an earlier overlay do nothing
};

}  // namespace book
