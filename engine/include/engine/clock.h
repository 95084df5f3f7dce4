#pragma once
// The frame clock. Time is a whole count of frames of 1000/60 ms; a time in ms is
// computed from the count, never summed, so frame times are exact and compare exactly.
//
// Due times that code computes in ms (a delay added to a frame's time, the end of a
// ramp, a key of an animation) carry the rounding of that arithmetic. One rule decides
// whether such a time has come: it has when it lies at most kTimeTolerance ms after the
// moment asked about. Every comparison of a due time with the clock goes through it.
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

constexpr int kFramesPerSecond = 60;
constexpr double kFrameMs = 1000.0 / kFramesPerSecond;

// A microsecond: far above the rounding of sums of frame times and delays, and of times
// stored in single precision (the keys of skeletal animations, emitter durations); far
// below a frame.
constexpr double kTimeTolerance = 1e-3;

// The time of frame `f` in ms.
constexpr double frameTime(uint64_t f) { return double(f) * 1000.0 / kFramesPerSecond; }

// Whether a time `due` (ms) has come at time `now` (ms).
constexpr bool timeReached(double due, double now) { return due <= now + kTimeTolerance; }

// The same rule for times in seconds (skeletal animation keeps its time in seconds).
constexpr double kTimeToleranceSeconds = kTimeTolerance / 1000.0;
constexpr bool secondsReached(double due, double now) { return due <= now + kTimeToleranceSeconds; }

// Whole passes of a period `period` (> 0) that `elapsed` has completed, by the same rule.
inline double wholePasses(double elapsed, double period) { return std::floor((elapsed + kTimeTolerance) / period); }

// The first frame whose time is at or after `ms` (by the rule above). NaN and negative
// times give frame 0; times beyond 10^15 frames (some 500 years) give the largest count.
inline uint64_t firstFrameAtOrAfter(double ms) {
    if (!(ms > kTimeTolerance)) return 0;
    const double f = std::ceil((ms - kTimeTolerance) * kFramesPerSecond / 1000.0);
    if (!(f < 1.0e15)) return std::numeric_limits<uint64_t>::max();
    uint64_t n = uint64_t(f);
    // The division may round either way: settle on the exact frame.
    while (n > 0 && timeReached(ms, frameTime(n - 1))) --n;
    while (!timeReached(ms, frameTime(n))) ++n;
    return n;
}

}  // namespace engine
