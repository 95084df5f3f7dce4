/*
 * Keeps one live module per page id. Factories, loaded modules and creation counts lie in separate
 * maps under the same id, so load can reuse a module, unrequire can drop it, and the factory stays
 * ready to make another. Small helpers turn numbers and module names into ids.
 */
#include "book/framework/registry.h"

#include <charconv>

#include "book/book.h"
#include "engine/include/engine/engine.h"

namespace book {

PageModule::PageModule(Book& b) : book(b), pageScope(b.eng), visitScope(b.eng) {}

void PageModule::endVisit() { visitScope = engine::Scope(book.eng); }

PageId pageIdOf(int n) { return std::to_string(n); }

std::optional<int> storyNumber(const PageId& id) {
    // At most three characters, so n cannot overflow; "", "07" and "1000" give nothing.
    if (id.empty() || id.size() > 3 || id[0] == '0') return std::nullopt;
    int n = 0;
    auto [p, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
    // "12a" parses as 12 but leaves p before the end, so it is refused.
    if (ec != std::errc() || p != id.data() + id.size()) return std::nullopt;
    return n;
}

void Registry::add(const PageId& id, Factory f) { factories_[id] = std::move(f); }

std::vector<PageId> Registry::ids() const {
    std::vector<PageId> out;
    for (auto& [k, v] : factories_) out.push_back(k);
    return out;
}

PageModulePtr Registry::load(const PageId& id) {
    if (auto it = loaded_.find(id); it != loaded_.end()) return it->second;
    auto f = factories_.find(id);
    if (f == factories_.end() || !f->second) {
        book_.eng.diag.line("no page module " + moduleName(id));
        return nullptr;
    }
    PageModulePtr m = f->second(book_);
    // A failed make is not stored, so the next load tries the factory again.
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

PageId Registry::idFromModuleName(const std::string& name) {
    std::string s = name;
    // "pages.page_7" loses "pages.", then "page_"; "7" passes unchanged.
    if (s.rfind("pages.", 0) == 0) s = s.substr(6);
    if (s.rfind("pages/", 0) == 0) s = s.substr(6);
    if (s.rfind("page_", 0) == 0) s = s.substr(5);
    return s;
}

bool Registry::unrequire(const std::string& name) {
    loaded_.erase(idFromModuleName(name));
    return true;
}

size_t Registry::madeCount(const PageId& id) const {
    auto it = made_.find(id);
    return it == made_.end() ? 0 : it->second;
}

}  // namespace book
