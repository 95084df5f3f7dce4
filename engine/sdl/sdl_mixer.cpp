#include "engine/sdl/sdl_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/resources.h"
#include "engine/sdl/av_decode.h"
#include "engine/sdl/quiet_stderr.h"

namespace engine::sdl {

namespace {

// Each play registers a do-nothing effect on its channel only for the effect's "done"
// notice: SDL_mixer calls it once, when the channel has played out, is halted or is
// reallocated, and hands it the play's own token, so no global state is needed to find
// this mixer from the audio thread.
void SDLCALL passThrough(int, void*, int, void*) {}

void SDLCALL channelDone(int, void* udata) {
    auto* t = static_cast<SdlMixer::Token*>(udata);
    std::lock_guard<std::mutex> lock(t->posted->m);
    t->posted->ends.emplace_back(t->gen, !t->stopping.load());
}

bool knownFormat(const std::string& b) {
    if (b.size() >= 4 && b.compare(0, 4, "OggS") == 0) return true;
    return b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WAVE") == 0;
}

// An MP4 file decoded by FFmpeg into a chunk in the device's format; SDL_mixer frees it
// as one of its own (chunk and samples from SDL_malloc).
Mix_Chunk* loadMp4Chunk(const std::string& bytes, std::string& error) {
    int freq = 0, chans = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&freq, &format, &chans)) {
        error = "no sound device";
        return nullptr;
    }
    PcmFormat to{.rate = freq, .channels = chans};
    if (format == AUDIO_F32SYS) to.floatSamples = true;
    else if (format != AUDIO_S16SYS) {
        error = "a sound device format that MP4 sounds are not decoded to";
        return nullptr;
    }
    std::vector<uint8_t> pcm;
    if (!decodeMp4(bytes, to, pcm, error)) return nullptr;
    if (pcm.size() > 0xFFFFFFFFu) {
        error = "too long";
        return nullptr;
    }
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    auto* samples = static_cast<Uint8*>(SDL_malloc(pcm.size()));
    if (!chunk || !samples) {
        SDL_free(chunk);
        SDL_free(samples);
        error = "out of memory";
        return nullptr;
    }
    std::memcpy(samples, pcm.data(), pcm.size());
    chunk->allocated = 1;
    chunk->abuf = samples;
    chunk->alen = static_cast<Uint32>(pcm.size());
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

}  // namespace

SdlMixer::SdlMixer(const Assets& assets, Diagnostics& diag) : Mixer(diag, 0), assets_(assets) {}

SdlMixer::~SdlMixer() { close(); }

void SdlMixer::close() {
    if (!open_) return;
    for (auto& [gen, token] : tokens_) token->stopping = true;
    Mix_HaltChannel(-1);
    tokens_.clear();
    ended_.clear();
    data_.clear();
    streams_.clear();
    Mix_CloseAudio();
    if (initedMix_) Mix_Quit();
    initedMix_ = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

bool SdlMixer::openVoices(int n) {
    if (open_) {
        Mix_AllocateChannels(n);
        return true;
    }
    // The sound libraries that SDL probes print lines of their own when there is no
    // device; one diagnostic line says what came of it.
    std::optional<QuietStderr> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.reset();
        diag_.line(std::string("audio: no sound device (") + SDL_GetError() + "); no sound");
        return false;
    }
    initedMix_ = (Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) != 0;
    const bool opened = Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    quiet.reset();
    if (!opened) {
        diag_.line(std::string("audio: no sound device (") + Mix_GetError() + "); no sound");
        if (initedMix_) Mix_Quit();
        initedMix_ = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    open_ = true;
    Mix_AllocateChannels(n);
    return true;
}

ClipPtr SdlMixer::load(const std::string& file, bool stream) {
    auto clip = std::make_shared<Clip>();
    clip->name = file;
    clip->file = file;
    clip->stream = stream;
    clip->id = nextId_++;
    auto silent = [&](const std::string& verb, const std::string& why = "") {
        diag_.line("audio: cannot " + verb + " '" + file + "'" + (why.empty() ? "" : " (" + why + ")") +
                   "; it plays as silence");
        return clip;
    };
    if (!open_) return silent("play", "no sound device");
    if (!assets_.exists(file)) return silent("open");

    std::shared_ptr<Mix_Chunk> chunk;
    if (stream) {
        if (auto it = streams_.find(file); it != streams_.end()) chunk = it->second.lock();
    }
    if (!chunk) {
        auto bytes = assets_.readBytes(file);
        if (!bytes) return silent("read");
        if (bytes->empty()) return silent("decode", "an empty file");
        Mix_Chunk* raw = nullptr;
        if (looksLikeMp4(*bytes)) {
            std::string why;
            raw = loadMp4Chunk(*bytes, why);
            if (!raw) return silent("decode", why);
        } else {
            if (!knownFormat(*bytes)) return silent("decode", "not an OGG Vorbis, WAV or MP4 file");
            SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
            raw = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
            if (!raw) return silent("decode", Mix_GetError());
        }
        chunk = std::shared_ptr<Mix_Chunk>(raw, [](Mix_Chunk* c) { Mix_FreeChunk(c); });
        if (stream) streams_[file] = chunk;
    }
    int freq = 0, chans = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &chans);
    const double frameBytes = static_cast<double>(SDL_AUDIO_BITSIZE(format) / 8 * chans);
    if (freq <= 0 || frameBytes <= 0 || chunk->alen == 0) return silent("decode", "no audio in it");
    clip->durationMs = std::floor(chunk->alen / frameBytes) * 1000.0 / freq;
    clip->empty = false;
    data_[clip->id] = Data{clip, std::move(chunk)};
    return clip;
}

void SdlMixer::voiceVolume(int i, float v) {
    if (!open_) return;
    Mix_Volume(i, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

int SdlMixer::deviceVolume(int channel) const {
    if (!open_ || !inRange(channel)) return 0;
    return Mix_Volume(channel, -1);
}

void SdlMixer::stopVoice(int i, uint64_t voice) {
    if (auto it = tokens_.find(voice); it != tokens_.end()) {
        it->second->stopping = true;
        Mix_HaltChannel(i);  // SDL_mixer is done with the token when this returns
        tokens_.erase(it);
    }
}

void SdlMixer::startVoice(int channel, const ClipPtr& clip, int loops, uint64_t voice) {
    auto it = data_.find(clip->id);
    if (clip->empty || it == data_.end()) {
        ended_.push_back(voice);  // silence of length 0
        return;
    }
    Mix_HaltChannel(channel);  // nothing of ours plays there now; clear whatever does
    auto token = std::make_unique<Token>();
    token->posted = posted_.get();
    token->gen = voice;
    if (Mix_RegisterEffect(channel, passThrough, channelDone, token.get()) == 0) {
        diag_.line(std::string("audio: cannot watch channel ") + std::to_string(channel) + " (" + Mix_GetError() + ")");
        ended_.push_back(voice);
        return;
    }
    Token* t = token.get();
    tokens_[voice] = std::move(token);
    if (Mix_PlayChannel(channel, it->second.chunk.get(), loops) < 0) {
        diag_.line("audio: cannot play '" + clip->name + "' (" + Mix_GetError() + ")");
        t->stopping = true;
        Mix_UnregisterAllEffects(channel);
        tokens_.erase(voice);
        ended_.push_back(voice);
    }
}

void SdlMixer::pauseVoice(int channel) { Mix_Pause(channel); }

void SdlMixer::resumeVoice(int channel) { Mix_Resume(channel); }

// The silent voices first, then what the audio thread reported; the core puts them in
// channel order.
void SdlMixer::endedVoices(double, std::vector<uint64_t>& out) {
    std::vector<std::pair<uint64_t, bool>> ends;
    {
        std::lock_guard<std::mutex> lock(posted_->m);
        ends.swap(posted_->ends);
    }
    out = std::move(ended_);
    ended_.clear();
    for (auto [g, byItself] : ends) {
        if (!byItself) continue;  // a halt of ours: already a stop
        tokens_.erase(g);         // SDL_mixer has called its done notice
        out.push_back(g);
    }
    // Decoded audio that no clip refers to any more.
    std::erase_if(data_, [](const auto& kv) { return kv.second.owner.expired(); });
    std::erase_if(streams_, [](const auto& kv) { return kv.second.expired(); });
}

}  // namespace engine::sdl
