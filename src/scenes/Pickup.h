// The one pick-up that every collectible plays: it lights up, grows towards a fixed point of
// its host, fades, and its counterpart appears in the bar. The 28 collectibles differ only by
// the constants of their table row.
#pragma once

#include "engine/core/clip.h"

#include <optional>
#include <span>
#include <string>

namespace pickup {

enum class End {
    DoorCloses,  // the host door plays its closing; input stays blocked until it has closed
    Plain,       // input comes back, the bar item appears
    PlainThenA4, // as Plain, then the host rests on "a4"
    BookEmptied, // as Plain, then the book leaves the bar and the view returns
    BoxEmptied,  // as Plain; once both objects are taken the box leaves the bar and the view
                 // returns
};

struct Row {
    const char* id;             // instance name of the collectible
    const char* bar;            // its bar item
    double scale;               // grown to this scale
    std::optional<double> x, y; // grown towards this point of the host; none: where it stands
    End end;
};

const Row* row(const std::string& id);
std::span<const Row> rows();

// The ready-state rule for one collectible of `host`: hidden when taken, otherwise a tap
// starts its pick-up. `glowStrength` is the host's glow.
void ready(eng::Clip& host, const std::string& id, double glowStrength);
// A pick-up is on its way to the bar: its collectible is still on the stage and its bar item
// has not come yet.
bool underWay();

} // namespace pickup
