// The desktop's habits in the window: keys that stand for the device's keys, the mouse wheel,
// and the hand cursor over whatever takes a tap.
#pragma once

#include "engine/run/runtime.h"

#include <SDL.h>
#include <functional>

namespace eng {

class WindowInput {
  public:
    // `toStage` turns window coordinates into stage pixels.
    WindowInput(Runtime& rt, std::function<Point(int, int)> toStage);
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    // Escape and the Android back key are the back key; the arrows, Enter and Space reach the
    // stage as keys. A held key's repeats, and keys held with Ctrl, Alt or the system key, are
    // not the game's.
    void key(const SDL_KeyboardEvent& e);
    // One event per wheel turn, at the pointer.
    void wheel(const SDL_MouseWheelEvent& e);
    // The pointer moved or a button was let go: the cursor is chosen again by cursor().
    void pointerChanged() { pointerChanged_ = true; }
    // Once the events of a wake are handled: the hand where a press would reach a handler, the
    // arrow elsewhere; nothing is tested while the pointer stands still.
    void cursor();

  private:
    Runtime& rt_;
    std::function<Point(int, int)> toStage_;
    SDL_Cursor* arrow_ = nullptr;
    SDL_Cursor* hand_ = nullptr;
    bool showsHand_ = false;
    bool pointerChanged_ = false;
};

} // namespace eng
