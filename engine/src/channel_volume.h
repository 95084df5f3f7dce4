#pragma once
// The volume of one mixer channel, as both mixers keep it: a level, or a linear ramp from
// one level to another that ends on time (within the rounding of sums of frames). No
// device here: the SDL mixer hands what it reads from this to its channels.
namespace engine {

// A volume in 0..1: anything below (NaN too) is 0, anything above 1.
float clampVolume(float v);

struct ChannelVolume {
    float vol = 1;  // the level while no ramp runs
    bool ramp = false;
    float rampFrom = 1, rampTo = 1;
    double rampStart = 0, rampMs = 0;

    // The volume at time t.
    float at(double t) const;
    // The level v (already clamped) from now on; a running ramp ends.
    void set(float v);
    // A running ramp stops where it is at time t and its volume stays.
    void hold(double t);
    // A ramp from the volume at t to `to` (already clamped) over ms; when ms is not
    // positive, the level `to` at once.
    void fadeTo(float to, double ms, double t);
    // A ramp whose time is up by t ends on its target level.
    void settle(double t);
};

}  // namespace engine
