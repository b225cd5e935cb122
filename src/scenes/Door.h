// The eighteen doors: one timeline ("a1" closed, "a2" opening, "a3" open with the collectible,
// "a4" closing, "a5" closed again) and one set of rules, driven by a row per door.
#pragma once

#include "engine/core/clip.h"

#include <span>
#include <string>

struct DoorRow {
    int number;
    const char* cls;
    const char* item; // the collectible behind it
    enum Kind { Tap, Item, Self } kind;
    const char* firstFlag;               // true once the door has opened for the first time
    int openEnd, open, closeEnd, closed; // last opening frame, "a3", last closing frame, "a5"
};

class Door : public eng::Clip {
  public:
    explicit Door(const DoorRow& row);
    const DoorRow& row() const { return row_; }

  private:
    void entry();
    void opened();
    void closedAgain();
    const DoorRow& row_;
    std::string close_, open_, handle_;
};

// Every door row, and the registration of their classes.
std::span<const DoorRow> doorRows();
void registerDoors();
