/*
 * Ties authored class names to the C++ types that run them, through each family's own registration
 * or, for Ending and LinePuzzle, by naming the class directly.
 */
#include "register.h"

#include "Boards.h"
#include "Displays.h"
#include "Door.h"
#include "Ending.h"
#include "FruitPuzzle.h"
#include "LinePuzzle.h"
#include "Lock.h"
#include "Placement.h"
#include "Reveal.h"
#include "engine/core/assets.h"

void registerSceneClasses() {
    registerDoors();
    registerBoxes();
    registerLocks();
    registerPlacements();
    registerReveals();
    registerDisplays();
    eng::registerClass<Ending>("Symbol164_66");
    eng::registerClass<LinePuzzle>("Symbol42_358");
    registerFruitPuzzle();
}
