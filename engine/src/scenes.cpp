/*
 * Keeps scenes by name and switches between them, sending listeners a phase event at each step. A
 * switch sends hide-will to the old scene, create to the new one if it has no usable view, then
 * show-will, hide-did and show-did. Since listeners may remove scenes on the way, the code looks
 * scenes up by name again after events instead of holding on to earlier pointers.
 */
#include "engine/include/engine/scenes.h"

namespace engine {

const char* scenePhaseName(ScenePhase p) {
    switch (p) {
        case ScenePhase::HideWill: return "hide-will";
        case ScenePhase::Create: return "create";
        case ScenePhase::ShowWill: return "show-will";
        case ScenePhase::HideDid: return "hide-did";
        case ScenePhase::ShowDid: return "show-did";
        case ScenePhase::Destroy: return "destroy";
    }
    return "create";
}

void SceneManager::define(const std::string& name, SceneListener listener) {
    // Defining a name again swaps the listener and leaves a view already built in place.
    scenes_[name].listener = std::move(listener);
}

void SceneManager::emit(Scene& s, const std::string& name, ScenePhase p) {
    SceneEvent e{name, p, s.view};
    // Copies: a listener may redefine or remove scenes while it runs.
    if (onEvent) {
        auto cb = onEvent;
        cb(e);
    }
    if (s.listener) {
        auto cb = s.listener;
        cb(e);
    }
}

bool SceneManager::gotoScene(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) return false;
    if (name == current_) return true;  // already there
    const std::string old = current_;
    auto find = [this](const std::string& n) -> Scene* {
        auto f = scenes_.find(n);
        return f == scenes_.end() ? nullptr : &f->second;
    };
    if (Scene* o = find(old)) emit(*o, old, ScenePhase::HideWill);
    current_ = name;
    Scene* s = find(name);
    if (!s) return false;  // removed by a hide listener
    // A view that was removed from outside is built afresh, and create is sent again.
    if (!s->view || s->view->removed()) {
        s->view = newGroup(layer_.get());
        s->view->name = name;
        emit(*s, name, ScenePhase::Create);
        s = find(name);
        if (!s) return false;
    } else if (layer_) {
        layer_->toFront(s->view.get());
    }
    if (s->view) s->view->visible = true;
    emit(*s, name, ScenePhase::ShowWill);
    if (Scene* o = find(old)) {
        if (o->view) o->view->visible = false;
        emit(*o, old, ScenePhase::HideDid);
    }
    if (Scene* n = find(name)) emit(*n, name, ScenePhase::ShowDid);
    return true;
}

void SceneManager::removeHidden() {
    // Names are collected first because removeScene erases from the map and its listeners may
    // change it too, which would upset a loop over the map itself.
    std::vector<std::string> names;
    for (auto& [n, s] : scenes_)
        if (n != current_) names.push_back(n);
    for (const auto& n : names) removeScene(n);
}

void SceneManager::removeScene(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) return;
    // Sent while the view is still in place; a scene that never got a view goes without it.
    if (it->second.view) emit(it->second, name, ScenePhase::Destroy);
    it = scenes_.find(name);
    if (it == scenes_.end()) return;
    if (it->second.view) it->second.view->removeSelf();
    scenes_.erase(it);
    if (current_ == name) current_.clear();
}

std::shared_ptr<Group> SceneManager::view(const std::string& name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : it->second.view;
}

}  // namespace engine
