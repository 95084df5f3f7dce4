#pragma once
// What the story-page tests share: a book with some real story pages over the demo
// assets, started on the language page, and the ways of reading a page through on the
// virtual clock (tapping each armed object 300 ms after it is armed, as a reader would).
//
//     struct Story : book::test::StoryFixture {
//         Story() : StoryFixture(book::test::withPages(addStoryPages)) {}
//     };
//     Story s;
//     auto page = s.open<book::Page6>("6");
//     auto armed = s.playThrough("7");
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "book/fixture.h"
#include "book/framework/page_text.h"
#include "book/framework/plist.h"

namespace book::test {

// The options with the page modules that `addPages` registers (after them, what the
// options' own beforeStart does), over the demo assets unless `demo` is false.
inline FixtureOptions withPages(std::function<void(Book&)> addPages, FixtureOptions o = {}, bool demo = true) {
    o.demoAssets = demo;
    auto before = o.beforeStart;
    o.beforeStart = [addPages = std::move(addPages), before](Book& b) {
        addPages(b);
        if (before) before(b);
    };
    return o;
}

// The names of the objects armed so far, in order.
inline std::vector<std::string> armedNames(BookFixture& f) {
    std::vector<std::string> out;
    for (auto& a : f.trace("arm")) out.push_back(a["name"]);
    return out;
}

// Taps the object a prompt for `name` arms, at the centre of its box; false when none.
inline bool tapTarget(BookFixture& f, const std::string& name) {
    auto pg = f.main().pageGroup();
    if (!pg) return false;
    auto t = PageText::findTarget(*pg, name);
    if (!t) return false;
    auto b = t->contentBounds();
    f.tapAt(b.centerX(), b.centerY());
    return true;
}

// The part events of a page, in order.
inline std::vector<int> partsOf(BookFixture& f, const std::string& page) {
    std::vector<int> out;
    for (auto& p : f.trace("part"))
        if (p["page"] == page) out.push_back(p["n"]);
    return out;
}

// When part n of the page played, if it did.
inline std::optional<double> partTime(BookFixture& f, const std::string& page, int n) {
    for (auto& p : f.trace("part"))
        if (p["page"] == page && p["n"] == n) return p["t"].get<double>();
    return std::nullopt;
}

// Plays the page through: every armed object is tapped 300 ms after it is armed, until
// page `next` shows. Returns the armed names in order. `extra`, when given, runs every
// frame and may tap by itself (a page's own handler).
inline std::vector<std::string> playThrough(BookFixture& f, const std::string& next,
                                            const std::function<void()>& extra = {}, double maxMs = 120000) {
    std::vector<std::string> armed;
    size_t seen = f.trace("arm").size();
    const double end = f.now() + maxMs;
    while (f.now() < end) {
        if (f.untilPage(next, 0)) return armed;
        if (extra) extra();
        auto all = f.trace("arm");
        if (all.size() > seen) {
            const std::string name = all[seen]["name"];
            seen = all.size();
            armed.push_back(name);
            f.advance(300);
            EXPECT_TRUE(tapTarget(f, name)) << "no target " << name;
            continue;
        }
        f.frames(1);
    }
    ADD_FAILURE() << "page " << next << " did not show";
    return armed;
}

// The fixture of the story-page tests, on the language page.
struct StoryFixture {
    explicit StoryFixture(FixtureOptions o) : f(std::move(o)) { EXPECT_TRUE(f.untilPage("lang")); }

    // Turns to the page and waits until it shows and its first part has played.
    template <class P>
    std::shared_ptr<P> open(const std::string& id) {
        f.gal().changePage(PageId(id));
        EXPECT_TRUE(f.untilPage(id)) << "page " << id << " did not show";
        EXPECT_TRUE(f.advanceUntil([&] { return f.gal().partCur >= 1; }, 2000));
        f.frames(2);
        return std::dynamic_pointer_cast<P>(f.main().page());
    }

    ObjectRegistry& objs() { return f.book().plist->registry(); }
    engine::ObjectPtr obj(const std::string& name) { return objs().get(name); }

    std::vector<std::string> arms() { return armedNames(f); }
    size_t armCount() { return f.trace("arm").size(); }
    // Waits for the next arm event after `from` of them, within maxMs.
    bool untilArmed(size_t from, double maxMs = 30000) {
        return f.advanceUntil([&] { return f.trace("arm").size() > from; }, maxMs);
    }
    bool tapTarget(const std::string& name) { return test::tapTarget(f, name); }
    std::vector<int> parts(const std::string& page) { return partsOf(f, page); }
    std::optional<double> partAt(const std::string& page, int n) { return partTime(f, page, n); }
    std::vector<std::string> playThrough(const std::string& next, const std::function<void()>& extra = {},
                                         double maxMs = 120000) {
        return test::playThrough(f, next, extra, maxMs);
    }
    void advanceTo(double t) {
        while (f.now() + 1e-6 < t) f.frames(1);
    }
    // The out half of the page change at or after time t: its start and kind.
    std::optional<std::pair<double, std::string>> outAfter(double t) {
        for (auto& e : f.trace("tran"))
            if (e["half"] == "out" && e["t"].get<double>() >= t)
                return std::make_pair(e["t"].get<double>(), e["kind"].get<std::string>());
        return std::nullopt;
    }
    // How often a clip started, from trace record `from` of the plays on.
    size_t clipPlays(const std::string& clip, size_t from = 0) {
        size_t n = 0;
        const auto all = f.trace("play");
        for (size_t i = from; i < all.size(); ++i)
            if (all[i]["clip"] == clip) ++n;
        return n;
    }

    BookFixture f;
};

}  // namespace book::test
