/*
 * Hands out scope ids from a shared slot table and runs a hook when one ends. A Scope refers to
 * the table weakly, so ending it after the table has gone does nothing.
 */
#include "engine/include/engine/scope.h"

#include "engine/include/engine/engine.h"

namespace engine {

Scopes::Scopes() : table_(std::make_shared<Table>()) {}

ScopeId Scopes::open() { return table_->slots.acquire(); }

void Scopes::end(ScopeId id) { endIn(table_, id); }

void Scopes::endIn(std::shared_ptr<Table> keep, ScopeId id) {  // a copy: a hook may drop the engine's
    Table& t = *keep;
    if (!t.current(id)) return;
    t.slots.release(id.index);
    if (t.onEnd) {
        auto fn = t.onEnd;
        fn(id);
    }
}

bool Scopes::live(ScopeId id) const { return id.generation == 0 || table_->current(id); }

size_t Scopes::liveCount() const { return table_->slots.liveCount(); }

void Scopes::setOnEnd(std::function<void(ScopeId)> fn) { table_->onEnd = std::move(fn); }

Scope::Scope(Engine& eng) : Scope(eng.scopes) {}

void Scope::end() {
    // The id is cleared before the hook can run, so a second end, even from inside the hook,
    // returns at the next line.
    const ScopeId id = std::exchange(id_, ScopeId{});
    if (id.generation == 0) return;
    const auto t = table_.lock();
    table_.reset();
    if (t) Scopes::endIn(t, id);
}

bool Scope::ended() const {
    const auto t = table_.lock();
    return !t || !t->current(id_);
}

}  // namespace engine
