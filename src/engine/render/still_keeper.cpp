#include "engine/render/still_keeper.h"

#include "engine/core/clip.h"
#include "engine/render/draw_internal.h"

#include <algorithm>
#include <set>

namespace eng::detail {

namespace {

// Nesting followed into a frame's art: deeper parts are left to be drawn when they show.
constexpr int kDeepest = 16;

// The transform from `obj`'s own space to the device, multiplied in the order the display list
// multiplies it (root first).
Matrix deviceOf(const DisplayObject& obj) {
    std::vector<const DisplayObject*> chain;
    for (const DisplayObject* o = &obj; o; o = o->parent())
        chain.push_back(o);
    Matrix m;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        m = (*it)->matrix().then(m);
    return m;
}

} // namespace

void StillKeeper::drop() {
    jobs_.clear();
    next_ = 0;
}

void StillKeeper::plan(const Stage& stage, const std::vector<AheadFrame>& frames, int w, int h) {
    drop();
    w_ = w;
    h_ = h;
    for (const AheadFrame& f : frames) {
        if (!f.clip || !f.clip->definition() || !f.clip->visible()) continue;
        // Only a clip on this stage: its place on the device is known.
        const DisplayObject* top = f.clip;
        while (top->parent())
            top = top->parent();
        if (top != &stage) continue;
        const Matrix device = deviceOf(*f.clip);
        addClipFrame(*f.clip->definition(), f.frame, device, 0, f.clip);
        for (const ObjPtr& child : f.clip->children()) // what stays, shown or not
            addLive(*child, device, true, 0);
    }
    // What is on screen now and has no image yet: the next view redraws it too.
    addLive(stage, Matrix{}, false, 0);
    // The same image may be wanted by several views: once is enough.
    std::set<ShapeCache::Key> seen;
    std::erase_if(jobs_, [&](const Job& j) { return !seen.insert(j.key).second; });
    // Many paths over few pixels first: they cost the most to draw straight for what they keep.
    std::stable_sort(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) {
        return double(a.paths->size()) / a.area > double(b.paths->size()) / b.area;
    });
}

void StillKeeper::addClipFrame(const SymbolDef& def, int frame, const Matrix& device, int depth,
                               const Clip* live) {
    if (!def.lib || depth > kDeepest) return;
    for (const Layer& layer : def.layers)
        for (const Span& span : layer.spans) {
            if (frame < span.from || frame > span.to) continue;
            // What stays on screen across the change is drawn already.
            if (live && live->currentFrame() >= span.from && live->currentFrame() <= span.to)
                continue;
            addSpan(*def.lib, span, frame, device, depth);
        }
}

void StillKeeper::addSpan(const Library& lib, const Span& span, int frame, const Matrix& parent,
                          int depth) {
    const SymbolDef* def = nullptr;
    try {
        def = lib.find(span.symbol);
    } catch (const LibraryError&) {
        return; // a fault in a file not read yet is the game's to meet when it shows
    }
    if (!def) return;
    const Placement p = span.at(frame);
    if (!p.visible || !(p.alpha > 0)) return;
    const Matrix local = Matrix::compose(p.x, p.y, p.sx, p.sy, p.rot);
    if (!drawable(local)) return;
    const Matrix m = local.then(parent);
    if (def->kind == SymbolDef::ClipKind) {
        // A faded clip is drawn as one picture: its parts are drawn when it shows.
        if (p.alpha < 1) return;
        addClipFrame(*def, 1, m, depth + 1, nullptr);
        return;
    }
    if (def->kind == SymbolDef::ShapeKind) // the library outlives the plan
        addShape(std::shared_ptr<const std::vector<Path>>(std::shared_ptr<void>(), &def->paths),
                 p.alpha, local, parent);
}

void StillKeeper::addShape(std::shared_ptr<const std::vector<Path>> paths, double alpha,
                           const Matrix& local, const Matrix& parent) {
    if (paths->empty()) return;
    const Matrix m = local.then(parent);
    Shape probe;
    probe.paths = *paths;
    const Rect device = deviceBounds(probe, m, false);
    const Rect screen{0, 0, double(w_), double(h_)};
    if (device.isNull || !device.intersects(screen) ||
        !ShapeCache::worthKeeping(probe, device, screen.w * screen.h))
        return;
    alpha = std::min(alpha, 1.0);
    // The hash and key the display list gives the shape when it shows; the transform as cairo
    // multiplies it when the shape is drawn under its parent's.
    uint64_t hash = hashOf(*paths, 1.0);
    mix(hash, alpha);
    cairo_matrix_t own = toCairo(local), under = toCairo(parent), cm;
    cairo_matrix_multiply(&cm, &own, &under);
    jobs_.push_back(Job{std::move(paths), cm, alpha, ShapeCache::keyOf(hash, toCairo(m)),
                        std::max(device.w * device.h, 1.0)});
}

void StillKeeper::addLive(const DisplayObject& obj, const Matrix& parent, bool hiddenToo,
                          int depth) {
    if ((!obj.visible() && !hiddenToo) || !(obj.alpha() > 0) || depth > kDeepest) return;
    const Matrix local = obj.matrix();
    if (!drawable(local)) return;
    // A picture of its own (a colour transform, a glow, a faded container) is drawn whole.
    const Container* c = obj.asContainer();
    if (!obj.colorTransform().identity() || obj.glow() || (c && obj.alpha() < 1)) return;
    if (c) {
        const Matrix m = local.then(parent);
        for (const ObjPtr& child : c->children())
            addLive(*child, m, false, depth + 1);
    } else if (auto* shape = dynamic_cast<const Shape*>(&obj)) {
        addShape(std::make_shared<const std::vector<Path>>(shape->paths), obj.alpha(), local,
                 parent);
    }
}

bool StillKeeper::step(ShapeCache& cache) {
    const double piece = double(w_) * double(h_) / 4; // pixels of images made in one step
    double done = 0;
    while (next_ < jobs_.size() && done < piece) {
        const Job& j = jobs_[next_++];
        if (cache.has(j.key)) {
            cache.prepare(j.key, Shape{}, j.alpha, j.device); // kept for the coming view
            continue;
        }
        Shape shape;
        shape.paths = *j.paths;
        if (!cache.prepare(j.key, shape, j.alpha, j.device)) {
            next_ = jobs_.size(); // the budget is full: the rest is drawn when it shows
            break;
        }
        done += j.area;
    }
    return pending();
}

} // namespace eng::detail

namespace eng {

void Renderer::planAhead(const Stage& stage, const std::vector<AheadFrame>& frames) {
    ahead_->plan(stage, frames, width_, height_);
}

bool Renderer::drawAheadStep() {
    if (!caching_ || !ahead_->pending()) return false;
    return ahead_->step(*cache_);
}

bool Renderer::upToDate(const Stage& stage) const {
    return !dirty_ && &stage == lastRoot_ && displayChanges() == lastChanges_ && !settling();
}

uint64_t Renderer::imagesMade() const {
    return cache_->made();
}

uint64_t Renderer::shapesRasterised() const {
    return cache_->made() + drawnStraight_.load(std::memory_order_relaxed);
}

} // namespace eng
