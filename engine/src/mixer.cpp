#include "engine/audio.h"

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

}  // namespace engine
