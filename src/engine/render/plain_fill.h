// The yardstick of drawing speed: one opaque solid paint over a frame buffer of the stage's
// size. Frames are measured in plain fills, so figures from different machines compare.
#pragma once

#include <cairo.h>

namespace eng {

class PlainFill {
  public:
    PlainFill(int width, int height); // an ARGB32 image surface of that size
    ~PlainFill();
    PlainFill(const PlainFill&) = delete;
    PlainFill& operator=(const PlainFill&) = delete;

    // Paints the whole buffer with one opaque colour, and flushes it.
    void operator()() const;
    cairo_surface_t* surface() const { return surface_; }

  private:
    cairo_surface_t* surface_;
};

// The milliseconds of one plain fill of `width` x `height`: the median of `runs` samples, each
// the mean of the fills of a few milliseconds (after one fill that warms the buffer).
double plainFillMs(int width, int height, int runs = 9);

} // namespace eng
