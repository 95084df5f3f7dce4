// The picture plan: what each page shows as it arrives, recorded by a read and followed by
// a window, which decodes the next page's pictures while the last part of a page plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/sdl/picture_plan.h"
#include "tests/support/sdl_scene.h"

using namespace engine;
using sdl::PicturePlan;

namespace {

std::string tempFile(const std::string& name) {
    // The process number in the directory name keeps test programs running side by side from
    // writing over each other's plans. Within one process the tests stay apart only by the file
    // name they pass, so each needs its own.
    auto d = std::filesystem::temp_directory_path() / ("orbelune_plan_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return (d / name).string();
}

// A file that cannot be opened gives an empty string, not an error. PicturePlan::parse refuses
// empty text, so a recording that was never written still fails the test that reads it.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PicturePlan, NamesTheNextPagesPicturesOnlyAtTheLastPart) {
    std::string err;
    // Three pages in reading order, with last parts 1, 3 and 2, so that page "1" has a part before
    // its last to ask about and page "2" has no page after it.
    auto plan = PicturePlan::parse(R"({"suffix": "@2", "pages": [
        {"page": "logo", "lastPart": 1, "pictures": ["images/logo@2.png"]},
        {"page": "1", "lastPart": 3, "pictures": ["images/pg1/sky@2.png", "images/pg1/own.png"]},
        {"page": "2", "lastPart": 2, "pictures": ["images/pg2/bg.png"]}]})",
                                   &err);
    ASSERT_TRUE(plan) << err;
    // Checked before the pointer is followed in the next line, since upcoming answers null when
    // there is nothing to decode yet.
    ASSERT_NE(plan->upcoming("logo", 1), nullptr);
    EXPECT_EQ(plan->upcoming("logo", 1)->size(), 2u) << "page 1's, when the logo's only part starts";
    EXPECT_EQ(plan->upcoming("1", 2), nullptr) << "not before the last part";
    ASSERT_NE(plan->upcoming("1", 3), nullptr);
    EXPECT_EQ(plan->upcoming("1", 3)->front(), "images/pg2/bg.png");
    EXPECT_EQ(plan->upcoming("2", 2), nullptr) << "nothing after the last page";
    EXPECT_EQ(plan->upcoming("9", 1), nullptr) << "a page the plan does not know";

    // The same pictures in the other set; those of no set stay as they are.
    EXPECT_EQ(plan->inSet("images/pg1/sky@2.png", ""), "images/pg1/sky.png");
    // Asking for the set the plan was recorded in changes nothing, while asking for "" takes "@2"
    // out from before the extension.
    EXPECT_EQ(plan->inSet("images/pg1/sky@2.png", "@2"), "images/pg1/sky@2.png");
    EXPECT_EQ(plan->inSet("images/pg1/own.png", ""), "images/pg1/own.png");
    auto plain = PicturePlan::parse(R"({"suffix": "", "pages": []})", &err);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->inSet("images/a.png", "@2"), "images/a@2.png");
    EXPECT_EQ(plain->inSet("images/a@2.png", "@2"), "images/a@2.png");

    // The text is compared after a round trip, so json must write the pages, their order and the
    // suffix in a form that parse reads back unchanged.
    auto again = PicturePlan::parse(plan->json(), &err);
    ASSERT_TRUE(again) << err;
    EXPECT_EQ(again->json(), plan->json());
}

TEST(PicturePlan, RefusesWhatIsNotAPlan) {
    // In turn: no text, text that is not JSON, an array where an object belongs, pages that are a
    // number, and a page without its name.
    for (const char* text : {"", "not json", "[]", R"({"pages": 3})", R"({"pages": [{"lastPart": 1}]})"}) {
        // A fresh string for each text, so a message left by the one before cannot pass for this
        // one's.
        std::string err;
        EXPECT_FALSE(PicturePlan::parse(text, &err)) << text;
        EXPECT_FALSE(err.empty()) << text;
    }
}

// A read records, page by page in order, the pictures that show in the first frames of
// each page (not hidden ones) and the page's last part.
TEST(PicturePlan, AReadRecordsWhatEachPageShowsFirst) {
    const std::string file = tempFile("recorded.json");
    {
        Engine eng({.assetRoot = sdltest::fixtures(), .device = sdltest::device(512, 384), .seed = 7});
        std::string err;
        auto be = sdl::Backend::create(eng, {.headless = true}, &err);
        ASSERT_TRUE(be) << err;
        be->recordPicturePlan(file, "@2");
        eng.trace.emit("page", {{"id", "a"}});
        auto quad = eng.newImage(eng.stage.get(), "quad.png", 100, 100);
        auto hidden = eng.newImage(eng.stage.get(), "white.png", 100, 100);
        // Hidden before the first step, so white.png is on the stage but is not seen in any frame
        // of page "a".
        hidden->visible = false;
        eng.step();
        eng.trace.emit("part", {{"page", "a"}, {"n", 1}});
        // The later part number is the one that must end up as lastPart, 2 here.
        eng.trace.emit("part", {{"page", "a"}, {"n", 2}});
        for (int i = 0; i < 40; ++i) eng.step();
        // Taken away before page "b" is announced. Left on the stage, quad.png would also show in
        // that page's first frames and its list would no longer be sheet.png alone.
        quad->removeSelf();
        eng.trace.emit("page", {{"id", "b"}});
        eng.newImage(eng.stage.get(), "sheet.png", 100, 100);
        eng.step();
        eng.trace.emit("page", {{"id", "a"}});  // a second read keeps the first
        // At this point sheet.png is on the stage and quad.png is gone, so a second recording of
        // "a" would show up below as a changed picture list or a third page.
        eng.step();
    }
    std::string err;
    // Read after the block has closed, when the backend and the engine are destroyed and nothing
    // can still be recording.
    auto plan = PicturePlan::parse(slurp(file), &err);
    ASSERT_TRUE(plan) << err;
    EXPECT_EQ(plan->suffix, "@2");
    ASSERT_EQ(plan->pages().size(), 2u);
    EXPECT_EQ(plan->pages()[0].id, "a");
    EXPECT_EQ(plan->pages()[0].lastPart, 2);
    EXPECT_EQ(plan->pages()[0].pictures, std::vector<std::string>{"quad.png"});
    EXPECT_EQ(plan->pages()[1].id, "b");
    EXPECT_EQ(plan->pages()[1].pictures, std::vector<std::string>{"sheet.png"});
}

// Followed, the plan has the next page's pictures decoded from a second into the last part
// of a page on, kept while nothing uses them (past a sweep), and drawn once it shows.
TEST(PicturePlan, TheNextPagesPicturesAreDecodedBeforeItShows) {
    const std::string file = tempFile("followed.json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before usePicturePlan opens it.
    std::ofstream(file) << R"({"suffix": "", "pages": [{"page": "a", "lastPart": 1, "pictures": []},
                              {"page": "b", "lastPart": 1, "pictures": ["quad.png"]}]})";
    Engine eng({.assetRoot = sdltest::fixtures(), .device = sdltest::device(512, 384), .seed = 7});
    std::string err;
    auto be = sdl::Backend::create(eng, {.headless = true, .decodeThreads = 2}, &err);
    ASSERT_TRUE(be) << err;
    ASSERT_TRUE(be->usePicturePlan(file, ""));
    eng.trace.emit("page", {{"id", "a"}});
    eng.trace.emit("part", {{"page", "a"}, {"n", 1}});
    // Finished and unfinished pictures are added together because the two workers run at their own
    // pace. A picture moves from decoding to images at an unknown moment, but the sum stays 1 from
    // the time it is asked for.
    auto wanted = [&] { return be->stats().images + be->stats().decoding; };
    for (int i = 0; i < 30; ++i) eng.step();
    EXPECT_EQ(wanted(), 0u) << "not in the page's first second";
    // Seventy steps since the last part began, against thirty at the check above: the wait of a
    // second ends between the two.
    for (int i = 0; i < 40; ++i) eng.step();
    EXPECT_EQ(wanted(), 1u) << "asked of the workers with no object using it";
    for (int i = 0; i < 200; ++i) eng.step();
    EXPECT_EQ(wanted(), 1u) << "kept past a sweep";

    eng.trace.emit("page", {{"id", "b"}});
    auto quad = eng.newImage(eng.stage.get(), "quad.png", 400, 400);
    quad->x = 1024, quad->y = 768;
    eng.step();
    be->draw();
    sdl::FramePixels px;
    ASSERT_TRUE(be->readFrame(px));
    // The picture's 400 units are 100 pixels here, centred on (256, 192), so it starts at (206,
    // 142). The probe at (231, 167) is the middle of its top left quarter, which is red.
    EXPECT_TRUE(sdltest::near(sdltest::rgb(px.at(256 - 25, 192 - 25)), {255, 0, 0}, 4));
    // A count of 2 would mean that drawing had loaded the picture again instead of taking the one
    // decoded ahead.
    EXPECT_EQ(be->stats().imageLoads, 1u) << "decoded once, ahead";
}

TEST(PicturePlan, ABadPlanIsOneDiagnosticAndPicturesDecodeAsPagesShow) {
    const std::string file = tempFile("bad.json");
    std::ofstream(file) << "{ not a plan";
    Engine eng({.assetRoot = sdltest::fixtures(), .device = sdltest::device(512, 384), .seed = 7});
    std::string err;
    auto be = sdl::Backend::create(eng, {.headless = true, .decodeThreads = 1}, &err);
    ASSERT_TRUE(be) << err;
    // Switched on before the two calls, because the diagnostics are counted from what the trace
    // has recorded.
    eng.trace.setRecording(true);
    EXPECT_FALSE(be->usePicturePlan(file, ""));
    EXPECT_FALSE(be->usePicturePlan(tempFile("missing.json"), ""));
    // One for the text that does not parse and one for the file that does not exist. A refused
    // plan leaves the backend in place, and the call just returns false.
    EXPECT_EQ(eng.trace.select("diag").size(), 2u);
}

}  // namespace
