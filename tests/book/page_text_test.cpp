// The page text: the timing of a part's fade-out, fade-in, narration, word pop-ins and
// flattening (with the demo content's cues), the edge cases of the page table's records,
// narration off and text off, the cue lists that are not one per word, the prompt maker's
// walk and the tap handler, and a prompt for a name the page does not hold.
#include <filesystem>
#include <fstream>

#include "book/framework/device.h"
#include "book/framework/page_text.h"
#include "book/framework/plist.h"
#include "book/framework/rigtrigger.h"
#include "book/framework/textmodule.h"
#include "book/pages/page_testsync.h"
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

// A book over the fixture's own assets with this English text file and cue table.
std::unique_ptr<BookFixture> bookWith(const std::string& textFile, const nlohmann::json& cues, FixtureOptions o = {}) {
    o.start = false;
    auto f = std::make_unique<BookFixture>(o);
    writeFile(fs::path(f->assetDir()) / "text/en_text.txt", textFile);
    writeFile(fs::path(f->assetDir()) / "text/wordsync_en.json", cues.dump());
    f->book().start();
    return f;
}

// A text file with a block of `words` words for every key.
std::string textFileOf(const std::vector<std::pair<std::string, int>>& blocks) {
    std::string s;
    for (auto& [key, n] : blocks) {
        s += "<p" + key + "\n";
        for (int i = 1; i <= n; ++i) s += (i > 1 ? " w" : "w") + std::to_string(i);
        s += "\n";
    }
    return s;
}

PageText& pt(BookFixture& f) { return *f.book().page_text; }

void goTo(BookFixture& f, const PageId& id) {
    const double before = pt(f).partRanAt();
    f.gal().changePage(id);
    const bool shown = f.untilPage(id);
    if (!shown) {
        for (auto& l : f.eng().diag.history()) std::printf("diag: %s\n", l.c_str());
        std::printf("now %f\n", f.now());
    }
    ASSERT_TRUE(shown) << id;
    // partPlay (timer B) and then page_text's part on its 0 ms timer.
    ASSERT_TRUE(f.advanceUntil([&] { return f.gal().partCur == 1 && pt(f).partRanAt() > before; }, 1000));
}

// Steps frame by frame until `until` (absolute), calling probe after each frame.
void runUntil(BookFixture& f, double until, const std::function<void()>& probe) {
    while (f.now() < until - kEps) {
        f.frames(1);
        probe();
    }
}

// The alpha history of one text: when it starts rising above 0.01, when it is full, when
// it has fallen back to 0.01.
struct FadeWatch {
    explicit FadeWatch(std::weak_ptr<engine::Group> o, float initial = -1) : obj(std::move(o)), last(initial) {}
    std::weak_ptr<engine::Group> obj;
    std::optional<double> rise{}, full{}, low{};
    float last = -1;
    void sample(double now) {
        auto o = obj.lock();
        if (!o) return;
        const float a = o->alpha;
        if (last >= 0) {
            if (!rise && last <= 0.0101f && a > 0.0101f) rise = now;
            if (!full && a >= 0.999f) full = now;
            if (!low && last > 0.0101f && a <= 0.0101f) low = now;
        }
        last = a;
    }
};

bool flattened(const PageTextItem* it) {
    auto b = it ? it->block() : nullptr;
    if (!b) return false;
    for (auto& c : b->children())
        if (c && c->kind == engine::ObjectKind::Snapshot) return true;
    return false;
}

std::vector<nlohmann::json> since(BookFixture& f, const std::string& ev, double t0) {
    std::vector<nlohmann::json> out;
    for (auto& e : f.trace(ev))
        if (tOf(e) >= t0 - kEps) out.push_back(e);
    return out;
}

// ---------------------------------------------------------------------------
// Lines moved by the page table

// A record that moves lines start to last of its text elsewhere needs a text that has
// them, in every language: else those lines stay where the first layout put them.
TEST(PageTextLayout, EveryMovedLineRangeExistsInBothLanguages) {
    SKIP_WITHOUT_DEMO_ASSETS("text/en_text.txt", "text/fr_text.txt");
    int checked = 0;
    for (const std::string lang : {"en", "fr"}) {
        BookFixture f({.device = "2048x1536@Tab", .demoAssets = true});
        f.gal().lang = lang;
        f.book().textmodule->createLines();
        for (const PageId& id : BookFixture::allPageIds()) {
            const auto& entries = f.book().page_list->entries;
            const auto it = entries.find(PageList::key(id));
            if (it == entries.end() || !it->second.text) continue;
            const std::vector<TextPartRecord> records = *it->second.text;
            bool any = false;
            for (const auto& r : records) any = any || r.repos.has_value();
            if (!any) continue;
            goTo(f, id);
            for (size_t i = 0; i < records.size(); ++i) {
                if (!records[i].repos) continue;
                SCOPED_TRACE(lang + " page " + id + " part " + std::to_string(i + 1));
                const PageTextItem* item = pt(f).item(static_cast<int>(i) + 1);
                ASSERT_TRUE(item && item->block());
                const auto lines = item->block()->lines();
                const int start = records[i].repos->start.value_or(1);
                const int last = records[i].repos->last.value_or(start);
                ASSERT_GE(static_cast<int>(lines.size()), last);
                // Every record that moves lines sends them to the bottom of the screen.
                for (int l = start; l <= last; ++l)
                    EXPECT_GT(lines[l - 1]->y, f.book().device->screenHeight / 2) << "line " << l;
                EXPECT_LT(lines[0]->y, f.book().device->screenHeight / 2);
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 4);  // pages 5 and 7, in two languages
}

// ---------------------------------------------------------------------------
// Timing with the demo content

TEST(PageTextTiming, FirstAndLaterTextWithTheDemoCues) {
    SKIP_WITHOUT_DEMO_ASSETS("text/wordsync_en.json", "audio/en/1_1.ogg");
    // A device that takes the .ogg recordings of the demo content.
    BookFixture f({.device = "2048x1536@Tab", .demoAssets = true});
    goTo(f, "1");
    PageText& p = pt(f);
    const CueTable* en = p.cueTable("en");
    ASSERT_TRUE(en);
    const CueList cues1 = *en->list(1, 1), cues2 = *en->list(1, 2);

    // Part 1: the first text of the page.
    const double t0 = p.partRanAt();
    const PageTextItem* t1 = p.item(1);
    ASSERT_TRUE(t1 && t1->block());
    EXPECT_EQ(t1->list.part, "1_1");
    EXPECT_EQ(static_cast<size_t>(t1->block()->wordCount), cues1.size());
    FadeWatch fade1(t1->group());
    std::optional<double> flat1;
    runUntil(f, t0 + 1000 + cues1.back() + 600, [&] {
        fade1.sample(f.now());
        if (!flat1 && flattened(t1)) flat1 = f.now();
    });
    ASSERT_TRUE(fade1.rise && fade1.full);
    EXPECT_AT(*fade1.rise, t0 + 0, 3);  // two chained 0 ms timers, one frame of sampling
    EXPECT_AT(*fade1.full, t0 + 500, 3);
    auto vo = since(f, "vo", t0);
    ASSERT_EQ(vo.size(), 1u);
    EXPECT_EQ(vo[0]["name"], "1_1");
    EXPECT_EQ(vo[0]["ch"], 1);
    EXPECT_AT(tOf(vo[0]), t0 + 1000, 4);  // three chained timers, one frame of the delay
    auto words = since(f, "word", t0);
    ASSERT_EQ(words.size(), cues1.size());
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i]["i"], int(i) + 1);
        EXPECT_AT(tOf(words[i]), t0 + 1000 + cues1[i], 4);
        // The narration and the reveal are scheduled in the same frame.
        EXPECT_NEAR(tOf(words[i]) - tOf(vo[0]), cues1[i], kFrameMs + kEps);
    }
    ASSERT_TRUE(flat1);
    EXPECT_AT(*flat1, t0 + 1000 + cues1.back() + 500, 4);
    std::printf("part 1 (from part): fade-in %.1f..%.1f, narration %.1f, words %.1f..%.1f, flattened %.1f\n",
                *fade1.rise - t0, *fade1.full - t0, tOf(vo[0]) - t0, tOf(words.front()) - t0, tOf(words.back()) - t0,
                *flat1 - t0);

    // The narration's end arms "weta" with its prompt; the tap plays part 2.
    ASSERT_TRUE(f.advanceUntil([&] { return !f.trace("arm").empty(); }, 20000));
    EXPECT_EQ(f.trace("arm").back()["name"], "weta");
    EXPECT_EQ(f.trace("arm").back()["prompt"], "hitWeta");
    ASSERT_TRUE(f.tap("weta"));
    ASSERT_TRUE(f.advanceUntil([&] { return f.gal().partCur == 2 && p.partRanAt() > t0; }, 1000));

    // Part 2: text 1 fades out over 500 ms, text 2 (delay 2000) follows.
    const double u0 = p.partRanAt();
    const PageTextItem* t2 = p.item(2);
    ASSERT_TRUE(t2 && t2->block());
    EXPECT_EQ(t2->list.delay, 2000);
    EXPECT_EQ(t2->list.textPart, 2);
    FadeWatch out1(t1->group(), t1->group()->alpha);
    FadeWatch fade2(t2->group());
    std::optional<double> flat2;
    runUntil(f, u0 + 3000 + cues2.back() + 600, [&] {
        out1.sample(f.now());
        fade2.sample(f.now());
        if (!flat2 && flattened(t2)) flat2 = f.now();
    });
    ASSERT_TRUE(out1.low && fade2.rise && fade2.full && flat2);
    EXPECT_AT(*out1.low, u0 + 500, 1);
    // The fade-out's end may add a frame before the turn's chain.
    EXPECT_AT(*fade2.rise, u0 + 500 + 2000, 4);
    EXPECT_AT(*fade2.full, u0 + 500 + 2000 + 500, 4);
    vo = since(f, "vo", u0);
    ASSERT_EQ(vo.size(), 1u);
    EXPECT_EQ(vo[0]["name"], "1_2");
    EXPECT_AT(tOf(vo[0]), u0 + 3000, 5);
    words = since(f, "word", u0);
    ASSERT_EQ(words.size(), cues2.size());
    for (size_t i = 0; i < words.size(); ++i) EXPECT_AT(tOf(words[i]), u0 + 3000 + cues2[i], 5);
    EXPECT_AT(*flat2, u0 + 3000 + cues2.back() + 500, 5);
    std::printf(
        "part 2 (from part): text 1 at 0.01 %.1f, fade-in %.1f..%.1f, narration %.1f, words %.1f..%.1f "
        "(cues %d..%d), flattened %.1f\n",
        *out1.low - u0, *fade2.rise - u0, *fade2.full - u0, tOf(vo[0]) - u0, tOf(words.front()) - u0,
        tOf(words.back()) - u0, cues2.front(), cues2.back(), *flat2 - u0);
    // Before its flattening every word of text 2 is back at full size.
    EXPECT_EQ(t2->block()->wordIndex.size(), cues2.size());
}

// ---------------------------------------------------------------------------
// Edge cases of the records

const nlohmann::json kNoCues = nlohmann::json::object();

TEST(PageTextRecords, AnEmptyRecordShowsNothingAndDoesNotCount) {
    auto f = bookWith(textFileOf({{"2_1", 3}, {"2_2", 3}, {"2_3", 3}}), kNoCues);
    goTo(*f, "2");
    PageText& p = pt(*f);
    EXPECT_FALSE(p.item(2));
    ASSERT_TRUE(p.item(3));
    EXPECT_EQ(p.item(3)->list.part, "2_2");
    EXPECT_EQ(p.item(3)->list.textPart, 2);
    ASSERT_TRUE(p.item(4));
    EXPECT_EQ(p.item(4)->list.part, "2_3");
    // Part 1's narration ends: "bg" is armed silently.
    ASSERT_TRUE(f->advanceUntil([&] { return !f->trace("arm").empty(); }, 10000));
    EXPECT_EQ(f->trace("arm").back()["prompt"], "none");
    ASSERT_TRUE(f->tap("bg"));
    ASSERT_TRUE(f->advanceUntil([&] { return f->gal().partCur == 2; }, 1000));
    f->frames(2);
    const double t0 = p.partRanAt();
    FadeWatch out1(p.item(1)->group(), p.item(1)->group()->alpha);
    runUntil(*f, t0 + 1500, [&] { out1.sample(f->now()); });
    ASSERT_TRUE(out1.low);
    EXPECT_AT(*out1.low, t0 + 500, 1);
    EXPECT_TRUE(since(*f, "vo", t0).empty());  // no narration in part 2
    f->gal().partPlay();                       // the page's own code plays part 3
    ASSERT_TRUE(f->advanceUntil([&] { return !since(*f, "vo", t0).empty(); }, 3000));
    EXPECT_EQ(since(*f, "vo", t0)[0]["name"], "2_2");
}

TEST(PageTextRecords, NoTextPartArmsAtOnceAndFadeAllRunsBesideTheNextTurn) {
    auto f = bookWith(textFileOf({{"6_1", 2}, {"6_2", 2}}), kNoCues);
    goTo(*f, "6");
    PageText& p = pt(*f);
    ASSERT_TRUE(p.item(2) && p.item(2)->placeholder());
    EXPECT_EQ(p.item(2)->group()->name, "text_2");
    // Part 1 ends with "next part": part 2 arms "bg" as it starts.
    ASSERT_TRUE(
        f->advanceUntil([&] { return f->gal().partCur == 2 && p.partRanAt() > 0 && !f->trace("arm").empty(); }, 10000));
    const double t2 = p.partRanAt();
    EXPECT_NEAR(tOf(f->trace("arm").back()), t2, kEps);
    EXPECT_EQ(f->trace("arm").back()["name"], "bg");
    f->advance(1000);
    EXPECT_FLOAT_EQ(p.item(1)->group()->alpha, 1.f);  // text 1 stays
    ASSERT_TRUE(f->tap("bg"));
    ASSERT_TRUE(f->advanceUntil([&] { return f->gal().partCur == 3; }, 1000));
    f->frames(1);
    const double t0 = p.partRanAt();
    FadeWatch all1(p.item(1)->group(), 1.f);
    FadeWatch in3(p.item(3)->group());
    runUntil(*f, t0 + 1600, [&] {
        all1.sample(f->now());
        in3.sample(f->now());
        if (std::abs(f->now() - (t0 + 500)) < kFrameMs / 2) {
            EXPECT_NEAR(p.item(1)->group()->alpha, 0.5f, 0.03f);  // fadeAll: 1000 ms
        }
    });
    ASSERT_TRUE(all1.low && in3.rise);
    EXPECT_AT(*all1.low, t0 + 1000, 1);
    EXPECT_AT(*in3.rise, t0 + 500, 4);  // after the placeholder's 500 ms fade-out
    ASSERT_TRUE(f->advanceUntil([&] { return !since(*f, "vo", t0).empty(); }, 2000));
    EXPECT_EQ(since(*f, "vo", t0)[0]["name"], "6_2");
    EXPECT_AT(tOf(since(*f, "vo", t0)[0]), t0 + 500 + 500, 5);
}

// A page built from records given here; every onComplete arms "sky".
void entryFor(BookFixture& f, const PageId& id, std::vector<TextPartRecord> records) {
    pt(f).setEntry(id, [records](const PromptMaker& maker) {
        PageEntry e{.tran = {"none", "none"}, .text = records};
        for (auto& r : *e.text)
            if (!r.noText && !r.isEmpty() && !r.onComplete) r.onComplete = [maker] { maker({.name = "sky"}); };
        return e;
    });
}

// Waits for the current part's tap target and taps it: the next part's text has run.
void tapArmed(BookFixture& f) {
    const double before = pt(f).partRanAt();
    ASSERT_TRUE(f.advanceUntil(
        [&] {
        auto a = f.trace("arm");
        return !a.empty() && tOf(a.back()) >= before - kEps;
        },
        20000));
    ASSERT_TRUE(f.tap(f.trace("arm").back()["name"]));
    ASSERT_TRUE(f.advanceUntil([&] { return pt(f).partRanAt() > before; }, 1000));
}

TEST(PageTextRecords, TimeOutZeroVanishesAndTheNextTurnFollowsAtOnce) {
    auto f = bookWith(textFileOf({{"3_1", 2}, {"3_2", 2}}), kNoCues);
    entryFor(*f, "3", {{.timeOut = 0.0}, {.timeIn = 500.0}});
    goTo(*f, "3");
    PageText& p = pt(*f);
    tapArmed(*f);
    const double t0 = p.partRanAt();
    EXPECT_FLOAT_EQ(p.item(1)->group()->alpha, 0.01f);  // gone with the part's start
    FadeWatch in2(p.item(2)->group(), p.item(2)->group()->alpha);
    runUntil(*f, t0 + 1200, [&] { in2.sample(f->now()); });
    ASSERT_TRUE(in2.rise);
    EXPECT_AT(*in2.rise, t0, 3);
    // Not the first text: its narration waits timeIn only.
    EXPECT_AT(tOf(since(*f, "vo", t0).at(0)), t0 + 500, 4);
}

TEST(PageTextRecords, OutDisableTextStaysAndTheFirstTextWaits500More) {
    auto f = bookWith(textFileOf({{"3_1", 2}, {"3_2", 2}}), kNoCues);
    entryFor(*f, "3", {{.outDisable = true}, {.timeIn = 500.0}, {}});
    goTo(*f, "3");
    PageText& p = pt(*f);
    const double t1 = p.partRanAt();
    f->advance(1200);
    const auto vo1 = since(*f, "vo", t1).at(0);
    EXPECT_AT(tOf(vo1), t1 + 1000, 4);  // first text: delay + timeIn + 500
    tapArmed(*f);
    const double t2 = p.partRanAt();
    runUntil(*f, t2 + 1200, [&] { EXPECT_FLOAT_EQ(p.item(1)->group()->alpha, 1.f); });
    // The same record as a later text, with nothing fading out before it: 500 ms earlier.
    EXPECT_AT(tOf(since(*f, "vo", t2).at(0)), t2 + 500, 4);
    tapArmed(*f);  // part 3 has no record: text 2 fades out, text 1 still stays
    f->advance(1000);
    EXPECT_FLOAT_EQ(p.item(1)->group()->alpha, 1.f);
    EXPECT_FLOAT_EQ(p.item(2)->group()->alpha, 0.01f);
}

TEST(PageTextRecords, PageTenSecondTextStaysWhileTheNextPartPlays) {
    FixtureOptions o;
    o.start = false;
    auto f = std::make_unique<BookFixture>(o);
    f->setTestPage("10", 3);
    writeFile(fs::path(f->assetDir()) / "text/en_text.txt", textFileOf({{"10_1", 2}, {"10_2", 2}}));
    f->book().start();
    goTo(*f, "10");
    PageText& p = pt(*f);
    EXPECT_TRUE(p.item(2)->list.outDisable);
    tapArmed(*f);
    tapArmed(*f);
    runUntil(*f, f->now() + 1500, [&] { EXPECT_FLOAT_EQ(p.item(2)->group()->alpha, 1.f); });
}

// ---------------------------------------------------------------------------
// Narration off, text off

struct PartRun {
    double part = 0;
    std::vector<double> vo, words, arms;
};

PartRun recordPart1(bool voOn, bool textOn, const PageId& page, const std::string& text, const nlohmann::json& cues) {
    auto f = bookWith(text, cues);
    f->gal().isVoOn = voOn;
    f->gal().isTextOn = textOn;
    goTo(*f, page);
    PartRun r;
    r.part = pt(*f).partRanAt();
    f->advanceUntil([&] { return !f->trace("arm").empty(); }, 20000);
    f->advance(100);
    for (auto& e : since(*f, "vo", r.part)) r.vo.push_back(tOf(e) - r.part);
    for (auto& e : since(*f, "word", r.part)) r.words.push_back(tOf(e) - r.part);
    for (auto& e : since(*f, "arm", r.part)) r.arms.push_back(tOf(e) - r.part);
    return r;
}

TEST(PageTextSwitches, NarrationOffRevealsNothingAndArmsAfterComDelay) {
    const std::string text = textFileOf({{"3_1", 3}, {"8_1", 3}});
    const nlohmann::json cues = {{"3_1", {100, 200, 300}}, {"8_1", {100, 200, 300}}};
    struct Case {
        PageId page;
        double comDelay;  // ms after the fade-in begins
    };
    for (const Case& c : {Case{"3", 1000}, Case{"8", 3000}}) {
        auto f = bookWith(text, cues);
        f->gal().isVoOn = false;
        goTo(*f, c.page);
        PageText& p = pt(*f);
        EXPECT_FALSE(p.defaultWordsync());
        const PageTextItem* t = p.item(1);
        EXPECT_TRUE(flattened(t)) << "outlined text is flattened when laid out";
        const double t0 = p.partRanAt();
        FadeWatch in(t->group());
        runUntil(*f, t0 + c.comDelay + 200, [&] { in.sample(f->now()); });
        ASSERT_TRUE(in.rise);
        EXPECT_AT(*in.rise, t0, 3);
        auto arms = since(*f, "arm", t0);
        ASSERT_EQ(arms.size(), 1u) << c.page;
        EXPECT_AT(tOf(arms[0]), t0 + c.comDelay, 4);
        EXPECT_TRUE(since(*f, "word", t0).empty());
        EXPECT_TRUE(since(*f, "vo", t0).empty());
        EXPECT_EQ(p.revealCount(), 0);
    }
}

TEST(PageTextSwitches, TextOffRunsEverythingInvisibly) {
    const std::string text = textFileOf({{"3_1", 3}});
    const nlohmann::json cues = {{"3_1", {100, 250, 400}}};
    const PartRun on = recordPart1(true, true, "3", text, cues);
    const PartRun off = recordPart1(true, false, "3", text, cues);
    EXPECT_EQ(on.vo, off.vo);
    EXPECT_EQ(on.words, off.words);
    EXPECT_EQ(on.arms, off.arms);
    EXPECT_EQ(off.words.size(), 3u);
    EXPECT_EQ(off.arms.size(), 1u);
    auto f = bookWith(text, cues);
    f->gal().isTextOn = false;
    goTo(*f, "3");
    f->advance(3000);
    EXPECT_FLOAT_EQ(f->pageCycle().textGroup()->alpha, 0.f);
    EXPECT_EQ(f->pageCycle().textGroup()->cumulativeAlpha(), 0.f);
}

// ---------------------------------------------------------------------------
// Cue lists

struct CueCase {
    std::string name;
    int words;
    CueList cues;
    std::vector<int> order;           // the word numbers in the order they pop in
    std::vector<int> visibleAtStart;  // word numbers that never hide
    double flattenAfter;              // ms after start
};

TEST(PageTextCues, CueListsOfEveryShape) {
    const std::vector<CueCase> cases = {
        {"rising", 4, {100, 200, 300, 400}, {1, 2, 3, 4}, {}, 400 + 500},
        {"equal cues pop together", 4, {100, 300, 300, 400}, {1, 2, 3, 4}, {}, 400 + 500},
        {"a cue lower than the one before", 5, {100, 200, 1199, 1147, 1300}, {1, 2, 4, 3, 5}, {}, 1300 + 500},
        {"shorter list: the rest stays visible", 4, {100, 200}, {1, 2}, {3, 4}, 200 + 500},
        {"longer list: only the words that exist", 2, {100, 200, 300, 400}, {1, 2}, {}, 200 + 500},
        {"empty list: all at start", 3, {}, {1, 2, 3}, {}, 0 + 500},
    };
    for (const CueCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = bookWith(textFileOf({{"3_1", c.words}}), {{"3_1", c.cues}});
        goTo(*f, "3");
        PageText& p = pt(*f);
        const double t0 = p.partRanAt();
        auto block = p.item(1)->block();
        ASSERT_TRUE(block);
        ASSERT_EQ(block->wordCount, c.words);
        std::optional<double> flat;
        runUntil(*f, t0 + 1000 + 500, [&] {});  // the reveal has been scheduled
        for (int w : c.visibleAtStart) EXPECT_FLOAT_EQ(block->word(size_t(w - 1))->alpha, 1.f) << w;
        runUntil(*f, t0 + 1000 + c.flattenAfter + 300, [&] {
            if (!flat && flattened(p.item(1))) flat = f->now();
        });
        auto words = since(*f, "word", t0);
        std::vector<int> order;
        for (auto& e : words) order.push_back(e["i"].get<int>());
        EXPECT_EQ(order, c.order);
        for (size_t i = 0; i < words.size(); ++i) {
            const int n = words[i]["i"].get<int>();
            const double cue = c.cues.empty() ? 0 : c.cues[size_t(n - 1)];
            EXPECT_AT(tOf(words[i]), t0 + 1000 + cue, 4);
            EXPECT_EQ(words[i]["text"], "w" + std::to_string(n));
        }
        if (c.name == "equal cues pop together") {
            EXPECT_EQ(tOf(words[1]), tOf(words[2]));
        }
        if (c.name == "a cue lower than the one before") {
            EXPECT_NEAR(tOf(words[3]) - tOf(words[2]), 52, kFrameMs);
        }
        ASSERT_TRUE(flat);
        EXPECT_AT(*flat, t0 + 1000 + c.flattenAfter, 4);
        for (size_t i = 0; i < block->wordIndex.size(); ++i) {
            auto w = block->word(i);
            EXPECT_FLOAT_EQ(w->alpha, 1.f);
            EXPECT_FLOAT_EQ(w->xScale, 1.f);
        }
        if (c.cues.size() != size_t(c.words) && !c.cues.empty()) {
            EXPECT_TRUE(f->diagSeen("cues"));
        }
    }
}

TEST(PageTextCues, TheLayoutHoldsStillWhileWordsPopIn) {
    // Page 4's first text: centred lines, the block anchored at its bottom centre.
    auto f = bookWith("<p4_1\nw1 w2 w3 w4\nw5 w6\n", {{"4_1", {100, 200, 300, 1000, 1100, 1200}}});
    goTo(*f, "4");
    PageText& p = pt(*f);
    const double t0 = p.partRanAt();
    auto block = p.item(1)->block();
    ASSERT_TRUE(block);
    ASSERT_EQ(block->lines().size(), 2u);
    std::vector<engine::Bounds> laidOut;
    for (size_t i = 0; i < 6; ++i) laidOut.push_back(block->word(i)->contentBounds());
    const auto same = [&](size_t i) {
        const auto b = block->word(i)->contentBounds();
        EXPECT_NEAR(b.xMin, laidOut[i].xMin, 0.01) << "word " << i + 1;
        EXPECT_NEAR(b.yMin, laidOut[i].yMin, 0.01) << "word " << i + 1;
        EXPECT_NEAR(b.xMax, laidOut[i].xMax, 0.01) << "word " << i + 1;
    };
    // Three words in and grown, three still hidden at half size.
    // (The chain of timers before the reveal takes up to four frames.)
    runUntil(*f, t0 + 1000 + 300 + 260 + 4 * kFrameMs, [] {});
    EXPECT_FLOAT_EQ(block->word(3)->xScale, 0.5f);
    for (size_t i = 0; i < 3; ++i) same(i);
    runUntil(*f, t0 + 1000 + 1200 + 260 + 4 * kFrameMs, [] {});
    ASSERT_FALSE(flattened(p.item(1)));
    for (size_t i = 0; i < 6; ++i) same(i);
    EXPECT_NEAR(block->contentBounds().yMax, 1536 - 55, 0.01);
    EXPECT_NEAR(block->contentBounds().centerX(), 1024, 0.01);
}

TEST(PageTextCues, MissingTableOrLanguageWithoutOnePopsEveryWordAtStart) {
    auto f = bookWith(textFileOf({{"3_1", 3}}), kNoCues);
    // No list for this text in the table.
    goTo(*f, "3");
    const double t0 = pt(*f).partRanAt();
    f->advance(1500);
    auto words = since(*f, "word", t0);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(tOf(words[0]), tOf(words[2]));
    EXPECT_TRUE(f->diagSeen("no word cues for 3_1"));
    EXPECT_EQ(pt(*f).cueTable("mi"), nullptr);
}

// ---------------------------------------------------------------------------
// The prompt maker and the tap handler

std::shared_ptr<engine::RectObject> rect(engine::Group* g, const std::string& name) {
    auto r = engine::newRect(g, 100, 100, 50, 50);
    r->name = name;
    return r;
}

TEST(PagePrompt, TheWalkFindsTheCandidateDrawnLowest) {
    BookFixture f;
    auto root = engine::newGroup();
    auto top = rect(root.get(), "sky");  // drawn first: lowest
    auto inner = engine::newGroup(root.get());
    inner->name = "sky";  // a plain group is never a candidate
    auto mid = rect(inner.get(), "sky");
    auto holder = engine::newGroup(root.get());
    holder->name = "weta";
    ensurePageObject(*holder).rig =  // a skeleton holder
        f.book().rigtrigger->create(ObjectRow{.gen = "rig", .name = "weta"}, nullptr, holder);
    auto part = rect(holder.get(), "sky");  // nothing inside a holder is searched
    auto insideHolder = rect(holder.get(), "claw");
    rect(root.get(), "sky");  // drawn last: topmost
    EXPECT_EQ(PageText::findTarget(*root, "sky"), top);
    EXPECT_EQ(PageText::findTarget(*root, "weta"), holder);
    EXPECT_EQ(PageText::findTarget(*root, "claw"), nullptr);
    EXPECT_EQ(PageText::findTarget(*root, "nothing"), nullptr);
    top->removeSelf();
    EXPECT_EQ(PageText::findTarget(*root, "sky"), mid);
}

TEST(PagePrompt, ArmsTheLowerOfTwoAndASecondTapDoesNothing) {
    auto f = bookWith(textFileOf({{"3_1", 2}, {"3_2", 2}}), kNoCues);
    goTo(*f, "3");
    // A second "sky" drawn above the page's own.
    auto pg = f->pageCycle().pageGroup();
    auto lower = std::dynamic_pointer_cast<engine::DisplayObject>(pg->findByName("sky"));
    auto upper = engine::newRect(pg.get(), 1024, 768, 300, 300);
    upper->name = "sky";
    ASSERT_TRUE(f->advanceUntil([&] { return !f->trace("arm").empty(); }, 10000));
    EXPECT_EQ(f->trace("arm").back()["prompt"], "hit");
    ASSERT_TRUE(pageObject(*lower) && pageObject(*lower)->event);
    EXPECT_FALSE(pageObject(*upper) && pageObject(*upper)->event);
    // Two taps before part 2 has armed anything: one part, one "hit".
    const size_t parts = f->trace("part").size();
    f->tapAt(100, 100);  // on the lower sky, outside the upper one
    f->tapAt(100, 100);
    f->advance(200);
    EXPECT_EQ(f->trace("part").size(), parts + 1);
    int hits = 0;
    for (auto& e : f->trace("play")) hits += e["clip"] == "hit";
    EXPECT_EQ(hits, 1);
    EXPECT_FALSE(pageObject(*lower)->event);
}

TEST(PagePrompt, ANameThePageDoesNotHoldArmsNothingAndThePageCanBeLeft) {
    auto f = bookWith(textFileOf({{"3_1", 2}}), kNoCues);
    pt(*f).setEntry("3", [](const PromptMaker& maker) {
        return PageEntry{.tran = {"none", "none"},
                         .text = std::vector<TextPartRecord>{{.onComplete = [maker] { maker({.name = "unicorn"}); }}}};
    });
    goTo(*f, "3");
    const size_t arms = f->trace("arm").size();
    ASSERT_TRUE(f->advanceUntil([&] { return f->diagSeen("has no such object"); }, 10000));
    EXPECT_TRUE(f->diagSeen("prompt for \"unicorn\": page 3 has no such object: nothing armed"));
    f->advance(500);
    EXPECT_EQ(f->trace("arm").size(), arms);
    bool anyArmed = false;
    engine::walk(*f->pageCycle().pageGroup(), [&](engine::DisplayObject& o) {
        if (auto* po = pageObject(o); po && po->event) anyArmed = true;
        return true;
    });
    EXPECT_FALSE(anyArmed);
    // The page map's way out still works.
    f->gal().changePage("4");
    EXPECT_TRUE(f->untilPage("4"));
    EXPECT_EQ(pt(*f).item(1)->list.part, "4_1");
}

TEST(PagePrompt, DisposeRemovesTextsAndSnapshots) {
    auto f = bookWith(textFileOf({{"3_1", 2}, {"3_2", 2}, {"3_3", 2}}), kNoCues);
    f->gal().isVoOn = false;  // every outlined text is flattened at once
    goTo(*f, "3");
    PageText& p = pt(*f);
    std::vector<std::shared_ptr<engine::Group>> objs;
    std::vector<std::shared_ptr<engine::Group>> contents;
    for (auto& [k, it] : p.text) {
        objs.push_back(it.group());
        for (auto& c : it.group()->children())
            if (auto s = std::dynamic_pointer_cast<engine::Snapshot>(c)) contents.push_back(s->content);
    }
    ASSERT_EQ(objs.size(), 3u);
    ASSERT_EQ(contents.size(), 3u);
    p.dispose();
    EXPECT_TRUE(p.text.empty());
    for (auto& o : objs) EXPECT_TRUE(o->removed());
    for (auto& c : contents) EXPECT_TRUE(c->removed());
}

// ---------------------------------------------------------------------------
// Every name the page table's callbacks ask for exists on its page

// The names that part n's end asks for, from a book that is never started (so that the
// "next part" callbacks do nothing).
std::map<int, std::string> requestedNames(const PageId& id) {
    engine::Engine e(engine::EngineOptions{});
    Book b(e, {.goFirstScene = false});
    std::map<int, std::string> names;
    int current = 0;
    const PageEntry* entry = b.page_list->create(
        {.page = id, .callBack = [&](const PromptRequest& r) { names[current] = r.name; }});
    if (!entry || !entry->text) return names;
    for (size_t i = 0; i < entry->text->size(); ++i) {
        current = static_cast<int>(i) + 1;
        if ((*entry->text)[i].onComplete) (*entry->text)[i].onComplete();
    }
    return names;
}

TEST(PageTablePrompts, EveryNameAskedForExistsOnItsBuiltPage) {
    // Only the book's own page modules: pages not built yet are skipped.
    FixtureOptions o{.testPages = false};
    // The word-cue test page is added here in case the book's page list lacks it.
    o.beforeStart = [](Book& b) {
        if (!b.registry->has("testsync")) b.registry->add<PageTestsync>("testsync");
    };
    BookFixture f(o);
    std::vector<std::string> checked, skipped;
    for (const PageId& id : BookFixture::allPageIds()) {
        if (!f.book().registry->has(id)) {
            skipped.push_back(id);
            continue;
        }
        SCOPED_TRACE("page " + id);
        const auto names = requestedNames(id);
        f.gal().changePage(id);
        ASSERT_TRUE(f.untilPage(id));
        const size_t parts = f.book().page_list->entries.count(PageList::key(id)) &&
                                     f.book().page_list->entries.at(PageList::key(id)).text
                                 ? f.book().page_list->entries.at(PageList::key(id)).text->size()
                                 : 0;
        for (int n = 1; n <= static_cast<int>(parts) && f.gal().pageCur == id; ++n) {
            ASSERT_TRUE(f.advanceUntil([&] { return f.gal().partCur == n; }, 30000)) << "part " << n;
            auto want = names.find(n);
            if (want == names.end()) {
                // A part that arms nothing may move on by itself (page 11's second part
                // does at 2000 ms); only a part that stays is moved on by hand.
                f.advanceUntil([&] { return f.gal().partCur != n || f.gal().pageCur != id; }, 10000);
            } else {
                const size_t arms = f.trace("arm").size();
                f.advanceUntil([&] { return f.trace("arm").size() > arms || f.diagSeen("has no such object"); }, 60000);
                EXPECT_FALSE(f.diagSeen("has no such object")) << "part " << n << " asks for " << want->second;
                ASSERT_GT(f.trace("arm").size(), arms) << "part " << n << " armed nothing";
                EXPECT_EQ(f.trace("arm").back()["name"], want->second);
            }
            if (n < static_cast<int>(parts) && f.gal().partCur == n) f.gal().partPlay();
        }
        checked.push_back(id);
    }
    std::string s;
    for (auto& id : skipped) s += id + " ";
    RecordProperty("skipped", s);
    std::printf("page-table prompts checked on %zu built pages; skipped (not built yet): %s\n", checked.size(),
                s.c_str());
    EXPECT_FALSE(checked.empty());
}

}  // namespace
}  // namespace book
