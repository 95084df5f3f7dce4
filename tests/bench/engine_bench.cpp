// One frame step of a busy page: 2,000 display objects, 1,000 running tweens, 500 timers.
// Budget: well under 1 ms a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/include/engine/engine.h"

using namespace engine;

namespace {

struct BusyPage {
    Engine eng;
    std::vector<std::shared_ptr<RectObject>> objects;
    long timerFirings = 0;

    BusyPage(int nObjects, int nTweens, int nTimers, bool withListeners) {
        eng.diag.setSilenced(true);
        // 40 groups of 50 objects, nested two deep like a page's layers.
        const int perGroup = 50;
        std::shared_ptr<Group> layer;
        for (int i = 0; i < nObjects; ++i) {
            if (i % perGroup == 0) {
                auto outer = newGroup(eng.sceneLayer.get());
                layer = newGroup(outer.get());
                layer->x = float(i % 7) * 10;
            }
            auto r = newRect(layer.get(), float(i % 100) * 20, float(i / 100) * 70, 16, 16);
            r->name = "obj" + std::to_string(i);
            if (withListeners && i % 4 == 0) r->addTouchListener([](const TouchEvent&) { return false; });
            objects.push_back(r);
        }
        const char* easings[] = {"linear", "inOutQuad", "outBack", "inOutSine", "outBounce"};
        for (int i = 0; i < nTweens; ++i) {
            auto& o = objects[size_t(i) % objects.size()];
            eng.tweens.to(o, {.props = {{"x", o->x + 50}, {"alpha", 0.2f}},
                              .time = 400.0 + (i % 13) * 100,
                              .delay = double(i % 5) * 10,
                              .easing = easings[i % 5],
                              .iterations = -1,
                              .reflect = true});
        }
        for (int i = 0; i < nTimers; ++i)
            eng.timers.start(
                10.0 + (i % 50) * 20, [this](const TimerEvent&) { ++timerFirings; }, -1);
        // Let every delay end, so that all tweens run.
        eng.advance(100);
    }
};

void BM_FrameStep(benchmark::State& state) {
    BusyPage page(2000, 1000, 500, false);
    for (auto _ : state) {
        page.eng.step();
        benchmark::DoNotOptimize(page.objects.front()->x);
    }
    state.counters["tweens"] = double(page.eng.tweens.activeCount());
    state.counters["timers"] = double(page.eng.timers.activeCount());
    state.counters["firings/frame"] = benchmark::Counter(double(page.timerFirings) / double(page.eng.frame()));
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);

// The same frame with a touch on it: a hit test over the 2,000 objects (500 with listeners).
void BM_FrameStepWithTouch(benchmark::State& state) {
    BusyPage page(2000, 1000, 500, true);
    int n = 0;
    for (auto _ : state) {
        page.eng.queueTouch(n++ % 2 ? TouchPhase::Ended : TouchPhase::Began, 1000, 700);
        page.eng.step();
    }
}
BENCHMARK(BM_FrameStepWithTouch)->Unit(benchmark::kMicrosecond);

// Bounds of the whole scene layer (the tree dump and tap-by-name walk it).
void BM_SceneBounds(benchmark::State& state) {
    BusyPage page(2000, 0, 0, false);
    for (auto _ : state) benchmark::DoNotOptimize(page.eng.sceneLayer->contentBounds());
}
BENCHMARK(BM_SceneBounds)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
