#pragma once
// The page map: the map button of every story page, the field of page bubbles behind it,
// and the about page's exit.
//
// STAND-IN: the button's states and the operations the page cycle and the settings menu
// call, without the map's art. The page-map module replaces this file.
#include <string>

#include "book/pages/page_module.h"

namespace book {

class Book;

struct GuiNavOptions {
    GroupPtr pageGroup{};  // the GUI group
};

class GuiNav {
public:
    explicit GuiNav(Book& b) : book_(b) {}
    void create(const GuiNavOptions& opts);  // `new`
    void reset();      // closes the map (every page show but the about page's)
    void enable();     // opens the map
    void last();       // reset, then showExit (the about page)
    void showExit();
    void disable();    // the map button stops listening
    void remove();
    void dispose() {}

    std::string state = "off";  // "off", "exit" or "last"
    bool listening = false;
    int resets = 0, lasts = 0;  // for tests of the page cycle

private:
    Book& book_;
    GroupPtr group_;
};

}  // namespace book
