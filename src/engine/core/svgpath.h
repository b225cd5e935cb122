// SVG path data ("M 0 0 L 10 0 Z", all commands of both cases) to path commands.
#pragma once

#include "engine/core/display.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace eng {

// Throws std::invalid_argument with the offset of the fault on malformed data.
std::vector<PathCmd> parseSvgPath(const std::string& d);
std::vector<PathCmd> rectPath(double x, double y, double w, double h, double radius = 0);
std::vector<PathCmd> ellipsePath(double cx, double cy, double rx, double ry);

} // namespace eng
