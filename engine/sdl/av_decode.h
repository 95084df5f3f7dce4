#pragma once
// Decodes an MP4 sound file (".m4a", AAC) held in memory with FFmpeg's libraries into
// interleaved PCM in the sound device's format, ready to become a mixer chunk. The bytes
// are untrusted: only the MP4 reader looks at them, and every failure is an error text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sdl {

struct PcmFormat {
    int rate = 44100;
    int channels = 2;
    bool floatSamples = false;  // 32-bit float, else signed 16-bit (native byte order)
};

// True for bytes that begin like an MP4 file (an "ftyp" box first).
bool looksLikeMp4(std::string_view bytes);

// The first sound track of an MP4 file, decoded whole, resampled to `to` and cut to the
// track's length (the encoder's priming and padding left out). False with `error` set
// when the file cannot be read or holds no sound.
bool decodeMp4(std::string_view bytes, const PcmFormat& to, std::vector<uint8_t>& pcm, std::string& error);

}  // namespace engine::sdl
