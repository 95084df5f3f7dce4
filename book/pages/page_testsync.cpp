/*
 * Lays out a grid of buttons, one per narrated text, and plays the text belonging to the button
 * tapped. create() builds just the background; the first part sets the handler and then builds the
 * grid, because the buttons take the handler over as they are made. One name such as "6_2" runs
 * through everything: it is the button's name, the text part to show, the narration to play and
 * the key of the text block in the registry. Page and part also travel as numbers in the button's
 * row, from which playIt() finds the cue list.
 */
#include "book/pages/page_testsync.h"

#include "book/book.h"
#include "book/framework/anchorgroups.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/page_text.h"
#include "book/framework/textmodule.h"
#include "engine/include/engine/engine.h"

namespace book {

SceneList PageTestsync::setupList() const {
    const Device& d = *book.device;
    return {GroupRow{.group = "bg"}, ObjectRow{.gen = "rect",
                                               .name = "bg",
                                               .x = static_cast<float>(d.screenCenterX),
                                               .y = static_cast<float>(d.screenCenterY),
                                               .w = static_cast<float>(d.screenWidth),
                                               .h = static_cast<float>(d.screenHeight),
                                               .fill = engine::Color{1, 1, 1, 1},
                                               .alpha = 0.5f}};
}

// The anchor is the top centre, so y = 50 is the text's upper edge and longer texts grow
// downwards. The name serves both as the row's name and as the text part, which lets playIt() find
// the block again by that name.
SceneList PageTestsync::textList(const std::string& name) const {
    const Device& d = *book.device;
    return {GroupRow{.group = "text"}, ObjectRow{.gen = "text",
                                                 .name = name,
                                                 .x = static_cast<float>(d.screenCenterX),
                                                 .y = 50,
                                                 .w = static_cast<float>(d.screenWidth),
                                                 .fill = engine::Color{0, 0, 0, 1},
                                                 .anchor = AnchorPoint{0.5f, 0.f},
                                                 .kind = TextRowPart{.part = name, .fontSize = 60, .justify = "left"}}};
}

void PageTestsync::create(const PageParams& params) {
    pageGroup = params.pageGroup;
    part.clear();
    book.plist->createObj({.list = setupList(), .group = &groups, .pageGroup = pageGroup});
    part.push_back(guard([this] {
        dispatch_ = guard([this](const TouchRecord& e) { playIt(e); });
        buildGrid();
    }));
}

void PageTestsync::buildGrid() {
    if (!pageGroup) return;
    const Device& d = *book.device;
    auto g = engine::newGroup(pageGroup.get());
    g->name = "buttons";
    grid = g;
    // x and y are button centres and run on across pages, so a page's buttons may be split over
    // two rows: the first row ends with "6_1" and the second starts with "6_2".
    float x = kFirstX, y = 0;
    float grey = 1;
    for (int page = 1; page <= static_cast<int>(kTexts.size()); ++page) {
        for (int k = 1; k <= kTexts[static_cast<size_t>(page - 1)]; ++k) {
            // Wraps when the button's right half would pass the screen edge. At a width of 2048
            // the limit is 1985.5: the 14th button at 1935 still fits, the next at 2080 moves down
            // a row.
            if (x > d.screenWidth - kButton / 2) {
                y += kStep;
                x = kFirstX;
            }
            const std::string name = std::to_string(page) + "_" + std::to_string(k);
            auto b = engine::newRect(g.get(), x, y, kButton, kButton);
            b->name = name;
            b->fill.color = {grey, grey, grey, 1};
            // These buttons do not come from createObj, so the page data that playIt() reads,
            // above all the row with "page" and "part", is attached by hand.
            PageObject& po = ensurePageObject(*b);
            po.name = name;
            po.gen = "rect";
            po.list = std::make_shared<Row>(ObjectRow{.gen = "rect",
                                                      .name = name,
                                                      .x = x,
                                                      .y = y,
                                                      .w = kButton,
                                                      .h = kButton,
                                                      .fill = engine::Color{grey, grey, grey, 1},
                                                      .extra = {{"page", double(page)}, {"part", double(k)}}});
            po.dispatch = dispatch_;
            book.plist->enable(b, true);
            // Created after its button, so it is drawn on top of it.
            auto label = book.eng.newText(g.get(), name, "systemFont", 30);
            label->name = name + "_label";
            label->fill.color = {0, 0, 0, 1};
            label->x = x;
            label->y = y;
            x += kStep;
        }
        // The exact comparison holds because grey is only ever assigned these two literals.
        grey = grey == 1 ? 0.8f : 1.f;
    }
    // Done after the last button, so that the group's box takes in all rows. With the anchor at
    // the bottom, y below is the grid's lower edge.
    anchorgroups::create(*g, 0.5f, 1.f);
    g->y = static_cast<float>(d.screenHeight - 50);
}

void PageTestsync::playIt(const TouchRecord& e) {
    if (!e.target) return;
    const PageObject* po = pageObject(*e.target);
    // A target without a row leaves page and k empty; the text and the narration still start, but
    // no cues are looked up.
    const ObjectRow* row = po ? po->objectRow() : nullptr;
    const auto page = row ? extraNumber(row->extra, "page") : std::nullopt;
    const auto k = row ? extraNumber(row->extra, "part") : std::nullopt;
    const std::string name = e.name;
    book.audio->play({.name = "hit"});

    // The text of the previous tap goes, with its group.
    if (auto old = lastText.lock()) old->removeSelf();
    // Clears the table's entry for the removed group before the new list fills "text" again.
    groups.erase("text");
    book.plist->createObj({.list = textList(name), .group = &groups, .pageGroup = pageGroup});
    lastText = groups.get("text");
    // The group places the text by its centre: keep it where it is while words grow.
    if (auto g = groups.get("text")) PageText::holdLayout(*g);

    // This delay and the 500 given to revealWords must stay equal, or the words drift from the
    // voice: a cue of 1200 shows its word at 1700, which is 1200 into the narration.
    book.audio->vo({.name = name, .delay = 500});

    // Can only be looked up now, since createObj above has just built the block of this name.
    auto block = book.plist->registry().as<TextBlock>(name);
    // Stays null when the button has no numbers or the language has no cue table, and is handed on
    // like that.
    const CueList* cues = nullptr;
    if (page && k)
        if (const CueTable* t = book.page_text->cueTable(book.gal->lang)) cues = t->list(int(*page), int(*k));
    book.page_text->revealWords(block, cues, 500);
}

}  // namespace book
