#pragma once
// The audio mixer: numbered channels 0 .. channels()-1. Volumes are floats 0..1 kept by
// this layer (never rounded to the device's steps), so that products such as x 0.25 and
// 1/16 stay exact. Completions are delivered on the main thread, inside update().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A loaded clip. An empty clip (a file that is missing or cannot be decoded, or a freed
// clip) plays as silence of length 0: it completes, as "completed", on the next update.
struct Clip {
    std::string name;       // the caller's name for it (load sets it to the file; the caller may rename)
    std::string file;       // path under the asset root
    bool stream = false;    // loaded as a stream: the caller loads it afresh at each start
    double durationMs = 0;  // one pass; 0 for an empty clip
    bool empty = true;
    uint64_t id = 0;  // unique within its mixer
};
using ClipPtr = std::shared_ptr<Clip>;

struct ChannelCompletion {
    int channel = 0;
    bool completed = false;  // true: the clip ended by itself; false: it was stopped or replaced
    ClipPtr clip;
};
using CompletionFn = std::function<void(const ChannelCompletion&)>;

class Diagnostics;

// The mixer's front: the channels' state, the choice of a free channel, reservation,
// volumes and fades, and the queue of completions live here, once. A back end (the SDL
// mixer, the virtual mixer) loads clips and only starts, stops, pauses and resumes the
// voice of a channel, hands its volume to a device, and reports the voices that ended
// by themselves.
class Mixer {
public:
    static constexpr int kMinChannels = 32;

    virtual ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Opens with n channels (fewer than kMinChannels are raised to it). False when no
    // device could be opened. Opening again halts every channel.
    bool open(int channels);
    int channels() const;         // total number of channels
    void reserveChannels(int n);  // play(-1) never picks the low n channels
    int reservedChannels() const { return reserved_; }

    // Loads a file (path under the asset root) whole. `stream` marks music and ambience,
    // which the caller loads afresh at each start; several streams play at once.
    // Never null; an undecodable file gives one diagnostic line and an empty clip.
    virtual ClipPtr load(const std::string& file, bool stream) = 0;
    // Halts every channel playing the clip first, then releases its data; the clip is
    // empty from then on.
    void free(const ClipPtr& clip);

    // Plays on `channel` (-1: the first channel at or above the reserved ones that is not
    // active). loops: 0 once, n further passes, -1 endless. A clip already on the channel
    // is stopped first (its completion says "stopped"). Cancels a running fade of the
    // channel and keeps its volume. onDone is called once, from a later update().
    // Returns the channel, or -1 (no free channel, a channel out of range, no clip).
    int play(int channel, const ClipPtr& clip, int loops, CompletionFn onDone);
    // A channel out of range is ignored (the queries answer false).
    void halt(int channel);             // stop and rewind; cancels a fade, idle or not; -1: every channel
    void pause(int channel);            // keeps the position; -1: every channel
    void resume(int channel);           // -1: every channel
    bool isPlaying(int channel) const;  // playing and not paused; -1: any channel
    bool isActive(int channel) const;   // playing or paused; -1: any channel
    ClipPtr clipOn(int channel) const;  // the clip of an active channel, else null

    // A channel out of range is ignored here too (volume answers 0, fading false).
    void setVolume(int channel, float v);  // clamped 0..1; -1: every channel; cancels a fade
    float volume(int channel) const;       // now, mid-fade included; -1: the mean
    // Linear ramp from the current volume to `to` (clamped) over ms; never stops the
    // channel; replaces a running fade; ms <= 0 sets the volume at once. -1: every channel.
    void fade(int channel, float to, double ms);
    bool fading(int channel) const;

    // Frame step at time nowMs: advances fades, ends clips that have played out, and
    // delivers the completions queued before this call (stops in the order they
    // happened, then natural ends by channel).
    void update(double nowMs);

    // The time of calls made between updates (play, pause, fade...), normally the
    // engine's clock. Unset: the time of the last update.
    std::function<double()> clock;

    // Observers for the trace. onPlay and onFade fire at the call; onStop fires when a
    // clip ends: at the halt, replacement or free for a stop, in update() for a natural
    // end. fade(-1, ...) is observed once, with ch -1. onFree fires as free() begins,
    // before it halts the channels still playing the clip.
    std::function<void(const ClipPtr&, int ch, float vol, int loops)> onPlay;
    std::function<void(const ClipPtr&, int ch, bool natural)> onStop;
    std::function<void(int ch, float to, double ms)> onFade;
    std::function<void(const ClipPtr&)> onFree;

protected:
    // `channels` until open(): the back end's channels before it has a device.
    Mixer(Diagnostics& diag, int channels);

    // The back end. A voice is one play of a clip on a channel, named by a number unique
    // within the mixer. openVoices readies n channels (open() halted every channel
    // first). startVoice is called once the channel is the voice's; a voice that cannot
    // sound (an empty clip, a device error) is reported as ended at the next update.
    // stopVoice, pauseVoice and resumeVoice are called on the channel's current voice
    // only. voiceVolume hands a channel's volume to the device.
    virtual bool openVoices(int channels) = 0;
    virtual void startVoice(int channel, const ClipPtr& clip, int loops, uint64_t voice) = 0;
    virtual void stopVoice(int channel, uint64_t voice) = 0;
    virtual void pauseVoice(int channel) = 0;
    virtual void resumeVoice(int channel) = 0;
    virtual void voiceVolume(int, float) {}
    // At the top of update(): the voices that have ended by themselves since the last
    // call (a voice stopped in the meantime may be among them; it is passed over).
    virtual void endedVoices(double nowMs, std::vector<uint64_t>& out) = 0;
    // After the channels playing it were halted: the clip's data may go.
    virtual void releaseClip(const ClipPtr&) {}

    // The time of a call: the update's own time while update() runs, else `clock` (the
    // time of the last update when unset).
    double now() const { return inUpdate_ || !clock ? lastUpdate_ : clock(); }
    bool inRange(int channel) const { return channel >= 0 && channel < channels(); }

    Diagnostics& diag_;

private:
    struct Channel;  // engine/src/mixer.cpp
    struct Done {
        CompletionFn onDone;
        ChannelCompletion c;
    };

    void stop(int channel);  // a stop: queued completion, onStop at once
    void levelChanged(int channel);

    std::vector<Channel> ch_;
    std::vector<Done> stopped_;  // in the order they happened
    int reserved_ = 0;
    uint64_t nextVoice_ = 1;
    double lastUpdate_ = 0;
    bool inUpdate_ = false;
};

}  // namespace engine
