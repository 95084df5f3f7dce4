#pragma once
// The shared headless fixture of the book's tests: a fresh engine on the virtual clock
// with the virtual mixer, a fresh Book over a small generated asset folder (or the demo
// assets), and the helpers every test needs:
//
//     book::test::BookFixture f;            // started: the language page is showing
//     f.advance(1000);                      // whole frames on the virtual clock
//     f.tap("sky");                         // touch began at the object's centre, ended a frame later
//     f.tilt(0.1, -0.2);                    // the accelerometer's gravity from now on
//     f.trace("part")                       // the recorded trace events of one kind
//
// The generated asset folder holds a WAV file (under the book's .ogg/.m4a names) for
// every sound the sound lists name and every narration the page table implies, with
// known durations (FixtureOptions), so that clips end on the virtual clock. Every page id
// gets a TestPage (a full-screen "sky", a "bg" and the other objects that the page table
// arms, and one part per text record, at least one); a test adds the real page modules
// it needs in beforeStart, or sets testPages false to keep the book's own registry.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "book/book.h"
#include "book/framework/audio_list.h"
#include "book/framework/audio_player.h"
#include "book/framework/audio_playlist.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/page_list.h"
#include "book/framework/page_module.h"
#include "book/framework/registry.h"
#include "book/page_cycle.h"
#include "engine/headless/runner.h"
#include "engine/headless/virtual_mixer.h"
#include "engine/include/engine/engine.h"
#include "tests/support/files.h"

namespace book::test {

// Whether the demo assets (target `assets`) hold these files, given by their paths
// under the asset root.
bool demoAssetsHold(std::initializer_list<const char*> files);

// The time of a trace record.
double tOf(const nlohmann::json& e);

}  // namespace book::test

// nominal <= actual <= nominal + frames x a frame (of the virtual clock).
#define EXPECT_AT(actual, nominal, frames)                                                           \
    do {                                                                                             \
        const double a_ = (actual), n_ = (nominal), eps_ = 1e-6;                                     \
        EXPECT_GE(a_, n_ - eps_) << #actual;                                                         \
        EXPECT_LE(a_, n_ + (frames)*engine::kFrameMs + eps_) << #actual << " late by " << (a_ - n_); \
    } while (0)

// Skips the test unless the demo assets hold these files (paths under the asset root).
#define SKIP_WITHOUT_DEMO_ASSETS(...) \
    if (!book::test::demoAssetsHold({__VA_ARGS__})) GTEST_SKIP() << "the demo assets are not built (target assets)"

namespace book::test {

// A page module for tests: named objects to tap and a log of what ran.
class TestPage : public PageModule {
public:
    TestPage(Book& b, PageId id, int parts, std::shared_ptr<std::vector<std::string>> log);

    void create(const PageParams& p) override;
    void dispose() override;

    int creates = 0;  // stays across visits while the module stays loaded

private:
    PageId id_;
    int parts_;
    std::shared_ptr<std::vector<std::string>> log_;
};

struct FixtureOptions {
    std::string device = "2048x1536@iPad";
    uint64_t seed = 1;
    bool start = true;  // Book::start()
    bool goFirstScene = true;
    bool demoAssets = false;  // the generated demo assets at ORBELUNE_ASSETS, when present
    double soundMs = 500;     // durations of the generated files
    double streamMs = 4000;
    double narrationMs = 2000;
    std::map<std::string, double> durations{};  // by path under the asset root; <0: no file
    bool testPages = true;                      // a TestPage for every page id (add real ones in beforeStart)
    bool musicScripts = true;                   // false: the page music scripts are emptied at start
    std::function<void(Book&)> beforeStart{};
    std::function<std::unique_ptr<PageText>(Book&)> pageText{};  // BookOptions::pageText
};

class BookFixture {
public:
    explicit BookFixture(FixtureOptions o = {});
    ~BookFixture();

    BookFixture(const BookFixture&) = delete;
    BookFixture& operator=(const BookFixture&) = delete;

    engine::Engine& eng() { return *eng_; }
    Book& book() { return *book_; }
    Gal& gal() { return *book_->gal; }
    AudioPlayer& audio() { return *book_->audio; }
    PageCycle& pageCycle() { return *book_->page_cycle; }
    engine::headless::VirtualMixer& mixer() { return *mixer_; }
    const std::string& assetDir() const { return ownDir_; }
    std::vector<std::string>& log() { return *log_; }

    double now() const;
    void advance(double ms);
    void frames(int n);
    // Advances until the predicate holds (checked after each frame), at most maxMs.
    bool advanceUntil(const std::function<bool()>& pred, double maxMs = 60000);
    // Advances until page `id` is the page on screen: its "page" event was the latest and
    // no page change is under way.
    bool untilPage(const PageId& id, double maxMs = 60000);

    // A touch at content coordinates: began now, ended one frame later.
    void tapAt(float x, float y, int id = 0);
    // Taps the centre of the topmost visible object with that name; false when none.
    bool tap(const std::string& name);
    void tilt(double gx, double gy, double gz = 0);

    std::vector<nlohmann::json> trace(const std::string& ev) const;
    const std::vector<nlohmann::json>& traceAll() const;
    void clearTrace();
    bool diagSeen(const std::string& needle) const;
    // The "ev" names of the trace from record `from` on, keeping only the given kinds.
    std::vector<std::string> events(const std::vector<std::string>& kinds, size_t from = 0) const;

    // The number of parts a TestPage of that id gets: one per text record, at least 1.
    int testPartCount(const PageId& id) const;
    void setTestPage(const PageId& id, int parts);

    static std::vector<PageId> allPageIds();

private:
    void addTestPages();
    std::string makeAssets(const Device& dev);

    FixtureOptions opts_;
    std::string ownDir_;
    std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<engine::Engine> eng_;
    std::shared_ptr<engine::headless::VirtualMixer> mixer_;
    std::unique_ptr<Book> book_;
};

// Every diagnostic line so far names no missing asset and no file that cannot be opened.
void expectNoMissingAssets(const BookFixture& f);

}  // namespace book::test
