// Story pages 1 to 5, headless on the virtual clock. Each page is built from the demo
// assets and read through all its parts to the next page, tapping what each part arms;
// then what matters on each page: page 1's zoom, swirl, camera move and the critters'
// poses with the flag of the narration; page 2's card from page 1, its sonar, automatic
// part and burst; page 3's pose cross-fades; page 4's shift and its cues on the
// narration; page 5's growth with the tilt.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "book/framework/rigtrigger.h"
#include "book/page_cycle.h"
#include "book/pages/page_1.h"
#include "book/pages/page_2.h"
#include "book/pages/page_3.h"
#include "book/pages/page_4.h"
#include "book/pages/page_5.h"
#include "book/presets/particles2.h"
#include "tests/support/book_fixture.h"

namespace {

namespace fs = std::filesystem;
using book::PageId;
using book::test::BookFixture;
using book::test::FixtureOptions;

// The lambda registers pages 1 to 5 under the ids the tests pass to changePage. With demo set to
// false the book runs on the fixture's generated folder, whose files a test may then alter. The
// device string is taken by value and moved into the options.
FixtureOptions storyOptions(bool demo = true, std::string device = "2048x1536@iPad") {
    return FixtureOptions{.device = std::move(device), .demoAssets = demo, .beforeStart = [](book::Book& b) {
                              b.registry->add<book::Page1>("1");
                              b.registry->add<book::Page2>("2");
                              b.registry->add<book::Page3>("3");
                              b.registry->add<book::Page4>("4");
                              b.registry->add<book::Page5>("5");
                          }};
}

// The demo assets (target `assets`) with the pages' art, skeletons, sounds and narration.
#define NEED_DEMO_ASSETS() SKIP_WITHOUT_DEMO_ASSETS("rigData/weta.json")

// A book on the language page, with the story pages 1 to 5.
struct Story {
    // The fixture must stay declared before particles: that object is built from f.book(), and
    // members are destroyed in reverse order, so it goes away while the book still exists.
    BookFixture f;
    // The burst's kind in the factory (the book does not make the presets module itself).
    std::unique_ptr<book::Particles2> particles;

    // A failed start is recorded with EXPECT because googletest's fatal assertions return from the
    // function and can't be used in a constructor. The test then runs on until one of its own
    // assertions stops it.
    explicit Story(FixtureOptions o = storyOptions()) : f(std::move(o)) {
        particles = std::make_unique<book::Particles2>(f.book());
        EXPECT_TRUE(f.untilPage("lang", 2000));
    }

    // Goes to the page and waits until it has shown.
    bool open(const PageId& id) {
        // The request only begins the change; the wait gives it up to 10000 ms of virtual time,
        // and a timeout comes back as false for the caller to assert.
        f.gal().changePage(id);
        return f.untilPage(id, 10000);
    }

    template <class T>
    std::shared_ptr<T> page() {
        // The cast yields null when the current page is of another type. The returned pointer also
        // keeps the page object alive after the book has turned on, which lets a test question a
        // page that has been left.
        return std::dynamic_pointer_cast<T>(f.pageCycle().page());
    }

    engine::ObjectPtr obj(const std::string& name) { return f.book().plist->registry().get(name); }

    // Waits until part n of the page plays; its trace time, or -1.
    double untilPart(const PageId& id, int n, double maxMs = 30000) {
        // The trace is searched from its beginning, so a part that has already played returns at
        // once with the time of its first record. Tests use this after readToPart to get the exact
        // start of a part rather than the moment they noticed it.
        double t = -1;
        f.advanceUntil(
            [&] {
            for (auto& p : f.trace("part"))
                if (p["page"] == id && p["n"] == n) {
                    t = p["t"];
                    return true;
                }
            return false;
            },
            maxMs);
        return t;
    }

    // Waits for the next tap target to be armed (after `seen` arm events); its name.
    std::string untilArmed(size_t& seen, double maxMs = 30000) {
        // With seen at 0 an object armed earlier is returned straight away. When several were
        // armed since, seen jumps to the full count and only the latest name is given. On a
        // timeout the name is empty and seen stays as it was.
        std::string name;
        f.advanceUntil(
            [&] {
            auto arms = f.trace("arm");
            if (arms.size() <= seen) return false;
            seen = arms.size();
            name = arms.back()["name"];
            return true;
            },
            maxMs);
        return name;
    }

    // Reads on until `done` holds: every armed object is tapped 300 ms after it is
    // armed; `extra` runs every frame and may tap something itself (true when it did).
    bool readUntil(const std::function<bool()>& done, const std::function<bool()>& extra = {}, double maxMs = 120000) {
        // Objects armed before the call count as seen and are not tapped here. A test that lets
        // time pass between two reads must therefore call again before the next object is armed,
        // or the loop waits in vain.
        size_t seen = f.trace("arm").size();
        const double end = f.now() + maxMs;
        while (f.now() < end) {
            // Checked before anything is tapped, so a condition that already holds costs no time
            // and no tap.
            if (done()) return true;
            auto arms = f.trace("arm");
            if (arms.size() > seen) {
                seen = arms.size();
                const std::string name = arms.back()["name"];
                // The condition is not looked at during these 300 ms, so a part that follows by
                // itself may already have started when the loop looks again.
                f.advance(300);
                if (!f.tap(name)) {
                    ADD_FAILURE() << "nothing named " << name << " to tap";
                    return false;
                }
                continue;
            }
            // A true result skips the frame and goes round again, so that the effect of the tap is
            // checked first. This path runs no frame itself, so extra must return false sooner or
            // later for the clock to move on.
            if (extra && extra()) continue;
            f.frames(1);
        }
        // One last look after the time limit, for a condition that came true in the final step.
        return done();
    }
    bool shown(const PageId& id) {
        // The last page record alone is not enough: the page change must also have finished. The
        // test for an empty trace comes before back(), which needs at least one record.
        auto ps = f.trace("page");
        return !f.pageCycle().changing() && !ps.empty() && ps.back()["id"] == id;
    }
    bool readThrough(const PageId& next, const std::function<bool()>& extra = {}, double maxMs = 120000) {
        return readUntil([&] { return shown(next); }, extra, maxMs);
    }
    bool readToPart(const PageId& id, int n, const std::function<bool()>& extra = {}, double maxMs = 120000) {
        // The comparison is >= because a part can lead into the next by itself: page 2's part 3
        // follows part 2 after about 100 ms, and a read that waits for part 2 may find part 3
        // current.
        return readUntil([&] { return f.gal().pageCur == id && f.gal().partCur >= n; }, extra, maxMs);
    }

    // Numbers come in the order of play with repeats kept, so comparing the list with 1, 2, 3 and
    // so on catches a part that is skipped, played twice or out of turn.
    std::vector<int> partsOf(const PageId& id) {
        std::vector<int> out;
        for (auto& p : f.trace("part"))
            if (p["page"] == id) out.push_back(p["n"]);
        return out;
    }

    // Clips started since trace record `from`, by name.
    std::vector<nlohmann::json> plays(const std::string& clip, double fromT = 0) {
        // fromT is a virtual time in ms and is inclusive: a clip started at the very moment of a
        // tap counts when the test took the time just before tapping. The default 0 takes in the
        // whole trace.
        std::vector<nlohmann::json> out;
        for (auto& p : f.trace("play"))
            if (p["clip"] == clip && double(p["t"]) >= fromT) out.push_back(p);
        return out;
    }
    std::vector<nlohmann::json> anims(const std::string& objName, double fromT = 0) {
        // Sequences on every track are included, so a caller that cares about the track has to
        // filter by the record's "track" itself.
        std::vector<nlohmann::json> out;
        for (auto& a : f.trace("anim"))
            if (a["obj"] == objName && double(a["t"]) >= fromT) out.push_back(a);
        return out;
    }
};

// Page 1's critters answer touches again (their listener is on).
bool critterLive(Story& s, const std::string& name) {
    // The object is looked up afresh on each call, so this can be polled while page 1 changes
    // scenes. A null page object counts as not listening.
    auto o = s.obj(name);
    auto* po = book::pageObject(o);
    return po && po->event;
}

// The tap that page 1's parts 2 and 3 wait for: a critter, once the narration's flag is set.
std::function<bool()> critterTaps(Story& s, std::vector<std::string> order) {
    // The position is held by a shared pointer, so copies of the returned function continue one
    // sequence instead of each starting over. The story is captured by reference and must outlive
    // the function, and order must not be empty since its size is the divisor below.
    auto next = std::make_shared<size_t>(0);
    return [&s, order, next] {
        // An unset flag counts as false. Tapping before it is set would only turn the child and
        // leave the part unchanged.
        if (!s.f.gal().rudo.value_or(false)) return false;
        const std::string name = order[*next % order.size()];
        // The flag may be set while the critters are still deaf from an earlier touch. Returning
        // false lets the reading loop run a frame and try again with the same critter.
        if (!critterLive(s, name)) return false;
        // The position moves only when a tap is really made, so worm and slug take turns: worm,
        // slug, then worm again.
        ++*next;
        return s.f.tap(name);
    };
}

}  // namespace

// ---------------------------------------------------------------------------
// Every page, read through

TEST(StoryPages1To5, EachPageReadsThroughItsPartsToTheNextPage) {
    NEED_DEMO_ASSETS();
    struct Case {
        PageId page, next;
        int parts;
    };
    // Each row holds the page, the one it must turn to and its number of parts.
    const std::vector<Case> pages{{"1", "2", 4}, {"2", "3", 5}, {"3", "4", 3}, {"4", "5", 3}, {"5", "6", 1}};
    for (const char* device : {"2048x1536@iPad", "1920x1080@Pixel:420"}) {
        for (const Case& c : pages) {
            SCOPED_TRACE(std::string(device) + ", page " + c.page);
            // A new book for each row keeps the trace and the narration flag of one page out of
            // the next.
            Story s(storyOptions(true, device));
            ASSERT_TRUE(s.open(c.page));
            // The same callback can be passed for every page, as it taps only when the flag is set
            // and the named critter listens. Elsewhere the armed objects alone carry the reading
            // on.
            ASSERT_TRUE(s.readThrough(c.next, critterTaps(s, {"worm", "slug"})));
            std::vector<int> want;
            for (int i = 1; i <= c.parts; ++i) want.push_back(i);
            EXPECT_EQ(s.partsOf(c.page), want);
            EXPECT_EQ(s.f.gal().pageLast, c.page);
        }
    }
}

TEST(StoryPages1To5, TheStoryReadsOnFromPage1ToPage6) {
    NEED_DEMO_ASSETS();
    // One book is kept for the whole run, so each page after the first is entered from the one
    // before, with whatever state that one left behind.
    Story s;
    ASSERT_TRUE(s.open("1"));
    for (const char* next : {"2", "3", "4", "5", "6"}) {
        SCOPED_TRACE(next);
        ASSERT_TRUE(s.readThrough(next, critterTaps(s, {"weta_small", "slug"})));
    }
    // The trace still holds the records of the pages already left, so their part counts can be
    // checked at the end.
    EXPECT_EQ(s.partsOf("1").size(), 4u);
    EXPECT_EQ(s.partsOf("2").size(), 5u);
}

// ---------------------------------------------------------------------------
// Story page 1

TEST(StoryPage1, ZoomsInFromTenTimesItsSizeUnderASwirlingSky) {
    NEED_DEMO_ASSETS();
    Story s;
    ASSERT_TRUE(s.open("1"));
    auto page = s.page<book::Page1>();
    ASSERT_TRUE(page);
    // Read before part 1 plays: the page must be shown at ten times its size, as the zoom belongs
    // to that part.
    EXPECT_FLOAT_EQ(page->pageGroup->xScale, 10);
    const double t1 = s.untilPart("1", 1);
    ASSERT_GE(t1, 0);
    s.f.advance(600);
    EXPECT_NEAR(page->pageGroup->xScale, 1, 1e-3);

    // The weta loops and claws at its events; the sky swirls one way and back.
    auto loops = s.anims("weta");
    ASSERT_FALSE(loops.empty());
    EXPECT_EQ(loops[0]["seq"], "loop");
    auto sky = s.obj("sky");
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->filter.kind, engine::FilterKind::Swirl);
    // Both start values lie outside the swirl's range of about -0.05 to 0.05, on the wrong side,
    // so the first sample replaces both.
    float lo = 1, hi = -1;
    for (int i = 0; i < 8; ++i) {
        s.f.advance(1000);
        lo = std::min(lo, sky->filter.intensity);
        hi = std::max(hi, sky->filter.intensity);
    }
    // Eight samples a second apart must come near both ends, beyond 0.04 each way, while none may
    // pass 0.05 by more than a rounding margin of 0.0001.
    EXPECT_LT(lo, -0.04f);
    EXPECT_GT(hi, 0.04f);
    EXPECT_GE(lo, -0.0501f);
    EXPECT_LE(hi, 0.0501f);
    EXPECT_GE(s.plays("claw").size(), 2u);
}

TEST(StoryPage1, TheWetaTapMovesTheCameraIntoSceneTwoOnce) {
    NEED_DEMO_ASSETS();
    Story s;
    ASSERT_TRUE(s.open("1"));
    size_t seen = 0;
    ASSERT_EQ(s.untilArmed(seen), "weta");
    EXPECT_EQ(s.f.trace("arm").back()["prompt"], "hitWeta");
    // Taken before the tap so that clips and sequences started by the tap itself pass the
    // inclusive time filter.
    const double tap = s.f.now();
    ASSERT_TRUE(s.f.tap("weta"));
    // A listening critter is the sign that the camera move has ended and scene two is ready, so
    // everything below may be checked without a further wait.
    ASSERT_TRUE(s.f.advanceUntil([&] { return critterLive(s, "worm"); }, 6000));
    auto page = s.page<book::Page1>();
    EXPECT_TRUE(page->cameraMoved());
    EXPECT_FALSE(page->swirling());
    EXPECT_EQ(s.plays("hitWeta", tap).size(), 1u);
    EXPECT_EQ(s.plays("swish", tap).size(), 1u);
    EXPECT_EQ(s.plays("camera", tap).size(), 1u);  // the flash after the move
    for (const char* c : {"worm", "slug", "weta_small"}) {
        auto a = s.anims(c, tap);
        // Exactly one sequence each: a second start of the scene would show up here as a second
        // cycle.
        ASSERT_EQ(a.size(), 1u) << c;
        EXPECT_EQ(a[0]["seq"], std::string("cycle_") + c);
    }
    // Scene one's objects are gone, its groups stay; scene two shows the idle pose.
    for (const char* n : {"sky", "ground", "rudo", "weta", "fg", "tether"}) EXPECT_FALSE(s.obj(n)) << n;
    for (const char* g : {"sky1", "ground1", "rudo", "weta_gp", "fore1"}) EXPECT_TRUE(page->groups.get(g)) << g;
    EXPECT_FLOAT_EQ(s.obj("rudo_head_idle")->alpha, 1);
    EXPECT_FLOAT_EQ(s.obj("rudo_head_right")->alpha, 0);
    for (const char* g : {"sky2", "critters", "ground2", "mid", "rudo2", "fore2"})
        EXPECT_NEAR(page->groups.get(g)->alpha, 1, 1e-3) << g;
    EXPECT_NEAR(page->groups.get("rudo2")->x, float(page->screenCenterX), 0.5f);
    EXPECT_EQ(s.f.gal().partCur, 2);
}

// Page 1 at scene two: the weta tapped, the camera moved, the critters awake.
bool toSceneTwo(Story& s) {
    // Returns false at the first step that fails. The narration of part 2 is not waited for, so a
    // test that needs the flag has to wait for it separately.
    if (!s.open("1")) return false;
    size_t seen = 0;
    if (s.untilArmed(seen) != "weta") return false;
    if (!s.f.tap("weta")) return false;
    return s.f.advanceUntil([&] { return critterLive(s, "worm"); }, 6000);
}

TEST(StoryPage1, ACritterTapBeforeTheNarrationHasEndedTurnsTheChildWithoutAdvancing) {
    NEED_DEMO_ASSETS();
    struct Case {
        std::string critter, pose;
    };
    for (const Case& c : {Case{"worm", "up"}, Case{"weta_small", "right"}, Case{"slug", "left"}}) {
        SCOPED_TRACE(c.critter);
        Story s;
        ASSERT_TRUE(toSceneTwo(s));
        // The case holds only while the flag is unset; with it set the same tap would lead on to
        // part 3.
        ASSERT_FALSE(s.f.gal().rudo.value_or(false)) << "narration 2 is still to come";
        const double tap = s.f.now();
        ASSERT_TRUE(s.f.tap(c.critter));
        EXPECT_EQ(s.plays("camera", tap).size(), 1u);
        // Checked right after the tap with no wait: the pose is switched at once, not faded in,
        // while the flash has had little time to fall below 0.8.
        EXPECT_FLOAT_EQ(s.obj("rudo_head_" + c.pose)->alpha, 1);
        EXPECT_FLOAT_EQ(s.obj("rudo_arms_" + c.pose)->alpha, 1);
        EXPECT_FLOAT_EQ(s.obj("rudo_head_idle")->alpha, 0);
        EXPECT_GT(s.obj("flash_" + c.pose)->alpha, 0.8f);
        // While the pose plays, and back in idle, every critter is deaf: 1600 ms in all.
        for (const char* o : {"worm", "slug", "weta_small"}) EXPECT_FALSE(critterLive(s, o)) << o;
        // At 1500 ms the child is back in idle but the critters are still deaf. The further 200 ms
        // bring the total to 1700, just past the 1600 ms after which they listen again.
        s.f.advance(1500);
        EXPECT_FLOAT_EQ(s.obj("rudo_head_idle")->alpha, 1);
        EXPECT_FLOAT_EQ(s.obj("rudo_head_" + c.pose)->alpha, 0);
        for (const char* o : {"worm", "slug", "weta_small"}) EXPECT_FALSE(critterLive(s, o)) << o;
        s.f.advance(200);
        for (const char* o : {"worm", "slug", "weta_small"}) EXPECT_TRUE(critterLive(s, o)) << o;
        EXPECT_EQ(s.f.gal().partCur, 2);
        EXPECT_EQ(s.page<book::Page1>()->touched(), c.critter);
    }
}

TEST(StoryPage1, OnceNarrationsTwoAndThreeHaveEndedACritterTapPlaysTheNextPart) {
    NEED_DEMO_ASSETS();
    Story s;
    ASSERT_TRUE(toSceneTwo(s));
    // The first round leads from part 2 to 3, the second from 3 to 4, each under the same rule.
    for (int next : {3, 4}) {
        SCOPED_TRACE(next);
        // Two conditions are needed and need not come together: the narration's flag first, then a
        // critter that listens.
        ASSERT_TRUE(s.f.advanceUntil([&] { return s.f.gal().rudo.value_or(false); }, 15000));
        ASSERT_TRUE(s.f.advanceUntil([&] { return critterLive(s, "slug"); }, 3000));
        const double tap = s.f.now();
        ASSERT_TRUE(s.f.tap("slug"));
        const double t = s.untilPart("1", next, 2000);
        ASSERT_GE(t, 0);
        // The part starts about 800 ms after the tap, leaving time for the pose to be seen.
        EXPECT_NEAR(t - tap, 800, 60);
        // The flag must be cleared by the advance. Otherwise the second round would not wait for
        // narration 3 at all.
        EXPECT_FALSE(s.f.gal().rudo.value_or(false));
    }
}

TEST(StoryPage1, AFlagLeftFromAnEarlierVisitDoesNotSkipTheNarration) {
    NEED_DEMO_ASSETS();
    Story s;
    // Set before the page is opened, so the test passes only if the flag has been reset by the
    // time the critters listen.
    s.f.gal().rudo = true;  // set by narration 2 of a visit left through the page map
    ASSERT_TRUE(s.open("1"));
    size_t seen = 0;
    ASSERT_EQ(s.untilArmed(seen), "weta");
    ASSERT_TRUE(s.f.tap("weta"));
    ASSERT_TRUE(s.f.advanceUntil([&] { return critterLive(s, "weta_small"); }, 6000));
    ASSERT_TRUE(s.f.tap("weta_small"));
    // Longer than the 800 ms between an accepted tap and the next part, so a wrongly accepted one
    // would have started part 3 by now.
    s.f.advance(1000);
    EXPECT_EQ(s.f.gal().partCur, 2);
    EXPECT_EQ(s.partsOf("1"), (std::vector<int>{1, 2}));
}

TEST(StoryPage1, TheCameraMovesOnceWhateverEventsTheWetasSequenceFires) {
    NEED_DEMO_ASSETS();
    // The generated fixture folder with the demo skeletons of the page, the weta's
    // settling sequence given no event or two.
    const fs::path demo = fs::path(ORBELUNE_ASSETS) / "rigData";
    struct Case {
        std::string what;
        nlohmann::json events;
    };
    // The two ends of the rule: with no event the camera must still move, and with two it must not
    // move twice.
    for (const Case& c : {Case{"no event", nlohmann::json::array()},
                          Case{"two events", nlohmann::json::parse(R"([{"time": 0.3, "name": "idle"},
                                                                        {"time": 0.9, "name": "idle"}])")}}) {
        SCOPED_TRACE(c.what);
        // Started without the demo assets so that the altered skeleton is written into the
        // fixture's own folder and the demo files are only read.
        Story s(storyOptions(false));
        const fs::path rig = fs::path(s.f.assetDir()) / "rigData";
        fs::create_directories(rig);
        for (const char* n : {"weta", "worm", "slug", "weta_small"})
            for (const char* ext : {".json", ".atlas", "@2.atlas", ".png", "@2.png"})
                fs::copy_file(demo / (std::string(n) + ext), rig / (std::string(n) + ext),
                              fs::copy_options::overwrite_existing);
        nlohmann::json weta = nlohmann::json::parse(std::ifstream(rig / "weta.json"));
        // Only the events of this one sequence are replaced; the rest of the skeleton stays as
        // copied.
        weta["animations"]["to_idle"]["events"] = c.events;
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the page is opened below.
        std::ofstream(rig / "weta.json") << weta.dump();

        ASSERT_TRUE(s.open("1"));
        size_t seen = 0;
        ASSERT_EQ(s.untilArmed(seen), "weta");
        const double tap = s.f.now();
        ASSERT_TRUE(s.f.tap("weta"));
        ASSERT_TRUE(s.f.advanceUntil([&] { return critterLive(s, "worm"); }, 6000));
        // The further 3 s give a second event time to take effect; without them a repeated camera
        // move could come after the counts were taken.
        s.f.advance(3000);
        EXPECT_EQ(s.plays("swish", tap).size(), 1u);
        EXPECT_EQ(s.plays("camera", tap).size(), 1u);
        for (const char* cr : {"worm", "slug", "weta_small"}) EXPECT_EQ(s.anims(cr, tap).size(), 1u) << cr;
        // Reading on to page 2 shows that the changed events leave the page able to finish, with
        // its four parts each played once.
        ASSERT_TRUE(s.readThrough("2", critterTaps(s, {"worm", "slug"})));
        EXPECT_EQ(s.partsOf("1").size(), 4u);
    }
}

TEST(StoryPage1, TheLastPartCoversTheSceneAndSlidesTheAlbumCardIn) {
    NEED_DEMO_ASSETS();
    Story s;
    ASSERT_TRUE(s.open("1"));
    // Getting here takes the weta's tap and two critter taps, one for part 3 and one for part 4.
    ASSERT_TRUE(s.readToPart("1", 4, critterTaps(s, {"worm", "slug"})));
    const double t4 = s.f.now();
    auto page = s.page<book::Page1>();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->groups.get("snap_weta"));  // built when the cover is up
    // The two stages add up to 1000 ms, with 50 ms to spare.
    s.f.advance(1050);                            // 500 ms wait, 500 ms fade of the white cover
    EXPECT_NEAR(page->groups.get("mesh")->alpha, 1, 1e-3);
    auto card = page->groups.get("snap_weta");
    ASSERT_TRUE(card);
    s.f.advance(600);
    EXPECT_NEAR(card->x, float(page->screenCenterX), 1);
    EXPECT_NEAR(card->alpha, 1, 1e-3);
    EXPECT_EQ(s.plays("snap", t4).size(), 1u);
    ASSERT_TRUE(s.f.untilPage("2", 3000));
}

// ---------------------------------------------------------------------------
// Story page 2

TEST(StoryPage2, FromPage1TheWetaCardIsAlreadyInPlaceAndPart1PlaysNoSnap) {
    NEED_DEMO_ASSETS();
    Story s;
    ASSERT_TRUE(s.open("1"));
    ASSERT_TRUE(s.readThrough("2", critterTaps(s, {"worm", "slug"})));
    // Taken after page 2 has shown, because page 1's last part plays a snap of its own that must
    // not be counted.
    const double shownAt = s.f.now();
    auto page = s.page<book::Page2>();
    ASSERT_TRUE(page);
    auto card = page->groups.get("snap_weta");
    ASSERT_TRUE(card);
    EXPECT_FLOAT_EQ(card->alpha, 1);
    EXPECT_NEAR(card->x, float(page->screenCenterX), 1);
    // Long enough for part 1 to begin and slide the card, if it were going to.
    s.f.advance(1500);
    EXPECT_TRUE(s.plays("snap", shownAt).empty());
    EXPECT_NEAR(card->x, float(page->screenCenterX), 1);
}

TEST(StoryPage2, ReachedFromElsewherePart1SlidesTheWetaCardInWithSnap) {
    NEED_DEMO_ASSETS();
    Story s;
    // Opened directly from the language page, so there is no card carried over from page 1.
    ASSERT_TRUE(s.open("2"));
    auto page = s.page<book::Page2>();
    ASSERT_TRUE(page);
    auto card = page->groups.get("snap_weta");
    ASSERT_TRUE(card);
    EXPECT_LT(card->alpha, 0.02f);
    const double t1 = s.untilPart("2", 1);
    ASSERT_GE(t1, 0);
    s.f.frames(3);
    // Three frames into the slide the card must still be beyond the right edge, which shows that
    // it comes in from there and does not merely fade in at the centre.
    EXPECT_GT(card->x, float(page->screenWidth));
    s.f.advance(600);
    EXPECT_EQ(s.plays("snap", t1).size(), 1u);
    EXPECT_NEAR(card->x, float(page->screenCenterX), 1);
    EXPECT_NEAR(card->alpha, 1, 1e-3);
}

TEST(StoryPage2, Part2BuildsTheLandscapeAndPlaysPart3ByItself) {
    NEED_DEMO_ASSETS();
    Story s;
    ASSERT_TRUE(s.open("2"));
    size_t seen = 0;
    ASSERT_EQ(s.untilArmed(seen), "bg");
    EXPECT_EQ(s.f.trace("arm").back()["prompt"], "none");
    auto page = s.page<book::Page2>();
    // Missing before the tap and present after it, which places the building of the landscape in
    // part 2 rather than in the page's creation.
    EXPECT_FALSE(page->groups.get("bub"));
    ASSERT_TRUE(s.f.tap("bg"));
    // Only the tap on the background is made here. Part 3 has to follow with no second tap, about
    // 100 ms after part 2.
    const double t2 = s.untilPart("2", 2, 1000);
    const double t3 = s.untilPart("2", 3, 1000);
    ASSERT_GE(t2, 0);
    ASSERT_GE(t3, 0);
    EXPECT_NEAR(t3 - t2, 100, 40);
    EXPECT_EQ(s.plays("bleep", t2).size(), 1u);
    // The groups exist but are still almost transparent at this point, so the landscape has been
    // built and has yet to be shown.
    for (const char* g : {"bg2", "ground", "mid", "fg", "part2", "bub", "rudo", "fg1", "pop"}) {
        ASSERT_TRUE(page->groups.get(g)) << g;
        EXPECT_LT(page->groups.get(g)->alpha, 0.02f) << g;
    }
}

TEST(StoryPage2, TheSonarPulsesFromPart3ThroughPart4AndStopsAtTheBurst) {
    NEED_DEMO_ASSETS();
    Story s;
    ASSERT_TRUE(s.open("2"));
    ASSERT_TRUE(s.readToPart("2", 3));
    auto page = s.page<book::Page2>();
    const double t3 = s.f.now();
    s.f.advance(5000);
    auto sonar = s.plays("sonar", t3);
    // With a ping every 1200 ms, 5000 ms hold at least four.
    ASSERT_GE(sonar.size(), 4u);
    // At 0.25, or at a quarter of that while a narration plays.
    for (auto& p : sonar)
        EXPECT_TRUE(std::fabs(double(p["vol"]) - 0.25) < 1e-6 || std::fabs(double(p["vol"]) - 0.0625) < 1e-6);
    // The clip's own volume must stay at 0.25 even when a ping was played at a quarter of it,
    // 0.0625, or later pings would grow quieter and quieter.
    EXPECT_NEAR(s.f.audio().record("sonar")->volOrig.value_or(0), 0.25, 1e-6);
    for (size_t i = 1; i < sonar.size(); ++i) EXPECT_NEAR(double(sonar[i]["t"]) - double(sonar[i - 1]["t"]), 1200, 40);
    auto icon = s.obj("icon");
    ASSERT_TRUE(icon);
    // The icon shrinks to 0.8 of its size and no further: 1.7 * 0.8 = 1.36. The margin of 0.001 is
    // for rounding.
    EXPECT_GE(icon->xScale, 1.36f - 1e-3f);
    EXPECT_LE(icon->xScale, 1.7f + 1e-3f);

    // Part 4: the icon pulses on inside the bubble.
    ASSERT_TRUE(s.readToPart("2", 4));
    // The icon's new parent is checked only after this wait, as the move into the bubble need not
    // be done when the part starts.
    s.f.advance(2500);
    EXPECT_EQ(icon->parent(), page->groups.get("bub").get());
    const double t4 = s.f.now();
    s.f.advance(2500);
    EXPECT_GE(s.plays("sonar", t4).size(), 2u);

    // Part 5: the ping under way runs out, and none starts after it.
    ASSERT_TRUE(s.readToPart("2", 5));
    EXPECT_FALSE(page->pulsing());
    // The page's own counter is compared instead of the trace, so the ping already sounding at the
    // burst does not matter; only a new one would change the number.
    const int pings = page->pings();
    s.f.advance(900);
    EXPECT_EQ(page->pings(), pings);
}

TEST(StoryPage2, Part5BurstsTheBubbleWhereItBobsFlashesSkyBlueAndTurnsToPage3) {
    NEED_DEMO_ASSETS();
    Story s;
    ASSERT_TRUE(s.open("2"));
    ASSERT_TRUE(s.readToPart("2", 4));
    auto page = s.page<book::Page2>();
    auto bub = page->groups.get("bub");
    ASSERT_TRUE(bub);
    // The zoom out of the bubble has arrived and it bobs.
    s.f.advance(1500);
    EXPECT_NEAR(bub->xScale, 0.13f, 1e-3);
    // Counting from here makes the next line wait for the object armed by part 4, not return the
    // background armed earlier for part 1.
    size_t seen = s.f.trace("arm").size();
    ASSERT_EQ(s.untilArmed(seen), "bg");
    EXPECT_EQ(s.f.trace("arm").back()["prompt"], "pop1");
    // Lets the bubble bob on before the tap, so that a burst placed at a fixed spot is likely to
    // miss the bubble's true position.
    s.f.advance(700);
    // Measured before the tap because the bubble is removed by the burst and can't be measured
    // afterwards.
    const engine::Bounds four = s.obj("four_clr")->contentBounds();
    auto pop = s.obj("pop");
    ASSERT_TRUE(pop);
    const double tap = s.f.now();
    ASSERT_TRUE(s.f.tap("bg"));
    ASSERT_GE(s.untilPart("2", 5, 500), 0);
    s.f.frames(1);
    // The burst stands on the bubble (it moved at most a frame since), the bubble is gone.
    const engine::Point at = pop->parent()->localToContent({pop->x, pop->y});
    EXPECT_NEAR(at.x, four.centerX(), 3);
    EXPECT_NEAR(at.y, four.centerY(), 3);
    EXPECT_TRUE(bub->removed());
    EXPECT_FLOAT_EQ(page->groups.get("fg1")->alpha, 0);
    EXPECT_FLOAT_EQ(s.obj("black")->alpha, 1);
    EXPECT_GT(s.obj("skyBlue")->alpha, 0.9f);
    auto outs = s.anims("rudo", tap);
    ASSERT_FALSE(outs.empty());
    EXPECT_EQ(outs.back()["seq"], "out");
    // Looks for at least one fade to silence over 1000 ms on channel -1 since the tap; other fades
    // in the trace neither help nor hurt.
    bool allFaded = false;
    for (auto& fd : s.f.trace("fade"))
        if (fd["ch"] == -1 && fd["to"] == 0 && fd["ms"] == 1000 && double(fd["t"]) >= tap) allFaded = true;
    EXPECT_TRUE(allFaded);
    EXPECT_GT(pop->alpha, 0.5f);  // the burst shows while it plays
    ASSERT_TRUE(s.f.untilPage("3", 4000));
    EXPECT_EQ(s.partsOf("2"), (std::vector<int>{1, 2, 3, 4, 5}));
}

// ---------------------------------------------------------------------------
// Story page 3

TEST(StoryPage3, EachPartCrossFadesTheChildrenToTheirNextPose) {
    NEED_DEMO_ASSETS();
    Story s;
    ASSERT_TRUE(s.open("3"));
    // Looks the object up on every call, so it gives the present value. The name must exist, as
    // the result is used without a check.
    auto alpha = [&](const std::string& n) { return s.obj(n)->alpha; };
    for (const char* n : {"mirel1", "tesk1", "rudo1"}) EXPECT_FLOAT_EQ(alpha(n), 1) << n;
    for (const char* n : {"mirel2", "tesk2", "rudo2", "mirel3", "tesk3", "rudo3"}) EXPECT_FLOAT_EQ(alpha(n), 0) << n;
    for (int part = 2; part <= 3; ++part) {
        SCOPED_TRACE(part);
        ASSERT_TRUE(s.readToPart("3", part));
        // Halfway through a cross-fade of 1000 ms, hence about 0.5 with a margin for the frame in
        // which the part was noticed.
        s.f.advance(500);
        EXPECT_NEAR(alpha("mirel" + std::to_string(part)), 0.5f, 0.05f);
        // Now 1100 ms in, past the end of the fade, so the values can be compared exactly: in part
        // 2, "mirel1" must be 0 and "mirel2" 1.
        s.f.advance(600);
        for (const char* c : book::Page3::kChildren) {
            EXPECT_FLOAT_EQ(alpha(std::string(c) + std::to_string(part - 1)), 0) << c;
            EXPECT_FLOAT_EQ(alpha(std::string(c) + std::to_string(part)), 1) << c;
        }
    }
}

TEST(StoryPage3, ASkyTapBeforeTheNarrationHasEndedIsAMiss) {
    NEED_DEMO_ASSETS();
    Story s;
    ASSERT_TRUE(s.open("3"));
    ASSERT_GE(s.untilPart("3", 1), 0);
    s.f.advance(1500);
    // Makes sure that the tap below really comes before the sky is armed; otherwise it would be a
    // hit.
    ASSERT_TRUE(s.f.trace("arm").empty());
    const double tap = s.f.now();
    ASSERT_TRUE(s.f.tap("sky"));
    s.f.advance(200);
    EXPECT_EQ(s.plays("miss", tap).size(), 1u);
    EXPECT_TRUE(s.plays("hit", tap).empty());
    EXPECT_EQ(s.f.gal().partCur, 1);
    // The trace was empty, so this waits for the first arming, and it also shows that a miss does
    // not stop the sky from being armed later.
    size_t seen = 0;
    ASSERT_EQ(s.untilArmed(seen), "sky");
    EXPECT_EQ(s.f.trace("arm").back()["prompt"], "hit");
}

// ---------------------------------------------------------------------------
// Story page 4

TEST(StoryPage4, TheSceneStartsShiftedAndPart2TiltsItBackIntoPlace) {
    NEED_DEMO_ASSETS();
    Story s;
    ASSERT_TRUE(s.open("4"));
    auto page = s.page<book::Page4>();
    ASSERT_TRUE(page);
    // Offsets from each group's stored resting position yOrig, not absolute positions, so the
    // table does not depend on the device's layout.
    const std::map<std::string, float> shifted{{"bg2", 100},    {"bg1", 0},     {"mid", -100}, {"fore", -200},
                                               {"mirel", -200}, {"tesk", -180}, {"rudo", -160}};
    for (auto& [n, dy] : shifted) {
        auto g = page->groups.get(n);
        ASSERT_TRUE(g) << n;
        const auto* po = book::pageObject(g);
        ASSERT_TRUE(po && po->yOrig) << n;
        EXPECT_FLOAT_EQ(g->y - *po->yOrig, dy) << n;
    }
    ASSERT_TRUE(s.readToPart("4", 2));
    // Leaves time for all groups to return. Each must then stand at its yOrig, whatever its
    // starting offset was.
    s.f.advance(1700);
    for (auto& [n, dy] : shifted) {
        auto g = page->groups.get(n);
        EXPECT_NEAR(g->y, *book::pageObject(g)->yOrig, 1e-3) << n;
    }
    auto head = s.obj("rudo_head");
    EXPECT_FLOAT_EQ(head->rotation, 8);
    EXPECT_FLOAT_EQ(head->anchorX, 1);
    EXPECT_FLOAT_EQ(head->anchorY, 1);
}

TEST(StoryPage4, TheCuesOfPart2FollowTheNarrationOrTheNarrationOffList) {
    NEED_DEMO_ASSETS();
    struct Case {
        bool voOn;
        std::string lang;
        // Each time is the page's cue plus 1000 ms: with narration on, 3500, 7050 and 8490 become
        // 4500, 8050 and 9490; with it off, 0, 4050 and 5440 become 1000, 5050 and 6440.
        std::vector<double> at;  // ms after part 2 starts
    };
    for (const Case& c : {Case{true, "en", {4500, 8050, 9490}}, Case{true, "fr", {4500, 8050, 9490}},
                          Case{false, "en", {1000, 5050, 6440}}}) {
        SCOPED_TRACE(c.lang + (c.voOn ? " narration on" : " narration off"));
        Story s;
        // Both settings are made before the page is opened, so they are in force when part 2
        // chooses its cues.
        s.f.gal().isVoOn = c.voOn;
        s.f.gal().lang = c.lang;
        ASSERT_TRUE(s.open("4"));
        ASSERT_TRUE(s.readToPart("4", 2));
        // Part 2 has already begun, so this returns its recorded start without waiting; the cue
        // times are measured from it.
        const double t2 = s.untilPart("4", 2);
        // Read on as a reader would, to part 3: with narration off it comes before the cues.
        ASSERT_TRUE(s.readToPart("4", 3));
        // Waits up to a fixed point after part 2's start, however long the reading to part 3 took.
        // 10500 ms lies about a second past the last cue at 9490.
        s.f.advance(t2 + 10500 - s.f.now());
        // Plain idle sequences on other tracks are left out, since part 3 starts one of its own.
        // The idle on track 1 is kept because it belongs to the warning cue, so four entries are
        // expected in all.
        std::vector<std::pair<double, std::string>> got;
        for (auto& a : s.anims("tesk", t2))
            if (a["seq"] != "1_idle" || a["track"] == 1) got.emplace_back(double(a["t"]) - t2, a["seq"]);
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0].second, "2_flap");
        EXPECT_EQ(got[1].second, "3_call");
        EXPECT_EQ(got[2].second, "4_warn");
        EXPECT_EQ(got[3].second, "1_idle");  // on track 1, with the warning
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i].first, c.at[i], 40) << got[i].second;
        EXPECT_NEAR(got[3].first, c.at[2], 40);
        if (!c.voOn) {
            EXPECT_GE(s.f.gal().partCur, 3);  // the background was armed long before the last cue
        }
    }
}

TEST(StoryPage4, Part3GivesHeadBodyAndShadowWayToTheSecondPose) {
    NEED_DEMO_ASSETS();
    Story s;
    ASSERT_TRUE(s.open("4"));
    ASSERT_TRUE(s.readToPart("4", 3));
    // Takes only what started from part 3's recorded time on, so the first entry is the sequence
    // that the part itself begins with.
    auto idle = s.anims("tesk", s.untilPart("4", 3));
    ASSERT_FALSE(idle.empty());
    EXPECT_EQ(idle[0]["seq"], "1_idle");
    // The change of pose does not start with the part: after 400 ms the head is still fully
    // visible, and by 1600 ms the second pose has replaced all three pieces.
    s.f.advance(400);
    EXPECT_FLOAT_EQ(s.obj("rudo_head")->alpha, 1);
    s.f.advance(1200);
    EXPECT_FLOAT_EQ(s.obj("rudo2")->alpha, 1);
    for (const char* n : {"rudo_head", "rudo_bod", "rudo_shad"}) EXPECT_FLOAT_EQ(s.obj(n)->alpha, 0) << n;
}

// The cue list is a static lookup, so this test needs neither a book nor the demo assets.
TEST(StoryPage4, EveryLanguageHasItsCueTimes) {
    for (const char* lang : {"en", "fr", "mi"})
        EXPECT_EQ(book::Page4::cueList(lang, true), (std::array<double, 3>{3500, 7050, 8490})) << lang;
    // A language without a list of its own falls back to the English one.
    EXPECT_EQ(book::Page4::cueList("de", true), book::Page4::cueList("en", true));
    EXPECT_EQ(book::Page4::cueList("fr", false), (std::array<double, 3>{0, 4050, 5440}));
}

// ---------------------------------------------------------------------------
// Story page 5

TEST(StoryPage5, TheTreeAndTheChildGrowWithTheTiltOneWayOnly) {
    NEED_DEMO_ASSETS();
    struct Case {
        double gy;
        float scale;
    };
    Story s;
    // Reported before the page opens, because the sign of the tilt depends on which landscape the
    // device is in.
    s.f.pageCycle().reportOrientation("landscapeLeft");
    ASSERT_TRUE(s.open("5"));
    auto page = s.page<book::Page5>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->listening());
    // The scale follows 1 + 0.3 * gy with gy held between 0 and 1: 0.5 gives 1.15 and 1 gives 1.3.
    // Readings of -0.5 and 1.6 stop at the ends, 1 and 1.3.
    for (const Case& c : {Case{-0.5, 1}, Case{0, 1}, Case{0.5, 1.15f}, Case{1, 1.3f}, Case{1.6, 1.3f}}) {
        SCOPED_TRACE(c.gy);
        s.f.tilt(0, c.gy);
        s.f.advance(100);
        for (const char* g : {"tree1", "rudo"}) {
            EXPECT_NEAR(page->groups.get(g)->xScale, c.scale, 1e-4) << g;
            EXPECT_NEAR(page->groups.get(g)->yScale, c.scale, 1e-4) << g;
        }
        // The factory keeps the reading as it came, so 1.6 is stored as 1.6 although the growth
        // stops at 1.
        EXPECT_NEAR(s.f.book().plist->accelData, c.gy, 1e-9);
    }
    // In the other landscape the reading's sign turns.
    s.f.pageCycle().reportOrientation("landscapeRight");
    // A reading of -0.5 now acts as 0.5 did before and gives 1.15. The groups come down from 1.3
    // for it, so the growth follows the present tilt and does not keep its largest value.
    s.f.tilt(0, -0.5);
    s.f.advance(100);
    EXPECT_NEAR(page->groups.get("tree1")->xScale, 1.15f, 1e-4);
}

TEST(StoryPage5, WithoutTiltNothingGrowsOrMovesAndLeavingThePageEndsItsListener) {
    NEED_DEMO_ASSETS();
    Story s;
    ASSERT_TRUE(s.open("5"));
    auto page = s.page<book::Page5>();
    ASSERT_TRUE(page);
    const size_t listeners = s.f.eng().events.accelListenerCount();
    EXPECT_GE(listeners, 2u);  // the factory's tilt and the page's growth
    s.f.advance(3000);
    for (const char* g : {"tree1", "rudo"}) EXPECT_FLOAT_EQ(page->groups.get(g)->xScale, 1) << g;
    // The parallax layers are numbered from 1. Each holds its group through a weak pointer, so
    // lock() also checks that the group is still alive.
    for (int k = 1; k <= 3; ++k) {
        auto layer = s.f.book().plist->accel->at(k).group.lock();
        ASSERT_TRUE(layer);
        EXPECT_FLOAT_EQ(layer->x, 0);
    }
    // The two factors fit 0.4 / 3 * (k + 1): about 0.267 for layer 1 and 0.533 for layer 3.
    EXPECT_NEAR(double(*s.f.book().plist->accel->at(1).factor), 0.4 / 3 * 2, 1e-6);
    EXPECT_NEAR(double(*s.f.book().plist->accel->at(3).factor), 0.4 / 3 * 4, 1e-6);
    ASSERT_TRUE(s.readThrough("6"));
    // The pointer held by the test keeps the old page alive, so it can still be asked after the
    // book has gone on to page 6.
    EXPECT_FALSE(page->listening());
    // Zero means that the factory's listener went as well as the page's own; one left behind would
    // go on receiving tilts for a page that is gone.
    EXPECT_EQ(s.f.eng().events.accelListenerCount(), 0u);
    // The page turned through a dissolve.
    auto trans = s.f.trace("tran");
    bool dissolve = false;
    for (auto& t : trans)
        if (t["half"] == "out" && t["kind"] == "dissolve") dissolve = true;
    EXPECT_TRUE(dissolve);
}
