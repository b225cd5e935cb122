// The page's game, kept between the browser's turns, and what a test in the browser reaches
// it by: window.escapeRoom (web/test_hooks.js) calls the functions of test_hooks.cpp.
#pragma once

#include "engine/core/assets.h"
#include "engine/run/runtime.h"

#include <memory>

// The page owns its game from here on; the library stays for the games a script run makes.
void keepPageGame(std::shared_ptr<eng::Library> lib, std::unique_ptr<eng::Runtime> game);

// The page's game now, or nullptr before it starts.
eng::Runtime* pageGame();
