// The nesting of placements across the library: which symbols each symbol places. A symbol
// that places itself through any chain would be built without end, a very deep chain would
// exhaust the stack as it is built, and a symbol whose placements fan out (each placing the
// next many times) would build more display objects than memory holds, so the library refuses
// all three when it loads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {

// What the spans of one symbol place: a library symbol, once a span (a symbol placed twice is
// listed twice), and the spans that hold art of their own (a shape or a text of the span).
struct Placements {
    std::vector<std::string> symbols;
    uint64_t ownArt = 0;
};

// Each symbol and what its spans place (symbols that place nothing may be left out).
using PlacementGraph = std::map<std::string, Placements>;

// Throws LibraryError, naming the file `fileOf` gives for the symbol at fault, when a symbol
// places itself (directly or through others), places symbols more than
// limits::kPlacementDepth levels deep, or builds more than limits::kInstances display objects
// in all (itself and everything its spans place, counted through every level).
void checkPlacementNesting(const PlacementGraph& graph,
                           const std::function<std::string(const std::string&)>& fileOf);

} // namespace eng
