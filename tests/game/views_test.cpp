// Views and navigation: hotspots wired by their flags, arrows, swipes at their exact
// thresholds and the bar line, input blocking, and the inspection views' close button.
#include "room_harness.h"
#include "support/case_name.h"

using cases::PrintTo; // rows print as their names

using Views = RoomTest;

// One hotspot: the wall it sits on, its instance name and the view it opens.
struct HotspotCase {
    const char* wall;
    const char* spot;
    const char* target;
    // Name of the flag that makes the hotspot dead, or null for one that stays live.
    const char* deadOnce;
};
// Each spot occurs once in the table, which keeps the test names unique as GoogleTest requires.
std::string nameOf(const HotspotCase& c) {
    return c.spot;
}
class Hotspots : public RoomTest, public ::testing::WithParamInterface<HotspotCase> {};

TEST_P(Hotspots, LeadToTheirCloseupUntilItsObjectIsTaken) {
    const HotspotCase& c = GetParam();
    enterRoom();
    go(c.wall);
    tap(std::string("gameAll.games.") + c.spot);
    EXPECT_EQ(view(), c.target);
    if (!c.deadOnce) return;
    // The flag is raised only after the live hotspot has been seen to work. The wall is then
    // entered again, since the first tap left the close-up on show.
    flag(c.deadOnce) = true;
    go(c.wall);
    tap(std::string("gameAll.games.") + c.spot);
    EXPECT_EQ(view(), c.wall) << "a dead hotspot does nothing";
}

// Two rows stand out: mv6 has no flag, so its test ends after the first tap, and mv23 goes dead by
// Check1 and not by a "_taken" flag. mv8 leads to f8 here because LineDone is not set; the next
// test covers its other target.
INSTANTIATE_TEST_SUITE_P(Table, Hotspots,
                         ::testing::Values(HotspotCase{"main", "mv1", "f4", "key1_taken"},
                                           HotspotCase{"main", "mv2", "f13", "square3_taken"},
                                           HotspotCase{"main", "mv3", "f16", "symbol1_taken"},
                                           HotspotCase{"main", "mv4", "f24", "symbol3_taken"},
                                           HotspotCase{"main", "mv5", "f29", "paper3_taken"},
                                           HotspotCase{"main", "mv6", "f37", nullptr},
                                           HotspotCase{"f1", "mv7", "f5", "polygon1_taken"},
                                           HotspotCase{"f1", "mv8", "f8", "square2_taken"},
                                           HotspotCase{"f1", "mv9", "f14", "ziboicon1_taken"},
                                           HotspotCase{"f1", "mv10", "f17", "circle1_taken"},
                                           HotspotCase{"f1", "mv11", "f22", "book1_taken"},
                                           HotspotCase{"f1", "mv12", "f28", "round1_taken"},
                                           HotspotCase{"f1", "mv13", "f33", "paper4_taken"},
                                           HotspotCase{"f2", "mv14", "f6", "polygon2_taken"},
                                           HotspotCase{"f2", "mv15", "f10", "letter1_taken"},
                                           HotspotCase{"f2", "mv16", "f11", "letter2_taken"},
                                           HotspotCase{"f2", "mv17", "f18", "box1_taken"},
                                           HotspotCase{"f2", "mv18", "f25", "ziboicon2_taken"},
                                           HotspotCase{"f2", "mv19", "f32", "crayons_taken"},
                                           HotspotCase{"f2", "mv20", "f35", "round3_taken"},
                                           HotspotCase{"f3", "mv21", "f7", "square1_taken"},
                                           HotspotCase{"f3", "mv22", "f12", "letter3_taken"},
                                           HotspotCase{"f3", "mv23", "f15", "Check1"},
                                           HotspotCase{"f3", "mv24", "f21", "wheel1_taken"},
                                           HotspotCase{"f3", "mv25", "f26", "paper2_taken"},
                                           HotspotCase{"f3", "mv26", "f31", "round2_taken"},
                                           HotspotCase{"f3", "mv27", "f36", "ziboicon3_taken"}),
                         cases::byName);

// LineDone moves the target of mv8 from f8 to f9, but the taken flag outranks it: with both set,
// the tap leads nowhere.
TEST_F(Views, LineHotspotLeadsToTheOpenedCompartmentOnceThePuzzleIsSolved) {
    enterRoom();
    MyVar::LineDone = true;
    go("f1");
    tap("gameAll.games.mv8");
    EXPECT_EQ(view(), "f9");
    MyVar::square2_taken = true;
    go("f1");
    tap("gameAll.games.mv8");
    EXPECT_EQ(view(), "f1") << "dead once its object is taken";
}

TEST_F(Views, ArrowsWalkTheRowOfWallsAndTheDownArrowReturnsToTheWall) {
    enterRoom();
    EXPECT_EQ(view(), "main");
    EXPECT_FALSE(visible("gameAll.games.leftbtn")) << "the row does not wrap";
    EXPECT_FALSE(visible("gameAll.games.downbtn"));
    const char* right[] = {"f1", "f2", "f3"};
    for (const char* v : right) {
        // Reading the sounds also empties the list, so the comparison below sees only what this
        // one tap played.
        sounds();
        tap("gameAll.games.rightbtn");
        EXPECT_EQ(view(), v);
        EXPECT_EQ(sounds(), std::vector<std::string>{"Arrowsnd"});
    }
    EXPECT_FALSE(visible("gameAll.games.rightbtn"));
    tap("gameAll.games.leftbtn");
    EXPECT_EQ(view(), "f2");
    // The close-up is opened from f2, in the middle of the row, so that the down arrow has to
    // remember its wall; a fixed return to main would show.
    tap("gameAll.games.mv17");
    EXPECT_EQ(view(), "f18");
    EXPECT_FALSE(visible("gameAll.games.leftbtn"));
    EXPECT_FALSE(visible("gameAll.games.rightbtn"));
    tap("gameAll.games.downbtn");
    EXPECT_EQ(view(), "f2");
}

// One swipe: the view it starts on, its travel and the view expected afterwards. A negative dx
// goes left and a negative dy goes up.
struct SwipeCase {
    const char* label;
    const char* from;
    double dx, dy; // finger travel in stage pixels
    const char* expected;
};
class Swipes : public RoomTest, public ::testing::WithParamInterface<SwipeCase> {};

// A turn needs more than 150 pixels along its direction and less than 100 across it, both limits
// excluded. Left and right move along the row of walls, and up leaves a close-up.
TEST_P(Swipes, TurnTheViewOnlyBeyondTheirThresholds) {
    const SwipeCase& c = GetParam();
    enterRoom();
    go(c.from);
    // Drops whatever was played on the way to the starting view, so the silence checked below is
    // that of the swipe.
    sounds();
    const double x = 640, y = 300; // above the bar line (410 of 480 → 656 of 768)
    swipe(x, y, x + c.dx, y + c.dy);
    EXPECT_EQ(view(), c.expected);
    EXPECT_TRUE(sounds().empty()) << "a swipe makes no sound";
}

// The rows sit on either side of each limit: -151 turns while -150 does not, and a drift of 99
// passes while 100 does not. The others cover directions that lead nowhere from their view, such
// as right on main or left on f3.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, Swipes,
    ::testing::Values(SwipeCase{"LeftFromMain", "main", -151, 0, "f1"},
                      SwipeCase{"LeftOfExactly150", "main", -150, 0, "main"},
                      SwipeCase{"LeftWithDrift99", "f1", -200, 99, "f2"},
                      SwipeCase{"LeftWithDriftOfExactly100", "f1", -200, 100, "f1"},
                      SwipeCase{"RightFromMainHasNoLeftArrow", "main", 200, 0, "main"},
                      SwipeCase{"RightFromF2", "f2", 151, -99, "f1"},
                      SwipeCase{"LeftFromTheLastWall", "f3", -300, 0, "f3"},
                      SwipeCase{"UpFromACloseup", "f4", 0, -151, "main"},
                      SwipeCase{"UpOfExactly150", "f4", 0, -150, "f4"},
                      SwipeCase{"UpWithDriftOfExactly100", "f4", 100, -200, "f4"},
                      SwipeCase{"DownDoesNothing", "f4", 0, 200, "f4"},
                      SwipeCase{"UpOnAWall", "f1", 0, -200, "f1"},
                      SwipeCase{"SideWaysInACloseup", "f4", -300, 0, "f4"}),
    cases::byName);

TEST_F(Views, SwipesThatEndOnTheBarOrWhilePausedOrBlockedOrDraggingDoNothing) {
    enterRoom();
    go("f1");
    // The bar line is at 410 in design units, which is 656 on a stage 768 high.
    double line = 410.0 * 768 / 480;
    // This swipe goes 400 to the left with a drift of 50, well within the limits, so only its end
    // point on the line can be what stops it.
    swipe(900, line - 50, 500, line); // ends exactly on the bar line
    EXPECT_EQ(view(), "f1");
    swipe(900, line + 20, 300, line + 40);
    EXPECT_EQ(view(), "f1");
    // One pixel higher, at 655, the same swipe turns the view, which shows that the line itself
    // belongs to the bar.
    swipe(900, line - 50, 500, line - 1);
    EXPECT_EQ(view(), "f2") << "just above the line it turns";

    // From here one swipe, known to be long and level enough, is repeated under one obstacle at a
    // time. Each obstacle is lifted before the next is set, so every refusal has a single cause,
    // and the last swipe turns the view once all are gone.
    shell().Pause = true;
    swipe(900, 300, 500, 300);
    EXPECT_EQ(view(), "f2");
    shell().Pause = false;
    games().DisabledFunc();
    swipe(900, 300, 500, 300);
    EXPECT_EQ(view(), "f2");
    games().EnabledFunc();
    MyVar::IsClick = true;
    swipe(900, 300, 500, 300);
    EXPECT_EQ(view(), "f2");
    MyVar::IsClick = false;
    swipe(900, 300, 500, 300);
    EXPECT_EQ(view(), "f3");
}

TEST_F(Views, BlockingIsOneSwitchThatStopsEveryTapUntilLifted) {
    enterRoom();
    // Blocked twice on purpose: if the calls were counted, the single EnabledFunc below would
    // leave the game blocked.
    games().DisabledFunc();
    games().DisabledFunc();
    touch(centre("gameAll.games.rightbtn"));
    touch(centre("gameAll.games.mv1"));
    touch(centre("gameAll.games.speedControl.helpBut"));
    // Gives a delayed reaction time to show itself before the view is checked.
    wait(100);
    EXPECT_EQ(view(), "main");
    EXPECT_FALSE(state()["overlays"]["help"]);
    // Despite its name, swipe is true while input is blocked and false when it is free.
    EXPECT_TRUE(games().swipe);
    games().EnabledFunc(); // one call lifts any number of blocks
    EXPECT_FALSE(games().swipe);
    tap("gameAll.games.rightbtn");
    EXPECT_EQ(view(), "f1");
}

TEST_F(Views, EnteringTheFirstClueViewMarksTheClueKnown) {
    enterRoom();
    EXPECT_FALSE(MyVar::Clue1_check);
    // The second round makes sure that another visit leaves the clue known and does not toggle it
    // back. mv23 still works then, because Check1 has not been set.
    for (int i = 0; i < 2; ++i) {
        go("f3");
        tap("gameAll.games.mv23");
        EXPECT_EQ(view(), "f15");
        EXPECT_TRUE(MyVar::Clue1_check);
    }
}

TEST_F(Views, ClosingAnInspectionViewRestoresItsItemAndReturnsToTheViewItWasOpenedFrom) {
    enterRoom();
    give("Box1");
    // Opening the box from a close-up and not from a wall shows that closing returns to the exact
    // view left behind.
    go("f13");
    tap("gameAll.games.speedControl.Box1");
    EXPECT_EQ(view(), "f19");
    // The view to return to is kept as a number that differs from the one in its name: f13 is
    // stored as 15.
    EXPECT_EQ(MyVar::cframe, 15);
    EXPECT_FALSE(visible("gameAll.games.leftbtn"));
    EXPECT_FALSE(visible("gameAll.games.downbtn"));
    tap("gameAll.games.clsbtn");
    EXPECT_EQ(view(), "f13");
    EXPECT_TRUE(visible("gameAll.games.speedControl.Box1"));

    // Placed, the box comes back in its opened look.
    MyVar::box1_hitted = MyVar::box_1_hitted = true; // placed, and its lid opened once
    tap("gameAll.games.speedControl.Box1");
    EXPECT_EQ(view(), "f19");
    EXPECT_FALSE(games().barItem("Box1")->visible()) << "hidden while inspected once placed";
    tap("gameAll.games.clsbtn");
    // The cast is needed to read the current frame, where frame 2 is the opened look.
    auto* box = dynamic_cast<eng::Clip*>(games().barItem("Box1"));
    EXPECT_TRUE(box->visible());
    EXPECT_EQ(box->currentFrame(), 2);
}

TEST_F(Views, ClosingTheColourCardViewAddsTheCardToTheBarOnce) {
    enterRoom();
    give("Crayons");
    tap("gameAll.games.speedControl.Crayons");
    EXPECT_EQ(view(), "f34");
    // Unlike the placed box and the colour card, the crayons stay in the bar during their own
    // inspection.
    EXPECT_TRUE(visible("gameAll.games.speedControl.Crayons")) << "ready to be dragged there";
    tap("gameAll.games.clsbtn");
    EXPECT_EQ(view(), "main");
    // The first closing is what adds the card, and it goes behind the crayons, as the comparison
    // includes the order.
    EXPECT_EQ(bar(), (std::vector<std::string>{"Crayons", "Colorclue"}));
    tap("gameAll.games.speedControl.Colorclue");
    EXPECT_EQ(view(), "f34");
    EXPECT_FALSE(games().barItem("Colorclue")->visible()) << "the card hides while inspected";
    tap("gameAll.games.clsbtn");
    // The same view is closed a second time, now opened from the card itself. The unchanged list
    // shows that no second card was added and that the hidden one came back to its place.
    EXPECT_EQ(bar(), (std::vector<std::string>{"Crayons", "Colorclue"}));
    EXPECT_TRUE(MyVar::crt1);
}
