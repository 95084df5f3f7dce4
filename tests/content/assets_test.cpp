// The generated asset tree holds every file the book names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kAssets = ORBELUNE_ASSETS;

// A file that is missing or empty comes back as an empty string with no error, so callers have to
// assert on what they read.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The false argument turns parse exceptions off: text that is not JSON, or the empty string of a
// missing file, gives a discarded value. Callers therefore assert is_object() before they index
// into the result.
json readJson(const fs::path& p) { return json::parse(readFile(p), nullptr, false); }

}  // namespace

TEST(Assets, EveryNamedPathExists) {
    std::istringstream in(readFile(ORBELUNE_REQUIRED_ASSETS));
    std::string line;
    int checked = 0;
    std::vector<std::string> missing;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        ++checked;
        // The order of the two checks matters, because file_size throws for a path that does not
        // exist. A file of zero bytes counts as missing.
        if (!fs::is_regular_file(kAssets / line) || fs::file_size(kAssets / line) == 0) missing.push_back(line);
    }
    // Without this bound an unreadable list would pass, since no lines read also means nothing
    // missing.
    EXPECT_GT(checked, 1000);
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << (missing.empty() ? "" : missing[0]);
}

TEST(Assets, EverySoundListEntryHasItsFile) {
    json sounds = readJson(fs::path(ORBELUNE_CONTENT_SOURCES) / "sounds" / "sounds.json");
    ASSERT_TRUE(sounds.is_object());
    int entries = 0;
    // A missing "lists" key becomes null here and the loop runs zero times. The exact count at the
    // end catches that.
    for (auto& [list, items] : sounds["lists"].items())
        for (const auto& e : items) {
            ++entries;
            // An entry of kind "stream" whose file is "title" is looked up as
            // audio/stream/title.ogg, while one of another kind, or of none, is looked up directly
            // under audio/.
            std::string dir = e.value("kind", "") == "stream" ? "audio/stream/" : "audio/";
            EXPECT_TRUE(fs::is_regular_file(kAssets / (dir + e.value("file", "") + ".ogg")))
                << list << " " << e.value("name", "");
        }
    EXPECT_EQ(entries, 140);
}

TEST(Assets, OggFilesAreVorbisStreams) {
    for (const char* f : {"audio/btn_hit.ogg", "audio/stream/title.ogg", "audio/en/1_1.ogg", "audio/fr/20_2.ogg"}) {
        // In the first Ogg page the Vorbis signature starts at byte 29, after the 27-byte page
        // header, one segment length and the packet type, so 64 bytes are enough.
        std::string head = readFile(kAssets / f).substr(0, 64);
        EXPECT_EQ(head.substr(0, 4), "OggS") << f;
        EXPECT_NE(head.find("vorbis"), std::string::npos) << f;
    }
}

// One skeleton and what it must contain. The data string is the stem of the .json and of both
// .atlas files, and it also forms the test's name, so it has to be unique and made of letters,
// digits and underscores.
struct SkeletonCase {
    const char* data;
    std::vector<std::string> sequences;
    std::vector<std::pair<std::string, int>> eventsPerSequence;  // sequence, minimum number of events (-n: exactly n)
    std::vector<std::string> bones;
};

// Cases print by name in test logs.
void PrintTo(const SkeletonCase& c, std::ostream* os) { *os << c.data; }

class SkeletonTest : public ::testing::TestWithParam<SkeletonCase> {};

TEST_P(SkeletonTest, HasWhatThePagesPlayAndRead) {
    const auto& c = GetParam();
    json sk = readJson(kAssets / "rigData" / (std::string(c.data) + ".json"));
    ASSERT_TRUE(sk.is_object()) << c.data;
    std::set<std::string> bones;
    for (const auto& b : sk["bones"]) bones.insert(b.value("name", ""));
    EXPECT_TRUE(bones.count("root"));
    for (const auto& b : c.bones) EXPECT_TRUE(bones.count(b)) << c.data << " bone " << b;
    for (const auto& s : c.sequences) EXPECT_TRUE(sk["animations"].contains(s)) << c.data << " " << s;
    for (const auto& [seq, n] : c.eventsPerSequence) {
        // This has to stop the test, because indexing with an absent name would insert a null
        // animation and the code below would go on with it.
        ASSERT_TRUE(sk["animations"].contains(seq));
        int events = sk["animations"][seq].contains("events") ? static_cast<int>(sk["animations"][seq]["events"].size())
                                                              : 0;
        // The sign picks the comparison: {"to_idle", -1} demands exactly one event, while {"loop",
        // 1} accepts one or more. A sequence without an "events" member counts as 0.
        if (n < 0) EXPECT_EQ(events, -n) << c.data << " " << seq;
        else EXPECT_GE(events, n) << c.data << " " << seq;
    }
    // Both atlases list the same regions, and their page images exist.
    std::vector<std::string> regions[2];
    int i = 0;
    for (const char* suffix : {"", "@2"}) {
        std::istringstream in(readFile(kAssets / "rigData" / (std::string(c.data) + suffix + ".atlas")));
        std::string line;
        // The first line of an atlas, and the first one after each blank line, names a page image.
        // The flag is true while such a line is expected.
        bool page = true;
        while (std::getline(in, line)) {
            if (line.empty()) {
                page = true;
                continue;
            }
            if (page) {
                EXPECT_TRUE(fs::is_regular_file(kAssets / "rigData" / line)) << line;
                page = false;
                continue;
            }
            // Region names are the lines that are neither indented nor contain a colon. The rest
            // are properties of a page or region and may differ between the two atlases.
            if (line[0] != ' ' && line.find(':') == std::string::npos) regions[i].push_back(line);
        }
        ++i;
    }
    // Two unreadable atlases would compare as equal, so at least one region is required first. The
    // comparison that follows also covers the order of the regions.
    EXPECT_FALSE(regions[0].empty());
    EXPECT_EQ(regions[0], regions[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Skeletons, SkeletonTest,
    ::testing::Values(
        SkeletonCase{"logo", {"logo_en", "logo_fr", "logo"}, {{"logo", 1}}, {}},
        SkeletonCase{"branchR", {"rustle1"}, {}, {}}, SkeletonCase{"branchL", {"rustle1"}, {}, {}},
        SkeletonCase{"weta", {"loop", "to_idle"}, {{"loop", 1}, {"to_idle", -1}}, {}},
        SkeletonCase{"worm", {"cycle_worm"}, {}, {}}, SkeletonCase{"weta_small", {"cycle_weta_small"}, {}, {}},
        SkeletonCase{"slug", {"cycle_slug"}, {}, {}}, SkeletonCase{"2_rudo", {"blink", "out"}, {}, {}},
        SkeletonCase{"4_tesk", {"1_idle", "2_flap", "3_call", "4_warn"}, {}, {}},
        SkeletonCase{"8_machine", {"loop1", "cut", "loop2"}, {{"cut", 1}, {"loop2", 1}}, {"exhaust"}},
        SkeletonCase{"9_machine2", {"loopIN", "stop", "popUp"}, {{"popUp", 1}}, {"exhaustR", "exhaustL"}},
        SkeletonCase{"9_pop", {"pop"}, {}, {}},
        SkeletonCase{"11_machine", {"engage", "bounce", "advance"}, {{"advance", 1}}, {}},
        SkeletonCase{"12_machine", {"in", "loop"}, {{"in", 3}}, {}},
        SkeletonCase{"15_fall", {"fall"}, {{"fall", 1}}, {}},
        SkeletonCase{"13_vorla2", {"in", "hover", "out", "loop"}, {}, {}}, SkeletonCase{"14_machine", {"loop"}, {}, {}},
        SkeletonCase{"15_vorla", {"loop", "head2"}, {{"loop", 1}}, {}},
        SkeletonCase{"17_machine", {"loop", "stop"}, {}, {}}, SkeletonCase{"20_vorla", {"fly"}, {{"fly", 1}}, {}}),
    [](const ::testing::TestParamInfo<SkeletonCase>& i) { return std::string("data_") + i.param.data; });

TEST(Assets, SpriteSheetAndEmitter) {
    std::string png = readFile(kAssets / "sprites" / "pop.png");
    // The last read below starts at byte 20 and takes four bytes, so the file must hold at least
    // 24.
    ASSERT_GT(png.size(), 24u);
    // Reads a big-endian number. The casts to unsigned char keep bytes from 0x80 up from being
    // sign-extended into the higher bits.
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    // A PNG has an 8-byte signature, then the length and type of its IHDR chunk, so the width is
    // at byte 16 and the height at 20. The width 1032 is stored as 00 00 04 08.
    EXPECT_EQ(be32(16), 1032);
    EXPECT_EQ(be32(20), 1547);
    json comet = readJson(kAssets / "presets" / "pdesigner" / "comet.json");
    ASSERT_TRUE(comet.is_object());
    EXPECT_TRUE(fs::is_regular_file(kAssets / "presets" / "pdesigner" / comet.value("textureFileName", "-")));
}
