// One-way reveals: covers that open once and never close (the painting, the clock face) and
// the insides of the carried box and book. "a1" closed, "a2" opening, "a3" open with the
// collectibles tappable, and for the clock "a4" once its letter is gone.
#pragma once

#include "engine/core/clip.h"

#include <vector>

struct RevealRow {
    const char* cls;
    const char* handle;    // the tap area that opens it, or nullptr: it opens when first shown
    const char* firstFlag; // the handle's flag, or the flag set on first reaching "a3"
    int openEnd, open;     // last frame of the opening, and "a3"
    const char* sound;     // played as the opening starts, or nullptr
    double glow;
    std::vector<const char*> items;
};

class Reveal : public eng::Clip {
  public:
    explicit Reveal(const RevealRow& row);
    const RevealRow& row() const { return row_; }

  private:
    const RevealRow& row_;
};

const std::vector<RevealRow>& revealRows();
void registerReveals();
