/*
 * Plays clips on numbered channels and tells callers when each one ends; the sound itself goes
 * through calls such as startVoice and stopVoice. A channel is busy while its voice number is
 * non-zero, and each play draws a fresh number. Ending a voice early queues its completion
 * callback in stopped_; update delivers those together with the natural ends, so completion
 * callbacks run only inside update. A volume belongs to the channel and outlives the clips played
 * on it.
 */
#include "engine/include/engine/audio.h"

#include <algorithm>
#include <utility>

#include "engine/include/engine/diag.h"
#include "engine/src/channel_volume.h"

namespace engine {

struct Mixer::Channel {
    ClipPtr clip{};
    CompletionFn onDone{};
    uint64_t voice = 0;  // 0: idle
    bool paused = false;
    ChannelVolume level{};
};

Mixer::Mixer(Diagnostics& diag, int channels) : diag_(diag) { ch_.resize(static_cast<size_t>(std::max(channels, 0))); }

Mixer::~Mixer() = default;

int Mixer::channels() const { return static_cast<int>(ch_.size()); }

// Halts the old channels first, so their callbacks are queued while the entries still exist. If
// openVoices fails, the channel count stays as it was, with every channel halted. The loop at the
// end sends each channel's volume to the newly opened voices.
bool Mixer::open(int channels) {
    const int n = std::max(channels, kMinChannels);
    halt(-1);
    if (!openVoices(n)) return false;
    ch_.resize(static_cast<size_t>(n));
    reserved_ = std::min(reserved_, n);
    for (int i = 0; i < n; ++i) levelChanged(i);
    return true;
}

void Mixer::reserveChannels(int n) { reserved_ = std::clamp(n, 0, channels()); }

void Mixer::free(const ClipPtr& clip) {
    if (!clip) return;
    if (onFree) onFree(clip);
    // Voices playing the clip are stopped before releaseClip runs. The clip object itself stays
    // with its holders, marked empty.
    for (int i = 0; i < channels(); ++i)
        if (ch_[i].voice != 0 && ch_[i].clip == clip) stop(i);
    releaseClip(clip);
    clip->empty = true;
    clip->durationMs = 0;
}

void Mixer::levelChanged(int i) { voiceVolume(i, ch_[i].level.at(now())); }

void Mixer::stop(int i) {
    Channel& c = ch_[i];
    c.level.hold(now());  // a halt ends a running fade, on an idle channel too
    if (c.voice == 0) {
        levelChanged(i);
        return;
    }
    stopVoice(i, c.voice);
    // The clip is taken out before the channel is reset, because the queued completion and onStop
    // both still need it. Only the volume survives the reset.
    ClipPtr clip = std::move(c.clip);
    stopped_.push_back({std::move(c.onDone), {.channel = i, .completed = false, .clip = clip}});
    c = Channel{.level = {.vol = c.level.vol}};
    levelChanged(i);
    if (onStop) onStop(clip, i, false);
}

int Mixer::play(int channel, const ClipPtr& clip, int loops, CompletionFn onDone) {
    if (!clip) {
        diag_.line("audio: play without a clip");
        return -1;
    }
    if (channel == -1) {
        // The automatic choice skips the first reserved_ channels: with 8 channels and 2 reserved
        // it tries 2 to 7. A paused channel still has a voice and counts as taken. With none idle
        // the result is -1 and nothing is logged.
        for (int i = reserved_; i < channels(); ++i)
            if (ch_[i].voice == 0) {
                channel = i;
                break;
            }
        if (channel == -1) return -1;
    }
    if (!inRange(channel)) {
        diag_.line("audio: no channel " + std::to_string(channel) + " for '" + clip->name + "'");
        return -1;
    }
    // Whatever held the channel ends here as not completed, and its callback waits for a later
    // update.
    stop(channel);
    Channel& c = ch_[channel];
    c.level.hold(now());
    c.clip = clip;
    c.onDone = std::move(onDone);
    c.voice = nextVoice_++;
    c.paused = false;
    if (loops < -1) loops = -1;
    levelChanged(channel);
    if (onPlay) onPlay(clip, channel, c.level.vol, loops);
    startVoice(channel, clip, loops, c.voice);
    return channel;
}

void Mixer::halt(int channel) {
    if (channel == -1) {
        for (int i = 0; i < channels(); ++i) stop(i);
    } else if (inRange(channel)) {
        stop(channel);
    }
}

void Mixer::pause(int channel) {
    if (channel == -1) {
        for (int i = 0; i < channels(); ++i) pause(i);
    } else if (inRange(channel) && ch_[channel].voice != 0 && !ch_[channel].paused) {
        ch_[channel].paused = true;
        pauseVoice(channel);
    }
}

void Mixer::resume(int channel) {
    if (channel == -1) {
        for (int i = 0; i < channels(); ++i) resume(i);
    } else if (inRange(channel) && ch_[channel].voice != 0 && ch_[channel].paused) {
        ch_[channel].paused = false;
        resumeVoice(channel);
    }
}

bool Mixer::isPlaying(int channel) const {
    if (channel == -1) {
        for (int i = 0; i < channels(); ++i)
            if (isPlaying(i)) return true;
        return false;
    }
    return inRange(channel) && ch_[channel].voice != 0 && !ch_[channel].paused;
}

// Unlike isPlaying, this counts a paused channel.
bool Mixer::isActive(int channel) const {
    if (channel == -1) {
        for (int i = 0; i < channels(); ++i)
            if (ch_[i].voice != 0) return true;
        return false;
    }
    return inRange(channel) && ch_[channel].voice != 0;
}

ClipPtr Mixer::clipOn(int channel) const {
    if (!inRange(channel) || ch_[channel].voice == 0) return nullptr;
    return ch_[channel].clip;
}

void Mixer::setVolume(int channel, float v) {
    if (channel != -1 && !inRange(channel)) return;
    v = clampVolume(v);
    for (int i = 0; i < channels(); ++i) {
        if (channel != -1 && i != channel) continue;
        ch_[i].level.set(v);
        levelChanged(i);
    }
}

float Mixer::volume(int channel) const {
    const double t = now();
    if (channel == -1) {
        if (channels() == 0) return 0;
        // The mean takes in idle channels too: levels of 1.0 and 0.5 give 0.75.
        double sum = 0;
        for (int i = 0; i < channels(); ++i) sum += ch_[i].level.at(t);
        return static_cast<float>(sum / static_cast<double>(channels()));
    }
    return inRange(channel) ? ch_[channel].level.at(t) : 0.0f;
}

void Mixer::fade(int channel, float to, double ms) {
    if (channel != -1 && !inRange(channel)) return;
    to = clampVolume(to);
    const double t = now();
    for (int i = 0; i < channels(); ++i) {
        if (channel != -1 && i != channel) continue;
        ch_[i].level.fadeTo(to, ms, t);
        levelChanged(i);
    }
    // Called once per request, so a fade of all channels is reported as channel -1 and not channel
    // by channel.
    if (onFade) onFade(channel, to, ms);
}

bool Mixer::fading(int channel) const {
    if (channel == -1) {
        for (int i = 0; i < channels(); ++i)
            if (ch_[i].level.ramp) return true;
        return false;
    }
    return inRange(channel) && ch_[channel].level.ramp;
}

void Mixer::update(double nowMs) {
    lastUpdate_ = nowMs;
    inUpdate_ = true;
    for (int i = 0; i < channels(); ++i) {
        ChannelVolume& level = ch_[i].level;
        if (!level.ramp) continue;
        level.settle(nowMs);
        levelChanged(i);
    }

    // Natural ends of the channels' current voices, in channel order; a voice stopped
    // since it ended is delivered as the stop it was.
    std::vector<uint64_t> ended;
    endedVoices(nowMs, ended);
    std::vector<int> natural;
    // A number that matches no channel belongs to a voice that stop() has already ended and
    // queued. Matching by number also keeps a new clip on the same channel from being ended in its
    // place.
    for (uint64_t v : ended)
        for (int i = 0; i < channels(); ++i)
            if (ch_[i].voice == v) {
                natural.push_back(i);
                break;
            }
    std::sort(natural.begin(), natural.end());
    natural.erase(std::unique(natural.begin(), natural.end()), natural.end());

    // Taking the queue first means that a callback which stops or replaces a clip adds to stopped_
    // for the next update and does not grow the batch being walked.
    std::vector<Done> batch = std::move(stopped_);
    stopped_.clear();
    for (int i : natural) {
        Channel& c = ch_[i];
        ClipPtr clip = std::move(c.clip);
        batch.push_back({std::move(c.onDone), {.channel = i, .completed = true, .clip = clip}});
        c = Channel{.level = c.level};  // a fade runs on after the clip's end
        if (onStop) onStop(clip, i, true);
    }
    for (auto& d : batch)
        if (d.onDone) d.onDone(d.c);
    inUpdate_ = false;
}

}  // namespace engine
