// Emitter records: parsing, and on records that parse, a few seconds of simulation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/particles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    engine::Diagnostics diag;
    diag.setSilenced(true);
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    auto params = engine::parseEmitterParams(text, diag, "fuzz.json");
    if (!params) return 0;
    params->maxParticles = params->maxParticles % 500;  // keep each run quick
    auto e = engine::ParticleEmitter::create(*params, {}, 1);
    e->start();
    for (int i = 0; i < 20; ++i) e->update(1000.0 / 60.0);
    e->update(2500);
    e->stop();
    e->update(500);
    return 0;
}
