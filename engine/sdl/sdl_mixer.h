#pragma once
// The Mixer over SDL2_mixer. Every clip, streams included, is decoded whole into a chunk,
// so that several pieces of music and ambience play at once on numbered channels.
// SDL_mixer ends channels on its audio thread; the ends are queued there and delivered
// on the main thread by update(). Volumes and fades are ours, applied to the device's
// 0..128 steps after every change. One SdlMixer at a time (SDL_mixer is one device).
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/src/channel_volume.h"
#include "engine/include/engine/audio.h"

struct Mix_Chunk;

namespace engine {
class Assets;
class Diagnostics;
}  // namespace engine

namespace engine::sdl {

class SdlMixer : public Mixer {
public:
    // Resolves clip paths under the assets' root. Nothing plays until open().
    SdlMixer(const Assets& assets, Diagnostics& diag);
    ~SdlMixer() override;
    SdlMixer(const SdlMixer&) = delete;
    SdlMixer& operator=(const SdlMixer&) = delete;

    bool open(int channels) override;
    int channels() const override { return static_cast<int>(ch_.size()); }
    void reserveChannels(int n) override;
    int reservedChannels() const override { return reserved_; }

    ClipPtr load(const std::string& file, bool stream) override;
    void free(const ClipPtr& clip) override;

    int play(int channel, const ClipPtr& clip, int loops, CompletionFn onDone) override;
    ClipPtr clipOn(int channel) const override;

    void update(double nowMs) override;

    // The volume the device applies to a channel, 0..128 (for tests).
    int deviceVolume(int channel) const;

    // Where the audio thread posts the ends of channels (by generation).
    struct Posted {
        std::mutex m;
        std::vector<std::pair<uint64_t, bool>> ends;  // generation, ended by itself
    };
    // The user data of one play, handed to SDL_mixer; alive until SDL_mixer is done with it.
    struct Token {
        Posted* posted = nullptr;
        uint64_t gen = 0;
        std::atomic<bool> stopping{false};
    };

protected:
    void haltChannel(int channel) override { stop(channel); }
    void pauseChannel(int channel) override;
    void resumeChannel(int channel) override;
    bool channelActive(int channel) const override { return ch_[channel].gen != 0; }
    bool channelPaused(int channel) const override { return ch_[channel].paused; }
    ChannelVolume& channelLevel(int channel) override { return ch_[channel].level; }
    const ChannelVolume& channelLevel(int channel) const override { return ch_[channel].level; }
    void levelChanged(int channel) override { apply(channel); }

private:
    struct Channel {
        ClipPtr clip{};
        uint64_t gen = 0;  // 0: idle
        bool paused = false;
        ChannelVolume level{};
    };
    struct Outstanding {  // a play whose completion has not been delivered yet
        int channel = 0;
        ClipPtr clip{};
        CompletionFn onDone{};
    };
    struct Data {
        std::weak_ptr<Clip> owner;
        std::shared_ptr<Mix_Chunk> chunk;
    };

    void apply(int channel);
    void stop(int channel);
    void deliver(uint64_t gen, bool completed, std::vector<std::pair<CompletionFn, ChannelCompletion>>& out);
    void close();

    const Assets& assets_;
    Diagnostics& diag_;
    bool open_ = false;
    bool initedMix_ = false;
    std::vector<Channel> ch_;
    int reserved_ = 0;
    uint64_t nextId_ = 1;
    uint64_t nextGen_ = 1;

    std::unique_ptr<Posted> posted_ = std::make_unique<Posted>();
    std::map<uint64_t, std::unique_ptr<Token>> tokens_;  // by generation
    std::map<uint64_t, Outstanding> outstanding_;        // by generation
    std::vector<uint64_t> stopped_;                      // stops, in the order they happened
    std::vector<uint64_t> ended_;                        // silent plays that end at the next update
    std::map<uint64_t, Data> data_;                      // decoded audio by clip id
    std::map<std::string, std::weak_ptr<Mix_Chunk>> streams_;  // decoded streams still in use, by file
};

}  // namespace engine::sdl
