// The nesting of placements across the library: which symbols each symbol places. A symbol
// that places itself through any chain would be built without end, a very deep chain would
// exhaust the stack as it is built, and a symbol whose placements fan out (each placing the
// next many times) would build more display objects than memory holds, so the library refuses
// all three when it loads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

// Each symbol and what its spans place. Names are kept as views: what they view must outlive
// the graph. Each name is looked up once as it is added; the checks then follow numbers.
class PlacementGraph {
  public:
    // The number of the symbol named `name`, given it the first time.
    size_t node(std::string_view name);
    // A span of `from` places the library symbol `to` (a symbol placed twice is placed twice).
    void place(size_t from, size_t to);
    // `spans` spans of `symbol` hold art of their own (a shape or a text of the span).
    void addOwnArt(size_t symbol, uint64_t spans);
    // Room for `symbols` symbols without growing.
    void reserve(size_t symbols);

  private:
    friend void checkPlacementNesting(const PlacementGraph&,
                                      const std::function<std::string(const std::string&)>&);
    struct Node {
        std::string_view name;
        uint64_t ownArt = 0;
        bool places = false; // placed or art of its own: where the walk starts
    };
    std::unordered_map<std::string_view, size_t> ids_;
    std::vector<Node> nodes_;
    std::vector<std::pair<size_t, size_t>> edges_; // (placing, placed), in span order
};

// Throws LibraryError, naming the file `fileOf` gives for the symbol at fault, when a symbol
// places itself (directly or through others), places symbols more than
// limits::kPlacementDepth levels deep, or builds more than limits::kInstances display objects
// in all (itself and everything its spans place, counted through every level). Of several
// faults, the one met first walking from the symbols in name order is named.
void checkPlacementNesting(const PlacementGraph& graph,
                           const std::function<std::string(const std::string&)>& fileOf);

} // namespace eng
