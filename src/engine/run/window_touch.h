// The window's pointers as the stage's: the mouse is the stage's mouse pointer, and each finger
// on a touch screen (per touch device) a pointer of its own, numbered from 1 while it is down
// (the smallest number free, up to kMaxFingers; more fingers at once are not the game's).
// SDL makes mouse events from touches and may make touches from the mouse: neither is taken,
// so nothing counts twice.
#pragma once

#include "engine/core/stage.h"
#include "engine/run/window_scale.h"

#include <SDL.h>
#include <vector>

namespace eng {

class WindowPointers {
  public:
    enum class Outcome {
        NotPointer, // not a mouse button, mouse motion or finger event
        Ignored,    // one the game does not take: made by SDL from the other kind, another
                    // mouse button, a finger not down or beyond the limit
        Mouse,      // the mouse moved or a button changed (the stage has it for the left one)
        Finger,     // a finger's down, move or up, given to the stage
    };

    // Gives `e` to `stage`, points scaled by `scale`. A finger that comes down moves there
    // first, as a mouse would move before its press.
    Outcome handle(const SDL_Event& e, Stage& stage, const WindowScale& scale);

    // How many fingers are down.
    int fingersDown() const { return int(fingers_.size()); }

  private:
    struct Finger {
        SDL_TouchID device;
        SDL_FingerID finger;
        int pointer;
    };
    std::vector<Finger>::iterator find(const SDL_TouchFingerEvent& f);
    Outcome finger(const SDL_Event& e, Stage& stage, const WindowScale& scale);
    std::vector<Finger> fingers_;
};

} // namespace eng
