#pragma once
// The audio mixer: numbered channels 0 .. channels()-1. Volumes are floats 0..1 kept by
// this layer (never rounded to the device's steps), so that products such as x 0.25 and
// 1/16 stay exact. Completions are delivered on the main thread, inside update().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct ChannelVolume;  // engine/src/channel_volume.h

// A loaded clip. An empty clip (a file that is missing or cannot be decoded, or a freed
// clip) plays as silence of length 0: it completes, as "completed", on the next update.
struct Clip {
    std::string name;       // the caller's name for it (load sets it to the file; the caller may rename)
    std::string file;       // path under the asset root
    bool stream = false;    // loaded as a stream: the caller loads it afresh at each start
    double durationMs = 0;  // one pass; 0 for an empty clip
    bool empty = true;
    uint64_t id = 0;        // unique within its mixer
};
using ClipPtr = std::shared_ptr<Clip>;

struct ChannelCompletion {
    int channel = 0;
    bool completed = false;  // true: the clip ended by itself; false: it was stopped or replaced
    ClipPtr clip;
};
using CompletionFn = std::function<void(const ChannelCompletion&)>;

class Mixer {
public:
    static constexpr int kMinChannels = 32;

    virtual ~Mixer() = default;

    // Opens with n channels (fewer than kMinChannels are raised to it). False when no
    // device could be opened. Opening again halts every channel.
    virtual bool open(int channels) = 0;
    virtual int channels() const = 0;               // total number of channels
    virtual void reserveChannels(int n) = 0;        // play(-1) never picks the low n channels
    virtual int reservedChannels() const = 0;

    // Loads a file (path under the asset root) whole. `stream` marks music and ambience,
    // which the caller loads afresh at each start; several streams play at once.
    // Never null; an undecodable file gives one diagnostic line and an empty clip.
    virtual ClipPtr load(const std::string& file, bool stream) = 0;
    // Halts every channel playing the clip first, then releases its data; the clip is
    // empty from then on.
    virtual void free(const ClipPtr& clip) = 0;

    // Plays on `channel` (-1: the first channel at or above the reserved ones that is not
    // active). loops: 0 once, n further passes, -1 endless. A clip already on the channel
    // is stopped first (its completion says "stopped"). Cancels a running fade of the
    // channel and keeps its volume. onDone is called once, from a later update().
    // Returns the channel, or -1 (no free channel, a channel out of range, no clip).
    virtual int play(int channel, const ClipPtr& clip, int loops, CompletionFn onDone) = 0;
    // A channel out of range is ignored (the queries answer false).
    void halt(int channel);             // stop and rewind; cancels a fade, idle or not; -1: every channel
    void pause(int channel);            // keeps the position; -1: every channel
    void resume(int channel);           // -1: every channel
    bool isPlaying(int channel) const;  // playing and not paused; -1: any channel
    bool isActive(int channel) const;   // playing or paused; -1: any channel
    virtual ClipPtr clipOn(int channel) const = 0;  // the clip of an active channel, else null

    // A channel out of range is ignored here too (volume answers 0, fading false).
    void setVolume(int channel, float v);   // clamped 0..1; -1: every channel; cancels a fade
    float volume(int channel) const;        // now, mid-fade included; -1: the mean
    // Linear ramp from the current volume to `to` (clamped) over ms; never stops the
    // channel; replaces a running fade; ms <= 0 sets the volume at once. -1: every channel.
    void fade(int channel, float to, double ms);
    bool fading(int channel) const;

    // Frame step at time nowMs: advances fades, ends clips that have played out, and
    // delivers the completions queued before this call (stops in the order they
    // happened, then natural ends by channel).
    virtual void update(double nowMs) = 0;

    // The time of calls made between updates (play, pause, fade...), normally the
    // engine's clock. Unset: the time of the last update.
    std::function<double()> clock;

    // Observers for the trace. onPlay and onFade fire at the call; onStop fires when a
    // clip ends: at the halt, replacement or free for a stop, in update() for a natural
    // end. fade(-1, ...) is observed once, with ch -1.
    std::function<void(const ClipPtr&, int ch, float vol, int loops)> onPlay;
    std::function<void(const ClipPtr&, int ch, bool natural)> onStop;
    std::function<void(int ch, float to, double ms)> onFade;

protected:
    // One channel in range, for halt, pause, resume and the queries above. pauseChannel
    // is called only on an active channel that is not paused, resumeChannel only on a
    // paused one; haltChannel on any channel (on an idle one it only cancels a fade).
    virtual void haltChannel(int channel) = 0;
    virtual void pauseChannel(int channel) = 0;
    virtual void resumeChannel(int channel) = 0;
    virtual bool channelActive(int channel) const = 0;
    virtual bool channelPaused(int channel) const = 0;
    // The volume of a channel in range, kept by each mixer with the rest of the channel;
    // levelChanged tells the mixer that setVolume or fade changed it (the SDL mixer hands
    // it to the device).
    virtual ChannelVolume& channelLevel(int channel) = 0;
    virtual const ChannelVolume& channelLevel(int channel) const = 0;
    virtual void levelChanged(int) {}

    // The time of a call: the update's own time while update() runs, else `clock` (the
    // time of the last update when unset). Each mixer's update() sets the two below.
    double now() const { return inUpdate_ || !clock ? lastUpdate_ : clock(); }
    double lastUpdate_ = 0;
    bool inUpdate_ = false;

    bool inRange(int channel) const { return channel >= 0 && channel < channels(); }
};

}  // namespace engine
