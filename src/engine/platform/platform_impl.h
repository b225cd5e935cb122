// The device services of the desktop and of headless runs (device_platform.cpp), of the web
// page (src/web/web_platform.cpp), and the in-game rating dialog (rating_dialog.cpp).
#pragma once

#include "engine/platform/platform.h"

#include <memory>
#include <string>

namespace eng {

class Stage;

// Headless: remembers URLs and exits, shows the web view as a panel on the stage (no browser).
// A back press left to the system does as `back` says: a phone's by default.
std::unique_ptr<Platform> makeHeadlessPlatform(Stage& stage,
                                               SystemBack back = SystemBack::LeavesApp);
// Desktop: like headless, but hands URLs to the browser with SDL_OpenURL (no shell), keeps
// the screen awake with SDL_DisableScreenSaver, and never quits on a back press.
std::unique_ptr<Platform> makeDesktopPlatform(Stage& stage);
// The web page (src/web/web_platform.cpp, in the web build only): URLs open in a new tab, the
// browser's wake lock keeps the screen awake, the web view is a frame over the canvas.
std::unique_ptr<Platform> makeWebPlatform(Stage& stage);
// The in-game rating dialog. prefsPath empty: counts kept in memory (headless); otherwise
// counts persist in that file (the desktop passes a file in SDL_GetPrefPath). `ratingUrl` is
// opened through `platform` by openRatingPage and by "Rate Now".
std::unique_ptr<RatingPrompt> makeRatingPrompt(Stage& stage, Platform& platform,
                                               std::string prefsPath, std::string ratingUrl);

} // namespace eng
