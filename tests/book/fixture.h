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

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "book/book.h"
#include "book/framework/audio_list.h"
#include "book/framework/audio_playlist.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/page_list.h"
#include "book/main.h"
#include "book/pages/page_module.h"
#include "book/pages/registry.h"
#include "engine/engine.h"
#include "runner.h"
#include "virtual_mixer.h"

namespace book::test {

// A WAV file of `ms` milliseconds of silence (8 kHz, 8 bit, mono).
inline std::string wavBytes(double ms) {
    const uint32_t rate = 8000;
    const uint32_t n = static_cast<uint32_t>(ms * rate / 1000.0);
    std::string b;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff)); };
    b += "RIFF";
    u32(36 + n);
    b += "WAVEfmt ";
    u32(16);
    u16(1);      // PCM
    u16(1);      // mono
    u32(rate);
    u32(rate);   // byte rate
    u16(1);      // block align
    u16(8);      // bits
    b += "data";
    u32(n);
    b.append(n, static_cast<char>(0x80));
    return b;
}

// Writes the bytes to the file at `p`, making its folders.
inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The 24 bytes of a PNG that tell its size (all that headless runs read of it), written
// to `p`.
inline void writePng(const std::filesystem::path& p, uint32_t w, uint32_t h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    b += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i) b.push_back(char((v >> (8 * i)) & 0xff));
    b += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    writeFile(p, b);
}

// A folder name of its own under the temporary folder: `prefix`, the process id and a
// running number (the folder is not made).
inline std::filesystem::path freshTempDir(const std::string& prefix) {
    static std::atomic<int> counter{0};
    return std::filesystem::temp_directory_path() /
           (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

// Whether the demo assets (target `assets`) hold these files, given by their paths
// under the asset root.
inline bool demoAssetsHold(std::initializer_list<const char*> files) {
    for (const char* f : files)
        if (!std::filesystem::exists(std::filesystem::path(ORBELUNE_ASSETS) / f)) return false;
    return true;
}

// The time of a trace record.
inline double tOf(const nlohmann::json& e) { return e["t"].get<double>(); }

}  // namespace book::test

// nominal <= actual <= nominal + frames x a frame (of the virtual clock).
#define EXPECT_AT(actual, nominal, frames)                                                      \
    do {                                                                                        \
        const double a_ = (actual), n_ = (nominal), eps_ = 1e-6;                                \
        EXPECT_GE(a_, n_ - eps_) << #actual;                                                    \
        EXPECT_LE(a_, n_ + (frames) * engine::kFrameMs + eps_) << #actual << " late by " << (a_ - n_); \
    } while (0)

// Skips the test unless the demo assets hold these files (paths under the asset root).
#define SKIP_WITHOUT_DEMO_ASSETS(...) \
    if (!book::test::demoAssetsHold({__VA_ARGS__})) GTEST_SKIP() << "the demo assets are not built (target assets)"

namespace book::test {

// A page module for tests: named objects to tap and a log of what ran.
class TestPage : public PageModule {
public:
    TestPage(Book& b, PageId id, int parts, std::shared_ptr<std::vector<std::string>> log)
        : PageModule(b), id_(std::move(id)), parts_(parts), log_(std::move(log)) {}

    void create(const PageParams& p) override {
        log_->push_back("create:" + id_);
        auto& d = *book.device;
        const float W = static_cast<float>(d.screenWidth), H = static_cast<float>(d.screenHeight);
        auto add = [&](const char* name, float x, float y, float w, float h) {
            auto r = engine::newRect(p.pageGroup.get(), x, y, w, h);
            r->name = name;
            return r;
        };
        add("sky", W / 2, H / 2, W, H);
        add("bg", W / 2, H * 0.75f, W, H / 2);
        add("weta", 300, 300, 200, 200);
        add("machine", 700, 300, 200, 200);
        add("bub_blue", 1100, 300, 200, 200);
        part.clear();
        for (int i = 1; i <= parts_; ++i)
            part.push_back([log = log_, id = id_, i] { log->push_back("part:" + id + ":" + std::to_string(i)); });
        ++creates;
    }
    void dispose() override { log_->push_back("dispose:" + id_); }

    int creates = 0;  // stays across visits while the module stays loaded

private:
    PageId id_;
    int parts_;
    std::shared_ptr<std::vector<std::string>> log_;
};

struct FixtureOptions {
    std::string device = "2048x1536@iPad";
    uint64_t seed = 1;
    bool start = true;                  // Book::start()
    bool goFirstScene = true;
    bool demoAssets = false;            // the generated demo assets at ORBELUNE_ASSETS, when present
    double soundMs = 500;               // durations of the generated files
    double streamMs = 4000;
    double narrationMs = 2000;
    std::map<std::string, double> durations{};  // by path under the asset root; <0: no file
    bool testPages = true;              // a TestPage for every page id (add real ones in beforeStart)
    bool musicScripts = true;           // false: the page music scripts are emptied at start
    std::function<void(Book&)> beforeStart{};
};

class BookFixture {
public:
    explicit BookFixture(FixtureOptions o = {}) : opts_(std::move(o)) {
        engine::DeviceProfile dev;
        if (!engine::parseDeviceSpec(opts_.device, dev)) ADD_FAILURE() << "bad device " << opts_.device;
        std::string root;
#ifdef ORBELUNE_ASSETS
        if (opts_.demoAssets && std::filesystem::exists(std::string(ORBELUNE_ASSETS) + "/audio")) root = ORBELUNE_ASSETS;
#endif
        // The asset folder needs the book's list of files: a first device record gives it.
        if (root.empty()) root = makeAssets(computeDevice(dev));
        eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{.assetRoot = root, .device = dev, .seed = opts_.seed});
        mixer_ = std::make_unique<engine::VirtualMixer>(eng_->assets, eng_->diag);
        mixer_->clock = [e = eng_.get()] { return e->now(); };
        eng_->mixer = mixer_.get();
        eng_->trace.setRecording(true);
        engine::headless::wireEngineTrace(*eng_);
        book_ = std::make_unique<Book>(*eng_, BookOptions{.goFirstScene = opts_.goFirstScene});
        if (opts_.testPages) addTestPages();
        if (opts_.beforeStart) opts_.beforeStart(*book_);
        if (opts_.start) book_->start();
        if (!opts_.musicScripts && book_->audio_playlist) book_->audio_playlist->part.clear();
    }

    ~BookFixture() {
        book_.reset();
        if (eng_) eng_->mixer = nullptr;
        mixer_.reset();
        eng_.reset();
        if (!ownDir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(ownDir_, ec);
        }
    }

    BookFixture(const BookFixture&) = delete;
    BookFixture& operator=(const BookFixture&) = delete;

    engine::Engine& eng() { return *eng_; }
    Book& book() { return *book_; }
    Gal& gal() { return *book_->gal; }
    AudioPlayer& audio() { return *book_->audio; }
    Main& main() { return *book_->main; }
    engine::VirtualMixer& mixer() { return *mixer_; }
    const std::string& assetDir() const { return ownDir_; }
    std::vector<std::string>& log() { return *log_; }

    double now() const { return eng_->now(); }
    void advance(double ms) { eng_->advance(ms); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng_->step();
    }
    // Advances until the predicate holds (checked after each frame), at most maxMs.
    bool advanceUntil(const std::function<bool()>& pred, double maxMs = 60000) {
        const double end = now() + maxMs;
        while (now() < end) {
            if (pred()) return true;
            eng_->step();
        }
        return pred();
    }
    // Advances until page `id` is the page on screen: its "page" event was the latest and
    // no page change is under way.
    bool untilPage(const PageId& id, double maxMs = 60000) {
        return advanceUntil([&] {
            if (!book_->main || book_->main->changing()) return false;
            auto ps = trace("page");
            return !ps.empty() && ps.back()["id"] == id;
        }, maxMs);
    }

    // A touch at content coordinates: began now, ended one frame later.
    void tapAt(float x, float y, int id = 0) {
        eng_->queueTouch(engine::TouchPhase::Began, x, y, id);
        frames(1);
        eng_->queueTouch(engine::TouchPhase::Ended, x, y, id);
        frames(1);
    }
    // Taps the centre of the topmost visible object with that name; false when none.
    bool tap(const std::string& name) {
        auto obj = engine::headless::findTopmostByName(*eng_->stage, name);
        if (!obj) return false;
        auto b = obj->contentBounds();
        tapAt(b.centerX(), b.centerY());
        return true;
    }
    void tilt(double gx, double gy, double gz = 0) { eng_->setGravity(gx, gy, gz); }

    std::vector<nlohmann::json> trace(const std::string& ev) const { return eng_->trace.select(ev); }
    const std::vector<nlohmann::json>& traceAll() const { return eng_->trace.records(); }
    void clearTrace() { eng_->trace.clear(); }
    bool diagSeen(const std::string& needle) const { return eng_->diag.seen(needle); }
    // The "ev" names of the trace from record `from` on, keeping only the given kinds.
    std::vector<std::string> events(const std::vector<std::string>& kinds, size_t from = 0) const {
        std::vector<std::string> out;
        const auto& all = eng_->trace.records();
        for (size_t i = from; i < all.size(); ++i) {
            const std::string ev = all[i]["ev"];
            for (auto& k : kinds)
                if (ev == k) out.push_back(ev);
        }
        return out;
    }

    // The number of parts a TestPage of that id gets: one per text record, at least 1.
    int testPartCount(const PageId& id) const {
        auto it = book_->page_list->entries.find(PageList::key(id));
        if (it == book_->page_list->entries.end() || !it->second.text) return 1;
        return std::max<int>(1, static_cast<int>(it->second.text->size()));
    }
    void setTestPage(const PageId& id, int parts) {
        auto log = log_;
        book_->registry->add(id, [id, parts, log](Book& b) -> PageModulePtr {
            return std::make_shared<TestPage>(b, id, parts, log);
        });
    }

    static std::vector<PageId> allPageIds() {
        std::vector<PageId> ids{"lang", "logo", "title", "about", "testsync"};
        for (int i = 1; i <= 20; ++i) ids.push_back(pageIdOf(i));
        return ids;
    }

private:
    void addTestPages() {
        for (const PageId& id : allPageIds())
            setTestPage(id, testPartCount(id));
    }

    std::string makeAssets(const Device& dev) {
        ownDir_ = freshTempDir("orbelune-book").string();
        std::filesystem::create_directories(ownDir_);
        AudioList lists(dev);
        std::map<std::string, double> files;
        for (auto& [name, l] : lists.lists)
            for (size_t s = 0; s < l.subLists.size(); ++s)
                for (auto& e : l.subLists[s]) {
                    const bool stream = AudioList::kindOf(l, s, e) == "stream";
                    files[(stream ? "audio/stream/" : "audio/") + e.file + e.format.value_or(lists.ext)] =
                        stream ? opts_.streamMs : opts_.soundMs;
                }
        // Narration: page id + "_" + k for every text record that shows text.
        const int kPages = 20;
        for (int p = 1; p <= kPages; ++p)
            for (int k = 1; k <= 6; ++k)
                for (const char* lang : {"en", "fr"})
                    files[std::string("audio/") + lang + "/" + std::to_string(p) + "_" + std::to_string(k) + lists.ext] =
                        opts_.narrationMs;
        for (auto& [path, ms] : opts_.durations) files[path] = ms;
        // The story text of the demo content.
#ifdef ORBELUNE_FIXTURES
        const std::filesystem::path content = std::filesystem::path(ORBELUNE_FIXTURES).parent_path().parent_path() / "content";
        for (const char* lang : {"en", "fr"}) {
            const std::filesystem::path src = content / "text" / (std::string(lang) + "_text.txt");
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(ownDir_) / "text", ec);
            std::filesystem::copy_file(src, std::filesystem::path(ownDir_) / "text" / src.filename(),
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
#endif
        for (auto& [path, ms] : files) {
            if (ms < 0) continue;
            std::filesystem::path full = std::filesystem::path(ownDir_) / path;
            std::filesystem::create_directories(full.parent_path());
            std::ofstream(full, std::ios::binary) << wavBytes(ms);
        }
        return ownDir_;
    }

    FixtureOptions opts_;
    std::string ownDir_;
    std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<engine::Engine> eng_;
    std::unique_ptr<engine::VirtualMixer> mixer_;
    std::unique_ptr<Book> book_;
};

// Every diagnostic line so far names no missing asset and no file that cannot be opened.
inline void expectNoMissingAssets(const BookFixture& f) {
    for (auto& d : f.trace("diag")) {
        const std::string msg = d["msg"];
        EXPECT_EQ(msg.find("missing"), std::string::npos) << msg;
        EXPECT_EQ(msg.find("cannot be opened"), std::string::npos) << msg;
    }
}

}  // namespace book::test
