/*
 * Builds a page's text blocks from its table entry, then swaps them part by part together with
 * their word reveal and narration. create() fills `text`; part() fades the previous text out and
 * turn() brings in the next, handing the record's callback to the narration. That callback can
 * reach prompt(), which arms an object whose tap calls gal.partPlay() for the next part. create()
 * and dispose() both raise build_, and the delayed steps of a text's turn compare it with the
 * number they were started under, so steps left from an earlier build do nothing.
 */
#include "book/framework/page_text.h"

#include <algorithm>

#include "book/book.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/plist.h"
#include "book/framework/textmodule.h"
#include "book/framework/wordsync_fr.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

constexpr float kHidden = 0.01f;  // the alpha of a text that is out of sight

// Both tests are needed: a weak pointer can still lock an object that has already been removed
// from the display.
bool gone(const engine::DisplayObject* o) { return !o || o->removed(); }

}  // namespace

std::shared_ptr<TextBlock> PageTextItem::block() const {
    // Null for a placeholder, whose object is a plain group, and also once the block itself has
    // expired.
    return list.noText ? nullptr : std::dynamic_pointer_cast<TextBlock>(object.lock());
}

PageText::PageText(Book& b) : book_(b), scope_(b.eng) {}

PageText::~PageText() = default;

// ---------------------------------------------------------------------------
// Building

void PageText::create(const PageTextOptions& o) {
    opts_ = o;
    // Raised before the new texts exist, because the new build reuses the same keys and a late
    // step of the old one would otherwise act on them.
    ++build_;
    Gal& gal = *book_.gal;
    // The group's alpha is the reader's text switch; it is separate from the alpha of each block,
    // so fades go on unseen while text is off.
    if (o.pageGroup) o.pageGroup->alpha = gal.isTextOn ? 1.f : 0.f;
    const PromptMaker maker = promptMaker();
    entry_.reset();
    // A maker registered through setEntry() takes precedence over the page table; an empty one
    // counts as none.
    if (auto it = entryMakers_.find(gal.pageCur); it != entryMakers_.end() && it->second) {
        entry_ = it->second(maker);
    } else {
        // The page table rebuilds its entries at every call: keep a copy of ours.
        if (const PageEntry* e = book_.page_list->create({.callBack = maker})) entry_ = *e;
    }
    text.clear();
    createText();
    reveals_ = 0;
}

void PageText::createText() {
    Gal& gal = *book_.gal;
    // Taken once per build and stored in each text's options, so switching narration later does
    // not change texts already built.
    defaultSync_ = gal.isVoOn;
    if (!entry_ || !entry_->text) return;
    if (!opts_.pageGroup) {
        book_.eng.diag.line("page text: no text group for page " + gal.pageCur);
        return;
    }
    const Device d = *book_.device;
    int textPart = 0;
    const auto& records = *entry_->text;
    for (size_t i = 0; i < records.size(); ++i) {
        const TextPartRecord& r = records[i];
        // An empty record gets no entry but still uses up its part number. With records text,
        // empty, text on page "7", the keys are key(1) and key(3), while the default text names
        // are "7_1" and "7_2".
        if (r.isEmpty()) continue;
        const int n = static_cast<int>(i) + 1;
        // Defaults are settled here so that later steps read plain values. An unset comDelay
        // follows delay: a delay of 300 gives 1300, while a comDelay set to 0 stays 0.
        TextOptions o{.name = key(n),
                      .index = n,
                      .textPart = 0,
                      .part = {},
                      .fill = r.fill.value_or(engine::Color{1, 1, 1, 1}),
                      .stroke = r.stroke.value_or(engine::Color{0, 0, 0, 1}),
                      .anchor = r.anchor.value_or(PartAnchor{0.5, 0}),
                      .x = r.x.value_or(d.screenCenterX),
                      .y = r.y.value_or(55),
                      .w = r.w,
                      .justify = r.justify.value_or("left"),
                      .lineSpace = r.lineSpace,
                      .alpha = r.alpha.value_or(kHidden),
                      // A record can switch word sync on, never off while narration is on.
                      .wordsync = defaultSync_ || r.wordsync.value_or(false),
                      .timeIn = r.timeIn.value_or(500),
                      .timeOut = r.timeOut.value_or(500),
                      .delay = r.delay.value_or(0),
                      .outDisable = r.outDisable,
                      .onComplete = r.onComplete,
                      .comDelay = r.comDelay.value_or(r.delay.value_or(0) + 1000),
                      .comDisable = r.comDisable,
                      .fadeAll = r.fadeAll,
                      .repos = r.repos,
                      .noText = r.noText};
        GroupPtr obj;
        // A placeholder still needs an entry, since part() looks it up by key. Its textPart stays
        // 0, so it does not shift the numbering of the texts after it.
        if (r.noText) {
            obj = engine::newGroup(opts_.pageGroup.get());
            obj->name = o.name;
        } else {
            o.textPart = ++textPart;
            o.part = r.part.value_or(gal.pageCur + "_" + std::to_string(o.textPart));
            std::optional<TextRepos> repos;
            if (r.repos) {
                const PartRepos& pr = *r.repos;
                repos = TextRepos{.start = pr.start.value_or(1),
                                  .last = pr.last,
                                  .justify = pr.justify.value_or(""),
                                  .anchor = pr.anchor ? std::optional<TextAnchor>(
                                                            TextAnchor{static_cast<float>(pr.anchor->x),
                                                                       static_cast<float>(pr.anchor->y)})
                                                      : std::nullopt,
                                  .x = static_cast<float>(pr.x.value_or(0)),
                                  .y = static_cast<float>(pr.y.value_or(0))};
            }
            auto block = book_.textmodule->configText(
                {.pageGroup = opts_.pageGroup,
                 .part = o.part,
                 .x = static_cast<float>(o.x),
                 .y = static_cast<float>(o.y),
                 .anchor = {static_cast<float>(o.anchor.x), static_cast<float>(o.anchor.y)},
                 .lineSpace = o.lineSpace ? std::optional<float>(static_cast<float>(*o.lineSpace)) : std::nullopt,
                 .fill = o.fill,
                 .stroke = o.stroke,
                 .justify = o.justify,
                 .wordsync = o.wordsync,
                 .repos = repos});
            opts_.pageGroup->insert(block);
            obj = block;
            obj->alpha = static_cast<float>(o.alpha);
        }
        // Copied out first: in an assignment the right side is evaluated before the left, so
        // text[o.name] would read a name that had already been moved away.
        const std::string name = o.name;
        text[name] = PageTextItem{.object = obj, .list = std::move(o)};
    }
}

// ---------------------------------------------------------------------------
// Parts

const PageTextItem* PageText::item(int part) const {
    // Null for a part with an empty record or outside the table. The pointer lasts until create()
    // or dispose() clears `text`.
    auto it = text.find(key(part));
    return it == text.end() ? nullptr : &it->second;
}

// Brings the texts in line with gal.partCur, in one of three ways: a placeholder runs its
// callback, a text waits for the previous one to fade, and a part without text only fades the
// previous one. At part 1 the previous key is key(0), which is never filled, so the first text
// takes its turn at once.
void PageText::part() {
    partRanAt_ = book_.eng.now();
    const int n = book_.gal->partCur;
    const std::string c = key(n), p = key(n - 1);
    auto ci = text.find(c);

    if (ci != text.end() && ci->second.list.noText) {
        // A placeholder: its callback at once; the previous text stays.
        const auto onComplete = ci->second.list.comDisable ? std::function<void()>() : ci->second.list.onComplete;
        // Copied, like the callback above, before that callback runs: it may move the book on and
        // clear `text`, after which ci would no longer be valid.
        const bool all = ci->second.list.fadeAll;
        if (onComplete) onComplete();
        if (all) fadeAll(c);
        return;
    }
    if (ci != text.end()) {
        const bool all = ci->second.list.fadeAll;
        const uint64_t build = build_;
        // The guard covers the end of this object, the build number a rebuild during the fade;
        // neither check replaces the other.
        fadeOut(p, scope_.guard([this, build, c] {
            if (current(build)) turn(c);
        }));
        if (all) fadeAll(c);
        return;
    }
    fadeOut(p, {});
}

// Fades the text under `key` out over its timeOut (unless it is outDisable or absent) and
// runs `then` when it has gone; at once when there is nothing to fade.
void PageText::fadeOut(const std::string& k, std::function<void()> then) {
    auto it = text.find(k);
    GroupPtr obj = it != text.end() && !it->second.list.outDisable ? it->second.group() : nullptr;
    if (gone(obj.get())) {
        if (then) then();
        return;
    }
    const double t = it->second.list.timeOut;
    // Written as a negation so that zero, negative and NaN times all take the immediate path.
    if (!(t > 0)) {
        obj->alpha = kHidden;
        if (then) then();
        return;
    }
    // `then` hangs on the end of the tween, so the next text starts only when this one is out of
    // sight. It may be empty, as for a part without text.
    auto h = book_.eng.tweens.to(obj, {.props = {{"alpha", kHidden}}, .time = t, .onComplete = std::move(then)});
    book_.gal->stashTransition(obj->name, h);
}

// The text's turn: its fade-in, then in the same frame the word reveal and the narration.
void PageText::turn(const std::string& k) {
    // Every hop below checks the build again and looks the text up by key, because `text` may be
    // cleared or refilled between two timers and a kept iterator or reference would dangle.
    const uint64_t build = build_;
    book_.gal->timer("textIn", 0, std::function<void()>(scope_.guard([this, build, k] {
                         if (!current(build)) return;
                         auto& timers = book_.eng.timers;
                         timers.start(
                             0,
                             [this, build, k](const engine::TimerEvent&) {
            if (!current(build)) return;
            auto it = text.find(k);
            if (it == text.end()) return;
            GroupPtr obj = it->second.group();
            if (gone(obj.get())) return;
            auto h = book_.eng.tweens.to(obj, {.props = {{"alpha", 1}},
                                               .time = it->second.list.timeIn,
                                               .delay = it->second.list.delay});
            book_.gal->stashTransition(obj->name, h);
                             },
                             scope_);
                         timers.start(
                             0,
                             [this, build, k](const engine::TimerEvent&) {
            if (!current(build)) return;
            auto it = text.find(k);
            if (it == text.end()) return;
            const TextOptions& o = it->second.list;
            // Words and narration share this start, which keeps them together: the moment the
            // fade-in ends, plus 500 ms for the page's first text. With the default delay 0 and
            // timeIn 500, text 1 starts at 1000 and text 2 at 500.
            const double start = o.delay + o.timeIn + (o.textPart == 1 ? 500 : 0);
            Gal& gal = *book_.gal;
            if (o.wordsync)
                gal.timer("syncWords", 1, std::function<void()>(scope_.guard([this, build, k, start] {
                              if (current(build)) wordReveal(k, start);
                          })));
            // The clip is named by page and text number, not by the record's own `part` key: the
            // second text of page "7" plays "7_2" even if it shows another text. The record's
            // onComplete goes along and is not called from here.
            VoOptions vo{.name = gal.pageCur + "_" + std::to_string(o.textPart),
                         .delay = start,
                         .complete = o.onComplete,
                         .comDelay = o.comDelay,
                         .comDisable = o.comDisable};
            // vo is captured by value, since `o` refers into `text` and may be gone when the timer
            // fires.
            gal.timer("playVO", 1, std::function<void()>(scope_.guard([this, build, vo] {
                          if (!current(build)) return;
                          book_.audio->vo(vo);
                      })));
                             },
                             scope_);
                     })));
}

// Sends every live text but one out of sight in a fixed 1000 ms, whatever its timeOut and even if
// it is outDisable.
void PageText::fadeAll(const std::string& exceptKey) {
    for (auto& [k, it] : text) {
        if (k == exceptKey) continue;
        GroupPtr obj = it.group();
        if (gone(obj.get())) continue;
        auto h = book_.eng.tweens.to(obj, {.props = {{"alpha", kHidden}}, .time = 1000});
        book_.gal->stashTransition(obj->name, h);
    }
}

// Fades the whole text group and leaves the blocks' own alphas alone, so turning text on again
// shows only what the current part has in view.
void PageText::show(const PageTextShowOptions& o) {
    GroupPtr g = opts_.pageGroup;
    if (gone(g.get())) return;
    auto h = book_.eng.tweens.to(g, {.props = {{"alpha", o.alpha}}, .time = o.time});
    book_.gal->stashTransition(g->name, h);
}

// ---------------------------------------------------------------------------
// Word cues

const CueTable* PageText::cueTable(const std::string& lang) {
    // Looked up first, so each language is loaded once and a table given to setCueTable() is used
    // in place of the built-in one. Languages other than "en" and "fr" give null unless a table
    // was set.
    if (auto it = tables_.find(lang); it != tables_.end()) return &it->second;
    if (lang == "en") return &(tables_["en"] = wordsync_en(book_.eng.assets, book_.eng.diag));
    if (lang == "fr") return &(tables_["fr"] = wordsync_fr(book_.eng.assets, book_.eng.diag));
    return nullptr;
}

void PageText::setCueTable(const std::string& lang, CueTable table) {
    // The table's own language is overwritten so that it agrees with the key it is stored under.
    table.lang = lang;
    tables_[lang] = std::move(table);
}

void PageText::wordReveal(const std::string& k, double start) {
    // Counted before any early return, so a missing block does not shift the lists of later texts.
    // The count picks the cue list: the third reveal on page "7" asks for list(7, 3).
    ++reveals_;
    auto it = text.find(k);
    if (it == text.end()) return;
    auto block = it->second.block();
    if (!block) return;
    const Gal& gal = *book_.gal;
    const CueList* cues = nullptr;
    const CueTable* table = cueTable(gal.lang);
    const std::optional<int> page = storyNumber(gal.pageCur);
    // Pages without a story number, such as "title", have no cues; their words all appear at
    // `start`.
    if (table && page) cues = table->list(*page, reveals_);
    if (!cues || cues->empty())
        book_.eng.diag.line("page text: no word cues for " + gal.pageCur + "_" + std::to_string(reveals_) + " (" +
                            gal.lang + "): its words pop in together");
    revealWords(block, cues, start);
}

// Freezes a group's children where they now stand. The offset derived from the anchor is added to
// each child before anchorChildren is switched off, so nothing moves: a child at x 10 under an
// offset of -40 goes to -30 and is drawn in the same place. A second call returns early, so the
// offset is never added twice.
void PageText::holdLayout(engine::Group& g) {
    if (!g.anchorChildren) return;
    const engine::Affine off = g.childOffset();
    for (const auto& c : g.children()) {
        if (!c) continue;
        c->x += off.tx;
        c->y += off.ty;
    }
    g.anchorChildren = false;
}

void PageText::revealWords(const std::shared_ptr<TextBlock>& block, const CueList* cues, double start) {
    if (!block || block->removed()) return;
    // The block and its lines place their children by their anchors, from their bounds:
    // hidden words at half size would move every line and the block as they grow.
    for (const auto& line : block->lines()) holdLayout(*line);
    holdLayout(*block);
    Gal& gal = *book_.gal;
    const size_t words = block->wordIndex.size();
    const bool timed = cues && !cues->empty();
    size_t m = words;
    if (timed) {
        if (cues->size() != words)
            book_.eng.diag.line("page text: block " + block->key + " has " + std::to_string(words) + " words and " +
                                std::to_string(cues->size()) + " cues");
        // Only the first m words are hidden and timed. With 8 words and 6 cues, words 7 and 8 keep
        // their look and show with the block.
        m = std::min(cues->size(), words);
    }
    std::weak_ptr<TextBlock> wblock = block;
    double last = start;
    for (size_t i = 0; i < m; ++i) {
        const double t = timed ? start + (*cues)[i] : start;
        // The latest time, not the time of the final cue, so the snapshot below waits for every
        // word even if the cues are out of order.
        last = std::max(last, t);
        engine::ObjectPtr obj = block->word(i);
        if (!obj) continue;
        // Hidden now rather than at the cue, because the block itself is fading in meanwhile and
        // would show the words early.
        obj->alpha = 0;
        obj->xScale = obj->yScale = 0.5f;
        const int n = static_cast<int>(i) + 1;
        // Held weakly, so a pending word timer neither keeps a removed text alive nor draws on it.
        std::weak_ptr<engine::DisplayObject> wobj = obj;
        auto& eng = book_.eng;
        gal.timer("alpha" + std::to_string(n), t,
                  std::function<void()>([&eng, wobj, wblock, n, word = block->wordIndex[i].text] {
                      auto o = wobj.lock();
                      auto b = wblock.lock();
                      if (gone(o.get()) || gone(b.get())) return;
                      o->alpha = 1;
                      eng.trace.emit("word", {{"text", word}, {"i", n}});
                  }));
        // Delayed by the same t as the alpha timer, so the word grows as it appears. With start
        // 1000 and a cue of 400 it shows at 1400 and reaches full size at 1650.
        auto h = eng.tweens.to(obj,
                               {.props = {{"xScale", 1}, {"yScale", 1}}, .time = 250, .delay = t, .easing = "outBack"});
        gal.stashTransition("_word" + std::to_string(n), h);
    }
    // Flattening has to wait until the last word has finished its 250 ms growth, or it would be
    // caught part-grown. If the last word comes at 2400, it is done at 2650 and the snapshot
    // follows at 2900.
    if (block->stroke)
        gal.timer("snapShot", last + 500, std::function<void()>([wblock] {
                      auto b = wblock.lock();
                      if (!gone(b.get())) b->snapShot();
                  }));
}

// ---------------------------------------------------------------------------
// Prompts

PromptMaker PageText::promptMaker() {
    // Table entries store this function in their callbacks, so it is guarded: called after this
    // object has ended, it does nothing.
    return scope_.guard([this](const PromptRequest& r) { prompt(r); });
}

// Searches the whole tree, front to back, without stopping at a match, so among objects of the
// same name the one furthest back wins. A plain group is entered but cannot match by its own name;
// a group with a rig counts as one object and is not entered.
engine::ObjectPtr PageText::findTarget(engine::Group& g, const std::string& name) {
    engine::ObjectPtr found;
    std::function<void(engine::Group&)> walk = [&](engine::Group& grp) {
        const auto& ch = grp.children();
        for (size_t i = ch.size(); i-- > 0;) {
            const auto& c = ch[i];
            if (!c || c->removed()) continue;
            const PageObject* po = pageObject(*c);
            const bool holder = po && po->rig;
            auto* sub = dynamic_cast<engine::Group*>(c.get());
            if (sub && !holder) {
                walk(*sub);
                continue;
            }
            if (c->name == name) found = c;
        }
    };
    walk(g);
    return found;
}

void PageText::prompt(const PromptRequest& req) {
    auto& diag = book_.eng.diag;
    const PageId& page = book_.gal->pageCur;
    // Asked for at the time of the prompt, so a page group replaced since create() is the one
    // searched.
    GroupPtr pg = opts_.refreshPG ? opts_.refreshPG() : nullptr;
    if (gone(pg.get())) {
        diag.line("prompt for \"" + req.name + "\": no page group on page " + page + ": nothing armed");
        return;
    }
    engine::ObjectPtr obj = findTarget(*pg, req.name);
    if (!obj) {
        diag.line("prompt for \"" + req.name + "\": page " + page + " has no such object: nothing armed");
        return;
    }
    PageObject& po = ensurePageObject(*obj);
    if (po.name.empty()) po.name = obj->name;
    std::weak_ptr<engine::DisplayObject> wobj = obj;
    const std::optional<std::string> sound = req.prompt;
    // The object is captured weakly because this function is stored with the object itself; a
    // strong pointer would keep it alive for good. Arming the same object again replaces the
    // earlier tap and sound.
    po.dispatch = DispatchFn(scope_.guard([this, wobj, sound](const TouchRecord&) { tap(wobj, sound); }));
    book_.plist->enable(obj, true);
    book_.eng.trace.emit("arm", {{"name", req.name}, {"prompt", sound.value_or("hit")}});
}

// The tap on an armed object: the hit flag, the prompt sound, the object switched off,
// the next part.
void PageText::tap(const std::weak_ptr<engine::DisplayObject>& wobj, const std::optional<std::string>& sound) {
    Gal& gal = *book_.gal;
    // PagePrompts reads this flag shortly after the touch and then leaves out its miss sound.
    gal.wasHit = true;
    const std::string clip = sound.value_or("hit");
    if (clip != "none") book_.audio->play({.name = clip});
    if (auto o = wobj.lock(); o) book_.plist->enable(o, false);
    // Comes last: the object is already switched off, so a second tap cannot advance the book
    // again, and the next part is free to arm the same object anew.
    gal.partPlay();
}

// Takes effect at the next create() for that page; texts already built stay as they are.
void PageText::setEntry(const PageId& id, EntryMaker make) { entryMakers_[id] = std::move(make); }

// ---------------------------------------------------------------------------

void PageText::dispose() {
    for (auto& [k, it] : text) {
        GroupPtr obj = it.group();
        if (!obj) continue;
        // Flattened lines live inside snapshots: remove them with their contents.
        const auto kids = obj->children();
        // Walks a copy of the child list, since removeSelf() changes the group's own list.
        for (const auto& c : kids) {
            if (!c) continue;
            const PageObject* po = pageObject(*c);
            if (!po || !po->snapshot) continue;
            if (auto* s = dynamic_cast<engine::Snapshot*>(c.get()); s && s->content) s->content->removeSelf();
            c->removeSelf();
        }
        obj->removeSelf();
    }
    text.clear();
    entry_.reset();
    reveals_ = 0;
    // Makes fades and timers still pending from this build fail their check, even if no new page
    // text is created.
    ++build_;
}

}  // namespace book
