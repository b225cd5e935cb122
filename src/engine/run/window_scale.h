// How a window's points meet the pixels the game draws. The window system sizes a window and
// reports the pointer in points; a high-density screen gives the window a drawable of more
// pixels than that (twice as many each way on a 2x screen). The stage is as large as the
// drawable, so text and art are rasterised at the screen's own density, and the pointer is
// scaled from points to the drawable's pixels to match.
#pragma once

#include "engine/core/geom.h"

#include <algorithm>

namespace eng {

class WindowScale {
  public:
    WindowScale() = default;
    // `pointsWidth` x `pointsHeight`: the window's size as the window system counts it;
    // `pixelsWidth` x `pixelsHeight`: the drawable's. Sides below 1 count as 1.
    WindowScale(int pointsWidth, int pointsHeight, int pixelsWidth, int pixelsHeight)
        : pointsW_(std::max(1, pointsWidth)), pointsH_(std::max(1, pointsHeight)),
          pixelsW_(std::max(1, pixelsWidth)), pixelsH_(std::max(1, pixelsHeight)) {}

    // The stage's size: the drawable's, one stage unit a drawn pixel.
    int stageWidth() const { return pixelsW_; }
    int stageHeight() const { return pixelsH_; }
    // A pointer at window point (x, y), in stage pixels.
    Point toStage(double x, double y) const {
        return {x * pixelsW_ / pointsW_, y * pixelsH_ / pointsH_};
    }
    // A finger at (x, y) of the window's width and height (0 to 1 across it), in stage pixels.
    Point fromNormalised(double x, double y) const { return {x * pixelsW_, y * pixelsH_}; }

  private:
    int pointsW_ = 1, pointsH_ = 1, pixelsW_ = 1, pixelsH_ = 1;
};

} // namespace eng
