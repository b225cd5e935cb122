// A view not on screen yet, as the frame of a clip on the stage that would show it: what the
// game tells the engine to draw ahead.
#pragma once

namespace eng {

class Clip;

struct AheadFrame {
    const Clip* clip = nullptr;
    int frame = 1;
};

} // namespace eng
