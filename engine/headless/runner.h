#pragma once
// The headless runner: scripted input, stop conditions, screenshots, tree dumps and the
// trace file, all on the virtual clock. The app plugs the book's own commands in.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/include/engine/engine.h"

namespace engine::headless {

struct ScriptCommand {
    double time = 0;
    std::string name;  // "tap", "touch", "tap-name", "tilt", "orientation", "resume", "page", "set", "shot",
                       // "dump-tree", "gate"
    std::vector<std::string> args;
    int line = 0;
};

// The latest time that the command line or a script may name, ms (some 30 years).
constexpr double kMaxTimeMs = 1e12;
// A time in ms: a number from 0 to kMaxTimeMs (NaN and infinities are not times).
bool parseTime(const std::string& text, double& out);
// The times of --shot-at and --dump-tree-at: "T[,T...]" in ms, appended to `out`; false
// (with the bad item in *bad) when one is not a time.
bool parseTimeList(const std::string& text, std::vector<double>& out, std::string* bad = nullptr);

// Parses a script (HEADLESS.md). Bad lines are reported in *errors and skipped.
std::vector<ScriptCommand> parseScript(const std::string& text, std::vector<std::string>* errors);

// Stop condition of --until: a time in ms, "page:ID" or "part:ID:N".
struct StopCondition {
    std::optional<double> time{};
    std::string event{};  // "page" or "part"
    std::string page{};
    int part = 0;
};
// False when the text is none of these, with the reason in *why.
bool parseStopCondition(const std::string& text, StopCondition& out, std::string* why = nullptr);

// The display tree as JSON: name, kind, position, size, alpha, visible, anchor, blend,
// touch (hitTestable, listening), filter, content bounds, a group's anchorChildren, children.
nlohmann::json dumpTree(const DisplayObject& root);

// Topmost visible object with that name (for tap-name); null when none. With
// `listening`, only an object that takes touches counts.
std::shared_ptr<DisplayObject> findTopmostByName(Group& root, const std::string& name, bool listening = false);

struct RunnerOptions {
    StopCondition until{};
    std::vector<double> shotAt{};
    std::string shotsDir{};
    std::vector<double> dumpTreeAt{};
    bool autoplay = false;
    double autoplayDelay = 300;  // ms after a tap target is armed
    // No implicit end and no time cap: only `until` (or the caller) ends the run. For a
    // window, which stays open until it is closed.
    bool openEnded = false;
};

class Runner {
public:
    Runner(Engine& eng, RunnerOptions opts);
    ~Runner();

    void setScript(std::vector<ScriptCommand> cmds);

    // Hooks the app fills in.
    std::function<void(const std::string& pageId)> onPage;                          // "page ID"
    std::function<bool(const std::string& field, const std::string& value)> onSet;  // "set FIELD VALUE"
    std::function<bool(const std::string& file)> onShot;                            // write a PNG of the stage
    std::function<void(const std::string& orientation)> onOrientation;
    std::function<bool()> onGate;  // "gate": open the parental gate
    // Autoplay on pages that wait for a control other than an armed tap target:
    // called once a frame; returns the name of an object to tap, or "".
    std::function<std::string()> autoplayControl;
    // Autoplay of a drag the reader would make: called once a second; returns the names
    // of the object to drag and of the one to drop it on, or two empty names.
    std::function<std::pair<std::string, std::string>()> autoplayDrag;
    std::function<void()> onFrameDrawn;  // after each frame (the app draws here when needed)

    // Runs until the stop condition; returns 0 when it ended as asked.
    int run();
    // What run() does before each frame step: the due script commands, taps, autoplay,
    // screenshots and dumps. An exit status once the run is over, else nothing. A caller
    // with its own frame loop (the window) calls it before each step.
    std::optional<int> poll();
    void tapAt(float x, float y, int id = 0);
    // Taps the centre of the named object; an object of that name that takes touches
    // is preferred over one that does not (a group and the armed image in it, say).
    bool tapName(const std::string& name);
    // Drags the named object onto the centre of another, over ten frames.
    bool dragName(const std::string& from, const std::string& to);
    bool stopped() const { return stopped_; }

private:
    void prepare();
    void execute(const ScriptCommand& c);
    void observe(const nlohmann::json& ev);
    Engine& eng_;
    RunnerOptions opts_;
    std::vector<ScriptCommand> script_;
    size_t next_ = 0;
    bool stopped_ = false;
    int sinkId_ = 0;
    struct PendingTap {
        double at;
        std::string name;
    };
    std::vector<PendingTap> pendingTaps_;
    struct PendingTouch {
        uint64_t frame;
        TouchPhase phase;
        float x, y;
    };  // delivered in that frame
    std::vector<PendingTouch> pendingTouches_;
    std::optional<uint64_t> lastAutoControl_{};  // frame of the last autoplay control tap
    bool prepared_ = false;
    std::optional<uint64_t> endFrame_{};
    std::vector<double> shots_{}, dumps_{};
    size_t nextShot_ = 0, nextDump_ = 0;
};

// Trace wiring shared by the app and the tests: scene, touch, play, stop, fade events.
void wireEngineTrace(Engine& eng);

// A file a run writes (the trace, frame statistics): "-" is standard output, which is not
// ours to close; `owned` says whether the caller closes what it gets.
FILE* openRunOutput(const std::string& path, bool& owned);

// A trace sink writing one JSON object per line to a file ("-" = standard output).
class TraceFile {
public:
    bool open(const std::string& path);
    void attach(Trace& t);
    ~TraceFile();
private:
    FILE* f_ = nullptr;
    bool owned_ = false;
    Trace* trace_ = nullptr;
    int id_ = 0;
};

}  // namespace engine::headless
