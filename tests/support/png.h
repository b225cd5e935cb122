// Small PNGs made in memory, for servers that hand out icons and for the icon decoder.
#pragma once

#include <cairo.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

inline std::string pngOfSize(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.2, 0.5, 0.7);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string out;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int n) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), n);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

// A PNG as a careful encoder writes it, with the chunks an icon may carry around its pixels:
// gamma, chromaticities, physical size, a time stamp and a text before the pixels, which are
// spread over IDAT chunks of at most 64 bytes; so that a cut falls inside every kind of chunk.
// A palette image carries its transparency (tRNS) too.
inline std::string pngWithChunks(int w, int h, bool palette, bool interlaced) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    png_set_compression_buffer_size(png, 64);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[4] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {240, 240, 240}};
    png_byte alphas[2] = {0, 128};
    if (palette) {
        png_set_PLTE(png, info, colours, 4);
        png_set_tRNS(png, info, alphas, 2, nullptr);
    }
    png_set_gAMA(png, info, 1 / 2.2);
    png_set_cHRM(png, info, 0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
    png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
    char key[] = "Title", text[] = "An icon of the promotion server";
    png_text comment{};
    comment.compression = PNG_TEXT_COMPRESSION_NONE;
    comment.key = key;
    comment.text = text;
    png_set_text(png, info, &comment, 1);
    png_time stamp{2024, 5, 6, 7, 8, 9};
    png_set_tIME(png, info, &stamp);
    png_write_info(png, info);
    const size_t bytesPerPixel = palette ? 1 : 4;
    std::vector<png_byte> pixels(size_t(w) * size_t(h) * bytesPerPixel);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = png_byte(palette ? (i * 7 / 5) % 4 : (i * 37 + i / 3) % 251);
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[size_t(y)] = pixels.data() + size_t(y) * size_t(w) * bytesPerPixel;
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Where each chunk of a PNG begins: its offset and its four-letter type.
struct PngChunk {
    size_t offset;
    std::string type;
};
inline std::vector<PngChunk> pngChunks(const std::string& png) {
    std::vector<PngChunk> out;
    auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(png[i])); };
    for (size_t at = 8; at + 8 <= png.size();) {
        uint32_t len = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        out.push_back({at, png.substr(at + 4, 4)});
        at += 12 + len;
    }
    return out;
}
