/*
 * Runs the program in frames and builds its display objects. Between frames, touches and system
 * events only gather in queues; step delivers them first, then runs timers, tweens, sprites, frame
 * listeners and the mixer in that order. The constructor links the subsystems, so that the end of
 * a scope reaches its timers, tweens and listeners and diagnostics also land in the trace. The
 * new... methods resolve asset paths, report problems through diag and still return an object,
 * which joins the tree if a parent is given.
 */
#include "engine/include/engine/engine.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

Engine::Engine(EngineOptions opts)
    : random(opts.seed), tweens(&diag), assets(opts.assetRoot, &diag), device(opts.device) {
    contentHeight_ = opts.contentHeight > 0 ? opts.contentHeight : 1536;
    const double longSide = std::max(device.pixelWidth, device.pixelHeight);
    const double shortSide = std::min(device.pixelWidth, device.pixelHeight);
    // The long side of the device becomes the content width whichever way it is held: 1536 high on
    // a 1536 x 2048 device gives 2048. The 1e-9 keeps a quotient just under a whole number from
    // being floored one too low.
    contentWidth_ = shortSide > 0 ? float(std::floor(double(contentHeight_) * longSide / shortSide + 1e-9))
                                  : contentHeight_;
    trace.setClock([this] { return frame_; });
    scopes.setOnEnd([this](ScopeId owner) {
        timers.endScope(owner);
        tweens.endScope(owner);
        events.endScope(owner);
    });
    // The id is kept because the destructor has to detach this observer, which writes to the
    // trace.
    diagToTrace_ = diag.addObserver([this](const std::string& msg) { trace.emit("diag", {{"msg", msg}}); });
    stage = newGroup();
    stage->name = "stage";
    sceneLayer = newGroup(stage.get());
    sceneLayer->name = "sceneLayer";
    scenes = std::make_unique<SceneManager>(sceneLayer);
    events.setStage(stage);
}

Engine::~Engine() {
    scopes.setOnEnd(nullptr);  // scopes that end from here on own nothing the engine still runs
    // Pending callbacks may hold objects of the tree; drop them before the tree goes.
    timers.cancelAll();
    tweens.cancelAll();
    diag.removeObserver(diagToTrace_);  // the trace goes before diag does
}

void Engine::step() {
    // The counter moves before the time is read, so listeners get the number of the frame now
    // running.
    ++frame_;
    const double now = this->now();
    constexpr double ms = kFrameMs;
    // Whatever input starts counts from this frame's time.
    timers.setNow(now);
    tweens.setNow(now);

    // 1. Input: touches, system events, accelerometer samples.
    if (!touchQueue_.empty()) {
        std::deque<TouchEvent> q;
        q.swap(touchQueue_);  // touches queued by listeners wait for the next frame
        for (auto& e : q) {
            e.time = now;
            if (e.phase == TouchPhase::Began) {
                touchStarts_[e.id] = {e.x, e.y};
            }
            // A touch that began at (10, 20) and moves to (30, 20) reports xStart = 10. One with
            // no recorded beginning reports its own position as its start.
            auto st = touchStarts_.find(e.id);
            if (st != touchStarts_.end()) {
                e.xStart = st->second.x;
                e.yStart = st->second.y;
            } else {
                e.xStart = e.x;
                e.yStart = e.y;
            }
            // The start is already copied into e, so the entry can go before the listeners run.
            if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) touchStarts_.erase(e.id);
            events.dispatchTouch(e);
        }
    }
    if (!systemQueue_.empty()) {
        std::deque<SystemEventType> q;
        // Events that a listener queues here also wait for the next frame.
        q.swap(systemQueue_);
        for (auto t : q) events.dispatchSystem(SystemEvent{t});
    }
    if (gravity_) {
        const double hz = events.accelerometerInterval();
        if (hz > 0) {
            const double interval = 1000.0 / hz;
            if (nextAccelAt_ < 0) nextAccelAt_ = now;  // the first sample comes with the first frame
            // After a long gap, do not flood the listeners with stale samples.
            if (!timeReached(now - std::max(interval, ms), nextAccelAt_)) nextAccelAt_ = now - ms;
            // Several samples can fall due in one frame; each carries the frame's time, not its
            // own due time.
            while (timeReached(nextAccelAt_, now)) {
                AccelEvent e = *gravity_;
                e.time = now;
                nextAccelAt_ += interval;
                events.dispatchAccel(e);
                // A listener may have cleared gravity_, and the next pass would read through it.
                if (!gravity_) break;
            }
        }
    }

    // 2. Timers, 3. tweens.
    timers.update(now);
    tweens.update(now);

    // 4. Sprite animation.
    if (!sprites_.empty()) {
        // Walks a copy, since a sprite created while these advance would grow sprites_ under the
        // loop.
        auto list = sprites_;
        for (auto& w : list)
            if (auto s = w.lock(); s && !s->removed()) s->advance(ms);
        // The list holds sprites weakly, so destroyed or removed ones leave it here.
        std::erase_if(sprites_, [](const std::weak_ptr<Sprite>& w) {
            auto s = w.lock();
            return !s || s->removed();
        });
    }

    // 5. Per-frame listeners.
    events.dispatchFrame(FrameEvent{now, ms, frame_});

    // 6. Mixer completions.
    if (auto m = mixer.lock()) m->update(now);
}

void Engine::advance(double ms) {
    // Written as a negation so that NaN is turned away too.
    if (!(ms > 0)) return;
    // Time moves in whole frames, so the clock can end up past the requested time.
    const uint64_t target = firstFrameAtOrAfter(now() + ms);
    while (frame_ < target) step();
}

// The time and start point stay unset here; step fills them in on delivery.
void Engine::queueTouch(TouchPhase phase, float x, float y, int id) {
    TouchEvent e;
    e.phase = phase;
    e.id = id;
    e.x = x;
    e.y = y;
    touchQueue_.push_back(e);
}

void Engine::setGravity(double gx, double gy, double gz) {
    if (!gravity_) nextAccelAt_ = -1;  // scheduled by the next step
    gravity_ = AccelEvent{gx, gy, gz, now()};
}

void Engine::queueSystem(SystemEventType t) { systemQueue_.push_back(t); }

FontMetrics& Engine::fontMetrics() {
    // fonts is held weakly and this lock ends on return, so the reference lasts only as long as
    // the object's owner keeps it.
    auto f = fonts.lock();
    return f ? *f : fixedFonts_;
}

SystemServices& Engine::systemServices() {
    auto s = system.lock();
    return s ? *s : defaultSystem_;
}

std::shared_ptr<ImageObject> Engine::newImage(Group* parent, const std::string& relPath, std::optional<float> w,
                                              std::optional<float> h) {
    auto img = std::make_shared<ImageObject>();
    if (auto full = assets.resolve(relPath)) {  // a refused path has had its diagnostic
        img->file = *full;
        img->fill.image = *full;
        if (auto size = assets.pngSize(relPath)) {
            img->naturalWidth = float(size->first);
            img->naturalHeight = float(size->second);
        } else {
            diag.line("image missing or not a PNG: \"" + relPath + "\"");
        }
    }
    // Each axis falls back on its own: a 200 x 100 PNG with w = 50 and no h becomes 50 x 100, not
    // 50 x 25.
    img->width = w.value_or(img->naturalWidth);
    img->height = h.value_or(img->naturalHeight);
    if (parent) parent->insert(img);
    return img;
}

std::shared_ptr<TextObject> Engine::newText(Group* parent, const std::string& text, const std::string& fontRelPath,
                                            float size) {
    auto t = std::make_shared<TextObject>();
    t->text = text;
    t->fontSize = size;
    if (!fontRelPath.empty()) {
        if (auto full = assets.resolve(fontRelPath)) t->font = *full;
    }
    remeasure(*t);
    if (parent) parent->insert(t);
    return t;
}

// Stores the size in the object, so a later change of text, font, size or outline needs another
// call. If the font cannot be opened, the fixed metrics supply the size instead.
void Engine::remeasure(TextObject& t) {
    TextMetrics m = fontMetrics().measure(t.font, t.fontSize, t.text, t.outline);
    if (!m.ok) {
        diag.line("font cannot be opened: \"" + t.font + "\"; measuring with a fixed width");
        m = fixedFonts_.measure(t.font, t.fontSize, t.text, t.outline);
    }
    t.width = m.width;
    t.height = m.height;
}

std::shared_ptr<Snapshot> Engine::newSnapshot(Group* parent, float w, float h) {
    auto s = std::make_shared<Snapshot>();
    s->width = w;
    s->height = h;
    if (parent) parent->insert(s);
    return s;
}

std::shared_ptr<WebView> Engine::newWebView(Group* parent, const std::string& relPath, float w, float h) {
    auto v = std::make_shared<WebView>();
    // A size that is NaN, infinite or not positive becomes 0.
    v->width = std::isfinite(w) && w > 0 ? w : 0;
    v->height = std::isfinite(h) && h > 0 ? h : 0;
    v->source = relPath;
    v->root = assets.root();
    if (auto full = assets.resolve(relPath)) {  // a refused path has had its diagnostic
        if (assets.exists(relPath)) v->file = *full;
        else diag.line("web view: cannot read \"" + relPath + "\"");
    }
    // A link is followed when the touch that ends on it also began on it.
    std::weak_ptr<WebView> weak = v;
    // The view stores this listener, so capturing the view strongly would make it keep itself
    // alive. The engine is captured as a plain pointer and must outlive the listener's calls.
    v->addTouchListener([this, weak](const TouchEvent& e) {
        auto view = weak.lock();
        if (!view) return false;
        auto local = [&](float cx, float cy) {
            const Point p = view->contentToLocal({cx, cy});
            // Local coordinates start at the anchor, while linkAt is given them from the corner:
            // in a 200 wide view with anchorX 0.5, local x = -100 becomes 0.
            return view->linkAt(p.x + view->anchorX * view->width, p.y + view->anchorY * view->height);
        };
        const std::string href = local(e.x, e.y);
        // Off a link the touch is declined, so objects underneath can take it; on a link every
        // phase is claimed.
        if (href.empty()) return false;
        if (e.phase != TouchPhase::Ended) return true;
        if (local(e.xStart, e.yStart) != href) return true;
        const auto colon = href.find(':');
        // A scheme needs a colon after at least one character and before any of / ? #. In
        // "page.html?x=a:b" the question mark comes first, so the link is local. With none of the
        // three present, npos compares greater than colon.
        const bool hasScheme = colon != std::string::npos && colon > 0 && href.find_first_of("/?#") > colon;
        if (hasScheme) systemServices().openURL(href);
        else diag.line("web view: local link \"" + href + "\" not followed");
        return true;
    });
    if (parent) parent->insert(v);
    return v;
}

std::shared_ptr<ImageSheet> Engine::newImageSheet(const std::string& relPath, float frameW, float frameH, int count,
                                                  std::optional<float> sheetW, std::optional<float> sheetH) {
    auto sheet = std::make_shared<ImageSheet>();
    std::optional<std::pair<int, int>> px;
    if (auto full = assets.resolve(relPath)) {
        sheet->file = *full;
        px = assets.pngSize(relPath);
        if (!px) diag.line("image sheet missing or not a PNG: \"" + relPath + "\"");
    }
    sheet->sheetWidth = sheetW.value_or(px ? float(px->first) : 0);
    sheet->sheetHeight = sheetH.value_or(px ? float(px->second) : 0);
    if (!(frameW > 0) || !(frameH > 0)) {
        diag.line("image sheet \"" + relPath + "\": frame size must be positive");
        return sheet;
    }
    // Only whole frames count: a 100 wide sheet with 32 wide frames has 3 columns, and the last 4
    // units go unused.
    const int cols = sheet->sheetWidth >= frameW ? int(sheet->sheetWidth / frameW) : 0;
    const int rows = sheet->sheetHeight >= frameH ? int(sheet->sheetHeight / frameH) : 0;
    // A count of zero or less asks for as many frames as the grid holds.
    if (count <= 0) count = cols * rows;
    constexpr int kMaxFrames = 1 << 16;
    if (count > kMaxFrames) count = kMaxFrames;
    const int perRow = cols > 0 ? cols : std::max(count, 1);  // unknown sheet size: one row
    // Frames run row by row: with 3 per row, index 4 sits in column 1 of row 1.
    for (int i = 0; i < count; ++i)
        sheet->frames.push_back({float(i % perRow) * frameW, float(i / perRow) * frameH, frameW, frameH});
    return sheet;
}

std::shared_ptr<Sprite> Engine::newSprite(Group* parent, std::shared_ptr<ImageSheet> sheet,
                                          std::vector<SpriteSequence> seqs) {
    auto s = std::make_shared<Sprite>();
    s->sheet = std::move(sheet);
    // Without sequences the sprite gets one that spans the whole sheet, so front() below has
    // something to return.
    if (seqs.empty()) {
        SpriteSequence all;
        all.name = "default";
        all.count = s->sheet ? std::max(1, int(s->sheet->frames.size())) : 1;
        seqs.push_back(all);
    }
    s->sequences = std::move(seqs);
    s->setSequence(s->sequences.front().name);
    if (s->sheet) {
        // The frame depends on the sequence chosen above. It counts from 1, hence the f - 1 when
        // indexing.
        const int f = s->sheetFrame();
        if (f >= 1 && size_t(f) <= s->sheet->frames.size()) {
            s->width = s->sheet->frames[size_t(f - 1)].width;
            s->height = s->sheet->frames[size_t(f - 1)].height;
        }
    }
    // Registers the sprite with step, which advances it until it is removed or destroyed.
    sprites_.push_back(s);
    if (parent) parent->insert(s);
    return s;
}

std::shared_ptr<Capture> Engine::captureScreen(Group* parent) {
    auto c = std::make_shared<Capture>();
    c->width = contentWidth_;
    c->height = contentHeight_;
    c->x = contentWidth_ / 2;
    c->y = contentHeight_ / 2;
    // Without a parent the capture goes directly under the stage, not into sceneLayer. The
    // callback runs last, when the capture has its id, size and place in the tree.
    c->captureId = nextCaptureId_++;
    (parent ? parent : stage.get())->insert(c);
    if (onCapture) onCapture(*c);
    return c;
}

}  // namespace engine
