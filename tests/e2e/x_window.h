// What a test asks of the X server as a window manager would, beyond xdotool: asking a window
// to close (the WM_DELETE_WINDOW message a window manager sends when its close button is
// pressed) and telling whether a window manager has taken the screen.
#pragma once

#include <string>

// Sends WM_DELETE_WINDOW to `window` on `display` (":N"); false when the display cannot be
// reached or the message cannot be sent.
bool askWindowToClose(const std::string& display, unsigned long window);

// Whether a window manager that follows the desktop's conventions runs on `display`: it marks
// the root window with _NET_SUPPORTING_WM_CHECK.
bool windowManagerRuns(const std::string& display);
