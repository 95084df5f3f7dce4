#pragma once
// The Mixer over SDL2_mixer. Every clip, streams included, is decoded whole into a chunk,
// so that several pieces of music and ambience play at once on numbered channels.
// SDL_mixer ends channels on its audio thread; the ends are queued there and handed to
// the core mixer's update() on the main thread. The core's volumes and fades are applied
// to the device's 0..128 steps after every change. One SdlMixer at a time (SDL_mixer is one device).
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

    ClipPtr load(const std::string& file, bool stream) override;

    // The volume the device applies to a channel, 0..128 (for tests).
    int deviceVolume(int channel) const;

    // Where the audio thread posts the ends of voices.
    struct Posted {
        std::mutex m;
        std::vector<std::pair<uint64_t, bool>> ends;  // voice, ended by itself
    };
    // The user data of one play, handed to SDL_mixer; alive until SDL_mixer is done with it.
    struct Token {
        Posted* posted = nullptr;
        uint64_t gen = 0;  // the voice
        std::atomic<bool> stopping{false};
    };

protected:
    bool openVoices(int channels) override;
    void startVoice(int channel, const ClipPtr& clip, int loops, uint64_t voice) override;
    void stopVoice(int channel, uint64_t voice) override;
    void pauseVoice(int channel) override;
    void resumeVoice(int channel) override;
    void voiceVolume(int channel, float v) override;
    void endedVoices(double nowMs, std::vector<uint64_t>& out) override;
    void releaseClip(const ClipPtr& clip) override { data_.erase(clip->id); }

private:
    struct Data {
        std::weak_ptr<Clip> owner;
        std::shared_ptr<Mix_Chunk> chunk;
    };

    void close();

    const Assets& assets_;
    bool open_ = false;
    bool initedMix_ = false;
    uint64_t nextId_ = 1;

    std::unique_ptr<Posted> posted_ = std::make_unique<Posted>();
    std::map<uint64_t, std::unique_ptr<Token>> tokens_;        // by voice
    std::vector<uint64_t> ended_;                              // silent voices that end at the next update
    std::map<uint64_t, Data> data_;                            // decoded audio by clip id
    std::map<std::string, std::weak_ptr<Mix_Chunk>> streams_;  // decoded streams still in use, by file
};

}  // namespace engine::sdl
