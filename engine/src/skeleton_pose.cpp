// The posed skeleton: local bone values, world transforms, slots and draw order.
#include <cmath>
#include <numbers>

#include "engine/include/engine/skeleton.h"

namespace engine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// Null data is swapped for an empty skeleton with an empty atlas, so data_ is never null and the
// methods below can dereference it unchecked.
std::shared_ptr<const SkeletonData> orEmpty(std::shared_ptr<const SkeletonData> d) {
    if (d) return d;
    auto e = std::make_shared<SkeletonData>();
    e->atlas = std::make_shared<Atlas>();
    return e;
}

}  // namespace

// Sizes the poses to match the data arrays, so index i means the same bone or slot in both. The
// local values must be set before the world transforms, which are computed from them.
SkeletonInstance::SkeletonInstance(std::shared_ptr<const SkeletonData> data) : data_(orEmpty(std::move(data))) {
    bones_.resize(data_->bones.size());
    slots_.resize(data_->slots.size());
    setToSetupPose();
    updateWorldTransform();
}

// Null for an unknown name. Writing local values through the pointer changes a, b, c, d and the
// world position only at the next updateWorldTransform.
BonePose* SkeletonInstance::bone(std::string_view name) {
    const int i = data_->findBone(name);
    return i < 0 ? nullptr : &bones_[size_t(i)];
}

SlotPose* SkeletonInstance::slot(std::string_view name) {
    const int i = data_->findSlot(name);
    return i < 0 ? nullptr : &slots_[size_t(i)];
}

void SkeletonInstance::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void SkeletonInstance::setBonesToSetupPose() {
    for (size_t i = 0; i < bones_.size(); ++i) {
        const BoneData& d = data_->bones[i];
        BonePose& b = bones_[i];
        b.x = d.x, b.y = d.y, b.rotation = d.rotation;
        b.scaleX = d.scaleX, b.scaleY = d.scaleY, b.shearX = d.shearX, b.shearY = d.shearY;
    }
}

// The draw order is reset too, back to slot 0 first, so any reordering is undone along with colors
// and attachments.
void SkeletonInstance::setSlotsToSetupPose() {
    drawOrder_.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].color = data_->slots[i].color;
        slots_[i].attachment = data_->slots[i].attachment;
        drawOrder_[i] = int(i);
    }
}

// An empty attachment name clears the slot and counts as success. An unknown slot or attachment
// returns false and leaves the slot as it was.
bool SkeletonInstance::setAttachment(std::string_view slotName, std::string_view attachment) {
    const int s = data_->findSlot(slotName);
    if (s < 0) return false;
    if (attachment.empty()) {
        slots_[size_t(s)].attachment = -1;
        return true;
    }
    const int a = data_->findAttachment(s, attachment);
    if (a < 0) return false;
    slots_[size_t(s)].attachment = a;
    return true;
}

// A single forward pass: each child reads the matrix its parent got earlier in the same loop, so a
// parent must have a lower index than its children. Flips are not part of these matrices; the
// reading methods below apply them.
void SkeletonInstance::updateWorldTransform() {
    for (size_t i = 0; i < bones_.size(); ++i) {
        BonePose& b = bones_[i];
        const BoneData& d = data_->bones[i];
        // rx is the direction of the bone's x axis and ry that of its y axis, a quarter turn
        // further unless shear bends it. With rotation 0, no shear and scale 2 by 3, la is 2, ld
        // is 3, and lb and lc are about 0.
        const float rx = (b.rotation + b.shearX) * kDegToRad, ry = (b.rotation + 90 + b.shearY) * kDegToRad;
        const float la = std::cos(rx) * b.scaleX, lb = std::cos(ry) * b.scaleY;
        const float lc = std::sin(rx) * b.scaleX, ld = std::sin(ry) * b.scaleY;
        if (d.parent < 0) {
            b.a = la, b.b = lb, b.c = lc, b.d = ld;
            b.worldX = b.x, b.worldY = b.y;
            continue;
        }
        const BonePose& p = bones_[size_t(d.parent)];
        // The position goes through the parent's full matrix whatever the inherit mode; the switch
        // below changes only pa to pd, which shape the bone's own axes. An OnlyTranslation bone
        // therefore still swings around a turning parent.
        b.worldX = p.a * b.x + p.b * b.y + p.worldX;
        b.worldY = p.c * b.x + p.d * b.y + p.worldY;
        float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
        switch (d.inherit) {
            case BoneInherit::Normal: break;
            case BoneInherit::OnlyTranslation: pa = 1, pb = 0, pc = 0, pd = 1; break;
            case BoneInherit::NoRotationOrReflection: {
                // The parent's scale along the axes, without its turn.
                const float sx = std::sqrt(pa * pa + pc * pc), sy = std::sqrt(pb * pb + pd * pd);
                // Lengths are never negative, so a mirrored parent loses its mirroring here. A
                // parent turned by 90 degrees with scale 2 by 1 has pa 0, pb -1, pc 2, pd 0, and
                // becomes 2, 0, 0, 1.
                pa = sx, pb = 0, pc = 0, pd = sy;
                break;
            }
            case BoneInherit::NoScale:
            case BoneInherit::NoScaleOrReflection: {
                // The parent's turn, without its scale.
                const float r = std::atan2(pc, pa);
                // The angle is taken from the parent's x axis alone and the y axis is rebuilt at a
                // right angle to it, so the parent's shear drops out with its scale.
                pa = std::cos(r), pb = -std::sin(r), pc = std::sin(r), pd = std::cos(r);
                break;
            }
        }
        b.a = pa * la + pb * lc;
        b.b = pa * lb + pb * ld;
        b.c = pc * la + pd * lc;
        b.d = pc * lb + pd * ld;
    }
}

// An index out of range gives no point. The overload by name relies on this, as an unknown name
// arrives here as a negative index.
std::optional<Point> SkeletonInstance::boneWorld(int index) const {
    if (index < 0 || size_t(index) >= bones_.size()) return std::nullopt;
    const BonePose& b = bones_[size_t(index)];
    return Point{flipX ? -b.worldX : b.worldX, flipY ? -b.worldY : b.worldY};
}

std::optional<Point> SkeletonInstance::boneWorld(std::string_view name) const {
    return boneWorld(data_->findBone(name));
}

std::optional<float> SkeletonInstance::boneWorldRotation(std::string_view name) const {
    const int i = data_->findBone(name);
    if (i < 0) return std::nullopt;
    const BonePose& b = bones_[size_t(i)];
    // Flipping negates one component of the x axis before the angle is taken: with flipX, a bone
    // at 30 degrees reports 150.
    return std::atan2(flipY ? -b.c : b.c, flipX ? -b.a : b.a) * kRadToDeg;
}

// Places the attachment's four corners with the matrix of the slot's bone, then mirrors them. It
// uses the matrices of the last updateWorldTransform. When the slot shows nothing it returns false
// and leaves out untouched.
bool SkeletonInstance::slotQuad(int slot, std::array<Point, 4>& out) const {
    if (slot < 0 || size_t(slot) >= slots_.size()) return false;
    const int att = slots_[size_t(slot)].attachment;
    if (att < 0 || size_t(att) >= data_->attachments.size()) return false;
    const RegionAttachment& a = data_->attachments[size_t(att)];
    const BonePose& b = bones_[size_t(data_->slots[size_t(slot)].bone)];
    const float fx = flipX ? -1.0f : 1.0f, fy = flipY ? -1.0f : 1.0f;
    for (size_t i = 0; i < 4; ++i) {
        const Point p = a.corners[i];
        out[i] = {fx * (b.a * p.x + b.b * p.y + b.worldX), fy * (b.c * p.x + b.d * p.y + b.worldY)};
    }
    return true;
}

// Slots without an attachment add nothing, and with no quads at all the result stays a default
// Bounds. Color is not looked at, so a fully transparent slot still counts.
Bounds SkeletonInstance::bounds() const {
    Bounds out;
    std::array<Point, 4> q;
    for (int s : drawOrder_)
        if (slotQuad(s, q))
            for (const Point& p : q) out.add(p.x, p.y);
    return out;
}

}  // namespace engine
