/*
 * Builds outlined text in a snapshot and, on Android, also asks the renderer to save its picture.
 * create lays down the outline copies, puts the text over them, sizes the snapshot and only then
 * tries to save it; a failed save does not stop it from returning the group. The copies and the
 * text are held weakly, so update, remove and copyCount pass over those already gone.
 */
#include "book/scripts/stroketext_copy_space.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "book/framework/plist.h"
#include "engine/include/engine/engine.h"

namespace book::stroketext_copy_space {

namespace {

// More pictures than this in one temporary folder are not made.
constexpr int kMaxSaved = 100000;

void saveOnAndroid(engine::Engine& eng, StrokedSnapshot& s) {
    if (eng.device.platform != "Android") return;
    if (eng.assets.folder(engine::BaseDir::Temporary).empty()) {
        eng.diag.line("stroketext copy: no temporary folder, snapshot not saved");
        return;
    }
    if (!eng.onSaveSnapshot) {
        eng.diag.line("stroketext copy: no renderer to save the snapshot");
        return;
    }
    // Takes the first free number: with stroked1.png and stroked2.png present, the picture becomes
    // stroked3.png.
    for (int n = 1; n <= kMaxSaved; ++n) {
        const std::string name = "stroked" + std::to_string(n) + ".png";
        const auto path = eng.assets.resolveIn(engine::BaseDir::Temporary, name);
        if (!path) return;
        std::error_code ec;
        // A name is passed over both when its file exists and when the check itself fails.
        if (std::filesystem::exists(*path, ec) || ec) continue;
        // One attempt only: if the save fails, savedAs stays empty and no further number is tried.
        if (eng.onSaveSnapshot(s, *path)) s.savedAs = name;
        return;
    }
    eng.diag.line("stroketext copy: the temporary folder is full of snapshots");
}

}  // namespace

std::shared_ptr<engine::Group> create(engine::Engine& eng, const StrokeTextOptions& o) {
    auto g = engine::newGroup(nullptr);
    auto s = std::make_shared<StrokedSnapshot>();
    s->name = "stroked";
    const float sw = std::isfinite(o.strokeWidth) ? o.strokeWidth : 1;
    int w = int(std::floor(std::max(0.0f, sw)));
    if (w > kMaxStrokeWidth) {
        eng.diag.line("stroketext copy: outline width " + std::to_string(w) + " drawn as " +
                      std::to_string(kMaxStrokeWidth));
        w = kMaxStrokeWidth;
    }
    s->strokeWidth = w;
    // The copies grow with the square of the width: 8 at w = 1, but 33 * 33 - 1 = 1088 at the
    // limit of 16.
    for (int i = -w; i <= w; ++i) {
        for (int j = -w; j <= w; ++j) {
            if (i == 0 && j == 0) continue;
            if (auto t = eng.newText(s->content.get(), o.text, o.font, o.fontSize)) {
                t->fill.color = o.strokeColor;
                t->x = float(i);
                t->y = float(j);
                s->copies_.push_back(t);
            }
        }
    }
    if (auto t = eng.newText(s->content.get(), o.text, o.font, o.fontSize)) {
        t->fill.color = o.color;
        s->top_ = t;
    }
    s->resize();
    s->x = o.x;
    s->y = o.y;
    s->invalidate();
    ensurePageObject(*s).strokes = true;
    // Comes after the texts and resize, so the renderer is handed a snapshot with its full content
    // and size.
    saveOnAndroid(eng, *s);
    g->insert(s);
    return g;
}

std::string savedAs(const engine::Group& g) {
    auto s = snapshotOf(g);
    return s ? s->savedAs : std::string();
}

std::shared_ptr<StrokedSnapshot> snapshotOf(const engine::Group& g) {
    for (const auto& c : g.children())
        if (auto s = std::dynamic_pointer_cast<StrokedSnapshot>(c)) return s;
    return nullptr;
}

// Without a live top text only the outline margin is left, 2 * strokeWidth each way.
void StrokedSnapshot::resize() {
    auto t = top_.lock();
    width = (t ? t->width : 0) + 2.0f * float(strokeWidth);
    height = (t ? t->height : 0) + 2.0f * float(strokeWidth);
}

void StrokedSnapshot::update(engine::Engine& eng, std::string_view text) {
    auto set = [&](const std::shared_ptr<engine::TextObject>& t) {
        if (!t) return;
        t->text = std::string(text);
        eng.remeasure(*t);
    };
    for (auto& c : copies_) set(c.lock());
    set(top_.lock());
    resize();
    invalidate();
}

void StrokedSnapshot::remove() {
    for (auto& c : copies_)
        if (auto t = c.lock()) t->removeSelf();
    // Emptying the list makes a later update touch the text alone.
    copies_.clear();
    invalidate();
}

size_t StrokedSnapshot::copyCount() const {
    return size_t(std::count_if(copies_.begin(), copies_.end(), [](const auto& c) { return !c.expired(); }));
}

}  // namespace book::stroketext_copy_space
