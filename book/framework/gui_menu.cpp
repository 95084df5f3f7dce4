#include "book/framework/gui_menu.h"

namespace book {

void GuiMenu::create(const GuiMenuOptions&) { hide(); }

void GuiMenu::hide() {
    ++hides;
    open = false;
    buttonOn = false;
}

void GuiMenu::show() { open = true; }

void GuiMenu::on() { buttonOn = true; }

void GuiMenu::off() { buttonOn = false; }

}  // namespace book
