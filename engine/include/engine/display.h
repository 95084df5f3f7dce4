#pragma once
// The display tree: groups and the object kinds the backend draws.
// A parent owns its children (shared_ptr); everyone else holds weak_ptr.
// Coordinates are content units, y grows downwards, rotation in degrees clockwise.
#include <any>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/include/engine/types.h"

namespace engine {

class Group;
class Engine;
struct TouchEvent;

enum class ObjectKind {
    Group,      // plain group (also the stage and scene views)
    Container,  // a group that clips its children to width x height around its anchor
    Image,      // image file drawn at width x height
    Rect,
    RoundedRect,
    Circle,
    Line,      // polyline through points
    Text,      // one line of text in a font file
    Snapshot,  // a group rendered into a texture, redrawn on request
    Sprite,    // frames of an image sheet
    Mesh,      // indexed triangles, optionally textured
    Capture,   // a copy of the screen as last drawn
    WebView,   // a local HTML page laid out and drawn at width x height
};

enum class BlendMode { Normal, Add, Multiply, Screen };

enum class PaintKind { None, Color, Image, Gradient };

struct Paint {
    PaintKind kind = PaintKind::Color;
    Color color{1, 1, 1, 1};  // fill colour, or the tint of an image fill
    std::string image{};      // resolved asset path, for PaintKind::Image
    Color gradientFrom{1, 1, 1, 1};
    Color gradientTo{0, 0, 0, 1};
    std::string direction = "down";  // gradient direction: "down", "up", "left", "right"
};

enum class FilterKind { None, Iris, Swirl };

struct Filter {
    FilterKind kind = FilterKind::None;
    // iris: a cover with a soft elliptical hole
    float centerX = 0.5f, centerY = 0.5f;  // in the object's own fractions
    float aperture = 0.0f;                 // 0 closed .. 1 open
    float aspectRatio = 1.0f;
    float smoothness = 0.0f;
    // swirl
    float intensity = 0.0f;
};

// Four-corner distortion: offsets of the corners (top-left, bottom-left, bottom-right, top-right).
struct CornerOffsets {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    bool any() const { return x1 || y1 || x2 || y2 || x3 || y3 || x4 || y4; }
};

using TouchListener = std::function<bool(const TouchEvent&)>;  // true = handled

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    explicit DisplayObject(ObjectKind k);
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    const ObjectKind kind;
    std::string name{};

    float x = 0, y = 0;
    float rotation = 0;
    float xScale = 1, yScale = 1;  // negative mirrors
    float alpha = 1;
    bool visible = true;
    bool hitTestable = false;              // takes touches even when invisible or at alpha 0
    float anchorX = 0.5f, anchorY = 0.5f;  // groups default to 0, 0
    float width = 0, height = 0;           // geometry size (not scaled)

    Paint fill{};
    Color strokeColor{0, 0, 0, 1};
    float strokeWidth = 0;
    BlendMode blend = BlendMode::Normal;
    Filter filter{};
    CornerOffsets corners{};

    // The book's own fields on any object.
    std::any user{};

    // Tree
    Group* parent() const { return parent_; }  // non-owning, valid while attached
    std::shared_ptr<Group> parentShared() const;
    bool removed() const { return removed_; }
    void removeSelf();  // detach from the parent and mark the subtree removed; idempotent

    // Property access by name for tweens and scripts; nullptr when unknown.
    // Names: x y rotation xScale yScale alpha width height anchorX anchorY x1..y4 (corners)
    // centerX centerY aperture aspectRatio smoothness intensity (filter) strokeWidth
    // fillR fillG fillB fillA, radius (circles), cornerRadius (rounded rects), fontSize (text).
    float* property(std::string_view name);
    static int propertyId(std::string_view name);  // -1 when unknown
    float* propertyById(int id);                   // nullptr when unknown or not this kind

    // Touch
    int addTouchListener(TouchListener l);
    void removeTouchListener(int id);
    void removeAllTouchListeners() { touchListeners_.clear(); }
    bool hasTouchListeners() const { return !touchListeners_.empty(); }
    bool dispatchTouch(const TouchEvent& e);  // calls listeners in order; true when one handled it

    // Geometry
    Affine localTransform() const;    // position, rotation, scale (not the anchor)
    Affine contentTransform() const;  // local -> content (stage) coordinates
    Point localToContent(Point p) const;
    Point contentToLocal(Point p) const;
    virtual Bounds localBounds() const;      // own geometry in local coordinates (anchor applied)
    Bounds contentBounds() const;            // screen box of the object or subtree
    bool hitTest(float cx, float cy) const;  // content point inside this object's own geometry
    bool effectivelyVisible() const;         // visible, and every ancestor visible
    float cumulativeAlpha() const;

    // Internal: marks this subtree removed (used by Group).
    void markRemoved();

protected:
    friend class Group;
    Group* parent_ = nullptr;
    bool removed_ = false;
    std::vector<std::pair<int, TouchListener>> touchListeners_{};
    int nextListenerId_ = 1;
};

using ObjectPtr = std::shared_ptr<DisplayObject>;
using ObjectRef = std::weak_ptr<DisplayObject>;

class Group : public DisplayObject {
public:
    Group() : Group(ObjectKind::Group) {}
    explicit Group(ObjectKind k);
    ~Group() override;

    void insert(const ObjectPtr& child);                // on top
    void insert(size_t index, const ObjectPtr& child);  // 0 = bottom; clamped
    void remove(const ObjectPtr& child);
    void toFront(const DisplayObject* child);
    void toBack(const DisplayObject* child);
    size_t numChildren() const { return children_.size(); }
    ObjectPtr child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<ObjectPtr>& children() const { return children_; }
    int indexOf(const DisplayObject* child) const;                        // -1 when not a child
    ObjectPtr findByName(std::string_view name, bool deep = true) const;  // topmost first

    // When on, the children are placed around the group's anchor point: the box of the
    // children's bounds is offset so that (anchorX, anchorY) of it lies at the origin.
    bool anchorChildren = false;

    Bounds localBounds() const override;  // union of the children (in this group's space)
    Bounds childrenBounds() const;        // union of children, before the anchor offset
    Affine childOffset() const;           // translation applied to children by anchorChildren

private:
    std::vector<ObjectPtr> children_{};
};

class Container : public Group {
public:
    Container() : Group(ObjectKind::Container) {}
    Bounds localBounds() const override;
};

class ImageObject : public DisplayObject {
public:
    ImageObject() : DisplayObject(ObjectKind::Image) { fill.kind = PaintKind::Image; }
    std::string file{};  // resolved path under the asset root
    float naturalWidth = 0, naturalHeight = 0;
    // Tint: fill.color. Mirroring: negative scale.
};

class RectObject : public DisplayObject {
public:
    explicit RectObject(ObjectKind k = ObjectKind::Rect) : DisplayObject(k) {}
    float cornerRadius = 0;  // RoundedRect
};

class CircleObject : public DisplayObject {
public:
    CircleObject() : DisplayObject(ObjectKind::Circle) {}
    float radius = 0;
    Bounds localBounds() const override;
};

class LineObject : public DisplayObject {
public:
    LineObject() : DisplayObject(ObjectKind::Line) {
        anchorX = 0;
        anchorY = 0;
        fill.kind = PaintKind::None;
    }
    std::vector<Point> points{};  // local coordinates
    Bounds localBounds() const override;
};

enum class TextAlign { Left, Center, Right };

class TextObject : public DisplayObject {
public:
    TextObject() : DisplayObject(ObjectKind::Text) { fill.color = {0, 0, 0, 1}; }
    std::string text{};  // UTF-8
    std::string font{};  // resolved font file path
    float fontSize = 24;
    TextAlign align = TextAlign::Left;
    float outline = 0;  // outline thickness (0 = none), in content units
    // width/height hold the measured size of the text.
};

class Snapshot : public DisplayObject {
public:
    Snapshot();
    std::shared_ptr<Group> content{};  // drawn into the texture around its centre
    uint64_t version = 0;              // bumped by invalidate(); the backend redraws when it changes
    void invalidate() { ++version; }
    Color clearColor{0, 0, 0, 0};
};

struct SpriteSequence {
    std::string name{};
    int start = 1;  // first frame (1-based), when frames is empty
    int count = 1;
    std::vector<int> frames{};  // explicit frame list (1-based)
    double time = 1000;         // ms for one pass over the frames
    int loopCount = 0;          // 0 endless, n passes
    // Back and forth: the frames run to the last and back to the first (1 2 3 2 1 2 3 ...);
    // a pass ends on the way back at the first frame, where an ended sequence stops.
    bool backAndForth = false;
};

struct ImageSheet {
    std::string file{};                     // resolved path
    float sheetWidth = 0, sheetHeight = 0;  // the sheet's content size
    struct Frame {
        float x = 0, y = 0, width = 0, height = 0;
    };
    std::vector<Frame> frames{};  // in sheet content units
};

struct SpriteEvent {
    std::string phase{};  // "began", "next", "loop", "ended"
    std::string sequence{};
};

class Sprite : public DisplayObject {
public:
    Sprite() : DisplayObject(ObjectKind::Sprite) {}
    std::shared_ptr<ImageSheet> sheet{};
    std::vector<SpriteSequence> sequences{};
    void setSequence(std::string_view name);  // resets to the sequence's first frame, paused state kept
    void play();
    void pause();
    bool isPlaying() const { return playing_; }
    int frame() const { return frameIndex_; }  // 1-based index within the sequence
    int sheetFrame() const;                    // 1-based frame of the sheet being shown
    const SpriteSequence* sequence() const;
    std::function<void(const SpriteEvent&)> onEvent{};
    void advance(double dtMs);  // called by the engine each frame

private:
    std::string endPass(const SpriteSequence& s);
    size_t seq_ = 0;
    bool playing_ = false;
    int frameIndex_ = 1;
    int step_ = 1;  // +1 forward, -1 on the way back
    int passes_ = 0;
    double elapsed_ = 0;
};

struct MeshVertex {
    float x = 0, y = 0;  // local coordinates
    float u = 0, v = 0;  // texture coordinates 0..1
    Color color{1, 1, 1, 1};
};

class Mesh : public DisplayObject {
public:
    Mesh() : DisplayObject(ObjectKind::Mesh) {
        anchorX = 0;
        anchorY = 0;
    }
    std::string texture;  // resolved image path; empty = untextured
    std::vector<MeshVertex> vertices{};
    std::vector<int> indices{};  // triangles
    Bounds localBounds() const override;
    // A texture region inside its image in pixels (for atlases); empty = whole texture.
};

class Capture : public DisplayObject {
public:
    Capture() : DisplayObject(ObjectKind::Capture) {}
    uint64_t captureId = 0;  // the backend fills the pixels from the frame drawn before
};

// A link of a laid-out web page: its box in the view's own units from its top-left corner.
struct WebLink {
    Bounds box{};
    std::string href{};
};

// A local HTML page drawn into the view's box, without a background of its own. The
// drawing backend lays the page out at width x height when it first draws it (and again
// after invalidate()), and fills `links`; a tap on a link with an address opens it in the
// system's browser (Engine::newWebView installs that listener).
class WebView : public DisplayObject {
public:
    WebView() : DisplayObject(ObjectKind::WebView) {}
    std::string source{};  // the HTML file's path below the asset root
    std::string root{};    // the asset root it was resolved in
    std::string file{};    // resolved path; empty when the file is missing
    uint64_t version = 0;  // bumped by invalidate(); the backend lays out again
    void invalidate() { ++version; }
    std::vector<WebLink> links{};  // filled by the backend's layout
    // The address of the link at a point in the view's own units from its top-left, or "".
    std::string linkAt(float lx, float ly) const;
};

// Factories: make the object and insert it into parent (when given).
std::shared_ptr<Group> newGroup(Group* parent = nullptr);
std::shared_ptr<Container> newContainer(Group* parent, float w, float h);
std::shared_ptr<RectObject> newRect(Group* parent, float x, float y, float w, float h);
std::shared_ptr<RectObject> newRoundedRect(Group* parent, float x, float y, float w, float h, float r);
std::shared_ptr<CircleObject> newCircle(Group* parent, float x, float y, float r);
std::shared_ptr<LineObject> newLine(Group* parent, std::vector<Point> points);
std::shared_ptr<Mesh> newMesh(Group* parent);

// Walks the subtree (pre-order, bottom to top). Return false from fn to skip an object's children.
void walk(DisplayObject& root, const std::function<bool(DisplayObject&)>& fn);

}  // namespace engine
