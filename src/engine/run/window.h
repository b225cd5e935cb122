// Playing in an SDL window: real time drives the clock, input and the window's life become
// stage events, and a frame is presented only when something changed.
#pragma once

#include "engine/run/runtime.h"

#include <memory>
#include <string>

namespace eng {

class FrameLog;

struct WindowOptions {
    int width = 1280, height = 768;
    bool fullscreen = false;
    std::string title = "Escape Room";
    bool sizeGiven = false; // the size was asked for: it wins over the remembered one
    std::string placeFile;  // where the window's place is kept between runs; empty: nowhere
    // Every frame drawn is logged here (timed again at the stage's size if it was timed at
    // another), and its file is written whenever the loop goes to sleep; null: no log.
    std::shared_ptr<FrameLog> frameLog;
};

// Connects to the display. Call it before the program starts a thread of its own: while it
// starts, SDL may reach the desktop's message bus, which can fork a helper process, and a
// fork while another thread holds a lock (the allocator's, say) leaves that helper stuck.
// Returns false with a message in *error when no display is available.
bool startVideo(std::string* error);
// Opens the window (starting the video first if startVideo was not called). Returns false
// with a message in *error when no display is available.
bool openWindow(const WindowOptions& opts, std::string* error);
// Runs until the game asks to exit or the window is closed (F11 toggles full screen), keeps
// the window's place, and returns the exit code.
int runWindow(Runtime& rt, const WindowOptions& opts);
#ifdef __EMSCRIPTEN__
// In a web page: hands the game's turns to the browser's animation frames and returns at
// once. Called again with another game, that one has the canvas from then on and the one
// before it may be destroyed; `rt` must live until then.
void startWindowLoop(Runtime& rt);
// Stops the page's game taking turns and lets go of it, so that it may be destroyed before
// another game is made (one runtime at a time).
void stopWindowLoop();
#endif
void closeWindow();

} // namespace eng
