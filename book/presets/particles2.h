#pragma once
// Particle presets made of sprites and images moved by the tagged tweens of animpresets:
// the four-quadrant sprite burst "pop" and the leaf shower "fallingLeaves".
//
//     // A scene row of kind "particleObjs" builds a burst through the factory:
//     book::ObjectRow{.gen = "particleObjs", .name = "pop", .x = 800, .y = 600, .w = 432,
//                     .preset = "pop"};
//     book::particlesControl(objs.get("pop"))->popPlay();    // the row object's `control`
//
//     // A leaf shower straight from a page:
//     auto leaves = book.particles2->create({.preset = "fallingLeaves",
//             .obj = {.file = "images/com/leaf.png", .w = 120, .h = 54}, .num = 30,
//             .clr = {{0.18f, 0.24f, 0.18f}, ...}, .speed = 500, .group = groups["leaves"]});
//     book.particles2->deleteLeaves();
//
// popPlay and deleteLeaves act on the instance built by the latest create of their
// preset. Everything the presets start is stashed in gal (tweens by tag, the burst's
// sheets in spriteStash), so the page change ends it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/include/engine/display.h"
#include "engine/include/engine/scope.h"
#include "engine/include/engine/types.h"

namespace book {

class Book;
class Plist;

struct LeafImage {
    std::string file{};  // asset path of the leaf image
    float w = 0, h = 0;  // its size in content units
};

struct ParticlePresetOptions {
    std::string preset{};  // "pop" or "fallingLeaves"
    // "pop"
    double time = 500;                    // ms for the burst's five frames
    std::optional<engine::Color> fill{};  // tint of the four sprites; white when absent
    std::optional<float> w{};             // the burst is scaled by w / 513 (one quadrant w wide)
    std::function<void()> onComplete{};   // after the burst has removed itself
    // "fallingLeaves"
    LeafImage obj{};
    int num = 0;                             // number of leaves
    std::vector<engine::Color> clr{};        // tints; each placement takes one at random
    double speed = 1000;                     // fall-time factor
    std::shared_ptr<engine::Group> group{};  // receives the leaves' group; deleteLeaves removes it
};

class Particles2;

// What a "particleObjs" object keeps in its `control` field: the module, reached safely
// (it does nothing once the module is gone).
struct ParticlesControl {
    engine::ScopeWatch owner{};
    Particles2* module = nullptr;
    void popPlay() const;
    void deleteLeaves() const;
};

// The `control` of an object built from a "particleObjs" row; null for other objects.
const ParticlesControl* particlesControl(const engine::ObjectPtr& obj);

class Particles2 {
public:
    // Registers the factory's kind "particleObjs" when the factory exists.
    explicit Particles2(Book& book);
    ~Particles2();
    Particles2(const Particles2&) = delete;
    Particles2& operator=(const Particles2&) = delete;

    // Builds the preset once and returns its group "objGP" (alpha 0 for a burst, 1 for a
    // shower); the caller places it. Never null: an unknown preset gives an empty group.
    std::shared_ptr<engine::Group> create(const ParticlePresetOptions& options);
    // Shows and plays the latest burst once; it removes itself at its end.
    void popPlay();
    // Ends the latest leaf shower: no leaf is placed again, the leaves go, and so does
    // the group the shower was given.
    void deleteLeaves();

    // Installs the builder of "particleObjs" in the factory's kind table.
    void registerKind(Plist& plist);

    int burstCount() const { return burstCount_; }  // bursts built since start-up
    ParticlesControl control() { return {scope_.watch(), this}; }

    Book& book;

    // Frames of the burst's sheet "sprites/pop.png" (sheet content 1032 x 1547 units).
    static constexpr float kPopFrame = 513;
    static constexpr float kPopSheetW = 1032, kPopSheetH = 1547;

private:
    struct Burst;
    struct Shower;
    std::shared_ptr<engine::Group> buildPop(const ParticlePresetOptions& o);
    std::shared_ptr<engine::Group> buildLeaves(const ParticlePresetOptions& o);
    static void placeLeaf(const std::shared_ptr<Shower>& s, int n, std::optional<double> y);

    int burstCount_ = 0;
    std::shared_ptr<Burst> burst_{};    // the latest burst
    std::shared_ptr<Shower> shower_{};  // the latest leaf shower
    engine::Scope scope_;               // what the module starts ends with it
};

}  // namespace book
