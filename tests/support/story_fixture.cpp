/*
 * Reads story pages through by watching the trace: an "arm" record names the object to tap, a
 * "page" record shows that the turn is done. Free functions do the work on any BookFixture, and
 * StoryFixture wraps them around one that has reached the language page. The queries see only what
 * was recorded since the trace was last cleared.
 */
#include "tests/support/story_fixture.h"

namespace book::test {

FixtureOptions withPages(std::function<void(Book&)> addPages, FixtureOptions o, bool demo) {
    o.demoAssets = demo;
    // Copied before the member is overwritten, so the new hook can still call the old one. Running
    // it second lets the caller's hook build on the added pages.
    auto before = o.beforeStart;
    o.beforeStart = [addPages = std::move(addPages), before](Book& b) {
        addPages(b);
        if (before) before(b);
    };
    return o;
}

std::vector<std::string> armedNames(BookFixture& f) {
    std::vector<std::string> out;
    for (auto& a : f.trace("arm")) out.push_back(a["name"]);
    return out;
}

// Searches only the current page's group, by the lookup PageText offers, whereas
// BookFixture::tap() searches the whole stage by name.
bool tapTarget(BookFixture& f, const std::string& name) {
    auto pg = f.pageCycle().pageGroup();
    if (!pg) return false;
    auto t = PageText::findTarget(*pg, name);
    if (!t) return false;
    auto b = t->contentBounds();
    f.tapAt(b.centerX(), b.centerY());
    return true;
}

std::vector<int> partsOf(BookFixture& f, const std::string& page) {
    std::vector<int> out;
    for (auto& p : f.trace("part"))
        if (p["page"] == page) out.push_back(p["n"]);
    return out;
}

// The first matching record wins, so a part played twice reports its earlier time.
std::optional<double> partTime(BookFixture& f, const std::string& page, int n) {
    for (auto& p : f.trace("part"))
        if (p["page"] == page && p["n"] == n) return p["t"].get<double>();
    return std::nullopt;
}

std::vector<std::string> playThrough(BookFixture& f, const std::string& next, const std::function<void()>& extra,
                                     double maxMs) {
    std::vector<std::string> armed;
    // Objects armed before the call are not tapped here. `extra` must not clear the trace, or this
    // count would no longer fit.
    size_t seen = f.trace("arm").size();
    const double end = f.now() + maxMs;
    while (f.now() < end) {
        // A limit of 0 checks the page without moving the clock.
        if (f.untilPage(next, 0)) return armed;
        if (extra) extra();
        auto all = f.trace("arm");
        if (all.size() > seen) {
            const std::string name = all[seen]["name"];
            // Moved on before the wait, so an arm recorded during those 300 ms is found on the
            // next turn.
            seen = all.size();
            armed.push_back(name);
            f.advance(300);
            EXPECT_TRUE(tapTarget(f, name)) << "no target " << name;
            // The wait and the tap have already stepped frames, so the page is checked again
            // first.
            continue;
        }
        f.frames(1);
    }
    ADD_FAILURE() << "page " << next << " did not show";
    return armed;
}

StoryFixture::StoryFixture(FixtureOptions o) : f(std::move(o)) { EXPECT_TRUE(f.untilPage("lang")); }

// Waits in stages: the page shows, partCur reaches 1 within 2000 ms, then two more frames pass.
// The result has the base type; open() casts it and gives null if another type is registered.
PageModulePtr StoryFixture::openPage(const std::string& id) {
    f.gal().changePage(PageId(id));
    EXPECT_TRUE(f.untilPage(id)) << "page " << id << " did not show";
    EXPECT_TRUE(f.advanceUntil([&] { return f.gal().partCur >= 1; }, 2000));
    f.frames(2);
    return f.pageCycle().page();
}

ObjectRegistry& StoryFixture::objs() { return f.book().plist->registry(); }
engine::ObjectPtr StoryFixture::obj(const std::string& name) { return objs().get(name); }

std::vector<std::string> StoryFixture::arms() { return armedNames(f); }
size_t StoryFixture::armCount() { return f.trace("arm").size(); }
// Take `from` from armCount() before the action: with 3, this ends at the fourth arm, or at once
// if that is already recorded.
bool StoryFixture::untilArmed(size_t from, double maxMs) {
    return f.advanceUntil([&] { return f.trace("arm").size() > from; }, maxMs);
}
// The qualifier is needed because the member hides the free function of the same name.
bool StoryFixture::tapTarget(const std::string& name) { return test::tapTarget(f, name); }
std::vector<int> StoryFixture::parts(const std::string& page) { return partsOf(f, page); }
std::optional<double> StoryFixture::partAt(const std::string& page, int n) { return partTime(f, page, n); }
std::vector<std::string> StoryFixture::playThrough(const std::string& next, const std::function<void()>& extra,
                                                   double maxMs) {
    return test::playThrough(f, next, extra, maxMs);
}
// Moves by whole frames, so it can end a little past t; the small margin keeps rounding from
// costing an extra frame. A time already reached moves nothing.
void StoryFixture::advanceTo(double t) {
    while (f.now() + 1e-6 < t) f.frames(1);
}

std::optional<std::pair<double, std::string>> StoryFixture::outAfter(double t) {
    for (auto& e : f.trace("tran"))
        if (e["half"] == "out" && e["t"].get<double>() >= t)
            return std::make_pair(e["t"].get<double>(), e["kind"].get<std::string>());
    return std::nullopt;
}

// The strict comparison lets a caller pass the time of one change to find a later one; outAfter()
// would return the same change again.
std::optional<std::pair<double, std::string>> StoryFixture::outStartedAfter(double t) {
    for (auto& e : f.trace("tran"))
        if (e["half"] == "out" && e["t"].get<double>() > t)
            return std::make_pair(e["t"].get<double>(), e["kind"].get<std::string>());
    return std::nullopt;
}

// `from` indexes the "play" records alone, not the whole trace as in BookFixture::events().
size_t StoryFixture::clipPlays(const std::string& clip, size_t from) {
    size_t n = 0;
    const auto all = f.trace("play");
    for (size_t i = from; i < all.size(); ++i)
        if (all[i]["clip"] == clip) ++n;
    return n;
}

}  // namespace book::test
