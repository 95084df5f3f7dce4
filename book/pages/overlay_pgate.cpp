/*
 * Shows a modal gate that spells three digits as words and asks for them on a key pad. create
 * builds the scene, draws the digits and subscribes to the bus; touches then come back as the
 * events "code", "restart" and "hideGate". A third digit leads to finishEntry, and a right answer
 * or the exit button leads through hideGate to closed, which cleans up and calls the opener's
 * function. The flags showing_ and closing_ decide which calls are accepted, while serial_ tells a
 * delayed callback whether its gate is still the current one.
 */
#include "book/pages/overlay_pgate.h"

#include <any>
#include <charconv>

#include "book/book.h"
#include "book/framework/anchorgroups.h"
#include "book/framework/animpresets.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/presets/sc_table.h"
#include "book/scripts/transition_color.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr engine::Color kBlack{0, 0, 0, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};
const char* const kFont = "fonts/plathorn-extbla";

// The key number of a touched key's name: 1 to 10, or 0 for anything else.
int keyNumber(const std::string& name) {
    int n = 0;
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    // The whole name must be a number: "3x" parses as 3 but stops before the x, so it gives 0, as
    // do "" and "11". Key names start at 1, which leaves 0 free to mean no key.
    if (ec != std::errc() || p != name.data() + name.size() || n < 1 || n > 10) return 0;
    return n;
}

}  // namespace

// Two scopes with different lifetimes: dispose replaces subscription_ to end the bus listeners,
// while scope_ lasts as long as the overlay, so the success timer and the closing fade can still
// call back after dispose.
OverlayPgate::OverlayPgate(Book& b)
    : book_(b), eng_(b.eng), colors_(std::make_unique<TransitionColor>(b)), scope_(b.eng), subscription_(b.eng) {}

OverlayPgate::~OverlayPgate() { dispose(); }

std::string OverlayPgate::numberWord(int digit) {
    static constexpr const char* kWords[] = {"zero", "one", "two",   "three", "four",
                                             "five", "six", "seven", "eight", "nine"};
    return digit >= 0 && digit <= 9 ? kWords[digit] : std::string();
}

// Two spaces follow each word, the last one too, and a comma comes after all but the last: {4, 0,
// 7} gives "four,  zero,  seven  ".
std::string OverlayPgate::challengeText(const std::vector<int>& d) {
    std::string out;
    for (size_t i = 0; i < d.size(); ++i) {
        out += numberWord(d[i]);
        if (i + 1 < d.size()) out += ",";
        out += "  ";
    }
    return out;
}

engine::ObjectPtr OverlayPgate::object(const std::string& name) const { return book_.plist->registry().get(name); }

void OverlayPgate::create(const GateParams& params) {
    // One overlay at a time: an earlier one still showing goes at once.
    if (showing_) discard();
    // Needed even when no gate is showing, so that subscribe below never adds a second set of
    // listeners.
    dispose();
    params_ = params;
    // Callbacks left over from an earlier gate captured the old number and do nothing once it
    // differs.
    ++serial_;
    showing_ = true;
    closing_ = false;
    groups = GroupTable{};
    keys.clear();
    challenge_.clear();

    const Device d = *book_.device;
    const float W = float(d.screenWidth), H = float(d.screenHeight);
    const float CX = float(d.screenCenterX), CY = float(d.screenCenterY);
    // Scales the exit button's offsets and size alike: with k = 0.5 it sits at W - 50, 50 and
    // measures 96.5 a side. The box and its contents use fixed sizes instead.
    const float k = float(d.guiScale());

    // 1. The page below takes no touches.
    if (params_.gEnable) book_.plist->enable(params_.gEnable, false);

    // 2. The scene list, built with the overlay's group as its page group.
    stage = {
        GroupRow{.group = "bg", .alpha = 0},
        ObjectRow{.gen = "rect",
                  .name = "frame",
                  .x = CX,
                  .y = CY,
                  .w = W,
                  .h = H,
                  .fill = kBlack,
                  .alpha = 0.6f,
                  .dispatch = DispatchFn([](const TouchRecord&) {})},
        ObjectRow{.gen = "imageRect",
                  .name = "exit",
                  .x = W - 100 * k,
                  .y = 100 * k,
                  .w = 193 * k,
                  .h = 193 * k,
                  .imgFile = "gui/btn_exit",
                  .dispatch = std::string("hideGate")},
        GroupRow{.group = "gate", .alpha = 0},
        ObjectRow{.gen = "imageRect", .name = "box", .x = CX, .y = CY, .w = 1249, .h = 1284, .imgFile = "gate/box"},
        ObjectRow{.gen = "imageRect",
                  .name = "delete",
                  .x = CX + 400,
                  .y = 650,
                  .w = 164,
                  .h = 140,
                  .imgFile = "gate/delete",
                  .dispatch = std::string("restart")},
        ObjectRow{.gen = "imageRect", .name = "dashes", .x = CX, .y = 740, .w = 532, .h = 11, .imgFile = "gate/dashes"},
        ObjectRow{.gen = "textImg", .name = "enter", .x = CX, .y = 200, .anchor = AnchorPoint{0.5f, 0}},
        ObjectRow{.gen = "textImg", .name = "sorry", .x = CX, .y = 560, .alpha = 0, .anchor = AnchorPoint{0.5f, 0}},
        ObjectRow{.gen = "textImg",
                  .name = "success",
                  .x = CX,
                  .y = 560,
                  .alpha = 0,
                  .scale = 1.5f,
                  .anchor = AnchorPoint{0.5f, 0}},
        GroupRow{.group = "numPad", .anchor = std::string("none"), .parent = "gate"},
    };
    auto& objs = book_.plist->createObj({.list = stage, .group = &groups, .pageGroup = params_.group});
    // Remembers which object each name stood for at this moment, so that discard can tell this
    // gate's objects from later ones registered under the same names.
    stageObjects_.clear();
    for (auto& row : stage)
        if (auto* o = std::get_if<ObjectRow>(&row)) stageObjects_.emplace_back(o->name, objs.get(o->name));

    // 3. The key pad, anchored at its centre and placed below the box's middle.
    buildKeys();

    // 4. Full scale on a small screen only.
    auto gate = groups.get("gate");
    // At 0.7 the 1249 wide box takes about 874 units.
    if (gate && !d.screenSmall) gate->xScale = gate->yScale = 0.7f;

    // 5. Three distinct digits.
    while (challenge_.size() < 3) ScTable::addUnique(challenge_, eng_.random.range(0, 9));

    // 6. The challenge as number words.
    showChallenge();

    // 7. Open: an empty entry, the screen dims, the box slides down into place.
    restart();
    auto bg = groups.get("bg");
    if (bg) book_.animpresets->create({.obj = bg, .time = 500, .alpha = 1});
    if (gate) {
        // The rest position is read before the group is moved, because the slide must end there: a
        // rest y of 900 starts the box at 100. Both groups begin at alpha 0 in the scene list, so
        // they fade in as well.
        const float restY = gate->y;
        gate->y = restY - 800;
        book_.animpresets->create({.obj = gate, .time = 500, .y = restY, .alpha = 1, .ease = "outExpo"});
    }

    // 8. Listen to the pad, the delete key and the exit button.
    subscribe();
    eng_.trace.emit("gate", {{"phase", "open"}, {"digits", challenge_}});
}

// Without the pad group no key is made, and code then refuses every touch because keys stays
// empty.
void OverlayPgate::buildKeys() {
    auto pad = groups.get("numPad");
    if (!pad) return;
    for (int i = 0; i < 10; ++i) {
        // Two rows of five, by remainder and integer division: i = 7 gives x = 660 + 182 * 2 =
        // 1024 and y = 950 + 160 = 1110.
        const float x = 660 + 182 * float(i % 5), y = 950 + 160 * float(i / 5);
        auto key = engine::newCircle(pad.get(), x, y, 61);
        // The name carries the key's value: code reads it back through keyNumber. The tenth key is
        // named "10" though its label shows 0.
        key->name = std::to_string(i + 1);
        key->fill.color = kWhite;
        PageObject& po = ensurePageObject(*key);
        po.name = key->name;
        // This is the bus event that subscribe listens for; the two strings must stay the same.
        po.dispatch = std::string("code");
        book_.plist->addEvent(key);
        keys.push_back(key);
        auto label = eng_.newText(pad.get(), i == 9 ? "0" : std::to_string(i + 1), kFont, 88);
        if (label) {
            label->name = "label" + key->name;
            label->fill.color = kBlack;
            label->x = x;
            label->y = y;
        }
    }
    // The keys are laid out in the pad's own coordinates, so the anchor must be centred after they
    // are all in place; x and y below then position the middle of the pad rather than its origin.
    anchorgroups::create(*pad, 0.5f, 0.5f);
    const float CX = float(book_.device->screenCenterX);
    pad->x = CX;
    pad->y = 1100;
}

void OverlayPgate::showChallenge() {
    auto gate = groups.get("gate");
    if (!gate) return;
    auto g = engine::newGroup(gate.get());
    g->name = "challenge";
    // The group carries the horizontal centring, and the text inside keeps x = 0. The digits group
    // below is not moved, which is why nextX_ counts from the screen's centre.
    g->x = float(book_.device->screenCenterX);
    if (auto t = eng_.newText(g.get(), challengeText(challenge_), kFont, 100)) {
        t->name = "challengeText";
        t->fill.color = kBlack;
        t->y = 450;
    }
    challengeGroup = g;
    auto digits = engine::newGroup(gate.get());
    digits->name = "digits";
    digitsGroup = digits;
}

void OverlayPgate::subscribe() {
    // weak_from_this is empty unless a shared_ptr owns the overlay, and the listeners need that
    // owner to keep it alive during a call.
    std::weak_ptr<OverlayPgate> self = weak_from_this();
    if (self.expired()) {
        eng_.diag.line("overlay_pgate: not held by a shared_ptr; its events are not wired");
        return;
    }
    auto recordOf = [](const engine::BusEvent& e) -> const TouchRecord* {
        // The pointer form of any_cast gives null for a payload of another type instead of
        // throwing, so such an event is passed over.
        return std::any_cast<TouchRecord>(&e.payload);
    };
    // Each listener holds the overlay for the time of its call.
    eng_.events.addBusListener("restart", subscription_.guard([this](const engine::BusEvent&) { restart(); }, self),
                               subscription_);
    eng_.events.addBusListener("code",
                               subscription_.guard(
                                   [this, recordOf](const engine::BusEvent& e) {
        if (const TouchRecord* rec = recordOf(e)) code(*rec);
                                   },
                                   self),
                               subscription_);
    eng_.events.addBusListener("hideGate", subscription_.guard([this](const engine::BusEvent&) { hideGate(); }, self),
                               subscription_);
    subscribed_ = true;
}

void OverlayPgate::dispose() {
    // Assigning a fresh scope ends the old one and leaves an empty one ready for the next
    // subscribe, so calling this repeatedly does no harm. Objects on screen and timers are not
    // touched.
    subscription_ = engine::Scope(eng_);  // the bus listeners go
    subscribed_ = false;
}

// Serves both the opening and the delete key. The challenge stays as it was, so the reader tries
// the same three digits again.
void OverlayPgate::restart() {
    entered_.clear();
    for (auto& w : digitTexts_)
        if (auto t = w.lock()) t->removeSelf();
    digitTexts_.clear();
    allCorrect_ = true;
    // With the step of 220 in code, a centre of 1024 puts the digits at 824, 1044 and 1264.
    nextX_ = (float(book_.device->screenCenterX)) - 200;
}

// Compares each digit with the challenge at the same place but keeps taking input after a mistake.
// For 4, 0, 7 an entry of 4, 5, 7 clears allCorrect_ at the 5, yet the result shows only after the
// 7.
void OverlayPgate::code(const TouchRecord& event) {
    // Only a showing overlay with places left takes a digit, and only from one of its own keys.
    if (!showing_ || closing_ || entered_.size() >= 3) return;
    const int key = keyNumber(event.name);
    // A null target has to be refused here: a key that no longer exists also locks to null and
    // would match it in the loop below.
    if (!key || !event.target) return;
    bool ours = false;
    for (auto& w : keys) ours = ours || w.lock() == event.target;
    if (!ours) return;

    // 1. The key lights up.
    if (event.target)
        colors_->fromtocolor({.obj = event.target, .colorFrom = {0.5f, 0.5f, 0.5f}, .colorTo = {1, 1, 1}, .time = 200});
    // 2. Key 10 stands for 0.
    const int digit = key == 10 ? 0 : key;
    // 3. The digit on the line.
    entered_.push_back(digit);
    auto gate = groups.get("gate");
    auto digits = digitsGroup.lock();
    if (digits) {
        if (auto t = eng_.newText(digits.get(), std::to_string(digit), kFont, 88)) {
            t->name = "digit" + std::to_string(entered_.size());
            t->fill.color = kBlack;
            t->x = nextX_;
            t->y = 640;
            digitTexts_.push_back(t);
        }
        if (gate) gate->toFront(digits.get());
    }
    // Advances even if no text could be made, so that each later digit keeps its own place.
    nextX_ += 220;
    // 4. A wrong digit shows only at the end.
    if (digit != challenge_[entered_.size() - 1]) allCorrect_ = false;
    // 5. The third digit ends the entry.
    if (entered_.size() == 3) finishEntry();
}

// Ends the entry. A right answer closes the gate by itself after 500 ms; a wrong one has no timer,
// and the message stays until the exit button is pressed.
void OverlayPgate::finishEntry() {
    auto gate = groups.get("gate");
    // Stops the pad and the delete key; the exit button is then enabled explicitly, since it is
    // the way out after a wrong answer.
    if (gate) book_.plist->enable(gate, false);
    if (auto exit = object("exit")) book_.plist->enable(exit, true);
    auto hide = [](const engine::ObjectPtr& o) {
        if (o) o->alpha = 0;
    };
    hide(challengeGroup.lock());
    hide(digitsGroup.lock());
    hide(object("delete"));
    hide(object("dashes"));
    eng_.trace.emit("gate", {{"phase", allCorrect_ ? "right" : "wrong"}});
    if (allCorrect_) {
        if (auto s = object("success")) s->alpha = 1;
        // The exit button may close this gate during the pause and a new one may open; the
        // captured number keeps this timer from closing the new one.
        const uint64_t serial = serial_;
        book_.gal->timer("success", 500,
                         scope_.guard(
                             [this, serial] {
            if (serial_ == serial) hideGate();
                             },
                             weak_from_this()));
    } else {
        if (auto s = object("sorry")) s->alpha = 1;
    }
}

void OverlayPgate::hideGate() {
    // The exit button during the success pause, or a second press: one close only.
    if (!showing_ || closing_) return;
    // showing_ stays true until closed runs, so a create during the closing animation still finds
    // this gate and discards it, while closing_ turns away further digits and closes.
    closing_ = true;
    // 1. No more events.
    dispose();
    auto gate = groups.get("gate");
    auto bg = groups.get("bg");
    // The opening slide ends where it is.
    if (gate) book_.animpresets->cancel({.obj = gate});
    if (bg) book_.animpresets->cancel({.obj = bg});
    // 2. The box goes up and out.
    if (gate) book_.animpresets->create({.obj = gate, .time = 500, .y = -600, .alpha = 0, .ease = "inBack"});
    // 3. The screen brightens; then the clean-up and the opener's function.
    const uint64_t serial = serial_;
    // The end of the fade is what calls closed; without a group to fade nothing would, so the
    // clean-up runs at once.
    if (bg) {
        book_.animpresets->create({.obj = bg,
                                   .time = 500,
                                   .alpha = 0,
                                   .onComplete = scope_.guard(
                                       [this, serial](const engine::ObjectPtr&) {
            if (serial_ == serial) closed();
                                       },
                                       weak_from_this())});
    } else {
        closed();
    }
}

void OverlayPgate::closed() {
    book_.plist->remove({.list = stage});
    stageObjects_.clear();
    // The keys were made by hand in buildKeys and are not rows of the scene list, so the removal
    // above does not name them.
    for (auto& w : keys)
        if (auto key = w.lock()) key->removeSelf();
    keys.clear();
    if (params_.gEnable) book_.plist->enable(params_.gEnable, true);
    showing_ = false;
    closing_ = false;
    eng_.trace.emit("gate", {{"phase", "close"}});
    // Runs last and from a copy: the function may open this overlay again, and create would then
    // overwrite params_ while the function is still running. By now the flags are reset, so such a
    // create starts from a closed gate.
    auto page = params_.page;
    if (page) page();
}

// Takes the gate down at once for create, with no animation and no call to the opener's function.
void OverlayPgate::discard() {
    dispose();
    // Drops a success pause still running, which would otherwise belong to a gate that is gone.
    book_.gal->cancelTimer("success");
    // Only what this overlay built goes: the names may belong to someone else by now.
    for (auto& [name, w] : stageObjects_) {
        auto obj = w.lock();
        if (!obj) continue;
        // The name is freed only while it still refers to this object; if another object has taken
        // it, that entry stays and just the old object is removed.
        if (book_.plist->registry().get(name) == obj) book_.plist->registry().erase(name);
        obj->removeSelf();
    }
    stageObjects_.clear();
    for (auto& w : keys)
        if (auto key = w.lock()) key->removeSelf();
    keys.clear();
    // Animations are cancelled before their group is removed, so an opening or closing one does
    // not go on working on it. The pad needs no entry here, as its parent is the gate group.
    for (const char* name : {"bg", "gate"}) {
        if (auto g = groups.get(name)) {
            book_.animpresets->cancel({.obj = g});
            g->removeSelf();
        }
    }
    showing_ = false;
    closing_ = false;
}

}  // namespace book
