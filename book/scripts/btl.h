#pragma once
// The developer toolbox: frame-time and memory reports, and a small value log with a
// thinning buffer (`stack`) and a cache. Nothing in the book uses it; the developer
// console's `btl` loads it and starts its reports.
//
//     book::Btl t(book);                        // DrawMode 1: reports are diagnostic lines
//     t.stack({"a"});                           // every stackDelay-th value is logged
//     t.systemMemory();                         // "System Memory: 1.234 Mb" to memRoute
//
//     book::Btl panel(book, {.DrawMode = 2});   // reports go to a draggable panel
//     book::Btl quiet(book, {.DrawMode = 3});   // reports are returned to the caller
//
// What the platform does not tell the engine (memory in use, texture memory) comes from
// the probes, which the owner of the drawing backend may fill in (DevProbes).
//
// The book has no script runtime, so there is no table of globals to inspect: the
// stray-globals reports have no counterpart here.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/include/engine/display.h"
#include "engine/include/engine/scope.h"
#include "engine/include/engine/types.h"

namespace engine {
class Engine;
}

namespace book {

class Book;

// What the developer tools read of the platform beyond the engine's API. Each may be left
// empty: memory then reads the C++ heap in use (where the C library reports it, else 0),
// texture memory and the wireframe switch go to the drawing backend through the engine
// (without one, texture memory reads 0 and the switch only keeps its flag), and the
// installed fonts are those the engine's font backend lists.
struct DevProbes {
    std::function<double()> memoryKb{};                     // memory in use, kilobytes
    std::function<double()> textureBytes{};                 // texture memory in use, bytes
    std::function<void(bool)> setWireframe{};               // the renderer's wireframe draw mode
    std::function<std::vector<std::string>()> fontNames{};  // the fonts installed on the system
};

// The probes with the empty texture-memory and wireframe ones taken from the engine's
// drawing backend (asked at each call, so a backend plugged in later counts).
DevProbes withBackendProbes(engine::Engine& eng, DevProbes p);

// The heap in use in kilobytes, as the C library reports it (0 where it reports nothing).
double heapInUseKb();

// Any value a report or a caller hands to the toolbox.
using BtlValue = nlohmann::json;
using BtlValues = std::vector<BtlValue>;

struct BtlOptions {
    int DrawMode = 1;                 // 1: log lines; 2: the draggable panel; 3: returned to the caller
    int stackDelay = 10;              // `stack` lets every stackDelay-th value through
    std::string timeRoute = "stack";  // the operation that receives frame-rate samples
    std::string memRoute = "stack";   // the operation that receives memory reports
    bool memoryInMb = true;           // reports in " Mb"; false: " Kb"
    DevProbes probes{};
};

class Btl {
public:
    explicit Btl(Book& book, BtlOptions options = {});
    ~Btl();
    Btl(const Btl&) = delete;
    Btl& operator=(const Btl&) = delete;

    // Settings (values at load from BtlOptions).
    int DrawMode = 1;
    int stackDelay = 10;
    std::string timeRoute = "stack";
    std::string memRoute = "stack";
    bool memoryInMb = true;

    // The panel: a group on the stage, holding the panel only when DrawMode was 2 at load.
    std::weak_ptr<engine::Group> gui{};
    struct GuiProperties {
        engine::Color bkgColor{1, 1, 0, 1};  // yellow
        engine::Color textColor{0, 0, 0, 1};
    };
    GuiProperties properties{};  // the panel's colours

    // State
    BtlValues _t{};        // lines collected by log
    BtlValues _stack{};    // values waiting in stack
    BtlValues _cache{};    // values kept by cache
    double _time = 0;      // the latest frame-rate or frame-time sample
    double _timeDiff = 0;  // ms between the last two samples
    double _prevTime = 0;  // time of the previous sample, ms since start
    double _curTime = 0;   // time of the latest sample (the time at load to begin with)
    double _systemMemory = 0;
    double _textureMemory = 0;

    // Mode 1: one diagnostic line per value, with the number of values given; mode 3:
    // appends to _t and returns all of _t; mode 2: nothing.
    BtlValues log(const BtlValues& values);
    // Each value joins _stack; when it holds stackDelay values the one just added goes to
    // log (mode 1) or is returned at once (mode 3), and _stack is emptied. Mode 2: nothing.
    std::optional<BtlValue> stack(const BtlValues& values);
    void cache(const BtlValues& values);  // mode 1 only
    // Mode 1: every cached value to log, then the cache is emptied; mode 2: emptied;
    // mode 3: returns the cached values and keeps them.
    BtlValues dump();
    void updateTime();  // _prevTime = _curTime, _curTime = now
    // A frame sample. Mode 1: the frames per second (0 to 60) to timeRoute; mode 2: the
    // frame time on the panel; mode 3: returns the frame time in ms (to a thousandth).
    std::optional<double> elapsedTime();
    // Memory reports: "System Memory: " / "Texture Memory: " + value + " Mb" (" Kb").
    // Mode 1: to memRoute; mode 2: on the panel; mode 3: returns the number.
    std::optional<double> systemMemory();
    std::optional<double> textureMemory();

    // The report text of a memory value (already in the report's unit).
    std::string memoryReport(const std::string& label, double value) const;

private:
    std::optional<BtlValue> route(const std::string& name, const BtlValues& values);
    void buildPanel();
    bool onPanelTouch(const engine::TouchEvent& e);
    void setPanelText(const std::weak_ptr<engine::TextObject>& t, const std::string& s);

    Book& book_;
    DevProbes probes_;
    std::weak_ptr<engine::TextObject> timeText_{}, systemText_{}, textureText_{};
    engine::Point grab_{};
    bool moved_ = false;
    engine::Scope scope_;  // what the module starts ends with it
};

}  // namespace book
