// Showing frames on an X11 window without waiting for the X server. SDL's window surface
// waits for the server's answer after every frame it shows (a round trip), so a resting room
// whose clock shows a new second each second would wake twice a second: once for the clock,
// once for that answer. Here the changed rectangles go to the server as images straight from
// the renderer's pixels, and nothing waits.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;
struct SDL_Rect;

namespace eng {

class X11Present {
  public:
    // Nothing when the window is no X11 window, or its pixels are not laid out as the
    // renderer's (32 bits a pixel, x8r8g8b8, in this machine's byte order): SDL shows the
    // frames then.
    static std::unique_ptr<X11Present> open(SDL_Window* window);
    ~X11Present();
    X11Present(const X11Present&) = delete;
    X11Present& operator=(const X11Present&) = delete;

    // Sends the rectangles `rects` of an image of `width` x `height` pixels, `stride` bytes a
    // row, to the window, and returns without waiting for them to be shown.
    void show(const uint32_t* pixels, int stride, int width, int height,
              const std::vector<SDL_Rect>& rects);

  private:
    struct Impl;
    explicit X11Present(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
