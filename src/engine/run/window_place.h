// Where the window opens and what it remembers between runs: its size and position (in the
// window system's points, as SDL counts them) and whether it is full screen, kept in a small
// file of the game's preference folder. A remembered place that is missing, unreadable or no
// longer fits the displays gives way to one that does: the window always opens on a display.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace eng {

// The part of a display that windows may take (without panels and docks), in points.
struct ScreenArea {
    int x = 0, y = 0, w = 0, h = 0;
};

// The window's place while it is not full screen, and whether it is full screen.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
};

// Bounds of a remembered place: a window no smaller than this (unless the display is), whose
// sides are stage sides and whose corner lies within this distance of the desktop's origin.
constexpr int kMinWindowWidth = 320, kMinWindowHeight = 192;
constexpr int kMaxWindowSide = 16384;
constexpr int kMaxWindowCoordinate = 1000000;
// The file is a few dozen bytes; anything longer is not what the game wrote.
constexpr size_t kMaxPlaceFileBytes = 1024;

// "x=..\ny=..\nwidth=..\nheight=..\nfullscreen=0|1\n": every key once at least, whole numbers
// within the bounds above; unknown keys are passed over. Nothing for any other text.
std::optional<WindowPlace> parseWindowPlace(std::string_view text);
std::string formatWindowPlace(const WindowPlace& place);

// The place kept at `path`; nothing when the file is missing, is no small regular file (a
// FIFO, a device or a folder is never waited on) or is not what the game wrote.
std::optional<WindowPlace> readWindowPlace(const std::string& path);
// Keeps `place` at `path` as a new file renamed over the old one; false, with the reason.
bool writeWindowPlace(const std::string& path, const WindowPlace& place, std::string* error);

// What the command line asks for: a size (`sizeGiven` when it was given) and full screen.
struct PlaceRequest {
    int width = 1280, height = 768;
    bool sizeGiven = false, fullscreen = false;
};

// Where the window opens on `displays` (the first is the primary one; none: the place is
// computed as if one display of the asked size stood at the origin). A size given on the
// command line is kept as it is; a remembered size is brought within the minimum and the
// display it lies on; the default size is scaled down, keeping its shape, to fit the first
// display. A remembered position is kept, moved just enough that the window lies on the
// display it overlaps most; one that overlaps no display, or none remembered, centres the
// window on the first display. Full screen when asked or remembered.
WindowPlace chooseWindowPlace(const std::optional<WindowPlace>& remembered,
                              const PlaceRequest& asked, const std::vector<ScreenArea>& displays);

// The displays' usable areas as SDL tells them, the primary first.
std::vector<ScreenArea> usableDisplays();
// Brings `place` up to date with the window: its full-screen state always, its size and
// position while it is a plain window (neither full screen, maximised nor minimised), so that
// the place kept is where the window stood before it filled the screen.
void followPlace(SDL_Window* window, WindowPlace* place);
// Full screen (at the desktop's own resolution) on or off; the window's new size reaches the
// game as any resize does.
void toggleFullscreen(SDL_Window* window, WindowPlace* place);
// Keeps the window's place at `path` (nothing when `path` is empty); a failure is said on one
// line and is no error of the game.
void keepPlace(SDL_Window* window, WindowPlace* place, const std::string& path);

} // namespace eng
