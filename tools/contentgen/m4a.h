// AAC copies of the book's Ogg sounds, for the Apple profiles (which play ".m4a").
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace contentgen {

// Encodes every ".ogg" file under `dir` (sub-folders included) into an ".m4a" file beside
// it with ffmpeg, `jobs` encodes at a time. The bytes depend on the Ogg file alone: no
// tags, no times, no encoder version. Returns the errors (empty when all went well).
std::vector<std::string> writeM4aCopies(const std::filesystem::path& dir, int jobs);

}  // namespace contentgen
