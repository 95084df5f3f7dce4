/*
 * Keeps the tree of things on screen and answers where they are, how large they are and what a
 * touch hits. Groups share ownership of their children, while a child holds a plain pointer to its
 * parent, so the code that changes the tree must keep both sides in step. Positions and boxes are
 * worked out on demand by combining transforms along the tree, and nothing is cached. Removal is
 * final: a removed object loses its touch listeners and cannot be inserted again. Sprites also
 * live here and move only when given elapsed time.
 */
#include "engine/include/engine/display.h"

#include <algorithm>
#include <cmath>

#include "engine/include/engine/clock.h"
#include "engine/include/engine/events.h"

namespace engine {

// ---- DisplayObject ---------------------------------------------------------

DisplayObject::DisplayObject(ObjectKind k) : kind(k) {}

DisplayObject::~DisplayObject() = default;

// Null for an object without a parent, and also when no shared pointer owns the parent any more,
// as during its destruction.
std::shared_ptr<Group> DisplayObject::parentShared() const {
    if (!parent_) return nullptr;
    return std::static_pointer_cast<Group>(parent_->weak_from_this().lock());
}

// Goes through the parent when there is one, so the object leaves the child list as well as being
// marked. A second call does nothing.
void DisplayObject::removeSelf() {
    if (removed_) return;
    if (parent_) {
        auto self = weak_from_this().lock();
        if (self) {
            parent_->remove(self);
            return;
        }
    }
    markRemoved();
}

// Marks the object and everything below it. Children stay in their group's list, so a removed
// group can still be read by whoever holds it.
void DisplayObject::markRemoved() {
    removed_ = true;
    // Listeners often capture other objects; dropping them breaks cycles.
    touchListeners_.clear();
    if (kind == ObjectKind::Group || kind == ObjectKind::Container) {
        for (auto& c : static_cast<Group*>(this)->children())
            if (c && !c->removed_) c->markRemoved();
    }
}

namespace {
// The numbers are the ids that propertyId gives out and the positions in kPropNames. A new
// property needs an entry in both lists at the same place, and a case in propertyById.
enum Prop : int {
    PX,
    PY,
    PRotation,
    PXScale,
    PYScale,
    PAlpha,
    PWidth,
    PHeight,
    PAnchorX,
    PAnchorY,
    PX1,
    PY1,
    PX2,
    PY2,
    PX3,
    PY3,
    PX4,
    PY4,
    PCenterX,
    PCenterY,
    PAperture,
    PAspect,
    PSmooth,
    PIntensity,
    PStrokeWidth,
    PFillR,
    PFillG,
    PFillB,
    PFillA,
    PRadius,
    PCornerRadius,
    PFontSize,
    PCount
};
constexpr std::string_view kPropNames[PCount] = {
    "x",           "y",       "rotation", "xScale",  "yScale",   "alpha",       "width",        "height",
    "anchorX",     "anchorY", "x1",       "y1",      "x2",       "y2",          "x3",           "y3",
    "x4",          "y4",      "centerX",  "centerY", "aperture", "aspectRatio", "smoothness",   "intensity",
    "strokeWidth", "fillR",   "fillG",    "fillB",   "fillA",    "radius",      "cornerRadius", "fontSize"};
}  // namespace

// An id is the same for all objects, so it can be looked up once and reused. An unknown name gives
// -1, which propertyById answers with null.
int DisplayObject::propertyId(std::string_view name) {
    for (int i = 0; i < PCount; ++i)
        if (kPropNames[i] == name) return i;
    return -1;
}

// The pointer leads into this object and must not outlive it. Writing through it changes that one
// field only: a new radius, for example, leaves width and height as they were.
float* DisplayObject::propertyById(int id) {
    switch (id) {
        case PX: return &x;
        case PY: return &y;
        case PRotation: return &rotation;
        case PXScale: return &xScale;
        case PYScale: return &yScale;
        case PAlpha: return &alpha;
        case PWidth: return &width;
        case PHeight: return &height;
        case PAnchorX: return &anchorX;
        case PAnchorY: return &anchorY;
        case PX1: return &corners.x1;
        case PY1: return &corners.y1;
        case PX2: return &corners.x2;
        case PY2: return &corners.y2;
        case PX3: return &corners.x3;
        case PY3: return &corners.y3;
        case PX4: return &corners.x4;
        case PY4: return &corners.y4;
        case PCenterX: return &filter.centerX;
        case PCenterY: return &filter.centerY;
        case PAperture: return &filter.aperture;
        case PAspect: return &filter.aspectRatio;
        case PSmooth: return &filter.smoothness;
        case PIntensity: return &filter.intensity;
        case PStrokeWidth: return &strokeWidth;
        case PFillR: return &fill.color.r;
        case PFillG: return &fill.color.g;
        case PFillB: return &fill.color.b;
        case PFillA: return &fill.color.a;
        // The kind is tested before the cast, because the field exists only in that class; other
        // kinds get null.
        case PRadius: return kind == ObjectKind::Circle ? &static_cast<CircleObject*>(this)->radius : nullptr;
        case PCornerRadius:
            return kind == ObjectKind::Rect || kind == ObjectKind::RoundedRect
                       ? &static_cast<RectObject*>(this)->cornerRadius
                       : nullptr;
        case PFontSize: return kind == ObjectKind::Text ? &static_cast<TextObject*>(this)->fontSize : nullptr;
        default: return nullptr;
    }
}

float* DisplayObject::property(std::string_view n) { return propertyById(propertyId(n)); }

int DisplayObject::addTouchListener(TouchListener l) {
    // Ids count up and are not reused within an object, so an old id cannot remove a newer
    // listener.
    const int id = nextListenerId_++;
    if (removed_) return id;  // a removed object takes no more listeners
    touchListeners_.emplace_back(id, std::move(l));
    return id;
}

void DisplayObject::removeTouchListener(int id) {
    for (auto it = touchListeners_.begin(); it != touchListeners_.end(); ++it)
        if (it->first == id) {
            touchListeners_.erase(it);
            return;
        }
}

// Calls listeners in the order they were added until one returns true, which means the touch is
// handled and the rest are skipped.
bool DisplayObject::dispatchTouch(const TouchEvent& e) {
    if (touchListeners_.empty() || removed_) return false;
    // Listeners may add or remove listeners (or remove this object): walk a copy and
    // call only those still registered.
    auto snapshot = touchListeners_;
    for (auto& [id, fn] : snapshot) {
        // A listener that removed the object without handling the touch ends the walk, and the
        // touch counts as not handled.
        if (removed_) return false;
        bool present = false;
        for (auto& p : touchListeners_)
            if (p.first == id) {
                present = true;
                break;
            }
        if (present && fn && fn(e)) return true;
    }
    return false;
}

Affine DisplayObject::localTransform() const { return Affine::make(x, y, rotation, xScale, yScale); }

// Works outward from the object to the root. Each group's child offset goes between the child's
// transform and the group's own. A child at x 10 in an unrotated group at x 100 with xScale 2 and
// no offset has its origin at 120.
Affine DisplayObject::contentTransform() const {
    Affine t = localTransform();
    for (const Group* p = parent_; p; p = p->parent_) t = p->localTransform() * (p->childOffset() * t);
    return t;
}

Point DisplayObject::localToContent(Point p) const { return contentTransform().apply(p); }

Point DisplayObject::contentToLocal(Point p) const { return contentTransform().inverse().apply(p); }

Bounds DisplayObject::localBounds() const {
    Bounds b;
    // The anchor is the local origin: width 100 with anchorX 0.5 runs from -50 to 50, and with
    // anchorX 0 from 0 to 100.
    const float x0 = -anchorX * width, y0 = -anchorY * height;
    b.add(x0, y0);
    b.add(x0 + width, y0 + height);
    return b;
}

namespace {

Bounds transformed(const Bounds& b, const Affine& t) {
    Bounds out;
    if (b.empty) return out;
    // All four corners are needed, since after a rotation any of them may be the outermost. The
    // result is an upright box around the turned one, so it can be larger than the object.
    const Point c[4] = {t.apply({b.xMin, b.yMin}), t.apply({b.xMax, b.yMin}), t.apply({b.xMin, b.yMax}),
                        t.apply({b.xMax, b.yMax})};
    for (const auto& p : c) out.add(p.x, p.y);
    return out;
}

// The box of an object (its subtree for a plain group) under transform t (object -> target space).
Bounds boundsUnder(const DisplayObject& o, const Affine& t) {
    // Only plain groups are measured by their children. A container falls through to its own width
    // and height, however far its children reach.
    if (o.kind == ObjectKind::Group) {
        const auto& g = static_cast<const Group&>(o);
        // Taken once for all children, because childOffset may itself have to measure the subtree.
        const Affine inner = t * g.childOffset();
        Bounds out;
        for (const auto& c : g.children())
            if (c) out.add(boundsUnder(*c, inner * c->localTransform()));
        return out;
    }
    return transformed(o.localBounds(), t);
}

}  // namespace

Bounds DisplayObject::contentBounds() const { return boundsUnder(*this, contentTransform()); }

// Pure geometry in content coordinates: visibility and alpha are not looked at, so a hidden object
// can still be hit.
bool DisplayObject::hitTest(float cx, float cy) const {
    if (kind == ObjectKind::Group || kind == ObjectKind::Container) {
        const auto& g = static_cast<const Group&>(*this);
        if (kind == ObjectKind::Container) {
            // A container clips: a point outside its own box misses, even where a child reaches
            // out to it.
            const Point l = contentToLocal({cx, cy});
            if (!localBounds().contains(l.x, l.y)) return false;
        }
        // A group is hit only through its children, so an empty one is never hit.
        for (const auto& c : g.children())
            if (c && c->hitTest(cx, cy)) return true;
        return false;
    }
    const Point l = contentToLocal({cx, cy});
    if (kind == ObjectKind::Circle) {
        const auto& c = static_cast<const CircleObject&>(*this);
        // The centre relative to the anchor: the origin for anchor 0.5, and (10, 10) for anchor 0
        // with radius 10.
        const float ox = (0.5f - anchorX) * 2 * c.radius, oy = (0.5f - anchorY) * 2 * c.radius;
        const float dx = l.x - ox, dy = l.y - oy;
        return dx * dx + dy * dy <= c.radius * c.radius;
    }
    return localBounds().contains(l.x, l.y);
}

bool DisplayObject::effectivelyVisible() const {
    if (!visible) return false;
    for (const Group* p = parent_; p; p = p->parent_)
        if (!p->visible) return false;
    return true;
}

// Alphas multiply up the tree: 0.5 inside a group of 0.5 gives 0.25.
float DisplayObject::cumulativeAlpha() const {
    float a = alpha;
    for (const Group* p = parent_; p; p = p->parent_) a *= p->alpha;
    return a;
}

// ---- Group -----------------------------------------------------------------

Group::Group(ObjectKind k) : DisplayObject(k) {
    // A plain group starts with its origin at its top left anchor; a container keeps the anchor
    // that DisplayObject gives it.
    if (k == ObjectKind::Group) {
        anchorX = 0;
        anchorY = 0;
    }
}

Group::~Group() {
    // Children may live on through other owners, and their plain parent pointer would otherwise
    // point at freed memory.
    for (auto& c : children_)
        if (c) c->parent_ = nullptr;
}

// An index past the end is cut back to the end once the child has left its old place.
void Group::insert(const ObjectPtr& child) { insert(children_.size() + 1, child); }

// Adds a child or moves it here from its present parent, at a position counted from 0. Moving does
// not mark it removed, so its listeners stay. Null, the group itself and removed objects are
// ignored without a report.
void Group::insert(size_t index, const ObjectPtr& child) {
    if (!child || child.get() == this || child->removed_ || removed_) return;
    // Refuse to put an ancestor inside its own descendant.
    for (const Group* p = this; p; p = p->parent_)
        if (p == child.get()) return;
    ObjectPtr keep = child;  // detaching may drop the last other owner
    if (Group* old = keep->parent_) {
        auto& v = old->children_;
        auto it = std::find(v.begin(), v.end(), keep);
        if (it != v.end()) {
            // Taking the child out shifts later ones down by one. Moving A to 3 in A, B, C, D uses
            // 2 and gives B, C, A, D: still just before the object that stood at 3.
            if (old == this && size_t(it - v.begin()) < index) --index;
            v.erase(it);
        }
        keep->parent_ = nullptr;
    }
    if (index > children_.size()) index = children_.size();
    children_.insert(children_.begin() + long(index), keep);
    keep->parent_ = this;
}

// Unlike a move by insert, this is final for the child and all below it. An object that is not a
// direct child is left alone.
void Group::remove(const ObjectPtr& child) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // The argument may refer to the very list entry erased next, so a copy keeps the object alive
    // until it is marked.
    ObjectPtr keep = *it;
    children_.erase(it);
    keep->parent_ = nullptr;
    keep->markRemoved();
}

// The front is the end of the child list; the other children keep their order.
void Group::toFront(const DisplayObject* child) {
    const int i = indexOf(child);
    if (i < 0) return;
    ObjectPtr keep = children_[size_t(i)];
    children_.erase(children_.begin() + i);
    children_.push_back(keep);
}

void Group::toBack(const DisplayObject* child) {
    const int i = indexOf(child);
    if (i < 0) return;
    ObjectPtr keep = children_[size_t(i)];
    children_.erase(children_.begin() + i);
    children_.insert(children_.begin(), keep);
}

int Group::indexOf(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return int(i);
    return -1;
}

// Searches from the end of the list, so the later of two children with one name wins. A deep
// search looks inside a group before comparing the group's own name.
ObjectPtr Group::findByName(std::string_view n, bool deep) const {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        const auto& c = *it;
        if (!c) continue;
        if (deep && (c->kind == ObjectKind::Group || c->kind == ObjectKind::Container)) {
            if (auto found = static_cast<const Group&>(*c).findByName(n, true)) return found;
        }
        if (c->name == n) return c;
    }
    return nullptr;
}

// Measured without the child offset, as childOffset is derived from this box; applying it here
// would recurse without end.
Bounds Group::childrenBounds() const {
    Bounds b;
    for (const auto& c : children_)
        if (c) b.add(boundsUnder(*c, c->localTransform()));
    return b;
}

// With anchorChildren set, shifts the children so that the anchor point of their common box lies
// on the group's origin. For a box from 20 to 120 and anchorX 0.5 the shift is -70, giving -50 to
// 50. It is measured anew on each call, so moving a child moves the others too.
Affine Group::childOffset() const {
    if (!anchorChildren) return {};
    const Bounds cb = childrenBounds();
    if (cb.empty) return {};
    Affine t;
    t.tx = -(cb.xMin + anchorX * cb.width());
    t.ty = -(cb.yMin + anchorY * cb.height());
    return t;
}

Bounds Group::localBounds() const {
    const Affine off = childOffset();
    Bounds b;
    for (const auto& c : children_)
        if (c) b.add(boundsUnder(*c, off * c->localTransform()));
    return b;
}

// Sets aside the group's box of children and returns to the one from width, height and anchor.
Bounds Container::localBounds() const { return DisplayObject::localBounds(); }

// ---- Other kinds -----------------------------------------------------------

Bounds CircleObject::localBounds() const {
    Bounds b;
    // The size comes from radius, not width, so the box stays right after the radius alone is
    // changed.
    const float d = 2 * radius;
    b.add(-anchorX * d, -anchorY * d);
    b.add((1 - anchorX) * d, (1 - anchorY) * d);
    return b;
}

Bounds LineObject::localBounds() const {
    Bounds b;
    for (const auto& p : points) b.add(p.x, p.y);
    // Half the stroke lies on each side of the line, so a stroke of 4 widens the box by 2 all
    // round. A line without points keeps its empty box.
    if (!b.empty && strokeWidth > 0) {
        const float h = strokeWidth / 2;
        b.xMin -= h, b.yMin -= h, b.xMax += h, b.yMax += h;
    }
    return b;
}

Bounds Mesh::localBounds() const {
    Bounds b;
    for (const auto& v : vertices) b.add(v.x, v.y);
    return b;
}

// The content group gets no parent here, and markRemoved and walk do not enter it, as they descend
// only into groups and containers.
Snapshot::Snapshot() : DisplayObject(ObjectKind::Snapshot), content(std::make_shared<Group>()) {}

// ---- Sprite ----------------------------------------------------------------

namespace {
// An explicit frame list wins over count. The result is at least 1, because advance divides by it.
int sequenceLength(const SpriteSequence& s) { return s.frames.empty() ? std::max(1, s.count) : int(s.frames.size()); }
}  // namespace

const SpriteSequence* Sprite::sequence() const { return seq_ < sequences.size() ? &sequences[seq_] : nullptr; }

// Turns the position in the sequence into a frame number in the sheet, both counted from 1. With
// start 5, position 3 is frame 7; with the list 4, 9, position 2 is frame 9.
int Sprite::sheetFrame() const {
    const SpriteSequence* s = sequence();
    if (!s) return 1;
    if (!s->frames.empty()) return s->frames[size_t(std::clamp(frameIndex_, 1, int(s->frames.size())) - 1)];
    return s->start + frameIndex_ - 1;
}

// Starts the named sequence from its first frame without changing whether the sprite is playing.
// An unknown name changes nothing.
void Sprite::setSequence(std::string_view n) {
    for (size_t i = 0; i < sequences.size(); ++i)
        if (sequences[i].name == n) {
            seq_ = i;
            frameIndex_ = 1;
            step_ = 1;
            passes_ = 0;
            elapsed_ = 0;
            return;
        }
}

// After a pause it goes on from the same frame, and "began" is sent then too. While already
// playing it does nothing.
void Sprite::play() {
    const SpriteSequence* s = sequence();
    if (!s || playing_) return;
    if (s->loopCount > 0 && passes_ >= s->loopCount) {  // ended: play again from the start
        passes_ = 0;
        frameIndex_ = 1;
        step_ = 1;
        elapsed_ = 0;
    }
    playing_ = true;
    if (onEvent) {
        // A copy, since the callback may replace onEvent while it runs.
        auto cb = onEvent;
        cb(SpriteEvent{"began", s->name});
    }
}

void Sprite::pause() { playing_ = false; }

// One pass of the sequence is over: it stops after its loop count, or starts again.
std::string Sprite::endPass(const SpriteSequence& s) {
    // A loop count of 0 or less never ends the sequence.
    ++passes_;
    if (s.loopCount > 0 && passes_ >= s.loopCount) {
        playing_ = false;
        elapsed_ = 0;
        return "ended";
    }
    return "loop";
}

// Uses up the elapsed time in whole frames and carries the rest over: with frames of 100 ms, 250
// ms moves two frames and leaves 50. Each frame passed sends its own event.
void Sprite::advance(double dtMs) {
    if (!playing_ || removed_) return;
    elapsed_ += dtMs;
    // At most 1000 frames are taken in one call; time beyond that stays in elapsed_ for the next.
    for (int guard = 0; guard < 1000 && playing_; ++guard) {
        // Read again on each turn, as the callback may have changed the sequence.
        const SpriteSequence* s = sequence();
        if (!s) return;
        const int len = sequenceLength(*s);
        // The time covers the whole list of frames: 800 ms for 8 frames is 100 ms each. Without a
        // time, 30 frames a second are played.
        const double frameMs = s->time > 0 ? s->time / len : 1000.0 / 30.0;
        if (!timeReached(frameMs, elapsed_)) break;
        elapsed_ -= frameMs;
        std::string phase;
        if (s->backAndForth && len > 1) {
            // Turns at the last frame: three frames run 1, 2, 3, 2, 1, and reaching 1 again
            // completes the pass.
            if (frameIndex_ == len) step_ = -1;
            frameIndex_ += step_;
            phase = "next";
            if (frameIndex_ == 1) {  // back at the first frame: one pass done
                step_ = 1;
                phase = endPass(*s);
            }
        } else if (frameIndex_ < len) {
            ++frameIndex_;
            phase = "next";
        } else {
            // When the loops are used up the sprite stays on its last frame; only a new loop
            // returns to the first.
            phase = endPass(*s);
            if (phase == "loop") frameIndex_ = 1;
        }
        if (sheet) {
            const int f = sheetFrame();
            // Frames of a sheet can differ in size, so the sprite takes over that of the new one.
            // A number outside the sheet leaves the size alone.
            if (f >= 1 && size_t(f) <= sheet->frames.size()) {
                width = sheet->frames[size_t(f - 1)].width;
                height = sheet->frames[size_t(f - 1)].height;
            }
        }
        // Sent last, so the callback sees the new frame and size, and a pause made there stops the
        // loop.
        if (onEvent) {
            auto cb = onEvent;
            cb(SpriteEvent{phase, s->name});
        }
    }
}

// ---- Web view ----------------------------------------------------------------

std::string WebView::linkAt(float lx, float ly) const {
    // Where boxes overlap the first link in the list wins; an empty string means no link.
    for (const auto& l : links)
        if (l.box.contains(lx, ly)) return l.href;
    return {};
}

// ---- Factories -------------------------------------------------------------

namespace {
template <class T>
std::shared_ptr<T> attach(Group* parent, std::shared_ptr<T> o) {
    // Without a parent, or when the parent refuses the object, the caller holds its only owner.
    if (parent) parent->insert(o);
    return o;
}
}  // namespace

std::shared_ptr<Group> newGroup(Group* parent) { return attach(parent, std::make_shared<Group>()); }

std::shared_ptr<Container> newContainer(Group* parent, float w, float h) {
    auto c = std::make_shared<Container>();
    c->width = w;
    c->height = h;
    return attach(parent, c);
}

std::shared_ptr<RectObject> newRect(Group* parent, float x, float y, float w, float h) {
    auto r = std::make_shared<RectObject>();
    r->x = x, r->y = y, r->width = w, r->height = h;
    return attach(parent, r);
}

std::shared_ptr<RectObject> newRoundedRect(Group* parent, float x, float y, float w, float h, float rad) {
    auto r = std::make_shared<RectObject>(ObjectKind::RoundedRect);
    r->x = x, r->y = y, r->width = w, r->height = h, r->cornerRadius = rad;
    return attach(parent, r);
}

std::shared_ptr<CircleObject> newCircle(Group* parent, float x, float y, float r) {
    auto c = std::make_shared<CircleObject>();
    c->x = x, c->y = y, c->radius = r, c->width = 2 * r, c->height = 2 * r;
    return attach(parent, c);
}

std::shared_ptr<LineObject> newLine(Group* parent, std::vector<Point> points) {
    auto l = std::make_shared<LineObject>();
    l->points = std::move(points);
    l->strokeWidth = 1;
    // The stroke is part of this size: points (0, 0) and (10, 0) give width 11 and height 1. Later
    // changes to the points do not update it.
    const Bounds b = l->localBounds();
    l->width = b.width(), l->height = b.height();
    return attach(parent, l);
}

std::shared_ptr<Mesh> newMesh(Group* parent) { return attach(parent, std::make_shared<Mesh>()); }

// Visits a parent before its children. When fn returns false, what lies below that object is
// skipped but its siblings are still visited.
void walk(DisplayObject& root, const std::function<bool(DisplayObject&)>& fn) {
    if (!fn(root)) return;
    if (root.kind != ObjectKind::Group && root.kind != ObjectKind::Container) return;
    // The copy also keeps the children alive, so one that fn removes during the walk is still
    // visited.
    const auto children = static_cast<Group&>(root).children();  // fn may change the tree
    for (const auto& c : children)
        if (c) walk(*c, fn);
}

}  // namespace engine
