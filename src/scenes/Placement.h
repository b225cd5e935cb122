// Placement clips: the part of a drop target that shows a placed item. The play screen starts
// one from "a2"; it blocks input, gives it back on its release frame (a set member only while
// its set is still unsolved), and rests on its last frame "a3", where a board opener opens its
// board and a clue revealer makes its clue known. A slot that takes any of several objects
// shows, while it plays and once placed, the one that was dropped there.
#pragma once

#include "engine/core/clip.h"

#include <span>

struct PlacementRow {
    const char* cls;
    const char* placed; // the placed flag: shown anew with it set, the clip rests on "a3"
    enum Kind { Member, Opener, Clue, Key } kind;
    const char* other; // Member: the set's solved flag; Clue: the clue flag it sets
    int release;       // input comes back on this frame; the last frame follows it
};

class Placement : public eng::Clip {
  public:
    explicit Placement(const PlacementRow& row);

  private:
    const PlacementRow& row_;
};

std::span<const PlacementRow> placementRows();
void registerPlacements();
