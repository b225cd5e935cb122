/*
 * Plays the ending's timeline once Ziboicons_hitted is set, a flag read only on frame 1. After a
 * delay it hides the side arrows, sounds "con" at frames 12 and 60, and stops at 115, where a
 * second delay leads to callCong.
 */
#include "Ending.h"

#include "engine/run/runtime.h"
#include "play/PlayScreen.h"
#include "state/MyVar.h"

using eng::rt;

Ending::Ending() {
    addFrameScript(1, [this] {
        stop();
        if (MyVar::Ziboicons_hitted) rt().clock().delay(this, 500, [this] { gotoAndPlay("a2"); });
    });
    addFrameScript(2, [this] {
        if (PlayScreen* ps = PlayScreen::of(this))
            for (const char* arrow : {"rightbtn", "leftbtn"})
                if (auto* a = ps->getChildByName(arrow)) a->setVisible(false);
    });
    for (int frame : {12, 60})
        addFrameScript(frame, [this] {
            if (PlayScreen* ps = PlayScreen::of(this)) ps->playSound("con");
        });
    addFrameScript(115, [this] {
        stop();
        rt().clock().delay(this, 600, [this] {
            if (PlayScreen* ps = PlayScreen::of(this)) ps->callCong();
        });
    });
}
