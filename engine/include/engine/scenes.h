#pragma once
// Named scenes. A change delivers, synchronously and in this order:
// hide(will) of the old scene, create of the new (first time only, or after its view was
// destroyed), show(will) of the new, hide(did) of the old, show(did) of the new.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/include/engine/display.h"

namespace engine {

enum class ScenePhase { HideWill, Create, ShowWill, HideDid, ShowDid, Destroy };
const char* scenePhaseName(ScenePhase p);

struct SceneEvent {
    std::string scene{};
    ScenePhase phase = ScenePhase::Create;
    std::shared_ptr<Group> view{};
};
using SceneListener = std::function<void(const SceneEvent&)>;

class SceneManager {
public:
    explicit SceneManager(std::shared_ptr<Group> layer) : layer_(std::move(layer)) {}

    void define(const std::string& name, SceneListener listener);  // replaces a definition
    bool defined(const std::string& name) const { return scenes_.count(name) != 0; }
    // Goes to the scene (no effect: the events above, synchronously). Unknown: a diagnostic via the return value false.
    bool gotoScene(const std::string& name);
    // Discards every scene but the current one: destroy event, view removed, definition
    // forgotten (so the next change to that name defines and creates it afresh).
    void removeHidden();
    void removeScene(const std::string& name);  // the same for one scene
    const std::string& current() const { return current_; }
    std::shared_ptr<Group> view(const std::string& name) const;
    std::shared_ptr<Group> layer() const { return layer_; }
    std::function<void(const SceneEvent&)> onEvent{};  // observer (trace)

private:
    struct Scene {
        SceneListener listener;
        std::shared_ptr<Group> view;
    };
    void emit(Scene& s, const std::string& name, ScenePhase p);
    std::shared_ptr<Group> layer_{};
    std::map<std::string, Scene> scenes_{};
    std::string current_{};
};

}  // namespace engine
