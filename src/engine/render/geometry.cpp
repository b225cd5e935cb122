// Geometry between the display tree and cairo: matrices both ways, the conservative device
// bounds of what an object paints, and the rectangles a draw clips and groups to.
#include "engine/render/draw_internal.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace detail {

cairo_matrix_t toCairo(const Matrix& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return c;
}

Matrix fromCairo(const cairo_matrix_t& c) {
    return {c.xx, c.yx, c.xy, c.yy, c.x0, c.y0};
}

Matrix currentMatrix(cairo_t* cr) {
    cairo_matrix_t c;
    cairo_get_matrix(cr, &c);
    return fromCairo(c);
}

// A transform cairo can draw through: finite and invertible. Anything else (a scale of 0
// while a clip flips, say) draws nothing and must not put the context into an error state.
bool drawable(const Matrix& m) {
    double det = m.a * m.d - m.b * m.c;
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty) && std::fabs(det) > 1e-12;
}

double scaleX(const Matrix& m) {
    return std::hypot(m.a, m.b);
}
double scaleY(const Matrix& m) {
    return std::hypot(m.c, m.d);
}

Rect pointsBounds(const Path& path) {
    Rect r = Rect::null();
    for (const PathCmd& c : path.cmds) {
        int n = c.op == PathCmd::Cubic ? 3 : c.op == PathCmd::Close ? 0 : 1;
        for (int i = 0; i < n; ++i)
            r.include(c.p[i]);
    }
    return r;
}

Rect inflate(Rect r, double dx, double dy) {
    if (r.isNull) return r;
    return {r.x - dx, r.y - dy, r.w + 2 * dx, r.h + 2 * dy};
}

int glowWidth(double blur, double scale) {
    double w = blur * scale;
    if (!std::isfinite(w) || w < 1) return 1;
    return static_cast<int>(std::lround(std::min(w, 512.0)));
}

// Device-space bounds of what drawing `obj` can touch, where `m` maps obj's own space to the
// device (its own matrix included). Conservative: control points, stroke widths, glyph
// overhang and glow spread all count.
Rect deviceBounds(const DisplayObject& obj, const Matrix& m, bool ownGlow) {
    if (!obj.visible() || !(obj.alpha() > 0) || !drawable(m)) return Rect::null();
    Rect out = Rect::null();
    double s = std::max(scaleX(m), scaleY(m));
    if (const Container* c = obj.asContainer()) {
        for (const ObjPtr& child : c->children())
            out.unite(deviceBounds(*child, child->matrix().then(m)));
    } else if (auto* shape = dynamic_cast<const Shape*>(&obj)) {
        for (const Path& p : shape->paths) {
            if (p.fill.kind == Paint::None && p.stroke.kind == Paint::None) continue;
            Rect r = m.apply(pointsBounds(p));
            double pad = 1;
            if (p.stroke.kind != Paint::None) pad += std::max(p.strokeWidth, 1.0) / 2 * s + 1;
            out.unite(inflate(r, pad, pad));
        }
    } else if (auto* text = dynamic_cast<const Text*>(&obj)) {
        if (!text->text().empty() && usableFontSize(text->style.size)) {
            Rect box = layoutText(text->style, text->text()).box;
            double pad = text->style.size * 0.3;
            out = inflate(m.apply(inflate(box, pad, pad)), 1, 1);
        }
    } else if (auto* bmp = dynamic_cast<const Bitmap*>(&obj)) {
        if (bmp->image && bmp->image->width > 0 && bmp->image->height > 0)
            out = inflate(
                m.apply(Rect{0, 0, double(bmp->image->width), double(bmp->image->height)}), 1, 1);
    }
    if (ownGlow && obj.glow() && !out.isNull) {
        const Glow& g = *obj.glow();
        out = inflate(out, glowWidth(g.blurX, scaleX(m)) / 2 + 2.0,
                      glowWidth(g.blurY, scaleY(m)) / 2 + 2.0);
    }
    return out;
}

Rect intersection(const Rect& a, const Rect& b) {
    if (a.isNull || b.isNull) return Rect::null();
    double l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    double r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
    if (r < l || btm < t) return Rect::null();
    return {l, t, r - l, btm - t};
}

// The device rectangle cairo may still paint in, in whole pixels.
Rect deviceClip(cairo_t* cr) {
    double x1, y1, x2, y2;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    return {x1, y1, x2 - x1, y2 - y1};
}

// Whole pixels covering both rectangles' overlap; empty (w or h <= 0) when they miss.
void pixelOverlap(const Rect& a, const Rect& b, int* x, int* y, int* w, int* h) {
    double l = std::floor(std::max(a.x, b.x)), t = std::floor(std::max(a.y, b.y));
    double r = std::ceil(std::min(a.right(), b.right()));
    double btm = std::ceil(std::min(a.bottom(), b.bottom()));
    *x = static_cast<int>(l);
    *y = static_cast<int>(t);
    *w = static_cast<int>(r - l);
    *h = static_cast<int>(btm - t);
}

} // namespace detail

} // namespace eng
