// The particle emitter: reading the designer's parameter record, simulating on the
// virtual clock and drawing one batch of quads.
#include "engine/include/engine/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/include/engine/clock.h"
#include "engine/include/engine/diag.h"
#include "engine/include/engine/resources.h"
#include "engine/src/json_depth.h"

namespace engine {

namespace {

using json = nlohmann::json;

constexpr int kMaxParticles = 20000;
// Also keeps the rounding to int in whole() well inside the range of int.
constexpr double kMaxMagnitude = 1e7;
constexpr double kStepSeconds = 1.0 / 60.0;
constexpr double kMaxStepSeconds = 10.0;  // a longer step simulates its last 10 s only
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// Missing or null keys leave the defaults of EmitterParams in place. The first bad value fills
// error, after which num() does nothing, so a bad record yields a single diagnostic and no
// parameters.
std::optional<EmitterParams> parseEmitterParams(std::string_view text, Diagnostics& diag, std::string_view sourceName) {
    const std::string source(sourceName);
    auto bad = [&](const std::string& why) -> std::optional<EmitterParams> {
        diag.line(source + ": bad emitter: " + why);
        return std::nullopt;
    };
    // Checked on the raw text before the parser sees it; 32 levels pass and 33 are refused.
    if (jsonNestingDepth(text) > 32) return bad("nested too deeply");
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // tested on the next line.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) return bad("not JSON");
    if (!root.is_object()) return bad("not a JSON object");

    EmitterParams p;
    std::string error;
    auto num = [&](const char* key, float& out) {
        auto it = root.find(key);
        if (it == root.end() || it->is_null() || !error.empty()) return;
        if (!it->is_number()) {
            error = std::string("\"") + key + "\" is not a number";
            return;
        }
        const double v = it->get<double>();
        if (!std::isfinite(v) || std::fabs(v) > kMaxMagnitude) {
            error = std::string("\"") + key + "\" out of range";
            return;
        }
        out = float(v);
    };
    // Goes through num() to share its checks, then rounds to the nearest whole number: 0.6 becomes
    // 1. After an error, v still holds the old value.
    auto whole = [&](const char* key, int& out) {
        float v = float(out);
        num(key, v);
        out = int(std::lround(v));
    };
    // Builds four keys from the prefix: "startColor" reads "startColorRed" and so on to
    // "startColorAlpha".
    auto color = [&](const char* prefix, Color& c) {
        const std::string base(prefix);
        num((base + "Red").c_str(), c.r);
        num((base + "Green").c_str(), c.g);
        num((base + "Blue").c_str(), c.b);
        num((base + "Alpha").c_str(), c.a);
    };
    // Kept as a float so the range can be tested before rounding. A record without the key gets 0
    // and so an emitter that produces no particles.
    float maxParticles = 0;
    num("maxParticles", maxParticles);
    num("particleLifespan", p.particleLifespan);
    num("particleLifespanVariance", p.particleLifespanVariance);
    num("angle", p.angle);
    num("angleVariance", p.angleVariance);
    num("speed", p.speed);
    num("speedVariance", p.speedVariance);
    num("sourcePositionVariancex", p.sourcePositionVariancex);
    num("sourcePositionVariancey", p.sourcePositionVariancey);
    num("gravityx", p.gravityx);
    num("gravityy", p.gravityy);
    num("radialAcceleration", p.radialAcceleration);
    num("radialAccelVariance", p.radialAccelVariance);
    num("tangentialAcceleration", p.tangentialAcceleration);
    num("tangentialAccelVariance", p.tangentialAccelVariance);
    num("startParticleSize", p.startParticleSize);
    num("startParticleSizeVariance", p.startParticleSizeVariance);
    num("finishParticleSize", p.finishParticleSize);
    num("finishParticleSizeVariance", p.finishParticleSizeVariance);
    color("startColor", p.startColor);
    color("startColorVariance", p.startColorVariance);
    color("finishColor", p.finishColor);
    color("finishColorVariance", p.finishColorVariance);
    num("rotationStart", p.rotationStart);
    num("rotationStartVariance", p.rotationStartVariance);
    num("rotationEnd", p.rotationEnd);
    num("rotationEndVariance", p.rotationEndVariance);
    num("duration", p.duration);
    whole("emitterType", p.emitterType);
    num("maxRadius", p.maxRadius);
    num("maxRadiusVariance", p.maxRadiusVariance);
    num("minRadius", p.minRadius);
    num("minRadiusVariance", p.minRadiusVariance);
    num("rotatePerSecond", p.rotatePerSecond);
    num("rotatePerSecondVariance", p.rotatePerSecondVariance);
    whole("blendFuncSource", p.blendFuncSource);
    whole("blendFuncDestination", p.blendFuncDestination);
    if (error.empty()) {
        if (auto it = root.find("textureFileName"); it != root.end() && !it->is_null()) {
            if (it->is_string()) p.textureFileName = it->get<std::string>();
            else error = "\"textureFileName\" is not a string";
        }
    }
    if (!error.empty()) return bad(error);
    // Tests the unrounded value, so 20000.4 is refused although it would round to the limit.
    if (maxParticles < 0 || maxParticles > kMaxParticles) return bad("\"maxParticles\" out of range");
    p.maxParticles = int(std::lround(maxParticles));
    if (p.emitterType != 0 && p.emitterType != 1) return bad("unknown \"emitterType\"");
    return p;
}

// ---- Emitter --------------------------------------------------------------------

ParticleEmitter::ParticleEmitter(EmitterParams params, std::string texture, uint64_t seed)
    : Group(ObjectKind::Group), params_(std::move(params)), texture_(std::move(texture)), random_(seed) {
    // The emitter keeps this one mesh for life; redraw() refills it in place.
    mesh_ = std::make_shared<Mesh>();
    mesh_->texture = texture_;
    insert(mesh_);
}

std::shared_ptr<ParticleEmitter> ParticleEmitter::create(EmitterParams params, std::string texture, uint64_t seed) {
    return std::make_shared<ParticleEmitter>(std::move(params), std::move(texture), seed);
}

// Clearing the clock gives a restarted emitter its full duration again, and clearing the credit
// drops any fraction of a birth left over. Living particles are kept.
void ParticleEmitter::start() {
    emitting_ = true;
    emitClock_ = 0;
    emitCredit_ = 0;
}

// Ends births only; update() goes on moving and ageing the particles that are left.
void ParticleEmitter::stop() { emitting_ = false; }

void ParticleEmitter::clear() {
    particles_.clear();
    redraw();
}

// Every var() call takes the next random number, so the order of these lines is part of the
// result: adding, removing or swapping a draw changes what a given seed produces.
void ParticleEmitter::emit() {
    const EmitterParams& p = params_;
    auto var = [&](float v) { return v * random_.uniform(-1.0f, 1.0f); };
    Particle q;
    q.lifespan = std::max(0.0f, p.particleLifespan + var(p.particleLifespanVariance));
    q.timeToLive = q.lifespan;
    // Divisor for the per-second deltas below; the floor keeps a lifespan of 0 from dividing by
    // zero.
    const float life = std::max(q.lifespan, 1e-6f);
    // Designer space (y up) until drawn.
    q.x = var(p.sourcePositionVariancex);
    q.y = var(p.sourcePositionVariancey);
    const float a = (p.angle + var(p.angleVariance)) * kDegToRad;
    const float speed = p.speed + var(p.speedVariance);
    q.vx = std::cos(a) * speed;
    q.vy = std::sin(a) * speed;
    q.radialAccel = p.radialAcceleration + var(p.radialAccelVariance);
    q.tangentialAccel = p.tangentialAcceleration + var(p.tangentialAccelVariance);
    // In this mode the particle circles the emitter's origin, so the position drawn above is
    // overwritten and the velocity goes unused. The radius runs in a straight line to its end
    // value: 100 to 20 over 2 s gives a delta of -40 per second. The turning rate is stored in
    // radians, despite the field's name.
    if (p.emitterType == 1) {
        q.radius = p.maxRadius + var(p.maxRadiusVariance);
        const float end = p.minRadius + var(p.minRadiusVariance);
        q.radiusDelta = (end - q.radius) / life;
        q.angle = a;
        q.degreesPerSecond = (p.rotatePerSecond + var(p.rotatePerSecondVariance)) * kDegToRad;
        q.x = std::cos(q.angle) * q.radius;
        q.y = std::sin(q.angle) * q.radius;
    }
    q.size = std::max(0.0f, p.startParticleSize + var(p.startParticleSizeVariance));
    // A finish size of exactly -1 means the particle keeps its starting size: the delta becomes 0
    // and no random number is drawn for it.
    const float endSize = p.finishParticleSize == -1
                              ? q.size
                              : std::max(0.0f, p.finishParticleSize + var(p.finishParticleSizeVariance));
    q.sizeDelta = (endSize - q.size) / life;
    q.rotation = p.rotationStart + var(p.rotationStartVariance);
    q.rotationDelta = (p.rotationEnd + var(p.rotationEndVariance) - q.rotation) / life;
    // Both end colours are clamped before the delta is taken, so the straight run between them
    // stays within 0 to 1 apart from rounding.
    const Color c0{clamp01(p.startColor.r + var(p.startColorVariance.r)),
                   clamp01(p.startColor.g + var(p.startColorVariance.g)),
                   clamp01(p.startColor.b + var(p.startColorVariance.b)),
                   clamp01(p.startColor.a + var(p.startColorVariance.a))};
    const Color c1{clamp01(p.finishColor.r + var(p.finishColorVariance.r)),
                   clamp01(p.finishColor.g + var(p.finishColorVariance.g)),
                   clamp01(p.finishColor.b + var(p.finishColorVariance.b)),
                   clamp01(p.finishColor.a + var(p.finishColorVariance.a))};
    q.color = c0;
    q.colorDelta = {(c1.r - c0.r) / life, (c1.g - c0.g) / life, (c1.b - c0.b) / life, (c1.a - c0.a) / life};
    particles_.push_back(q);
}

// Cuts the elapsed time into steps of at most 1/60 s, so motion and births depend little on the
// frame rate: 40 ms becomes two full steps and one of about 6.7 ms. A zero, negative or non-finite
// time only rebuilds the mesh.
void ParticleEmitter::update(double dtMs) {
    if (!std::isfinite(dtMs) || dtMs <= 0) {
        redraw();
        return;
    }
    double total = std::min(dtMs / 1000.0, kMaxStepSeconds);
    const EmitterParams& p = params_;
    const int cap = std::clamp(p.maxParticles, 0, kMaxParticles);
    // The small threshold keeps a rounding remainder from running as one more step.
    while (total > 1e-12) {
        const double step = std::min(total, kStepSeconds);
        total -= step;
        const float dt = float(step);
        // Age and move the living.
        for (size_t i = 0; i < particles_.size();) {
            Particle& q = particles_[i];
            q.timeToLive -= dt;
            if (q.timeToLive <= 1e-6f) {
                // The last particle fills the gap, which avoids shifting the rest but changes the
                // drawing order. The index stays put, because the particle moved in has not been
                // aged in this step yet.
                q = particles_.back();
                particles_.pop_back();
                continue;
            }
            if (p.emitterType == 1) {
                q.angle += q.degreesPerSecond * dt;
                q.radius += q.radiusDelta * dt;
                q.x = std::cos(q.angle) * q.radius;
                q.y = std::sin(q.angle) * q.radius;
            } else {
                float rx = 0, ry = 0;
                const float len = std::sqrt(q.x * q.x + q.y * q.y);
                // At the origin there is no outward direction; rx and ry stay 0, so only gravity
                // acts there.
                if (len > 1e-6f) rx = q.x / len, ry = q.y / len;
                // The outward direction turned a quarter anticlockwise with y up: (1, 0) gives (0,
                // 1). A positive tangential acceleration therefore pushes anticlockwise in
                // designer space.
                const float tx = -ry, ty = rx;
                const float ax = rx * q.radialAccel + tx * q.tangentialAccel + p.gravityx;
                const float ay = ry * q.radialAccel + ty * q.tangentialAccel + p.gravityy;
                // Velocity is updated before position, so the new velocity already moves the
                // particle in this step.
                q.vx += ax * dt;
                q.vy += ay * dt;
                q.x += q.vx * dt;
                q.y += q.vy * dt;
            }
            q.size = std::max(0.0f, q.size + q.sizeDelta * dt);
            q.rotation += q.rotationDelta * dt;
            q.color = {q.color.r + q.colorDelta.r * dt, q.color.g + q.colorDelta.g * dt,
                       q.color.b + q.colorDelta.b * dt, q.color.a + q.colorDelta.a * dt};
            ++i;
        }
        // Emit the newborn.
        if (emitting_) {
            // Births are spread so that the count settles near the cap: 100 particles living 2 s
            // need 50 a second, or about 0.83 credit per full step. With a lifespan of 0 or less,
            // a full step earns the whole cap.
            const double rate = p.particleLifespan > 0 ? cap / double(p.particleLifespan) : double(cap) / kStepSeconds;
            // The ceiling stops credit from piling up while the cap blocks births, which would
            // otherwise be paid out later as a long burst.
            emitCredit_ = std::min(emitCredit_ + rate * step, double(cap) + 1);
            // The tolerance lets fractions that add up to just under 1 through rounding still
            // count as a whole birth. Newborns come after the movement loop, so they first age in
            // the next step.
            while (emitCredit_ >= 1.0 - 1e-9 && int(particles_.size()) < cap) {
                emit();
                emitCredit_ -= 1.0;
            }
            // A birth allowed by the tolerance can leave the credit slightly below zero.
            emitCredit_ = std::max(emitCredit_, 0.0);
            emitClock_ += step;
            // A negative duration never ends the emission. Reaching the duration stops births but
            // leaves living particles to run out their time.
            if (p.duration >= 0 && secondsReached(double(p.duration), emitClock_)) emitting_ = false;
        }
    }
    redraw();
}

// Rebuilds the whole mesh from the particle list, so anything that changes particles_ has to call
// this before the change shows.
void ParticleEmitter::redraw() {
    mesh_->texture = texture_;
    // Only a destination value of 1 selects Add; every other value draws as Normal, and the source
    // factor is not consulted.
    mesh_->blend = params_.blendFuncDestination == 1 ? BlendMode::Add : BlendMode::Normal;
    mesh_->vertices.clear();
    mesh_->indices.clear();
    mesh_->vertices.reserve(particles_.size() * 4);
    mesh_->indices.reserve(particles_.size() * 6);
    static constexpr float quadCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static constexpr float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Particle& q : particles_) {
        if (q.size <= 0) continue;
        const float h = q.size * 0.5f, r = q.rotation * kDegToRad, cs = std::cos(r), sn = std::sin(r);
        // Adding the delta step by step can carry a channel slightly past its end, so it is
        // clamped for drawing while the stored colour stays as it is.
        const Color c{clamp01(q.color.r), clamp01(q.color.g), clamp01(q.color.b), clamp01(q.color.a)};
        // Taken from the vertex count and not the particle's index, because particles of size 0
        // are skipped.
        const int base = int(mesh_->vertices.size());
        for (int k = 0; k < 4; ++k) {
            // Only the centre has its y flipped; the corner offsets are already in screen space.
            // With size 10 and rotation 90, the corner offset (5, -5) turns to (5, 5), from top
            // right to bottom right.
            const float lx = quadCorners[k][0] * h, ly = quadCorners[k][1] * h;
            MeshVertex v;
            v.x = q.x + cs * lx - sn * ly;   // turned clockwise on screen
            v.y = -q.y + sn * lx + cs * ly;  // designer y up, screen y down
            v.u = uvs[k][0];
            v.v = uvs[k][1];
            v.color = c;
            mesh_->vertices.push_back(v);
        }
        // Two triangles sharing the diagonal from corner 0 to corner 2; a base of 4 gives 4, 5, 6
        // and 6, 7, 4.
        for (int i : {0, 1, 2, 2, 3, 0}) mesh_->indices.push_back(base + i);
    }
}

// ---- Loading ----------------------------------------------------------------------

std::shared_ptr<ParticleEmitter> loadEmitter(const Assets& assets, Diagnostics& diag, const EmitterFile& f) {
    // Stays empty when the file is absent, unreadable or refused by the parser. The caller then
    // still gets an emitter, built from default parameters without a texture, and start() is not
    // called on it.
    std::optional<EmitterParams> params;
    if (!assets.exists(f.file)) {
        diag.line("emitter \"" + f.file + "\" cannot be read");
    } else if (auto text = assets.readText(f.file)) {
        params = parseEmitterParams(*text, diag, f.file);
    }
    if (!params) return ParticleEmitter::create(EmitterParams{}, {}, f.seed);
    // A texture named without a folder lies beside the record.
    std::string tex = params->textureFileName;
    // "fx/rain.json" naming "drop.png" gives "fx/drop.png". A name that contains a slash is used
    // as written.
    if (!tex.empty() && tex.find('/') == std::string::npos)
        if (auto slash = f.file.rfind('/'); slash != std::string::npos) tex = f.file.substr(0, slash + 1) + tex;
    params->textureFileName = tex;
    std::string resolved;
    if (!tex.empty()) {
        // A missing image is reported but does not stop the load; the emitter is made with an
        // empty texture path.
        if (!assets.exists(tex)) diag.line(f.file + ": particle image \"" + tex + "\" is missing");
        else if (auto full = assets.resolve(tex)) resolved = *full;
    }
    auto e = ParticleEmitter::create(std::move(*params), resolved, f.seed);
    if (f.start) e->start();
    return e;
}

std::shared_ptr<ParticleEmitter> loadEmitter(const Assets& assets, Diagnostics& diag, Random& random,
                                             const std::string& jsonPath) {
    // Each load draws its seed from the caller's generator, so the order of loads decides which
    // seed an emitter gets.
    return loadEmitter(assets, diag, EmitterFile{.file = jsonPath, .seed = random.next(), .start = true});
}

ListenerId runOnFrames(Events& events, const std::shared_ptr<ParticleEmitter>& emitter) {
    // The listener holds no ownership, so it does not keep the emitter alive. On the first frame
    // after the emitter is gone or removed, it unregisters itself.
    std::weak_ptr<ParticleEmitter> weak = emitter;
    Events* ev = &events;
    // The callback needs its own id, which exists only once addFrameListener has returned. The
    // shared holder is captured first and filled by the assignment, so the callback reads the
    // final value.
    auto id = std::make_shared<ListenerId>(0);
    *id = events.addFrameListener([weak, ev, id](const FrameEvent& f) {
        auto e = weak.lock();
        if (!e || e->removed()) {
            ev->removeFrameListener(*id);
            return;
        }
        e->update(f.dt);
    });
    return *id;
}

}  // namespace engine
