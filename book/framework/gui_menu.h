#pragma once
// The settings menu: the menu button and its fan of buttons (about page, language, text
// and narration switches).
//
// STAND-IN: the open/closed state and the operations others call, without the menu's
// art. The settings-menu module replaces this file.
#include "book/pages/page_module.h"

namespace book {

class Book;

struct GuiMenuOptions {
    GroupPtr pageGroup{};       // the GUI group
    PageText* pageText = nullptr;  // accepted, not used
    GuiNav* nav = nullptr;
};

class GuiMenu {
public:
    explicit GuiMenu(Book& b) : book_(b) {}
    void create(const GuiMenuOptions& opts);  // `new`; ends with hide
    void hide();
    void show();
    void on();
    void off();
    void dispose() {}

    bool open = false;
    bool buttonOn = false;  // the menu button takes touches
    int hides = 0;

private:
    Book& book_;
};

}  // namespace book
