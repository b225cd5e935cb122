// The stage: the top of the display tree, its size, change tracking and pointer input.
//
// Input: a press goes to the topmost visible object under the pointer (the nearest container
// that takes touches as one piece, when there is one) and bubbles up to the stage. A container
// that takes touches neither itself nor through its children lets them pass beneath it. The stage
// itself receives every press, move, release, touch begin and touch end. A tap is a press and
// a release on the same object. Dragging moves a clip with the pointer at its grab offset.
// Several pointers may be down at once (the mouse and each finger): every event carries its
// pointer's id, a pointer's release and tap go by what that pointer pressed, and a drag follows
// the pointer whose event was being handled when it started. The primary pointer is the one
// that went down (or moved) while no other was down: the mouse, or the first finger of a touch.
// The desktop's keys, wheel and cursor follow the same rules: a key that stands for an
// on-screen button taps it only where a press would reach it, the wheel is heard by what a
// press would land on, and the hand cursor shows where a press would reach a handler.
#pragma once

#include "engine/core/display.h"

#include <map>
#include <optional>

namespace eng {

// At most this many fingers are the game's at once; they are pointers 1 to kMaxFingers.
constexpr int kMaxFingers = 10;

class Stage : public Container {
  public:
    Stage(int width, int height) : width_(width), height_(height) {}

    int stageWidth() const { return width_; }
    int stageHeight() const { return height_; }
    void resize(int width, int height); // dispatches "resize" on the stage

    // The topmost object hit at a stage point, or nullptr (the stage itself).
    DisplayObject* hitTest(Point p);

    // Pointer input in stage pixels; `id` tells the pointers apart (the mouse by default).
    void pointerDown(Point p, int id = kMousePointer);
    void pointerMove(Point p, int id = kMousePointer);
    void pointerUp(Point p, int id = kMousePointer);
    // Touch without pointer emulation: only touch begin and end (a swipe).
    void touchBegin(Point p, int id = kMousePointer);
    void touchEnd(Point p, int id = kMousePointer);
    // Where the primary pointer is (or was last).
    Point pointer() const { return primaryAt_; }
    // Where pointer `id` is; the primary's place for a pointer the stage does not know.
    Point pointer(int id) const;
    int primaryPointer() const { return primary_; }
    // Whether pointer `id` is pressed (between its down and its up).
    bool pointerIsDown(int id) const;

    // Whether a press at `p` would reach something that reacts to it: the object it lands on,
    // or one it bubbles through below the stage, has a tap or press handler. Hidden, covered
    // and blocked objects take nothing, as they take no press (the hand cursor).
    bool takesTap(Point p);
    // Taps `o` as a pointer would at the centre of its visible bounds, without moving the
    // pointer and with no press, release or touch of its own: only when a press there would
    // land on `o` or inside it. Returns whether the tap was given (a key that stands for an
    // on-screen button).
    bool tapObject(DisplayObject* o);
    // The mouse wheel turned `notches` at `p` (positive towards the user): a "wheel" event
    // bubbles from what a press there would land on, with the notches in Event::wheel.
    void wheel(Point p, int notches);

    // Dispatches a stage-level event (keys, activate, deactivate) to the stage's handlers.
    // Returns true when a handler consumed it (a consumed back key is not left to the system).
    bool dispatchStage(const std::string& type, int key = 0);

    // `obj` follows the pointer whose event is being handled (the last one handled, outside
    // an event), and no other. One object is dragged at a time: a new drag takes over.
    void startDrag(DisplayObject* obj, std::optional<Rect> bounds = std::nullopt);
    void stopDrag();
    DisplayObject* dragged() const { return drag_.lock().get(); }
    int dragPointer() const { return dragPointer_; }

    void setPointerVisible(bool v) { pointerVisible_ = v; }
    bool pointerVisible() const { return pointerVisible_; }

  private:
    struct PointerState {
        Point at;
        bool down = false;
        std::weak_ptr<DisplayObject> pressed;
    };
    void bubble(const std::string& type, DisplayObject* target, Point p, int id, int wheel = 0);
    // Pointer `id` is at `p`: the event being handled is its.
    PointerState& track(Point p, int id);
    bool anyDown() const;
    void updateDrag(int id);
    int width_, height_;
    // The mouse always; a finger from its first event to its up.
    std::map<int, PointerState> pointers_{{kMousePointer, {}}};
    int primary_ = kMousePointer;
    Point primaryAt_;
    int current_ = kMousePointer; // the pointer of the event being handled, or the last one
    std::weak_ptr<DisplayObject> drag_;
    int dragPointer_ = kMousePointer;
    Point dragOffset_;
    std::optional<Rect> dragBounds_;
    bool pointerVisible_ = true;
};

// Keys that reach the game. The back key goes through Runtime::backKey; the others arrive as
// "key" events on the stage. KeyAccept (Enter or Space) answers a dialog with its default.
enum Key {
    KeyBack = 1,
    KeyMenu = 2,
    KeySearch = 3,
    KeyLeft = 4,
    KeyRight = 5,
    KeyDown = 6,
    KeyAccept = 7,
};

// Handlers see this event type when: "press", "release", "move", "tap", "touchBegin",
// "touchEnd", "wheel" (pointer, bubbling); "resize", "key", "activate", "deactivate", "dismiss"
// (stage only; "dismiss": the system answers whatever dialog is up with its default, the
// desktop's way with a back press the game leaves to it).

} // namespace eng
