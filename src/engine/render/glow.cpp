// Glows: the object's coverage blurred, strengthened and tinted under it.
#include "engine/render/draw_internal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {

namespace detail {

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

} // namespace detail

} // namespace eng
