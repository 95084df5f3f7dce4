// Frame statistics: a JSON line per frame and a summary per page that showed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/headless/frame_stats.h"
#include "engine/include/engine/engine.h"

using namespace engine;
using engine::headless::FrameStats;
using engine::headless::percentile;

namespace {

struct PercentileCase {
    std::vector<double> values;
    double q, want;
};

// Nearest rank picks a value that is in the data and does not interpolate. For {1, 2, 3, 4} at q
// 0.5 the rank is 2, so the answer is 2 and not 2.5. An empty list gives 0, and q 0 gives the
// smallest value.
TEST(FrameStats, PercentilesAreNearestRank) {
    // Built from 100 down to 1, so percentile can't rely on its input being sorted.
    const std::vector<double> hundred = [] {
        std::vector<double> v;
        for (int i = 100; i >= 1; --i) v.push_back(i);
        return v;
    }();
    const PercentileCase cases[] = {
        {{}, 0.5, 0},        {{7}, 0.99, 7},      {{3, 1, 2}, 0.5, 2}, {{1, 2, 3, 4}, 0.5, 2},
        {hundred, 0.95, 95}, {hundred, 0.99, 99}, {hundred, 1.0, 100}, {hundred, 0.0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(percentile(c.values, c.q), c.want) << c.values.size() << " values, q " << c.q;
}

TEST(FrameStats, LinesPerFrameAndASummaryPerPageInTheOrderTheyShowed) {
    Engine eng;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("orbelune_frame_stats_" + std::to_string(::getpid()) + ".jsonl"))
                                 .string();
    {
        // The inner scope destroys the FrameStats before the file is read back below.
        FrameStats fs(eng);
        ASSERT_TRUE(fs.open(path));
        fs.record({.stepMs = 1, .drawMs = 2, .presentMs = 0.5, .frameMs = 3.5});
        // Moves the engine to frame 1. The record above was made before any step and before any
        // page event, so it is booked under "start".
        eng.step();
        // FrameStats learns of the page from the engine's trace; nothing here tells it directly.
        eng.trace.emit("page", {{"id", "logo"}, {"last", nullptr}});
        for (double ms : {10.0, 20.0, 40.0, 50.0}) fs.record({.frameMs = ms});
        eng.trace.emit("page", {{"id", "1"}, {"last", "logo"}});
        fs.record({.frameMs = 5});
        // A page that shows again adds to its first summary entry. The 30 ms frame joins 10, 20,
        // 40 and 50, so the median of logo is 30 and two of its five frames are over 33 ms.
        eng.trace.emit("page", {{"id", "logo"}, {"last", "1"}});
        fs.record({.frameMs = 30});

        auto sum = fs.summary();
        ASSERT_EQ(sum.size(), 4u);
        EXPECT_EQ(sum[0].page, "start");
        EXPECT_EQ(sum[1].page, "logo");
        EXPECT_EQ(sum[1].frames, 5u);
        EXPECT_EQ(sum[1].p50, 30);
        EXPECT_EQ(sum[1].max, 50);
        EXPECT_EQ(sum[1].over33, 2u);
        EXPECT_EQ(sum[2].page, "1");
        EXPECT_EQ(sum[3].page, "all");
        EXPECT_EQ(sum[3].frames, 7u);
        fs.finish(123.5);
    }
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    std::filesystem::remove(path);
    // Seven frame lines come first, then the four summaries, which puts "start" at index 7 and
    // "all" at index 10.
    ASSERT_EQ(lines.size(), 7u + 4u);
    const auto& first = lines[0];
    for (const char* k : {"f", "t", "page", "step_ms", "draw_ms", "present_ms", "frame_ms"})
        EXPECT_TRUE(first.contains(k)) << k;
    EXPECT_EQ(first["page"], "start");
    EXPECT_EQ(first["draw_ms"], 2.0);
    EXPECT_EQ(lines[1]["f"], 1);
    EXPECT_EQ(lines[1]["page"], "logo");
    EXPECT_EQ(lines[7]["summary"], "start");
    EXPECT_EQ(lines[8]["summary"], "logo");
    EXPECT_EQ(lines[8]["p99"], 50.0);
    EXPECT_EQ(lines[10]["summary"], "all");
    // The value handed to finish goes into the "all" line and not into that of a page such as
    // logo.
    EXPECT_EQ(lines[10]["first_frame_ms"], 123.5);
    EXPECT_FALSE(lines[8].contains("first_frame_ms"));
}

}  // namespace
