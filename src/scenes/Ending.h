// The exit door on "main": once the three icons are placed, it waits half a second after the
// wall is shown, hides the wall arrows, plays "con" at frames 12 and 60, rests on frame 115
// and ends the game 600 ms later.
#pragma once

#include "engine/core/clip.h"

class Ending : public eng::Clip {
  public:
    Ending();
};
