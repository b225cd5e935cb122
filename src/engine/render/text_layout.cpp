// Fonts and text layout, shared by drawing, bounds and hit tests.
#include "engine/render/draw_internal.h"

#include "engine/core/utf8.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace eng {

namespace detail {

// Fonts: DejaVu Sans, opened straight from its file with FreeType (no font search at
// start-up), or through cairo's toy API when the file is not where the package puts it; with
// the image surface's default options. The layout is measured at unit scale, as
// Text::contentBounds measures it, so that bounds, hit tests and alignment agree; drawn at
// another scale, hinting moves a line's glyphs by a fraction of a pixel each.
cairo_font_face_t* openFace(const char* file, cairo_font_weight_t weight) {
    static FT_Library ft = [] {
        FT_Library lib = nullptr;
        return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
    }();
    FT_Face face = nullptr;
    if (ft && FT_New_Face(ft, file, 0, &face) == 0)
        return cairo_ft_font_face_create_for_ft_face(face, 0); // kept for the whole run
    return cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, weight);
}

cairo_font_face_t* fontFace(bool bold) {
    static cairo_font_face_t* regular =
        openFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", CAIRO_FONT_WEIGHT_NORMAL);
    static cairo_font_face_t* heavy =
        openFace("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", CAIRO_FONT_WEIGHT_BOLD);
    return bold ? heavy : regular;
}

bool usableFontSize(double size) {
    return std::isfinite(size) && size > 0 && size < 10000;
}

void setFont(cairo_t* cr, const TextStyle& style) {
    cairo_set_font_face(cr, fontFace(style.bold));
    cairo_set_font_size(cr, style.size);
}

} // namespace detail

using namespace detail;

TextLayout layoutText(const TextStyle& style, const std::string& text) {
    TextLayout out;
    out.box = Rect{0, 0, std::max(style.width, 0.0), 0};
    if (!usableFontSize(style.size)) return out;
    cairo_t* cr = scratch();
    cairo_save(cr);
    setFont(cr, style);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    out.ascent = fe.ascent;
    out.descent = fe.descent;
    double advanceStep = style.size * style.lineHeight;
    double widest = 0;
    size_t start = 0;
    for (int i = 0;; ++i) {
        size_t end = text.find('\n', start);
        TextLine line;
        line.text = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // cairo stops drawing the whole frame at the first text that is not UTF-8: a bad byte
        // shows as U+FFFD instead, wherever the text came from.
        if (!isValidUtf8(line.text)) line.text = repairUtf8(line.text);
        line.baseline = fe.ascent + i * advanceStep;
        if (!line.text.empty()) {
            cairo_text_extents_t te;
            cairo_text_extents(cr, line.text.c_str(), &te);
            line.advance = te.x_advance;
        }
        widest = std::max(widest, line.advance);
        out.lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    cairo_restore(cr);
    double boxWidth = style.width > 0 ? style.width : widest;
    for (TextLine& line : out.lines) {
        if (style.align == TextStyle::Center)
            line.x = (boxWidth - line.advance) / 2;
        else if (style.align == TextStyle::Right)
            line.x = boxWidth - line.advance;
    }
    out.box = Rect{0, 0, boxWidth, advanceStep * double(out.lines.size())};
    return out;
}

} // namespace eng
