#pragma once
// The word-cue test page ("testsync"): one button for every narrated text of the story;
// a tap on a button shows that text, plays its narration and pops its words in on their
// cue times, so that the cues can be compared with the voice. No control of the book
// leads here; changePage("testsync") opens it, and the page map and the settings menu
// lead away. It has one part and never ends by itself.
//
// The buttons, 125 by 125 and named page + "_" + k, fill rows from the top left, 145
// units apart, 14 to a row on a screen 2048 units wide; they are white on odd pages and
// grey (0.8) on even ones; the grid's bottom edge lies 50 units above the bottom of the
// screen. A tap plays "hit", replaces the text of the previous tap, starts the narration
// 500 ms later and pops word i in at 500 + cue i.
#include <array>
#include <map>
#include <memory>
#include <string>

#include "book/framework/page_module.h"
#include "book/framework/plist.h"

namespace book {

class PageTestsync : public PageModule {
public:
    explicit PageTestsync(Book& b) : PageModule(b) {}

    // The narrated texts of story pages 1 to 20.
    static constexpr std::array<int, 20> kTexts = {3, 3, 3, 3, 1, 2, 2, 2, 3, 2, 3, 1, 2, 2, 3, 3, 3, 2, 3, 2};
    static constexpr float kButton = 125;  // size of a button
    static constexpr float kStep = 145;    // button and gap
    static constexpr float kFirstX = 50;

    void create(const PageParams& params) override;
    void dispose() override {}

    // The tap handler of every button: reads name, page and part of its target.
    void playIt(const TouchRecord& e);

    // The scene lists "setup" and "text" (the latter built anew on every tap).
    SceneList setupList() const;
    SceneList textList(const std::string& name) const;

    GroupPtr pageGroup{};
    GroupTable groups{};
    std::weak_ptr<engine::Group> grid{};      // the button grid
    std::weak_ptr<engine::Group> lastText{};  // the group of the last text shown

private:
    void buildGrid();
    DispatchFn dispatch_{};  // playIt, defined by part 1
};

}  // namespace book
