// orbelune: reads the book in a window, or headless on the virtual clock.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/book_hooks.h"
#include "engine/headless/frame_stats.h"
#include "engine/headless/runner.h"
#include "engine/headless/virtual_mixer.h"
#include "engine/include/engine/engine.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sdl/sdl_mixer.h"
#include "engine/sdl/sdl_system.h"

#ifndef ORBELUNE_DEFAULT_ASSETS
#define ORBELUNE_DEFAULT_ASSETS "assets"
#endif

namespace {

// The largest side of a display that the renderers hold, pixels.
constexpr int kMaxDisplaySide = 16384;

bool parseSeed(const std::string& text, uint64_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && p == end;
}

}  // namespace

int main(int argc, char** argv) {
    const auto startedAt = std::chrono::steady_clock::now();
#if defined(__GLIBC__)
    // Pictures are decoded into buffers of megabytes, on worker threads and here. Left to
    // itself the allocator raises its threshold for mapping a block on its own to the size
    // of the largest block freed, and from then on keeps such buffers in its heaps, where
    // freed pages stay resident. With a fixed threshold every pixel buffer is its own
    // mapping, given back to the system when it is freed.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    // The decoding and drawing threads would each get a heap of their own, whose freed
    // pages stay with it; two heaps keep a long read from growing.
    mallopt(M_ARENA_MAX, 2);
#endif
    CLI::App cli{"Orbelune, a narrated picture book"};
    bool headless = false, autoplay = false;
    std::string assets = ORBELUNE_DEFAULT_ASSETS, deviceSpec, script, until, tracePath, shotAt, shotsDir, dumpAt,
                windowShot;
    std::string documentsDir, temporaryDir;
    std::string seedText;
    int frames = 0;
    cli.add_flag("--headless", headless, "no window, no sound device; virtual clock");
    cli.add_option("--assets", assets, "the asset root");
    cli.add_option("--device", deviceSpec, "WxH[@MODEL][:DPI], e.g. 2048x1536@iPad");
    cli.add_option("--seed", seedText, "random seed, a whole number from 0")->allow_extra_args(false);
    cli.add_option("--script", script, "scripted input file");
    cli.add_flag("--autoplay", autoplay, "the book reads itself");
    cli.add_option("--until", until, "stop at T ms, page:ID or part:ID:N");
    cli.add_option("--trace", tracePath, "trace file (- = standard output)");
    cli.add_option("--shot-at", shotAt, "screenshot times T[,T...] in ms");
    cli.add_option("--shots", shotsDir, "folder of the screenshots");
    cli.add_option("--dump-tree-at", dumpAt, "dump the display tree at T[,T...] ms");
    cli.add_option("--frames", frames, "window: quit after this many frames");
    cli.add_option("--window-shot", windowShot, "window: save the last frame as PNG");
    cli.add_option("--documents", documentsDir, "the app's documents folder (default: $ORBELUNE_DOCUMENTS)");
    cli.add_option("--temporary", temporaryDir, "the app's temporary folder (default: $ORBELUNE_TEMPORARY)");
    std::string frameStatsPath;
    cli.add_option("--frame-stats", frameStatsPath, "per-frame times as JSON lines, then a summary per page");
    std::string picturePlanPath;
    cli.add_option("--picture-plan", picturePlanPath, "write the pictures each page shows as it arrives (JSON)");
    CLI11_PARSE(cli, argc, argv);

    auto fail = [](const std::string& msg) {
        std::cerr << "orbelune: " << engine::utf8Sanitize(msg) << "\n";  // it may quote bytes from outside
        return 2;
    };

    if (headless && cli.count("--window-shot"))
        return fail("--window-shot is for a window; headless, take screenshots with --shot-at T --shots DIR");
    if (headless && cli.count("--frames"))
        return fail("--frames is for a window; headless, end the run with --until T (ms)");
    uint64_t seed = 0;
    if (cli.count("--seed") && !parseSeed(seedText, seed))
        return fail("--seed: the seed must be a whole number from 0 to 18446744073709551615, not '" + seedText + "'");

    std::error_code ec;
    if (!std::filesystem::is_directory(assets, ec)) return fail("cannot read the asset root '" + assets + "'");

    engine::DeviceProfile device;
    if (!deviceSpec.empty()) {
        if (!engine::parseDeviceSpec(deviceSpec, device))
            return fail("bad --device '" + deviceSpec + "' (WxH[@MODEL][:DPI])");
        if (device.pixelWidth > kMaxDisplaySide)
            return fail("--device: a side of " + std::to_string(device.pixelWidth) +
                        " pixels is more than the renderer holds (" + std::to_string(kMaxDisplaySide) + ")");
    } else if (headless) {
        engine::parseDeviceSpec("2048x1536@iPad", device);
    } else {
        device = engine::sdl::Backend::desktopProfile();
    }

    engine::headless::RunnerOptions ro;
    ro.autoplay = autoplay;
    std::string why;
    if (!until.empty() && !engine::headless::parseStopCondition(until, ro.until, &why)) return fail("--until: " + why);
    auto times = [&](const char* option, const std::string& text, std::vector<double>& out) {
        std::string bad;
        if (engine::headless::parseTimeList(text, out, &bad)) return true;
        why = std::string(option) + ": '" + bad + "' is not a time (ms, from 0 to 10^12)";
        return false;
    };
    if (cli.count("--shot-at") && !times("--shot-at", shotAt, ro.shotAt)) return fail(why);
    if (!ro.shotAt.empty() && shotsDir.empty()) return fail("--shot-at needs --shots DIR");
    if (cli.count("--dump-tree-at") && !times("--dump-tree-at", dumpAt, ro.dumpTreeAt)) return fail(why);
    ro.shotsDir = shotsDir;
    if (!shotsDir.empty()) std::filesystem::create_directories(shotsDir, ec);

    std::vector<engine::headless::ScriptCommand> commands;
    if (!script.empty()) {
        std::ifstream in(script);
        if (!in) return fail("cannot read the script '" + script + "'");
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> errors;
        commands = engine::headless::parseScript(text.str(), &errors);
        for (auto& e : errors) std::cerr << "orbelune: " << e << "\n";
        if (!errors.empty()) return 2;
    }

    if (!cli.count("--seed")) seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    engine::Engine eng({.assetRoot = assets, .device = device, .seed = seed});

    // The writable folders: given, else from the environment, else (in a window only) the
    // per-user data folder and the system's temporary folder. Headless runs without them
    // have none, so that no test writes into the user's own.
    auto folder = [&](std::string given, const char* env, std::string (*desktop)()) {
        if (given.empty()) {
            if (const char* v = std::getenv(env)) given = v;
        }
        if (given.empty() && !headless) given = desktop();
        if (!given.empty()) std::filesystem::create_directories(given, ec);
        return given;
    };
    documentsDir = folder(documentsDir, "ORBELUNE_DOCUMENTS", &engine::sdl::DesktopSystem::documentsFolder);
    temporaryDir = folder(temporaryDir, "ORBELUNE_TEMPORARY", &engine::sdl::DesktopSystem::temporaryFolder);
    if (!documentsDir.empty() && !std::filesystem::is_directory(documentsDir, ec))
        return fail("cannot use the documents folder '" + documentsDir + "'");
    if (!temporaryDir.empty() && !std::filesystem::is_directory(temporaryDir, ec))
        return fail("cannot use the temporary folder '" + temporaryDir + "'");
    eng.assets.setFolder(engine::BaseDir::Documents, documentsDir);
    eng.assets.setFolder(engine::BaseDir::Temporary, temporaryDir);

    std::string error;
    auto backend = engine::sdl::Backend::create(eng, {.headless = headless}, &error);
    if (!backend) {
        if (!headless) {
            return fail("no display (" + error + "); run on a desktop, under xvfb-run, or with --headless");
        }
        return fail("cannot start the software renderer: " + error);
    }
    eng.fonts = backend->fonts();
    eng.system = backend->system();

    std::shared_ptr<engine::Mixer> mixer;
    if (!headless) {
        auto sdlMixer = std::make_unique<engine::sdl::SdlMixer>(eng.assets, eng.diag);
        if (sdlMixer->open(32)) mixer = std::move(sdlMixer);  // else its diagnostic says so; the book reads silently
    }
    if (!mixer) {
        mixer = std::make_shared<engine::headless::VirtualMixer>(eng.assets, eng.diag);
        mixer->open(32);
    }
    mixer->clock = [&eng] { return eng.now(); };
    eng.mixer = mixer;

    engine::headless::TraceFile traceFile;
    if (!tracePath.empty()) {
        if (!traceFile.open(tracePath)) return fail("cannot write the trace '" + tracePath + "'");
        traceFile.attach(eng.trace);
    }
    engine::headless::wireEngineTrace(eng);

    auto bookApp = app::startBook(eng);
    // A window follows the plan the build made, if there is one: each page's pictures are
    // decoded while the page before ends.
    if (!picturePlanPath.empty()) {
        backend->recordPicturePlan(picturePlanPath, app::pictureSuffix(*bookApp));
    } else if (!headless && eng.assets.exists("pictures.json")) {
        if (auto plan = eng.assets.resolve("pictures.json"))
            backend->usePicturePlan(*plan, app::pictureSuffix(*bookApp));
    }
    if (!ro.until.event.empty() && !app::hasPage(*bookApp, ro.until.page))
        return fail("--until: there is no page '" + ro.until.page + "'");

    engine::headless::FrameStats frameStats(eng);
    if (!frameStatsPath.empty() && !frameStats.open(frameStatsPath))
        return fail("cannot write the frame statistics '" + frameStatsPath + "'");

    // The script, autoplay, stop condition and screenshots work in a window too, on the
    // frame clock; a window without --until stays open until it is closed.
    ro.openEnded = !headless && until.empty();
    engine::headless::Runner runner(eng, ro);
    runner.setScript(std::move(commands));
    app::wireRunner(*bookApp, runner);
    runner.onShot = [&](const std::string& file) {
        backend->draw();
        return backend->savePNG(file);
    };
    if (headless) {
        if (!frameStatsPath.empty()) frameStats.recordEachFrame([&] { return backend->stats().drawMs; });
        const int ended = runner.run();
        frameStats.finish();
        return ended;
    }

    // In a window: real time drives the clock in whole frames, 60 a second. The real time
    // not yet stepped is kept in nanoseconds times 60, so that a frame is a whole 10^9.
    using clock = std::chrono::steady_clock;
    constexpr int64_t kFrameUnits = 1'000'000'000;
    auto last = clock::now();
    int64_t pending = 0;
    int frameCount = 0;
    int rc = 0;
    auto msSince = [](clock::time_point a) {
        return std::chrono::duration<double, std::milli>(clock::now() - a).count();
    };
    double firstFrameMs = -1;
    for (bool quit = false; !quit;) {
        const auto frameStart = clock::now();
        const double drawnBefore = backend->stats().drawMs;  // captures drawn inside the steps
        backend->pumpInput(quit);
        auto now = clock::now();
        pending += std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count() * engine::kFramesPerSecond;
        last = now;
        int steps = 0;
        while (!quit && pending >= kFrameUnits && steps < 4) {
            if (auto ended = runner.poll()) {
                rc = *ended;
                quit = true;
                break;
            }
            eng.step();
            pending -= kFrameUnits;
            ++steps;
        }
        if (pending > kFrameUnits) pending = 0;  // a long stall: drop the backlog
        const double stepped = msSince(frameStart), captured = backend->stats().drawMs - drawnBefore;
        const auto drawStart = clock::now();
        backend->draw();
        const double drawn = msSince(drawStart);
        const auto presentStart = clock::now();
        backend->present();
        if (firstFrameMs < 0) firstFrameMs = msSince(startedAt);
        if (!frameStatsPath.empty()) {
            frameStats.record({.stepMs = stepped - captured,
                               .drawMs = drawn + captured,
                               .presentMs = msSince(presentStart),
                               .frameMs = msSince(frameStart)});
        }
        if (frames > 0 && ++frameCount >= frames) quit = true;
        auto spent = std::chrono::duration<double, std::milli>(clock::now() - now).count();
        if (spent < engine::kFrameMs)
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(engine::kFrameMs - spent));
    }
    frameStats.finish(firstFrameMs);
    if (!windowShot.empty()) {
        if (!backend->savePNG(windowShot)) return fail("cannot save '" + windowShot + "'");
        // A frame of one colour means nothing was drawn.
        engine::sdl::FramePixels px;
        if (!backend->readFrame(px) || px.rgb.empty() ||
            std::all_of(px.rgb.begin(), px.rgb.end(), [&](uint32_t c) { return c == px.rgb.front(); }))
            return fail("the window drew nothing");
    }
    return rc;
}
