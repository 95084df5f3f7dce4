/*
 * Builds a long scrolling page from a single scene list, then corrects its layout by measuring
 * what was built. Positions that depend on the height of laid-out text cannot be known in the
 * list, so the steps of create run from the inside out: texts within their sections, sections
 * below each other, then the scroll view around the result. A frame listener shifts the background
 * layer along with the scrolling. Apart from the layout, a few small methods choose a store id for
 * the device and open store pages or the website.
 */
#include "book/pages/page_about.h"

#include <algorithm>

#include "book/book.h"
#include "book/framework/anchorgroups.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "book/pages/overlay_pgate.h"
#include "engine/include/engine/engine.h"
#include "engine/include/engine/widgets.h"

namespace book {

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kTextShadow{0, 0, 0, 0.1f};

}  // namespace

PageAbout::PageAbout(Book& b) : PageModule(b) {}

// Returns the address of the registry that belongs to the plist, so it is not null, and callers
// must not delete it.
ObjectRegistry* PageAbout::objects() const { return &book.plist->registry(); }

PageAbout::~PageAbout() = default;

// Transforms all four corners, because in a rotated object the extremes come from different
// corners: a picture of 260 by 360 turned by 15 degrees takes up about 344 by 415. An object
// without content gives back untouched bounds, which the callers test through `empty`.
engine::Bounds PageAbout::boundsInParent(const engine::DisplayObject& o) {
    const engine::Bounds local = o.localBounds();
    engine::Bounds out;
    if (local.empty) return out;
    const engine::Affine t = o.localTransform();
    for (const engine::Point p : {engine::Point{local.xMin, local.yMin}, engine::Point{local.xMax, local.yMin},
                                  engine::Point{local.xMin, local.yMax}, engine::Point{local.xMax, local.yMax}}) {
        const engine::Point q = t.apply(p);
        out.add(q.x, q.y);
    }
    return out;
}

// Places the children one below the other in the order they have in the group. With gap 70 and
// startY 300, a first text 200 tall covers 300 to 500; a divider with "yDiff" 20 and height 5
// follows at 520 and ends at 525; the next text starts at 595. The result is in the group's own
// coordinates.
void PageAbout::stack(engine::Group& g, float gap, float startY) {
    const auto children = g.children();
    bool first = true;
    float bottom = startY;
    for (auto& c : children) {
        if (!c) continue;
        // The vertical anchor 0 is what the sums below count on: y has to mean the top edge.
        anchorgroups::create(*c, 0.5f, 0);
        float own = gap;
        // A "yDiff" in the child's row replaces the common gap above that child alone. For the
        // first child it has no effect, as that one goes to startY.
        if (const PageObject* po = pageObject(*c))
            if (const ObjectRow* row = po->objectRow())
                if (auto d = extraNumber(row->extra, "yDiff")) own = float(*d);
        c->y = first ? startY : bottom + own;
        // Measured only after y is set, because the bounds include the child's position. A child
        // without content counts as having no height, so the next one is placed a gap below its y.
        const engine::Bounds b = boundsInParent(*c);
        bottom = b.empty ? c->y : b.yMax;
        first = false;
    }
}

void PageAbout::create(const PageParams& params) {
    // The module stays loaded when the page is left: a later visit builds it afresh.
    if (frameListener) {
        // Reached when create runs again with no dispose in between, since dispose sets the id to
        // 0. Without the removal the earlier listener would go on running beside the new one.
        book.eng.events.removeFrameListener(frameListener);
        frameListener = 0;
    }
    ++builds;
    pageGroup = params.pageGroup;
    // Everything that belongs to one visit is emptied here, above all `part`, to which the end of
    // create appends; otherwise each visit would add two more entries. The gate below is the
    // exception: it is made once and kept.
    part.clear();
    groups = GroupTable{};
    lists.clear();
    scrollView.reset();
    if (!gate) gate = std::make_shared<OverlayPgate>(book);

    const Device d = *book.device;
    const float W = float(d.screenWidth), H = float(d.screenHeight);
    const float CX = float(d.screenCenterX), CY = float(d.screenCenterY);
    const float s = float(d.scale);
    // The picture folder follows the current page: pageCur "x" gives "pgx/". It must therefore
    // name this page before create is called.
    const std::string f = "pg" + (book.gal->pageCur) + "/";

    auto image = [&](const std::string& name, const std::string& img, float x, float y, float w, float h) {
        return ObjectRow{.gen = "imageRect", .name = name, .x = x, .y = y, .w = w, .h = h, .imgFile = f + img};
    };
    auto plain = [](ObjectRow r) {
        r.suffix = "";
        return r;
    };
    auto anchored = [](ObjectRow r, float ax, float ay) {
        r.anchor = AnchorPoint{ax, ay};
        return r;
    };
    // A text block of the text file: white with a faint shadow, wrapping at half the
    // screen width, size 40, unless the call says otherwise.
    auto text = [&](const std::string& name, const std::string& key, float x, float y) {
        return ObjectRow{.gen = "text",
                         .name = name,
                         .x = x,
                         .y = y,
                         .w = W * 0.5f,
                         .fill = kWhite,
                         .anchor = AnchorPoint{0.5f, 0},
                         .kind = TextRowPart{.part = key, .fontSize = 40, .shadow = kTextShadow, .justify = "center"}};
    };
    // Meant for rows that carry a TextRowPart, such as those made by `text`; the same holds for
    // `left`.
    auto sized = [](ObjectRow r, float size) {
        partIn<TextRowPart>(r).fontSize = size;
        return r;
    };
    auto left = [&](ObjectRow r, float x) {
        r.anchor = AnchorPoint{0, 0};
        r.x = x;
        partIn<TextRowPart>(r).justify = "left";
        return r;
    };
    // Groups with this anchor keep their origin, so coordinates inside them can be compared with
    // those of their parent. The measuring further down relies on it.
    const GroupAnchor none = std::string("none");

    SceneList l;
    l.push_back(GroupRow{.group = "bg"});
    l.push_back(ObjectRow{.gen = "rect", .name = "bg", .x = CX, .y = CY, .w = W, .h = H, .fill = kBackground});
    // The glows, 0, 1000, 3000 and 5000 below the first.
    l.push_back(GroupRow{.group = "techLayer", .anchor = none});
    {
        const float offsets[] = {0, 1000, 3000, 5000};
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i + 1);
            // The four glows share one picture, and so do the four dot patterns; only the object
            // names are numbered.
            ObjectRow glow = image("radial" + n, "radial1", CX, CY + offsets[i], 2637, 2637);
            glow.fill = kGlow;
            l.push_back(glow);
            l.push_back(image("dots" + n, "dots1", CX, CY + offsets[i], 2047, 1483));
        }
    }
    l.push_back(GroupRow{.group = "scroll", .anchor = none});
    // 1. Introduction.
    l.push_back(GroupRow{.group = "part1", .anchor = none, .parent = "scroll"});
    l.push_back(plain(image("nz_bg", "nz_bg", CX, 1620, 3500, 1068)));
    l.push_back(image("tesk", "tesk", CX - 430, 1420, 300, 415));
    l.push_back(image("mirel", "mirel", CX, 1400, 300, 415));
    l.push_back(image("rudo", "rudo", CX + 430, 1420, 300, 415));
    {
        ObjectRow f2 = image("feather2", "feather2", W * 0.1f, 620, 260, 360);
        f2.rotate = -15;
        ObjectRow f1 = image("feather1", "feather1", W * 0.9f, 560, 260, 360);
        f1.rotate = 15;
        l.push_back(f2);
        l.push_back(f1);
    }
    l.push_back(GroupRow{.group = "p1_logo", .parent = "part1"});
    l.push_back(ObjectRow{.gen = "textImg", .name = "logo1", .x = CX, .y = 200, .suffix = ""});
    // The texts are stacked in their group's own coordinates: the group keeps its origin.
    l.push_back(GroupRow{.group = "p1_text", .anchor = none, .parent = "part1"});
    // The y of 0 is a placeholder in the stacked texts: `stack` sets the real one once the heights
    // are known.
    l.push_back(sized(text("tx1", "a1_1", CX, 0), 200));
    {
        ObjectRow split = image("split1", "split1", CX, 0, 101, 5);
        split.extra = {{"yDiff", 20.0}};
        l.push_back(split);
    }
    l.push_back(text("tx2", "a1_2", CX, 0));
    l.push_back(sized(text("tx3", "a1_3", CX, 0), 60));
    // These three are already in the list, so they are found again by name and widened from half
    // the screen to its full width. get_if passes over the group rows.
    for (const char* n : {"tx1", "tx2", "tx3"})
        for (auto& row : l)
            if (auto* o = std::get_if<ObjectRow>(&row); o && o->name == n) o->w = W;
    // 2. Features.
    l.push_back(GroupRow{.group = "part2", .anchor = none, .parent = "scroll"});
    {
        ObjectRow logo2{.gen = "textImg", .name = "logo2", .x = CX - W * 0.25f, .y = 150, .suffix = "", .fill = kLogo2};
        l.push_back(logo2);
        ObjectRow f4 = image("feather4", "feather4", W * 0.16f, 700, 260, 360);
        f4.rotate = -10;
        ObjectRow f3 = image("feather3", "feather3", W * 0.32f, 1050, 260, 360);
        f3.rotate = 20;
        l.push_back(f4);
        l.push_back(f3);
    }
    l.push_back(GroupRow{.group = "p2_text", .anchor = none, .parent = "part2"});
    {
        // Each icon brings a heading and a text, numbered in pairs: i = 0 gives tx4 and tx5 from
        // a2_1 and a2_2, i = 2 gives tx8 and tx9 from a2_5 and a2_6. The order of pushing is the
        // order of stacking, and tx10 carries on the count in the next section.
        const char* icons[] = {"play", "discover", "learn"};
        for (int i = 0; i < 3; ++i) {
            l.push_back(anchored(image(std::string("icon_") + icons[i], icons[i], CX, 0, 200, 200), 0, 0));
            l.push_back(
                left(sized(text("tx" + std::to_string(4 + 2 * i), "a2_" + std::to_string(1 + 2 * i), CX, 0), 60), CX));
            l.push_back(left(text("tx" + std::to_string(5 + 2 * i), "a2_" + std::to_string(2 + 2 * i), CX, 0), CX));
        }
    }
    // 3. The creature.
    l.push_back(GroupRow{.group = "part3", .anchor = none, .parent = "scroll"});
    {
        ObjectRow stripe = plain(image("stripe", "stripe", CX, 640, 3500, 1353));
        stripe.fill = kStripe;
        l.push_back(stripe);
        l.push_back(image("skerrin", "skerrin", CX + 460, 720, 1345, 1475));
    }
    l.push_back(GroupRow{.group = "p3_text", .anchor = none, .parent = "part3"});
    l.push_back(left(sized(text("tx10", "a3_1", 120, 0), 60), 120));
    l.push_back(left(text("tx11", "a3_2", 120, 0), 120));
    // 4. Credits: two columns either side of a gutter 110 wide.
    l.push_back(GroupRow{.group = "part4", .anchor = none, .parent = "scroll"});
    l.push_back(sized(text("tx_tTitle", "c1_1", CX, 0), 60));
    {
        // The right edge of this column is at CX - 55 and the left edge of the next at CX + 55.
        // Both have y 160, size 40 and fontRatio 1.6; change these in both, or the lines of the
        // two columns can drift apart.
        ObjectRow credits = text("tx_credits", "c1_2", CX - 55, 160);
        credits.anchor = AnchorPoint{1, 0};
        TextRowPart& creditsText = partIn<TextRowPart>(credits);
        creditsText.justify = "right";
        creditsText.font = "MyriadPro-Regular";
        creditsText.bold = "MyriadPro-Bold";
        creditsText.fontRatio = 1.6f;
        ObjectRow team = text("tx_team", "c1_3", CX + 55, 160);
        team.anchor = AnchorPoint{0, 0};
        TextRowPart& teamText = partIn<TextRowPart>(team);
        teamText.justify = "left";
        teamText.font = "MyriadPro-Bold";
        team.fill = kNames;
        teamText.fontRatio = 1.6f;
        l.push_back(credits);
        l.push_back(team);
    }
    // 5. Makers and funders.
    l.push_back(GroupRow{.group = "part5", .anchor = none, .parent = "scroll"});
    l.push_back(text("tx_created", "c1_4", CX, 0));
    // Anchored at its right edge and its partner at the left edge, so the pair meets the same
    // gutter as the credits whatever the widths. The y of 300 is the middle of both pictures.
    l.push_back(plain(anchored(image("quenwick", "quenwick", CX - 55, 300, 300, 300), 1, 0.5f)));
    l.push_back(plain(anchored(image("lab", "lab", CX + 55, 300, 300, 300), 0, 0.5f)));
    l.push_back(text("tx_support", "c1_5", CX, 560));
    {
        ObjectRow farrowin = plain(anchored(image("farrowin", "farrowin", CX - 55, 860, 300, 300), 1, 0.5f));
        farrowin.scale = s;
        ObjectRow ostra = plain(anchored(image("ostra", "ostra", CX + 55, 860, 300, 300), 0, 0.5f));
        ostra.scale = s;
        l.push_back(farrowin);
        l.push_back(ostra);
    }
    l.push_back(GroupRow{.group = "gate", .anchor = none});
    lists["setup"] = l;

    // 1. The scene.
    book.plist->createObj({.list = lists["setup"], .group = &groups, .pageGroup = pageGroup});

    // 2. The texts, laid out, are stacked in their sections.
    if (auto p1 = groups.get("p1_text")) {
        float start = 0;
        if (auto logo = groups.get("p1_logo")) {
            // The logo's bounds are in the coordinates of "part1". The text group is a child of
            // the same section and keeps its origin, so the value serves as a start without
            // conversion. With no logo, or an empty one, the texts start at 0.
            const engine::Bounds b = boundsInParent(*logo);
            if (!b.empty) start = b.yMax;
        }
        stack(*p1, 70, start);
    }
    if (auto p2 = groups.get("p2_text")) stack(*p2, 70, 0);
    if (auto p3 = groups.get("p3_text")) stack(*p3, 70, 500);

    // 3. The sections, one below the other, 300 apart.
    std::shared_ptr<engine::Group> prev = groups.get("part1");
    // Needs the texts stacked first, as the height of a section depends on them. The first section
    // stays put and each later one hangs from the bottom of the one before: if "part1" ends at
    // 2154, "part2" starts at 2454.
    for (const char* name : {"part2", "part3", "part4", "part5"}) {
        auto g = groups.get(name);
        if (!g) continue;
        anchorgroups::create(*g, 0.5f, 0);
        float gap = 300;
        // A section's row may carry its own "yDiff" in place of the 300; none of the rows above
        // does.
        if (const PageObject* po = pageObject(*g))
            if (const GroupRow* row = po->groupRow())
                if (auto y = extraNumber(row->extra, "yDiff")) gap = float(*y);
        if (prev) {
            const engine::Bounds b = boundsInParent(*prev);
            // When the section before is empty there is nothing to measure, and this one keeps the
            // y it was built with.
            if (!b.empty) g->y = b.yMax + gap;
        }
        prev = g;
    }

    // 4. The scroll view over the whole screen, its content the stacked sections.
    auto scroll = groups.get("scroll");
    auto view = engine::ScrollView::create(book.eng.events,
                                           {.x = 0, .y = 0, .width = W, .height = H, .hideBackground = true});
    view->name = "scrollView";
    if (scroll) {
        view->insertContent(scroll);
        // The height is taken after the sections have been placed; measured earlier it would miss
        // their final positions. The extra 400 leaves room to scroll past the last section.
        view->setScrollHeight(scroll->contentBounds().height() + 400);
    }
    pageGroup->insert(view);
    // The gate's group lies above the scroll view, so that an overlay opened into it
    // would be seen and take its taps.
    if (auto g = groups.get("gate")) pageGroup->toFront(g.get());
    // The listener below locks this pointer on each frame, so it notices when the view is gone
    // instead of keeping it alive.
    scrollView = view;

    // 5. Every touch on the scroll view counts as a hit.
    view->setListener([hit = guard([this] { book.gal->wasHit = true; })](const engine::TouchEvent&) {
        hit();
        return true;
    });

    // 6. The glows move at half the speed of the content.
    frameListener = book.eng.events.addFrameListener(guard([this](const engine::FrameEvent&) {
                                                         auto v = scrollView.lock();
                                                         auto tech = groups.get("techLayer");
                                                         // With the content scrolled to -4000 the layer
                                                         // stands at -2000, so the third glow, built 3000
                                                         // below the first, is then 1000 below the middle of
                                                         // the screen. This is why four glows can serve a
                                                         // much longer page.
                                                         if (v && tech && !v->removed()) tech->y = v->contentY() * 0.5f;
                                                     }),
                                                     visitScope);

    // Part 1: the page answers touches. Part 2: nothing; nothing plays it.
    part.push_back(guard([this] { book.plist->enable(pageGroup, true); }));
    part.push_back([] {});
}

void PageAbout::dispose() {
    // Clearing the id matters for the next visit: create would otherwise try to remove a listener
    // that has already gone. The gate is only disposed here, not released, and create uses the
    // same object again.
    frameListener = 0;  // the listener goes with the visit
    if (gate) gate->dispose();
}

// Gives the id under which the app can be opened on this device, or nothing. On Apple devices only
// the iOS id counts. Elsewhere the store is "amazon" on a Kindle Fire, "nook" on a Nook and
// "google" on the rest, and the app must both have a package name and list that store: one that
// lists only "google" gives nothing on a Nook.
std::optional<std::string> PageAbout::storeId(const StoreLink& app, const Device& d) {
    if (d.isApple) {
        if (app.iOSAppId.empty()) return std::nullopt;
        return app.iOSAppId;
    }
    const std::string store = d.isKindleFire ? "amazon" : d.isNook ? "nook" : "google";
    const auto& s = app.supportedAndroidStores;
    if (app.androidAppPackageName.empty() || std::find(s.begin(), s.end(), store) == s.end()) return std::nullopt;
    return app.androidAppPackageName;
}

// Without an id no store page is opened; a line in the diagnostics is the only trace.
void PageAbout::openStore(const StoreLink& app) {
    const Device d = *book.device;
    if (auto id = storeId(app, d)) {
        book.eng.systemServices().showStorePage(*id);
    } else {
        book.eng.diag.line("page_about: no store on this device carries " + app.androidAppPackageName);
    }
}

void PageAbout::tolven() { openStore(tolvenApp); }

void PageAbout::pembrill() { openStore(pembrillApp); }

void PageAbout::website() { book.eng.systemServices().openURL(webAddress); }

}  // namespace book
