/*
 * Builds a book that runs headless and steps it frame by frame on a virtual clock. The constructor
 * settles the device and the asset folder, then makes the engine, the mixer and the Book in that
 * order; the destructor lets go of them from the Book back to the engine. Tests move time with the
 * step and touch helpers and read what happened from the engine's trace, a single list shared by
 * the query helpers, so clearing it affects them all.
 */
#include "tests/support/book_fixture.h"

#include <fstream>

namespace book::test {

bool demoAssetsHold(std::initializer_list<const char*> files) {
    for (const char* f : files)
        if (!std::filesystem::exists(std::filesystem::path(ORBELUNE_ASSETS) / f)) return false;
    return true;
}

double tOf(const nlohmann::json& e) { return e["t"].get<double>(); }

TestPage::TestPage(Book& b, PageId id, int parts, std::shared_ptr<std::vector<std::string>> log)
    : PageModule(b), id_(std::move(id)), parts_(parts), log_(std::move(log)) {}

void TestPage::create(const PageParams& p) {
    log_->push_back("create:" + id_);
    auto& d = *book.device;
    const float W = static_cast<float>(d.screenWidth), H = static_cast<float>(d.screenHeight);
    auto add = [&](const char* name, float x, float y, float w, float h) {
        auto r = engine::newRect(p.pageGroup.get(), x, y, w, h);
        r->name = name;
        return r;
    };
    add("sky", W / 2, H / 2, W, H);
    // x and y are centres: with H = 1536 this rectangle sits at 1152 with height 768, so it spans
    // 768 to 1536, the lower half.
    add("bg", W / 2, H * 0.75f, W, H / 2);
    add("weta", 300, 300, 200, 200);
    add("machine", 700, 300, 200, 200);
    add("bub_blue", 1100, 300, 200, 200);
    // A module that stays loaded can be created again; without the clear, 3 parts would become 6.
    // The closures hold their own copies of the log pointer, id and number, so they do not depend
    // on this page staying alive.
    part.clear();
    for (int i = 1; i <= parts_; ++i)
        part.push_back([log = log_, id = id_, i] { log->push_back("part:" + id + ":" + std::to_string(i)); });
    ++creates;
}

void TestPage::dispose() { log_->push_back("dispose:" + id_); }

BookFixture::BookFixture(FixtureOptions o) : opts_(std::move(o)) {
    engine::DeviceProfile dev;
    // Records a failure without stopping: construction goes on with what dev holds.
    if (!engine::parseDeviceSpec(opts_.device, dev)) ADD_FAILURE() << "bad device " << opts_.device;
    std::string root;
    if (opts_.demoAssets && std::filesystem::exists(std::filesystem::path(ORBELUNE_ASSETS) / "audio"))
        root = ORBELUNE_ASSETS;
    // The asset folder needs the book's list of files: a first device record gives it.
    if (root.empty()) root = makeAssets(computeDevice(dev));
    eng_ = std::make_unique<engine::Engine>(
        engine::EngineOptions{.assetRoot = root, .device = dev, .seed = opts_.seed});
    mixer_ = std::make_shared<engine::headless::VirtualMixer>(eng_->assets, eng_->diag);
    // The clock keeps a bare engine pointer, so the mixer must not be asked for the time once the
    // engine is gone.
    mixer_->clock = [e = eng_.get()] { return e->now(); };
    eng_->mixer = mixer_;
    // Switched on before the Book is made, so that events from its start are recorded too.
    eng_->trace.setRecording(true);
    engine::headless::wireEngineTrace(*eng_);
    book_ = std::make_unique<Book>(*eng_, BookOptions{.goFirstScene = opts_.goFirstScene, .pageText = opts_.pageText});
    // Runs ahead of beforeStart, so a real module added there is registered after the TestPage of
    // the same id.
    if (opts_.testPages) addTestPages();
    if (opts_.beforeStart) opts_.beforeStart(*book_);
    if (opts_.start) book_->start();
    if (!opts_.musicScripts) book_->audio_playlist->part.clear();
}

// The Book refers to the engine and the mixer was built on the engine's assets and diagnostics, so
// the engine goes last; both handles to the mixer are dropped before it. ownDir_ is set only when
// makeAssets() ran, which keeps the demo assets from being deleted. The error code keeps a failed
// removal from throwing out of the destructor.
BookFixture::~BookFixture() {
    book_.reset();
    if (eng_) eng_->mixer.reset();
    mixer_.reset();
    eng_.reset();
    if (!ownDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(ownDir_, ec);
    }
}

double BookFixture::now() const { return eng_->now(); }
void BookFixture::advance(double ms) { eng_->advance(ms); }
void BookFixture::frames(int n) {
    for (int i = 0; i < n; ++i) eng_->step();
}

// The predicate is tested before each step and once more at the deadline, so maxMs = 0 tests it
// once and moves no time. playThrough() relies on that.
bool BookFixture::advanceUntil(const std::function<bool()>& pred, double maxMs) {
    const double end = now() + maxMs;
    while (now() < end) {
        if (pred()) return true;
        eng_->step();
    }
    return pred();
}

// Goes by the latest "page" record, so after clearTrace() the page already showing no longer
// counts until another such record arrives.
bool BookFixture::untilPage(const PageId& id, double maxMs) {
    return advanceUntil(
        [&] {
        if (book_->page_cycle->changing()) return false;
        auto ps = trace("page");
        return !ps.empty() && ps.back()["id"] == id;
        },
        maxMs);
}

// Each phase gets a frame of its own, so a tap moves the clock by two frames. Both phases carry
// the same id, which makes them one touch.
void BookFixture::tapAt(float x, float y, int id) {
    eng_->queueTouch(engine::TouchPhase::Began, x, y, id);
    frames(1);
    eng_->queueTouch(engine::TouchPhase::Ended, x, y, id);
    frames(1);
}

bool BookFixture::tap(const std::string& name) {
    auto obj = engine::headless::findTopmostByName(*eng_->stage, name);
    if (!obj) return false;
    auto b = obj->contentBounds();
    tapAt(b.centerX(), b.centerY());
    return true;
}

void BookFixture::tilt(double gx, double gy, double gz) { eng_->setGravity(gx, gy, gz); }

std::vector<nlohmann::json> BookFixture::trace(const std::string& ev) const { return eng_->trace.select(ev); }
const std::vector<nlohmann::json>& BookFixture::traceAll() const { return eng_->trace.records(); }
void BookFixture::clearTrace() { eng_->trace.clear(); }
bool BookFixture::diagSeen(const std::string& needle) const { return eng_->diag.seen(needle); }

// `from` counts records of every kind, so take it from traceAll().size(); clearTrace() makes an
// earlier value stale. A start past the end gives an empty list.
std::vector<std::string> BookFixture::events(const std::vector<std::string>& kinds, size_t from) const {
    std::vector<std::string> out;
    const auto& all = eng_->trace.records();
    for (size_t i = from; i < all.size(); ++i) {
        const std::string ev = all[i]["ev"];
        for (auto& k : kinds)
            if (ev == k) out.push_back(ev);
    }
    return out;
}

// A page without an entry or without text gives 1, and so does an empty text list; three records
// give 3.
int BookFixture::testPartCount(const PageId& id) const {
    auto it = book_->page_list->entries.find(PageList::key(id));
    if (it == book_->page_list->entries.end() || !it->second.text) return 1;
    return std::max<int>(1, static_cast<int>(it->second.text->size()));
}

void BookFixture::setTestPage(const PageId& id, int parts) {
    // A local copy lets the factory share the log without capturing the fixture itself.
    auto log = log_;
    book_->registry->add(id, [id, parts, log](Book& b) -> PageModulePtr {
        return std::make_shared<TestPage>(b, id, parts, log);
    });
}

std::vector<PageId> BookFixture::allPageIds() {
    std::vector<PageId> ids{"lang", "logo", "title", "about", "testsync"};
    for (int i = 1; i <= 20; ++i) ids.push_back(pageIdOf(i));
    return ids;
}

void BookFixture::addTestPages() {
    for (const PageId& id : allPageIds()) setTestPage(id, testPartCount(id));
}

// Collects path and duration pairs in a map first and writes them at the end, so a sound named by
// several lists becomes one file and later entries can replace earlier ones. It runs before the
// Book exists and therefore builds its own AudioList from the device.
std::string BookFixture::makeAssets(const Device& dev) {
    ownDir_ = freshTempDir("orbelune-book").string();
    std::filesystem::create_directories(ownDir_);
    AudioList lists(dev);
    std::map<std::string, double> files;
    for (auto& [name, l] : lists.lists)
        for (size_t s = 0; s < l.subLists.size(); ++s)
            for (auto& e : l.subLists[s]) {
                // The kind decides both folder and length: streams go under audio/stream/ with
                // streamMs, everything else under audio/ with soundMs. An entry's own format wins
                // over the list's extension.
                const bool stream = AudioList::kindOf(l, s, e) == "stream";
                files[(stream ? "audio/stream/" : "audio/") + e.file + e.format.value_or(lists.ext)] =
                    stream ? opts_.streamMs : opts_.soundMs;
            }
    // Narration: page id + "_" + k for every text record that shows text.
    const int kPages = 20;
    // Makes 20 x 6 x 2 = 240 paths, such as audio/en/3_2 plus the extension, without consulting
    // the page table.
    for (int p = 1; p <= kPages; ++p)
        for (int k = 1; k <= 6; ++k)
            for (const char* lang : {"en", "fr"})
                files[std::string("audio/") + lang + "/" + std::to_string(p) + "_" + std::to_string(k) + lists.ext] =
                    opts_.narrationMs;
    // Applied last so that a test's value beats the defaults; a path not yet in the map is added.
    for (auto& [path, ms] : opts_.durations) files[path] = ms;
    // The story text of the demo content.
    const std::filesystem::path content = std::filesystem::path(ORBELUNE_FIXTURES).parent_path().parent_path() /
                                          "content";
    // Copy errors land in ec and are not reported, so a missing source leaves the folder without
    // that text.
    for (const char* lang : {"en", "fr"}) {
        const std::filesystem::path src = content / "text" / (std::string(lang) + "_text.txt");
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(ownDir_) / "text", ec);
        std::filesystem::copy_file(src, std::filesystem::path(ownDir_) / "text" / src.filename(),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    for (auto& [path, ms] : files) {
        // A negative duration means no file, while 0 still writes a WAV with an empty data chunk.
        if (ms < 0) continue;
        std::filesystem::path full = std::filesystem::path(ownDir_) / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << wavBytes(ms);
    }
    return ownDir_;
}

// Looks only at records still in the trace, so call it before any clearTrace(). Each bad message
// is reported, not just the first.
void expectNoMissingAssets(const BookFixture& f) {
    for (auto& d : f.trace("diag")) {
        const std::string msg = d["msg"];
        EXPECT_EQ(msg.find("missing"), std::string::npos) << msg;
        EXPECT_EQ(msg.find("cannot be opened"), std::string::npos) << msg;
    }
}

}  // namespace book::test
