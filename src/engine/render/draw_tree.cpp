// Drawing the display tree: objects with their transforms, clips, groups and colour
// transforms, and the leaves (shapes, text, bitmaps).
#include "engine/render/display_list.h"
#include "engine/render/draw_internal.h"
#include "engine/render/shape_cache.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace eng {

namespace detail {

void applyColorTransform(cairo_pattern_t* pattern, const ColorTransform& ct) {
    cairo_surface_t* target = nullptr;
    if (cairo_pattern_get_surface(pattern, &target) != CAIRO_STATUS_SUCCESS || !target) return;
    cairo_surface_t* img = cairo_surface_map_to_image(target, nullptr);
    if (cairo_image_surface_get_format(img) == CAIRO_FORMAT_ARGB32) {
        cairo_surface_flush(img);
        unsigned char* data = cairo_image_surface_get_data(img);
        int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
        int stride = cairo_image_surface_get_stride(img);
        auto channel = [](double v) {
            return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
        };
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
            for (int x = 0; x < w; ++x) {
                uint32_t px = row[x];
                uint32_t a = px >> 24;
                if (a == 0) continue; // nothing drawn here: offsets do not fill it
                double un = 255.0 / a;
                double r = ((px >> 16) & 255) * un, g = ((px >> 8) & 255) * un, b = (px & 255) * un;
                uint32_t na = channel(a * ct.aMul + ct.aOff);
                double k = na / 255.0;
                uint32_t nr = channel(channel(r * ct.rMul + ct.rOff) * k);
                uint32_t ng = channel(channel(g * ct.gMul + ct.gOff) * k);
                uint32_t nb = channel(channel(b * ct.bMul + ct.bOff) * k);
                row[x] = na << 24 | nr << 16 | ng << 8 | nb;
            }
        }
        cairo_surface_mark_dirty(img);
    }
    cairo_surface_unmap_image(target, img);
}

void drawShape(cairo_t* cr, const Shape& shape, double alpha) {
    for (const Path& p : shape.paths) {
        bool fill = p.fill.kind != Paint::None, stroke = p.stroke.kind != Paint::None;
        if ((!fill && !stroke) || p.cmds.empty()) continue;
        tracePath(cr, p);
        if (fill) {
            cairo_set_fill_rule(cr, p.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            setPaint(cr, p.fill, alpha);
            if (stroke)
                cairo_fill_preserve(cr);
            else
                cairo_fill(cr);
        }
        if (stroke) {
            setStrokeStyle(cr, p);
            setPaint(cr, p.stroke, alpha);
            cairo_stroke(cr);
        }
    }
}

void drawText(cairo_t* cr, const Text& text, double alpha) {
    if (text.text().empty() || !usableFontSize(text.style.size)) return;
    TextLayout layout = layoutText(text.style, text.text());
    setFont(cr, text.style);
    setRgb(cr, text.style.rgb, alpha);
    for (const TextLine& line : layout.lines) {
        if (line.text.empty()) continue;
        cairo_move_to(cr, line.x, line.baseline);
        cairo_show_text(cr, line.text.c_str());
    }
    cairo_new_path(cr);
}

void drawBitmap(cairo_t* cr, const Bitmap& bmp, double alpha) {
    const Image* img = bmp.image.get();
    if (!img || img->width <= 0 || img->height <= 0 ||
        img->pixels.size() < size_t(img->width) * img->height)
        return;
    // Cairo only reads from a source surface; the const_cast never leads to a write.
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(img->pixels.data())),
        CAIRO_FORMAT_ARGB32, img->width, img->height, img->width * 4);
    // Padded and clipped to the image, so that smoothing never fades its edges outwards.
    cairo_save(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, img->width, img->height);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr); // lets go of the surface before it is destroyed
    cairo_surface_destroy(s);
}

// How much of `bounds` the redrawn `area` holds, from 0 to 1.
double shownShare(const Rect& bounds, const Rect& area) {
    const double whole = bounds.w * bounds.h;
    if (bounds.isNull || !(whole > 0)) return 1;
    const Rect in = intersection(bounds, area);
    return in.isNull ? 0 : std::min(1.0, in.w * in.h / whole);
}

void drawContent(cairo_t* cr, const DisplayObject& obj, double alpha, const DrawCtx* ctx) {
    if (const Container* c = obj.asContainer()) {
        for (const ObjPtr& child : c->children())
            drawObject(cr, *child, ctx);
    } else if (auto* shape = dynamic_cast<const Shape*>(&obj)) {
        const DisplayList::ObjectInfo* info = ctx && ctx->list ? ctx->list->info(shape) : nullptr;
        if (!info) {
            // Off the target (a panel parked outside the screen): nothing to draw or keep.
            if (!deviceBounds(*shape, currentMatrix(cr), false).intersects(deviceClip(cr))) return;
            drawShape(cr, *shape, alpha);
            return;
        }
        // Shapes go through their image, made on first sight; one that moves is drawn from
        // the image of where it was until it rests.
        bool cached = false;
        if (ctx->cache && g_inBand)
            cached = info->hasImage && !info->moving && ctx->cache->drawKept(cr, info->cacheKey);
        else if (ctx->cache && info->moving)
            cached = ctx->cache->drawMoved(cr, info->imageKey, info->imageDevice, info->device);
        else if (ctx->cache && info->hasImage)
            cached = ctx->cache->draw(cr, *shape, alpha, info->cacheKey,
                                      shownShare(info->bounds, ctx->area));
        if (!cached) {
            drawShape(cr, *shape, alpha);
            if (ctx->straight) ctx->straight->fetch_add(1, std::memory_order_relaxed);
        }
    } else if (auto* text = dynamic_cast<const Text*>(&obj)) {
        drawText(cr, *text, alpha);
    } else if (auto* bmp = dynamic_cast<const Bitmap*>(&obj)) {
        drawBitmap(cr, *bmp, alpha);
    }
}

void drawObject(cairo_t* cr, const DisplayObject& obj, const DrawCtx* ctx) {
    const std::optional<Rect>& clip = obj.clipRect(); // in the parent's space
    if (!clip) return drawObjectAt(cr, obj, obj.matrix(), ctx);
    cairo_save(cr);
    cairo_rectangle(cr, clip->x, clip->y, clip->w, clip->h);
    cairo_clip(cr);
    drawObjectAt(cr, obj, obj.matrix(), ctx);
    cairo_restore(cr);
}

// Draws `obj` as if `own` were its transform.
void drawObjectAt(cairo_t* cr, const DisplayObject& obj, const Matrix& own, const DrawCtx* ctx) {
    if (!obj.visible() || !(obj.alpha() > 0)) return;
    if (ctx && ctx->list) { // what the list knows paints nothing here is not walked into
        const DisplayList::ObjectInfo* info = ctx->list->info(&obj);
        if (info && !info->bounds.intersects(ctx->area)) return;
    }
    if (!drawable(own)) return;
    cairo_save(cr);
    cairo_matrix_t cm = toCairo(own);
    cairo_transform(cr, &cm);
    static const ColorTransform kNone;
    static const std::optional<Glow> kNoGlow;
    const ColorTransform& ct = g_flatColour ? kNone : obj.colorTransform();
    const std::optional<Glow>& glow = g_flatColour ? kNoGlow : obj.glow();
    double alpha = g_flatColour ? 1.0 : std::min(obj.alpha(), 1.0);
    // A container's alpha and any colour transform apply to the object as one picture; a
    // leaf's alpha multiplies its paints directly.
    bool group =
        !ct.identity() || (alpha < 1 && (obj.asContainer() != nullptr || glow.has_value()));
    if (group) {
        // Keep the group to the object's own pixels, not the whole target.
        Rect dev = deviceBounds(obj, currentMatrix(cr));
        int x, y, w, h;
        if (!dev.isNull) pixelOverlap(dev, deviceClip(cr), &x, &y, &w, &h);
        if (dev.isNull || w <= 0 || h <= 0) {
            cairo_restore(cr);
            return;
        }
        // (Not inside save/restore: that would restore the clip away again.)
        cairo_matrix_t user;
        cairo_get_matrix(cr, &user);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, x, y, w, h);
        cairo_clip(cr);
        cairo_set_matrix(cr, &user);
        cairo_push_group(cr);
    }
    double direct = group ? 1 : alpha;
    if (glow) drawGlow(cr, obj, *glow, direct);
    drawContent(cr, obj, direct, ctx);
    if (group) {
        cairo_pattern_t* pat = cairo_pop_group(cr);
        if (!ct.identity()) applyColorTransform(pat, ct);
        cairo_set_source(cr, pat);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pattern_destroy(pat);
    }
    cairo_restore(cr);
}

} // namespace detail

using namespace detail;

void renderObject(cairo_t* cr, const DisplayObject& obj) {
    drawObject(cr, obj, nullptr);
}

} // namespace eng
