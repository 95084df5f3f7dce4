/*
 * Turns marked-up blocks of a language's text file into laid-out display text. createLines has to
 * run first: the lookups and configText find a block by its key among the lines it has read.
 * configText sends the block through a Builder, which obeys the tags, makes an object for each
 * word and wraps the words into TextLine groups. The lines are then spaced and justified, and
 * outlined or shadowed text may be flattened into a snapshot. Tag state carries over from line to
 * line within a block, and wordCount and wordIndex grow together in reading order.
 */
#include "book/framework/textmodule.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <utility>

#include "book/book.h"
#include "book/config.h"
#include "book/framework/anchorgroups.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "book/framework/stroketext.h"
#include "engine/include/engine/engine.h"
#include "engine/include/engine/resources.h"

namespace book {

// ---------------------------------------------------------------------------
// Strings and the text file

std::vector<std::string> split(std::string_view text, std::string_view sep, std::vector<std::string> list) {
    // An empty separator would match without moving `from` on, and the loop below would not end,
    // so the text is added whole.
    if (sep.empty()) {
        list.emplace_back(text);
        return list;
    }
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(sep, from);
        if (at == std::string_view::npos) break;
        list.emplace_back(text.substr(from, at - from));
        from = at + sep.size();
    }
    // The rest is added even when empty: "a  b " split at spaces gives "a", "", "b", "". Callers
    // skip the empty pieces themselves.
    list.emplace_back(text.substr(from));
    return list;
}

std::vector<std::string> textFileLines(std::string_view fileText) {
    std::vector<std::string> lines = split(fileText, "\n");
    for (auto& l : lines)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    // A file that ends with a line feed has no further line after it.
    if (!lines.empty() && lines.back().empty() && !fileText.empty() && fileText.back() == '\n') lines.pop_back();
    return lines;
}

namespace {

bool isHeader(std::string_view line) { return line.size() >= 2 && line[0] == '<' && line[1] == 'p'; }

// The headers of a file: a line that begins "<p", unless it directly follows a header.
std::vector<size_t> headerLines(const std::vector<std::string>& lines) {
    std::vector<size_t> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!isHeader(lines[i])) continue;
        // Only the line right after an accepted header is exempt: with "<p" lines at indexes 4, 5
        // and 6, 4 and 6 are headers and 5 is text.
        if (!out.empty() && out.back() + 1 == i) continue;  // the first line of a block
        out.push_back(i);
    }
    return out;
}

}  // namespace

// The range is half open and leaves out the header: headers at indexes 10 and 20 give first 11 and
// end 20, and the last block runs to the end of the file. A header on the last line gives an empty
// range, not a missing one.
std::optional<BlockRange> findBlock(const std::vector<std::string>& lines, std::string_view key) {
    if (key.empty()) return std::nullopt;
    const auto headers = headerLines(lines);
    for (size_t h = 0; h < headers.size(); ++h) {
        const std::string_view rest = std::string_view(lines[headers[h]]).substr(2);
        // The key is compared as a prefix and the first header that fits wins, so "a1" also fits
        // "<pa12" when that header stands earlier.
        if (rest.substr(0, key.size()) != key) continue;
        BlockRange r;
        r.first = headers[h] + 1;
        r.end = h + 1 < headers.size() ? headers[h + 1] : lines.size();
        if (r.end < r.first) r.end = r.first;
        return r;
    }
    return std::nullopt;
}

// Looks at the first two characters alone: "<s80" yields "<s", and the caller reads "80" from the
// rest. ">g" is not in the table and counts as a word. The returned view points into the static
// table, so it outlives the token.
std::optional<std::string_view> tagOpener(std::string_view token) {
    static constexpr std::string_view kOpeners[] = {"<s", ">s", "<b", ">b", "<i", ">i", "<o", ">o",
                                                    "<c", ">c", "<h", ">h", "<l", ">l", "<g"};
    if (token.size() < 2) return std::nullopt;
    for (auto o : kOpeners)
        if (token.substr(0, 2) == o) return o;
    return std::nullopt;
}

// Has to count as Builder::place does: words and "<g" images count, other tags don't. "<b Hello
// <gstar >b" gives 2.
int countWords(const std::vector<std::string>& lines, BlockRange range) {
    int n = 0;
    for (size_t i = range.first; i < range.end && i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        for (const auto& tok : split(lines[i], " ")) {
            if (tok.empty()) continue;
            const auto tag = tagOpener(tok);
            if (!tag || *tag == "<g") ++n;
        }
    }
    return n;
}

// ---------------------------------------------------------------------------
// Geometry helpers

namespace {

// Maps all four corners because under rotation the extremes can come from different ones.
engine::Bounds boundsInParent(const engine::DisplayObject& o) {
    const engine::Bounds lb = o.localBounds();
    engine::Bounds out;
    if (lb.empty) return out;
    const engine::Affine t = o.localTransform();
    for (auto p : {engine::Point{lb.xMin, lb.yMin}, engine::Point{lb.xMax, lb.yMin}, engine::Point{lb.xMin, lb.yMax},
                   engine::Point{lb.xMax, lb.yMax}}) {
        const engine::Point q = t.apply(p);
        out.add(q.x, q.y);
    }
    return out;
}

float widthOf(const engine::DisplayObject& o) { return o.localBounds().width(); }

// Moves an object's anchor point without moving it (groups: around the centre of their
// children first).
void reanchor(engine::DisplayObject& obj, float ax, float ay) { anchorgroups::create(obj, ax, ay); }

// The number must use the whole string: "12.5" passes, "12px" doesn't. Leading plus signs are
// removed because std::from_chars rejects them, and the infinities and NaN it accepts are refused
// at the end.
std::optional<float> parseNumber(std::string_view s) {
    while (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    float v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Each part is clamped to 0..1, so "2,0.5,0" becomes (1, 0.5, 0) with alpha 1. A tag's value can't
// contain spaces, as the line is split at spaces first.
std::optional<engine::Color> parseColor(std::string_view s) {
    const auto parts = split(s, ",");
    if (parts.size() != 3) return std::nullopt;
    float c[3];
    for (int i = 0; i < 3; ++i) {
        const auto v = parseNumber(parts[size_t(i)]);
        if (!v) return std::nullopt;
        c[i] = std::clamp(*v, 0.0f, 1.0f);
    }
    return engine::Color{c[0], c[1], c[2], 1};
}

// The largest size a "<s" tag of the text file may ask for: a glyph as high as the screen.
constexpr float kMaxTagSize = 1536;

constexpr const char* kDefaultFont = "fonts/plathorn-extbla";
constexpr const char* kSystemFont = "systemFont";
constexpr const char* kSystemFontBold = "systemFontBold";

// The fallback is returned as it stands, so it must be a complete path or a system font name.
std::string fontPath(const std::string& value, const char* fallback) {
    if (value.empty()) return fallback;
    if (value == kSystemFont || value == kSystemFontBold) return value;
    return "fonts/" + value;
}

// The words-and-lines pass over one block.
class Builder {
public:
    // Keeps references to the result, the config and the language string, so all three must
    // outlive the builder. line_ points to an open line from here until finish.
    Builder(engine::Engine& eng, TextBlock& result, std::shared_ptr<engine::Group> pageGroup, const TextConfig& cfg,
            const std::string& lang, std::string imageSuffix, float startSize, float ratio, float wrap)
        : eng_(eng),
          result_(result),
          pageGroup_(std::move(pageGroup)),
          cfg_(cfg),
          lang_(lang),
          suffix_(std::move(imageSuffix)),
          startSize_(startSize),
          ratio_(ratio),
          wrap_(wrap) {
        regular_ = fontPath(cfg.font, kDefaultFont);
        bold_ = fontPath(cfg.bold, kSystemFontBold);
        italic_ = fontPath(cfg.italic, kSystemFont);
        font_ = regular_;
        size_ = startSize_;
        color_ = cfg.fill;
        outlineOn_ = cfg.stroke.has_value();
        newLine();
    }

    // A tag changes the state for the words after it, on later lines too, because nothing is reset
    // here. The closing endLine gives each file line at least one TextLine, even when it is blank
    // or holds only tags.
    void fileLine(const std::string& raw, size_t lineNo) {
        std::string_view line = raw;
        if (line.empty()) {
            endLine();
            return;
        }
        if (line.back() == '\r') line.remove_suffix(1);
        for (const auto& tok : split(line, " ")) {
            if (tok.empty()) continue;
            const float spaceW = spaceWidth();
            if (const auto tag = tagOpener(tok)) {
                applyTag(*tag, std::string_view(tok).substr(2), spaceW, lineNo);
                continue;
            }
            // The word counts at the width it is drawn: an outlined word is wider than its
            // bare text, and counting the bare text would let outlined lines run past the
            // wrap width (off the screen, for narrated text).
            auto word = makeWord(tok);
            const float w = word ? widthOf(*word) : measure(tok);
            running_ += spaceW + w;
            // Each word counts with a space before it, the first one too. With a wrap of 500, a
            // space of 10 and words 240 wide, the second word brings running_ to 500, which
            // reaches the limit, so it opens a new line and running_ restarts at 250.
            if (running_ >= wrap_) {
                endLine();
                running_ = spaceW + w;
            }
            place(std::move(word), tok, false, spaceW);
        }
        endLine();
    }

    // Drops the line still being built (it holds nothing).
    void finish() {
        // endLine opens a new line each time, so an unused one is left after the last file line.
        // Once this has run, line_ is null and fileLine must not be called.
        if (line_) line_->removeSelf();
        line_.reset();
    }

    float size() const { return size_; }
    bool outlineOn() const { return outlineOn_; }

private:
    void diag(const std::string& msg) { eng_.diag.line("textmodule: block \"" + cfg_.part + "\": " + msg); }

    // Creates a throwaway text to read its width. A failed text or a width that isn't finite
    // counts as 0.
    float measure(const std::string& text) {
        auto t = eng_.newText(pageGroup_.get(), text, font_, size_);
        if (!t) return 0;
        const float w = t->width;
        t->removeSelf();
        return std::isfinite(w) ? w : 0;
    }

    // Cached by font and size, as each non-empty token asks for it and a measurement creates a
    // text object.
    float spaceWidth() {
        auto key = std::make_pair(font_, size_);
        auto it = spaceCache_.find(key);
        if (it != spaceCache_.end()) return it->second;
        const float w = measure(" ");
        spaceCache_.emplace(key, w);
        return w;
    }

    void newLine() {
        line_ = std::make_shared<TextLine>();
        if (pageGroup_) pageGroup_->insert(line_);
        running_ = 0;
        xc_ = 0;
    }

    // A height from "<l" goes to the first line that ends after the tag and is then used up; if
    // the file line wraps, its later parts get the normal advance.
    void endLine() {
        line_->lineH = pendingLineH_;
        pendingLineH_.reset();
        result_.insert(line_);
        newLine();
    }

    // The plain path can return null, which fileLine and place allow for. A "<c" colour reaches
    // plain words only; outlined or shadowed ones take the configured fill.
    engine::ObjectPtr makeWord(const std::string& tok) {
        if (outlineOn_ || cfg_.shadow) {
            return stroketext::create(eng_, {.text = tok,
                                             .x = 0,
                                             .y = 0,
                                             .font = font_,
                                             .fontSize = size_,
                                             .color = cfg_.fill,
                                             .strokeWidth = 2,
                                             .stroke = outlineOn_ ? cfg_.stroke : std::nullopt,
                                             .shadow = cfg_.shadow});
        }
        auto t = eng_.newText(nullptr, tok, font_, size_);
        if (t) t->fill.color = color_;
        return t;
    }

    void place(engine::ObjectPtr obj, const std::string& text, bool image, float spaceW) {
        if (!obj) obj = std::make_shared<engine::Group>();  // keeps the count of words in step
        ++result_.wordCount;
        result_.wordIndex.push_back({.object = obj, .text = text, .dispatch = dispatch_, .image = image});
        if (!dispatch_.empty()) ensurePageObject(*obj).dispatch = dispatch_;
        // With the anchor at the left edge, x is where the word begins.
        reanchor(*obj, 0, 0.5f);
        obj->x = xc_;
        line_->insert(obj);
        // Computed after the insert so that the new word is included: after an 80-unit word at 0
        // and with a space of 10, the next starts at 90.
        xc_ = widthOf(*line_) + spaceW;
    }

    // Tags do not nest: closing tags return to the block's settings, not the previous ones. After
    // "<s80 <s40 >s" the start size is back, and ">i" within a "<b" span gives the regular font. A
    // size, colour or height that can't be read leaves the old value in force.
    void applyTag(std::string_view tag, std::string_view arg, float spaceW, size_t lineNo) {
        const std::string where = " (line " + std::to_string(lineNo) + ")";
        if (tag == "<s") {
            const auto n = parseNumber(arg);
            if (!n || !(*n > 0)) {
                diag("size tag \"<s" + std::string(arg) + "\" needs a positive number" + where);
            } else if (*n * ratio_ > kMaxTagSize) {
                diag("size tag \"<s" + std::string(arg) + "\" too large; " + std::to_string(int(kMaxTagSize)) +
                     " used" + where);
                size_ = kMaxTagSize;
            } else {
                // With a ratio of 0.5, "<s80" gives 40.
                size_ = *n * ratio_;
            }
        } else if (tag == ">s") {
            size_ = startSize_;
        } else if (tag == "<b") {
            font_ = bold_;
        } else if (tag == "<i") {
            font_ = italic_;
        } else if (tag == ">b" || tag == ">i") {
            font_ = regular_;
        } else if (tag == "<o") {
            // no change
        } else if (tag == ">o") {
            // Lasts for the rest of the block, since "<o" changes nothing. The flag tells snapShot
            // that an outline was switched off, as configText then leaves the result's stroke
            // empty.
            outlineOn_ = false;
            result_.strokeCancelled = true;
        } else if (tag == "<c") {
            if (const auto c = parseColor(arg)) color_ = *c;
            else diag("colour tag \"<c" + std::string(arg) + "\" needs three numbers joined by commas" + where);
        } else if (tag == ">c") {
            color_ = cfg_.fill;
        } else if (tag == "<h") {
            if (arg.empty()) diag("dispatch tag \"<h\" without a name" + where);
            // Stays in force across lines until ">h" or another "<h"; place copies it to the words
            // and images set meanwhile.
            dispatch_ = std::string(arg);
        } else if (tag == ">h") {
            dispatch_.clear();
        } else if (tag == "<l") {
            if (const auto n = parseNumber(arg)) pendingLineH_ = *n;
            else diag("line tag \"<l" + std::string(arg) + "\" needs a number" + where);
        } else if (tag == ">l") {
            pendingLineH_.reset();
        } else if (tag == "<g") {
            inlineImage(arg, spaceW, where);
        }
    }

    // Without a name or a readable file, place still runs and puts an empty group there, so later
    // words keep their index and the total agrees with countWords.
    void inlineImage(std::string_view name, float spaceW, const std::string& where) {
        const std::string text = "<g" + std::string(name);
        engine::ObjectPtr obj;
        if (name.empty()) {
            diag("inline image tag \"<g\" without a name" + where);
        } else {
            // Sized from the file without suffix; shown from the display's own image set
            // when that file exists.
            const std::string base = "text/" + lang_ + "_" + std::string(name);
            const auto size = eng_.assets.pngSize(base + ".png");
            if (!size) {
                diag("inline image \"" + base + ".png\" is missing or no PNG" + where);
            } else {
                std::string shown = base + ".png";
                // Only the picture changes: width and height still come from the base file, so the
                // layout doesn't depend on the image set.
                if (!suffix_.empty() && eng_.assets.pngSize(base + suffix_ + ".png")) shown = base + suffix_ + ".png";
                obj = eng_.newImage(nullptr, shown, float(size->first), float(size->second));
            }
        }
        place(obj, text, true, spaceW);  // an inline image never adds to the running width
    }

    engine::Engine& eng_;
    TextBlock& result_;
    std::shared_ptr<engine::Group> pageGroup_;
    const TextConfig& cfg_;
    const std::string& lang_;
    const std::string suffix_;
    const float startSize_, ratio_, wrap_;
    std::string regular_, bold_, italic_, font_;
    float size_ = 60;
    engine::Color color_{};
    bool outlineOn_ = false;
    std::string dispatch_{};
    std::optional<float> pendingLineH_{};
    std::shared_ptr<TextLine> line_{};
    float running_ = 0, xc_ = 0;
    std::map<std::pair<std::string, float>, float> spaceCache_{};
};

// Lines first..last (1-based, inclusive, clamped) laid out around (x, y), each anchored
// at (ax, ay), `advance` apart unless a line says its own height.
struct LineRange {
    float x = 0, y = 0;
    std::string justify{};
    int first = 1, last = 1;
    float ax = 0.5f, ay = 0;
    float advance = 0;
};

// Stacks the lines, raises them by the vertical anchor, then aligns them to the widest. Clamping
// keeps the child indexes in range; a range left empty changes nothing.
void layoutRange(TextBlock& result, const LineRange& lr) {
    const float x = lr.x, y = lr.y, ax = lr.ax, ay = lr.ay, advance = lr.advance;
    const std::string& justify = lr.justify;
    std::vector<std::shared_ptr<engine::DisplayObject>> range;
    const int n = int(result.numChildren());
    const int first = std::max(lr.first, 1);
    const int last = std::min(lr.last, n);
    for (int i = first; i <= last; ++i) range.push_back(result.child(size_t(i - 1)));
    if (range.empty()) return;

    // Starting at -1 lets even a zero-width line become the widest, so the alignment below has a
    // line to refer to. Of equal widths the first wins.
    float ycur = y, total = 0, widestW = -1;
    std::shared_ptr<engine::DisplayObject> widest;
    for (auto& l : range) {
        const engine::Bounds b = l->localBounds();
        total += b.height();
        if (b.width() > widestW) {
            widestW = b.width();
            widest = l;
        }
        reanchor(*l, ax, ay);
        l->x = x;
        l->y = ycur;
        const auto* tl = dynamic_cast<const TextLine*>(l.get());
        // A line's own height sets the distance to the line after it, not its own position.
        ycur += (tl && tl->lineH) ? *tl->lineH : advance;
    }
    if (range.size() > 1)
        for (auto& l : range) l->y -= total * ay * 0.5f;

    const engine::Bounds wb = boundsInParent(*widest);
    if (wb.empty) return;
    // The widest line stays put. If it spans 0 to 400 and another 100 to 300, "left" moves that
    // one by -100 and "right" by +100; other values centre it.
    for (auto& l : range) {
        if (l == widest) continue;
        const engine::Bounds lb = boundsInParent(*l);
        if (lb.empty) continue;
        if (justify == "right") l->x += wb.xMax - lb.xMax;
        else if (justify == "left") l->x += wb.xMin - lb.xMin;
        else l->x += wb.centerX() - lb.centerX();
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// TextBlock

engine::ObjectPtr TextBlock::word(size_t i) const {
    // Null past the end and for a word whose object is gone, since the index doesn't keep objects
    // alive.
    return i < wordIndex.size() ? wordIndex[i].object.lock() : nullptr;
}

// Looks at direct children only, so lines that snapShot has moved into its group no longer appear,
// while word() still finds their words.
std::vector<std::shared_ptr<TextLine>> TextBlock::lines() const {
    std::vector<std::shared_ptr<TextLine>> out;
    for (const auto& c : children())
        if (auto l = std::dynamic_pointer_cast<TextLine>(c)) out.push_back(l);
    return out;
}

void TextBlock::snapShot() {
    auto g = std::make_shared<engine::Group>();
    const auto kids = children();  // a copy: moving changes the list
    // Going backwards and inserting at the front keeps the drawing order. Earlier snapshots are
    // skipped, so a second call doesn't nest them, and lines without width stay direct children.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        const auto& c = *it;
        if (!c || c->kind == engine::ObjectKind::Snapshot) continue;
        if (!(widthOf(*c) > 0)) continue;
        g->insert(0, c);
    }
    if (g->numChildren() == 0) return;
    // Puts g's position at the centre of its content, which the snapshot then takes over while g
    // goes to (0, 0) inside it. Content from (0, 0) to (400, 120) gives a 400 by 120 snapshot at
    // (200, 60).
    reanchor(*g, 0.5f, 0.5f);
    const engine::Bounds gb = g->localBounds();
    auto s = std::make_shared<engine::Snapshot>();
    s->name = "snapshot";
    s->width = gb.width();
    s->height = gb.height();
    s->x = g->x;
    s->y = g->y;
    g->x = 0;
    g->y = 0;
    s->content->insert(g);
    auto& po = ensurePageObject(*s);
    po.snapshot = true;
    po.strokes = stroke.has_value() || strokeCancelled;  // flattened outlined words
    s->invalidate();
    insert(s);
}

// ---------------------------------------------------------------------------
// Textmodule

Textmodule::Textmodule(Book& b) : book(b) {}

// Can run again for another language: clearing before the read means that a missing file leaves no
// old lines behind, and later lookups find no block.
void Textmodule::createLines() {
    lang_ = book.gal->lang;
    const std::string path = "text/" + lang_ + "_text.txt";
    lines_.clear();
    auto text = book.eng.assets.readText(path);  // a missing file gives its own diagnostic line
    if (!text) return;
    if (!engine::utf8Valid(*text)) {
        book.eng.diag.line("textmodule: \"" + path + "\" is not valid UTF-8; bad bytes replaced");
        *text = engine::utf8Sanitize(*text);
    }
    lines_ = textFileLines(*text);
}

// Counts from the file's lines without building anything; an unknown key gives 0, as an empty
// block does.
int Textmodule::wordCount(std::string_view key) const {
    const auto r = findBlock(lines_, key);
    return r ? countWords(lines_, *r) : 0;
}

std::vector<std::string> Textmodule::blockLines(std::string_view key) const {
    const auto r = findBlock(lines_, key);
    if (!r) return {};
    // findBlock keeps first <= end <= lines_.size(), so both iterators are in range.
    return {lines_.begin() + std::ptrdiff_t(r->first), lines_.begin() + std::ptrdiff_t(r->end)};
}

// Never returns null: an unknown key gives an empty block at the configured position.
std::shared_ptr<TextBlock> Textmodule::configText(const TextConfig& cfg) {
    auto result = std::make_shared<TextBlock>();
    result->name = "textGroup";
    result->key = cfg.part;

    const Device dev = *book.device;
    auto finiteOr = [](std::optional<float> v, float dflt) { return (v && std::isfinite(*v)) ? *v : dflt; };
    const float ratio = finiteOr(cfg.fontRatio, float(dev.scale));
    float fontSize = cfg.fontSize;
    if (!std::isfinite(fontSize) || fontSize <= 0) {
        book.eng.diag.line("textmodule: block \"" + cfg.part + "\": font size must be positive; 60 used");
        fontSize = 60;
    }
    // With a size of 60 and a ratio of 0.5, a small screen starts at 30 and others at 60.
    const float startSize = dev.screenSmall ? fontSize * ratio : fontSize;
    const float wrap = finiteOr(cfg.txtWidth, float(dev.screenWidth));
    const float lineSpace = finiteOr(cfg.lineSpace, dev.screenSmall ? 24.f : 18.f);
    const std::string justify = cfg.justify.empty() ? "left" : cfg.justify;
    const float ax = cfg.anchor.x, ay = cfg.anchor.y;

    const auto range = findBlock(lines_, cfg.part);
    if (!range) {
        book.eng.diag.line("textmodule: no block \"" + cfg.part + "\" in \"text/" + lang_ + "_text.txt\"");
        result->x = cfg.x;
        result->y = cfg.y;
        return result;
    }

    auto pageGroup = cfg.pageGroup.lock();
    const std::string suffix = book.config->displayImageSuffix(book.eng.device);
    Builder b(book.eng, *result, pageGroup, cfg, lang_, suffix, startSize, ratio, wrap);
    // i + 1 is the file's 1-based line number, for the diagnostics.
    for (size_t i = range->first; i < range->end; ++i) b.fileLine(lines_[i], i + 1);
    b.finish();

    // Trailing blank lines leave no gap.
    while (result->numChildren() > 0 && !(widthOf(*result->child(result->numChildren() - 1)) >= 1))
        result->child(result->numChildren() - 1)->removeSelf();

    if (result->wordCount == 0) book.eng.diag.line("textmodule: block \"" + cfg.part + "\" holds no word");

    // Reflects the state at the block's end, so a ">o" anywhere in it leaves this empty.
    result->stroke = b.outlineOn() ? cfg.stroke : std::nullopt;
    // The size in force at the end spaces the whole block: 60 with a line space of 18 gives 78,
    // and a size tag left open changes that.
    result->lineAdvance = b.size() + lineSpace;

    const int n = int(result->numChildren());
    layoutRange(*result, {.x = cfg.x,
                          .y = cfg.y,
                          .justify = justify,
                          .first = 1,
                          .last = n,
                          .ax = ax,
                          .ay = ay,
                          .advance = result->lineAdvance});
    // Runs after the full layout and overrides the positions of the named lines; without `last`
    // that is one line. Numbers out of range are reported here and clamped by layoutRange.
    if (cfg.repos) {
        const TextRepos& r = *cfg.repos;
        const int last = r.last.value_or(r.start);
        if (r.start < 1 || r.start > n || last < r.start || last > n)
            book.eng.diag.line("textmodule: block \"" + cfg.part + "\": repos lines " + std::to_string(r.start) +
                               " to " + std::to_string(last) + " outside its " + std::to_string(n) + " lines");
        const TextAnchor ra = r.anchor.value_or(TextAnchor{0.5f, 0.f});
        layoutRange(*result, {.x = r.x,
                              .y = r.y,
                              .justify = r.justify.empty() ? justify : r.justify,
                              .first = r.start,
                              .last = last,
                              .ax = ra.x,
                              .ay = ra.y,
                              .advance = result->lineAdvance});
    }

    // Comes after the layout and the stroke assignment because snapShot reads both. With wordsync
    // the words stay separate objects.
    if ((result->stroke || cfg.shadow) && !cfg.wordsync) result->snapShot();

    // With repos the ranges have their own positions and anchors; moving the whole block would
    // shift them all.
    if (!cfg.repos) {
        reanchor(*result, ax, ay);
        result->x = cfg.x;
        result->y = cfg.y;
    }
    return result;
}

}  // namespace book
