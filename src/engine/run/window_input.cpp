/*
 * Passes SDL key presses and wheel turns to the runtime and its stage, and switches the mouse
 * cursor between arrow and hand. The window loop hands events over as they come and flags a
 * changed pointer; cursor() then runs once per turn, so many moves in one turn cost a single test
 * of what lies under the pointer.
 */
#include "engine/run/window_input.h"

#include <utility>

namespace eng {

namespace {

struct KeyOf {
    SDL_Keycode sdl;
    Key key;
};
const KeyOf kKeys[] = {
    {SDLK_ESCAPE, KeyBack},      {SDLK_AC_BACK, KeyBack},  {SDLK_MENU, KeyMenu},
    {SDLK_AC_SEARCH, KeySearch}, {SDLK_LEFT, KeyLeft},     {SDLK_RIGHT, KeyRight},
    {SDLK_DOWN, KeyDown},        {SDLK_RETURN, KeyAccept}, {SDLK_KP_ENTER, KeyAccept},
    {SDLK_SPACE, KeyAccept},
};

} // namespace

WindowInput::WindowInput(Runtime& rt, std::function<Point(int, int)> toStage)
    : rt_(rt), toStage_(std::move(toStage)),
      arrow_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW)),
      hand_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND)) {
    if (arrow_) SDL_SetCursor(arrow_);
}

WindowInput::~WindowInput() {
    // SDL's default cursor is put back first, so that neither of these two is the current one when
    // it is freed.
    SDL_SetCursor(SDL_GetDefaultCursor());
    if (arrow_) SDL_FreeCursor(arrow_);
    if (hand_) SDL_FreeCursor(hand_);
}

void WindowInput::key(const SDL_KeyboardEvent& e) {
    if (e.repeat || (e.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) return;
    for (const KeyOf& k : kKeys)
        if (k.sdl == e.keysym.sym) {
            rt_.key(k.key);
            return;
        }
}

void WindowInput::wheel(const SDL_MouseWheelEvent& e) {
    // SDL counts a turn away from the user as positive; a system that flips the wheel's sense
    // (natural scrolling) has its way, as in every other list.
    if (e.y != 0) rt_.stage().wheel(toStage_(e.mouseX, e.mouseY), -e.y);
}

void WindowInput::cursor() {
    if (!pointerChanged_) return;
    pointerChanged_ = false;
    bool over = rt_.stage().takesTap(rt_.stage().pointer());
    // SDL is called only when the answer flips, not on each move.
    if (over == showsHand_) return;
    showsHand_ = over;
    if (SDL_Cursor* c = showsHand_ ? hand_ : arrow_) SDL_SetCursor(c);
}

} // namespace eng
