// Paints: solid colours, linear gradients (those upright on screen from one row of colours), and
// radial gradients drawn from small textures.
#include "engine/render/draw_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>

namespace eng {

namespace detail {

// While set (opaque ARGB), every paint is this one colour and objects draw as if fully
// opaque: drawing for a colour transform that gives every drawn pixel one colour whatever its
// paint, where gradients, alpha and groups would cost time and change nothing.
constinit thread_local uint32_t g_flatColour = 0;

constinit thread_local bool g_inBand = false;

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

// One row of `texels` of the colours of `p` as a linear gradient from row position `start` (its
// first stop) to `end` (its last), padded beyond them: texel k holds the colour at k + 0.5.
cairo_surface_t* gradientRow(const Paint& p, double alpha, int texels, double start, double end) {
    cairo_surface_t* row = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, texels, 1);
    cairo_t* cr = cairo_create(row);
    cairo_pattern_t* pat = cairo_pattern_create_linear(start, 0, end, 0);
    addStops(pat, p, alpha);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pat);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_pattern_destroy(pat);
    cairo_destroy(cr);
    cairo_surface_flush(row);
    return row;
}

// How far `m` stretches a unit at most, along either axis.
double largestScale(const cairo_matrix_t& m) {
    const Matrix own = fromCairo(m);
    return std::max(scaleX(own), scaleY(own));
}

// Radial gradients, drawn directly, cost pixman a quadratic solve per pixel (a full-screen
// one takes several times longer than the rest of a frame). They are smooth, so each is
// rendered once into a small square image (the texture of `n` texels across spans a little
// more than the radius, so that its edge texels hold the last stop) and drawn from it with
// bilinear smoothing and padding, which pixman does quickly. Where neighbouring texels differ
// by at most one level in every channel (a faint gradient spread wide, as a wall's shading),
// the nearest texel is within a level of the smoothed value, and is taken at less than half
// the cost.
// One cache for every thread that draws (bands of a large redraw draw at once): in a band, each
// thread draws a texture through a surface of its own over its pixels, which keeps them while
// it lives; outside bands the texture's own surface is drawn.
class RadialTextures {
  public:
    using Texture = std::shared_ptr<cairo_surface_t>;
    // A texture for the gradient's stops, unit centre and radius, at `n` texels: a reference
    // the caller destroys. `*fine`: no two neighbouring texels differ by more than a level.
    cairo_surface_t* get(const Paint& p, double alpha, int n, bool* fine) {
        std::vector<double> key{double(n), std::round(p.alpha * alpha * 4096), double(p.rgb)};
        for (const GradientStop& s : p.stops) {
            key.push_back(s.offset);
            key.push_back(s.rgb);
            key.push_back(std::round(s.alpha * 4096));
        }
        Entry entry = find(key);
        if (!entry.tex) { // made outside the lock: another thread drawing waits for no texture
            Entry made = make(p, alpha, n);
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = cache_.find(key);
            if (it != cache_.end()) {
                entry = it->second; // made meanwhile by another thread
            } else {
                // At most 4 MB: the textures least lately drawn make room.
                while (!cache_.empty() && bytes_ + made.bytes > kBytes) {
                    auto oldest = cache_.begin();
                    for (auto at = cache_.begin(); at != cache_.end(); ++at)
                        if (at->second.used < oldest->second.used) oldest = at;
                    bytes_ -= oldest->second.bytes;
                    cache_.erase(oldest);
                }
                made.used = ++uses_;
                bytes_ += made.bytes;
                entry = made;
                cache_.emplace(std::move(key), std::move(made));
            }
        }
        *fine = entry.fine;
        Texture tex = std::move(entry.tex);
        if (!g_inBand) return cairo_surface_reference(tex.get()); // no other thread draws now
        cairo_surface_t* own = surfaceOver(tex.get());
        static cairo_user_data_key_t keeps;
        auto* held = new Texture(std::move(tex));
        if (cairo_surface_set_user_data(own, &keeps, held, [](void* t) {
                delete static_cast<Texture*>(t);
            }) != CAIRO_STATUS_SUCCESS) {
            delete held; // `own` is an error surface then, which draws nothing
        }
        return own;
    }

  private:
    struct Entry {
        Texture tex;
        bool fine = false;
        size_t bytes = 0;
        uint64_t used = 0; // when it was last drawn, in draws of any texture
    };
    Entry find(const std::vector<double>& key) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = cache_.find(key);
        if (it == cache_.end()) return Entry{};
        it->second.used = ++uses_;
        return it->second;
    }
    // The largest step of any channel between neighbouring texels: along the middle row, which
    // passes every radius, and from it to the row below, where a step across is steepest.
    static int largestStep(cairo_surface_t* tex, int n) {
        const int stride = cairo_image_surface_get_stride(tex) / 4;
        const auto* mid =
            reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(tex)) + n / 2 * stride;
        int most = 0;
        auto step = [&](uint32_t a, uint32_t b) {
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max(most, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
        };
        for (int x = 0; x + 1 < n; ++x) {
            step(mid[x], mid[x + 1]);
            if (n / 2 + 1 < n) step(mid[x], mid[stride + x + 1]);
        }
        return most;
    }
    // The gradient's colours along its radius are one row that cairo paints as a linear
    // gradient (the same stops, blended as a radial pattern blends them), `kSamples` to a
    // texel; each texel takes the colour at its centre's distance from the middle, blended
    // between the two samples either side. Painting the texture as a radial pattern costs
    // pixman a quadratic solve per texel, several times more, and textures are made again as
    // the views change.
    static Entry make(const Paint& p, double alpha, int n) {
        constexpr int kSamples = 2;
        const double c = n / 2.0, radius = c * (n - 4.0) / n;
        const int samples = int(std::ceil(c * std::sqrt(2.0) * kSamples)) + 2;
        // Sample k (its centre at k + 0.5) is the colour at distance k / kSamples.
        cairo_surface_t* line = gradientRow(p, alpha, samples, 0.5, 0.5 + radius * kSamples);
        const auto* along = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(line));
        cairo_surface_t* tex = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, n);
        auto* texels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(tex));
        const int stride = cairo_image_surface_get_stride(tex) / 4;
        if (!along || !texels) { // out of memory: a surface in error, which draws nothing
            cairo_surface_destroy(line);
            return Entry{Texture(tex, cairo_surface_destroy), false, 0, 0};
        }
        for (int y = 0; y < n; ++y) {
            const double dy = y + 0.5 - c;
            for (int x = 0; x < n; ++x) {
                const double dx = x + 0.5 - c;
                const double at = std::sqrt(dx * dx + dy * dy) * kSamples;
                const int k = std::min(int(at), samples - 2);
                const uint32_t f = uint32_t(std::lround(std::min(at - k, 1.0) * 256));
                const uint32_t a = along[k], b = along[k + 1];
                uint32_t px = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const uint32_t ca = (a >> shift) & 255, cb = (b >> shift) & 255;
                    px |= ((ca * (256 - f) + cb * f + 128) >> 8) << shift;
                }
                texels[size_t(y) * stride + x] = px;
            }
        }
        cairo_surface_destroy(line);
        cairo_surface_mark_dirty(tex);
        const bool fine = largestStep(tex, n) <= 1;
        return Entry{Texture(tex, cairo_surface_destroy), fine, size_t(stride) * 4 * n, 0};
    }
    static constexpr size_t kBytes = 4u << 20;
    std::mutex mutex_;
    std::map<std::vector<double>, Entry> cache_;
    size_t bytes_ = 0;
    uint64_t uses_ = 0;
};

void setRadialFromTexture(cairo_t* cr, const Paint& p, double alpha) {
    static RadialTextures textures;
    double r = p.p1.x;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    double deviceDiameter = 2 * r * largestScale(ctm);
    // Two texels a device pixel where that stays small, so that the centre keeps its first
    // stop; big ones are smooth enough at 256 texels across.
    int n = 32;
    while (n < 2 * deviceDiameter && n < 256)
        n *= 2;
    ++n; // odd: one texel sits right on the centre
    bool fine = false;
    cairo_surface_t* tex = textures.get(p, alpha, n, &fine);
    double span = r * n / (n - 4.0); // the texture's half width in user space
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(tex);
    cairo_surface_destroy(tex); // the pattern holds it
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, n / (2 * span), n / (2 * span));
    cairo_matrix_translate(&m, -(p.p0.x - span), -(p.p0.y - span));
    cairo_pattern_set_matrix(pat, &m);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pat, fine ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_set_source(cr, pat);
    cairo_pattern_destroy(pat);
}

// The device pixels a fill or stroke of the current path may paint, as far as the clip lets
// it: the path's extents, a stroke's width out from them, within the clip's.
Rect paintedExtents(cairo_t* cr, const cairo_matrix_t& ctm) {
    double corners[4][2];
    cairo_path_extents(cr, &corners[0][0], &corners[0][1], &corners[3][0], &corners[3][1]);
    corners[1][0] = corners[3][0];
    corners[1][1] = corners[0][1];
    corners[2][0] = corners[0][0];
    corners[2][1] = corners[3][1];
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (double* corner : corners) {
        cairo_matrix_transform_point(&ctm, &corner[0], &corner[1]);
        left = std::min(left, corner[0]);
        right = std::max(right, corner[0]);
        top = std::min(top, corner[1]);
        bottom = std::max(bottom, corner[1]);
    }
    const double reach = cairo_get_line_width(cr) * largestScale(ctm) + 2;
    double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    cairo_set_matrix(cr, &ctm);
    const double x0 = std::max(clipLeft, left - reach), x1 = std::min(clipRight, right + reach);
    const double y0 = std::max(clipTop, top - reach), y1 = std::min(clipBottom, bottom + reach);
    if (!(x1 > x0 && y1 > y0)) return Rect::null();
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// A linear gradient upright on screen (its colour changes from column to column of the device
// but not down a column: a wall's panels, a door's shading) is one row of colours repeated on
// every row. That row is made first, a texel per device column the path may paint, holding the
// colour pixman gives the column's centre, and each row of pixels copies it: pixman would
// otherwise work out every pixel's colour along the gradient. False (nothing set) for any other
// gradient: level ones pixman works out once a row, and slanted ones a pixel at a time.
bool setLinearFromRow(cairo_t* cr, const Paint& p, double alpha) {
    constexpr int kMostTexels = 8192;
    const double ux = p.p1.x - p.p0.x, uy = p.p1.y - p.p0.y;
    const double length2 = ux * ux + uy * uy;
    cairo_matrix_t ctm, inverse;
    cairo_get_matrix(cr, &ctm);
    inverse = ctm;
    if (!(length2 > 0) || cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
    // The gradient on the device: its position at a device point d is g . (d - start), g the
    // inverse's transpose applied to the user axis over its squared length.
    const double gx = (inverse.xx * ux + inverse.yx * uy) / length2;
    const double gy = (inverse.xy * ux + inverse.yy * uy) / length2;
    double sx = p.p0.x, sy = p.p0.y;
    cairo_matrix_transform_point(&ctm, &sx, &sy);
    if (!(std::fabs(sx) < 1e7 && std::fabs(sy) < 1e7)) return false;
    if (!(std::fabs(gy) < 1e-9 * std::fabs(gx))) return false; // not upright
    const Rect area = paintedExtents(cr, ctm);
    if (area.isNull) return false;
    const double first = std::floor(area.x);
    const int columns = int(std::ceil(area.right()) - first);
    if (!(columns >= 1 && columns <= kMostTexels)) return false;
    // Texel k is the device column first + k: the gradient runs from the start's column to
    // a whole gradient (1 / gx columns) past it.
    cairo_surface_t* row = gradientRow(p, alpha, columns, sx - first, sx - first + 1 / gx);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(row);
    cairo_surface_destroy(row); // the pattern holds it
    cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    // User space to the row: to the device, then column `first` to texel 0; every device
    // row repeats the one row. A whole-pixel move is no transform to pixman, which then
    // copies the row as it is.
    cairo_matrix_t toRow, m;
    cairo_matrix_init_translate(&toRow, -first, 0);
    cairo_matrix_multiply(&m, &ctm, &toRow);
    cairo_pattern_set_matrix(pat, &m);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, pat);
    cairo_pattern_destroy(pat);
    return true;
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
    if (p.kind == Paint::Linear && setLinearFromRow(cr, p, alpha)) return;
    cairo_pattern_t* pat =
        p.kind == Paint::Linear
            ? cairo_pattern_create_linear(p.p0.x, p.p0.y, p.p1.x, p.p1.y)
            : cairo_pattern_create_radial(p.p0.x, p.p0.y, 0, p.p0.x, p.p0.y, p.p1.x);
    addStops(pat, p, alpha);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pat);
    cairo_pattern_destroy(pat);
}

} // namespace detail

} // namespace eng
