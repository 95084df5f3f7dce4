#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/include/engine/engine.h"

using namespace engine;

namespace {

struct ScopeFixture : ::testing::Test {
    Engine eng;
    std::vector<std::string> log;
    auto note(std::string tag) {
        return [this, tag](const auto&) { log.push_back(tag); };
    }
    // One of each kind of callback the engine runs, all owned by `owner`, tagged `tag`.
    void startEveryKind(ScopeId owner, const std::string& tag, const std::shared_ptr<DisplayObject>& target) {
        eng.timers.start(0, note(tag + ".timer"), owner);
        eng.timers.start(0, note(tag + ".repeat"), -1, owner);
        eng.tweens.value({.time = 100, .iterations = -1, .owner = owner});
        eng.tweens.value(
            {.setter = [this, tag](float) { log.push_back(tag + ".setter"); }, .time = 100, .owner = owner});
        eng.tweens.to(target, {.props = {{"x", 100}},
                               .time = 20,
                               .onStart = [this, tag] { log.push_back(tag + ".onStart"); },
                               .onComplete = [this, tag] { log.push_back(tag + ".onComplete"); },
                               .owner = owner});
        eng.events.addFrameListener(note(tag + ".frame"), owner);
        eng.events.addAccelListener(note(tag + ".accel"), owner);
        eng.events.addSystemListener(note(tag + ".system"), owner);
        eng.events.addTouchListener(
            [this, tag](const TouchEvent&) {
            log.push_back(tag + ".touch");
            return false;
            },
            owner);
        eng.events.addBusListener("ping", note(tag + ".bus"), owner);
    }
    void fireEverything() {
        eng.queueSystem(SystemEventType::ApplicationResume);
        eng.queueTouch(TouchPhase::Began, 5, 5);
        eng.setGravity(0, -1, 0);
        eng.events.dispatchBus({.name = "ping"});
        eng.advance(200);
    }
    size_t count(const std::string& what) const { return size_t(std::count(log.begin(), log.end(), what)); }
};

TEST_F(ScopeFixture, EndingAScopeDropsEveryCallbackItOwnsAndNoOther) {
    auto target = newRect(eng.stage.get(), 0, 0, 10, 10);
    auto other = newRect(eng.stage.get(), 0, 0, 10, 10);
    const size_t timersBefore = eng.timers.activeCount(), tweensBefore = eng.tweens.activeCount();
    std::optional<Scope> mine(std::in_place, eng);
    Scope kept(eng);
    startEveryKind(*mine, "mine", target);
    startEveryKind(kept, "kept", other);
    EXPECT_EQ(eng.scopes.liveCount(), 2u);
    mine.reset();  // the owner goes
    EXPECT_EQ(eng.scopes.liveCount(), 1u);
    // Timers and value tweens are gone; the object tween lives on without its callbacks.
    EXPECT_EQ(eng.timers.activeCount(), timersBefore + 2);
    EXPECT_EQ(eng.tweens.activeCount(), tweensBefore + 4);
    fireEverything();
    for (const char* kind :
         {".timer", ".setter", ".onStart", ".onComplete", ".frame", ".accel", ".system", ".touch", ".bus"}) {
        EXPECT_EQ(count(std::string("mine") + kind), 0u) << kind;
        EXPECT_GE(count(std::string("kept") + kind), 1u) << kind;
    }
    EXPECT_EQ(count("mine.repeat"), 0u);
    EXPECT_GT(count("kept.repeat"), 1u);
    EXPECT_FLOAT_EQ(target->x, 100);  // its motion was not the owner's to stop
    EXPECT_FLOAT_EQ(other->x, 100);
}

TEST_F(ScopeFixture, AGuardedCallbackRunsOnlyWhileItsScopeLives) {
    auto scope = std::make_unique<Scope>(eng);
    std::function<bool(int)> even = scope->guard([this](int n) {
        log.push_back("even " + std::to_string(n));
        return n % 2 == 0;
    });
    std::function<std::shared_ptr<Group>()> group = scope->guard([this] { return eng.stage; });
    EXPECT_TRUE(even(4));
    EXPECT_EQ(group(), eng.stage);
    scope->end();
    EXPECT_TRUE(scope->ended());
    EXPECT_FALSE(even(4));  // a value-initialised result
    EXPECT_EQ(group(), nullptr);
    scope.reset();  // a second end does nothing
    EXPECT_EQ(log, (std::vector<std::string>{"even 4"}));
}

// An owner held by one shared_ptr whose callback drops that last owner: with `keep`, the
// owner stays until the call returns, and its scope (a member) then ends with it.
TEST_F(ScopeFixture, AGuardWithKeepHoldsTheOwnerForTheTimeOfTheCall) {
    struct Owner {
        explicit Owner(Engine& e) : scope(e) {}
        Scope scope;
        std::string name = "owner";
    };
    auto holder = std::make_shared<Owner>(eng);
    std::weak_ptr<Owner> weak = holder;
    Owner* self = holder.get();
    std::function<void()> fn = holder->scope.guard(
        [this, self, &holder] {
        holder.reset();  // the last other owner goes
        log.push_back(self->name + " still here");
        },
        weak);
    fn();
    EXPECT_TRUE(weak.expired());
    fn();  // its scope ended with it
    EXPECT_EQ(log, (std::vector<std::string>{"owner still here"}));
}

// The wrapper takes the parameters of the lambda, so it picks the right one of two
// std::function overloads.
TEST_F(ScopeFixture, AGuardKeepsTheSignatureOfItsLambda) {
    struct Sink {
        static int take(std::function<void()>) { return 0; }
        static int take(std::function<void(const TimerEvent&)>) { return 1; }
    };
    Scope s(eng);
    EXPECT_EQ(Sink::take(s.guard([] {})), 0);
    EXPECT_EQ(Sink::take(s.guard([](const TimerEvent&) {})), 1);
    int calls = 0;
    auto counter = s.guard([calls]() mutable { return ++calls; });  // a mutable lambda keeps its state
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(counter(), 2);
}

TEST_F(ScopeFixture, AReusedSlotGivesANewGenerationThatOldIdsDoNotReach) {
    Scope first(eng);
    const ScopeId old = first;
    std::function<void()> stale = first.guard([this] { log.push_back("stale"); });
    first.end();
    Scope second(eng);
    EXPECT_EQ(second.id().index, old.index);  // the slot is reused
    EXPECT_NE(second.id().generation, old.generation);
    EXPECT_FALSE(eng.scopes.live(old));
    EXPECT_TRUE(eng.scopes.live(second));
    EXPECT_TRUE(eng.scopes.live(ScopeId{}));  // the null id belongs to no scope
    stale();
    // Ending the old id again, or starting something under it, touches nothing of the new scope.
    eng.scopes.end(old);
    EXPECT_FALSE(second.ended());
    eng.timers.start(0, note("new"), second);
    eng.events.addFrameListener(note("frame"), second);
    eng.step();
    eng.step();
    EXPECT_EQ(log, (std::vector<std::string>{"new", "frame", "frame"}));
}

TEST_F(ScopeFixture, MovingAScopeMovesWhatItOwns) {
    Scope a(eng);
    eng.timers.start(0, note("timer"), a);
    Scope b = std::move(a);
    EXPECT_TRUE(a.ended());  // NOLINT: the moved-from scope owns nothing
    a.end();
    eng.step();
    EXPECT_EQ(log, (std::vector<std::string>{"timer"}));
    Scope c(eng);
    eng.timers.start(0, note("replaced"), c);
    c = Scope(eng);  // assigning ends the scope it replaces
    eng.step();
    EXPECT_EQ(log, (std::vector<std::string>{"timer"}));
}

// A callback that ends its own scope while it runs finishes its run; nothing else of the
// scope runs after it, in this pass or later.
TEST_F(ScopeFixture, ACallbackEndsItsOwnScope) {
    struct Case {
        const char* name;
        std::function<void(ScopeFixture&, Scope&)> start;
    };
    const std::vector<Case> cases =
        {
            {"timer",
             [](ScopeFixture& f, Scope& s) {
        f.eng.timers.start(
            0,
            [&f, &s](const TimerEvent&) {
            f.log.push_back("first");
            s.end();
            f.log.push_back("after");
            },
            s);
        f.eng.timers.start(0, f.note("second"), s);
             }},
            {"repeating timer",
             [](ScopeFixture& f, Scope& s) {
        f.eng.timers.start(
            0,
            [&f, &s](const TimerEvent&) {
            f.log.push_back("first");
            s.end();
            f.log.push_back("after");
            },
            -1, s);
        f.eng.timers.start(0, f.note("second"), -1, s);
             }},
                            {"frame listener",
                             [](ScopeFixture& f, Scope& s) {
        f.eng.events.addFrameListener(
            [&f, &s](const FrameEvent&) {
            f.log.push_back("first");
            s.end();
            f.log.push_back("after");
            },
            s);
        f.eng.events.addFrameListener(f.note("second"), s);
                             }},
        {"bus listener",
         [](ScopeFixture& f, Scope& s) {
        f.eng.events.addBusListener(
            "ping",
            [&f, &s](const BusEvent&) {
            f.log.push_back("first");
            s.end();
            f.log.push_back("after");
            },
            s);
        f.eng.events.addBusListener("ping", f.note("second"), s);
        f.eng.timers.start(
            0, [&f](const TimerEvent&) { f.eng.events.dispatchBus({.name = "ping"}); }, -1);
         }},
        {"tween setter",
         [](ScopeFixture& f, Scope& s) {
        f.eng.tweens.value({.setter =
                                [&f, &s](float) {
            f.log.push_back("first");
            s.end();
            f.log.push_back("after");
                            },
                            .time = 100,
                            .owner = s});
        f.eng.tweens.value({.setter = [&f](float) { f.log.push_back("second"); }, .time = 100, .owner = s});
         }},
        {"tween onStart",
         [](ScopeFixture& f, Scope& s) {
        auto r = newRect(f.eng.stage.get(), 0, 0, 10, 10);
        f.eng.tweens.to(r, {.props = {{"x", 10}},
                            .time = 100,
                            .onStart =
                                [&f, &s] {
            f.log.push_back("first");
            s.end();
            f.log.push_back("after");
                            },
                            .onComplete = [&f] { f.log.push_back("second"); },
                            .owner = s});
        f.eng.tweens.value({.setter = [&f](float) { f.log.push_back("second"); }, .time = 100, .owner = s});
         }},
        {"tween onComplete",
         [](ScopeFixture& f, Scope& s) {
        f.eng.tweens.value({.time = 0,
                            .onComplete =
                                [&f, &s] {
            f.log.push_back("first");
            s.end();
            f.log.push_back("after");
                            },
                            .owner = s});
        f.eng.tweens.value({.setter = [&f](float) { f.log.push_back("second"); }, .time = 100, .owner = s});
         }},
        };
    for (const auto& c : cases) {
        log.clear();
        {
            Scope s(eng);
            c.start(*this, s);
            eng.advance(100);
        }
        EXPECT_EQ(log, (std::vector<std::string>{"first", "after"})) << c.name;
        eng.timers.cancelAll();
        eng.tweens.cancelAll();
    }
}

// Ending a scope from another owner's callback during the engine's walk over its due
// timers, tweens or listeners: the ended scope's entries later in the same walk do not run,
// and the others run in their order.
TEST_F(ScopeFixture, EndDuringTheEnginesWalkKeepsTheOrderOfTheRest) {
    std::optional<Scope> victim(std::in_place, eng);
    Scope other(eng);
    auto endVictim = [this, &victim](const auto&) {
        log.push_back("end");
        victim.reset();
    };
    eng.timers.start(0, note("t1"), other);
    eng.timers.start(0, endVictim, other);
    eng.timers.start(0, note("victim.t"), *victim);
    eng.timers.start(0, note("t2"), other);
    eng.events.addFrameListener(note("f1"), other);
    eng.events.addFrameListener(note("victim.f"), *victim);
    eng.events.addFrameListener(note("f2"), other);
    eng.tweens.value({.setter = [this](float) { log.push_back("v1"); }, .time = 100, .owner = other});
    eng.tweens.value({.setter = [this](float) { log.push_back("victim.v"); }, .time = 100, .owner = *victim});
    eng.step();
    EXPECT_EQ(log, (std::vector<std::string>{"t1", "end", "t2", "v1", "f1", "f2"}));

    // The same from a frame listener (the victim's tween ran earlier in the frame) and
    // from a tween's setter (the victim's frame listener comes later in the frame).
    struct Walk {
        bool fromFrame;
        std::vector<std::string> expected;
    };
    for (const Walk& w : {Walk{true, {"victim.v", "end"}}, Walk{false, {"end"}}}) {
        eng.timers.cancelAll();
        eng.tweens.cancelAll();
        other = Scope(eng);
        log.clear();
        victim.emplace(eng);
        if (w.fromFrame) eng.events.addFrameListener(endVictim, other);
        else eng.tweens.value({.setter = [&](float) { endVictim(0); }, .time = 100, .owner = other});
        eng.events.addFrameListener(note("victim.f"), *victim);
        eng.tweens.value({.setter = [this](float) { log.push_back("victim.v"); }, .time = 100, .owner = *victim});
        eng.step();
        EXPECT_EQ(log, w.expected) << w.fromFrame;
        log.clear();
        victim.reset();
        other.end();
        eng.step();
        EXPECT_TRUE(log.empty()) << w.fromFrame;
    }
}

TEST_F(ScopeFixture, AScopeOutlivingItsEngineCountsAsEnded) {
    auto e = std::make_unique<Engine>();
    Scope s(*e);
    std::function<void()> fn = s.guard([this] { log.push_back("ran"); });
    e->timers.start(0, note("timer"), s);
    e.reset();
    EXPECT_TRUE(s.ended());
    fn();
    s.end();
    EXPECT_TRUE(log.empty());
}

}  // namespace
