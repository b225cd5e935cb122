// A redrawn rectangle starts as a copy of the still layer; when the first thing drawn over it
// there is a kept image copied at whole pixels (a sprite that moves over still art), the copy
// and the image's blend are one pass over the pixels: each pixel is read and written once
// instead of copied and then blended again. The pixels are those of cairo's copy and blend.
#pragma once

#include "engine/render/display_list.h"
#include "engine/render/render.h"
#include "engine/render/shape_cache.h"

#include <cairo.h>

#include <cstddef>

namespace eng::detail {

// Whether this machine blends in one pass faster than cairo copies and blends in two.
bool onePassBlendPays();

// Writes the rectangle `r` of `target` (ARGB32) as the opaque `layer` (RGB24, the target's
// size) with `image` (ARGB32, premultiplied, its top-left at device pixel `ix`, `iy`) blended
// over it: exactly what copying the layer and then painting the image over it gives. Wherever
// the image does not reach, the layer alone. `vector` off takes the plain per-pixel loop.
void blendOverLayer(cairo_surface_t* target, cairo_surface_t* layer, const PixelRect& r,
                    cairo_surface_t* image, int ix, int iy, bool vector = true);

// Paints the redrawn rectangle `r` with the layer and the first of `items` from `from` on
// that shows in it, when that one is a shape drawn from its kept image at whole pixels; true
// with `*next` the first item still to draw. False when it painted nothing: the caller copies
// the layer and draws from `from` on, as it would anyway.
bool paintLayerWithFirstImage(cairo_surface_t* target, cairo_surface_t* layer,
                              const DisplayList& list, size_t from, const PixelRect& r,
                              ShapeCache& cache, size_t* next);

} // namespace eng::detail
