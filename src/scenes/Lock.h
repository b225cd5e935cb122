// The five number locks: digit wheels that turn on by one at a tap, and a lock that opens on
// its code once its clue is known, hands its clue item out of the bar and, half a second
// later, shows the compartment (frame 2) whose door then opens by itself.
#pragma once

#include "engine/core/clip.h"

#include <span>
#include <vector>

struct LockRow {
    const char* cls;
    std::vector<std::vector<int>> code; // per wheel, from m1: the frames it accepts
    const char* clue;                   // read
    const char* solved;                 // set
    const char* barItem;                // removed on success, or nullptr
};

class NumberLock : public eng::Clip {
  public:
    explicit NumberLock(const LockRow& row);
    void num_Fun(eng::Event& e);
    eng::Clip* clip = nullptr; // the wheel tapped last

  private:
    std::vector<eng::Clip*> wheels() const;
    bool atCode() const;
    const LockRow& row_;
};

std::span<const LockRow> lockRows();
void registerLocks();
