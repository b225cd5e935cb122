// The one budget of the renderer's pixels, in screens at the stage's size: the frame it draws,
// the still layer under it, and the kept images of still shapes (those of the view on screen,
// of views shown lately and of views drawn ahead) share it. The frame and the layer take one
// screen each; the images get what is left, never less than a small floor.
//
// Why this many: the whole game drawn at 1920 x 1080, every cache full, must stay within 3.5
// times the resident size of an empty program linking the same libraries (18.5 MiB, so 64.6
// MiB), and the game without any drawing takes 33 MiB of it. 3 screens are 23.7 MiB at that
// size, which leaves room for cairo's own passing surfaces.
//
// The page's budget is its WebAssembly memory at its peak through the whole playthrough,
// 128 MiB at a phone's 2532 x 1170 device pixels, where a screen is 11.3 MiB: the page peaks at
// 94 MiB with one screen of images and 113 MiB with two, and two it has. It draws on one
// thread, which gains most from finding a view's art already made (a quarter off the frames
// of a view shown again).
#pragma once

#include <algorithm>
#include <cstddef>

namespace eng {

#ifdef __EMSCRIPTEN__
inline constexpr double kRendererScreens = 4;
#else
inline constexpr double kRendererScreens = 3;
#endif
inline constexpr double kFrameAndLayerScreens = 2;
inline constexpr size_t kLeastImageBytes = 4u << 20;

// Bytes of one screen of ARGB pixels at w x h.
inline size_t screenBytes(int w, int h) {
    return size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4;
}

// What the kept images of still shapes may take in all at w x h.
inline size_t imageBudget(int w, int h) {
    const double screens = kRendererScreens - kFrameAndLayerScreens;
    return std::max(size_t(double(screenBytes(w, h)) * screens), kLeastImageBytes);
}

} // namespace eng
