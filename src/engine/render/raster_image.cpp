// RasterImage: an opaque off-screen image for pixel tests.
#include "engine/render/draw_internal.h"

#include <algorithm>

namespace eng {

using namespace detail;

RasterImage::RasterImage(int width, int height, uint32_t argb)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1),
                                          std::max(height, 1))) {
    cairo_t* cr = cairo_create(surface_);
    // SOURCE replaces the pixels, alpha included, instead of blending over them. `argb` is taken
    // as not premultiplied, and cairo premultiplies it on painting: 0x80FF0000 is stored with red
    // near 0x80, not 0xFF.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0,
                          (argb & 255) / 255.0, (argb >> 24) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

RasterImage::~RasterImage() {
    cairo_surface_destroy(surface_);
}

int RasterImage::width() const {
    return cairo_image_surface_get_width(surface_);
}
int RasterImage::height() const {
    return cairo_image_surface_get_height(surface_);
}

void RasterImage::draw(const DisplayObject& obj, const Matrix& m, const ColorTransform& ct,
                       Blend blend) {
    cairo_t* cr = cairo_create(surface_);
    cairo_operator_t op =
        blend == Blend::Difference ? CAIRO_OPERATOR_DIFFERENCE : CAIRO_OPERATOR_OVER;
    cairo_matrix_t cm = toCairo(m);
    // Offsets that saturate every channel give each drawn pixel one opaque colour, whatever
    // paints it: the object is drawn straight in that colour, each pixel in or out.
    auto saturates = [](double off) { return off >= 255 || off <= -255; };
    if (saturates(ct.rOff) && saturates(ct.gOff) && saturates(ct.bOff) && ct.aOff >= 255) {
        // With offsets of 255, -255 and 255 for red, green and blue, the colour is 0xFFFF00FF. The
        // alpha byte is set in every such colour, so it differs from the 0 put back after the
        // object is drawn.
        g_flatColour = 0xFF000000u | (ct.rOff > 0 ? 0xFF0000u : 0) | (ct.gOff > 0 ? 0xFF00u : 0) |
                       (ct.bOff > 0 ? 0xFFu : 0);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(cr, op);
        cairo_set_matrix(cr, &cm);
        drawObjectAt(cr, obj, Matrix{}, nullptr);
        g_flatColour = 0;
    } else {
        // The object is first composed alone in a group, so the colour transform and the blend act
        // once on the finished picture and not on each of its overlapping parts.
        cairo_push_group(cr);
        cairo_set_matrix(cr, &cm);
        drawObjectAt(cr, obj, Matrix{}, nullptr);
        cairo_identity_matrix(cr);
        cairo_pattern_t* pat = cairo_pop_group(cr);
        if (!ct.identity()) applyColorTransform(pat, ct);
        cairo_set_operator(cr, op);
        cairo_set_source(cr, pat);
        cairo_paint(cr);
        cairo_pattern_destroy(pat);
    }
    cairo_destroy(cr);
    // boundsOf reads the image's memory directly, so cairo's pending drawing has to reach it
    // first.
    cairo_surface_flush(surface_);
}

// Compares stored pixels, which are premultiplied, so a translucent `argb` must be given in that
// form too.
Rect RasterImage::boundsOf(uint32_t argb) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int w = width(), h = height(), stride = cairo_image_surface_get_stride(surface_);
    // The edges start inside out, so the first match sets all four, and `right` still at -1 means
    // no match. One match at (3, 5) gives x 3, y 5 and a size of 1 x 1.
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x)
            if (row[x] == argb) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    }
    if (right < 0) return Rect{};
    return Rect{double(left), double(top), double(right - left + 1), double(bottom - top + 1)};
}

} // namespace eng
