#pragma once
// The narrated text of the page on screen.
//
// When a page is built (`create`, the scene's create) one text is laid out for every
// part whose record in the page table shows one, outlined and invisible (alpha 0.01).
// When a part plays (`part`, from partPlay) the previous part's text fades out, the new
// one fades in, its narration starts and its words pop in one by one at the cue times of
// the narration. When the narration ends, the record's onComplete hands a PromptRequest
// to the prompt maker (`prompt`), which makes a named object of the page the tap target;
// its tap plays the next part.
//
// Timing of one part, counted from the moment `part` runs, with f = the previous text's
// timeOut when it fades out (else 0), d = delay, start = d + timeIn (+ 500 for the first
// text of the page):
//     fade-in            f + d  ..  f + d + timeIn
//     narration          f + start
//     word i             f + start + cue i
//     flattening         f + start + the last cue + 500      (outlined texts)
// Each of the chained 0 ms and 1 ms timers ("textIn", its two inner timers, "syncWords",
// "playVO") adds at most a frame.
//
// Trace: `arm` {name, prompt} when a tap target is armed (prompt: the sound its tap plays,
// "hit" when the request names none); `word` {text, i} when word i (1-based) pops in.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "book/framework/page_list.h"
#include "book/framework/page_module.h"
#include "book/framework/wordsync_en.h"
#include "engine/include/engine/display.h"
#include "engine/include/engine/scope.h"
#include "engine/include/engine/types.h"

namespace book {

class Book;
class TextBlock;

struct PageTextOptions {
    GroupPtr pageGroup{};                   // the scene's text group
    GroupPtr guiGroup{};                    // accepted, not used
    std::function<GroupPtr()> refreshPG{};  // the current page group
};

struct PageTextShowOptions {
    float alpha = 0;
    double time = 500;
};

// A part's text record with every default applied: the `list` of a text object.
struct TextOptions {
    std::string name{};  // "text_" + part number
    int index = 0;       // the part number
    int textPart = 0;    // the page's running text number; 0 for a placeholder
    std::string part{};  // text block key: page id + "_" + textPart
    engine::Color fill{1, 1, 1, 1};
    engine::Color stroke{0, 0, 0, 1};  // every narrated text is outlined
    PartAnchor anchor{0.5, 0};
    double x = 1024, y = 55;    // x: screenCenterX of device
    std::optional<double> w{};  // accepted, not used: the text wraps at the screen width
    std::string justify = "left";
    std::optional<double> lineSpace{};  // the layout's default
    double alpha = 0.01;
    bool wordsync = false;  // narration was on when the page was built, or the record asks
    double timeIn = 500, timeOut = 500, delay = 0;
    bool outDisable = false;
    std::function<void()> onComplete{};
    double comDelay = 1000;  // delay + 1000
    bool comDisable = false;
    bool fadeAll = false;
    std::optional<PartRepos> repos{};
    bool noText = false;
};

// One text of the page ("text_" + part), or the empty placeholder group of a noText part.
struct PageTextItem {
    std::weak_ptr<engine::Group> object{};  // held by the text group
    TextOptions list{};

    GroupPtr group() const { return object.lock(); }
    std::shared_ptr<TextBlock> block() const;  // null for a placeholder
    bool placeholder() const { return list.noText; }
    int textPart() const { return list.textPart; }
};

// The page cycle calls create, part and dispose; a test may put a stand-in in their
// place (BookOptions::pageText).
class PageText {
public:
    explicit PageText(Book& b);
    virtual ~PageText();
    PageText(const PageText&) = delete;
    PageText& operator=(const PageText&) = delete;

    // `new`: the page's texts, from its page-table entry and the text file.
    virtual void create(const PageTextOptions& opts);
    void createText();
    // Plays the text of part partCur of gal.
    virtual void part();
    // Removes every text object (and the snapshots inside them) and empties `text`.
    virtual void dispose();
    // Tweens the page's text group to an alpha.
    void show(const PageTextShowOptions& opts = {});

    // The prompt maker: arms the named object of the current page group. A name the page
    // does not hold gives a diagnostic line and arms nothing.
    void prompt(const PromptRequest& req);
    PromptMaker promptMaker();
    // The object a prompt for `name` arms: walking from the top, the last candidate met,
    // which is the one drawn lowest. Plain groups are walked, never candidates; a skeleton
    // holder is a candidate and is not searched.
    static engine::ObjectPtr findTarget(engine::Group& pageGroup, const std::string& name);

    // The word reveal of a page's text: counts the page's reveals up and pops the words
    // of the text in on the cues of the current language's list for this page and count.
    void wordReveal(const std::string& key, double start);
    // Pops the words of a block in, start + cue i ms from now (every word at start when
    // there are no cues). Only as many words as the block holds are revealed; words beyond
    // a shorter list stay as they are. An outlined block is flattened 500 ms after the
    // latest of the cue times used. Timers "alpha" + i and "snapShot", tweens "_word" + i.
    void revealWords(const std::shared_ptr<TextBlock>& block, const CueList* cues, double start);
    // Fixes where the children of a group that places them by its anchor lie now, so that
    // words shrinking and growing do not move the rest: the offset the anchor gives is
    // moved into the children's positions and the group stops placing them. Nothing moves
    // on the screen. The reveal holds its block and the block's lines this way.
    static void holdLayout(engine::Group& g);

    // The cue table of a language ("en": wordsync_en, "fr": wordsync_fr), read from the
    // asset root when first asked for; null for a language without one.
    const CueTable* cueTable(const std::string& lang);
    // Replaces a language's table (tests and tools).
    void setCueTable(const std::string& lang, CueTable table);

    // Tests and tools: builds the entry of a page in place of the page table's; the
    // maker is given the prompt maker for its callbacks.
    using EntryMaker = std::function<PageEntry(const PromptMaker&)>;
    void setEntry(const PageId& id, EntryMaker make);
    void clearEntry(const PageId& id) { entryMakers_.erase(id); }

    // The texts of the page by "text_" + part number.
    std::map<std::string, PageTextItem> text{};

    // State, for the other modules and tests.
    const PageTextItem* item(int part) const;
    int revealCount() const { return reveals_; }
    bool defaultWordsync() const { return defaultSync_; }
    double partRanAt() const { return partRanAt_; }
    const std::optional<PageEntry>& entry() const { return entry_; }
    static std::string key(int part) { return "text_" + std::to_string(part); }

private:
    bool current(uint64_t build) const { return build == build_; }
    void fadeOut(const std::string& key, std::function<void()> then);
    void turn(const std::string& key);
    void fadeAll(const std::string& exceptKey);
    void tap(const std::weak_ptr<engine::DisplayObject>& obj, const std::optional<std::string>& prompt);

    Book& book_;
    PageTextOptions opts_{};
    std::optional<PageEntry> entry_{};
    std::map<PageId, EntryMaker> entryMakers_{};
    std::map<std::string, CueTable> tables_{};
    uint64_t build_ = 0;  // counts page builds and disposals: stale callbacks do nothing
    int reveals_ = 0;     // the page's reveal counter k
    bool defaultSync_ = true;
    double partRanAt_ = 0;
    engine::Scope scope_;  // what the module starts ends with it
};

}  // namespace book
