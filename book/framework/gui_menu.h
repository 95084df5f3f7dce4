#pragma once
// The settings menu: the menu button in the top-left corner and the fan of buttons it
// opens: the about page, the language (the other languages as bubbles), text on or off,
// narration on or off. Every choice changes a field of gal and then the page: to the
// about page, or the current page again, rebuilt with the new setting.
//
// Built once at start-up into the GUI group, above the page map, and kept for the run:
//
//     book.gui_menu->create({.pageGroup = guiGroup});
//     book.gui_menu->hide();   // every page change closes it
//     book.gui_menu->on();     // the page map's reset: the menu button answers again
//     book.gui_menu->off();    // the page map opens: the menu button dims and rests
//
// The menu is built from a fixed table of rows (kMenuRows in the .cpp). Every object is a
// rectangle; an image object is filled with "images/gui/" + image + ".png" (never a
// suffix). Groups from the bottom: "gp_menu" holds "bg" (backdrop and the right-hand zone
// "tapR"), "gp_items" ("about", "lang", "text", "vo"), the language bubbles "langB2" and
// "langB3", and "nav" (the menu button). "gp_menu" is anchored at its top-left corner
// and scaled by the GUI factor.
//
// Its timers are named timers of gal ("addT", "about").
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/framework/page_module.h"
#include "engine/include/engine/display.h"
#include "engine/include/engine/scope.h"

namespace book {

class Book;

struct GuiMenuOptions {
    GroupPtr pageGroup{};  // the GUI group
};

// One object row of the menu: a rectangle of its group, centred on the group's place.
struct MenuObjectRow {
    std::string name{};
    std::string image{};            // empty: a plain rectangle
    float w = 0, h = 0;             // menu units
    std::optional<float> x{}, y{};  // its own centre; default: the group's
    float alpha = 1;
    bool button = false;       // takes touches through the menu's handler
    std::optional<bool> on{};  // the switches start on
    std::string type{};        // empty: the group's name
};

// One group row and the object rows built into it.
struct MenuGroupRow {
    std::string name{};
    float x = 0, y = 0;  // the centre of its objects, menu units
    bool anchor = true;  // re-anchored at its centre once built
    float alpha = 1;
    std::vector<MenuObjectRow> objects{};
};

class GuiMenu {
public:
    explicit GuiMenu(Book& b);
    ~GuiMenu();
    GuiMenu(const GuiMenu&) = delete;
    GuiMenu& operator=(const GuiMenu&) = delete;

    void create(const GuiMenuOptions& opts);  // `new`; ends with hide
    void hide();                              // closes the menu; every button stops taking touches
    void show();                              // opens the menu
    void on();                                // the menu button at alpha 1, taking touches
    void off();                               // the menu button fades to 0.4 and takes no touches
    void dispose() {}

    // An object of the menu.
    struct Item {
        std::string name{}, type{};
        std::shared_ptr<engine::RectObject> obj{};
        MenuObjectRow list{};  // its row
        bool button = false;
        std::optional<bool> on{};  // buttons: the switch or open state
        std::string lang{};        // language buttons: the language they stand for
        bool takes = false;        // takes touches now
    };

    bool open = false;  // the menu is open
    int hides = 0;      // calls of hide, for tests of the page cycle

    // Reading the menu (tests, page scripts).
    bool built() const { return gpMenu_ != nullptr; }
    bool buttonOn() const;  // the menu button takes touches
    bool langOpen() const;  // the language choices are open
    const Item* item(const std::string& name) const;
    std::shared_ptr<engine::Group> group(const std::string& name) const;  // a group of the menu by name
    // The language whose image lies in a group ("lang", "langB2", "langB3"); "" when none.
    std::string langShownIn(const std::string& groupName) const;

private:
    Item* find(const std::string& name);
    bool onTouch(const std::string& name, const engine::TouchEvent& e);
    void press(Item& it);
    void lockPress();
    void restoreAfterLock();
    void showState(const std::string& type, bool on);
    void layoutLang(const std::string& L);
    void toggleLang(Item& btn);
    void chooseLang(Item& btn);
    void later(const std::string& name, double ms, std::function<void()> fn);
    struct TweenOptions {
        engine::ObjectPtr obj{};
        std::string tag{};  // the menu's name of the tween
        double time = 0;
        std::optional<float> alpha{};
        std::optional<float> scale{};
        std::string ease{};
        std::function<void()> done{};  // while the menu exists
        std::optional<float> x{};
        std::optional<float> y{};
    };
    void tween(TweenOptions t);
    void cancel(const std::string& tagName);
    void setVisibleAlpha(engine::Group& g, float alpha);
    void play(const std::string& clip);
    std::string tag(const std::string& name) const { return "gui_menu:" + name; }
    std::optional<std::string> imagePath(const std::string& rel);

    Book& book_;
    std::shared_ptr<engine::Group> guiGroup_, gpMenu_, gpItems_;
    std::map<std::string, std::shared_ptr<engine::Group>> groups_;
    std::map<std::string, engine::Point> home_;  // the place of each anchored group
    std::map<std::string, Item> items_;
    std::vector<std::string> order_;  // the objects in building order
    bool held_ = false;               // off(): the open page map holds the menu button
    std::map<std::string, std::optional<std::string>> paths_;
    engine::Scope scope_;
};

// The menu's rows for a screen of this width and GUI factor (the right-hand zone follows
// the screen). Offered for tests.
std::vector<MenuGroupRow> menuRows(double screenWidth, double screenCenterY, double guiScale);

}  // namespace book
