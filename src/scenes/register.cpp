#include "register.h"

#include "Boards.h"
#include "Door.h"
#include "Placement.h"
#include "Reveal.h"

void registerSceneClasses() {
    registerDoors();
    registerBoxes();
    registerPlacements();
    registerReveals();
}
