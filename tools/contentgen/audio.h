// Sounds synthesised with sox and narration spoken by espeak-ng.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace contentgen {

// Runs a program with arguments (no shell); true when it exits with 0.
bool runProgram(const std::vector<std::string>& argv, std::string& error);

// The peak, in dBFS, at which a described sound is made: the "levels" table of the sound
// descriptions gives one per level class, and a file names its class under "level"
// ("effect" when it names none). Nothing when the class is not in the table.
std::optional<double> soundPeakDb(const nlohmann::json& sounds, const nlohmann::json& file);

// sox with a repeatable random source, so that an ogg stream keeps its serial. The sound
// is synthesised at full precision, then scaled so that its peak is peakDb dBFS.
bool synthesiseOgg(const std::string& outPath, const std::string& effects, double peakDb, std::string& error);
bool encodePcmOgg(const std::string& rawPath, int rate, const std::string& outPath, std::string& error);

struct Narration {
    std::vector<short> pcm;
    int rate = 22050;
    std::vector<std::size_t> eventOffsets;  // code points into the spoken text
    std::vector<int> eventMs;
    int totalMs = 0;
};

// Every recording is brought to one loudness: the level of its speech (the RMS of its
// 20 ms frames that are not silence) becomes kNarrationLoudnessDb dBFS, unless that would
// put a peak above kNarrationPeakDb dBFS, which then sets the gain.
constexpr double kNarrationLoudnessDb = -24;
constexpr double kNarrationPeakDb = -6;
void normaliseNarration(Narration& n);

// espeak-ng holds global state: one Narrator at a time, on one thread.
class Narrator {
public:
    Narrator();
    ~Narrator();
    Narrator(const Narrator&) = delete;
    Narrator& operator=(const Narrator&) = delete;
    bool ok() const { return rate_ > 0; }
    bool setVoice(const std::string& lang, int wordsPerMinute);
    bool speak(const std::string& text, Narration& out);

private:
    int rate_ = 0;
};

}  // namespace contentgen
