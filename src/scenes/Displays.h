// Clips that only show progress recorded elsewhere. Each decides what to show when it is shown
// (its view entered), from the store, and does not react to taps or change later.
//   hidden once taken     (one flag: hidden when set)
//   shown once placed     (one flag: visible exactly when set; a slot that takes any of
//                          several objects shows the one that went into it)
//   mirrors               (a door or a cover seen from elsewhere: "a3" once opened, then
//                          "a5" or "a4" once its object is gone or it was closed)
//   the disc on its shelf, the key in its lock, and a see-through overlay
#pragma once

#include "engine/core/clip.h"

#include <span>

struct FlagRow {
    const char* cls;
    const char* flag;
};

struct MirrorRow {
    const char* cls;
    const char* opened;    // "a3" once this is set
    const char* item;      // the object child
    const char* taken;     // ... and its taken flag
    const char* closed;    // "a5" when set (nullptr: none)
    const char* goneLabel; // where it rests once the object is gone (nullptr: stays on "a3")
};

class HiddenOnceTaken : public eng::Clip {
  public:
    explicit HiddenOnceTaken(const FlagRow& row);
};

class ShownOncePlaced : public eng::Clip {
  public:
    explicit ShownOncePlaced(const FlagRow& row);
};

class Mirror : public eng::Clip {
  public:
    explicit Mirror(const MirrorRow& row);

  private:
    const MirrorRow& row_;
};

std::span<const FlagRow> hiddenOnceTakenRows();
std::span<const FlagRow> shownOncePlacedRows();
std::span<const MirrorRow> mirrorRows();
void registerDisplays();
