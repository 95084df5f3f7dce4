/*
 * Gives a developer on-screen and logged aids: a ruled grid, memory and frame-rate readings, the
 * current page, a wireframe button and font lists. Each tool starts when its method is called; its
 * frame listeners and timers are bound to scope_, and its display objects are passed to keep.
 * Platform readings come from probes_, which the Btl made here receives too. performance and
 * showPage both set text and labelUpdater, so these describe whichever set them last.
 */
#include "book/scripts/debug_console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "book/book.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "engine/include/engine/engine.h"
#include "engine/include/engine/widgets.h"

namespace book {

namespace {

std::string fixed2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// To two decimals, halves upward.
double toHundredth(double v) { return std::floor(v * 100.0 + 0.5) / 100.0; }

// Rounds down before printing, so 59.9 is shown as 59 and not as 60. NaN and infinity read as 0.
std::string whole(double v) {
    if (!std::isfinite(v)) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", std::floor(v));
    return buf;
}

// The font files of the asset root's "fonts/" folder, by name without extension.
std::vector<std::string> assetFonts(const engine::Assets& assets) {
    std::vector<std::string> out;
    auto dir = assets.resolve("fonts");
    if (!dir) return out;
    // With an error code, a folder that cannot be opened or read further ends the loop, and the
    // names found so far are returned.
    std::error_code ec;
    std::filesystem::directory_iterator it(*dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const auto& p = it->path();
        std::string ext = p.extension().string();
        // Lower case lets ".TTF" match as well. The parameter is unsigned char because tolower is
        // undefined for a negative char other than EOF.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if ((ext == ".ttf" || ext == ".otf") && it->is_regular_file(ec)) out.push_back(p.stem().string());
    }
    // A directory iterator promises no order, so sorting makes the listing repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// The probes are completed once, here; btl passes the same set on, so both read from the same
// sources.
DebugConsole::DebugConsole(Book& book, DevProbes probes)
    : book_(book), probes_(withBackendProbes(book.eng, std::move(probes))), scope_(book.eng) {}

DebugConsole::~DebugConsole() {
    // The updaters and timers go with scope_.
    for (auto& w : objects_)
        if (auto o = w.lock()) o->removeSelf();
    // Ends the toolbox while book_ and scope_ still exist. The timer started in btl tests this
    // pointer before it uses it.
    btl_.reset();
}

void DebugConsole::print() { book_.eng.diag.setSilenced(true); }

// ---------------------------------------------------------------------------
// grid

void DebugConsole::grid() {
    auto& eng = book_.eng;
    const Device& d = *book_.device;
    engine::Group& stage = *eng.stage;
    const float left = static_cast<float>(d.screenLeft), right = static_cast<float>(d.screenRight);
    const float top = static_cast<float>(d.screenTop), bottom = static_cast<float>(d.screenBottom);
    const float labelSize = static_cast<float>(25 * d.scale);
    // The numbers get a group of their own, so that one call can raise them all above the lines.
    auto labels = engine::newGroup();
    labels->name = "grid labels";

    auto label = [&](int value, float x, float y) {
        auto t = eng.newText(labels.get(), std::to_string(value), "systemFont", labelSize);
        t->fill.color = {0, 0, 0, 1};
        t->x = x;
        t->y = y;
    };
    auto line = [&](engine::Point a, engine::Point b, int k) {
        auto l = engine::newLine(&stage, {a, b});
        l->strokeColor = {1, 1, 1, 1};
        // Even lines, one per 100 units, are thick and carry a number; the odd ones between them
        // are thin.
        l->strokeWidth = k % 2 == 0 ? 8.f : 3.f;
        keep(l);
    };
    // Counting starts at 1, so the edge itself gets no line. A width of 320 gives six lines, the
    // last at 300, with the numbers 100, 200 and 300.
    for (int k = 1; 50.f * k <= right - left; ++k) {
        const float x = left + 50.f * k;
        line({x, top}, {x, bottom}, k);
        // The number is the distance from the left edge, not the coordinate: with left at -20, the
        // number 100 stands at x 80.
        if (k % 2 == 0) label(50 * k, x, 50);
    }
    for (int k = 1; 50.f * k <= bottom - top; ++k) {
        const float y = top + 50.f * k;
        line({left, y}, {right, y}, k);
        // Rows count down from the top edge in the same way, with their numbers in a column at x
        // 50.
        if (k % 2 == 0) label(50 * k, 50, y);
    }
    // The group joins the stage only after the lines and is then raised, so that no line covers a
    // number.
    stage.insert(labels);
    stage.toFront(labels.get());
    keep(labels);
}

// ---------------------------------------------------------------------------
// leakTest

LeakTest DebugConsole::leakTest() {
    struct State {
        std::optional<double> previous{};
        LeakSample last{};
    };
    // The returned check and the frame listener share this state and keep it alive. A call by hand
    // therefore also moves the base that the next frame compares with.
    auto state = std::make_shared<State>();
    LeakTest out;
    out.check = [this, owner = scope_.watch(), state](std::optional<bool> log,
                                                      std::optional<bool> collect) -> LeakSample {
        // The caller may keep the check longer than the console lives. Once the scope has ended,
        // this must not be touched, so the last sample is returned.
        if (owner.ended()) return state->last;
        // A switch left empty counts as on: check(std::nullopt, false) logs without collecting.
        if (collect.value_or(true)) book_.eng.systemServices().collectGarbage();
        const double m = probes_.memoryKb ? probes_.memoryKb() : heapInUseKb();
        // The first call has no earlier reading and uses its own, so it reports a change of 0.
        const double previous = state->previous.value_or(m);
        const double change = m - previous;
        if (log.value_or(true))
            book_.eng.diag.line("Current mem: " + fixed2(toHundredth(m)) + " Last mem: " +
                                fixed2(toHundredth(previous)) + " Change in mem: " + fixed2(toHundredth(change)));
        // The exact reading is stored; if the rounded one were, its error would enter the next
        // change.
        state->previous = m;
        state->last = {m, previous, change};
        return state->last;
    };
    // As a frame listener the check gets the frame event for its first switch (on) and
    // nothing for the second: it collects and logs every frame.
    auto check = out.check;
    book_.eng.events.addFrameListener([check](const engine::FrameEvent&) { check(true, std::nullopt); }, scope_);
    return out;
}

// ---------------------------------------------------------------------------
// performance

void DebugConsole::performance() {
    auto& eng = book_.eng;
    const Device& d = *book_.device;
    // A second call replaces the first one's label and updater.
    if (performanceUpdater_) eng.events.removeFrameListener(performanceUpdater_);
    for (auto& t : performanceText_)
        if (auto o = t.lock()) o->removeSelf();
    performanceText_.clear();
    // Touches still down on the old labels are forgotten, so their end is not taken for a tap on
    // the new ones.
    performanceTouches_.clear();

    // Tells whether the frame updater is running; a tap on the label flips it.
    added = true;
    const float size = static_cast<float>(60 * d.scale);
    const float x = eng.contentWidth() / 2, y = static_cast<float>(d.screenTop) + 25;
    // The first copy is white; the second is black and lies 5 units to the right and below.
    // updatePerformance relies on this order when it raises them from last to first.
    for (int i = 1; i <= 2; ++i) {
        auto t = eng.newText(eng.stage.get(), "00 00.00 000", "systemFont", size);
        t->name = "performance text" + std::to_string(i);
        t->anchorY = 0;
        t->x = i == 1 ? x : x + 5;
        t->y = i == 1 ? y : y + 5;
        t->fill.color = i == 1 ? engine::Color{1, 1, 1, 1} : engine::Color{0, 0, 0, 1};
        t->addTouchListener(scope_.guard([this](const engine::TouchEvent& e) { return onPerformanceTouch(e); }));
        performanceText_.push_back(t);
        keep(t);
    }
    text = performanceText_;
    performanceUpdater_ = eng.events.addFrameListener([this](const engine::FrameEvent& e) { updatePerformance(e); },
                                                      scope_);
    labelUpdater = performanceUpdater_;
}

void DebugConsole::updatePerformance(const engine::FrameEvent& e) {
    auto& eng = book_.eng;
    // The tiny bias keeps a frame of 1000/60 ms at 60 rather than 59.99….
    const double fps = e.dt > 0 ? std::floor(1000.0 / e.dt + 1e-9) : 0.0;
    const double texBytes = probes_.textureBytes ? probes_.textureBytes() : 0.0;
    // Cuts to hundredths of a megabyte instead of rounding: 12345678 bytes give 1234 and then
    // 12.34.
    const double texMb = std::floor(texBytes * 0.0001) * 0.01;
    const double memKb = probes_.memoryKb ? probes_.memoryKb() : heapInUseKb();
    const std::string s = "FrameRate = " + whole(fps) + " Texture = " + fixed2(texMb) + "MB" + "   " +
                          "Memory = " + whole(memKb) + "KB";
    for (auto& t : performanceText_)
        if (auto o = t.lock()) {
            o->text = s;
            eng.remeasure(*o);
        }
    // The black copy first, then the white one: the black one is the white one's shadow.
    for (size_t i = performanceText_.size(); i-- > 0;)
        if (auto o = performanceText_[i].lock())
            if (auto* p = o->parent()) p->toFront(o.get());
}

// A tap stops or restarts the updates. The id of each touch that began on a label waits in
// performanceTouches_ until it ends, so several fingers are judged separately and a touch that
// slid in from elsewhere does nothing.
bool DebugConsole::onPerformanceTouch(const engine::TouchEvent& e) {
    auto& eng = book_.eng;
    auto began = std::find(performanceTouches_.begin(), performanceTouches_.end(), e.id);
    if (e.phase == engine::TouchPhase::Began) {
        if (began == performanceTouches_.end()) performanceTouches_.push_back(e.id);
        return true;
    }
    // The id stays in the list, so a finger that moves before it lifts still counts as a tap.
    if (e.phase == engine::TouchPhase::Moved) return true;
    if (began == performanceTouches_.end()) return true;  // a tap is a touch that began here
    // Both an end and a cancel remove the id, but only an end goes on to act as a tap.
    performanceTouches_.erase(began);
    if (e.phase != engine::TouchPhase::Ended) return true;

    auto tapped = e.target.lock();
    // Runs at each tap, whether it stops the updates or restarts them.
    eng.systemServices().collectGarbage();
    if (added) {
        if (performanceUpdater_) eng.events.removeFrameListener(performanceUpdater_);
        // Zero means that no updater is running, so performance does not try to remove this one
        // again.
        performanceUpdater_ = 0;
        added = false;
        // Only the copy that was touched fades. The other keeps its alpha, and its text stands
        // still while the updater is off.
        if (tapped) tapped->alpha = 0.01f;
    } else {
        performanceUpdater_ =
            eng.events.addFrameListener([this](const engine::FrameEvent& fe) { updatePerformance(fe); }, scope_);
        labelUpdater = performanceUpdater_;
        added = true;
        if (tapped) tapped->alpha = 1;
    }
    return true;
}

// ---------------------------------------------------------------------------
// showPage

void DebugConsole::showPage() {
    auto& eng = book_.eng;
    const Device& d = *book_.device;
    // Without this the updater of an earlier call would go on running beside the new one.
    if (pageUpdater_) eng.events.removeFrameListener(pageUpdater_);
    if (auto o = pageText_.lock()) {
        if (auto* p = o->parent()) {
            // The box was made just before its label.
            const int i = p->indexOf(o.get());
            if (i > 0)
                if (auto box = p->child(static_cast<size_t>(i - 1)); box && box->name == "pagenumber box")
                    box->removeSelf();
        }
        o->removeSelf();
    }

    const float x = eng.contentWidth() / 2, y = static_cast<float>(d.screenTop) + 25;
    auto box = engine::newRect(eng.stage.get(), x, y, 400, 80);
    box->name = "pagenumber box";
    box->anchorY = 0;
    box->fill.color = {0, 0, 0, 1};
    box->alpha = 0.4f;
    keep(box);
    auto label = eng.newText(eng.stage.get(), "PAGE = " + book_.gal->pageCur, "systemFontBold", 60);
    label->name = "pagenumber";
    label->anchorY = 0;
    label->x = x;
    label->y = y;
    label->fill.color = {1, 1, 1, 1};
    keep(label);
    pageText_ = label;
    text = {label};

    pageUpdater_ = eng.events.addFrameListener(
        [this](const engine::FrameEvent&) {
        // The label is locked anew each frame because it may have been removed elsewhere; the
        // updater then does nothing until it is replaced or scope_ ends.
        auto o = pageText_.lock();
        if (!o) return;
        // Read from gal each frame, so a page turn shows up without anyone having to notify this
        // tool.
        o->text = "PAGE = " + book_.gal->pageCur;
        book_.eng.remeasure(*o);
        if (auto* p = o->parent()) p->toFront(o.get());
        },
        scope_);
    labelUpdater = pageUpdater_;
}

// ---------------------------------------------------------------------------
// wireframe

void DebugConsole::wireframe() {
    auto& eng = book_.eng;
    const Device& d = *book_.device;
    const float bw = 240, bh = 90, r = 16;
    // Each view needs a shape of its own. They are made without a parent because they are handed
    // to the button.
    auto shape = [&](float grey) {
        auto s = engine::newRoundedRect(nullptr, 0, 0, bw, bh, r);
        s->fill.color = {grey, grey, grey, 1};
        return s;
    };
    auto button = engine::PushButton::create(eng, {.defaultView = shape(0.7f),
                                                   .overView = shape(0.2f),
                                                   .label = "Wireframe",
                                                   .labelFont = "systemFont",
                                                   .labelSize = 60,
                                                   .labelColor = {0, 0, 0, 1},
                                                   .labelOverColor = {1, 0, 0, 0.5f},
                                                   .onRelease = scope_.guard([this](const engine::TouchEvent&) {
                                                       // The flag flips at each release even when no
                                                       // backend takes the switch, as the default probe
                                                       // then does nothing with it.
                                                       wireframeOn = !wireframeOn;
                                                       if (probes_.setWireframe) probes_.setWireframe(wireframeOn);
                                                   })});
    button->name = "wireframe";
    // 120 is half the button's width, so a change to bw has to be matched here.
    button->x = static_cast<float>(d.screenWidth) - 120;
    button->y = 60;
    eng.stage->insert(button);
    eng.stage->toFront(button.get());
    keep(button);
}

// ---------------------------------------------------------------------------
// btl, suffix, fontNames

Btl& DebugConsole::btl() {
    // Made on the first call and then reused, so settings changed through the returned reference
    // last. With the default options both reports enter stack: one timer adds two values a second,
    // so one line is logged every five seconds.
    if (!btl_) btl_ = std::make_unique<Btl>(book_, BtlOptions{.probes = probes_});
    book_.eng.timers.start(
        1000,
        [this](const engine::TimerEvent&) {
        if (!btl_) return;
        btl_->systemMemory();
        btl_->textureMemory();
        },
        -1, scope_);
    return *btl_;
}

void DebugConsole::suffix() { book_.eng.diag.line("Imagesuffix = " + book_.eng.device.imageSuffix); }

void DebugConsole::fontNames(std::string_view fragment) {
    // A fontNames probe replaces the engine's list instead of adding to it. The asset fonts are
    // appended in either case, so a font found in both is logged twice.
    std::vector<std::string> names = probes_.fontNames ? probes_.fontNames() : book_.eng.fontMetrics().installedFonts();
    for (auto& n : assetFonts(book_.eng.assets)) names.push_back(std::move(n));
    // The match is case-sensitive and may fall anywhere in the name; an empty fragment matches
    // each name and so lists them all.
    for (const auto& n : names)
        if (n.find(fragment) != std::string::npos) book_.eng.diag.line("fonts = " + n);
}

}  // namespace book
