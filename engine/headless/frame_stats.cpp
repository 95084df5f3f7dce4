/*
 * Collects frame times per page and writes them as JSON lines, followed by percentile summaries. A
 * trace sink keeps page_ current, and record files each sample under that page. Samples come from
 * direct calls to record or from the frame listener that recordEachFrame installs. finish writes
 * the summaries, then lets go of the output.
 */
#include "engine/headless/frame_stats.h"
#include "engine/headless/runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine::headless {

namespace {

constexpr double kSlowFrameMs = 33;

double wallMs() {
    using namespace std::chrono;
    // The steady clock is not moved by changes to the system time; only differences between two
    // readings mean anything.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double round3(double v) { return std::round(v * 1000) / 1000; }

FrameSummary summarise(const std::string& page, const std::vector<double>& v) {
    FrameSummary s;
    s.page = page;
    s.frames = v.size();
    s.p50 = percentile(v, 0.50);
    s.p95 = percentile(v, 0.95);
    s.p99 = percentile(v, 0.99);
    s.max = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    s.over33 = static_cast<size_t>(std::count_if(v.begin(), v.end(), [](double t) { return t > kSlowFrameMs; }));
    return s;
}

}  // namespace

// Sorts its own copy, so the caller's order survives. With 10 values, q = 0.95 gives rank
// ceil(9.5) = 10, the largest value, and q = 0.5 gives rank 5, index 4.
double percentile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size()));
    const size_t i = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    return values[std::min(i, values.size() - 1)];
}

FrameStats::FrameStats(Engine& eng) : eng_(eng) {
    sink_ = eng_.trace.addSink([this](const nlohmann::json& ev) {
        auto e = ev.find("ev");
        if (e == ev.end() || *e != "page") return;
        auto id = ev.find("id");
        // An id that is not a string leaves the previous page in force.
        if (id != ev.end() && id->is_string()) page_ = id->get<std::string>();
    });
}

FrameStats::~FrameStats() {
    if (listener_) eng_.events.removeFrameListener(listener_);
    eng_.trace.removeSink(sink_);
    if (f_ && owned_) std::fclose(f_);
}

bool FrameStats::open(const std::string& path) {
    f_ = openRunOutput(path, owned_);
    return f_ != nullptr;
}

void FrameStats::record(const FrameTimes& t) {
    // This test must come before times_[page_], which creates the entry; otherwise no page would
    // enter order_.
    if (!times_.count(page_)) order_.push_back(page_);
    times_[page_].push_back(t.frameMs);
    if (!f_) return;
    nlohmann::ordered_json j = {{"f", eng_.frame()},
                                {"t", round3(eng_.now())},
                                {"page", page_},
                                {"step_ms", round3(t.stepMs)},
                                {"draw_ms", round3(t.drawMs)},
                                {"present_ms", round3(t.presentMs)},
                                {"frame_ms", round3(t.frameMs)}};
    // The replace handler substitutes invalid UTF-8 in a page name, where the default handler
    // would throw.
    std::fputs(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str(), f_);
    std::fputc('\n', f_);
}

void FrameStats::recordEachFrame(std::function<double()> drawClock) {
    drawClock_ = std::move(drawClock);
    listener_ = eng_.events.addFrameListener([this](const FrameEvent&) {
        const double now = wallMs(), drawn = drawClock_ ? drawClock_() : 0;
        // The first event only sets the baseline. After that, ticks at 1000 and 1016 with a draw
        // clock going from 40 to 45 give frame 16, draw 5 and step 11.
        if (lastTick_ >= 0) {
            FrameTimes t;
            t.frameMs = now - lastTick_;
            t.drawMs = drawn - lastDraw_;
            t.stepMs = std::max(0.0, t.frameMs - t.drawMs);
            record(t);
        }
        lastTick_ = now;
        lastDraw_ = drawn;
    });
}

std::vector<FrameSummary> FrameStats::summary() const {
    std::vector<FrameSummary> out;
    std::vector<double> all;
    for (const auto& page : order_) {
        const auto& v = times_.at(page);
        out.push_back(summarise(page, v));
        // The run's percentiles need the raw samples, as they cannot be worked out from the pages'
        // percentiles.
        all.insert(all.end(), v.begin(), v.end());
    }
    out.push_back(summarise("all", all));
    return out;
}

void FrameStats::finish(double firstFrameMs) {
    if (listener_) eng_.events.removeFrameListener(listener_);
    listener_ = 0;
    if (!f_) return;
    for (const auto& s : summary()) {
        nlohmann::ordered_json j = {{"summary", s.page},    {"frames", s.frames},   {"p50", round3(s.p50)},
                                    {"p95", round3(s.p95)}, {"p99", round3(s.p99)}, {"max", round3(s.max)},
                                    {"over33", s.over33}};
        if (s.page == "all" && firstFrameMs >= 0) j["first_frame_ms"] = round3(firstFrameMs);
        std::fputs(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str(), f_);
        std::fputc('\n', f_);
    }
    std::fflush(f_);
    if (owned_) std::fclose(f_);
    // A null f_ makes a second finish write nothing and keeps the destructor from closing the file
    // again.
    f_ = nullptr;
}

}  // namespace engine::headless
