/*
 * Gives each symbol name a number, gathers placements as pairs of those numbers, and checks the
 * gathered graph with a depth-first walk. The pairs are first packed into one array grouped by
 * placing symbol. The walk settles a symbol after everything it places, so levels and object
 * counts pass from placed to placing, and a broken rule ends it with an exception. Names must be
 * numbered before placements can refer to them.
 */
#include "engine/core/placement_graph.h"

#include "engine/core/assets.h"
#include "engine/core/library_limits.h"
#include "engine/core/safe_io.h"

#include <algorithm>
#include <span>

namespace eng {

size_t PlacementGraph::node(std::string_view name) {
    // The next free number is the current size of `nodes_`, so a symbol's number is also its index
    // there; the two must grow together. A name already known keeps its number.
    auto [it, added] = ids_.try_emplace(name, nodes_.size());
    if (added) nodes_.push_back({name, 0, false});
    return it->second;
}

void PlacementGraph::place(size_t from, size_t to) {
    // Both numbers must come from node(): they are used as indexes without a check.
    edges_.emplace_back(from, to);
    nodes_[from].places = true;
}

void PlacementGraph::addOwnArt(size_t symbol, uint64_t spans) {
    Node& n = nodes_[symbol];
    n.ownArt += spans;
    n.places = true;
}

void PlacementGraph::reserve(size_t symbols) {
    ids_.reserve(symbols);
    nodes_.reserve(symbols);
}

namespace {

// a + b, held at the largest number instead of wrapping round.
uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    // Compared before adding, as `UINT64_MAX - b` cannot wrap while `a + b` can.
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Names joined by " > ", cut to a line.
std::string chainText(const std::vector<std::string_view>& chain) {
    std::string s;
    for (auto n : chain)
        s.append(s.empty() ? "" : " > ").append(n);
    return printable(s, 2 * limits::kQuote);
}

} // namespace

void checkPlacementNesting(const PlacementGraph& graph,
                           const std::function<std::string(const std::string&)>& fileOf) {
    const auto& nodes = graph.nodes_;
    // What each symbol places, in span order: placed[first[s]] to placed[first[s + 1]] - 1.
    std::vector<size_t> first(nodes.size() + 1, 0), placed(graph.edges_.size());
    // Counts, then running sums. With three symbols and edges (0,1), (0,2), (2,1), the counts give
    // first = 0,2,0,1, the sums 0,2,2,3, and placed becomes 1,2,1: symbol 1 has an empty range.
    for (auto& e : graph.edges_)
        ++first[e.first + 1];
    for (size_t s = 0; s < nodes.size(); ++s)
        first[s + 1] += first[s];
    {
        // A copy moves on as slots fill, because `first` must keep the start of each range.
        std::vector<size_t> next(first.begin(), first.end() - 1);
        for (auto& e : graph.edges_)
            placed[next[e.first]++] = e.second;
    }
    auto kidsOf = [&](size_t s) {
        return std::span<const size_t>(placed.data() + first[s], first[s + 1] - first[s]);
    };
    // Levels below each symbol and the display objects it builds once it is done; a symbol
    // on the walk's path is open.
    struct State {
        bool open = false, done = false;
        int levels = 0;
        // Starts at 1 for the symbol itself.
        uint64_t instances = 1;
    };
    // Indexed by symbol number, and kept outside the walk so that heaviestChain can read the
    // totals.
    std::vector<State> state;
    // The chain below `top` that leads to the most of `measure`, as far as a line shows.
    auto heaviestChain = [&](size_t top, auto measure) {
        // Called only for a symbol just done, so everything below it is done too and the measures
        // are final. Of equal kids the one placed first is taken; eight names at most are
        // gathered.
        std::vector<std::string_view> chain{nodes[top].name};
        for (size_t at = top; chain.size() < 8;) {
            const size_t* heaviest = nullptr;
            for (auto& k : kidsOf(at))
                if (!heaviest || measure(state[k]) > measure(state[*heaviest])) heaviest = &k;
            if (!heaviest) break;
            chain.push_back(nodes[*heaviest].name);
            at = *heaviest;
        }
        return chainText(chain);
    };
    auto fail = [&](size_t symbol, const std::string& what) {
        const std::string name(nodes[symbol].name);
        throw LibraryError(fileOf(name) + ": symbol " + printable(name, limits::kQuote) + ": " +
                           what);
    };
    // A symbol on the path: `next` is the kid to visit when control comes back to it, and the
    // totals grow as kids finish.
    struct Step {
        size_t symbol;
        size_t next = 0;
        int levels = 0;
        uint64_t instances = 1;
    };
    // One walk from each start in turn; the walk is a loop, never a recursion: chains may be
    // long.
    auto walk = [&](const std::vector<size_t>& starts) {
        // Cleared for each walk, since one that threw leaves symbols open.
        state.assign(nodes.size(), State{});
        std::vector<Step> path;
        for (size_t start : starts) {
            // Already settled below an earlier start, and its totals stay good: no symbol is
            // expanded twice in a walk.
            if (state[start].done) continue;
            path.push_back({start, 0, 0, saturatingAdd(1, nodes[start].ownArt)});
            state[start].open = true;
            while (!path.empty()) {
                Step& step = path.back();
                const auto kids = kidsOf(step.symbol);
                if (step.next < kids.size()) {
                    // Advanced before going down, so the walk resumes at the following kid.
                    const size_t kid = kids[step.next++];
                    State& ks = state[kid];
                    // An open kid is still on the path, so the search below finds it. With A
                    // placing B and B placing A, the path is A, B and the text reads "A > B > A".
                    if (ks.open) {
                        std::vector<std::string_view> cycle;
                        auto from = std::find_if(path.begin(), path.end(),
                                                 [&](const Step& s) { return s.symbol == kid; });
                        for (auto it = from; it != path.end(); ++it)
                            cycle.push_back(nodes[it->symbol].name);
                        cycle.push_back(nodes[kid].name);
                        fail(kid, "places itself (" + chainText(cycle) + ")");
                    }
                    // Added once for each placement without walking the kid again: a symbol with
                    // no art of its own that places a 5-object symbol twice builds 1 + 5 + 5 = 11.
                    if (ks.done) {
                        step.levels = std::max(step.levels, ks.levels + 1);
                        step.instances = saturatingAdd(step.instances, ks.instances);
                    } else {
                        ks.open = true;
                        // May move the path's storage and leave `step` dangling, so nothing may
                        // use it before the next turn fetches it again.
                        path.push_back({kid, 0, 0, saturatingAdd(1, nodes[kid].ownArt)});
                    }
                    continue;
                }
                State& done = state[step.symbol];
                done.open = false;
                done.done = true;
                done.levels = step.levels;
                done.instances = step.instances;
                // Kids are checked before their placer, so a symbol that fails here is exactly one
                // level over the limit.
                if (step.levels > limits::kPlacementDepth)
                    fail(step.symbol,
                         "places symbols " + std::to_string(step.levels) +
                             " levels deep, more than " + std::to_string(limits::kPlacementDepth) +
                             " (" +
                             heaviestChain(step.symbol, [](const State& s) { return s.levels; }) +
                             " ...)");
                // A sum held at the maximum still compares as too many, where a wrapped one could
                // pass as small.
                if (step.instances > limits::kInstances)
                    fail(
                        step.symbol,
                        "builds " + std::to_string(step.instances) +
                            " display objects with what it places, more than " +
                            std::to_string(limits::kInstances) + " (" +
                            heaviestChain(step.symbol, [](const State& s) { return s.instances; }) +
                            " ...)");
                // Copied out because pop_back destroys the Step that `step` refers to.
                const int levels = step.levels;
                const uint64_t instances = step.instances;
                path.pop_back();
                if (!path.empty()) {
                    path.back().levels = std::max(path.back().levels, levels + 1);
                    path.back().instances = saturatingAdd(path.back().instances, instances);
                }
            }
        }
    };
    // A symbol that places nothing and has no art counts one object at level 0, so it needs no
    // start of its own.
    std::vector<size_t> starts;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].places) starts.push_back(i);
    try {
        walk(starts); // in the order the names came: no sorting while all is well
    } catch (const LibraryError&) {
        // A fault: walk again from the symbols in name order, so that the same library always
        // names the same fault.
        std::sort(starts.begin(), starts.end(),
                  [&](size_t a, size_t b) { return nodes[a].name < nodes[b].name; });
        // Whether a fault exists does not depend on the order, so this walk throws its own error;
        // the rethrow below only keeps the first from being lost.
        walk(starts);
        throw;
    }
}

} // namespace eng
