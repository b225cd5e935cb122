// The plan of the whole room: its steps in an order that finishes the game, and the one action
// the player takes next towards the first step not yet done, read from the store and the
// display tree as they stand. The hint shows that action; the monkey's solver plays it.
#pragma once

#include "engine/core/display.h"

#include <string>
#include <vector>

class PlayScreen;

namespace plan {

// One step: the flags that show it done, what it needs (flags, and one of some items in the
// bar), the view it is played in and its input, one of (paths below the play screen):
//   take ITEM            open the door or cover in front of ITEM while it is shut, tap ITEM
//   drop A|B             drag the first of those items the bar holds onto the view's target
//   dial CLASS N..       turn the wheels of that lock, from m1, to those frames
//   stroke BOARD A B..   press node A of BOARD, move over the others, release on the last
//   paint CRAYON FRUIT   tap the crayon of the fruit puzzle, then its fruit
//   tap PATH
//   ""                   nothing: showing the view is the step
struct Step {
    const char* what;
    std::vector<const char*> done;  // all set: done
    std::vector<const char*> flags; // needed
    std::vector<const char*> items; // one of them must be in the bar; empty: none needed
    const char* view;
    const char* input;
};
const std::vector<Step>& steps();

bool isDone(const Step& step);
// The first step not yet done, or nullptr once every step is.
const Step* nextStep();
int stepsDone();
// What `step` lacks to be played: "the flag F" or "A or B in the bar"; "" when nothing.
std::string needsMissing(const Step& step, const PlayScreen& ps);

// One action of the player's: a tap on one object, a drag of the first onto the second, or a
// stroke pressed on the first, moved over the others in order and released on the last.
struct Action {
    enum Kind { None, Tap, Drag, Stroke } kind = None;
    std::vector<eng::DisplayObject*> objects;
};

// The first action on the shortest way to `view` over the view map: an arrow, the down arrow,
// a hotspot, an inspection view's close button, the bar item whose press opens it, or the bar
// arrow that brings that item into sight. None when `view` is shown, or no way is open now.
Action wayTo(PlayScreen& ps, const std::string& view);
// The next action towards the first step not yet done; None while input is blocked, something
// is on its way, or the game is finished.
Action nextAction(PlayScreen& ps);

// The dotted instance path of `o` from the stage's root, as scripts name objects: each part its
// name, or `@Class` for an unnamed one.
std::string pathOf(const eng::DisplayObject& o);

} // namespace plan
