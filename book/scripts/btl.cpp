/*
 * Samples frame time and memory and delivers each result by DrawMode: through route to a value
 * operation (1), onto the panel (2) or back to the caller (3). With the default routes a mode 1
 * report enters stack, which thins the reports before log writes them out. The constructor builds
 * the panel only if the mode is 2 at that moment; after a later switch to 2 the panel texts are
 * missing and reports change nothing on screen.
 */
#include "book/scripts/btl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "book/book.h"
#include "book/framework/device.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

// A value as a log line shows it: a string as it stands, a whole number without decimals.
std::string text(const BtlValue& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The bound keeps the cast within long long, and the finite test keeps NaN and infinity
        // away from it. So 3.0 is shown as 3, while 2.5 goes on to jsonText.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return std::to_string(static_cast<long long>(d));
    }
    return engine::jsonText(v);
}

std::string fixed3(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

double toThousandth(double v) { return std::round(v * 1000.0) / 1000.0; }

}  // namespace

double heapInUseKb() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    // mallinfo2 exists from glibc 2.33 on, hence the version test. Its counters are size_t, where
    // those of the older mallinfo are int and wrap on a large heap.
    const struct mallinfo2 mi = mallinfo2();
    return static_cast<double>(mi.uordblks) / 1024.0;
#else
    return 0;
#endif
}

// A probe that the caller filled in is kept. The lambdas added here hold a reference to the
// engine, so the probes must not be called after it is gone.
DevProbes withBackendProbes(engine::Engine& eng, DevProbes p) {
    if (!p.textureBytes)
        p.textureBytes = [&eng] { return eng.textureBytes ? static_cast<double>(eng.textureBytes()) : 0.0; };
    if (!p.setWireframe)
        p.setWireframe = [&eng](bool on) {
            if (eng.setWireframe) eng.setWireframe(on);
        };
    return p;
}

Btl::Btl(Book& book, BtlOptions options)
    : DrawMode(options.DrawMode),
      stackDelay(options.stackDelay),
      timeRoute(std::move(options.timeRoute)),
      memRoute(std::move(options.memRoute)),
      memoryInMb(options.memoryInMb),
      book_(book),
      probes_(withBackendProbes(book.eng, std::move(options.probes))),
      scope_(book.eng) {
    // Only _curTime gets the start time. _prevTime stays 0 until updateTime moves this reading
    // into it or elapsedTime sets it, so call updateTime first if the first interval is to count
    // from here.
    _curTime = book_.eng.now();
    auto g = engine::newGroup(book_.eng.stage.get());
    g->name = "btl";
    // gui only watches the group, so each user has to lock it and cope with a group that is gone.
    gui = g;
    if (DrawMode == 2) buildPanel();
}

Btl::~Btl() {
    if (auto g = gui.lock()) g->removeSelf();
}

// ---------------------------------------------------------------------------
// The value log

BtlValues Btl::log(const BtlValues& values) {
    if (DrawMode == 1) {
        const std::string n = std::to_string(values.size());
        // The count is that of the whole call: log({"a", "b"}) writes two lines, each ending in a
        // tab and 2.
        for (const auto& v : values) book_.eng.diag.line(text(v) + "\t" + n);
        return {};
    }
    if (DrawMode == 3) {
        _t.insert(_t.end(), values.begin(), values.end());
        return _t;
    }
    return {};
}

std::optional<BtlValue> Btl::stack(const BtlValues& values) {
    if (DrawMode != 1 && DrawMode != 3) return std::nullopt;
    for (const auto& v : values) {
        _stack.push_back(v);
        // A delay below 1 lets every value through rather than holding them all forever.
        if (static_cast<long>(_stack.size()) >= std::max(1, stackDelay)) {
            // The values that waited are dropped, not logged: with a delay of 10, nine go and the
            // tenth passes.
            _stack.clear();
            // This also ends the loop, so values that follow in the same call never join _stack.
            if (DrawMode == 3) return v;
            log({v});
        }
    }
    return std::nullopt;
}

void Btl::cache(const BtlValues& values) {
    if (DrawMode == 1) _cache.insert(_cache.end(), values.begin(), values.end());
}

BtlValues Btl::dump() {
    if (DrawMode == 3) return _cache;
    if (DrawMode == 1) {
        BtlValues all;
        // Swapping empties _cache and leaves log with a list of its own.
        all.swap(_cache);
        log(all);
        return {};
    }
    _cache.clear();
    return {};
}

// Reports come here in mode 1 only, where stack returns nothing, so the callers ignore the result.
// With "cache" as the route, reports wait until dump.
std::optional<BtlValue> Btl::route(const std::string& name, const BtlValues& values) {
    if (name == "stack") return stack(values);
    if (name == "log") {
        log(values);
        return std::nullopt;
    }
    if (name == "cache") {
        cache(values);
        return std::nullopt;
    }
    book_.eng.diag.line("btl: no operation \"" + name + "\" to receive a report");
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Reports

void Btl::updateTime() {
    _prevTime = _curTime;
    _curTime = book_.eng.now();
}

std::optional<double> Btl::elapsedTime() {
    const double now = book_.eng.now();
    // The interval runs from the previous call, or from the reading that updateTime left in
    // _prevTime.
    _timeDiff = now - _prevTime;
    _prevTime = now;
    _curTime = now;
    if (DrawMode == 1) {
        // Two samples in one frame are as fast as the book runs.
        // The tiny bias keeps a frame of 1000/60 ms at 60 rather than 59.99….
        const double fps = _timeDiff > 0 ? std::floor(1000.0 / _timeDiff + 1e-9) : 60.0;
        // An interval of 20 ms gives 50; one of 5 ms gives 200 and is held at 60.
        _time = std::clamp(fps, 0.0, 60.0);
        route(timeRoute, {_time});
        return std::nullopt;
    }
    // From here on _time is in milliseconds, while mode 1 leaves frames per second in the same
    // field.
    _time = toThousandth(_timeDiff);
    if (DrawMode == 2) {
        setPanelText(timeText_, "Time: " + fixed3(_time));
        return std::nullopt;
    }
    return _time;
}

std::string Btl::memoryReport(const std::string& label, double value) const {
    return label + fixed3(toThousandth(value)) + (memoryInMb ? " Mb" : " Kb");
}

std::optional<double> Btl::systemMemory() {
    // Collected before the reading, so that garbage which can be freed is not counted as memory in
    // use.
    book_.eng.systemServices().collectGarbage();
    const double kb = probes_.memoryKb ? probes_.memoryKb() : heapInUseKb();
    _systemMemory = memoryInMb ? kb / 1000.0 : kb;
    // Rounding affects the text only; mode 3 returns the number as measured.
    const std::string report = memoryReport("System Memory: ", _systemMemory);
    if (DrawMode == 1) route(memRoute, {report});
    else if (DrawMode == 2) setPanelText(systemText_, report);
    else return _systemMemory;
    return std::nullopt;
}

std::optional<double> Btl::textureMemory() {
    const double bytes = probes_.textureBytes ? probes_.textureBytes() : 0.0;
    // 4194304 bytes become 4.194304 Mb or 4194.304 Kb.
    _textureMemory = memoryInMb ? bytes / 1000000.0 : bytes / 1000.0;
    const std::string report = memoryReport("Texture Memory: ", _textureMemory);
    if (DrawMode == 1) route(memRoute, {report});
    else if (DrawMode == 2) setPanelText(textureText_, report);
    else return _textureMemory;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// The panel

void Btl::buildPanel() {
    auto g = gui.lock();
    if (!g) return;
    auto& eng = book_.eng;
    const float bw = eng.contentWidth() / 3, bh = eng.contentHeight() / 6;
    // The group carries the position and its parts stay relative to it, so a drag has to move only
    // the group.
    g->x = static_cast<float>(book_.device->screenLeft) + 20;
    g->y = static_cast<float>(book_.device->screenTop) + 20;
    auto box = engine::newRoundedRect(g.get(), 0, 0, bw, bh, eng.contentWidth() / 72);
    box->anchorX = box->anchorY = 0;
    box->fill.color = properties.bkgColor;
    box->name = "btl panel";

    const float margin = bw / 40;
    float y = margin;
    auto line = [&](const std::string& s, float size) {
        auto t = eng.newText(g.get(), s, "Trebuchet MS", size);
        t->anchorX = t->anchorY = 0;
        t->x = margin;
        t->y = y;
        t->fill.color = properties.textColor;
        // Taking the larger value keeps the lines apart even if a text measures no height.
        y += std::max(t->height, size);
        return t;
    };
    line("Status", bw / 12);
    timeText_ = line("Time: " + fixed3(_time), bw / 20);
    // This line and the next are placeholders; the first report replaces the whole text, unit
    // included.
    systemText_ = line("System Memory: 0 Mb", bw / 20);
    textureText_ = line("Texture Memory: 0 Mb", bw / 20);

    // The handler captures this, so it is tied to scope_, which ends with the object.
    g->addTouchListener(scope_.guard([this](const engine::TouchEvent& e) { return onPanelTouch(e); }));
}

bool Btl::onPanelTouch(const engine::TouchEvent& e) {
    auto g = gui.lock();
    if (!g) return false;
    auto& eng = book_.eng;
    switch (e.phase) {
        case engine::TouchPhase::Began:
            eng.events.setFocus(g, e.id);
            if (auto* p = g->parent()) p->toFront(g.get());
            // The offset is taken once, so the panel does not jump to the finger: with the group
            // at x 20, a touch at 50 stores 30, and a move to 90 puts the group at 60.
            grab_ = {e.x - g->x, e.y - g->y};
            moved_ = false;
            g->alpha = 0.75f;
            break;
        case engine::TouchPhase::Moved:
            g->x = e.x - grab_.x;
            g->y = e.y - grab_.y;
            g->alpha = 1;
            moved_ = true;
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            g->alpha = 1;
            // A release without a move is a tap and switches between full size and a fifth. A
            // cancelled touch leaves the size alone.
            if (!moved_ && e.phase == engine::TouchPhase::Ended) {
                const float s = g->xScale == 1 ? 0.2f : 1.0f;
                g->xScale = g->yScale = s;
            }
            moved_ = false;
            eng.events.setFocus(nullptr, e.id);
            break;
    }
    return true;
}

void Btl::setPanelText(const std::weak_ptr<engine::TextObject>& t, const std::string& s) {
    if (auto obj = t.lock()) {
        obj->text = s;
        book_.eng.remeasure(*obj);
    }
}

}  // namespace book
