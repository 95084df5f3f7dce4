#include "book/framework/gui_nav.h"

#include "book/book.h"
#include "book/framework/gal.h"
#include "book/framework/gui_menu.h"

namespace book {

void GuiNav::create(const GuiNavOptions& o) {
    group_ = o.pageGroup;
    state = "off";
    listening = false;
}

void GuiNav::reset() {
    ++resets;
    if (book_.gui_menu) book_.gui_menu->on();
    state = "off";
    book_.gal->timer("off", 1000, std::function<void()>([&b = book_] {
                         if (b.gui_nav) b.gui_nav->listening = true;
                     }));
}

void GuiNav::enable() {
    listening = false;
    if (book_.gui_menu) book_.gui_menu->off();
    state = "exit";
}

void GuiNav::last() {
    ++lasts;
    reset();
    showExit();
}

void GuiNav::showExit() { state = "last"; }

void GuiNav::disable() { listening = false; }

void GuiNav::remove() { listening = false; }

}  // namespace book
