// The page template in a headless run: a page made from it builds its "setup" list in
// create, its touch comes on with part 1, part 2 does nothing, and the page turns after
// its last part with the factory disposed.
#include <gtest/gtest.h>

#include "book/framework/plist.h"
#include "book/pages/page_template.h"
#include "tests/support/book_fixture.h"

namespace {

using book::GroupRow;
using book::ObjectRow;

// A page made from the template, as every page module is: its scene list, then the
// template's create.
class SkyPage : public book::PageTemplate {
public:
    SkyPage(book::Book& b, std::shared_ptr<std::vector<std::string>> log) : PageTemplate(b), log_(std::move(log)) {
        auto log2 = log_;
        lists["setup"] = {GroupRow{.group = "sky1"},
                          ObjectRow{.gen = "rect",
                                    .name = "sky",
                                    .x = 1024,
                                    .y = 768,
                                    .w = 2048,
                                    .h = 1536,
                                    .dispatch =
                                        [log2](const book::TouchRecord& r) { log2->push_back("tap:" + r.name); },
                                    .prompt = "hit"}};
    }

private:
    std::shared_ptr<std::vector<std::string>> log_;
};

// The page has shown (its "page" event is in the trace), within maxMs.
bool shown(book::test::BookFixture& f, const std::string& id, double maxMs = 10000) {
    return f.advanceUntil(
        [&] {
        for (auto& p : f.trace("page"))
            if (p["id"] == id) return true;
        return false;
        },
        maxMs);
}

TEST(PageTemplate, APageMadeFromItRunsThroughItsParts) {
    auto log = std::make_shared<std::vector<std::string>>();
    book::test::BookFixture f({.beforeStart = [log](book::Book& b) {
        b.registry->add("1",
                        [log](book::Book& bk) -> book::PageModulePtr { return std::make_shared<SkyPage>(bk, log); });
    }});
    ASSERT_TRUE(shown(f, "lang"));
    f.gal().changePage(book::PageId("1"));
    ASSERT_TRUE(shown(f, "1"));
    auto page = std::dynamic_pointer_cast<SkyPage>(f.pageCycle().page());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->part.size(), 2u);
    EXPECT_EQ(page->folder, "pg1/");
    EXPECT_FLOAT_EQ(float(page->screenWidth), 2048);
    ASSERT_NE(page->objects(), nullptr);
    auto sky = page->objects()->get("sky");
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->parent(), page->groups.get("sky1").get());
    EXPECT_EQ(page->groups.get("sky1")->parent(), page->pageGroup.get());

    // The part player plays part 1, which switches the page's touch on again.
    auto partsOfPage1 = [&] {
        std::vector<int> out;
        for (auto& p : f.trace("part"))
            if (p["page"] == "1") out.push_back(p["n"]);
        return out;
    };
    ASSERT_TRUE(f.advanceUntil([&] { return !partsOfPage1().empty(); }, 2000));
    f.advance(100);
    EXPECT_TRUE(book::pageObject(sky)->event);
    f.tap("sky");
    EXPECT_EQ(*log, (std::vector<std::string>{"tap:sky"}));

    // Part 2 does nothing.
    if (partsOfPage1().size() < 2) f.gal().partPlay();
    f.advance(100);
    EXPECT_EQ(f.gal().partCur, 2);
    EXPECT_EQ(sky->parent(), page->groups.get("sky1").get());

    // The call after the last part turns the page; the factory is disposed with it.
    f.gal().partPlay();
    ASSERT_TRUE(shown(f, "2"));
    EXPECT_TRUE(sky->removed());
    EXPECT_FALSE(f.book().plist->registry().contains("sky"));
    EXPECT_EQ(partsOfPage1(), (std::vector<int>{1, 2}));
}

// A page as the book's pages are made: a list of its own filled in its constructor (kept
// by the module), and the visit's "setup" filled after the template's create.
class StarPage : public book::PageTemplate {
public:
    StarPage(book::Book& b, std::shared_ptr<std::vector<std::string>> log) : PageTemplate(b) {
        lists["sky"] = {GroupRow{.group = "sky1"},
                        ObjectRow{.gen = "rect",
                                  .name = "sky",
                                  .x = 1024,
                                  .y = 768,
                                  .w = 2048,
                                  .h = 1536,
                                  .dispatch = [log](const book::TouchRecord& r) { log->push_back("tap:" + r.name); },
                                  .prompt = "hit"}};
    }
    void create(const book::PageParams& p) override {
        PageTemplate::create(p);
        ++builds;
        createList("sky");
        lists["setup"] = {
            GroupRow{.group = "stars"},
            ObjectRow{.gen = "rect", .name = "star" + std::to_string(builds), .x = 100, .y = 100, .w = 10, .h = 10}};
        createList("setup");
    }
    int builds = 0;
};

size_t countNamed(const engine::Group& g, const std::string& prefix) {
    size_t n = 0;
    for (auto& c : g.children()) {
        if (c->name.rfind(prefix, 0) == 0) ++n;
        if (auto sub = std::dynamic_pointer_cast<engine::Group>(c)) n += countNamed(*sub, prefix);
    }
    return n;
}

// The about page's module stays loaded when the about page is left; the next visit builds
// it again from fresh groups and lists: every object once, in groups of the new page.
TEST(PageTemplate, AModuleThatStaysLoadedBuildsAfreshEachVisit) {
    auto log = std::make_shared<std::vector<std::string>>();
    book::test::BookFixture f({.beforeStart = [log](book::Book& b) {
        b.registry->add("about",
                        [log](book::Book& bk) -> book::PageModulePtr { return std::make_shared<StarPage>(bk, log); });
    }});
    ASSERT_TRUE(shown(f, "lang"));
    f.gal().changePage(book::PageId("1"));
    ASSERT_TRUE(f.untilPage("1"));
    f.advance(100);
    f.gal().changePage(book::PageId("about"));
    ASSERT_TRUE(f.untilPage("about"));
    auto first = std::dynamic_pointer_cast<StarPage>(f.pageCycle().page());
    ASSERT_TRUE(first);
    f.advance(100);
    f.gal().changePage(book::PageId("2"));
    ASSERT_TRUE(f.untilPage("2"));
    f.advance(100);
    f.gal().changePage(book::PageId("about"));
    ASSERT_TRUE(f.untilPage("about"));
    auto page = std::dynamic_pointer_cast<StarPage>(f.pageCycle().page());
    ASSERT_EQ(page, first) << "the about module stayed loaded";
    EXPECT_EQ(f.book().registry->madeCount("about"), 1u);
    EXPECT_EQ(page->builds, 2);

    const engine::Group& pg = *page->pageGroup;
    EXPECT_EQ(countNamed(pg, "sky1"), 1u);
    EXPECT_EQ(countNamed(pg, "sky"), 2u);  // the group "sky1" and its one "sky"
    EXPECT_EQ(countNamed(pg, "stars"), 1u);
    EXPECT_EQ(countNamed(pg, "star2"), 1u);
    EXPECT_EQ(countNamed(pg, "star1"), 0u) << "the last visit's list was built again";
    EXPECT_EQ(page->lists.size(), 2u);
    for (const char* g : {"sky1", "stars"}) {
        ASSERT_TRUE(page->groups.get(g)) << g;
        EXPECT_EQ(page->groups.get(g)->parent(), page->pageGroup.get()) << g;
    }
    EXPECT_FALSE(f.diagSeen("group exists"));
    // The page still plays: part 1 turns its touch on.
    f.advance(300);
    EXPECT_TRUE(f.tap("sky"));
    EXPECT_EQ(*log, (std::vector<std::string>{"tap:sky"}));
}

TEST(PageTemplate, TheTemplateItselfBuildsAnEmptySetup) {
    book::test::BookFixture f;
    ASSERT_TRUE(shown(f, "lang"));
    auto t = std::make_shared<book::PageTemplate>(f.book());
    auto pg = engine::newGroup(f.eng().stage.get());
    book::PageParams params;
    params.pageGroup = pg;
    t->create(params);
    EXPECT_EQ(t->part.size(), 2u);
    EXPECT_TRUE(t->lists.count("setup"));
    EXPECT_TRUE(t->lists["setup"].empty());
    EXPECT_EQ(pg->numChildren(), 0u);
    for (auto& p : t->part) p();  // part 1 enables the empty page, part 2 nothing
    t->dispose();
}

}  // namespace
