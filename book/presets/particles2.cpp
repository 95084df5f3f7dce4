/*
 * Turns an options struct into a display group holding either a four-sprite burst or a shower of
 * falling leaves. A burst stays hidden until popPlay, while a shower starts falling as it is built
 * and places each leaf anew when its fall ends. The module remembers one burst and one shower, the
 * latest built, and popPlay and deleteLeaves work on those alone. Page rows reach the same two
 * calls through a control that checks first that the module still lives.
 */
#include "book/presets/particles2.h"

#include <any>
#include <cmath>

#include "book/book.h"
#include "book/framework/anchorgroups.h"
#include "book/framework/animpresets.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "engine/include/engine/engine.h"

namespace book {

// The latest burst: its group and its four sprites, held weakly (the page owns them).
struct Particles2::Burst {
    std::weak_ptr<engine::Group> objGP{};
    std::vector<std::weak_ptr<engine::Sprite>> sprites{};
    std::function<void()> onComplete{};
};

// A leaf shower. Its tween completions hold it, so a shower whose tweens run on keeps
// placing its leaves; it ends when deleteLeaves stops it or its leaves are gone.
struct Particles2::Shower {
    Particles2* self = nullptr;  // reached only while `owner` lives
    engine::ScopeWatch owner{};
    LeafImage obj{};
    std::vector<engine::Color> clr{};
    double speed = 1000;
    std::weak_ptr<engine::Group> objGP{}, group{};
    // Runs parallel to leaves: entry n - 1 of both belongs to leaf n.
    std::vector<std::weak_ptr<engine::Group>> holders{};
    std::vector<std::weak_ptr<engine::ImageObject>> leaves{};
    bool running = true;
};

namespace {}  // namespace

void ParticlesControl::popPlay() const {
    if (owner.live() && module) module->popPlay();
}

void ParticlesControl::deleteLeaves() const {
    if (owner.live() && module) module->deleteLeaves();
}

const ParticlesControl* particlesControl(const engine::ObjectPtr& obj) {
    const PageObject* po = obj ? pageObject(*obj) : nullptr;
    return po ? std::any_cast<ParticlesControl>(&po->control) : nullptr;
}

Particles2::Particles2(Book& b) : book(b), scope_(b.eng) { registerKind(*book.plist); }

Particles2::~Particles2() = default;

void Particles2::registerKind(Plist& plist) {
    plist.kinds["particleObjs"] = scope_.guard([this](Plist&, ObjectRow& r, const BuildContext&) -> engine::ObjectPtr {
        // The row is handed over whole: its own keys fill what the options leave open.
        ParticlePresetOptions o;
        const ParticleRowPart part = partOf<ParticleRowPart>(r);
        if (auto* p = std::any_cast<ParticlePresetOptions>(&part.presetOptions)) o = *p;
        // The row's preset name overrides the one in the options, whereas its width and fill only
        // fill gaps.
        if (!part.preset.empty()) o.preset = part.preset;
        if (!o.w && r.w) o.w = r.w;
        if (!o.fill)
            if (auto* c = std::get_if<engine::Color>(&r.fill)) o.fill = *c;
        auto g = create(o);
        g->x = r.x.value_or(0);
        g->y = r.y.value_or(0);
        // The control leads to the module, not to this group: with two burst rows, either control
        // plays the burst built last.
        ensurePageObject(*g).control = control();
        return g;
    });
}

std::shared_ptr<engine::Group> Particles2::create(const ParticlePresetOptions& o) {
    if (o.preset == "pop") return buildPop(o);
    if (o.preset == "fallingLeaves") return buildLeaves(o);
    book.eng.diag.line("particles2: unknown preset \"" + o.preset + "\": an empty group");
    auto g = engine::newGroup(nullptr);
    g->name = "objGP";
    g->alpha = 0;
    return g;
}

// ---------------------------------------------------------------------------
// The burst

std::shared_ptr<engine::Group> Particles2::buildPop(const ParticlePresetOptions& o) {
    auto& eng = book.eng;
    auto objGP = engine::newGroup(nullptr);
    objGP->name = "objGP";
    objGP->alpha = 0;
    // Numbers the burst for its stash keys: the second burst writes pop_2_1 to pop_2_4 and leaves
    // the first one's sheets in place.
    const int n = ++burstCount_;

    auto b = std::make_shared<Burst>();
    b->objGP = objGP;
    b->onComplete = o.onComplete;

    struct Quadrant {
        float x, y, sx, sy;
    };
    // The far edge is 1026 = 2 x 513, and a scale of -1 runs the frame back from there towards the
    // middle, so one quarter picture serves all four quadrants.
    const Quadrant quads[4] = {{0, 0, 1, 1}, {1026, 0, -1, 1}, {0, 1026, 1, -1}, {1026, 1026, -1, -1}};
    const engine::Color tint = o.fill.value_or(engine::Color{1, 1, 1, 1});
    for (int q = 1; q <= 4; ++q) {
        // Frames start at 2, at 2 + 513 + 2 = 517 and at 1032; the last row ends with its margin
        // at 1032 + 513 + 2 = 1547, the sheet's height.
        auto sheet = eng.newImageSheet("sprites/pop.png", kPopFrame, kPopFrame, 5, kPopSheetW, kPopSheetH);
        // Frames 1 to 3 down the left column, 4 and 5 down the right, with 2-unit margins.
        sheet->frames = {{2, 2, kPopFrame, kPopFrame},
                         {2, 517, kPopFrame, kPopFrame},
                         {2, 1032, kPopFrame, kPopFrame},
                         {517, 2, kPopFrame, kPopFrame},
                         {517, 517, kPopFrame, kPopFrame}};
        book.gal->spriteStash["pop_" + std::to_string(n) + "_" + std::to_string(q)] = sheet;
        engine::SpriteSequence seq{.name = "imageSprite",
                                   .start = 1,
                                   .count = 5,
                                   .frames = {},
                                   .time = o.time,
                                   .loopCount = 1};
        auto sp = eng.newSprite(nullptr, sheet, {seq});
        sp->name = "pop" + std::to_string(q);
        sp->fill.color = tint;
        anchorgroups::create(*sp, 0, 0);
        const Quadrant& d = quads[q - 1];
        sp->xScale *= d.sx;
        sp->yScale *= d.sy;
        sp->x = d.x;
        sp->y = d.y;
        auto holder = engine::newGroup(nullptr);
        holder->name = "popGP" + std::to_string(q);
        holder->insert(sp);
        anchorgroups::create(*holder, 1, 1);
        objGP->insert(holder);
        b->sprites.push_back(sp);
    }
    // With w = 432 the scale is 432 / 513, about 0.84, and two quadrants side by side span 864
    // units.
    if (o.w) objGP->xScale = objGP->yScale = *o.w / kPopFrame;
    burst_ = b;
    return objGP;
}

void Particles2::popPlay() {
    auto b = burst_;
    auto objGP = b ? b->objGP.lock() : nullptr;
    // A second call after the burst has ended also leaves here, since burst_ stays set while its
    // group is gone.
    if (!objGP || objGP->removed()) {
        book.eng.diag.line("particles2: popPlay: no burst left to play");
        return;
    }
    objGP->alpha = 1;
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    for (auto& w : b->sprites)
        if (auto s = w.lock()) sprites.push_back(s);
    // The end handler goes on sprites[3], so all four must still exist.
    if (sprites.size() != 4) return;
    std::weak_ptr<engine::Group> wg = objGP;
    auto done = b->onComplete;
    // The four sprites share one duration and loop count, so listening to the last is enough. The
    // handler belongs to a sprite inside the group it removes and so holds that group weakly; a
    // shared pointer would make a cycle.
    sprites[3]->onEvent = [wg, done](const engine::SpriteEvent& e) {
        if (e.phase != "ended") return;
        auto g = wg.lock();
        if (!g || g->removed()) return;
        g->removeSelf();
        if (done) done();
    };
    for (auto& s : sprites) s->play();
}

// ---------------------------------------------------------------------------
// The leaf shower

std::shared_ptr<engine::Group> Particles2::buildLeaves(const ParticlePresetOptions& o) {
    auto objGP = engine::newGroup(nullptr);
    objGP->name = "objGP";
    objGP->alpha = 1;

    auto s = std::make_shared<Shower>();
    s->self = this;
    // The tween callbacks can outlast the module; this watch tells them so before they touch self.
    s->owner = scope_.watch();
    s->obj = o.obj;
    s->clr = o.clr;
    s->speed = o.speed;
    s->objGP = objGP;
    s->group = o.group;
    if (o.clr.empty()) book.eng.diag.line("particles2: fallingLeaves without tints: the leaves keep their colours");

    for (int n = 1; n <= o.num; ++n) {
        // Each leaf gets its own holder because two tweens run at once: the holder falls while the
        // leaf sways and turns inside it.
        auto holder = engine::newGroup(objGP.get());
        holder->name = "gp_leaf" + std::to_string(n);
        auto leaf = book.eng.newImage(holder.get(), o.obj.file, o.obj.w, o.obj.h);
        leaf->name = "leaf" + std::to_string(n);
        s->holders.push_back(holder);
        s->leaves.push_back(leaf);
    }
    shower_ = s;
    // Without a given height the first leaves are spread over the whole screen; later falls begin
    // above it.
    for (int n = 1; n <= o.num; ++n) placeLeaf(s, n, std::nullopt);
    if (o.group) o.group->insert(objGP);
    return objGP;
}

void Particles2::placeLeaf(const std::shared_ptr<Shower>& s, int n, std::optional<double> y) {
    if (!s->running || s->owner.ended()) return;
    if (n < 1 || size_t(n) > s->holders.size()) return;
    auto holder = s->holders[size_t(n - 1)].lock();
    auto leaf = s->leaves[size_t(n - 1)].lock();
    if (!holder || holder->removed() || !leaf || leaf->removed()) return;
    Book& b = s->self->book;
    auto& rnd = b.eng.random;
    const double W = b.device->screenWidth;
    const double H = b.device->screenHeight;

    holder->x = float(rnd.range(0, int(W)));
    holder->y = y ? float(*y) : float(rnd.range(0, int(H)));
    if (!s->clr.empty()) leaf->fill.color = s->clr[size_t(rnd.range(1, int(s->clr.size())) - 1)];
    const int k = rnd.range(1, 4);
    // k from 1 to 4 gives scales of 0.75, 1, 1.25 and 1.5.
    leaf->xScale = leaf->yScale = 0.5f + 0.25f * float(k);
    // With d = 1 the leaf starts at 45 degrees and swings to -45 while its x grows by 30; d = -1
    // mirrors both.
    const int d = rnd.range(1, 2) == 1 ? -1 : 1;
    leaf->rotation = 45.f * float(d);

    Animpresets* ap = b.animpresets.get();
    const std::string tag = std::to_string(n);
    ap->create({.obj = leaf,
                .tag = "leaf" + tag,
                .time = 1000,
                .x = leaf->x + 30.f * float(d),
                .rotation = -45.f * float(d),
                .ease = "inOutQuad",
                .loop = true,
                .reflect = true});
    const int j = rnd.range(2, 4);
    // Time grows with the height left to fall: from y = -200 on a screen 1000 high, with j = 3 and
    // speed 1000, it is 1200 * 0.001 * 3 * 1000 = 3600 ms. A larger speed therefore means a slower
    // fall.
    const double fall = (H - double(holder->y)) * 0.001 * double(j) * s->speed;
    ap->create(
        {.obj = holder, .tag = "leagGP" + tag, .time = fall, .y = 1600, .onComplete = [s, n](const engine::ObjectPtr&) {
             if (!s->running || s->owner.ended()) return;
             Book& b2 = s->self->book;
             // The sway loops without end, so it is stopped here before placeLeaf starts another
             // under the same tag.
             if (b2.gal) b2.gal->cancelTransition("leaf" + std::to_string(n));
             placeLeaf(s, n, -200.0);
         }});
}

void Particles2::deleteLeaves() {
    auto s = shower_;
    if (!s) return;
    // Set before the tweens are cancelled, so that a completion arriving meanwhile places no leaf.
    s->running = false;
    for (size_t i = 0; i < s->holders.size(); ++i) {
        const std::string tag = std::to_string(i + 1);
        book.gal->cancelTransition("leaf" + tag);
        book.gal->cancelTransition("leagGP" + tag);
        if (auto h = s->holders[i].lock()) h->removeSelf();
    }
    // Without a group in the options, the emptied objGP is left to the caller.
    if (auto g = s->group.lock()) g->removeSelf();
}

}  // namespace book
