/*
 * Turns SDL mouse and finger events into the stage's pointer calls. handle() sorts events by type:
 * the mouse goes straight to the stage in points scaled to pixels, and touches go through
 * finger(). There fingers_ ties each device and finger pair to a pointer number from its down to
 * its up, so every later event of that finger reaches the same stage pointer.
 */
#include "engine/run/window_touch.h"

#include <algorithm>
#include <cmath>

namespace eng {

std::vector<WindowPointers::Finger>::iterator WindowPointers::find(const SDL_TouchFingerEvent& f) {
    return std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& k) {
        return k.device == f.touchId && k.finger == f.fingerId;
    });
}

WindowPointers::Outcome WindowPointers::finger(const SDL_Event& e, Stage& stage,
                                               const WindowScale& scale) {
    const SDL_TouchFingerEvent& f = e.tfinger;
    if (f.touchId == SDL_MOUSE_TOUCHID || !std::isfinite(f.x) || !std::isfinite(f.y))
        return Outcome::Ignored;
    const Point at = scale.fromNormalised(f.x, f.y);
    auto it = find(f);
    if (e.type == SDL_FINGERDOWN) {
        // A second down for a finger already listed keeps its number and is not held to the limit.
        if (it == fingers_.end()) {
            if (fingersDown() >= kMaxFingers) return Outcome::Ignored;
            // The smallest number no finger down has.
            int pointer = 1;
            // With pointers 1 and 3 down, the next finger gets 2.
            while (std::any_of(fingers_.begin(), fingers_.end(),
                               [&](const Finger& k) { return k.pointer == pointer; }))
                ++pointer;
            it = fingers_.insert(fingers_.end(), Finger{f.touchId, f.fingerId, pointer});
        }
        const int pointer = it->pointer;
        stage.pointerMove(at, pointer);
        stage.pointerDown(at, pointer);
        return Outcome::Finger;
    }
    if (it == fingers_.end()) return Outcome::Ignored;
    const int pointer = it->pointer;
    if (e.type == SDL_FINGERMOTION) {
        stage.pointerMove(at, pointer);
    } else {
        // The entry goes before the stage hears of the release, so fingersDown() no longer counts
        // it by then; the number was copied above because erasing ends the iterator.
        fingers_.erase(it);
        stage.pointerUp(at, pointer);
    }
    return Outcome::Finger;
}

WindowPointers::Outcome WindowPointers::handle(const SDL_Event& e, Stage& stage,
                                               const WindowScale& scale) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) return Outcome::Ignored;
        if (e.button.button == SDL_BUTTON_LEFT) {
            const Point at = scale.toStage(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                stage.pointerDown(at);
            else
                stage.pointerUp(at);
        }
        // Other buttons end here too: the stage hears nothing, yet the outcome is Mouse.
        return Outcome::Mouse;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return Outcome::Ignored;
        stage.pointerMove(scale.toStage(e.motion.x, e.motion.y));
        return Outcome::Mouse;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        return finger(e, stage, scale);
    default:
        return Outcome::NotPointer;
    }
}

} // namespace eng
