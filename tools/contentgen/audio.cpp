/*
 * Makes the sound files by running sox, and the narration by calling espeak-ng in this process.
 * Effects go through a temporary floating point file, are encoded, and are then decoded once to
 * check the peak. For narration, a Narrator is made, given a voice and told to speak; onSynth
 * collects samples and word times in the caller's Narration. normaliseNarration then works on
 * those samples in place, and encodePcmOgg encodes samples that are already in a raw file.
 */
#include "tools/contentgen/audio.h"

#include <espeak-ng/speak_lib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace contentgen {

// Finds the program through PATH and waits for it to finish. argv must hold at least the program
// name. Standard output is dropped, while standard error still reaches the terminal.
bool runProgram(const std::vector<std::string>& argv, std::string& error) {
    std::vector<char*> args;
    // The pointers lead into the strings of argv, which outlive the call; the cast is there
    // because posix_spawnp takes pointers to non-const char.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    // posix_spawnp returns the error number itself, so the message uses rc and not errno.
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        error = "cannot run " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    int status = 0;
    // A program ended by a signal counts as failed, just like one with a non-zero exit code.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string cmd;
        for (const auto& a : argv) cmd += a + " ";
        error = "failed: " + cmd;
        return false;
    }
    return true;
}

std::optional<double> soundPeakDb(const nlohmann::json& sounds, const nlohmann::json& file) {
    const std::string level = file.is_object() ? file.value("level", "effect") : "effect";
    // Each key is tested before it is read, because operator[] on a const json object must not be
    // given a missing key.
    if (!sounds.is_object() || !sounds.contains("levels") || !sounds["levels"].is_object()) return std::nullopt;
    const auto& levels = sounds["levels"];
    if (!levels.contains(level) || !levels[level].is_number()) return std::nullopt;
    return levels[level].get<double>();
}

namespace {

// The peak of a decoded sound file, in dBFS; nothing when it cannot be read.
std::optional<double> decodedPeakDb(const std::string& path, std::string& error) {
    const std::string raw = path + ".peak.raw";
    std::optional<double> out;
    if (runProgram({"sox", "-V1", path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "1", raw}, error)) {
        std::ifstream in(raw, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int peak = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            // Joins two bytes, low byte first, and restores the sign. The bytes 00 80 give -32768,
            // whose size 32768 is 0 dBFS; a peak of 16384 gives about -6 dBFS.
            const int v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                               (static_cast<uint8_t>(bytes[i + 1]) << 8));
            peak = std::max(peak, std::abs(v));
        }
        // Silence has no level in decibels, so it gives nothing, like a file that cannot be
        // decoded.
        if (peak > 0) out = 20 * std::log10(peak / 32768.0);
    }
    std::error_code ec;
    std::filesystem::remove(raw, ec);
    return out;
}

}  // namespace

bool synthesiseOgg(const std::string& outPath, const std::string& effects, double peakDb, std::string& error) {
    // Floating point in between: a chain that sums above full scale is scaled, not clipped.
    const std::string raw = outPath + ".f32.wav";
    std::vector<std::string> argv = {"sox", "-R", "-V1", "-n", "-r", "44100",
                                     "-c",  "1",  "-b",  "32", "-e", "floating-point",
                                     raw};
    std::istringstream in(effects);
    std::string word;
    while (in >> word) argv.push_back(word);
    // Each call starts from the floating point file, so a second encoding adds no loss to the
    // first. The gain effect with -n brings the peak to db whatever the level was before.
    auto encode = [&](double db) {
        return runProgram({"sox", "-R", "-V1", raw, "-C", "3", outPath, "gain", "-n", std::to_string(db)}, error);
    };
    bool ok = runProgram(argv, error) && encode(peakDb);
    // The encoder can overshoot a peak by a decibel or so: once more, lower by as much.
    if (ok) {
        const auto got = decodedPeakDb(outPath, error);
        // Up to 0.1 dB over is accepted. With a target of -3 and a measured -2.2, the excess is
        // 0.8 and the second encoding aims at -3.8. The new result is not measured again.
        if (got && *got > peakDb + 0.1) ok = encode(peakDb - (*got - peakDb));
    }
    std::error_code ec;
    std::filesystem::remove(raw, ec);
    return ok;
}

// Raw samples have no header, so rate, sign, width and channels must stand before rawPath. The pad
// effect adds a quarter of a second of silence at the end.
bool encodePcmOgg(const std::string& rawPath, int rate, const std::string& outPath, std::string& error) {
    return runProgram({"sox", "-R",     "-V1",   "-t",  "raw", "-r",  std::to_string(rate),
                       "-e",  "signed", "-b",    "16",  "-c",  "1",   rawPath,
                       "-C",  "3",      outPath, "pad", "0",   "0.25"},
                      error);
}

void normaliseNarration(Narration& n) {
    if (n.pcm.empty() || n.rate <= 0) return;
    // 20 ms of samples: 441 at a rate of 22050.
    const std::size_t frame = static_cast<std::size_t>(n.rate) / 50;
    const double silence = std::pow(10.0, -50.0 / 20) * 32768;  // frames quieter than -50 dBFS
    double sum = 0, peak = 0;
    std::size_t counted = 0;
    for (std::size_t at = 0; at < n.pcm.size(); at += frame) {
        const std::size_t end = std::min(n.pcm.size(), at + frame);
        double s2 = 0;
        for (std::size_t i = at; i < end; ++i) s2 += double(n.pcm[i]) * n.pcm[i];
        // Pauses are left out of the average, so a reading with long gaps is not made louder than
        // one without. The division uses the real length, since the last frame can be shorter.
        if (std::sqrt(s2 / double(end - at)) < silence) continue;
        sum += s2;
        counted += end - at;
    }
    for (short v : n.pcm) peak = std::max(peak, std::abs(double(v)));
    // A recording with no frame above the limit is left as it is, which also avoids dividing by
    // zero below.
    if (counted == 0 || peak <= 0) return;
    const double rms = std::sqrt(sum / double(counted));
    double gain = std::pow(10.0, kNarrationLoudnessDb / 20) * 32768 / rms;
    // The smaller gain wins. With an RMS of 1000 the loudness asks for about 2.07, but a peak of
    // 12000 allows only about 1.37.
    gain = std::min(gain, std::pow(10.0, kNarrationPeakDb / 20) * 32768 / peak);
    for (short& v : n.pcm) v = static_cast<short>(std::lround(std::clamp(v * gain, -32768.0, 32767.0)));
}

namespace {
// Called by espeak-ng while speak runs, possibly several times for one text, so it appends.
// Returning 0 lets the synthesis go on.
int onSynth(short* wav, int n, espeak_EVENT* ev) {
    if (!ev) return 0;
    auto* out = static_cast<Narration*>(ev->user_data);
    if (!out) return 0;
    if (wav && n > 0) out->pcm.insert(out->pcm.end(), wav, wav + n);
    for (; ev->type != espeakEVENT_LIST_TERMINATED; ++ev)
        if (ev->type == espeakEVENT_WORD && ev->text_position > 0 && ev->length > 0) {
            // Positions from espeak-ng count from 1, while the stored offsets count from 0. Both
            // lists grow together, so equal indexes belong to the same word.
            out->eventOffsets.push_back(static_cast<std::size_t>(ev->text_position - 1));
            out->eventMs.push_back(ev->audio_position);
        }
    return 0;
}
}  // namespace

Narrator::Narrator() {
    // With this output mode the samples go to the callback and not to a sound device. The return
    // value is the sample rate, or an error value that is not positive and makes ok() false.
    rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate_ > 0) espeak_SetSynthCallback(onSynth);
}

Narrator::~Narrator() {
    if (rate_ > 0) espeak_Terminate();
}

bool Narrator::setVoice(const std::string& lang, int wordsPerMinute) {
    if (espeak_SetVoiceByName(lang.c_str()) != EE_OK) return false;
    espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
    espeak_SetParameter(espeakPITCH, 60, 0);
    return true;
}

// Needs ok() to be true, since the length is divided by the rate. Earlier content of out is
// dropped. False means that the synthesis was refused or gave no samples.
bool Narrator::speak(const std::string& text, Narration& out) {
    out = Narration{};
    out.rate = rate_;
    // The address of out travels as user data to onSynth, so out must stay in place until the
    // synthesis is finished. The size includes the closing zero byte.
    if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &out) != EE_OK)
        return false;
    espeak_Synchronize();
    // 44100 samples at a rate of 22050 give 2000 ms.
    out.totalMs = static_cast<int>(out.pcm.size() * 1000 / static_cast<std::size_t>(rate_));
    return !out.pcm.empty();
}

}  // namespace contentgen
