// Gives the room's scene clips their behaviour by authored class.
#pragma once

void registerSceneClasses();
