// What the walls show of the rest of the room: each kind of display decides when its view is
// entered, keeps its look while on screen, and follows the store on the next entry.
#include "room_harness.h"

// Sets MyVar flags by hand, enters a view with go() and reads the frame, label or visibility its
// displays have taken. Displays look at the flags on entry, which is why the tests call go()
// again, even for the view already on screen, before they expect a new look. The later tests use
// real drops instead and follow what happens over time, with waits that add up from the drop or
// the entry.
class Displays : public RoomTest {
  protected:
    // Yields null both when nothing lies at the path and when the object there is not a Clip.
    eng::Clip* clipAt(const std::string& path) { return dynamic_cast<eng::Clip*>(find(path)); }
};

// The looks follow a fixed precedence: without Move1 the door is closed whatever the other flags
// say; with it, either close1 or key1_taken gives a5, and only when both are false does a3 show.
TEST_F(Displays, ADoorSeenFromItsWallShowsEachOfItsThreeLooks) {
    enterRoom();
    const std::string mirror = "gameAll.games.@blhlhkl_44";
    go("main");
    EXPECT_EQ(clipAt(mirror)->currentFrame(), 1) << "never opened: closed";
    MyVar::close1 = MyVar::key1_taken = true; // whatever else is set, it has not opened
    go("main");
    EXPECT_EQ(clipAt(mirror)->currentFrame(), 1);
    MyVar::close1 = MyVar::key1_taken = false;
    MyVar::Move1 = true;
    go("main");
    EXPECT_EQ(clipAt(mirror)->currentLabel(), "a3") << "open, the key inside";
    EXPECT_TRUE(visible(mirror + ".key1"));
    MyVar::close1 = true;
    go("main");
    EXPECT_EQ(clipAt(mirror)->currentLabel(), "a5") << "closed by the player";
    // Cleared so that key1_taken alone has to produce a5.
    MyVar::close1 = false;
    MyVar::key1_taken = true;
    go("main");
    EXPECT_EQ(clipAt(mirror)->currentLabel(), "a5") << "closed for good once taken";
    // Taps on the mirror reach the hotspot under it, never the mirror's own areas.
    EXPECT_FALSE(find(mirror)->hasHandlers("tap"));
}

TEST_F(Displays, EachDisplayKeepsItsLookOnScreenAndFollowsTheStoreOnTheNextEntry) {
    enterRoom();
    go("f1");
    EXPECT_TRUE(visible("gameAll.games.@Symbol96_257")) << "the book in its case";
    EXPECT_TRUE(visible("gameAll.games.@fvjhj_254.circle1")) << "the disc on its shelf";
    // Both flags change while f1 is showing; the wait gives the displays about three frames in
    // which they must not react.
    MyVar::book1_taken = MyVar::circle1_taken = true;
    wait(100);
    EXPECT_TRUE(visible("gameAll.games.@Symbol96_257")) << "no change while on screen";
    go("f1");
    // Taken things vanish in two ways: the book's object is missing altogether, while the disc is
    // only hidden inside a shelf clip that remains.
    EXPECT_EQ(find("gameAll.games.@Symbol96_257"), nullptr) << "gone once taken";
    EXPECT_FALSE(visible("gameAll.games.@fvjhj_254.circle1"));
    EXPECT_NE(find("gameAll.games.@fvjhj_254"), nullptr) << "the shelf clip itself stays";

    // A placed letter shows on the letter board wherever the board is seen.
    auto letter = [&](const char* name) {
        // Looks the board up afresh at each call, so that no pointer from before a new entry is
        // used. Null means the board or the letter was not found.
        auto* board = dynamic_cast<eng::Container*>(find("gameAll.games.@cnvbmvnm_89"));
        return board ? board->getChildByName(name) : nullptr;
    };
    go("main");
    ASSERT_NE(letter("let1"), nullptr);
    EXPECT_FALSE(letter("let1")->visible());
    MyVar::letter1_hitted = true;
    EXPECT_FALSE(letter("let1")->visible());
    go("main");
    EXPECT_TRUE(letter("let1")->visible());
    // Each letter follows its own flag: letter1_hitted leaves the second one hidden.
    EXPECT_FALSE(letter("let2")->visible());
}

TEST_F(Displays, CoversSeenFromTheirWallsAndTheKeyInItsLock) {
    enterRoom();
    MyVar::Move2 = MyVar::Move5 = MyVar::key1_hitted = true;
    go("f2");
    EXPECT_EQ(clipAt("gameAll.games.@Symbol45copy6_295")->currentLabel(), "a3");
    // Emptying this cover moves it on to a4, whereas the one on main, below, keeps a3 when its
    // paper is taken and only the paper disappears.
    MyVar::letter1_taken = true;
    go("f2");
    EXPECT_EQ(clipAt("gameAll.games.@Symbol45copy6_295")->currentLabel(), "a4")
        << "the clock's hollow, emptied";
    go("main");
    EXPECT_EQ(clipAt("gameAll.games.@fhjfhj_63")->currentLabel(), "a3");
    EXPECT_TRUE(visible("gameAll.games.@fhjfhj_63.paper3"));
    MyVar::paper3_taken = true;
    go("main");
    EXPECT_EQ(clipAt("gameAll.games.@fhjfhj_63")->currentLabel(), "a3") << "stays open";
    EXPECT_FALSE(visible("gameAll.games.@fhjfhj_63.paper3"));
    go("f1");
    // The same look the key has in the cupboard's own view, f5, once key1_hitted is set.
    EXPECT_EQ(clipAt("gameAll.games.@gfhfgj_234.box2")->currentLabel(), "a3")
        << "the key turned in the cupboard's lock";
}

TEST_F(Displays, SunlightOverTheDeskLetsTapsThroughToIt) {
    enterRoom();
    go("f1");
    eng::DisplayObject* light = find("gameAll.games.@Symbol28copy2_423");
    ASSERT_NE(light, nullptr);
    eng::DisplayObject* desk = find("gameAll.games.mv13");
    // A point of the desk that lies under the light.
    eng::Rect both = light->visibleStageBounds(), spot = desk->visibleStageBounds();
    // The larger left edge and the larger top edge meet at the corner of the overlap, and 5 steps
    // inside it. With left edges at 100 and 140, for example, x becomes 145.
    eng::Point p{std::max(both.x, spot.x) + 5, std::max(both.y, spot.y) + 5};
    // If the two areas overlapped by less than that, or not at all, the point would miss one of
    // them and the tap would prove nothing, so the test stops here.
    ASSERT_TRUE(both.contains(p) && spot.contains(p));
    touch(p);
    wait(100);
    EXPECT_EQ(view(), "f33");
}

TEST_F(Displays, ABoardSolvedSwitchesOnlyThroughItsCheck) {
    enterRoom();
    give("Polygon1");
    give("Polygon2");
    go("f7");
    drag("gameAll.games.speedControl.Polygon1", "gameAll.games.box1.mchit1");
    EXPECT_TRUE(games().swipe) << "blocked on the placement's second frame";
    wait(300);
    EXPECT_TRUE(games().swipe);
    wait(200); // frame 16 of the polygon's clip (0.5 s on) gives input back
    EXPECT_FALSE(games().swipe);
    // The second polygon completes the set of two. At 500 ms, when the first one gave input back,
    // this one must not, since the board has yet to switch and open.
    drag("gameAll.games.speedControl.Polygon2", "gameAll.games.box1.mchit1");
    auto* board = clipAt("gameAll.games.box1");
    wait(500);
    EXPECT_TRUE(games().swipe) << "the set is solved: the last polygon keeps input blocked";
    EXPECT_EQ(board->currentFrame(), 1) << "not at the end of the polygon's animation";
    wait(200); // 700 ms after the drop
    EXPECT_EQ(board->currentFrame(), 2);
    // 1300 ms after the drop, the door in the solved frame has finished opening.
    wait(600);
    EXPECT_FALSE(games().swipe) << "the door inside gave it back";
}

TEST_F(Displays, NotesTellTheirCluesOnlyOnceTheirAnimationEnds) {
    enterRoom();
    struct Note {
        const char* item;
        const char* view;
        const char* clue;
    };
    // The clue numbers run one ahead of the papers: Paper1 gives Clue2_check, and so on.
    for (Note n : {Note{"Paper1", "f20", "Clue2_check"}, Note{"Paper2", "f27", "Clue3_check"},
                   Note{"Paper3", "f30", "Clue4_check"}}) {
        give(n.item);
        go(n.view);
        std::string path = std::string("gameAll.games.speedControl.") + n.item;
        // The same target path works for every row, because it is looked up in whichever view is
        // showing.
        drag(path, "gameAll.games.box1.mchit1");
        // The row holds the flag's name as text, hence flag() instead of a MyVar member.
        EXPECT_FALSE(flag(n.clue)) << n.item << ": not at the drop";
        wait(500);
        EXPECT_FALSE(flag(n.clue));
        // 800 ms after the drop; at 500 ms the clue was still untold, so a note interrupted early
        // would not count as read.
        wait(300); // the note's last frame

        EXPECT_TRUE(flag(n.clue)) << n.item;
        EXPECT_FALSE(games().swipe);
        tap("gameAll.games.clsbtn");
    }
}

TEST_F(Displays, TheExitDoorEndsTheGameOnceTheIconsArePlaced) {
    enterRoom();
    MyVar::Ziboicons_hitted = true;
    // Reading the sounds also clears them, so the list checked further down holds only what the
    // door plays.
    sounds();
    go("main");
    auto* door = clipAt("gameAll.games.@Symbol164_66");
    ASSERT_NE(door, nullptr);
    wait(300);
    EXPECT_EQ(door->currentFrame(), 1) << "it waits half a second";
    EXPECT_TRUE(visible("gameAll.games.rightbtn"));
    wait(200);
    EXPECT_GT(door->currentFrame(), 1);
    // The arrows go as the door starts to move, which keeps the player on this wall until the end.
    EXPECT_FALSE(visible("gameAll.games.rightbtn"));
    EXPECT_FALSE(visible("gameAll.games.leftbtn"));
    // From frame 1 to frame 115 is 114 steps at 30 frames a second, 3800 ms.
    wait(114 * 1000.0 / 30);
    EXPECT_EQ(door->currentFrame(), 115);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"con", "con"}));
    EXPECT_EQ(state()["screen"], "game");
    wait(300);
    EXPECT_EQ(state()["screen"], "game") << "600 ms after the last frame";
    wait(300);
    // The closing screen comes only after a pause on the last frame: 300 ms into it the game is
    // still showing, and by 600 ms it has gone.
    EXPECT_EQ(state()["screen"], "cong");
}
