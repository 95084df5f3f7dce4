// Drawing a skeleton: runs of slots that share a page texture and a blend mode become
// one Mesh of textured quads each, in draw order.
#include <memory>

#include "engine/include/engine/skeleton.h"

namespace engine {

namespace {

BlendMode blendOf(SlotBlend b) {
    switch (b) {
        case SlotBlend::Additive: return BlendMode::Add;
        case SlotBlend::Multiply: return BlendMode::Multiply;
        case SlotBlend::Screen: return BlendMode::Screen;
        case SlotBlend::Normal: break;
    }
    return BlendMode::Normal;
}

// Multiplies alpha as well, so a tint can fade a slot but also hide it entirely.
Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

// data is copied, not moved, because both the skeleton and the animation state need it.
SkeletonView::SkeletonView(std::shared_ptr<const SkeletonData> data)
    : Group(ObjectKind::Group), skeleton_(data), state_(data) {}

std::shared_ptr<SkeletonView> SkeletonView::create(std::shared_ptr<const SkeletonData> data) {
    return std::make_shared<SkeletonView>(std::move(data));
}

void SkeletonView::update(double dtSeconds) {
    // A notice's callback may remove this view from its parent, dropping the last owner.
    const auto keep = weak_from_this().lock();
    // Time advances first, then the resulting pose is written to the skeleton, and only then are
    // the meshes built from it. Any other order would draw a stale pose.
    state_.update(dtSeconds);
    state_.apply(skeleton_);
    redraw();
}

// The transforms must be refreshed before the meshes, since slotQuad reads the bones' world
// matrices.
void SkeletonView::redraw() {
    skeleton_.updateWorldTransform();
    rebuildMeshes();
}

std::optional<Point> SkeletonView::boneInParent(std::string_view bone) const {
    auto p = skeleton_.boneWorld(bone);
    if (!p) return std::nullopt;
    // boneWorld is in the view's own space; the local transform carries it into the parent's.
    return localTransform().apply(*p);
}

// Walks the slots in draw order and opens a new mesh whenever the page or blend mode changes. Only
// neighbours are merged, since merging across others would change what overlaps what: pages 0, 0,
// 1, 0 give three meshes, not two.
void SkeletonView::rebuildMeshes() {
    const SkeletonData& d = skeleton_.data();
    size_t used = 0;
    std::shared_ptr<Mesh> mesh;
    int runPage = -1;
    BlendMode runBlend = BlendMode::Normal;
    // Reuses the child at position used if it is a Mesh, otherwise inserts a new one there. Old
    // geometry is cleared because the caller only appends.
    auto nextMesh = [&]() {
        std::shared_ptr<Mesh> m;
        if (used < numChildren()) m = std::dynamic_pointer_cast<Mesh>(child(used));
        if (!m) {
            m = std::make_shared<Mesh>();
            insert(used, m);
        }
        ++used;
        m->vertices.clear();
        m->indices.clear();
        return m;
    };
    std::array<Point, 4> quad;
    for (int s : skeleton_.drawOrder()) {
        if (s < 0 || size_t(s) >= d.slots.size()) continue;
        const SlotPose& sp = skeleton_.slots()[size_t(s)];
        if (sp.attachment < 0 || size_t(sp.attachment) >= d.attachments.size()) continue;
        const RegionAttachment& a = d.attachments[size_t(sp.attachment)];
        const Color c = times(times(skeleton_.tint, sp.color), a.color);
        // Skipped before the run check, so an invisible slot neither opens a mesh nor splits a
        // run.
        if (c.a <= 0) continue;
        if (!skeleton_.slotQuad(s, quad)) continue;
        const BlendMode slotBlend = blendOf(d.slots[size_t(s)].blend);
        if (!mesh || a.page != runPage || slotBlend != runBlend) {
            mesh = nextMesh();
            runPage = a.page;
            runBlend = slotBlend;
            mesh->blend = slotBlend;
            // A negative page turns into a huge size_t and fails the bound check, so it gets an
            // empty texture name like any page out of range.
            mesh->texture = d.atlas && size_t(a.page) < d.atlas->pages.size() ? d.atlas->pages[size_t(a.page)].file
                                                                              : std::string();
            mesh->name = d.name + ":" +
                         (d.atlas && size_t(a.page) < d.atlas->pages.size() ? d.atlas->pages[size_t(a.page)].name
                                                                            : std::string());
        }
        // Indices count from the start of this mesh. The third quad has base 8 and adds 8, 9, 10
        // and 10, 11, 8.
        const int base = int(mesh->vertices.size());
        for (size_t i = 0; i < 4; ++i) {
            MeshVertex v;
            v.x = quad[i].x;
            v.y = quad[i].y;
            v.u = a.uvs[i].x;
            v.v = a.uvs[i].y;
            v.color = c;
            mesh->vertices.push_back(v);
        }
        for (int i : {0, 1, 2, 2, 3, 0}) mesh->indices.push_back(base + i);
    }
    // Children beyond the meshes used this time are left from a pose with more runs, and are
    // dropped from the back.
    while (numChildren() > used) {
        auto last = child(numChildren() - 1);
        remove(last);
    }
}

}  // namespace engine
