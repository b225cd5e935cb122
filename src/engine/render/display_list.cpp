#include "engine/render/display_list.h"

#include "engine/render/draw_internal.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace eng::detail {

namespace {

// Draws in a row an item must have painted the same before it joins the still layer: what
// has just stopped often moves again at once (a door between its frames), and the layer
// is redrawn from the first item that changes.
constexpr int kRestingDraws = 6;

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

bool sameStyle(const TextStyle& a, const TextStyle& b) {
    return a.size == b.size && a.rgb == b.rgb && a.bold == b.bold && a.align == b.align &&
           a.width == b.width && a.lineHeight == b.lineHeight;
}

// What a shape's paths are, worked out again only when they changed since the last look.
void describe(const Shape& shape, const DisplayList::ObjectInfo* was,
              DisplayList::ObjectInfo& info) {
    info.version = shape.version();
    info.paths = shape.paths.data();
    info.pathCount = shape.paths.size();
    if (was && was->version == info.version && was->paths == info.paths &&
        was->pathCount == info.pathCount) {
        info.pathsHash = was->pathsHash;
        info.local = was->local;
        info.strokeHalf = was->strokeHalf;
        return;
    }
    info.pathsHash = hashOf(shape.paths, 1.0);
    info.local = Rect::null();
    info.strokeHalf = -1;
    for (const Path& p : shape.paths) {
        if (p.fill.kind == Paint::None && p.stroke.kind == Paint::None) continue;
        info.local.unite(pointsBounds(p));
        if (p.stroke.kind != Paint::None)
            info.strokeHalf = std::max(info.strokeHalf, std::max(p.strokeWidth, 1.0) / 2);
    }
}

void describe(const Text& text, const DisplayList::ObjectInfo* was, DisplayList::ObjectInfo& info) {
    info.version = text.version();
    info.style = text.style;
    if (was && was->version == info.version && sameStyle(was->style, info.style)) {
        info.local = was->local;
        return;
    }
    info.local = Rect::null();
    if (!text.text().empty() && usableFontSize(text.style.size)) {
        double pad = text.style.size * 0.3;
        info.local = inflated(layoutText(text.style, text.text()).box, pad, pad);
    }
}

// The device pixels drawing a leaf may touch, as the renderer's own bounds count them.
Rect contentOnDevice(const DisplayObject& obj, const Shape* shape, const Text* text,
                     const DisplayList::ObjectInfo& info, const Matrix& m) {
    Rect out = Rect::null();
    if (shape) {
        if (!info.local.isNull) {
            double pad = 1;
            if (info.strokeHalf >= 0) pad += info.strokeHalf * std::max(scaleX(m), scaleY(m)) + 1;
            out = inflated(m.apply(info.local), pad, pad);
        }
    } else if (text) {
        out = inflated(m.apply(info.local), 1, 1);
    } else {
        return deviceBounds(obj, m, true);
    }
    if (obj.glow() && !out.isNull) {
        const Glow& g = *obj.glow();
        out = inflated(out, glowWidth(g.blurX, scaleX(m)) / 2 + 2.0,
                       glowWidth(g.blurY, scaleY(m)) / 2 + 2.0);
    }
    return out;
}

} // namespace

void DisplayList::build(const DisplayObject& root, int w, int h, const DisplayList* before,
                        ShapeCache* cache) {
    items_.clear();
    objects_.clear();
    byAddress_.clear();
    approximate_ = false;
    standalone_ = true;
    before_ = before;
    cache_ = cache;
    w_ = w;
    h_ = h;
    walk(root, Matrix{}, std::nullopt, nullptr, -1);
    std::sort(byAddress_.begin(), byAddress_.end(),
              [](const auto& a, const auto& b) { return std::less<>{}(a.first, b.first); });
    damage_.clear();
    stillPrefix_ = 0;
    if (before && before->w_ == w && before->h_ == h)
        compare(*before);
    else
        damage_.push_back({0, 0, w, h});
    before_ = nullptr;
    cache_ = nullptr;
    if (cache)
        for (const ObjectInfo& info : objects_)
            if (info.hasImage)
                cache->keep(info.imageKey, info.item >= 0 && size_t(info.item) < stillPrefix_);
}

const DisplayList::ObjectInfo* DisplayList::info(const DisplayObject* obj) const {
    auto it = std::lower_bound(
        byAddress_.begin(), byAddress_.end(), obj,
        [](const auto& entry, const DisplayObject* o) { return std::less<>{}(entry.first, o); });
    return it == byAddress_.end() || it->first != obj ? nullptr : &objects_[it->second];
}

namespace {

// A paint that leaves no pixel of what lies beneath it: a colour or a gradient whose every stop
// is opaque (gradients pad their last stops outwards).
bool opaquePaint(const Paint& p) {
    if (p.alpha < 1) return false;
    switch (p.kind) {
    case Paint::Solid:
        return true;
    case Paint::Linear:
    case Paint::Radial:
        if (p.kind == Paint::Linear ? p.p0.x == p.p1.x && p.p0.y == p.p1.y
                                    : !(std::isfinite(p.p1.x) && p.p1.x > 0))
            return false;
        return std::all_of(p.stops.begin(), p.stops.end(),
                           [](const GradientStop& s) { return s.alpha >= 1; });
    case Paint::None:
        break;
    }
    return false;
}

// The corners of a path that is one rectangle with its sides along the axes, or nothing.
std::optional<Rect> plainRectangle(const Path& p) {
    const auto& c = p.cmds;
    if (c.size() != 5 || c[0].op != PathCmd::Move || c[4].op != PathCmd::Close) return {};
    Point q[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && c[size_t(i)].op != PathCmd::Line) return {};
        q[i] = c[size_t(i)].p[0];
    }
    for (int i = 0; i < 4; ++i) {
        const Point &a = q[i], &b = q[(i + 1) % 4], &n = q[(i + 2) % 4];
        const bool along = (a.x == b.x) != (a.y == b.y); // one side along an axis
        const bool turns = (a.x == b.x) != (b.x == n.x); // and the next along the other
        if (!along || !turns) return {};
    }
    const double x0 = std::min(q[0].x, q[2].x), x1 = std::max(q[0].x, q[2].x);
    const double y0 = std::min(q[0].y, q[2].y), y1 = std::max(q[0].y, q[2].y);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// The pixels a shape covers wholly with opaque rectangles under device transform `m` (no turn
// or skew), inside the clip `clip` and the w x h target: a few of the largest.
std::vector<PixelRect> opaquePixels(const Shape& shape, const Matrix& m,
                                    const std::optional<Rect>& clip, int w, int h) {
    std::vector<PixelRect> out;
    if (m.b != 0 || m.c != 0) return out;
    double lx = 0, ly = 0, hx = w, hy = h; // the wholly visible part of the target
    if (clip) {
        lx = std::max(lx, clip->x);
        ly = std::max(ly, clip->y);
        hx = std::min(hx, clip->right());
        hy = std::min(hy, clip->bottom());
    }
    for (const Path& p : shape.paths) {
        if (!opaquePaint(p.fill)) continue;
        const std::optional<Rect> r = plainRectangle(p);
        if (!r) continue;
        const Point a = m.apply(Point{r->x, r->y}), b = m.apply(Point{r->right(), r->bottom()});
        // Only pixels whose whole square lies inside get the paint at full coverage.
        const double x0 = std::ceil(std::max(std::min(a.x, b.x), lx));
        const double y0 = std::ceil(std::max(std::min(a.y, b.y), ly));
        const double x1 = std::floor(std::min(std::max(a.x, b.x), hx));
        const double y1 = std::floor(std::min(std::max(a.y, b.y), hy));
        if (!(x1 > x0 && y1 > y0)) continue;
        out.push_back({int(x0), int(y0), int(x1 - x0), int(y1 - y0)});
    }
    constexpr size_t kMost = 4;
    if (out.size() > kMost) {
        std::partial_sort(out.begin(), out.begin() + kMost, out.end(),
                          [](const PixelRect& a, const PixelRect& b) {
                              return (long long)a.w * a.h > (long long)b.w * b.h;
                          });
        out.resize(kMost);
    }
    return out;
}

bool sameMatrix(const Matrix& a, const Matrix& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

bool sameClip(const std::optional<Rect>& a, const std::optional<Rect>& b) {
    if (!a || !b) return !a && !b;
    return a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h && a->isNull == b->isNull;
}

} // namespace

// Mirrors how the renderer draws: invisible or transparent objects and transforms it cannot
// draw through paint nothing; a clip rectangle stands in the parent's space.
Rect DisplayList::walk(const DisplayObject& obj, const Matrix& parent,
                       const std::optional<Rect>& outerClip, uint64_t* group, int item) {
    if (!obj.visible() || !(obj.alpha() > 0)) return Rect::null();
    std::optional<Rect> clip = outerClip;
    if (const auto& own = obj.clipRect()) {
        if (parent.b != 0 || parent.c != 0) standalone_ = false;
        Rect dev = parent.apply(*own);
        clip = clip ? intersection(*clip, dev) : dev;
        if (clip->isNull || clip->w <= 0 || clip->h <= 0) return Rect::null();
    }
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
    const Rect screen{0, 0, double(w_), double(h_)};
    const Rect visible = clip ? intersection(*clip, screen) : screen;

    uint64_t key = 0x6a09e667f3bcc908ull;
    mix(key, uint64_t(reinterpret_cast<uintptr_t>(&obj)));
    mixMatrix(key, m);
    mix(key, alpha);
    if (clip) mixRect(key, *clip);
    if (glow)
        for (double v :
             {double(glow->color), glow->alpha, glow->blurX, glow->blurY, glow->strength})
            mix(key, v);
    if (!ct.identity())
        for (double v : {ct.rMul, ct.gMul, ct.bMul, ct.aMul, ct.rOff, ct.gOff, ct.bOff, ct.aOff})
            mix(key, v);

    // An item of its own unless it is drawn inside another; a plain container is no item.
    const bool ownItem = !group && (asOne || !container);
    if (ownItem) {
        item = int(items_.size());
        items_.push_back({&obj, 0, Rect::null(), parent, clip, 0, {}});
    }
    ObjectInfo info;
    info.item = item;
    uint64_t* into = asOne ? &key : group;
    if (container) {
        for (const ObjPtr& child : container->children())
            info.bounds.unite(walk(*child, m, clip, into, item));
        if (glow && !info.bounds.isNull)
            info.bounds = inflated(info.bounds, std::ceil(glow->blurX * scaleX(m)) / 2 + 3,
                                   std::ceil(glow->blurY * scaleY(m)) / 2 + 3);
        info.bounds = intersection(info.bounds, visible);
    } else {
        const ObjectInfo* was = before_ ? before_->info(&obj) : nullptr;
        // One look at what kind of leaf it is.
        const auto* shape = dynamic_cast<const Shape*>(&obj);
        const auto* text = shape ? nullptr : dynamic_cast<const Text*>(&obj);
        if (shape) {
            describe(*shape, was, info);
        } else if (text) {
            describe(*text, was, info);
        }
        const Rect device = contentOnDevice(obj, shape, text, info, m);
        info.bounds = intersection(device, visible);
        if (shape) {
            info.hash = info.pathsHash;
            mix(info.hash, picture ? 1.0 : alpha);
            info.placed = info.hash;
            mixMatrix(info.placed, m);
            info.settled = !was || was->placed == info.placed;
            info.cacheable = !info.bounds.isNull &&
                             ShapeCache::worthKeeping(*shape, device, double(w_) * double(h_));
            info.device = m;
            if (info.cacheable) info.cacheKey = ShapeCache::keyOf(info.hash, toCairo(m));
            if (!info.settled && was->hasImage && was->hash == info.hash && cache_ &&
                cache_->has(was->imageKey)) {
                info.moving = info.hasImage = true; // carries the image of where it rested
                info.imageKey = was->imageKey;
                info.imageDevice = was->imageDevice;
                approximate_ = true;
            } else if (info.cacheable) { // new, at rest, or moving with no image yet
                info.hasImage = true;
                info.imageKey = info.cacheKey;
                info.imageDevice = m;
            }
            mix(key, info.hash);
            mix(key, uint64_t(info.moving)); // drawn exactly once it rests
            // A shape drawn at its own alpha, exactly where it is (not from a moving image).
            if (ownItem && !picture && alpha >= 1 && !glow && !info.moving) {
                // Worked out again only when its paths, its place or its clip moved.
                if (was && was->opaqueKnown && was->item >= 0 &&
                    size_t(was->item) < before_->items_.size() &&
                    before_->items_[size_t(was->item)].obj == &obj && info.paths == was->paths &&
                    info.pathCount == was->pathCount && info.version == was->version &&
                    sameMatrix(was->opaqueDevice, m) && sameClip(was->opaqueClip, clip) &&
                    before_->w_ == w_ && before_->h_ == h_)
                    items_[size_t(item)].opaque = before_->items_[size_t(was->item)].opaque;
                else
                    items_[size_t(item)].opaque = opaquePixels(*shape, m, clip, w_, h_);
                info.opaqueDevice = m;
                info.opaqueClip = clip;
                info.opaqueKnown = true;
            }
        } else if (text) {
            mix(key, textHash(*text));
        } else if (auto* bmp = dynamic_cast<const Bitmap*>(&obj)) {
            mix(key, uint64_t(reinterpret_cast<uintptr_t>(bmp->image.get())));
        }
    }
    Rect bounds = info.bounds;
    byAddress_.emplace_back(&obj, uint32_t(objects_.size()));
    objects_.push_back(info);
    if (group) mix(*group, key);
    if (ownItem) {
        items_[size_t(item)].key = key;
        items_[size_t(item)].bounds = bounds;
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
        size_t bi = 0, bj = 1;
        long long best = std::numeric_limits<long long>::max(); // pixels a merge adds
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                long long added =
                    area(unionOf(rects[i], rects[j])) - area(rects[i]) - area(rects[j]);
                if (added < best) best = added, bi = i, bj = j;
            }
        if (best <= kSlack || rects.size() > kMost) {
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

void DisplayList::compare(const DisplayList& before) {
    // Items that keep their key and their order among each other paint the same pixels;
    // everything else repaints where it was and where it is.
    // An object's own item in the last draw, as its entry there tells.
    auto where = [&](const DisplayObject* obj) -> long long {
        const ObjectInfo* was = before.info(obj);
        if (!was || was->item < 0 || size_t(was->item) >= before.items_.size() ||
            before.items_[size_t(was->item)].obj != obj)
            return -1;
        return was->item;
    };
    std::vector<bool> kept(before.items_.size(), false);
    std::vector<PixelRect> rects;
    auto hurt = [&](const Rect& r) {
        if (r.isNull) return;
        PixelRect p = toPixels(r, w_, h_);
        if (p.w > 0 && p.h > 0) rects.push_back(p);
    };
    long long last = -1;
    bool prefix = true;
    for (Item& item : items_) {
        const long long at = where(item.obj);
        if (at >= 0 && at > last && before.items_[size_t(at)].key == item.key) {
            kept[size_t(at)] = true;
            last = at;
            item.stillFor = before.items_[size_t(at)].stillFor + 1;
        } else {
            hurt(item.bounds);
        }
        if (prefix && item.stillFor >= kRestingDraws)
            ++stillPrefix_;
        else
            prefix = false;
    }
    for (size_t i = 0; i < before.items_.size(); ++i)
        if (!kept[i]) hurt(before.items_[i].bounds);
    if (!rects.empty()) damage_ = merged(std::move(rects), w_, h_);
}

} // namespace eng::detail
