#pragma once
// A particle emitter from the parameter record of the common particle-designer JSON
// files, stepped on the virtual clock and drawn as one batch of textured quads.
//
// The record's angles and y values are those of the designer: y up, angles counter-
// clockwise from the +x axis (angle 90 shoots upwards on screen, gravityy > 0 pulls
// upwards). Times in seconds, sizes in content units, colours 0..1.
//
// emitterType 0 (gravity): particles leave the source at `angle` ± variance with
// `speed` ± variance and accelerate by gravity, radial (away from the source) and
// tangential acceleration. emitterType 1 (radial): particles start `maxRadius` from
// the source at `angle` and move to `minRadius` over their life while turning
// `rotatePerSecond` degrees a second. Particles are emitted at maxParticles /
// particleLifespan a second up to maxParticles alive; `duration` seconds after start the
// emitter stops emitting (-1: never). blendFuncDestination 1 (GL_ONE) draws added,
// anything else normally. Every "± variance" draws uniformly from the emitter's own
// random source, seeded when it is built.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/include/engine/display.h"
#include "engine/include/engine/events.h"
#include "engine/include/engine/random.h"
#include "engine/include/engine/types.h"

namespace engine {

class Assets;
class Diagnostics;

struct EmitterParams {
    int maxParticles = 0;
    float particleLifespan = 1, particleLifespanVariance = 0;
    float angle = 0, angleVariance = 0;
    float speed = 0, speedVariance = 0;
    float sourcePositionVariancex = 0, sourcePositionVariancey = 0;
    float gravityx = 0, gravityy = 0;
    float radialAcceleration = 0, radialAccelVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelVariance = 0;
    float startParticleSize = 0, startParticleSizeVariance = 0;
    float finishParticleSize = 0, finishParticleSizeVariance = 0;  // finishParticleSize -1: the start size
    Color startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color finishColor{1, 1, 1, 0}, finishColorVariance{0, 0, 0, 0};
    float rotationStart = 0, rotationStartVariance = 0;
    float rotationEnd = 0, rotationEndVariance = 0;
    float duration = -1;  // seconds of emission; -1 endless
    int emitterType = 0;  // 0 gravity, 1 radial
    float maxRadius = 0, maxRadiusVariance = 0;
    float minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;
    int blendFuncSource = 770;       // GL_SRC_ALPHA
    int blendFuncDestination = 771;  // GL_ONE_MINUS_SRC_ALPHA
    std::string textureFileName{};   // asset path of the particle image, as the record gives it
};

// Reads a parameter record from JSON text. Missing keys take the defaults above;
// colours come from start/finishColor{Red,Green,Blue,Alpha} and their Variance* keys.
// Not JSON, not an object, or a value out of range: one diagnostic line, and nothing.
std::optional<EmitterParams> parseEmitterParams(std::string_view json, Diagnostics& diag,
                                                std::string_view sourceName = "emitter");

struct Particle {
    float x = 0, y = 0;    // relative to the emitter's source, content units, y down
    float vx = 0, vy = 0;  // gravity mode, units per second
    float radialAccel = 0, tangentialAccel = 0;
    float angle = 0, radius = 0, radiusDelta = 0, degreesPerSecond = 0;  // radial mode
    float size = 0, sizeDelta = 0;
    float rotation = 0, rotationDelta = 0;
    Color color, colorDelta;
    float timeToLive = 0, lifespan = 0;
};

class ParticleEmitter : public Group {
public:
    // `texture` is the resolved image path for the quads (empty: untextured quads).
    ParticleEmitter(EmitterParams params, std::string texture, uint64_t seed);
    static std::shared_ptr<ParticleEmitter> create(EmitterParams params, std::string texture, uint64_t seed);

    EmitterParams& params() { return params_; }
    const EmitterParams& params() const { return params_; }
    const std::string& texture() const { return texture_; }

    void start();  // emits from now on (again after stop or the end of its duration)
    void stop();   // emits no more; living particles live out their lives
    void clear();  // removes every particle at once
    bool emitting() const { return emitting_; }
    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }

    // Steps the simulation by dtMs (in sub-steps of at most a frame) and redraws.
    void update(double dtMs);

private:
    void emit();
    void redraw();
    EmitterParams params_;
    std::string texture_{};
    Random random_;
    std::vector<Particle> particles_;
    bool emitting_ = false;
    double emitClock_ = 0;   // seconds of emission since start
    double emitCredit_ = 0;  // particles owed
    std::shared_ptr<Mesh> mesh_;
};

struct EmitterFile {
    std::string file{};  // asset path of the JSON record
    uint64_t seed = 1;   // of the emitter's random source (take it from the engine's)
    bool start = true;   // emitting at once
};
// Reads an emitter file. A textureFileName without "/" is looked for beside the file;
// one with "/" is an asset path. Never null: on a bad or missing file, one diagnostic
// line and an emitter that emits nothing.
std::shared_ptr<ParticleEmitter> loadEmitter(const Assets& assets, Diagnostics& diag, const EmitterFile& file);
std::shared_ptr<ParticleEmitter> loadEmitter(const Assets& assets, Diagnostics& diag, Random& random,
                                             const std::string& jsonPath);

// Steps the emitter every frame by the frame's time; the listener removes itself once the
// emitter is gone or removed from the tree. `events` must outlive it (the engine's does).
ListenerId runOnFrames(Events& events, const std::shared_ptr<ParticleEmitter>& emitter);

}  // namespace engine
