/*
 * Turns pointer, wheel and stage-level input into events on the display tree. A pointer call
 * records the pointer's place, moves what it drags on a move or release, searches for the target
 * from the front, and sends the event from there up to the stage. Handlers run in the middle of
 * these calls and may change the tree, so a press and a release look their target up again between
 * events. The pointer records and the current pointer are shared state: a drag binds to the
 * pointer handled last.
 */
#include "engine/core/stage.h"

#include <algorithm>

namespace eng {

// The new size is stored before the event goes out, so "resize" handlers read it. An unchanged
// size sends nothing.
void Stage::resize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    markDisplayChanged();
    dispatchStage("resize");
}

namespace {

// The deepest visible object whose content is under `p` (in the parent's space of `o`).
DisplayObject* hitIn(DisplayObject& o, Point p) {
    if (!o.visible()) return nullptr;
    // Taking no touches itself nor through its children: touches pass to what lies beneath.
    if (const Container* c = o.asContainer(); c && !c->mouseEnabled && !c->mouseChildren)
        return nullptr;
    // The clip is tested before `p` is converted, so it is a rectangle in the parent's space, like
    // `p`.
    if (o.clipRect() && !o.clipRect()->contains(p)) return nullptr;
    Point local = o.matrix().inverted().apply(p);
    if (Container* c = o.asContainer()) {
        auto kids = c->children();
        // Later children lie on top, so the search runs backwards and the first hit wins.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            DisplayObject* hit = hitIn(**it, local);
            if (!hit) continue;
            // Shapes and texts are not targets; their container is.
            if (!hit->asContainer() || !hit->mouseEnabled) hit = c;
            // A container that closes its children to input stands in for whatever was hit inside
            // it.
            if (!c->mouseChildren) hit = c;
            return hit;
        }
        // A container has no surface of its own: where no child is hit, the search goes on to what
        // lies beneath.
        return nullptr;
    }
    return o.hitContent(local) ? &o : nullptr;
}

} // namespace

DisplayObject* Stage::hitTest(Point p) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        DisplayObject* hit = hitIn(**it, p);
        if (!hit) continue;
        if (!hit->asContainer()) hit = it->get();
        // Climb to the nearest object that takes input: the outermost container that takes
        // touches as one piece, otherwise the first enabled container.
        DisplayObject* target = hit;
        // The loop runs on to the top, so the outermost match wins: with A holding B, both taking
        // touches as one piece, the target is A.
        for (DisplayObject* a = hit; a && a != this; a = a->parent())
            if (auto* c = a->asContainer(); c && !c->mouseChildren) target = a;
        while (target && target != this && !target->mouseEnabled)
            target = target->parent();
        return target == this ? nullptr : target;
    }
    return nullptr;
}

// The path is gathered as shared pointers before a handler runs, so an object removed by an
// earlier handler stays alive and still gets the event.
void Stage::bubble(const std::string& type, DisplayObject* target, Point p, int id, int wheel) {
    current_ = id;
    std::vector<ObjPtr> path;
    for (DisplayObject* o = target; o; o = o->parent()) {
        auto sp = o->weak_from_this().lock();
        if (sp) path.push_back(sp);
    }
    // With no target, or one outside this stage's tree, the stage is added so that it still hears
    // the event.
    if (path.empty() || path.back().get() != this) {
        if (auto self = weak_from_this().lock()) path.push_back(self);
    }
    Event e;
    e.type = type;
    e.target = target ? target : this;
    e.stage = p;
    e.wheel = wheel;
    e.pointer = id;
    for (auto& o : path) {
        if (e.consumed) break;
        o->dispatch(e);
    }
}

Stage::PointerState& Stage::track(Point p, int id) {
    current_ = id;
    PointerState& s = pointers_[id];
    s.at = p;
    if (id == primary_) primaryAt_ = p;
    return s;
}

bool Stage::anyDown() const {
    return std::any_of(pointers_.begin(), pointers_.end(),
                       [](const auto& kv) { return kv.second.down; });
}

bool Stage::pointerIsDown(int id) const {
    auto it = pointers_.find(id);
    return it != pointers_.end() && it->second.down;
}

Point Stage::pointer(int id) const {
    auto it = pointers_.find(id);
    return it != pointers_.end() ? it->second.at : primaryAt_;
}

void Stage::pointerDown(Point p, int id) {
    // Chosen before this pointer is marked down, or it would count itself as another pointer
    // already pressed.
    if (!anyDown()) primary_ = id;
    track(p, id).down = true;
    DisplayObject* target = hitTest(p);
    bubble("touchBegin", target, p, id);
    target = hitTest(p);
    // A press on nothing is remembered as a press on the stage, so that a release on nothing can
    // match it as a tap.
    pointers_[id].pressed = target ? target->weak_from_this() : weak_from_this();
    bubble("press", target, p, id);
}

void Stage::pointerMove(Point p, int id) {
    if (!anyDown()) primary_ = id;
    track(p, id);
    // The dragged object moves before the hit test, so the target and the handlers go by its new
    // place.
    updateDrag(id);
    // While nothing listens for moves the hit test is saved, and the event goes to the stage
    // alone.
    bubble("move", moveListeners() > 0 ? hitTest(p) : nullptr, p, id);
}

void Stage::pointerUp(Point p, int id) {
    track(p, id);
    updateDrag(id);
    DisplayObject* target = hitTest(p);
    bubble("touchEnd", target, p, id);
    target = hitTest(p);
    std::shared_ptr<DisplayObject> pressed;
    if (auto it = pointers_.find(id); it != pointers_.end()) {
        // The press is taken out of the record before "release" goes out, so handlers find the
        // pointer up. The shared pointer keeps the pressed object alive until the tap is decided.
        pressed = it->second.pressed.lock();
        it->second.pressed.reset();
        it->second.down = false;
    }
    bubble("release", target, p, id);
    DisplayObject* releasedOn = target ? target : this;
    // An object that a release handler took off the stage gets no tap.
    if (pressed && releasedOn == pressed.get() && pressed->onStage()) bubble("tap", target, p, id);
    // A finger is gone once lifted; the mouse stays where it is.
    if (auto it = pointers_.find(id);
        id != kMousePointer && it != pointers_.end() && !it->second.down)
        pointers_.erase(it);
}

bool Stage::takesTap(Point p) {
    for (DisplayObject* o = hitTest(p); o && o != this; o = o->parent())
        if (o->hasHandlers("tap") || o->hasHandlers("press")) return true;
    return false;
}

bool Stage::tapObject(DisplayObject* o) {
    if (!o || o->stage() != this || !o->visibleOnStage()) return false;
    Point p = o->visibleStageBounds().centre();
    DisplayObject* target = hitTest(p);
    // `o` must be the target or one of its ancestors. The tap then starts at the target, so
    // handlers inside `o` hear it first.
    DisplayObject* a = target;
    while (a && a != o)
        a = a->parent();
    if (!a) return false;
    bubble("tap", target, p, primary_);
    return true;
}

void Stage::wheel(Point p, int notches) {
    if (notches != 0) bubble("wheel", hitTest(p), p, kMousePointer, notches);
}

void Stage::touchBegin(Point p, int id) {
    bubble("touchBegin", hitTest(p), p, id);
}
void Stage::touchEnd(Point p, int id) {
    bubble("touchEnd", hitTest(p), p, id);
}

bool Stage::dispatchStage(const std::string& type, int key) {
    auto self = weak_from_this().lock();
    Event e;
    e.type = type;
    e.target = this;
    e.key = key;
    e.stage = primaryAt_;
    e.pointer = primary_;
    dispatch(e);
    return e.consumed;
}

void Stage::startDrag(DisplayObject* obj, std::optional<Rect> bounds) {
    if (!obj || !obj->parent()) return;
    drag_ = obj->weak_from_this();
    dragPointer_ = current_;
    Point inParent = obj->parent()->globalToLocal(pointer(current_));
    // The offset is kept in the parent's space: an object at x 100 grabbed at 130 stores -30, and
    // a pointer at 150 later puts it at 120.
    dragOffset_ = {obj->x() - inParent.x, obj->y() - inParent.y};
    dragBounds_ = bounds;
}

void Stage::stopDrag() {
    drag_.reset();
}

void Stage::updateDrag(int id) {
    auto obj = drag_.lock();
    if (id != dragPointer_ || !obj || !obj->parent()) return;
    Point inParent = obj->parent()->globalToLocal(pointer(id));
    double nx = inParent.x + dragOffset_.x, ny = inParent.y + dragOffset_.y;
    if (dragBounds_) {
        // The bounds limit the object's position, not its edges: with x 0 and w 200, 230 becomes
        // 200. Width and height must not be negative, as std::clamp needs its limits in order.
        nx = std::clamp(nx, dragBounds_->x, dragBounds_->x + dragBounds_->w);
        ny = std::clamp(ny, dragBounds_->y, dragBounds_->y + dragBounds_->h);
    }
    obj->setPos(nx, ny);
}

} // namespace eng
