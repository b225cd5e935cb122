// Pixel-accurate overlap of two display objects: both are drawn into a small opaque image of
// the overlap of their bounding boxes, the first in red and the second in white with the
// difference blend, and the pixels that turn exactly cyan are where both drew.
#pragma once

#include "engine/core/display.h"

#include <stdexcept>

class HitTest {
  public:
    // Raised for an accurracy of 0 or less; `id` is 5001.
    struct Error : std::invalid_argument {
        Error()
            : std::invalid_argument("ArgumentError: Error #5001: Invalid value for accurracy") {}
        int id = 5001;
    };

    // True when the two objects share at least one pixel. `accurracy` is image pixels per unit
    // of the root's space.
    static bool complexHitTestObject(const eng::DisplayObject& target1,
                                     const eng::DisplayObject& target2, double accurracy = 1);
    // The smallest rectangle, in the root's space, holding every pixel both objects draw; all
    // zeros when there is none.
    static eng::Rect complexIntersectionRectangle(const eng::DisplayObject& target1,
                                                  const eng::DisplayObject& target2,
                                                  double accurracy = 1);
    // The overlap of the two objects' bounding boxes in the root's space, or all zeros.
    static eng::Rect intersectionRectangle(const eng::DisplayObject& target1,
                                           const eng::DisplayObject& target2);

  protected:
    // How `target` is drawn into the image of `hitRectangle`.
    static eng::Matrix getDrawMatrix(const eng::DisplayObject& target,
                                     const eng::Rect& hitRectangle, double accurracy);
};
