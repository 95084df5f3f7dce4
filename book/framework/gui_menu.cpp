/*
 * Builds the settings menu from a table of rows and turns touches on it into changed settings and
 * page changes. create makes the objects and keeps one Item for each by name; a touch then runs
 * through onTouch to press, which locks the buttons, flips a switch and starts or schedules what
 * follows. The takes flag of an Item decides whether it answers, and show, hide, on, off and the
 * press lock all work around that flag. Delayed steps run as named timers of gal, and fades run as
 * tweens whose tags carry the menu's own prefix. create must come first: until then show, on and
 * off do nothing.
 */
#include "book/framework/gui_menu.h"

#include <algorithm>

#include "book/book.h"
#include "book/framework/anchorgroups.h"
#include "book/framework/animpresets.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/gui_nav.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

// layoutLang shows one language and puts the other two into the bubbles in this order, so it needs
// exactly three entries. Each code also needs an object named "lang_" + code in the rows.
constexpr const char* kLanguages[] = {"en", "fr", "mi"};
constexpr float kActive = 121, kBtn = 150;  // the item buttons' ring and button

bool known(const std::string& l) {
    return std::find(std::begin(kLanguages), std::end(kLanguages), l) != std::end(kLanguages);
}

}  // namespace

// A factor of zero or less counts as 1, because the sizes of the right-hand zone are divided by
// it.
std::vector<MenuGroupRow> menuRows(double screenWidth, double screenCenterY, double guiScale) {
    const float W = float(screenWidth), CY = float(screenCenterY);
    // The menu is scaled by the GUI factor from its top-left corner; the right-hand zone
    // is given in screen terms, so that it covers the right 70 % of the screen and its
    // whole height on every display.
    const float k = guiScale > 0 ? float(guiScale) : 1.0f;
    // With a width of 2048 and a factor of 2, "tapR" is 716.8 wide and centred at 665.6. Scaled by
    // 2 it covers 614.4 to 2048 on the screen. "langB3_btn3" is not flagged as a button, so it
    // gets no listener and the third language is only shown, dimmed. The named fields must stay in
    // the order in which the structs declare them.
    return {
        {.name = "bg",
         .anchor = false,
         .objects = {{.name = "bg", .image = "bg", .w = 1020, .h = 1024, .x = 510.f, .y = 512.f},
                     {.name = "tapR",
                      .w = W * 0.7f / k,
                      .h = 1536 / k,
                      .x = W * 0.65f / k,
                      .y = CY / k,
                      .alpha = 0.01f,
                      .button = true,
                      .type = "R"}}},
        {.name = "about",
         .x = 99.5f,
         .y = 402.5f,
         .objects = {{.name = "about_active", .image = "active", .w = kActive, .h = kActive, .alpha = 0},
                     {.name = "about_btn", .image = "btn", .w = kBtn, .h = kBtn, .button = true},
                     {.name = "about_icon", .image = "about_icon", .w = 36, .h = 53}}},
        {.name = "lang",
         .x = 251.5f,
         .y = 363.5f,
         .objects = {{.name = "lang_active", .image = "active", .w = kActive, .h = kActive},
                     {.name = "lang_btn1", .image = "btn", .w = kBtn, .h = kBtn, .button = true},
                     {.name = "lang_en", .image = "lang_en", .w = 61, .h = 37}}},
        {.name = "langB2",
         .x = 383.5f,
         .y = 427.5f,
         .alpha = 0,
         .objects = {{.name = "langB2_active", .image = "active", .w = kActive, .h = kActive, .alpha = 0},
                     {.name = "langB2_btn2", .image = "btn", .w = kBtn, .h = kBtn, .button = true},
                     {.name = "lang_fr", .image = "lang_fr", .w = 56, .h = 37}}},
        {.name = "langB3",
         .x = 260.5f,
         .y = 508.5f,
         .alpha = 0,
         .objects = {{.name = "langB3_active", .image = "active", .w = kActive, .h = kActive, .alpha = 0},
                     {.name = "langB3_btn3", .image = "btn", .w = kBtn, .h = kBtn, .alpha = 0.2f},
                     {.name = "lang_mi", .image = "lang_mi", .w = 55, .h = 37, .alpha = 0.2f}}},
        {.name = "text",
         .x = 367.5f,
         .y = 253.5f,
         .objects = {{.name = "text_active", .image = "active", .w = kActive, .h = kActive},
                     {.name = "text_btn", .image = "btn", .w = kBtn, .h = kBtn, .button = true, .on = true},
                     {.name = "text_off", .image = "text_off", .w = 63, .h = 52, .alpha = 0},
                     {.name = "text_on", .image = "text_on", .w = 63, .h = 52}}},
        {.name = "vo",
         .x = 403.5f,
         .y = 99.5f,
         .objects = {{.name = "vo_active", .image = "active", .w = kActive, .h = kActive},
                     {.name = "vo_btn", .image = "btn", .w = kBtn, .h = kBtn, .button = true, .on = true},
                     {.name = "vo_off", .image = "vo_off", .w = 84, .h = 67, .alpha = 0},
                     {.name = "vo_on", .image = "vo_on", .w = 88, .h = 67}}},
        {.name = "nav",
         .x = 99.5f,
         .y = 100.5f,
         .anchor = false,
         .objects = {{.name = "nav_active", .image = "active", .w = 152, .h = 153, .alpha = 0},
                     {.name = "nav_btn", .image = "btn", .w = 193, .h = 193, .button = true},
                     {.name = "nav_off", .image = "nav_off", .w = 102, .h = 56},
                     {.name = "nav_on", .image = "nav_on", .w = 88, .h = 48, .alpha = 0}}},
    };
}

GuiMenu::GuiMenu(Book& b) : book_(b), scope_(b.eng) {}

// scope_ is declared last and is therefore destroyed first, before the items and groups that the
// guarded callbacks reach. New members belong above it.
GuiMenu::~GuiMenu() = default;

// ---------------------------------------------------------------------------
// Building

std::optional<std::string> GuiMenu::imagePath(const std::string& rel) {
    // Failures are remembered as well, as an empty optional, so an image that several rows share
    // is looked up and reported once.
    if (auto it = paths_.find(rel); it != paths_.end()) return it->second;
    std::optional<std::string> p;
    if (book_.eng.assets.pngSize(rel)) p = book_.eng.assets.resolve(rel);
    else book_.eng.diag.line("settings menu: image missing or not a PNG: \"" + rel + "\"");
    paths_[rel] = p;
    return p;
}

void GuiMenu::create(const GuiMenuOptions& o) {
    if (!o.pageGroup) {
        book_.eng.diag.line("settings menu: no group to build into");
        return;
    }
    // gpMenu_ doubles as the sign that the menu is built; a second call would otherwise overwrite
    // the items and groups by name.
    if (gpMenu_) {
        book_.eng.diag.line("settings menu: built already");
        return;
    }
    guiGroup_ = o.pageGroup;
    const Device& d = *book_.device;

    for (const MenuGroupRow& gr : menuRows(d.screenWidth, d.screenCenterY, d.guiScale())) {
        auto g = std::make_shared<engine::Group>();
        g->name = gr.name;
        for (const MenuObjectRow& r : gr.objects) {
            // A row without its own centre takes the group's: "about_btn" lands at 99.5, 402.5,
            // while "bg" brings its own 510, 512.
            auto obj = engine::newRect(g.get(), r.x.value_or(gr.x), r.y.value_or(gr.y), r.w, r.h);
            obj->name = r.name;
            obj->alpha = r.alpha;
            if (r.image.empty()) {
                obj->fill.color = {1, 1, 1, 1};
            } else if (auto p = imagePath("images/gui/" + r.image + ".png")) {
                obj->fill.kind = engine::PaintKind::Image;
                obj->fill.image = *p;
            } else {
                // An object whose image is missing stays in the menu without paint, so lookups by
                // name and the layout still find it.
                obj->fill.kind = engine::PaintKind::None;
            }
            // The type falls back to the group's name, and press chooses its action by it:
            // "text_btn" gets "text", while "tapR" keeps its own "R".
            Item it{.name = r.name,
                    .type = r.type.empty() ? gr.name : r.type,
                    .obj = obj,
                    .list = r,
                    .button = r.button,
                    .on = r.on};
            if (r.button) {
                // The listener keeps the name and looks the Item up at each touch, since the local
                // Item is moved into the map below.
                const std::string name = r.name;
                obj->addTouchListener(
                    scope_.guard([this, name](const engine::TouchEvent& e) { return onTouch(name, e); }));
            }
            items_[r.name] = std::move(it);
            order_.push_back(r.name);
        }
        if (gr.anchor) {
            anchorgroups::create(*g);
            // The home is read after the re-anchoring, as show and hide set the group's position
            // by it. "bg" and "nav" are not anchored and have no home.
            home_[gr.name] = {g->x, g->y};
        }
        g->alpha = gr.alpha;
        groups_[gr.name] = g;
    }

    gpItems_ = std::make_shared<engine::Group>();
    gpItems_->name = "gp_items";
    for (const char* n : {"about", "lang", "text", "vo"}) gpItems_->insert(groups_[n]);
    gpMenu_ = std::make_shared<engine::Group>();
    gpMenu_->name = "gp_menu";
    for (auto& g : {groups_["bg"], gpItems_, groups_["langB2"], groups_["langB3"], groups_["nav"]}) gpMenu_->insert(g);
    guiGroup_->insert(gpMenu_);
    // The anchor goes to the top-left corner before the scale is set, so that the menu grows from
    // that corner.
    anchorgroups::create(*gpMenu_, 0, 0);
    const float k = float(d.guiScale());
    gpMenu_->xScale = gpMenu_->yScale = k;
    // hide also gives the starting state: parts out of sight, no button taking touches, and the
    // language images laid out. The menu button answers only after on.
    hide();
}

// ---------------------------------------------------------------------------
// Reading

GuiMenu::Item* GuiMenu::find(const std::string& name) {
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : &it->second;
}

const GuiMenu::Item* GuiMenu::item(const std::string& name) const {
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : &it->second;
}

std::shared_ptr<engine::Group> GuiMenu::group(const std::string& name) const {
    if (name == "gp_menu") return gpMenu_;
    if (name == "gp_items") return gpItems_;
    auto it = groups_.find(name);
    return it == groups_.end() ? nullptr : it->second;
}

bool GuiMenu::buttonOn() const {
    const Item* n = item("nav_btn");
    return n && n->takes;
}

bool GuiMenu::langOpen() const {
    const Item* l = item("lang_btn1");
    return l && l->on.value_or(false);
}

std::string GuiMenu::langShownIn(const std::string& groupName) const {
    auto g = group(groupName);
    if (!g) return "";
    // The answer comes from where the image really lies, not from gal's language, so it shows what
    // layoutLang has done.
    for (const char* l : kLanguages) {
        const Item* img = item(std::string("lang_") + l);
        if (img && img->obj->parent() == g.get()) return l;
    }
    return "";
}

// ---------------------------------------------------------------------------
// Helpers

void GuiMenu::later(const std::string& name, double ms, std::function<void()> fn) {
    // These timers lie in gal's stash, so cancelling all of gal's timers drops them too. Starting
    // a second one under the same name does not stop the first.
    book_.gal->timer(name, ms, std::function<void()>(scope_.guard([fn = std::move(fn)] {
                         if (fn) fn();
                     })));
}

void GuiMenu::tween(TweenOptions t) {
    const engine::ObjectPtr& o = t.obj;
    if (!o) return;
    TweenParams p;
    p.obj = o;
    // The prefix keeps the menu's short names apart from other tags: "about" becomes
    // "gui_menu:about". cancel adds the same prefix, so both must change together.
    p.tag = tag(t.tag);
    p.time = t.time;
    p.x = t.x;
    p.y = t.y;
    p.alpha = t.alpha;
    p.scale = t.scale;
    p.ease = t.ease;
    if (t.done) {
        p.onComplete = scope_.guard([done = std::move(t.done)](const engine::ObjectPtr&) { done(); });
    }
    book_.animpresets->create(p);
}

void GuiMenu::cancel(const std::string& tagName) { book_.animpresets->cancel({.tag = tag(tagName)}); }

// A closed part of the menu is out of sight altogether, so that nothing looks it up by name.
void GuiMenu::setVisibleAlpha(engine::Group& g, float alpha) {
    g.alpha = alpha;
    // An invisible group stays invisible however its alpha is tweened, so show and toggleLang set
    // visible before they fade a group in.
    g.visible = alpha > 0;
}

void GuiMenu::play(const std::string& clip) { book_.gal->audio().play({.name = clip}); }

void GuiMenu::showState(const std::string& type, bool on) {
    auto set = [&](const std::string& n, float a) {
        // A name without an object is skipped.
        if (Item* it = find(n)) it->obj->alpha = a;
    };
    set(type + "_active", on ? 1.f : 0.f);
    set(type + "_on", on ? 1.f : 0.f);
    set(type + "_off", on ? 0.f : 1.f);
}

// ---------------------------------------------------------------------------
// Touch

bool GuiMenu::onTouch(const std::string& name, const engine::TouchEvent& e) {
    Item* it = find(name);
    if (!it || !it->takes) return false;
    // The press acts when the finger goes down; the later phases are only answered with true.
    if (e.phase != engine::TouchPhase::Began) return true;
    auto& events = book_.eng.events;
    // The focus is held just for the length of the press and given back at once. The Item stays
    // valid meanwhile, because a std::map keeps its elements in place and only create fills it.
    events.setFocus(it->obj, e.id);
    press(*it);
    events.setFocus(nullptr, e.id);
    return true;
}

void GuiMenu::lockPress() {
    // "tapR" stays out of the lock, so a touch beside the buttons can close the menu within the
    // 500 ms.
    for (auto& [n, it] : items_)
        if (it.button && it.type != "R") it.takes = false;
    later("addT", 500, [this] { restoreAfterLock(); });
}

// The end of a press lock gives touch back to the buttons, except to the menu button
// while the open page map holds it, and to nothing once a page change has begun (the
// next page's show gives the menu button back).
void GuiMenu::restoreAfterLock() {
    if (book_.pageFlow().changing()) return;
    for (auto& [n, it] : items_) {
        // "tapR" is not given back here either: it starts taking touches when the menu button
        // opens the menu, and hide ends that.
        if (!it.button || it.type == "R") continue;
        if (n == "nav_btn" && held_) continue;
        it.takes = true;
    }
}

void GuiMenu::press(Item& it) {
    // The lock comes first, so that a branch below can switch single items on again, as the
    // opening of the menu does with "tapR".
    lockPress();
    // The sound is chosen before the switch flips. The text button starts on, so its first press
    // plays "off" and then turns it off. "about" has no switch and plays "on".
    play(it.on.value_or(false) || it.type == "R" ? "off" : "on");
    const std::string& type = it.type;
    if (type == "nav" || type == "text" || type == "vo") {
        it.on = !it.on.value_or(false);
        showState(type, *it.on);
    }
    Gal& gal = *book_.gal;
    // The setting is stored at once and the page follows 500 ms later; pageCur is read when the
    // timer fires, not when the button is pressed.
    auto reloadPage = [this] {
        later("about", 500, [this] {
            Gal& g = *book_.gal;
            g.audio().globalToLocal();
            g.changePage(PageChangeRecord{.page = g.pageCur, .tranIn = "fadeBlack"});
        });
    };
    if (type == "nav") {
        if (*it.on) {
            show();
            // show itself switches no button on. "tapR" answers at once, while the buttons of the
            // fan wait until the press lock ends after 500 ms.
            if (Item* r = find("tapR")) r->takes = true;
        } else {
            hide();
        }
    } else if (type == "text") {
        gal.isTextOn = *it.on;
        book_.gui_nav->disable();
        reloadPage();
    } else if (type == "vo") {
        gal.isVoOn = *it.on;
        // The narration starts or stops at once, without waiting for the page to be rebuilt.
        if (*it.on) gal.audio().voPlay();
        else gal.audio().voStop();
        book_.gui_nav->disable();
        reloadPage();
    } else if (type == "about") {
        book_.gui_nav->disable();
        Item* active = find("about_active");
        if (active) tween({.obj = active->obj, .tag = "about_active", .time = 100, .alpha = 1.0f});
        later("about", 500, [this] {
            Gal& g = *book_.gal;
            g.audio().globalToLocal();
            g.changePage(PageChangeRecord{.page = "about", .tranOut = "fadeBlack", .tranIn = "fadeBlack"});
            if (Item* a = find("about_active")) {
                // The highlight is cleared for the next opening; its tween is cancelled first so
                // that it cannot write the alpha again.
                cancel("about_active");
                a->obj->alpha = 0;
            }
        });
    } else if (type == "lang") {
        toggleLang(it);
    } else if (type == "langB2") {
        chooseLang(it);
    } else if (type == "R") {
        // hide also sets the menu button's switch to off, so the next press on it opens the menu
        // again.
        hide();
    }
}

// ---------------------------------------------------------------------------
// Languages

void GuiMenu::toggleLang(Item& btn) {
    // press leaves this switch alone, so it is flipped here, after the sound was chosen from its
    // old value.
    btn.on = !btn.on.value_or(false);
    for (const char* n : {"langB2", "langB3"}) {
        auto g = groups_[n];
        // Both directions start from 0.8: opening springs up to 1.0, closing shrinks to 0.7. The
        // alpha is not reset, so a quick reversal goes on from the present one.
        g->xScale = g->yScale = 0.8f;
        cancel(n);
        if (*btn.on) {
            g->visible = true;
            tween({.obj = g, .tag = n, .time = 500, .alpha = 1.0f, .scale = 1.0f, .ease = "outElastic"});
        } else {
            // The callback holds the group weakly and hides it only if it is still transparent, so
            // a bubble that has been opened again stays visible.
            std::weak_ptr<engine::Group> wg = g;
            tween({.obj = g, .tag = n, .time = 100, .alpha = 0.0f, .scale = 0.7f, .ease = "inQuad", .done = [wg] {
                       if (auto gg = wg.lock(); gg && gg->alpha <= 0) gg->visible = false;
                   }});
        }
    }
}

void GuiMenu::chooseLang(Item& btn) {
    // This must be a copy: layoutLang gives the button a new language. With "en" current and "fr"
    // pressed, L stays "fr" while btn.lang becomes "en".
    const std::string L = btn.lang;
    layoutLang(L);
    book_.gui_nav->disable();
    Item* active = find("langB2_active");
    if (!active) return;
    active->obj->alpha = 1;
    // The page change hangs on the end of this 200 ms flash, so cancelling the tween instead of
    // letting it finish can lose the change.
    tween({.obj = active->obj, .tag = "langB2_active", .time = 200, .alpha = 0.0f, .done = [this] {
               for (const char* n : {"langB2", "langB3"}) {
                   // A bubble's own tween must stop before its alpha is set to 0, or it would fade
                   // the bubble in again.
                   cancel(n);
                   setVisibleAlpha(*groups_[n], 0);
               }
               Gal& g = *book_.gal;
               g.audio().globalToLocal();
               g.changePage(PageChangeRecord{.page = g.pageCur, .tranOut = "fadeBlack"});
           }});
}

void GuiMenu::layoutLang(const std::string& L) {
    // An unknown language changes nothing: gal's language and the places of the images stay as
    // they were.
    if (!known(L)) {
        book_.eng.diag.line("settings menu: no button for the language \"" + L + "\"");
        return;
    }
    book_.gal->lang = L;
    // For "fr" the others are "en" and "mi", so "en" goes into the pressable bubble and "mi" into
    // the dimmed one.
    std::vector<std::string> others;
    for (const char* l : kLanguages)
        if (L != l) others.push_back(l);
    auto place = [&](const std::string& lang, const std::string& groupName, const std::string& btnName) {
        Item* img = find("lang_" + lang);
        Item* b = find(btnName);
        auto g = group(groupName);
        if (!img || !b || !g) return;
        // The image changes its group first and then takes the button's position, which counts
        // within that same group. The button learns its language here too, and chooseLang relies
        // on that.
        g->insert(img->obj);
        img->obj->x = b->obj->x;
        img->obj->y = b->obj->y;
        b->lang = lang;
    };
    place(L, "lang", "lang_btn1");
    place(others[0], "langB2", "langB2_btn2");
    place(others[1], "langB3", "langB3_btn3");
}

// ---------------------------------------------------------------------------
// Open, closed, on, off

void GuiMenu::show() {
    if (!built()) return;
    open = true;
    Item* navBtn = find("nav_btn");
    // The fan opens out of the menu button. "nav" is not re-anchored, so its button still has menu
    // coordinates, 99.5 and 100.5, which serve as the starting point of the four groups.
    const engine::Point c = navBtn ? engine::Point{navBtn->obj->x, navBtn->obj->y} : engine::Point{0, 0};
    for (const char* n : {"about", "lang", "text", "vo"}) {
        auto g = groups_[n];
        const engine::Point home = home_[n];
        // A slide still running under this tag would pull against the new start position, so it is
        // stopped first.
        cancel(n);
        g->x = c.x;
        g->y = c.y;
        tween({.obj = g, .tag = n, .time = 250, .ease = "outExpo", .x = home.x, .y = home.y});
    }
    cancel("gp_items");
    // hide made the group invisible, so it must be visible again before its alpha rises.
    gpItems_->visible = true;
    tween({.obj = gpItems_, .tag = "gp_items", .time = 125, .alpha = 1.0f});
    auto bg = groups_["bg"];
    cancel("bg");
    bg->visible = true;
    tween({.obj = bg, .tag = "bg", .time = 250, .alpha = 1.0f});
}

void GuiMenu::hide() {
    // Calls before the menu is built are counted as well.
    ++hides;
    open = false;
    if (!built()) return;
    // Whatever is still fading in stops here: a closed menu stays out of sight.
    for (const char* n : {"bg", "gp_items", "langB2", "langB3"}) cancel(n);
    for (const char* n : {"about", "lang", "text", "vo"}) {
        cancel(n);
        // A slide cancelled halfway leaves its group between the button and its home, so the place
        // is set outright.
        groups_[n]->x = home_[n].x;
        groups_[n]->y = home_[n].y;
    }
    setVisibleAlpha(*groups_["langB2"], 0);
    setVisibleAlpha(*groups_["langB3"], 0);
    setVisibleAlpha(*gpItems_, 0);
    setVisibleAlpha(*groups_["bg"], 0);
    auto set = [&](const char* n, float a) {
        if (Item* it = find(n)) it->obj->alpha = a;
    };
    set("nav_active", 0);
    set("nav_on", 0);
    set("nav_off", 1);
    // The menu and language switches go back to off; those of text and narration keep their state,
    // since they are settings and not open parts.
    if (Item* n = find("nav_btn")) n->on = false;
    if (Item* l = find("lang_btn1")) l->on = false;
    // This includes the menu button and "tapR". The menu button takes touches again through on or
    // at the end of a press lock.
    for (auto& [n, it] : items_)
        if (it.button) it.takes = false;
    // Any change to gal's language since the last layout shows up here, so the menu opens with the
    // right images.
    layoutLang(book_.gal->lang);
}

void GuiMenu::on() {
    if (!built()) return;
    held_ = false;
    // The fade that off started may still be running and would draw the alpha back down to 0.4.
    cancel("nav");
    groups_["nav"]->alpha = 1;
    if (Item* n = find("nav_btn")) n->takes = true;
}

void GuiMenu::off() {
    if (!built()) return;
    // A press lock may still be running: one begun 200 ms earlier ends 300 ms into the fade, and
    // this flag keeps it from switching the button on again.
    held_ = true;
    // Touches stop at once, not at the end of the one-second fade.
    if (Item* n = find("nav_btn")) n->takes = false;
    cancel("nav");
    tween({.obj = groups_["nav"], .tag = "nav", .time = 1000, .alpha = 0.4f, .ease = "linear"});
}

}  // namespace book
