// Still vector art is rasterised once: a shape is kept as an image of its device pixels (for
// one device transform, up to a whole-pixel move) and blitted from then on. Images are known by
// what they show (the shape's paths and its device transform), so a shape that recurs in
// another view, or in the same view shown again, is drawn from the same image. The display
// list says which shapes are on screen; images of shapes no longer on screen stay while there
// is room (the least lately used make room first), within the renderer's one pixel budget
// (pixel_budget.h). Images may also be made ahead, for what is about to show.
#pragma once

#include "engine/core/display.h"
#include "engine/render/pixel_pool.h"

#include <cairo.h>

#include <cstdint>
#include <map>

namespace eng::detail {

class ShapeCache {
  public:
    struct Key {
        uint64_t hash;
        double a, b, c, d, fx, fy;
        auto operator<=>(const Key&) const = default;
    };
    // The key of `shape` whose paths hash to `hash`, drawn under device transform `m`.
    static Key keyOf(uint64_t hash, const cairo_matrix_t& m);
    // Whether `shape`, covering `device` on a screen of `screenArea` pixels, is worth an image:
    // a few plain fills, or a few paths over a large area, draw about as fast as their image
    // would blit, and the memory goes to detailed art instead.
    static bool worthKeeping(const Shape& shape, const Rect& device, double screenArea);

    ~ShapeCache() { clear(); }
    // Draws the shape (whose key is `key`) from its image, making the image first when there
    // is none and room for it; false when the caller must draw the shape itself. `shown` is
    // the share of the shape's pixels being drawn: a shape first redrawn in a small part (a
    // screen's background under a button that appears) is drawn straight that once, and gets
    // its image when it is drawn again.
    bool draw(cairo_t* cr, const Shape& shape, double alpha, const Key& key, double shown = 1);
    // Draws the kept image of `key`, if there is one, as draw() would, changing nothing: for
    // threads that draw at once (each reads the image through a surface of its own).
    bool drawKept(cairo_t* cr, const Key& key) const;
    // Draws the image with key `key`, made under device transform `made`, as the shape looks
    // under `now` (resampled unless it only moved by whole pixels); false when there is none.
    bool drawMoved(cairo_t* cr, const Key& key, const Matrix& made, const Matrix& now);
    // The kept image that draw() copies for `key` under `m`, or drawMoved() for a shape that
    // only moved by whole pixels, with its top-left at device pixel `*x`, `*y`: for a caller
    // that blends it itself. Null when there is none (none is made here) or it is resampled.
    cairo_surface_t* keptImage(const Key& key, const cairo_matrix_t& m, int* x, int* y);
    cairo_surface_t* movedImage(const Key& key, const Matrix& made, const Matrix& now, int* x,
                                int* y);
    bool has(const Key& key) const { return entries_.count(key) != 0; }
    // The shape with this key is on screen in the current draw: its image stays. An image of
    // a shape inside the still layer is the first to make room for another.
    void keep(const Key& key, bool layered);
    // Ends a draw: from now on, images of shapes that were not on screen in it are the first
    // to make room.
    void endFrame();
    // Between draws: makes the image of a shape about to show, drawn under device transform
    // `m`, unless there is one. Room is made only from images that were neither on screen in
    // the last draw nor made ahead since; false when there is none (or the shape makes no
    // image). An image made ahead counts as lately used as those on screen in the last draw:
    // the next draw may let it go for the shapes it shows.
    bool prepare(const Key& key, const Shape& shape, double alpha, const cairo_matrix_t& m);
    // Images rasterised since the cache was made.
    uint64_t made() const { return made_; }
    void clear();
    size_t bytes() const { return bytes_; }
    // Kept images take at most their share of the pixel budget at w x h, so that a busy view
    // costs memory in proportion to the screen, not to the number of its shapes.
    void setScreen(int w, int h);
    size_t budget() const { return budget_; }

  private:
    struct Entry {
        cairo_surface_t* image;
        double dx, dy; // image origin relative to the translation rounded down to whole pixels
        size_t bytes;
        uint64_t kept;
        bool layered = false;
    };
    using Entries = std::map<Key, Entry>;
    // Paints `image` (the entry's own, or a surface over its pixels) where the entry's shape
    // lies under the current transform, at whole pixels.
    static void paintImage(cairo_t* cr, cairo_surface_t* image, const Entry& e);
    Entries::iterator make(const Key& key, const Shape& shape, double alpha,
                           const cairo_matrix_t& m, uint64_t spareFrom);
    // Releases images last kept before draw `spareFrom`, the least lately used first, until
    // `bytes` more fit; false when they do not.
    bool makeRoom(size_t bytes, uint64_t spareFrom);
    void release(Entries::iterator it);

    static constexpr double kMaxArea = 4096.0 * 4096; // device pixels of one image
    PixelPool pool_;           // before the entries: their images hand their pixels back to it
    size_t budget_ = 4u << 20; // bytes of images in all
    Entries entries_;
    // Shapes drawn straight for a small part: the draw that did so first, and the last draw
    // they were on screen in.
    struct Passed {
        uint64_t since, seen;
    };
    std::map<Key, Passed> passed_;
    size_t bytes_ = 0;
    uint64_t frame_ = 1;
    uint64_t made_ = 0;
};

} // namespace eng::detail
