#pragma once
// Frame statistics (--frame-stats FILE): one JSON line a frame with its frame number, time,
// page and the wall time of its parts, and at the end a summary per page: frames, p50, p95,
// p99 and max of the frame time, and the frames over 33 ms.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/include/engine/engine.h"

namespace engine::headless {

// Wall times of one frame, in ms.
struct FrameTimes {
    double stepMs = 0;     // input and engine steps, without the drawing inside them
    double drawMs = 0;     // drawing the tree (frames, captures, screenshots)
    double presentMs = 0;  // showing the frame
    double frameMs = 0;    // the whole frame, without waiting for the next one
};

struct FrameSummary {
    std::string page;  // "all" for the whole run
    size_t frames = 0;
    double p50 = 0, p95 = 0, p99 = 0, max = 0;
    size_t over33 = 0;
};

class FrameStats {
public:
    // Follows the page that shows from the trace's page events.
    explicit FrameStats(Engine& eng);
    ~FrameStats();
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;

    bool open(const std::string& path);  // "-" = standard output
    // One frame has ended.
    void record(const FrameTimes& t);
    // Headless: each engine frame is a frame; its time runs from one frame to the next and
    // `drawClock` gives the ms spent drawing so far.
    void recordEachFrame(std::function<double()> drawClock);
    // Per page in the order they first showed, then the whole run.
    std::vector<FrameSummary> summary() const;
    // Writes the summary lines (and `firstFrameMs`, the start to the first frame shown,
    // when known) and closes the file.
    void finish(double firstFrameMs = -1);

private:
    Engine& eng_;
    FILE* f_ = nullptr;
    bool owned_ = false;
    int sink_ = 0;
    int listener_ = 0;
    std::string page_ = "start";
    std::vector<std::string> order_;
    std::map<std::string, std::vector<double>> times_;
    std::function<double()> drawClock_;
    double lastTick_ = -1, lastDraw_ = 0;
};

// The nearest-rank percentile q (0..1) of the values; 0 when there are none.
double percentile(std::vector<double> values, double q);

}  // namespace engine::headless
