#pragma once
// The developer console. Start-up makes it and calls `print`, which silences the
// diagnostic lines for good: from then on they are written nowhere (the trace and the
// diagnostics' own history still record them, for tests and headless runs).
//
//     book::DebugConsole(book).print();        // start-up
//
// The rest are on-screen developer tools that no page starts. They go straight onto the
// stage (never into a page group), so page changes leave them in place; their per-frame
// updaters and timers run until the console goes.
//
//     book::DebugConsole dc(book);
//     dc.grid();                              // guide lines every 50 units, labels every 100
//     dc.performance();                       // frame rate and memory at the top centre
//     dc.showPage();                          // "PAGE = 7" at the top centre
//     auto leak = dc.leakTest();              // a per-frame memory check; leak.check(false, false)
//     dc.btl();                               // the toolbox's memory reports every second
//
// Memory in use, texture memory, the wireframe draw mode and the fonts may come from the
// probes (DevProbes, in btl.h); texture memory and the wireframe draw mode otherwise come
// from the drawing backend.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/scripts/btl.h"
#include "engine/include/engine/display.h"
#include "engine/include/engine/events.h"
#include "engine/include/engine/scope.h"
#include "engine/include/engine/timers.h"

namespace book {

class Book;

// What one memory check found, in kilobytes.
struct LeakSample {
    double m = 0;         // memory in use now
    double previous = 0;  // the previous sample (the first check takes it to be m)
    double change = 0;    // m - previous
};

// The memory check that leakTest installs: check(log, collect). A switch left out counts
// as on: it logs unless `log` is false and collects first unless `collect` is false. It
// still samples and returns the three numbers with both off.
struct LeakTest {
    std::function<LeakSample(std::optional<bool> log, std::optional<bool> collect)> check{};
};

class DebugConsole {
public:
    explicit DebugConsole(Book& book, DevProbes probes = {});
    ~DebugConsole();
    DebugConsole(const DebugConsole&) = delete;
    DebugConsole& operator=(const DebugConsole&) = delete;

    // Silences every diagnostic line from here on, for the whole run.
    void print();

    // White guide lines over the whole screen at every 50 units: 3 wide at odd multiples
    // of 50, 8 wide with a black coordinate label at multiples of 100.
    void grid();
    // Installs a per-frame memory check that collects and logs every frame.
    LeakTest leakTest();
    // "FrameRate = … Texture = …MB   Memory = …KB" at the top centre, refreshed every
    // frame; a tap on it collects and stops or restarts the refresh.
    void performance();
    // "PAGE = " + the current page at the top centre, refreshed every frame.
    void showPage();
    // A "Wireframe" button at the top right that switches the wireframe draw mode.
    void wireframe();
    // Loads the toolbox and starts its memory reports every 1000 ms, without end.
    Btl& btl();
    // "Imagesuffix = " + the image suffix the display chose.
    void suffix();
    // "fonts = " + name, for every font whose name holds `fragment` (a capital N by default):
    // the fonts installed on the system (the renderer's font list, or the probe's), then
    // the font files in the asset root's "fonts/" folder.
    void fontNames(std::string_view fragment = "N");

    // State
    bool added = false;                                     // the performance label refreshes every frame
    engine::ListenerId labelUpdater = 0;                    // the updater installed last (performance or showPage)
    std::vector<std::weak_ptr<engine::TextObject>> text{};  // the latest tool's label(s)
    bool wireframeOn = false;                               // the wireframe button's flag
    Btl* toolbox() { return btl_.get(); }                   // the toolbox, once btl() has loaded it

private:
    void updatePerformance(const engine::FrameEvent& e);
    bool onPerformanceTouch(const engine::TouchEvent& e);
    void keep(const engine::ObjectPtr& obj) { objects_.push_back(obj); }

    Book& book_;
    DevProbes probes_;
    std::unique_ptr<Btl> btl_;
    // Each tool keeps its own updater and labels, so that one tool's tap or a later tool
    // never stops or rewrites another's.
    engine::ListenerId performanceUpdater_ = 0;
    engine::ListenerId pageUpdater_ = 0;
    std::vector<std::weak_ptr<engine::TextObject>> performanceText_{};
    std::weak_ptr<engine::TextObject> pageText_{};
    std::vector<int> performanceTouches_{};                        // touch ids that began on the label
    std::vector<std::weak_ptr<engine::DisplayObject>> objects_{};  // everything put on the stage
    engine::Scope scope_;                                          // what the module starts ends with it
};

}  // namespace book
