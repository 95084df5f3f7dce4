// Animation state: tracks of entries, queues, cross-fades, notices, and posing.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/include/engine/clock.h"
#include "engine/include/engine/skeleton.h"

namespace engine {

namespace {

constexpr int kMaxFadeChain = 8;  // entries fading out under one track at most

// Brings an angle into -180 to 180, so that a difference of two angles becomes the shorter turn:
// 350 becomes -10 and 190 becomes -170.
float wrap180(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Share of the newer entry in its cross-fade: 0.1 s into a 0.4 s fade gives 0.25. The negated test
// also sends a NaN duration to 1, which means no fade.
float alphaOf(const TrackEntry& e) {
    if (!(e.mixDuration > 0)) return 1;
    return std::clamp(e.mixTime() / e.mixDuration, 0.0f, 1.0f);
}

// Time at which an entry's animation is sampled.
float sampleTime(const TrackEntry& e) {
    const double d = e.animationDuration();
    const double t = e.trackTime();
    // A looping entry wraps, so 2.5 s into a 1 s animation samples 0.5; one that does not loop
    // stays on its final pose. The test for zero length must come before fmod, which gives NaN for
    // a divisor of 0.
    if (d <= 0) return 0;
    if (e.loop()) return float(std::fmod(t, d));
    return float(std::min(t, d));
}

// Index of the last key at or before t, -1 when t lies before the first.
template <class K>
int keyAt(const std::vector<K>& keys, float t) {
    // The search finds the first key later than t, and the answer is the one before it. Keys must
    // be sorted by time; of several at the same time, the last wins.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.time; });
    return int(it - keys.begin()) - 1;
}

// Needs a key after i. Between keys at 1 and 3, time 1.5 gives 0.25; two keys at the same time
// give 1 instead of a division by zero.
template <class K>
float fraction(const std::vector<K>& keys, int i, float t) {
    const float t0 = keys[size_t(i)].time, t1 = keys[size_t(i) + 1].time;
    return t1 > t0 ? (t - t0) / (t1 - t0) : 1.0f;
}

// Returns false and leaves out untouched before the first key, so the caller's starting value
// stands. From the last key on, that key's value holds.
bool sampleBone(const BoneTimeline& tl, float t, float out[2]) {
    const int i = keyAt(tl.keys, t);
    if (i < 0) return false;
    const BoneKey& k = tl.keys[size_t(i)];
    if (size_t(i) + 1 >= tl.keys.size()) {
        out[0] = k.x, out[1] = k.y;
        return true;
    }
    const BoneKey& n = tl.keys[size_t(i) + 1];
    const float f = fraction(tl.keys, i, t);
    if (tl.channel == BoneChannel::Rotate) {
        // Turns the shorter way: from 170 to -170 the raw difference of -340 wraps to 20, so a
        // curve value of 0.5 gives 180. The result is not wrapped back.
        out[0] = k.x + wrap180(n.x - k.x) * k.curve[0].apply(f);
        out[1] = 0;
    } else {
        out[0] = lerp(k.x, n.x, k.curve[0].apply(f));
        out[1] = lerp(k.y, n.y, k.curve[1].apply(f));
    }
    return true;
}

// Follows the same rules as sampleBone at both ends of the timeline, with a separate curve for
// each colour component.
bool sampleColor(const SlotColorTimeline& tl, float t, Color& out) {
    const int i = keyAt(tl.keys, t);
    if (i < 0) return false;
    const ColorKey& k = tl.keys[size_t(i)];
    if (size_t(i) + 1 >= tl.keys.size()) {
        out = k.color;
        return true;
    }
    const ColorKey& n = tl.keys[size_t(i) + 1];
    const float f = fraction(tl.keys, i, t);
    out = {lerp(k.color.r, n.color.r, k.curve[0].apply(f)), lerp(k.color.g, n.color.g, k.curve[1].apply(f)),
           lerp(k.color.b, n.color.b, k.curve[2].apply(f)), lerp(k.color.a, n.color.a, k.curve[3].apply(f))};
    return true;
}

}  // namespace

// ---- Posing -------------------------------------------------------------------

namespace {

// Works out what one track contributes to one property. It follows the fade chain from the newest
// entry down through the ones fading out under it. The keys functions tell whether the chain
// touches the property at all; the others compute its value.
struct Poser {
    const SkeletonData& data;

    const Animation* anim(const TrackEntry& e) const {
        const int i = e.animationIndex();
        return i < 0 || size_t(i) >= data.animations.size() ? nullptr : &data.animations[size_t(i)];
    }

    static const TrackEntry* fromOf(const TrackEntry& e) { return e.mixingFrom(); }

    // The whole chain counts, not just the newest entry: a bone keyed only by an entry that is
    // fading out still has to be blended back towards the base.
    bool keysBone(const TrackEntry& e, size_t b, int ch) const {
        for (const TrackEntry* x = &e; x; x = fromOf(*x))
            if (const Animation* a = anim(*x); a && a->boneIndex[b][size_t(ch)] >= 0) return true;
        return false;
    }
    bool keysColor(const TrackEntry& e, size_t s) const {
        for (const TrackEntry* x = &e; x; x = fromOf(*x))
            if (const Animation* a = anim(*x); a && a->colorIndex[s] >= 0) return true;
        return false;
    }
    bool keysAttachment(const TrackEntry& e, size_t s) const {
        for (const TrackEntry* x = &e; x; x = fromOf(*x))
            if (const Animation* a = anim(*x); a && a->attachmentIndex[s] >= 0) return true;
        return false;
    }
    bool keysOrder(const TrackEntry& e) const {
        for (const TrackEntry* x = &e; x; x = fromOf(*x))
            if (const Animation* a = anim(*x); a && !a->drawOrder.empty()) return true;
        return false;
    }

    // Samples this entry over the base, works out the older entries from the same base by
    // recursion, and mixes the two by this entry's alpha. With 10 from below, 20 here and alpha
    // 0.25 the result is 12.5. An entry with no key for the channel stands for the base itself,
    // which is how an empty entry fades a track out.
    void bone(const TrackEntry& e, size_t b, int ch, const float base[2], float out[2]) const {
        out[0] = base[0], out[1] = base[1];
        if (const Animation* a = anim(e)) {
            const int ti = a->boneIndex[b][size_t(ch)];
            if (ti >= 0) sampleBone(a->bones[size_t(ti)], sampleTime(e), out);
        }
        const TrackEntry* f = fromOf(e);
        if (!f) return;
        float fv[2];
        bone(*f, b, ch, base, fv);
        const float t = alphaOf(e);
        if (ch == int(BoneChannel::Rotate)) {
            // The fade also turns the shorter way, so going from 350 to 10 passes through 360 and
            // not back through 180.
            out[0] = fv[0] + wrap180(out[0] - fv[0]) * t;
        } else {
            out[0] = lerp(fv[0], out[0], t);
            out[1] = lerp(fv[1], out[1], t);
        }
    }

    Color color(const TrackEntry& e, size_t s, Color base) const {
        Color own = base;
        if (const Animation* a = anim(e)) {
            const int ti = a->colorIndex[s];
            if (ti >= 0) sampleColor(a->colors[size_t(ti)], sampleTime(e), own);
        }
        const TrackEntry* f = fromOf(e);
        if (!f) return own;
        const Color fc = color(*f, s, base);
        const float t = alphaOf(e);
        return {lerp(fc.r, own.r, t), lerp(fc.g, own.g, t), lerp(fc.b, own.b, t), lerp(fc.a, own.a, t)};
    }

    // Discrete values: the newer entry's key wins at once; a key only the faded-out
    // entry has holds until its fade ends.
    int attachment(const TrackEntry& e, size_t s, int base) const {
        if (const Animation* a = anim(e)) {
            const int ti = a->attachmentIndex[s];
            if (ti >= 0) {
                const auto& keys = a->attachments[size_t(ti)].keys;
                const int k = keyAt(keys, sampleTime(e));
                if (k >= 0) return keys[size_t(k)].attachment;
            }
        }
        // Reached as well when the sample time lies before this entry's first key, so the older
        // entry shows until that key comes.
        const TrackEntry* f = fromOf(e);
        return f ? attachment(*f, s, base) : base;
    }

    // Draw order: nullptr = not keyed here; an empty vector = the setup order.
    const std::vector<int>* order(const TrackEntry& e) const {
        if (const Animation* a = anim(e); a && !a->drawOrder.empty()) {
            const int k = keyAt(a->drawOrder, sampleTime(e));
            if (k >= 0) return &a->drawOrder[size_t(k)].order;
        }
        const TrackEntry* f = fromOf(e);
        return f ? order(*f) : nullptr;
    }
};

}  // namespace

// Writes the pose of the tracks into the skeleton, lowest track first, so a higher track builds on
// or replaces what lower ones gave. A property that no track keys is left as it was in the
// skeleton. Nothing here changes the animation state, so the pose depends on the last update.
void AnimationState::apply(SkeletonInstance& skeleton) const {
    // Compared by address, because bone, slot and animation indices have meaning only within one
    // SkeletonData.
    if (&skeleton.data() != data_.get()) {
        report("animation state applied to a skeleton of other data");
        return;
    }
    const SkeletonData& d = *data_;
    const size_t nb = d.bones.size(), ns = d.slots.size();
    if (skeleton.bones().size() != nb || skeleton.slots().size() != ns) return;
    Poser poser{d};
    // These record what has been reset to the setup pose in this call, so that the first track to
    // touch a property starts from setup and later ones from the result so far.
    std::vector<std::array<bool, 4>> boneTouched(nb, {false, false, false, false});
    std::vector<char> colorTouched(ns, 0), attachmentTouched(ns, 0);
    bool orderTouched = false;

    for (const auto& cur : tracks_) {
        if (!cur) continue;
        const TrackEntry& e = *cur;
        for (size_t b = 0; b < nb; ++b) {
            BonePose& p = skeleton.bones()[b];
            const BoneData& bd = d.bones[b];
            for (int ch = 0; ch < 4; ++ch) {
                if (!poser.keysBone(e, b, ch)) continue;
                float* v[2] = {nullptr, nullptr};
                float s[2] = {0, 0};
                switch (BoneChannel(ch)) {
                    // Rotation has a single value; the second pointer just repeats the first, and
                    // the checks on ch below keep it from being written through.
                    case BoneChannel::Rotate: v[0] = &p.rotation, v[1] = &p.rotation, s[0] = bd.rotation; break;
                    case BoneChannel::Translate: v[0] = &p.x, v[1] = &p.y, s[0] = bd.x, s[1] = bd.y; break;
                    case BoneChannel::Scale:
                        v[0] = &p.scaleX, v[1] = &p.scaleY, s[0] = bd.scaleX, s[1] = bd.scaleY;
                        break;
                    case BoneChannel::Shear:
                        v[0] = &p.shearX, v[1] = &p.shearY, s[0] = bd.shearX, s[1] = bd.shearY;
                        break;
                }
                // Without this reset, the pose left by the previous call would serve as the base
                // and blends would pile up from frame to frame.
                if (!boneTouched[b][size_t(ch)]) {
                    boneTouched[b][size_t(ch)] = true;
                    *v[0] = s[0];
                    if (ch != int(BoneChannel::Rotate)) *v[1] = s[1];
                }
                // The base is what the lower tracks produced. If track 0 gives 30 degrees and
                // track 1 fades from 50 to an empty entry, half way through the result is 40, and
                // at the end 30.
                const float base[2] = {*v[0], ch == int(BoneChannel::Rotate) ? 0.0f : *v[1]};
                float out[2];
                poser.bone(e, b, ch, base, out);
                *v[0] = out[0];
                if (ch != int(BoneChannel::Rotate)) *v[1] = out[1];
            }
        }
        for (size_t s = 0; s < ns; ++s) {
            SlotPose& sp = skeleton.slots()[s];
            if (poser.keysColor(e, s)) {
                // Slots follow the same scheme as bones: setup value on first touch, then the
                // result of the lower tracks as the base.
                if (!colorTouched[s]) colorTouched[s] = 1, sp.color = d.slots[s].color;
                sp.color = poser.color(e, s, sp.color);
            }
            if (poser.keysAttachment(e, s)) {
                if (!attachmentTouched[s]) attachmentTouched[s] = 1, sp.attachment = d.slots[s].attachment;
                sp.attachment = poser.attachment(e, s, sp.attachment);
            }
        }
        if (poser.keysOrder(e)) {
            if (!orderTouched) {
                orderTouched = true;
                auto& o = skeleton.drawOrder();
                o.resize(ns);
                for (size_t s = 0; s < ns; ++s) o[s] = int(s);
            }
            // A null result means that no key has been reached yet, and the order from the lower
            // tracks stays.
            if (const std::vector<int>* o = poser.order(e)) {
                // An empty list asks for the setup order by itself. A list whose length is neither
                // 0 nor the slot count is passed over.
                if (o->empty()) {
                    for (size_t s = 0; s < ns; ++s) skeleton.drawOrder()[s] = int(s);
                } else if (o->size() == ns) {
                    skeleton.drawOrder() = *o;
                }
            }
        }
    }
}

// ---- Tracks -------------------------------------------------------------------

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    // Null data is replaced by an empty skeleton, so the other methods can use data_ without a
    // null check.
    if (!data_) {
        auto e = std::make_shared<SkeletonData>();
        e->atlas = std::make_shared<Atlas>();
        data_ = e;
    }
}

// The flag is shared with a running deliver, which reads it after each callback to learn that this
// object is gone.
AnimationState::~AnimationState() { *alive_ = false; }

void AnimationState::report(const std::string& msg) const {
    if (diagnostic) diagnostic(msg);
}

// The pair is ordered: a time from "walk" to "run" says nothing about "run" to "walk". Zero is
// accepted and means a cut.
void AnimationState::setMix(std::string_view from, std::string_view to, float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        report("mix duration out of range");
        return;
    }
    mixes_[{std::string(from), std::string(to)}] = seconds;
}

// A time stored for the exact pair wins over defaultMix, even when it is 0. Empty entries are
// looked up under the name "<empty>".
float AnimationState::mix(std::string_view from, std::string_view to) const {
    auto it = mixes_.find({std::string(from), std::string(to)});
    if (it != mixes_.end()) return it->second;
    return std::isfinite(defaultMix) && defaultMix > 0 ? defaultMix : 0.0f;
}

// The upper bound also limits memory, since setEntry grows tracks_ up to the index it is given.
bool AnimationState::trackOk(int track, const char* op) const {
    if (track >= 0 && track < kMaxTracks) return true;
    report(std::string(op) + ": track " + std::to_string(track) + " out of range");
    return false;
}

int AnimationState::animationOrReport(std::string_view name, const char* op) const {
    const int i = data_->findAnimation(name);
    if (i < 0)
        report(std::string(op) + ": skeleton \"" + data_->name + "\" has no animation \"" + std::string(name) + "\"");
    return i;
}

// The index must be valid in data_ or negative; negative makes an empty entry, which has no keys
// and serves to fade a track out.
TrackEntryPtr AnimationState::makeEntry(int track, int animation, bool loop) const {
    auto e = std::make_shared<TrackEntry>();
    e->track_ = track;
    e->animation_ = animation;
    e->loop_ = loop;
    if (animation >= 0) {
        e->name_ = data_->animations[size_t(animation)].name;
        e->duration_ = data_->animations[size_t(animation)].duration;
    } else {
        e->name_ = "<empty>";
    }
    return e;
}

// An ended entry stays in its slot until the next update so that it can be applied once more. Here
// it counts as absent, so callers treat the track as free.
TrackEntryPtr AnimationState::current(int track) const {
    if (track < 0 || size_t(track) >= tracks_.size()) return nullptr;
    const auto& e = tracks_[size_t(track)];
    return e && !e->ended_ ? e : nullptr;
}

TrackEntryPtr AnimationState::lastOf(int track) const {
    TrackEntryPtr e = current(track);
    while (e && e->next_) e = e->next_;
    return e;
}

// Only queues the notice; callbacks run later from deliver. Starting, queueing or clearing
// animations therefore never calls user code.
void AnimationState::notify(NoticeKind kind, const TrackEntryPtr& e, SkeletonEvent ev) {
    notices_.push_back({kind, e, std::move(ev)});
}

// For an entry that was never advanced: its waiting notices, such as Start, are withdrawn, so
// listeners do not hear of something that was not shown.
void AnimationState::dropEntry(const TrackEntryPtr& e) {
    std::erase_if(notices_, [&](const Notice& n) { return n.entry == e; });
    e->current_ = false;
    e->ended_ = true;
}

// Takes a chain apart from the newest entry to the oldest. Entries that have played get an End
// notice, the others vanish through dropEntry, and those already ended are not told twice.
void AnimationState::endChain(TrackEntryPtr e) {
    while (e) {
        // Holding the link here keeps the rest of the chain alive when e is replaced below.
        TrackEntryPtr next = std::move(e->from_);
        e->from_.reset();
        e->current_ = false;
        if (!e->ended_) {
            if (e->advanced_) {
                e->ended_ = true;
                notify(NoticeKind::End, e);
            } else {
                dropEntry(e);
            }
        }
        e = std::move(next);
    }
}

// Makes e the current entry at once and discards the queue behind the old one. An old entry that
// has played moves under e and fades out there. The caller must have checked the track number,
// which is used as an index without a test.
TrackEntryPtr AnimationState::setEntry(int track, TrackEntryPtr e, std::optional<float> mixOverride) {
    if (tracks_.size() <= size_t(track)) tracks_.resize(size_t(track) + 1);
    TrackEntryPtr cur = current(track);  // an entry that has ended is only waiting to leave
    float mixDuration = 0;
    if (cur) {
        // What was queued never starts.
        for (TrackEntryPtr q = std::move(cur->next_); q; q = std::move(q->next_)) q->ended_ = true;
        cur->next_.reset();
        if (!cur->advanced_) {
            // Never shown: it goes without notices, and its own fade carries on under the new one.
            e->from_ = std::move(cur->from_);
            // Taking over the elapsed time keeps the running fade from starting again; its length
            // is looked up anew for the new pair of names.
            e->mixTime_ = cur->mixTime_;
            dropEntry(cur);
            mixDuration = e->from_ ? (mixOverride ? *mixOverride : mix(e->from_->name_, e->name_)) : 0;
        } else {
            cur->current_ = false;
            notify(NoticeKind::Interrupt, cur);
            mixDuration = mixOverride ? *mixOverride : mix(cur->name_, e->name_);
            // Has to come last in this branch, since cur is empty after the move and both the
            // notice and the mix lookup need it.
            e->from_ = std::move(cur);
        }
    }
    // A negative, infinite or NaN time becomes 0, and the next update then ends the old entry.
    e->mixDuration = std::isfinite(mixDuration) && mixDuration > 0 ? mixDuration : 0;
    // Keep the fading chain short: the oldest entries end at once.
    int depth = 0;
    // Counts links downwards from the new entry. At the eighth, that entry and everything below it
    // are ended, which leaves seven fading out.
    for (TrackEntry* x = e.get(); x && x->from_; x = x->from_.get())
        if (++depth >= kMaxFadeChain) {
            endChain(std::move(x->from_));
            break;
        }
    e->current_ = true;
    tracks_[size_t(track)] = e;
    notify(NoticeKind::Start, e);
    return e;
}

// Appends e behind the last queued entry. On a free track it starts at once whatever the delay,
// except that an empty entry is turned down there. The delay is measured on the track time of the
// entry before it.
TrackEntryPtr AnimationState::queueEntry(int track, TrackEntryPtr e, float delay, std::optional<float> mixOverride) {
    TrackEntryPtr last = lastOf(track);
    if (!last) {
        if (e->animation_ < 0) return nullptr;  // nothing to fade out
        return setEntry(track, std::move(e), std::nullopt);
    }
    float m = mixOverride ? *mixOverride : mix(last->name_, e->name_);
    if (!std::isfinite(m) || m < 0) m = 0;
    e->mixDuration = m;
    double d = std::isfinite(delay) ? delay : 0;
    // A delay of 0 or less means: start early enough for the fade to finish as the previous entry
    // ends its pass. For a 1 s loop at 2.3 s with a 0.2 s mix, the end is 3 and the delay 2.8.
    // Without looping, at 0.4 s, it is 1 - 0.2 = 0.8.
    if (d <= 0) {
        const double dur = last->duration_, t = last->trackTime_;
        double end = t;
        if (dur > 0) end = last->loop_ ? dur * (std::floor(t / dur) + 1) : std::max(dur, t);
        d = std::max(0.0, end - m);
    }
    e->delay_ = d;
    last->next_ = e;
    return e;
}

// Track and name are checked before anything changes, so a failed call returns null and leaves the
// track playing as before.
TrackEntryPtr AnimationState::setAnimation(int track, std::string_view name, bool loop) {
    if (!trackOk(track, "setAnimation")) return nullptr;
    const int a = animationOrReport(name, "setAnimation");
    if (a < 0) return nullptr;
    return setEntry(track, makeEntry(track, a, loop), std::nullopt);
}

TrackEntryPtr AnimationState::addAnimation(int track, std::string_view name, bool loop, float delay) {
    if (!trackOk(track, "addAnimation")) return nullptr;
    const int a = animationOrReport(name, "addAnimation");
    if (a < 0) return nullptr;
    return queueEntry(track, makeEntry(track, a, loop), delay, std::nullopt);
}

// Fades the track out by putting an empty entry on top; updateTrack ends that entry when the fade
// is done. With nothing playing it returns null without a report, and an unusable time becomes 0.
TrackEntryPtr AnimationState::setEmptyAnimation(int track, float mixSeconds) {
    if (!trackOk(track, "setEmptyAnimation")) return nullptr;
    if (!current(track)) return nullptr;
    if (!std::isfinite(mixSeconds) || mixSeconds < 0) mixSeconds = 0;
    return setEntry(track, makeEntry(track, -1, false), mixSeconds);
}

TrackEntryPtr AnimationState::addEmptyAnimation(int track, float mixSeconds, float delay) {
    if (!trackOk(track, "addEmptyAnimation")) return nullptr;
    if (!current(track)) return nullptr;
    if (!std::isfinite(mixSeconds) || mixSeconds < 0) mixSeconds = 0;
    return queueEntry(track, makeEntry(track, -1, false), delay, mixSeconds);
}

// Stops the track without a fade. Queued entries are marked as ended without a notice, while those
// that have played get End, which is delivered by the next update.
void AnimationState::clearTrack(int track) {
    TrackEntryPtr cur = current(track);
    if (!cur) {
        if (track >= 0 && size_t(track) < tracks_.size()) tracks_[size_t(track)].reset();
        return;
    }
    for (TrackEntryPtr q = std::move(cur->next_); q; q = std::move(q->next_)) q->ended_ = true;
    cur->next_.reset();
    tracks_[size_t(track)].reset();
    endChain(std::move(cur));
}

void AnimationState::clearTracks() {
    for (int i = 0; i < int(tracks_.size()); ++i) clearTrack(i);
}

int AnimationState::addListener(AnimationListener l) {
    listeners_.emplace_back(nextListenerId_, std::move(l));
    return nextListenerId_++;
}

void AnimationState::removeListener(int id) {
    std::erase_if(listeners_, [&](const auto& p) { return p.first == id; });
}

// Moves an entry's play time forward by `step`, raising the events and completions it
// crosses in the first `heard` seconds of it (an entry fading out goes quiet when its
// fade ends, though its time runs on to the end of the step).
void AnimationState::advance(const TrackEntryPtr& self, double step, double heard) {
    TrackEntry& e = *self;
    step = std::max(0.0, step);
    const bool first = !e.advanced_;
    // Starting from minus infinity lets keys at time 0 fire on the first advance, even with a step
    // of 0.
    const double lo = first ? -std::numeric_limits<double>::infinity() : e.trackTime_;
    const double hi = e.trackTime_ + std::clamp(heard, 0.0, step);
    e.trackTime_ += step;
    e.advanced_ = true;
    if (e.animation_ < 0 || size_t(e.animation_) >= data_->animations.size()) return;
    const Animation& a = data_->animations[size_t(e.animation_)];
    // The span leaves out its start and includes its end, so a key at 0.5 fires in the step from
    // 0.4 to 0.5 and not again in the one from 0.5 to 0.6.
    auto fires = [&](double tau) { return !secondsReached(tau, lo) && secondsReached(tau, hi); };
    auto event = [&](const EventKey& k) {
        SkeletonEvent ev;
        ev.name = data_->events[size_t(k.event)].name;
        ev.intValue = k.intValue;
        ev.floatValue = k.floatValue;
        ev.stringValue = k.stringValue;
        ev.time = k.time;
        notify(NoticeKind::Event, self, std::move(ev));
    };
    const double dur = a.duration;
    if (!e.loop_ || dur <= 0) {
        for (const auto& k : a.events)
            if (fires(k.time)) event(k);
        // An animation of zero length completes once, on its first advance, even if it is set to
        // loop.
        if (dur <= 0 ? first : fires(dur)) notify(NoticeKind::Complete, self);
        return;
    }
    // Every pass that the step reaches, each key and the pass's end in time order.
    double kStart = first ? 0.0 : std::floor((lo + kTimeToleranceSeconds) / dur);
    const double kEnd = std::floor((hi + kTimeToleranceSeconds) / dur);
    // Bounds the work and the number of notices for a huge step: the latest passes are kept and
    // earlier ones go unreported.
    if (kEnd - kStart > kMaxPassesPerStep) kStart = kEnd - kMaxPassesPerStep;
    // For a 1 s loop with a key at 0.25, a step from 0.9 to 1.3 covers passes 0 and 1: pass 0
    // raises Complete at 1.0, then pass 1 raises the key at 1.25.
    for (double k = kStart; k <= kEnd; k += 1) {
        const double base = k * dur;
        for (const auto& key : a.events)
            if (fires(base + key.time)) event(key);
        if (fires(base + dur)) notify(NoticeKind::Complete, self);
    }
}

// Marks the entries as ended but keeps the links, unlike endChain, so that apply can still blend
// them once before updateTrack cuts them off.
void AnimationState::endBelow(TrackEntry& e) {
    for (TrackEntry* x = e.from_.get(); x; x = x->from_.get()) {
        x->current_ = false;
        if (!x->ended_) {
            x->ended_ = true;
            notify(NoticeKind::End, x->shared_from_this());
        }
    }
}

// Moves one track on by dt. It removes what ended last time, hands over to queued entries that
// fall due, advances the current entry and then the fading ones, and finally ends finished fades.
// The slot must not be empty; update checks that.
void AnimationState::updateTrack(int track, double dt) {
    TrackEntryPtr cur = tracks_[size_t(track)];
    // What ended at the last update has been applied once more at its end; it goes now.
    if (cur->ended_) {
        tracks_[size_t(track)].reset();
        return;
    }
    // Cutting at the first ended link is enough, as endBelow ends everything from there down.
    for (TrackEntry* e = cur.get(); e && e->from_; e = e->from_.get())
        if (e->from_->ended_) {
            e->from_.reset();
            break;
        }
    // Entries being faded out play on, and their fades advance. They are advanced once
    // the hand-overs of this update are known (see below); their notices go where they
    // begin to fade out, before those of the entries above them.
    struct FadingOut {
        TrackEntryPtr entry;
        double start = 0;  // seconds into this update at which it fades out
        size_t at = 0;     // where its notices go in notices_
    };
    std::vector<FadingOut> fadingOut;
    // Notices already waiting, from other tracks or from calls since the last update, stay ahead
    // of those added here.
    const size_t mark = notices_.size();
    for (TrackEntry* e = cur.get(); e && e->from_; e = e->from_.get()) {
        e->mixTime_ += dt;
        fadingOut.push_back({e->from_, 0.0, mark});
    }
    std::reverse(fadingOut.begin(), fadingOut.end());  // the oldest first
    double remaining = dt;
    // Several short queued entries may pass within one update; after 4096 hand-overs the rest wait
    // for a later one.
    for (int guard = 0;; ++guard) {
        TrackEntryPtr next = cur->next_;
        if (next && guard < 4096 && secondsReached(next->delay_, cur->trackTime_ + remaining)) {
            // Splits the update at the hand-over. With dt 0.5, the current entry at 0.8 and a
            // delay of 1.0, the step is 0.2 and the next entry gets the remaining 0.3. A delay
            // already passed gives a step of 0.
            const double step = std::clamp(next->delay_ - cur->trackTime_, 0.0, remaining);
            advance(cur, step, step);
            remaining -= step;
            cur->next_.reset();
            cur->current_ = false;
            notify(NoticeKind::Interrupt, cur);
            // Records the place just after Interrupt, so what this entry raises while fading comes
            // before the Start of the next one.
            fadingOut.push_back({cur, dt - remaining, notices_.size()});
            next->from_ = cur;
            // The fade began at the hand-over, so it is already this far along when the update
            // ends.
            next->mixTime_ = remaining;
            next->trackTime_ = 0;
            next->current_ = true;
            tracks_[size_t(track)] = next;
            notify(NoticeKind::Start, next);
            // Keep the fading chain short.
            int depth = 0;
            for (TrackEntry* x = next.get(); x && x->from_; x = x->from_.get())
                if (++depth >= kMaxFadeChain) {
                    endChain(std::move(x->from_));
                    break;
                }
            cur = next;
            continue;
        }
        advance(cur, remaining, remaining);
        break;
    }
    // The fade over an entry ends with the first fade above it that ends (the check
    // below); until then the entry raises its events and completes.
    std::vector<std::pair<const TrackEntry*, double>> heardUntil;  // seconds into this update
    double until = dt;
    for (TrackEntry* e = cur.get(); e && e->from_; e = e->from_.get()) {
        // The moment within this update at which the fade finishes: with dt 0.5, mixTime_ now 0.6
        // and a duration of 0.4 it is 0.3. Taking the minimum on the way down silences an entry as
        // soon as any fade above it is done.
        const double fadeEnd = dt - e->mixTime_ + (e->mixDuration > 0 ? double(e->mixDuration) : 0.0);
        until = std::min(until, fadeEnd);
        heardUntil.emplace_back(e->from_.get(), until);
    }
    // Latest place first, so that the earlier places stay where they are.
    for (auto f = fadingOut.rbegin(); f != fadingOut.rend(); ++f) {
        const double step = dt - f->start;
        double heard = 0;  // an entry no longer under the track (cut off) raises nothing more
        for (const auto& [x, u] : heardUntil)
            if (x == f->entry.get() && !x->ended_) heard = u - f->start;
        const size_t before = notices_.size();
        advance(f->entry, step, heard);
        // The recorded place is limited to the list's length, because dropEntry can shorten the
        // list after it was noted.
        const size_t at = std::min(f->at, before);
        // Moves the notices just added from the tail to their place. Newer entries are handled
        // first, so where places are equal the older entry's notices end up in front.
        std::rotate(notices_.begin() + std::ptrdiff_t(at), notices_.begin() + std::ptrdiff_t(before), notices_.end());
    }
    // A fade that is done ends what lies under it; those entries are applied once more
    // (at the fade's end, so the pose lands exactly) and leave at the next update.
    for (TrackEntry* e = cur.get(); e && e->from_; e = e->from_.get())
        if (!(e->mixDuration > 0) || e->mixTime_ >= e->mixDuration) {
            // The topmost finished fade covers everything below it, so one call is enough and the
            // walk can stop.
            endBelow(*e);
            break;
        }
    // An empty entry that has faded everything out ends, and the track empties.
    bool fading = false;
    for (TrackEntry* x = cur->from_.get(); x; x = x->from_.get())
        if (!x->ended_) fading = true;
    // An empty entry with something queued has to stay, because its track time is what the queued
    // delay is measured against.
    if (cur->animation_ < 0 && !fading && !cur->next_ && !cur->ended_) {
        cur->current_ = false;
        cur->ended_ = true;
        notify(NoticeKind::End, cur);
    }
}

// A negative or non-finite dt counts as 0. Even then tracks are processed and waiting notices
// delivered. Callbacks run after the last track has been moved on, so they see a consistent state.
void AnimationState::update(double dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    for (int i = 0; i < int(tracks_.size()); ++i)
        if (tracks_[size_t(i)]) updateTrack(i, dt);
    deliver();
}

void AnimationState::deliver() {
    // Notices raised while these are delivered wait for the next update.
    std::vector<Notice> batch;
    batch.swap(notices_);
    // A callback may destroy this object; the local copy keeps the flag readable, and it is tested
    // before members are touched again.
    const std::shared_ptr<bool> alive = alive_;
    // The loop runs over a copy so that callbacks can add or remove listeners. New ones hear from
    // the next delivery on, and removed ones are skipped at once by stillListening.
    const auto listeners = listeners_;
    auto stillListening = [&](int id) {
        for (const auto& p : listeners_)
            if (p.first == id) return true;
        return false;
    };
    using Simple = std::function<void(TrackEntry&)> AnimationListener::*;
    for (auto& n : batch) {
        if (!*alive) return;
        // The notice owns its entry, so the reference stays good even if the track has let go of
        // it.
        TrackEntry& e = *n.entry;
        Simple member = nullptr;
        std::function<void(TrackEntry&)> own;
        switch (n.kind) {
            case NoticeKind::Start: member = &AnimationListener::onStart, own = e.onStart; break;
            case NoticeKind::Interrupt: member = &AnimationListener::onInterrupt, own = e.onInterrupt; break;
            case NoticeKind::End: member = &AnimationListener::onEnd, own = e.onEnd; break;
            case NoticeKind::Complete: member = &AnimationListener::onComplete, own = e.onComplete; break;
            case NoticeKind::Event: break;
        }
        if (member) {
            // The entry's own callback runs before the shared listeners. It is a copy, so it may
            // replace itself on the entry while it runs.
            if (own) own(e);
            for (const auto& [id, l] : listeners) {
                if (!*alive) return;
                if (stillListening(id) && l.*member) (l.*member)(e);
            }
        } else {
            if (auto fn = e.onEvent) fn(e, n.event);
            for (const auto& [id, l] : listeners) {
                if (!*alive) return;
                if (stillListening(id) && l.onEvent) l.onEvent(e, n.event);
            }
        }
    }
}

}  // namespace engine
