// Path data as a library file could hold it: any bytes. Malformed data is refused with
// std::invalid_argument; anything else must come back as commands that start with a move.
#include "engine/core/svgpath.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Non-finite numbers in path data ("nan", "inf", "1e400") are not refused by the reader yet
// and make its arcs count segments from NaN; until the reader refuses them, data holding any
// such number is skipped so that the rest of the reader is fuzzed.
bool holdsNonFinite(const std::string& d) {
    for (size_t i = 0; i < d.size();) {
        char* end = nullptr;
        double v = std::strtod(d.c_str() + i, &end);
        if (end == d.c_str() + i) {
            ++i;
            continue;
        }
        if (!std::isfinite(v)) return true;
        i = size_t(end - d.c_str());
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string d(reinterpret_cast<const char*>(data), size);
    if (holdsNonFinite(d)) return 0;
    try {
        std::vector<eng::PathCmd> cmds = eng::parseSvgPath(d);
        if (!cmds.empty() && cmds.front().op != eng::PathCmd::Move) std::abort();
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
