// Sound files as the virtual mixer reads them: durations from headers; missing, empty,
// corrupt and foreign files give one diagnostic line and an empty clip.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/headless/virtual_mixer.h"
#include "engine/include/engine/diag.h"
#include "engine/include/engine/resources.h"

namespace {

std::string fixture(const std::string& name) {
    std::ifstream f(std::string(ORBELUNE_FIXTURES) + "/audio/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Writes the lowest byte first, as RIFF files store numbers: 1600 is 0x640 and becomes 40 06 00
// 00.
std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
std::string le16(uint16_t v) { return le32(v).substr(0, 2); }

// A WAV file: 16-bit PCM at `rate` Hz, `channels` channels, a data chunk declaring
// `declared` bytes and holding `held`.
std::string wav(uint32_t rate, uint16_t channels, uint32_t declared, uint32_t held, bool listChunk = false) {
    // The fields follow the order of a PCM format chunk: format 1, channels, rate, bytes per
    // second, bytes per sample frame, bits per sample. Stereo at 44100 Hz gives 176400 bytes per
    // second and 4 bytes per frame.
    std::string fmt = le16(1) + le16(channels) + le32(rate) + le32(rate * channels * 2) +
                      le16(static_cast<uint16_t>(channels * 2)) + le16(16);
    std::string body = "WAVE";
    // The size field says 5 and leaves out the padding byte, so a reader has to step over 6 bytes
    // to land on "fmt ".
    if (listChunk) body += "LIST" + le32(5) + "abcde" + std::string(1, '\0');  // odd size, padded
    body += "fmt " + le32(16) + fmt + "data" + le32(declared) + std::string(held, '\0');
    // The outer size covers the bytes really present, so when declared exceeds held only the data
    // chunk's own size is too large.
    return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

TEST(AudioFiles, HeaderTable) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        double ms;
        const char* format;
    };
    std::string ogg = fixture("tone_500ms.ogg");
    std::string oggDamagedId = ogg;
    // Byte 29 is the first letter of the signature, after a 27-byte page header, one segment
    // length and the packet type.
    oggDamagedId[29] = 'X';                       // the "vorbis" of the identification header
    std::string oggNoPages = ogg.substr(0, 200);  // the first page and nothing with a granule
    std::string m4a = fixture("tone_500ms.m4a");
    std::string m4aCut = m4a.substr(0, 300);  // the movie box runs past the end
    std::string m4aNoSound = m4a;
    // The replacement has the same length, so the box sizes around it stay right and only the
    // handler type changes.
    m4aNoSound.replace(m4aNoSound.find("soun"), 4, "vide");  // the track's handler
    std::string m4aHugeBox = m4a;
    // MP4 box sizes are big-endian and come first in the box. The explicit lengths in this and the
    // next edits matter where the bytes include zeros, at which a plain literal would end.
    m4aHugeBox.replace(0, 4, std::string("\xff\xff\xff\xf0", 4));  // the first box's size
    std::string m4aShortEdit = m4a;                                // the edit list shows only 300 ms of the track
    // After the four letters of the type come four bytes of version and flags and four of entry
    // count, so the first entry's duration is at +12. 0x012c is 300.
    m4aShortEdit.replace(m4a.find("elst") + 12, 4, std::string("\0\0\x01\x2c", 4));
    std::string m4aWideBox = m4a;  // a 64-bit size that points past the end
    // A size of 1 means that a 64-bit size follows the type. The box has none, so its first eight
    // content bytes are taken for one and give a huge number.
    m4aWideBox.replace(m4a.find("moov") - 4, 4, std::string("\0\0\0\1", 4));
    // WAV lengths follow from bytes held over bytes per second. At 8000 Hz mono that is 16000 per
    // second, so the 800 bytes held last 50 ms, although 16000 are declared. The stereo case holds
    // 88200 of 176400 per second, which is 500 ms.
    const Case cases[] = {
        {"ogg 500 ms", ogg, true, 500, "ogg"},
        {"ogg 1 s at 11025 Hz", fixture("tone_1s.ogg"), true, 1000, "ogg"},
        {"wav 250 ms", fixture("tone_250ms.wav"), true, 250, "wav"},
        {"wav stereo 44.1 kHz", wav(44100, 2, 44100 * 4 / 2, 44100 * 4 / 2), true, 500, "wav"},
        {"wav with a chunk before fmt", wav(8000, 1, 1600, 1600, true), true, 100, "wav"},
        {"wav cut short plays what it holds", wav(8000, 1, 16000, 800), true, 50, "wav"},
        {"empty", "", false, 0, ""},
        {"corrupt ogg", fixture("corrupt.ogg"), false, 0, ""},
        {"ogg with a damaged vorbis header", oggDamagedId, false, 0, ""},
        {"ogg without audio pages", oggNoPages, false, 0, ""},
        {"wav header cut", fixture("cut.wav"), false, 0, ""},
        {"m4a 500 ms", m4a, true, 500, "m4a"},
        {"m4a whose edit ends early", m4aShortEdit, true, 300, "m4a"},
        {"m4a without a movie", fixture("voice.m4a"), false, 0, ""},
        {"m4a cut short", m4aCut, false, 0, ""},
        {"m4a without a sound track", m4aNoSound, false, 0, ""},
        {"m4a with a box larger than the file", m4aHugeBox, false, 0, ""},
        {"m4a with a 64-bit size past the end", m4aWideBox, false, 0, ""},
        {"just a file type", std::string("\0\0\0\x08", 4) + "ftyp", false, 0, ""},
        {"text", "hello, I am not a sound", false, 0, ""},
        {"riff but not wave", "RIFF" + le32(4) + "AVI ", false, 0, ""},
        {"just the capture pattern", "OggS", false, 0, ""},
    };
    for (const auto& k : cases) {
        engine::headless::ClipHeader h = engine::headless::readClipHeader(k.bytes);
        EXPECT_EQ(h.ok, k.ok) << k.name << ": " << h.error;
        EXPECT_NEAR(h.durationMs, k.ms, 1e-9) << k.name;
        EXPECT_EQ(h.format, k.format) << k.name;
        // An error text is present exactly when the header was not accepted. Rejected files also
        // report a length of 0 and no format.
        EXPECT_EQ(h.error.empty(), k.ok) << k.name;
    }
}

TEST(AudioFiles, BadFilesGiveOneLineAndAnEmptyClipThatCompletesAtOnce) {
    const char* files[] = {"audio/missing.ogg", "audio/empty.ogg", "audio/corrupt.ogg", "audio/cut.wav",
                           "audio/voice.m4a",   "audio/empty.m4a", "audio/cut.m4a",     "audio/missing.m4a"};
    for (const char* f : files) {
        // Everything is built anew for each file, so the single diagnostic line expected below
        // belongs to this file alone.
        engine::Diagnostics diag;
        engine::Assets assets(ORBELUNE_FIXTURES, &diag);
        engine::headless::VirtualMixer mix(assets, diag);
        auto clip = mix.load(f, true);
        ASSERT_NE(clip, nullptr) << f;
        EXPECT_TRUE(clip->empty) << f;
        EXPECT_EQ(clip->durationMs, 0) << f;
        EXPECT_EQ(clip->file, f);
        EXPECT_TRUE(clip->stream);
        ASSERT_EQ(diag.history().size(), 1u) << f;
        EXPECT_NE(diag.history()[0].find(f), std::string::npos) << diag.history()[0];

        // This mixer is given no clock, so the update sets the time at which the play below
        // starts.
        mix.update(0);
        int calls = 0;
        bool completed = false;
        // The clip is asked to loop without end, yet an empty one still completes, at the first
        // update after the call.
        EXPECT_EQ(mix.play(
                      10, clip, -1,
                      [&](const engine::ChannelCompletion& c) {
            ++calls;
            completed = c.completed;
                      }),
                  10);
        EXPECT_EQ(calls, 0);  // never within the call
        mix.update(1000.0 / 60.0);
        EXPECT_EQ(calls, 1) << f;
        EXPECT_TRUE(completed) << f;
        EXPECT_FALSE(mix.isActive(10));
        mix.update(2000.0 / 60.0);
        EXPECT_EQ(calls, 1);
    }
}

TEST(AudioFiles, EveryDemoSoundHasAnAacTwinOfTheSameLength) {
    namespace fs = std::filesystem;
    const fs::path audio = fs::path(ORBELUNE_ASSETS) / "audio";
    // The demo assets may be absent, and then the test is skipped and does not fail.
    if (!fs::is_directory(audio)) GTEST_SKIP() << "no demo assets in " << audio;
    int pairs = 0;
    for (const auto& e : fs::recursive_directory_iterator(audio)) {
        // The search goes from each .ogg to its twin, so an .m4a without an .ogg is not noticed.
        if (e.path().extension() != ".ogg") continue;
        fs::path twin = e.path();
        twin.replace_extension(".m4a");
        auto read = [](const fs::path& p) {
            std::ifstream f(p, std::ios::binary);
            std::stringstream s;
            s << f.rdbuf();
            return s.str();
        };
        engine::headless::ClipHeader ogg = engine::headless::readClipHeader(read(e.path()));
        engine::headless::ClipHeader m4a = engine::headless::readClipHeader(read(twin));
        ASSERT_TRUE(ogg.ok) << e.path() << ": " << ogg.error;
        // A missing twin reads as an empty string, which gives a header that is not ok, so it
        // fails here under its own name.
        ASSERT_TRUE(m4a.ok) << twin << ": " << m4a.error;
        EXPECT_EQ(m4a.format, "m4a");
        // The margin is about two samples at 44.1 kHz, so padding added by the AAC encoder must
        // not show in the length.
        EXPECT_NEAR(m4a.durationMs, ogg.durationMs, 0.05) << twin;
        ++pairs;
    }
    // Keeps the loop from passing on a folder with few or no sounds.
    EXPECT_GT(pairs, 150);
}

TEST(AudioFiles, PathsOutsideTheAssetRootLoadNothing) {
    engine::Diagnostics diag;
    // The root is the audio folder itself, so the first path below leaves it and comes back to a
    // file that exists. It must still be refused.
    engine::Assets assets(std::string(ORBELUNE_FIXTURES) + "/audio", &diag);
    engine::headless::VirtualMixer mix(assets, diag);
    for (const char* f : {"../audio/tone_500ms.ogg", "/etc/passwd", ""}) {
        auto clip = mix.load(f, false);
        EXPECT_TRUE(clip->empty) << f;
    }
    // The same file loads by its plain name, which shows that the refusal above came from the path
    // and not from the file.
    EXPECT_FALSE(mix.load("tone_500ms.ogg", false)->empty);
}

}  // namespace
