#include "book/framework/gui_nav.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "book/book.h"
#include "book/framework/anchorgroups.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "engine/include/engine/engine.h"
#include "engine/include/engine/widgets.h"

namespace book {

namespace {

constexpr const char* kFont = "fonts/plathorn-extbla";
constexpr float kScreenStep = 1100;  // each screen of the map lies this far below the previous one
constexpr float kTapSlop = 20;       // a touch on a thumbnail that moves farther scrolls instead

// Where an x of the slot table is measured from.
enum class From { Left, Center, Right };

struct SlotLayout {
    float bubW, bubH;
    From bubFrom;
    float bubX, bubY;
    From ovalFrom;
    float ovalX, ovalY;
    float side;  // the thumbnail's side
};

// Slots 1 to 5: the frame "bub" and the number disc "oval" of each, and the thumbnail side.
constexpr std::array<SlotLayout, 5> kSlots{{
    {468, 482, From::Left, 520, 581, From::Left, 677, 409.5f, 460},
    {391, 402, From::Center, 97, 376, From::Center, 233, 242.5f, 382},
    {510, 525, From::Right, -522, 871.5f, From::Right, -363, 679.5f, 501},
    {441, 453, From::Center, -289, 1108.5f, From::Center, -162, 938.5f, 434},
    {507, 523, From::Left, 1268.5f, 1494.5f, From::Left, 1432.5f, 1304.5f, 504},
}};

// The title page's bubble in slot 1: its own frame, a larger thumbnail, no number.
constexpr float kTitleBubW = 534, kTitleBubH = 550, kTitleBubX = 523, kTitleBubY = 580, kTitleSide = 516;

// The pages of each screen, slot by slot.
const std::array<std::vector<const char*>, 5> kScreens{{
    {"title", "1", "2", "3"},
    {"5", "4", "7", "6"},
    {"9", "8", "11", "10"},
    {"13", "12", "15", "14"},
    {"17", "16", "19", "18", "20"},
}};

engine::Color black() { return {0, 0, 0, 1}; }

}  // namespace

GuiNav::GuiNav(Book& b) : book_(b), scope_(b.eng) {}

GuiNav::~GuiNav() = default;

// ---------------------------------------------------------------------------
// Images

std::string GuiNav::suffix() const { return book_.plist->screenSuffix(); }

std::optional<std::string> GuiNav::imagePath(const std::string& rel) {
    if (auto it = paths_.find(rel); it != paths_.end()) return it->second;
    std::optional<std::string> p;
    if (book_.eng.assets.pngSize(rel)) p = book_.eng.assets.resolve(rel);
    else book_.eng.diag.line("page map: image missing or not a PNG: \"" + rel + "\"");
    paths_[rel] = p;
    return p;
}

void GuiNav::fill(engine::DisplayObject& o, const std::string& rel) {
    if (auto p = imagePath(rel)) {
        o.fill.kind = engine::PaintKind::Image;
        o.fill.image = *p;
        o.fill.color = {1, 1, 1, 1};
    } else {
        o.fill.kind = engine::PaintKind::None;
        o.fill.image.clear();
    }
}

bool GuiNav::carriesImage(const engine::DisplayObject& o) {
    return o.fill.kind == engine::PaintKind::Image && !o.fill.image.empty();
}

void GuiNav::fillImages(bool on) {
    auto unfill = [](engine::DisplayObject& o) {
        o.fill.kind = engine::PaintKind::None;
        o.fill.image.clear();
    };
    const std::string sfx = suffix();
    for (auto& b : bubbles_) {
        if (on) {
            fill(*b.thumb, "images/gui/" + b.thumbImage + sfx + ".png");
            fill(*b.frame, "images/gui/bub" + sfx + ".png");
            if (b.disc) fill(*b.disc, "images/gui/oval" + sfx + ".png");
        } else {
            unfill(*b.thumb);
            unfill(*b.frame);
            if (b.disc) unfill(*b.disc);
        }
    }
    if (on) fill(*radial_, "images/gui/radial.png");
    else unfill(*radial_);
}

void GuiNav::showButtonImage(const std::string& name) {
    btnImage_ = name;
    if (btn_) fill(*btn_, "images/gui/" + name + ".png");
}

// ---------------------------------------------------------------------------
// Building

void GuiNav::create(const GuiNavOptions& o) {
    if (!o.pageGroup) {
        book_.eng.diag.line("page map: no group to build into");
        return;
    }
    if (guiGroup_) {
        book_.eng.diag.line("page map: built already");
        return;
    }
    guiGroup_ = o.pageGroup;
    onOpen_ = o.onOpen;
    onReset_ = o.onReset;
    buildBackground();
    buildBubbles();
    buildButton();
    state = "off";
    setListening(false);
    setOpen(false);
}

void GuiNav::buildBackground() {
    const Device& d = *book_.device;
    const float W = float(d.screenWidth), H = float(d.screenHeight);
    const float CX = float(d.screenCenterX), CY = float(d.screenCenterY);

    gpScreen_ = engine::newGroup(guiGroup_.get());
    gpScreen_->name = "gp_screen";

    gpBg_ = engine::newGroup(guiGroup_.get());
    gpBg_->name = "gp_bg";
    filter_ = engine::newRect(gpBg_.get(), CX, CY, W, H);
    filter_->name = "filter";
    fill(*filter_, "images/gui/filter.png");
    filter_->alpha = 0;
    dots_ = engine::newRect(gpBg_.get(), CX, CY, W, H);
    dots_->name = "dots";
    fill(*dots_, "images/gui/dots.png");
    dots_->alpha = 0;
    radial_ = engine::newRect(gpBg_.get(), CX, CY, 1100, 1100);
    radial_->name = "radial";
    radial_->fill.kind = engine::PaintKind::None;
    radial_->alpha = 0;

    // The scroll view: full screen, transparent, its own listener does nothing.
    scroll_ = engine::ScrollView::create(book_.eng.events,
                                         {.x = 0,
                                          .y = 0,
                                          .width = W,
                                          .height = H,
                                          .scrollHeight = 800,
                                          .hideBackground = true,
                                          .listener = [](const engine::TouchEvent&) { return false; }});
    scroll_->name = "navScroll";
    guiGroup_->insert(scroll_);
    gpNav_ = engine::newGroup();
    gpNav_->name = "gp_nav";
    scroll_->insertContent(gpNav_);
}

void GuiNav::buildBubbles() {
    const Device& d = *book_.device;
    const float W = float(d.screenWidth), CX = float(d.screenCenterX);
    auto xOf = [&](From f, float v) { return f == From::Center ? CX + v : f == From::Right ? W + v : v; };

    for (size_t s = 0; s < kScreens.size(); ++s) {
        const int screen = int(s) + 1;
        for (size_t k = 0; k < kScreens[s].size(); ++k) {
            const SlotLayout& L = kSlots[k];
            const PageId id = kScreens[s][k];
            const bool title = id == "title";
            Bubble b;
            b.page = id;
            b.screen = screen;
            b.slot = int(k) + 1;
            b.side = title ? kTitleSide : L.side;
            b.thumbImage = "p" + std::to_string(screen) + "_" + id;

            auto g = std::make_shared<engine::Group>();
            g->name = "bubble_" + id;
            const float slotBubX = xOf(L.bubFrom, L.bubX), slotBubY = L.bubY;
            const float bx = title ? kTitleBubX : slotBubX, by = title ? kTitleBubY : slotBubY;
            const float bw = title ? kTitleBubW : L.bubW, bh = title ? kTitleBubH : L.bubH;
            // The thumbnail lies 6 units left of and above the slot's frame centre.
            const float tx = slotBubX - 6, ty = slotBubY - 6;

            auto shadow = engine::newCircle(g.get(), tx + 20, ty + 20, b.side / 2);
            shadow->fill.color = black();
            shadow->alpha = 0.3f;
            b.thumb = engine::newRect(g.get(), tx, ty, b.side, b.side);
            b.thumb->name = b.thumbImage;
            b.thumb->fill.kind = engine::PaintKind::None;
            b.frame = engine::newRect(g.get(), bx, by, bw, bh);
            b.frame->name = "bub";
            b.frame->fill.kind = engine::PaintKind::None;
            if (!title) {
                const float ox = xOf(L.ovalFrom, L.ovalX), oy = L.ovalY;
                auto numShadow = engine::newCircle(g.get(), ox + 10, oy + 10, 57);
                numShadow->fill.color = black();
                numShadow->alpha = 0.3f;
                b.disc = engine::newRect(g.get(), ox, oy, 114, 114);
                b.disc->name = "oval";
                b.disc->fill.kind = engine::PaintKind::None;
                b.number = book_.eng.newText(g.get(), id, kFont, d.screenSmall ? 90.f : 60.f);
                b.number->name = "text_" + id;
                b.number->fill.color = black();
                b.number->x = ox;
                b.number->y = oy;
            } else {
                titleImg_ = makeTitleImage();
                g->insert(titleImg_);
            }

            // Placement: centred on its content, moved down to its screen, then a little
            // random offset so that the field does not look ruled.
            anchorgroups::create(*g);
            g->y += float(screen - 1) * kScreenStep - 160;
            if (id == "20") {
                g->x = CX + 140;
                g->y += 60;
            }
            const int r = book_.eng.random.range(10, 50);
            g->x += float(r);
            g->y += float(r);
            g->alpha = 0;
            gpNav_->insert(g);
            b.group = g;

            const size_t index = bubbles_.size();
            b.thumb->addTouchListener(
                scope_.guard([this, index](const engine::TouchEvent& e) { return onThumbTouch(index, e); }));
            bubbles_.push_back(std::move(b));
        }
    }

    // The scroll height follows the built field; then the glow goes in behind the bubbles.
    const engine::Bounds fb = gpNav_->childrenBounds();
    scroll_->setScrollHeight(fb.height() + 100);
    gpNav_->insert(0, radial_);
}

engine::ObjectPtr GuiNav::makeTitleImage() {
    const std::string rel = "text/" + book_.gal->lang + "_title_nav.png";
    engine::ObjectPtr img;
    if (imagePath(rel)) {
        img = book_.eng.newImage(nullptr, rel);
    } else {
        auto empty = std::make_shared<engine::RectObject>();
        empty->fill.kind = engine::PaintKind::None;
        img = empty;
    }
    img->name = "title_nav";
    img->x = 510;
    img->y = 300;
    anchorgroups::create(*img, 0.5f, 1.0f);
    const float s = float(book_.device->scale);
    img->xScale = img->yScale = s;
    return img;
}

void GuiNav::replaceTitleImage() {
    const Bubble* tb = bubble("title");
    if (!tb || !titleImg_) return;
    engine::Group& g = *tb->group;
    const int at = g.indexOf(titleImg_.get());
    engine::ObjectPtr fresh = makeTitleImage();
    // Same place, anchor and scale as the one it replaces.
    fresh->x = titleImg_->x;
    fresh->y = titleImg_->y;
    fresh->anchorX = titleImg_->anchorX;
    fresh->anchorY = titleImg_->anchorY;
    fresh->xScale = titleImg_->xScale;
    fresh->yScale = titleImg_->yScale;
    titleImg_->removeSelf();
    if (at >= 0) g.insert(size_t(at), fresh);
    else g.insert(fresh);
    titleImg_ = fresh;
}

void GuiNav::buildButton() {
    const Device& d = *book_.device;
    const float k = float(d.guiScale());
    gpBtn_ = engine::newGroup(guiGroup_.get());
    gpBtn_->name = "gp_btn";
    btn_ = engine::newRect(gpBtn_.get(), float(d.screenWidth) - 100 * k, 100 * k, 193 * k, 193 * k);
    btn_->name = "btn";
    showButtonImage("btn_map_off");
    btn_->addTouchListener(scope_.guard([this](const engine::TouchEvent& e) { return onButtonTouch(e); }));
    guiGroup_->toFront(gpBtn_.get());
}

// ---------------------------------------------------------------------------
// Reading

const GuiNav::Bubble* GuiNav::bubble(const PageId& page) const {
    for (auto& b : bubbles_)
        if (b.page == page) return &b;
    return nullptr;
}

// The current page's bubble; a page without one (the word-cue test page, say) is shown
// the title page's.
const GuiNav::Bubble* GuiNav::currentBubble() const {
    if (const Bubble* b = bubble(book_.gal->pageCur)) return b;
    return bubble("title");
}

bool GuiNav::isOpen() const { return scroll_ && scroll_->visible; }

// While closed, the scroll view (and with it the field) is hidden and takes no touches;
// the dimming layer, at alpha 0 then, is hidden too, so that nothing finds it by name.
void GuiNav::setOpen(bool open) {
    if (scroll_) scroll_->visible = open;
    if (gpBg_) gpBg_->visible = open;
}

// ---------------------------------------------------------------------------
// The map button

bool GuiNav::onButtonTouch(const engine::TouchEvent& e) {
    auto& events = book_.eng.events;
    if (e.phase == engine::TouchPhase::Began) {
        if (!btnListening_) return false;
        btnTouch_ = e.id;
        events.setFocus(btn_, e.id);
        return true;
    }
    if (e.id != btnTouch_) return btnListening_;  // a touch that began elsewhere
    btnTouch_ = -1;
    if (e.phase == engine::TouchPhase::Cancelled) {
        events.setFocus(nullptr, e.id);
        return true;
    }
    if (!btnListening_) {  // stopped listening since the touch began (disable, say)
        events.setFocus(nullptr, e.id);
        return true;
    }
    // The touch's next phase (moved or ended) presses the button.
    setListening(false);
    Gal& gal = *book_.gal;
    const bool closing = state == "exit" || state == "last";
    gal.audio().play({.name = closing ? "off" : "on"});
    if (state == "off") {
        showButtonImage("btn_map_on");
        gal.timer("off", 100, std::function<void()>(scope_.guard([this] { enable(); })));
    } else if (state == "exit") {
        showButtonImage("btn_map_off");
        reset();
    } else if (state == "last") {
        gal.timer("lastPage", 200, std::function<void()>(scope_.guard([this] {
                      Gal& g = *book_.gal;
                      g.audio().globalToLocal();
                      g.changePage(PageChangeRecord{.page = g.pageLast, .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
                      showButtonImage("btn_map_off");
                  })));
    }
    events.setFocus(nullptr, e.id);
    return true;
}

// ---------------------------------------------------------------------------
// Opening

void GuiNav::enable() {
    if (!built()) return;
    Gal& gal = *book_.gal;
    const Device& d = *book_.device;
    setListening(false);
    if (onOpen_) onOpen_();
    radial_->alpha = 0;
    setOpen(true);

    // The current page's bubble in the middle of the screen.
    if (const Bubble* cur = currentBubble()) scroll_->scrollToPosition(-(cur->group->y - float(d.screenHeight) * 0.5f));

    // A picture of the page without the GUI, behind everything of the GUI.
    guiGroup_->alpha = 0;
    if (gpScreen_->numChildren() == 0) {
        capture_ = book_.eng.captureScreen(gpScreen_.get());
        capture_->name = "navCapture";
        capture_->x = float(d.screenCenterX);
        capture_->y = float(d.screenCenterY);
        guiGroup_->toBack(gpScreen_.get());
    }
    guiGroup_->alpha = 1;

    gal.timer("bg1", 1, std::function<void()>(scope_.guard([this] {
                  book_.animpresets->create(
                      {.obj = filter_, .tag = tag("filter"), .time = 500, .alpha = 0.85f, .ease = "inQuad"});
                  book_.animpresets->create(
                      {.obj = dots_, .tag = tag("dots"), .time = 500, .alpha = 1.0f, .ease = "inQuad"});
              })));
    gal.timer("fill", 525, std::function<void()>(scope_.guard([this] {
                  fillImages(true);
                  for (auto& b : bubbles_) b.listening = true;
              })));
    gal.timer("bub", 550, std::function<void()>(scope_.guard([this] {
                  popWave();
                  book_.gal->timer("delay", 250, std::function<void()>(scope_.guard([this] {
                                       if (const Bubble* cur = currentBubble()) markThumb(*cur);
                                   })));
              })));
}

// The bubbles pop in one after another, forward from the current page's position in the
// layer and, on a story page above 1, backward from the position before it.
void GuiNav::popWave() {
    const size_t n = gpNav_->numChildren();
    const size_t s = size_t(std::max(1, storyNumber(book_.gal->pageCur).value_or(1)));
    auto pop = [&](size_t pos, double delay) {
        engine::ObjectPtr c = gpNav_->child(pos - 1);
        if (!c || c == radial_) return false;
        c->xScale = c->yScale = 0.8f;
        book_.animpresets->cancel({.tag = tag(c->name)});
        book_.animpresets->create({.obj = c,
                                   .tag = tag(c->name),
                                   .time = 500,
                                   .delay = delay,
                                   .alpha = 1.0f,
                                   .scale = 1.0f,
                                   .ease = "outElastic"});
        return true;
    };
    double delay = 0;
    for (size_t pos = s; pos <= n; ++pos)
        if (pop(pos, delay)) delay += 55;
    // The button becomes the exit; it listens once the wave has had its time.
    state = "exit";
    showButtonImage("btn_exit");
    book_.gal->timer("exit", 1500, std::function<void()>(scope_.guard([this] { setListening(true); })));
    if (isStoryPage(book_.gal->pageCur) && s > 1) {
        delay = 0;
        for (size_t pos = std::min(s - 1, n); pos >= 1; --pos)
            if (pop(pos, delay)) delay += 55;
    }
}

void GuiNav::markThumb(const Bubble& b) {
    if (!radial_ || !b.thumb) return;
    radial_->alpha = 0;
    book_.animpresets->cancel({.tag = tag("radial")});
    const engine::Point p = gpNav_->contentToLocal(b.thumb->localToContent({0, 0}));
    radial_->x = p.x + 4;
    radial_->y = p.y + 4;
    radial_->xScale = radial_->yScale = 0.6f;
    const float to = radial_->width > 0 ? b.thumb->width / radial_->width * 1.6f : 1.0f;
    book_.animpresets->create(
        {.obj = radial_, .tag = tag("radial"), .time = 1000, .alpha = 1.0f, .scale = to, .ease = "outElastic"});
}

// ---------------------------------------------------------------------------
// A tap on a bubble

// The touch takes the thumbnail's focus when it begins. Ending within kTapSlop units of
// where it began, it chooses the thumbnail it began on, and the page changes 500 ms after
// the touch began, as it would had it chosen at once; moving farther, it becomes a drag of
// the field from where it began, and chooses nothing.
bool GuiNav::onThumbTouch(size_t index, const engine::TouchEvent& e) {
    auto& events = book_.eng.events;
    if (e.phase == engine::TouchPhase::Began) {
        if (index >= bubbles_.size() || !bubbles_[index].listening) return false;
        if (pendingTap_) return true;  // one tap at a time
        pendingTap_ = PendingTap{.index = index, .id = e.id, .x = e.x, .y = e.y, .time = e.time};
        events.setFocus(bubbles_[index].thumb, e.id);
        return true;
    }
    if (!pendingTap_ || pendingTap_->id != e.id) return false;
    const PendingTap tap = *pendingTap_;
    if (e.phase == engine::TouchPhase::Moved) {
        if (std::hypot(e.x - tap.x, e.y - tap.y) <= kTapSlop) return true;
        pendingTap_.reset();
        events.setFocus(nullptr, e.id);
        if (scroll_) {  // the view takes the touch's focus from its first phase on
            engine::TouchEvent began = e;
            began.phase = engine::TouchPhase::Began;
            began.x = tap.x;
            began.y = tap.y;
            scroll_->dispatchTouch(began);
            scroll_->dispatchTouch(e);
        }
        return true;
    }
    pendingTap_.reset();
    events.setFocus(nullptr, e.id);
    if (e.phase == engine::TouchPhase::Ended && tap.index < bubbles_.size() && bubbles_[tap.index].listening)
        choose(tap.index, e.time - tap.time);
    return true;
}

void GuiNav::choose(size_t index, double heldMs) {
    const Bubble& b = bubbles_[index];
    setListening(false);
    for (auto& o : bubbles_) o.listening = false;
    scroll_->setVerticalLock(true);
    const PageId page = b.page == "title" ? PageId("logo") : b.page;  // the title through the logo page
    book_.gal->timer("nPage", std::max(0.0, 500 - heldMs), std::function<void()>(scope_.guard([this, page] {
                         Gal& g = *book_.gal;
                         g.audio().globalToLocal();
                         g.changePage(PageChangeRecord{.page = page, .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
                     })));
    markThumb(b);
    book_.gal->audio().play({.name = "on"});
}

// ---------------------------------------------------------------------------
// Closing

void GuiNav::reset() {
    ++resets;
    pendingTap_.reset();
    if (!built()) {
        state = "off";
        return;
    }
    if (onReset_) onReset_();

    // Every child of the field out of sight; a pop-in or glow still running is stopped,
    // so that it cannot bring its bubble back over the closed (or the next opened) map.
    for (auto& c : gpNav_->children()) {
        book_.animpresets->cancel({.tag = tag(c->name)});
        c->alpha = 0;
    }
    if (capture_) {
        capture_->removeSelf();
        capture_.reset();
    }
    while (gpScreen_->numChildren() > 0) gpScreen_->child(0)->removeSelf();
    setOpen(false);

    // The button rests a second before it listens again.
    setListening(false);
    showButtonImage("btn_map_off");
    state = "off";
    book_.gal->timer("off", 1000, std::function<void()>(scope_.guard([this] { setListening(true); })));

    fillImages(false);
    book_.animpresets->cancel({.tag = tag("filter")});
    book_.animpresets->cancel({.tag = tag("dots")});
    filter_->alpha = 0;
    dots_->alpha = 0;
    replaceTitleImage();
    scroll_->setVerticalLock(false);
}

void GuiNav::last() {
    ++lasts;
    reset();
    showExit();
}

void GuiNav::showExit() {
    state = "last";
    showButtonImage("btn_exit");
}

void GuiNav::disable() { setListening(false); }

void GuiNav::remove() {
    setListening(false);
    for (auto& b : bubbles_) b.listening = false;
}

}  // namespace book
