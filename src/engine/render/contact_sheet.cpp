// Contact sheets: every frame of one library symbol side by side, in a PNG.
#include "engine/render/draw_internal.h"

#include "engine/core/clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace eng {

using namespace detail;

// Builds the symbol once, steps that one object through its frames to measure them, fixes a scale
// and grid that suit them all, then steps through again to draw each frame in its own captioned
// cell. Frames count from 1, and an object that is no clip counts as a single frame. Failures come
// back as false, with the reason in `error` when the caller gave one.
bool renderSheet(const Library& lib, const std::string& symbol, const std::string& png,
                 std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    const SymbolDef* def = lib.find(symbol);
    if (!def) return fail("no symbol '" + symbol + "' in the library");
    try {
        ObjPtr obj = lib.build(symbol);
        auto* clip = dynamic_cast<Clip*>(obj.get());
        int frames = clip ? std::max(1, clip->totalFrames()) : 1;
        auto show = [&](int frame) {
            if (clip) clip->gotoAndStop(frame);
        };

        // One frame of reference for all cells: the union of every frame's bounds.
        Rect art = Rect::null();
        // The clip has to stand on a frame before that frame can be measured, so this pass leaves
        // it on the last one.
        for (int f = 1; f <= frames; ++f) {
            show(f);
            art.unite(deviceBounds(*obj, obj->matrix()));
        }
        // Empty art gets a unit square, which keeps the divisions by `longest` below away from
        // zero.
        if (art.isNull || art.w <= 0 || art.h <= 0) art = Rect{0, 0, 1, 1};

        std::map<int, std::string> labels;
        // Several names on one frame are joined with commas.
        for (const auto& [name, frame] : def->labels)
            labels[frame] += (labels[frame].empty() ? "" : ", ") + name;

        const double pad = 8, gap = 6, labelH = 20, headerH = 28, maxRow = 4000, maxSide = 16000;
        double longest = std::max(art.w, art.h);
        // A longest side of 2400 is drawn at 0.5, one of 60 at 2, and one of 20 at 4, where the
        // cap holds.
        double scale = longest > 1200  ? 1200 / longest
                       : longest < 120 ? std::min(4.0, 120 / longest)
                                       : 1.0;
        int cols = 1, rows = 1, sheetW = 0, sheetH = 0;
        double cellW = 0, cellH = 0;
        // Padding and label height don't shrink with the scale, so the grid is worked out afresh
        // each round. For 40 frames of 200 x 200 at scale 1, cells are 216 x 236, giving 17
        // columns, 3 rows and a sheet of 3780 x 760. Below 0.02 the loop ends whether or not the
        // sheet fits.
        for (;;) {
            cellW = std::ceil(art.w * scale) + 2 * pad;
            cellH = std::ceil(art.h * scale) + 2 * pad + labelH;
            // One column remains even when a cell is wider than the row limit.
            cols = std::clamp(static_cast<int>((maxRow - gap) / (cellW + gap)), 1, frames);
            rows = (frames + cols - 1) / cols;
            sheetW = static_cast<int>(std::max(gap + cols * (cellW + gap), 320.0));
            sheetH = static_cast<int>(headerH + gap + rows * (cellH + gap));
            if ((sheetW <= maxSide && sheetH <= maxSide) || scale < 0.02) break;
            scale *= 0.8;
        }

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheetW, sheetH);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_paint(cr);

        TextStyle caption;
        caption.size = 14;
        caption.bold = true;
        setFont(cr, caption);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        char info[64];
        std::snprintf(info, sizeof info, "  %d frame%s  scale %.2f", frames, frames == 1 ? "" : "s",
                      scale);
        cairo_move_to(cr, gap, 19);
        cairo_show_text(cr, (symbol + info).c_str());

        caption.size = 12;
        caption.bold = false;
        for (int f = 1; f <= frames; ++f) {
            int i = f - 1;
            double cx = gap + (i % cols) * (cellW + gap),
                   cy = headerH + gap + (i / cols) * (cellH + gap);
            cairo_save(cr);
            cairo_rectangle(cr, cx, cy, cellW, cellH);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            // The clip is set before the translate and scale, in sheet coordinates, and keeps art
            // off the label strip.
            cairo_rectangle(cr, cx, cy, cellW, cellH - labelH);
            cairo_clip(cr);
            // The shared top left corner of all frames lands at the padding, so movement between
            // frames stays visible from cell to cell.
            cairo_translate(cr, cx + pad - art.x * scale, cy + pad - art.y * scale);
            cairo_scale(cr, scale, scale);
            show(f);
            drawObject(cr, *obj, nullptr);
            cairo_restore(cr);

            std::string label = std::to_string(f);
            if (auto it = labels.find(f); it != labels.end()) label += "  " + it->second;
            cairo_save(cr);
            cairo_rectangle(cr, cx, cy + cellH - labelH, cellW, labelH);
            cairo_clip(cr);
            setFont(cr, caption);
            cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
            cairo_move_to(cr, cx + 4, cy + cellH - 6);
            cairo_show_text(cr, label.c_str());
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        std::string why;
        // The surface must outlive this call, as its pixels are what gets written.
        const bool saved = writeSurfacePng(surface, png, 0644, &why);
        cairo_surface_destroy(surface);
        if (!saved) return fail("cannot write " + png + ": " + why);
        return true;
    } catch (const std::exception& e) {
        return fail(std::string("cannot render '") + symbol + "': " + e.what());
    }
}

} // namespace eng
