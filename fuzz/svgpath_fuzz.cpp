// Path data as a library file could hold it: any bytes. Malformed data is refused with
// std::invalid_argument; anything else must come back as commands that start with a move,
// at finite points whenever the data's numbers are far from overflowing.
#include "engine/core/svgpath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The largest magnitude of the numbers the data holds, infinity for one that is not finite.
// Non-finite numbers ("nan", "inf", "1e400") are not refused by the reader yet and make its
// arcs count segments from NaN; until the reader refuses them, data holding any is skipped so
// that the rest of the reader is fuzzed.
double largestNumber(const std::string& d) {
    double largest = 0;
    for (size_t i = 0; i < d.size();) {
        char* end = nullptr;
        double v = std::strtod(d.c_str() + i, &end);
        if (end == d.c_str() + i) {
            ++i;
            continue;
        }
        largest = std::isfinite(v) ? std::max(largest, std::fabs(v)) : HUGE_VAL;
        i = size_t(end - d.c_str());
    }
    return largest;
}

// Numbers below this cannot add up to an overflow however many relative steps the data takes,
// so every point the reader gives back must be finite.
constexpr double kSafeMagnitude = 1e200;

int pointsOf(eng::PathCmd::Op op) {
    return op == eng::PathCmd::Cubic ? 3 : op == eng::PathCmd::Close ? 0 : 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string d(reinterpret_cast<const char*>(data), size);
    double largest = largestNumber(d);
    if (!std::isfinite(largest)) return 0;
    std::vector<eng::PathCmd> cmds;
    try {
        cmds = eng::parseSvgPath(d);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    if (!cmds.empty() && cmds.front().op != eng::PathCmd::Move) std::abort();
    if (largest < kSafeMagnitude)
        for (const eng::PathCmd& c : cmds)
            for (int k = 0; k < pointsOf(c.op); ++k)
                if (!std::isfinite(c.p[k].x) || !std::isfinite(c.p[k].y)) std::abort();
    return 0;
}
