#pragma once
// Skeletal animation: skeleton data read from a JSON file, a text texture atlas,
// a posed skeleton, an animation state with numbered tracks, and a display group
// that draws the skeleton as textured quads.
//
// Files
// - Skeleton JSON: {"skeleton": {"version": ...}, "bones": [...], "slots": [...],
//   "skins": [...] or {...}, "events": {...}, "animations": {...}}. Data is authored
//   with y pointing up and rotations counter-clockwise in degrees. Only the version
//   our content writes is read (kSkeletonFormatVersion); any other is refused.
//   Bones: name, parent (must come earlier), length, x, y, rotation, scaleX, scaleY,
//   shearX, shearY, transform/inherit ("normal", "onlyTranslation",
//   "noRotationOrReflection", "noScale", "noScaleOrReflection").
//   Slots: name, bone, color ("RRGGBBAA"), attachment, blend ("normal", "additive",
//   "multiply", "screen"); their order is the setup draw order.
//   Skins: the "default" skin is used, as an array of {name, attachments} or the older
//   object {skinName: {...}}. Region attachments only (type absent or "region"):
//   name/path (the atlas region), x, y, rotation, scaleX, scaleY, width, height, color.
//   Other attachment kinds are skipped with one diagnostic line.
//   Events: {name: {int, float, string}}.
//   Animations: {name: {"bones": {bone: {"rotate": [{time, angle|value, curve}],
//   "translate"|"scale"|"shear": [{time, x, y, curve}]}}, "slots": {slot:
//   {"attachment": [{time, name|null}], "color": [{time, color, curve}]}},
//   "events": [{time, name, int, float, string}], "drawOrder": [{time, offsets:
//   [{slot, offset}]}]}}. Times in seconds (absent = 0). Curves: absent = linear,
//   "stepped", or a Bézier as "curve": [cx1, cy1, cx2, cy2] or "curve": cx1, "c2": cy1,
//   "c3": cx2, "c4": cy2, in fractions of the key interval. Rotate values are added to
//   the setup rotation, translate and shear to the setup values, scale multiplies
//   the setup scale. An animation lasts until its last key.
// - Atlas: the line-based text format of one or more pages separated by blank lines.
//   A page is its image name followed by "key: value" lines (size, format, filter,
//   repeat, pma); each region is its name followed by "key: value" lines (rotate,
//   xy, size, orig, offset, index; or bounds, offsets). A rotated region ("rotate:
//   true" or 90) was stored in the page turned 90 degrees counter-clockwise; its size
//   is given in its upright orientation. Offsets count from the bottom-left corner of
//   the original image.
//
// Bad data (missing file, bad JSON, refused version, unknown bone/slot/attachment/event
// name, a value out of range, a region missing from the atlas) never crashes: one
// diagnostic line, and an empty skeleton whose every operation does nothing.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/include/engine/display.h"
#include "engine/include/engine/types.h"

namespace engine {

class Assets;
class Diagnostics;

// The "skeleton"/"version" our content writes; files of any other version are refused.
inline constexpr std::string_view kSkeletonFormatVersion = "orb-1.0";

// ---- Atlas ------------------------------------------------------------------

struct AtlasPage {
    std::string name{};         // as written in the atlas
    std::string path{};         // asset path of the image (image folder + name)
    std::string file{};         // resolved file-system path, for Mesh::texture; empty when refused
    int width = 0, height = 0;  // pixels (from "size", else from the PNG header)
    std::string format = "RGBA8888";
    std::string minFilter = "Linear", magFilter = "Linear";
    std::string repeat = "none";
    bool premultipliedAlpha = false;
};

struct AtlasRegion {
    std::string name{};
    int page = 0;               // index into Atlas::pages
    int x = 0, y = 0;           // top-left of its footprint in the page, pixels
    int width = 0, height = 0;  // packed size, upright orientation
    int originalWidth = 0, originalHeight = 0;
    int offsetX = 0, offsetY = 0;  // packed image inside the original, from its bottom-left
    int degrees = 0;               // 0, 90, 180 or 270: stored turned counter-clockwise by that
    int index = -1;
    // Texture coordinates (0..1 of the page) of a point of the packed image given in
    // its upright fractions: fu from left to right, fv from top to bottom.
    Point uv(float fu, float fv, const AtlasPage& page) const;
};

class Atlas {
public:
    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;
    bool empty() const { return pages.empty(); }
    // The region of that name with the lowest index; nullptr when absent. Do not keep it.
    const AtlasRegion* find(std::string_view name) const;
};

// Parses atlas text. Page images are `imageFolder` + page name (a "/" is put between
// when needed). With `assets`, page sizes missing from the text are read from the PNG
// headers and `file` is resolved. Bad text: one diagnostic line, an empty atlas.
std::shared_ptr<const Atlas> parseAtlas(std::string_view text, Diagnostics& diag, std::string_view imageFolder = {},
                                        const Assets* assets = nullptr, std::string_view sourceName = "atlas");
// Reads an atlas file. Page images default to the atlas file's own folder.
std::shared_ptr<const Atlas> loadAtlas(const Assets& assets, Diagnostics& diag, const std::string& atlasPath,
                                       std::optional<std::string> imageFolder = std::nullopt);

// ---- Skeleton data ------------------------------------------------------------

enum class BoneInherit { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

struct BoneData {
    std::string name{};
    int parent = -1;  // index of an earlier bone, -1 for a root
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    BoneInherit inherit = BoneInherit::Normal;
};

enum class SlotBlend { Normal, Additive, Multiply, Screen };

struct SlotData {
    std::string name{};
    int bone = 0;
    Color color{1, 1, 1, 1};
    int attachment = -1;  // setup attachment (index into SkeletonData::attachments), -1 none
    SlotBlend blend = SlotBlend::Normal;
};

// A region attachment with its quad precomputed in bone space (y up).
struct RegionAttachment {
    std::string name{};  // its key in the skin
    std::string path{};  // the atlas region's name
    int slot = 0;
    int region = 0;  // index into the atlas's regions
    int page = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    Color color{1, 1, 1, 1};
    // Corners top-left, top-right, bottom-right, bottom-left of the drawn image.
    std::array<Point, 4> corners{};
    std::array<Point, 4> uvs{};
};

struct EventData {
    std::string name{};
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue{};
};

enum class CurveKind { Linear, Stepped, Bezier };
struct Curve {
    CurveKind kind = CurveKind::Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;  // fractions of the key interval
    float apply(float t) const;                // eased fraction for t in 0..1
};

struct BoneKey {
    float time = 0;
    float x = 0, y = 0;            // absolute local values (rotate uses x)
    std::array<Curve, 2> curve{};  // to the next key, per channel
};
enum class BoneChannel { Rotate = 0, Translate = 1, Scale = 2, Shear = 3 };
struct BoneTimeline {
    int bone = 0;
    BoneChannel channel = BoneChannel::Rotate;
    std::vector<BoneKey> keys;
};

struct ColorKey {
    float time = 0;
    Color color;
    std::array<Curve, 4> curve{};
};
struct SlotColorTimeline {
    int slot = 0;
    std::vector<ColorKey> keys;
};

struct AttachmentKey {
    float time = 0;
    int attachment = -1;  // -1 hides the slot's attachment
};
struct SlotAttachmentTimeline {
    int slot = 0;
    std::vector<AttachmentKey> keys;
};

struct EventKey {
    float time = 0;
    int event = 0;  // index into SkeletonData::events
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue{};
};

struct DrawOrderKey {
    float time = 0;
    std::vector<int> order;  // slot indices bottom to top; empty = setup order
};

struct Animation {
    std::string name{};
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<SlotColorTimeline> colors;
    std::vector<SlotAttachmentTimeline> attachments;
    std::vector<EventKey> events;  // sorted by time
    std::vector<DrawOrderKey> drawOrder;
    // Timeline lookups: index into the vectors above, -1 when not keyed.
    std::vector<std::array<int, 4>> boneIndex;  // per bone, per BoneChannel
    std::vector<int> colorIndex;                // per slot
    std::vector<int> attachmentIndex;           // per slot
};

class SkeletonData {
public:
    std::string name{};  // the file's base name
    std::string version{};
    std::shared_ptr<const Atlas> atlas;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<RegionAttachment> attachments;  // the default skin's
    std::vector<EventData> events;
    std::vector<Animation> animations;

    bool empty() const { return bones.empty(); }
    int findBone(std::string_view n) const;  // -1 when absent
    int findSlot(std::string_view n) const;
    int findAnimation(std::string_view n) const;
    int findEvent(std::string_view n) const;
    int findAttachment(int slot, std::string_view n) const;  // in the default skin
    const Animation* animation(std::string_view n) const;    // nullptr when absent; do not keep
    std::optional<float> animationDuration(std::string_view n) const;
};

// Parses skeleton JSON against an atlas. Never null: empty on bad data (one diagnostic).
std::shared_ptr<const SkeletonData> parseSkeletonData(std::string_view json, std::shared_ptr<const Atlas> atlas,
                                                      Diagnostics& diag, std::string_view sourceName = "skeleton");

struct SkeletonFiles {
    std::string json{};                        // asset path of the skeleton JSON
    std::string atlas{};                       // asset path of the atlas text
    std::optional<std::string> imageFolder{};  // folder of the page images; default: the atlas's folder
};
// Reads both files. Never null: empty on bad data (one diagnostic line).
std::shared_ptr<const SkeletonData> loadSkeletonData(const Assets& assets, Diagnostics& diag,
                                                     const SkeletonFiles& files);
std::shared_ptr<const SkeletonData> loadSkeletonData(const Assets& assets, Diagnostics& diag,
                                                     const std::string& jsonPath, const std::string& atlasPath);

// ---- Posed skeleton -------------------------------------------------------------

struct BonePose {
    // Local values, editable (setup values after setToSetupPose).
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World transform in skeleton space (y up, before the flips), set by updateWorldTransform.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

struct SlotPose {
    Color color{1, 1, 1, 1};
    int attachment = -1;  // index into SkeletonData::attachments, -1 none
};

class SkeletonInstance {
public:
    explicit SkeletonInstance(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    std::shared_ptr<const SkeletonData> dataShared() const { return data_; }
    bool empty() const { return data_->empty(); }

    // Mirror the skeleton horizontally. flipY (default on) turns the y-up data upright on
    // our y-down screen; off draws it upside down.
    bool flipX = false;
    bool flipY = true;
    Color tint{1, 1, 1, 1};  // multiplied into everything drawn

    std::vector<BonePose>& bones() { return bones_; }
    const std::vector<BonePose>& bones() const { return bones_; }
    BonePose* bone(std::string_view name);  // nullptr when absent; do not keep
    std::vector<SlotPose>& slots() { return slots_; }
    const std::vector<SlotPose>& slots() const { return slots_; }
    SlotPose* slot(std::string_view name);
    std::vector<int>& drawOrder() { return drawOrder_; }  // slot indices, bottom to top
    const std::vector<int>& drawOrder() const { return drawOrder_; }

    void setToSetupPose();  // bones, slots and draw order
    void setBonesToSetupPose();
    void setSlotsToSetupPose();  // colours, attachments and draw order
    // Shows the named attachment of the default skin in the slot; an empty name hides it.
    // False (nothing changes) when the slot or the attachment is unknown.
    bool setAttachment(std::string_view slot, std::string_view attachment);

    void updateWorldTransform();

    // A bone's world position in the skeleton's display space (flips applied, y down),
    // as of the last updateWorldTransform. Nothing when the bone is unknown.
    std::optional<Point> boneWorld(std::string_view name) const;
    std::optional<Point> boneWorld(int index) const;
    // Rotation of a bone's x axis on screen, degrees clockwise.
    std::optional<float> boneWorldRotation(std::string_view name) const;

    // The four corners (display space) of a slot's current region, in the order of
    // RegionAttachment::corners; false when the slot shows nothing.
    bool slotQuad(int slot, std::array<Point, 4>& out) const;
    // Box of everything drawn, in display space; empty when nothing shows.
    Bounds bounds() const;

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<BonePose> bones_;
    std::vector<SlotPose> slots_;
    std::vector<int> drawOrder_;
};

// ---- Animation state ------------------------------------------------------------

struct SkeletonEvent {
    std::string name{};
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue{};
    float time = 0;  // the key's time in its animation
};

class AnimationState;

// One animation on a track. The state owns it; callers may keep the shared_ptr to
// change its mix duration or set its callbacks (a gone entry simply never calls back).
class TrackEntry : public std::enable_shared_from_this<TrackEntry> {
public:
    const std::string& animationName() const { return name_; }  // "<empty>" for an empty entry
    float animationDuration() const { return duration_; }
    bool isEmptyAnimation() const { return animation_ < 0; }
    int trackIndex() const { return track_; }
    bool loop() const { return loop_; }
    float delay() const { return float(delay_); }          // seconds after the previous entry started
    float trackTime() const { return float(trackTime_); }  // seconds since it became current
    float mixTime() const { return float(mixTime_); }      // seconds into the cross-fade into it
    bool isCurrent() const { return current_; }
    bool hasEnded() const { return ended_; }
    int animationIndex() const { return animation_; }             // into SkeletonData::animations, -1 empty
    const TrackEntry* mixingFrom() const { return from_.get(); }  // the entry fading out under it; do not keep
    const TrackEntry* queuedNext() const { return next_.get(); }  // the entry queued behind it; do not keep

    // Cross-fade from the entry it replaces, seconds (0: no fade). Settable until it starts.
    float mixDuration = 0;

    // Per-entry callbacks, called before the state's listeners.
    std::function<void(TrackEntry&)> onStart{}, onInterrupt{}, onEnd{}, onComplete{};
    std::function<void(TrackEntry&, const SkeletonEvent&)> onEvent{};

private:
    friend class AnimationState;
    std::string name_{};
    int animation_ = -1;
    float duration_ = 0;
    int track_ = 0;
    bool loop_ = false;
    double delay_ = 0;
    double trackTime_ = 0;
    double mixTime_ = 0;
    bool advanced_ = false;  // has had its first time step
    bool current_ = false;
    bool ended_ = false;
    std::shared_ptr<TrackEntry> from_;  // being faded out
    std::shared_ptr<TrackEntry> next_;  // queued behind it
};

using TrackEntryPtr = std::shared_ptr<TrackEntry>;

// The state's listeners: each called for every entry of every track.
struct AnimationListener {
    std::function<void(TrackEntry&)> onStart{}, onInterrupt{}, onEnd{}, onComplete{};
    std::function<void(TrackEntry&, const SkeletonEvent&)> onEvent{};
};

// Tracks of animations over one skeleton's data.
//
// - setAnimation replaces the track's entry at once and clears what was queued on it;
//   the new entry cross-fades from the replaced one over its mixDuration (from the mix
//   table, settable on the returned entry).
// - addAnimation queues behind the track's last entry: with delay <= 0 it starts at the
//   end of that entry's current pass (as of the call) minus the mix duration, with
//   delay > 0 that many seconds after that entry started; on an empty track at once.
// - setEmptyAnimation / addEmptyAnimation fade the track to nothing over `mix`
//   (on an empty track they do nothing and return null).
// - Higher tracks override lower ones for each animated value; a track's cross-fade
//   blends towards what the tracks below it give (or the setup pose). A non-looping
//   entry holds its last frame until replaced.
// Notices: start, interrupt, end, complete (the end of every pass of a looping entry;
// once for a single pass) and event (each time the play time crosses a key, on every
// pass). Notices raised by set/add/clear are delivered during the next update; those
// raised while advancing at the end of that update. A large time step fires every
// crossing once (at most kMaxPassesPerStep passes an entry per update) and never hangs.
// An entry being faded out under a newer one (a set or a queued entry with a mix, or an
// empty animation with a mix) plays on and raises its events and completes like the
// current entry while its fade runs, before the notices of the entries above it in the
// same update; crossings after its fade's end are not raised. Its end comes once, when
// the fade is done.
class AnimationState {
public:
    static constexpr int kMaxTracks = 64;
    static constexpr int kMaxPassesPerStep = 1000;

    explicit AnimationState(std::shared_ptr<const SkeletonData> data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Where "no such animation" and other misuse is reported (optional).
    std::function<void(const std::string&)> diagnostic{};

    // Mix table (seconds): from one animation to another; defaultMix for all other pairs.
    void setMix(std::string_view from, std::string_view to, float seconds);
    float mix(std::string_view from, std::string_view to) const;
    float defaultMix = 0;

    TrackEntryPtr setAnimation(int track, std::string_view name, bool loop);
    TrackEntryPtr addAnimation(int track, std::string_view name, bool loop, float delay = 0);
    TrackEntryPtr setEmptyAnimation(int track, float mix);
    TrackEntryPtr addEmptyAnimation(int track, float mix, float delay = 0);
    void clearTrack(int track);
    void clearTracks();

    TrackEntryPtr current(int track) const;  // null when the track is empty
    int trackCount() const { return int(tracks_.size()); }

    int addListener(AnimationListener l);
    void removeListener(int id);
    void clearListeners() { listeners_.clear(); }

    void update(double dtSeconds);
    // Poses the skeleton's animated values (bones' local values, slot colours and
    // attachments, draw order); values no entry animates are left as they are.
    void apply(SkeletonInstance& skeleton) const;

private:
    enum class NoticeKind { Start, Interrupt, End, Complete, Event };
    struct Notice {
        NoticeKind kind;
        TrackEntryPtr entry;
        SkeletonEvent event;
    };
    TrackEntryPtr makeEntry(int track, int animation, bool loop) const;
    bool trackOk(int track, const char* op) const;
    int animationOrReport(std::string_view name, const char* op) const;
    TrackEntryPtr lastOf(int track) const;
    TrackEntryPtr setEntry(int track, TrackEntryPtr entry, std::optional<float> mix);
    TrackEntryPtr queueEntry(int track, TrackEntryPtr entry, float delay, std::optional<float> mix);
    void updateTrack(int track, double dt);
    void advance(const TrackEntryPtr& e, double step, double heard);
    void endChain(TrackEntryPtr e);
    void endBelow(TrackEntry& e);
    void dropEntry(const TrackEntryPtr& e);
    void notify(NoticeKind kind, const TrackEntryPtr& e, SkeletonEvent ev = {});
    void deliver();
    void report(const std::string& msg) const;

    std::shared_ptr<const SkeletonData> data_;
    std::vector<TrackEntryPtr> tracks_;
    std::map<std::pair<std::string, std::string>, float> mixes_;
    std::vector<std::pair<int, AnimationListener>> listeners_;
    int nextListenerId_ = 1;
    std::vector<Notice> notices_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // callbacks may destroy the state
};

// ---- Display ------------------------------------------------------------------------

// A group that draws a skeleton: one Mesh for each run of slots (in draw order) that
// share a page texture and a blend mode. Nothing shows until the first redraw/update.
class SkeletonView : public Group {
public:
    explicit SkeletonView(std::shared_ptr<const SkeletonData> data);
    static std::shared_ptr<SkeletonView> create(std::shared_ptr<const SkeletonData> data);

    SkeletonInstance& skeleton() { return skeleton_; }
    const SkeletonInstance& skeleton() const { return skeleton_; }
    AnimationState& state() { return state_; }

    // Advances the state by dt seconds, applies it, and redraws. A callback may remove
    // or drop this view meanwhile.
    void update(double dtSeconds);
    // World transform from the current pose, then the meshes.
    void redraw();

    // A bone's position in the coordinates of this view's parent (the holder).
    std::optional<Point> boneInParent(std::string_view bone) const;

private:
    void rebuildMeshes();
    SkeletonInstance skeleton_;
    AnimationState state_;
};

}  // namespace engine
