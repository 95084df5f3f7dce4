/*
 * Drives the engine's scene manager through scene changes and compares the phase events, view
 * placement and remaining definitions with what is expected. Every test gets its own engine and
 * log from the fixture. Scenes are defined with a listener that appends "scene:phase" to a log,
 * gotoScene then runs the change, and the log is read straight afterwards, without advancing a
 * frame. The log is cleared between changes so that one comparison covers one change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/include/engine/engine.h"

using namespace engine;

namespace {

struct SceneFixture : ::testing::Test {
    Engine eng;
    std::vector<std::string> log;
    void define(const std::string& name) {
        eng.scenes->define(name,
                           [this](const SceneEvent& e) { log.push_back(e.scene + ":" + scenePhaseName(e.phase)); });
    }
};

TEST_F(SceneFixture, ChangeDeliversTheDocumentedOrder) {
    define("scene_1");
    define("scene_2");
    ASSERT_TRUE(eng.scenes->gotoScene("scene_1"));
    EXPECT_EQ(log, (std::vector<std::string>{"scene_1:create", "scene_1:show-will", "scene_1:show-did"}));
    log.clear();
    // Both "will" phases come before either "did" phase. The old scene hears hide-will before the
    // new one is even created.
    ASSERT_TRUE(eng.scenes->gotoScene("scene_2"));
    EXPECT_EQ(log, (std::vector<std::string>{"scene_1:hide-will", "scene_2:create", "scene_2:show-will",
                                             "scene_1:hide-did", "scene_2:show-did"}));
    EXPECT_EQ(eng.scenes->current(), "scene_2");
    log.clear();
    ASSERT_TRUE(eng.scenes->gotoScene("scene_1"));  // its view still exists: no create
    EXPECT_EQ(log, (std::vector<std::string>{"scene_2:hide-will", "scene_1:show-will", "scene_2:hide-did",
                                             "scene_1:show-did"}));
}

TEST_F(SceneFixture, ViewsLiveInTheLayerBelowLaterStageChildren) {
    define("a");
    define("b");
    auto gui = newGroup(eng.stage.get());
    // The engine's own layer already holds index 0, so a group added now gets index 1. Views
    // created later go into that layer and leave the group's index alone.
    EXPECT_EQ(eng.stage->child(0), eng.sceneLayer);
    eng.scenes->gotoScene("a");
    eng.scenes->gotoScene("b");
    auto va = eng.scenes->view("a"), vb = eng.scenes->view("b");
    ASSERT_TRUE(va && vb);
    EXPECT_EQ(va->parent(), eng.sceneLayer.get());
    EXPECT_EQ(vb->parent(), eng.sceneLayer.get());
    EXPECT_FALSE(va->visible);
    EXPECT_TRUE(vb->visible);
    EXPECT_EQ(eng.stage->indexOf(gui.get()), 1);
    EXPECT_EQ(va->anchorX, 0);  // views are plain groups
}

TEST_F(SceneFixture, RemoveHiddenDestroysAndForgetsOtherScenes) {
    define("a");
    define("b");
    eng.scenes->gotoScene("a");
    // Fetched while "a" is still defined: removeHidden makes the manager forget the name.
    auto va = eng.scenes->view("a");
    eng.scenes->gotoScene("b");
    log.clear();
    eng.scenes->removeHidden();
    EXPECT_EQ(log, (std::vector<std::string>{"a:destroy"}));
    EXPECT_TRUE(va->removed());
    EXPECT_FALSE(eng.scenes->defined("a"));
    EXPECT_TRUE(eng.scenes->defined("b"));
    EXPECT_EQ(eng.sceneLayer->numChildren(), 1u);
}

TEST_F(SceneFixture, HideWillComesBeforeCreateEvenWhenRemovingFromShowDid) {
    // The page cycle: show(did) removes the hidden scenes; the next change defines the name again.
    std::vector<std::string> order;
    auto def = [&](const std::string& n) {
        // The name is captured by value because the listener outlives this call's parameter.
        eng.scenes->define(n, [&, n](const SceneEvent& e) {
            order.push_back(n + ":" + scenePhaseName(e.phase));
            // Runs inside the change itself, so the destroy event of the old scene lands after
            // show-did. On the first scene there is nothing hidden to remove.
            if (e.phase == ScenePhase::ShowDid) eng.scenes->removeHidden();
        });
    };
    def("s1");
    eng.scenes->gotoScene("s1");
    def("s2");
    eng.scenes->gotoScene("s2");
    EXPECT_FALSE(eng.scenes->defined("s1"));
    def("s1");
    order.clear();
    eng.scenes->gotoScene("s1");
    EXPECT_EQ(order, (std::vector<std::string>{"s2:hide-will", "s1:create", "s1:show-will", "s2:hide-did",
                                               "s1:show-did", "s2:destroy"}));
}

TEST_F(SceneFixture, UnknownSceneAndObserver) {
    std::vector<std::string> seen;
    eng.scenes->onEvent = [&](const SceneEvent& e) { seen.push_back(scenePhaseName(e.phase)); };
    EXPECT_FALSE(eng.scenes->gotoScene("nowhere"));
    define("a");
    eng.scenes->gotoScene("a");
    // Exactly three entries: the refused change to "nowhere" raised no event.
    EXPECT_EQ(seen, (std::vector<std::string>{"create", "show-will", "show-did"}));
}

}  // namespace
