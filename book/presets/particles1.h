#pragma once
// Image-particle presets: plain images moved by the tagged tweens of animpresets and by
// stashed timers of gal, so the page change ends them all.
//
//     book.particles1->smoke({.imgFile = "images/com/smoke.png", .imgW = 255, .imgH = 255,
//                             .group = groups["smoke"], .number = 60, .xStart = 700,
//                             .yStart = 900, .yEnd = -255, .speed = 2});
//     book.particles1->smokeAlter({.xStart = bone.x, .yStart = bone.y});  // every frame
//
// Offered for page scripts as well: rings, sparkles, rain (with rainAlter), sunRays,
// beams and starTwinkle. smokeAlter and rainAlter act on the latest plume / rain.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/include/engine/display.h"
#include "engine/include/engine/scope.h"
#include "engine/include/engine/types.h"

namespace book {

class Book;

struct SmokeOptions {
    std::string imgFile{};                   // required: the particle image
    float imgW = 0, imgH = 0;                // required: its size
    std::shared_ptr<engine::Group> group{};  // required: receives the particles
    int number = 0;                          // required
    float xStart = 0, yStart = 0;            // required: the source
    std::optional<float> xEnd{};             // mean x at the top; default xStart
    float yEnd = 0;                          // required: y at the top of the rise
    float xSpread = 100;                     // own end x within xSpread either side of xEnd
    float speed = 1;                         // seconds per 100 units of rise
    float scale = 1;                         // scale at the top; a particle leaves at 0.1 x scale
    float alpha = 1;                         // never tweened
    engine::Color color{0.27f, 0.23f, 0.22f, 1};
};

struct SmokeAlterOptions {
    std::optional<float> xStart{}, yStart{}, xEnd{}, yEnd{};
};

struct RingsOptions {
    std::shared_ptr<engine::Group> group{};
    float x = 0, y = 0;
};

struct SparklesOptions {
    float x = 0, y = 0;                      // where the particles start
    std::string image{};                     // particle image
    std::shared_ptr<engine::Group> group{};  // receives the particles; default the stage
};

struct RainOptions {
    std::shared_ptr<engine::Group> group{};  // required
    std::string file{};                      // required: drop image
    float width = 0, height = 0;             // required: its size
    float rotation = 0;                      // degrees; also the direction of travel
    int count = 0;                           // required: number of drops
    float alpha = 1;
    float scale = 1;                      // depth scale = depth x 0.15 x scale
    float speed = 1;                      // step factor = 0.1 x speed
    std::string blend = "add";            // blend mode of the drops
    std::optional<engine::Color> fill{};  // tint; the drops keep their colours without it
};

struct RainAlterOptions {
    std::optional<float> speed{};  // replaces the step factor as it stands
    std::optional<int> count{};    // added to the rain's count
};

struct SunRaysOptions {
    std::string obj{};  // ray image
    float objW = 0, objH = 0;
    int number = 36;
    std::shared_ptr<engine::Group> group{};  // re-anchored at its centre
    std::optional<float> alpha{};            // alpha of every ray; 1 when absent
    int seed = 0;                            // angle jitter, degrees either side
    double time = 60000;                     // ms for one turn of the group
    bool blink = true;                       // rays fade out and in (with "rotation")
    std::string animation{};                 // "rotation", or none: the rays stand still
};

struct BeamsOptions {
    std::string file{};
    float width = 0, height = 0;
    std::shared_ptr<engine::Group> group{};
    float x = 0, y = 0;  // where every ray starts
    int count = 0;
};

struct StarKind {
    std::string file{};
    float w = 0, h = 0;
};

struct StarTwinkleOptions {
    // One star image (its size in w and h), or a list of kinds.
    std::variant<std::string, std::vector<StarKind>> obj{};
    float w = 0, h = 0;
    int count = 20;  // stars of each kind
    std::shared_ptr<engine::Group> group{};
    std::optional<float> X1{}, X2{};  // default 0, screen width
    std::optional<float> Y1{}, Y2{};  // default 0, screen height
    engine::Color fill{1, 1, 1, 1};
    int time = 2;              // longest twinkle, ms (at least 1)
    std::string scale = "on";  // "on": grow from 0.1 while fading in
    float alpha = 1;
};

// A smoke particle's own values for its current rise.
struct SmokeParticle {
    std::weak_ptr<engine::ImageObject> obj{};
    float xEnd = 0;   // own end x
    double time = 0;  // seconds of the current rise
};

// A rain drop's own values.
struct RainDrop {
    std::weak_ptr<engine::ImageObject> obj{};
    int depth = 1;
    float scale = 0;             // its depth scale
    float wCur = 0, hCur = 0;    // its turned bounding box at that scale
    float xOrig = 0, yOrig = 0;  // where it was first put
};

class Particles1 {
public:
    explicit Particles1(Book& book);
    ~Particles1();
    Particles1(const Particles1&) = delete;
    Particles1& operator=(const Particles1&) = delete;

    void smoke(const SmokeOptions& o);
    void smokeAlter(const SmokeAlterOptions& o);

    void rings(const RingsOptions& o);
    void sparkles(const SparklesOptions& o);
    void rain(const RainOptions& o);
    void rainAlter(const RainAlterOptions& o);
    void sunRays(const SunRaysOptions& o);
    void beams(const BeamsOptions& o);
    void starTwinkle(const StarTwinkleOptions& o);

    // The latest rain's tick and the step of one of its drops.
    void animate();
    void animateObject(RainDrop& d);

    // Read-only views of the latest plume and rain (page scripts and checks).
    const std::vector<SmokeParticle>* smokeParticles() const;
    const std::vector<RainDrop>* rainDrops() const;
    int runningCount() const { return running_; }  // stash numbers of rain and blink timers
    int starCalls() const { return starCalls_; }

    Book& book;

private:
    struct Plume;
    struct Rain;
    struct Rays;
    struct Beam;
    static void rise(const std::shared_ptr<Plume>& p, size_t i);
    static void respawn(const std::shared_ptr<Plume>& p, size_t i);
    void spawnDrop(Rain& r, int i);
    void depth(Rain& r, RainDrop& d);
    void animateObject(Rain& r, RainDrop& d);
    static void blinkRay(const std::shared_ptr<Rays>& r, std::weak_ptr<engine::ImageObject> ray);
    static void flicker(const std::shared_ptr<Beam>& b, std::weak_ptr<engine::ImageObject> ray);
    void placeStar(std::weak_ptr<engine::ImageObject> star, const StarTwinkleOptions& o, float X1, float X2, float Y1,
                   float Y2);
    std::string nextRunningName() { return "rain" + std::to_string(++running_); }

    std::shared_ptr<Plume> plume_{};  // the latest plume
    std::shared_ptr<Rain> rain_{};    // the latest rain
    int running_ = 0;
    int starCalls_ = 0;
    engine::Scope scope_;  // what the module starts ends with it
};

}  // namespace book
