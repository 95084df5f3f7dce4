/*
 * Turns a list of rows into display objects and serves them afterwards with touch, shadows, tilt
 * layers and blinking. createObj walks the list twice: object rows are built through the `kinds`
 * table into the group of the nearest group row above, then the group rows' own keys are applied
 * to the filled groups. What the factory knows about an object sits in a PageObject stored in its
 * `user` field. The registry and the group table find objects by name through weak references, so
 * neither keeps an object alive. Touch and tilt callbacks are tied to scope_, the blink listener
 * to visit_, which dispose renews.
 */
#include "book/framework/plist.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "book/book.h"
#include "book/config.h"
#include "book/framework/anchorgroups.h"
#include "book/framework/audio_player.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/framework/textmodule.h"
#include "engine/include/engine/engine.h"

namespace book {

// ---------------------------------------------------------------------------
// Row extras, page-object fields, registry, group table

std::optional<double> extraNumber(const RowExtras& extra, std::string_view key) {
    // A flag reads as 1 or 0, so a key written as true or as 1 gives the same number. A missing
    // key and a string value both give nullopt, and a caller can't tell them apart.
    auto it = extra.find(key);
    if (it == extra.end()) return std::nullopt;
    if (auto d = std::get_if<double>(&it->second)) return *d;
    if (auto b = std::get_if<bool>(&it->second)) return *b ? 1.0 : 0.0;
    return std::nullopt;
}

// Strict, unlike extraNumber: a number or a flag under the key is not turned into text but gives
// nullopt.
std::optional<std::string> extraString(const RowExtras& extra, std::string_view key) {
    auto it = extra.find(key);
    if (it == extra.end()) return std::nullopt;
    if (auto s = std::get_if<std::string>(&it->second)) return *s;
    return std::nullopt;
}

// The pointer form of any_cast gives null instead of throwing when `user` is empty or holds
// another type, so an object the factory did not make reads as having no fields.
PageObject* pageObject(engine::DisplayObject& obj) { return std::any_cast<PageObject>(&obj.user); }
const PageObject* pageObject(const engine::DisplayObject& obj) { return std::any_cast<PageObject>(&obj.user); }
PageObject* pageObject(const engine::ObjectPtr& obj) { return obj ? pageObject(*obj) : nullptr; }

// Returns a reference into `obj.user`. It stays good until that field is assigned again or the
// object goes, so don't hold it across code that may do either.
PageObject& ensurePageObject(engine::DisplayObject& obj) {
    if (auto* p = pageObject(obj)) return *p;
    // Anything else kept in `user` is replaced: the factory's fields are the book's own.
    obj.user = PageObject{.name = obj.name};
    return *std::any_cast<PageObject>(&obj.user);
}

// Gives null for an unknown name, for an object already destroyed and for one that is still
// referenced somewhere but removed from the display. The dead entry itself is left in place until
// erase or a new set.
engine::ObjectPtr ObjectRegistry::get(std::string_view name) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return nullptr;
    auto p = it->second.lock();
    if (!p || p->removed()) return nullptr;
    return p;
}

// Tells only whether the name is recorded; the object behind it may be gone, in which case get
// returns null while this returns true.
bool ObjectRegistry::hasEntry(std::string_view name) const { return entries_.find(name) != entries_.end(); }

void ObjectRegistry::set(const std::string& name, const engine::ObjectPtr& obj) { entries_[name] = obj; }

void ObjectRegistry::erase(std::string_view name) {
    auto it = entries_.find(name);
    if (it != entries_.end()) entries_.erase(it);
}

// Hands out copies of the keys so that remove and dispose can erase entries while they loop.
std::vector<std::string> ObjectRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (auto& [k, v] : entries_) out.push_back(k);
    return out;
}

// A group that was destroyed or removed reads as absent, which makes createObj build a new one
// under the same name and overwrite the stale entry.
std::shared_ptr<engine::Group> GroupTable::get(std::string_view name) const {
    auto it = groups_.find(name);
    if (it == groups_.end()) return nullptr;
    auto g = it->second.lock();
    if (!g || g->removed()) return nullptr;
    return g;
}

void GroupTable::set(const std::string& name, const std::shared_ptr<engine::Group>& g) { groups_[name] = g; }

// ---------------------------------------------------------------------------
// Helpers

namespace {

bool isGroupKind(const engine::DisplayObject& o) {
    return o.kind == engine::ObjectKind::Group || o.kind == engine::ObjectKind::Container;
}

bool hasDispatch(const PageObject* po) { return po && !std::holds_alternative<std::monostate>(po->dispatch); }

// Recognises a rig either by the PageObject's `rig` field or by the `gen` of its stored row.
// Holders are treated as one unit: enableChildren does not go into them, and a group that contains
// one normally keeps its anchor.
bool isHolder(const engine::DisplayObject& o) {
    const PageObject* po = pageObject(o);
    if (!po) return false;
    if (po->rig) return true;
    const ObjectRow* r = po->objectRow();
    return r && r->gen == "rig";
}

// Drops the sign, because a negative size in a row means mirroring: -120 is built as 120 and
// buildObjectRow flips the scale later.
float sizeOf(std::optional<float> v, float dflt = 0) { return v ? std::fabs(*v) : dflt; }

std::string fmt(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Moves the anchor point without moving the object on the screen (groups are first
// made to anchor their children around the centre of their content).
void reanchor(engine::DisplayObject& obj, float ax, float ay) { anchorgroups::create(obj, ax, ay); }

// An unknown name falls back to Normal with `known` set to false, so the caller can report it and
// still show the object.
engine::BlendMode blendOf(const std::string& m, bool& known) {
    known = true;
    if (m == "add") return engine::BlendMode::Add;
    if (m == "multiply") return engine::BlendMode::Multiply;
    if (m == "screen") return engine::BlendMode::Screen;
    known = (m == "normal");
    return engine::BlendMode::Normal;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

Plist::Plist(Book& book) : book_(book), scope_(book.eng), visit_(book.eng) { installKinds(); }

Plist::~Plist() = default;  // the listeners go with scope_

// Picks the ending for image names. With a display that does not use "@2" itself, 1920 x 1080
// gives "@2" and 2732 x 2048 gives "", while a long side of exactly 2048 still gives "@2". When
// the device or the config already names "@2", the plain name is returned, so the suffix isn't
// added here as well.
std::string Plist::screenSuffix() const {
    const auto& d = book_.eng.device;
    const int longSide = std::max(d.pixelWidth, d.pixelHeight);
    bool displayAppliesSmallSet = d.imageSuffix == "@2";
    displayAppliesSmallSet = displayAppliesSmallSet || book_.config->displayImageSuffix(d) == "@2";
    if (displayAppliesSmallSet || longSide > 2048) return "";
    return "@2";
}

// ---------------------------------------------------------------------------
// Kinds

void Plist::installKinds() {
    // Used by builders whose engine call takes no position. A row without x or y lands at 0,
    // whereas the text builder leaves the block's own position in that case.
    auto place = [](engine::DisplayObject& o, const ObjectRow& r) {
        o.x = r.x.value_or(0);
        o.y = r.y.value_or(0);
    };

    // Width and height are passed on separately and stay unset when the row lacks them, rather
    // than becoming 0 as they would through sizeOf. A null result, here as in the other builders,
    // makes buildObjectRow report the row and skip it.
    kinds["imageRect"] = [place](Plist& pl, ObjectRow& r, const BuildContext& c) -> engine::ObjectPtr {
        std::optional<float> w, h;
        if (r.w) w = std::fabs(*r.w);
        if (r.h) h = std::fabs(*r.h);
        auto img = pl.book_.eng.newImage(nullptr, c.folder + r.imgFile + c.extension, w, h);
        if (img) place(*img, r);
        return img;
    };
    kinds["rect"] = [](Plist&, ObjectRow& r, const BuildContext&) -> engine::ObjectPtr {
        return engine::newRect(nullptr, r.x.value_or(0), r.y.value_or(0), sizeOf(r.w), sizeOf(r.h));
    };
    // Translates the row into a TextConfig. Colour and stroke have to go in here because
    // buildObjectRow leaves them out for "text" rows. Keys the row doesn't set keep the config's
    // defaults where the code tests for them.
    kinds["text"] = [](Plist& pl, ObjectRow& r, const BuildContext& c) -> engine::ObjectPtr {
        const TextRowPart t = partOf<TextRowPart>(r);
        TextConfig cfg;
        // The context carries a plain pointer while the config wants shared ownership;
        // shared_from_this requires that the page group is already held by a shared_ptr.
        if (c.pageGroup) cfg.pageGroup = std::static_pointer_cast<engine::Group>(c.pageGroup->shared_from_this());
        cfg.part = t.part;
        if (r.anchor) cfg.anchor = {r.anchor->x, r.anchor->y};
        cfg.font = t.font;
        cfg.bold = t.bold;
        cfg.italic = t.italic;
        if (t.fontSize) cfg.fontSize = *t.fontSize;
        cfg.fontRatio = t.fontRatio;
        if (r.w) cfg.txtWidth = std::fabs(*r.w);
        cfg.lineSpace = t.lineSpace;
        if (std::holds_alternative<engine::Color>(r.fill)) cfg.fill = std::get<engine::Color>(r.fill);
        if (r.stroke) cfg.stroke = r.stroke->color;
        cfg.shadow = t.shadow;
        cfg.justify = t.justify;
        cfg.wordsync = t.wordsync;
        auto block = pl.book_.textmodule->configText(cfg);
        if (!block) return nullptr;
        if (r.x) block->x = *r.x;
        if (r.y) block->y = *r.y;
        return block;
    };
    kinds["textImg"] = [place](Plist& pl, ObjectRow& r, const BuildContext& c) -> engine::ObjectPtr {
        const std::string lang = pl.book_.gal->lang;
        const std::string base = "text/" + lang + "_" + r.name;
        const std::string measured = base + r.extension.value_or(".png");
        const std::string shown = base + c.extension;
        auto size = pl.book_.eng.assets.pngSize(measured);
        if (!size) {
            pl.diag("text image " + measured + " missing: " + shown + " shown at its own size");
            // Second try: measure the file that will be shown. If that has no size either, the
            // image is requested without one.
            size = pl.book_.eng.assets.pngSize(shown);
        }
        std::shared_ptr<engine::ImageObject> img;
        if (size) img = pl.book_.eng.newImage(nullptr, shown, float(size->first), float(size->second));
        else img = pl.book_.eng.newImage(nullptr, shown);
        if (img) place(*img, r);
        return img;
    };
    // The row's folder is not put in front here, so `imgFile` must carry its own path. The Image
    // paint kind set below survives a colour in the row, since buildObjectRow changes the kind
    // only when it is None.
    kinds["imageFill"] = [](Plist&, ObjectRow& r, const BuildContext& c) -> engine::ObjectPtr {
        auto o = engine::newRect(nullptr, r.x.value_or(0), r.y.value_or(0), sizeOf(r.w), sizeOf(r.h));
        o->fill.kind = engine::PaintKind::Image;
        o->fill.image = r.imgFile + c.extension;
        return o;
    };
    // The row's width is the diameter: w = 80 gives a radius of 40. The height is not used.
    kinds["circle"] = [](Plist&, ObjectRow& r, const BuildContext&) -> engine::ObjectPtr {
        return engine::newCircle(nullptr, r.x.value_or(0), r.y.value_or(0), sizeOf(r.w) / 2);
    };
    kinds["roundRect"] = [](Plist&, ObjectRow& r, const BuildContext&) -> engine::ObjectPtr {
        // This builder is also reached through a "button" row whose shape is "roundRect". Such a
        // row holds a ButtonRowPart, so the corner and stroke values are taken from the part
        // nested in it.
        const auto* button = std::get_if<ButtonRowPart>(&r.kind);
        const RoundRectRowPart p = button ? button->roundRect : partOf<RoundRectRowPart>(r);
        auto o = engine::newRoundedRect(nullptr, r.x.value_or(0), r.y.value_or(0), sizeOf(r.w), sizeOf(r.h),
                                        p.cornerRadius);
        if (p.strokeClr) {
            o->strokeWidth = 6;
            o->strokeColor = *p.strokeClr;
        }
        return o;
    };
    // Drawn as a line of points from arc, with x and y as the corner of the surrounding box and
    // not its centre.
    kinds["ellipse"] = [](Plist&, ObjectRow& r, const BuildContext&) -> engine::ObjectPtr {
        return engine::newLine(nullptr, arc(r.x.value_or(0), r.y.value_or(0), sizeOf(r.w), sizeOf(r.h)));
    };
    kinds["sprite"] = [place](Plist& pl, ObjectRow& r, const BuildContext& c) -> engine::ObjectPtr {
        const SpriteRowPart sp = partOf<SpriteRowPart>(r);
        auto sheet = pl.book_.eng.newImageSheet("sprites/" + r.imgFile + c.extension, sp.options.width,
                                                sp.options.height, sp.options.numFrames, sp.options.sheetContentWidth,
                                                sp.options.sheetContentHeight);
        if (!sheet) return nullptr;
        // The sheet is kept under the row's name, so a later sprite row with the same name
        // replaces it. This happens before the sprite is made, and the sheet stays stashed even if
        // that fails.
        pl.book_.gal->spriteStash[r.name] = sheet;
        // "bounce" runs the frames back and forth; "forward" (or nothing) from first to last.
        if (!sp.loopDirection.empty() && sp.loopDirection != "forward" && sp.loopDirection != "bounce")
            pl.diag("sprite " + r.name + ": unknown loopDirection " + sp.loopDirection + ", forward used");
        engine::SpriteSequence seq{.name = "imageSprite",
                                   .start = sp.start,
                                   .count = sp.count,
                                   .frames = {},
                                   .time = sp.time,
                                   .loopCount = sp.loopCount,
                                   .backAndForth = sp.loopDirection == "bounce"};
        auto sprite = pl.book_.eng.newSprite(nullptr, sheet, {seq});
        if (!sprite) return nullptr;
        // The sprite is handed over paused; whoever wants it to move must start it.
        sprite->pause();
        place(*sprite, r);
        return sprite;
    };
    kinds["snap"] = [place](Plist& pl, ObjectRow& r, const BuildContext&) -> engine::ObjectPtr {
        auto s = pl.book_.eng.newSnapshot(nullptr, sizeOf(r.w), sizeOf(r.h));
        if (s) place(*s, r);
        return s;
    };
    // Builds its visible form through another entry of the table, then hides it. With no shape
    // given, an image file selects "imageRect" and its absence "rect". The zero alpha is a
    // starting value: a row with its own alpha overrides it in buildObjectRow.
    kinds["button"] = [](Plist& pl, ObjectRow& r, const BuildContext& c) -> engine::ObjectPtr {
        const ButtonRowPart b = partOf<ButtonRowPart>(r);
        std::string k = !b.shape.empty() ? b.shape : (!r.imgFile.empty() ? "imageRect" : "rect");
        // A shape of "button" would find this same builder again and recurse without end.
        if (k == "button") k = "rect";
        auto it = pl.kinds.find(k);
        if (it == pl.kinds.end()) return nullptr;
        auto o = it->second(pl, r, c);
        if (!o) return nullptr;
        o->alpha = 0;
        // An object with alpha 0 must still take touches, so hit testing is switched on
        // explicitly. Only the exact text "false" turns it off.
        o->hitTestable = b.hitTest != "false";
        return o;
    };
    kinds["webView"] = [](Plist& pl, ObjectRow& r, const BuildContext&) -> engine::ObjectPtr {
        // The page named by the row, from the resource folder, in the row's box.
        auto v = pl.book_.eng.newWebView(nullptr, r.name, sizeOf(r.w), sizeOf(r.h));
        v->x = r.x.value_or(0);
        v->y = r.y.value_or(0);
        return v;
    };
}

std::vector<engine::Point> Plist::arc(float x, float y, float w, float h, float startDeg, float endDeg) {
    std::vector<engine::Point> pts;
    const double cx = x + w / 2.0, cy = y + h / 2.0;
    const double t0 = startDeg * M_PI / 180.0, t1 = endDeg * M_PI / 180.0;
    // The small tolerance keeps the end point when the summed steps overshoot it by a rounding
    // error.
    for (double t = t0; t <= t1 + 1e-9; t += 0.01)
        pts.push_back({float(cx + w / 2.0 * std::cos(t)), float(cy - h / 2.0 * std::sin(t))});
    return pts;
}

// The first corner is repeated at the end so that a line drawn through the points closes.
std::vector<engine::Point> Plist::triangle(float x1, float y1, float x2, float y2, float x3, float y3) {
    return {{x1, y1}, {x2, y2}, {x3, y3}, {x1, y1}};
}

std::vector<engine::Point> Plist::quad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
    return {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}, {x1, y1}};
}

// ---------------------------------------------------------------------------
// createObj

void Plist::diag(const std::string& msg) { book_.eng.diag.line(msg); }

// Takes the options by value because the rows are edited on the way (imgMode). The result is the
// registry of the whole factory, so it also holds objects of earlier calls.
ObjectRegistry& Plist::createObj(CreateObjOptions opts) {
    // Stands in when the caller gives no table, so that rows of this call can still find each
    // other's groups. It ends with the call; the groups themselves live on in their parent.
    GroupTable scratch;
    GroupTable* table = opts.group;
    if (!table) {
        diag("createObj: no group table");
        table = &scratch;
    }
    if (!accel) accel.emplace();
    if (!opts.imgMode.empty()) diag("imgMode = " + opts.imgMode);
    // A call without a page group leaves the remembered one as it is; addShadow relies on such
    // calls.
    if (opts.pageGroup) pageGroup_ = opts.pageGroup;
    engine::Group* pageGroup = opts.pageGroup.get();

    // First pass: groups and objects in list order.
    std::vector<std::pair<const GroupRow*, std::shared_ptr<engine::Group>>> groupRows;
    // Object rows carry no group name: they belong to the last group row above them, which makes
    // the order of the list significant.
    std::shared_ptr<engine::Group> current;
    for (auto& row : opts.list) {
        if (auto* gr = std::get_if<GroupRow>(&row)) {
            auto g = table->get(gr->group);
            if (!g) {
                // Without a page group a new group goes on the stage, as any display
                // object made without a parent does; a `parent` key moves it later.
                g = engine::newGroup(pageGroup ? pageGroup : book_.eng.stage.get());
                g->name = gr->group;
                table->set(gr->group, g);
            } else {
                // Not an error: the existing group is used again and the new objects are added to
                // its children.
                diag("** group exists = " + gr->group);
            }
            current = g;
            // Group keys wait for the second pass because anchoring needs the finished content and
            // `parent` may name a group further down the list. The stored pointers point into
            // opts.list, which must not grow or shrink until that pass is over.
            groupRows.emplace_back(gr, g);
        } else {
            auto& orow = std::get<ObjectRow>(row);
            if (!current) {
                diag("createObj: object row " + orow.name + " before any group row");
                continue;
            }
            if (!opts.imgMode.empty()) orow.imgMode = opts.imgMode;
            buildObjectRow(orow, current.get(), pageGroup);
        }
    }

    // Second pass: the group rows' keys.
    for (auto& [gr, g] : groupRows) applyGroupRow(*gr, g, opts, *table);

    // Services
    if (layerCount() >= 1 && !accHasStarted) startTilt();
    // Blink rows from a later call need no restart, as the running listener reads blinkList afresh
    // on each frame.
    if (!blinkList.empty() && !blinkStarted) startBlink();
    return registry_;
}

// Builds one object and applies the row's keys in a fixed order: builder, paint, scale, mirroring,
// touch, anchor, then insertion and registration. A name already in use is only reported; the new
// object then takes over the registry entry, and the older one can't be found by name any more.
void Plist::buildObjectRow(ObjectRow& row, engine::Group* current, engine::Group* pageGroup) {
    if (registry_.contains(row.name)) diag("***** WARNING NAME: " + row.name + " ALREADY IN USE *****");

    BuildContext ctx;
    ctx.group = current;
    ctx.pageGroup = pageGroup;
    ctx.folder = row.dir.value_or("images/");
    ctx.suffix = row.suffix.value_or(screenSuffix());
    ctx.extension = row.extension ? *row.extension : ctx.suffix + ".png";

    auto kind = kinds.find(row.gen);
    if (kind == kinds.end() || !kind->second) {
        diag("createObj: unknown kind \"" + row.gen + "\" for " + row.name);
        return;
    }
    engine::ObjectPtr obj = kind->second(*this, row, ctx);
    if (!obj) {
        diag("createObj: nothing built for " + row.name);
        return;
    }
    // The copy is taken after the builder has run, since builders get the row by reference and may
    // change it. It stays with the object: onTouch reads the prompt from it and addShadow rebuilds
    // the object from it.
    auto rowPtr = std::make_shared<Row>(row);
    // The callback ends up in the object's own PageObject, so a strong reference here would be a
    // cycle that keeps the object alive for good.
    std::weak_ptr<engine::DisplayObject> weakObj = obj;
    auto enableFn = scope_.guard([this, weakObj](bool on) {
        if (auto o = weakObj.lock()) enable(o, on);
    });

    // Rig holders leave early: paint, scale, mirroring, alpha and anchor keys of the row are not
    // applied to them. The fill colour is merely recorded.
    if (row.gen == "rig") {
        PageObject& po = ensurePageObject(*obj);
        // A name set by the builder is preferred to the row's. The registry entry below still uses
        // the row's name, so the two may differ.
        if (po.name.empty()) po.name = obj->name.empty() ? row.name : obj->name;
        if (obj->name.empty()) obj->name = po.name;
        po.list = rowPtr;
        po.tag = row.tag;
        po.id = row.id;
        po.xOrig = row.xOrig ? row.xOrig : row.x;
        po.yOrig = row.yOrig ? row.yOrig : row.y;
        if (auto c = std::get_if<engine::Color>(&row.fill)) po.fill_id = *c;
        po.enable = enableFn;
        // The builder may already have given the holder a parent; it is then left there.
        if (!obj->parent() && current) current->insert(obj);
        registry_.set(row.name, obj);
        if (!std::holds_alternative<std::monostate>(row.dispatch)) {
            po.dispatch = row.dispatch;
            po.event = false;
            addEvent(obj);
        }
        return;
    }

    // Mirroring: a negative size never reaches the loader; the image is flipped instead.
    const float mirrorX = (row.w && *row.w < 0) ? -1.f : 1.f;
    const float mirrorY = (row.h && *row.h < 0) ? -1.f : 1.f;

    obj->name = row.name;
    PageObject& po = ensurePageObject(*obj);
    po.name = row.name;
    po.list = rowPtr;
    po.gen = row.gen;
    po.id = row.id;
    po.tag = row.tag;
    po.dispatch = row.dispatch;
    // Must be false before addEvent runs, as that method returns at once when the flag says a
    // listener exists.
    po.event = false;
    po.global = row.global;
    // The original position prefers the row's explicit value and falls back to x and y; it stays
    // unset when the row has neither.
    po.xOrig = row.xOrig ? row.xOrig : row.x;
    po.yOrig = row.yOrig ? row.yOrig : row.y;
    if (row.gen != "text") {
        if (auto c = std::get_if<engine::Color>(&row.fill)) {
            po.fill_id = *c;
            // For "particleObjs" the colour is noted in fill_id but the object's paint is not
            // touched.
            if (row.gen != "particleObjs") {
                obj->fill.color = *c;
                // An object that already has a paint kind, such as an image fill, keeps it and
                // takes just the colour.
                if (obj->fill.kind == engine::PaintKind::None) obj->fill.kind = engine::PaintKind::Color;
            }
        } else if (auto s = std::get_if<std::string>(&row.fill); s && *s == "grad") {
            obj->fill.kind = engine::PaintKind::Gradient;
            obj->fill.gradientFrom = row.color1.value_or(engine::Color{1, 1, 1, 1});
            obj->fill.gradientTo = row.color2.value_or(engine::Color{0, 0, 0, 1});
            obj->fill.direction = row.direction;
        }
        if (row.stroke) {
            obj->strokeWidth = row.stroke->width;
            obj->strokeColor = row.stroke->color;
        }
    }
    // A substring is enough, so an effect with a longer name matches too. If the text contains
    // both words, swirl wins because it is tested first.
    if (!row.effect.empty()) {
        if (row.effect.find("swirl") != std::string::npos) obj->filter.kind = engine::FilterKind::Swirl;
        else if (row.effect.find("iris") != std::string::npos) obj->filter.kind = engine::FilterKind::Iris;
        else diag("unknown effect " + row.effect + " on " + row.name);
    }
    if (!row.mode.empty()) {
        bool known = true;
        obj->blend = blendOf(row.mode, known);
        if (!known) diag("unknown blend mode " + row.mode + " on " + row.name);
    }
    if (row.alpha) obj->alpha = *row.alpha;
    if (row.visible) obj->visible = *row.visible;
    // Added to the rotation the builder may have set, not put in its place.
    obj->rotation += row.rotate;
    // The single axes come after the common scale and override it: scale 2 with xScale 3 gives 3
    // across and 2 down.
    if (row.scale) obj->xScale = obj->yScale = *row.scale;
    if (row.xScale) obj->xScale = *row.xScale;
    if (row.yScale) obj->yScale = *row.yScale;
    // Multiplied in last, because the assignments above would wipe out the sign. With w = -120 and
    // xScale 0.5 the object is built 120 wide and ends with xScale -0.5.
    obj->xScale *= mirrorX;
    obj->yScale *= mirrorY;
    if (row.blink) blinkList.push_back(row.name);
    if (!std::holds_alternative<std::monostate>(row.dispatch)) addEvent(obj);
    po.enable = enableFn;
    if (row.anchor) {
        // Moving the anchor also shifts x and y to hold the object in place. The row's coordinates
        // are written again afterwards, so that they describe where the new anchor point lies.
        reanchor(*obj, row.anchor->x, row.anchor->y);
        if (row.x) obj->x = *row.x;
        if (row.y) obj->y = *row.y;
    }
    // The group takes the object before the local pointer goes out of scope; the registry's weak
    // reference alone wouldn't keep it.
    if (current) current->insert(obj);
    registry_.set(row.name, obj);
}

void Plist::applyGroupRow(const GroupRow& row, const std::shared_ptr<engine::Group>& g, const CreateObjOptions& opts,
                          GroupTable& table) {
    // The row's alpha goes before the call's gpAlpha, and 1 is used when both are missing. The
    // result has a floor of 0.01, so a group asked for alpha 0 ends at 0.01.
    float a = row.alpha ? *row.alpha : opts.gpAlpha.value_or(1.f);
    g->alpha = std::max(a, 0.01f);
    g->visible = true;

    PageObject& po = ensurePageObject(*g);
    // For an empty group the anchor, position, size, scale and rotation keys are skipped. Name,
    // tilt layer, shadow and parent are still handled.
    if (g->numChildren() > 0) {
        const std::string* mode = std::get_if<std::string>(&row.anchor);
        const bool addAnchor = mode && *mode == "addAnchor";
        const bool none = mode && *mode == "none";
        bool blocked = false;
        // A rig among the direct children keeps the group from being anchored again, unless the
        // row asks for it with "addAnchor". The mode "none" leaves the anchor alone in every case.
        if (!addAnchor)
            for (auto& c : g->children())
                if (c && isHolder(*c)) blocked = true;
        if (!blocked && !none) {
            AnchorPoint p;
            if (auto ap = std::get_if<AnchorPoint>(&row.anchor)) p = *ap;
            reanchor(*g, p.x, p.y);
        }
        if (row.x) g->x = *row.x;
        if (row.y) g->y = *row.y;
        // Read after anchoring and placing, so without explicit values the origin is the position
        // the group really has.
        po.xOrig = row.xOrig ? *row.xOrig : g->x;
        po.yOrig = row.yOrig ? *row.yOrig : g->y;
        if (row.w) g->width = *row.w;
        if (row.h) g->height = *row.h;
        // Here the common scale wins over the single axes, the reverse of object rows: scale 2
        // with xScale 3 gives 2 on both.
        if (row.scale) {
            g->xScale = g->yScale = *row.scale;
        } else {
            if (row.xScale) g->xScale = *row.xScale;
            if (row.yScale) g->yScale = *row.yScale;
        }
        g->rotation = row.rotate;
    }
    po.name = g->name;
    po.gen = "group";
    po.list = std::make_shared<Row>(row);
    po.id = row.id;

    // The order matters: the layer takes the group first, and a `parent` key further down moves it
    // again, so the parent has the last word. The shadow step calls createObj from inside this
    // one; the nesting stops there because the shadow's group row has no shadow key.
    if (row.accel) placeInLayer(row, g, opts.pageGroup.get());
    if (row.shadow) addShadow({.obj = g, .gp = &table, .shadow = *row.shadow});
    if (!row.parent.empty()) {
        if (auto p = table.get(row.parent)) p->insert(g);
        else diag("createObj: no group " + row.parent + " for " + row.group);
    }
}

// ---------------------------------------------------------------------------
// remove, dispose and the rest of the factory

void Plist::removeEntry(const std::string& name, const engine::ObjectPtr& obj) {
    // The rig's own clean-up runs while the object is still in the tree. With a null object
    // nothing but the stale registry entry is dropped.
    if (obj) {
        if (auto* po = pageObject(*obj); po && po->rigDispose) po->rigDispose();
        obj->removeSelf();
    }
    registry_.erase(name);
}

void Plist::remove(const RemoveOptions& opts) {
    diag("Number of list = " + std::to_string(opts.list.size()));
    std::vector<std::string> names;
    // Group rows are passed over, so the groups stay on the display after their objects are gone.
    for (auto& row : opts.list)
        if (auto* o = std::get_if<ObjectRow>(&row)) names.push_back(o->name);
    auto excluded = [&](const std::string& n) {
        return std::find(opts.exclude.begin(), opts.exclude.end(), n) != opts.exclude.end();
    };
    for (const auto& name : registry_.names()) {
        if (std::find(names.begin(), names.end(), name) == names.end() || excluded(name)) continue;
        auto it = registry_.entries().find(name);
        auto obj = it->second.lock();
        if (obj && !obj->removed()) {
            // Global objects survive, with their entry, even when listed. The flag can be lifted
            // with removeGlobal.
            if (auto* po = pageObject(*obj); po && po->global) continue;
        }
        removeEntry(name, obj);
    }
}

void Plist::dispose() {
    // Skeletal holders stop their per-frame update first.
    for (auto& [name, ref] : registry_.entries())
        if (auto o = ref.lock())
            if (auto* po = pageObject(*o); po && po->rigDispose) po->rigDispose();
    // The tilt listener hangs on scope_, which lasts as long as the factory, so it has to be taken
    // off explicitly.
    removeAccel();
    blinkList.clear();
    blinkStarted = false;
    // Only visit_ is renewed. The touch and enable callbacks are guarded by scope_ and go on
    // working for the global objects that stay on the display.
    visit_ = engine::Scope(book_.eng);  // the blink listener goes
    blinkListener_ = 0;
    for (const auto& name : registry_.names()) {
        auto obj = registry_.entries().find(name)->second.lock();
        if (obj && !obj->removed())
            if (auto* po = pageObject(*obj); po && po->global) continue;
        if (obj && !obj->removed()) obj->removeSelf();
        registry_.erase(name);
    }
}

// Moves the given objects out of their present groups into the snapshot; they are not copied. The
// collecting group is anchored at its centre, the snapshot takes over its position, and the group
// goes to 0, 0 inside. Content from x = 100 to 300 thus gives a snapshot 200 wide at x = 200.
// Without a parent the caller has to insert the result.
std::shared_ptr<engine::Snapshot> Plist::snapShot(const std::vector<engine::ObjectPtr>& objs, engine::Group* parent) {
    auto g = engine::newGroup(nullptr);
    for (auto& o : objs)
        if (o && !o->removed()) g->insert(o);
    reanchor(*g, 0.5f, 0.5f);
    engine::Bounds b = g->childrenBounds();
    auto snap = book_.eng.newSnapshot(nullptr, b.width(), b.height());
    if (!snap) return nullptr;
    snap->x = g->x;
    snap->y = g->y;
    g->x = 0;
    g->y = 0;
    if (!snap->content) snap->content = engine::newGroup(nullptr);
    snap->content->insert(g);
    ensurePageObject(*snap).snapshot = true;
    // Asks for a redraw now that the content is in place.
    snap->invalidate();
    if (parent) parent->insert(snap);
    return snap;
}

// Clears the flag and nothing more: the objects stay visible until a later remove or dispose
// reaches them.
void Plist::removeGlobal(const std::vector<engine::ObjectPtr>& objs) {
    for (auto& o : objs)
        if (auto* po = pageObject(o)) po->global = false;
}

void Plist::printImg(const engine::DisplayObject& o) {
    diag("printing image");
    // The map sorts by key, so the lines come out alphabetically and not in the order written
    // here.
    std::map<std::string, std::string> kv{{"name", o.name},
                                          {"x", fmt(o.x)},
                                          {"y", fmt(o.y)},
                                          {"width", fmt(o.width)},
                                          {"height", fmt(o.height)},
                                          {"alpha", fmt(o.alpha)},
                                          {"xScale", fmt(o.xScale)},
                                          {"yScale", fmt(o.yScale)},
                                          {"rotation", fmt(o.rotation)},
                                          {"visible", o.visible ? "true" : "false"}};
    if (const PageObject* po = pageObject(o)) {
        kv["gen"] = po->gen;
        kv["id"] = po->id;
        kv["tag"] = po->tag;
    }
    for (auto& [k, v] : kv) diag("k, v = " + k + " " + v);  // as sc_table's kvPrint
}

// Rebuilds the group's direct children from their stored rows as a dark twin, moved by `dist` on
// both axes and placed behind them. For group "tree" the twin is "tree_shad", and child "leaf"
// becomes "leaf_shad", also in the registry. Children without a stored object row cast no shadow.
void Plist::addShadow(const AddShadowOptions& opts) {
    if (!opts.obj || !opts.gp) return;
    const ShadowSpec& sh = opts.shadow;
    const std::string name = opts.obj->name + "_shad";
    SceneList list;
    list.push_back(GroupRow{.group = name});
    for (auto& c : opts.obj->children()) {
        const PageObject* po = c ? pageObject(*c) : nullptr;
        const ObjectRow* r = po ? po->objectRow() : nullptr;
        if (!r) continue;
        ObjectRow copy = *r;
        copy.name = r->name + "_shad";
        // The strength of the shadow comes from the alpha of the black fill, so the object's own
        // alpha is set to full to avoid fading it twice.
        copy.alpha = 1;
        copy.fill = engine::Color{0, 0, 0, sh.alpha};
        // The twin must not act like its model: without dispatch it gets no touch listener, and
        // without blink it doesn't join blinkList.
        copy.dispatch = std::monostate{};
        copy.prompt.reset();
        copy.blink = false;
        list.push_back(copy);
    }
    // No page group is passed, so the new group starts on the stage and is moved into the shadowed
    // group below.
    createObj({.list = std::move(list), .group = opts.gp});
    auto sg = opts.gp->get(name);
    if (!sg) return;
    sg->x += sh.dist;
    sg->y += sh.dist;
    opts.obj->insert(sg);
    // Insertion would leave the shadow among the children in front; it has to go behind them to
    // look like one.
    opts.obj->toBack(sg.get());
    ensurePageObject(*sg).shadow = true;
}

// ---------------------------------------------------------------------------
// Touch

void Plist::enable(const engine::ObjectPtr& obj, bool on) {
    if (!obj) return;
    // An object with a dispatch of its own is switched as a whole and its children are left as
    // they are. A group is searched only when it has none.
    if (hasDispatch(pageObject(*obj))) {
        if (on) addEvent(obj);
        else removeEvent(obj);
        return;
    }
    if (isGroupKind(*obj)) enableChildren(static_cast<engine::Group&>(*obj), on);
}

void Plist::enableChildren(engine::Group& g, bool on) {
    // Words of a text block that carry a dispatch name take part as objects of their own.
    if (auto* block = dynamic_cast<TextBlock*>(&g)) {
        for (auto& w : block->wordIndex) {
            if (w.dispatch.empty()) continue;
            if (auto o = w.object.lock()) {
                // Words get their dispatch when the block is switched, not when it is built. One
                // that is already set on the word's object is kept.
                PageObject& po = ensurePageObject(*o);
                if (!hasDispatch(&po)) po.dispatch = w.dispatch;
            }
        }
    }
    const auto children = g.children();  // a dispatch may change the tree
    for (auto& c : children) {
        if (!c) continue;
        if (!isGroupKind(*c) || isHolder(*c)) {
            if (hasDispatch(pageObject(*c))) {
                if (on) addEvent(c);
                else removeEvent(c);
            }
        } else {
            enableChildren(static_cast<engine::Group&>(*c), on);
        }
    }
}

void Plist::addEvent(const engine::ObjectPtr& obj) {
    if (!obj) return;
    PageObject& po = ensurePageObject(*obj);
    // Makes repeated calls harmless: an object has at most one listener from here, whose id is
    // kept for removeEvent.
    if (po.event) return;
    po.event = true;
    diag("add event to " + po.name);
    po.touchListener = obj->addTouchListener(scope_.guard([this](const engine::TouchEvent& e) { return onTouch(e); }));
}

void Plist::removeEvent(const engine::ObjectPtr& obj) {
    if (!obj) return;
    PageObject& po = ensurePageObject(*obj);
    // Switching off something that is already off is reported and otherwise ignored, so enable can
    // be called without checking first.
    if (!po.event) {
        diag("Alert! " + po.name + " doesn't have an event to remove");
        return;
    }
    po.event = false;
    obj->removeTouchListener(po.touchListener);
    po.touchListener = 0;
}

bool Plist::onTouch(const engine::TouchEvent& e) {
    auto target = e.target.lock();
    if (!target || target->removed()) return false;
    const PageObject* po = pageObject(*target);
    if (!po) return false;
    // Only the start of a touch triggers anything. Other phases return false, as do objects
    // without a PageObject; a start returns true even if the object has no dispatch or prompt.
    if (e.phase != engine::TouchPhase::Began) return false;

    TouchRecord rec;
    rec.target = target;
    rec.name = po->name;
    rec.dispatch = po->dispatch;
    rec.phase = e.phase;
    // The record carries two positions: x and y are the object's, tX and tY those of the touch.
    rec.x = target->x;
    rec.y = target->y;
    rec.tX = e.x;
    rec.tY = e.y;
    std::optional<std::string> prompt;
    if (const ObjectRow* r = po->objectRow()) prompt = r->prompt;
    // The dispatch may replace the object's fields (and switch it off): work on copies.
    const Dispatch d = po->dispatch;

    // A text is sent as an event name with the record as payload, while a function is called
    // directly with the same record.
    if (auto* ev = std::get_if<std::string>(&d)) {
        book_.eng.events.dispatchBus({.name = *ev, .payload = rec});
    } else if (auto* fn = std::get_if<DispatchFn>(&d)) {
        if (*fn) (*fn)(rec);
    }
    // Handled after the dispatch, so a handler still sees the old wasHit. The prompt "none" marks
    // the hit without a sound; a row with no prompt doesn't mark it at all.
    if (prompt) {
        book_.gal->wasHit = true;
        if (*prompt != "none") playSound(*prompt);
    }
    return true;
}

void Plist::playSound(const std::string& name) { book_.gal->audio().play({.name = name}); }

// ---------------------------------------------------------------------------
// Tilt

int Plist::layerCount() const {
    // Counts layers from 1 up to the first gap or dead group. With layers 1, 2 and 4 the result is
    // 2, and layer 4 is not moved by the tilt.
    if (!accel) return 0;
    int n = 0;
    while (true) {
        auto it = accel->find(n + 1);
        if (it == accel->end() || it->second.group.expired()) break;
        ++n;
    }
    return n;
}

void Plist::placeInLayer(const GroupRow& row, const std::shared_ptr<engine::Group>& g, engine::Group* pageGroup) {
    if (!accel) accel.emplace();
    // The caller has to check that `accel` is set; applyGroupRow does so.
    const int k = *row.accel;
    auto it = accel->find(k);
    std::shared_ptr<engine::Group> layer;
    if (it != accel->end()) layer = it->second.group.lock();
    // The first group of a layer decides its factor and direction. Groups that join later only use
    // it, unless the layer's group has died, in which case it is made anew from the current row.
    if (!layer) {
        engine::Group* home = pageGroup ? pageGroup : g->parent();
        if (!home) {
            diag("createObj: tilt layer " + std::to_string(k) + " without a page group");
            return;
        }
        layer = engine::newGroup(home);
        layer->name = "accel" + std::to_string(k);
        PageObject& lpo = ensurePageObject(*layer);
        lpo.name = layer->name;
        lpo.accel = true;
        (*accel)[k] = TiltLayer{.group = layer,
                                .id = k,
                                .factor = row.factor,
                                .factorOrig = row.factor,
                                .direction = row.direction < 0 ? -1 : 1};
    }
    // The last row with a limit wins. startTilt copies the value into runningLimit_, so a change
    // while tilt is running has no effect until the next start.
    if (row.limit) limit = row.limit;
    layer->insert(g);
    engine::Group* home = pageGroup ? pageGroup : layer->parent();
    if (!home) return;
    home->insert(layer);
    // Bringing the layers to the front in rising order leaves the highest number on top. As in
    // layerCount, a gap ends the run.
    for (int i = 1;; ++i) {
        auto li = accel->find(i);
        if (li == accel->end()) break;
        auto lg = li->second.group.lock();
        if (!lg) break;
        home->toFront(lg.get());
    }
}

// Gives each layer without a factor one that grows with its number. With the default limit 0.6 and
// three layers the step is 0.2, and the factors are 0.4, 0.6 and 0.8. A factor of 0 in the row
// counts as set and is kept.
void Plist::startTilt() {
    const int n = layerCount();
    if (n < 1) return;
    accHasStarted = true;
    runningLimit_ = limit.value_or(0.6f);
    const float step = runningLimit_ / float(n);
    for (int i = 1; i <= n; ++i) {
        TiltLayer& l = (*accel)[i];
        if (!l.factor) {
            l.factor = step * float(i + 1);
            l.factorOrig = l.factor;
        }
    }
    book_.eng.events.setAccelerometerInterval(100);
    // An earlier listener is taken off first, otherwise each sample would be handled twice.
    if (accelListener_) book_.eng.events.removeAccelListener(accelListener_);
    accelListener_ = book_.eng.events.addAccelListener([this](const engine::AccelEvent& e) { onAccel(e); }, scope_);
}

void Plist::onAccel(const engine::AccelEvent& e) {
    const bool left = book_.gal->orientation && *book_.gal->orientation == "landscapeLeft";
    const double sign = left ? 1.0 : -1.0;
    // The sample is stored before the check for layers, so accelData and accelY are kept up to
    // date even when nothing tilts.
    accelData = e.gy * sign;
    accelY = e.gx * sign;
    hasAccelSample = true;
    if (!accel) return;
    const double center = book_.device->screenCenterX;
    const double shift = center * accelData;
    const int n = layerCount();
    for (int i = 1; i <= n; ++i) {
        TiltLayer& l = (*accel)[i];
        auto g = l.group.lock();
        if (!g) continue;
        // A zero factor leaves the layer where it stands. Calculating on would send it to x = 0, a
        // visible jump when accelPause is called in mid-tilt.
        if (l.factor && *l.factor == 0) continue;
        // The fallback serves layers that came after startTilt and have no factor: layer 2 with a
        // limit of 0.6 gets 0.3.
        const double f = l.factor ? double(*l.factor) : double(runningLimit_) / i;
        // Sets x outright, so a position given to the layer group elsewhere is lost at the next
        // sample. With a centre of 512, tilt 0.5, factor 0.4 and direction -1 the layer goes to
        // -102.4.
        g->x = float(shift * f * l.direction);
    }
}

void Plist::removeAccel() {
    if (accelListener_) {
        book_.eng.events.removeAccelListener(accelListener_);
        accelListener_ = 0;
    }
    // Lets the next createObj that brings a layer start the tilt again. The layer groups stay on
    // the display; only the table that moves them is dropped.
    accHasStarted = false;
    limit.reset();
    accel.reset();
}

// Writes 0 and doesn't clear the factor, because an unset factor would make onAccel use its
// fallback and go on moving the layer. The listener stays and samples are still recorded.
void Plist::accelPause() {
    const int n = layerCount();
    for (int i = 1; i <= n; ++i) (*accel)[i].factor = 0.f;
}

void Plist::accelResume() {
    const int n = layerCount();
    // Puts back the factor from before the pause. A layer that had none is unset again and returns
    // to the fallback in onAccel.
    for (int i = 1; i <= n; ++i) (*accel)[i].factor = (*accel)[i].factorOrig;
}

// Moves a group into an existing layer. A number without a layer, or one whose group has died, is
// ignored without a message.
void Plist::accelTweak(const AccelTweakOptions& opts) {
    if (!opts.group || !accel) return;
    auto it = accel->find(opts.accel);
    if (it == accel->end()) return;
    if (auto g = it->second.group.lock()) g->insert(opts.group);
}

// ---------------------------------------------------------------------------
// Blink

void Plist::startBlink() {
    blinkStarted = true;
    blinkCount = 1;
    // Keeps a single frame listener. Registering it with visit_ ties it to the current visit, so
    // dispose ends it.
    if (blinkListener_) book_.eng.events.removeFrameListener(blinkListener_);
    blinkListener_ = book_.eng.events.addFrameListener([this](const engine::FrameEvent&) { blinkFrame(); }, visit_);
}

// Drives pairs of objects: the companion of "eye" is "eye_blink". Two flags on the companion hold
// the state: blinkTimer says a cycle is pending, isBlinking that the companion is showing. A cycle
// is a random wait, a short show and a reset, after which the next frame starts a new one.
void Plist::blinkFrame() {
    const auto names = blinkList;  // a timer may add names
    for (const auto& n : names) {
        auto obj = registry_.get(n);
        auto comp = registry_.get(n + "_blink");
        if (!obj || !comp) continue;
        PageObject& cpo = ensurePageObject(*comp);
        // Hides the companion between blinks, and also during one if the object itself fades below
        // 0.9, so that it doesn't stay behind alone.
        if (!cpo.isBlinking || obj->alpha < 0.9f) comp->alpha = 0;
        // Without this test each frame would start another timer for the same pair.
        if (cpo.blinkTimer) continue;
        cpo.blinkTimer = true;
        // A random value of 2 makes a wait of 2000, against 200 for the show itself. Drawing it
        // per pair keeps several pairs from blinking in step.
        const int r = book_.eng.random.range(1, 3);
        // Weak references, because either object may be removed during the wait and a timer must
        // not keep it alive.
        std::weak_ptr<engine::DisplayObject> wo = obj, wc = comp;
        book_.gal->timer("delay" + std::to_string(blinkCount), r * 1000.0,
                         std::function<void()>(scope_.guard([this, wo, wc] {
                             auto o = wo.lock();
                             auto c = wc.lock();
                             if (!o || o->removed()) return;
                             if (!c || c->removed()) return;
                             PageObject& po = ensurePageObject(*c);
                             // The state is checked again after the wait. If the object has faded
                             // meanwhile, only the timer flag is released and the next frame draws
                             // a new wait.
                             if (!po.isBlinking && o->alpha > 0.9f) {
                                 ++blinkCount;
                                 po.isBlinking = true;
                                 // The companion takes the object's alpha, so a slightly
                                 // transparent object doesn't flash brighter.
                                 c->alpha = o->alpha;
                                 book_.gal->timer("blink" + std::to_string(blinkCount), 200.0,
                                                  std::function<void()>([wc] {
                                                      auto c2 = wc.lock();
                                                      if (!c2) return;
                                                      PageObject& p2 = ensurePageObject(*c2);
                                                      p2.isBlinking = false;
                                                      c2->alpha = 0;
                                                      // Released at the very end, so the next wait can't
                                                      // begin while the companion is still showing.
                                                      p2.blinkTimer = false;
                                                  }));
                             } else {
                                 po.blinkTimer = false;
                             }
                         })));
    }
}

}  // namespace book
