#pragma once
// The page map: the map button in the top-right corner of every story page and, behind
// it, a full-screen field of bubbles (one per page, each with a thumbnail of its page)
// over a frozen picture of the page being read. A tap on a bubble jumps to that page.
// On the about page the same button is the exit that leads back to the page left last.
//
// Built once into the GUI group at start-up and kept for the whole run; the page cycle
// closes it at every page show (`reset`, or `last` on the about page):
//
//     book.gui_nav->create({.pageGroup = guiGroup});
//     book.gui_nav->reset();     // every page show but the about page's
//     book.gui_nav->last();      // the about page: the button is the exit
//     book.gui_nav->disable();   // before a page change of the settings menu or page 20
//
// Layers of the GUI group from the bottom: "gp_screen" (the capture of the page while
// the map is open), "gp_bg" (the dimming "filter" and "dots"), the scroll view with the
// bubble layer "gp_nav" (the glow "radial" first, then the 21 bubbles), "gp_btn" with
// the map button "btn". The settings menu lies above them.
//
// Every timer of the map is a named timer of gal ("off", "bg1", "fill", "bub", "exit",
// "delay", "nPage", "lastPage"), so a page change ends those that have not fired.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/framework/page_module.h"
#include "engine/include/engine/display.h"
#include "engine/include/engine/scope.h"

namespace engine {
class ScrollView;
}

namespace book {

class Book;

struct GuiNavOptions {
    GroupPtr pageGroup{};  // the group to build into: the GUI group
    // Called as the map opens and at every reset (the book rests the settings menu's
    // button while the map is open). Either may be empty.
    std::function<void()> onOpen{};
    std::function<void()> onReset{};
};

class GuiNav {
public:
    explicit GuiNav(Book& b);
    ~GuiNav();
    GuiNav(const GuiNav&) = delete;
    GuiNav& operator=(const GuiNav&) = delete;

    void create(const GuiNavOptions& opts);  // `new`: builds everything; state "off", not listening
    void reset();                            // closes the map; the button listens again 1000 ms later
    void enable();                           // opens the map (the map button calls it)
    void last();                             // reset, then showExit (the about page)
    void showExit();                         // state "last", exit image
    void disable();                          // the map button stops listening
    void remove();                           // the map button and every bubble stop listening
    void dispose() {}

    // The button's state: "off" (map closed), "exit" (map open: the button closes it) or
    // "last" (about page: the button leads back to pageLast).
    std::string state = "off";
    int resets = 0, lasts = 0;  // calls of reset and last, for tests of the page cycle

    // One bubble of the map.
    struct Bubble {
        PageId page{};                                 // "title" or a story page number
        int screen = 1;                                // 1..5, each 1100 units below the previous one
        int slot = 1;                                  // 1..5
        float side = 0;                                // the thumbnail's side
        std::string thumbImage{};                      // "p" + screen + "_" + page
        std::shared_ptr<engine::Group> group{};        // "bubble_" + page
        std::shared_ptr<engine::RectObject> thumb{};   // named as its image; a button of the map
        std::shared_ptr<engine::RectObject> frame{};   // "bub"
        std::shared_ptr<engine::RectObject> disc{};    // "oval" (none on the title bubble)
        std::shared_ptr<engine::TextObject> number{};  // "text_" + page (none on the title bubble)
        bool listening = false;                        // the thumbnail takes taps
    };

    // Reading the map (tests, page scripts).
    bool built() const { return guiGroup_ != nullptr; }
    bool listening() const { return btnListening_; }              // the map button takes touches
    bool isOpen() const;                                          // the scroll view is shown
    const std::string& buttonImage() const { return btnImage_; }  // "btn_map_off", "btn_map_on", "btn_exit"
    const std::vector<Bubble>& bubbles() const { return bubbles_; }
    const Bubble* bubble(const PageId& page) const;
    std::shared_ptr<engine::RectObject> button() const { return btn_; }
    std::shared_ptr<engine::ScrollView> scrollView() const { return scroll_; }
    std::shared_ptr<engine::Group> bubbleLayer() const { return gpNav_; }
    std::shared_ptr<engine::Group> captureLayer() const { return gpScreen_; }
    std::shared_ptr<engine::Group> background() const { return gpBg_; }
    std::shared_ptr<engine::RectObject> glow() const { return radial_; }
    std::shared_ptr<engine::RectObject> filter() const { return filter_; }
    std::shared_ptr<engine::RectObject> dots() const { return dots_; }
    engine::ObjectPtr titleImage() const { return titleImg_; }
    // Whether an image of the map is shown on the object (its fill holds the image).
    static bool carriesImage(const engine::DisplayObject& o);

private:
    void buildBackground();
    void buildBubbles();
    void buildButton();
    engine::ObjectPtr makeTitleImage();
    void replaceTitleImage();

    bool onButtonTouch(const engine::TouchEvent& e);
    bool onThumbTouch(size_t index, const engine::TouchEvent& e);
    void choose(size_t index, double heldMs);
    void setListening(bool on) { btnListening_ = on; }
    void showButtonImage(const std::string& name);
    void markThumb(const Bubble& b);
    void popWave();
    void fillImages(bool on);
    void setOpen(bool open);
    const Bubble* currentBubble() const;
    std::string tag(const std::string& name) const { return "gui_nav:" + name; }

    // Image paths: resolved once; a missing or unreadable file gives one diagnostic line
    // and the object stays without an image.
    std::optional<std::string> imagePath(const std::string& rel);
    void fill(engine::DisplayObject& o, const std::string& rel);
    std::string suffix() const;

    Book& book_;
    std::function<void()> onOpen_, onReset_;
    std::shared_ptr<engine::Group> guiGroup_;
    std::shared_ptr<engine::Group> gpScreen_, gpBg_, gpNav_, gpBtn_;
    std::shared_ptr<engine::ScrollView> scroll_;
    std::shared_ptr<engine::RectObject> filter_, dots_, radial_, btn_;
    std::shared_ptr<engine::Capture> capture_;
    engine::ObjectPtr titleImg_;
    std::vector<Bubble> bubbles_;
    // A touch that began on a thumbnail: a tap (it ends within kTapSlop of where it began)
    // chooses that thumbnail; one that moves farther scrolls the field.
    struct PendingTap {
        size_t index = 0;
        int id = 0;
        float x = 0, y = 0;
        double time = 0;
    };
    std::optional<PendingTap> pendingTap_{};
    std::string btnImage_ = "btn_map_off";
    bool btnListening_ = false;
    int btnTouch_ = -1;  // the touch whose began the button took, waiting for its next phase
    std::map<std::string, std::optional<std::string>> paths_;
    engine::Scope scope_;  // what the module starts ends with it
};

}  // namespace book
