// Two-frame boxes: a board on which items are placed (frame 1) and the compartment it opens
// (frame 2). Each follows one flag: shown anew, it rests on frame 1, or on frame 2 once the
// flag is set; the set checks and the board openers switch it while it is on screen.
#pragma once

#include "engine/core/clip.h"

#include <span>

struct BoxRow {
    const char* cls;
    const char* flag; // frame 2 once this is set
};

class TwoFrameBox : public eng::Clip {
  public:
    explicit TwoFrameBox(const BoxRow& row);

  private:
    const BoxRow& row_;
};

std::span<const BoxRow> boxRows();
void registerBoxes();
