// The picture in a slot that takes any of several objects (the first free one): its child
// "picture" holds one picture of each object that may come, named like the object's bar item,
// and shows the one that the store records for the slot.
#pragma once

#include "engine/core/display.h"

// Shows, of `slot`'s pictures, only the object recorded for its placed flag. With nothing
// recorded (or no such picture) the authored look stays: the object the slot is named after.
void showPlacedPicture(eng::Container& slot, const char* placedFlag);
