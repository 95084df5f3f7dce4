#pragma once
// The virtual mixer: the Mixer interface without a sound device. Clips have their real
// durations (read from the file's header), play and end on the time given to update(),
// and volumes and fades are computed exactly.
#include <string>
#include <string_view>
#include <vector>

#include "engine/src/channel_volume.h"
#include "engine/include/engine/audio.h"

namespace engine {

class Assets;
class Diagnostics;

// What a sound file's header says about its length.
struct ClipHeader {
    bool ok = false;
    double durationMs = 0;
    std::string format;  // "ogg", "wav" or "m4a" when ok
    std::string error;   // why not, when not ok
};
// OGG Vorbis: sample rate of the identification header and the granule position of the
// last page. WAV: data chunk size / byte rate. MP4 (".m4a"): the sound track's media
// duration less the priming samples its edit list skips. Anything else is not ok.
ClipHeader readClipHeader(std::string_view bytes);

class VirtualMixer : public Mixer {
public:
    // Opened with kMinChannels channels; open() may change the number.
    VirtualMixer(const Assets& assets, Diagnostics& diag);

    bool open(int channels) override;
    int channels() const override { return static_cast<int>(ch_.size()); }
    void reserveChannels(int n) override;
    int reservedChannels() const override { return reserved_; }

    ClipPtr load(const std::string& file, bool stream) override;
    void free(const ClipPtr& clip) override;

    int play(int channel, const ClipPtr& clip, int loops, CompletionFn onDone) override;
    ClipPtr clipOn(int channel) const override;

    void update(double nowMs) override;

    // For tests: how far into the current pass the channel is, in ms (0 when idle).
    double positionMs(int channel) const;
    // For tests: called as free() begins, before it halts the channels still playing the clip.
    std::function<void(const ClipPtr&)> onFree;

protected:
    void haltChannel(int channel) override { stop(channel); }
    void pauseChannel(int channel) override;
    void resumeChannel(int channel) override;
    bool channelActive(int channel) const override { return ch_[channel].active; }
    bool channelPaused(int channel) const override { return ch_[channel].paused; }
    ChannelVolume& channelLevel(int channel) override { return ch_[channel].level; }
    const ChannelVolume& channelLevel(int channel) const override { return ch_[channel].level; }

private:
    struct Channel {
        ClipPtr clip{};
        CompletionFn onDone{};
        int loops = 0;
        bool active = false;
        bool paused = false;
        double playedMs = 0;  // played before sinceMs
        double sinceMs = 0;   // when the current unpaused stretch began
        ChannelVolume level{};
    };
    struct Pending {
        CompletionFn onDone;
        ChannelCompletion c;
    };

    double played(const Channel& c, double t) const;
    void stop(int channel);  // a stop: queued completion, onStop at once

    const Assets& assets_;
    Diagnostics& diag_;
    std::vector<Channel> ch_;
    std::vector<Pending> pending_;
    int reserved_ = 0;
    uint64_t nextId_ = 1;
};

}  // namespace engine
