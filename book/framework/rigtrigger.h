#pragma once
// The skeletal-animation driver: one skeleton per scene object.
//
// The object factory builds a row of kind "rig" as an empty holder group and hands it
// to `create` (the driver's `new`), which loads the skeleton and its atlas from
// "rigData/", draws it into the holder and keeps the instance in the holder's `rig`:
//
//     auto rig = book::rigOf(objects["logo"]);
//     rig->animation(book::AnimationRecord{.seq = "walk", .loop = true});
//     rig->animation({{.seq = "logo_en"},
//                     {.seq = "logo", .track = 1,
//                      .onEvent = [](const book::TrackEventInfo&) { /* snap */ },
//                      .onComplete = [](const book::TrackEventInfo&) { /* go on */ }}});
//
// Files: the atlas "rigData/" + (dir + "/") + data + suffix + ".atlas", the suffix ""
// when the display's long side exceeds 2048 pixels and "@2" otherwise (whatever the
// display tree's own image suffix and the row's `suffix`); its page images
// "rigData/" + page name; the skeleton "rigData/" + data + ".json" (never in `dir`).
//
// Requests: every request replaces all callbacks of the instance; a track the latest
// request does not name has none. A sequence the skeleton lacks completes at once (at
// the next update, with a diagnostic line), so a page waiting on it goes on.
//
// The per-frame clock: while playing, each frame advances the skeleton by the time
// since the previous update times `timeMultiplier`; the first update after the first
// request (or after `remove` and a new request) covers all the time since.
//
// Trace: "anim" {obj, track, seq} each time a sequence starts on a track.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "book/framework/plist.h"
#include "engine/include/engine/display.h"
#include "engine/include/engine/events.h"
#include "engine/include/engine/scope.h"
#include "engine/include/engine/skeleton.h"
#include "engine/include/engine/types.h"

namespace engine {
class Engine;
}

namespace book {

class Book;
class Gal;
class ObjectRegistry;
struct ObjectRow;

// What the callbacks of a request receive.
struct TrackEventInfo {
    int track = 0;            // the track of the entry that raised the notice
    std::string name{};       // the object's name (not the sequence's)
    std::string eventName{};  // onEvent only: the keyed event's name
};
using TrackCallback = std::function<void(const TrackEventInfo&)>;

// One record of an AnimationRequest.
struct AnimationRecord {
    std::string seq{};  // the sequence; required unless `stop`
    int track = 0;
    std::variant<bool, int> loop = false;  // a number counts as set (with a diagnostic line)
    double mixThis = 0;                    // seconds of cross-fade; with `stop`, the fade-out
    std::string setAni{};                  // "add": queue behind the track's current sequence
    bool stop = false;                     // fade the track out to empty
    std::optional<double> mixTime{};       // in a list: mix to the next record's sequence (0.2)
    std::optional<double> delay{};         // seconds; shifts a queued or stopping sequence
    TrackCallback onStart{}, onEnd{}, onComplete{}, onEvent{};
};

// A request: one record, or a list applied in order.
using AnimationRequest = std::vector<AnimationRecord>;

struct BoneLinkOptions {
    std::string bone{};
    engine::ObjectPtr object{};  // accepted, not used
};
struct PosBoneOptions {
    std::string name{};
    std::optional<float> x{}, y{};  // local position; a missing one stays
};
struct ColorSlotOptions {
    std::string slot{};
    engine::Color color{1, 1, 1, 1};
};

class Rig;

// A bone of a skeleton, kept by a page and read every frame. Its world position is in
// the holder's own coordinates, as of the skeleton's latest update.
class RigBone {
public:
    RigBone() = default;
    const std::string& name() const { return name_; }
    float worldX() const;
    float worldY() const;
    float worldRotation() const;  // degrees, clockwise on screen
    // Local values (the pose's).
    float x() const;
    float y() const;
    float rotation() const;
    bool valid() const;  // the skeleton is still there
    bool operator==(const RigBone& o) const { return index_ == o.index_ && view_.lock() == o.view_.lock(); }

private:
    friend class Rig;
    RigBone(std::weak_ptr<engine::SkeletonView> v, int index, std::string name)
        : view_(std::move(v)), index_(index), name_(std::move(name)) {}
    const engine::BonePose* pose() const;
    std::weak_ptr<engine::SkeletonView> view_{};
    int index_ = -1;
    std::string name_{};
};

// The driver instance of one holder (the `rig` of a skeletal holder).
class Rig : public std::enable_shared_from_this<Rig> {
public:
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Applies a request (one record or a list) and makes sure the per-frame update runs.
    void animation(const AnimationRecord& record);
    void animation(const AnimationRequest& request);

    // The named bone, or nothing when the skeleton has no bone of that name.
    std::optional<RigBone> boneLink(const BoneLinkOptions& opts) const;
    // The guard for pages that place things at a bone every frame: the bone's position
    // in the holder's parent (holder x + worldX, holder y + worldY), or the holder's own
    // position when the skeleton lacks the bone (one diagnostic line per name).
    engine::Point bonePoint(std::string_view bone);

    // Stops the per-frame update; a later request installs it again.
    void remove();

    void setTint(engine::Color c);             // the whole skeleton; redraws
    void posBone(const PosBoneOptions& opts);  // redraws
    void setRotation(const BoneRotation& r);   // shown at the next redraw
    void setAttachment(const std::vector<SlotAttachment>& list);
    void setAttachment(const SlotAttachment& one) { setAttachment(std::vector<SlotAttachment>{one}); }
    void setupBones();  // shown at the next redraw
    void update();      // redraws from the current pose
    void time(double m) { timeMultiplier = m; }
    void printSlots();
    void scheme(const std::vector<SlotTint>& list);                 // slot tints; redraws
    void colorSlot(const ColorSlotOptions& opts);                   // one slot's tint; redraws
    std::optional<double> findAniDur(std::string_view name) const;  // seconds

    // Fields
    std::shared_ptr<engine::SkeletonView> skeleton{};  // its group, named data + ".json"
    std::string name{};                                // the row's name
    std::string data{};                                // base name of the skeleton files
    std::string atlasFile{};                           // the atlas path it was built from
    double timeMultiplier = 1;
    bool animationIsPlaying = false;
    std::optional<double> startTime{};  // seconds, at the first request
    double lastTime = 0;
    engine::ListenerId removeEL = 0;  // the per-frame update; 0 when none

    engine::SkeletonInstance* skel() const { return skeleton ? &skeleton->skeleton() : nullptr; }
    engine::AnimationState* state() const { return skeleton ? &skeleton->state() : nullptr; }
    engine::BonePose* root() const;  // the root bone; null on an empty skeleton
    std::shared_ptr<engine::Group> holder() const { return holder_.lock(); }
    bool empty() const { return !skeleton || skeleton->skeleton().empty(); }

private:
    friend class Rigtrigger;
    Rig(Book& b, engine::ScopeWatch module);
    void applyRecord(const AnimationRecord& r, size_t index, const AnimationRequest& all, bool& listMode);
    void frame();
    void deliverMissing();
    void onNotice(const char* kind, engine::TrackEntry& e, const engine::SkeletonEvent* ev);
    double clockSeconds() const;
    void diag(const std::string& msg) const;

    struct Callbacks {
        std::map<int, TrackCallback> start, end, complete, event;
    };

    Book& book_;                   // reached only while the driver module lives
    engine::Engine& eng_;          // outlives every display object
    engine::ScopeWatch module_{};  // the driver that made it
    std::weak_ptr<engine::Group> holder_{};
    Callbacks callbacks_{};
    std::vector<int> missing_{};               // tracks whose sequence completes at the next update
    std::vector<std::string> guardedBones_{};  // bones bonePoint has reported missing
};

// The driver module: builds instances, and the factory's kind "rig".
class Rigtrigger {
public:
    explicit Rigtrigger(Book& b);
    ~Rigtrigger();
    Rigtrigger(const Rigtrigger&) = delete;
    Rigtrigger& operator=(const Rigtrigger&) = delete;

    // `new`: builds the skeleton of the row into the holder, inserts the holder into
    // `parent` when given and places it. Never null (an empty skeleton on bad files).
    std::shared_ptr<Rig> create(const ObjectRow& row, engine::Group* parent,
                                const std::shared_ptr<engine::Group>& holder);

    // Stops the instance of a holder; of every object of a registry.
    void dispose(const engine::ObjectPtr& t);
    void dispose(const ObjectRegistry& registry);

    // The atlas suffix of this display: "" above 2048 pixels on the long side, else "@2".
    std::string atlasSuffix() const;
    // "rigData/" + (dir + "/") + data + suffix + ".atlas"
    std::string atlasPath(const std::string& data, const std::string& dir) const;

private:
    Book& book_;
    engine::Scope scope_;  // what the module starts ends with it
};

// The instance of a skeletal holder; null for any other object.
std::shared_ptr<Rig> rigOf(const engine::ObjectPtr& holder);
std::shared_ptr<Rig> rigOf(const engine::DisplayObject& holder);

}  // namespace book
