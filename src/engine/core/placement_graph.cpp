#include "engine/core/placement_graph.h"

#include "engine/core/assets.h"
#include "engine/core/library_limits.h"
#include "engine/core/safe_io.h"

#include <algorithm>

namespace eng {

namespace {

const std::vector<std::string> kNone;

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
    // Levels below each symbol once it is done; a symbol on the walk's path is open.
    struct State {
        bool open = false, done = false;
        int levels = 0;
    };
    std::map<std::string, State> state;
    auto placed = [&](const std::string& s) -> const std::vector<std::string>& {
        auto it = graph.find(s);
        return it == graph.end() ? kNone : it->second;
    };
    auto fail = [&](const std::string& symbol, const std::string& what) {
        throw LibraryError(fileOf(symbol) + ": symbol " + printable(symbol, limits::kQuote) + ": " +
                           what);
    };
    struct Step {
        const std::string* symbol;
        size_t next = 0;
        int levels = 0;
    };
    std::vector<Step> path; // the walk is a loop, never a recursion: chains may be long
    for (auto& [start, _] : graph) {
        if (state[start].done) continue;
        path.push_back({&start});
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
                if (ks.done)
                    step.levels = std::max(step.levels, ks.levels + 1);
                else {
                    ks.open = true;
                    path.push_back({&kid});
                }
                continue;
            }
            State& done = state[*step.symbol];
            done.open = false;
            done.done = true;
            done.levels = step.levels;
            if (step.levels > limits::kPlacementDepth) {
                // The deepest chain below it, as far as a line shows.
                std::vector<const std::string*> chain{step.symbol};
                for (const std::string* at = step.symbol; chain.size() < 8;) {
                    const std::string* deepest = nullptr;
                    for (auto& k : placed(*at))
                        if (!deepest || state[k].levels > state[*deepest].levels) deepest = &k;
                    if (!deepest) break;
                    chain.push_back(deepest);
                    at = deepest;
                }
                fail(*step.symbol, "places symbols " + std::to_string(step.levels) +
                                       " levels deep, more than " +
                                       std::to_string(limits::kPlacementDepth) + " (" +
                                       chainText(chain) + " ...)");
            }
            int levels = step.levels;
            path.pop_back();
            if (!path.empty()) path.back().levels = std::max(path.back().levels, levels + 1);
        }
    }
}

} // namespace eng
