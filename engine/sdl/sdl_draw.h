#pragma once
// Draws a display tree with an SDL_Renderer: every object kind, blend modes, clipping,
// the filters, four-corner distortion; owns the textures it draws with (images by file,
// text lines, snapshots, captures) and releases the ones no longer in the tree.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/include/engine/diag.h"
#include "engine/include/engine/display.h"
#include "engine/sdl/row_pool.h"
#include "engine/sdl/sdl_decode.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_html.h"
#include "engine/src/geometry.h"

namespace engine::sdl {

struct TextureDeleter {
    void operator()(SDL_Texture* t) const {
        if (t) SDL_DestroyTexture(t);
    }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

struct DrawStats {
    size_t images = 0;    // image textures held
    size_t decoding = 0;  // pictures asked of the decoder, no texture yet
    size_t texts = 0;     // text line textures held
    size_t snapshots = 0;
    size_t captures = 0;
    uint64_t snapshotRenders = 0;  // times a snapshot was drawn into its texture
    uint64_t imageLoads = 0;       // image files loaded
};

class Drawer {
public:
    Drawer(SDL_Renderer* r, TtfFonts& fonts, Diagnostics& diag);
    ~Drawer();
    Drawer(const Drawer&) = delete;
    Drawer& operator=(const Drawer&) = delete;

    // Draws the subtree into the current render target. `frame` maps content units to
    // target pixels; drawing is clipped to `clip` (target pixels). Objects in `skip` are
    // left out (with their subtrees).
    void drawTree(DisplayObject& root, const Affine& frame, const SDL_Rect& clip,
                  const std::set<const DisplayObject*>* skip = nullptr);

    // Before a frame: draws the snapshots of the visible tree whose content changed into
    // their textures, at `pixelsPerUnit`. Leaves the render target at `restoreTarget`.
    void prepareSnapshots(DisplayObject& root, float pixelsPerUnit, SDL_Texture* restoreTarget);

    // Releases what the tree no longer uses: images, snapshots and captures not in it,
    // text lines not drawn for a while. `frame` is the caller's frame counter.
    void sweep(DisplayObject& root, uint64_t frame);
    void setFrame(uint64_t frame) { frame_ = frame; }

    // Capture objects of the tree that have no pixels yet.
    std::vector<Capture*> pendingCaptures(DisplayObject& root);
    void setCapture(const Capture& c, TexturePtr tex, int w, int h);

    // An image texture by resolved path (decoded ahead, or on first use); null when it
    // cannot be had. Its diagnostics are told when it is first asked for.
    struct ImageTex {
        TexturePtr tex;
        int w = 0, h = 0;
        int refs = 0;  // objects of the tree using it at the last sweep
        bool failed = false;
        bool pending = false;        // asked of the decoder, no texture yet
        bool told = false;           // its diagnostic given
        uint64_t seen = 0;           // the last prefetch that found it in the tree
        uint64_t expectedUntil = 0;  // kept out of the tree until this frame (see expect)
        std::string error, note;
    };
    ImageTex* image(const std::string& path);

    // Decodes pictures on `threads` worker threads from now on (0: on first use, here).
    void decodeAhead(int threads);
    // Asks the decoder for the pictures of the tree that have no texture yet (hidden ones
    // and snapshot contents too), releases those no longer in it, and makes textures of
    // those decoded since.
    void prefetch(DisplayObject& root);
    // Pictures that are about to show (the next page's): decoded ahead and kept until
    // `untilFrame` even while nothing in the tree uses them.
    void expect(const std::vector<std::string>& paths, uint64_t untilFrame);
    // The picture files of the objects of a subtree that show, each once, in drawing order.
    static std::vector<std::string> shownPictures(DisplayObject& root);

    DrawStats stats() const;
    // The bytes of every texture held (width x height x bytes per pixel), for the
    // developer console.
    uint64_t textureBytes() const;
    // Wireframe: every mesh, picture quad and shape is drawn as the white outlines of its
    // triangles instead of its fill.
    void setWireframe(bool on) { wireframe_ = on; }
    bool wireframe() const { return wireframe_; }
    bool software() const { return software_; }
    // The pixels the renderer draws into when no texture is its target (the software
    // renderer's surface, 32-bit without alpha), valid until set again; null when there
    // are none to reach. Blended copies of pictures go straight into them.
    void setOutputPixels(SDL_Surface* s);
    // Shares the rows of large copies into the output pixels with this many more threads
    // (0: this thread alone). The pixels are the same either way.
    void drawThreads(int threads);
    SDL_Renderer* renderer() const { return r_; }
    int maxTextureWidth() const { return maxW_; }
    int maxTextureHeight() const { return maxH_; }

private:
    struct Ctx {
        Affine m;
        float alpha = 1;
        SDL_Rect clip{};
        const std::set<const DisplayObject*>* skip = nullptr;
    };
    struct TextTex {
        TexturePtr fill, outline;
        int w = 0, h = 0, ow = 0, oh = 0;  // pixel sizes
        int px = 0, outlinePx = 0;
        uint64_t lastUsed = 0;
    };
    struct SnapTex {
        std::weak_ptr<DisplayObject> ref;
        TexturePtr target, shown;
        int w = 0, h = 0;
        uint64_t version = 0;
        bool valid = false;
    };
    struct WebTex {
        std::weak_ptr<DisplayObject> ref;
        TexturePtr tex;
        int w = 0, h = 0;
        uint64_t version = 0;
    };
    WebTex* webPage(WebView& v);
    struct CapTex {
        std::weak_ptr<DisplayObject> ref;
        TexturePtr tex;
        int w = 0, h = 0;
    };

    void drawObject(DisplayObject& o, const Ctx& parent);
    void drawChildren(Group& g, const Ctx& c);
    void drawImageLike(DisplayObject& o, SDL_Texture* tex, int tw, int th, float u0, float v0, float u1, float v1,
                       const Ctx& c, Color tint);
    void drawShape(DisplayObject& o, const Ctx& c);
    void drawText(TextObject& t, const Ctx& c);
    void drawMesh(Mesh& m, const Ctx& c);
    // Copies a texture region onto the box under transform m, by the cheapest exact way.
    void copyQuad(SDL_Texture* tex, int tw, int th, float u0, float v0, float u1, float v1, const Box& box,
                  const Affine& m, Color mod, SDL_BlendMode blend);
    void submit(const TriMesh& mesh, const Affine& m, SDL_Texture* tex, Color mul, SDL_BlendMode blend);
    // Splits the triangles of px_ that the software rasteriser cannot interpolate exactly.
    void limitForSoftwareRaster(SDL_Texture* tex, bool shaded);
    SDL_BlendMode blendFor(BlendMode b, SDL_Texture* tex);
    void adopt(ImageTex& e, DecodedPicture& d);
    // Software renderer: a sheared, turned or mirrored copy of a picture, resampled here
    // (bilinear when smooth, else the nearest texel) into a scratch texture the size of its
    // box on the target and blended by one plain copy; false when the texture cannot be
    // read (not one of our pictures).
    bool resampledCopy(SDL_Texture* tex, const SDL_Rect& src, const Box& box, const Affine& m, Color mod,
                       SDL_BlendMode blend, bool smooth);
    // Software renderer: a scaled or mirrored upright copy of a picture onto these whole
    // target pixels, stretched as the renderer stretches it into the scratch texture and
    // blended by one plain copy; false when the texture cannot be read or is not filtered.
    bool stretchedCopy(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, bool flipX, bool flipY, Color mod,
                       SDL_BlendMode blend);
    // Software renderer, straight into the output: a picture over a regular grid of n x n
    // cells whose vertices (row by row, as buildGrid makes them) carry where in the
    // picture they show; false when this cannot be done here.
    // Software renderer, straight into the output: a rectangle of one colour under the
    // iris filter; false when this cannot be done here.
    bool irisFill(const Box& box, const Affine& m, const Filter& f, Color color, float alpha, SDL_BlendMode blend);
    bool gridCopy(SDL_Texture* tex, const TriMesh& grid, int n, const Box& box, const Affine& m, Color mod,
                  SDL_BlendMode blend);
    // The part `area` of such a copy far larger than the target, sampled here.
    bool stretchedPart(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& area, bool flipX,
                       bool flipY, Color mod, SDL_BlendMode blend);
    // The scratch texture locked for writing an area's size of pixels; blendScratch unlocks
    // it and copies that many onto the area of the target.
    bool scratchFor(const SDL_Rect& area, void*& pixels, int& pitch);
    // Whether a texture is one of our readable pictures (streaming ARGB8888, its size in
    // tw x th) and src lies inside it.
    static bool readableRegion(SDL_Texture* tex, const SDL_Rect& src, int& tw, int& th);
    // The picture's pixels locked for reading and the scratch for writing an area's size;
    // on failure neither stays locked.
    bool lockWithScratch(SDL_Texture* tex, const SDL_Rect& area, void*& in, int& inPitch, void*& out, int& outPitch);
    void blendScratch(const SDL_Rect& area, void* pixels, int pitch, Color mod, SDL_BlendMode blend);
    // blendScratch straight into the output pixels, when the target is theirs and the
    // blend one we compute as the renderer does; false to leave it to the renderer.
    // Whether a copy onto `area` with this blend goes straight into the output pixels (then
    // `at` is the part of the area that shows there, and the renderer's queue is flushed).
    bool outputArea(const SDL_Rect& area, SDL_BlendMode blend, SDL_Rect& at);
    // Whether a copy onto the whole of `area` goes straight into the output pixels.
    bool straightInto(const SDL_Rect& area, SDL_BlendMode blend);
    // The whole target pixels that a box under m covers, within the clip; false for none.
    bool targetBoxOf(const Box& box, const Affine& m, SDL_Rect& dst) const;
    Uint32* outputRow(int y) const;
    // rows(first, end) over the rows of an area of the output (from 0), shared with the
    // row pool when the area is large.
    void shareRows(const SDL_Rect& area, const std::function<void(int, int)>& rows);
    bool blendIntoOutput(const SDL_Rect& area, const void* pixels, int pitch, Uint8 mr, Uint8 mg, Uint8 mb, Uint8 ma,
                         SDL_BlendMode blend);
    // The clip rectangle in force, else the whole target.
    SDL_Rect targetClip() const;
    void renderSnapshot(Snapshot& s, SnapTex& st, float ppu);
    // Screen blending on the software renderer: the object drawn alone into a scratch
    // target, then composited pixel by pixel.
    bool drawScreened(DisplayObject& o, const Ctx& parent, const Ctx& c);
    void wireTriangles(const std::vector<SDL_Vertex>& v, const std::vector<int>& idx);
    void wireBox(const Box& box, const Affine& m);
    void prepareIn(DisplayObject& root, float ppu, int depth);

    SDL_Renderer* r_;
    TtfFonts& fonts_;
    Diagnostics& diag_;
    bool software_ = false;
    SDL_Surface* output_ = nullptr;     // see setOutputPixels
    std::unique_ptr<RowPool> rowPool_;  // see drawThreads
    bool hasMul_ = true;
    int maxW_ = 16384, maxH_ = 16384;
    uint64_t frame_ = 0;
    bool toldScreen_ = false, toldMul_ = false;
    bool screenPass_ = false;  // drawing a screening object into its scratch target
    bool wireframe_ = false;
    TexturePtr screenScratch_, screenUpload_;
    int screenW_ = 0, screenH_ = 0;
    std::map<std::string, ImageTex> images_;
    std::unique_ptr<PictureDecoder> decoder_;
    uint64_t prefetchPass_ = 0;
    TexturePtr shearScratch_;  // resampled copies, the software renderer's
    int shearW_ = 0, shearH_ = 0;
    struct StretchTap {  // two texels of a column or row and the weight of the second (0..256)
        int i0, i1;
        Uint32 w;
    };
    std::vector<StretchTap> colTaps_, rowTaps_;
    std::map<std::tuple<std::string, int, int, std::string>, TextTex> texts_;
    std::map<const DisplayObject*, SnapTex> snaps_;
    std::map<uint64_t, CapTex> caps_;
    std::map<const DisplayObject*, WebTex> webs_;
    std::vector<SDL_Vertex> scratch_;
    TriMesh mesh_, px_;
    DrawStats counters_;
};

// One row of straight-alpha ARGB8888 pixels blended onto opaque 32-bit ones as the software
// renderer blends a copy with this colour and alpha modulation: what the copies that go
// straight into the output pixels do.
void blendRow(Uint32* dst, const Uint32* src, int n, Uint8 mr, Uint8 mg, Uint8 mb, Uint8 ma);

// Texture helpers shared with the backend.
TexturePtr textureFromSurface(SDL_Renderer* r, SDL_Surface* s);
// Reads the current render target (or a part) into a new surface of that format.
SDL_Surface* readTarget(SDL_Renderer* r, const SDL_Rect* area, Uint32 format);

}  // namespace engine::sdl
