/*
 * Implements the display tree: containers own their children through shared pointers, and each
 * child points back to its parent with a raw pointer that addChildAt and removeChild keep in step.
 * Positions and bounds are found by chaining matrices up that parent path or down through the
 * children, with shapes, texts and bitmaps supplying the boxes at the leaves. Objects also carry
 * named event handlers, which dispatch runs. Edits that affect the picture bump one global
 * counter, so a reader can tell that something changed by comparing two readings.
 */
#include "engine/core/display.h"

#include "engine/core/stage.h"
#include "engine/render/render.h"

#include <algorithm>
#include <atomic>

namespace eng {

namespace {
// A plain integer, unlike the atomic in freshContentVersion, so changes to the tree have to come
// from one thread.
uint64_t g_changes = 1;
}

uint64_t displayChanges() {
    return g_changes;
}
void markDisplayChanged() {
    ++g_changes;
}

void DisplayObject::setVisible(bool v) {
    if (visible_ != v) {
        visible_ = v;
        markDisplayChanged();
    }
}

void DisplayObject::setGlow(std::optional<Glow> g) {
    glow_ = g;
    markDisplayChanged();
}

void DisplayObject::setClipRect(std::optional<Rect> r) {
    clip_ = r;
    markDisplayChanged();
}

void DisplayObject::setColorTransform(const ColorTransform& c) {
    ct_ = c;
    markDisplayChanged();
}

double DisplayObject::width() const {
    return matrix().apply(localBounds()).w;
}
double DisplayObject::height() const {
    return matrix().apply(localBounds()).h;
}

void DisplayObject::setWidth(double w) {
    // The scale is worked out from the unscaled box, so the old scale does not matter: a local
    // width of 50 and a request for 100 give 2. Empty content has nothing to divide by and is left
    // unchanged.
    Rect b = localBounds();
    if (b.isNull || b.w <= 0) return;
    setScaleX(w / b.w);
}

void DisplayObject::setHeight(double h) {
    Rect b = localBounds();
    if (b.isNull || b.h <= 0) return;
    setScaleY(h / b.h);
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m = matrix();
    // The object's own matrix applies first, then each ancestor's outwards; the reverse order
    // would give wrong positions under scaling or rotation.
    for (const Container* p = parent_; p; p = p->parent_)
        m = m.then(p->matrix());
    return m;
}

Rect DisplayObject::localBounds() const {
    return contentBounds();
}

Rect DisplayObject::getBounds(const DisplayObject* space) const {
    Matrix toStage = concatenatedMatrix();
    // Goes up to the root and back down into `space`, so both objects need to be in the same tree.
    // A null `space` gives root coordinates.
    Matrix m = space ? toStage.then(space->concatenatedMatrix().inverted()) : toStage;
    return m.apply(localBounds());
}

// Carries the full matrix down to each leaf and unites the results there, leaving out hidden
// branches. Container::contentBounds differs: it counts hidden children and nests box within box.
static Rect visibleBounds(const DisplayObject& o, const Matrix& m) {
    if (!o.visible()) return Rect::null();
    Matrix mine = o.matrix().then(m);
    if (const Container* c = o.asContainer()) {
        Rect r = Rect::null();
        for (auto& ch : c->children())
            r.unite(visibleBounds(*ch, mine));
        return r;
    }
    return mine.apply(o.contentBounds());
}

Rect DisplayObject::visibleStageBounds() const {
    // Starts at the parent, because visibleBounds applies this object's own matrix itself. Hidden
    // ancestors are not considered.
    Matrix parentToStage = parent_ ? parent_->concatenatedMatrix() : Matrix{};
    return visibleBounds(*this, parentToStage);
}

Stage* DisplayObject::stage() const {
    const DisplayObject* o = this;
    while (o->parent_)
        o = o->parent_;
    // Null when the topmost ancestor is not a Stage, as in a tree that is not attached.
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(o));
}

bool DisplayObject::visibleOnStage() const {
    const DisplayObject* o = this;
    // The loop ends at the root, whose own visible flag is not tested.
    for (; o->parent_; o = o->parent_)
        if (!o->visible_) return false;
    return dynamic_cast<const Stage*>(o) != nullptr;
}

void DisplayObject::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

DisplayObject::~DisplayObject() {
    // Handlers still wired now would otherwise stay in the count.
    for (auto& w : wires_)
        moveListeners_ -= w.countedMove;
}

bool DisplayObject::countsMoves(const std::string& type) const {
    return type == "move" && !dynamic_cast<const Stage*>(this);
}

void DisplayObject::on(const std::string& type, const std::string& id, Handler h) {
    // A second call with the same type and id keeps the first handler; call off first to replace
    // it.
    if (wired(type, id)) return;
    // Stored in the wire rather than asked again later: in ~DisplayObject the Stage part is
    // already gone, so countsMoves would give a different answer there.
    bool counted = countsMoves(type);
    // The shared pointer gives each wiring an identity that dispatch can compare, and keeps a
    // handler alive while it runs even if it unwires itself.
    wires_.push_back({type, id, std::make_shared<Handler>(std::move(h)), counted});
    moveListeners_ += counted;
}

void DisplayObject::off(const std::string& type, const std::string& id) {
    std::erase_if(wires_, [&](const Wire& w) {
        if (w.type != type || w.id != id) return false;
        moveListeners_ -= w.countedMove;
        return true;
    });
}

bool DisplayObject::wired(const std::string& type, const std::string& id) const {
    return std::any_of(wires_.begin(), wires_.end(),
                       [&](const Wire& w) { return w.type == type && w.id == id; });
}

bool DisplayObject::hasHandlers(const std::string& type) const {
    return std::any_of(wires_.begin(), wires_.end(), [&](const Wire& w) { return w.type == type; });
}

void DisplayObject::dispatch(Event& e) {
    // A handler may unwire itself or others: run a snapshot, skipping ones unwired meanwhile.
    std::vector<Wire> snapshot;
    // If A unwires B, B is skipped. A handler wired during the run, even under an old id, is a new
    // pointer and waits for the next event.
    for (auto& w : wires_)
        if (w.type == e.type) snapshot.push_back(w);
    // A handler may drop the last reference to this object, and the loop still reads wires_
    // afterwards.
    auto keepAlive = weak_from_this().lock();
    for (auto& w : snapshot) {
        bool still =
            std::any_of(wires_.begin(), wires_.end(), [&](const Wire& x) { return x.fn == w.fn; });
        if (!still) continue;
        e.currentTarget = this;
        (*w.fn)(e);
    }
}

// ---- Container

void Container::addChild(ObjPtr child) {
    addChildAt(std::move(child), children_.size());
}

void Container::addChildAt(ObjPtr child, size_t index) {
    if (!child) return;
    // Unlinking comes before the index is clamped, as the child may already be in this list:
    // moving A to 3 in A, B, C leaves two entries, so the index becomes 2 and the order B, C, A.
    if (child->parent_) child->parent_->removeChild(child.get());
    index = std::min(index, children_.size());
    child->parent_ = this;
    DisplayObject* raw = child.get();
    children_.insert(children_.begin() + static_cast<long>(index), std::move(child));
    markDisplayChanged();
    // Called last, when list and parent link agree, because the hook may run clip scripts that
    // change the tree.
    childAdded(raw);
}

void Container::removeChild(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const ObjPtr& c) { return c.get() == child; });
    if (it == children_.end()) return;
    ObjPtr keep = *it; // the child may be destroyed only after it is unlinked
    keep->parent_ = nullptr;
    children_.erase(it);
    markDisplayChanged();
}

// Reorders without touching the parent link or calling childAdded, so no clip scripts run. The
// index counts after removal: moving A to 1 in A, B, C gives B, A, C.
void Container::setChildIndex(DisplayObject* child, size_t index) {
    int at = childIndex(child);
    if (at < 0) return;
    ObjPtr keep = children_[static_cast<size_t>(at)];
    children_.erase(children_.begin() + at);
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<long>(index), keep);
    markDisplayChanged();
}

int Container::childIndex(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

DisplayObject* Container::getChildByName(const std::string& n) const {
    // Looks at direct children only, and the first in list order wins when names repeat.
    for (auto& c : children_)
        if (c->name == n) return c.get();
    return nullptr;
}

Rect Container::contentBounds() const {
    Rect r = Rect::null();
    for (auto& c : children_)
        r.unite(c->matrix().apply(c->localBounds()));
    return r;
}

// ---- Shape

uint64_t freshContentVersion() {
    static std::atomic<uint64_t> next{1};
    // Relaxed order is enough to hand out distinct numbers, even across threads.
    return next.fetch_add(1, std::memory_order_relaxed);
}

Rect pathBounds(const Path& p) {
    Rect r = Rect::null();
    for (auto& c : p.cmds) {
        // Points used per command: three for a cubic, none for a close, one otherwise. A cubic's
        // control points count too, so the box may be larger than the curve but never cuts it.
        int n = c.op == PathCmd::Cubic ? 3 : (c.op == PathCmd::Close ? 0 : 1);
        for (int i = 0; i < n; ++i)
            r.include(c.p[i]);
    }
    if (!r.isNull && p.stroke.kind != Paint::None) {
        // Half the stroke lies outside the path: a 10 by 10 box at 0, 0 with stroke width 4
        // becomes 14 by 14 at -2, -2.
        double h = p.strokeWidth / 2;
        r = Rect{r.x - h, r.y - h, r.w + 2 * h, r.h + 2 * h};
    }
    return r;
}

void Shape::clear() {
    paths.clear();
    changed();
}

// Takes effect at the next moveTo, which copies the pen into its new path; paths already begun
// keep their stroke.
void Shape::lineStyle(double width, uint32_t rgb, double alpha) {
    pen_.kind = Paint::Solid;
    pen_.rgb = rgb;
    pen_.alpha = alpha;
    penWidth_ = width;
}

void Shape::moveTo(double x, double y) {
    Path p;
    p.stroke = pen_;
    p.strokeWidth = penWidth_;
    p.cmds.push_back({PathCmd::Move, {{x, y}}});
    paths.push_back(std::move(p));
    changed();
}

void Shape::lineTo(double x, double y) {
    // With no path yet, the line starts and ends at this same point, and later calls continue from
    // it.
    if (paths.empty()) moveTo(x, y);
    paths.back().cmds.push_back({PathCmd::Line, {{x, y}}});
    changed();
}

Rect Shape::contentBounds() const {
    Rect r = Rect::null();
    for (auto& p : paths)
        r.unite(pathBounds(p));
    return r;
}

bool Shape::hitContent(Point pt) const {
    // The box test spares the costlier path tests for points that are clearly outside.
    if (!contentBounds().contains(pt)) return false;
    for (auto& p : paths)
        if (hitPath(p, pt)) return true;
    return false;
}

// ---- Text

// Measured by the same layout that draws it.
Rect Text::contentBounds() const {
    return layoutText(style, text_).box;
}

Rect Bitmap::contentBounds() const {
    // Without an image the box is null, which the setWidth and setHeight checks treat as empty.
    if (!image) return Rect::null();
    return Rect{0, 0, static_cast<double>(image->width), static_cast<double>(image->height)};
}

} // namespace eng
