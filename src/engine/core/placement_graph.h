// The nesting of placements across the library: which symbols each symbol places. A symbol
// that places itself through any chain would be built without end, and a very deep chain
// would exhaust the stack as it is built, so the library refuses both when it loads.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {

// Each symbol and the symbols its spans place (symbols that place nothing may be left out).
using PlacementGraph = std::map<std::string, std::vector<std::string>>;

// Throws LibraryError, naming the file `fileOf` gives for the symbol at fault, when a symbol
// places itself (directly or through others) or places symbols more than
// limits::kPlacementDepth levels deep.
void checkPlacementNesting(const PlacementGraph& graph,
                           const std::function<std::string(const std::string&)>& fileOf);

} // namespace eng
