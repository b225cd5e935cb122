// Path data as a library file could hold it: any bytes. Malformed data, and numbers that are
// not plain decimals of a bounded size, are refused with std::invalid_argument; anything else
// must come back as commands that start with a move, at finite points.
#include "engine/core/svgpath.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

int pointsOf(eng::PathCmd::Op op) {
    return op == eng::PathCmd::Cubic ? 3 : op == eng::PathCmd::Close ? 0 : 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string d(reinterpret_cast<const char*>(data), size);
    std::vector<eng::PathCmd> cmds;
    try {
        cmds = eng::parseSvgPath(d);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    if (!cmds.empty() && cmds.front().op != eng::PathCmd::Move) std::abort();
    for (const eng::PathCmd& c : cmds)
        for (int k = 0; k < pointsOf(c.op); ++k)
            if (!std::isfinite(c.p[k].x) || !std::isfinite(c.p[k].y)) std::abort();
    return 0;
}
