// The word-cue test page: its button grid, a tap that shows a text, starts its narration
// 500 ms later and pops its words in at 500 + cue i, a second tap that replaces the first
// text, narration off, a short cue list, and a screenshot halfway through a reveal.
#include <filesystem>
#include <fstream>

#include "book/framework/page_text.h"
#include "book/framework/plist.h"
#include "book/framework/textmodule.h"
#include "book/pages/page_testsync.h"
#include "engine/sdl/sdl_backend.h"
#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;
using test::tOf;
using test::writeFile;
using engine::kFrameMs;
namespace fs = std::filesystem;

constexpr double kEps = engine::kTimeTolerance;  // the clock's one rule for due times

std::shared_ptr<PageTestsync> page(BookFixture& f) {
    return std::dynamic_pointer_cast<PageTestsync>(f.book().registry->find("testsync"));
}

// Opens the test page and waits until its part 1 has built the grid.
void open(BookFixture& f) {
    f.gal().changePage("testsync");
    ASSERT_TRUE(f.untilPage("testsync"));
    ASSERT_TRUE(f.advanceUntil([&] { return page(f) && page(f)->grid.lock(); }, 1000));
    f.frames(2);
}

// A book with the test page, over the fixture's own assets (or the demo assets) with this
// text file and cue table when given.
std::unique_ptr<BookFixture> testsyncBook(const std::string& textFile, const nlohmann::json& cues,
                                          FixtureOptions o = {}) {
    o.start = false;
    auto f = std::make_unique<BookFixture>(o);
    if (!textFile.empty()) {
        writeFile(fs::path(f->assetDir()) / "text/en_text.txt", textFile);
        writeFile(fs::path(f->assetDir()) / "text/wordsync_en.json", cues.dump());
    }
    f->book().registry->add<PageTestsync>("testsync");
    return f;
}

std::string block(const std::string& key, int words, const std::string& stem = "w") {
    std::string s = "<p" + key + "\n";
    for (int i = 1; i <= words; ++i) s += (i > 1 ? " " : "") + stem + std::to_string(i);
    return s + "\n";
}

std::vector<std::shared_ptr<engine::RectObject>> buttons(const engine::Group& grid) {
    std::vector<std::shared_ptr<engine::RectObject>> out;
    for (auto& c : grid.children())
        if (auto r = std::dynamic_pointer_cast<engine::RectObject>(c)) out.push_back(r);
    return out;
}

// Taps a button; returns the time of the touch.
double tapButton(BookFixture& f, const std::string& name) {
    const size_t before = f.trace("touch").size();
    EXPECT_TRUE(f.tap(name)) << name;
    auto touches = f.trace("touch");
    EXPECT_GT(touches.size(), before);
    for (size_t i = before; i < touches.size(); ++i)
        if (touches[i]["phase"] == "began") return tOf(touches[i]);
    return f.now();
}

std::vector<nlohmann::json> since(BookFixture& f, const std::string& ev, double t0) {
    std::vector<nlohmann::json> out;
    for (auto& e : f.trace(ev))
        if (tOf(e) >= t0 - kEps) out.push_back(e);
    return out;
}

TEST(TestsyncPage, GridOfFortyEightButtons) {
    auto f = testsyncBook("", {});
    f->book().start();
    open(*f);
    auto grid = page(*f)->grid.lock();
    ASSERT_TRUE(grid);
    const auto bs = buttons(*grid);
    ASSERT_EQ(bs.size(), 48u);
    // Names in order, grey by page, touch on, a label with the name.
    size_t i = 0;
    std::map<float, std::vector<std::string>> rows;
    for (int p = 1; p <= 20; ++p) {
        for (int k = 1; k <= PageTestsync::kTexts[size_t(p - 1)]; ++k, ++i) {
            const auto& b = bs[i];
            const std::string name = std::to_string(p) + "_" + std::to_string(k);
            EXPECT_EQ(b->name, name);
            EXPECT_FLOAT_EQ(b->width, 125);
            EXPECT_FLOAT_EQ(b->height, 125);
            EXPECT_FLOAT_EQ(b->fill.color.r, p % 2 ? 1.f : 0.8f) << name;
            EXPECT_FLOAT_EQ(b->fill.color.g, b->fill.color.r);
            ASSERT_TRUE(pageObject(*b));
            EXPECT_TRUE(pageObject(*b)->event) << name;
            const ObjectRow* row = pageObject(*b)->objectRow();
            ASSERT_TRUE(row);
            EXPECT_EQ(extraNumber(row->extra, "page"), p);
            EXPECT_EQ(extraNumber(row->extra, "part"), k);
            auto label = std::dynamic_pointer_cast<engine::TextObject>(grid->findByName(name + "_label"));
            ASSERT_TRUE(label) << name;
            EXPECT_EQ(label->text, name);
            EXPECT_FLOAT_EQ(label->fontSize, 30);
            EXPECT_NEAR(label->contentBounds().centerX(), b->contentBounds().centerX(), 0.01);
            rows[std::round(b->contentBounds().centerY())].push_back(name);
        }
    }
    // 14 to a row on a screen 2048 wide: three rows and six of a fourth.
    std::vector<size_t> sizes;
    for (auto& [y, names] : rows) sizes.push_back(names.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{14, 14, 14, 6}));
    float lastY = -1;
    for (auto& [y, names] : rows) {
        if (lastY >= 0) {
            EXPECT_FLOAT_EQ(y - lastY, 145);
        }
        lastY = y;
    }
    EXPECT_EQ(rows.begin()->second.front(), "1_1");
    EXPECT_EQ(rows.begin()->second.back(), "6_1");
    // Page 6 runs over two rows and keeps one grey.
    EXPECT_EQ(std::next(rows.begin())->second.front(), "6_2");
    EXPECT_FLOAT_EQ(bs[13]->fill.color.r, bs[14]->fill.color.r);
    // The grid's bottom edge lies 50 units above the screen's; its first button keeps x 50.
    EXPECT_NEAR(grid->contentBounds().yMax, 1536 - 50, 0.01);
    EXPECT_NEAR(bs[0]->contentBounds().centerX(), 50, 0.01);
    // The background: white at half alpha, the screen's size.
    auto bg = std::dynamic_pointer_cast<engine::RectObject>(f->book().plist->registry().get("bg"));
    ASSERT_TRUE(bg);
    EXPECT_FLOAT_EQ(bg->alpha, 0.5f);
    EXPECT_NEAR(bg->contentBounds().width(), 2048, 0.01);
    EXPECT_NEAR(bg->contentBounds().height(), 1536, 0.01);
}

TEST(TestsyncPage, ATapShowsTheTextNarratesAndPopsTheWordsOnCue) {
    const CueList cues{100, 300, 300, 700};
    auto f = testsyncBook(block("5_1", 4), {{"5_1", cues}});
    f->book().start();
    open(*f);
    const double t = tapButton(*f, "5_1");
    auto text = f->book().plist->registry().as<TextBlock>("5_1");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->wordCount, 4);
    EXPECT_FALSE(text->stroke.has_value());  // black words without outline
    EXPECT_FLOAT_EQ(text->word(0)->fill.color.r, 0.f);
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(text->word(i)->alpha, 0.f);
    f->advance(1500);
    auto hits = since(*f, "play", t);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0]["clip"], "hit");
    EXPECT_AT(tOf(hits[0]), t, 1);
    auto vo = since(*f, "vo", t);
    ASSERT_EQ(vo.size(), 1u);
    EXPECT_EQ(vo[0]["name"], "5_1");
    EXPECT_EQ(vo[0]["ch"], 1);
    EXPECT_AT(tOf(vo[0]), t + 500, 1);
    auto words = since(*f, "word", t);
    ASSERT_EQ(words.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(words[i]["i"], int(i) + 1);
        EXPECT_EQ(words[i]["text"], "w" + std::to_string(i + 1));
        EXPECT_AT(tOf(words[i]), t + 500 + cues[i], 1);
    }
    EXPECT_EQ(tOf(words[1]), tOf(words[2]));  // equal cues pop in together
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(text->word(i)->alpha, 1.f);
        EXPECT_FLOAT_EQ(text->word(i)->xScale, 1.f);
    }
    // Top-centred 50 units below the top edge.
    const auto b = text->contentBounds();
    EXPECT_NEAR(b.yMin, 50, 1);
    EXPECT_NEAR(b.centerX(), 1024, 1);
}

TEST(TestsyncPage, ASecondTapReplacesTheFirstText) {
    auto f = testsyncBook(block("5_1", 4, "a") + block("3_2", 3, "b"),
                          {{"5_1", {100, 600, 900, 1200}}, {"3_2", {50, 100, 150}}});
    f->book().start();
    open(*f);
    const double t1 = tapButton(*f, "5_1");
    auto first = f->book().plist->registry().as<TextBlock>("5_1");
    ASSERT_TRUE(first);
    f->advance(800);  // the first narration plays, its reveal is half way
    ASSERT_EQ(since(*f, "vo", t1).size(), 1u);
    const double t2 = tapButton(*f, "3_2");
    EXPECT_TRUE(first->removed());  // gone at once
    auto second = f->book().plist->registry().as<TextBlock>("3_2");
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->removed());
    // The first narration goes on until the second starts on the same channel.
    f->advance(400);
    EXPECT_EQ(since(*f, "vo", t2).size(), 0u);
    EXPECT_TRUE(f->mixer().isPlaying(1));
    f->advance(1000);
    auto vo = since(*f, "vo", t2);
    ASSERT_EQ(vo.size(), 1u);
    EXPECT_EQ(vo[0]["name"], "3_2");
    EXPECT_AT(tOf(vo[0]), t2 + 500, 1);
    auto stops = since(*f, "stop", t2);
    bool stoppedFirst = false;
    for (auto& s : stops)
        if (s["ch"] == 1 && s["natural"] == false && tOf(s) <= tOf(vo[0]) + kEps) stoppedFirst = true;
    EXPECT_TRUE(stoppedFirst);
    // Only the second text's words pop in after the second tap.
    auto words = since(*f, "word", t2);
    ASSERT_EQ(words.size(), 3u);
    for (auto& w : words) EXPECT_EQ(w["text"].get<std::string>()[0], 'b');
    // The group of the first text went with it; one "text" group remains.
    int textGroups = 0;
    for (auto& c : page(*f)->pageGroup->children()) textGroups += c->name == "text";
    EXPECT_EQ(textGroups, 1);
}

TEST(TestsyncPage, NarrationOffStillPopsTheWords) {
    auto f = testsyncBook(block("2_1", 3), {{"2_1", {100, 200, 300}}});
    f->book().start();
    f->gal().isVoOn = false;
    open(*f);
    const double t = tapButton(*f, "2_1");
    f->advance(1200);
    EXPECT_TRUE(since(*f, "vo", t).empty());
    auto words = since(*f, "word", t);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_AT(tOf(words[2]), t + 500 + 300, 1);
}

TEST(TestsyncPage, ShortCueListLeavesTheOtherWordsVisible) {
    auto f = testsyncBook(block("7_2", 5), {{"7_2", {100, 200}}});
    f->book().start();
    open(*f);
    tapButton(*f, "7_2");
    auto text = f->book().plist->registry().as<TextBlock>("7_2");
    ASSERT_TRUE(text);
    EXPECT_FLOAT_EQ(text->word(0)->alpha, 0.f);
    EXPECT_FLOAT_EQ(text->word(1)->alpha, 0.f);
    for (size_t i = 2; i < 5; ++i) EXPECT_FLOAT_EQ(text->word(i)->alpha, 1.f);
    f->advance(1000);
    EXPECT_EQ(f->trace("word").size(), 2u);
    EXPECT_TRUE(f->diagSeen("has 5 words and 2 cues"));
}

TEST(TestsyncPage, ThePageChangeSwitchesTheButtonsOff) {
    auto f = testsyncBook("", {});
    f->book().start();
    open(*f);
    auto bs = buttons(*page(*f)->grid.lock());
    f->gal().changePage("3");
    for (auto& b : bs) EXPECT_FALSE(pageObject(*b)->event) << b->name;
    EXPECT_TRUE(f->untilPage("3"));
}

// ---------------------------------------------------------------------------
// A screenshot halfway through a reveal, drawn by the SDL backend

bool demoAssetsPresent() {
    return fs::exists(fs::path(ORBELUNE_ASSETS) / "text/wordsync_en.json") &&
           fs::exists(fs::path(ORBELUNE_ASSETS) / "fonts");
}

// Pixels darker than `level` in the box [x0, x1) x [y0, y1).
int darkPixels(const engine::sdl::FramePixels& px, int x0, int y0, int x1, int y1, int level = 60) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = px.at(x, y);
            const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
            if (r < level && g < level && b < level) ++n;
        }
    return n;
}

int grey(const engine::sdl::FramePixels& px, int x, int y) { return (px.at(x, y) >> 8) & 0xff; }

TEST(TestsyncScreenshot, HalfwayThroughTheReveal) {
    if (!demoAssetsPresent()) GTEST_SKIP() << "the demo assets are not built (target assets)";
    auto f = testsyncBook("", {}, {.device = "2048x1536@Tab", .demoAssets = true});
    std::string err;
    auto be = engine::sdl::Backend::create(f->eng(), {.headless = true}, &err);
    if (!be) GTEST_SKIP() << "no SDL renderer: " << err;
    f->eng().fonts = be->fonts();
    f->book().start();
    open(*f);
    const CueTable* en = f->book().page_text->cueTable("en");
    ASSERT_TRUE(en && en->list(5, 1));
    const CueList cues = *en->list(5, 1);  // the longest text
    const double t = tapButton(*f, "5_1");
    const double half = t + 500 + cues.back() / 2.0;
    f->advanceUntil([&] { return f->now() >= half; }, 20000);
    const size_t shown = since(*f, "word", t).size();
    EXPECT_GT(shown, 0u);
    EXPECT_LT(shown, cues.size());
    be->draw();
    const fs::path dir = fs::path(ORBELUNE_ASSETS).parent_path() / "shots";
    fs::create_directories(dir);
    const fs::path file = dir / "testsync_reveal_half.png";
    ASSERT_TRUE(be->savePNG(file.string()));
    engine::sdl::FramePixels px;
    ASSERT_TRUE(be->readFrame(px));
    ASSERT_EQ(px.w, 2048);
    ASSERT_EQ(px.h, 1536);
    const int darkHalf = darkPixels(px, 0, 0, 2048, 500, 40);
    // Buttons: a white one (page 1) and a grey one (page 2), and the half-white background.
    auto grid = page(*f)->grid.lock();
    auto b11 = grid->findByName("1_1")->contentBounds();
    auto b21 = grid->findByName("2_1")->contentBounds();
    EXPECT_NEAR(grey(px, int(b11.centerX() + 40), int(b11.centerY() - 40)), 255, 3);
    EXPECT_NEAR(grey(px, int(b21.centerX() + 40), int(b21.centerY() - 40)), 204, 3);
    EXPECT_NEAR(grey(px, 1024, 700), 128, 4);
    // Every word in: more black than at half way.
    f->advance(cues.back() / 2.0 + 600);
    be->draw();
    ASSERT_TRUE(be->readFrame(px));
    const int darkAll = darkPixels(px, 0, 0, 2048, 500, 40);
    ASSERT_TRUE(be->savePNG((dir / "testsync_reveal_end.png").string()));
    std::printf("screenshot %s at %.0f ms after the tap: %zu of %zu words shown; dark pixels %d (all words: %d)\n",
                file.string().c_str(), half - t, shown, cues.size(), darkHalf, darkAll);
    EXPECT_GT(darkHalf, 500);
    EXPECT_GT(darkAll, darkHalf * 1.3);
    f->eng().fonts.reset();
}

}  // namespace
}  // namespace book
