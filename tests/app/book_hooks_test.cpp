// The book as the orbelune executable runs it headless (demo assets, the runner wired to
// the book): what the tree dump shows of the real pages, and the script's parental gate.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/book_hooks.h"
#include "engine/headless/runner.h"
#include "engine/headless/virtual_mixer.h"
#include "engine/include/engine/engine.h"

namespace {

using engine::kFrameMs;
using nlohmann::json;

bool demoAssets() { return std::filesystem::exists(std::filesystem::path(ORBELUNE_ASSETS) / "text" / "en_text.txt"); }

// orbelune --headless --seed 7 [--autoplay], driven frame by frame.
struct App {
    explicit App(bool autoplay = false, const std::string& device = "2048x1536@iPad") {
        engine::DeviceProfile dev;
        engine::parseDeviceSpec(device, dev);
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.assetRoot = ORBELUNE_ASSETS, .device = dev, .seed = 7});
        eng->diag.setSilenced(true);
        mixer = std::make_shared<engine::headless::VirtualMixer>(eng->assets, eng->diag);
        mixer->open(32);
        mixer->clock = [e = eng.get()] { return e->now(); };
        eng->mixer = mixer;
        eng->trace.setRecording(true);
        engine::headless::wireEngineTrace(*eng);
        book = app::startBook(*eng);
        runner = std::make_unique<engine::headless::Runner>(*eng, engine::headless::RunnerOptions{.autoplay = autoplay,
                                                                                                  .openEnded = true});
        app::wireRunner(*book, *runner);
    }
    ~App() {
        runner.reset();
        book.reset();
        eng->mixer.reset();
    }
    void script(const std::string& text) {
        std::vector<std::string> errors;
        runner->setScript(engine::headless::parseScript(text, &errors));
        EXPECT_TRUE(errors.empty());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            runner->poll();
            eng->step();
        }
    }
    void advance(double ms) { frames(static_cast<int>(ms / kFrameMs + 0.5)); }
    bool until(const std::function<bool()>& pred, double maxMs) {
        for (double end = eng->now() + maxMs; eng->now() < end; frames(1))
            if (pred()) return true;
        return pred();
    }
    bool untilPage(const std::string& id, double maxMs = 30000) {
        return until(
            [&] {
            auto ps = eng->trace.select("page");
            return !ps.empty() && ps.back()["id"] == id;
            },
            maxMs);
    }
    // Taps the named object as the script's tap-name does, and lets the touch end.
    void tap(const std::string& name) {
        EXPECT_TRUE(runner->tapName(name)) << name;
        frames(3);
    }
    std::vector<std::string> gatePhases() const {
        std::vector<std::string> out;
        for (auto& e : eng->trace.select("gate")) out.push_back(e["phase"]);
        return out;
    }
    std::vector<int> digits() const {
        auto g = eng->trace.select("gate");
        for (auto it = g.rbegin(); it != g.rend(); ++it)
            if ((*it)["phase"] == "open") return (*it)["digits"].get<std::vector<int>>();
        return {};
    }
    // The key that enters digit d: keys 1 to 9, and key 10 for 0.
    static std::string key(int d) { return std::to_string(d == 0 ? 10 : d); }

    std::unique_ptr<engine::Engine> eng;
    std::shared_ptr<engine::headless::VirtualMixer> mixer;
    app::BookAppPtr book;
    std::unique_ptr<engine::headless::Runner> runner;
};

// Depth first: the dumped objects with that name.
void collect(const json& node, const std::string& name, std::vector<json>& out) {
    if (node.value("name", "") == name) out.push_back(node);
    if (node.contains("children"))
        for (auto& c : node["children"]) collect(c, name, out);
}
std::vector<json> named(const json& tree, const std::string& name) {
    std::vector<json> out;
    collect(tree, name, out);
    return out;
}
void collectFilters(const json& node, std::vector<json>& out) {
    if (node.contains("filter")) out.push_back(node);
    if (node.contains("children"))
        for (auto& c : node["children"]) collectFilters(c, out);
}

TEST(TreeDump, TheIrisOfTheLastPageShowsItsApertureWhileItCloses) {
    if (!demoAssets()) GTEST_SKIP() << "the demo assets are not built";
    App a(true);
    a.script("100 page 20\n");
    ASSERT_TRUE(a.untilPage("20"));
    // The end menu opens three seconds after the flight starts; the iris closes in a second.
    ASSERT_TRUE(a.until(
        [&] {
        for (auto& e : a.eng->trace.select("anim"))
            if (e["obj"] == "vorla2" && e["seq"] == "fly") return true;
        return false;
        },
        30000));
    a.advance(3000 + 500);
    std::vector<json> irises;
    collectFilters(engine::headless::dumpTree(*a.eng->stage), irises);
    ASSERT_FALSE(irises.empty());
    for (auto& o : irises) {
        SCOPED_TRACE(o["name"].get<std::string>());
        EXPECT_EQ(o["filter"]["kind"], "iris");
        const float ap = o["filter"]["aperture"];
        EXPECT_GT(ap, 0.2f);
        EXPECT_LT(ap, 0.8f) << "half way through the closing";
        // The hole lies on the moon, in the upper part of the screen.
        EXPECT_LT(o["filter"]["centerY"].get<float>(), 0.5f);
    }
}

TEST(TreeDump, TheCornerButtonsGiveTheBoxesThatTakeTheirTouches) {
    if (!demoAssets()) GTEST_SKIP() << "the demo assets are not built";
    // The settings button in the top-left corner, the page-map button in the top-right.
    for (const char* device : {"2048x1536@iPad", "1920x1080@Pixel:420"})
        for (const char* name : {"nav_btn", "btn"}) {
            SCOPED_TRACE(std::string(device) + " " + name);
            App a(false, device);
            a.script("100 page 5\n");
            ASSERT_TRUE(a.untilPage("5"));
            a.advance(1500);
            const json tree = engine::headless::dumpTree(*a.eng->stage);
            auto found = named(tree, name);
            ASSERT_EQ(found.size(), 1u);
            const json& o = found[0];
            EXPECT_EQ(o["listening"], true);
            ASSERT_EQ(o["bounds"].size(), 4u);
            const float x0 = o["bounds"][0], y0 = o["bounds"][1], x1 = o["bounds"][2], y1 = o["bounds"][3];
            EXPECT_GT(x1 - x0, 50);
            EXPECT_GT(y1 - y0, 50);
            EXPECT_LT(y1, 300) << "at the top";
            const bool left = std::string(name) == "nav_btn";
            EXPECT_EQ(left, (x0 + x1) / 2 < 1000) << "in its corner";
            // A touch just inside the box's inner corner reaches the button.
            const float tx = left ? x1 - 1 : x0 + 1, ty = y1 - 1;
            a.eng->trace.clear();
            a.eng->queueTouch(engine::TouchPhase::Began, tx, ty, 3);
            a.frames(1);
            a.eng->queueTouch(engine::TouchPhase::Ended, tx, ty, 3);
            a.frames(1);
            auto touches = a.eng->trace.select("touch");
            ASSERT_FALSE(touches.empty());
            EXPECT_EQ(touches[0]["hit"], name);
        }
}

// The script's "gate": the overlay opens over the page, and the trace tells its steps.
struct GateCase {
    const char* page;
    const char* entry;  // "right"; "right+exit": the exit tapped in the success wait; "wrong": the second digit
};

TEST(ScriptGate, RightKeysCloseItOnceAWrongOneLeavesOnlyTheExit) {
    if (!demoAssets()) GTEST_SKIP() << "the demo assets are not built";
    // On the about page the GUI's own exit button lies over the gate's exit, so the
    // about page's cases leave by the success wait or stay open.
    const GateCase cases[] = {
        {"5", "right"}, {"5", "right+exit"}, {"5", "wrong"}, {"about", "right"}, {"about", "wrong"},
    };
    using Phases = std::vector<std::string>;
    for (const auto& c : cases) {
        const std::string page = c.page, entry = c.entry;
        SCOPED_TRACE(page + " " + entry);
        App a;
        a.script("100 page " + page + "\n2000 gate\n");
        ASSERT_TRUE(a.untilPage(page));
        a.advance(2500);
        ASSERT_EQ(a.gatePhases(), Phases{"open"});
        auto d = a.digits();
        ASSERT_EQ(d.size(), 3u);
        EXPECT_TRUE(d[0] != d[1] && d[1] != d[2] && d[0] != d[2]);
        // Where it was built: the about page's own "gate" group, elsewhere a group on top.
        auto exit = engine::headless::findTopmostByName(*a.eng->stage, "exit", true);
        ASSERT_TRUE(exit);
        const engine::DisplayObject* holder = exit.get();
        while (holder && holder->name != "gate") holder = holder->parent();
        ASSERT_TRUE(holder);
        const bool onTop = holder->parent() == a.eng->stage.get();
        EXPECT_EQ(onTop, page != "about");
        if (onTop) {
            EXPECT_EQ(a.eng->stage->children().back().get(), holder);
        }

        const bool right = entry != "wrong";
        if (!right) d[1] = (d[1] + 1) % 10;  // any other digit is wrong
        for (int digit : d) a.tap(App::key(digit));
        ASSERT_EQ(a.gatePhases(), (Phases{"open", right ? "right" : "wrong"}));
        const double entered = a.eng->now();
        if (entry == "right+exit") a.tap("exit");
        if (!right) {
            // Only the exit works now: the keys, the delete key and the dimmed screen do nothing.
            a.tap(App::key(d[0]));
            a.tap("delete");
            a.tap("frame");
            a.advance(3000);
            EXPECT_EQ(a.gatePhases(), (Phases{"open", "wrong"})) << "it stays open";
            if (page != "about") a.tap("exit");
        }
        a.advance(3000);
        const auto gate = a.eng->trace.select("gate");
        if (!right && page == "about") {
            EXPECT_EQ(a.gatePhases(), (Phases{"open", "wrong"}));
            continue;
        }
        ASSERT_EQ(a.gatePhases(), (Phases{"open", right ? "right" : "wrong", "close"})) << "closed once";
        if (right) {
            // The slide-out takes 500 ms after the exit, or after the 500 ms success wait.
            const double closedAt = gate.back()["t"];
            EXPECT_LE(closedAt - entered, (entry == "right" ? 1000 : 600) + 4 * kFrameMs);
            EXPECT_GE(closedAt - entered, 500);
        }
        if (onTop) {
            EXPECT_FALSE(engine::headless::findTopmostByName(*a.eng->stage, "gate")) << "its group went";
        }
        // The page below takes touches again.
        EXPECT_FALSE(engine::headless::findTopmostByName(*a.eng->stage, "frame"));
    }
}

}  // namespace
