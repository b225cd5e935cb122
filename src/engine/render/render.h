// The cairo rasteriser of the display tree: a frame buffer that redraws only when the display
// changed, off-screen drawing of any object, contact sheets of library symbols, and the exact
// path hit test that shapes share with drawing.
#pragma once

#include "engine/core/assets.h"
#include "engine/core/display.h"
#include "engine/core/stage.h"
#include "engine/render/ahead_frame.h"

#include <cairo.h>

#include <atomic>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

namespace detail {
class ShapeCache;
class DisplayList;
class StillKeeper;
struct DrawCtx;
} // namespace detail

// A rectangle of whole pixels.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Renderer {
  public:
    Renderer(int width, int height); // an ARGB32 image surface, premultiplied
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void resize(int width, int height);
    // Redraws what changed on the stage since the last draw: only the rectangles whose
    // pixels differ (damage()), or everything after a resize, on another stage or at first.
    // True when it drew anything.
    bool drawIfChanged(const Stage& stage);
    // Shapes in motion were drawn from their resting images: one more draw shows them
    // exactly, even if nothing changes meanwhile (a window keeps one more frame coming).
    bool settling() const;
    // Always draws everything: clears to white, then draws `root` and its descendants.
    void draw(const DisplayObject& root);
    // The rectangles the last draw painted (the whole target after draw()).
    const std::vector<PixelRect>& damage() const { return damage_; }
    uint64_t framesDrawn() const { return frames_; }
    // Static shapes are kept as images of their device pixels between draws (on by default;
    // off draws every path on every frame, and frees the images).
    void setCaching(bool on);
    size_t cachedBytes() const;  // memory the kept images take
    uint64_t imagesMade() const; // images of shapes rasterised so far
    // Shapes rasterised so far: into images, or straight into the picture.
    uint64_t shapesRasterised() const;
    // Large redraws are drawn in bands on the machine's other cores (on by default; off draws
    // everything on the caller's thread, making images of shapes on first sight).
    void setBanding(bool on) { banding_ = on; }

    // Drawing ahead, while the picture is up to date and nothing moves: the images of the still
    // shapes that `frames` would show (what stays on screen across the change left out), made
    // a bounded piece at a time within the image budget (still_keeper.cpp). A new plan
    // replaces the one before; a resize drops it.
    void planAhead(const Stage& stage, const std::vector<AheadFrame>& frames);
    bool drawAheadStep(); // true while more remains
    // The last draw shows `stage` as it is now: nothing is left to draw.
    bool upToDate(const Stage& stage) const;

    // Premultiplied ARGB32 pixels, `stride()` bytes a row.
    const uint32_t* pixels() const;
    int stride() const;
    int width() const { return width_; }
    int height() const { return height_; }
    cairo_surface_t* surface() const { return surface_; }
    // Writes the last picture as a PNG file (a new file renamed into place); false on failure,
    // with the reason in `*error`.
    bool writePng(const std::string& path, std::string* error = nullptr) const;

  private:
    bool render(const DisplayObject& root, bool onlyChanges);
    void updateLayer(detail::DrawCtx& ctx);
    // Draws the redrawn rectangle `r` into `target` (the frame's pixels) over `layer`.
    void paintRect(cairo_t* cr, cairo_surface_t* target, cairo_surface_t* layer,
                   const DisplayObject& root, const PixelRect& r, detail::DrawCtx& ctx);
    // Whether `r` is large enough to be drawn in bands of rows, on several threads at once
    // (band_pool.h); inBands calls `paint` for each band, clipped to it, on a surface of its
    // own over the pixels of `target`, kept images only read.
    bool bandsPay(const PixelRect& r) const;
    using BandPaint = std::function<void(cairo_t*, const PixelRect&, detail::DrawCtx&)>;
    void inBands(cairo_surface_t* target, const PixelRect& r, detail::ShapeCache* cache,
                 const BandPaint& paint);

    cairo_surface_t* surface_ = nullptr;
    std::unique_ptr<detail::ShapeCache> cache_;
    std::unique_ptr<detail::StillKeeper> ahead_;
    std::unique_ptr<detail::DisplayList> list_, before_; // this draw's and the last one's
    std::vector<PixelRect> damage_;
    cairo_surface_t* layer_ = nullptr; // the still bottom of the picture, opaque
    std::vector<std::pair<const DisplayObject*, uint64_t>> layerItems_; // what it holds
    bool caching_ = true;
    bool banding_ = true;
    std::atomic<uint64_t> drawnStraight_{0}; // shapes rasterised straight into the picture
    int width_ = 0, height_ = 0;
    uint64_t frames_ = 0;
    uint64_t lastChanges_ = 0;
    const DisplayObject* lastRoot_ = nullptr;
    bool dirty_ = true;
};

// An opaque off-screen image for pixel tests: objects are drawn into it under a transform
// given instead of their own place, with a colour transform and a blend, and it can be
// scanned for the pixels of one colour. Premultiplied ARGB32.
class RasterImage {
  public:
    RasterImage(int width, int height, uint32_t argb); // at least 1 x 1, filled
    ~RasterImage();
    RasterImage(const RasterImage&) = delete;
    RasterImage& operator=(const RasterImage&) = delete;

    enum class Blend { Normal, Difference };
    // `m` maps the object's own space to the image's pixels.
    void draw(const DisplayObject& obj, const Matrix& m, const ColorTransform& ct, Blend blend);
    // The smallest rectangle of pixels that are exactly `argb`; all zeros when there is none.
    Rect boundsOf(uint32_t argb) const;
    int width() const;
    int height() const;

  private:
    cairo_surface_t* surface_;
};

// Draws `obj` (its own transform, visibility, alpha, colour transform and glow included) into
// `cr` under cr's current transform. For off-screen images and tools.
void renderObject(cairo_t* cr, const DisplayObject& obj);

// Encodes `surface` as a PNG and writes it as the game writes every file: a new file renamed
// into place, never written through a link. False with the reason in `*error`.
bool writeSurfacePng(cairo_surface_t* surface, const std::string& path, unsigned mode,
                     std::string* error);

// Renders every frame of one library symbol side by side (a contact sheet, frame numbers and
// labels printed under each cell) into a PNG. Returns false with a message in *error.
bool renderSheet(const Library& lib, const std::string& symbol, const std::string& png,
                 std::string* error);

// Exact hit test of one path in its own space: inside its fill (with its fill rule) or on its
// stroke, as the renderer would paint them. A path with neither paint is never hit.
bool hitPath(const Path& path, Point p);

// Text layout shared by drawing and bounds: DejaVu Sans at style.size (bold when style.bold),
// measured at unit scale like Text::contentBounds. Lines split on '\n'; the
// first baseline sits at the font ascent, each next one size * lineHeight lower; each line is
// aligned inside a box style.width wide (0: as wide as the widest line).
struct TextLine {
    std::string text;
    double x = 0;        // left of the line's advance box
    double baseline = 0; // y of the baseline
    double advance = 0;  // width of the line
};
struct TextLayout {
    std::vector<TextLine> lines;
    double ascent = 0, descent = 0;
    Rect box; // x 0 .. box width, y 0 .. lines * size * lineHeight
};
TextLayout layoutText(const TextStyle& style, const std::string& text);

} // namespace eng
