// Still vector art is rasterised once: a shape is kept as an image of its device pixels (for
// one device transform, up to a whole-pixel move) and blitted from then on. The display list
// says which shapes are on screen; images of shapes no longer on screen are released at the
// end of each draw, so the cache holds the current view within a budget of a few screens.
#pragma once

#include "engine/core/display.h"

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
    // Releases the images of shapes that were not on screen in this draw.
    void endFrame();
    void clear();
    size_t bytes() const { return bytes_; }
    // Kept images take at most a few screens' worth, so that a busy view costs memory in
    // proportion to the screen, not to the number of its shapes.
    void setScreen(int w, int h);

  private:
    struct Entry {
        cairo_surface_t* image;
        double dx, dy; // image origin relative to the translation rounded down to whole pixels
        size_t bytes;
        uint64_t kept;
        bool layered = false;
    };
    using Entries = std::map<Key, Entry>;
    Entries::iterator make(const Key& key, const Shape& shape, double alpha,
                           const cairo_matrix_t& m);

    static constexpr double kMaxArea = 4096.0 * 4096; // device pixels of one image
    size_t budget_ = 96u << 20;                       // bytes of images in all
    Entries entries_;
    // Shapes drawn straight for a small part: the draw that did so first, and the last draw
    // they were on screen in.
    struct Passed {
        uint64_t since, seen;
    };
    std::map<Key, Passed> passed_;
    size_t bytes_ = 0;
    uint64_t frame_ = 1;
};

} // namespace eng::detail
