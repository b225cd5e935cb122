#include "engine/render/render.h"

#include "engine/core/clip.h"
#include "engine/core/safe_io.h"
#include "engine/core/utf8.h"
#include "engine/render/display_list.h"
#include "engine/render/draw_internal.h"
#include "engine/render/shape_cache.h"
#include "engine/render/still_keeper.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>

namespace eng {

namespace detail {

// What a draw of the renderer's knows beyond the tree: the still-shape cache, the list of
// what is on screen (bounds and hashes, worked out once per draw) and the rectangle being
// redrawn. Off-screen drawing (pixel tests, glows, sheets) has none.
struct DrawCtx {
    ShapeCache* cache = nullptr;
    const DisplayList* list = nullptr;
    Rect area;
};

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

// While set (opaque ARGB), every paint is this one colour and objects draw as if fully
// opaque: drawing for a colour transform that gives every drawn pixel one colour whatever its
// paint, where gradients, alpha and groups would cost time and change nothing.
thread_local uint32_t g_flatColour = 0;

void setRgb(cairo_t* cr, uint32_t rgb, double alpha) {
    if (g_flatColour) {
        uint32_t c = g_flatColour;
        cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0,
                             (c & 255) / 255.0);
        return;
    }
    cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                          (rgb & 255) / 255.0, alpha);
}

void addStops(cairo_pattern_t* pat, const Paint& p, double alpha) {
    auto stop = [&](double offset, uint32_t rgb, double a) {
        cairo_pattern_add_color_stop_rgba(pat, std::clamp(offset, 0.0, 1.0),
                                          ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                                          (rgb & 255) / 255.0, a * p.alpha * alpha);
    };
    if (p.stops.empty()) {
        stop(0, p.rgb, 1);
        stop(1, p.rgb, 1);
    }
    for (const GradientStop& s : p.stops)
        stop(s.offset, s.rgb, s.alpha);
}

// Radial gradients, drawn directly, cost pixman a quadratic solve per pixel (a full-screen
// one takes several times longer than the rest of a frame). They are smooth, so each is
// rendered once into a small square image (the texture of `n` texels across spans a little
// more than the radius, so that its edge texels hold the last stop) and drawn from it with
// bilinear smoothing and padding, which pixman does quickly.
class RadialTextures {
  public:
    ~RadialTextures() { clear(); }
    // A borrowed texture for the gradient's stops, unit centre and radius, at `n` texels.
    cairo_surface_t* get(const Paint& p, double alpha, int n) {
        std::vector<double> key{double(n), std::round(p.alpha * alpha * 4096), double(p.rgb)};
        for (const GradientStop& s : p.stops) {
            key.push_back(s.offset);
            key.push_back(s.rgb);
            key.push_back(std::round(s.alpha * 4096));
        }
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        if (cache_.size() >= kKept) { // at most 4 MB: the oldest texture makes room
            auto oldest = cache_.find(order_.front());
            cairo_surface_destroy(oldest->second);
            cache_.erase(oldest);
            order_.pop_front();
        }
        cairo_surface_t* tex = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, n);
        cairo_t* cr = cairo_create(tex);
        double c = n / 2.0;
        cairo_pattern_t* pat = cairo_pattern_create_radial(c, c, 0, c, c, c * (n - 4.0) / n);
        addStops(pat, p, alpha);
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, pat);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_pattern_destroy(pat);
        cairo_destroy(cr);
        order_.push_back(key);
        cache_.emplace(std::move(key), tex);
        return tex;
    }

  private:
    void clear() {
        for (auto& [key, tex] : cache_)
            cairo_surface_destroy(tex);
        cache_.clear();
        order_.clear();
    }
    static constexpr size_t kKept = 16;
    std::map<std::vector<double>, cairo_surface_t*> cache_;
    std::deque<std::vector<double>> order_; // keys, oldest first
};

void setRadialFromTexture(cairo_t* cr, const Paint& p, double alpha) {
    thread_local RadialTextures textures;
    double r = p.p1.x;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    double deviceDiameter =
        2 * r * std::max(std::hypot(ctm.xx, ctm.yx), std::hypot(ctm.xy, ctm.yy));
    // Two texels a device pixel where that stays small, so that the centre keeps its first
    // stop; big ones are smooth enough at 256 texels across.
    int n = 32;
    while (n < 2 * deviceDiameter && n < 256)
        n *= 2;
    ++n; // odd: one texel sits right on the centre
    cairo_surface_t* tex = textures.get(p, alpha, n);
    double span = r * n / (n - 4.0); // the texture's half width in user space
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(tex);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, n / (2 * span), n / (2 * span));
    cairo_matrix_translate(&m, -(p.p0.x - span), -(p.p0.y - span));
    cairo_pattern_set_matrix(pat, &m);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_BILINEAR);
    cairo_set_source(cr, pat);
    cairo_pattern_destroy(pat);
}

void setPaint(cairo_t* cr, const Paint& p, double alpha) {
    if (p.kind == Paint::Solid || g_flatColour) {
        setRgb(cr, p.rgb, p.alpha * alpha);
        return;
    }
    if (p.kind == Paint::Radial && std::isfinite(p.p1.x) && p.p1.x > 0) {
        setRadialFromTexture(cr, p, alpha);
        return;
    }
    cairo_pattern_t* pat =
        p.kind == Paint::Linear
            ? cairo_pattern_create_linear(p.p0.x, p.p0.y, p.p1.x, p.p1.y)
            : cairo_pattern_create_radial(p.p0.x, p.p0.y, 0, p.p0.x, p.p0.y, p.p1.x);
    addStops(pat, p, alpha);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pat);
    cairo_pattern_destroy(pat);
}

void tracePath(cairo_t* cr, const Path& path) {
    cairo_new_path(cr);
    for (const PathCmd& c : path.cmds) {
        switch (c.op) {
        case PathCmd::Move:
            cairo_move_to(cr, c.p[0].x, c.p[0].y);
            break;
        case PathCmd::Line:
            cairo_line_to(cr, c.p[0].x, c.p[0].y);
            break;
        case PathCmd::Cubic:
            cairo_curve_to(cr, c.p[0].x, c.p[0].y, c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y);
            break;
        case PathCmd::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

void setStrokeStyle(cairo_t* cr, const Path& path) {
    double w = path.strokeWidth;
    if (!(w > 0)) {
        // A hairline: one device pixel at any scale.
        double dx = 1, dy = 0;
        cairo_device_to_user_distance(cr, &dx, &dy);
        w = std::hypot(dx, dy);
    }
    cairo_set_line_width(cr, w);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
}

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

// A 1x1 context for measuring text and testing paths. Errors in cairo are sticky, so a
// context that fell into one is replaced.
cairo_t* scratch() {
    struct Scratch {
        cairo_surface_t* surface = nullptr;
        cairo_t* cr = nullptr;
        void make() {
            surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
            cr = cairo_create(surface);
        }
        void drop() {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
        Scratch() { make(); }
        ~Scratch() { drop(); }
    };
    thread_local Scratch s;
    if (cairo_status(s.cr) != CAIRO_STATUS_SUCCESS) {
        s.drop();
        s.make();
    }
    cairo_identity_matrix(s.cr);
    cairo_new_path(s.cr);
    return s.cr;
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

// One pass of a box filter `k` samples wide over `n` values `step` apart; outside is 0.
void boxBlur(std::vector<uint16_t>& v, int n, int count, int step, int lineStep, int k,
             std::vector<uint32_t>& tmp) {
    if (k <= 1) return;
    int left = (k - 1) / 2, right = k - 1 - left;
    tmp.resize(n);
    for (int line = 0; line < count; ++line) {
        uint16_t* p = v.data() + size_t(line) * lineStep;
        uint32_t sum = 0;
        for (int i = 0; i < std::min(right, n); ++i)
            sum += p[size_t(i) * step];
        for (int i = 0; i < n; ++i) {
            int in = i + right, out = i - left - 1;
            if (in < n) sum += p[size_t(in) * step];
            if (out >= 0) sum -= p[size_t(out) * step];
            tmp[i] = sum;
        }
        for (int i = 0; i < n; ++i)
            p[size_t(i) * step] = static_cast<uint16_t>(tmp[i] / k);
    }
}

void drawContent(cairo_t* cr, const DisplayObject& obj, double alpha, const DrawCtx* ctx);

// The glow goes under the object: the object's coverage rendered in device space, blurred,
// strengthened, tinted and painted. Device space keeps it right under rotation and scale;
// the blur grows with the scale, so the glow looks the same at every screen size.
void drawGlow(cairo_t* cr, const DisplayObject& obj, const Glow& glow, double alpha) {
    if (!(glow.alpha > 0) || !(glow.strength > 0)) return;
    Matrix m = currentMatrix(cr);
    int bx = glowWidth(glow.blurX, scaleX(m)), by = glowWidth(glow.blurY, scaleY(m));
    // The content's own bounds (with descendants' glows), spread by the blur.
    Rect content = deviceBounds(obj, m, false);
    if (content.isNull) return;
    Rect spread = inflate(content, bx / 2 + 1, by / 2 + 1);
    Rect clip = inflate(deviceClip(cr), bx / 2 + 1, by / 2 + 1);
    int x0, y0, w, h;
    pixelOverlap(spread, clip, &x0, &y0, &w, &h);
    if (w <= 0 || h <= 0) return;

    cairo_surface_t* off = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* oc = cairo_create(off);
    cairo_translate(oc, -x0, -y0);
    cairo_matrix_t cm = toCairo(m);
    cairo_transform(oc, &cm);
    drawContent(oc, obj, 1, nullptr);
    cairo_destroy(oc);
    cairo_surface_flush(off);

    std::vector<uint16_t> a(size_t(w) * h);
    const unsigned char* src = cairo_image_surface_get_data(off);
    int srcStride = cairo_image_surface_get_stride(off);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(src + size_t(y) * srcStride);
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = static_cast<uint16_t>(row[x] >> 24);
    }
    cairo_surface_destroy(off);
    std::vector<uint32_t> tmp;
    boxBlur(a, w, h, 1, w, bx, tmp);
    boxBlur(a, h, w, w, 1, by, tmp);

    double strength = std::clamp(glow.strength, 0.0, 255.0);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_surface_flush(mask);
    unsigned char* dst = cairo_image_surface_get_data(mask);
    int dstStride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dst[size_t(y) * dstStride + x] = static_cast<unsigned char>(
                std::min(255.0, std::round(a[size_t(y) * w + x] * strength)));
    cairo_surface_mark_dirty(mask);

    cairo_save(cr);
    cairo_identity_matrix(cr);
    setRgb(cr, glow.color, std::clamp(glow.alpha, 0.0, 1.0) * alpha);
    cairo_mask_surface(cr, mask, x0, y0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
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

void drawObject(cairo_t* cr, const DisplayObject& obj, const DrawCtx* ctx);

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
        if (ctx->cache && info->moving)
            cached = ctx->cache->drawMoved(cr, info->imageKey, info->imageDevice, info->device);
        else if (ctx->cache && info->hasImage)
            cached = ctx->cache->draw(cr, *shape, alpha, info->cacheKey,
                                      shownShare(info->bounds, ctx->area));
        if (!cached) drawShape(cr, *shape, alpha);
    } else if (auto* text = dynamic_cast<const Text*>(&obj)) {
        drawText(cr, *text, alpha);
    } else if (auto* bmp = dynamic_cast<const Bitmap*>(&obj)) {
        drawBitmap(cr, *bmp, alpha);
    }
}

void drawObjectAt(cairo_t* cr, const DisplayObject& obj, const Matrix& own, const DrawCtx* ctx);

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

// --- text ---------------------------------------------------------------------------------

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

// --- hit testing --------------------------------------------------------------------------

bool hitPath(const Path& path, Point p) {
    bool fill = path.fill.kind != Paint::None, stroke = path.stroke.kind != Paint::None;
    if ((!fill && !stroke) || path.cmds.empty()) return false;
    cairo_t* cr = scratch();
    tracePath(cr, path);
    bool hit = false;
    if (fill) {
        cairo_set_fill_rule(cr, path.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        hit = cairo_in_fill(cr, p.x, p.y);
    }
    if (!hit && stroke) {
        setStrokeStyle(cr, path);
        hit = cairo_in_stroke(cr, p.x, p.y);
    }
    cairo_new_path(cr);
    return hit;
}

// --- renderer -----------------------------------------------------------------------------

void renderObject(cairo_t* cr, const DisplayObject& obj) {
    drawObject(cr, obj, nullptr);
}

// --- off-screen images for pixel tests ---------------------------------------------------

RasterImage::RasterImage(int width, int height, uint32_t argb)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1),
                                          std::max(height, 1))) {
    cairo_t* cr = cairo_create(surface_);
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
        g_flatColour = 0xFF000000u | (ct.rOff > 0 ? 0xFF0000u : 0) | (ct.gOff > 0 ? 0xFF00u : 0) |
                       (ct.bOff > 0 ? 0xFFu : 0);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(cr, op);
        cairo_set_matrix(cr, &cm);
        drawObjectAt(cr, obj, Matrix{}, nullptr);
        g_flatColour = 0;
    } else {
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
    cairo_surface_flush(surface_);
}

Rect RasterImage::boundsOf(uint32_t argb) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int w = width(), h = height(), stride = cairo_image_surface_get_stride(surface_);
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

Renderer::Renderer(int width, int height)
    : cache_(std::make_unique<ShapeCache>()), ahead_(std::make_unique<StillKeeper>()),
      list_(std::make_unique<DisplayList>()), before_(std::make_unique<DisplayList>()) {
    resize(width, height);
}

Renderer::~Renderer() {
    if (surface_) cairo_surface_destroy(surface_);
    if (layer_) cairo_surface_destroy(layer_);
}

bool Renderer::settling() const {
    return before_->approximate(); // the last draw's list
}

size_t Renderer::cachedBytes() const {
    return cache_->bytes();
}

void Renderer::setCaching(bool on) {
    caching_ = on;
    if (!on) cache_->clear();
}

void Renderer::resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (surface_ && width == width_ && height == height_) return;
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (layer_) cairo_surface_destroy(layer_);
    layer_ = nullptr;
    layerItems_.clear();
    cache_->clear(); // images made for the old size fit no more
    cache_->setScreen(width, height);
    ahead_->drop();
    width_ = width;
    height_ = height;
    dirty_ = true;
}

bool Renderer::drawIfChanged(const Stage& stage) {
    if (upToDate(stage)) return false;
    return render(stage, !dirty_ && &stage == lastRoot_);
}

void Renderer::draw(const DisplayObject& root) {
    render(root, false);
}

namespace {

// Draws one item of the list where it stands in the tree, within `area` (device pixels).
void drawItem(cairo_t* cr, const DisplayList::Item& item, const Rect& area, DrawCtx& ctx) {
    if (!item.bounds.intersects(area)) return;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (item.clip) {
        cairo_rectangle(cr, item.clip->x, item.clip->y, item.clip->w, item.clip->h);
        cairo_clip(cr);
    }
    cairo_matrix_t parent = toCairo(item.parent);
    cairo_set_matrix(cr, &parent);
    ctx.area = area;
    drawObjectAt(cr, *item.obj, item.obj->matrix(), &ctx);
    cairo_restore(cr);
}

void clipTo(cairo_t* cr, const PixelRect& r) {
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
}

Rect rectOf(const PixelRect& r) {
    return Rect{double(r.x), double(r.y), double(r.w), double(r.h)};
}

PixelRect overlap(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// What of `r` lies outside `cut`, appended to `out`: the rows above and below it when `cut`
// spans the whole width of `r`, otherwise `r` itself. A piece keeps its left edge and width, so
// each row of it is drawn exactly as unclipped: pixman steps gradients and images along a row
// from where the row starts, and a piece starting elsewhere would come out a shade off.
void subtract(const PixelRect& r, const PixelRect& cut, std::vector<PixelRect>* out) {
    const PixelRect in = overlap(r, cut);
    if (in.w != r.w || in.h <= 0) {
        out->push_back(r);
        return;
    }
    if (in.y > r.y) out->push_back({r.x, r.y, r.w, in.y - r.y});
    if (in.y + in.h < r.y + r.h) out->push_back({r.x, in.y + in.h, r.w, r.y + r.h - in.y - in.h});
}

// Draws item `i` of `items` within `area`, leaving out the pixels that an opaque item above it,
// up to `end`, paints over whatever lies beneath: a background covered by the screen over it
// costs nothing. Those pixels end the same either way, as the cover leaves nothing of them.
void drawUncovered(cairo_t* cr, const std::vector<DisplayList::Item>& items, size_t i, size_t end,
                   const PixelRect& area, DrawCtx& ctx) {
    const DisplayList::Item& item = items[i];
    const Rect box = rectOf(area);
    if (!item.bounds.intersects(box)) return;
    const Rect& b = item.bounds;
    const int x0 = int(std::floor(b.x)), y0 = int(std::floor(b.y));
    const PixelRect target =
        overlap(area, {x0, y0, int(std::ceil(b.right())) - x0, int(std::ceil(b.bottom())) - y0});
    if (target.w <= 0 || target.h <= 0) return;
    std::vector<PixelRect> shows{target}, next;
    constexpr size_t kMostPieces = 8; // past that, the item is drawn whole
    for (size_t j = i + 1; j < end && !shows.empty() && shows.size() <= kMostPieces; ++j)
        for (const PixelRect& cut : items[j].opaque) {
            next.clear();
            for (const PixelRect& r : shows)
                subtract(r, cut, &next);
            shows.swap(next);
        }
    if (shows.empty()) return;
    if (shows.size() > kMostPieces) return drawItem(cr, item, box, ctx);
    if (shows.size() == 1 && shows[0].x == target.x && shows[0].y == target.y &&
        shows[0].w == target.w && shows[0].h == target.h)
        return drawItem(cr, item, box, ctx);
    // Each piece on its own, under a clip of one rectangle as any redrawn rectangle is: a
    // clip of several rectangles makes cairo composite otherwise.
    for (const PixelRect& r : shows) {
        cairo_save(cr);
        clipTo(cr, r);
        drawItem(cr, item, rectOf(r), ctx);
        cairo_restore(cr);
    }
}

} // namespace

// The still bottom of the picture (the first items, at rest for several draws) is kept in an
// opaque layer: it is drawn once, extended as more comes to rest, and copied under each
// redrawn rectangle; only what lies above it is drawn again.
void Renderer::updateLayer(DrawCtx& ctx) {
    const auto& items = list_->items();
    size_t valid = 0;
    while (valid < layerItems_.size() && valid < items.size() &&
           layerItems_[valid].first == items[valid].obj &&
           layerItems_[valid].second == items[valid].key)
        ++valid;
    size_t want = list_->stillPrefix();
    if (valid < layerItems_.size()) layerItems_.clear(); // something under the top changed
    if (want <= layerItems_.size()) return;
    if (!layer_) layer_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    cairo_t* cr = cairo_create(layer_);
    if (layerItems_.empty()) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    const PixelRect screen{0, 0, width_, height_};
    for (size_t i = layerItems_.size(); i < want; ++i) {
        drawUncovered(cr, items, i, want, screen, ctx);
        layerItems_.push_back({items[i].obj, items[i].key});
    }
    cairo_destroy(cr);
    cairo_surface_flush(layer_);
}

bool Renderer::render(const DisplayObject& root, bool onlyChanges) {
    // The first picture of a screen is drawn straight: everything in it must be drawn once
    // anyway, and images are made when a part of it is drawn again.
    const bool first = &root != lastRoot_ || dirty_;
    ShapeCache* cache = caching_ && !first ? cache_.get() : nullptr;
    list_->build(root, width_, height_, first ? nullptr : before_.get(), cache);
    damage_ =
        onlyChanges ? list_->damage() : std::vector<PixelRect>{PixelRect{0, 0, width_, height_}};
    DrawCtx ctx{cache, list_.get(), {}};
    if (!damage_.empty()) {
        if (list_->standalone())
            updateLayer(ctx);
        else
            layerItems_.clear();
        cairo_t* cr = cairo_create(surface_);
        const auto& items = list_->items();
        for (const PixelRect& r : damage_) {
            if (r.w <= 0 || r.h <= 0) continue;
            cairo_save(cr);
            clipTo(cr, r);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            if (!layerItems_.empty())
                cairo_set_source_surface(cr, layer_, 0, 0);
            else
                cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            if (list_->standalone()) {
                for (size_t i = layerItems_.size(); i < items.size(); ++i)
                    drawUncovered(cr, items, i, items.size(), r, ctx);
            } else {
                ctx.area = rectOf(r);
                drawObject(cr, root, &ctx);
            }
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
    }
    cache_->endFrame();
    std::swap(list_, before_);
    lastRoot_ = &root;
    dirty_ = false;
    // Taken after drawing, so that the next call idles even if drawing touched the count.
    lastChanges_ = displayChanges();
    if (damage_.empty()) return false;
    ++frames_;
    return true;
}

const uint32_t* Renderer::pixels() const {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
}

int Renderer::stride() const {
    return cairo_image_surface_get_stride(surface_);
}

bool writeSurfacePng(cairo_surface_t* surface, const std::string& path, unsigned mode,
                     std::string* error) {
    std::string bytes;
    auto append = [](void* into, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(into)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, append, &bytes);
    if (status != CAIRO_STATUS_SUCCESS) {
        *error = cairo_status_to_string(status);
        return false;
    }
    return writeFileReplacing(path, bytes, mode, error);
}

bool Renderer::writePng(const std::string& path, std::string* error) const {
    std::string why = "nothing drawn";
    if (width_ > 0 && height_ > 0 && writeSurfacePng(surface_, path, 0644, &why)) return true;
    if (error) *error = why;
    return false;
}

// --- contact sheets -----------------------------------------------------------------------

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
        for (int f = 1; f <= frames; ++f) {
            show(f);
            art.unite(deviceBounds(*obj, obj->matrix()));
        }
        if (art.isNull || art.w <= 0 || art.h <= 0) art = Rect{0, 0, 1, 1};

        std::map<int, std::string> labels;
        for (const auto& [name, frame] : def->labels)
            labels[frame] += (labels[frame].empty() ? "" : ", ") + name;

        const double pad = 8, gap = 6, labelH = 20, headerH = 28, maxRow = 4000, maxSide = 16000;
        double longest = std::max(art.w, art.h);
        double scale = longest > 1200  ? 1200 / longest
                       : longest < 120 ? std::min(4.0, 120 / longest)
                                       : 1.0;
        int cols = 1, rows = 1, sheetW = 0, sheetH = 0;
        double cellW = 0, cellH = 0;
        for (;;) {
            cellW = std::ceil(art.w * scale) + 2 * pad;
            cellH = std::ceil(art.h * scale) + 2 * pad + labelH;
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
            cairo_rectangle(cr, cx, cy, cellW, cellH - labelH);
            cairo_clip(cr);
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
        const bool saved = writeSurfacePng(surface, png, 0644, &why);
        cairo_surface_destroy(surface);
        if (!saved) return fail("cannot write " + png + ": " + why);
        return true;
    } catch (const std::exception& e) {
        return fail(std::string("cannot render '") + symbol + "': " + e.what());
    }
}

} // namespace eng
