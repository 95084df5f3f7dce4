/*
 * Registers listeners for frame, touch, accelerometer, system and named bus events and delivers
 * those events to them. Ids come from one counter shared by all kinds, and each listener is stored
 * with an owner, by which endScope removes them in bulk. A touch goes to the object focused on its
 * id; failing that, to the hit objects from the top down until one accepts it, and last to the
 * stage listeners. The bus also keeps a map from id to name, which must change together with its
 * lists.
 */
#include "engine/include/engine/events.h"

namespace engine {

const char* touchPhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    // Reached only by a value outside the enumerators.
    return "began";
}

// ---- Per frame -------------------------------------------------------------

ListenerId Events::addFrameListener(FrameListener l, ScopeId owner) {
    const ListenerId id = nextId_++;
    frame_.add(id, std::move(l), owner);
    return id;
}
void Events::removeFrameListener(ListenerId id) { frame_.remove(id); }
void Events::dispatchFrame(const FrameEvent& e) {
    frame_.dispatch(e, [](FrameListener& fn, const FrameEvent& ev) {
        if (fn) fn(ev);
        return false;
    });
}
size_t Events::frameListenerCount() const { return frame_.items.size(); }

// ---- Touch -----------------------------------------------------------------

namespace {

bool isGroup(const DisplayObject& o) { return o.kind == ObjectKind::Group || o.kind == ObjectKind::Container; }

// Collects, top-most first (reverse draw order, depth first), the objects with touch
// listeners that take part and whose geometry (a group: some child's) holds the point.
// Returns whether some taking-part geometry below `o` holds the point.
bool collectHits(const ObjectPtr& o, const Affine& parentT, float cx, float cy, bool shownAbove, float alphaAbove,
                 bool testableAbove, std::vector<std::weak_ptr<DisplayObject>>& out) {
    if (!o || o->removed()) return false;
    const Affine t = parentT * o->localTransform();
    const bool shown = shownAbove && o->visible;
    const float a = alphaAbove * o->alpha;
    // Passes down the tree: below a hitTestable group even an invisible object takes part.
    const bool testable = testableAbove || o->hitTestable;
    const bool takesPart = (shown && a > 0) || testable;
    bool inside = false;
    // A group is searched even when it takes no part itself, because something below it may be
    // hitTestable.
    if (isGroup(*o)) {
        const auto& g = static_cast<const Group&>(*o);
        if (o->kind == ObjectKind::Container) {
            const Point l = t.inverse().apply({cx, cy});
            if (!o->localBounds().contains(l.x, l.y)) return false;  // clipped away
        }
        const Affine inner = t * g.childOffset();
        const auto& kids = g.children();
        // Later children come first; testing before the decrement ends the loop at zero without
        // wrapping the unsigned index.
        for (size_t i = kids.size(); i-- > 0;)
            if (collectHits(kids[i], inner, cx, cy, shown, a, testable, out)) inside = true;
    } else if (takesPart) {
        const Point l = t.inverse().apply({cx, cy});
        if (o->kind == ObjectKind::Circle) {
            const auto& c = static_cast<const CircleObject&>(*o);
            // Local coordinates start at the anchor, so the centre is offset from it: radius 10
            // with anchorX 0 puts it at x = 10, and with anchorX 0.5 at 0.
            const float ox = (0.5f - o->anchorX) * 2 * c.radius, oy = (0.5f - o->anchorY) * 2 * c.radius;
            const float dx = l.x - ox, dy = l.y - oy;
            inside = dx * dx + dy * dy <= c.radius * c.radius;
        } else {
            inside = o->localBounds().contains(l.x, l.y);
        }
    }
    // Children were added during the walk above, so they are offered the touch before the group
    // that holds them.
    if (inside && takesPart && o->hasTouchListeners()) out.push_back(o);
    return inside && takesPart;
}

}  // namespace

void Events::dispatchTouch(TouchEvent e) {
    std::shared_ptr<DisplayObject> hit;
    bool handled = false;
    // A focused object takes every later phase of its touch directly.
    if (auto it = focus_.find(e.id); it != focus_.end()) {
        auto f = it->second.lock();
        // A focused object that is gone gives up its claim, and the touch goes through the normal
        // hit test below.
        if (!f || f->removed()) {
            focus_.erase(it);
        } else {
            e.target = f;
            // The result is ignored: a focused object keeps the touch from everyone else even if
            // it declines it.
            f->dispatchTouch(e);
            hit = f;
            handled = true;
        }
    }
    if (!handled) {
        if (auto stage = stage_.lock()) {
            // Held weakly because a listener may remove or destroy candidates that are still
            // waiting.
            std::vector<std::weak_ptr<DisplayObject>> candidates;
            collectHits(stage, Affine{}, e.x, e.y, true, 1.0f, false, candidates);
            for (auto& w : candidates) {
                auto c = w.lock();
                if (!c || c->removed()) continue;  // removed by an earlier listener
                e.target = c;
                if (c->dispatchTouch(e)) {
                    hit = c;
                    handled = true;
                    break;
                }
            }
        }
    }
    if (!handled) {
        // The last candidate that declined may still be set as the target.
        e.target.reset();
        stageTouch_.dispatch(e, [](TouchListener& fn, const TouchEvent& ev) { return fn && fn(ev); });
    }
    // Comes after delivery, so the focused object still receives the final phase; focus set during
    // that phase is dropped as well.
    if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) focus_.erase(e.id);
    if (onTouchObserved) {
        // Calls a copy, so the callback may replace onTouchObserved without destroying the
        // function that is running.
        auto cb = onTouchObserved;
        cb(e, hit.get());
    }
}

void Events::setFocus(const std::shared_ptr<DisplayObject>& obj, int touchId) {
    // A null or removed object clears the focus.
    if (!obj || obj->removed()) focus_.erase(touchId);
    else focus_[touchId] = obj;
}

// Reports a dead entry as no focus but leaves it in place; dispatchTouch erases it.
std::shared_ptr<DisplayObject> Events::focus(int touchId) const {
    auto it = focus_.find(touchId);
    if (it == focus_.end()) return nullptr;
    auto f = it->second.lock();
    return f && !f->removed() ? f : nullptr;
}

ListenerId Events::addTouchListener(TouchListener l, ScopeId owner) {
    const ListenerId id = nextId_++;
    stageTouch_.add(id, std::move(l), owner);
    return id;
}
void Events::removeTouchListener(ListenerId id) { stageTouch_.remove(id); }

// ---- Accelerometer ---------------------------------------------------------

ListenerId Events::addAccelListener(AccelListener l, ScopeId owner) {
    const ListenerId id = nextId_++;
    accel_.add(id, std::move(l), owner);
    return id;
}
void Events::removeAccelListener(ListenerId id) { accel_.remove(id); }
void Events::dispatchAccel(const AccelEvent& e) {
    accel_.dispatch(e, [](AccelListener& fn, const AccelEvent& ev) {
        if (fn) fn(ev);
        return false;
    });
}
size_t Events::accelListenerCount() const { return accel_.items.size(); }

// ---- System ----------------------------------------------------------------

ListenerId Events::addSystemListener(SystemListener l, ScopeId owner) {
    const ListenerId id = nextId_++;
    system_.add(id, std::move(l), owner);
    return id;
}
void Events::removeSystemListener(ListenerId id) { system_.remove(id); }
void Events::dispatchSystem(const SystemEvent& e) {
    system_.dispatch(e, [](SystemListener& fn, const SystemEvent& ev) {
        if (fn) fn(ev);
        return false;
    });
}

// ---- Bus -------------------------------------------------------------------

ListenerId Events::addBusListener(const std::string& name, BusListener l, ScopeId owner) {
    const ListenerId id = nextId_++;
    bus_[name].add(id, std::move(l), owner);
    // Lets removeBusListener find the right list from the id alone.
    busNames_[id] = name;
    return id;
}

void Events::removeBusListener(ListenerId id) {
    auto it = busNames_.find(id);
    if (it == busNames_.end()) return;
    auto b = bus_.find(it->second);
    if (b != bus_.end()) {
        b->second.remove(id);
        if (b->second.items.empty()) bus_.erase(b);  // a running dispatch holds its own snapshot
    }
    busNames_.erase(it);
}

void Events::dispatchBus(const BusEvent& e) {
    auto it = bus_.find(e.name);
    if (it == bus_.end()) return;
    // Copies pointers, not listeners, so alive is read just before each call. Listeners added
    // during the walk first hear the next event.
    auto snapshot = it->second.items;  // the list itself may go while we walk it
    for (auto& entry : snapshot)
        if (entry->alive && entry->fn) entry->fn(e);
}

// ---- Owners ----------------------------------------------------------------

void Events::endScope(ScopeId owner) {
    // A null owner ends nothing.
    if (!owner) return;
    frame_.removeOwned(owner);
    stageTouch_.removeOwned(owner);
    accel_.removeOwned(owner);
    system_.removeOwned(owner);
    // Gathers the ids of dropped bus listeners, whose names must leave busNames_ too.
    std::vector<ListenerId> removed;
    for (auto it = bus_.begin(); it != bus_.end();) {
        it->second.removeOwned(owner, &removed);
        if (it->second.items.empty()) it = bus_.erase(it);  // a running dispatch holds its own snapshot
        else ++it;
    }
    for (ListenerId id : removed) busNames_.erase(id);
}

}  // namespace engine
