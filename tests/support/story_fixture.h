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

#include "book/framework/page_text.h"
#include "book/framework/plist.h"
#include "tests/support/book_fixture.h"

namespace book::test {

// The options with the page modules that `addPages` registers (after them, what the
// options' own beforeStart does), over the demo assets unless `demo` is false.
FixtureOptions withPages(std::function<void(Book&)> addPages, FixtureOptions o = {}, bool demo = true);

// The names of the objects armed so far, in order.
std::vector<std::string> armedNames(BookFixture& f);

// Taps the object a prompt for `name` arms, at the centre of its box; false when none.
bool tapTarget(BookFixture& f, const std::string& name);

// The part events of a page, in order.
std::vector<int> partsOf(BookFixture& f, const std::string& page);

// When part n of the page played, if it did.
std::optional<double> partTime(BookFixture& f, const std::string& page, int n);

// Plays the page through: every armed object is tapped 300 ms after it is armed, until
// page `next` shows. Returns the armed names in order. `extra`, when given, runs every
// frame and may tap by itself (a page's own handler).
std::vector<std::string> playThrough(BookFixture& f, const std::string& next, const std::function<void()>& extra = {},
                                     double maxMs = 120000);

// The fixture of the story-page tests, on the language page.
struct StoryFixture {
    explicit StoryFixture(FixtureOptions o);

    // Turns to the page and waits until it shows and its first part has played.
    template <class P>
    std::shared_ptr<P> open(const std::string& id) {
        return std::dynamic_pointer_cast<P>(openPage(id));
    }
    PageModulePtr openPage(const std::string& id);

    ObjectRegistry& objs();
    engine::ObjectPtr obj(const std::string& name);

    std::vector<std::string> arms();
    size_t armCount();
    // Waits for the next arm event after `from` of them, within maxMs.
    bool untilArmed(size_t from, double maxMs = 30000);
    bool tapTarget(const std::string& name);
    std::vector<int> parts(const std::string& page);
    std::optional<double> partAt(const std::string& page, int n);
    std::vector<std::string> playThrough(const std::string& next, const std::function<void()>& extra = {},
                                         double maxMs = 120000);
    void advanceTo(double t);
    // The out half of the page change at or after time t: its start and kind.
    std::optional<std::pair<double, std::string>> outAfter(double t);
    // The first out half of a page change that starts after time t (strictly): its start
    // and kind.
    std::optional<std::pair<double, std::string>> outStartedAfter(double t);
    // How often a clip started, from trace record `from` of the plays on.
    size_t clipPlays(const std::string& clip, size_t from = 0);

    BookFixture f;
};

}  // namespace book::test
