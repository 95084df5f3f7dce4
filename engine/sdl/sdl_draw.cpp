#include "engine/sdl/sdl_draw.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace engine::sdl {

namespace {

constexpr float kRadToDeg = 57.2957795130823f;
constexpr uint64_t kTextKeepFrames = 120;
// Objects parked out of sight sit at this alpha so that they still take touches; at or
// below it nothing is drawn (an outlined word of six stacked copies would otherwise show).
constexpr float kHiddenAlpha = 0.01f;

Uint8 to8(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<Uint8>(std::lround(v * 255.0f));
}

float detOf(const Affine& m) { return m.a * m.d - m.b * m.c; }

// Screen where the renderer has custom modes: 1 - (1 - s)(1 - d) = s (1 - d) + d on the
// colour, the target's alpha kept. The source factor takes no alpha, so the colour must
// come in multiplied by its alpha: d + a s (1 - d). That is the alpha of the tint, the
// object and its groups, and the vertices. drawScreened hands it colour premultiplied by
// all its alpha, a texture's own included; drawn straight (without a scratch target) a
// texture's transparent pixels would still show their colour.
SDL_BlendMode screenBlend() {
    static const SDL_BlendMode mode = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR,
                                                                 SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                                                 SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                                                 SDL_BLENDOPERATION_ADD);
    return mode;
}

// Whether colours drawn with this mode must be premultiplied by their alpha.
bool premultiplies(SDL_BlendMode b) { return b == screenBlend(); }

// Every object of a subtree, hidden ones and snapshot contents included, with whether it
// and every group above it (below `o`) are visible.
void walkShown(DisplayObject& o, bool shown, const std::function<void(DisplayObject&, bool)>& fn) {
    shown = shown && o.visible;
    fn(o, shown);
    if (o.kind == ObjectKind::Group || o.kind == ObjectKind::Container) {
        for (auto& c : static_cast<Group&>(o).children()) {
            if (c) walkShown(*c, shown, fn);
        }
    } else if (o.kind == ObjectKind::Snapshot) {
        auto& s = static_cast<Snapshot&>(o);
        if (s.content) walkShown(*s.content, shown, fn);
    }
}

void walkAll(DisplayObject& o, const std::function<void(DisplayObject&)>& fn) {
    walkShown(o, true, [&](DisplayObject& d, bool) { fn(d); });
}

// The picture files that the objects of a subtree draw with, hidden ones and snapshot
// contents included (one call per object using one), and whether that object shows.
void forEachPicture(DisplayObject& root, const std::function<void(const std::string&, bool)>& fn) {
    walkShown(root, true, [&](DisplayObject& o, bool shown) {
        switch (o.kind) {
            case ObjectKind::Image: fn(static_cast<ImageObject&>(o).file, shown); break;
            case ObjectKind::Rect:
            case ObjectKind::RoundedRect:
            case ObjectKind::Circle:
                if (o.fill.kind == PaintKind::Image) fn(o.fill.image, shown);
                break;
            case ObjectKind::Sprite:
                if (auto& sh = static_cast<Sprite&>(o).sheet) fn(sh->file, shown);
                break;
            case ObjectKind::Mesh:
                if (!static_cast<Mesh&>(o).texture.empty()) fn(static_cast<Mesh&>(o).texture, shown);
                break;
            default: break;
        }
    });
}

// Pixel size at which a line of text is rasterised: whole pixels for small sizes, steps
// of four above, so that a zooming text does not make a texture every frame.
int textPixels(float p) {
    if (p <= 64) return std::max(1, static_cast<int>(std::lround(p)));
    return std::min(512, static_cast<int>(std::lround(p / 4)) * 4);
}

}  // namespace

TexturePtr textureFromSurface(SDL_Renderer* r, SDL_Surface* s) {
    if (!s) return nullptr;
    TexturePtr t(SDL_CreateTextureFromSurface(r, s));
    if (t) {
        SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
    }
    return t;
}

SDL_Surface* readTarget(SDL_Renderer* r, const SDL_Rect* area, Uint32 format) {
    SDL_Rect rc{0, 0, 0, 0};
    if (area) {
        rc = *area;
    } else if (SDL_GetRendererOutputSize(r, &rc.w, &rc.h) != 0) {
        return nullptr;
    }
    if (rc.w <= 0 || rc.h <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, rc.w, rc.h, 32, format);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(r, &rc, format, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

Drawer::Drawer(SDL_Renderer* r, TtfFonts& fonts, Diagnostics& diag) : r_(r), fonts_(fonts), diag_(diag) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r_, &info) == 0) {
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) || (info.name && std::strcmp(info.name, "software") == 0);
        if (info.max_texture_width > 0) maxW_ = info.max_texture_width;
        if (info.max_texture_height > 0) maxH_ = info.max_texture_height;
    }
}

Drawer::~Drawer() = default;

DrawStats Drawer::stats() const {
    DrawStats s = counters_;
    s.images = 0;
    for (auto& [k, e] : images_) {
        if (e.tex) ++s.images;
        if (e.pending) ++s.decoding;
    }
    s.texts = texts_.size();
    s.snapshots = snaps_.size();
    s.captures = caps_.size();
    return s;
}

// ---------------------------------------------------------------- images

Drawer::ImageTex* Drawer::image(const std::string& path) {
    auto it = images_.find(path);
    if (it == images_.end() || it->second.pending) {
        DecodedPicture d = decoder_ ? decoder_->take(path) : decodePicture(path, maxW_, maxH_, !software_);
        ImageTex& e = images_[path];
        adopt(e, d);
        it = images_.find(path);
    }
    ImageTex& e = it->second;
    if (!e.told) {
        e.told = true;
        if (!e.note.empty()) diag_.line(e.note);
        if (e.failed) diag_.line("image '" + path + "': " + e.error);
        e.note.clear();
    }
    return e.failed ? nullptr : &e;
}

void Drawer::adopt(ImageTex& e, DecodedPicture& d) {
    e.pending = false;
    e.note = std::move(d.note);
    if (!d.surface) {
        e.failed = true;
        e.error = std::move(d.error);
        return;
    }
    if (software_) {
        // Readable by resampledCopy: a software texture locks onto its own pixels.
        SDL_Surface* sf = d.surface.get();
        e.tex.reset(SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, sf->w, sf->h));
        if (e.tex && SDL_UpdateTexture(e.tex.get(), nullptr, sf->pixels, sf->pitch) == 0) {
            SDL_SetTextureScaleMode(e.tex.get(), SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(e.tex.get(), SDL_BLENDMODE_BLEND);
        } else {
            e.tex.reset();
        }
    } else {
        e.tex = textureFromSurface(r_, d.surface.get());
    }
    e.w = d.surface->w;
    e.h = d.surface->h;
    d.surface.reset();
    if (!e.tex) {
        e.failed = true;
        e.error = std::string("no texture (") + SDL_GetError() + ")";
        return;
    }
    ++counters_.imageLoads;
}

void Drawer::decodeAhead(int threads) {
    // The software renderer's pictures are ARGB8888 (read back by the resampled copies);
    // GL takes RGBA in either order as it is.
    decoder_ = threads > 0 ? std::make_unique<PictureDecoder>(threads, maxW_, maxH_, !software_) : nullptr;
}

void Drawer::prefetch(DisplayObject& root) {
    if (!decoder_) return;
    ++prefetchPass_;
    forEachPicture(root, [&](const std::string& path, bool shown) {
        auto it = images_.find(path);
        if (it == images_.end()) {
            // Hidden objects' pictures wait until they show: a page holds many that show
            // only in a later part, or never in a read.
            if (!shown) return;
            it = images_.try_emplace(path).first;
            it->second.pending = true;
            decoder_->request(path);
        }
        it->second.seen = prefetchPass_;
    });
    // The pictures of objects gone from the tree (a page that has left) go at once, not at
    // the next sweep: the next page's pictures are decoded meanwhile.
    for (auto it = images_.begin(); it != images_.end();) {
        if (it->second.seen == prefetchPass_ || it->second.expectedUntil > frame_) {
            ++it;
            continue;
        }
        if (it->second.pending) decoder_->forget(it->first);
        it = images_.erase(it);
    }
    // Textures are made of a few at a time: making one copies its pixels, and a page's
    // worth at once would stall a frame. What a frame draws meanwhile is taken as it is
    // drawn.
    constexpr size_t kAdoptBytesPerFrame = 12u << 20;
    for (DecodedPicture& d : decoder_->finished(kAdoptBytesPerFrame)) {
        auto it = images_.find(d.path);
        if (it != images_.end() && it->second.pending) adopt(it->second, d);
    }
}

void Drawer::expect(const std::vector<std::string>& paths, uint64_t untilFrame) {
    if (!decoder_) return;
    for (const std::string& path : paths) {
        auto [it, added] = images_.try_emplace(path);
        it->second.expectedUntil = std::max(it->second.expectedUntil, untilFrame);
        if (!added) continue;
        it->second.pending = true;
        decoder_->request(path);
    }
}

std::vector<std::string> Drawer::shownPictures(DisplayObject& root) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    forEachPicture(root, [&](const std::string& path, bool shown) {
        if (shown && seen.insert(path).second) out.push_back(path);
    });
    return out;
}

// ---------------------------------------------------------------- blend modes

SDL_BlendMode Drawer::blendFor(BlendMode b, SDL_Texture*) {
    switch (b) {
        case BlendMode::Normal: return SDL_BLENDMODE_BLEND;
        case BlendMode::Add: return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply:
            if (hasMul_) return SDL_BLENDMODE_MUL;
            if (!toldMul_) diag_.line("renderer: no multiply blending; drawing with normal blending");
            toldMul_ = true;
            return SDL_BLENDMODE_BLEND;
        case BlendMode::Screen:
            // drawScreened draws the object normally into its scratch target first.
            if (screenPass_) return SDL_BLENDMODE_BLEND;
            // Without a scratch target: the custom mode, for which submit and copyQuad
            // premultiply (a picture's own transparent pixels then brighten too), or, on the
            // software renderer, add, which weighs the source by its alpha already: d + a s.
            if (!software_) return screenBlend();
            if (!toldScreen_) diag_.line("renderer: no target for screen blending; drawing it as add");
            toldScreen_ = true;
            return SDL_BLENDMODE_ADD;
    }
    return SDL_BLENDMODE_BLEND;
}

// ---------------------------------------------------------------- primitives

void Drawer::submit(const TriMesh& mesh, const Affine& m, SDL_Texture* tex, Color mul, SDL_BlendMode blend) {
    if (mesh.indices.empty()) return;
    const size_t n = mesh.vertices.size();
    // The mesh in target pixels, its colours as they are handed over.
    px_.clear();
    px_.vertices.resize(n);
    // The software renderer takes two triangles that make an upright rectangle of one
    // colour for a plain copy and drops their texture coordinates, or, untextured, for a
    // fill that blends normally whatever the mode. A 1/128 px nudge of the odd vertices
    // down and right keeps them triangles: a rectangle survives it only when its four
    // corners are all odd or all even, never in a grid or a quad of neighbouring vertices.
    const float nudge = (software_ && (tex || blend != SDL_BLENDMODE_BLEND)) ? 1.0f / 128 : 0.0f;
    const bool pm = premultiplies(blend);
    bool uniform = true;
    for (size_t i = 0; i < n; ++i) {
        const Vtx& v = mesh.vertices[i];
        Point p = m.apply({v.x, v.y});
        Vtx& o = px_.vertices[i];
        o.x = p.x + ((i & 1) ? nudge : 0);
        o.y = p.y + ((i & 1) ? nudge : 0);
        const float a = v.a * mul.a, k = pm ? a : 1.0f;
        o.r = v.r * mul.r * k;
        o.g = v.g * mul.g * k;
        o.b = v.b * mul.b * k;
        o.a = a;
        o.u = v.u;
        o.v = v.v;
        const Vtx& f = mesh.vertices[0];
        uniform = uniform && v.r == f.r && v.g == f.g && v.b == f.b && v.a == f.a;
    }
    px_.indices.reserve(mesh.indices.size());
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        int a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
            static_cast<size_t>(c) >= n)
            continue;
        px_.tri(a, b, c);
    }
    if (px_.indices.empty()) return;
    if (software_) limitForSoftwareRaster(tex, !uniform);
    scratch_.resize(px_.vertices.size());
    for (size_t i = 0; i < px_.vertices.size(); ++i) {
        const Vtx& v = px_.vertices[i];
        SDL_Vertex& o = scratch_[i];
        o.position = {v.x, v.y};
        o.color = {to8(v.r), to8(v.g), to8(v.b), to8(v.a)};
        o.tex_coord = {v.u, v.v};
    }
    if (wireframe_) {
        wireTriangles(scratch_, px_.indices);
        return;
    }
    if (tex) SDL_SetTextureBlendMode(tex, blend);
    else SDL_SetRenderDrawBlendMode(r_, blend);
    SDL_RenderGeometry(r_, tex, scratch_.data(), static_cast<int>(scratch_.size()), px_.indices.data(),
                       static_cast<int>(px_.indices.size()));
}

void Drawer::limitForSoftwareRaster(SDL_Texture* tex, bool shaded) {
    // The software rasteriser works in 32-bit integers on half pixels: a triangle's edge
    // functions reach 8 x its area in pixels, and it multiplies them by texel coordinates
    // (up to the texture's size) and, when the vertices differ in colour, by colour values
    // (up to 255). Past 2^31 the texture coordinates it computes point far outside the
    // texture and it reads memory that is not the texture's. Positions far off the target
    // overflow its edge functions the same way. Larger triangles go in pieces; the limits
    // keep a factor of four in hand.
    int extent = shaded ? 255 : 0;
    if (tex) {
        int tw = 0, th = 0;
        if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) == 0) extent = std::max({extent, tw, th});
    }
    // One colour and no texture: nothing is interpolated, only the edges are bounded.
    const float maxArea = extent > 0 ? static_cast<float>((1u << 29) / 8u) / static_cast<float>(extent)
                                     : std::numeric_limits<float>::infinity();
    const SDL_Rect clip = targetClip();
    const Box keep{static_cast<float>(clip.x) - 1, static_cast<float>(clip.y) - 1,
                   static_cast<float>(clip.x + clip.w) + 1, static_cast<float>(clip.y + clip.h) + 1};
    splitLargeTriangles(px_, maxArea, 8192.0f, keep);
}

namespace {

// Whether a texture is filtered when scaled.
bool smoothScaled(SDL_Texture* tex) {
    SDL_ScaleMode mode = SDL_ScaleModeLinear;
    return SDL_GetTextureScaleMode(tex, &mode) != 0 || mode != SDL_ScaleModeNearest;
}

// Two 8-bit lanes of a pixel at a time: (a (256 - f) + b f) / 256 in each byte of the masks.
inline Uint32 lerpPixel(Uint32 a, Uint32 b, Uint32 f) {
    const Uint32 g = 256 - f;
    const Uint32 rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const Uint32 ag = ((((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

}  // namespace

void Drawer::copyQuad(SDL_Texture* tex, int tw, int th, float u0, float v0, float u1, float v1, const Box& box,
                      const Affine& m, Color mod, SDL_BlendMode blend) {
    if (!tex || box.w() <= 0 || box.h() <= 0) return;
    SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)), 0, 0};
    src.w = static_cast<int>(std::lround(u1 * tw)) - src.x;
    src.h = static_cast<int>(std::lround(v1 * th)) - src.y;
    if (src.w <= 0 || src.h <= 0) return;
    if (wireframe_) {
        wireBox(box, m);
        return;
    }
    const float eps = 1e-5f;
    const float sx = std::hypot(m.a, m.b);
    const float sc = std::hypot(m.c, m.d);
    const bool axisAligned = std::fabs(m.b) <= eps * sx && std::fabs(m.c) <= eps * sc;
    const bool orthogonal = std::fabs(m.a * m.c + m.b * m.d) <= 1e-4f * sx * sc;
    if (!axisAligned && !orthogonal) {
        // Nearest texels, as the renderer's triangles sample.
        if (software_ && resampledCopy(tex, src, box, m, mod, blend, false)) return;
        mesh_.clear();
        buildGrid(mesh_, box, 1, 1, CornerOffsets{}, u0, v0, u1, v1);
        submit(mesh_, m, tex, mod, blend);
        return;
    }
    const float k = premultiplies(blend) ? mod.a : 1.0f;
    SDL_SetTextureColorMod(tex, to8(mod.r * k), to8(mod.g * k), to8(mod.b * k));
    SDL_SetTextureAlphaMod(tex, to8(mod.a));
    SDL_SetTextureBlendMode(tex, blend);
    if (axisAligned) {
        Point p0 = m.apply({box.x0, box.y0}), p1 = m.apply({box.x1, box.y1});
        int flip = (p1.x < p0.x ? SDL_FLIP_HORIZONTAL : 0) | (p1.y < p0.y ? SDL_FLIP_VERTICAL : 0);
        SDL_FRect dst{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
        if (software_) {
            // The whole pixels the software renderer would cover: it truncates the rectangle.
            const SDL_Rect whole{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                                 static_cast<int>(dst.h)};
            if ((flip != 0 || whole.w != src.w || whole.h != src.h) &&
                stretchedCopy(tex, src, whole, flip & SDL_FLIP_HORIZONTAL, flip & SDL_FLIP_VERTICAL, mod, blend))
                return;
        }
        if (flip == 0) SDL_RenderCopyF(r_, tex, &src, &dst);
        else SDL_RenderCopyExF(r_, tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    if (software_ && resampledCopy(tex, src, box, m, mod, blend, smoothScaled(tex))) return;
    // Rotation (with a mirror folded into a vertical flip).
    const float theta = std::atan2(m.b, m.a);
    const float sy = detOf(m) / sx;
    Point c = m.apply({(box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f});
    float w = sx * box.w(), h = std::fabs(sy) * box.h();
    SDL_FRect dst{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
    SDL_RenderCopyExF(r_, tex, &src, &dst, theta * kRadToDeg, nullptr, sy < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

SDL_Rect Drawer::targetClip() const {
    SDL_Rect clip{};
    SDL_RenderGetClipRect(r_, &clip);
    if (clip.w <= 0 || clip.h <= 0) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r_, &w, &h);
        if (SDL_Texture* t = SDL_GetRenderTarget(r_)) SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        clip = {0, 0, w, h};
    }
    return clip;
}

bool Drawer::scratchFor(const SDL_Rect& area, void*& pixels, int& pitch) {
    if (!shearScratch_ || area.w > shearW_ || area.h > shearH_) {
        const int w = std::max(area.w, shearW_), h = std::max(area.h, shearH_);
        shearScratch_.reset(SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h));
        shearW_ = shearScratch_ ? w : 0;
        shearH_ = shearScratch_ ? h : 0;
        if (!shearScratch_) return false;
    }
    const SDL_Rect at{0, 0, area.w, area.h};
    return SDL_LockTexture(shearScratch_.get(), &at, &pixels, &pitch) == 0;
}

bool Drawer::readableRegion(SDL_Texture* tex, const SDL_Rect& src, int& tw, int& th) {
    Uint32 format = 0;
    int access = 0;
    if (SDL_QueryTexture(tex, &format, &access, &tw, &th) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    return src.x >= 0 && src.y >= 0 && src.x + src.w <= tw && src.y + src.h <= th;
}

bool Drawer::lockWithScratch(SDL_Texture* tex, const SDL_Rect& area, void*& in, int& inPitch, void*& out,
                             int& outPitch) {
    if (SDL_LockTexture(tex, nullptr, &in, &inPitch) != 0) return false;
    if (scratchFor(area, out, outPitch)) return true;
    SDL_UnlockTexture(tex);
    return false;
}

void Drawer::setOutputPixels(SDL_Surface* s) {
    output_ = s && s->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(s) ? s : nullptr;
}

// One row of straight-alpha pixels blended onto opaque output pixels, with a tint and an
// alpha folded in as blendScratch folds them (c m / 255), then as the software renderer
// blends: s a / 256 + d (255 - a) / 256 each rounded down, a whole alpha copied, none
// skipped; red and blue side by side.
void blendRow(Uint32* dst, const Uint32* src, int n, Uint8 mr, Uint8 mg, Uint8 mb, Uint8 ma) {
    const bool tint = (mr & mg & mb) != 255, fade = tint || ma != 255;
    for (int x = 0; x < n; ++x) {
        Uint32 p = src[x];
        Uint32 a = p >> 24;
        if (!a) continue;
        if (fade) {
            a = a * ma / 255;
            if (!a) continue;
            if (tint)
                p = ((((p >> 16) & 255) * mr) / 255) << 16 | ((((p >> 8) & 255) * mg) / 255) << 8 |
                    ((p & 255) * mb) / 255;
        }
        const Uint32 d = dst[x];
        if (a == 255) {
            dst[x] = (p & 0x00FFFFFFu) | (d & 0xFF000000u);
            continue;
        }
        const Uint32 na = 255 - a;
        const Uint32 rb = ((((p & 0xFF00FFu) * a) >> 8) & 0xFF00FFu) + ((((d & 0xFF00FFu) * na) >> 8) & 0xFF00FFu);
        const Uint32 g = ((((p >> 8) & 255) * a) >> 8) + ((((d >> 8) & 255) * na) >> 8);
        dst[x] = (d & 0xFF000000u) | rb | (g << 8);
    }
}

bool Drawer::outputArea(const SDL_Rect& area, SDL_BlendMode blend, SDL_Rect& at) {
    if (!output_ || blend != SDL_BLENDMODE_BLEND || SDL_GetRenderTarget(r_)) return false;
    const SDL_Rect clip = targetClip(), bounds{0, 0, output_->w, output_->h};
    SDL_Rect in;
    if (!SDL_IntersectRect(&clip, &bounds, &in) || !SDL_IntersectRect(&area, &in, &at)) at = SDL_Rect{0, 0, 0, 0};
    SDL_RenderFlush(r_);  // what the renderer has queued lands first
    return true;
}

namespace {

// A row of pixels for the calling thread, kept for its next copies.
Uint32* rowBuffer(int w) {
    thread_local std::vector<Uint32> row;
    if (row.size() < static_cast<size_t>(w)) row.resize(static_cast<size_t>(w));
    return row.data();
}

}  // namespace

void Drawer::shareRows(const SDL_Rect& area, const std::function<void(int, int)>& rows) {
    // Below this many pixels, waking the workers costs more than it saves.
    constexpr int64_t kShareFrom = 64 * 1024;
    if (rowPool_ && static_cast<int64_t>(area.w) * area.h >= kShareFrom) rowPool_->run(area.h, rows);
    else rows(0, area.h);
}

void Drawer::drawThreads(int threads) { rowPool_ = threads > 0 ? std::make_unique<RowPool>(threads) : nullptr; }

Uint32* Drawer::outputRow(int y) const {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(output_->pixels) + static_cast<size_t>(y) * output_->pitch);
}

bool Drawer::blendIntoOutput(const SDL_Rect& area, const void* pixels, int pitch, Uint8 mr, Uint8 mg, Uint8 mb,
                             Uint8 ma, SDL_BlendMode blend) {
    SDL_Rect at;
    if (!outputArea(area, blend, at)) return false;
    shareRows(at, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) +
                                                              static_cast<size_t>(at.y - area.y + y) * pitch) +
                              (at.x - area.x);
            blendRow(outputRow(at.y + y) + at.x, src, at.w, mr, mg, mb, ma);
        }
    });
    return true;
}

void Drawer::blendScratch(const SDL_Rect& area, void* pixels, int pitch, Color mod, SDL_BlendMode blend) {
    SDL_Texture* sc = shearScratch_.get();
    const float k = premultiplies(blend) ? mod.a : 1.0f;
    Uint8 mr = to8(mod.r * k), mg = to8(mod.g * k), mb = to8(mod.b * k), ma = to8(mod.a);
    if (blendIntoOutput(area, pixels, pitch, mr, mg, mb, ma, blend)) {
        SDL_UnlockTexture(sc);
        return;
    }
    if (blend == SDL_BLENDMODE_BLEND && (mr & mg & mb & ma) != 255) {
        // The tint and alpha here, as the renderer modulates (c m / 255): its blend of a
        // copy without them is many times quicker than its blend with them.
        const bool alphaOnly = (mr & mg & mb) == 255;
        for (int y = 0; y < area.h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + static_cast<size_t>(y) * pitch);
            if (alphaOnly) {
                for (int x = 0; x < area.w; ++x) {
                    const Uint32 p = row[x];
                    row[x] = (p & 0x00FFFFFFu) | ((((p >> 24) * ma) / 255) << 24);
                }
                continue;
            }
            for (int x = 0; x < area.w; ++x) {
                const Uint32 p = row[x];
                if (!(p >> 24)) continue;
                row[x] = ((((p >> 24) * ma) / 255) << 24) | (((((p >> 16) & 255) * mr) / 255) << 16) |
                         (((((p >> 8) & 255) * mg) / 255) << 8) | (((p & 255) * mb) / 255);
            }
        }
        mr = mg = mb = ma = 255;
    }
    SDL_UnlockTexture(sc);
    SDL_SetTextureColorMod(sc, mr, mg, mb);
    SDL_SetTextureAlphaMod(sc, ma);
    SDL_SetTextureBlendMode(sc, blend);
    const SDL_Rect at{0, 0, area.w, area.h};
    SDL_RenderCopy(r_, sc, &at, &area);
}

bool Drawer::stretchedCopy(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, bool flipX, bool flipY,
                           Color mod, SDL_BlendMode blend) {
    // The software renderer scales a blended copy through two new surfaces a call (the
    // source region copied out, then stretched into the second) before it blends; this
    // stretches the same way (SDL's linear stretch) straight from the texture into the
    // scratch, mirrors it there if asked, and blends it by the renderer's plain copy.
    int tw = 0, th = 0;
    if (!smoothScaled(tex) || !readableRegion(tex, src, tw, th)) return false;
    if (dst.w <= 0 || dst.h <= 0) return true;
    const SDL_Rect clip = targetClip();
    SDL_Rect area;
    if (!SDL_IntersectRect(&dst, &clip, &area)) return true;
    // Far larger than what shows (a zoom), or going straight into the output: only the
    // part that shows, sampled here.
    if (static_cast<int64_t>(dst.w) * dst.h > 2 * static_cast<int64_t>(std::max(clip.w * clip.h, 1 << 20)) ||
        straightInto(area, blend))
        return stretchedPart(tex, src, dst, area, flipX, flipY, mod, blend);
    void* inPixels = nullptr;
    void* outPixels = nullptr;
    int inPitch = 0, outPitch = 0;
    if (!lockWithScratch(tex, dst, inPixels, inPitch, outPixels, outPitch)) return false;
    bool ok = true;
    if (src.w == dst.w && src.h == dst.h) {  // mirrored only
        for (int y = 0; y < dst.h; ++y)
            std::memcpy(static_cast<Uint8*>(outPixels) + static_cast<size_t>(y) * outPitch,
                        static_cast<const Uint8*>(inPixels) + static_cast<size_t>(src.y + y) * inPitch + src.x * 4,
                        static_cast<size_t>(dst.w) * 4);
    } else {
        SDL_Surface* in = SDL_CreateRGBSurfaceWithFormatFrom(inPixels, tw, th, 32, inPitch, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormatFrom(outPixels, dst.w, dst.h, 32, outPitch,
                                                              SDL_PIXELFORMAT_ARGB8888);
        SDL_Rect from = src, to{0, 0, dst.w, dst.h};
        ok = in && out && SDL_SoftStretchLinear(in, &from, out, &to) == 0;
        SDL_FreeSurface(in);
        SDL_FreeSurface(out);
    }
    SDL_UnlockTexture(tex);
    if (ok && flipY) {
        for (int a = 0, b = dst.h - 1; a < b; ++a, --b)
            std::swap_ranges(
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(outPixels) + static_cast<size_t>(a) * outPitch),
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(outPixels) + static_cast<size_t>(a) * outPitch) + dst.w,
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(outPixels) + static_cast<size_t>(b) * outPitch));
    }
    if (ok && flipX) {
        for (int y = 0; y < dst.h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(outPixels) + static_cast<size_t>(y) * outPitch);
            std::reverse(row, row + dst.w);
        }
    }
    if (!ok) {
        SDL_UnlockTexture(shearScratch_.get());
        return false;
    }
    blendScratch(dst, outPixels, outPitch, mod, blend);  // the renderer clips it
    return true;
}

bool Drawer::stretchedPart(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& area, bool flipX,
                           bool flipY, Color mod, SDL_BlendMode blend) {
    // Per column and per row of the area: the two texels and the weight of the second
    // (0..256), texel centres mapped as the linear stretch maps them, edges held.
    auto taps = [](std::vector<StretchTap>& out, int from, int n, int d0, int dn, int s0, int sn, bool flip) {
        out.resize(static_cast<size_t>(n));
        const double k = static_cast<double>(sn) / dn;
        for (int i = 0; i < n; ++i) {
            int j = from + i - d0;
            if (flip) j = dn - 1 - j;
            const double u = std::clamp((j + 0.5) * k - 0.5, 0.0, sn - 1.0);
            const int i0 = static_cast<int>(u);
            out[static_cast<size_t>(i)] = {s0 + i0, s0 + std::min(i0 + 1, sn - 1), static_cast<Uint32>((u - i0) * 256)};
        }
    };
    taps(colTaps_, area.x, area.w, dst.x, dst.w, src.x, src.w, flipX);
    taps(rowTaps_, area.y, area.h, dst.y, dst.h, src.y, src.h, flipY);
    void* inPixels = nullptr;
    void* outPixels = nullptr;
    int inPitch = 0, outPitch = 0;
    const bool direct = straightInto(area, blend);
    if (direct) {
        if (SDL_LockTexture(tex, nullptr, &inPixels, &inPitch) != 0) return false;
    } else if (!lockWithScratch(tex, area, inPixels, inPitch, outPixels, outPitch)) {
        return false;
    }
    auto row = [&](int t) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(inPixels) + static_cast<size_t>(t) * inPitch);
    };
    auto doRow = [&](int y, Uint32* out) {
        const StretchTap& ty = rowTaps_[static_cast<size_t>(y)];
        const Uint32 *r0 = row(ty.i0), *r1 = row(ty.i1);
        for (int x = 0; x < area.w; ++x) {
            const StretchTap& tx = colTaps_[static_cast<size_t>(x)];
            out[x] = lerpPixel(lerpPixel(r0[tx.i0], r0[tx.i1], tx.w), lerpPixel(r1[tx.i0], r1[tx.i1], tx.w), ty.w);
        }
    };
    if (direct) {
        const Uint8 mr = to8(mod.r), mg = to8(mod.g), mb = to8(mod.b), ma = to8(mod.a);
        shareRows(area, [&](int y0, int y1) {
            Uint32* out = rowBuffer(area.w);
            for (int y = y0; y < y1; ++y) {
                doRow(y, out);
                blendRow(outputRow(area.y + y) + area.x, out, area.w, mr, mg, mb, ma);
            }
        });
        SDL_UnlockTexture(tex);
        return true;
    }
    for (int y = 0; y < area.h; ++y)
        doRow(y, reinterpret_cast<Uint32*>(static_cast<Uint8*>(outPixels) + static_cast<size_t>(y) * outPitch));
    SDL_UnlockTexture(tex);
    blendScratch(area, outPixels, outPitch, mod, blend);
    return true;
}

bool Drawer::targetBoxOf(const Box& box, const Affine& m, SDL_Rect& dst) const {
    float xs[4], ys[4];
    const Point corners[4] = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}};
    for (int i = 0; i < 4; ++i) {
        const Point q = m.apply(corners[i]);
        xs[i] = q.x;
        ys[i] = q.y;
    }
    const SDL_Rect clip = targetClip();
    const float fx0 = std::max(static_cast<float>(clip.x), std::floor(*std::min_element(xs, xs + 4)));
    const float fy0 = std::max(static_cast<float>(clip.y), std::floor(*std::min_element(ys, ys + 4)));
    const float fx1 = std::min(static_cast<float>(clip.x + clip.w), std::ceil(*std::max_element(xs, xs + 4)));
    const float fy1 = std::min(static_cast<float>(clip.y + clip.h), std::ceil(*std::max_element(ys, ys + 4)));
    if (!(fx1 > fx0) || !(fy1 > fy0)) return false;
    dst = SDL_Rect{static_cast<int>(fx0), static_cast<int>(fy0), static_cast<int>(fx1 - fx0),
                   static_cast<int>(fy1 - fy0)};
    return true;
}

bool Drawer::straightInto(const SDL_Rect& area, SDL_BlendMode blend) {
    SDL_Rect shown;
    return outputArea(area, blend, shown) && SDL_RectEquals(&shown, &area);
}

bool Drawer::resampledCopy(SDL_Texture* tex, const SDL_Rect& src, const Box& box, const Affine& m, Color mod,
                           SDL_BlendMode blend, bool smooth) {
    // The software renderer's triangles cost tens of ns a pixel (a division per pixel and
    // colour component), and its turned or mirrored copies scale, turn and mask through
    // three new surfaces a call; this costs a few ns a pixel, and the blend is SDL's plain
    // copy.
    int tw = 0, th = 0;
    if (!readableRegion(tex, src, tw, th)) return false;
    // Texel coordinates -> local box -> target pixels, and back.
    const float kx = box.w() / static_cast<float>(src.w), ky = box.h() / static_cast<float>(src.h);
    const Affine toTarget = m * Affine{kx, 0, 0, ky, box.x0 - src.x * kx, box.y0 - src.y * ky};
    if (!(std::fabs(detOf(toTarget)) > 1e-12f)) return true;  // no area: nothing to draw
    const Affine back = toTarget.inverse();
    SDL_Rect dst;
    if (!targetBoxOf(box, m, dst)) return true;
    void* inPixels = nullptr;
    void* outPixels = nullptr;
    int inPitch = 0, outPitch = 0;
    // Straight into the output a row at a time when it can be reached, else through the
    // scratch.
    const bool direct = straightInto(dst, blend);
    if (direct) {
        if (SDL_LockTexture(tex, nullptr, &inPixels, &inPitch) != 0) return false;
    } else if (!lockWithScratch(tex, dst, inPixels, inPitch, outPixels, outPitch)) {
        return false;
    }
    const Uint8 mr = to8(mod.r), mg = to8(mod.g), mb = to8(mod.b), ma = to8(mod.a);
    const float s0 = static_cast<float>(src.x), s1 = static_cast<float>(src.x + src.w);
    const float t0 = static_cast<float>(src.y), t1 = static_cast<float>(src.y + src.h);
    // The pixels x (from 0) of a row whose texel coordinate v0 + dv x lies in [lo, hi).
    auto narrow = [](float v0, float dv, float lo, float hi, float& xa, float& xb) {
        if (dv == 0) {
            if (!(v0 >= lo && v0 < hi)) xb = xa;
            return;
        }
        float e0 = (lo - v0) / dv, e1 = (hi - v0) / dv;
        if (dv < 0) std::swap(e0, e1);
        xa = std::max(xa, e0);
        xb = std::min(xb, e1);
    };
    // A bound of the narrowing, which may be far out (a nearly upright picture), as a pixel.
    auto wholeIn = [](float v, int lo, int hi) {
        return v <= static_cast<float>(lo) ? lo : v >= static_cast<float>(hi) ? hi : static_cast<int>(v);
    };
    auto texel = [&](int si, int ti) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(inPixels) +
                                               static_cast<size_t>(ti) * inPitch)[si];
    };
    // Bilinear: the four texels around a point, those outside the region transparent.
    auto sample = [&](float u, float v) -> Uint32 {
        const float fu = u - 0.5f, fv = v - 0.5f;
        const float bu = std::floor(fu), bv = std::floor(fv);
        const int iu = static_cast<int>(bu), iv = static_cast<int>(bv);
        const Uint32 wu = static_cast<Uint32>((fu - bu) * 256), wv = static_cast<Uint32>((fv - bv) * 256);
        auto at = [&](int si, int ti) -> Uint32 {
            return si >= src.x && si < src.x + src.w && ti >= src.y && ti < src.y + src.h ? texel(si, ti) : 0u;
        };
        return lerpPixel(lerpPixel(at(iu, iv), at(iu + 1, iv), wu), lerpPixel(at(iu, iv + 1), at(iu + 1, iv + 1), wu),
                         wv);
    };
    // One row of the copy into `out` (dst.w pixels), and on into the output when direct.
    auto doRow = [&](int y, Uint32* out) {
        // The centre of the row's first pixel, in texels.
        const Point c = back.apply({dst.x + 0.5f, dst.y + y + 0.5f});
        float xa = 0, xb = static_cast<float>(dst.w);
        if (!smooth) {
            narrow(c.x, back.a, s0, s1, xa, xb);
            narrow(c.y, back.b, t0, t1, xa, xb);
        } else {  // a texel reaches half a texel beyond itself
            narrow(c.x, back.a, s0 - 0.5f, s1 + 0.5f, xa, xb);
            narrow(c.y, back.b, t0 - 0.5f, t1 + 0.5f, xa, xb);
        }
        const int ia = wholeIn(std::ceil(xa), 0, dst.w);
        const int ib = wholeIn(std::ceil(xb), ia, dst.w);
        if (!direct) std::fill(out, out + ia, 0u);
        if (!smooth) {
            // Texel coordinates in 16.16 fixed point, stepped along the row.
            int32_t u = static_cast<int32_t>(std::lround((c.x + back.a * ia) * 65536.0));
            int32_t v = static_cast<int32_t>(std::lround((c.y + back.b * ia) * 65536.0));
            const int32_t du = static_cast<int32_t>(std::lround(back.a * 65536.0));
            const int32_t dv = static_cast<int32_t>(std::lround(back.b * 65536.0));
            const int sLast = src.x + src.w - 1, tLast = src.y + src.h - 1;
            for (int x = ia; x < ib; ++x, u += du, v += dv)
                out[x] = texel(std::clamp(u >> 16, src.x, sLast), std::clamp(v >> 16, src.y, tLast));
        } else {
            // Inside [ja, jb) all four texels lie in the region.
            float xc = static_cast<float>(ia), xd = static_cast<float>(ib);
            narrow(c.x, back.a, s0 + 0.5f, s1 - 0.5f, xc, xd);
            narrow(c.y, back.b, t0 + 0.5f, t1 - 0.5f, xc, xd);
            // One pixel of margin each side: the float edges of the narrowing may round.
            const int ja = wholeIn(std::ceil(xc) + 1, ia, ib);
            const int jb = wholeIn(std::ceil(xd) - 1, ja, ib);
            for (int x = ia; x < ja; ++x) out[x] = sample(c.x + back.a * x, c.y + back.b * x);
            for (int x = ja; x < jb; ++x) {
                const float fu = c.x + back.a * x - 0.5f, fv = c.y + back.b * x - 0.5f;
                const int iu = static_cast<int>(fu), iv = static_cast<int>(fv);  // positive here: truncation floors
                const Uint32 wu = static_cast<Uint32>((fu - iu) * 256), wv = static_cast<Uint32>((fv - iv) * 256);
                const Uint32* r0 = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(inPixels) +
                                                                   static_cast<size_t>(iv) * inPitch) +
                                   iu;
                const Uint32* r1 = reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(r0) + inPitch);
                if (!(r0[0] | r0[1] | r1[0] | r1[1])) {  // clear all round (a ring's hole)
                    out[x] = 0;
                    continue;
                }
                out[x] = lerpPixel(lerpPixel(r0[0], r0[1], wu), lerpPixel(r1[0], r1[1], wu), wv);
            }
            for (int x = jb; x < ib; ++x) out[x] = sample(c.x + back.a * x, c.y + back.b * x);
        }
        if (direct) blendRow(outputRow(dst.y + y) + dst.x + ia, out + ia, ib - ia, mr, mg, mb, ma);
        else std::fill(out + ib, out + dst.w, 0u);
    };
    if (direct) {
        shareRows(dst, [&](int y0, int y1) {
            Uint32* row = rowBuffer(dst.w);
            for (int y = y0; y < y1; ++y) doRow(y, row);
        });
    } else {
        for (int y = 0; y < dst.h; ++y)
            doRow(y, reinterpret_cast<Uint32*>(static_cast<Uint8*>(outPixels) + static_cast<size_t>(y) * outPitch));
    }
    SDL_UnlockTexture(tex);
    if (!direct) blendScratch(dst, outPixels, outPitch, mod, blend);
    return true;
}

bool Drawer::irisFill(const Box& box, const Affine& m, const Filter& f, Color color, float alpha, SDL_BlendMode blend) {
    // The cover's opacity worked out at each pixel, instead of the renderer's shaded
    // triangles (tens of ns a pixel over the whole screen).
    if (!(std::fabs(detOf(m)) > 1e-12f) || box.w() <= 0 || box.h() <= 0) return true;
    SDL_Rect dst;
    if (!targetBoxOf(box, m, dst)) return true;
    if (!straightInto(dst, blend)) return false;
    const IrisShape s = irisShape(f);
    if (s.inner >= s.rmax) return true;  // wide open
    const float a = std::clamp(color.a * alpha, 0.0f, 1.0f);
    const Uint32 rgb = static_cast<Uint32>(to8(color.r)) << 16 | static_cast<Uint32>(to8(color.g)) << 8 | to8(color.b);
    const float in2 = s.inner > 0 ? s.inner * s.inner : -1, out2 = s.outer * s.outer;
    // Pixels -> fractions of the box.
    const Affine back = (m * Affine{box.w(), 0, 0, box.h(), box.x0, box.y0}).inverse();
    shareRows(dst, [&](int y0, int y1) {
        Uint32* row = rowBuffer(dst.w);
        for (int y = y0; y < y1; ++y) {
            const Point c = back.apply({dst.x + 0.5f, dst.y + y + 0.5f});
            for (int x = 0; x < dst.w; ++x) {
                const float fx = c.x + back.a * x, fy = c.y + back.b * x;
                Uint32 px = 0;
                if (fx >= 0 && fx <= 1 && fy >= 0 && fy <= 1) {
                    const float dx = (fx - s.cx) * s.aspect, dy = fy - s.cy, d2 = dx * dx + dy * dy;
                    const float op = d2 >= out2 ? 1.0f : d2 <= in2 ? 0.0f : opacityAt(s, std::sqrt(d2));
                    px = static_cast<Uint32>(to8(op * a)) << 24 | rgb;
                }
                row[x] = px;
            }
            blendRow(outputRow(dst.y + y) + dst.x, row, dst.w, 255, 255, 255, 255);
        }
    });
    return true;
}

bool Drawer::gridCopy(SDL_Texture* tex, const TriMesh& grid, int n, const Box& box, const Affine& m, Color mod,
                      SDL_BlendMode blend) {
    // The renderer's triangles cost tens of ns a pixel and a full-screen grid of them many
    // milliseconds; here each pixel finds its cell of the grid and takes the texel that the
    // cell's corners give it, interpolated across the cell.
    int tw = 0, th = 0;
    if (n <= 0 || grid.vertices.size() != static_cast<size_t>(n + 1) * (n + 1)) return false;
    if (!(std::fabs(detOf(m)) > 1e-12f) || box.w() <= 0 || box.h() <= 0) return true;
    if (!readableRegion(tex, SDL_Rect{0, 0, 0, 0}, tw, th) || tw <= 0 || th <= 0) return false;
    SDL_Rect dst;
    if (!targetBoxOf(box, m, dst)) return true;
    if (!straightInto(dst, blend)) return false;
    void* inPixels = nullptr;
    int inPitch = 0;
    if (SDL_LockTexture(tex, nullptr, &inPixels, &inPitch) != 0) return false;
    const Uint8 mr = to8(mod.r), mg = to8(mod.g), mb = to8(mod.b), ma = to8(mod.a);
    // Pixels -> cells of the grid (n a side).
    const Affine back = (m * Affine{box.w() / n, 0, 0, box.h() / n, box.x0, box.y0}).inverse();
    const float fn = static_cast<float>(n);
    auto texel = [&](float u, float v) -> Uint32 {  // the nearest, as the renderer's triangles sample
        const int si = std::clamp(static_cast<int>(u * tw), 0, tw - 1),
                  ti = std::clamp(static_cast<int>(v * th), 0, th - 1);
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(inPixels) +
                                               static_cast<size_t>(ti) * inPitch)[si];
    };
    auto at = [&](int i, int j) -> const Vtx& { return grid.vertices[static_cast<size_t>(j) * (n + 1) + i]; };
    shareRows(dst, [&](int y0, int y1) {
        Uint32* row = rowBuffer(dst.w);
        std::vector<float> colU(static_cast<size_t>(n + 1)), colV(static_cast<size_t>(n + 1));
        for (int y = y0; y < y1; ++y) {
            const Point c = back.apply({dst.x + 0.5f, dst.y + y + 0.5f});
            if (back.b == 0) {
                // A row of pixels runs along a row of cells: where each column of vertices
                // shows at this height, then straight lines between them.
                if (!(c.y >= 0 && c.y < fn)) continue;
                const int j = std::min(n - 1, static_cast<int>(c.y));
                const float sy = c.y - j;
                for (int k = 0; k <= n; ++k) {
                    const Vtx &p0 = at(k, j), &p1 = at(k, j + 1);
                    colU[static_cast<size_t>(k)] = p0.u + (p1.u - p0.u) * sy;
                    colV[static_cast<size_t>(k)] = p0.v + (p1.v - p0.v) * sy;
                }
                for (int x = 0; x < dst.w; ++x) {
                    const float gx = c.x + back.a * x;
                    if (!(gx >= 0 && gx < fn)) {
                        row[x] = 0;
                        continue;
                    }
                    const int i = std::min(n - 1, static_cast<int>(gx));
                    const float sx = gx - i;
                    const size_t k = static_cast<size_t>(i);
                    row[x] = texel(colU[k] + (colU[k + 1] - colU[k]) * sx, colV[k] + (colV[k + 1] - colV[k]) * sx);
                }
            } else {
                for (int x = 0; x < dst.w; ++x) {
                    const float gx = c.x + back.a * x, gy = c.y + back.b * x;
                    if (!(gx >= 0 && gx < fn && gy >= 0 && gy < fn)) {
                        row[x] = 0;
                        continue;
                    }
                    const int i = std::min(n - 1, static_cast<int>(gx)), j = std::min(n - 1, static_cast<int>(gy));
                    const float sx = gx - i, sy = gy - j;
                    const Vtx &p00 = at(i, j), &p10 = at(i + 1, j), &p01 = at(i, j + 1), &p11 = at(i + 1, j + 1);
                    const float u0 = p00.u + (p10.u - p00.u) * sx, u1 = p01.u + (p11.u - p01.u) * sx;
                    const float v0 = p00.v + (p10.v - p00.v) * sx, v1 = p01.v + (p11.v - p01.v) * sx;
                    row[x] = texel(u0 + (u1 - u0) * sy, v0 + (v1 - v0) * sy);
                }
            }
            blendRow(outputRow(dst.y + y) + dst.x, row, dst.w, mr, mg, mb, ma);
        }
    });
    SDL_UnlockTexture(tex);
    return true;
}

// ---------------------------------------------------------------- the tree

void Drawer::drawTree(DisplayObject& root, const Affine& frame, const SDL_Rect& clip,
                      const std::set<const DisplayObject*>* skip) {
    if (clip.w <= 0 || clip.h <= 0) return;
    SDL_RenderSetClipRect(r_, &clip);
    Ctx c;
    c.m = frame;
    c.clip = clip;
    c.skip = skip;
    drawObject(root, c);
    SDL_RenderSetClipRect(r_, nullptr);
}

void Drawer::drawChildren(Group& g, const Ctx& c) {
    Ctx cc = c;
    cc.m = c.m * g.childOffset();
    for (auto& child : g.children()) {
        if (child) drawObject(*child, cc);
    }
}

void Drawer::drawObject(DisplayObject& o, const Ctx& p) {
    if (!o.visible) return;
    if (p.skip && p.skip->count(&o)) return;
    const float alpha = p.alpha * o.alpha;
    if (!(alpha > kHiddenAlpha * 1.0001f)) return;
    Ctx c = p;
    c.alpha = alpha;
    c.m = p.m * o.localTransform();
    if (o.blend == BlendMode::Screen && !screenPass_ && !wireframe_ && o.kind != ObjectKind::Group &&
        o.kind != ObjectKind::Container && drawScreened(o, p, c))
        return;
    switch (o.kind) {
        case ObjectKind::Group: drawChildren(static_cast<Group&>(o), c); break;
        case ObjectKind::Container: {
            Box b = anchoredBox(o.width, o.height, o.anchorX, o.anchorY);
            float xs[4], ys[4];
            const Point pts[4] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
            for (int i = 0; i < 4; ++i) {
                Point q = c.m.apply(pts[i]);
                xs[i] = q.x;
                ys[i] = q.y;
            }
            int x0 = static_cast<int>(std::lround(*std::min_element(xs, xs + 4)));
            int y0 = static_cast<int>(std::lround(*std::min_element(ys, ys + 4)));
            int x1 = static_cast<int>(std::lround(*std::max_element(xs, xs + 4)));
            int y1 = static_cast<int>(std::lround(*std::max_element(ys, ys + 4)));
            SDL_Rect box{x0, y0, x1 - x0, y1 - y0}, inter;
            if (!SDL_IntersectRect(&box, &p.clip, &inter) || inter.w <= 0 || inter.h <= 0) return;
            c.clip = inter;
            SDL_RenderSetClipRect(r_, &c.clip);
            drawChildren(static_cast<Group&>(o), c);
            SDL_RenderSetClipRect(r_, &p.clip);
            break;
        }
        case ObjectKind::Image: {
            auto& im = static_cast<ImageObject&>(o);
            if (ImageTex* t = image(im.file)) drawImageLike(o, t->tex.get(), t->w, t->h, 0, 0, 1, 1, c, o.fill.color);
            break;
        }
        case ObjectKind::Rect:
        case ObjectKind::RoundedRect:
        case ObjectKind::Circle:
        case ObjectKind::Line: drawShape(o, c); break;
        case ObjectKind::Text: drawText(static_cast<TextObject&>(o), c); break;
        case ObjectKind::Snapshot: {
            auto it = snaps_.find(&o);
            if (it == snaps_.end() || !it->second.valid || it->second.ref.lock().get() != &o) break;
            drawImageLike(o, it->second.shown.get(), it->second.w, it->second.h, 0, 0, 1, 1, c, o.fill.color);
            break;
        }
        case ObjectKind::Sprite: {
            auto& sp = static_cast<Sprite&>(o);
            if (!sp.sheet) break;
            ImageTex* t = image(sp.sheet->file);
            if (!t) break;
            int f = sp.sheetFrame();
            if (f < 1 || static_cast<size_t>(f) > sp.sheet->frames.size()) break;
            const auto& fr = sp.sheet->frames[static_cast<size_t>(f) - 1];
            float sw = sp.sheet->sheetWidth > 0 ? sp.sheet->sheetWidth : static_cast<float>(t->w);
            float sh = sp.sheet->sheetHeight > 0 ? sp.sheet->sheetHeight : static_cast<float>(t->h);
            drawImageLike(o, t->tex.get(), t->w, t->h, fr.x / sw, fr.y / sh, (fr.x + fr.width) / sw,
                          (fr.y + fr.height) / sh, c, o.fill.color);
            break;
        }
        case ObjectKind::Mesh: drawMesh(static_cast<Mesh&>(o), c); break;
        case ObjectKind::Capture: {
            auto& cap = static_cast<Capture&>(o);
            auto it = caps_.find(cap.captureId);
            if (it == caps_.end() || it->second.ref.lock().get() != &o) break;
            drawImageLike(o, it->second.tex.get(), it->second.w, it->second.h, 0, 0, 1, 1, c, o.fill.color);
            break;
        }
        case ObjectKind::WebView:
            if (WebTex* t = webPage(static_cast<WebView&>(o)); t && t->tex)
                drawImageLike(o, t->tex.get(), t->w, t->h, 0, 0, 1, 1, c, o.fill.color);
            break;
    }
}

void Drawer::drawImageLike(DisplayObject& o, SDL_Texture* tex, int tw, int th, float u0, float v0, float u1, float v1,
                           const Ctx& c, Color tint) {
    if (!tex) return;
    Box box = anchoredBox(o.width, o.height, o.anchorX, o.anchorY);
    if (box.w() <= 0 || box.h() <= 0) return;
    Color mod{tint.r, tint.g, tint.b, tint.a * c.alpha};
    SDL_BlendMode bm = blendFor(o.blend, tex);
    if (o.filter.kind == FilterKind::Iris) {
        mesh_.clear();
        buildIris(mesh_, box, o.filter);
        for (auto& v : mesh_.vertices) {
            v.u = u0 + (u1 - u0) * v.u;
            v.v = v0 + (v1 - v0) * v.v;
        }
        submit(mesh_, c.m, tex, mod, bm);
        return;
    }
    const bool swirl = o.filter.kind == FilterKind::Swirl && o.filter.intensity != 0;
    if (swirl || o.corners.any()) {
        mesh_.clear();
        int n = swirl ? 32 : 16;
        buildGrid(mesh_, box, n, n, o.corners, u0, v0, u1, v1);
        if (swirl) applySwirl(mesh_, box, o.filter.intensity, u0, v0, u1, v1);
        if (swirl && !o.corners.any() && software_ && gridCopy(tex, mesh_, n, box, c.m, mod, bm)) return;
        submit(mesh_, c.m, tex, mod, bm);
        return;
    }
    copyQuad(tex, tw, th, u0, v0, u1, v1, box, c.m, mod, bm);
}

void Drawer::drawShape(DisplayObject& o, const Ctx& c) {
    const float sM = std::sqrt(std::fabs(detOf(c.m)));
    Box box;
    std::vector<Point> outline;
    bool closed = true;
    switch (o.kind) {
        case ObjectKind::Rect:
            box = anchoredBox(o.width, o.height, o.anchorX, o.anchorY);
            outline = rectOutline(box);
            break;
        case ObjectKind::RoundedRect: {
            box = anchoredBox(o.width, o.height, o.anchorX, o.anchorY);
            float r = static_cast<RectObject&>(o).cornerRadius;
            int seg = std::clamp(static_cast<int>(r * sM / 3), 2, 16);
            outline = roundedRectOutline(box, r, seg);
            break;
        }
        case ObjectKind::Circle: {
            float r = static_cast<CircleObject&>(o).radius;
            box = anchoredBox(2 * r, 2 * r, o.anchorX, o.anchorY);
            outline = ellipseOutline(box, std::clamp(static_cast<int>(r * sM / 2), 24, 160));
            break;
        }
        case ObjectKind::Line: {
            auto& l = static_cast<LineObject&>(o);
            outline = l.points;
            closed = outline.size() > 2 &&
                     std::hypot(outline.front().x - outline.back().x, outline.front().y - outline.back().y) < 1e-3f;
            float w = o.strokeWidth > 0 ? o.strokeWidth : 1.0f;
            mesh_.clear();
            buildStroke(mesh_, outline, w, closed, o.strokeColor);
            submit(mesh_, c.m, nullptr, {1, 1, 1, c.alpha}, blendFor(o.blend, nullptr));
            return;
        }
        default: return;
    }
    if (o.corners.any() && o.kind == ObjectKind::Rect) {
        const auto& k = o.corners;
        outline = {{box.x0 + k.x1, box.y0 + k.y1},
                   {box.x1 + k.x4, box.y0 + k.y4},
                   {box.x1 + k.x3, box.y1 + k.y3},
                   {box.x0 + k.x2, box.y1 + k.y2}};
    }
    const SDL_BlendMode bm = blendFor(o.blend, nullptr);
    if (o.fill.kind != PaintKind::None && box.w() > 0 && box.h() > 0) {
        SDL_Texture* tex = nullptr;
        int tw = 0, th = 0;
        bool paintOk = true;
        if (o.fill.kind == PaintKind::Image) {
            if (ImageTex* t = image(o.fill.image)) {
                tex = t->tex.get();
                tw = t->w;
                th = t->h;
            } else {
                paintOk = false;
            }
        }
        Color mul = o.fill.kind == PaintKind::Image
                        ? Color{o.fill.color.r, o.fill.color.g, o.fill.color.b, o.fill.color.a * c.alpha}
                        : Color{1, 1, 1, c.alpha};
        const bool swirl = o.filter.kind == FilterKind::Swirl && o.filter.intensity != 0;
        if (!paintOk) {
            // nothing to fill with
        } else if (o.filter.kind == FilterKind::Iris && o.kind == ObjectKind::Rect && !o.corners.any() &&
                   o.fill.kind == PaintKind::Color && software_ &&
                   irisFill(box, c.m, o.filter, o.fill.color, c.alpha, bm)) {
            // done
        } else if (o.filter.kind == FilterKind::Iris) {
            mesh_.clear();
            buildIris(mesh_, box, o.filter);
            for (auto& v : mesh_.vertices) {
                Color pc = paintColorAt(o.fill, box, v.x, v.y);
                v.r = pc.r;
                v.g = pc.g;
                v.b = pc.b;
                v.a *= pc.a;
            }
            submit(mesh_, c.m, tex, mul, o.fill.kind == PaintKind::Image ? blendFor(o.blend, tex) : bm);
        } else if (o.kind == ObjectKind::Rect && (o.corners.any() || swirl || o.fill.kind == PaintKind::Gradient)) {
            mesh_.clear();
            int n = swirl ? 32 : (o.corners.any() ? 16 : 1);
            buildGrid(mesh_, box, n, n, o.corners);
            if (swirl && tex) applySwirl(mesh_, box, o.filter.intensity);
            for (auto& v : mesh_.vertices) {
                // Colours follow the undistorted place of the vertex.
                Color pc = paintColorAt(o.fill, box, box.x0 + v.u * box.w(), box.y0 + v.v * box.h());
                if (swirl && tex) pc = Color{1, 1, 1, 1};
                v.r = pc.r;
                v.g = pc.g;
                v.b = pc.b;
                v.a = pc.a;
            }
            submit(mesh_, c.m, tex, mul, tex ? blendFor(o.blend, tex) : bm);
        } else if (o.kind == ObjectKind::Rect && o.fill.kind == PaintKind::Image) {
            copyQuad(tex, tw, th, 0, 0, 1, 1, box, c.m, mul, blendFor(o.blend, tex));
        } else if (o.kind == ObjectKind::Rect && o.fill.kind == PaintKind::Color && std::fabs(c.m.b) < 1e-6f &&
                   std::fabs(c.m.c) < 1e-6f) {
            Point p0 = c.m.apply({box.x0, box.y0}), p1 = c.m.apply({box.x1, box.y1});
            SDL_FRect dst{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
            const Color& f = o.fill.color;
            const float a = f.a * c.alpha, k = premultiplies(bm) ? a : 1.0f;
            // An opaque colour blended normally is that colour: the renderer's plain fill
            // gives the same pixels without blending each one.
            SDL_SetRenderDrawBlendMode(r_, bm == SDL_BLENDMODE_BLEND && to8(a) == 255 ? SDL_BLENDMODE_NONE : bm);
            SDL_SetRenderDrawColor(r_, to8(f.r * k), to8(f.g * k), to8(f.b * k), to8(a));
            if (wireframe_) wireBox(box, c.m);
            else SDL_RenderFillRectF(r_, &dst);
        } else {
            mesh_.clear();
            buildConvexFill(mesh_, outline, o.fill, box);
            submit(mesh_, c.m, tex, mul, tex ? blendFor(o.blend, tex) : bm);
        }
    }
    if (o.strokeWidth > 0 && o.strokeColor.a > 0) {
        mesh_.clear();
        buildStroke(mesh_, outline, o.strokeWidth, closed, o.strokeColor);
        submit(mesh_, c.m, nullptr, {1, 1, 1, c.alpha}, bm);
    }
}

void Drawer::drawText(TextObject& t, const Ctx& c) {
    if (t.text.empty() || !(t.fontSize > 0)) return;
    const float sM = std::sqrt(std::fabs(detOf(c.m)));
    const float p = t.fontSize * sM;
    if (p < 0.5f) return;
    const int px = textPixels(p);
    const float k = t.fontSize / static_cast<float>(px);  // content units per texture pixel
    const int opx = t.outline > 0 ? std::max(1, static_cast<int>(std::lround(t.outline / k))) : 0;
    auto key = std::make_tuple(t.font, px, opx, t.text);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TextTex tt;
        tt.px = px;
        tt.outlinePx = opx;
        if (SDL_Surface* s = fonts_.render(t.font, px, t.text, 0)) {
            tt.w = s->w;
            tt.h = s->h;
            tt.fill = textureFromSurface(r_, s);
            SDL_FreeSurface(s);
        }
        if (opx > 0) {
            if (SDL_Surface* s = fonts_.render(t.font, px, t.text, opx)) {
                tt.ow = s->w;
                tt.oh = s->h;
                tt.outline = textureFromSurface(r_, s);
                SDL_FreeSurface(s);
            }
        }
        it = texts_.emplace(key, std::move(tt)).first;
    }
    TextTex& tt = it->second;
    tt.lastUsed = frame_;
    if (!tt.fill) return;
    const Box box = anchoredBox(t.width, t.height, t.anchorX, t.anchorY);
    const bool outlined = tt.outline != nullptr;
    const float W = (outlined ? tt.ow : tt.w) * k, H = (outlined ? tt.oh : tt.h) * k;
    float x0 = box.x0;
    if (t.align == TextAlign::Center) x0 = (box.x0 + box.x1) * 0.5f - W * 0.5f;
    else if (t.align == TextAlign::Right) x0 = box.x1 - W;
    const float y0 = (box.y0 + box.y1) * 0.5f - H * 0.5f;
    const SDL_BlendMode bm = blendFor(t.blend, tt.fill.get());
    if (outlined) {
        const Color& s = t.strokeColor;
        copyQuad(tt.outline.get(), tt.ow, tt.oh, 0, 0, 1, 1, Box{x0, y0, x0 + W, y0 + H}, c.m,
                 {s.r, s.g, s.b, s.a * c.alpha}, bm);
    }
    const float fx = x0 + (outlined ? opx * k : 0), fy = y0 + (outlined ? opx * k : 0);
    const Color& f = t.fill.color;
    copyQuad(tt.fill.get(), tt.w, tt.h, 0, 0, 1, 1, Box{fx, fy, fx + tt.w * k, fy + tt.h * k}, c.m,
             {f.r, f.g, f.b, f.a * c.alpha}, bm);
}

void Drawer::drawMesh(Mesh& m, const Ctx& c) {
    if (m.vertices.empty() || m.indices.size() < 3) return;
    SDL_Texture* tex = nullptr;
    if (!m.texture.empty()) {
        ImageTex* t = image(m.texture);
        if (!t) return;
        tex = t->tex.get();
    }
    mesh_.clear();
    mesh_.vertices.reserve(m.vertices.size());
    for (auto& v : m.vertices)
        mesh_.vertices.push_back({v.x, v.y, v.color.r, v.color.g, v.color.b, v.color.a, v.u, v.v});
    mesh_.indices = m.indices;
    const Color& f = m.fill.kind == PaintKind::Color || m.fill.kind == PaintKind::Image ? m.fill.color : Color{};
    submit(mesh_, c.m, tex, {f.r, f.g, f.b, f.a * c.alpha}, blendFor(m.blend, tex));
}

// ---------------------------------------------------------------- snapshots

void Drawer::prepareSnapshots(DisplayObject& root, float ppu, SDL_Texture* restoreTarget) {
    prepareIn(root, ppu, 0);
    SDL_SetRenderTarget(r_, restoreTarget);
}

void Drawer::prepareIn(DisplayObject& o, float ppu, int depth) {
    if (!o.visible || depth > 16) return;
    if (o.kind == ObjectKind::Group || o.kind == ObjectKind::Container) {
        for (auto& c : static_cast<Group&>(o).children()) {
            if (c) prepareIn(*c, ppu, depth);
        }
        return;
    }
    if (o.kind != ObjectKind::Snapshot) return;
    auto& s = static_cast<Snapshot&>(o);
    if (s.content) prepareIn(*s.content, ppu, depth + 1);
    SnapTex& st = snaps_[&o];
    if (st.ref.lock().get() != &o) st = SnapTex{};
    st.ref = o.weak_from_this();
    int pw = std::clamp(static_cast<int>(std::lround(s.width * ppu)), 1, maxW_);
    int ph = std::clamp(static_cast<int>(std::lround(s.height * ppu)), 1, maxH_);
    if (st.valid && st.version == s.version && st.w == pw && st.h == ph) return;
    renderSnapshot(s, st, ppu);
}

void Drawer::renderSnapshot(Snapshot& s, SnapTex& st, float ppu) {
    st.valid = false;
    if (!(s.width > 0) || !(s.height > 0)) return;
    int pw = std::clamp(static_cast<int>(std::lround(s.width * ppu)), 1, maxW_);
    int ph = std::clamp(static_cast<int>(std::lround(s.height * ppu)), 1, maxH_);
    if (!st.target || st.w != pw || st.h != ph) {
        st.target.reset(SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pw, ph));
        st.shown.reset(SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pw, ph));
        st.w = pw;
        st.h = ph;
        if (!st.target || !st.shown) {
            diag_.line(std::string("snapshot: no texture of ") + std::to_string(pw) + "x" + std::to_string(ph) + " (" +
                       SDL_GetError() + ")");
            st.target.reset();
            st.shown.reset();
            return;
        }
        SDL_SetTextureScaleMode(st.shown.get(), SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(st.shown.get(), SDL_BLENDMODE_BLEND);
    }
    SDL_SetRenderTarget(r_, st.target.get());
    // Drawn over transparent black, the target holds premultiplied colour; it is turned
    // back into straight colour below, so soft edges keep their colour.
    const Color& cc = s.clearColor;
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, to8(cc.r * cc.a), to8(cc.g * cc.a), to8(cc.b * cc.a), to8(cc.a));
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_RenderClear(r_);
    if (s.content) {
        SDL_Rect clip{0, 0, pw, ph};
        Affine f{pw / s.width, 0, 0, ph / s.height, pw * 0.5f, ph * 0.5f};
        drawTree(*s.content, f, clip, nullptr);
    }
    SDL_Rect all{0, 0, pw, ph};
    SDL_Surface* px = readTarget(r_, &all, SDL_PIXELFORMAT_ARGB8888);
    if (!px) return;
    // Straight colour, and transparent pixels take a neighbour's colour so that filtering
    // at the edges does not pull in black.
    const int w = px->w, h = px->h;
    std::vector<Uint32> straight(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(px->pixels) + y * px->pitch);
        for (int x = 0; x < w; ++x) {
            Uint32 p = row[x];
            Uint32 a = p >> 24;
            if (a == 0 || a == 255) {
                straight[static_cast<size_t>(y) * w + x] = a == 0 ? 0 : p;
                continue;
            }
            auto un = [a](Uint32 c) { return std::min<Uint32>(255, (c * 255 + a / 2) / a); };
            straight[static_cast<size_t>(y) * w + x] = (a << 24) | (un((p >> 16) & 255) << 16) |
                                                       (un((p >> 8) & 255) << 8) | un(p & 255);
        }
    }
    std::vector<Uint32> out = straight;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            size_t i = static_cast<size_t>(y) * w + x;
            if (straight[i] >> 24) continue;
            const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
            for (int d = 0; d < 4; ++d) {
                int nx = x + dx[d], ny = y + dy[d];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                Uint32 q = straight[static_cast<size_t>(ny) * w + nx];
                if (q >> 24) {
                    out[i] = q & 0x00FFFFFFu;
                    break;
                }
            }
        }
    }
    SDL_FreeSurface(px);
    SDL_UpdateTexture(st.shown.get(), nullptr, out.data(), w * 4);
    st.version = s.version;
    st.valid = true;
    ++counters_.snapshotRenders;
}

// ---------------------------------------------------------------- captures and sweeping

std::vector<Capture*> Drawer::pendingCaptures(DisplayObject& root) {
    std::vector<Capture*> out;
    walkAll(root, [&](DisplayObject& o) {
        if (o.kind != ObjectKind::Capture) return;
        auto& c = static_cast<Capture&>(o);
        auto it = caps_.find(c.captureId);
        if (it == caps_.end() || it->second.ref.lock().get() != &o) out.push_back(&c);
    });
    return out;
}

void Drawer::setCapture(const Capture& c, TexturePtr tex, int w, int h) {
    CapTex& e = caps_[c.captureId];
    e.ref = std::const_pointer_cast<DisplayObject>(c.shared_from_this());
    e.tex = std::move(tex);
    e.w = w;
    e.h = h;
}

void Drawer::sweep(DisplayObject& root, uint64_t frame) {
    std::map<std::string, int> used;
    std::set<const DisplayObject*> snaps;
    std::set<uint64_t> caps;
    std::set<const DisplayObject*> webs;
    forEachPicture(root, [&](const std::string& path, bool) { ++used[path]; });
    walkAll(root, [&](DisplayObject& o) {
        if (o.kind == ObjectKind::Snapshot) snaps.insert(&o);
        else if (o.kind == ObjectKind::Capture) caps.insert(static_cast<Capture&>(o).captureId);
        else if (o.kind == ObjectKind::WebView) webs.insert(&o);
    });
    for (auto it = images_.begin(); it != images_.end();) {
        auto u = used.find(it->first);
        if (u == used.end() && it->second.expectedUntil > frame) {  // the next page's
            it->second.refs = 0;
            ++it;
        } else if (u == used.end()) {
            if (it->second.pending && decoder_) decoder_->forget(it->first);
            it = images_.erase(it);
        } else {
            it->second.refs = u->second;
            ++it;
        }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.lastUsed + kTextKeepFrames < frame) it = texts_.erase(it);
        else ++it;
    }
    for (auto it = snaps_.begin(); it != snaps_.end();) {
        if (!snaps.count(it->first) || it->second.ref.lock().get() != it->first) it = snaps_.erase(it);
        else ++it;
    }
    for (auto it = caps_.begin(); it != caps_.end();) {
        if (!caps.count(it->first) || it->second.ref.expired()) it = caps_.erase(it);
        else ++it;
    }
    for (auto it = webs_.begin(); it != webs_.end();) {
        if (!webs.count(it->first) || it->second.ref.lock().get() != it->first) it = webs_.erase(it);
        else ++it;
    }
}

// A web view's page, laid out at its size (one unit a CSS pixel) when first drawn and
// again when its size or version changes; its links go back to the view. A page that
// cannot be laid out is not tried again until then.
Drawer::WebTex* Drawer::webPage(WebView& v) {
    const int w = std::clamp(static_cast<int>(std::lround(v.width)), 0, maxW_);
    const int h = std::clamp(static_cast<int>(std::lround(v.height)), 0, maxH_);
    auto it = webs_.find(&v);
    if (it != webs_.end() && it->second.ref.lock().get() == &v && it->second.version == v.version &&
        it->second.w == w && it->second.h == h)
        return &it->second;
    WebTex& t = webs_[&v];
    t = WebTex{};
    t.ref = v.weak_from_this();
    t.version = v.version;
    t.w = w;
    t.h = h;
    v.links.clear();
    if (auto pic = renderHtml(v, w, h, fonts_, diag_)) {
        t.tex = textureFromSurface(r_, pic->pixels.get());
        if (t.tex) SDL_SetTextureBlendMode(t.tex.get(), SDL_BLENDMODE_BLEND);
        v.links = std::move(pic->links);
    }
    return &t;
}

// ---------------------------------------------------------------- screen blending

// An object that screens is drawn with normal blending into a transparent scratch target
// over its own pixel box, which leaves there its colour multiplied by its alpha (all of
// it: tint, object, groups, vertices and the picture's own pixels), P = a s. Each pixel
// of the target then becomes d + P - d P = d (1 - a) + a (d + s - d s): screen weighed by
// the alpha, the target's alpha kept. With custom blend modes the scratch is copied with
// the screen mode (d + P (1 - d)); the software renderer has none, and the pixels are
// combined here. False when there is no scratch target (the caller then draws with
// blendFor's fallback).
bool Drawer::drawScreened(DisplayObject& o, const Ctx& p, const Ctx& c) {
    Bounds lb = o.localBounds();
    if (lb.empty) return true;
    // What the local bounds leave out: strokes, moved corners, text outlines.
    float margin = std::max(0.0f, o.strokeWidth);
    const auto& k = o.corners;
    for (float v : {k.x1, k.y1, k.x2, k.y2, k.x3, k.y3, k.x4, k.y4}) margin = std::max(margin, std::fabs(v));
    if (o.kind == ObjectKind::Text) margin += static_cast<TextObject&>(o).fontSize;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Point q : {Point{lb.xMin - margin, lb.yMin - margin}, Point{lb.xMax + margin, lb.yMin - margin},
                    Point{lb.xMin - margin, lb.yMax + margin}, Point{lb.xMax + margin, lb.yMax + margin}}) {
        q = c.m.apply(q);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    if (!(x0 <= x1 && y0 <= y1)) return true;
    SDL_Rect box{static_cast<int>(std::max(-1e8f, std::floor(x0))) - 2,
                 static_cast<int>(std::max(-1e8f, std::floor(y0))) - 2, 0, 0};
    box.w = static_cast<int>(std::min(1e8f, std::ceil(x1))) + 2 - box.x;
    box.h = static_cast<int>(std::min(1e8f, std::ceil(y1))) + 2 - box.y;
    SDL_Rect area;
    if (!SDL_IntersectRect(&box, &p.clip, &area) || area.w <= 0 || area.h <= 0) return true;

    if (screenW_ < area.w || screenH_ < area.h) {
        const int w = std::max(screenW_, area.w), h = std::max(screenH_, area.h);
        screenScratch_.reset(SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
        if (software_)
            screenUpload_.reset(SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h));
        if (!screenScratch_ || (software_ && !screenUpload_)) {
            screenScratch_.reset();
            screenUpload_.reset();
            screenW_ = screenH_ = 0;
            return false;
        }
        screenW_ = w, screenH_ = h;
        if (screenUpload_) SDL_SetTextureBlendMode(screenUpload_.get(), SDL_BLENDMODE_NONE);
    }
    SDL_Texture* target = SDL_GetRenderTarget(r_);
    const SDL_Rect local{0, 0, area.w, area.h};
    std::vector<uint32_t> src, dst;
    if (software_) {
        src.resize(static_cast<size_t>(area.w) * area.h);
        dst.resize(src.size());
        if (SDL_RenderReadPixels(r_, &area, SDL_PIXELFORMAT_ARGB8888, dst.data(), area.w * 4) != 0) return false;
    }

    // The object alone, at its place in the area.
    SDL_SetRenderTarget(r_, screenScratch_.get());
    SDL_RenderSetClipRect(r_, &local);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
    SDL_RenderFillRect(r_, &local);
    Ctx q = p;
    q.m = Affine{1, 0, 0, 1, static_cast<float>(-area.x), static_cast<float>(-area.y)} * p.m;
    q.clip = local;
    screenPass_ = true;
    drawObject(o, q);
    screenPass_ = false;
    if (!software_) {
        SDL_SetRenderTarget(r_, target);
        SDL_RenderSetClipRect(r_, &p.clip);
        SDL_SetTextureColorMod(screenScratch_.get(), 255, 255, 255);
        SDL_SetTextureAlphaMod(screenScratch_.get(), 255);
        SDL_SetTextureBlendMode(screenScratch_.get(), screenBlend());
        SDL_RenderCopy(r_, screenScratch_.get(), &local, &area);
        return true;
    }
    const bool read = SDL_RenderReadPixels(r_, &local, SDL_PIXELFORMAT_ARGB8888, src.data(), area.w * 4) == 0;
    SDL_SetRenderTarget(r_, target);
    SDL_RenderSetClipRect(r_, &p.clip);
    if (!read) return true;

    bool any = false;
    for (size_t i = 0; i < src.size(); ++i) {
        const uint32_t s = src[i];
        if ((s & 0x00FFFFFFu) == 0) continue;
        any = true;
        const uint32_t d = dst[i];
        uint32_t out = d & 0xFF000000u;
        for (int sh = 0; sh <= 16; sh += 8) {
            const uint32_t dc = (d >> sh) & 0xFF, sc = (s >> sh) & 0xFF;
            const uint32_t t = dc * sc + 128;
            out |= (dc + sc - ((t + (t >> 8)) >> 8)) << sh;  // d + s - d s / 255, rounded
        }
        dst[i] = out;
    }
    if (!any) return true;
    SDL_UpdateTexture(screenUpload_.get(), &local, dst.data(), area.w * 4);
    SDL_RenderCopy(r_, screenUpload_.get(), &local, &area);
    return true;
}

// ---------------------------------------------------------------- developer tools

namespace {

uint64_t bytesOf(SDL_Texture* t) {
    if (!t) return 0;
    Uint32 format = 0;
    int w = 0, h = 0;
    if (SDL_QueryTexture(t, &format, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return 0;
    const int bpp = SDL_ISPIXELFORMAT_FOURCC(format) ? 1 : std::max(1, static_cast<int>(SDL_BYTESPERPIXEL(format)));
    return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * static_cast<uint64_t>(bpp);
}

}  // namespace

uint64_t Drawer::textureBytes() const {
    uint64_t n = 0;
    for (auto& [k, e] : images_) n += bytesOf(e.tex.get());
    for (auto& [k, e] : texts_) n += bytesOf(e.fill.get()) + bytesOf(e.outline.get());
    for (auto& [k, e] : snaps_) n += bytesOf(e.target.get()) + bytesOf(e.shown.get());
    for (auto& [k, e] : caps_) n += bytesOf(e.tex.get());
    n += bytesOf(screenScratch_.get()) + bytesOf(screenUpload_.get());
    return n;
}

// Outlines of triangles in white, one pixel wide, instead of their fill.
void Drawer::wireTriangles(const std::vector<SDL_Vertex>& v, const std::vector<int>& idx) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, 255, 255, 255, 255);
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const SDL_FPoint p[4] = {{v[idx[i]].position.x, v[idx[i]].position.y},
                                 {v[idx[i + 1]].position.x, v[idx[i + 1]].position.y},
                                 {v[idx[i + 2]].position.x, v[idx[i + 2]].position.y},
                                 {v[idx[i]].position.x, v[idx[i]].position.y}};
        SDL_RenderDrawLinesF(r_, p, 4);
    }
}

// A box under m as the two triangles that draw it.
void Drawer::wireBox(const Box& box, const Affine& m) {
    const Point c[4] = {m.apply({box.x0, box.y0}), m.apply({box.x1, box.y0}), m.apply({box.x1, box.y1}),
                        m.apply({box.x0, box.y1})};
    std::vector<SDL_Vertex> v(4);
    for (int i = 0; i < 4; ++i) v[i].position = {c[i].x, c[i].y};
    wireTriangles(v, {0, 1, 2, 0, 2, 3});
}

}  // namespace engine::sdl
