// The headless script and the stop condition of --until: the input is parsed as both,
// then the parsed commands run on a bare engine for two seconds of virtual time
// (touches, taps by name, tilts, resume; the book's commands go to empty hooks).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/headless/runner.h"
#include "engine/include/engine/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    std::vector<std::string> errors;
    engine::headless::StopCondition until;
    engine::headless::parseStopCondition(text, until);
    auto cmds = engine::headless::parseScript(text, &errors);
    for (auto& c : cmds)
        if (c.time > 2000) c.time = 2000;  // a bounded run
    engine::Engine eng;
    eng.diag.setSilenced(true);
    engine::headless::wireEngineTrace(eng);
    auto target = engine::newRect(eng.stage.get(), 100, 100, 50, 50);
    target->name = "a";
    target->addTouchListener([](const engine::TouchEvent&) { return true; });
    engine::headless::Runner runner(eng, {.until = {.time = 2100}});
    runner.setScript(std::move(cmds));
    runner.onPage = [](const std::string&) {};
    runner.onSet = [](const std::string&, const std::string&) { return true; };
    runner.onShot = [](const std::string&) { return true; };
    runner.onOrientation = [](const std::string&) {};
    runner.onGate = [] { return true; };
    runner.run();
    return 0;
}
