// Playing in an SDL window: real time drives the clock, input and the window's life become
// stage events, and a frame is presented only when something changed.
#pragma once

#include "engine/run/runtime.h"

#include <string>

namespace eng {

struct WindowOptions {
    int width = 1280, height = 768;
    bool fullscreen = false;
    std::string title = "Escape Room";
};

// Opens the window. Returns false with a message in *error when no display is available.
bool openWindow(const WindowOptions& opts, std::string* error);
// Runs until the game asks to exit or the window is closed; returns the exit code.
int runWindow(Runtime& rt, const WindowOptions& opts);
void closeWindow();

} // namespace eng
