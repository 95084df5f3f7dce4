#pragma once
// The audio mixer: numbered channels. Volumes are floats 0..1 kept by this layer.
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct ClipTag;
// A loaded clip. An empty clip (a file that could not be decoded) plays as silence of length 0.
struct Clip {
    std::string name;       // the caller's name for it
    std::string file;       // path under the asset root
    bool stream = false;    // loaded as a stream (reopened at each start)
    double durationMs = 0;  // 0 for an empty clip
    bool empty = true;
    uint64_t id = 0;
};
using ClipPtr = std::shared_ptr<Clip>;

struct ChannelCompletion {
    int channel = 0;
    bool completed = false;  // true: the clip ended by itself; false: it was stopped
    ClipPtr clip;
};
using CompletionFn = std::function<void(const ChannelCompletion&)>;

class Mixer {
public:
    virtual ~Mixer() = default;

    virtual bool open(int channels) = 0;            // at least 32
    virtual int channels() const = 0;
    virtual void reserveChannels(int n) = 0;        // the low n channels are the book's own
    virtual int reservedChannels() const = 0;

    // Loads a file (path under the asset root). Never null; an undecodable file gives an empty clip.
    virtual ClipPtr load(const std::string& file, bool stream) = 0;
    virtual void free(const ClipPtr& clip) = 0;     // halts every channel playing it first

    // loops: 0 once, n further passes, -1 endless. Returns the channel, or -1.
    virtual int play(int channel, const ClipPtr& clip, int loops, CompletionFn onDone) = 0;
    virtual void halt(int channel) = 0;             // -1: every channel
    virtual void pause(int channel) = 0;            // -1: every channel
    virtual void resume(int channel) = 0;           // -1: every channel
    virtual bool isPlaying(int channel) const = 0;  // playing and not paused
    virtual bool isActive(int channel) const = 0;   // playing or paused
    virtual ClipPtr clipOn(int channel) const = 0;

    virtual void setVolume(int channel, float v) = 0;   // clamped 0..1; -1: every channel; cancels a fade
    virtual float volume(int channel) const = 0;
    // Linear ramp to `to` over ms; never stops the channel; replaces a running fade. -1: every channel.
    virtual void fade(int channel, float to, double ms) = 0;
    virtual bool fading(int channel) const = 0;

    // Frame step: advances fades and delivers completions on the main thread.
    virtual void update(double nowMs) = 0;

    // Observers for the trace.
    std::function<void(const ClipPtr&, int ch, float vol, int loops)> onPlay;
    std::function<void(const ClipPtr&, int ch, bool natural)> onStop;
    std::function<void(int ch, float to, double ms)> onFade;
};

}  // namespace engine
