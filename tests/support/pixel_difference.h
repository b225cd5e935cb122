// How far two pictures of the renderer are apart: the largest difference of a colour channel
// (and of alpha, where asked), per pixel and over a whole picture.
#pragma once

#include "engine/render/render.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Row `y` of the renderer's last picture.
inline const uint32_t* pixelRow(const eng::Renderer& r, int y) {
    return r.pixels() + size_t(y) * size_t(r.stride() / 4);
}

// The renderer's last picture, row after row, as a copy that outlives the next draw.
inline std::vector<uint32_t> pixelsOf(const eng::Renderer& r) {
    std::vector<uint32_t> out;
    out.reserve(size_t(r.width()) * size_t(r.height()));
    for (int y = 0; y < r.height(); ++y)
        out.insert(out.end(), pixelRow(r, y), pixelRow(r, y) + r.width());
    return out;
}

inline int channelDifference(uint32_t a, uint32_t b, bool alphaToo = false) {
    int worst = 0;
    for (int shift = 0; shift < (alphaToo ? 32 : 24); shift += 8)
        worst = std::max(worst, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
    return worst;
}

// Over two pictures of the same size.
inline int worstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                           bool alphaToo = false) {
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, channelDifference(a[i], b[i], alphaToo));
    return worst;
}

inline int worstDifference(const eng::Renderer& a, const eng::Renderer& b, bool alphaToo = false) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            worst =
                std::max(worst, channelDifference(pixelRow(a, y)[x], pixelRow(b, y)[x], alphaToo));
    return worst;
}

// Against a cairo ARGB32 surface of the renderer's size (a picture cairo drew itself).
inline int worstDifference(const eng::Renderer& a, cairo_surface_t* b, bool alphaToo = false) {
    cairo_surface_flush(b);
    const unsigned char* data = cairo_image_surface_get_data(b);
    const size_t stride = size_t(cairo_image_surface_get_stride(b));
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < a.width(); ++x)
            worst = std::max(worst, channelDifference(pixelRow(a, y)[x], row[x], alphaToo));
    }
    return worst;
}
