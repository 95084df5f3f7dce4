// The parental gate over a small host page on the demo assets: opening (the page below
// loses its touch, the screen dims, the box slides in, three distinct digits as English
// words), a correct entry (success, then closing and the opener's function), a wrong one
// (refused only at the third digit, then only the exit works), the delete key, the exit
// from any state, and the faults it guards against: a second close, a second overlay
// while one shows, and events that no key of the overlay raised.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "book/page_cycle.h"
#include "book/pages/overlay_pgate.h"
#include "tests/support/book_fixture.h"

namespace {

using book::test::BookFixture;
using book::test::FixtureOptions;

// A page with a full-screen "sky" that takes taps, and a layer above it for the gate.
class HostPage : public book::PageModule {
public:
    using PageModule::PageModule;
    void create(const book::PageParams& p) override {
        pageGroup = p.pageGroup;
        std::weak_ptr<int> w = alive;
        book.plist->createObj(
            {.list = {book::GroupRow{.group = "host"},
                      book::ObjectRow{.gen = "rect",
                                      .name = "sky",
                                      .x = 1024,
                                      .y = 768,
                                      .w = 4000,
                                      .h = 1536,
                                      .dispatch = book::DispatchFn([this, w](const book::TouchRecord&) {
                                          if (!w.expired()) ++skyTaps;
                                      })},
                      book::GroupRow{.group = "gateLayer", .anchor = std::string("none")}},
             .group = &groups,
             .pageGroup = pageGroup});
        part = {[this, w] {
            if (!w.expired()) book.plist->enable(pageGroup, true);
        }};
    }
    void openGate() {
        std::weak_ptr<int> w = alive;
        gate->create({.group = groups.get("gateLayer"),
                      .page =
                          [this, w] {
            if (!w.expired()) ++closings;
                      },
                      .gEnable = groups.get("host")});
    }
    std::shared_ptr<book::OverlayPgate> gate = std::make_shared<book::OverlayPgate>(book);
    book::GroupPtr pageGroup;
    book::GroupTable groups;
    int skyTaps = 0, closings = 0;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

struct Gate {
    BookFixture f;
    explicit Gate(const std::string& device = "2048x1536@iPad", const std::string& lang = "en", uint64_t seed = 7)
        : f(FixtureOptions{.device = device, .seed = seed, .demoAssets = true, .beforeStart = [](book::Book& b) {
                               b.registry->add<HostPage>("1");
                           }}) {
        EXPECT_TRUE(f.untilPage("lang", 2000));
        f.gal().lang = lang;
        f.gal().changePage(book::PageChangeRecord{.page = "1", .tranOut = "tranOff", .tranIn = "none"});
        EXPECT_TRUE(f.untilPage("1", 5000));
        f.frames(3);
        // The page map's button lies above the page where the overlay's exit is: the
        // overlay is tried on a page without the GUI.
        f.pageCycle().guiGroup()->visible = false;
    }
    std::shared_ptr<HostPage> host() { return std::dynamic_pointer_cast<HostPage>(f.pageCycle().page()); }
    book::OverlayPgate& gate() { return *host()->gate; }
    void open() {
        host()->openGate();
        f.advance(600);
    }
    void tapCentre(const engine::ObjectPtr& o) {
        ASSERT_TRUE(o);
        auto b = o->contentBounds();
        f.tapAt(b.centerX(), b.centerY());
    }
    void press(int digit) { tapCentre(gate().keys[digit == 0 ? 9 : digit - 1].lock()); }
    bool listening(const engine::ObjectPtr& o) {
        auto* po = book::pageObject(o);
        return po && po->event;
    }
    engine::ObjectPtr sky() { return f.book().plist->registry().get("sky"); }
};

#define REQUIRE_DEMO_ASSETS() SKIP_WITHOUT_DEMO_ASSETS("images/gate/box.png")

TEST(OverlayPgate, NumberWordsAndChallengeText) {
    EXPECT_EQ(book::OverlayPgate::numberWord(0), "zero");
    EXPECT_EQ(book::OverlayPgate::numberWord(7), "seven");
    EXPECT_EQ(book::OverlayPgate::numberWord(10), "");
    EXPECT_EQ(book::OverlayPgate::challengeText({1, 0, 9}), "one,  zero,  nine  ");
}

TEST(OverlayPgate, OpensOverThePageWithThreeDistinctDigits) {
    REQUIRE_DEMO_ASSETS();
    Gate g;
    EXPECT_TRUE(g.listening(g.sky()));
    g.host()->openGate();
    auto& gate = g.gate();
    auto box = gate.groups.get("gate"), bg = gate.groups.get("bg");
    ASSERT_TRUE(box && bg);
    const float restY = box->y + 800;  // it starts 800 up
    EXPECT_FALSE(g.listening(g.sky()));
    EXPECT_TRUE(gate.subscribed());
    g.f.advance(600);
    EXPECT_FLOAT_EQ(bg->alpha, 1);
    EXPECT_FLOAT_EQ(box->alpha, 1);
    EXPECT_NEAR(box->y, restY, 0.01);
    EXPECT_FLOAT_EQ(box->xScale, 0.7f);  // not a small screen
    EXPECT_FLOAT_EQ(gate.object("frame")->alpha, 0.6f);
    // The challenge: three distinct digits, shown as English words.
    ASSERT_EQ(gate.challenge().size(), 3u);
    EXPECT_EQ(std::set<int>(gate.challenge().begin(), gate.challenge().end()).size(), 3u);
    auto text = std::dynamic_pointer_cast<engine::TextObject>(gate.challengeGroup.lock()->child(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, book::OverlayPgate::challengeText(gate.challenge()));
    // Ten keys in two rows of five, labelled 1 to 9 and 0, each answering touches.
    ASSERT_EQ(gate.keys.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        auto key = gate.keys[size_t(i)].lock();
        EXPECT_EQ(key->name, std::to_string(i + 1));
        EXPECT_TRUE(g.listening(key));
    }
    auto pad = gate.groups.get("numPad");
    EXPECT_NEAR(gate.keys[1].lock()->x - gate.keys[0].lock()->x, 182, 1e-3);
    EXPECT_NEAR(gate.keys[5].lock()->y - gate.keys[0].lock()->y, 160, 1e-3);
    EXPECT_NEAR(pad->y, 1100, 1e-3);
    // The dimmed frame takes the taps meant for the page below.
    g.f.tapAt(200, 1400);
    EXPECT_EQ(g.host()->skyTaps, 0);
    EXPECT_EQ(gate.count(), 0);
    for (auto& d : g.f.trace("diag")) {
        const std::string msg = d["msg"];
        EXPECT_EQ(msg.find("missing"), std::string::npos) << msg;
    }
}

TEST(OverlayPgate, ChallengesAreDistinctAndMayHoldZero) {
    REQUIRE_DEMO_ASSETS();
    Gate g;
    bool zero = false;
    for (int i = 0; i < 40; ++i) {
        g.host()->openGate();  // a new overlay each time replaces the one that shows
        const auto& c = g.gate().challenge();
        ASSERT_EQ(c.size(), 3u);
        EXPECT_EQ(std::set<int>(c.begin(), c.end()).size(), 3u);
        for (int d : c) {
            EXPECT_GE(d, 0);
            EXPECT_LE(d, 9);
            zero = zero || d == 0;
        }
    }
    EXPECT_TRUE(zero);
}

TEST(OverlayPgate, CorrectEntryShowsSuccessThenCloses) {
    REQUIRE_DEMO_ASSETS();
    Gate g;
    g.open();
    auto& gate = g.gate();
    const auto digits = gate.challenge();
    const float cx = 1024;
    for (size_t i = 0; i < 3; ++i) {
        g.press(digits[i]);
        EXPECT_EQ(gate.count(), int(i + 1));
        EXPECT_NEAR(gate.nextX(), cx - 200 + 220 * float(i + 1), 1e-3);
    }
    EXPECT_EQ(gate.entered(), digits);
    EXPECT_TRUE(gate.allCorrect());
    // The last key pressed lights up from grey to white in 200 ms.
    auto last = gate.keys[digits[2] == 0 ? 9 : size_t(digits[2] - 1)].lock();
    EXPECT_LT(last->fill.color.r, 0.8f);
    EXPECT_GE(last->fill.color.r, 0.5f);
    EXPECT_FLOAT_EQ(gate.object("success")->alpha, 1);
    EXPECT_FLOAT_EQ(gate.object("sorry")->alpha, 0);
    EXPECT_FLOAT_EQ(gate.object("delete")->alpha, 0);
    EXPECT_FLOAT_EQ(gate.object("dashes")->alpha, 0);
    EXPECT_FLOAT_EQ(gate.challengeGroup.lock()->alpha, 0);
    EXPECT_FALSE(g.listening(gate.keys[0].lock()));
    EXPECT_FALSE(g.listening(gate.object("delete")));
    EXPECT_TRUE(g.listening(gate.object("exit")));
    // 500 ms of success, then 500 ms of closing.
    g.f.advance(450);
    EXPECT_FLOAT_EQ(last->fill.color.r, 1);
    EXPECT_TRUE(gate.showing());
    EXPECT_EQ(g.host()->closings, 0);
    g.f.advance(650);
    EXPECT_FALSE(gate.showing());
    EXPECT_EQ(g.host()->closings, 1);
    EXPECT_FALSE(gate.subscribed());
    EXPECT_FALSE(gate.object("frame"));
    EXPECT_FALSE(gate.object("exit"));
    for (auto& k : gate.keys) EXPECT_FALSE(k.lock());
    EXPECT_TRUE(g.listening(g.sky()));
    g.tapCentre(g.sky());
    EXPECT_EQ(g.host()->skyTaps, 1);
    EXPECT_LT(gate.groups.get("gate")->alpha, 0.01f);
    EXPECT_FLOAT_EQ(gate.groups.get("gate")->y, -600);
}

TEST(OverlayPgate, WrongEntryIsRefusedAtTheThirdDigitAndLeavesOnlyTheExit) {
    REQUIRE_DEMO_ASSETS();
    // A wrong digit at each place in turn.
    for (size_t wrongAt = 0; wrongAt < 3; ++wrongAt) {
        SCOPED_TRACE(wrongAt);
        Gate g;
        g.open();
        auto& gate = g.gate();
        auto digits = gate.challenge();
        digits[wrongAt] = (digits[wrongAt] + 1) % 10;
        for (size_t i = 0; i < 3; ++i) {
            g.press(digits[i]);
            if (i < 2) {
                EXPECT_FLOAT_EQ(gate.object("sorry")->alpha, 0);
            }
        }
        EXPECT_FALSE(gate.allCorrect());
        EXPECT_FLOAT_EQ(gate.object("sorry")->alpha, 1);
        EXPECT_FLOAT_EQ(gate.object("success")->alpha, 0);
        // The pad and delete are dead; no second try in the same overlay.
        g.press(digits[0]);
        g.tapCentre(gate.object("delete"));
        EXPECT_EQ(gate.count(), 3);
        g.f.advance(2000);
        EXPECT_TRUE(gate.showing());
        EXPECT_EQ(g.host()->closings, 0);
        g.tapCentre(gate.object("exit"));
        g.f.advance(600);
        EXPECT_FALSE(gate.showing());
        EXPECT_EQ(g.host()->closings, 1);
    }
}

TEST(OverlayPgate, DeleteClearsTheEntry) {
    REQUIRE_DEMO_ASSETS();
    for (int before : {1, 2}) {
        SCOPED_TRACE(before);
        Gate g;
        g.open();
        auto& gate = g.gate();
        const auto digits = gate.challenge();
        g.press((digits[0] + 1) % 10);  // wrong, then cleared
        if (before == 2) g.press(digits[1]);
        ASSERT_EQ(gate.count(), before);
        EXPECT_EQ(gate.digitsGroup.lock()->numChildren(), size_t(before));
        g.tapCentre(gate.object("delete"));
        EXPECT_EQ(gate.count(), 0);
        EXPECT_TRUE(gate.allCorrect());
        EXPECT_NEAR(gate.nextX(), 1024 - 200, 1e-3);
        EXPECT_EQ(gate.digitsGroup.lock()->numChildren(), 0u);
        EXPECT_EQ(gate.challenge(), digits);  // the same challenge
        for (int d : digits) g.press(d);
        EXPECT_TRUE(gate.allCorrect());
        EXPECT_FLOAT_EQ(gate.object("success")->alpha, 1);
    }
}

TEST(OverlayPgate, ExitClosesFromAnyStateAndTheOpenerIsCalledOnce) {
    REQUIRE_DEMO_ASSETS();
    struct Case {
        const char* what;
        int digits;     // digits entered before the exit (3 = a correct entry)
        double waitMs;  // wait after the last digit
        int exitTaps;
    };
    for (const Case& c : {Case{"while opening", -1, 0, 1}, Case{"empty", 0, 0, 1}, Case{"one digit", 1, 0, 1},
                          Case{"during the success pause", 3, 200, 1}, Case{"twice", 0, 0, 2}}) {
        SCOPED_TRACE(c.what);
        Gate g;
        if (c.digits < 0) {
            g.host()->openGate();
            g.f.frames(6);
        } else {
            g.open();
        }
        auto& gate = g.gate();
        for (int i = 0; i < c.digits; ++i) g.press(gate.challenge()[size_t(i)]);
        g.f.advance(c.waitMs);
        for (int i = 0; i < c.exitTaps; ++i) g.tapCentre(gate.object("exit"));
        g.f.advance(1500);
        EXPECT_FALSE(gate.showing());
        EXPECT_EQ(g.host()->closings, 1);
        EXPECT_TRUE(g.listening(g.sky()));
    }
}

TEST(OverlayPgate, ANewOverlayReplacesTheOneThatShows) {
    REQUIRE_DEMO_ASSETS();
    Gate g;
    g.open();
    g.press(g.gate().challenge()[0]);
    g.open();  // again, while the first shows
    auto& gate = g.gate();
    EXPECT_EQ(gate.count(), 0);
    int frames = 0;
    engine::walk(*g.f.pageCycle().pageGroup(), [&](engine::DisplayObject& o) {
        if (o.name == "frame" && !o.removed()) ++frames;
        return true;
    });
    EXPECT_EQ(frames, 1);
    // One press is one digit: the events reach one overlay.
    g.press(gate.challenge()[0]);
    EXPECT_EQ(gate.count(), 1);
    g.tapCentre(gate.object("exit"));
    g.f.advance(600);
    EXPECT_EQ(g.host()->closings, 1);
    // Nothing of either overlay takes the taps meant for the page.
    g.tapCentre(g.sky());
    EXPECT_EQ(g.host()->skyTaps, 1);
}

TEST(OverlayPgate, EventsThatNoKeyRaisedDoNothing) {
    REQUIRE_DEMO_ASSETS();
    Gate g;
    auto raise = [&](const std::string& name, const std::string& target) {
        g.f.eng().events.dispatchBus({.name = name, .payload = book::TouchRecord{.name = target}});
    };
    // No overlay yet.
    raise("hideGate", "exit");
    raise("code", "3");
    EXPECT_EQ(g.host()->closings, 0);
    g.open();
    auto& gate = g.gate();
    for (const char* bad : {"11", "0", "sky", "", "3x", "3"}) raise("code", bad);  // no key of its own
    EXPECT_EQ(gate.count(), 0);
    auto key10 = gate.keys[9].lock();
    auto code = [&](const engine::ObjectPtr& target, const std::string& name) {
        g.f.eng().events.dispatchBus({.name = "code", .payload = book::TouchRecord{.target = target, .name = name}});
    };
    code(g.sky(), "3");                                                           // another object raising the event
    code(key10, "12");                                                            // a key under a name that is no key's
    g.f.eng().events.dispatchBus({.name = "code", .payload = std::string("3")});  // no touch record
    EXPECT_EQ(gate.count(), 0);
    code(key10, "10");
    EXPECT_EQ(gate.entered(), std::vector<int>{0});
}

TEST(OverlayPgate, SmallScreenFullScaleAndFrenchImagesWithEnglishWords) {
    REQUIRE_DEMO_ASSETS();
    Gate g("1920x1080@Pixel:420", "fr");
    ASSERT_TRUE(g.f.book().device->screenSmall);
    g.open();
    auto& gate = g.gate();
    EXPECT_FLOAT_EQ(gate.groups.get("gate")->xScale, 1);
    auto enter = std::dynamic_pointer_cast<engine::ImageObject>(gate.object("enter"));
    ASSERT_TRUE(enter);
    EXPECT_NE(enter->file.find("text/fr_enter"), std::string::npos);
    auto text = std::dynamic_pointer_cast<engine::TextObject>(gate.challengeGroup.lock()->child(0));
    EXPECT_EQ(text->text, book::OverlayPgate::challengeText(gate.challenge()));
    const float k = float(g.f.book().device->guiScale());
    auto exit = gate.object("exit");
    EXPECT_NEAR(exit->x, g.f.book().device->screenWidth - 100 * k, 1e-3);
    EXPECT_NEAR(exit->width, 193 * k, 1e-3);
    for (auto& d : g.f.trace("diag")) {
        const std::string msg = d["msg"];
        EXPECT_EQ(msg.find("missing"), std::string::npos) << msg;
    }
}

TEST(OverlayPgate, APageChangeWhileItShowsLeavesNothingListening) {
    REQUIRE_DEMO_ASSETS();
    Gate g;
    g.open();
    std::weak_ptr<book::OverlayPgate> weak = g.host()->gate;
    for (int d : g.gate().challenge()) g.press(d);  // its success timer is pending
    g.f.gal().changePage(book::PageChangeRecord{.page = "2", .tranOut = "tranOff", .tranIn = "none"});
    ASSERT_TRUE(g.f.untilPage("2", 3000));
    g.f.advance(1500);
    EXPECT_TRUE(weak.expired());  // it went with its page
    g.f.eng().events.dispatchBus({.name = "hideGate", .payload = book::TouchRecord{}});
    EXPECT_EQ(g.f.gal().pageCur, "2");
}

}  // namespace
