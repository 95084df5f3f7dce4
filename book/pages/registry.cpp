/*
 * Maps page ids to factories and keeps the page modules made from them. load() builds a module on
 * first request and then returns that same one until unrequire() drops it, while find() only
 * looks. registerBookPages() fills the factory table and has to run before load() can make a book
 * page.
 */
#include "book/pages/registry.h"

#include <charconv>

#include "book/book.h"
#include "book/pages/page_1.h"
#include "book/pages/page_2.h"
#include "book/pages/page_3.h"
#include "book/pages/page_4.h"
#include "book/pages/page_5.h"
#include "book/pages/page_6.h"
#include "book/pages/page_7.h"
#include "book/pages/page_8.h"
#include "book/pages/page_9.h"
#include "book/pages/page_10.h"
#include "book/pages/page_11.h"
#include "book/pages/page_12.h"
#include "book/pages/page_13.h"
#include "book/pages/page_14.h"
#include "book/pages/page_15.h"
#include "book/pages/page_16.h"
#include "book/pages/page_17.h"
#include "book/pages/page_18.h"
#include "book/pages/page_19.h"
#include "book/pages/page_20.h"
#include "book/pages/page_about.h"
#include "book/pages/page_lang.h"
#include "book/pages/page_logo.h"
#include "book/pages/page_testsync.h"
#include "book/pages/page_title.h"
#include "engine/include/engine/engine.h"

namespace book {

PageId pageIdOf(int n) { return std::to_string(n); }

std::optional<int> storyNumber(const PageId& id) {
    // With at most three characters the number can't overflow an int. "0" and "07" are turned away
    // here, so that a page has just one spelling.
    if (id.empty() || id.size() > 3 || id[0] == '0') return std::nullopt;
    int n = 0;
    auto [p, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
    // Parsing must use up the whole id: "12a" yields 12 but stops at the "a" and is rejected, as
    // is "title".
    if (ec != std::errc() || p != id.data() + id.size()) return std::nullopt;
    return n;
}

// Adding an id again replaces its factory, but a module already loaded stays in use until
// unrequire().
void Registry::add(const PageId& id, Factory f) { factories_[id] = std::move(f); }

std::vector<PageId> Registry::ids() const {
    std::vector<PageId> out;
    for (auto& [k, v] : factories_) out.push_back(k);
    return out;
}

// A failure stores nothing, so the next call tries again and logs again.
PageModulePtr Registry::load(const PageId& id) {
    if (auto it = loaded_.find(id); it != loaded_.end()) return it->second;
    auto f = factories_.find(id);
    if (f == factories_.end() || !f->second) {
        book_.eng.diag.line("no page module " + moduleName(id));
        return nullptr;
    }
    PageModulePtr m = f->second(book_);
    if (!m) {
        book_.eng.diag.line("page module " + moduleName(id) + " could not be made");
        return nullptr;
    }
    ++made_[id];
    loaded_[id] = m;
    return m;
}

PageModulePtr Registry::find(const PageId& id) const {
    auto it = loaded_.find(id);
    return it == loaded_.end() ? nullptr : it->second;
}

// Strips the folder before "page_", so "pages.page_title" and "page_title" both give "title". A
// bare id comes back unchanged.
PageId Registry::idFromModuleName(const std::string& name) {
    std::string s = name;
    if (s.rfind("pages.", 0) == 0) s = s.substr(6);
    if (s.rfind("pages/", 0) == 0) s = s.substr(6);
    if (s.rfind("page_", 0) == 0) s = s.substr(5);
    return s;
}

// Returns true even if nothing was loaded. The factory and the count remain, so the next load()
// builds a fresh module.
bool Registry::unrequire(const std::string& name) {
    loaded_.erase(idFromModuleName(name));
    return true;
}

// Counts builds, not requests: load, load, unrequire, load gives 2.
size_t Registry::madeCount(const PageId& id) const {
    auto it = made_.find(id);
    return it == made_.end() ? 0 : it->second;
}

}  // namespace book

// The page modules of the book. Each page module adds one line here for its page,
// // with its header included at the top of this file. A page id without a module is a
// page that changePage refuses with a diagnostic.
namespace book {

// The story ids must equal what pageIdOf() produces, such as "7" for 7.
void registerBookPages(Registry& r) {
    r.add<PageLang>("lang");
    r.add<PageLogo>("logo");
    r.add<PageTitle>("title");
    r.add<PageAbout>("about");
    r.add<PageTestsync>("testsync");
    r.add<Page1>("1");
    r.add<Page2>("2");
    r.add<Page3>("3");
    r.add<Page4>("4");
    r.add<Page5>("5");
    r.add<Page6>("6");
    r.add<Page7>("7");
    r.add<Page8>("8");
    r.add<Page9>("9");
    r.add<Page10>("10");
    r.add<Page11>("11");
    r.add<Page12>("12");
    r.add<Page13>("13");
    r.add<Page14>("14");
    r.add<Page15>("15");
    r.add<Page16>("16");
    r.add<Page17>("17");
    r.add<Page18>("18");
    r.add<Page19>("19");
    r.add<Page20>("20");
}

}  // namespace book
