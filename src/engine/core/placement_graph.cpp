#include "engine/core/placement_graph.h"

#include "engine/core/assets.h"
#include "engine/core/library_limits.h"
#include "engine/core/safe_io.h"

#include <algorithm>

namespace eng {

namespace {

const Placements kNone;

// a + b, held at the largest number instead of wrapping round.
uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Names joined by " > ", cut to a line.
std::string chainText(const std::vector<const std::string*>& chain) {
    std::string s;
    for (auto* n : chain)
        s += (s.empty() ? "" : " > ") + *n;
    return printable(s, 2 * limits::kQuote);
}

} // namespace

void checkPlacementNesting(const PlacementGraph& graph,
                           const std::function<std::string(const std::string&)>& fileOf) {
    // Levels below each symbol and the display objects it builds once it is done; a symbol
    // on the walk's path is open.
    struct State {
        bool open = false, done = false;
        int levels = 0;
        uint64_t instances = 1;
    };
    std::map<std::string, State> state;
    auto placements = [&](const std::string& s) -> const Placements& {
        auto it = graph.find(s);
        return it == graph.end() ? kNone : it->second;
    };
    auto placed = [&](const std::string& s) -> const std::vector<std::string>& {
        return placements(s).symbols;
    };
    // The chain below `top` that leads to the most of `measure`, as far as a line shows.
    auto heaviestChain = [&](const std::string* top, auto measure) {
        std::vector<const std::string*> chain{top};
        for (const std::string* at = top; chain.size() < 8;) {
            const std::string* heaviest = nullptr;
            for (auto& k : placed(*at))
                if (!heaviest || measure(state[k]) > measure(state[*heaviest])) heaviest = &k;
            if (!heaviest) break;
            chain.push_back(heaviest);
            at = heaviest;
        }
        return chainText(chain);
    };
    auto fail = [&](const std::string& symbol, const std::string& what) {
        throw LibraryError(fileOf(symbol) + ": symbol " + printable(symbol, limits::kQuote) + ": " +
                           what);
    };
    struct Step {
        const std::string* symbol;
        size_t next = 0;
        int levels = 0;
        uint64_t instances = 1;
    };
    std::vector<Step> path; // the walk is a loop, never a recursion: chains may be long
    for (auto& [start, _] : graph) {
        if (state[start].done) continue;
        path.push_back({&start, 0, 0, saturatingAdd(1, placements(start).ownArt)});
        state[start].open = true;
        while (!path.empty()) {
            Step& step = path.back();
            const auto& kids = placed(*step.symbol);
            if (step.next < kids.size()) {
                const std::string& kid = kids[step.next++];
                State& ks = state[kid];
                if (ks.open) {
                    std::vector<const std::string*> cycle;
                    auto from = std::find_if(path.begin(), path.end(),
                                             [&](const Step& s) { return *s.symbol == kid; });
                    for (auto it = from; it != path.end(); ++it)
                        cycle.push_back(it->symbol);
                    cycle.push_back(&kid);
                    fail(kid, "places itself (" + chainText(cycle) + ")");
                }
                if (ks.done) {
                    step.levels = std::max(step.levels, ks.levels + 1);
                    step.instances = saturatingAdd(step.instances, ks.instances);
                } else {
                    ks.open = true;
                    path.push_back({&kid, 0, 0, saturatingAdd(1, placements(kid).ownArt)});
                }
                continue;
            }
            State& done = state[*step.symbol];
            done.open = false;
            done.done = true;
            done.levels = step.levels;
            done.instances = step.instances;
            if (step.levels > limits::kPlacementDepth)
                fail(*step.symbol,
                     "places symbols " + std::to_string(step.levels) + " levels deep, more than " +
                         std::to_string(limits::kPlacementDepth) + " (" +
                         heaviestChain(step.symbol, [](const State& s) { return s.levels; }) +
                         " ...)");
            if (step.instances > limits::kInstances)
                fail(*step.symbol,
                     "builds " + std::to_string(step.instances) +
                         " display objects with what it places, more than " +
                         std::to_string(limits::kInstances) + " (" +
                         heaviestChain(step.symbol, [](const State& s) { return s.instances; }) +
                         " ...)");
            const int levels = step.levels;
            const uint64_t instances = step.instances;
            path.pop_back();
            if (!path.empty()) {
                path.back().levels = std::max(path.back().levels, levels + 1);
                path.back().instances = saturatingAdd(path.back().instances, instances);
            }
        }
    }
}

} // namespace eng
