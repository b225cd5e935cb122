// The play screen. For now it shows the room's main wall, and its help button opens the volume
// panel; the views, the bar and the help overlay build on it.
#pragma once

#include "engine/clip.h"

class Shell;

class PlayScreen : public eng::Clip {
  public:
    PlayScreen();
    Shell* shell() const;
    void helpFunc();
};
