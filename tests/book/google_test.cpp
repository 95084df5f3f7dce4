// Web analytics at start-up: the two calls record their lines and send nothing; the book's
// own start-up makes neither.
#include "book/google.h"

#include "tests/support/book_fixture.h"

namespace book {
namespace {

using test::BookFixture;
using test::FixtureOptions;

size_t analyticsLines(const engine::Engine& eng) {
    size_t n = 0;
    // rfind with position 0 matches at the start of the line alone, so a line that mentions the
    // prefix further on is not counted; the bool adds 0 or 1.
    for (const auto& l : eng.diag.history()) n += l.rfind("analytics: ", 0) == 0;
    return n;
}

TEST(Google, TheTwoStartUpCallsRecordALineEachAndSendNothing) {
    BookFixture f{FixtureOptions{.start = false}};
    Google g(f.book());
    g.start();
    ASSERT_EQ(analyticsLines(f.eng()), 2u);
    for (const auto& c : Google::calls()) {
        EXPECT_FALSE(c.appName.empty());
        EXPECT_FALSE(c.trackingId.empty());
        EXPECT_TRUE(f.diagSeen("analytics: init " + c.appName + " " + c.trackingId + " (not sent: no network)"));
    }
    // With equal ids, one recorded line could have satisfied the check above for both calls.
    EXPECT_NE(Google::calls()[0].trackingId, Google::calls()[1].trackingId);
    EXPECT_EQ(f.eng().systemServices().lastURL, "");
}

TEST(Google, ACallWithoutNameOrIdIsIgnored) {
    BookFixture f{FixtureOptions{.start = false}};
    Google g(f.book());
    // The first call lacks its name, the second its id.
    for (const AnalyticsCall& c : {AnalyticsCall{.appName = "", .trackingId = "UA-1"}, AnalyticsCall{.appName = "x"}}) {
        // The history is emptied for each case, or the "ignored" line of the first would let the
        // second pass.
        f.eng().diag.clearHistory();
        g.init(c);
        EXPECT_TRUE(f.diagSeen("ignored"));
        EXPECT_FALSE(f.diagSeen("not sent"));
    }
}

TEST(Google, NothingInTheBookLoadsIt) {
    BookFixture f;  // started: the language page shows
    f.advance(2000);
    // The fixture's default options run the full start-up, unlike the tests above, which create a
    // Google object themselves.
    EXPECT_EQ(analyticsLines(f.eng()), 0u);
}

}  // namespace
}  // namespace book
