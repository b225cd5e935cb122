// The Renderer: a frame buffer that redraws only the rectangles that changed, over a still
// layer that keeps the bottom of the picture at rest.
#include "engine/render/render.h"

#include "engine/render/band_pool.h"
#include "engine/render/display_list.h"
#include "engine/render/draw_internal.h"
#include "engine/render/layer_blit.h"
#include "engine/render/shape_cache.h"
#include "engine/render/still_keeper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace eng {

using namespace detail;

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

namespace {

// The frame's pixels, left as the allocator gives them: the draw after a resize paints every
// one (clearing a phone's 3 million pixels first cost a page some 12 ms before its first frame).
cairo_surface_t* frameSurface(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const size_t bytes = size_t(stride) * size_t(height);
    unsigned char* pixels = width > 0 && height > 0 && stride > 0
                                ? static_cast<unsigned char*>(std::malloc(bytes))
                                : nullptr;
    if (!pixels) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
    static cairo_user_data_key_t owned;
    if (cairo_surface_set_user_data(s, &owned, pixels, std::free) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        std::free(pixels);
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    return s;
}

} // namespace

void Renderer::resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (surface_ && width == width_ && height == height_) return;
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = frameSurface(width, height);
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

// A redrawn rectangle this large is drawn in bands on several threads.
constexpr int kBandRows = 48;            // rows of a band, at least
constexpr double kBandedShare = 1.0 / 8; // of the screen's pixels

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
    const bool fresh = layerItems_.empty();
    const size_t from = layerItems_.size();
    auto paint = [&](cairo_t* cr, const PixelRect& area, DrawCtx& drawCtx) {
        if (fresh) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
        }
        for (size_t i = from; i < want; ++i)
            drawUncovered(cr, items, i, want, area, drawCtx);
    };
    const PixelRect screen{0, 0, width_, height_};
    if (bandsPay(screen)) {
        inBands(layer_, screen, ctx.cache, paint);
    } else {
        cairo_t* cr = cairo_create(layer_);
        paint(cr, screen, ctx);
        cairo_destroy(cr);
        cairo_surface_flush(layer_);
    }
    for (size_t i = from; i < want; ++i)
        layerItems_.push_back({items[i].obj, items[i].key});
}

void Renderer::paintRect(cairo_t* cr, cairo_surface_t* target, cairo_surface_t* layer,
                         const DisplayObject& root, const PixelRect& r, DrawCtx& ctx) {
    cairo_save(cr);
    clipTo(cr, r);
    // Over the layer, a sprite from its image is blended as the layer is copied.
    size_t from = layerItems_.size();
    if (layerItems_.empty() || !ctx.cache || g_inBand || !list_->standalone() ||
        !onePassBlendPays() ||
        !paintLayerWithFirstImage(target, layer, *list_, from, r, *ctx.cache, &from)) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        if (!layerItems_.empty())
            cairo_set_source_surface(cr, layer, 0, 0);
        else
            cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    if (list_->standalone()) {
        const auto& items = list_->items();
        for (size_t i = from; i < items.size(); ++i)
            drawUncovered(cr, items, i, items.size(), r, ctx);
    } else {
        ctx.area = rectOf(r);
        drawObject(cr, root, &ctx);
    }
    cairo_restore(cr);
}

bool Renderer::bandsPay(const PixelRect& r) const {
    return banding_ && BandPool::shared().helpers() > 0 && r.h >= 2 * kBandRows &&
           double(r.w) * double(r.h) >= double(width_) * double(height_) * kBandedShare;
}

void Renderer::inBands(cairo_surface_t* target, const PixelRect& r, ShapeCache* cache,
                       const BandPaint& paint) {
    cairo_surface_flush(target);
    BandPool& pool = BandPool::shared();
    const int bands = std::min(2 * (pool.helpers() + 1), r.h / kBandRows);
    pool.run(bands, [&](int band) {
        const int y0 = r.y + int(int64_t(r.h) * band / bands);
        const int y1 = r.y + int(int64_t(r.h) * (band + 1) / bands);
        const PixelRect area{r.x, y0, r.w, y1 - y0};
        cairo_surface_t* view = surfaceOver(target);
        cairo_t* cr = cairo_create(view);
        clipTo(cr, area);
        DrawCtx ctx{cache, list_.get(), {}, &drawnStraight_};
        g_inBand = true;
        paint(cr, area, ctx);
        g_inBand = false;
        cairo_destroy(cr);
        cairo_surface_destroy(view);
    });
    cairo_surface_mark_dirty(target);
}

bool Renderer::render(const DisplayObject& root, bool onlyChanges) {
    // The first picture of a screen is drawn straight: everything in it must be drawn once
    // anyway, and images are made when a part of it is drawn again.
    const bool first = &root != lastRoot_ || dirty_;
    ShapeCache* cache = caching_ && !first ? cache_.get() : nullptr;
    list_->build(root, width_, height_, first ? nullptr : before_.get(), cache);
    damage_ =
        onlyChanges ? list_->damage() : std::vector<PixelRect>{PixelRect{0, 0, width_, height_}};
    DrawCtx ctx{cache, list_.get(), {}, &drawnStraight_};
    if (!damage_.empty()) {
        if (list_->standalone())
            updateLayer(ctx);
        else
            layerItems_.clear();
        cairo_t* cr = cairo_create(surface_);
        for (const PixelRect& r : damage_) {
            if (r.w <= 0 || r.h <= 0) continue;
            if (bandsPay(r)) {
                inBands(surface_, r, cache, [&](cairo_t* band, const PixelRect& area, DrawCtx& c) {
                    cairo_surface_t* layer = layer_ ? surfaceOver(layer_) : nullptr;
                    paintRect(band, nullptr, layer, root, area, c);
                    if (layer) cairo_surface_destroy(layer);
                });
            } else {
                paintRect(cr, surface_, layer_, root, r, ctx);
            }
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

bool Renderer::writePng(const std::string& path, std::string* error) const {
    std::string why = "nothing drawn";
    if (width_ > 0 && height_ > 0 && writeSurfacePng(surface_, path, 0644, &why)) return true;
    if (error) *error = why;
    return false;
}

} // namespace eng
