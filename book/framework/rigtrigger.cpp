/*
 * Builds skeletal figures for rows of kind "rig" and plays sequences on them. The builder
 * registered with the factory calls create, which loads the skeleton, puts its view into a holder
 * group and returns the Rig that drives it. A request given to animation sets up the tracks and
 * installs one frame listener; frame then advances the skeleton, and its notices return through
 * onNotice to the callbacks of the latest request. remove takes the listener away, and a later
 * request installs it again.
 */
#include "book/framework/rigtrigger.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "book/book.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

// Stream formatting keeps the log short: 0.5 prints as "0.5", where std::to_string would give
// "0.500000".
std::string num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

// ---------------------------------------------------------------------------
// RigBone

const engine::BonePose* RigBone::pose() const {
    // Looked up afresh on each call through a weak link, so a bone link that outlives its skeleton
    // reads as null. The result points into the skeleton's own bone list: use it at once and do
    // not keep it.
    auto v = view_.lock();
    if (!v || index_ < 0) return nullptr;
    const auto& bones = v->skeleton().bones();
    return size_t(index_) < bones.size() ? &bones[size_t(index_)] : nullptr;
}

bool RigBone::valid() const { return pose() != nullptr; }

float RigBone::worldX() const {
    auto v = view_.lock();
    if (!v) return 0;
    auto p = v->skeleton().boneWorld(index_);
    // The view's own transform is applied here, but not the holder's; bonePoint adds the holder's
    // position. A view that is gone or a bone without a world position gives 0.
    return p ? v->localTransform().apply(*p).x : 0.f;
}

float RigBone::worldY() const {
    auto v = view_.lock();
    if (!v) return 0;
    auto p = v->skeleton().boneWorld(index_);
    return p ? v->localTransform().apply(*p).y : 0.f;
}

float RigBone::worldRotation() const {
    auto v = view_.lock();
    if (!v) return 0;
    // Found by name, while the position goes by index. The view's rotation is added, so an unknown
    // name gives the view's rotation alone.
    return v->skeleton().boneWorldRotation(name_).value_or(0.f) + v->rotation;
}

float RigBone::x() const {
    const auto* p = pose();
    return p ? p->x : 0.f;
}

float RigBone::y() const {
    const auto* p = pose();
    return p ? p->y : 0.f;
}

float RigBone::rotation() const {
    const auto* p = pose();
    return p ? p->rotation : 0.f;
}

// ---------------------------------------------------------------------------
// Rig

Rig::Rig(Book& b, engine::ScopeWatch module) : book_(b), eng_(b.eng), module_(std::move(module)) {}

Rig::~Rig() {
    // The frame listener holds the rig weakly, so the rig can end while it is still installed; an
    // id of 0 means there is none.
    if (removeEL) eng_.events.removeFrameListener(removeEL);
}

double Rig::clockSeconds() const { return eng_.now() / 1000.0; }

void Rig::diag(const std::string& msg) const { eng_.diag.line(msg); }

engine::BonePose* Rig::root() const {
    auto* s = skel();
    if (!s || s->bones().empty()) return nullptr;
    return &s->bones().front();
}

void Rig::animation(const AnimationRecord& record) { animation(AnimationRequest{record}); }

void Rig::animation(const AnimationRequest& request) {
    // Records that name no sequence (and do not stop) are not applied; a request made of
    // nothing else changes nothing.
    const bool anyApplicable = std::any_of(request.begin(), request.end(),
                                           [](const AnimationRecord& r) { return r.stop || !r.seq.empty(); });
    if (!anyApplicable) {
        diag("rigtrigger " + name + ": a request without a sequence is not applied");
        return;
    }
    if (!skeleton) return;

    animationIsPlaying = true;
    // Set by the first request only. Later requests keep counting from that moment, and both
    // delays and frame steps are measured against it.
    if (!startTime) startTime = clockSeconds();

    // Fresh callback tables; the records enter theirs by track.
    callbacks_ = Callbacks{};
    bool listMode = false;
    // listMode is shared by all records of the request: once one record switches it on, those
    // after it are queued as a list.
    for (size_t i = 0; i < request.size(); ++i) applyRecord(request[i], i, request, listMode);

    // One listener serves all requests, so a new request during play does not add a second and
    // double the speed. It captures the rig weakly and so does not keep it alive.
    if (!removeEL) {
        std::weak_ptr<Rig> self = weak_from_this();
        removeEL = eng_.events.addFrameListener([self](const engine::FrameEvent&) {
            if (auto me = self.lock()) me->frame();
        });
    }
}

void Rig::applyRecord(const AnimationRecord& r, size_t index, const AnimationRequest& all, bool& listMode) {
    if (!r.stop && r.seq.empty()) {
        diag("rigtrigger " + name + ": a record without a sequence is skipped");
        return;
    }
    engine::AnimationState& st = skeleton->state();
    const engine::SkeletonData& sd = skeleton->skeleton().data();
    const int track = r.track;

    // Entered before the sequence is looked up, because deliverMissing needs onComplete of a
    // sequence that does not exist. Two records on the same track share one entry: the later one's
    // callbacks replace the earlier one's, even with empty functions.
    callbacks_.start[track] = r.onStart;
    callbacks_.end[track] = r.onEnd;
    callbacks_.complete[track] = r.onComplete;
    callbacks_.event[track] = r.onEvent;

    bool loop = false;
    if (auto* b = std::get_if<bool>(&r.loop)) {
        loop = *b;
    } else {
        // A loop value that is not a bool is reported and plays as a loop, whatever its number.
        diag("*** Loops Can't be Numbers ***");
        loop = true;
    }

    double d = 0;
    // Seconds since the first request plus the record's delay: a delay of 2 asked for 3 seconds
    // after the start gives 5. Without a delay d stays 0. Only the queueing calls below use it.
    if (r.delay) d = (clockSeconds() - startTime.value_or(clockSeconds())) + *r.delay;

    if (r.stop) {
        // Stopping queues an empty animation that mixes the track out over mixThis, and leaves the
        // other tracks alone.
        st.addEmptyAnimation(track, float(r.mixThis), float(d));
        return;
    }

    // The first record that carries mixTime sets the mixes of every pair of the list,
    // and the request is a list from then on: its first record set, the others queued.
    if (!listMode && r.mixTime && all.size() >= 2) {
        // Each pair takes the time of its earlier record: for A, B, C the mixTime of A covers A to
        // B and that of B covers B to C, with 0.2 where one is absent. The last record's own time
        // sets no pair.
        for (size_t j = 0; j + 1 < all.size(); ++j)
            st.setMix(all[j].seq, all[j + 1].seq, float(all[j].mixTime.value_or(0.2)));
        listMode = true;
    }

    if (sd.findAnimation(r.seq) < 0) {
        // A missing sequence completes at once, so a page that waits on it goes on.
        diag("skeleton \"" + data + "\" of " + name + " has no sequence \"" + r.seq + "\" (track " +
             std::to_string(track) + "): it completes at once");
        // Only noted here and delivered by the next frame that runs. Calling back at once could
        // start a new request while this one is still being applied. The track itself is left as
        // it was.
        missing_.push_back(track);
        return;
    }

    // In a list the position decides between setting and queueing; setAni and mixThis are not
    // read.
    if (listMode) {
        if (index == 0) st.setAnimation(track, r.seq, loop);
        else st.addAnimation(track, r.seq, loop, float(d));
    } else if (r.setAni == "add") {
        st.addAnimation(track, r.seq, loop, float(d));
    } else if (r.mixThis > 0) {
        // The mix is set on this entry alone, so the times stored for pairs of sequences stay as
        // they are.
        if (auto e = st.setAnimation(track, r.seq, loop)) e->mixDuration = float(r.mixThis);
    } else {
        st.setAnimation(track, r.seq, loop);
    }
}

void Rig::onNotice(const char* kind, engine::TrackEntry& e, const engine::SkeletonEvent* ev) {
    const int track = e.trackIndex();
    const std::string k = kind;
    std::map<int, TrackCallback>* table = nullptr;
    if (k == "start") {
        // The empty animation of a stop leaves no trace line, but its start still reaches the
        // callback.
        if (!e.isEmptyAnimation())
            eng_.trace.emit("anim", {{"obj", name}, {"track", track}, {"seq", e.animationName()}});
        table = &callbacks_.start;
    } else if (k == "end") {
        table = &callbacks_.end;
    } else if (k == "complete") {
        diag("rigtrigger " + name + ": complete, track " + std::to_string(track) + ", " + e.animationName());
        table = &callbacks_.complete;
    } else if (k == "event") {
        if (ev)
            diag("rigtrigger " + name + ": event " + ev->name + " on track " + std::to_string(track) + ", " +
                 e.animationName() + " (" + std::to_string(ev->intValue) + ", " + num(ev->floatValue) + ", \"" +
                 ev->stringValue + "\")");
        table = &callbacks_.event;
    }
    if (!table) return;
    auto it = table->find(track);
    // A track without a callback is normal: the record may have given none, or the latest request
    // may not use that track.
    if (it == table->end() || !it->second) return;
    // The callback may make a new request, which replaces the tables: call a copy.
    TrackCallback cb = it->second;
    cb(TrackEventInfo{.track = track, .name = name, .eventName = ev ? ev->name : std::string()});
}

void Rig::deliverMissing() {
    if (missing_.empty()) return;
    std::vector<int> tracks;
    // Swapped out first, so a callback that asks for another missing sequence adds to a fresh
    // list. That one waits for the next frame instead of growing the list being walked.
    tracks.swap(missing_);
    const std::weak_ptr<Rig> self = weak_from_this();
    for (int track : tracks) {
        auto me = self.lock();
        // A callback may have released the last reference to the rig; its members must not be
        // touched after that.
        if (!me) return;
        auto it = callbacks_.complete.find(track);
        if (it == callbacks_.complete.end() || !it->second) continue;
        TrackCallback cb = it->second;
        cb(TrackEventInfo{.track = track, .name = name});
    }
}

void Rig::frame() {
    // Must stay the first check: book_ is a plain reference, and it may be used only while the
    // module lives.
    if (module_.ended()) return;
    if (!animationIsPlaying || !skeleton) return;
    if (book_.gal->isPaused) return;       // the module is alive, so is the book
    const auto keep = shared_from_this();  // a callback may drop the holder meanwhile
    const double t = clockSeconds() - startTime.value_or(clockSeconds());
    // The time since lastTime, scaled: 0.02 seconds at a timeMultiplier of 2 advances the skeleton
    // by 0.04.
    const double dt = (t - lastTime) * timeMultiplier;
    lastTime = t;
    // Never below zero, so a negative multiplier holds the figure still instead of running it
    // backwards.
    skeleton->update(std::max(0.0, dt));
    // Comes after the update, so real notices of this frame are handled before the completions of
    // missing sequences.
    deliverMissing();
}

void Rig::remove() {
    if (!removeEL) return;
    animationIsPlaying = false;
    eng_.events.removeFrameListener(removeEL);
    // Back to 0, so a second call does nothing and the next request can install the listener
    // again. Skeleton, tracks and callbacks are kept.
    removeEL = 0;
}

std::optional<RigBone> Rig::boneLink(const BoneLinkOptions& opts) const {
    if (!skeleton) return std::nullopt;
    const int i = skeleton->skeleton().data().findBone(opts.bone);
    // An unknown bone gives no link at all, so callers must test the result before reading from
    // it.
    if (i < 0) return std::nullopt;
    return RigBone(skeleton, i, opts.bone);
}

engine::Point Rig::bonePoint(std::string_view bone) {
    auto h = holder_.lock();
    const float hx = h ? h->x : 0.f, hy = h ? h->y : 0.f;
    // With the holder at (600, 900) and the bone at (20, -300) the point is (620, 600).
    if (auto b = boneLink({.bone = std::string(bone)})) return {hx + b->worldX(), hy + b->worldY()};
    const std::string n(bone);
    // Each missing bone is reported once per rig, so repeated calls do not flood the log.
    if (std::find(guardedBones_.begin(), guardedBones_.end(), n) == guardedBones_.end()) {
        guardedBones_.push_back(n);
        diag("skeleton \"" + data + "\" of " + name + " has no bone \"" + n + "\": the holder's position stands in");
    }
    return {hx, hy};
}

void Rig::setTint(engine::Color c) {
    if (!skeleton) return;
    skeleton->skeleton().tint = c;
    skeleton->redraw();
}

void Rig::posBone(const PosBoneOptions& opts) {
    if (!skeleton) return;
    auto* b = skeleton->skeleton().bone(opts.name);
    if (!b) {
        diag("rigtrigger " + name + ": posBone: no bone \"" + opts.name + "\"");
        return;
    }
    // A coordinate that is not given keeps its present value, so a bone can be moved along one
    // axis.
    if (opts.x) b->x = *opts.x;
    if (opts.y) b->y = *opts.y;
    skeleton->redraw();
}

void Rig::setRotation(const BoneRotation& r) {
    if (!skeleton) return;
    auto* b = skeleton->skeleton().bone(r.name);
    if (!b) {
        diag("rigtrigger " + name + ": setRotation: no bone \"" + r.name + "\"");
        return;
    }
    // No redraw is asked for here: create redraws once after its options, and update() does so on
    // request.
    b->rotation = r.rotation;
}

void Rig::setAttachment(const std::vector<SlotAttachment>& list) {
    if (!skeleton) return;
    // A pair that fails is reported and the rest are still applied.
    for (const auto& a : list)
        if (!skeleton->skeleton().setAttachment(a.slot, a.attachment))
            diag("rigtrigger " + name + ": no attachment \"" + a.attachment + "\" in slot \"" + a.slot + "\"");
}

void Rig::setupBones() {
    if (skeleton) skeleton->skeleton().setBonesToSetupPose();
}

void Rig::update() {
    if (skeleton) skeleton->redraw();
}

void Rig::printSlots() {
    if (!skeleton) return;
    const auto& s = skeleton->skeleton();
    const auto& d = s.data();
    std::string order = "draw order:";
    for (int i : s.drawOrder())
        if (i >= 0 && size_t(i) < d.slots.size()) order += " " + d.slots[size_t(i)].name;
    diag(order);
    for (size_t i = 0; i < d.slots.size(); ++i) {
        // The posed slots and the data's slots share one index, so i names the same slot in both.
        const auto& sp = s.slots()[i];
        std::string att = "none";
        if (sp.attachment >= 0 && size_t(sp.attachment) < d.attachments.size())
            att = d.attachments[size_t(sp.attachment)].name;
        diag("slot " + d.slots[i].name + ": bone " + d.bones[size_t(d.slots[i].bone)].name + ", attachment " + att +
             ", color " + num(sp.color.r) + " " + num(sp.color.g) + " " + num(sp.color.b) + " " + num(sp.color.a));
    }
}

void Rig::colorSlot(const ColorSlotOptions& opts) {
    if (!skeleton) return;
    auto* sp = skeleton->skeleton().slot(opts.slot);
    if (!sp) {
        diag("rigtrigger " + name + ": no slot \"" + opts.slot + "\"");
        return;
    }
    sp->color = opts.color;
    skeleton->redraw();
}

void Rig::scheme(const std::vector<SlotTint>& list) {
    // Applied in order, so a slot named twice ends with the later colour.
    for (const auto& t : list)
        for (const auto& s : t.slot) colorSlot({.slot = s, .color = t.color});
}

std::optional<double> Rig::findAniDur(std::string_view n) const {
    if (!skeleton) return std::nullopt;
    auto d = skeleton->skeleton().data().animationDuration(n);
    // Unknown sequences give nothing rather than 0, which keeps them apart from a sequence of no
    // length.
    if (!d) return std::nullopt;
    return double(*d);
}

// ---------------------------------------------------------------------------
// Rigtrigger

Rigtrigger::Rigtrigger(Book& b) : book_(b), scope_(b.eng) {
    // The factory's kind "rig" builds through this driver from now on.
    book_.plist->kinds["rig"] = scope_.guard(
        [this](Plist&, ObjectRow& row, const BuildContext& ctx) -> engine::ObjectPtr {
            auto holder = engine::newGroup(nullptr);
            // create already inserts the holder into the current group, so the factory finds it
            // with a parent.
            auto rig = create(row, ctx.group, holder);
            PageObject& po = ensurePageObject(*holder);
            po.name = row.name;
            // The holder's fields own the rig, while the rig refers to its holder weakly. Strong
            // links both ways would keep both alive for good.
            po.rig = rig;
            std::weak_ptr<Rig> w = rig;
            po.rigDispose = [w] {
                if (auto r = w.lock()) r->remove();
            };
            return holder;
        });
}

Rigtrigger::~Rigtrigger() = default;

std::string Rigtrigger::atlasSuffix() const {
    const auto& d = book_.eng.device;
    // The longer side decides, so orientation does not matter: 2732 by 2048 gives "", while 2048
    // by 1536 gives "@2", as 2048 itself is not above the limit.
    return std::max(d.pixelWidth, d.pixelHeight) > 2048 ? "" : "@2";
}

std::string Rigtrigger::atlasPath(const std::string& data, const std::string& dir) const {
    return "rigData/" + (dir.empty() ? std::string() : dir + "/") + data + atlasSuffix() + ".atlas";
}

// The caller must keep the returned rig, since the view's listeners hold it only weakly. With no
// holder given a new group is made; with no parent the holder is left for the caller to insert.
std::shared_ptr<Rig> Rigtrigger::create(const ObjectRow& row, engine::Group* parent,
                                        const std::shared_ptr<engine::Group>& holderIn) {
    auto& eng = book_.eng;
    std::shared_ptr<Rig> rig(new Rig(book_, scope_.watch()));
    std::shared_ptr<engine::Group> holder = holderIn ? holderIn : engine::newGroup(nullptr);
    rig->holder_ = holder;

    // 1. Row values and the file names.
    const RigRowPart part = partOf<RigRowPart>(row);
    const RigOptions* opts = &part.rigOptions;
    rig->name = row.name;
    rig->data = part.data.empty() ? row.name : part.data;
    // Only the atlas path follows the row's dir and the screen suffix; the .json is read straight
    // from rigData.
    rig->atlasFile = atlasPath(rig->data, row.dir.value_or(""));

    // 2. Atlas (pages from rigData), skeleton data read at scale 1.
    auto data = engine::loadSkeletonData(eng.assets, eng.diag,
                                         engine::SkeletonFiles{.json = "rigData/" + rig->data + ".json",
                                                               .atlas = rig->atlasFile,
                                                               .imageFolder = std::string("rigData")});

    // 3. The skeleton; mirrored by the row, always turned upright.
    auto view = engine::SkeletonView::create(data);
    view->name = rig->data + ".json";
    view->skeleton().flipX = part.flipX;
    view->skeleton().flipY = true;
    rig->skeleton = view;
    std::weak_ptr<Rig> self = rig;
    view->state().diagnostic = scope_.guard([&eng](const std::string& m) { eng.diag.line(m); });

    // 4. Setup pose.
    view->skeleton().setToSetupPose();
    view->skeleton().updateWorldTransform();

    // 5. The state's notices go to the callbacks of the latest request.
    auto notice = [self](const char* kind) {
        // The rig owns the view, whose state owns these listeners, so a strong capture would close
        // a ring that is never freed.
        return [self, kind](engine::TrackEntry& e) {
            if (auto r = self.lock()) r->onNotice(kind, e, nullptr);
        };
    };
    view->state().addListener(
        engine::AnimationListener{.onStart = notice("start"),
                                  .onInterrupt = {},
                                  .onEnd = notice("end"),
                                  .onComplete = notice("complete"),
                                  .onEvent = [self](engine::TrackEntry& e, const engine::SkeletonEvent& ev) {
                                      if (auto r = self.lock()) r->onNotice("event", e, &ev);
                                  }});

    // 6. Row options, in this order.
    if (opts && !opts->attach.empty()) rig->setAttachment(opts->attach);
    if (opts && !opts->scheme.empty()) rig->scheme(opts->scheme);
    if (part.tint) rig->setTint(*part.tint);
    if (opts && opts->setRotation) rig->setRotation(*opts->setRotation);
    if (!part.pose.empty()) {
        // Applied once without advancing time: the figure stands at the start of the pose until a
        // request installs the frame listener. An unknown pose leaves the setup pose.
        if (view->state().setAnimation(0, part.pose, true)) view->state().apply(view->skeleton());
    }

    // 7. Into the holder, and the holder into the parent. A skeleton whose files are
    // missing draws nothing and so could never be tapped: it gets an undrawn box of the
    // row's size (300 by 300 when the row gives none) that takes touches, so that a page
    // waiting on a tap on it goes on.
    holder->insert(view);
    if (view->skeleton().empty()) {
        // Row sizes may be negative to mirror, so -400 counts as 400. A size of 0 would leave
        // nothing to tap and becomes 300 below.
        const float w = std::abs(row.w.value_or(300)), h = std::abs(row.h.value_or(300));
        auto stand = engine::newRect(holder.get(), 0, 0, w > 0 ? w : 300, h > 0 ? h : 300);
        stand->name = rig->data + ".missing";
        stand->visible = false;
        stand->hitTestable = true;
    }
    holder->name = row.name;
    if (parent) parent->insert(holder);

    // 8. Placement of the holder.
    holder->xScale = row.scale ? *row.scale : row.xScale.value_or(1);
    holder->yScale = row.scale ? *row.scale : row.yScale.value_or(1);
    holder->x = row.x.value_or(0);
    holder->y = row.y.value_or(0);
    // Added to what the holder already has, whereas position, scale and alpha are overwritten.
    holder->rotation += row.rotate;
    holder->alpha = row.alpha.value_or(1);

    // 9. Drawn once.
    view->redraw();

    // 10. Instance fields.
    rig->animationIsPlaying = false;
    rig->timeMultiplier = part.timeMultiplier;
    return rig;
}

void Rigtrigger::dispose(const engine::ObjectPtr& t) {
    if (!t) return;
    // Stops the per-frame update only; the object stays in the display. Objects without a rig are
    // passed over.
    if (auto r = rigOf(t)) r->remove();
}

void Rigtrigger::dispose(const ObjectRegistry& registry) {
    for (const auto& [name, ref] : registry.entries())
        if (auto o = ref.lock()) dispose(o);
}

std::shared_ptr<Rig> rigOf(const engine::DisplayObject& holder) {
    const PageObject* po = pageObject(holder);
    return po ? po->rig : nullptr;
}

std::shared_ptr<Rig> rigOf(const engine::ObjectPtr& holder) { return holder ? rigOf(*holder) : nullptr; }

}  // namespace book
