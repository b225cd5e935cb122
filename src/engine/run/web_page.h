// The page around the game in a browser: the canvas at the screen's pixel density and the
// frames put on it, and the page's own events (resizes, the back button, the page hidden and
// shown again, the first tap that lets the browser play sound) turned into the window's
// events.
#pragma once

#ifdef __EMSCRIPTEN__

#include "engine/render/render.h"

#include <vector>

namespace eng::web {

struct CanvasPixels {
    int width = 1, height = 1;
};

// The pixels the canvas should have now: its size on the page times the device's pixel ratio
// (window.devicePixelRatio), rounded, at least 1 x 1.
CanvasPixels canvasPixels();
// Gives the canvas a backing store of `px`; one of that size already is kept as it is (a new
// one starts blank).
void sizeCanvas(CanvasPixels px);
// Copies `rects` of the renderer's frame onto the canvas, which has the renderer's size.
void showFrame(const Renderer& r, const std::vector<PixelRect>& rects);
// Whether the game's sounds are in the page's files. The first call asks for them (the page's
// script, web/page_sounds.js); once they are in, the page wakes the loop.
bool soundsIn();
// Whether the page is hidden (another tab, the phone's home screen, the screen off).
bool pageHidden();
// Listens to the page once, for as long as it lives: a resize or a change of pixel ratio
// pushes SDL_WINDOWEVENT_SIZE_CHANGED, the browser's back button the back key (SDLK_AC_BACK,
// the page's own history entry pushed again so that the page is never left), the page hidden
// or shown SDL_WINDOWEVENT_HIDDEN or SHOWN (besides SDL's own for a change of visibility;
// the loop keeps one of each in a row), and the first tap, click or key resumes the browser's
// audio, kept waiting until then.
void listenToPage();

} // namespace eng::web

#endif
