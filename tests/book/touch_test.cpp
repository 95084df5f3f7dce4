// Touch dispatch of the object factory in a running book: dispatch functions and global
// named events, the row's prompt sound and wasHit, enable of groups and skeletal
// holders, and that the object below never receives a handled touch.
#include <gtest/gtest.h>

#include "book/framework/plist.h"
#include "tests/support/book_fixture.h"

namespace {

using book::GroupRow;
using book::ObjectRow;
using book::TouchRecord;

class TouchTest : public ::testing::Test {
protected:
    book::test::BookFixture f;
    book::GroupTable groups;
    std::vector<std::string> log;

    void SetUp() override {
        ASSERT_TRUE(f.advanceUntil([&] {
            for (auto& p : f.trace("page"))
                if (p["id"] == "lang") return true;
            return false;
        }));
        f.advance(1000);
    }
    book::Plist& pl() { return *f.book().plist; }
    book::ObjectRegistry& build(book::SceneList list) {
        return pl().createObj({.list = std::move(list), .group = &groups, .pageGroup = f.pageCycle().pageGroup()});
    }
    book::DispatchFn logger(std::string tag) {
        return [this, tag](const TouchRecord& r) { log.push_back(tag + ":" + r.name); };
    }
    size_t plays(const std::string& clip) {
        size_t n = 0;
        for (auto& p : f.trace("play"))
            if (p["clip"] == clip) ++n;
        return n;
    }
};

TEST_F(TouchTest, DispatchThenPromptAndTheObjectBelowGetsNothing) {
    std::optional<TouchRecord> got;
    bool hitDuringDispatch = true;
    auto& reg = build({GroupRow{.group = "g", .anchor = "none"},
                       ObjectRow{.gen = "rect",
                                 .name = "ground",
                                 .x = 1024,
                                 .y = 768,
                                 .w = 2048,
                                 .h = 1536,
                                 .dispatch = logger("below"),
                                 .prompt = "miss"},
                       ObjectRow{.gen = "rect",
                                 .name = "critter",
                                 .x = 400,
                                 .y = 500,
                                 .w = 200,
                                 .h = 200,
                                 .dispatch =
                                     [&](const TouchRecord& r) {
        got = r;
        hitDuringDispatch = f.gal().wasHit;
                                 },
                                 .prompt = "hit"}});
    f.gal().wasHit = false;
    const size_t hitsBefore = plays("hit");
    f.clearTrace();
    f.tapAt(410, 520);
    EXPECT_TRUE(f.gal().wasHit);
    f.advance(100);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->name, "critter");
    EXPECT_EQ(got->target, reg.get("critter"));
    EXPECT_EQ(got->phase, engine::TouchPhase::Began);
    EXPECT_FLOAT_EQ(got->x, 400);
    EXPECT_FLOAT_EQ(got->y, 500);
    EXPECT_FLOAT_EQ(got->tX, 410);
    EXPECT_FLOAT_EQ(got->tY, 520);
    EXPECT_FALSE(hitDuringDispatch);  // the dispatch runs before the prompt
    EXPECT_TRUE(log.empty());         // the ground below received nothing
    EXPECT_EQ(plays("hit"), hitsBefore + 1);
    EXPECT_EQ(plays("miss"), 0u);
    // The trace names the object that took the touch by its row name.
    auto touches = f.trace("touch");
    ASSERT_FALSE(touches.empty());
    EXPECT_EQ(touches.front()["phase"], "began");
    EXPECT_EQ(touches.front()["hit"], "critter");
}

TEST_F(TouchTest, PromptNoneSetsTheFlagOnlyAndNoPromptLeavesIt) {
    build({GroupRow{.group = "g", .anchor = "none"},
           ObjectRow{.gen = "rect",
                     .name = "quiet",
                     .x = 300,
                     .y = 300,
                     .w = 100,
                     .h = 100,
                     .dispatch = logger("d"),
                     .prompt = "none"},
           ObjectRow{.gen = "rect", .name = "plain", .x = 900, .y = 300, .w = 100, .h = 100, .dispatch = logger("d")}});
    f.clearTrace();
    f.gal().wasHit = false;
    f.tapAt(300, 300);
    EXPECT_TRUE(f.gal().wasHit);
    f.advance(100);
    f.gal().wasHit = false;
    f.tapAt(900, 300);
    EXPECT_FALSE(f.gal().wasHit);
    f.advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"d:quiet", "d:plain"}));
    for (auto& p : f.trace("play")) EXPECT_NE(p["clip"], "none");
}

TEST_F(TouchTest, StringDispatchRaisesAGlobalEventWithTheRecord) {
    std::vector<std::string> seen;
    const auto id = f.eng().events.addBusListener("restart", [&](const engine::BusEvent& e) {
        auto* r = std::any_cast<TouchRecord>(&e.payload);
        seen.push_back(r ? r->name : "?");
    });
    build({GroupRow{.group = "g", .anchor = "none"},
           ObjectRow{.gen = "rect", .name = "key", .x = 300, .y = 300, .w = 100, .h = 100, .dispatch = "restart"},
           ObjectRow{.gen = "rect", .name = "lonely", .x = 900, .y = 300, .w = 100, .h = 100, .dispatch = "nobody"}});
    f.tapAt(300, 300);
    f.tapAt(900, 300);  // no listener: raised anyway, nothing happens
    EXPECT_EQ(seen, (std::vector<std::string>{"key"}));
    f.eng().events.removeBusListener(id);
}

TEST_F(TouchTest, EnableOfAGroupSwitchesOnlyObjectsWithADispatch) {
    auto& reg = build(
        {GroupRow{.group = "g", .anchor = "none"},
         ObjectRow{.gen = "rect", .name = "a", .x = 300, .y = 300, .w = 100, .h = 100, .dispatch = logger("d")},
         ObjectRow{.gen = "rect", .name = "deco", .x = 600, .y = 300, .w = 100, .h = 100},
         GroupRow{.group = "inner", .anchor = "none", .parent = "g"},
         ObjectRow{.gen = "rect", .name = "b", .x = 900, .y = 300, .w = 100, .h = 100, .dispatch = logger("d")},
         ObjectRow{.gen = "rig", .name = "weta", .x = 1200, .y = 300, .dispatch = logger("d")}});
    // The holder's own parts are never visited: give it a child that has a dispatch.
    auto holder = std::static_pointer_cast<engine::Group>(reg.get("weta"));
    auto part = engine::newRect(holder.get(), 0, 0, 100, 100);
    book::ensurePageObject(*part).dispatch = std::string("part");
    auto g = groups.get("g");
    pl().enable(g, false);
    EXPECT_FALSE(book::pageObject(reg.get("a"))->event);
    EXPECT_FALSE(book::pageObject(reg.get("b"))->event);
    EXPECT_FALSE(book::pageObject(holder)->event);
    EXPECT_FALSE(reg.get("deco")->hasTouchListeners());
    f.tapAt(300, 300);
    f.tapAt(900, 300);
    EXPECT_TRUE(log.empty());
    pl().enable(g, true);
    EXPECT_FALSE(reg.get("deco")->hasTouchListeners());
    EXPECT_FALSE(book::pageObject(*part)->event);
    f.tapAt(300, 300);
    f.tapAt(900, 300);
    f.tapAt(1200, 300);
    EXPECT_EQ(log, (std::vector<std::string>{"d:a", "d:b", "d:weta"}));
    // An object's own enable method
    log.clear();
    book::pageObject(reg.get("a"))->enable(false);
    f.tapAt(300, 300);
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, ADispatchMaySwitchItsOwnObjectOffAndThePromptStillPlays) {
    auto& reg = build({GroupRow{.group = "g", .anchor = "none"}, ObjectRow{.gen = "rect",
                                                                           .name = "once",
                                                                           .x = 300,
                                                                           .y = 300,
                                                                           .w = 100,
                                                                           .h = 100,
                                                                           .dispatch =
                                                                               [this](const TouchRecord& r) {
        log.push_back("once");
        book::pageObject(r.target)->enable(false);
                                                                           },
                                                                           .prompt = "hit"}});
    const size_t before = plays("hit");
    f.gal().wasHit = false;
    f.tapAt(300, 300);
    EXPECT_TRUE(f.gal().wasHit);  // the watcher clears it again 50 ms after the touch
    f.advance(100);
    EXPECT_EQ(plays("hit"), before + 1);
    f.tapAt(300, 300);
    f.advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"once"}));
    EXPECT_FALSE(book::pageObject(reg.get("once"))->event);
}

TEST_F(TouchTest, ListenersAreInstalledAtMostOnce) {
    auto& reg = build(
        {GroupRow{.group = "g", .anchor = "none"},
         ObjectRow{.gen = "rect", .name = "a", .x = 300, .y = 300, .w = 100, .h = 100, .dispatch = logger("d")},
         ObjectRow{.gen = "rect", .name = "none", .x = 600, .y = 300, .w = 100, .h = 100}});
    pl().addEvent(reg.get("a"));
    pl().enable(reg.get("a"), true);
    f.tapAt(300, 300);
    EXPECT_EQ(log.size(), 1u);
    pl().removeEvent(reg.get("none"));
    EXPECT_TRUE(f.diagSeen("Alert! none doesn't have an event to remove"));
    EXPECT_TRUE(f.diagSeen("add event to a"));
}

TEST_F(TouchTest, OnlyTheBeganPhaseCounts) {
    build({GroupRow{.group = "g", .anchor = "none"},
           ObjectRow{.gen = "rect", .name = "a", .x = 300, .y = 300, .w = 100, .h = 100, .dispatch = logger("d")}});
    f.eng().queueTouch(engine::TouchPhase::Moved, 300, 300);
    f.frames(1);
    f.eng().queueTouch(engine::TouchPhase::Ended, 300, 300);
    f.frames(1);
    EXPECT_TRUE(log.empty());
    auto touches = f.trace("touch");
    ASSERT_GE(touches.size(), 2u);
    EXPECT_TRUE(touches.back()["hit"].is_null() || touches.back()["hit"] != "a");
}

}  // namespace
