// Story pages 6 to 10, headless over the demo assets: each page builds, plays through all
// its parts to the next page with a tap on every armed object, and the behaviour that
// matters on each page holds.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "book/framework/page_text.h"
#include "book/framework/plist.h"
#include "book/framework/rigtrigger.h"
#include "book/pages/page_10.h"
#include "book/pages/page_6.h"
#include "book/pages/page_7.h"
#include "book/pages/page_8.h"
#include "book/pages/page_9.h"
#include "book/presets/particles1.h"
#include "tests/support/book_fixture.h"
#include "tests/support/story_fixture.h"

namespace {

using book::test::BookFixture;
using book::test::FixtureOptions;

// These ids are the strings that the tests pass to open, changePage and untilPage. The same
// function serves both kinds of fixture: Story hands it to withPages, and the test without art
// sets it as beforeStart, so the pages are registered before the book starts.
void addStoryPages(book::Book& b) {
    b.registry->add<book::Page6>("6");
    b.registry->add<book::Page7>("7");
    b.registry->add<book::Page8>("8");
    b.registry->add<book::Page9>("9");
    b.registry->add<book::Page10>("10");
}

// The fixture with the story pages, on the language page.
struct Story : book::test::StoryFixture {
    // The options come in by value and are moved on, so a test can pass its own settings and still
    // get the story pages added to them.
    explicit Story(FixtureOptions o = {}) : StoryFixture(book::test::withPages(addStoryPages, std::move(o))) {}

    // Pairs each arm's object name with its prompt, in trace order from the start of the run. Arms
    // made before the page under test are included, so callers note the trace size first and index
    // from there.
    std::vector<std::pair<std::string, std::string>> armsWithPrompts() {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& a : f.trace("arm")) out.push_back({a["name"], a["prompt"]});
        return out;
    }
};

// y grows downwards on the screen, so the lower edge of an object is its yMax.
float bottomOf(const engine::ObjectPtr& o) { return o->contentBounds().yMax; }

// ---------------------------------------------------------------------------
// Page 6

TEST(StoryPage6, PlaysThroughToPage7WithTwoTapsOnTheBackdrop) {
    Story s;
    auto page = s.open<book::Page6>("6");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->part.size(), 4u);
    auto armed = s.playThrough("7");
    // The list holds one entry for each tap that was needed. Four parts with two taps means that
    // the other two changes, 1 to 2 and 4 to the next page, happen without the reader.
    EXPECT_EQ(armed, (std::vector<std::string>{"bg", "bg"}));
    EXPECT_EQ(s.parts("6"), (std::vector<int>{1, 2, 3, 4}));
    // Part 1 runs on into part 2 by itself; part 2's backdrop is armed as it starts.
    auto p1 = s.partAt("6", 1), p2 = s.partAt("6", 2), p4 = s.partAt("6", 4);
    ASSERT_TRUE(p1 && p2 && p4);
    EXPECT_GT(*p2, *p1);
    // Part 4 turns the page 1000 ms after it starts, through this page's out kind.
    const auto out = s.outStartedAfter(*p4);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->second, "fadeBlack");
    // The 40 ms of slack leaves room for frame steps, since parts and page turns can only start on
    // a frame.
    EXPECT_NEAR(out->first - *p4, 1000, 40);
}

TEST(StoryPage6, TheArmedBackdropIsTheRectangleNotTheTiltGroup) {
    Story s;
    auto page = s.open<book::Page6>("6");
    ASSERT_TRUE(page);
    // The count is taken before the wait, so that only an arm made after this point can end it.
    const size_t before = s.arms().size();
    ASSERT_TRUE(s.untilArmed(before));  // part 2 arms "bg" at once, without a text
    auto pg = s.f.pageCycle().pageGroup();
    // The name has to resolve to the drawn rectangle that the registry holds under "bg", and that
    // rectangle has to sit directly inside the group "sky2".
    auto target = book::PageText::findTarget(*pg, "bg");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->kind, engine::ObjectKind::Rect);
    EXPECT_EQ(target.get(), s.obj("bg").get());
    EXPECT_EQ(target->parent(), page->groups.get("sky2").get());
    // A tap anywhere on the backdrop that nothing else takes starts part 3 with "hit".
    const size_t plays = s.f.trace("play").size();
    // The play count is noted just before the tap, so clipPlays leaves out every sound that came
    // earlier and the expected count of 1 belongs to this tap.
    s.f.tapAt(60, 300);
    s.f.advance(200);
    EXPECT_EQ(s.f.gal().partCur, 3);
    EXPECT_EQ(s.clipPlays("hit", plays), 1u);
}

TEST(StoryPage6, SixLayersUnderTheLimitAndTheTreesShake) {
    Story s;
    auto page = s.open<book::Page6>("6");
    ASSERT_TRUE(page);
    auto& pl = *s.f.book().plist;
    ASSERT_TRUE(pl.accel);
    ASSERT_EQ(pl.layerCount(), 6);
    // The table counts from 0 and the layers count from 1, hence want[i - 1]: layer 4 is checked
    // against want[3], which is 0.25.
    const float want[] = {0.10f, 0.15f, 0.20f, 0.25f, 0.1f, 0.1f};
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(*(*pl.accel)[i].factor, want[i - 1], 1e-5) << "layer " << i;
    EXPECT_EQ((*pl.accel)[1].direction, -1);

    // Part 2 (which follows part 1's narration) sets the three small trees shaking.
    ASSERT_TRUE(s.f.advanceUntil([&] { return s.f.gal().partCur == 2; }, 20000));
    const char* trees[] = {"bg1_r_tree1", "bg1_r_tree2", "bg1_r_tree3"};
    // The positions are read once part 2 has begun, and the limit of 5 in the loop is measured
    // from them. The extra 0.01 absorbs float rounding.
    std::vector<std::pair<float, float>> rest;
    for (auto* t : trees) rest.push_back({s.obj(t)->x, s.obj(t)->y});
    auto back = s.obj("bg1_r_back");
    const auto backBox = back->contentBounds();
    // One flag for each tree, so that a single shaking tree cannot stand in for the other two.
    bool moved[3] = {false, false, false};
    for (int i = 0; i < 120; ++i) {
        s.f.frames(1);
        for (int k = 0; k < 3; ++k) {
            auto o = s.obj(trees[k]);
            EXPECT_LE(std::fabs(o->x - rest[k].first), 5.01f);
            EXPECT_LE(std::fabs(o->y - rest[k].second), 5.01f);
            if (o->x != rest[k].first || o->y != rest[k].second) moved[k] = true;
        }
        // The rest of the wood stays where it is.
        EXPECT_FLOAT_EQ(back->contentBounds().xMin, backBox.xMin);
    }
    for (bool m : moved) EXPECT_TRUE(m);
}

TEST(StoryPage6, RudoSpringsBackAboutHisFeet) {
    Story s;
    auto page = s.open<book::Page6>("6");
    ASSERT_TRUE(page);
    auto rudo1 = s.obj("rudo1"), rudo2 = s.obj("rudo2");
    ASSERT_TRUE(rudo1 && rudo2);
    EXPECT_FLOAT_EQ(rudo2->alpha, 0);
    // Feet and centre are measured on rudo1 while rudo2 is still invisible. The second figure must
    // then keep to the same spot, or the swap would show as a jump.
    const float feet = bottomOf(rudo1);
    const float centreX = rudo1->contentBounds().centerX();
    ASSERT_TRUE(s.f.advanceUntil([&] { return s.f.gal().partCur == 2; }, 20000));
    s.f.frames(2);
    ASSERT_TRUE(s.tapTarget("bg"));
    ASSERT_TRUE(s.f.advanceUntil([&] { return s.f.gal().partCur == 3; }, 2000));
    s.f.frames(2);
    EXPECT_FLOAT_EQ(rudo1->alpha, 0);  // hidden at once
    EXPECT_FLOAT_EQ(rudo2->alpha, 1);
    EXPECT_LT(rudo2->yScale, 1.f);  // squashed ...
    bool overshot = false;
    // The checks come before the frame step, so the first pass sees the squashed pose. Scaling
    // about the middle would fail here: a figure 400 high at yScale 0.9 would lift its feet by 20,
    // far more than the 0.5 allowed.
    for (int i = 0; i < 60; ++i) {
        EXPECT_NEAR(bottomOf(rudo2), feet, 0.5f);  // ... about his feet
        EXPECT_NEAR(rudo2->contentBounds().centerX(), centreX, 0.5f);
        if (rudo2->yScale > 1.f) overshot = true;
        s.f.frames(1);
    }
    EXPECT_TRUE(overshot);  // the elastic spring
    s.f.advance(200);
    // By now the spring must have settled at exactly full size, with the feet still in place.
    EXPECT_FLOAT_EQ(rudo2->xScale, 1);
    EXPECT_FLOAT_EQ(rudo2->yScale, 1);
    EXPECT_NEAR(bottomOf(rudo2), feet, 0.5f);
}

// ---------------------------------------------------------------------------
// Pages 7 and 8: the machine

// The sequences started on a skeleton, in order, from trace record `from` on.
std::vector<std::string> seqs(Story& s, const std::string& obj, int track = -1) {
    // Reads the whole "anim" trace, so sequences started on another page's skeleton of the same
    // name are listed too. A negative track, the default, accepts every track.
    std::vector<std::string> out;
    for (auto& a : s.f.trace("anim"))
        if (a["obj"] == obj && (track < 0 || a["track"] == track)) out.push_back(a["seq"]);
    return out;
}
// Gives the time of the first start only; a later restart of the same sequence is not seen. Empty
// if the sequence never started on that object.
std::optional<double> seqAt(Story& s, const std::string& obj, const std::string& seq) {
    for (auto& a : s.f.trace("anim"))
        if (a["obj"] == obj && a["seq"] == seq) return a["t"].get<double>();
    return std::nullopt;
}

TEST(StoryPage7, PlaysThroughToPage8WithTwoTapsOnTheMachine) {
    Story s;
    auto page = s.open<book::Page7>("7");
    ASSERT_TRUE(page);
    const size_t before = s.f.trace("arm").size();
    auto armed = s.playThrough("8");
    EXPECT_EQ(armed, (std::vector<std::string>{"machine", "machine"}));
    auto prompts = s.armsWithPrompts();
    // `before` is the index of the page's first arm, so the two prompts are read at before and
    // before + 1, whatever was armed earlier in the run.
    EXPECT_EQ(prompts[before].second, "iron");
    EXPECT_EQ(prompts[before + 1].second, "hit");
    EXPECT_EQ(s.parts("7"), (std::vector<int>{1, 2}));
    auto machine = seqs(s, "machine");
    ASSERT_GE(machine.size(), 3u);
    // Only the first three starts are compared, because page 8, where the run ends, also has a
    // skeleton called "machine" whose starts can follow in the same trace. The size check above
    // keeps begin() + 3 inside the vector.
    EXPECT_EQ(std::vector<std::string>(machine.begin(), machine.begin() + 3),
              (std::vector<std::string>{"loop1", "cut", "loop2"}));
}

TEST(StoryPage7, TheTapTargetIsTheDrawnMachineNotItsGroup) {
    Story s;
    // Set before the page opens, so that narration is already off when part 1 runs.
    s.f.gal().isVoOn = false;
    auto page = s.open<book::Page7>("7");
    ASSERT_TRUE(page);
    ASSERT_TRUE(s.untilArmed(s.f.trace("arm").size(), 5000));
    auto target = book::PageText::findTarget(*s.f.pageCycle().pageGroup(), "machine");
    ASSERT_TRUE(target);
    // Having a rig marks the target as the skeleton itself. The group registered under the same
    // name has to be passed over, which the next check confirms by address.
    EXPECT_TRUE(book::rigOf(target));
    EXPECT_NE(target.get(), page->groups.get("machine").get());
    s.f.tapAt(400, 700);  // the sky (through the scenery, which takes no touch)
    s.f.advance(200);
    // The tap on the sky must leave the page in part 1. Only then does the move to part 2 below
    // prove that the machine took its tap.
    EXPECT_EQ(s.f.gal().partCur, 1);
    ASSERT_TRUE(s.tapTarget("machine"));
    s.f.advance(100);
    EXPECT_EQ(s.f.gal().partCur, 2);
}

TEST(StoryPage7, ThePlumeLeavesFromWhereTheExhaustIsAndClawsSound) {
    Story s;
    s.f.gal().isVoOn = false;
    auto page = s.open<book::Page7>("7");
    ASSERT_TRUE(page);
    auto* ps = s.f.book().particles1.get();
    ASSERT_TRUE(ps && ps->smokeParticles());
    EXPECT_EQ(ps->smokeParticles()->size(), 60u);
    EXPECT_FLOAT_EQ(page->groups.get("smoke")->alpha, 0.6f);
    ASSERT_TRUE(s.untilArmed(s.f.trace("arm").size(), 5000));
    ASSERT_TRUE(s.tapTarget("machine"));
    // Waits for part 2 before the play count is noted, so sounds made earlier do not count towards
    // the claws.
    ASSERT_TRUE(s.f.advanceUntil([&] { return s.f.gal().partCur == 2; }, 500));
    const size_t plays = s.f.trace("play").size();
    // While the machine cuts and loops, puffs that start again leave from the exhaust as
    // it is at that moment (a puff that starts again jumps down, back to the source).
    int fresh = 0;
    std::vector<std::pair<float, float>> sources;
    std::vector<float> lastY;
    // Seeds the last known height of each puff. Index k must keep meaning the same puff
    // throughout, since lastY and the particle list are compared position by position.
    for (auto& sp : *ps->smokeParticles()) lastY.push_back(sp.obj.lock()->y);
    for (int i = 0; i < 60 * 6; ++i) {
        // The exhaust is read on both sides of the frame step, because a puff may be placed from
        // the pose before or after the machine moved in that frame. The nearer of the two
        // distances is the one judged.
        const engine::Point before = page->exhaust();
        s.f.frames(1);
        const engine::Point now = page->exhaust();
        const auto& all = *ps->smokeParticles();
        for (size_t k = 0; k < all.size(); ++k) {
            auto o = all[k].obj.lock();
            ASSERT_TRUE(o);
            // Puffs rise, so y normally falls from frame to frame. A growth of more than 1 marks a
            // restart: from 300 to 520 counts, from 300 to 300.4 does not.
            const bool respawned = o->y > lastY[k] + 1;
            lastY[k] = o->y;
            if (!respawned) continue;
            const float d = std::min(std::hypot(o->x - before.x, o->y - before.y),
                                     std::hypot(o->x - now.x, o->y - now.y));
            EXPECT_LT(d, 2.5f) << "a fresh puff at " << o->x << "," << o->y;
            // A puff starts at a tenth of its size; the small tolerance covers growth within the
            // frame in which it appeared.
            EXPECT_NEAR(o->xScale, 0.1f, 0.002f);
            ++fresh;
            sources.push_back({o->x, o->y});
        }
    }
    // Without this the checks inside the loop would pass even if no puff had started again.
    EXPECT_GT(fresh, 0);
    float minX = 1e9f, maxX = -1e9f;
    for (auto& [x, y] : sources) minX = std::min(minX, x), maxX = std::max(maxX, x);
    // Proves that the start point is read afresh. A source fixed at one place would give a spread
    // close to zero.
    EXPECT_GT(maxX - minX, 5.f);  // the source moved with the machine
    // "cut" gave way to "loop2" at its first event; every event of "loop2" plays "claw"
    // (the music script plays one more at the part's start).
    EXPECT_EQ(seqs(s, "machine").back(), "loop2");
    EXPECT_GE(s.clipPlays("claw", plays), 4u);
}

TEST(StoryPage7, LeavingThePageRemovesItsFrameListener) {
    Story s;
    auto page = s.open<book::Page7>("7");
    ASSERT_TRUE(page);
    // The field holds the listener's handle while it is registered and 0 once it has been removed.
    EXPECT_NE(page->moveSmokeListener, 0u);
    // Counted while page 7 is still up. The later check asks only for fewer listeners, not for
    // exactly one less, since a page change may touch others as well.
    const size_t listeners = s.f.eng().events.frameListenerCount();
    s.f.gal().changePage(book::PageId("9"));
    ASSERT_TRUE(s.f.untilPage("9"));
    EXPECT_EQ(page->moveSmokeListener, 0u);
    EXPECT_LT(s.f.eng().events.frameListenerCount(), listeners);
}

TEST(StoryPage8, PlaysThroughToPage9WithTwoTapsOnTheMachine) {
    Story s;
    auto page = s.open<book::Page8>("8");
    ASSERT_TRUE(page);
    auto armed = s.playThrough("9");
    EXPECT_EQ(armed, (std::vector<std::string>{"machine", "machine"}));
    EXPECT_EQ(s.parts("8"), (std::vector<int>{1, 2}));
    // Filtered to track 1, because the driving and idling sequences run on track 0 and would
    // otherwise be mixed in.
    EXPECT_EQ(seqs(s, "machine", 1), (std::vector<std::string>{"popUp"}));
}

TEST(StoryPage8, TheMachineDrivesInWithItsPlumesAndStopsAt3000Ms) {
    Story s;
    auto page = s.open<book::Page8>("8");
    ASSERT_TRUE(page);
    // Part 1 has started by the time open returns, so its start can serve as the zero point for
    // all the times below.
    const double p1 = *s.partAt("8", 1);
    auto machine = page->groups.get("machine");
    auto smokeR = page->groups.get("smoke_R"), smokeL = page->groups.get("smoke_L");
    ASSERT_TRUE(machine && smokeR && smokeL);
    auto holder = s.obj("machine");
    // The skeleton itself is placed one screen width to the right. The drive moves the group
    // around it, from 0 to -555, and not the skeleton.
    EXPECT_FLOAT_EQ(holder->x, float(page->screenWidth));
    // Two plumes of 60 puffs each.
    EXPECT_EQ(smokeR->numChildren(), 60u);
    EXPECT_EQ(smokeL->numChildren(), 60u);
    // One source for each exhaust, keyed "L" and "R", with the left one further left on the
    // screen.
    EXPECT_EQ(page->sources.size(), 2u);
    EXPECT_LT(page->sources["L"].x, page->sources["R"].x);

    EXPECT_EQ(seqs(s, "machine", 0), (std::vector<std::string>{"loopIN"}));
    s.advanceTo(p1 + 1500);
    // The drive is linear: after 1500 of 3000 ms it has covered half of -555, which is -277.5. At
    // 0.185 units per ms the tolerance of 10 stands for about 54 ms.
    EXPECT_NEAR(machine->x, -277.5, 10);
    // The plume groups must move in step with the machine at every moment, or the smoke would come
    // away from the exhausts during the drive.
    EXPECT_FLOAT_EQ(smokeR->x, machine->x);
    EXPECT_FLOAT_EQ(smokeL->x, machine->x);
    s.advanceTo(p1 + 3100);
    auto stopAt = seqAt(s, "machine", "stop");
    ASSERT_TRUE(stopAt);
    // The sequence "stop" has to begin as the drive ends, at most two frames away from 3000 ms.
    EXPECT_NEAR(*stopAt - p1, 3000, 2 * engine::kFrameMs);
    // The final position is compared as an exact value, since the drive has ended by 3100 ms and
    // nothing may carry the three groups further.
    for (auto& g : {machine, smokeR, smokeL}) EXPECT_FLOAT_EQ(g->x, -555);
    EXPECT_EQ(seqs(s, "machine", 0), (std::vector<std::string>{"loopIN", "stop"}));
}

TEST(StoryPage8, ThePlumesStillLeaveFromTheExhaustsAfterTheDrive) {
    Story s;
    auto page = s.open<book::Page8>("8");
    ASSERT_TRUE(page);
    const double p1 = *s.partAt("8", 1);
    // Goes past the 3000 ms of the drive, so that every puff judged below starts from a machine
    // that has already parked.
    s.advanceTo(p1 + 3100);
    auto* ps = s.f.book().particles1.get();
    ASSERT_TRUE(ps && ps->smokeParticles());  // the latest plume: the left one
    auto rig = book::rigOf(s.obj("machine"));
    ASSERT_TRUE(rig);
    // Given in the coordinates of the plume's own group, so it stays valid although that group has
    // been moved by -555.
    const engine::Point src = page->sources["L"];
    auto smokeL = page->groups.get("smoke_L");
    int fresh = 0;
    std::vector<float> lastY;
    for (auto& sp : *ps->smokeParticles()) lastY.push_back(sp.obj.lock()->y);
    for (int i = 0; i < 60 * 8; ++i) {
        s.f.frames(1);
        const auto& all = *ps->smokeParticles();
        for (size_t k = 0; k < all.size(); ++k) {
            auto o = all[k].obj.lock();
            ASSERT_TRUE(o);
            // As on page 7, a jump down of more than 1 marks a puff that has started again.
            const bool respawned = o->y > lastY[k] + 1;
            lastY[k] = o->y;
            if (!respawned) continue;
            // A fresh puff starts at the source fixed in its group ...
            EXPECT_NEAR(o->x, src.x, 1.5);
            EXPECT_NEAR(o->y, src.y, 1.5);
            // ... which is where the left exhaust now is on the screen.
            const engine::Point p = smokeL->localToContent({src.x, src.y});
            // The bone's position is relative to the space the skeleton stands in, so it goes
            // through the skeleton's parent to reach the screen, just as the source goes through
            // its own group.
            const engine::Point e = s.obj("machine")->parent()->localToContent(rig->bonePoint("exhaustL"));
            // This tolerance is wider than the 1.5 above, because the bone can move with the
            // looping animation while the source stays fixed.
            EXPECT_NEAR(p.x, e.x, 12);
            EXPECT_NEAR(p.y, e.y, 12);
            ++fresh;
        }
    }
    EXPECT_GT(fresh, 0);
}

TEST(StoryPage8, Part2PopsUpOverTheLoopAndEveryEventPlaysCPop) {
    Story s;
    s.f.gal().isVoOn = false;
    auto page = s.open<book::Page8>("8");
    ASSERT_TRUE(page);
    ASSERT_TRUE(s.untilArmed(s.f.trace("arm").size(), 6000));
    s.f.advance(500);
    // Noted right before the tap, so the two counts below cover part 2 alone.
    const size_t plays = s.f.trace("play").size();
    ASSERT_TRUE(s.tapTarget("machine"));
    ASSERT_TRUE(s.f.advanceUntil([&] { return s.f.gal().partCur == 2; }, 500));
    s.f.advance(2000);
    EXPECT_EQ(s.clipPlays("grevok", plays), 1u);
    EXPECT_EQ(s.clipPlays("cPop", plays), 1u);  // "popUp" has one event
    EXPECT_EQ(seqs(s, "machine", 1), (std::vector<std::string>{"popUp"}));
    // "popUp" runs on a track of its own, so the last start on track 0 must still be the one from
    // the end of the drive.
    EXPECT_EQ(seqs(s, "machine", 0).back(), "stop");  // track 0 loops on underneath
}

// ---------------------------------------------------------------------------
// Page 9

TEST(StoryPage9, PlaysThroughToPage10WithTapsOnSkyBubbleSky) {
    Story s;
    auto page = s.open<book::Page9>("9");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->part.size(), 3u);
    const size_t before = s.f.trace("arm").size();
    // Kept so that outAfter skips the page change that led here and finds the one that leaves page
    // 9.
    const double start = s.f.now();
    auto armed = s.playThrough("10");
    EXPECT_EQ(armed, (std::vector<std::string>{"sky", "bub_blue", "sky"}));
    auto prompts = s.armsWithPrompts();
    // Exactly three new arms: had any part armed an object twice, the prompts would no longer line
    // up with the parts.
    ASSERT_EQ(prompts.size(), before + 3);
    EXPECT_EQ(prompts[before + 1].second, "pop1");
    EXPECT_EQ(s.parts("9"), (std::vector<int>{1, 2, 3}));
    auto out = s.outAfter(start);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->second, "dissolve");
    // Part 3's pop played its sequence.
    bool popped = false;
    for (auto& a : s.f.trace("anim"))
        if (a["obj"] == "pop" && a["seq"] == "pop") popped = true;
    EXPECT_TRUE(popped);
}

TEST(StoryPage9, GrevokSwapsArmsThenPointsWithTwoArmsInTurn) {
    Story s;
    auto page = s.open<book::Page9>("9");
    ASSERT_TRUE(page);
    const double p1 = *s.partAt("9", 1);
    auto armR = s.obj("arm_r"), arm1 = s.obj("arm_r1"), arm2 = s.obj("arm_point2");
    ASSERT_TRUE(armR && arm1 && arm2);
    // This time and the one below bracket the swap: 10 ms before 2000 nothing has changed yet, and
    // by 2150 a change of 100 ms is over.
    s.advanceTo(p1 + 1990);
    EXPECT_FLOAT_EQ(armR->alpha, 1);
    EXPECT_FLOAT_EQ(arm2->alpha, 0);
    s.advanceTo(p1 + 2150);  // "swap": over 100 ms
    EXPECT_FLOAT_EQ(armR->alpha, 0);
    EXPECT_FLOAT_EQ(arm2->alpha, 1);
    // This reading and the next are 1000 ms apart and find the two arms in opposite states, so the
    // toggle has run once more between them.
    s.advanceTo(p1 + 3550);  // the toggle's first swap
    EXPECT_FLOAT_EQ(arm1->alpha, 1);
    EXPECT_FLOAT_EQ(arm2->alpha, 0);
    s.advanceTo(p1 + 4550);
    EXPECT_FLOAT_EQ(arm1->alpha, 0);
    EXPECT_FLOAT_EQ(arm2->alpha, 1);
    // The guys tremble by whole units of at most 2 around their places.
    auto grevok = page->groups.get("grevok");
    ASSERT_TRUE(grevok);
    // origX is the place that the page recorded for the group. The trembling is measured from
    // there and not from the current x, which may already be off by up to 2.
    const float gx = book::pageObject(*grevok)->origX;
    EXPECT_LE(std::fabs(grevok->x - gx), 2.01f);
}

TEST(StoryPage9, WithNarrationOffTheArmsStayHiddenFromPart2On) {
    Story s;
    s.f.gal().isVoOn = false;
    auto page = s.open<book::Page9>("9");
    ASSERT_TRUE(page);
    const double p1 = *s.partAt("9", 1);
    const size_t before = s.f.trace("arm").size();
    ASSERT_TRUE(s.untilArmed(before, 5000));
    ASSERT_TRUE(s.tapTarget("sky"));  // at once: before the pointing has even started
    ASSERT_TRUE(s.f.advanceUntil([&] { return s.f.gal().partCur == 2; }, 500));
    // Guards the scenario itself: had part 2 begun later, the pointing could have started normally
    // and the checks below would show something else.
    ASSERT_LT(s.f.now(), p1 + 2500);
    auto arm1 = s.obj("arm_r1"), arm2 = s.obj("arm_point2");
    bool toggled = false;
    const float a0 = arm1->alpha;
    for (int i = 0; i < 60 * 6; ++i) {
        s.f.frames(1);
        // Part 2 gets 300 ms to hide the arms before they are checked on every frame.
        if (s.f.now() > *s.partAt("9", 2) + 300) {
            // Asks for the visibility that results from the parents as well, because the arm's own
            // alpha goes on being toggled while it cannot be seen.
            EXPECT_FALSE(arm1->effectivelyVisible());
            EXPECT_FALSE(arm2->effectivelyVisible());
        }
        if (arm1->alpha != a0) toggled = true;
    }
    EXPECT_TRUE(toggled);  // the late toggle swaps them, unseen
    // The poses of part 2.
    EXPECT_FLOAT_EQ(s.obj("face1")->alpha, 0);
    EXPECT_FLOAT_EQ(s.obj("face2")->alpha, 1);
    EXPECT_FLOAT_EQ(s.obj("rat_l_face2")->alpha, 1);
    EXPECT_FLOAT_EQ(s.obj("arm_r2")->alpha, 1);
}

TEST(StoryPage9, ThePanMovesByTheRowsOffsetsAndTheBubbleStays) {
    Story s;
    s.f.gal().isVoOn = false;
    auto page = s.open<book::Page9>("9");
    ASSERT_TRUE(page);
    struct G {
        const char* name;
        float dx, dy;
    };
    // Each row gives a group and how far it must travel. "panGuys" goes furthest, by 800 across
    // and 200 down, which gives the pan its depth.
    const G moves[] = {{"bg", 100, 0}, {"panGuys", 800, 200}, {"puffC", 400, 50}};
    std::vector<std::pair<float, float>> at;
    // The starting places are read before the tap, so the expected end is start plus offset:
    // "puffC" must end 400 further right and 50 further down.
    for (auto& m : moves) at.push_back({page->groups.get(m.name)->x, page->groups.get(m.name)->y});
    auto grevok = s.obj("grevok");
    const auto gBox = grevok->contentBounds();
    ASSERT_TRUE(s.untilArmed(s.f.trace("arm").size(), 5000));
    auto bub = s.obj("bub_blue");
    // Measured while the bubble is still in its opening place; after the pan it must be at the
    // same x, which shows that it belongs to none of the moving groups.
    const float bubX = bub->contentBounds().centerX();
    ASSERT_TRUE(s.tapTarget("sky"));
    ASSERT_TRUE(s.f.advanceUntil([&] { return s.f.gal().partCur == 2; }, 500));
    s.f.advance(600);
    for (size_t i = 0; i < 3; ++i) {
        auto g = page->groups.get(moves[i].name);
        EXPECT_FLOAT_EQ(g->x, at[i].first + moves[i].dx) << moves[i].name;
        EXPECT_FLOAT_EQ(g->y, at[i].second + moves[i].dy) << moves[i].name;
    }
    // grevok went with "panGuys" (give or take his trembling) ...
    EXPECT_NEAR(grevok->contentBounds().centerX(), gBox.centerX() + 800, 3);
    EXPECT_NEAR(grevok->contentBounds().centerY(), gBox.centerY() + 200, 3);
    // ... the bubble did not; it shows, and bobs up to 30 above its place and back.
    EXPECT_NEAR(bub->contentBounds().centerX(), bubX, 0.01);
    auto bubble = page->groups.get("bubble");
    EXPECT_FLOAT_EQ(bubble->alpha, 1);
    const float y0 = book::pageObject(*bubble)->origY;
    // Holds the smallest y seen, which on the screen is the highest point of the bob. It starts at
    // the resting place, so it keeps that value if the bubble never rises.
    float lowest = y0;
    for (int i = 0; i < 60 * 5; ++i) {
        s.f.frames(1);
        lowest = std::min(lowest, bubble->y);
        EXPECT_GE(bubble->y, y0 - 30.01f);
        EXPECT_LE(bubble->y, y0 + 0.01f);
    }
    // The limits in the loop would also hold for a bubble that stays still; this check demands
    // that it really gets 30 up.
    EXPECT_NEAR(lowest, y0 - 30, 0.5);
    EXPECT_FLOAT_EQ(bub->alpha, 1);
    EXPECT_FLOAT_EQ(bub->xScale, 1);
}

TEST(StoryPage9, OnlyTheBlueBubbleTakesTheTapAndPart3Pops) {
    Story s;
    s.f.gal().isVoOn = false;
    auto page = s.open<book::Page9>("9");
    ASSERT_TRUE(page);
    ASSERT_TRUE(s.untilArmed(s.f.trace("arm").size(), 5000));
    ASSERT_TRUE(s.tapTarget("sky"));
    // Counted after the tap on the sky, so that the wait ends with the arm of part 2 and not with
    // the one just used.
    const size_t before = s.f.trace("arm").size();
    ASSERT_TRUE(s.untilArmed(before, 8000));
    EXPECT_EQ(s.arms().back(), "bub_blue");
    s.f.advance(2500);  // the bubble has grown
    auto blue = s.obj("bub_blue")->contentBounds(), deets = s.obj("bubble_deets")->contentBounds();
    // The tap below needs a strip that belongs to the overlay alone. With an overlay from 900 and
    // a blue bubble from 940, it would land at 920.
    ASSERT_LT(deets.xMin, blue.xMin);
    // On the overlay, left of the blue bubble: no hit.
    s.f.tapAt((deets.xMin + blue.xMin) / 2, blue.centerY());
    s.f.advance(200);
    EXPECT_EQ(s.f.gal().partCur, 2);
    // Taken after the tap that hit nothing, so any sound that tap made stays out of the counts.
    const size_t plays = s.f.trace("play").size();
    ASSERT_TRUE(s.tapTarget("bub_blue"));
    s.f.advance(100);
    EXPECT_EQ(s.f.gal().partCur, 3);
    EXPECT_EQ(s.clipPlays("pop1", plays), 1u);
    EXPECT_EQ(s.clipPlays("splat", plays), 1u);
    // The bubble is gone, the pop shows and plays, the poses changed.
    EXPECT_FLOAT_EQ(page->groups.get("bubble")->alpha, 0);
    EXPECT_FLOAT_EQ(page->groups.get("pop")->alpha, 1);
    auto rig = book::rigOf(s.obj("pop"));
    ASSERT_TRUE(rig);
    EXPECT_TRUE(rig->animationIsPlaying);
    // Read while the bubble is already invisible. A bob left running would change this value
    // during the next 2500 ms, although nobody could see it.
    const float bubbleY = page->groups.get("bubble")->y;
    s.f.advance(2500);
    EXPECT_FLOAT_EQ(page->groups.get("bubble")->y, bubbleY);  // its bob was cancelled
    // Checked last, when the changes of pose have had their time. Each pair is an object's name
    // and the alpha it must have settled at.
    for (auto [name, a] : std::vector<std::pair<const char*, float>>{{"face2", 0},
                                                                     {"arm_r2", 0},
                                                                     {"arm_r3", 1},
                                                                     {"face3", 1},
                                                                     {"blue", 1},
                                                                     {"rat_l_face2", 0},
                                                                     {"rat_l_face3", 1}})
        EXPECT_FLOAT_EQ(s.obj(name)->alpha, a) << name;
}

TEST(StoryPage9, EachShownFaceBlinksWithItsLid) {
    Story s;
    s.f.gal().isVoOn = false;
    auto page = s.open<book::Page9>("9");
    ASSERT_TRUE(page);
    // Looks at the lid after every single frame, because a blink is short and would slip between
    // wider samples. It runs for the full time even after a blink was seen, so the clock always
    // moves on by about ms.
    auto blinked = [&](const char* lid, double ms) {
        bool seen = false;
        const double end = s.f.now() + ms;
        while (s.f.now() < end) {
            s.f.frames(1);
            if (s.obj(lid)->alpha > 0.5f) seen = true;
        }
        return seen;
    };
    EXPECT_TRUE(blinked("face1_blink", 3500));
    ASSERT_TRUE(s.tapTarget("sky"));
    ASSERT_TRUE(s.f.advanceUntil([&] { return s.f.gal().partCur == 2; }, 5000));
    // Gives the change of faces time to finish, so that a last blink of face1 is not counted
    // against part 2.
    s.f.advance(400);
    auto face1Lid = s.obj("face1_blink");
    bool face1After = false;
    bool face2 = false;
    const double end = s.f.now() + 4000;
    while (s.f.now() < end) {
        s.f.frames(1);
        // Any trace of the old lid counts as a fault, while the new lid must be more than half
        // shown to count as a blink.
        if (face1Lid->alpha > 0) face1After = true;
        if (s.obj("face2_blink")->alpha > 0.5f) face2 = true;
    }
    EXPECT_TRUE(face2);
    EXPECT_FALSE(face1After);
    // After part 3, face3 blinks through its lid, which shows the picture "face2_blink".
    ASSERT_TRUE(s.f.advanceUntil([&] { return s.arms().back() == "bub_blue"; }, 8000));
    ASSERT_TRUE(s.tapTarget("bub_blue"));
    ASSERT_TRUE(s.f.advanceUntil([&] { return s.f.gal().partCur == 3; }, 500));
    // The cast gives null if the lid is not an image object, and the next line stops the test
    // before its file name is read.
    auto lid3 = std::dynamic_pointer_cast<engine::ImageObject>(s.obj("face3_blink"));
    ASSERT_TRUE(lid3);
    EXPECT_NE(lid3->file.find("pg9/face2_blink"), std::string::npos);
    EXPECT_TRUE(blinked("face3_blink", 3500));
}

// ---------------------------------------------------------------------------
// Page 10

// Plays page 10 to its part 3 with narration off (parts 1 and 2 end on a tap on the sky).
std::shared_ptr<book::Page10> page10AtPart3(Story& s) {
    // Gives null as soon as a wait fails, so callers must check the result before using the page.
    s.f.gal().isVoOn = false;
    auto page = s.open<book::Page10>("10");
    if (!page) return nullptr;
    for (int n = 1; n <= 2; ++n) {
        // Both parts arm "sky", so the name alone is not enough: in the second round the arm from
        // part 1 would match at once. The arm's time must therefore not be earlier than the start
        // of part n.
        if (!s.f.advanceUntil(
                [&] {
            return !s.arms().empty() && s.arms().back() == "sky" &&
                   s.f.trace("arm").back()["t"].get<double>() >= *s.partAt("10", n);
                },
                8000))
            return nullptr;
        s.tapTarget("sky");
        if (!s.f.advanceUntil([&] { return s.f.gal().partCur == n + 1; }, 500)) return nullptr;
    }
    return page;
}

TEST(StoryPage10, PlaysThroughToPage11AndTheLastTapIsTheSkysOwn) {
    Story s;
    auto page = s.open<book::Page10>("10");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->part.size(), 3u);
    std::optional<double> tappedAt;
    // The callback may run many times during the play. It acts only in part 3, and tappedAt makes
    // sure that it taps just once.
    auto armed = s.playThrough("11", [&] {
        // Part 3 arms nothing: its own handler takes a tap on the sky.
        if (tappedAt || s.f.gal().partCur != 3) return;
        // Leaves part 3 some time to set up its handler. The moment of the tap is noted
        // afterwards, so this wait does not enter the 500 ms measured below.
        s.f.advance(300);
        tappedAt = s.f.now();
        s.f.tapAt(400, 500);
    });
    EXPECT_EQ(armed, (std::vector<std::string>{"sky", "sky"}));
    EXPECT_EQ(s.parts("10"), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(tappedAt);
    auto out = s.outAfter(*tappedAt);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->second, "fadeBlack");
    EXPECT_NEAR(out->first - *tappedAt, 500, 40);  // 500 ms after the tap
}

TEST(StoryPage10, TheBubbleSpringsOpenAndIsFrozenIntoOnePicture) {
    Story s;
    s.f.gal().isVoOn = false;
    auto page = s.open<book::Page10>("10");
    ASSERT_TRUE(page);
    auto bub = page->groups.get("bub"), bub2 = page->groups.get("bub2");
    ASSERT_TRUE(bub && bub2);
    EXPECT_FLOAT_EQ(bub->alpha, 0.01f);
    EXPECT_NEAR(bub->contentBounds().yMax, 902, 0.5);  // its bottom pivot stands at 902
    ASSERT_TRUE(s.untilArmed(s.f.trace("arm").size(), 5000));
    ASSERT_TRUE(s.tapTarget("sky"));
    ASSERT_TRUE(s.f.advanceUntil([&] { return s.f.gal().partCur == 2; }, 500));
    const double p2 = *s.partAt("10", 2);
    s.f.frames(2);
    EXPECT_FLOAT_EQ(bub->xScale, 0.8f);
    // This step and the one to 560 bracket the opening at 500 ms: just before it the bubble is
    // still at its faint waiting alpha, and shortly after it is fully shown.
    s.advanceTo(p2 + 450);
    EXPECT_FLOAT_EQ(bub->alpha, 0.01f);
    EXPECT_FALSE(s.objs().contains("bub2"));
    s.advanceTo(p2 + 560);
    EXPECT_FLOAT_EQ(bub->alpha, 1);
    // The bottom edge is kept as the reference, because the spring scales the bubble about that
    // edge; the picture made later must end at the same height.
    const float pivotY = bub->contentBounds().yMax;
    s.advanceTo(p2 + 1540);
    // Frozen: one snapshot in "bub2", registered under that name, where the bubble was.
    auto snap = std::dynamic_pointer_cast<engine::Snapshot>(s.objs().get("bub2"));
    ASSERT_TRUE(snap);
    // The picture must be a direct child of the group, so that fading "bub2" in part 3 takes the
    // whole bubble with it.
    EXPECT_EQ(snap->parent(), bub2.get());
    EXPECT_TRUE(book::pageObject(*snap)->snapshot);
    EXPECT_NEAR(snap->contentBounds().yMax, pivotY, 1.0);
    EXPECT_NE(bub->parent(), page->groups.get("bub2")->parent());  // no longer drawn by itself
    // The rats changed pose at 1500 ms, over 500 ms.
    s.advanceTo(p2 + 2050);
    EXPECT_FLOAT_EQ(s.obj("rat_l1")->alpha, 0);
    EXPECT_FLOAT_EQ(s.obj("rat_r1")->alpha, 0);
    EXPECT_FLOAT_EQ(s.obj("rat_l2")->alpha, 1);
    EXPECT_FLOAT_EQ(s.obj("rat_r2")->alpha, 1);
}

TEST(StoryPage10, RatsVanishInPuffsRightFirstAndTheSmokeRollsIn) {
    Story s;
    auto page = page10AtPart3(s);
    ASSERT_TRUE(page);
    const double p3 = *s.partAt("10", 3);
    const size_t plays0 = s.f.trace("play").size();
    auto ratR = s.obj("rat_r2"), ratL = s.obj("rat_l2"), poofR = s.obj("poof_r"), poofL = s.obj("poof_l");
    const float poofY = poofR->y;
    // rat_r1 is already invisible, but its box still tells whether the puff's fall has dragged its
    // neighbours along.
    const auto ratBox = s.obj("rat_r1")->contentBounds();
    auto grevok = page->groups.get("grevok");
    const char* clouds[] = {"bottom1", "bottom2", "mid4", "mid2", "top1"};

    // This step and the next bracket the right rat's exit at 500 ms. The left one follows at 1000
    // ms, so at 530 only one "zip1" may have played.
    s.advanceTo(p3 + 480);
    EXPECT_FLOAT_EQ(ratR->alpha, 1);
    EXPECT_EQ(s.clipPlays("zip1", plays0), 0u);
    s.advanceTo(p3 + 530);
    EXPECT_FLOAT_EQ(ratR->alpha, 0);
    EXPECT_FLOAT_EQ(ratL->alpha, 1);  // the left one still stands
    EXPECT_GT(poofR->alpha, 0.5f);
    EXPECT_EQ(s.clipPlays("zip1", plays0), 1u);
    // The text and the frozen bubble have faded.
    EXPECT_FLOAT_EQ(s.f.pageCycle().textGroup()->alpha, 0);
    EXPECT_FLOAT_EQ(page->groups.get("bub2")->alpha, 0);

    s.advanceTo(p3 + 1030);
    EXPECT_FLOAT_EQ(ratL->alpha, 0);
    EXPECT_EQ(s.clipPlays("zip1", plays0), 2u);
    // The right puff fell 800 and faded; nothing else of its group moved.
    EXPECT_FLOAT_EQ(poofR->y, poofY + 800);
    EXPECT_FLOAT_EQ(poofR->alpha, 0);
    EXPECT_NEAR(s.obj("rat_r1")->contentBounds().yMin, ratBox.yMin, 2.01);
    EXPECT_GT(poofL->alpha, 0.5f);
    // grevok stopped trembling with the smoke; the clouds start 50 ms apart.
    const float gx = grevok->x;
    for (auto* c : clouds) EXPECT_FLOAT_EQ(s.obj(c)->alpha, 0) << c;
    // The first cloud starts at 1050 ms and takes 250, so it is done at 1300 and is checked 10 ms
    // later. The last starts at 1250 and has then run only 60 of its 250 ms, hence an alpha under
    // 0.5.
    s.advanceTo(p3 + 1000 + 50 + 250 + 10);
    EXPECT_FLOAT_EQ(s.obj("bottom1")->alpha, 1);
    for (size_t i = 1; i < 5; ++i) EXPECT_LT(s.obj(clouds[i])->alpha, s.obj(clouds[i - 1])->alpha) << clouds[i];
    EXPECT_LT(s.obj("top1")->alpha, 0.5f);
    // The last cloud starts at 1250 and ends at 1500 ms, so at 1540 all five must be fully shown.
    s.advanceTo(p3 + 1000 + 250 + 250 + 40);
    for (auto* c : clouds) EXPECT_FLOAT_EQ(s.obj(c)->alpha, 1) << c;
    EXPECT_FLOAT_EQ(s.obj("touchCloud")->alpha, 0);  // the hidden one is skipped
    EXPECT_FLOAT_EQ(grevok->x, gx);
    // The revealed clouds tremble.
    const float bx = s.obj("bottom1")->x;
    bool moved = false;
    for (int i = 0; i < 30; ++i) {
        s.f.frames(1);
        if (s.obj("bottom1")->x != bx) moved = true;
        EXPECT_LE(std::fabs(s.obj("bottom1")->x - bx), 4.01f);
    }
    EXPECT_TRUE(moved);
}

TEST(StoryPage10, OneTapDropsTheMirroredCloudUnderTheFingerWhateverTheTilt) {
    Story s;
    auto page = page10AtPart3(s);
    ASSERT_TRUE(page);
    s.f.tilt(0, 0.6);
    s.f.advance(300);
    // Makes sure the layer really is displaced. At rest, a cloud placed without regard to the tilt
    // would land under the finger as well.
    EXPECT_NE(page->groups.get("mid")->parent()->x, 0);  // the landscape moved with the tilt
    const size_t plays = s.f.trace("play").size();
    s.f.tapAt(420, 380);
    auto cloud = s.obj("touchCloud");
    ASSERT_TRUE(cloud);
    EXPECT_FLOAT_EQ(cloud->alpha, 1);
    EXPECT_LT(cloud->xScale, 0);  // mirrored left to right
    // The bounds are in screen coordinates like the tap, so this holds only if the layer's shift
    // was taken out when the cloud was placed. The 2 units leave room for trembling.
    EXPECT_NEAR(cloud->contentBounds().centerX(), 420, 2.01);
    EXPECT_NEAR(cloud->contentBounds().centerY(), 380, 2.01);
    // The only sound of the tap is "splat": no prompt sound, and no miss.
    s.f.advance(150);
    EXPECT_EQ(s.clipPlays("splat", plays), 1u);
    EXPECT_EQ(s.clipPlays("hit", plays), 0u);
    EXPECT_EQ(s.clipPlays("miss", plays), 0u);
    // A second tap before the page turns does nothing: the sky takes no more touches.
    s.f.tapAt(1500, 300);
    s.f.advance(100);
    EXPECT_NEAR(cloud->contentBounds().centerX(), 420, 2.01);
    EXPECT_EQ(s.clipPlays("splat", plays), 1u);
    EXPECT_EQ(s.parts("10").size(), 3u);
    EXPECT_TRUE(s.f.untilPage("11", 5000));
}

// ---------------------------------------------------------------------------
// Tilt layers of every page

TEST(StoryPages6To10, TiltLayersMoveByTheirFactors) {
    struct Case {
        const char* page;
        std::vector<float> factors;  // layers 1, 2, ...
        std::vector<int> directions;
    };
    // The number of factors is also the number of layers expected on the page. A factor of 0
    // stands for a layer that is present but must not move.
    const Case cases[] = {
        {"7", {0.10f, 0.15f, 0.20f, 0.25f, 0.30f, 0}, {-1, 1, 1, 1, 1, 1}},
        {"8", {0, 0.2f, 0.22f, 0.3f, 0.6f}, {1, -1, 1, 1, 1}},
        {"9", {0.10f, 0.05f, 0, 0}, {1, 1, 1, 1}},
        {"10", {0.04f, 0.06f, 0.08f, 0.10f, 0}, {-1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // Each page gets a fixture of its own, so no tilt or layer carries over from the case
        // before.
        Story s;
        s.f.gal().changePage(book::PageId(c.page));
        ASSERT_TRUE(s.f.untilPage(c.page));
        auto& pl = *s.f.book().plist;
        ASSERT_EQ(pl.layerCount(), int(c.factors.size()));
        for (size_t i = 0; i < c.factors.size(); ++i) {
            const auto& layer = (*pl.accel)[int(i) + 1];
            EXPECT_NEAR(*layer.factor, c.factors[i], 1e-5) << "layer " << i + 1;
            EXPECT_EQ(layer.direction, c.directions[i]) << "layer " << i + 1;
        }
        // A tilt moves each layer by the screen's centre x the reading x factor x direction.
        s.f.tilt(0, 0.5);
        s.f.advance(100);
        // The same reading moves the layers the other way when the device is held the other way
        // round: +1 for "landscapeLeft", -1 for anything else, including no orientation at all.
        const double sign = s.f.gal().orientation == std::optional<std::string>("landscapeLeft") ? 1 : -1;
        for (size_t i = 0; i < c.factors.size(); ++i) {
            auto g = (*pl.accel)[int(i) + 1].group.lock();
            // For layer 1 of page 7 in "landscapeLeft" this gives 1024 x 0.5 x 0.10 x -1 = -51.2,
            // while layer 2 goes to +76.8.
            EXPECT_NEAR(g->x, 1024 * 0.5 * sign * c.factors[i] * c.directions[i], 0.01) << "layer " << i + 1;
        }
    }
}

// ---------------------------------------------------------------------------
// Without their art

// Over an asset folder that holds sounds and text but no images and no skeletons, every
// page builds, reports what it misses, runs its parts and turns to the next page.
TEST(StoryPages6To10, WithoutTheirArtThePagesBuildAndPlayOn) {
    struct Case {
        const char* page;
        const char* next;
        const char* missing;
    };
    // The third entry is a piece of text that must turn up in the diagnostics, naming a picture
    // folder or a skeleton that the page asked for.
    const Case cases[] = {{"6", "7", "images/pg6/"},
                          {"7", "8", "rigData/8_machine"},
                          {"8", "9", "rigData/9_machine2"},
                          {"9", "10", "rigData/9_pop"},
                          {"10", "11", "images/pg10/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // Uses the plain fixture rather than Story, with only the page registration set.
        book::test::BookFixture f({.beforeStart = addStoryPages});
        ASSERT_TRUE(f.untilPage("lang"));
        f.gal().changePage(book::PageId(c.page));
        ASSERT_TRUE(f.untilPage(c.page));
        EXPECT_TRUE(f.diagSeen(c.missing));
        bool turned = false;
        // With nothing drawn there may be nothing to tap, so each round starts the next part
        // directly. untilPage both waits up to 3000 ms and tells whether the page has turned;
        // eight rounds are more than the four parts of page 6 need.
        for (int i = 0; i < 8 && !turned; ++i) {
            f.advance(1500);
            f.gal().partPlay();
            turned = f.untilPage(c.next, 3000);
        }
        EXPECT_TRUE(turned);
    }
}

}  // namespace
