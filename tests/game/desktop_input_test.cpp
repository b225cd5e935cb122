// The desktop's habits in the room: the arrow keys tap the on-screen arrows where a finger
// could, and the hand cursor stands where a press would reach something that takes it.
#include "room_harness.h"

namespace {

// Something done before the key or the probe: it may cover or block what lies beneath.
enum Before { nothing, blockInput, raiseExitDialog, takeKey1, holdTwoItems };

class DesktopInput : public RoomTest {
  protected:
    // Leaves the view `v` as the player finds it, then does `b` in it.
    void prepare(const char* v, Before b) {
        if (state()["overlays"]["exitDialog"]) tap("gameAll.exitBg.conBtn");
        games().EnabledFunc();
        if (b == takeKey1) MyVar::key1_taken = true; // main's hotspot to door 1 goes dead
        if (b == holdTwoItems) {
            give("Key1");
            give("Polygon1");
        }
        go(v);
        if (b == blockInput) games().DisabledFunc();
        if (b == raiseExitDialog) back();
    }
};

struct ArrowKeyCase {
    const char* label;
    const char* from; // the view the key is pressed in
    Before before;
    eng::Key key;
    const char* to;  // the view shown afterwards
    bool arrowSound; // "Arrowsnd" played, as a tap on the arrow plays it
};

TEST_F(DesktopInput, ArrowKeysTapTheVisibleArrowsWhereAFingerCould) {
    const ArrowKeyCase cases[] = {
        {"Right on main", "main", nothing, eng::KeyRight, "f1", true},
        {"Left on f1", "f1", nothing, eng::KeyLeft, "main", true},
        {"Right on f2", "f2", nothing, eng::KeyRight, "f3", true},
        {"Left on f3", "f3", nothing, eng::KeyLeft, "f2", true},
        {"Down leaves a close-up for its wall", "f17", nothing, eng::KeyDown, "f1", true},
        {"Down leaves a close-up of main", "f16", nothing, eng::KeyDown, "main", true},
        {"no left arrow on main", "main", nothing, eng::KeyLeft, "main", false},
        {"no right arrow on f3", "f3", nothing, eng::KeyRight, "f3", false},
        {"no down arrow on a wall", "f1", nothing, eng::KeyDown, "f1", false},
        {"no side arrows on a close-up", "f17", nothing, eng::KeyLeft, "f17", false},
        {"no arrows in an inspection view", "f19", nothing, eng::KeyDown, "f19", false},
        {"input blocked", "f1", blockInput, eng::KeyRight, "f1", false},
        {"input blocked in a close-up", "f17", blockInput, eng::KeyDown, "f17", false},
        {"the exit dialog covers the arrows", "f1", raiseExitDialog, eng::KeyLeft, "f1", false},
        {"Enter is no arrow", "f1", nothing, eng::KeyAccept, "f1", false},
    };
    enterRoom();
    for (const ArrowKeyCase& c : cases) {
        SCOPED_TRACE(c.label);
        prepare(c.from, c.before);
        sounds();
        key(c.key);
        EXPECT_EQ(view(), c.to);
        std::vector<std::string> heard = sounds();
        EXPECT_EQ(heard.size() == 1 && heard[0] == "Arrowsnd", c.arrowSound)
            << ::testing::PrintToString(heard);
        if (!c.arrowSound) {
            EXPECT_TRUE(heard.empty()) << ::testing::PrintToString(heard);
        }
    }
}

TEST_F(DesktopInput, AnArrowKeyLeavesTheNextViewItsOwnWiring) {
    enterRoom();
    for (eng::Key k : {eng::KeyRight, eng::KeyRight, eng::KeyRight})
        key(k);
    EXPECT_EQ(view(), "f3");
    key(eng::KeyLeft);
    key(eng::KeyLeft);
    EXPECT_EQ(view(), "f1") << "each wall wires its arrows again, so the keys go on working";
    tap("gameAll.games.mv10");
    ASSERT_EQ(view(), "f17");
    key(eng::KeyDown);
    EXPECT_EQ(view(), "f1");
}

struct CursorCase {
    const char* label;
    const char* view;
    Before before;
    const char* path; // the object under the pointer; empty: the point `at`
    eng::Point at;
    bool hand;
};

TEST_F(DesktopInput, HandCursorStandsWhereAPressWouldReachAHandler) {
    const CursorCase cases[] = {
        {"the right arrow", "main", nothing, "gameAll.games.rightbtn", {}, true},
        {"the down arrow", "f17", nothing, "gameAll.games.downbtn", {}, true},
        {"a live hotspot", "main", nothing, "gameAll.games.mv1", {}, true},
        {"a hotspot gone dead", "main", takeKey1, "gameAll.games.mv1", {}, false},
        {"a pick-up", "f17", nothing, "gameAll.games.circle1", {}, true},
        {"a lock's wheel", "f16", nothing, "gameAll.games.@Symbol77_391.m1", {}, true},
        {"a bar item", "main", holdTwoItems, "gameAll.games.speedControl.Polygon1", {}, true},
        {"the bar's help button", "main", nothing, "gameAll.games.speedControl.helpBut", {}, true},
        {"a bar arrow", "main", nothing, "gameAll.games.Larrow", {}, true},
        {"the bar's background", "main", nothing, "", {640, 740}, false},
        {"a bare corner of the wall", "main", nothing, "", {4, 4}, false},
        {"input blocked: the arrow", "main", blockInput, "gameAll.games.rightbtn", {}, false},
        {"input blocked: a bar item",
         "main",
         blockInput,
         "gameAll.games.speedControl.Key1",
         {},
         false},
        {"the exit dialog over an arrow",
         "main",
         raiseExitDialog,
         "gameAll.games.rightbtn",
         {},
         false},
        {"the exit dialog's CONTINUE", "main", raiseExitDialog, "gameAll.exitBg.conBtn", {}, true},
    };
    enterRoom();
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.label);
        prepare(c.view, c.before);
        eng::Point p = *c.path ? centre(c.path) : c.at;
        EXPECT_EQ(game->stage().takesTap(p), c.hand);
    }
}

} // namespace
