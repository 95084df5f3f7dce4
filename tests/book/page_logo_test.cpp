// The logo page: "logo_" + language on track 0 and "logo" on track 1, the viewfinder's
// zoom, the camera snap and flash at every track-1 event, the logo shown after 100 ms,
// and the title page 2000 ms after track 1 completes ("fadeWhite" out, "camWhite" in);
// a missing logo skeleton still turns the page. Then the whole opening on the demo
// assets: language page, French, logo, title.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "book/framework/rigtrigger.h"
#include "book/page_cycle.h"
#include "book/pages/page_lang.h"
#include "book/pages/page_logo.h"
#include "tests/support/book_fixture.h"

namespace {

namespace fs = std::filesystem;
using book::test::BookFixture;
using book::test::FixtureOptions;

// A small logo: "logo_en" and "logo_fr" of 1.0 s, and "logo" of 2.0 s with `events`
// (two snaps at 1.0 and 1.6 s, after the viewfinder has zoomed in).
std::string logoJson(const std::string& events) {
    // The text of `events` is spliced between the brackets of the "events" array, so it must be
    // comma-separated objects with no trailing comma. An empty string leaves an empty array, which
    // is still valid JSON.
    return R"({
 "skeleton": {"hash": "logo", "version": "orb-1.0", "width": 64, "height": 64},
 "bones": [{"name": "root"}, {"name": "emblem", "parent": "root"}],
 "slots": [{"name": "emblem", "bone": "emblem", "attachment": "body"}],
 "skins": [{"name": "default", "attachments": {"emblem": {"body": {"width": 32, "height": 32}}}}],
 "events": {"snap": {}},
 "animations": {
  "logo_en": {"bones": {"root": {"rotate": [{"time": 0}, {"time": 1.0}]}}},
  "logo_fr": {"bones": {"root": {"rotate": [{"time": 0}, {"time": 1.0}]}}},
  "logo": {"bones": {"emblem": {"scale": [{"time": 0, "x": 0.6, "y": 0.6}, {"time": 2.0}]}},
           "events": [)" +
           events + R"(]}
 }
})";
}

// Times are in seconds and stay below the 2.0 s of "logo". They are far enough apart for the flash
// to fall under 0.5 between them, which Watch::flashes() needs to count two.
const std::string kTwoSnaps = R"({"time": 1.0, "name": "snap"}, {"time": 1.6, "name": "snap"})";

void writeLogo(const fs::path& root, const std::string& events) {
    const fs::path rig = root / "rigData";
    fs::create_directories(rig);
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before any page reads it.
    std::ofstream(rig / "logo.json") << logoJson(events);
    const fs::path fx = fs::path(ORBELUNE_FIXTURES) / "skeleton";
    for (const char* f : {"fixture.png", "fixture2.png"})
        fs::copy_file(fx / f, rig / f, fs::copy_options::overwrite_existing);
    // Both atlas names get the same fixture atlas, so the rig looks the same whichever of the two
    // is loaded.
    for (const char* a : {"logo.atlas", "logo@2.atlas"})
        fs::copy_file(fx / "fixture.atlas", rig / a, fs::copy_options::overwrite_existing);
}

FixtureOptions logoOptions(bool demo = false) {
    return FixtureOptions{.device = "2048x1536@Pixel", .demoAssets = demo, .beforeStart = [](book::Book& b) {
                              b.registry->add<book::PageLang>("lang");
                              b.registry->add<book::PageLogo>("logo");
                          }};
}

// Samples the viewfinder and the flash every frame.
struct Watch {
    // The four vectors grow together, one entry per sampled frame, so one index means the same
    // frame in each.
    std::vector<float> flash, scopesScale, scopesAlpha, logoAlpha;
    // Counts rising edges through 0.5, not bright frames. Samples 0, 0.7, 1, 0.4, 0.8 give 2: the
    // step to 0.7 and the step to 0.8. A flash that is already bright in the first sample is not
    // counted.
    int flashes() const {
        int n = 0;
        for (size_t i = 1; i < flash.size(); ++i)
            if (flash[i] >= 0.5f && flash[i - 1] < 0.5f) ++n;
        return n;
    }
};

struct LogoPage {
    // Declared first, so it is destroyed last: the destructor and the listener's captures still
    // find a live engine.
    BookFixture f;
    Watch watch;
    engine::ListenerId listener = 0;

    // `events` has two distinct "nothing" values: nullopt writes no skeleton files, while an empty
    // string writes a skeleton whose "logo" has no events.
    explicit LogoPage(const std::string& lang = "en", std::optional<std::string> events = kTwoSnaps,
                      FixtureOptions o = logoOptions())
        : f(std::move(o)) {
        if (events) writeLogo(f.assetDir(), *events);
        // EXPECT, because gtest's fatal assertions cannot be used in a constructor. Each test
        // therefore follows with its own ASSERT on the logo page.
        EXPECT_TRUE(f.untilPage("lang", 1000));
        // Set before the page change, since the page chooses its track-0 sequence by this
        // language.
        f.gal().lang = lang;
        f.gal().changePage(book::PageId("logo"));
        // page() is null while the language page is still current, so this waits for the logo
        // module itself. Sampling starts here, ahead of each test's own wait for the logo page.
        EXPECT_TRUE(f.advanceUntil([&] { return f.pageCycle().page() && page(); }, 1000));
        // The lambda holds `this`, so the id is kept for the destructor to remove it.
        listener = f.eng().events.addFrameListener([this](const engine::FrameEvent&) {
            auto p = page();
            if (!p || !p->objects()) return;
            auto fl = p->objects()->get("flash");
            auto sc = p->objects()->get("scopes");
            auto lg = p->groups["logo"];
            // One missing object drops the whole frame, which keeps the four vectors the same
            // length.
            if (!fl || !sc || !lg) return;
            watch.flash.push_back(fl->alpha);
            watch.scopesScale.push_back(sc->xScale);
            watch.scopesAlpha.push_back(sc->alpha);
            watch.logoAlpha.push_back(lg->alpha);
        });
    }
    ~LogoPage() { f.eng().events.removeFrameListener(listener); }
    // Null as soon as another page is current. Tests that read objects through it must do so
    // before the turn to the title page.
    std::shared_ptr<book::PageLogo> page() { return std::dynamic_pointer_cast<book::PageLogo>(f.pageCycle().page()); }
    // Time in ms of the first matching record, or -1 if there is none. The callers' comparisons
    // fail on -1, so a missing event cannot pass for an early one.
    double traceTime(const std::string& ev, const std::function<bool(const nlohmann::json&)>& pred) {
        for (auto& r : f.trace(ev))
            if (pred(r)) return r["t"];
        return -1;
    }
};

}  // namespace

TEST(PageLogo, PlaysTheLogoInTheBooksLanguageOnTrackZeroAndTheMainSequenceOnTrackOne) {
    struct Case {
        std::string lang, seq;
    };
    // "de" has no sequence of its own in the fixture skeleton, so it must fall back to "logo_en".
    // A new LogoPage per case starts with an empty trace.
    for (const Case& c : {Case{"en", "logo_en"}, Case{"fr", "logo_fr"}, Case{"de", "logo_en"}}) {
        SCOPED_TRACE(c.lang);
        LogoPage lp(c.lang);
        ASSERT_TRUE(lp.f.untilPage("logo", 1000));
        lp.f.frames(3);
        auto anims = lp.f.trace("anim");
        ASSERT_EQ(anims.size(), 2u);
        EXPECT_EQ(anims[0]["obj"], "logo");
        EXPECT_EQ(anims[0]["track"], 0);
        EXPECT_EQ(anims[0]["seq"], c.seq);
        EXPECT_EQ(anims[1]["track"], 1);
        EXPECT_EQ(anims[1]["seq"], "logo");
        auto rig = book::rigOf(lp.page()->objects()->get("logo"));
        ASSERT_TRUE(rig);
        EXPECT_FALSE(rig->state()->current(1)->loop());
        EXPECT_FALSE(rig->state()->current(0)->loop());
    }
}

TEST(PageLogo, SceneBottomToTopAndTheLogoShowsAfter100Ms) {
    LogoPage lp;
    ASSERT_TRUE(lp.f.untilPage("logo", 1000));
    auto page = lp.page();
    std::vector<std::string> order;
    for (auto& c : lp.f.pageCycle().pageGroup()->children()) order.push_back(c->name);
    // Children are listed in drawing order, the first at the bottom.
    EXPECT_EQ(order, (std::vector<std::string>{"bg", "logo", "snap"}));
    auto holder = page->objects()->get("logo");
    EXPECT_EQ(holder->parent(), page->groups["logo"].get());
    // The centre of the 2048x1536 page: 2048 / 2 and 1536 / 2.
    EXPECT_FLOAT_EQ(holder->x, 1024);
    EXPECT_FLOAT_EQ(holder->y, 768);
    EXPECT_FLOAT_EQ(page->groups["logo"]->alpha, 0.01f);
    EXPECT_EQ(lp.f.pageCycle().page()->parts().size(), 2u);
    lp.f.advance(150);
    EXPECT_FLOAT_EQ(page->groups["logo"]->alpha, 1);
    // The viewfinder zooms in from 1.3 to 1 and up to 0.6 between 250 and 650 ms.
    ASSERT_FALSE(lp.watch.scopesScale.empty());
    const auto& s = lp.watch.scopesScale;
    // The largest sample is the starting scale, which proves that sampling began before the zoom
    // moved.
    EXPECT_FLOAT_EQ(*std::max_element(s.begin(), s.end()), 1.3f);
    // 150 + 550 = 700 ms after the page has shown, just past the zoom's end at 650 ms.
    lp.f.advance(550);
    auto sc = page->objects()->get("scopes");
    EXPECT_FLOAT_EQ(sc->xScale, 1);
    EXPECT_FLOAT_EQ(sc->alpha, 0.6f);
    // It takes no touch: nothing on it has a dispatch.
    for (const auto& name : page->objects()->names())
        if (auto o = page->objects()->get(name)) {
            EXPECT_FALSE(book::pageObject(o)->event) << name;
        }
}

TEST(PageLogo, EveryTrackOneEventSnapsTheViewfinderAndFlashes) {
    LogoPage lp;
    ASSERT_TRUE(lp.f.untilPage("logo", 1000));
    lp.f.advance(2100);  // both events (1.0 s, 1.6 s into "logo")
    EXPECT_EQ(lp.watch.flashes(), 2);
    // The snap: in to 0.6, flash at its end, back to 1, then the viewfinder fades out.
    const auto& s = lp.watch.scopesScale;
    // The opening zoom never goes below 1, so a minimum near 0.6 can only come from a snap. The
    // tolerance is there because a frame need not fall exactly on the lowest point.
    EXPECT_NEAR(*std::min_element(s.begin(), s.end()), 0.6f, 0.02f);
    EXPECT_FLOAT_EQ(lp.page()->objects()->get("flash")->alpha, 0);
    // 2100 + 1200 = 3300 ms. The turn is due at about 2000 + 2000 = 4000 ms, so page() is still
    // the logo page below.
    lp.f.advance(1200);
    EXPECT_FLOAT_EQ(lp.page()->objects()->get("scopes")->alpha, 0);
    EXPECT_FLOAT_EQ(lp.page()->objects()->get("scopes")->xScale, 1);
}

TEST(PageLogo, ASequenceWithoutEventsNeitherSnapsNorFlashes) {
    LogoPage lp("en", std::string(""));
    ASSERT_TRUE(lp.f.untilPage("logo", 1000));
    // Long enough for any snap to have shown, yet short of the turn at about 4000 ms, so the
    // viewfinder can still be read.
    lp.f.advance(3500);
    EXPECT_EQ(lp.watch.flashes(), 0);
    // Only a snap fades the viewfinder out; without one it keeps the 0.6 of its zoom.
    EXPECT_FLOAT_EQ(lp.page()->objects()->get("scopes")->alpha, 0.6f);
    ASSERT_TRUE(lp.f.untilPage("title", 3000));
}

TEST(PageLogo, TitlePage2000MsAfterTrackOneCompletesWithFadeWhiteOutAndCamWhiteIn) {
    LogoPage lp;
    ASSERT_TRUE(lp.f.untilPage("logo", 1000));
    ASSERT_TRUE(lp.f.untilPage("title", 8000));
    lp.f.frames(3);  // the in half starts 1 ms after the title page has shown
    // Track 1 alone matters: the language sequence on track 0 lasts 1.0 s and must not start the
    // countdown.
    const double start = lp.traceTime("anim", [](const nlohmann::json& r) { return r["track"] == 1; });
    ASSERT_GT(start, 0);
    const double done = lp.traceTime("diag", [](const nlohmann::json& r) {
        return std::string(r["msg"]).find("complete, track 1, logo") != std::string::npos;
    });
    ASSERT_GT(done, 0);
    EXPECT_NEAR(done - start, 2000, 20);  // "logo" lasts 2.0 s
    const double out = lp.traceTime("tran", [](const nlohmann::json& r) {
        return r["half"] == "out" && r["kind"] == "fadeWhite";
    });
    // Measured from the completion, not from the page's showing, so the fade begins about 4000 ms
    // after track 1 started.
    EXPECT_NEAR(out - done, 2000, 20);
    const double in = lp.traceTime("tran", [](const nlohmann::json& r) {
        return r["half"] == "in" && r["kind"] == "camWhite";
    });
    EXPECT_GT(in, out);
    // The newest "page" record is the title's, and its "last" names the page it came from.
    EXPECT_EQ(lp.f.trace("page").back()["last"], "logo");
}

TEST(PageLogo, AMissingLogoSkeletonStillTurnsToTheTitlePage) {
    LogoPage lp("en", std::nullopt);  // no skeleton files at all
    ASSERT_TRUE(lp.f.untilPage("logo", 1000));
    lp.f.frames(3);
    EXPECT_TRUE(lp.f.diagSeen("has no sequence \"logo\""));
    EXPECT_TRUE(lp.f.trace("anim").empty());
    const double shown = lp.traceTime("page", [](const nlohmann::json& r) { return r["id"] == "logo"; });
    ASSERT_TRUE(lp.f.untilPage("title", 4000));
    const double out = lp.traceTime("tran", [](const nlohmann::json& r) { return r["kind"] == "fadeWhite"; });
    // With no track 1 to complete, the 2000 ms run from the page's showing. A turn that hung on
    // the completion alone would never come.
    EXPECT_NEAR(out - shown, 2000, 50);
}

TEST(PageLogo, ARebuiltPageTurnsOnce) {
    // Reached again (the page map's title bubble, or reading again): a fresh module and
    // one change to the title page per visit.
    LogoPage lp;
    ASSERT_TRUE(lp.f.untilPage("logo", 1000));
    lp.f.advance(500);
    // At 500 ms the first visit's "logo" has about 1.5 s left, so its completion and its delayed
    // turn are both still pending when the page is replaced.
    lp.f.gal().changePage(book::PageId("logo"));
    ASSERT_TRUE(lp.f.untilPage("title", 10000));
    // Longer than the 2000 ms delay, so a second turn left over from the first visit would show up
    // in the count.
    lp.f.advance(3000);
    int titles = 0;
    for (auto& p : lp.f.trace("page"))
        if (p["id"] == "title") ++titles;
    EXPECT_EQ(titles, 1);
}

// ---- The opening on the demo assets ----------------------------------------------------------

TEST(PageLogoDemo, LanguagePageFrenchLogoAndTitle) {
    if (!fs::exists(fs::path(ORBELUNE_ASSETS) / "rigData/logo.json")) GTEST_SKIP() << "demo assets not generated";
    BookFixture f(logoOptions(true));
    ASSERT_TRUE(f.untilPage("lang", 1000));
    f.frames(2);
    ASSERT_TRUE(f.tap("bub_fr"));
    ASSERT_TRUE(f.untilPage("logo", 2000));
    ASSERT_TRUE(f.untilPage("title", 12000));
    auto anims = f.trace("anim");
    // At least two, since the title page may add sequences of its own; the first two belong to the
    // logo page.
    ASSERT_GE(anims.size(), 2u);
    EXPECT_EQ(anims[0]["seq"], "logo_fr");
    EXPECT_EQ(anims[1]["seq"], "logo");
    int pops = 0;
    for (auto& p : f.trace("play"))
        if (p["clip"] == "pop1") {
            ++pops;
            EXPECT_EQ(p["file"], "audio/btn_pop.ogg");
        }
    EXPECT_EQ(pops, 1);
    // Every picture, atlas and skeleton of both pages was there.
    for (const auto& l : f.eng().diag.history()) {
        EXPECT_EQ(l.find("image missing"), std::string::npos) << l;
        EXPECT_EQ(l.find("cannot be read"), std::string::npos) << l;
        EXPECT_EQ(l.find("has no sequence"), std::string::npos) << l;
    }
}
