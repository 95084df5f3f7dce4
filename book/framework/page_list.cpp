/*
 * Builds a table that gives each page its transition in and out and, for pages with text, an
 * ordered list of text records with position, timing and a completion action. The table exists
 * from construction, with completion actions that prompt for nothing, so lookups work before a
 * page is shown. Asking for a page rebuilds the whole table around the caller's prompt callback
 * and returns a pointer into it. Completion actions either pass a prompt request to that callback,
 * set a flag on gal or call gal's partPlay. Positions are computed from the device's screen size
 * during each build.
 */
#include "book/framework/page_list.h"

#include "book/book.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"

namespace book {

// True only for a record that sets nothing, such as R{}. A record with just noText or just
// onComplete is not empty. A new field must be tested here too, or a record that sets only that
// field would count as empty.
bool TextPartRecord::isEmpty() const {
    return !part && !fill && !stroke && !anchor && !x && !y && !w && !justify && !lineSpace && !alpha && !wordsync &&
           !timeIn && !timeOut && !delay && !outDisable && !onComplete && !comDelay && !comDisable && !fadeAll &&
           !repos && !noText;
}

// build reads book_.device at once, so the device must exist before the list does. gal is not
// touched here, as the closures look it up only when they run.
PageList::PageList(Book& b) : book_(b) { entries = build({}); }

// The closure holds copies of all three arguments, so it stays valid after build returns. With an
// empty callBack it does nothing when run, but the std::function itself is still set.
std::function<void()> PageList::tap(const std::string& name, std::optional<std::string> prompt,
                                    PromptMaker callBack) const {
    return [name, prompt, callBack] {
        if (callBack) callBack(PromptRequest{.name = name, .prompt = prompt});
    };
}

// Captures the book rather than this list, so the closure survives a rebuild of entries but must
// not outlive the book.
std::function<void()> PageList::rudoFlag() const {
    return [&b = book_] { b.gal->rudo = true; };
}

std::function<void()> PageList::nextPart() const {
    return [&b = book_] { b.gal->partPlay(); };
}

// Goes through key(), as create does, so both agree on which ids exist.
bool PageList::has(const PageId& id) const { return entries.count(key(id)) != 0; }

// Replacing entries destroys the old ones, so a pointer from an earlier call is dead after this
// one.
const PageEntry* PageList::create(const PageListOptions& opts) {
    entries = build(opts.callBack);
    // value_or evaluates its argument even when opts.page is set, so gal must exist on every call.
    const PageId id = opts.page.value_or(book_.gal->pageCur);
    auto it = entries.find(key(id));
    return it == entries.end() ? nullptr : &it->second;
}

// The screen values are copied into plain numbers, so a later change of the device shows only
// after another build.
std::map<std::string, PageEntry> PageList::build(const PromptMaker& cb) const {
    const Device& d = *book_.device;
    const double H = d.screenHeight, W = d.screenWidth, CX = d.screenCenterX, CY = d.screenCenterY, s = d.scale;
    const PartAnchor top{0.5, 0}, bottom{0.5, 1}, middle{0.5, 0.5};
    const std::string center = "center";
    // T captures locals by reference and is fit for use only inside build; what it returns comes
    // from tap and owns its data.
    auto T = [&](const char* name, std::optional<std::string> prompt = std::nullopt) {
        return tap(name, std::move(prompt), cb);
    };
    using R = TextPartRecord;
    using Parts = std::vector<R>;
    // Without a third argument text stays nullopt, which differs from a list holding an empty
    // record.
    auto entry = [](const char* in, const char* out, std::optional<Parts> text = std::nullopt) {
        return PageEntry{.tran = {in, out}, .text = std::move(text)};
    };

    // Designated initializers must follow the declaration order of TextPartRecord, so a new field
    // goes into its declared place in each record.
    std::map<std::string, PageEntry> e;
    e["ptestsync"] = entry("none", "none", Parts{R{.noText = true}});
    e["plang"] = entry("tranOff", "tranOff");
    e["plogo"] = entry("tranOff", "tranOff");
    e["ptitle"] = entry("camWhite", "tranOff");
    e["pabout"] = entry("fadeBlack", "fadeBlack");

    e["p1"] = entry("tranOff", "tranOff",
                    Parts{R{.anchor = bottom, .x = CX, .y = H - 50, .onComplete = T("weta", "hitWeta")},
                          R{.anchor = top, .y = 50, .delay = 2000, .onComplete = rudoFlag()},
                          R{.anchor = top, .y = 50, .onComplete = rudoFlag()}});
    // The R{} holds index 1, so the two records after it stay at indexes 2 and 3; removing it
    // would shift them.
    e["p2"] = entry("tranOff", "none",
                    Parts{R{.anchor = top, .y = 50, .justify = center, .onComplete = T("bg", "none")}, R{},
                          R{.anchor = top, .y = 50, .justify = center, .delay = 500, .onComplete = T("bg", "none")},
                          R{.fill = engine::Color{0, 0, 0, 1},
                            .stroke = engine::Color{1, 1, 1, 1},
                            .anchor = top,
                            .y = 55,
                            .onComplete = T("bg", "pop1")}});
    e["p3"] = entry("iris", "fadeBlack",
                    Parts{R{.onComplete = T("sky")}, R{.onComplete = T("sky")}, R{.onComplete = T("sky")}});
    // Only the offset is scaled in W - 280 * s: with W = 1000 and s = 0.5, x is 860. The y values
    // here are unscaled.
    e["p4"] =
        entry("fadeBlack", "fadeBlack",
              Parts{R{.anchor = bottom, .y = H - 55, .justify = center, .onComplete = T("bg")},
                    R{.anchor = PartAnchor{1, 0}, .x = W - 280 * s, .y = 60, .justify = center, .onComplete = T("bg")},
                    R{.anchor = top, .x = CX, .y = 140, .justify = center, .onComplete = T("bg")}});
    // The repos x offset scales while its y offset does not: W = 2000, H = 1000 and s = 2 give x =
    // 1890 and y = 945.
    e["p5"] = entry("fadeBlack", "dissolve",
                    Parts{R{.anchor = top,
                            .y = 60,
                            .onComplete = T("sky"),
                            .repos = PartRepos{.start = 3,
                                               .last = 4,
                                               .anchor = PartAnchor{1, 1},
                                               .justify = "right",
                                               .x = W - 55 * s,
                                               .y = H - 55}}});
    // The first record calls partPlay instead of prompting; the prompt for "bg" sits on the
    // textless record after it.
    e["p6"] = entry("none", "fadeBlack",
                    Parts{R{.anchor = top, .x = CX + 80, .y = 60, .onComplete = nextPart()},
                          R{.onComplete = T("bg"), .noText = true},
                          R{.anchor = top, .y = 60, .onComplete = T("bg"), .fadeAll = true}});
    e["p7"] = entry("fadeBlack", "fadeBlack",
                    Parts{R{.anchor = top,
                            .y = 55,
                            .onComplete = T("machine", "iron"),
                            .repos = PartRepos{.start = 3, .anchor = bottom, .justify = center, .x = CX, .y = H - 55}},
                          R{.anchor = bottom, .y = H - 55, .onComplete = T("machine")}});
    e["p8"] = entry("fadeBlack", "fadeBlack",
                    Parts{R{.anchor = top, .y = 55, .onComplete = T("machine"), .comDelay = 3000},
                          R{.anchor = top, .y = 55, .onComplete = T("machine"), .comDelay = 2000}});
    e["p9"] = entry("fadeBlack", "dissolve",
                    Parts{R{.anchor = top, .y = 50 * s, .justify = center, .onComplete = T("sky"), .comDelay = 2000},
                          R{.anchor = PartAnchor{1, 0},
                            .x = W - 40,
                            .y = 200 * s,
                            .justify = "right",
                            .onComplete = T("bub_blue", "pop1"),
                            .comDelay = 2000},
                          R{.anchor = top,
                            .x = CX - 324 * s,
                            .y = 365,
                            .justify = center,
                            .timeOut = 0,
                            .onComplete = T("sky"),
                            .comDelay = 2000}});
    // In page order, each "dissolve" out (5, 9, 15) is followed by a page whose in is "none" (6,
    // 10, 16), so consider both sides when changing either.
    e["p10"] = entry(
        "none", "fadeBlack",
        Parts{R{.anchor = top, .y = 160, .justify = center, .onComplete = T("sky")},
              R{.anchor = top, .y = 160, .justify = center, .delay = 500, .outDisable = true, .onComplete = T("sky")}});
    e["p11"] = entry(
        "fadeBlack", "fadeBlack",
        Parts{R{.anchor = top, .y = 25, .onComplete = T("sky")}, R{},
              R{.anchor = top, .y = 25, .onComplete = T("sky"), .comDelay = 2000}, R{},
              R{.anchor = top, .y = 80, .justify = center, .delay = 1000, .onComplete = T("sky"), .comDelay = 3000}});
    e["p12"] =
        entry("fadeBlack", "fadeBlack",
              Parts{R{.anchor = bottom, .y = H - 55, .justify = center, .onComplete = T("sky"), .comDelay = 2000}});
    // Same chain as page 6, then a textless fadeAll record without a completion action, so nothing
    // in this table prompts or plays on from it.
    e["p13"] =
        entry("camBlack", "camBlack",
              Parts{R{.anchor = middle, .y = CY, .justify = center, .onComplete = nextPart()},
                    R{.onComplete = T("sky"), .noText = true}, R{.fadeAll = true, .noText = true},
                    R{.anchor = bottom, .y = H - 25, .onComplete = T("sky"), .comDelay = 2000, .fadeAll = true}});
    e["p14"] = entry("camBlack", "fadeBlack",
                     Parts{R{.anchor = top, .y = 25, .onComplete = T("sky")},
                           R{.anchor = bottom, .y = H - 25, .onComplete = T("sky")}});
    // Two empty records keep the last one at index 4.
    e["p15"] = entry("camBlack", "dissolve",
                     Parts{R{.anchor = bottom, .y = H - 25, .onComplete = T("sky")},
                           R{.anchor = bottom, .y = H - 25, .onComplete = T("sky")}, R{}, R{},
                           R{.anchor = bottom, .y = H - 25, .onComplete = T("sky")}});
    e["p16"] = entry("none", "tranOff",
                     Parts{R{.anchor = bottom, .y = H - 25, .onComplete = T("sky")},
                           R{.anchor = bottom, .y = H - 25, .onComplete = T("sky")},
                           R{.anchor = bottom, .y = H - 25, .onComplete = nextPart()}});
    e["p17"] = entry("none", "fadeBlack",
                     Parts{R{.anchor = middle, .y = CY, .justify = center, .onComplete = T("sky")},
                           R{.anchor = bottom, .y = H - 50, .delay = 2000, .onComplete = T("sky"), .comDelay = 4000},
                           R{},
                           R{.anchor = bottom, .y = H - 25, .delay = 500, .outDisable = true, .onComplete = T("sky")}});
    // The last record ends in partPlay, as on page 16, so its completion goes to gal and makes no
    // prompt request.
    e["p18"] = entry(
        "fadeBlack", "fadeBlack",
        Parts{
            R{.anchor = middle, .x = CX + 20, .y = CY - 100, .justify = center, .onComplete = T("sky")},
            R{.anchor = top, .y = 25, .justify = center, .delay = 1500, .outDisable = true, .onComplete = nextPart()}});
    e["p19"] = entry("camBlack", "fadeBlack",
                     Parts{R{.anchor = top, .y = 50, .onComplete = T("sky")},
                           R{.anchor = top, .y = 50, .onComplete = T("sky")},
                           R{.anchor = top, .y = 50, .justify = center, .onComplete = T("sky")}});
    // The second record has no completion action, so the table starts nothing when it ends.
    e["p20"] = entry("fadeBlack", "camBlack",
                     Parts{R{.anchor = bottom, .y = H - 150, .justify = center, .onComplete = T("sky")},
                           R{.anchor = bottom, .y = H - 50, .justify = center}});
    return e;
}

}  // namespace book
