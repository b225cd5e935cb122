// What the renderer's parts share: conversions to cairo, the conservative device bounds of
// what an object paints, drawing one shape's paths, and the hash of a shape's paths.
#pragma once

#include "engine/core/display.h"
#include "engine/render/render.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>

namespace eng::detail {

cairo_matrix_t toCairo(const Matrix& m);
Matrix fromCairo(const cairo_matrix_t& c);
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
int glowWidth(double blur, double scale);        // device pixels of a glow's blur
bool usableFontSize(double size);
void drawShape(cairo_t* cr, const Shape& shape, double alpha);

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
