/*
 * Keeps shapes as images of their device pixels, so that drawing one again is a copy instead of a
 * path fill. A key names the shape's content and its matrix up to whole-pixel moves; draw looks it
 * up and may make the image on a miss, while drawMoved and movedImage reuse an image under another
 * matrix. Uses are stamped with the current frame, which endFrame advances after each draw. Those
 * stamps decide which images make lets go when a new one would exceed the byte budget set by
 * setScreen.
 */
#include "engine/render/shape_cache.h"

#include "engine/render/draw_internal.h"
#include "engine/render/pixel_budget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng::detail {

void mix(uint64_t& h, const Paint& p) {
    mix(h, uint64_t(p.kind));
    // An absent paint adds its kind alone, so colours left in its unused fields cannot give equal
    // pictures different hashes.
    if (p.kind == Paint::None) return;
    mix(h, uint64_t(p.rgb));
    mix(h, p.alpha);
    for (const GradientStop& s : p.stops) {
        mix(h, s.offset);
        mix(h, uint64_t(s.rgb));
        mix(h, s.alpha);
    }
    for (double v : {p.p0.x, p.p0.y, p.p1.x, p.p1.y})
        mix(h, v);
}

uint64_t hashOf(const std::vector<Path>& paths, double alpha) {
    uint64_t h = 0xcbf29ce484222325ull;
    mix(h, alpha);
    for (const Path& p : paths) {
        mix(h, uint64_t(p.cmds.size()));
        for (const PathCmd& c : p.cmds) {
            mix(h, uint64_t(c.op));
            // Only the points that a command uses are hashed: three for a cubic, none for a close,
            // one otherwise.
            int n = c.op == PathCmd::Cubic ? 3 : c.op == PathCmd::Close ? 0 : 1;
            for (int i = 0; i < n; ++i) {
                mix(h, c.p[i].x);
                mix(h, c.p[i].y);
            }
        }
        mix(h, p.fill);
        mix(h, p.stroke);
        mix(h, p.strokeWidth);
        mix(h, uint64_t(p.evenOdd));
    }
    return h;
}

// Drops the whole-pixel part of the translation: x0 of 12.25 and of 40.25 both leave 0.25 and
// share one image. Since floor rounds down, -0.25 leaves 0.75, which is the same position within a
// pixel.
ShapeCache::Key ShapeCache::keyOf(uint64_t hash, const cairo_matrix_t& m) {
    return Key{hash, m.xx, m.yx, m.xy, m.yy, m.x0 - std::floor(m.x0), m.y0 - std::floor(m.y0)};
}

bool ShapeCache::worthKeeping(const Shape& shape, const Rect& device, double screenArea) {
    const double area = device.w * device.h;
    if (device.isNull || area > kMaxArea) return false;
    // A large shape of few paths is not kept. On a 1920 x 1080 screen the limit is 518400 pixels;
    // on a 640 x 360 one a quarter is 57600, so 65536 applies.
    if (shape.paths.size() < 4 && area > std::max(screenArea / 4, 65536.0)) return false;
    if (shape.paths.size() >= 3) return true;
    // One or two paths earn an image only with a stroke or a fill kind that comes after Solid in
    // the enum, so reordering Paint's kinds changes this test.
    for (const Path& p : shape.paths)
        if (p.fill.kind > Paint::Solid || p.stroke.kind != Paint::None) return true;
    return false;
}

namespace {

// A whole device pixel, or false when `v` is too far off any screen to be one.
bool wholePixel(double v, int* out) {
    // Written as a negation so that NaN is refused too; the bound keeps the conversion to int in
    // range.
    if (!(std::fabs(v) < 1e8)) return false;
    *out = int(v);
    return true;
}

bool onlyMoved(const Matrix& rel) {
    auto near = [](double v, double to) { return std::fabs(v - to) < 1e-9; };
    return near(rel.a, 1) && near(rel.b, 0) && near(rel.c, 0) && near(rel.d, 1);
}

} // namespace

bool ShapeCache::draw(cairo_t* cr, const Shape& shape, double alpha, const Key& key, double shown) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        constexpr double kSmallPart = 0.25;
        // A shape showing less than a quarter is only noted at first, and gets its image if drawn
        // in a later frame. Noted in frame 7, it is refused for all of frame 7 and made in frame
        // 8.
        if (shown < kSmallPart) {
            auto [passed, fresh] = passed_.try_emplace(key, Passed{frame_, frame_});
            if (fresh || passed->second.since == frame_) return false; // not drawn before
        }
        passed_.erase(key);
        it = make(key, shape, alpha, m, frame_);
        if (it == entries_.end()) return false;
    }
    Entry& e = it->second;
    e.kept = frame_;
    paintImage(cr, e.image, e);
    return true;
}

// Does not stamp the entry, so sparing the image from eviction is left to keep and the other
// drawing methods.
bool ShapeCache::drawKept(cairo_t* cr, const Key& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    cairo_surface_t* own = surfaceOver(it->second.image);
    paintImage(cr, own, it->second);
    cairo_surface_destroy(own);
    return true;
}

void ShapeCache::paintImage(cairo_t* cr, cairo_surface_t* image, const Entry& e) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // The key fixes the fraction of the translation, so this offset is whole. An image made at x0
    // 12.25 with its left edge at 10 has dx -2, and at 40.25 it lands at 38.
    cairo_set_source_surface(cr, image, std::floor(m.x0) + e.dx, std::floor(m.y0) + e.dy);
    cairo_paint(cr);
    cairo_restore(cr); // lets go of the surface
}

bool ShapeCache::drawMoved(cairo_t* cr, const Key& key, const Matrix& made, const Matrix& now) {
    auto it = entries_.find(key);
    if (it == entries_.end() || !drawable(made)) return false;
    Entry& e = it->second;
    e.kept = frame_;
    Matrix rel = made.inverted().then(now); // where it was drawn -> where it is
    bool shift = onlyMoved(rel);
    double ox = std::floor(made.tx) + e.dx, oy = std::floor(made.ty) + e.dy;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (shift) { // a move alone: to the nearest whole pixel, a plain copy
        cairo_set_source_surface(cr, e.image, ox + std::round(rel.tx), oy + std::round(rel.ty));
    } else {
        cairo_matrix_t cm = toCairo(rel);
        // `rel` maps old device pixels to new ones, so the image is placed at its old position
        // under it. The filter belongs to the source pattern and must be set after the source.
        cairo_transform(cr, &cm);
        cairo_set_source_surface(cr, e.image, ox, oy);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    }
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

// The image remains the cache's: the caller must not destroy it, and a later make or clear may. On
// nullptr, `*x` may already have been written.
cairo_surface_t* ShapeCache::keptImage(const Key& key, const cairo_matrix_t& m, int* x, int* y) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    Entry& e = it->second;
    if (!wholePixel(std::floor(m.x0) + e.dx, x) || !wholePixel(std::floor(m.y0) + e.dy, y))
        return nullptr;
    e.kept = frame_;
    return e.image;
}

cairo_surface_t* ShapeCache::movedImage(const Key& key, const Matrix& made, const Matrix& now,
                                        int* x, int* y) {
    auto it = entries_.find(key);
    if (it == entries_.end() || !drawable(made)) return nullptr;
    Entry& e = it->second;
    Matrix rel = made.inverted().then(now);
    if (!onlyMoved(rel)) return nullptr;
    double ox = std::floor(made.tx) + e.dx, oy = std::floor(made.ty) + e.dy;
    // Rounds as drawMoved does, so either way of drawing puts the image on the same pixels.
    if (!wholePixel(ox + std::round(rel.tx), x) || !wholePixel(oy + std::round(rel.ty), y))
        return nullptr;
    e.kept = frame_;
    return e.image;
}

void ShapeCache::keep(const Key& key, bool layered) {
    // A fresh `seen` carries the note through endFrame, so a shape that stays on screen without
    // being redrawn is still known later.
    if (auto it = passed_.find(key); it != passed_.end()) it->second.seen = frame_;
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.kept = frame_;
        it->second.layered = layered;
    }
}

void ShapeCache::setScreen(int w, int h) {
    budget_ = imageBudget(w, h);
    pool_.setLimit(budget_ + budget_ / 16); // blocks are whole pages
}

void ShapeCache::endFrame() {
    // Notes are dropped before the count advances; afterwards none would match the new frame.
    std::erase_if(passed_, [this](const auto& p) { return p.second.seen != frame_; });
    ++frame_;
}

bool ShapeCache::prepare(const Key& key, const Shape& shape, double alpha,
                         const cairo_matrix_t& m) {
    auto it = entries_.find(key);
    // After draw 7 the frame count is 8, so passing 7 lets makeRoom release only images last used
    // in draw 6 or before, not what is on screen.
    if (it == entries_.end()) it = make(key, shape, alpha, m, frame_ - 1);
    if (it == entries_.end()) return false;
    it->second.kept = frame_ - 1; // as lately used as what the last draw showed
    it->second.layered = false;
    return true;
}

void ShapeCache::release(Entries::iterator it) {
    bytes_ -= it->second.bytes;
    cairo_surface_destroy(it->second.image);
    entries_.erase(it);
}

// Releases images last used before `spareFrom`, the longest unused first, and stops once `bytes`
// fit. When it returns false, those it released are gone all the same.
bool ShapeCache::makeRoom(size_t bytes, uint64_t spareFrom) {
    if (bytes_ + bytes <= budget_) return true;
    std::vector<Entries::iterator> old;
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->second.kept < spareFrom) old.push_back(it);
    std::sort(old.begin(), old.end(),
              [](auto a, auto b) { return a->second.kept < b->second.kept; });
    for (size_t i = 0; i < old.size() && bytes_ + bytes > budget_; ++i)
        release(old[i]);
    return bytes_ + bytes <= budget_;
}

void ShapeCache::clear() {
    for (auto& [key, e] : entries_)
        cairo_surface_destroy(e.image);
    entries_.clear();
    passed_.clear();
    bytes_ = 0;
    // Trimming comes after the images are destroyed, since only blocks already back in the pool
    // are free to hand over.
    pool_.trim();
}

ShapeCache::Entries::iterator ShapeCache::make(const Key& key, const Shape& shape, double alpha,
                                               const cairo_matrix_t& m, uint64_t spareFrom) {
    Rect dev = deviceBounds(shape, fromCairo(m), false);
    if (dev.isNull || dev.w * dev.h > kMaxArea) return entries_.end();
    double x0 = std::floor(dev.x), y0 = std::floor(dev.y);
    // Rounds outward to whole pixels: bounds from 10.3 to 20.2 give x0 10 and a width of 11.
    int w = int(std::ceil(dev.right()) - x0), h = int(std::ceil(dev.bottom()) - y0);
    size_t bytes = size_t(w) * h * 4;
    // Tested before making room, so a shape that could never fit evicts nothing.
    if (w <= 0 || h <= 0 || bytes > budget_) return entries_.end();
    // Images no longer on screen make room first, then those of shapes that the still layer
    // holds (the layer draws them while it stands; one made ahead is never among them).
    if (!makeRoom(bytes, spareFrom))
        for (auto it = entries_.begin(); bytes_ + bytes > budget_ && it != entries_.end();) {
            auto next = std::next(it);
            if (it->second.layered) release(it);
            it = next;
        }
    if (bytes_ + bytes > budget_) return entries_.end();
    cairo_surface_t* image = pool_.image(w, h);
    if (!image) return entries_.end();
    cairo_t* ic = cairo_create(image);
    cairo_matrix_t local = m;
    // Moves the image's corner to the origin by whole pixels, so the shape keeps its position
    // within a pixel and its edges are smoothed as they would be in place.
    local.x0 -= x0;
    local.y0 -= y0;
    cairo_set_matrix(ic, &local);
    drawShape(ic, shape, alpha);
    cairo_destroy(ic);
    bytes_ += bytes;
    ++made_;
    // The offset is relative to the floored translation, which lets paintImage place the image for
    // any matrix with the same key.
    Entry e{image, x0 - std::floor(m.x0), y0 - std::floor(m.y0), bytes, frame_};
    return entries_.emplace(key, e).first;
}

} // namespace eng::detail
