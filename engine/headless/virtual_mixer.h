#pragma once
// The virtual mixer: the Mixer interface without a sound device. Clips have their real
// durations (read from the file's header), play and end on the time given to update(),
// and volumes and fades are computed exactly.
#include <string>
#include <string_view>
#include <vector>

#include "engine/include/engine/audio.h"

namespace engine {
class Assets;
class Diagnostics;
}  // namespace engine

namespace engine::headless {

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

    ClipPtr load(const std::string& file, bool stream) override;

    // For tests: how far into the current pass the channel is, in ms (0 when idle).
    double positionMs(int channel) const;

protected:
    bool openVoices(int channels) override;
    void startVoice(int channel, const ClipPtr& clip, int loops, uint64_t voice) override;
    void stopVoice(int channel, uint64_t) override { voices_[channel] = Voice{}; }
    void pauseVoice(int channel) override;
    void resumeVoice(int channel) override;
    void endedVoices(double nowMs, std::vector<uint64_t>& out) override;

private:
    struct Voice {
        uint64_t id = 0;  // 0: idle
        ClipPtr clip{};
        int loops = 0;
        bool paused = false;
        double playedMs = 0;  // played before sinceMs
        double sinceMs = 0;   // when the current unpaused stretch began
    };

    double played(const Voice& v, double t) const;

    const Assets& assets_;
    std::vector<Voice> voices_;
    uint64_t nextId_ = 1;
};

}  // namespace engine::headless
