// Several fingers in the room, through the script's fingers: a finger's release ends only what
// that finger began (the drag of a bar item, a held bar arrow, a tap), a drag follows its own
// finger, every finger's touch begin is heard, and a swipe is the begin and end of one finger.
#include "room_harness.h"
#include "support/case_name.h"

#include <sstream>

namespace {

using cases::PrintTo; // rows print as their names

class MultiTouch : public RoomTest {
  protected:
    // Runs script lines on the game; the test stops at a line the script refuses.
    void play(const std::string& lines) {
        std::ostringstream out, err;
        ASSERT_EQ(eng::runScript(*game, lines, "fingers", {}, out, err), 0) << err.str();
    }
    // Six items in the bar, right-aligned (Polygon1 at -100 .. Key1 at 400): the left arrow
    // has a row to move.
    void fillBar() {
        for (const char* item : {"Polygon1", "Polygon2", "Square1", "Square2", "Square3", "Key1"})
            give(item);
    }
    double firstX() { return games().barItem("Polygon1")->x(); }
    bool arrowHeld() { return games().invMoveNum == 1 && !games().invGlide; }
};

// One finger drags Key1 up out of the bar in "f5" while a second holds the left arrow; then one
// of them lifts first.
struct TwoFingerBarCase {
    const char* name;
    bool arrowLiftsFirst;
    const char* dropAt; // where the dragging finger lifts
    bool placed;        // Key1 lands in the door's lock
};
class TwoFingerBar : public MultiTouch, public ::testing::WithParamInterface<TwoFingerBarCase> {};

TEST_P(TwoFingerBar, EachFingerEndsOnlyWhatItBegan) {
    const TwoFingerBarCase& c = GetParam();
    enterRoom();
    fillBar();
    go("f5");
    play("touch 1 down gameAll.games.speedControl.Key1\n"
         "touch 1 move 640 300\n"
         "touch 2 down gameAll.games.Larrow\n"
         "frames 3\n");
    ASSERT_TRUE(MyVar::IsClick);
    ASSERT_TRUE(arrowHeld());
    eng::DisplayObject* key = games().barItem("Key1");
    const std::string drop =
        std::string("touch 1 move ") + c.dropAt + "\ntouch 1 up " + c.dropAt + "\nwait 50\n";
    if (c.arrowLiftsFirst) {
        play("touch 2 up gameAll.games.Larrow\nframes 2\n");
        EXPECT_TRUE(MyVar::IsClick) << "the arrow's finger dropped the item";
        EXPECT_EQ(game->stage().dragged(), key);
        const double y = key->y();
        play("touch 1 move 640 250\n");
        EXPECT_LT(key->y(), y) << "it follows the first finger still";
        play(drop);
        EXPECT_EQ(MyVar::key1_hitted, c.placed);
        play("frames 30\n");
    } else {
        play(drop);
        EXPECT_EQ(MyVar::key1_hitted, c.placed);
        EXPECT_FALSE(MyVar::IsClick);
        EXPECT_TRUE(arrowHeld()) << "the dragging finger let the arrow go";
        const double x = firstX();
        play("frames 3\n");
        EXPECT_GT(firstX(), x) << "the row moves on under the arrow's finger";
        play("touch 2 up gameAll.games.Larrow\nframes 30\n");
    }
    EXPECT_FALSE(MyVar::IsClick);
    EXPECT_EQ(games().invMoveNum, 0) << "the row rests once both fingers are up";
    EXPECT_EQ(std::fmod(firstX(), 100), 0) << "on a slot";
    EXPECT_NE(game->stage().dragged(), key);
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoFingerBar,
                         ::testing::Values(TwoFingerBarCase{"ArrowLiftsFirst", true,
                                                            "gameAll.games.box1.mchit1", true},
                                           TwoFingerBarCase{"DragLiftsFirstOnTheLock", false,
                                                            "gameAll.games.box1.mchit1", true},
                                           TwoFingerBarCase{"DragLiftsFirstOverTheHeldArrow", false,
                                                            "gameAll.games.Larrow", false}),
                         cases::byName);

TEST_F(MultiTouch, AFingerTapsWhileAnotherHolds) {
    enterRoom();
    fillBar();
    // Held on the right arrow, lifted there after another finger tapped the bar's arrow: the
    // held finger's tap still turns the view.
    play("touch 1 down gameAll.games.rightbtn\n"
         "touch 2 down gameAll.games.Larrow\n"
         "touch 2 up gameAll.games.Larrow\n"
         "touch 1 up gameAll.games.rightbtn\n"
         "wait 100\n");
    EXPECT_EQ(view(), "f1");
    play("frames 30\n");
    // A finger holds the bar's arrow while another taps the right arrow.
    play("touch 1 down gameAll.games.Larrow\n"
         "touch 2 down gameAll.games.rightbtn\n"
         "touch 2 up gameAll.games.rightbtn\n"
         "wait 100\n");
    EXPECT_EQ(view(), "f2");
    EXPECT_TRUE(arrowHeld()) << "the tap let go of nothing it did not press";
    play("touch 1 up gameAll.games.Larrow\n");
}

TEST_F(MultiTouch, ADragFollowsItsOwnFingerOnly) {
    enterRoom();
    fillBar();
    play("touch 1 down gameAll.games.speedControl.Key1\ntouch 1 move 640 300\n");
    eng::DisplayObject* key = games().barItem("Key1");
    const eng::Point at{key->x(), key->y()};
    play("touch 2 down 900 200\ntouch 2 move 1000 250\ntouch 2 up 1000 250\nwait 50\n");
    EXPECT_EQ(key->x(), at.x);
    EXPECT_EQ(key->y(), at.y);
    EXPECT_TRUE(MyVar::IsClick) << "another finger's release drops nothing";
    play("touch 1 move 700 300\n");
    EXPECT_GT(key->x(), at.x);
    play("touch 1 up 700 300\nwait 50\n");
    EXPECT_FALSE(MyVar::IsClick);
}

TEST_F(MultiTouch, EveryFingersTouchBeginIsHeardWithItsOwnPlace) {
    enterRoom();
    play("touch 1 down 300 200\n");
    EXPECT_EQ(games().fingerX, 300);
    EXPECT_EQ(games().fingerY, 200);
    play("touch 2 down 500 250\n");
    EXPECT_EQ(games().fingerX, 500);
    EXPECT_EQ(games().fingerY, 250);
    play("touch 2 up 500 250\ntouch 3 down 420 100\n");
    EXPECT_EQ(games().fingerX, 420) << "one finger still down, another comes";
    EXPECT_EQ(games().fingerY, 100);
    play("touch 1 up 300 200\ntouch 3 up 420 100\n");
}

// Swipes on "main", whose right arrow only is shown: a left swipe turns to "f1".
struct FingerSwipeCase {
    const char* name;
    const char* lines;
    const char* view;
};
class FingerSwipes : public MultiTouch, public ::testing::WithParamInterface<FingerSwipeCase> {};

TEST_P(FingerSwipes, AreTheBeginAndEndOfOneFinger) {
    enterRoom();
    play(GetParam().lines);
    play("wait 100\n");
    EXPECT_EQ(view(), GetParam().view);
}

INSTANTIATE_TEST_SUITE_P(
    Fingers, FingerSwipes,
    ::testing::Values(
        FingerSwipeCase{"ASecondFingerSwipesWhileTheFirstHolds",
                        "touch 1 down 600 300\n"
                        "touch 2 down 1000 300\ntouch 2 move 700 300\ntouch 2 up 600 300\n"
                        "touch 1 up 600 300\n",
                        "f1"},
        FingerSwipeCase{"TheFirstFingerSwipesWhileASecondTaps",
                        "touch 1 down 1000 300\n"
                        "touch 2 down 640 40\ntouch 2 up 640 40\n"
                        "touch 1 move 600 300\ntouch 1 up 600 300\n",
                        "f1"},
        FingerSwipeCase{"TwoFingersSwipingTogetherTurnOnce",
                        "touch 1 down 1000 200\ntouch 2 down 1000 300\n"
                        "touch 1 up 600 200\ntouch 2 up 600 300\n",
                        "f1"},
        FingerSwipeCase{"AnEndIsNotJudgedFromAnotherFingersBegin",
                        "touch 1 down 500 300\ntouch 2 down 900 300\n"
                        "touch 1 up 500 300\ntouch 2 up 900 300\n",
                        "main"},
        FingerSwipeCase{"TheMouseSwipesBesideAHeldFinger",
                        "touch 1 down 600 300\nswipe 1000 300 600 300\ntouch 1 up 300 300\n",
                        "f1"}),
    cases::byName);

} // namespace
