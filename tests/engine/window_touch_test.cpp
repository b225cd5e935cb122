// The window's pointers from synthetic SDL events, without a window: fingers become stage
// pointers of their own at stage pixels, the mouse the stage's mouse, and what SDL makes of
// one from the other (mouse events from touches, touches from the mouse) is not taken.
#include "engine/run/window_touch.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Zeroed SDL events with a few fields filled in go through give to the pointer tracker, which
// passes them on to a real stage. Listeners on that stage log what arrives as text such as "press
// 1 200,240", and the tests compare this log and the returned outcomes. Mouse events carry window
// points and fingers carry fractions of the window, so both have to be converted to stage pixels.
// The tracker remembers which fingers are down, so the order of events within a test matters.
SDL_Event mouseButton(Uint32 type, Uint32 which, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// A finger is known by its device and its id together. The coordinates run from 0 to 1 across the
// window.
SDL_Event finger(Uint32 type, SDL_TouchID device, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A window of 400 x 240 points on a drawable of 800 x 480 pixels: the stage's size.
struct WindowTouch : ::testing::Test {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(800, 480);
    // Twice as many pixels as points each way, so the mouse at 50, 60 is at 100, 120 on the stage.
    WindowScale scale{400, 240, 800, 480};
    WindowPointers pointers;
    std::vector<std::string> seen;
    WindowTouch() {
        for (const char* type : {"press", "move", "release"})
            stage->on(type, "log", [this, type](Event& e) {
                // The number is the stage's pointer: 0 for the mouse, 1 and up for fingers. The
                // casts drop fractions, so tests that compare positions use values that convert
                // exactly.
                seen.push_back(std::string(type) + " " + std::to_string(e.pointer) + " " +
                               std::to_string(int(e.stage.x)) + "," +
                               std::to_string(int(e.stage.y)));
            });
    }
    WindowPointers::Outcome give(const SDL_Event& e) { return pointers.handle(e, *stage, scale); }
};

TEST_F(WindowTouch, WhatSdlMakesOfOneKindFromTheOtherIsNotTaken) {
    using O = WindowPointers::Outcome;
    // SDL marks the events it makes up by their source: SDL_TOUCH_MOUSEID on mouse events that
    // come from a touch, SDL_MOUSE_TOUCHID on touches that come from the mouse. If these were
    // taken, a single tap would press twice.
    const SDL_Event madeUp[] = {
        mouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, 100, 100),
        mouseMotion(SDL_TOUCH_MOUSEID, 120, 100),
        mouseButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, 120, 100),
        finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f),
        finger(SDL_FINGERMOTION, SDL_MOUSE_TOUCHID, 0, 0.6f, 0.5f),
        finger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 0, 0.6f, 0.5f),
    };
    for (const SDL_Event& e : madeUp)
        EXPECT_EQ(give(e), O::Ignored) << "event type " << e.type;
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(pointers.fingersDown(), 0);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    // A key gets an outcome different from Ignored, so the caller can tell an event of another
    // kind from a pointer event that was turned down.
    EXPECT_EQ(give(key), O::NotPointer);
}

TEST_F(WindowTouch, TheMouseIsTheStagesMouseAtStagePixels) {
    using O = WindowPointers::Outcome;
    EXPECT_EQ(give(mouseMotion(0, 50, 60)), O::Mouse);
    // The right button counts as a mouse event in the outcome, yet nothing of it reaches the log.
    EXPECT_EQ(give(mouseButton(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_RIGHT, 50, 60)), O::Mouse);
    EXPECT_EQ(give(mouseButton(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 50, 60)), O::Mouse);
    EXPECT_EQ(give(mouseButton(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_LEFT, 55, 60)), O::Mouse);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"move 0 100,120", "press 0 100,120", "release 0 110,120"}))
        << "the right button presses nothing";
}

TEST_F(WindowTouch, EachFingerIsAPointerOfItsOwnFromDownToUp) {
    using O = WindowPointers::Outcome;
    const SDL_TouchID screen = 7, pad = 9;
    // 0.25 of 800 is 200 and 0.5 of 480 is 240. A finger going down logs a move to its place and
    // then the press.
    EXPECT_EQ(give(finger(SDL_FINGERDOWN, screen, 1001, 0.25f, 0.5f)), O::Finger);
    // The same finger number on another device is another finger.
    EXPECT_EQ(give(finger(SDL_FINGERDOWN, pad, 1001, 0.75f, 0.25f)), O::Finger);
    EXPECT_EQ(pointers.fingersDown(), 2);
    give(finger(SDL_FINGERMOTION, pad, 1001, 0.5f, 0.25f));
    give(finger(SDL_FINGERUP, screen, 1001, 0.25f, 0.5f));
    // A new finger takes the smallest number free.
    give(finger(SDL_FINGERDOWN, screen, 1002, 0.125f, 0.125f));
    // This finger had number 1, free since the first one lifted, while the pad's finger still held
    // 2. Its place is 0.125 of each side: 100, 60.
    give(finger(SDL_FINGERUP, screen, 1002, 0.125f, 0.125f));
    give(finger(SDL_FINGERUP, pad, 1001, 0.5f, 0.25f));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "move 1 200,240", "press 1 200,240", "move 2 600,120", "press 2 600,120",
                        "move 2 400,120", "release 1 200,240", "move 1 100,60", "press 1 100,60",
                        "release 1 100,60", "release 2 400,120"}));
    EXPECT_EQ(pointers.fingersDown(), 0);
    EXPECT_FALSE(stage->pointerIsDown(1));
    EXPECT_FALSE(stage->pointerIsDown(2));
}

TEST_F(WindowTouch, FingersNotDownOrBeyondTheLimitAreNotTaken) {
    using O = WindowPointers::Outcome;
    // No finger with this id has gone down, so there is no pointer to move or release.
    EXPECT_EQ(give(finger(SDL_FINGERMOTION, 1, 5, 0.5f, 0.5f)), O::Ignored);
    EXPECT_EQ(give(finger(SDL_FINGERUP, 1, 5, 0.5f, 0.5f)), O::Ignored);
    for (int i = 0; i < kMaxFingers; ++i)
        EXPECT_EQ(give(finger(SDL_FINGERDOWN, 1, i, 0.1f, 0.1f)), O::Finger);
    EXPECT_EQ(give(finger(SDL_FINGERDOWN, 1, 99, 0.1f, 0.1f)), O::Ignored);
    // The finger refused above was not remembered, so its release is ignored too and frees no
    // number.
    EXPECT_EQ(give(finger(SDL_FINGERUP, 1, 99, 0.1f, 0.1f)), O::Ignored);
    EXPECT_EQ(give(finger(SDL_FINGERDOWN, 1, 3, NAN, 0.1f)), O::Ignored) << "no place";
    EXPECT_EQ(pointers.fingersDown(), kMaxFingers);
    // Finger numbers run from 1 to kMaxFingers, because 0 is the mouse.
    EXPECT_TRUE(stage->pointerIsDown(kMaxFingers));
    EXPECT_FALSE(stage->pointerIsDown(kMaxFingers + 1));
}

} // namespace
