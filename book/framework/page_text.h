#pragma once
// The narrated text of the page on screen: one text per part that has one, faded in and
// out part by part, its narration started through the sound player, and the prompt
// maker that arms a part's tap target when the narration ends.
//
// STAND-IN: texts are laid out whole (no word pop-ins, no cue tables, no outlines
// flattened); the timing of fades, narration and completions follows the page text's
// rules. The page-text module replaces this file.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "book/framework/page_list.h"
#include "book/pages/page_module.h"
#include "engine/display.h"

namespace book {

class Book;

struct PageTextOptions {
    GroupPtr pageGroup{};                  // the scene's text group
    GroupPtr guiGroup{};                   // accepted, not used
    std::function<GroupPtr()> refreshPG{}; // the current page group
};

// One text of the page ("text_" + part), or the placeholder of a noText part.
struct PageTextItem {
    std::shared_ptr<engine::Group> object{};
    TextPartRecord list{};
    int textPart = 0;      // 0 for a placeholder
    bool placeholder = false;
};

class PageText {
public:
    explicit PageText(Book& b);
    void create(const PageTextOptions& opts);  // `new`
    void createText();
    void part();
    void dispose();

    // The prompt maker handed to the page table: arms the named object of the page.
    void prompt(const PromptRequest& req);
    // The object a prompt for `name` arms: the candidate drawn lowest.
    static engine::ObjectPtr findTarget(engine::Group& pageGroup, const std::string& name);

    std::map<std::string, PageTextItem> text;

private:
    Book& book_;
    PageTextOptions opts_;
    const PageEntry* entry_ = nullptr;
    std::shared_ptr<int> alive_;
    void turn(const std::string& key);
    void fadeAll(const std::string& exceptKey);
};

}  // namespace book
