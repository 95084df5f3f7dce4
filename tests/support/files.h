#pragma once
// Small files that tests write into temporary asset folders.
#include <cstdint>
#include <filesystem>
#include <string>

namespace book::test {

// A WAV file of `ms` milliseconds of silence (8 kHz, 8 bit, mono).
std::string wavBytes(double ms);

// Writes the bytes to the file at `p`, making its folders.
void writeFile(const std::filesystem::path& p, const std::string& bytes);

// The 24 bytes of a PNG that tell its size (all that headless runs read of it), written
// to `p` (its folders made).
void writePng(const std::filesystem::path& p, uint32_t w, uint32_t h);

// A folder name of its own under the temporary folder: `prefix`, the process id and a
// running number (the folder is not made).
std::filesystem::path freshTempDir(const std::string& prefix);

}  // namespace book::test
