// The stage: the top of the display tree, its size, change tracking and pointer input.
//
// Input: a press goes to the topmost visible object under the pointer (the nearest container
// that takes touches as one piece, when there is one) and bubbles up to the stage. A container
// that takes touches neither itself nor through its children lets them pass beneath it. The stage
// itself receives every press, move, release, touch begin and touch end. A tap is a press and
// a release on the same object. Dragging moves a clip with the pointer at its grab offset.
#pragma once

#include "engine/core/display.h"

#include <optional>

namespace eng {

class Stage : public Container {
  public:
    Stage(int width, int height) : width_(width), height_(height) {}

    int stageWidth() const { return width_; }
    int stageHeight() const { return height_; }
    void resize(int width, int height); // dispatches "resize" on the stage

    // The topmost object hit at a stage point, or nullptr (the stage itself).
    DisplayObject* hitTest(Point p);

    // Pointer input in stage pixels.
    void pointerDown(Point p);
    void pointerMove(Point p);
    void pointerUp(Point p);
    // Touch without pointer emulation: only touch begin and end (a swipe).
    void touchBegin(Point p);
    void touchEnd(Point p);
    Point pointer() const { return pointer_; }

    // Dispatches a stage-level event (keys, activate, deactivate) to the stage's handlers.
    // Returns true when a handler consumed it (a consumed back key is not left to the system).
    bool dispatchStage(const std::string& type, int key = 0);

    void startDrag(DisplayObject* obj, std::optional<Rect> bounds = std::nullopt);
    void stopDrag();
    DisplayObject* dragged() const { return drag_.lock().get(); }

    void setPointerVisible(bool v) { pointerVisible_ = v; }
    bool pointerVisible() const { return pointerVisible_; }

  private:
    void bubble(const std::string& type, DisplayObject* target, Point p);
    void updateDrag();
    int width_, height_;
    Point pointer_;
    std::weak_ptr<DisplayObject> pressed_;
    std::weak_ptr<DisplayObject> drag_;
    Point dragOffset_;
    std::optional<Rect> dragBounds_;
    bool pointerVisible_ = true;
};

// Keys that reach the game.
enum Key { KeyBack = 1, KeyMenu = 2, KeySearch = 3 };

// Handlers see this event type when: "press", "release", "move", "tap", "touchBegin",
// "touchEnd" (pointer, bubbling); "resize", "key", "activate", "deactivate" (stage only).

} // namespace eng
