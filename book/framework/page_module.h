#pragma once
// The protocol of every page module (`page_` + page id, in the folder pages), and the
// record handed to its `new` (here `create`).
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/include/engine/display.h"
#include "engine/include/engine/scope.h"

namespace book {

class Book;

// A page id: a story page number "1" to "20", or "lang", "logo", "title", "about",
// "testsync". Numbers are written in decimal without leading zeros.
using PageId = std::string;

PageId pageIdOf(int storyNumber);                  // 7 -> "7"
std::optional<int> storyNumber(const PageId& id);  // "7" -> 7; "logo" -> nothing
inline bool isStoryPage(const PageId& id) { return storyNumber(id).has_value(); }

using GroupPtr = std::shared_ptr<engine::Group>;

// The record given to a page module's create.
struct PageParams {
    GroupPtr pageGroup{};                 // the fresh page group (alpha 0.01 until the in half)
    GroupPtr guiGroup{};                  // the persistent GUI group
    std::function<GroupPtr()> refreshTG;  // the current text group
    std::function<GroupPtr()> refreshPG;  // the current page group
};

using PartFn = std::function<void()>;

// A page module. The registry makes it when its page is first built ("loading") and
// keeps it until it is unloaded (`unrequire`); while it stays loaded it keeps its state.
// What the page starts belongs to its scope: a callback it hands out is wrapped with
// guard() and may capture `this`, since it never runs once the page is gone; timers and
// listeners of the engine may carry `pageScope` instead.
class PageModule : public std::enable_shared_from_this<PageModule> {
public:
    explicit PageModule(Book& b);
    virtual ~PageModule() = default;
    PageModule(const PageModule&) = delete;
    PageModule& operator=(const PageModule&) = delete;

    // Builds the page into params.pageGroup and fills `part`.
    virtual void create(const PageParams& params) = 0;
    // Removes what the page installed outside its groups (per-frame listeners etc.).
    virtual void dispose() {}
    // The part functions; their number is the page's number of parts, read at every partPlay.
    virtual const std::vector<PartFn>& parts() const { return part; }

    // `fn` held to the page: it runs only while the page lives, and the page stays for the
    // time of the call (a page change inside it may unload the page).
    template <class F>
    auto guard(F fn) {
        return pageScope.guard(std::move(fn), weak_from_this());
    }

    // Fills `part` afresh, one entry a part: a member function of the page (or any call
    // that takes the page), run on the page while it lives; an empty entry (nullptr) is a
    // part that does nothing of its own. The parts are guarded.
    //     bindParts<Page7>({&Page7::part1, nullptr, &Page7::part3});
    template <class Page>
    void bindParts(std::initializer_list<std::function<void(Page&)>> fns) {
        part.clear();
        for (const auto& fn : fns) {
            if (!fn) {
                part.push_back([] {});
                continue;
            }
            part.push_back(guard([this, fn] { fn(static_cast<Page&>(*this)); }));
        }
    }

    // Ends the visit's scope and opens the next one: the page cycle calls it once the
    // page is left, after dispose().
    void endVisit();

    Book& book;
    engine::Scope pageScope;   // ends with the page
    engine::Scope visitScope;  // what one visit (create until the page is left) installs
    std::vector<PartFn> part{};
};

using PageModulePtr = std::shared_ptr<PageModule>;

}  // namespace book
