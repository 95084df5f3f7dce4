#pragma once
// Owner scopes: "not after I'm gone" for callbacks. A module or page owns a Scope as a
// member; the timers, tweens and listeners it starts carry the scope's id, and when the
// scope ends (its owner is destroyed, or end() is called) the engine drops every one of
// them. A callback handed to something that is not an engine service is wrapped with
// guard(): it runs only while the scope lives. So callbacks may capture `this` of the
// owner: they never run after the owner has ended.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/include/engine/handle.h"
#include "engine/include/engine/slot_pool.h"

namespace engine {

class Engine;
struct ScopeTag;
// A value id of a scope (index + generation); the null id belongs to no scope and never ends.
using ScopeId = Handle<ScopeTag>;

// The table of live scopes, held by the engine. Ending a scope gives its slot a new
// generation, so every id of it refers to an ended scope from then on, even once the
// slot serves a new scope.
class Scopes {
public:
    Scopes();
    ScopeId open();
    void end(ScopeId id);         // stale or null: nothing
    bool live(ScopeId id) const;  // the null id: true
    size_t liveCount() const;
    // Called with the id of each scope that ends, after it has ended (the engine's
    // services drop what it owns).
    void setOnEnd(std::function<void(ScopeId)> fn);

private:
    friend class Scope;
    friend class ScopeWatch;
    struct Table;
    static void endIn(std::shared_ptr<Table> table, ScopeId id);
    struct NoSlot {};
    struct Table {
        SlotPool<NoSlot, ScopeTag> slots{};  // a scope is a slot with nothing in it
        std::function<void(ScopeId)> onEnd{};
        bool current(ScopeId id) const { return slots.current(id.index, id.generation); }
    };
    std::shared_ptr<Table> table_;
};

// A copyable view of a scope that does not own it, for state that outlives a call and
// must know whether its owner still lives.
class ScopeWatch {
public:
    ScopeWatch() = default;  // watches nothing: ended
    bool live() const {
        const auto t = table_.lock();
        return t && t->current(id_);
    }
    bool ended() const { return !live(); }

private:
    friend class Scope;
    ScopeWatch(std::weak_ptr<Scopes::Table> t, ScopeId id) : table_(std::move(t)), id_(id) {}
    std::weak_ptr<Scopes::Table> table_{};
    ScopeId id_{};
};

// An owner scope: open from construction until end() or destruction. Movable (the
// moved-from scope owns nothing); assigning a scope ends the one it replaces. It holds
// the engine's table weakly: once the engine is gone, the scope counts as ended.
class Scope {
public:
    explicit Scope(Scopes& scopes) : table_(scopes.table_), id_(scopes.open()) {}
    explicit Scope(Engine& eng);  // a scope of the engine's table
    Scope() = default;            // owns nothing: ended from the start
    ~Scope() { end(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    Scope(Scope&& o) noexcept : table_(std::move(o.table_)), id_(std::exchange(o.id_, ScopeId{})) {}
    Scope& operator=(Scope&& o) noexcept {
        if (this != &o) {
            end();
            table_ = std::move(o.table_);
            id_ = std::exchange(o.id_, ScopeId{});
        }
        return *this;
    }

    // Ends the scope now: the engine drops the callbacks it owns. A second call does nothing.
    void end();
    bool ended() const;
    ScopeId id() const { return id_; }
    operator ScopeId() const { return id_; }  // NOLINT: a scope is passed where its id is asked
    ScopeWatch watch() const { return ScopeWatch(table_, id_); }

    // `fn` (a lambda) wrapped so that it runs only while this scope lives; afterwards a
    // call does nothing and returns a value-initialised result (false, null). The wrapper
    // takes the same parameters as `fn`. With `keep`, the object it points to is held
    // for the time of each call (a call may drop the last other owner of it).
    template <class F>
    auto guard(F fn) const {
        return wrap(std::move(fn), std::weak_ptr<void>{}, &F::operator());
    }
    template <class F, class T>
    auto guard(F fn, std::weak_ptr<T> keep) const {
        return wrap(std::move(fn), std::weak_ptr<void>(std::move(keep)), &F::operator());
    }

private:
    template <class F, class C, class R, class... A>
    auto wrap(F fn, std::weak_ptr<void> keep, R (C::*)(A...) const) const {
        return [table = table_, id = id_, keep = std::move(keep), fn = std::move(fn)](A... args) -> R {
            const auto t = table.lock();
            if (!t || !t->current(id)) {
                if constexpr (std::is_void_v<R>) return;
                else return R{};
            }
            const auto held = keep.lock();
            return fn(std::forward<A>(args)...);
        };
    }
    template <class F, class C, class R, class... A>
    auto wrap(F fn, std::weak_ptr<void> keep, R (C::*)(A...)) const {  // a mutable lambda
        return [table = table_, id = id_, keep = std::move(keep), fn = std::move(fn)](A... args) mutable -> R {
            const auto t = table.lock();
            if (!t || !t->current(id)) {
                if constexpr (std::is_void_v<R>) return;
                else return R{};
            }
            const auto held = keep.lock();
            return fn(std::forward<A>(args)...);
        };
    }

    std::weak_ptr<Scopes::Table> table_{};
    ScopeId id_{};
};

}  // namespace engine
