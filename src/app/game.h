// Putting the game together: its classes, its runtime with real or recording backends, and
// the headless state line.
#pragma once

#include "engine/platform/platform.h"
#include "engine/run/runtime.h"

#include <memory>
#include <string>

// Gives the authored classes of the library their behaviour.
void registerGameClasses();

struct GameOptions {
    bool headless = true;
    int width = 1280, height = 768;
    std::string prefsDir; // where the rating prompt keeps its counts; empty: in memory only
    // Headless: what a back press the game leaves to the system does (a window never quits).
    eng::SystemBack back = eng::SystemBack::LeavesApp;
    // The file of the game kept between runs; empty: none is read or written.
    std::string saveFile{};
};

// A runtime with the game's backends: headless runs record sound and URLs; a window plays
// through the mixer and hands URLs to the browser. Call start() on it to run the root.
std::unique_ptr<eng::Runtime> makeGame(std::shared_ptr<eng::Library> lib, const GameOptions& opts);

// The game in progress kept now, before the run ends (when it is at rest; otherwise its last
// save stands).
void saveGameNow(eng::Runtime& rt);

// The view of the play screen shown now, as the `state` line's `view` names it; "" off the
// play screen.
std::string viewShown(eng::Runtime& rt);

// One line of JSON describing the game now (the headless `state` command).
std::string stateJson(eng::Runtime& rt);
