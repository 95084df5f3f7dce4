#pragma once
// The page-module registry: page id -> factory. "Loading" a page module makes it once;
// it stays loaded, keeping its state, until `unrequire` forgets it, and the next load
// makes it afresh. The registry knows no page of its own: the book fills it with its
// pages' factories as it is made; tests and tools may add their own with add().
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "book/framework/page_module.h"

namespace book {

class Registry {
public:
    using Factory = std::function<PageModulePtr(Book&)>;

    explicit Registry(Book& b) : book_(b) {}

    // Defines (or replaces) the factory of a page id. A loaded module stays as it is.
    void add(const PageId& id, Factory f);
    template <class T>
    void add(const PageId& id) {
        add(id, [](Book& b) -> PageModulePtr { return std::make_shared<T>(b); });
    }
    bool has(const PageId& id) const { return factories_.count(id) != 0; }
    void remove(const PageId& id) {
        factories_.erase(id);
        loaded_.erase(id);
    }  // the page has no module
    std::vector<PageId> ids() const;

    // The module of the page: the loaded one, or a fresh one made now. Nothing (with a
    // diagnostic) when the page has no factory.
    PageModulePtr load(const PageId& id);
    bool loaded(const PageId& id) const { return loaded_.count(id) != 0; }
    PageModulePtr find(const PageId& id) const;  // loaded module or nothing; never makes one

    // Forgets a loaded module by module name ("page_7", "pages.page_7") or page id.
    // True also when nothing was loaded under that name.
    bool unrequire(const std::string& name);

    static std::string moduleName(const PageId& id) { return "pages.page_" + id; }
    // "pages.page_7", "page_7" or "7" -> "7".
    static PageId idFromModuleName(const std::string& name);

    size_t madeCount(const PageId& id) const;  // how many times a module was made (tests)

private:
    Book& book_;
    std::map<PageId, Factory> factories_;
    std::map<PageId, PageModulePtr> loaded_;
    std::map<PageId, size_t> made_;
};

}  // namespace book
