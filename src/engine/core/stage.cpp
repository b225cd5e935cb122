#include "engine/core/stage.h"

namespace eng {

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
    if (o.clipRect() && !o.clipRect()->contains(p)) return nullptr;
    Point local = o.matrix().inverted().apply(p);
    if (Container* c = o.asContainer()) {
        auto kids = c->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            DisplayObject* hit = hitIn(**it, local);
            if (!hit) continue;
            // Shapes and texts are not targets; their container is.
            if (!hit->asContainer() || !hit->mouseEnabled) hit = c;
            if (!c->mouseChildren) hit = c;
            return hit;
        }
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
        for (DisplayObject* a = hit; a && a != this; a = a->parent())
            if (auto* c = a->asContainer(); c && !c->mouseChildren) target = a;
        while (target && target != this && !target->mouseEnabled)
            target = target->parent();
        return target == this ? nullptr : target;
    }
    return nullptr;
}

void Stage::bubble(const std::string& type, DisplayObject* target, Point p, int wheel) {
    std::vector<ObjPtr> path;
    for (DisplayObject* o = target; o; o = o->parent()) {
        auto sp = o->weak_from_this().lock();
        if (sp) path.push_back(sp);
    }
    if (path.empty() || path.back().get() != this) {
        if (auto self = weak_from_this().lock()) path.push_back(self);
    }
    Event e;
    e.type = type;
    e.target = target ? target : this;
    e.stage = p;
    e.wheel = wheel;
    for (auto& o : path) {
        if (e.consumed) break;
        o->dispatch(e);
    }
}

void Stage::pointerDown(Point p) {
    pointer_ = p;
    DisplayObject* target = hitTest(p);
    bubble("touchBegin", target, p);
    target = hitTest(p);
    pressed_ = target ? target->weak_from_this() : weak_from_this();
    bubble("press", target, p);
}

void Stage::pointerMove(Point p) {
    pointer_ = p;
    updateDrag();
    bubble("move", moveListeners() > 0 ? hitTest(p) : nullptr, p);
}

void Stage::pointerUp(Point p) {
    pointer_ = p;
    updateDrag();
    DisplayObject* target = hitTest(p);
    bubble("touchEnd", target, p);
    target = hitTest(p);
    auto pressed = pressed_.lock();
    pressed_.reset();
    bubble("release", target, p);
    DisplayObject* releasedOn = target ? target : this;
    if (pressed && releasedOn == pressed.get() && pressed->onStage()) bubble("tap", target, p);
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
    DisplayObject* a = target;
    while (a && a != o)
        a = a->parent();
    if (!a) return false;
    bubble("tap", target, p);
    return true;
}

void Stage::wheel(Point p, int notches) {
    if (notches != 0) bubble("wheel", hitTest(p), p, notches);
}

void Stage::touchBegin(Point p) {
    bubble("touchBegin", hitTest(p), p);
}
void Stage::touchEnd(Point p) {
    bubble("touchEnd", hitTest(p), p);
}

bool Stage::dispatchStage(const std::string& type, int key) {
    auto self = weak_from_this().lock();
    Event e;
    e.type = type;
    e.target = this;
    e.key = key;
    e.stage = pointer_;
    dispatch(e);
    return e.consumed;
}

void Stage::startDrag(DisplayObject* obj, std::optional<Rect> bounds) {
    if (!obj || !obj->parent()) return;
    drag_ = obj->weak_from_this();
    Point inParent = obj->parent()->globalToLocal(pointer_);
    dragOffset_ = {obj->x() - inParent.x, obj->y() - inParent.y};
    dragBounds_ = bounds;
}

void Stage::stopDrag() {
    drag_.reset();
}

void Stage::updateDrag() {
    auto obj = drag_.lock();
    if (!obj || !obj->parent()) return;
    Point inParent = obj->parent()->globalToLocal(pointer_);
    double nx = inParent.x + dragOffset_.x, ny = inParent.y + dragOffset_.y;
    if (dragBounds_) {
        nx = std::clamp(nx, dragBounds_->x, dragBounds_->x + dragBounds_->w);
        ny = std::clamp(ny, dragBounds_->y, dragBounds_->y + dragBounds_->h);
    }
    obj->setPos(nx, ny);
}

} // namespace eng
