/*
 * Runs the asset lookup against real files in a temporary folder, then checks the UTF-8, random
 * number and diagnostic helpers by themselves. The fixture builds a fresh root for each test; its
 * cases write files there and read them back through Assets, which reports refusals and failures
 * to the fixture's Diagnostics. That history grows over a test, so cases clear it before a call
 * whose lines they count. The remaining tests need no folder and work on values alone.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/random.h"
#include "engine/include/engine/resources.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Keep the order of the members: assets is built from root and the address of diag, so both must
// exist before it. The folder itself is there only once SetUp has run.
struct AssetFixture : ::testing::Test {
    Diagnostics diag;
    // One folder per process and test: CTest runs the cases of this file side by side.
    fs::path root = fs::path(::testing::TempDir()) / ("orbelune_assets_test_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Assets assets{root.string(), &diag};
    void SetUp() override {
        // Clears what an earlier run with the same process number may have left; nothing removes
        // the folder after a test.
        fs::remove_all(root);
        fs::create_directories(root / "text");
        // Silenced lines still enter the history, which is what the tests count.
        diag.setSilenced(true);
    }
    // Creates no folders, so the parent in rel must exist already. Binary mode keeps bytes and
    // line ends as given, and the temporary stream closes at the end of the statement, so the file
    // is complete for the next read.
    void write(const std::string& rel, const std::string& bytes) {
        std::ofstream(root / rel, std::ios::binary) << bytes;
    }
};

TEST_F(AssetFixture, PathsStayInsideTheRoot) {
    struct Case {
        const char* path;
        bool ok;
    };
    // Two dots are refused only as a whole path segment, so "..hidden" and "a..b" pass. "a/.." is
    // refused even though it would end at the root, and a backslash counts as a separator.
    const Case cases[] = {
        {"images/a.png", true}, {"a/./b.txt", true},  {"..hidden/x", true}, {"a..b", true}, {"", false},
        {"/etc/passwd", false}, {"\\windows", false}, {"C:/x", false},      {"..", false},  {"../x", false},
        {"a/../../x", false},   {"a/..", false},      {"a\\..\\x", false},
    };
    for (const Case& c : cases) {
        diag.clearHistory();
        auto r = assets.resolve(c.path);
        EXPECT_EQ(r.has_value(), c.ok) << c.path;
        EXPECT_EQ(diag.history().size(), c.ok ? 0u : 1u) << c.path;
        if (r) {
            // The path is joined as written and not normalised: "a/./b.txt" keeps its dot.
            EXPECT_EQ(*r, (root / c.path).string());
        }
    }
}

// The writable folders confine their paths as the root does, and a folder that is not set
// forms no path.
TEST_F(AssetFixture, WritableFoldersConfineTheirPaths) {
    const struct {
        BaseDir base;
        std::string dir;
    } folders[] = {{BaseDir::Documents, (root / "docs").string()}, {BaseDir::Temporary, (root / "tmp/").string()}};
    for (const auto& f : folders) {
        diag.clearHistory();
        EXPECT_FALSE(assets.resolveIn(f.base, "a.json"));  // not set yet
        EXPECT_EQ(diag.history().size(), 1u);
        assets.setFolder(f.base, f.dir);
        // The folder comes back exactly as set, with the trailing slash of "tmp/", and the join
        // below must not double that slash.
        EXPECT_EQ(assets.folder(f.base), f.dir);
        EXPECT_EQ(assets.resolveIn(f.base, "sub/a.json"), (fs::path(f.dir) / "sub/a.json").string());
        for (const char* bad : {"", "/etc/passwd", "../a.json", "x/../../a.json", "C:/a"}) {
            diag.clearHistory();
            EXPECT_FALSE(assets.resolveIn(f.base, bad)) << bad;
            EXPECT_EQ(diag.history().size(), 1u) << bad;
        }
    }
    EXPECT_EQ(assets.resolveIn(BaseDir::Resource, "images/a.png"), (root / "images/a.png").string());
    EXPECT_FALSE(assets.resolveIn(BaseDir::Resource, "../a.png"));
    EXPECT_EQ(assets.root(), root.string());  // the writable folders leave the root alone
}

TEST_F(AssetFixture, ReadTextDropsBomAndReportsMissing) {
    // The three leading bytes are the UTF-8 byte order mark. They are dropped, while the newline
    // at the end stays.
    write("text/en_text.txt", "\xEF\xBB\xBFhello\n");
    write("text/plain.txt", "plain");
    EXPECT_EQ(assets.readText("text/en_text.txt"), "hello\n");
    EXPECT_EQ(assets.readText("text/plain.txt"), "plain");
    diag.clearHistory();
    EXPECT_FALSE(assets.readText("text/fr_text.txt"));
    EXPECT_EQ(diag.history().size(), 1u);
    EXPECT_FALSE(assets.readText("../secret.txt"));
    EXPECT_TRUE(assets.exists("text/plain.txt"));
    EXPECT_FALSE(assets.exists("text/none.txt"));
    // The file exists, but a leading slash is refused and not stripped.
    EXPECT_FALSE(assets.exists("/text/plain.txt"));
}

TEST_F(AssetFixture, PngSizeFromTheHeader) {
    std::string png = "\x89PNG\r\n\x1a\n";
    // The lengths are given because a plain C string would end at the first zero byte.
    png += std::string("\0\0\0\x0dIHDR", 8);
    png += std::string("\0\0\x02\x00\0\0\x01\x80", 8);  // 512 x 384
    png += std::string(5, '\0');
    write("ok.png", png);
    // The width takes bytes 16 to 19 and the height 20 to 23, so 20 bytes cut the height off.
    write("short.png", png.substr(0, 20));
    write("fake.png", "GIF89a not a png at all........");
    auto s = assets.pngSize("ok.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->first, 512);
    EXPECT_EQ(s->second, 384);
    EXPECT_FALSE(assets.pngSize("short.png"));
    EXPECT_FALSE(assets.pngSize("fake.png"));
    EXPECT_FALSE(assets.pngSize("missing.png"));
}

TEST(Utf8, LengthSubAndValidity) {
    struct Case {
        const char* s;
        size_t len;
        bool valid;
    };
    // In broken text each byte that belongs to no valid character counts as one, so the length is
    // defined for any input: the two bytes of the truncated sequence give 2.
    const Case cases[] = {
        {"", 0, true},
        {"abc", 3, true},
        {"\xC3\xA9t\xC3\xA9", 3, true},  // été
        {"\xE2\x82\xAC", 1, true},
        {"\xF0\x9F\x99\x82!", 2, true},  // € and an emoji
        {"a\xFF"
         "b",
         3, false},
        {"\xC3", 1, false},
        {"\xE2\x82", 2, false},      // truncated
        {"\xC0\xAF", 2, false},      // overlong
        {"\xED\xA0\x80", 3, false},  // surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Length(c.s), c.len) << c.s;
        EXPECT_EQ(utf8Valid(c.s), c.valid) << c.s;
    }
    // Start and count are in characters, with the start from 0. A count past the end is cut short,
    // and a start past the end gives an empty string.
    EXPECT_EQ(utf8Sub("\xC3\xA9t\xC3\xA9", 1, 2), "t\xC3\xA9");
    EXPECT_EQ(utf8Sub("abc", 2, 10), "c");
    EXPECT_EQ(utf8Sub("abc", 5, 1), "");
    // The literal is split because the b would otherwise be read as another hex digit of the
    // escape.
    EXPECT_EQ(utf8Sanitize("a\xFF"
                           "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_TRUE(utf8Valid(utf8Sanitize("\xC3\xE2\x82 x")));
}

TEST(RandomSource, SeededAndInRange) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const uint32_t x = a.next();
        EXPECT_EQ(x, b.next());
        // One difference in 100 draws is enough, as two seeds may agree on a single draw by
        // chance.
        if (x != c.next()) differs = true;
    }
    EXPECT_TRUE(differs);
    Random r(7);
    int seen[7] = {};
    for (int i = 0; i < 2000; ++i) {
        const int v = r.range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        ++seen[v + 3];
        const double u = r.unit();
        ASSERT_GE(u, 0);
        ASSERT_LT(u, 1);
    }
    // An even spread gives about 286 for each of the 7 values, so 200 leaves room. The seed is
    // fixed, so the outcome doesn't vary between runs.
    for (int n : seen) EXPECT_GT(n, 200);  // every value comes up
    EXPECT_EQ(r.range(5, 5), 5);
    const int v = r.range(3, 1);  // reversed bounds still inclusive
    EXPECT_TRUE(v >= 1 && v <= 3);
    // The sequence is fixed by the seed on every platform.
    Random fixed(1);
    EXPECT_EQ(fixed.next(), Random(1).next());
}

TEST(Diag, ObserversSeeEveryLineEvenWhenSilenced) {
    Diagnostics d;
    std::vector<std::string> seen;
    const int id = d.addObserver([&](const std::string& m) { seen.push_back(m); });
    d.setSilenced(true);
    d.line("one");
    d.line("two");
    d.removeObserver(id);
    d.line("three");
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(d.history().size(), 3u);
    // seen matches a part of a line. "three" came after the observer was removed, yet it is in the
    // history.
    EXPECT_TRUE(d.seen("thr"));
}

}  // namespace
