#include "engine/render/display_list.h"

#include "engine/render/draw_internal.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace eng::detail {

namespace {

void mixMatrix(uint64_t& h, const Matrix& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
        mix(h, v);
}

void mixRect(uint64_t& h, const Rect& r) {
    for (double v : {r.x, r.y, r.w, r.h})
        mix(h, v);
}

uint64_t textHash(const Text& t) {
    uint64_t h = std::hash<std::string>{}(t.text());
    const TextStyle& s = t.style;
    for (double v : {s.size, s.width, s.lineHeight})
        mix(h, v);
    mix(h, uint64_t(s.rgb) << 8 | uint64_t(s.bold) << 4 | uint64_t(s.align));
    return h;
}

Rect inflated(const Rect& r, double dx, double dy) {
    if (r.isNull) return r;
    return {r.x - dx, r.y - dy, r.w + 2 * dx, r.h + 2 * dy};
}

} // namespace

void DisplayList::build(const DisplayObject& root, int w, int h, const DisplayList* before,
                        ShapeCache* cache) {
    items_.clear();
    objects_.clear();
    approximate_ = false;
    before_ = before;
    cache_ = cache;
    w_ = w;
    h_ = h;
    walk(root, Matrix{}, Rect{0, 0, double(w), double(h)}, nullptr);
    before_ = nullptr;
    cache_ = nullptr;
}

// Mirrors how the renderer draws: invisible or transparent objects and transforms it cannot
// draw through paint nothing; a clip rectangle stands in the parent's space.
Rect DisplayList::walk(const DisplayObject& obj, const Matrix& parent, const Rect& outerClip,
                       uint64_t* group) {
    if (!obj.visible() || !(obj.alpha() > 0)) return Rect::null();
    Rect clip = outerClip;
    if (const auto& own = obj.clipRect()) clip = intersection(clip, parent.apply(*own));
    if (clip.isNull || clip.w <= 0 || clip.h <= 0) return Rect::null();
    const Matrix local = obj.matrix();
    if (!drawable(local)) return Rect::null();
    const Matrix m = local.then(parent);
    const Container* container = obj.asContainer();
    const ColorTransform& ct = obj.colorTransform();
    const std::optional<Glow>& glow = obj.glow();
    const double alpha = std::min(obj.alpha(), 1.0);
    const bool picture = !ct.identity() || (alpha < 1 && (container || glow));
    // Drawn as one item when the pixels depend on the whole subtree at once.
    const bool asOne = picture || (container && glow);

    uint64_t key = 0x6a09e667f3bcc908ull;
    mix(key, uint64_t(reinterpret_cast<uintptr_t>(&obj)));
    mixMatrix(key, m);
    mix(key, alpha);
    mixRect(key, clip);
    if (glow)
        for (double v :
             {double(glow->color), glow->alpha, glow->blurX, glow->blurY, glow->strength})
            mix(key, v);
    for (double v : {ct.rMul, ct.gMul, ct.bMul, ct.aMul, ct.rOff, ct.gOff, ct.bOff, ct.aOff})
        mix(key, v);

    ObjectInfo info;
    uint64_t* into = asOne ? &key : group;
    if (container) {
        for (const ObjPtr& child : container->children())
            info.bounds.unite(walk(*child, m, clip, into ? into : nullptr));
        if (glow && !info.bounds.isNull)
            info.bounds = inflated(info.bounds, std::ceil(glow->blurX * scaleX(m)) / 2 + 3,
                                   std::ceil(glow->blurY * scaleY(m)) / 2 + 3);
        info.bounds = intersection(info.bounds, clip);
    } else {
        info.bounds = intersection(deviceBounds(obj, m, true), clip);
        if (auto* shape = dynamic_cast<const Shape*>(&obj)) {
            info.hash = hashOf(shape->paths, picture ? 1.0 : alpha);
            info.placed = info.hash;
            mixMatrix(info.placed, m);
            const ObjectInfo* was = before_ ? before_->info(&obj) : nullptr;
            info.settled = !was || was->placed == info.placed;
            info.cacheable = ShapeCache::worthKeeping(*shape) && !info.bounds.isNull;
            info.device = m;
            if (info.cacheable) info.cacheKey = ShapeCache::keyOf(info.hash, toCairo(m));
            if (!info.settled && was->hasImage && was->hash == info.hash) {
                info.moving = info.hasImage = true; // carries the image of where it rested
                info.imageKey = was->imageKey;
                info.imageDevice = was->imageDevice;
                approximate_ = true;
            } else if (info.settled && info.cacheable) {
                info.hasImage = true;
                info.imageKey = info.cacheKey;
                info.imageDevice = m;
            }
            if (info.hasImage && cache_) cache_->keep(info.imageKey);
            mix(key, info.hash);
            mix(key, uint64_t(info.moving)); // drawn exactly once it rests
        } else if (auto* text = dynamic_cast<const Text*>(&obj)) {
            mix(key, textHash(*text));
        } else if (auto* bmp = dynamic_cast<const Bitmap*>(&obj)) {
            mix(key, uint64_t(reinterpret_cast<uintptr_t>(bmp->image.get())));
        }
    }
    Rect bounds = info.bounds;
    objects_[&obj] = info;
    if (bounds.isNull) return bounds;
    if (group && !asOne) {
        mix(*group, key);
    } else if (group) {
        mix(*group, key); // a picture inside a picture: part of the outer one
    } else if (asOne || !container) {
        items_.push_back({&obj, key, bounds});
    }
    return bounds;
}

namespace {

PixelRect toPixels(const Rect& r, int w, int h) {
    int x0 = std::max(0, int(std::floor(r.x)) - 1), y0 = std::max(0, int(std::floor(r.y)) - 1);
    int x1 = std::min(w, int(std::ceil(r.right())) + 1);
    int y1 = std::min(h, int(std::ceil(r.bottom())) + 1);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

long long area(const PixelRect& r) {
    return (long long)r.w * r.h;
}

PixelRect unionOf(const PixelRect& a, const PixelRect& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Few rectangles: overlapping or nearby ones become one, and at most a handful remain, so that
// the tree is walked a few times at most; mostly covered, the whole target is one rectangle.
std::vector<PixelRect> merged(std::vector<PixelRect> rects, int w, int h) {
    const long long screen = (long long)w * h;
    const PixelRect whole{0, 0, w, h};
    if (rects.size() > 64) {
        PixelRect all = rects.front();
        for (const PixelRect& r : rects)
            all = unionOf(all, r);
        rects = {all};
    }
    constexpr long long kSlack = 48 * 48; // pixels drawn twice cost less than another pass
    constexpr size_t kMost = 6;
    for (bool again = true; again && rects.size() > 1;) {
        again = false;
        size_t bi = 0, bj = 0;
        long long best = -1;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                long long added =
                    area(unionOf(rects[i], rects[j])) - area(rects[i]) - area(rects[j]);
                if (best < 0 || added < best) best = added, bi = i, bj = j;
            }
        if (best >= 0 && (best <= kSlack || rects.size() > kMost)) {
            rects[bi] = unionOf(rects[bi], rects[bj]);
            rects.erase(rects.begin() + long(bj));
            again = true;
        }
    }
    long long total = 0;
    for (const PixelRect& r : rects)
        total += area(r);
    if (total * 10 > screen * 7) return {whole};
    return rects;
}

} // namespace

std::vector<PixelRect> DisplayList::changedSince(const DisplayList& before) const {
    if (w_ != before.w_ || h_ != before.h_) return {PixelRect{0, 0, w_, h_}};
    // Items that keep their key and their order among each other paint the same pixels;
    // everything else repaints where it was and where it is.
    std::unordered_map<const DisplayObject*, size_t> where;
    where.reserve(before.items_.size());
    for (size_t i = 0; i < before.items_.size(); ++i)
        where[before.items_[i].obj] = i;
    std::vector<bool> kept(before.items_.size(), false);
    std::vector<PixelRect> rects;
    auto damage = [&](const Rect& r) {
        PixelRect p = toPixels(r, w_, h_);
        if (p.w > 0 && p.h > 0) rects.push_back(p);
    };
    long long last = -1;
    for (const Item& item : items_) {
        auto it = where.find(item.obj);
        if (it != where.end() && (long long)it->second > last &&
            before.items_[it->second].key == item.key) {
            kept[it->second] = true;
            last = (long long)it->second;
        } else {
            damage(item.bounds);
        }
    }
    for (size_t i = 0; i < before.items_.size(); ++i)
        if (!kept[i]) damage(before.items_[i].bounds);
    if (rects.empty()) return rects;
    return merged(std::move(rects), w_, h_);
}

} // namespace eng::detail
