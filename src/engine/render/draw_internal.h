// What the renderer's parts share: conversions to cairo, the conservative device bounds of
// what an object paints, paints, paths and fonts into cairo, drawing objects of the tree, and
// the hash of a shape's paths.
#pragma once

#include "engine/core/display.h"
#include "engine/render/render.h"

#include <cairo.h>

#include <atomic>

#include <cstdint>
#include <cstring>

namespace eng::detail {

// What a draw of the renderer's knows beyond the tree: the still-shape cache, the list of
// what is on screen (bounds and hashes, worked out once per draw) and the rectangle being
// redrawn. Off-screen drawing (pixel tests, glows, sheets) has none.
struct DrawCtx {
    ShapeCache* cache = nullptr;
    const DisplayList* list = nullptr;
    Rect area;
    std::atomic<uint64_t>* straight = nullptr; // counts shapes rasterised straight
};

// Another cairo surface over the pixels of image surface `s`, for one thread's own use: cairo
// and pixman count the uses of a surface without locks, so threads that draw at once share
// pixels, never a surface. The caller destroys it; `s` must outlive it.
inline cairo_surface_t* surfaceOver(cairo_surface_t* s) {
    return cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(s), cairo_image_surface_get_format(s),
        cairo_image_surface_get_width(s), cairo_image_surface_get_height(s),
        cairo_image_surface_get_stride(s));
}

// --- geometry (geometry.cpp) ---
cairo_matrix_t toCairo(const Matrix& m);
Matrix fromCairo(const cairo_matrix_t& c);
Matrix currentMatrix(cairo_t* cr);
// A transform cairo can draw through: finite and invertible.
bool drawable(const Matrix& m);
double scaleX(const Matrix& m);
double scaleY(const Matrix& m);
// Device-space bounds of what drawing `obj` can touch, where `m` maps obj's own space to the
// device (its own matrix included). Conservative: control points, stroke widths, glyph
// overhang and glow spread all count.
Rect deviceBounds(const DisplayObject& obj, const Matrix& m, bool ownGlow = true);
Rect intersection(const Rect& a, const Rect& b); // null when they miss
Rect pointsBounds(const Path& path);             // of its points, control points included
Rect inflate(Rect r, double dx, double dy);
int glowWidth(double blur, double scale); // device pixels of a glow's blur
Rect deviceClip(cairo_t* cr);             // where cairo may still paint, in device pixels
// Whole pixels covering both rectangles' overlap; empty (w or h <= 0) when they miss.
void pixelOverlap(const Rect& a, const Rect& b, int* x, int* y, int* w, int* h);

// --- paints (paint.cpp) ---
// While set (opaque ARGB), every paint is this one colour and objects draw as if fully opaque.
extern constinit thread_local uint32_t g_flatColour;
// Set while this thread draws a band of a large redraw, other threads drawing other bands:
// kept images are only read then, none is made or let go.
extern constinit thread_local bool g_inBand;
void setRgb(cairo_t* cr, uint32_t rgb, double alpha);
void setPaint(cairo_t* cr, const Paint& p, double alpha);

// --- paths (path.cpp) ---
void tracePath(cairo_t* cr, const Path& path);
void setStrokeStyle(cairo_t* cr, const Path& path);
// A 1x1 context for measuring text and testing paths, reset for each use.
cairo_t* scratch();

// --- fonts (text_layout.cpp) ---
bool usableFontSize(double size);
void setFont(cairo_t* cr, const TextStyle& style);

// --- drawing the tree (draw_tree.cpp, glow.cpp) ---
void applyColorTransform(cairo_pattern_t* pattern, const ColorTransform& ct);
void drawShape(cairo_t* cr, const Shape& shape, double alpha);
void drawGlow(cairo_t* cr, const DisplayObject& obj, const Glow& glow, double alpha);
void drawContent(cairo_t* cr, const DisplayObject& obj, double alpha, const DrawCtx* ctx);
void drawObject(cairo_t* cr, const DisplayObject& obj, const DrawCtx* ctx);
// Draws `obj` as if `own` were its transform.
void drawObjectAt(cairo_t* cr, const DisplayObject& obj, const Matrix& own, const DrawCtx* ctx);

// --- hashes (shape_cache.cpp) ---
// Folds `v` into the hash `h` (inline: a draw's list mixes a few dozen values an object).
inline void mix(uint64_t& h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}
inline void mix(uint64_t& h, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    mix(h, bits);
}
void mix(uint64_t& h, const Paint& p);
// Everything about a shape's paths that decides its pixels, drawn at `alpha`.
uint64_t hashOf(const std::vector<Path>& paths, double alpha);

} // namespace eng::detail
