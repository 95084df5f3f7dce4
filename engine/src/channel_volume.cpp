/*
 * Works out a channel's volume from its ramp whenever asked, at a time the caller passes in, so
 * nothing has to be stepped. Setting, holding or fading replaces a running ramp; settling turns a
 * finished one into a plain level.
 */
#include "engine/src/channel_volume.h"

#include <algorithm>

#include "engine/include/engine/clock.h"

namespace engine {

float clampVolume(float v) {
    if (!(v > 0)) return 0;  // NaN too
    return std::min(v, 1.0f);
}

float ChannelVolume::at(double t) const {
    if (!ramp) return vol;
    if (timeReached(rampStart + rampMs, t)) return rampTo;
    // From 1 to 0 over 200 ms, 50 ms in, k is 0.25 and the volume 0.75.
    const double k = (t - rampStart) / rampMs;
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
    // Read before the ramp fields are overwritten, so a fade begun during another starts without a
    // jump.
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
    if (ramp && timeReached(rampStart + rampMs, t)) {
        vol = rampTo;
        ramp = false;
    }
}

}  // namespace engine
