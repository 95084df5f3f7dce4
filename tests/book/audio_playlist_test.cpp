// The page music scripts: what each script starts, the chains driven by natural ends,
// music carried from page to page and its demotion, and the end of every chain at the
// page change.
#include "book/framework/audio_playlist.h"
#include "book/framework/page_text.h"

#include <set>

#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;

// A desktop profile: the ".ogg" names of the demo files. The generated clips last 500 ms
// (sounds) and 4000 ms (streams) unless a test names other durations.
FixtureOptions opts(std::map<std::string, double> durations = {}) {
    return FixtureOptions{.device = "2048x1536", .durations = std::move(durations)};
}

// A page text that shows and says nothing.
struct SilentText : PageText {
    using PageText::PageText;
    void create(const PageTextOptions&) override {}
    void part() override {}
    void dispose() override {}
};

FixtureOptions silent(FixtureOptions o) {
    o.pageText = [](Book& b) { return std::make_unique<SilentText>(b); };
    return o;
}

// The book under test, with a silent page text: the parts advance only when the test
// calls partPlay, and no narration lowers the music.
struct Music {
    explicit Music(FixtureOptions o = opts()) : f(silent(std::move(o))) {
        for (auto& [id, n] : kParts) f.setTestPage(id, n);
        f.frames(3);  // the language page has started
    }
    // The number of parts of each page with music.
    static inline const std::map<PageId, int> kParts{{"logo", 2}, {"title", 1}, {"1", 4},  {"2", 5},  {"3", 3},
                                                     {"4", 3},    {"5", 1},     {"6", 4},  {"7", 2},  {"8", 2},
                                                     {"9", 3},    {"10", 3},    {"11", 5}, {"12", 1}, {"13", 5},
                                                     {"14", 3},   {"15", 5},    {"16", 4}, {"17", 5}, {"18", 3},
                                                     {"19", 3},   {"20", 2}};

    Gal& gal() { return f.gal(); }
    AudioPlayer& audio() { return f.audio(); }
    PageCycle& pageCycle() { return f.pageCycle(); }

    // Goes to a page and lets part 1 and its script run.
    void go(const PageId& id, PageChangeRequest req = {}) {
        if (std::holds_alternative<std::monostate>(req)) req = PageChangeRecord{.page = id, .tranOut = "tranOff"};
        gal().changePage(req);
        ASSERT_TRUE(f.untilPage(id)) << id;
        f.frames(3);
        ASSERT_EQ(gal().partCur, 1);
    }
    // Plays the parts up to n; each part's script has run on return.
    void toPart(int n) {
        while (gal().partCur < n) {
            gal().partPlay();
            f.frames(2);
        }
    }
    // Plays on past the last part: the book turns to the next page, by its page table.
    void readOn() {
        const PageId from = gal().pageCur;
        const int parts = static_cast<int>(pageCycle().page()->parts().size());
        while (pageCycle().partCounter() < parts) gal().partPlay();
        gal().partPlay();
        ASSERT_TRUE(f.untilPage(pageIdOf(*storyNumber(from) + 1)));
        f.frames(3);
    }
    // What the page map and the settings menu do: demote every carried clip, then change.
    void jump(const PageId& id) {
        audio().globalToLocal();
        go(id, PageChangeRecord{.page = id, .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
    }

    // The "play" events of the trace from record `from` on, of the named clips (all when empty).
    std::vector<nlohmann::json> plays(size_t from = 0, const std::set<std::string>& clips = {}) const {
        std::vector<nlohmann::json> out;
        const auto& all = f.traceAll();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i]["ev"] == "play" && (clips.empty() || clips.count(all[i]["clip"].get<std::string>())))
                out.push_back(all[i]);
        return out;
    }
    std::vector<std::string> names(const std::vector<nlohmann::json>& ps) const {
        std::vector<std::string> out;
        for (auto& p : ps) out.push_back(p["clip"]);
        return out;
    }
    size_t mark() const { return f.traceAll().size(); }
    // The channels on which a clip of that name is playing now.
    int playingNow(const std::string& clip) {
        auto& m = f.mixer();
        int n = 0;
        for (int ch = 0; ch < m.channels(); ++ch)
            if (m.isPlaying(ch) && m.clipOn(ch) && m.clipOn(ch)->name == clip) ++n;
        return n;
    }
    bool playing(const std::string& clip) { return audio().isChannelPlaying({.name = clip}); }

    BookFixture f;
};

constexpr double kFrame = engine::kFrameMs;

// ---------------------------------------------------------------------------
// Page 1 into page 2: the title theme carried over

TEST(PageMusic, PageOnePartOnePlaysStabThenTheLoopsHalfASecondLater) {
    Music m;
    const size_t from = m.mark();
    m.go("1");
    m.f.advance(600);
    auto ps = m.plays(from);
    ASSERT_EQ(m.names(ps), (std::vector<std::string>{"stab", "magma", "roar"}));
    const double t0 = ps[0]["t"];
    for (int i : {1, 2}) {
        EXPECT_NEAR(ps[i]["t"].get<double>() - t0, 500, kFrame) << ps[i]["clip"];
        EXPECT_EQ(ps[i]["loops"], -1) << ps[i]["clip"];
    }
    EXPECT_EQ(ps[0]["loops"], 0);
    EXPECT_FLOAT_EQ(ps[1]["vol"].get<float>(), 0.25f);
    EXPECT_FLOAT_EQ(ps[2]["vol"].get<float>(), 1.f);
    EXPECT_EQ(ps[1]["file"], "audio/stream/sfx_magma.ogg");
}

TEST(PageMusic, ReadingPageOneIntoPageTwoCarriesTheTitleThemeWithoutAReplay) {
    Music m;
    m.go("1");
    m.f.advance(600);
    size_t from = m.mark();
    m.toPart(2);
    m.f.advance(1100);
    // Part 2: the loops stop, the title theme fades in over a second.
    auto stops = m.f.trace("stop");
    std::set<std::string> stopped;
    for (auto& s : stops)
        if (!s["natural"].get<bool>()) stopped.insert(s["clip"]);
    EXPECT_TRUE(stopped.count("magma") && stopped.count("roar"));
    auto title = m.plays(from, {"title"});
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0]["loops"], -1);
    const int ch = title[0]["ch"];
    const ClipRecord* r = m.audio().record("title");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->globalList);

    from = m.mark();
    m.readOn();
    ASSERT_EQ(m.gal().pageCur, "2");
    EXPECT_TRUE(m.f.diagSeen("AUDIO ALREADY LOADED title")) << "page 2's own entry is skipped";
    EXPECT_TRUE(m.plays(from, {"title"}).empty()) << "not played again";
    r = m.audio().record("title");
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->channel);
    EXPECT_EQ(*r->channel, ch) << "on its channel";
    EXPECT_TRUE(m.f.mixer().isPlaying(ch));
    EXPECT_EQ(r->focus, "local") << "demoted: the next page change ends it";
    EXPECT_FALSE(r->globalList);
    EXPECT_FLOAT_EQ(m.f.mixer().volume(ch), 1.f);

    // Part 3: from 1000 ms on the theme fades out over 10 s; the ambience fades in.
    m.toPart(3);
    const size_t f3 = m.mark();
    const double t3 = m.f.now();
    m.f.advance(1100);
    std::vector<nlohmann::json> fades;
    for (size_t i = f3; i < m.f.traceAll().size(); ++i) {
        auto& e = m.f.traceAll()[i];
        if (e["ev"] == "fade" && e["ch"] == ch) fades.push_back(e);
    }
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_NEAR(fades[0]["t"].get<double>() - t3, 1000, 2 * kFrame);
    EXPECT_FLOAT_EQ(fades[0]["to"].get<float>(), 0.f);
    EXPECT_EQ(fades[0]["ms"], 10000.0);
    EXPECT_TRUE(m.playing("amb"));

    // The next page change frees the demoted theme.
    m.readOn();
    m.f.frames(2);
    EXPECT_FALSE(m.audio().record("title"));
    EXPECT_FALSE(m.f.mixer().isPlaying(ch));
}

TEST(PageMusic, PageTwoReachedOtherwiseStartsTheTitleTheme) {
    struct Case {
        const char* from;
        bool titleCarried;  // page 1's part 2 ran before the jump
    };
    for (Case c : {Case{"lang", false}, Case{"1", true}, Case{"5", false}}) {
        SCOPED_TRACE(c.from);
        Music m;
        if (std::string(c.from) != "lang") m.go(c.from);
        if (c.titleCarried) {
            m.toPart(2);
            m.f.frames(2);
            ASSERT_TRUE(m.playing("title"));
        }
        const size_t from = m.mark();
        m.jump("2");
        auto title = m.plays(from, {"title"});
        ASSERT_EQ(title.size(), 1u);
        EXPECT_FLOAT_EQ(title[0]["vol"].get<float>(), 0.75f);
        EXPECT_EQ(title[0]["loops"], -1);
        EXPECT_EQ(title[0]["file"], "audio/stream/theme-bop.ogg");
        EXPECT_EQ(m.audio().record("title")->focus, "local");
    }
}

// ---------------------------------------------------------------------------
// Page 19: the bleep countdown

TEST(PageMusic, PageNineteenBleepsFallFromPointSixFiveEveryOneAndAHalfSecondsThenStop) {
    Music m;
    m.go("19");
    const size_t from = m.mark();
    m.toPart(2);
    m.f.advance(1500 * 16);
    auto ps = m.plays(from, {"bleep"});
    ASSERT_EQ(ps.size(), 12u);
    for (size_t i = 0; i < ps.size(); ++i) {
        const double want = i < 11 ? 0.65 - 0.05 * static_cast<double>(i) : 0.0;
        EXPECT_NEAR(ps[i]["vol"].get<double>(), want, 1e-6) << "bleep " << i + 1;
        if (i > 0) {
            EXPECT_NEAR(ps[i]["t"].get<double>() - ps[i - 1]["t"].get<double>(), 1500, kFrame) << i;
        }
    }
    // The timer ticks on silently until part 3 ends it.
    EXPECT_TRUE(m.gal().timerStash.count("bleep"));
    const size_t p3 = m.mark();
    m.toPart(3);
    m.f.frames(2);
    EXPECT_FALSE(m.gal().timerStash.count("bleep"));
    EXPECT_EQ(m.names(m.plays(p3)), (std::vector<std::string>{"snap"}));
    m.f.advance(5000);
    EXPECT_TRUE(m.plays(p3, {"bleep"}).empty());
}

// ---------------------------------------------------------------------------
// Chains driven by natural ends

TEST(PageMusic, ChainsFollowNaturalEnds) {
    struct Case {
        PageId page;
        int part;
        double ms;
        std::vector<std::string> want;  // the clips of the chain, in order of their starts
        std::set<std::string> clips;
    };
    const std::vector<Case> cases{
        // The melody with its bed clips, each melody end driving the next step.
        {"3",
         2,
         9000,
         {"melo1", "sound1", "melo2", "sound1", "melo3", "sound2"},
         {"melo1", "melo2", "melo3", "melo4", "sound1", "sound2"}},
        // The machine every 1000 ms after its end; "call" with every other one, from the first.
        {"6", 2, 4500, {"call", "machine", "machine", "call", "machine"}, {"call", "machine"}},
        // Each clip once, the other at its end.
        {"14", 2, 1200, {"grevok1", "grevok2", "grevok1", "grevok2"}, {"grevok1", "grevok2"}},
        {"10", 3, 1000, {"rats3", "rats3"}, {"rats3"}},
        {"11", 3, 800, {"mStart", "mIdle"}, {"mStart", "mIdle"}},
        {"19", 1, 4300, {"beats19_1", "beats19_2"}, {"beats19_1", "beats19_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + c.page);
        Music m(opts({{"audio/stream/p3-melo1.ogg", 3000},
                      {"audio/stream/p3-melo2.ogg", 3000},
                      {"audio/stream/p3-sound1.ogg", 2500},
                      {"audio/stream/p3-sound2.ogg", 2500}}));
        const size_t from = m.mark();
        m.go(c.page);
        m.toPart(c.part);
        m.f.advance(c.ms);
        EXPECT_EQ(m.names(m.plays(from, c.clips)), c.want);
    }
}

TEST(PageMusic, PageThreeBedClipsGoOnAloneAfterTheMelodyEnds) {
    Music m(opts({{"audio/stream/p3-melo1.ogg", 3000},
                  {"audio/stream/p3-sound1.ogg", 2000},
                  {"audio/stream/p3-sound2.ogg", 2000}}));
    m.go("3");
    m.toPart(2);
    EXPECT_EQ(m.gal().melo, std::optional<bool>(true));
    m.f.advance(500);
    const size_t from = m.mark();
    m.toPart(3);  // melody off: melo1 plays out and starts nothing
    EXPECT_EQ(m.gal().melo, std::optional<bool>(false));
    m.f.advance(8200);
    auto ps = m.plays(from, {"melo1", "melo2", "melo3", "melo4", "sound1", "sound2", "call"});
    // Each bed end picks the next bed by the melody number, which counts on from 2; the
    // melody's own end (3000 ms after part 2) sets it back to 1 in between:
    // sound1 (m 2), melody ends (m 1), sound1 (m 1), sound1 (m 2), sound2 (m 3);
    // "call" at once and every 4 s.
    EXPECT_EQ(m.names(ps), (std::vector<std::string>{"call", "sound1", "sound1", "call", "sound1", "sound2", "call"}));
    EXPECT_TRUE(m.playing("skerrin"));
}

TEST(PageMusic, ChainsStopAtAPageChange) {
    struct Case {
        PageId page;
        int part;
        double ms;  // before the page is left
        std::set<std::string> clips;
    };
    const std::vector<Case> cases{
        {"3", 2, 3000, {"melo1", "melo2", "melo3", "melo4", "sound1", "sound2"}},
        {"3", 3, 500, {"sound1", "sound2", "call"}},
        {"6", 2, 1700, {"call", "machine"}},
        {"14", 2, 700, {"grevok1", "grevok2"}},
        {"10", 3, 200, {"rats3"}},
        {"11", 3, 200, {"mStart", "mIdle"}},
        {"19", 1, 1000, {"beats19_1", "beats19_2"}},
        {"19", 2, 2000, {"bleep"}},
        {"15", 5, 5000, {"theme16_1", "theme16_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + c.page + " part " + std::to_string(c.part));
        Music m;
        const size_t from = m.mark();
        m.go(c.page);
        m.toPart(c.part);
        m.f.advance(c.ms);
        ASSERT_FALSE(m.plays(from, c.clips).empty());
        m.jump("about");
        const size_t after = m.mark();
        m.f.advance(20000);
        EXPECT_TRUE(m.plays(after, c.clips).empty()) << m.names(m.plays(after, c.clips)).front();
        for (auto& clip : c.clips) EXPECT_FALSE(m.playing(clip)) << clip;
    }
}

// ---------------------------------------------------------------------------
// Carried music on later pages

TEST(PageMusic, CarriedClipsAreTestedAndDemotedOnTheFollowingPage) {
    struct Case {
        PageId page;  // its last part starts the clip
        std::string clip;
        PageId next;  // tests and demotes it in part 1
    };
    for (Case c : {Case{"9", "theme", "10"}, Case{"10", "eerie", "11"}, Case{"19", "beats19_2", "20"}}) {
        SCOPED_TRACE(c.clip);
        Music m(opts({{"audio/stream/theme-19a.ogg", 300}}));
        m.go(c.page);
        m.toPart(static_cast<int>(m.pageCycle().page()->parts().size()));
        m.f.advance(600);
        ASSERT_TRUE(m.playing(c.clip));
        const int ch = *m.audio().record(c.clip)->channel;
        const size_t from = m.mark();
        m.readOn();
        ASSERT_EQ(m.gal().pageCur, c.next);
        EXPECT_TRUE(m.plays(from, {c.clip}).empty()) << "goes on, not started again";
        EXPECT_TRUE(m.f.mixer().isPlaying(ch));
        EXPECT_EQ(m.audio().record(c.clip)->focus, "local");
    }
}

// A carried clip that a page only tests stays carried until a later page demotes it.
TEST(PageMusic, MusicCrossesSeveralPagesUntilAScriptDemotesIt) {
    struct Case {
        PageId page;
        int part;  // starts the clip
        std::string clip;
        // Read on from there: focus on each following page, then freed on the next.
        std::vector<std::string> focus;
    };
    for (const Case& c : {Case{"3", 3, "skerrin", {"global", "local"}}, Case{"7", 1, "machine", {"global", "local"}}}) {
        SCOPED_TRACE(c.clip);
        Music m;
        m.go(c.page);
        m.toPart(c.part);
        m.f.advance(500);
        ASSERT_TRUE(m.playing(c.clip));
        const int ch = *m.audio().record(c.clip)->channel;
        const size_t from = m.mark();
        for (const std::string& want : c.focus) {
            m.readOn();
            const ClipRecord* r = m.audio().record(c.clip);
            ASSERT_TRUE(r) << m.gal().pageCur;
            EXPECT_EQ(r->focus, want) << m.gal().pageCur;
            EXPECT_EQ(r->channel, std::optional<int>(ch)) << m.gal().pageCur;
            EXPECT_TRUE(m.f.mixer().isPlaying(ch)) << m.gal().pageCur;
        }
        EXPECT_TRUE(m.plays(from, {c.clip}).empty()) << "never started again";
        m.readOn();
        EXPECT_FALSE(m.audio().record(c.clip)) << "freed at the change after its demotion";
    }
}

TEST(PageMusic, PageSeventeenPlaysTheCrashUnlessItCameFromPageSixteen) {
    for (const char* from : {"16", "12"}) {
        SCOPED_TRACE(from);
        Music m;
        m.go(from);
        if (std::string(from) == "16") {
            m.toPart(4);
            m.f.frames(2);
        }
        const size_t mark = m.mark();
        if (std::string(from) == "16") m.readOn();
        else m.jump("17");
        ASSERT_EQ(m.gal().pageCur, "17");
        EXPECT_EQ(m.plays(mark, {"crash"}).size(), std::string(from) == "16" ? 0u : 1u);
        EXPECT_EQ(m.audio().record("crash")->focus, "local");
        EXPECT_EQ(m.plays(mark, {"machine"}).size(), 1u);
    }
}

// Page 15's pairs play 1, 1, 2, 2, 1 ...; the clip that plays when the page turns goes on
// into page 16, whose own pairs (2, 2, 1, 1 ...) begin only when it has ended.
TEST(PageMusic, ThemePairsRunOnIntoPageSixteenAndItsOwnPairsBeginAfterTheCarriedClip) {
    Music m;
    m.go("15");
    size_t from = m.mark();
    m.toPart(5);
    m.f.advance(4000 * 4 + 1000);
    const std::set<std::string> themes{"theme16_1", "theme16_2"};
    EXPECT_EQ(m.names(m.plays(from, themes)),
              (std::vector<std::string>{"theme16_1", "theme16_1", "theme16_2", "theme16_2", "theme16_1"}));
    from = m.mark();
    m.readOn();  // "theme16_1" plays on into page 16
    ASSERT_EQ(m.gal().pageCur, "16");
    EXPECT_TRUE(m.playing("theme16_1"));
    EXPECT_TRUE(m.f.book().audio_playlist->waiting());
    EXPECT_EQ(m.audio().record("theme16_1")->focus, "local");
    m.f.advance(4000 * 4);
    auto ps = m.plays(from, themes);
    ASSERT_GE(ps.size(), 3u);
    const auto got = m.names(ps);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 3),
              (std::vector<std::string>{"theme16_2", "theme16_2", "theme16_1"}));
    // The carried clip had ended before page 16's first pair began.
    double carriedEnd = -1;
    for (size_t i = from; i < m.f.traceAll().size() && carriedEnd < 0; ++i) {
        auto& e = m.f.traceAll()[i];
        if (e["ev"] == "stop" && e["clip"] == "theme16_1" && e["natural"].get<bool>()) carriedEnd = e["t"];
    }
    ASSERT_GE(carriedEnd, 0);
    EXPECT_GE(ps[0]["t"].get<double>(), carriedEnd);
    EXPECT_LE(ps[0]["t"].get<double>(), carriedEnd + 3 * kFrame);
    EXPECT_FALSE(m.f.book().audio_playlist->waiting());
}

TEST(PageMusic, PageSixteenReachedWithoutACarriedClipBeginsItsPairsOnTheNextFrame) {
    Music m;
    const size_t from = m.mark();
    m.go("16");
    auto ps = m.plays(from, {"theme16_1", "theme16_2"});
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0]["clip"], "theme16_2");
    EXPECT_FALSE(m.f.book().audio_playlist->waiting());
}

TEST(PageMusic, APartWithoutAScriptChangesNothing) {
    Music m;
    m.go("1");
    m.toPart(2);
    m.f.advance(1500);
    EXPECT_EQ(m.f.book().audio_playlist->script("1", 3), nullptr);
    const size_t from = m.mark();
    m.toPart(3);
    m.f.advance(1000);
    EXPECT_TRUE(m.plays(from).empty());
    for (size_t i = from; i < m.f.traceAll().size(); ++i) {
        EXPECT_NE(m.f.traceAll()[i]["ev"], "fade");
        EXPECT_NE(m.f.traceAll()[i]["ev"], "stop");
    }
    EXPECT_TRUE(m.playing("title"));
}

TEST(PageMusic, ScriptsExistForEveryScriptedPart) {
    Music m;
    auto& pl = *m.f.book().audio_playlist;
    const std::map<PageId, int> parts{{"logo", 1}, {"title", 1}, {"1", 2},  {"2", 5},  {"3", 3},  {"4", 3},
                                      {"5", 1},    {"6", 2},     {"7", 2},  {"8", 2},  {"9", 3},  {"10", 3},
                                      {"11", 5},   {"12", 1},    {"13", 5}, {"14", 3}, {"15", 5}, {"16", 4},
                                      {"17", 3},   {"18", 1},    {"19", 3}, {"20", 2}};
    for (auto& [page, n] : parts) {
        for (int k = 1; k <= n; ++k) EXPECT_NE(pl.script(page, k), nullptr) << page << " part " << k;
        EXPECT_EQ(pl.script(page, n + 1), nullptr) << page;
    }
    for (const char* p : {"lang", "about", "testsync"}) EXPECT_EQ(pl.script(p, 1), nullptr) << p;
}

// ---------------------------------------------------------------------------
// A wait or a chain belongs to the visit that started it

// Page 15 built again at once while its pairs run (their clips are flagged to carry, and
// nothing demoted them): the clip playing at the rebuild plays out, and its end must not
// start the old visit's next link beside the new visit's own pairs.
TEST(PageMusicVisits, ARebuiltPageRunsOnlyItsOwnChain) {
    Music m;
    m.go("15");
    m.toPart(5);
    m.f.advance(1000);
    ASSERT_TRUE(m.playing("theme16_1"));
    const int carried = *m.audio().record("theme16_1")->channel;
    const engine::ClipPtr clip = m.f.mixer().clipOn(carried);
    m.go("15", PageChangeRecord{.page = "15", .tranOut = "tranOff"});
    ASSERT_EQ(m.f.book().audio_playlist->visits(), 2);  // left lang, left 15
    EXPECT_TRUE(m.f.mixer().isPlaying(carried)) << "carried across the rebuild";
    m.toPart(5);
    // The carried clip plays out beside the new visit's first clip...
    ASSERT_TRUE(
        m.f.advanceUntil([&] { return !m.f.mixer().isPlaying(carried) || m.f.mixer().clipOn(carried) != clip; }, 5000));
    // ...and after it only the new visit's chain sounds.
    const size_t from = m.mark();
    for (int i = 0; i < 60 * 20; ++i) {
        m.f.frames(1);
        ASSERT_LE(m.playingNow("theme16_1") + m.playingNow("theme16_2"), 1) << "a second chain at frame " << i;
    }
    EXPECT_EQ(m.plays(from, {"theme16_1", "theme16_2"}).size(), 5u);
}

// Page 16 built again while its per-frame wait still waits for the carried clip: the old
// wait ends with its visit; the new visit's wait starts the one chain.
TEST(PageMusicVisits, ARebuildEndsThePendingPerFrameWait) {
    Music m;
    m.go("15");
    m.toPart(5);
    m.f.advance(500);
    m.readOn();
    ASSERT_EQ(m.gal().pageCur, "16");
    ASSERT_TRUE(m.f.book().audio_playlist->waiting());
    const size_t listeners = m.f.eng().events.frameListenerCount();
    m.gal().changePage(PageChangeRecord{.page = "16", .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
    ASSERT_TRUE(m.f.untilPage("16"));
    EXPECT_LE(m.f.eng().events.frameListenerCount(), listeners) << "the old wait is gone";
    const size_t from = m.mark();
    m.f.frames(3);
    auto ps = m.plays(from, {"theme16_1", "theme16_2"});
    ASSERT_EQ(m.names(ps), (std::vector<std::string>{"theme16_2"}));
    EXPECT_FALSE(m.f.book().audio_playlist->waiting());
    for (int i = 0; i < 60 * 20; ++i) {
        m.f.frames(1);
        ASSERT_LE(m.playingNow("theme16_1") + m.playingNow("theme16_2"), 1) << "a second chain at frame " << i;
    }
    EXPECT_EQ(m.names(m.plays(from, {"theme16_1", "theme16_2"})),
              (std::vector<std::string>{"theme16_2", "theme16_2", "theme16_1", "theme16_1", "theme16_2"}));
}

// A script's timer whose stash entry the page replaced (a name used twice is one entry)
// is not cancelled by the page change: it still must not act on the page built again.
TEST(PageMusicVisits, AStaleTimerDoesNothingOnTheRebuiltPage) {
    Music m;
    m.go("10");
    m.toPart(2);
    // The page's own timer under the same name takes the stash entry.
    m.gal().timer("wait", 60000, std::function<void()>([] {}));
    m.go("10", PageChangeRecord{.page = "10", .tranOut = "tranOff"});
    const size_t from = m.mark();
    m.f.advance(3000);
    EXPECT_TRUE(m.plays(from, {"chatter", "rats2"}).empty());
    EXPECT_TRUE(m.playing("rats1")) << "the rebuilt page's part 1 runs as usual";
}

}  // namespace

}  // namespace book
