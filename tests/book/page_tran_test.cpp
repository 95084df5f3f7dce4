// Page transitions: every kind's out half (cover, text-group and page-sound fades), the
// hand-over to the in half, the in half, the dissolve capture, the iris and the camera
// zooms of the tilt layers. Times count from the call that starts a half.
#include "tests/support/book_fixture.h"

#include <cmath>

#include "book/framework/page_tran.h"
#include "book/framework/plist.h"
#include "engine/include/engine/easing.h"

namespace book::test {
namespace {

using engine::Color;

constexpr double kFrame = engine::kFrameMs;
const Color kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1};

// Changes page and advances until the page has shown (it may show before changePage
// returns); false when it never does.
bool change(BookFixture& f, PageChangeRequest r, const PageId& id, double maxMs = 5000) {
    const size_t seen = f.trace("page").size();
    f.gal().changePage(std::move(r));
    return f.advanceUntil(
        [&] {
        auto ps = f.trace("page");
        for (size_t i = seen; i < ps.size(); ++i)
            if (ps[i]["id"] == id) return true;
        return false;
        },
        maxMs);
}

// Goes to a page and lets its in half run to its end.
void settleOn(BookFixture& f, const PageId& id) {
    // The page on show has started (its scene cycle's 1 ms timers have run).
    f.advance(50);
    ASSERT_TRUE(change(f, PageId(id), id)) << "page " << id << " never showed";
    f.advance(1600);
}

// The time of the latest "tran" event of a half, and its kind.
nlohmann::json lastTran(BookFixture& f, const std::string& half) {
    auto ts = f.trace("tran");
    for (auto it = ts.rbegin(); it != ts.rend(); ++it)
        if ((*it)["half"] == half) return *it;
    return {};
}

// Advances to `ms` after t0 (whole frames).
void advanceTo(BookFixture& f, double t0, double ms) {
    while (f.now() + 1e-6 < t0 + ms) f.frames(1);
}

int stageIndex(BookFixture& f, const engine::DisplayObject* o) { return f.eng().stage->indexOf(o); }

// A page with three tilt layers (one rect in each) and the parts its table entry needs.
class LayerPage : public PageModule {
public:
    LayerPage(Book& b, int parts) : PageModule(b), parts_(parts) {}
    void create(const PageParams& p) override {
        using R = ObjectRow;
        SceneList list{
            GroupRow{.group = "far", .accel = 1},
            R{.gen = "rect", .name = "sky", .x = 1024, .y = 768, .w = 2048, .h = 1536},
            GroupRow{.group = "mid", .accel = 2},
            R{.gen = "rect", .name = "hill", .x = 1024, .y = 1200, .w = 2048, .h = 600},
            GroupRow{.group = "near", .accel = 3},
            R{.gen = "rect", .name = "bush", .x = 300, .y = 1300, .w = 400, .h = 300},
        };
        book.plist->createObj({.list = list, .group = &groups_, .pageGroup = p.pageGroup});
        part.assign(static_cast<size_t>(parts_), [] {});
    }

private:
    int parts_;
    GroupTable groups_;
};

std::vector<std::weak_ptr<engine::Group>> tiltLayers(BookFixture& f) {
    std::vector<std::weak_ptr<engine::Group>> out;
    auto& pl = *f.book().plist;
    if (!pl.accel) return out;
    for (int i = 1; i <= pl.layerCount(); ++i) out.push_back(pl.accel->at(i).group);
    return out;
}

// ---------------------------------------------------------------------------

TEST(PageTran, KindTable) {
    BookFixture f;
    const auto& d = *f.book().device;
    const float cx = float(d.screenCenterX), cy = float(d.screenCenterY);
    struct Row {
        const char* name;
        double time;
        const char* flags;  // d f i c t n
        float zoom;
        bool hasXY;
        float x, y;
        Color clr;
        bool useAccel;
    };
    const Row rows[] = {
        {"tranOff", 0, "t", 0, false, 0, 0, kBlack, false},
        {"none", 0, "n", 0, false, 0, 0, kBlack, false},
        {"camWhite", 1000, "fc", 0.1f, false, 0, 0, kWhite, true},
        {"camBlack", 1000, "fc", 0.1f, false, 0, 0, kBlack, true},
        {"camBlackOut", 1000, "fc", 0.25f, true, -1.25f * cx, -1.25f * cy, kBlack, true},
        {"iris", 1000, "i", 0, true, cx, cy, kBlack, false},
        {"dissolve", 1000, "d", 0, false, 0, 0, kBlack, false},
        {"fadeBlack", 1000, "f", 0, false, 0, 0, kBlack, false},
        {"zoomFlat", 1000, "f", 0, false, 0, 0, kBlack, false},
        {"fadeWhite", 1000, "f", 0, false, 0, 0, kWhite, false},
    };
    auto& pt = *f.book().page_tran;
    EXPECT_EQ(pt.kinds().size(), std::size(rows));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const TranKind* k = pt.kind(r.name);
        ASSERT_NE(k, nullptr);
        const std::string fl = r.flags;
        EXPECT_EQ(k->time, r.time);
        EXPECT_EQ(k->dissolve, fl.find('d') != std::string::npos);
        EXPECT_EQ(k->fadeBlack, fl.find('f') != std::string::npos);
        EXPECT_EQ(k->iris, fl.find('i') != std::string::npos);
        EXPECT_EQ(k->camera, fl.find('c') != std::string::npos);
        EXPECT_EQ(k->tranOff, fl.find('t') != std::string::npos);
        EXPECT_EQ(k->none, fl.find('n') != std::string::npos);
        EXPECT_FLOAT_EQ(k->zoom, r.zoom);
        EXPECT_EQ(k->x.has_value(), r.hasXY);
        if (r.hasXY) {
            EXPECT_FLOAT_EQ(*k->x, r.x);
            EXPECT_FLOAT_EQ(*k->y, r.y);
        }
        EXPECT_EQ(k->clr, r.clr);
        EXPECT_EQ(k->useAccel, r.useAccel);
        EXPECT_TRUE(k->ease.empty());
        EXPECT_FALSE(k->alpha.has_value());
    }
    EXPECT_EQ(pt.kind("zoomIn"), nullptr);
}

// The out half of every kind, from story page 4 to story page 5: the trace, the cover
// fade in the kind's colour, the text group's fade, the page sounds' fade (the global
// sound plays on), and when the page change begins. The test pages have no tilt layers,
// so the camera kinds zoom nothing and their cover fade alone finishes the half.
TEST(PageTran, OutHalfOfEveryKind) {
    struct Case {
        const char* kind;
        bool cover;  // the cover fades in, in clr
        Color clr;
        double changeMin;  // the new page shows between these times (ms)
        double changeMax;
    };
    const Case cases[] = {
        {"fadeBlack", true, kBlack, 1000, 1000 + 3 * kFrame},
        {"zoomFlat", true, kBlack, 1000, 1000 + 3 * kFrame},
        {"fadeWhite", true, kWhite, 1000, 1000 + 3 * kFrame},
        {"camWhite", true, kWhite, 1000, 1000 + 3 * kFrame},
        {"camBlack", true, kBlack, 1000, 1000 + 3 * kFrame},
        {"camBlackOut", true, kBlack, 1000, 1000 + 3 * kFrame},
        {"iris", false, kBlack, 1000, 1000 + 4 * kFrame},
        {"dissolve", false, kBlack, 1, 3 * kFrame},
        {"none", false, kBlack, 0, 0},
        {"tranOff", false, kBlack, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        BookFixture f;
        f.gal().isVoOn = false;  // no narration lowers the other sounds meanwhile
        settleOn(f, "4");
        auto& audio = f.audio();
        audio.play({.name = "forest", .loop = true});
        audio.play({.name = "hit", .loop = true});
        f.frames(2);
        const auto* forest = audio.record("forest");
        const auto* hit = audio.record("hit");
        ASSERT_TRUE(forest && forest->channel && hit && hit->channel);
        const int forestCh = *forest->channel, hitCh = *hit->channel;
        const float forestVol = f.mixer().volume(forestCh), hitVol = f.mixer().volume(hitCh);
        ASSERT_GT(forestVol, 0);

        std::weak_ptr<engine::Group> oldText = f.pageCycle().textGroup();
        ASSERT_FALSE(oldText.expired());
        const size_t from = f.traceAll().size();
        const size_t pagesBefore = f.trace("page").size();
        const double t0 = f.now();
        f.gal().changePage(PageChangeRecord{.page = "5", .tranOut = c.kind, .tranIn = "none"});

        auto out = lastTran(f, "out");
        EXPECT_EQ(out["kind"], c.kind);
        EXPECT_DOUBLE_EQ(out["t"].get<double>(), t0);
        // The page sounds fade over 600 ms; the global sound is left alone.
        bool forestFade = false, hitFade = false;
        for (size_t i = from; i < f.traceAll().size(); ++i) {
            const auto& e = f.traceAll()[i];
            if (e["ev"] != "fade") continue;
            if (e["ch"] == forestCh && e["to"] == 0 && e["ms"] == 600) forestFade = true;
            if (e["ch"] == hitCh) hitFade = true;
        }
        EXPECT_TRUE(forestFade);
        EXPECT_FALSE(hitFade);

        if (c.changeMax == 0) {
            // No duration: the page has changed before changePage returned, and the old
            // text group went to 0.01 at once.
            EXPECT_EQ(f.trace("page").size(), pagesBefore + 1);
            if (auto tg = oldText.lock()) {
                EXPECT_FLOAT_EQ(tg->alpha, 0.01f);
            }
            continue;
        }
        EXPECT_EQ(f.trace("page").size(), pagesBefore);
        if (c.changeMin >= 1000) {
            advanceTo(f, t0, 250);
            auto tg = oldText.lock();
            ASSERT_TRUE(tg);
            EXPECT_NEAR(tg->alpha, 1 + (0.01 - 1) * 0.5, 0.02);  // halfway through 500 ms
            EXPECT_NEAR(f.mixer().volume(forestCh), forestVol * (1 - 250.0 / 600), 0.02);
            advanceTo(f, t0, 500);
            EXPECT_NEAR(tg->alpha, 0.01, 1e-3);
            auto cover = f.book().page_tran->cover();
            ASSERT_TRUE(cover);
            if (c.cover) {
                EXPECT_NEAR(cover->alpha, 0.5, 0.02);
                EXPECT_EQ(cover->fill.color, c.clr);
                EXPECT_EQ(cover->name, "blackRect");
                EXPECT_EQ(f.eng().background, c.clr);
            } else {
                EXPECT_FLOAT_EQ(cover->alpha, 0);
            }
            advanceTo(f, t0, 700);
            EXPECT_FLOAT_EQ(f.mixer().volume(forestCh), 0);
            EXPECT_FLOAT_EQ(f.mixer().volume(hitCh), hitVol);
        }
        ASSERT_TRUE(f.advanceUntil([&] { return f.trace("page").size() > pagesBefore; }, 3000));
        const double shown = f.trace("page").back()["t"].get<double>() - t0;
        EXPECT_GE(shown, c.changeMin - 1e-6);
        EXPECT_LE(shown, c.changeMax + 1e-6);
        EXPECT_EQ(f.gal().pageCur, "5");
    }
}

// The in half of every kind that a page arrives with: the trace, the cover, the text
// group (0.01, then up over 500 ms after the kind's time), the page group shown.
TEST(PageTran, InHalfOfEveryKind) {
    struct Case {
        const char* kind;
        bool cover;
        Color clr;
        bool iris;
        double time;
    };
    const Case cases[] = {
        {"fadeBlack", true, kBlack, false, 1000}, {"zoomFlat", true, kBlack, false, 1000},
        {"fadeWhite", true, kWhite, false, 1000}, {"camWhite", true, kWhite, false, 1000},
        {"camBlack", true, kBlack, false, 1000},  {"camBlackOut", true, kBlack, false, 1000},
        {"iris", false, kBlack, true, 1000},      {"none", false, kBlack, false, 0},
        {"tranOff", false, kBlack, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        BookFixture f;
        settleOn(f, "4");
        const size_t trans = f.trace("tran").size();
        ASSERT_TRUE(change(f, PageChangeRecord{.page = "5", .tranOut = "none", .tranIn = c.kind}, "5"));
        // The kind kept in gal waits for the in half, one timer pass after the show.
        EXPECT_EQ(f.gal().tranIn, std::optional<std::string>(c.kind));
        ASSERT_TRUE(f.advanceUntil([&] { return f.trace("tran").size() == trans + 2; }, 200));
        EXPECT_EQ(lastTran(f, "in")["kind"], c.kind);
        const double t0 = lastTran(f, "in")["t"];
        EXPECT_FALSE(f.gal().tranIn.has_value());
        auto tg = f.pageCycle().textGroup();
        auto pg = f.pageCycle().pageGroup();
        auto cover = f.book().page_tran->cover();
        ASSERT_TRUE(tg && pg && cover);
        EXPECT_FLOAT_EQ(pg->alpha, 1);
        if (c.time == 0) {
            EXPECT_FLOAT_EQ(tg->alpha, 1);
            EXPECT_FLOAT_EQ(cover->alpha, 0);
            continue;
        }
        if (c.cover) {
            EXPECT_FLOAT_EQ(cover->alpha, 1);
            EXPECT_EQ(cover->fill.color, c.clr);
            EXPECT_EQ(f.eng().background, c.clr);
        }
        if (c.iris) {
            auto ir = f.book().page_tran->irisRect();
            ASSERT_TRUE(ir);
            EXPECT_FLOAT_EQ(ir->alpha, 1);
            EXPECT_NEAR(ir->filter.aperture, 0, 0.02);
        }
        EXPECT_FLOAT_EQ(tg->alpha, 0.01f);
        advanceTo(f, t0, 500);
        if (c.cover) {
            EXPECT_NEAR(cover->alpha, 0.5, 0.02);
        }
        if (c.iris) {
            EXPECT_NEAR(f.book().page_tran->irisRect()->filter.aperture, 0.5, 0.02);
        }
        EXPECT_FLOAT_EQ(tg->alpha, 0.01f);
        advanceTo(f, t0, 1250);
        EXPECT_FLOAT_EQ(cover->alpha, 0);
        EXPECT_NEAR(tg->alpha, 0.01 + 0.99 * 0.5, 0.02);
        if (c.iris) {
            EXPECT_EQ(f.book().page_tran->irisRect(), nullptr);  // the mask is removed at its end
            EXPECT_EQ(engine::headless::findTopmostByName(*f.eng().stage, "irisRect"), nullptr);
        }
        advanceTo(f, t0, 1500 + kFrame);
        EXPECT_FLOAT_EQ(tg->alpha, 1);
        EXPECT_EQ(f.gal().pageCur, "5");  // an in half changes no page
    }
}

TEST(PageTran, KindsWithoutDurationCallBackBeforeNewReturns) {
    for (const char* kind : {"tranOff", "none"}) {
        SCOPED_TRACE(kind);
        BookFixture f;
        settleOn(f, "4");
        int calls = 0;
        auto& gal = f.gal();
        f.book().page_tran->create({.tranGroup = f.pageCycle().tranGroup(),
                                    .pageGroup = f.pageCycle().pageGroup(),
                                    .textGroup = f.pageCycle().textGroup(),
                                    .callBack = [&] { ++calls; },
                                    .tranOut = kind});
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(gal.tranOff, std::string(kind) == "tranOff");
        f.advance(500);
        EXPECT_EQ(calls, 1);  // once only
    }
    // Through changePage: the new page has shown, and after a "tranOff" out half its in
    // half has started too, before changePage returns.
    BookFixture f;
    settleOn(f, "16");  // out "tranOff"
    const size_t pages = f.trace("page").size(), trans = f.trace("tran").size();
    f.gal().changePage(PageChangeRecord{});
    EXPECT_EQ(f.trace("page").size(), pages + 1);
    EXPECT_EQ(f.gal().pageCur, "17");
    auto ts = f.trace("tran");
    ASSERT_EQ(ts.size(), trans + 2);
    EXPECT_EQ(ts[trans]["half"], "out");
    EXPECT_EQ(ts[trans]["kind"], "tranOff");
    EXPECT_EQ(ts[trans + 1]["half"], "in");
    EXPECT_EQ(ts[trans + 1]["kind"], "none");
    EXPECT_FALSE(f.gal().tranOff);  // the show clears it
    EXPECT_FLOAT_EQ(f.pageCycle().pageGroup()->alpha, 1);
}

// Story page 5 leaves through a dissolve: a capture of the screen on top of the stage,
// the page change about two frames later, and above the new page (shown at once by its
// in kind "none") the capture fading out over 1000 ms below "tranGroup" and "guiGroup".
TEST(PageTran, DissolveCaptureLiesBetweenSceneLayerAndTransitionGroups) {
    BookFixture f;
    settleOn(f, "5");
    const double t0 = f.now();
    f.gal().changePage(PageChangeRecord{});
    EXPECT_EQ(lastTran(f, "out")["kind"], "dissolve");
    EXPECT_TRUE(f.gal().dissFrame.expired());
    f.frames(1);
    auto cap = f.gal().dissFrame.lock();
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap->kind, engine::ObjectKind::Capture);
    EXPECT_EQ(cap->name, "_gal.dissFrame");
    EXPECT_FLOAT_EQ(cap->x, float(f.book().device->screenCenterX));
    EXPECT_FLOAT_EQ(cap->y, float(f.book().device->screenCenterY));
    EXPECT_EQ(cap->parent(), f.eng().stage.get());
    EXPECT_EQ(stageIndex(f, cap.get()), int(f.eng().stage->numChildren()) - 1);  // on top when made

    ASSERT_TRUE(f.untilPage("6", 200));
    EXPECT_LE(f.trace("page").back()["t"].get<double>() - t0, 3 * kFrame + 1e-6);
    const int scene = stageIndex(f, f.eng().sceneLayer.get());
    const int c = stageIndex(f, cap.get());
    const int tran = stageIndex(f, f.pageCycle().tranGroup().get());
    const int gui = stageIndex(f, f.pageCycle().guiGroup().get());
    EXPECT_LT(scene, c);
    EXPECT_LT(c, tran);
    EXPECT_LT(tran, gui);

    ASSERT_TRUE(f.advanceUntil([&] { return lastTran(f, "in")["kind"] == "none"; }, 100));
    const double tin = lastTran(f, "in")["t"];
    EXPECT_FLOAT_EQ(f.pageCycle().pageGroup()->alpha, 1);  // the new page shows at once beneath
    advanceTo(f, tin, 500);
    EXPECT_NEAR(cap->alpha, 0.5, 0.03);
    EXPECT_FLOAT_EQ(f.book().page_tran->cover()->alpha, 0);
    advanceTo(f, tin, 1000 + 2 * kFrame);
    EXPECT_TRUE(cap->removed());
    EXPECT_TRUE(f.gal().dissFrame.expired());
    EXPECT_EQ(engine::headless::findTopmostByName(*f.eng().stage, "_gal.dissFrame"), nullptr);
}

// While a capture fades above an arriving page, that in half's cover fade gives way to it.
TEST(PageTran, InHalfSkipsItsCoverFadeUnderACapture) {
    BookFixture f;
    settleOn(f, "5");
    const size_t trans = f.trace("tran").size();
    ASSERT_TRUE(change(f, PageChangeRecord{.tranIn = "fadeBlack"}, "6", 200));
    ASSERT_TRUE(f.advanceUntil([&] { return f.trace("tran").size() == trans + 2; }, 100));
    EXPECT_EQ(lastTran(f, "in")["kind"], "fadeBlack");
    const double tin = lastTran(f, "in")["t"];
    auto cover = f.book().page_tran->cover();
    EXPECT_FLOAT_EQ(cover->alpha, 0);
    advanceTo(f, tin, 500);
    EXPECT_FLOAT_EQ(cover->alpha, 0);
    EXPECT_FALSE(f.gal().dissFrame.expired());
    advanceTo(f, tin, 1250);  // the text still comes in after the kind's time
    EXPECT_NEAR(f.pageCycle().textGroup()->alpha, 0.5, 0.03);
    EXPECT_TRUE(f.gal().dissFrame.expired());
}

// A page change started within a second of a dissolve's arrival still fades its cover
// and finishes: the capture is faded by both halves, removed once, and the field cleared.
TEST(PageTran, PageChangeSoonAfterADissolveStillFadesTheCover) {
    for (const char* outKind : {"fadeBlack", "camBlack", "none"}) {
        SCOPED_TRACE(outKind);
        BookFixture f;
        settleOn(f, "5");
        ASSERT_TRUE(change(f, PageChangeRecord{}, "6", 200));  // dissolve
        std::weak_ptr<engine::DisplayObject> cap = f.gal().dissFrame;
        ASSERT_FALSE(cap.expired());
        f.advance(300);
        const double t0 = f.now();
        const size_t pages = f.trace("page").size();
        f.gal().changePage(PageChangeRecord{.tranOut = outKind});
        EXPECT_EQ(lastTran(f, "out")["kind"], outKind);
        auto cover = f.book().page_tran->cover();
        if (std::string(outKind) != "none") {
            advanceTo(f, t0, 500);
            EXPECT_NEAR(cover->alpha, 0.5, 0.02);  // the cover fades over the fading capture
            EXPECT_EQ(f.trace("page").size(), pages);
        }
        ASSERT_TRUE(f.untilPage("7", 1200)) << "the out half never finished";
        EXPECT_LE(f.trace("page").back()["t"].get<double>() - t0, 1000 + 3 * kFrame + 1e-6);
        f.advance(1500);
        EXPECT_TRUE(cap.expired());
        EXPECT_TRUE(f.gal().dissFrame.expired());
        EXPECT_EQ(engine::headless::findTopmostByName(*f.eng().stage, "_gal.dissFrame"), nullptr);
        // And the book goes on.
        ASSERT_TRUE(change(f, PageChangeRecord{}, "8", 3000));
    }
}

// A second dissolve within a second of the first: the first capture's fade, ending
// later, does not clear the field that now holds the second capture; that one is faded
// by the next in half, which also takes away the older capture lying under it.
TEST(PageTran, RemovingTheCaptureTwiceIsHarmless) {
    BookFixture f;
    settleOn(f, "5");
    ASSERT_TRUE(change(f, PageChangeRecord{}, "6", 200));
    std::weak_ptr<engine::DisplayObject> first = f.gal().dissFrame;
    ASSERT_FALSE(first.expired());
    f.advance(300);
    ASSERT_TRUE(change(f, PageChangeRecord{.tranOut = "dissolve", .tranIn = "none"}, "7", 200));
    std::weak_ptr<engine::DisplayObject> second = f.gal().dissFrame;
    ASSERT_FALSE(second.expired());
    EXPECT_NE(second.lock(), first.lock());
    f.advance(800);  // the first capture's fades have ended
    EXPECT_TRUE(first.expired());
    f.advance(500);
    EXPECT_TRUE(second.expired());
    EXPECT_TRUE(f.gal().dissFrame.expired());
    // One more half with nothing to fade.
    ASSERT_TRUE(change(f, PageChangeRecord{}, "8", 3000));
}

// A capture that something else removed before its fade ended: the fade's end and the
// next half find it gone and do nothing.
TEST(PageTran, ACaptureRemovedElsewhereIsLeftAlone) {
    BookFixture f;
    settleOn(f, "5");
    ASSERT_TRUE(change(f, PageChangeRecord{}, "6", 200));
    f.advance(300);
    auto cap = f.gal().dissFrame.lock();
    ASSERT_TRUE(cap);
    cap->removeSelf();
    cap.reset();
    f.advance(1000);
    EXPECT_TRUE(f.gal().dissFrame.expired());
    ASSERT_TRUE(change(f, PageChangeRecord{}, "7", 3000));
    f.advance(1600);
    EXPECT_FLOAT_EQ(f.book().page_tran->cover()->alpha, 0);
}

// The camera kinds zoom the tilt layers: layer i by zoom x i, out with "inExpo" (and to
// the kind's x, y), in from the zoomed scales back with "outExpo".
TEST(PageTran, CameraZoomsTheTiltLayers) {
    const double inExpo9 = engine::easingByName("inExpo")(0.9);    // 0.5
    const double outExpo1 = engine::easingByName("outExpo")(0.1);  // 0.5
    struct Case {
        const char* kind;
        float zoom;
        bool moves;
    };
    for (const Case& c :
         {Case{"camBlack", 0.1f, false}, Case{"camWhite", 0.1f, false}, Case{"camBlackOut", 0.25f, true}}) {
        SCOPED_TRACE(c.kind);
        BookFixture f({.beforeStart = [](Book& b) {
            for (const PageId id : {"13", "14"})
                b.registry->add(id, [](Book& bb) -> PageModulePtr { return std::make_shared<LayerPage>(bb, 4); });
        }});
        const auto& d = *f.book().device;
        settleOn(f, "4");
        ASSERT_TRUE(change(f, PageChangeRecord{.page = "13", .tranIn = c.kind}, "13"));
        auto layers = tiltLayers(f);
        ASSERT_EQ(layers.size(), 3u);
        ASSERT_TRUE(f.advanceUntil([&] { return lastTran(f, "in")["kind"] == c.kind; }, 100));
        const double tin = lastTran(f, "in")["t"];
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(layers[i].lock()->xScale, 1 + c.zoom * (i + 1), 1e-4) << "layer " << i + 1;
        advanceTo(f, tin, 100);
        for (size_t i = 0; i < 3; ++i) {
            auto g = layers[i].lock();
            const double expect = 1 + c.zoom * (i + 1) * (1 - outExpo1);
            EXPECT_NEAR(g->xScale, expect, 0.01) << "layer " << i + 1;
            EXPECT_NEAR(g->yScale, expect, 0.01);
            if (c.moves) {
                EXPECT_NEAR(g->x, -1.25 * d.screenCenterX * outExpo1, 10);
            }
        }
        advanceTo(f, tin, 1000 + kFrame);
        for (auto& w : layers) EXPECT_FLOAT_EQ(w.lock()->xScale, 1);
        f.advance(500);

        // Out: the layers of the page being left zoom in while the cover fades.
        for (auto& w : layers) {
            w.lock()->x = 0;
            w.lock()->y = 0;
        }
        const double t0 = f.now();
        f.gal().changePage(PageChangeRecord{.tranOut = c.kind});
        advanceTo(f, t0, 900);
        for (size_t i = 0; i < 3; ++i) {
            auto g = layers[i].lock();
            const double expect = 1 + c.zoom * (i + 1) * inExpo9;
            EXPECT_NEAR(g->xScale, expect, 0.01) << "layer " << i + 1;
            EXPECT_NEAR(g->yScale, expect, 0.01);
            if (c.moves) {
                EXPECT_NEAR(g->x, -1.25 * d.screenCenterX * inExpo9, 10);
                EXPECT_NEAR(g->y, -1.25 * d.screenCenterY * inExpo9, 10);
            } else {
                EXPECT_FLOAT_EQ(g->x, 0);
            }
        }
        // The cover's fade ends 10 ms before the last layer's zoom and runs the finish.
        ASSERT_TRUE(f.untilPage("14", 300));
        EXPECT_LE(f.trace("page").back()["t"].get<double>() - t0, 1000 + 3 * kFrame + 1e-6);
        f.advance(200);
        EXPECT_EQ(f.trace("page").back()["id"], "14");  // the late camera finish changes nothing
    }
}

// Story page 3 comes in through the iris and, asked to, leaves through it: a black
// rectangle in "tranGroup" with an iris mask, its aperture run over 1000 ms.
TEST(PageTran, IrisMask) {
    BookFixture f;
    settleOn(f, "4");
    ASSERT_TRUE(change(f, PageId("3"), "3"));
    ASSERT_TRUE(f.advanceUntil([&] { return lastTran(f, "in")["kind"] == "iris"; }, 100));
    const double tin = lastTran(f, "in")["t"];
    auto ir = f.book().page_tran->irisRect();
    ASSERT_TRUE(ir);
    const auto& d = *f.book().device;
    EXPECT_EQ(ir->name, "irisRect");
    EXPECT_EQ(ir->parent(), f.pageCycle().tranGroup().get());
    EXPECT_EQ(ir->fill.color, kBlack);
    EXPECT_FLOAT_EQ(ir->alpha, 1);
    EXPECT_FLOAT_EQ(ir->width, float(d.screenWidth));
    EXPECT_FLOAT_EQ(ir->height, float(d.screenHeight));
    EXPECT_FLOAT_EQ(ir->x, float(d.screenCenterX));
    EXPECT_EQ(ir->filter.kind, engine::FilterKind::Iris);
    EXPECT_FLOAT_EQ(ir->filter.centerX, 0.5f);
    EXPECT_FLOAT_EQ(ir->filter.centerY, 0.5f);
    EXPECT_FLOAT_EQ(ir->filter.aspectRatio, float(d.screenWidth / d.screenHeight));
    EXPECT_FLOAT_EQ(ir->filter.smoothness, 0.3f);
    advanceTo(f, tin, 250);
    EXPECT_NEAR(ir->filter.aperture, 0.25, 0.02);
    advanceTo(f, tin, 1000 + 2 * kFrame);
    EXPECT_TRUE(ir->removed());
    EXPECT_EQ(f.gal().pageCur, "3");
    f.advance(600);

    // Out: the iris closes on the centre, then the page changes.
    const double t0 = f.now();
    f.gal().changePage(PageChangeRecord{.tranOut = "iris"});
    ir = f.book().page_tran->irisRect();
    ASSERT_TRUE(ir);
    EXPECT_FLOAT_EQ(ir->filter.aperture, 1);
    advanceTo(f, t0, 750);
    EXPECT_NEAR(ir->filter.aperture, 0.25, 0.02);
    EXPECT_EQ(f.gal().pageCur, "4");  // set by changePage; the scene has not changed yet
    EXPECT_EQ(f.trace("page").back()["id"], "3");
    ASSERT_TRUE(f.untilPage("4", 300));
    EXPECT_GE(f.trace("page").back()["t"].get<double>() - t0, 1000 - 1e-6);
    EXPECT_TRUE(ir->removed());
}

// The hand-over field tranIn and the page whose kind a half takes.
TEST(PageTran, KindsFromTheTableAndTheRequest) {
    BookFixture f;
    settleOn(f, "16");  // page 16: out "tranOff"
    // The about page is left with the out kind of the page it was opened from.
    ASSERT_TRUE(change(f, PageId("about"), "about"));
    EXPECT_EQ(lastTran(f, "out")["kind"], "tranOff");
    f.advance(1600);
    EXPECT_EQ(lastTran(f, "in")["kind"], "fadeBlack");
    ASSERT_TRUE(change(f, PageId(f.gal().pageLast), "16"));
    EXPECT_EQ(lastTran(f, "out")["kind"], "tranOff");  // pageLast is still 16
    f.advance(100);
    EXPECT_EQ(lastTran(f, "in")["kind"], "none");
    // A request's tranOut and tranIn win over the table.
    ASSERT_TRUE(change(f, PageChangeRecord{.page = "17", .tranOut = "fadeWhite", .tranIn = "camWhite"}, "17"));
    EXPECT_EQ(lastTran(f, "out")["kind"], "fadeWhite");
    f.advance(100);
    EXPECT_EQ(lastTran(f, "in")["kind"], "camWhite");
    EXPECT_FALSE(f.gal().tranIn.has_value());
    // An unknown kind plays as "none" with a diagnostic: the page change still happens.
    f.advance(1600);
    ASSERT_TRUE(change(f, PageChangeRecord{.tranOut = "sparkle"}, "18", 200));
    EXPECT_TRUE(f.diagSeen("sparkle"));
}

TEST(PageTran, TextSwitchedOffLeavesTheTextGroupAlone) {
    BookFixture f;
    settleOn(f, "4");
    f.gal().isTextOn = false;
    auto oldText = f.pageCycle().textGroup();
    oldText->alpha = 0.7f;
    ASSERT_TRUE(change(f, PageId("5"), "5"));
    EXPECT_FLOAT_EQ(oldText->alpha, 0.7f);
    auto tg = f.pageCycle().textGroup();
    tg->alpha = 0.3f;
    f.advance(1600);
    EXPECT_EQ(lastTran(f, "in")["kind"], "fadeBlack");
    EXPECT_FLOAT_EQ(tg->alpha, 0.3f);
}

// The cover is made once, in the first call's tranGroup, and kept.
TEST(PageTran, OneCoverForTheWholeRun) {
    BookFixture f;
    f.advance(50);  // the language page's in half
    auto cover = f.book().page_tran->cover();
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->parent(), f.pageCycle().tranGroup().get());
    EXPECT_FLOAT_EQ(cover->width, float(f.book().device->screenWidth));
    EXPECT_FLOAT_EQ(cover->height, float(f.book().device->screenHeight));
    settleOn(f, "4");
    settleOn(f, "5");
    EXPECT_EQ(f.book().page_tran->cover(), cover);
    size_t covers = 0;
    for (auto& ch : f.pageCycle().tranGroup()->children())
        if (ch->kind == engine::ObjectKind::Rect && ch != nullptr && ch->name != "irisRect") ++covers;
    EXPECT_EQ(covers, 1u);
}

}  // namespace
}  // namespace book::test
