// The particle emitter on the virtual clock: counts, lifetimes, motion, drawing and
// bad records. The fixture "spark": 10 particles of 1 s, shot upwards at 100 a second.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/engine.h"
#include "engine/include/engine/particles.h"
#include "engine/include/engine/resources.h"

using namespace engine;

namespace {

const std::string kDir = std::string(ORBELUNE_FIXTURES) + "/particles";
// One frame at 60 a second, in milliseconds. The tests count in frames: 6 are 0.1 s, 30 are half a
// second and 60 are one second.
constexpr double kFrameMs = 1000.0 / 60.0;

// The members are built in the order they are declared, and assets takes the address of diag, so
// diag stays first. The random source has a fixed seed, which makes each test repeatable.
struct Emitters : ::testing::Test {
    Diagnostics diag;
    Assets assets{kDir, &diag};
    Random random{7};

    // Also checks that loading reported nothing, so a broken fixture file fails here and not later
    // in some count.
    std::shared_ptr<ParticleEmitter> spark() {
        auto e = loadEmitter(assets, diag, random, "spark.json");
        EXPECT_TRUE(diag.history().empty());
        return e;
    }
    // Drives the emitter by hand in steps of one frame, without an engine or its frame loop.
    static void frames(ParticleEmitter& e, int n) {
        for (int i = 0; i < n; ++i) e.update(kFrameMs);
    }
};

// The emitter draws through its first child. The result is null if that child is not a Mesh, so
// check it before use.
std::shared_ptr<Mesh> meshOf(ParticleEmitter& e) { return std::dynamic_pointer_cast<Mesh>(e.child(0)); }

}  // namespace

TEST_F(Emitters, ReadsTheRecordAndFindsTheTextureBesideIt) {
    auto e = spark();
    const EmitterParams& p = e->params();
    EXPECT_EQ(p.maxParticles, 10);
    EXPECT_FLOAT_EQ(p.speed, 100);
    EXPECT_FLOAT_EQ(p.startColor.g, 0.5f);
    EXPECT_FLOAT_EQ(p.finishColor.a, 0);
    EXPECT_EQ(p.blendFuncDestination, 1);
    EXPECT_EQ(p.textureFileName, "spark.png");  // no folder: the record's own (the root here)
    EXPECT_NE(e->texture().find("spark.png"), std::string::npos);
    EXPECT_TRUE(e->emitting());
}

TEST_F(Emitters, CountsFollowTheRateAndTheCap) {
    auto e = spark();  // 10 a second, each living 1 s, 10 at most
    // Half a second at 10 a second gives 5 particles, and the next half second fills the cap of
    // 10.
    frames(*e, 30);
    EXPECT_EQ(e->particleCount(), 5u);
    frames(*e, 30);
    EXPECT_EQ(e->particleCount(), 10u);
    frames(*e, 60);
    EXPECT_EQ(e->particleCount(), 10u);  // as many born as die
    // Stopping ends the births but leaves the living particles to run out their time.
    e->stop();
    frames(*e, 30);
    EXPECT_EQ(e->particleCount(), 5u);  // the older half has lived its second
    frames(*e, 30);
    EXPECT_EQ(e->particleCount(), 0u);
    // The second spent stopped is not made up for: 0.1 s after the restart there is one particle,
    // not a burst.
    e->start();
    frames(*e, 6);
    EXPECT_EQ(e->particleCount(), 1u);
}

TEST_F(Emitters, EachParticleLivesItsLifespan) {
    auto e = spark();
    // params() gives access to the live parameters, so a change after loading still takes effect.
    // The duration is in seconds.
    e->params().duration = 0.1f;  // one particle at 0.1 s, then no more
    frames(*e, 6);
    ASSERT_EQ(e->particleCount(), 1u);
    EXPECT_FALSE(e->emitting());
    frames(*e, 59);  // 0.1 s + 59 frames: a frame short of its second
    EXPECT_EQ(e->particleCount(), 1u);
    EXPECT_NEAR(e->particles()[0].timeToLive, 1.0 / 60.0, 1e-4);
    frames(*e, 1);
    EXPECT_EQ(e->particleCount(), 0u);
}

TEST_F(Emitters, ParticlesMoveUpGrowSmallerAndFade) {
    auto e = spark();
    e->params().duration = 0.1f;
    frames(*e, 6);
    frames(*e, 30);  // half a second after its birth
    ASSERT_EQ(e->particleCount(), 1u);
    const Particle& q = e->particles()[0];
    // A speed of 100 a second for half a second gives 50. Half of the 1 s life is over, so the
    // alpha, which ends at 0, stands at 0.5.
    EXPECT_NEAR(q.y, 50, 0.5);  // designer y: up
    EXPECT_NEAR(q.x, 0, 1e-3);
    EXPECT_NEAR(q.size, 15, 0.2);
    EXPECT_NEAR(q.color.a, 0.5f, 0.01f);
    EXPECT_NEAR(q.rotation, 45, 0.5);
    auto mesh = meshOf(*e);
    ASSERT_TRUE(mesh);
    // One particle is one quad: four corners shared by two triangles, hence six indices.
    ASSERT_EQ(mesh->vertices.size(), 4u);
    ASSERT_EQ(mesh->indices.size(), 6u);
    EXPECT_EQ(mesh->blend, BlendMode::Add);
    // The mean of the four corners is the centre of the quad, whatever its rotation. The
    // particle's y of 50 turns into -50 in the mesh, because the sign flips between the two.
    float cy = 0;
    for (const auto& v : mesh->vertices) cy += v.y / 4;
    EXPECT_NEAR(cy, -50, 0.5);  // drawn above the source on our y-down screen
    EXPECT_NEAR(mesh->vertices[0].color.a, 0.5f, 0.01f);
}

TEST_F(Emitters, GravityAndRadialModes) {
    EmitterParams g{.maxParticles = 1, .particleLifespan = 2, .gravityx = 0, .gravityy = -100};
    auto fall = ParticleEmitter::create(g, {}, 1);
    fall->start();
    frames(*fall, 120);  // half a particle a second: the first is born at 2 s
    EXPECT_EQ(fall->particleCount(), 1u);
    // The exact fall is 100 / 2 = 50. Adding up the motion frame by frame can differ from that by
    // about 0.83, which the tolerance of 1.5 allows for.
    frames(*fall, 60);
    // One second of falling from rest: y = -g t^2 / 2.
    EXPECT_NEAR(fall->particles()[0].y, -50, 1.5);

    // In this mode the distance from the source shrinks from maxRadius to minRadius over the life
    // of the particle. It is born at 1 s, so half a second later it is 50 away. It also turns, so
    // the test looks at the distance and not at x and y.
    EmitterParams r{.maxParticles = 1,
                    .particleLifespan = 1,
                    .emitterType = 1,
                    .maxRadius = 100,
                    .minRadius = 0,
                    .rotatePerSecond = 90};
    auto swirl = ParticleEmitter::create(r, {}, 1);
    swirl->start();
    frames(*swirl, 60);
    ASSERT_EQ(swirl->particleCount(), 1u);
    frames(*swirl, 30);
    const Particle& q = swirl->particles()[0];
    EXPECT_NEAR(std::hypot(q.x, q.y), 50, 1.0);
}

TEST_F(Emitters, TheSameSeedGivesTheSameParticles) {
    // The wide variances of angle and speed make each particle depend on the random numbers;
    // without them different seeds could give equal results.
    EmitterParams p{.maxParticles = 20,
                    .particleLifespan = 1,
                    .angle = 0,
                    .angleVariance = 180,
                    .speed = 50,
                    .speedVariance = 40};
    auto a = ParticleEmitter::create(p, {}, 42), b = ParticleEmitter::create(p, {}, 42),
         c = ParticleEmitter::create(p, {}, 43);
    for (auto* e : {a.get(), b.get(), c.get()}) {
        e->start();
        frames(*e, 45);
    }
    // Must hold before the loop, which indexes the particles of b by the count of a.
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (size_t i = 0; i < a->particleCount(); ++i) {
        EXPECT_FLOAT_EQ(a->particles()[i].x, b->particles()[i].x);
        EXPECT_FLOAT_EQ(a->particles()[i].y, b->particles()[i].y);
    }
    EXPECT_NE(a->particles()[0].x, c->particles()[0].x);
}

TEST_F(Emitters, AHugeStepIsBounded) {
    auto e = spark();
    // 1e12 ms at 10 a second would be 10^10 births. The emitter must come back with just its cap
    // of 10, and then ignore a step that is not a number or is negative.
    e->update(1e12);
    EXPECT_EQ(e->particleCount(), 10u);
    e->update(std::nan(""));
    e->update(-5);
    EXPECT_EQ(e->particleCount(), 10u);
}

TEST_F(Emitters, BadRecordsGiveOneLineAndNothing) {
    // In turn: text that breaks off, a record that is not an object, a wrong type, a count that is
    // too large, a negative count, a speed beyond the range of a float, an unknown emitter type
    // and a texture name that is not a string.
    const char* cases[] = {
        "{\"maxParticles\": 10",  "[1, 2, 3]",          "{\"maxParticles\": \"ten\"}", "{\"maxParticles\": 1e9}",
        "{\"maxParticles\": -1}", "{\"speed\": 1e300}", "{\"emitterType\": 3}",        "{\"textureFileName\": 5}",
    };
    for (const char* text : cases) {
        // A fresh log per case, so the count of one line belongs to this record alone.
        Diagnostics d;
        EXPECT_FALSE(parseEmitterParams(text, d)) << text;
        EXPECT_EQ(d.history().size(), 1u) << text;
    }
    Diagnostics d;
    // An empty object is a valid record: absent fields take their defaults.
    auto defaults = parseEmitterParams("{}", d);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->maxParticles, 0);
    EXPECT_FLOAT_EQ(defaults->duration, -1);
}

TEST_F(Emitters, AMissingFileOrImageGivesOneLine) {
    // A missing record still gives an emitter that can be updated; it just never has a particle in
    // these two seconds.
    auto e = loadEmitter(assets, diag, random, "presets/none.json");
    EXPECT_EQ(diag.history().size(), 1u);
    frames(*e, 120);
    EXPECT_EQ(e->particleCount(), 0u);
    // An image that is missing or lies outside the asset root: untextured quads, one line.
    for (const char* file : {"noimage.json", "outside.json"}) {
        diag.clearHistory();
        auto f = loadEmitter(assets, diag, random, file);
        EXPECT_EQ(diag.history().size(), 1u) << file;
        EXPECT_TRUE(f->texture().empty()) << file;
        frames(*f, 60);
        // A missing texture doesn't stop the emission: two particles with four corners each make
        // the 8 vertices.
        EXPECT_EQ(f->particleCount(), 2u) << file;
        EXPECT_EQ(meshOf(*f)->vertices.size(), 8u) << file;
    }
}

TEST(EmitterFrames, RunsOnTheFrameLoopUntilRemoved) {
    Engine engine{EngineOptions{.assetRoot = kDir, .device = {}, .seed = 5, .contentHeight = 1536}};
    auto e = loadEmitter(engine.assets, engine.diag, engine.random, "spark.json");
    engine.stage->insert(e);
    // The engine may have frame listeners of its own, so the test compares with this count and not
    // with zero.
    const size_t before = engine.events.frameListenerCount();
    runOnFrames(engine.events, e);
    EXPECT_EQ(engine.events.frameListenerCount(), before + 1);
    engine.advance(500);
    EXPECT_EQ(e->particleCount(), 5u);
    e->removeSelf();
    // The listener has to be gone after one more frame; the test doesn't ask that removeSelf drops
    // it at once.
    engine.step();
    EXPECT_EQ(engine.events.frameListenerCount(), before);
}
