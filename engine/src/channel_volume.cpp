#include "channel_volume.h"

#include <algorithm>

namespace engine {

namespace {

// Time comparisons allow for the rounding of sums of 1000/60 ms frames.
constexpr double kEps = 1e-6;

}  // namespace

float clampVolume(float v) {
    if (!(v > 0)) return 0;  // NaN too
    return std::min(v, 1.0f);
}

float ChannelVolume::at(double t) const {
    if (!ramp) return vol;
    double k = (t - rampStart) / rampMs;
    if (k >= 1.0 - kEps) return rampTo;
    if (k <= 0) return rampFrom;
    return static_cast<float>(rampFrom + (static_cast<double>(rampTo) - rampFrom) * k);
}

void ChannelVolume::set(float v) {
    vol = v;
    ramp = false;
}

void ChannelVolume::hold(double t) {
    vol = at(t);
    ramp = false;
}

void ChannelVolume::fadeTo(float to, double ms, double t) {
    vol = at(t);
    if (!(ms > 0)) {
        vol = to;
        ramp = false;
        return;
    }
    ramp = true;
    rampFrom = vol;
    rampTo = to;
    rampStart = t;
    rampMs = ms;
}

void ChannelVolume::settle(double t) {
    if (ramp && (t - rampStart) / rampMs >= 1.0 - kEps) {
        vol = rampTo;
        ramp = false;
    }
}

}  // namespace engine
