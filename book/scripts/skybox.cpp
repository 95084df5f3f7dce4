/*
 * Shows the inside of a textured cube by bending flat image cells into perspective. create picks
 * the faces, cuts each into n by n cells, gives every cell four fixed cube corners and a hidden
 * sprite, then calls setFieldOfView, which derives the projection scale and runs update. update
 * turns the stored corners afresh at each redraw and never alters them, so rounding does not build
 * up from one turn to the next. The sprites are held weakly; the SkyView carries the angles, scale
 * and cells that later calls reuse.
 */
#include "book/scripts/skybox.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "book/book.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

SkyPoint operator+(SkyPoint a, SkyPoint b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
SkyPoint operator*(double k, SkyPoint a) { return {k * a.x, k * a.y, k * a.z}; }

// The chosen faces with their suffixes, in the order of the face table.
std::vector<std::pair<std::string, std::string>> chosenFaces(const SkyImages& images, engine::Diagnostics& diag) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto& table = Skybox::faceTable();
    auto known = [&](const std::string& n) {
        return std::any_of(table.begin(), table.end(), [&](const auto& f) { return n == f.name; });
    };
    // Both filters walk the table, not the caller's names, so a name listed twice gives one face
    // and an unknown one is only logged. An empty list or map gives no faces; only an unset
    // variant gives all six.
    if (const auto* list = std::get_if<std::vector<std::string>>(&images.faces)) {
        for (const auto& n : *list)
            if (!known(n)) diag.line("skybox: no face \"" + n + "\"");
        for (const auto& f : table)
            if (std::find(list->begin(), list->end(), f.name) != list->end()) out.emplace_back(f.name, f.name);
    } else if (const auto* map = std::get_if<std::map<std::string, std::string>>(&images.faces)) {
        for (const auto& [n, s] : *map)
            if (!known(n)) diag.line("skybox: no face \"" + n + "\"");
        for (const auto& f : table)
            if (auto it = map->find(f.name); it != map->end()) out.emplace_back(f.name, it->second);
    } else {
        for (const auto& f : table) out.emplace_back(f.name, f.name);
    }
    return out;
}

}  // namespace

const std::array<Skybox::FaceGeometry, 6>& Skybox::faceTable() {
    // Each step spans the full side of 2: front runs from (-1, 1, 1) to (1, -1, 1). Back starts at
    // x = 1 and runs to -1, because left and right swap for a viewer who has turned round;
    // stepping the other way would mirror its image.
    static const std::array<FaceGeometry, 6> kFaces{{
        {"up", {-1, 1, -1}, {2, 0, 0}, {0, 0, 2}},
        {"down", {-1, -1, 1}, {2, 0, 0}, {0, 0, -2}},
        {"front", {-1, 1, 1}, {2, 0, 0}, {0, -2, 0}},
        {"back", {1, 1, -1}, {-2, 0, 0}, {0, -2, 0}},
        {"left", {-1, 1, -1}, {0, 0, 2}, {0, -2, 0}},
        {"right", {1, 1, 1}, {0, 0, -2}, {0, -2, 0}},
    }};
    return kFaces;
}

std::shared_ptr<SkyView> Skybox::create(const SkyboxOptions& o) {
    auto& eng = book_.eng;
    auto view = std::make_shared<SkyView>();
    const float width = o.width.value_or(eng.contentWidth());
    const float height = o.height.value_or(eng.contentHeight());
    const float x = o.x ? *o.x : o.left.value_or(0.f) + std::floor(width / 2);
    const float y = o.y ? *o.y : o.top.value_or(0.f) + std::floor(height / 2);

    // 1. The view object.
    engine::Group* cellParent = nullptr;
    if (o.objType == "snapshot") {
        auto s = eng.newSnapshot(nullptr, width, height);  // anchored at its centre
        cellParent = s->content.get();
        view->object = s;
        view->objType = "snapshot";
        view->_snapshot = true;
    } else if (o.objType == "container") {
        auto c = engine::newContainer(nullptr, width, height);
        c->anchorX = c->anchorY = 0.5f;
        cellParent = c.get();
        view->object = c;
        view->objType = "container";
    } else {
        auto g = engine::newGroup();
        cellParent = g.get();
        view->object = g;
        view->objType = "group";
    }
    if (o.parent) o.parent->insert(view->object);
    view->object->x = x;
    view->object->y = y;
    view->xAngle = o.xAngle;
    view->yAngle = o.yAngle;
    view->fov = o.fov;
    // No cell at all would divide a face by nothing.
    view->_subdivide = std::max(1, o.subdivide);
    view->_zCull = o.zCull;
    view->_zOffset = o.zOffset;
    const int n = view->_subdivide;
    // Rounded down to whole units: a 1000-wide image cut 3 ways gives cells of 333 and leaves one
    // column of pixels unused. The cube corners use 1 / n instead, so neighbouring cells still
    // meet.
    view->_cellWidth = std::floor(o.images.width / static_cast<float>(n));
    view->_cellHeight = std::floor(o.images.height / static_cast<float>(n));

    // 2. The faces: a sheet of n x n frames over the face image, one hidden cell per frame.
    const float cw = view->_cellWidth, ch = view->_cellHeight;
    for (const auto& [name, suffix] : chosenFaces(o.images, eng.diag)) {
        // The result is dereferenced unchecked, which relies on chosenFaces returning only names
        // from the table.
        const auto& geom = *std::find_if(faceTable().begin(), faceTable().end(),
                                         [&, &name = name](const FaceGeometry& f) { return name == f.name; });
        std::string file = o.images.path + o.images.file + suffix;
        if (o.images.extension) file += "." + *o.images.extension;
        SkyFace face;
        face.dir = name;
        face.sheet = eng.newImageSheet(file, cw, ch, n * n, o.images.width, o.images.height);
        if (cw > 0 && ch > 0) {
            // Frames numbered across, then down, n to a row, whatever the image's size
            // leaves over at its right and bottom edges.
            face.sheet->frames.clear();
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    face.sheet->frames.push_back({static_cast<float>(i) * cw, static_cast<float>(j) * ch, cw, ch});
        }
        const double cell = 1.0 / n;
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                const double u = (i - 1) * cell, v = (j - 1) * cell;
                SkyCell c;
                // For the front face with n = 4, i = 2, j = 3: u = 0.25 and v = 0.5, so the
                // top-left corner is (-1 + 0.5, 1 - 1, 1) = (-0.5, 0, 1).
                const SkyPoint tl = geom.corner + u * geom.across + v * geom.down;
                const SkyPoint bl = tl + cell * geom.down;
                const SkyPoint br = bl + cell * geom.across;
                const SkyPoint tr = tl + cell * geom.across;
                c.corners = {tl, bl, br, tr};
                // Cells are stored column by column, since j runs fastest, but frames are numbered
                // row by row from 1: with n = 4, i = 2, j = 3 takes frame 2 * 4 + 2 = 10.
                auto img = eng.newSprite(cellParent, face.sheet,
                                         {engine::SpriteSequence{.name = "cell", .frames = {(j - 1) * n + i}}});
                img->width = cw;
                img->height = ch;
                // The sprite stays at the origin with a top-left anchor, matching the rest
                // rectangle in update; moving it would shift the cell away from its projected
                // corners.
                img->anchorX = img->anchorY = 0;
                img->x = img->y = 0;
                img->visible = false;
                c.image = img;
                face.cells.push_back(std::move(c));
            }
        view->_faces[name] = std::move(face);
    }

    // 3. Draw it.
    view->_width = width;
    view->setFieldOfView(o.fov);
    return view;
}

bool SkyView::setFieldOfView(double f) {
    if (std::isfinite(f)) fov = std::clamp(f, 1.0, 170.0);
    // The distance at which the view's half width fills half the angle: 1024 wide at 90 degrees
    // gives 512 / tan(45) = 512.
    _screenScale = (_width / 2.0) / std::tan(fov * kRad / 2.0);
    // Called without angles, update skips its unchanged test, so a new scale is drawn at once.
    return update();
}

bool SkyView::update(std::optional<double> yaw, std::optional<double> pitch) {
    if (yaw && pitch) {
        const bool changed = *yaw != yAngle || *pitch != xAngle;
        if (!changed) return false;
        yAngle = *yaw;
        xAngle = *pitch;
    }
    // With these signs a positive yaw turns the view to the left and a positive pitch turns it up:
    // at pitch 90 the depth of a point becomes its y.
    const double ry = -yAngle * kRad, rp = xAngle * kRad;
    const double cy = std::cos(ry), sy = std::sin(ry), cp = std::cos(rp), sp = std::sin(rp);
    const float cw = _cellWidth, ch = _cellHeight;
    // Where each corner lies in the image before it is bent.
    const std::array<engine::Point, 4> rest{{{0, 0}, {0, ch}, {cw, ch}, {cw, 0}}};
    for (auto& [name, face] : _faces)
        for (auto& cell : face.cells) {
            auto img = cell.image.lock();
            if (!img) continue;
            std::array<engine::Point, 4> at{};
            bool shown = true;
            for (size_t k = 0; k < 4; ++k) {
                const SkyPoint& p = cell.corners[k];
                const double x1 = p.x * cy - p.z * sy;
                const double z1 = p.z * cy + p.x * sy;
                const double y1 = p.y * cp - z1 * sp;
                const double z2 = z1 * cp + p.y * sp + _zOffset;
                // Behind the eye, or too near it: the whole cell goes, never a part of it.
                if (!(z2 > _zCull)) {
                    shown = false;
                    break;
                }
                // Dividing by depth makes far corners shrink towards the centre; y is negated
                // because the cube's y points up and the screen's down.
                at[k] = {static_cast<float>(x1 / z2 * _screenScale), static_cast<float>(y1 / -z2 * _screenScale)};
            }
            if (!shown) {
                img->visible = false;
                continue;
            }
            // The sprite takes offsets from its unbent corners, not positions, in the same order
            // as the cell's corners: top-left, bottom-left, bottom-right, top-right.
            img->corners = {at[0].x - rest[0].x, at[0].y - rest[0].y, at[1].x - rest[1].x, at[1].y - rest[1].y,
                            at[2].x - rest[2].x, at[2].y - rest[2].y, at[3].x - rest[3].x, at[3].y - rest[3].y};
            img->visible = true;
        }
    if (_snapshot)
        if (auto s = std::dynamic_pointer_cast<engine::Snapshot>(object)) s->invalidate();
    return true;
}

}  // namespace book
