#include "engine/include/engine/audio.h"

#include "engine/src/channel_volume.h"

namespace engine {

void Mixer::halt(int channel) {
    if (channel == -1) {
        for (int i = 0; i < channels(); ++i) haltChannel(i);
    } else if (inRange(channel)) {
        haltChannel(channel);
    }
}

void Mixer::pause(int channel) {
    if (channel == -1) {
        for (int i = 0; i < channels(); ++i) pause(i);
    } else if (inRange(channel) && channelActive(channel) && !channelPaused(channel)) {
        pauseChannel(channel);
    }
}

void Mixer::resume(int channel) {
    if (channel == -1) {
        for (int i = 0; i < channels(); ++i) resume(i);
    } else if (inRange(channel) && channelActive(channel) && channelPaused(channel)) {
        resumeChannel(channel);
    }
}

bool Mixer::isPlaying(int channel) const {
    if (channel == -1) {
        for (int i = 0; i < channels(); ++i)
            if (isPlaying(i)) return true;
        return false;
    }
    return inRange(channel) && channelActive(channel) && !channelPaused(channel);
}

bool Mixer::isActive(int channel) const {
    if (channel == -1) {
        for (int i = 0; i < channels(); ++i)
            if (channelActive(i)) return true;
        return false;
    }
    return inRange(channel) && channelActive(channel);
}

void Mixer::setVolume(int channel, float v) {
    if (channel != -1 && !inRange(channel)) return;
    v = clampVolume(v);
    for (int i = 0; i < channels(); ++i) {
        if (channel != -1 && i != channel) continue;
        channelLevel(i).set(v);
        levelChanged(i);
    }
}

float Mixer::volume(int channel) const {
    const double t = now();
    if (channel == -1) {
        if (channels() == 0) return 0;
        double sum = 0;
        for (int i = 0; i < channels(); ++i) sum += channelLevel(i).at(t);
        return static_cast<float>(sum / static_cast<double>(channels()));
    }
    return inRange(channel) ? channelLevel(channel).at(t) : 0.0f;
}

void Mixer::fade(int channel, float to, double ms) {
    if (channel != -1 && !inRange(channel)) return;
    to = clampVolume(to);
    const double t = now();
    for (int i = 0; i < channels(); ++i) {
        if (channel != -1 && i != channel) continue;
        channelLevel(i).fadeTo(to, ms, t);
        levelChanged(i);
    }
    if (onFade) onFade(channel, to, ms);
}

bool Mixer::fading(int channel) const {
    if (channel == -1) {
        for (int i = 0; i < channels(); ++i)
            if (channelLevel(i).ramp) return true;
        return false;
    }
    return inRange(channel) && channelLevel(channel).ramp;
}

}  // namespace engine
