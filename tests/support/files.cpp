/*
 * Makes small WAV and PNG byte strings in memory, number by number in the byte order each format
 * asks for, and writes files under folders it creates as needed.
 */
#include "tests/support/files.h"

#include <unistd.h>
#include <atomic>
#include <fstream>

namespace book::test {

std::string wavBytes(double ms) {
    const uint32_t rate = 8000;
    // One byte per sample, so n is both sample count and data size: 500 ms gives 4000. Fractions
    // are cut off, and ms must not be negative.
    const uint32_t n = static_cast<uint32_t>(ms * rate / 1000.0);
    std::string b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        for (int i = 0; i < 2; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    b += "RIFF";
    // The size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36.
    u32(36 + n);
    b += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate);  // byte rate
    u16(1);     // block align
    u16(8);     // bits
    b += "data";
    u32(n);
    // Unsigned 8-bit samples rest at 0x80, not at 0.
    b.append(n, static_cast<char>(0x80));
    return b;
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

void writePng(const std::filesystem::path& p, uint32_t w, uint32_t h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    // The explicit length matters: the literal starts with zero bytes and would otherwise give an
    // empty string.
    b += std::string("\0\0\0\x0dIHDR", 8);
    // PNG numbers are big-endian, unlike the WAV ones above.
    for (uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i) b.push_back(char((v >> (8 * i)) & 0xff));
    b += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    writeFile(p, b);
}

std::filesystem::path freshTempDir(const std::string& prefix) {
    static std::atomic<int> counter{0};
    return std::filesystem::temp_directory_path() /
           (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

}  // namespace book::test
