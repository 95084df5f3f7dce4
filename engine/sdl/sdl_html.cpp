/*
 * Turns a local HTML page into an ARGB surface and a list of clickable link boxes. renderHtml
 * reads the page and hands it to litehtml together with a Painter, which litehtml calls back for
 * fonts, text widths, picture sizes and style sheets, then for the painting itself. Layout has to
 * come before drawing and link collection, since both read the placements it computes. Painting
 * blends onto a surface that starts fully transparent, so the colours end up premultiplied, and a
 * last pass over the pixels turns them back to straight colour.
 */
#include "engine/sdl/sdl_html.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/include/engine/resources.h"

namespace engine::sdl {

namespace {

// What every element looks like unless the page says otherwise.
constexpr const char* kBaseStyle = R"(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, section, article, nav, aside, main, figure
{ display: block; }
head, style, script, title, meta, link, base { display: none; }
li { display: list-item; }
table { display: table; border-spacing: 2px; }
tr { display: table-row; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
td, th { display: table-cell; padding: 1px; }
th { font-weight: bold; text-align: center; }
img { display: inline-block; }
body { margin: 8px; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 0.83em 0; font-weight: bold; }
h4, p, blockquote, ul, ol, dl { margin: 1em 0; }
h4 { font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.5em 0; font-weight: bold; }
h6 { font-size: 0.75em; margin: 1.67em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
ol, ul, dir, menu, dd { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
center { text-align: center; }
a { color: #0000ee; text-decoration: underline; }
hr { border: 1px inset; margin: 0.5em auto; }
pre { white-space: pre; }
)";

constexpr int kMaxDepth = 256;  // links searched no deeper than this

// Keeps the trailing slash so that a relative address can simply be appended:
// "web/help/index.html" gives "web/help/", and a bare "index.html" gives an empty string.
std::string dirOf(const std::string& rel) {
    const auto slash = rel.find_last_of('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash + 1);
}

// Strips quotes as well as white space, because a CSS family list may quote its names: ' "Open
// Sans"' becomes 'Open Sans'. A string of nothing else comes out empty, which create_font skips.
std::string trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c) && c != '"' && c != '\''; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// What a litehtml font handle points to. descent is a positive distance below the baseline, and
// ttf stays null when the font could not be opened; text in such a font measures 0 wide and is not
// drawn.
struct Font {
    TTF_Font* ttf = nullptr;
    bool underline = false, strike = false;
    int ascent = 0, descent = 0, height = 0;
};

// Packs straight colour in ARGB8888 order, the format of both the target and the one-pixel surface
// in fill: red at alpha 128 gives 0x80FF0000.
Uint32 argb(const litehtml::web_color& c) {
    return (Uint32(c.alpha) << 24) | (Uint32(c.red) << 16) | (Uint32(c.green) << 8) | Uint32(c.blue);
}

// Has to outlive the document it serves: litehtml keeps a plain pointer to it and calls
// delete_font from the document's destructor. The font and picture caches last as long as the
// painter.
class Painter : public litehtml::document_container {
public:
    Painter(const WebView& v, int w, int h, TtfFonts& fonts, Diagnostics& diag)
        : assets_(v.root, &diag), base_(dirOf(v.source)), w_(w), h_(h), fonts_(fonts), diag_(diag) {}

    // Borrowed from renderHtml and to be set before drawing, as the fill, blit and clip calls all
    // go to it.
    SDL_Surface* target = nullptr;

    // ---- fonts and text
    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        // Weight and slant choose among the bundled fonts, with bold winning over italic. That
        // choice stands unless a family named by the page has its own file.
        const bool bold = weight >= 600, slanted = italic == litehtml::fontStyleItalic;
        std::string file = bold ? "systemFontBold" : slanted ? "systemFontItalic" : "systemFont";
        std::stringstream names(faceName ? faceName : "");
        // Goes through the comma-separated families in the page's order and stops at the first one
        // with a .ttf or .otf file in fonts/. Names with a slash or ".." are passed over, so that
        // a family name cannot lead out of that folder.
        for (std::string n; std::getline(names, n, ',');) {
            n = trim(n);
            if (n.empty() || n.find('/') != std::string::npos || n.find("..") != std::string::npos) continue;
            bool found = false;
            for (const char* ext : {".ttf", ".otf"}) {
                if (assets_.exists("fonts/" + n + ext)) {
                    file = "fonts/" + n + ext;
                    found = true;
                    break;
                }
            }
            if (found) break;
        }
        auto f = std::make_unique<Font>();
        // The clamp keeps a page's extreme sizes within what is opened: 0 opens at 1 pixel, 1000
        // at 400.
        f->ttf = fonts_.open(fonts_.resolve(file), std::clamp(size, 1, 400));
        f->underline = decoration & litehtml::font_decoration_underline;
        f->strike = decoration & litehtml::font_decoration_linethrough;
        if (f->ttf) {
            f->ascent = TTF_FontAscent(f->ttf);
            // SDL2_ttf reports the descent as a negative offset from the baseline, while litehtml
            // expects a positive length.
            f->descent = -TTF_FontDescent(f->ttf);
            f->height = TTF_FontHeight(f->ttf);
        } else {
            // Without a font the line still gets a height from the requested size, so layout can
            // go on.
            f->ascent = size;
            f->height = size;
        }
        if (fm) {
            fm->ascent = f->ascent;
            fm->descent = f->descent;
            fm->height = f->height;
            int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
            // The top of the glyph 'x' above the baseline is the x-height; half the size stands in
            // when there is no font or no such metric.
            fm->x_height = f->ttf && TTF_GlyphMetrics(f->ttf, 'x', &minx, &maxx, &miny, &maxy, &adv) == 0 ? maxy
                                                                                                          : size / 2;
            // Decorated text needs its spaces drawn too, or the underline would break between
            // words.
            fm->draw_spaces = f->underline || f->strike;
        }
        // The vector holds pointers, so its growth moves those and not the Font objects; handles
        // given out earlier stay valid.
        fontsMade_.push_back(std::move(f));
        return reinterpret_cast<litehtml::uint_ptr>(fontsMade_.back().get());
    }
    void delete_font(litehtml::uint_ptr) override {}  // all go with the painter
    int text_width(const char* text, litehtml::uint_ptr hFont) override {
        auto* f = reinterpret_cast<Font*>(hFont);
        int w = 0, h = 0;
        if (!f || !f->ttf || !text || !*text || TTF_SizeUTF8(f->ttf, text, &w, &h) != 0) return 0;
        return w;
    }
    void draw_text(litehtml::uint_ptr, const char* text, litehtml::uint_ptr hFont, litehtml::web_color color,
                   const litehtml::position& pos) override {
        auto* f = reinterpret_cast<Font*>(hFont);
        if (!f || !f->ttf || !text || !*text) return;
        // Glyphs are rendered opaque and the colour's alpha is applied once, through the surface's
        // alpha mod below.
        SDL_Color c{color.red, color.green, color.blue, 255};
        SurfacePtr glyphs(TTF_RenderUTF8_Blended(f->ttf, text, c));
        if (glyphs) {
            SDL_SetSurfaceAlphaMod(glyphs.get(), color.alpha);
            SDL_SetSurfaceBlendMode(glyphs.get(), SDL_BLENDMODE_BLEND);
            SDL_Rect at{pos.x, pos.y, glyphs->w, glyphs->h};
            SDL_BlitSurface(glyphs.get(), nullptr, target, &at);
        }
        // Line thickness and positions follow the font: with height 32 and ascent 24 the lines are
        // 2 thick, the underline starts 26 below the top of the text and the strike 16 below it.
        const int thick = std::max(1, f->height / 16);
        const int w = text_width(text, hFont);
        if (f->underline) fill({pos.x, pos.y + f->ascent + thick, w, thick}, color);
        if (f->strike) fill({pos.x, pos.y + f->ascent - f->ascent / 3, w, thick}, color);
    }
    // Multiplies before dividing to keep precision; the result is cut to a whole pixel, so 12pt
    // gives 16 and 10pt gives 13.
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "systemFont"; }
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        if (tt == litehtml::text_transform_uppercase)
            for (auto& ch : text) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        else if (tt == litehtml::text_transform_lowercase)
            for (auto& ch : text) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    }

    // ---- boxes
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& m) override {
        if (m.marker_type == litehtml::list_style_type_none) return;
        // The marker is a square of two thirds of the box width, at least 2 units, centred in the
        // box: width 9 gives side 6, starting 1 unit in.
        const int side = std::max(2, m.pos.width * 2 / 3);
        fill({m.pos.x + (m.pos.width - side) / 2, m.pos.y + (m.pos.height - side) / 2, side, side}, m.color);
    }
    void load_image(const char* src, const char*, bool) override { image(src); }
    void get_image_size(const char* src, const char*, litehtml::size& sz) override {
        if (SDL_Surface* s = image(src)) {
            sz.width = s->w;
            sz.height = s->h;
        } else {
            // A picture that cannot be had reports size 0, so it claims no room of its own.
            sz.width = sz.height = 0;
        }
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
        SDL_Rect clip{bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height};
        // Clipping comes first so that both colour and picture stay inside clip_box, even where
        // border_box is larger. popClip must run on the way out to restore the clip around this
        // element.
        pushClip(clip);
        if (bg.color.alpha > 0) fill(bg.border_box, bg.color);
        if (!bg.image.empty()) {
            if (SDL_Surface* s = image(bg.image.c_str())) {
                SDL_Rect at{bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height};
                if (at.w > 0 && at.h > 0) SDL_BlitScaled(s, nullptr, target, &at);
            }
        }
        popClip();
    }
    void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& p, bool) override {
        auto side = [&](const litehtml::border& e, litehtml::position r) {
            if (e.width <= 0 || e.style == litehtml::border_style_none || e.style == litehtml::border_style_hidden)
                return;
            fill(r, e.color);
        };
        // Each side is a filled strip inside the box. Bottom and right are measured back from the
        // far edge: a box at y 10 with height 50 and a bottom border of 2 gets its strip at y 58.
        side(b.top, {p.x, p.y, p.width, b.top.width});
        side(b.bottom, {p.x, p.y + p.height - b.bottom.width, p.width, b.bottom.width});
        side(b.left, {p.x, p.y, b.left.width, p.height});
        side(b.right, {p.x + p.width - b.right.width, p.y, b.right.width, p.height});
    }
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
        pushClip({pos.x, pos.y, pos.width, pos.height});
    }
    void del_clip() override { popClip(); }
    void get_client_rect(litehtml::position& client) const override { client = {0, 0, w_, h_}; }

    // ---- document
    void set_caption(const char*) override {}
    void set_base_url(const char*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
    void set_cursor(const char*) override {}
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring&) override {
        // The address is taken relative to the page's folder; when the sheet cannot be read, text
        // is left as it came.
        if (auto css = assets_.readText(base_ + url)) text = *css;
    }
    std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        // Null tells litehtml to build its own element for the tag.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& m) const override {
        m.type = litehtml::media_type_screen;
        m.width = m.device_width = w_;
        m.height = m.device_height = h_;
        m.color = 8;
        m.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture.clear();
    }

private:
    // Fills a box, blending over what lies below (the surface keeps premultiplied colour).
    void fill(const litehtml::position& p, const litehtml::web_color& c) {
        if (p.width <= 0 || p.height <= 0 || c.alpha == 0) return;
        SDL_Rect r{p.x, p.y, p.width, p.height};
        // SDL_FillRect overwrites without blending, which is right just for opaque colours.
        // Translucent ones go through a single pixel stretched over the box, because a scaled blit
        // does honour the blend mode.
        if (c.alpha == 255) {
            SDL_FillRect(target, &r, argb(c));
            return;
        }
        SurfacePtr one(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!one) return;
        *static_cast<Uint32*>(one->pixels) = argb(c);
        SDL_SetSurfaceBlendMode(one.get(), SDL_BLENDMODE_BLEND);
        SDL_BlitScaled(one.get(), nullptr, target, &r);
    }
    // Nested clips can only shrink: {0,0,100,100} followed by {50,50,100,100} leaves
    // {50,50,50,50}. Boxes that do not overlap store an empty rectangle, which blocks drawing
    // until the matching popClip.
    void pushClip(SDL_Rect r) {
        if (!clips_.empty()) {
            SDL_Rect inter{};
            if (!SDL_IntersectRect(&r, &clips_.back(), &inter)) inter = {0, 0, 0, 0};
            r = inter;
        }
        clips_.push_back(r);
        SDL_SetClipRect(target, &r);
    }
    void popClip() {
        if (!clips_.empty()) clips_.pop_back();
        // A null rectangle opens the whole surface again, once the outermost clip is gone.
        if (clips_.empty()) SDL_SetClipRect(target, nullptr);
        else SDL_SetClipRect(target, &clips_.back());
    }
    // A PNG picture of the page, by its address relative to the page; null when it cannot
    // be had (one diagnostic line each).
    SDL_Surface* image(const char* src) {
        const std::string rel = base_ + (src ? src : "");
        // Failures are cached as null too, so a broken address is tried and reported once however
        // often layout and drawing ask for it.
        auto it = images_.find(rel);
        if (it != images_.end()) return it->second.get();
        SurfacePtr s;
        if (auto full = assets_.resolve(rel)) {
            SDL_RWops* rw = SDL_RWFromFile(full->c_str(), "rb");
            SurfacePtr png(rw && IMG_isPNG(rw) ? IMG_LoadPNG_RW(rw) : nullptr);
            // IMG_LoadPNG_RW leaves the stream open, so it is closed here whether or not the file
            // was a PNG.
            if (rw) SDL_RWclose(rw);
            if (png) s.reset(SDL_ConvertSurfaceFormat(png.get(), SDL_PIXELFORMAT_ARGB8888, 0));
            if (s) SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
            else diag_.line("web view: cannot read the PNG picture \"" + rel + "\"");
        }
        // The map keeps ownership; callers borrow the surface for the painter's lifetime and must
        // not free it.
        return (images_[rel] = std::move(s)).get();
    }

    Assets assets_;
    std::string base_;
    int w_, h_;
    TtfFonts& fonts_;
    Diagnostics& diag_;
    std::vector<std::unique_ptr<Font>> fontsMade_;
    std::map<std::string, SurfacePtr> images_;
    std::vector<SDL_Rect> clips_;
};

// The box of an element and everything in it (an inline element's own box may be empty:
// its words carry the geometry).
void addBoxes(const litehtml::element::ptr& el, Bounds& box, int depth) {
    if (!el || depth > kMaxDepth) return;
    const litehtml::position p = el->get_placement();
    // Empty boxes are left out, as their position would otherwise stretch the union without
    // covering anything visible.
    if (p.width > 0 && p.height > 0) {
        box.add(float(p.x), float(p.y));
        box.add(float(p.x + p.width), float(p.y + p.height));
    }
    for (size_t i = 0; i < el->get_children_count(); ++i) addBoxes(el->get_child(int(i)), box, depth + 1);
}

// Walks the tree in document order. An "a" with an href becomes one link whose box spans all its
// descendants, and the search does not go on inside it; an "a" without an href is searched like
// other elements. Links with an empty box are dropped, since nothing could be clicked.
void collectLinks(const litehtml::element::ptr& el, std::vector<WebLink>& out, int depth) {
    if (!el || depth > kMaxDepth) return;
    const char* tag = el->get_tagName();
    if (tag && std::string(tag) == "a") {
        if (const char* href = el->get_attr("href")) {
            WebLink l;
            addBoxes(el, l.box, depth);
            l.href = href;
            if (!l.box.empty) out.push_back(std::move(l));
            return;
        }
    }
    for (size_t i = 0; i < el->get_children_count(); ++i) collectLinks(el->get_child(int(i)), out, depth + 1);
}

}  // namespace

std::optional<HtmlPicture> renderHtml(const WebView& view, int w, int h, TtfFonts& fonts, Diagnostics& diag) {
    // Returns without a diagnostic line, unlike the failures below.
    if (view.file.empty() || w <= 0 || h <= 0) return std::nullopt;
    std::ifstream in(view.file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Tests the file stream, not the string stream: an empty file sets the fail bit on text alone
    // and so still goes on to layout as an empty page.
    if (!in) {
        diag.line("web view: cannot read \"" + view.source + "\"");
        return std::nullopt;
    }
    HtmlPicture pic;
    pic.pixels.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!pic.pixels) {
        diag.line(std::string("web view: no picture of ") + std::to_string(w) + "x" + std::to_string(h));
        return std::nullopt;
    }
    SDL_FillRect(pic.pixels.get(), nullptr, 0);
    // Declared before doc so that it is destroyed after it; the document still calls the painter
    // while it is torn down.
    Painter painter(view, w, h, fonts, diag);
    painter.target = pic.pixels.get();
    litehtml::context ctx;
    ctx.load_master_stylesheet(kBaseStyle);
    auto doc = litehtml::document::createFromString(text.str().c_str(), &painter, &ctx);
    if (!doc) {
        diag.line("web view: cannot lay out \"" + view.source + "\"");
        return std::nullopt;
    }
    // Fixes the width and lets the height grow with the content; the clip below then cuts the
    // drawing off at h.
    doc->render(w);
    litehtml::position clip(0, 0, w, h);
    doc->draw(reinterpret_cast<litehtml::uint_ptr>(pic.pixels.get()), 0, 0, &clip);
    collectLinks(doc->root(), pic.links, 0);
    // Blending over transparent black left premultiplied colour: back to straight colour.
    SDL_Surface* s = pic.pixels.get();
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint32 p = row[x], a = p >> 24;
            // Alpha 0 would divide by zero and alpha 255 needs no change.
            if (a == 0 || a == 255) continue;
            // Divides a channel by alpha with rounding: 64 at alpha 128 gives (64 * 255 + 64) /
            // 128 = 128. The cap matters when blending has rounded a channel above its alpha: 130
            // at alpha 128 would give 259 and spill into the next channel.
            auto un = [&](int sh) { return std::min<Uint32>(255, (((p >> sh) & 255) * 255 + a / 2) / a) << sh; };
            row[x] = (a << 24) | un(16) | un(8) | un(0);
        }
    }
    return pic;
}

}  // namespace engine::sdl
