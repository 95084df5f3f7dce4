/*
 * Drives an engine from a timed script and reports what happens in it. parseScript turns text into
 * checked commands sorted by time, and Runner::run alternates poll with one engine step until poll
 * returns an exit code. Each poll queues input for the coming frame, runs commands that are due,
 * serves autoplay, takes screenshots and tree dumps, and then tests the stop conditions. The
 * runner also listens to the engine's trace, through which autoplay taps are scheduled and stop
 * events noticed. The trace functions at the end turn engine callbacks into events and write
 * events to a file.
 */
#include "engine/headless/runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <sstream>

namespace engine::headless {

namespace {

const char* touchName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    // Reached only by a value outside the enumerators. As the switch has no default, a compiler
    // can warn when a new enumerator is left out.
    return "?";
}

const char* kindName(ObjectKind k) {
    switch (k) {
        case ObjectKind::Group: return "group";
        case ObjectKind::Container: return "container";
        case ObjectKind::Image: return "image";
        case ObjectKind::Rect: return "rect";
        case ObjectKind::RoundedRect: return "roundedRect";
        case ObjectKind::Circle: return "circle";
        case ObjectKind::Line: return "line";
        case ObjectKind::Text: return "text";
        case ObjectKind::Snapshot: return "snapshot";
        case ObjectKind::Sprite: return "sprite";
        case ObjectKind::Mesh: return "mesh";
        case ObjectKind::Capture: return "capture";
        case ObjectKind::WebView: return "webView";
    }
    return "?";
}

const char* blendName(BlendMode m) {
    switch (m) {
        case BlendMode::Normal: return "normal";
        case BlendMode::Add: return "add";
        case BlendMode::Multiply: return "multiply";
        case BlendMode::Screen: return "screen";
    }
    return "?";
}

// The whole string must be used up, so "12px" fails, and so do "inf" and "nan". The output may
// have been written even when the result is false.
bool parseNumber(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;  // not a number, or out of the range of a double
    }
}

// A whole number in [lo, hi], range-checked before it is converted.
bool parseWhole(const std::string& s, long long lo, long long hi, long long& out) {
    double d;
    // The range test precedes the cast because converting a double that does not fit the integer
    // type is undefined. "1e3" passes as 1000; "3.5" fails because it differs from its floor.
    if (!parseNumber(s, d) || d != std::floor(d) || d < double(lo) || d > double(hi)) return false;
    out = static_cast<long long>(d);
    return true;
}

// A content coordinate: a number that a float holds.
bool parseCoordinate(const std::string& s) {
    double d;
    return parseNumber(s, d) && std::fabs(d) <= double(std::numeric_limits<float>::max());
}

// execute casts the touch id to int, so a larger one must be refused while parsing.
constexpr long long kMaxTouchId = std::numeric_limits<int>::max();
constexpr long long kMaxPart = std::numeric_limits<int>::max();

// Smallest and largest argument counts of each command.
struct Arity {
    const char* name;
    size_t min, max;
};
// A new command needs a row here and a branch in execute, and also a place in poll's isInput if it
// must reach the engine ahead of its frame. "touch" takes 3 or 4 because its id is optional.
constexpr Arity kArity[] = {
    {"tap", 2, 2},  {"touch", 3, 4}, {"tap-name", 1, 1}, {"tilt", 3, 3},      {"orientation", 1, 1}, {"resume", 0, 0},
    {"page", 1, 1}, {"set", 2, 2},   {"shot", 1, 1},     {"dump-tree", 0, 0}, {"gate", 0, 0},
};

}  // namespace

// Leaves the output untouched on failure, unlike parseNumber. Both 0 and kMaxTimeMs are accepted.
bool parseTime(const std::string& text, double& out) {
    double t;
    if (!parseNumber(text, t) || t < 0 || t > kMaxTimeMs) return false;
    out = t;
    return true;
}

// Appends to the list, so items before a bad one stay in it after a failure. Empty text succeeds
// and adds nothing, while "100,,200" fails with an empty bad item.
bool parseTimeList(const std::string& text, std::vector<double>& out, std::string* bad) {
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        double t;
        if (!parseTime(item, t)) {
            if (bad) *bad = item;
            return false;
        }
        out.push_back(t);
    }
    // getline yields no item after a final comma, so "100," would otherwise pass as a single time.
    if (!text.empty() && text.back() == ',') {  // an empty last item
        if (bad) bad->clear();
        return false;
    }
    return true;
}

// A bad line is reported and skipped while the rest are still parsed, so the result can be
// non-empty along with errors. With no errors list, bad lines are dropped silently.
std::vector<ScriptCommand> parseScript(const std::string& text, std::vector<std::string>* errors) {
    std::vector<ScriptCommand> out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (errors) errors->push_back(utf8Sanitize("script line " + std::to_string(lineNo) + ": " + why));
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // A hash cuts the line wherever it stands, even inside an argument. Words are then split
        // at whitespace, so an argument can hold neither a hash nor a space.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> tok;
        for (std::string w; words >> w;) tok.push_back(w);
        if (tok.empty()) continue;
        ScriptCommand c;
        c.line = lineNo;
        if (!parseTime(tok[0], c.time)) {
            fail("bad time '" + tok[0] + "'");
            continue;
        }
        if (tok.size() < 2) {
            fail("missing command");
            continue;
        }
        c.name = tok[1];
        c.args.assign(tok.begin() + 2, tok.end());
        auto a = std::find_if(std::begin(kArity), std::end(kArity), [&](const Arity& r) { return c.name == r.name; });
        if (a == std::end(kArity)) {
            fail("unknown command '" + c.name + "'");
            continue;
        }
        // The checks below index the arguments directly and rely on these counts: two for "tap",
        // at least three for "touch".
        if (c.args.size() < a->min || c.args.size() > a->max) {
            fail("wrong number of arguments for '" + c.name + "'");
            continue;
        }
        if (c.name == "tap" || c.name == "tilt") {
            double d;
            if (!std::all_of(c.args.begin(), c.args.end(), [&](const std::string& s) { return parseNumber(s, d); })) {
                fail("non-numeric argument");
                continue;
            }
        }
        // The coordinates are arguments 0 and 1 of a tap but 1 and 2 of a touch, after the phase.
        // Only numbers too large for a float are caught here; words that are not numbers get their
        // own message, for a touch further down.
        if (c.name == "tap" || c.name == "touch") {
            const size_t first = c.name == "tap" ? 0 : 1;
            auto bad = std::find_if(c.args.begin() + first, c.args.begin() + first + 2, [](const std::string& s) {
                double d;
                return parseNumber(s, d) && !parseCoordinate(s);
            });
            if (bad != c.args.begin() + first + 2) {
                fail("coordinate '" + *bad + "' out of range");
                continue;
            }
        }
        if (c.name == "touch") {
            double d;
            static const char* phases[] = {"began", "moved", "ended", "cancelled"};
            if (std::find(std::begin(phases), std::end(phases), c.args[0]) == std::end(phases)) {
                fail("bad touch phase");
                continue;
            }
            if (!parseNumber(c.args[1], d) || !parseNumber(c.args[2], d)) {
                fail("non-numeric argument");
                continue;
            }
            long long id;
            if (c.args.size() == 4 && !parseWhole(c.args[3], 0, kMaxTouchId, id)) {
                fail("the touch id must be a whole number from 0 to " + std::to_string(kMaxTouchId) + ", not '" +
                     c.args[3] + "'");
                continue;
            }
        }
        out.push_back(std::move(c));
    }
    // Stability matters: commands with the same time keep the order of their lines, and poll
    // relies on sorted times to stop at the first command not yet due.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
    return out;
}

// Tries a plain time first, then the two event forms. The output is reset at the start, so a
// failed parse leaves an empty condition, not the previous one.
bool parseStopCondition(const std::string& text, StopCondition& out, std::string* why) {
    out = {};
    auto no = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    double t;
    if (parseTime(text, t)) {
        out.time = t;
        return true;
    }
    // A bare "page:" has no id and falls through to the general message at the end.
    if (text.rfind("page:", 0) == 0 && text.size() > 5) {
        out.event = "page";
        out.page = text.substr(5);
        return true;
    }
    if (text.rfind("part:", 0) == 0) {
        auto rest = text.substr(5);
        // Splitting at the last colon lets the id hold colons itself: "part:a:b:3" gives page
        // "a:b" and part 3. A colon at position 0 would mean an empty id.
        auto colon = rest.rfind(':');
        if (colon == std::string::npos || colon == 0) return no("'" + text + "' is not part:ID:N");
        long long n;
        if (!parseWhole(rest.substr(colon + 1), 0, kMaxPart, n))
            return no("the part number of '" + text + "' must be a whole number from 0 to " + std::to_string(kMaxPart));
        out.event = "part";
        out.page = rest.substr(0, colon);
        out.part = static_cast<int>(n);
        return true;
    }
    return no("'" + text + "' is not a time (ms, from 0 to 10^12), page:ID or part:ID:N");
}

// Builds the JSON recursively, parents around children. The static casts rely on kind matching the
// object's real class, so a new kind that has its own fields must keep that pairing.
nlohmann::json dumpTree(const DisplayObject& o) {
    nlohmann::json j{{"kind", kindName(o.kind)}, {"name", o.name},       {"x", o.x},           {"y", o.y},
                     {"alpha", o.alpha},         {"visible", o.visible}, {"xScale", o.xScale}, {"yScale", o.yScale},
                     {"rotation", o.rotation},   {"width", o.width},     {"height", o.height}};
    if (o.kind == ObjectKind::Image) j["file"] = static_cast<const ImageObject&>(o).file;
    if (o.kind == ObjectKind::Text) j["text"] = static_cast<const TextObject&>(o).text;
    j["anchorX"] = o.anchorX;
    j["anchorY"] = o.anchorY;
    j["blend"] = blendName(o.blend);
    j["hitTestable"] = o.hitTestable;
    j["listening"] = o.hasTouchListeners();
    if (o.filter.kind == FilterKind::Iris) {
        j["filter"] = {{"kind", "iris"},
                       {"centerX", o.filter.centerX},
                       {"centerY", o.filter.centerY},
                       {"aperture", o.filter.aperture},
                       {"aspectRatio", o.filter.aspectRatio},
                       {"smoothness", o.filter.smoothness}};
    } else if (o.filter.kind == FilterKind::Swirl) {
        j["filter"] = {{"kind", "swirl"}, {"intensity", o.filter.intensity}};
    }
    // The box that hit testing checks, in content coordinates; null without geometry.
    const Bounds b = o.contentBounds();
    j["bounds"] = b.empty ? nlohmann::json(nullptr) : nlohmann::json::array({b.xMin, b.yMin, b.xMax, b.yMax});
    if (auto* g = dynamic_cast<const Group*>(&o)) {
        j["anchorChildren"] = g->anchorChildren;
        auto& kids = j["children"] = nlohmann::json::array();
        // Children are listed in the group's own order, so the last one is drawn on top.
        for (auto& c : g->children()) kids.push_back(dumpTree(*c));
    }
    if (o.kind == ObjectKind::Snapshot) {
        auto& s = static_cast<const Snapshot&>(o);
        if (s.content) j["content"] = dumpTree(*s.content);
    }
    return j;
}

// Searches depth first and returns the first match. A group's contents are tried before the group
// itself, and a hidden group hides everything in it. The root is never returned, even when its
// name matches. With listening set, objects without touch listeners are passed over but their
// children are still searched.
std::shared_ptr<DisplayObject> findTopmostByName(Group& root, const std::string& name, bool listening) {
    // Reverse draw order: the last child drawn is the topmost.
    std::function<std::shared_ptr<DisplayObject>(Group&)> search = [&](Group& g) -> std::shared_ptr<DisplayObject> {
        if (!g.visible) return nullptr;
        const auto& kids = g.children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            auto& c = *it;
            if (!c->visible) continue;
            if (auto* sub = dynamic_cast<Group*>(c.get())) {
                if (auto hit = search(*sub)) return hit;
            }
            if (c->name == name && (!listening || c->hasTouchListeners())) return c;
        }
        return nullptr;
    };
    return search(root);
}

Runner::Runner(Engine& eng, RunnerOptions opts) : eng_(eng), opts_(std::move(opts)) {
    // The sink captures this, so the destructor has to remove it, and the engine must outlive the
    // runner.
    sinkId_ = eng_.trace.addSink([this](const nlohmann::json& ev) { observe(ev); });
}

Runner::~Runner() { eng_.trace.removeSink(sinkId_); }

// Set the script before the first poll: prepare reads its times just once to work out the default
// end of the run.
void Runner::setScript(std::vector<ScriptCommand> cmds) {
    script_ = std::move(cmds);
    next_ = 0;
}

// Called for each trace event, possibly in the middle of a step, so it only records: a tap to make
// later, or the stop flag that the next poll reads.
void Runner::observe(const nlohmann::json& ev) {
    const std::string name = ev.value("ev", "");
    if (opts_.autoplay && name == "arm") {
        pendingTaps_.push_back({eng_.now() + opts_.autoplayDelay, ev.value("name", "")});
    }
    if (!opts_.until.event.empty() && name == opts_.until.event) {
        auto idOf = [](const nlohmann::json& v) {
            if (v.is_string()) return v.get<std::string>();
            // Numeric ids are compared as text, so an event id of 12 matches the condition
            // "page:12".
            if (v.is_number()) return std::to_string(v.get<long long>());
            return std::string();
        };
        if (name == "page" && idOf(ev.value("id", nlohmann::json())) == opts_.until.page) stopped_ = true;
        if (name == "part" && idOf(ev.value("page", nlohmann::json())) == opts_.until.page &&
            ev.value("n", -1) == opts_.until.part)
            stopped_ = true;
    }
}

// Touches queued now are delivered in the coming frame; the later phases follow one
// frame apart (pendingTouches_ holds the frame each is delivered in).
void Runner::tapAt(float x, float y, int id) {
    const uint64_t frame = eng_.frame() + 1;
    eng_.queueTouch(TouchPhase::Began, x, y, id);
    // If the engine is at frame 10, Began is delivered in frame 11 and this entry waits for frame
    // 12. The poll made at frame 11 queues it.
    pendingTouches_.push_back({frame + 1, TouchPhase::Ended, x, y});
}

bool Runner::dragName(const std::string& from, const std::string& to) {
    // An object that listens for touches is preferred, so a plain picture of the same name lying
    // above it does not take the drag.
    auto a = findTopmostByName(*eng_.stage, from, true);
    if (!a) a = findTopmostByName(*eng_.stage, from);
    auto b = findTopmostByName(*eng_.stage, to);
    if (!a || !b) {
        eng_.diag.line("runner: cannot drag '" + from + "' onto '" + to + "'");
        return false;
    }
    // Both centres are read once, here; the path does not follow objects that move during the
    // drag.
    const Bounds s = a->contentBounds(), e = b->contentBounds();
    const uint64_t frame = eng_.frame() + 1;
    eng_.queueTouch(TouchPhase::Began, s.centerX(), s.centerY());
    constexpr int kSteps = 10;
    // From frame 100, Began falls in 101, the ten moves in 102 to 111 and Ended in 112. Going from
    // x = 0 to x = 200, the moves land on 20, 40 and so on up to 200, so the target is reached
    // before the release.
    for (int i = 1; i <= kSteps; ++i) {
        const float f = static_cast<float>(i) / kSteps;
        pendingTouches_.push_back({frame + uint64_t(i), TouchPhase::Moved,
                                   s.centerX() + (e.centerX() - s.centerX()) * f,
                                   s.centerY() + (e.centerY() - s.centerY()) * f});
    }
    pendingTouches_.push_back({frame + kSteps + 1, TouchPhase::Ended, e.centerX(), e.centerY()});
    return true;
}

// The result tells the caller whether a tap was queued, not whether anything reacted to it. poll
// uses it to decide whether autoplay's one-second pause begins.
bool Runner::tapName(const std::string& name) {
    auto obj = findTopmostByName(*eng_.stage, name, true);
    if (!obj) obj = findTopmostByName(*eng_.stage, name);
    if (!obj) {
        eng_.diag.line("runner: no visible object named '" + name + "' to tap");
        return false;
    }
    auto b = obj->contentBounds();
    tapAt(b.centerX(), b.centerY());
    return true;
}

// Trusts the arguments that parseScript has checked: std::stod throws on text that is not a
// number, and a missing argument would be read past the end. Commands built by hand must meet the
// same rules.
void Runner::execute(const ScriptCommand& c) {
    auto num = [&](size_t i) { return std::stod(c.args[i]); };
    if (c.name == "tap") {
        tapAt(static_cast<float>(num(0)), static_cast<float>(num(1)));
    } else if (c.name == "touch") {
        static const std::pair<const char*, TouchPhase> phases[] = {{"began", TouchPhase::Began},
                                                                    {"moved", TouchPhase::Moved},
                                                                    {"ended", TouchPhase::Ended},
                                                                    {"cancelled", TouchPhase::Cancelled}};
        TouchPhase p = TouchPhase::Began;
        for (auto& [n, ph] : phases)
            if (c.args[0] == n) p = ph;
        eng_.queueTouch(p, static_cast<float>(num(1)), static_cast<float>(num(2)),
                        c.args.size() > 3 ? static_cast<int>(num(3)) : 0);
    } else if (c.name == "tap-name") {
        tapName(c.args[0]);
    } else if (c.name == "tilt") {
        eng_.setGravity(num(0), num(1), num(2));
    } else if (c.name == "orientation") {
        // Without a handler, "orientation" and "page" do nothing, whereas "set", "shot" and "gate"
        // write a diagnostic line when the handler is absent or returns false.
        if (onOrientation) onOrientation(c.args[0]);
    } else if (c.name == "resume") {
        eng_.queueSystem(SystemEventType::ApplicationResume);
    } else if (c.name == "page") {
        if (onPage) onPage(c.args[0]);
    } else if (c.name == "set") {
        if (!onSet || !onSet(c.args[0], c.args[1])) eng_.diag.line("runner: cannot set '" + c.args[0] + "'");
    } else if (c.name == "shot") {
        if (!onShot || !onShot(c.args[0])) eng_.diag.line("runner: screenshot '" + c.args[0] + "' failed");
    } else if (c.name == "dump-tree") {
        std::cout << jsonText(dumpTree(*eng_.stage)) << std::endl;
    } else if (c.name == "gate") {
        if (!onGate || !onGate()) eng_.diag.line("runner: cannot open the parental gate");
    }
}

void Runner::prepare() {
    prepared_ = true;
    // Without a stop condition the run ends one frame after the last scheduled thing
    // (an open-ended run, in a window, goes on until it is closed).
    double last = 0;
    for (auto& c : script_) last = std::max(last, c.time);
    for (double t : opts_.shotAt) last = std::max(last, t);
    for (double t : opts_.dumpTreeAt) last = std::max(last, t);
    // A time ends the run at the first frame whose time is at or after it.
    if (opts_.until.time) endFrame_ = firstFrameAtOrAfter(*opts_.until.time);
    else if (opts_.until.event.empty() && !opts_.openEnded)
        endFrame_ = last > 0 ? firstFrameAtOrAfter(last) + 1 : firstFrameAtOrAfter(10000.0);
    shots_ = opts_.shotAt;
    dumps_ = opts_.dumpTreeAt;
    // poll walks both lists with a cursor that only moves forward, so the times must ascend
    // whatever order the options gave.
    std::sort(shots_.begin(), shots_.end());
    std::sort(dumps_.begin(), dumps_.end());
}

// Returns nothing to go on, 0 when the run has ended normally, or 3 when an awaited event never
// came. It must be called once before each step, since the frame arithmetic assumes that the next
// step is frame + 1.
std::optional<int> Runner::poll() {
    if (!prepared_) prepare();
    // A run that waits on an event gives up after an hour of virtual time.
    constexpr uint64_t kCapFrames = 3600ull * kFramesPerSecond;
    const uint64_t frame = eng_.frame();
    const double now = eng_.now();
    // Input reaches the book at the start of a frame: what is due by the coming frame is
    // queued now, so that a touch scripted at T is delivered in the first frame at or
    // after T. Other commands run once their time has come.
    const double horizon = frameTime(frame + 1);
    auto isInput = [](const std::string& n) {
        return n == "tap" || n == "touch" || n == "tap-name" || n == "tilt" || n == "orientation" || n == "resume";
    };
    while (next_ < script_.size()) {
        const ScriptCommand& c = script_[next_];
        // While frame 50 is current, a tap due by frame 51 is queued now, but a screenshot for
        // that same time waits for the poll at frame 51. The loop stops at the first command not
        // due, so a later command never overtakes an earlier one.
        if (!(timeReached(c.time, now) || (isInput(c.name) && timeReached(c.time, horizon)))) break;
        execute(script_[next_++]);
    }
    for (auto it = pendingTouches_.begin(); it != pendingTouches_.end();) {
        // Queues what belongs to the coming frame. Entries from taps and drags can be interleaved
        // here, so the whole list is scanned instead of stopping at the first later one.
        if (it->frame <= frame + 1) {
            eng_.queueTouch(it->phase, it->x, it->y);
            it = pendingTouches_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = pendingTaps_.begin(); it != pendingTaps_.end();) {
        if (timeReached(it->at, horizon)) {
            // The name is copied because erase destroys the entry that holds it.
            std::string n = it->name;
            it = pendingTaps_.erase(it);
            tapName(n);
        } else {
            ++it;
        }
    }
    // Autoplay's own controls: at most one a second.
    const bool controlDue = !lastAutoControl_ || frame >= *lastAutoControl_ + kFramesPerSecond;
    if (opts_.autoplay && autoplayControl && controlDue) {
        // Only a control the reader can see and touch: one still fading in waits.
        std::string n = autoplayControl();
        auto obj = n.empty() ? nullptr : findTopmostByName(*eng_.stage, n, true);
        // The pause starts only after a successful tap, so a control that is missing or still
        // transparent is tried again at the next poll.
        if (obj && obj->cumulativeAlpha() > 0 && tapName(n)) lastAutoControl_ = frame;
    }
    // The pause is tested afresh instead of reusing controlDue: a control tapped just above has
    // set lastAutoControl_ to this frame, and the drag must then wait its second as well.
    if (opts_.autoplay && autoplayDrag && (!lastAutoControl_ || frame >= *lastAutoControl_ + kFramesPerSecond)) {
        auto [from, to] = autoplayDrag();
        auto obj = from.empty() ? nullptr : findTopmostByName(*eng_.stage, from, true);
        if (obj && obj->cumulativeAlpha() > 0 && dragName(from, to)) lastAutoControl_ = frame;
    }
    while (nextShot_ < shots_.size() && timeReached(shots_[nextShot_], now)) {
        double t = shots_[nextShot_++];
        std::ostringstream name;
        // The file is named after the requested time rounded to whole milliseconds, so 1500.6
        // gives 1501.png, even if the frame shown is slightly later.
        name << opts_.shotsDir << "/" << static_cast<long long>(std::llround(t)) << ".png";
        if (!onShot || !onShot(name.str())) eng_.diag.line("runner: screenshot '" + name.str() + "' failed");
    }
    while (nextDump_ < dumps_.size() && timeReached(dumps_[nextDump_], now)) {
        ++nextDump_;
        std::cout << jsonText(dumpTree(*eng_.stage)) << std::endl;
    }
    // The stop tests come last, so screenshots and dumps due at the final frame are still made.
    if (stopped_) return 0;
    if (endFrame_ && frame >= *endFrame_) return 0;
    if (!opts_.until.event.empty() && frame >= kCapFrames) {
        std::cerr << "orbelune: stop condition not reached within " << kCapFrames / kFramesPerSecond
                  << " s of virtual time\n";
        return 3;
    }
    return std::nullopt;
}

int Runner::run() {
    for (;;) {
        // Polling before the step lets input due in the very first frame be queued in time, and on
        // the last poll no further step is taken.
        if (auto rc = poll()) return *rc;
        eng_.step();
        if (onFrameDrawn) onFrameDrawn();
    }
}

// Call this once the scenes and the mixer exist, since a part that is absent is skipped and its
// events never appear. The callbacks hold the engine by reference and replace those set before.
void wireEngineTrace(Engine& eng) {
    if (eng.scenes) {
        eng.scenes->onEvent = [&eng](const SceneEvent& e) {
            eng.trace.emit("scene", {{"name", e.scene}, {"phase", scenePhaseName(e.phase)}});
        };
    }
    eng.events.onTouchObserved = [&eng](const TouchEvent& e, const DisplayObject* hit) {
        // A touch that hits nothing is written with a null "hit", which keeps it apart from a hit
        // on an object with an empty name.
        nlohmann::json h = nullptr;
        if (hit) h = hit->name;
        eng.trace.emit("touch", {{"phase", touchName(e.phase)}, {"x", e.x}, {"y", e.y}, {"hit", h}});
    };
    if (auto mixer = eng.mixer.lock()) {
        mixer->onPlay = [&eng](const ClipPtr& c, int ch, float vol, int loops) {
            eng.trace.emit(
                "play",
                {{"clip", c ? c->name : ""}, {"file", c ? c->file : ""}, {"ch", ch}, {"vol", vol}, {"loops", loops}});
        };
        mixer->onStop = [&eng](const ClipPtr& c, int ch, bool natural) {
            eng.trace.emit("stop", {{"clip", c ? c->name : ""}, {"ch", ch}, {"natural", natural}});
        };
        mixer->onFade = [&eng](int ch, float to, double ms) {
            eng.trace.emit("fade", {{"ch", ch}, {"to", to}, {"ms", ms}});
        };
    }
}

// The owned flag tells the caller whether to close the result: false for standard output and also
// when opening fails. An existing file is emptied.
FILE* openRunOutput(const std::string& path, bool& owned) {
    if (path == "-") {
        owned = false;
        return stdout;
    }
    FILE* f = std::fopen(path.c_str(), "w");
    owned = f != nullptr;
    return f;
}

bool TraceFile::open(const std::string& path) {
    f_ = openRunOutput(path, owned_);
    return f_ != nullptr;
}

void TraceFile::attach(Trace& t) {
    trace_ = &t;
    id_ = t.addSink([this](const nlohmann::json& ev) {
        // Events arriving while no file is open are dropped, so attach may come before open.
        if (!f_) return;
        const std::string s = jsonText(ev);
        std::fputs(s.c_str(), f_);
        std::fputc('\n', f_);
    });
}

TraceFile::~TraceFile() {
    // The sink goes first, so that no event can reach a closed file. The trace must therefore
    // still exist at this point.
    if (trace_) trace_->removeSink(id_);
    if (f_) std::fflush(f_);
    if (owned_ && f_) std::fclose(f_);
}

}  // namespace engine::headless
