#pragma once
// The emitter loader: a particle emitter of the engine built from a JSON parameter file,
// stepped every frame until it is removed, and three start-colour setters.
//
//     auto e = book.particleDesigner->newEmitter("presets/pdesigner/comet.json");
//     layer->insert(e);
//     book::ParticleDesigner::red_color(*e);
//
// The factory's kind "emitter" builds one from "presets/pdesigner/comet.json" at the
// row's x, y with yScale -1 (registered when the factory exists).
#include <memory>
#include <string>

#include "engine/include/engine/particles.h"
#include "engine/include/engine/scope.h"

namespace book {

class Book;
class Plist;

class ParticleDesigner {
public:
    explicit ParticleDesigner(Book& book);
    ~ParticleDesigner();
    ParticleDesigner(const ParticleDesigner&) = delete;
    ParticleDesigner& operator=(const ParticleDesigner&) = delete;

    // Reads `file` from the folder `baseDir` (an asset folder; "" is the asset root). A
    // textureFileName without "/" gets the folder of `file` in front, so that a texture
    // named alone is found beside the parameter file; the texture is read from `baseDir`
    // too. Never null: a missing or bad file gives one diagnostic line and an emitter
    // that emits nothing.
    std::shared_ptr<engine::ParticleEmitter> newEmitter(const std::string& file, const std::string& baseDir = "");

    // Start colour: opaque red, green or blue.
    static void red_color(engine::ParticleEmitter& emitter);
    static void green_color(engine::ParticleEmitter& emitter);
    static void blue_color(engine::ParticleEmitter& emitter);

    // A diagnostic line (silenced for the reader).
    void print(const std::string& msg);

    // Installs the builder of "emitter" in the factory's kind table.
    void registerKind(Plist& plist);

    static constexpr const char* kEmitterFile = "presets/pdesigner/comet.json";

    Book& book;

private:
    engine::Scope scope_;  // what the module starts ends with it
};

}  // namespace book
