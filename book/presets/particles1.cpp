/*
 * Runs image-particle effects as chains of callbacks: a tween or timer ends, its callback moves
 * the image back to a start and begins the next leg. Smoke, blinking rays, beams and stars loop
 * through animpresets tweens, while rain is stepped drop by drop from one repeating timer per
 * rain. Per-effect state sits in shared structs that the callbacks capture, and images are held
 * there by weak pointers, so a chain stops once its image is removed. Static callbacks test the
 * module's scope through `owner` before they touch `self`. Only the newest plume and rain can be
 * changed later, through plume_ and rain_.
 */
#include "book/presets/particles1.h"

#include <cmath>

#include "book/book.h"
#include "book/framework/anchorgroups.h"
#include "book/framework/animpresets.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Width and height of the bounding box of a w x h box turned by deg degrees.
engine::Size turnedBox(float w, float h, float deg) {
    // The absolute values make the result the same in every quadrant. A 60 x 6 box at 90 degrees
    // gives 6 x 60.
    const double c = std::fabs(std::cos(deg * kDegToRad)), s = std::fabs(std::sin(deg * kDegToRad));
    return {float(w * c + h * s), float(w * s + h * c)};
}

// Read from the device at each call, not cached, so the rain edges use the size current at that
// tick.
double screenW(const Book& b) { return b.device->screenWidth; }
double screenH(const Book& b) { return b.device->screenHeight; }

// Rounds to the nearest integer, halves away from zero, because the random ranges take integers:
// -255.5 becomes -256.
int whole(double v) { return int(std::lround(v)); }

// A weak pointer can still lock after its object was removed from the display, as long as someone
// holds it, so both conditions are tested.
bool gone(const std::shared_ptr<engine::DisplayObject>& o) { return !o || o->removed(); }

}  // namespace

// ---------------------------------------------------------------------------
// State of the running presets. Their tween and timer callbacks hold them, so an
// earlier plume or rain runs on after a later one has taken the module's companion.

struct Particles1::Plume {
    Particles1* self = nullptr;  // reached only while `owner` lives
    engine::ScopeWatch owner{};
    float xStart = 0, yStart = 0, xEnd = 0, yEnd = 0;
    float xSpread = 100, speed = 1, scale = 1;
    std::vector<SmokeParticle> particles{};
    // The scale at which a particle leaves the source: a tenth of the final scale. Kept as a
    // function so smoke and respawn agree on it.
    float s0() const { return 0.1f * scale; }
};

// Unlike Plume, Rays and Beam this has no owner watch: its timer is started with scope_, and the
// other users are member functions.
struct Particles1::Rain {
    std::weak_ptr<engine::Group> group{};
    std::vector<std::weak_ptr<engine::Group>> depths{};  // 1 to 4, bottom to top
    RainOptions o{};                                     // group dropped
    // Vertical units travelled per horizontal unit. It has no sign; animateObject picks the
    // direction from the rotation.
    float slope = 0;
    float stepFactor = 0.1f;
    // The number of drops asked for so far, which rainAlter raises. drops.size() is the number
    // really made.
    int count = 0;
    std::vector<RainDrop> drops{};
};

// Shared by the rays of one sunRays call. nextAngle runs on from ray to ray and is not reset, so a
// ray that comes back takes the next slot.
struct Particles1::Rays {
    Particles1* self = nullptr;
    engine::ScopeWatch owner{};
    float nextAngle = 0, step = 10, alpha = 1;
    int seed = 0;
};

struct Particles1::Beam {
    Particles1* self = nullptr;
    engine::ScopeWatch owner{};
};

Particles1::Particles1(Book& b) : book(b), scope_(b.eng) {}
// scope_ is the last member declared and so the first destroyed, while plume_ and rain_ still
// exist.
Particles1::~Particles1() = default;

// Null until the first smoke(). The vector belongs to the latest plume, so fetch it again after a
// new smoke() call rather than keep the pointer.
const std::vector<SmokeParticle>* Particles1::smokeParticles() const { return plume_ ? &plume_->particles : nullptr; }
const std::vector<RainDrop>* Particles1::rainDrops() const { return rain_ ? &rain_->drops : nullptr; }

// ---------------------------------------------------------------------------
// Smoke

void Particles1::smoke(const SmokeOptions& o) {
    if (!o.group) {
        book.eng.diag.line("particles1: smoke without a group");
        return;
    }
    auto p = std::make_shared<Plume>();
    p->self = this;
    p->owner = scope_.watch();
    p->xStart = o.xStart;
    p->yStart = o.yStart;
    p->xEnd = o.xEnd.value_or(o.xStart);
    p->yEnd = o.yEnd;
    p->xSpread = o.xSpread;
    p->speed = o.speed;
    p->scale = o.scale;
    auto& rnd = book.eng.random;
    const float s0 = p->s0();
    // Positive when the plume rises, since y grows downwards. The random y below needs yEnd not to
    // lie under yStart.
    const float height = p->yStart - p->yEnd;
    for (int i = 0; i < o.number; ++i) {
        auto img = book.eng.newImage(o.group.get(), o.imgFile, o.imgW, o.imgH);
        img->name = "smoke";
        img->fill.color = o.color;
        img->alpha = o.alpha;
        img->rotation = float(rnd.range(0, 360));
        // Particles start scattered over the whole height, so the plume looks established from its
        // first frame. Only later rises begin at the source.
        const float y = float(rnd.range(whole(p->yEnd), whole(p->yStart)));
        // The point at height y on the line from the source to (xEnd, yEnd); a plume
        // without height keeps its particles on the source.
        const float x = height != 0 ? p->xStart + (p->yStart - y) * (p->xEnd - p->xStart) / height : p->xStart;
        img->x = x;
        img->y = y;
        // The first rise is shorter in proportion to the height left. With yStart 900, yEnd -255
        // and speed 2, a particle seeded at y 345 has 600 units to go and takes 12 s; a full rise
        // takes 23.1 s.
        SmokeParticle sp{.obj = img,
                         .xEnd = p->xEnd + float(rnd.range(-whole(p->xSpread), whole(p->xSpread))),
                         .time = (y - p->yEnd) / 100.0 * p->speed};
        // Seeded higher up, a particle starts larger; a source at y 0 has no such
        // measure, so the particle takes the size it would have at that point of a rise.
        float s;
        // With yStart 900, y 345 and scale 1 the first case gives 0.1 + 0.617 = 0.717. With yStart
        // 0, yEnd -500 and y -250 the second gives 0.1 + 0.9 x 0.5 = 0.55.
        if (p->yStart != 0) s = s0 + std::fabs(1 - y / p->yStart);
        else if (height != 0) s = s0 + (p->scale - s0) * (p->yStart - y) / height;
        else s = s0;
        img->xScale = img->yScale = s;
        p->particles.push_back(sp);
    }
    plume_ = p;  // smokeAlter acts on this plume from now on
    // Runs after the list is complete. The callbacks find their particle by index, and the list
    // does not change size from here on.
    for (size_t i = 0; i < p->particles.size(); ++i) rise(p, i);
}

// Sends one particle from where it stands to its end point, then hands over to respawn, which
// calls back here. The loop ends when the module's scope has ended or the image is gone.
void Particles1::rise(const std::shared_ptr<Plume>& p, size_t i) {
    if (p->owner.ended()) return;
    SmokeParticle& sp = p->particles[i];
    auto img = sp.obj.lock();
    if (gone(img)) return;
    Animpresets* ap = p->self->book.animpresets.get();
    ap->create({.obj = img,
                .autoTag = true,
                .time = sp.time * 1000.0,
                .x = sp.xEnd,
                .y = p->yEnd,
                .scale = p->scale,
                .onComplete = [p, i](const engine::ObjectPtr&) { respawn(p, i); }});
}

// Puts the particle back at the source with a new end x and a full-height time. Start and end are
// read from the plume here, which is how smokeAlter reaches particles already in flight.
void Particles1::respawn(const std::shared_ptr<Plume>& p, size_t i) {
    if (p->owner.ended()) return;
    SmokeParticle& sp = p->particles[i];
    auto img = sp.obj.lock();
    if (gone(img)) return;
    auto& rnd = p->self->book.eng.random;
    img->x = p->xStart;
    img->y = p->yStart;
    img->xScale = img->yScale = p->s0();
    sp.xEnd = p->xEnd + float(rnd.range(-whole(p->xSpread), whole(p->xSpread)));
    sp.time = (p->yStart - p->yEnd) / 100.0 * p->speed;
    rise(p, i);
}

// Changes only the fields that are set. Running tweens were given copies of the old targets, so a
// particle follows the new values from its next respawn; without a plume nothing happens.
void Particles1::smokeAlter(const SmokeAlterOptions& o) {
    if (!plume_) return;
    if (o.xStart) plume_->xStart = *o.xStart;
    if (o.yStart) plume_->yStart = *o.yStart;
    if (o.xEnd) plume_->xEnd = *o.xEnd;
    if (o.yEnd) plume_->yEnd = *o.yEnd;
}

// ---------------------------------------------------------------------------
// Rings

void Particles1::rings(const RingsOptions& o) {
    if (!o.group) {
        book.eng.diag.line("particles1: rings without a group");
        return;
    }
    // A 40-unit square with the ring image as its fill. The tween to scale 6 takes it to 240 units
    // across while it fades from 0.65 to 0.
    auto ring = engine::newRect(o.group.get(), o.x, o.y, 40, 40);
    ring->name = "ring";
    ring->fill.kind = engine::PaintKind::Image;
    const std::string file = "images/ui/ring2.png";
    // An image that cannot be found is only reported; the ring is still made and animated.
    if (!book.eng.assets.exists(file)) book.eng.diag.line("particles1: rings: image \"" + file + "\" is missing");
    if (auto full = book.eng.assets.resolve(file)) ring->fill.image = *full;
    ring->alpha = 0.65f;
    book.animpresets->create({.obj = ring, .tag = "ring1", .time = 500, .alpha = 0, .scale = 6, .ease = "outQuad"});
}

// ---------------------------------------------------------------------------
// Sparkles: a hundred particles thrown out of one point, 6 ms apart. Each flies on its
// own throw under gravity (9.8 m/s^2 at 30 units a metre) for its lifetime of 5 s and
// then goes. The flights are not stashed, as the particles of a simulation are not: a
// page change stops only the throws still pending.

void Particles1::sparkles(const SparklesOptions& o) {
    constexpr double kGravity = 9.8 * 30;  // units per second squared
    constexpr double kLife = 5000;         // ms
    std::weak_ptr<engine::Group> parent = o.group ? o.group : book.eng.stage;
    // The throws fall due at 6, 12, ... 600 ms, and each timer is stashed under its number.
    for (int i = 1; i <= 100; ++i) {
        auto h = book.eng.timers.start(
            6.0 * i,
            [this, parent, o](const engine::TimerEvent&) {
            // The parent is looked up at the moment of the throw, so a throw is skipped if the
            // group was removed in the meantime.
            auto g = parent.lock();
            if (gone(g)) return;
            auto& rnd = book.eng.random;
            // Each particle gets a group of its own; removing that group at the end of the flight
            // takes the image with it.
            auto system = engine::newGroup(g.get());
            system->name = "myParticleSystem";
            const float imageRadius = float(rnd.range(10, 50));
            auto img = book.eng.newImage(system.get(), o.image, 2 * imageRadius, 2 * imageRadius);
            img->name = "sparkle";
            const double vx = rnd.range(-500, 500), vy = rnd.range(-500, 500);
            // Red and green are full and blue varies from 0.1 to 1, which tints the image between
            // yellow and white.
            img->fill.color = {1, 1, 0.1f * float(rnd.range(1, 10)), 1};
            img->x = o.x;
            img->y = o.y;
            std::weak_ptr<engine::Group> ws = system;
            std::weak_ptr<engine::ImageObject> wi = img;
            const float x0 = o.x, y0 = o.y;
            // The value runs from 0 to 5000 over 5000 ms, so the setter reads it as milliseconds
            // of flight. The callbacks hold weak pointers and plain numbers, not the module.
            book.eng.tweens.value({.from = 0,
                                   .to = float(kLife),
                                   .setter =
                                       [wi, x0, y0, vx, vy](float ms) {
                auto p = wi.lock();
                if (gone(p)) return;
                // The position is worked out from the start point, not added up frame by frame, so
                // the frame rate does not bend the path. With vy -300 a particle is 300 - 147 =
                // 153 units above its start after 1 s.
                const double t = ms / 1000.0;
                p->x = float(x0 + vx * t);
                p->y = float(y0 + vy * t + 0.5 * kGravity * t * t);
                                   },
                                   .time = kLife,
                                   .onComplete =
                                       [ws] {
                if (auto s = ws.lock()) s->removeSelf();
                                   }});
            },
            scope_);
        book.gal->stashTimer(std::to_string(i), h);
    }
}

// ---------------------------------------------------------------------------
// Rain

void Particles1::rain(const RainOptions& o) {
    if (!o.group) {
        book.eng.diag.line("particles1: rain without a group");
        return;
    }
    auto r = std::make_shared<Rain>();
    r->group = o.group;
    r->o = o;
    // The timer callback holds this state, so a strong pointer here would keep the group alive for
    // as long as the timer exists.
    r->o.group = nullptr;
    for (int k = 1; k <= 4; ++k) {
        auto d = engine::newGroup(o.group.get());
        d->name = "rainDepth" + std::to_string(k);
        r->depths.push_back(d);
    }
    // Turning a very thin box of length 1 gives the slope as height over width, close to
    // |tan(rotation)|. The thickness of 0.001 keeps both sides above zero: about 1000 at 90
    // degrees instead of a division by zero, and 0.001 at 0 degrees, which animateObject can still
    // divide by.
    const engine::Size probe = turnedBox(1, 0.001f, o.rotation);
    r->slope = probe.height / probe.width;
    r->stepFactor = 0.1f * o.speed;
    r->count = o.count;
    for (int i = 1; i <= o.count; ++i) spawnDrop(*r, i);
    rain_ = r;  // rainAlter, animate and animateObject act on this rain from now on

    auto h = book.eng.timers.start(
        1,
        [this, r](const engine::TimerEvent&) {
        // The pause is tested only in this tick; a direct call of animate() or animateObject()
        // moves drops during a pause too.
        if (book.gal->isPaused) return;
        for (auto& d : r->drops) {
            auto img = d.obj.lock();
            if (!gone(img)) animateObject(*r, d);
        }
        },
        -1, scope_);
    book.gal->stashTimer(nextRunningName(), h);
}

void Particles1::spawnDrop(Rain& r, int i) {
    auto g = r.group.lock();
    if (gone(g)) return;
    auto& rnd = book.eng.random;
    // Created without a parent. RainDrop keeps only a weak pointer, so the local img holds the
    // drop until depth() inserts it into a group.
    auto img = book.eng.newImage(nullptr, r.o.file, r.o.width, r.o.height);
    img->name = "rainDrop" + std::to_string(i);
    if (r.o.fill) img->fill.color = *r.o.fill;
    // Other blend names leave the image's own blend mode in place.
    if (r.o.blend == "add") img->blend = engine::BlendMode::Add;
    else if (r.o.blend == "multiply") img->blend = engine::BlendMode::Multiply;
    else if (r.o.blend == "screen") img->blend = engine::BlendMode::Screen;
    img->alpha = r.o.alpha;
    img->rotation = r.o.rotation;
    RainDrop d{.obj = img};
    depth(r, d);
    img->x = float(rnd.range(0, int(screenW(book))));
    img->y = float(rnd.range(0, int(screenH(book))));
    // The first position fixes the drop's line of travel, to which the up-right branch of
    // animateObject returns it.
    d.xOrig = img->x;
    d.yOrig = img->y;
    r.drops.push_back(d);
}

// Draws a random depth and makes size, box and parent group match it. It must run before wCur and
// hCur are used to place the drop.
void Particles1::depth(Rain& r, RainDrop& d) {
    auto img = d.obj.lock();
    if (!img) return;
    const int k = book.eng.random.range(1, 4);
    const float s = float(k) * 0.15f * r.o.scale;
    // Sized from the original width and height, not the current ones, so repeated calls do not
    // compound. At scale 1 a drop 100 wide becomes 15 wide at depth 1 and 60 at depth 4.
    img->width = r.o.width * s;
    img->height = r.o.height * s;
    d.depth = k;
    d.scale = s;
    const engine::Size box = turnedBox(img->width, img->height, r.o.rotation);
    d.wCur = box.width;
    d.hCur = box.height;
    // Inserting moves the drop out of its former depth group; higher depths are drawn over lower
    // ones.
    if (auto g = r.depths[size_t(k - 1)].lock(); !gone(g)) g->insert(img);
}

void Particles1::animate() {
    if (!rain_) return;
    for (auto& d : rain_->drops)
        if (!gone(d.obj.lock())) animateObject(*rain_, d);
}

// The drop should belong to the latest rain, because that rain's slope, step and depth groups are
// applied to it.
void Particles1::animateObject(RainDrop& d) {
    if (rain_) animateObject(*rain_, d);
}

// Moves one drop a single step along the direction of its rotation and brings it back in when it
// has left the screen by more than its own box.
void Particles1::animateObject(Rain& r, RainDrop& d) {
    auto img = d.obj.lock();
    if (gone(img)) return;
    auto& rnd = book.eng.random;
    const float W = float(screenW(book)), H = float(screenH(book));
    // The step grows with the box, so large near drops move faster than small far ones. At
    // rotation 0 and factor 0.1, a box 60 wide moves 6 units a tick and one 15 wide moves 1.5.
    const float step = d.wCur * r.stepFactor;
    const float rot = r.o.rotation;
    const float left = -d.wCur, right = W + d.wCur, top = -d.hCur, bottom = H + d.hCur;
    // A coin toss picks a side edge or the top or bottom edge, just outside the screen. The edge
    // is one the drop moves away from, so the caller's exit test does not catch it again at once.
    auto reenter = [&](bool fromLeft, bool fromTop) {
        depth(r, d);  // the re-entry uses the edges of the new depth
        if (rnd.range(1, 2) == 1) {
            img->x = fromLeft ? -d.wCur : W + d.wCur;
            img->y = float(rnd.range(0, int(H)));
        } else {
            img->x = float(rnd.range(0, int(W)));
            img->y = fromTop ? -d.hCur : H + d.hCur;
        }
    };
    // Right and down. At 60 degrees the slope is about 1.73, so a step of 6 moves the drop 6
    // across and 10.4 down.
    if (rot >= 0 && rot <= 90) {
        img->x += step;
        img->y += step * r.slope;
        if (img->x > right || img->y > bottom) reenter(true, true);
    } else if (rot > 90 && rot <= 180) {
        img->x -= step;
        img->y += step * r.slope;
        if (img->x < left || img->y > bottom) reenter(false, true);
    } else if (rot > 180 && rot <= 270) {
        img->x -= step;
        img->y -= step * r.slope;
        if (img->x < left || img->y < top) reenter(false, false);
    } else {
        // Right and up. Negative rotations land here as well, so -45 moves like 315.
        img->x += step;
        img->y -= step * r.slope;
        if (img->x > right || img->y < top) {
            // This branch keeps the drop's depth and puts it back near the bottom on its original
            // line. With xOrig 300, yOrig 200, slope 1 and a new y of 800, x becomes 300 - 600 =
            // -300.
            img->y = bottom + float(rnd.range(-100, 100));
            img->x = d.xOrig - (img->y - d.yOrig) / r.slope;
        }
    }
}

void Particles1::rainAlter(const RainAlterOptions& o) {
    if (!rain_) return;
    // Set without the factor 0.1 that rain() applies: 0.2 here equals a speed of 2 in RainOptions.
    if (o.speed) rain_->stepFactor = *o.speed;
    if (o.count) {
        rain_->count += *o.count;
        // Adding 20 to a rain of 50 makes drops 51 to 70; a negative count removes none. The list
        // may move in memory as it grows, so a RainDrop reference taken earlier must not be used
        // afterwards.
        for (int i = int(rain_->drops.size()) + 1; i <= rain_->count; ++i) spawnDrop(*rain_, i);
    }
}

// ---------------------------------------------------------------------------
// Sun rays

void Particles1::sunRays(const SunRaysOptions& o) {
    if (!o.group) {
        book.eng.diag.line("particles1: sunRays without a group");
        return;
    }
    // Also keeps the division by o.number below away from zero.
    if (o.number < 1) return;
    auto& rnd = book.eng.random;
    auto r = std::make_shared<Rays>();
    r->self = this;
    r->owner = scope_.watch();
    // 36 rays give a step of 10 degrees: the first stands at 10, the last at 360, each shifted by
    // the jitter.
    r->step = 360.f / float(o.number);
    r->nextAngle = r->step;
    // Made positive so that -seed to seed is a valid range.
    r->seed = std::abs(o.seed);
    r->alpha = o.alpha.value_or(1);
    std::vector<std::shared_ptr<engine::ImageObject>> rays;
    for (int i = 0; i < o.number; ++i) {
        auto ray = book.eng.newImage(o.group.get(), o.obj, o.objW, o.objH);
        ray->name = "ray";
        // The anchor is the middle of the right edge, so rotation swings the ray about that end.
        anchorgroups::create(*ray, 1, 0.5f);
        ray->alpha = r->alpha;
        ray->rotation = r->nextAngle + float(rnd.range(-r->seed, r->seed));
        r->nextAngle += r->step;
        ray->height += float(rnd.range(-50, 60));
        rays.push_back(ray);
    }
    anchorgroups::create(*o.group, 0.5f, 0.5f);
    // Without "rotation" the rays are left standing, and blink has no effect either.
    if (o.animation != "rotation") return;
    if (o.blink)
        for (auto& ray : rays) blinkRay(r, ray);
    book.animpresets->create({.obj = o.group, .tag = "rot", .time = o.time, .rotation = 360, .loop = true});
}

// Fades a ray out over 4 s, waits 250 ms, turns it to the next free angle while it is invisible,
// fades it in over 4 s and starts again: 8.25 s a round.
void Particles1::blinkRay(const std::shared_ptr<Rays>& r, std::weak_ptr<engine::ImageObject> wray) {
    if (r->owner.ended()) return;
    auto ray = wray.lock();
    if (gone(ray)) return;
    Particles1& self = *r->self;
    Animpresets* ap = self.book.animpresets.get();
    ap->create({.obj = ray,
                .autoTag = true,
                .time = 4000,
                .alpha = 0,
                .ease = "inQuad",
                .onComplete = [r, wray](const engine::ObjectPtr&) {
                    if (r->owner.ended()) return;
                    Particles1& s = *r->self;
                    // This timer is started without scope_, so its callback has to test the owner
                    // itself before using self.
                    auto h = s.book.eng.timers.start(250,
                                                     [r, wray](const engine::TimerEvent&) {
            if (r->owner.ended()) return;
            auto ray2 = wray.lock();
            if (gone(ray2)) return;
            Particles1& s2 = *r->self;
            ray2->rotation = r->nextAngle + float(s2.book.eng.random.range(-r->seed, r->seed));
            r->nextAngle += r->step;
            s2.book.animpresets->create({.obj = ray2,
                                         .autoTag = true,
                                         .time = 4000,
                                         .alpha = r->alpha,
                                         .ease = "inQuad",
                                         .onComplete = [r, wray](const engine::ObjectPtr&) { blinkRay(r, wray); }});
                    });
                    // Each wait takes a fresh stash name, so runningCount() goes up with every
                    // blink.
                    s.book.gal->stashTimer(s.nextRunningName(), h);
                }});
}

// ---------------------------------------------------------------------------
// Beams

void Particles1::beams(const BeamsOptions& o) {
    if (!o.group) {
        book.eng.diag.line("particles1: beams without a group");
        return;
    }
    // The random source is the book's one seedable source, seeded by the engine's owner.
    auto b = std::make_shared<Beam>();
    b->self = this;
    b->owner = scope_.watch();
    for (int i = 1; i <= o.count; ++i) {
        auto ray = book.eng.newImage(o.group.get(), o.file, o.width, o.height);
        ray->name = "ray" + std::to_string(i);
        anchorgroups::create(*ray, 1, 0.5f);
        ray->x = o.x;
        ray->y = o.y;
        // Starts invisible, because flicker sets the length and angle before the first fade.
        ray->alpha = 0;
        ray->blend = engine::BlendMode::Add;
        flicker(b, ray);
    }
}

// One round of a beam: new length and angle while its alpha is 0, fade up to 0.2, fade back to 0,
// then the next round. Both fades take the same t, so t = 3 gives 6 ms.
void Particles1::flicker(const std::shared_ptr<Beam>& b, std::weak_ptr<engine::ImageObject> wray) {
    if (b->owner.ended()) return;
    auto ray = wray.lock();
    if (gone(ray)) return;
    Particles1& self = *b->self;
    auto& rnd = self.book.eng.random;
    const int k = rnd.range(1, 90);
    const int L = rnd.range(100, 300);
    const int t = rnd.range(1, 4);
    ray->height = float(L);
    // k from 1 to 90 spreads the beams between -44 and 45 degrees.
    ray->rotation = float(-45 + k);
    Animpresets* ap = self.book.animpresets.get();
    ap->create({.obj = ray,
                .autoTag = true,
                .time = double(t),
                .alpha = 0.2f,
                .onComplete = [b, wray, t](const engine::ObjectPtr& o) {
                    if (b->owner.ended()) return;
                    b->self->book.animpresets->create(
                        {.obj = o,
                         .autoTag = true,
                         .time = double(t),
                         .alpha = 0,
                         .onComplete = [b, wray](const engine::ObjectPtr&) { flicker(b, wray); }});
                }});
}

// ---------------------------------------------------------------------------
// Twinkling stars

void Particles1::starTwinkle(const StarTwinkleOptions& o) {
    if (!o.group) {
        book.eng.diag.line("particles1: starTwinkle without a group");
        return;
    }
    // The call number goes into the star names, so stars of different calls cannot share one: the
    // second call with three kinds of 20 makes star_2_1 to star_2_60.
    const int c = ++starCalls_;
    std::vector<StarKind> kinds;
    // A single image takes its size from w and h of the options; entries of a list bring their
    // own.
    if (auto* one = std::get_if<std::string>(&o.obj)) kinds.push_back({.file = *one, .w = o.w, .h = o.h});
    else kinds = std::get<std::vector<StarKind>>(o.obj);
    const float X1 = o.X1.value_or(0), X2 = o.X2.value_or(float(screenW(book)));
    const float Y1 = o.Y1.value_or(0), Y2 = o.Y2.value_or(float(screenH(book)));
    int k = 0;
    for (const auto& kind : kinds)
        for (int j = 0; j < o.count; ++j) {
            ++k;
            auto star = book.eng.newImage(o.group.get(), kind.file, kind.w, kind.h);
            star->name = "star_" + std::to_string(c) + "_" + std::to_string(k);
            star->fill.color = o.fill;
            placeStar(star, o, X1, X2, Y1, Y2);
        }
}

// Puts a star at a random point, invisible, and starts one twinkle whose completion calls this
// again. X1 must not exceed X2, nor Y1 exceed Y2, as they bound the random ranges.
void Particles1::placeStar(std::weak_ptr<engine::ImageObject> wstar, const StarTwinkleOptions& o, float X1, float X2,
                           float Y1, float Y2) {
    auto star = wstar.lock();
    if (gone(star)) return;
    auto& rnd = book.eng.random;
    star->x = float(rnd.range(whole(X1), whole(X2)));
    star->y = float(rnd.range(whole(Y1), whole(Y2)));
    const bool grow = o.scale == "on";
    // Stays empty unless scale is "on", and the star then keeps its scale. Otherwise the target is
    // 0.5, 1 or 1.5.
    std::optional<float> target;
    if (grow) {
        target = float(rnd.range(1, 3)) / 2.f;
        star->xScale = star->yScale = 0.1f;
    }
    star->alpha = 0;
    // A twinkle lasts at least 1 ms, whatever the longest one asked for.
    const int t = rnd.range(1, std::max(1, o.time));
    Animpresets* ap = book.animpresets.get();
    // The copy for the next round drops the group and the image list: the star exists already, and
    // a strong group pointer in the callback would keep the group alive.
    StarTwinkleOptions keep = o;
    keep.group = nullptr;
    keep.obj = std::string();
    ap->create({.obj = star,
                .time = double(t),
                .alpha = o.alpha,
                .scale = target,
                .ease = "inOutQuad",
                .reflect = true,
                .onComplete = scope_.guard([this, wstar, keep, X1, X2, Y1, Y2](const engine::ObjectPtr&) {
                    placeStar(wstar, keep, X1, X2, Y1, Y2);
                })});
}

}  // namespace book
