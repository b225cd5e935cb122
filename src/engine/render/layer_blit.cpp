#include "engine/render/layer_blit.h"

#include "engine/render/draw_internal.h"

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ESCAPE_ROOM_X86 1
#endif

namespace eng::detail {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// One pixel of premultiplied `s` over opaque `b`, with cairo's rounding: each channel of b
// times (255 - alpha of s), divided by 255 to the nearest, then s added.
inline uint32_t over(uint32_t s, uint32_t b) {
    const uint32_t na = 255 - (s >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t t = ((b >> shift) & 255) * na + 0x80;
        t = ((t >> 8) + t) >> 8;
        out |= std::min<uint32_t>(255, ((s >> shift) & 255) + t) << shift;
    }
    return out;
}

void overRowPlain(uint32_t* out, const uint32_t* src, const uint32_t* base, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = over(src[i], base[i] | kOpaque);
}

void copyRowPlain(uint32_t* out, const uint32_t* base, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = base[i] | kOpaque;
}

#ifdef ESCAPE_ROOM_X86
// Eight pixels of `s` over `b`: red and blue, then green and alpha, in 16-bit lanes, each
// times 255 less the pixel's alpha; the alpha comes out opaque, as `b` is taken to be.
__attribute__((target("avx2"))) inline __m256i over8(__m256i s, __m256i b) {
    const __m256i low = _mm256_set1_epi32(0x00FF00FF);
    const __m256i half = _mm256_set1_epi16(0x80), spread = _mm256_set1_epi16(0x101);
    // Each pixel's alpha byte into both of its 16-bit lanes.
    const __m256i alphas =
        _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1,
                         7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    const __m256i na = _mm256_sub_epi16(low, _mm256_shuffle_epi8(s, alphas));
    __m256i rb = _mm256_and_si256(b, low);
    __m256i ga = _mm256_srli_epi16(b, 8);
    rb = _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(rb, na), half), spread);
    ga = _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(ga, na), half), spread);
    const __m256i sum = _mm256_adds_epu8(s, _mm256_or_si256(rb, _mm256_slli_epi16(ga, 8)));
    return _mm256_or_si256(sum, _mm256_set1_epi32(int(kOpaque)));
}

// Eight pixels at a time: a run of eight opaque pixels is copied as it is, one of eight clear
// ones leaves the layer; the last few of a row go through a mask.
__attribute__((target("avx2"))) void overRowWide(uint32_t* out, const uint32_t* src,
                                                 const uint32_t* base, int n) {
    const __m256i opaque = _mm256_set1_epi32(int(kOpaque));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i px = s;
        if (!_mm256_testc_si256(s, opaque)) {
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i));
            px = _mm256_testz_si256(s, opaque) ? _mm256_or_si256(b, opaque) : over8(s, b);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), px);
    }
    if (i == n) return;
    const __m256i mask =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), mask);
    const __m256i b = _mm256_maskload_epi32(reinterpret_cast<const int*>(base + i), mask);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), mask, over8(s, b));
}

__attribute__((target("avx2"))) void copyRowWide(uint32_t* out, const uint32_t* base, int n) {
    const __m256i opaque = _mm256_set1_epi32(int(kOpaque));
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + i),
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i)),
                            opaque));
    copyRowPlain(out + i, base + i, n - i);
}
#endif

// The rows of an image surface.
struct Rows {
    unsigned char* data;
    size_t stride;
    explicit Rows(cairo_surface_t* s)
        : data(cairo_image_surface_get_data(s)), stride(size_t(cairo_image_surface_get_stride(s))) {
    }
    uint32_t* operator[](int y) const {
        return reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    }
};

PixelRect meet(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

} // namespace

bool onePassBlendPays() {
#ifdef ESCAPE_ROOM_X86
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
#else
    return false; // pixman's two passes are as quick as one plain pass
#endif
}

void blendOverLayer(cairo_surface_t* target, cairo_surface_t* layer, const PixelRect& r,
                    cairo_surface_t* image, int ix, int iy, bool vector) {
    const PixelRect screen{0, 0, cairo_image_surface_get_width(target),
                           cairo_image_surface_get_height(target)};
    const PixelRect area = meet(r, screen);
    if (area.w <= 0 || area.h <= 0) return;
    const PixelRect over = meet(area, {ix, iy, cairo_image_surface_get_width(image),
                                       cairo_image_surface_get_height(image)});
    auto overRow = overRowPlain;
    auto copyRow = copyRowPlain;
#ifdef ESCAPE_ROOM_X86
    if (vector && onePassBlendPays()) overRow = overRowWide, copyRow = copyRowWide;
#else
    (void)vector;
#endif
    cairo_surface_flush(target);
    cairo_surface_flush(layer);
    cairo_surface_flush(image);
    const Rows targetRows(target), layerRows(layer), imageRows(image);
    for (int y = area.y; y < area.y + area.h; ++y) {
        uint32_t* out = targetRows[y];
        const uint32_t* base = layerRows[y];
        if (over.w <= 0 || y < over.y || y >= over.y + over.h) {
            copyRow(out + area.x, base + area.x, area.w);
            continue;
        }
        copyRow(out + area.x, base + area.x, over.x - area.x);
        overRow(out + over.x, imageRows[y - iy] + (over.x - ix), base + over.x, over.w);
        const int end = over.x + over.w;
        copyRow(out + end, base + end, area.x + area.w - end);
    }
    cairo_surface_mark_dirty_rectangle(target, area.x, area.y, area.w, area.h);
}

bool paintLayerWithFirstImage(cairo_surface_t* target, cairo_surface_t* layer,
                              const DisplayList& list, size_t from, const PixelRect& r,
                              ShapeCache& cache, size_t* next) {
    const auto& items = list.items();
    const Rect area{double(r.x), double(r.y), double(r.w), double(r.h)};
    size_t i = from;
    while (i < items.size() && !items[i].bounds.intersects(area))
        ++i;
    if (i == items.size()) return false;
    const DisplayList::Item& item = items[i];
    // A shape drawn at its own alpha straight from its image: no glow, no colour transform.
    const auto* shape = dynamic_cast<const Shape*>(item.obj);
    if (!shape || shape->glow() || !shape->colorTransform().identity()) return false;
    const DisplayList::ObjectInfo* info = list.info(shape);
    if (!info || !info->hasImage) return false;
    int ix = 0, iy = 0;
    cairo_surface_t* image = nullptr;
    if (info->moving) {
        image = cache.movedImage(info->imageKey, info->imageDevice, info->device, &ix, &iy);
    } else {
        // The transform the drawing walk would hold: the parent's, then the shape's own.
        cairo_matrix_t parent = toCairo(item.parent), own = toCairo(shape->matrix()), m;
        cairo_matrix_multiply(&m, &own, &parent);
        image = cache.keptImage(info->cacheKey, m, &ix, &iy);
    }
    if (!image) return false;
    if (item.clip) { // drawn whole only when the clip leaves all of it inside the rectangle
        const PixelRect shows = meet(r, {ix, iy, cairo_image_surface_get_width(image),
                                         cairo_image_surface_get_height(image)});
        const Rect& c = *item.clip;
        if (shows.w > 0 && shows.h > 0 &&
            !(c.x <= shows.x && c.y <= shows.y && c.right() >= shows.x + shows.w &&
              c.bottom() >= shows.y + shows.h))
            return false;
    }
    blendOverLayer(target, layer, r, image, ix, iy);
    *next = i + 1;
    return true;
}

} // namespace eng::detail
