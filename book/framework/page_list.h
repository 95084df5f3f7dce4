#pragma once
// The page table: for every page its in and out transition kinds and one text record
// per part, with what happens when the part's narration ends.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "book/framework/page_module.h"
#include "engine/include/engine/types.h"

namespace book {

class Book;

// What a part's end hands to the page text's prompt maker: the object to arm and the
// sound its tap plays (nothing: "hit"; "none": silence; else a clip name).
struct PromptRequest {
    std::string name{};
    std::optional<std::string> prompt{};
};
using PromptMaker = std::function<void(const PromptRequest&)>;

struct PartAnchor {
    double x = 0.5, y = 0;
    bool operator==(const PartAnchor&) const = default;
};

// Second layout pass for a range of lines.
struct PartRepos {
    std::optional<int> start{};
    std::optional<int> last{};
    std::optional<PartAnchor> anchor{};
    std::optional<std::string> justify{};
    std::optional<double> x{}, y{};
};

// The text, layout, fade and narration options of one part. Only what a record sets is
// given here; the page text applies the defaults. A record that sets nothing is an
// empty record: the part shows no text.
struct TextPartRecord {
    std::optional<std::string> part{};  // text key; default page id + "_" + k
    std::optional<engine::Color> fill{};
    std::optional<engine::Color> stroke{};
    std::optional<PartAnchor> anchor{};
    std::optional<double> x{}, y{}, w{};
    std::optional<std::string> justify{};
    std::optional<double> lineSpace{};
    std::optional<double> alpha{};
    std::optional<bool> wordsync{};
    std::optional<double> timeIn{}, timeOut{}, delay{};
    bool outDisable = false;
    std::function<void()> onComplete{};
    std::optional<double> comDelay{};
    bool comDisable = false;
    bool fadeAll = false;
    std::optional<PartRepos> repos{};
    bool noText = false;

    bool isEmpty() const;
    bool showsText() const { return !isEmpty() && !noText; }
};

struct PageEntry {
    std::array<std::string, 2> tran{};                  // in kind, out kind
    std::optional<std::vector<TextPartRecord>> text{};  // absent on pages without text

    const std::string& inKind() const { return tran[0]; }
    const std::string& outKind() const { return tran[1]; }
};

struct PageListOptions {
    std::optional<PageId> page{};  // default gal.pageCur
    PromptMaker callBack{};        // receives the PromptRequest of a tap callback
};

class PageList {
public:
    explicit PageList(Book& b);

    // `new`: builds every entry afresh with callbacks bound to this call's callBack,
    // keeps them under "p" + id, and returns the entry of the page (nothing when the
    // page has none). The pointer lasts until the next create: keep a copy to hold it.
    const PageEntry* create(const PageListOptions& opts = {});

    // The entries of the latest create, by key ("p1", "plang", ...).
    std::map<std::string, PageEntry> entries{};

    // Whether a page id has an entry (the table holds 25).
    bool has(const PageId& id) const;
    static std::string key(const PageId& id) { return "p" + id; }

    // The callbacks that records use as onComplete.
    std::function<void()> tap(const std::string& name, std::optional<std::string> prompt, PromptMaker callBack) const;
    std::function<void()> rudoFlag() const;
    std::function<void()> nextPart() const;

private:
    std::map<std::string, PageEntry> build(const PromptMaker& callBack) const;
    Book& book_;
};

}  // namespace book
