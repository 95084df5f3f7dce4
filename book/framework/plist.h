#pragma once
// The object factory: scene lists of rows become display objects. Carries the
// registry of built objects by name, and three services the rows switch on:
// touch dispatch, tilt parallax layers and eye blinks.
//
//     book::GroupTable groups;                                 // one per page
//     auto& objs = book.plist->createObj({.list = {
//             book::GroupRow{.group = "sky1", .accel = 1, .limit = 0.4f},
//             book::ObjectRow{.gen = "imageRect", .name = "sky", .x = 1024, .y = 768,
//                             .w = 2248, .h = 1736, .imgFile = "pg1/sky"},
//             book::ObjectRow{.gen = "rect", .name = "hit", .w = 400, .h = 600,
//                             .dispatch = [](const book::TouchRecord& t) { ... }, .prompt = "camera"},
//             book::ObjectRow{.gen = "rig", .name = "weta", .x = 600, .y = 900,
//                             .kind = book::RigRowPart{.data = "weta", .flipX = true}}},
//         .group = &groups, .pageGroup = params.pageGroup});
//     objs.get("sky");                 // null once removed: the registry holds objects weakly
//     book.plist->remove({.list = part1, .exclude = {"sky"}});
//
// Every built object carries a PageObject in DisplayObject::user (pageObject(obj)); its
// DisplayObject::name is the row's name, so the touch trace names it.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/include/engine/display.h"
#include "engine/include/engine/events.h"
#include "engine/include/engine/scope.h"
#include "engine/include/engine/timers.h"
#include "engine/include/engine/types.h"

namespace book {

class Book;
class Plist;
class Rig;

// ---------------------------------------------------------------------------
// Rows

// Keys a page adds to a row for its own use ("offset", "yOffset", "hidden", "yDiff",
// "dirx", "parallax", ...), read back later through the built object's row.
using RowValue = std::variant<bool, double, std::string>;
using RowExtras = std::map<std::string, RowValue, std::less<>>;

// Reads a numeric extra key (bool counts as 0/1); nullopt when absent or not a number.
std::optional<double> extraNumber(const RowExtras& extra, std::string_view key);
std::optional<std::string> extraString(const RowExtras& extra, std::string_view key);

struct AnchorPoint {
    float x = 0.5f, y = 0.5f;
};

// A group row's anchor: none given, a point, or the words "none" / "addAnchor".
using GroupAnchor = std::variant<std::monostate, AnchorPoint, std::string>;

struct ShadowSpec {
    float alpha = 0.5f;
    float dist = 10;
    float angle = 180;  // kept, not used
};

struct TouchRecord;
using DispatchFn = std::function<void(const TouchRecord&)>;
// A touch action: a global named event (string) or a function.
using Dispatch = std::variant<std::monostate, std::string, DispatchFn>;

struct GroupRow {
    std::string group{};           // required: the name in the caller's group table
    std::optional<float> alpha{};  // below 0.01 becomes 0.01
    GroupAnchor anchor{};          // default {0.5, 0.5}
    std::optional<float> x{}, y{};
    std::optional<float> xOrig{}, yOrig{};
    std::optional<float> w{}, h{};
    std::optional<float> scale{};  // wins over xScale / yScale
    std::optional<float> xScale{}, yScale{};
    float rotate = 0;  // absolute, degrees
    std::string id{};
    std::optional<int> accel{};     // tilt layer number
    std::optional<float> factor{};  // read only by the row that creates the layer
    int direction = 1;              // read only by the row that creates the layer
    std::optional<float> limit{};
    std::optional<ShadowSpec> shadow{};
    std::string parent{};  // another group of the same table, applied last
    RowExtras extra{};
};

// A fill: none, a colour {r, g, b, a}, or the word "grad" (color1 -> color2 in direction).
using RowFill = std::variant<std::monostate, engine::Color, std::string>;

struct StrokeSpec {
    float width = 1;
    engine::Color color{0, 0, 0, 1};
};

// Options of an image sheet (kind "sprite").
struct SheetOptions {
    float width = 0, height = 0;  // one frame
    int numFrames = 1;
    std::optional<float> sheetContentWidth{}, sheetContentHeight{};
};

// The parts of an object row that one kind alone reads: a row's `kind` holds the part of
// its kind, and a builder given a row without it takes the part's defaults (partOf).

// "text": handed to the text layout under the same names (the row's w goes as txtWidth)
struct TextRowPart {
    std::string file{}, pageText{}, part{};
    std::string font{}, bold{}, italic{};
    std::optional<float> fontSize{}, fontRatio{}, lineSpace{}, space{};
    std::optional<engine::Color> shadow{};
    std::optional<bool> textBox{};
    std::optional<engine::Color> tbColor{};
    std::string justify{};
    bool wordsync = false;
};

// "roundRect"
struct RoundRectRowPart {
    float cornerRadius = 12;
    std::optional<engine::Color> strokeClr{};
};

// "button": built as the kind `shape` names (a "roundRect" shape takes `roundRect`)
struct ButtonRowPart {
    std::string shape{};
    std::string hitTest{};  // "false": not touchable while invisible
    RoundRectRowPart roundRect{};
};

// "sprite"
struct SpriteRowPart {
    SheetOptions options{};
    int start = 1, count = 1;
    double time = 1000;
    int loopCount = 0;
    std::string loopDirection{};  // "forward" (default) or "bounce" (back and forth)
};

// "particleObjs": the kind that a preset module registers; its options are that module's
// own record, which the factory does not know.
struct ParticleRowPart {
    std::string preset{};
    std::any presetOptions{};
};

// Row options of "rig" beyond the factory's own keys.
struct SlotAttachment {
    std::string slot{};
    std::string attachment{};  // empty hides the slot's attachment
};
struct BoneRotation {
    std::string name{};
    float rotation = 0;  // degrees, the bone's local rotation
};
struct SlotTint {
    std::vector<std::string> slot{};  // one slot name or several
    engine::Color color{1, 1, 1, 1};
};
struct RigOptions {
    std::vector<SlotAttachment> attach{};
    std::optional<BoneRotation> setRotation{};
    std::vector<SlotTint> scheme{};
};

// "rig" (read by the skeletal driver)
struct RigRowPart {
    std::string data{};
    bool flipX = false;
    float timeMultiplier = 1;
    std::optional<engine::Color> tint{};
    std::string pose{};
    RigOptions rigOptions{};  // attach / setRotation / scheme
};

using RowKind = std::variant<std::monostate, TextRowPart, RoundRectRowPart, ButtonRowPart, SpriteRowPart,
                             ParticleRowPart, RigRowPart>;

struct ObjectRow {
    std::string gen{};   // required: the kind
    std::string name{};  // required: registry key and the object's name
    std::optional<float> x{}, y{};
    std::optional<float> w{}, h{};           // negative mirrors the image
    std::string imgFile{};                   // below the image folder, without suffix and extension
    std::optional<std::string> dir{};        // folder in place of "images/"
    std::optional<std::string> suffix{};     // forces "" or "@2"
    std::optional<std::string> extension{};  // replaces suffix + ".png"
    RowFill fill{};
    std::optional<engine::Color> color1{}, color2{};  // gradient fill
    std::string direction = "down";                   // gradient direction
    std::optional<StrokeSpec> stroke{};
    std::string effect{};
    std::string mode{};  // blend mode: "add", "multiply", "screen", "normal"
    std::optional<float> alpha{};
    std::optional<bool> visible{};
    float rotate = 0;  // added to the new object's rotation
    std::optional<float> scale{};
    std::optional<float> xScale{}, yScale{};
    std::optional<AnchorPoint> anchor{};
    std::string id{}, tag{};
    bool global = false;
    Dispatch dispatch{};
    std::optional<std::string> prompt{};  // "none": hit flag only
    bool blink = false;
    std::optional<float> xOrig{}, yOrig{};
    RowKind kind{};  // the part of the row's kind

    std::string imgMode{};  // copied from the call; no kind reads it
    RowExtras extra{};
};

// The part of the row's kind, or that part's defaults when the row holds another.
template <class Part>
Part partOf(const ObjectRow& r) {
    const Part* p = std::get_if<Part>(&r.kind);
    return p ? *p : Part{};
}
// The row's part of that kind, made with its defaults when the row holds another.
template <class Part>
Part& partIn(ObjectRow& r) {
    if (!std::holds_alternative<Part>(r.kind)) r.kind = Part{};
    return std::get<Part>(r.kind);
}

using Row = std::variant<GroupRow, ObjectRow>;
using SceneList = std::vector<Row>;

// ---------------------------------------------------------------------------
// Fields of built objects

struct PageObject {
    std::string name{};
    std::shared_ptr<Row> list{};  // the object's own row
    std::string gen{};            // "group" for groups; empty for holders
    std::string id{}, tag{};
    Dispatch dispatch{};
    bool event = false;     // touch listener installed
    int touchListener = 0;  // its id on the object
    bool global = false;
    std::optional<float> xOrig{}, yOrig{};
    std::optional<engine::Color> fill_id{};
    bool accel = false;   // a tilt layer's group
    bool shadow = false;  // a shadow group
    bool snapshot = false;
    bool strokes = false;  // a flattened outlined text (colorGroup tints it)
    // Blink companion state
    bool isBlinking = false;
    bool blinkTimer = false;
    // Skeletal holder: the driver instance and how to stop its per-frame update
    std::shared_ptr<Rig> rig{};
    std::function<void()> rigDispose{};
    std::any control{};  // "particleObjs": the preset module
    // Start values recorded by every tween preset call (animpresets), and its reflect flag
    float origX = 0, origY = 0, origAlpha = 1, origRot = 0, origXscale = 1, origYscale = 1;
    bool reflect = false;
    // enable(self, on): forwards to the factory's enable
    std::function<void(bool)> enable{};

    const ObjectRow* objectRow() const { return list ? std::get_if<ObjectRow>(list.get()) : nullptr; }
    const GroupRow* groupRow() const { return list ? std::get_if<GroupRow>(list.get()) : nullptr; }
};

// The factory's fields of an object (kept in DisplayObject::user); null when it has none.
PageObject* pageObject(engine::DisplayObject& obj);
const PageObject* pageObject(const engine::DisplayObject& obj);
PageObject* pageObject(const engine::ObjectPtr& obj);
// Creates the fields when the object has none.
PageObject& ensurePageObject(engine::DisplayObject& obj);

// Row names to built objects. Holds them weakly: an object removed from the display
// reads as absent.
class ObjectRegistry {
public:
    engine::ObjectPtr get(std::string_view name) const;  // null when absent or removed
    template <class T>
    std::shared_ptr<T> as(std::string_view name) const {
        return std::dynamic_pointer_cast<T>(get(name));
    }
    engine::ObjectPtr operator[](std::string_view name) const { return get(name); }
    bool contains(std::string_view name) const { return get(name) != nullptr; }
    bool hasEntry(std::string_view name) const;  // an entry, live or not
    void set(const std::string& name, const engine::ObjectPtr& obj);
    void erase(std::string_view name);
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    std::vector<std::string> names() const;  // sorted
    const std::map<std::string, engine::ObjectRef, std::less<>>& entries() const { return entries_; }

private:
    std::map<std::string, engine::ObjectRef, std::less<>> entries_{};
};

// The caller's table of groups by name (one per page). Holds them weakly.
class GroupTable {
public:
    std::shared_ptr<engine::Group> get(std::string_view name) const;
    std::shared_ptr<engine::Group> operator[](std::string_view name) const { return get(name); }
    bool contains(std::string_view name) const { return get(name) != nullptr; }
    void set(const std::string& name, const std::shared_ptr<engine::Group>& g);
    void erase(std::string_view name) {
        auto it = groups_.find(name);
        if (it != groups_.end()) groups_.erase(it);
    }
    size_t size() const { return groups_.size(); }

private:
    std::map<std::string, std::weak_ptr<engine::Group>, std::less<>> groups_{};
};

// ---------------------------------------------------------------------------
// Services

struct TouchRecord {
    engine::ObjectPtr target{};
    std::string name{};
    Dispatch dispatch{};
    engine::TouchPhase phase = engine::TouchPhase::Began;
    float x = 0, y = 0;    // the target's own position
    float tX = 0, tY = 0;  // the touch point in content coordinates
};

struct TiltLayer {
    std::weak_ptr<engine::Group> group{};  // "accel" + id
    int id = 0;
    std::optional<float> factor{};  // 0 keeps the layer still
    std::optional<float> factorOrig{};
    int direction = 1;
};

// ---------------------------------------------------------------------------
// Options

struct CreateObjOptions {
    SceneList list{};
    GroupTable* group = nullptr;                 // the caller's group table (required)
    std::shared_ptr<engine::Group> pageGroup{};  // receives new groups and the tilt layers
    std::optional<float> gpAlpha{};              // alpha of group rows that give none
    std::string imgMode{};
};

struct RemoveOptions {
    SceneList list{};
    std::vector<std::string> exclude{};  // one name or several
};

struct AddShadowOptions {
    std::shared_ptr<engine::Group> obj{};  // the group whose children get a shadow
    GroupTable* gp = nullptr;
    ShadowSpec shadow{};
};

struct AccelTweakOptions {
    int accel = 1;
    std::shared_ptr<engine::Group> group{};
};

// What a kind builder is given.
struct BuildContext {
    engine::Group* group = nullptr;  // the current group (the object is inserted into it by the factory)
    engine::Group* pageGroup = nullptr;
    std::string folder{};     // "images/" or the row's dir
    std::string suffix{};     // "" or "@2"
    std::string extension{};  // suffix + ".png", or the row's extension
};

// Builds the object of one row; returns null when nothing could be built. The factory
// sets the common fields and inserts it into the current group, except for "rig",
// whose builder inserts the holder itself.
using KindBuilder = std::function<engine::ObjectPtr(Plist&, ObjectRow&, const BuildContext&)>;

class Plist {
public:
    explicit Plist(Book& book);
    ~Plist();
    Plist(const Plist&) = delete;
    Plist& operator=(const Plist&) = delete;

    // Factory
    ObjectRegistry& createObj(CreateObjOptions opts);
    void remove(const RemoveOptions& opts);
    void dispose();
    std::shared_ptr<engine::Snapshot> snapShot(const std::vector<engine::ObjectPtr>& objs, engine::Group* parent);
    void removeGlobal(const std::vector<engine::ObjectPtr>& objs);
    void printImg(const engine::DisplayObject& obj);
    void addShadow(const AddShadowOptions& opts);
    ObjectRegistry& registry() { return registry_; }

    // The image suffix rule for rows without their own: "" or "@2".
    std::string screenSuffix() const;

    // Kinds: gen -> builder. "rig", "particleObjs" and "emitter" are added by their modules
    // (rigtrigger, particles2, particleDesigner) when the book makes them. A "rig"
    // builder inserts its holder into ctx.group itself (the factory does it when the
    // holder has no parent), may keep its driver in PageObject::rig, and sets
    // PageObject::rigDispose to stop the holder's per-frame update: remove and dispose
    // call it before the holder goes.
    std::map<std::string, KindBuilder, std::less<>> kinds{};

    // Shapes that take coordinates (no row kinds)
    static std::vector<engine::Point> arc(float x, float y, float w, float h, float startDeg = 0, float endDeg = 360);
    static std::vector<engine::Point> triangle(float x1, float y1, float x2, float y2, float x3, float y3);
    static std::vector<engine::Point> quad(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                           float y4);

    // Touch
    void enable(const engine::ObjectPtr& objOrGroup, bool on);
    void addEvent(const engine::ObjectPtr& obj);
    void removeEvent(const engine::ObjectPtr& obj);
    bool onTouch(const engine::TouchEvent& e);

    // Tilt
    std::optional<std::map<int, TiltLayer>> accel{};  // absent after removeAccel
    std::optional<float> limit{};
    bool accHasStarted = false;
    double accelData = 0;  // latest y gravity x orientation sign; 0 before the first sample
    double accelY = 0;     // latest x gravity x orientation sign
    bool hasAccelSample = false;
    void removeAccel();
    void accelPause();
    void accelResume();
    void accelTweak(const AccelTweakOptions& opts);
    int layerCount() const;  // the unbroken run 1, 2, 3, ...

    // Blink
    std::vector<std::string> blinkList{};
    bool blinkStarted = false;
    int blinkCount = 1;

    Book& book() { return book_; }

    // The page group of the latest createObj call (the parent of text blocks).
    std::shared_ptr<engine::Group> pageGroup() const { return pageGroup_.lock(); }

private:
    void diag(const std::string& msg);
    void buildObjectRow(ObjectRow& row, engine::Group* current, engine::Group* pageGroup);
    void applyGroupRow(const GroupRow& row, const std::shared_ptr<engine::Group>& g, const CreateObjOptions& opts,
                       GroupTable& table);
    void enableChildren(engine::Group& g, bool on);
    void playSound(const std::string& name);
    void placeInLayer(const GroupRow& row, const std::shared_ptr<engine::Group>& g, engine::Group* pageGroup);
    void startTilt();
    void onAccel(const engine::AccelEvent& e);
    void startBlink();
    void blinkFrame();
    void removeEntry(const std::string& name, const engine::ObjectPtr& obj);
    void installKinds();

    Book& book_;
    ObjectRegistry registry_{};
    std::weak_ptr<engine::Group> pageGroup_;
    float runningLimit_ = 0.6f;
    engine::ListenerId accelListener_ = 0;
    engine::ListenerId blinkListener_ = 0;
    engine::Scope scope_;  // what the module starts ends with it
    engine::Scope visit_;  // what one page's build installs (the blink): dispose() ends it
};

}  // namespace book
