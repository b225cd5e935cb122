// The inventory bar: the connectivity wait, adding and removing with its layout rules, the
// four-slot window, scrolling while an arrow is held and the glide to a whole slot once let go.
#include "room_harness.h"
#include "support/case_name.h"

using cases::PrintTo; // rows print as their names

class Bar : public RoomTest {
  protected:
    std::vector<double> xs() {
        std::vector<double> out;
        for (size_t k = 1; k < games().andInvArray.size(); ++k)
            out.push_back(games().andInvArray[k]->x());
        return out;
    }
    void giveFirst(int n) {
        const char* items[] = {"Key1",    "Polygon1", "Polygon2", "Square1",
                               "Square2", "Square3",  "Letter1",  "Letter2"};
        for (int i = 0; i < n; ++i)
            give(items[i]);
    }
    double arrowAlpha(const char* a) { return games().getChildByName(a)->alpha(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            game->frame();
    }
    // Holds an arrow down for `frames` displayed frames, then lets go.
    void hold(const char* arrow, int frames) {
        eng::Point p = centre(std::string("gameAll.games.") + arrow);
        game->stage().pointerDown(p);
        for (int i = 0; i < frames; ++i)
            game->frame();
        game->stage().pointerUp(p);
    }
};

TEST_F(Bar, AddingLaysTheRowOutAndRightAlignsFromTheFourthItem) {
    enterRoom();
    giveFirst(3);
    EXPECT_EQ(xs(), (std::vector<double>{100, 200, 300}));
    give("Square1");
    EXPECT_EQ(xs(), (std::vector<double>{100, 200, 300, 400}));
    EXPECT_EQ(arrowAlpha("Larrow"), 0.5);
    give("Square2");
    EXPECT_EQ(xs(), (std::vector<double>{0, 100, 200, 300, 400}));
    EXPECT_EQ(arrowAlpha("Larrow"), 1);
    EXPECT_EQ(arrowAlpha("Rarrow"), 1);
    for (size_t k = 1; k < games().andInvArray.size(); ++k)
        EXPECT_EQ(games().andInvArray[k]->y(), 30);
    EXPECT_EQ(bar(),
              (std::vector<std::string>{"Key1", "Polygon1", "Polygon2", "Square1", "Square2"}));
}

TEST_F(Bar, RemovingClosesTheGapOrLeavesTheLastSlotEmpty) {
    enterRoom();
    giveFirst(7); // right-aligned: -200 .. 400
    games().invSpliceFun(games().barItem("Polygon2"));
    EXPECT_EQ(xs(), (std::vector<double>{-200, -100, -100 + 100, 100, 200, 300}))
        << "the later items move one slot left, the earlier ones stay";
    games().invSpliceFun(games().barItem("Letter1")); // the last one: its slot stays empty
    EXPECT_EQ(xs(), (std::vector<double>{-200, -100, 0, 100, 200}));
    EXPECT_EQ(arrowAlpha("Rarrow"), 1);
    games().invSpliceFun(games().barItem("Key1")); // four left: left-aligned, half alpha
    EXPECT_EQ(xs(), (std::vector<double>{100, 200, 300, 400}));
    EXPECT_EQ(arrowAlpha("Rarrow"), 0.5);
    games().invSpliceFun(games().barItem("Key1")); // not held: the list is unchanged
    EXPECT_EQ(bar(), (std::vector<std::string>{"Polygon1", "Square1", "Square2", "Square3"}));
    EXPECT_EQ(xs(), (std::vector<double>{100, 200, 300, 400}));
}

TEST_F(Bar, HoldingAnArrowScrollsTenPerFrameAndStopsAtTheEnd) {
    enterRoom();
    giveFirst(7); // item 1 at -200
    EXPECT_EQ(xs().front(), -200);
    hold("Larrow", 10);
    EXPECT_EQ(xs().front(), -100) << "10 per displayed frame";
    hold("Larrow", 40);
    EXPECT_EQ(xs(), (std::vector<double>{100, 200, 300, 400, 500, 600, 700}));
    EXPECT_EQ(games().invMoveNum, 0) << "stops by itself though still held";
    hold("Rarrow", 5);
    EXPECT_EQ(xs().back(), 650);
    frames(10);
    EXPECT_EQ(xs().back(), 600) << "let go, it glides on to the next slot";
    hold("Rarrow", 100);
    EXPECT_EQ(xs().back(), 400);
    EXPECT_EQ(xs().front(), -200);
}

TEST_F(Bar, ArrowsMoveNothingWithFourItemsOrFewer) {
    enterRoom();
    giveFirst(4);
    hold("Larrow", 20);
    hold("Rarrow", 20);
    EXPECT_EQ(xs(), (std::vector<double>{100, 200, 300, 400}));
}

TEST_F(Bar, ItemsOutsideTheFourSlotsAreNeverSeenOrTouchedOverTheRoom) {
    enterRoom();
    giveFirst(6); // Key1 at -100, Polygon1 at 0: left of the window
    eng::DisplayObject* key = games().barItem("Key1");
    eng::Point keyOnStage = key->localToGlobal({0, 0});
    EXPECT_NE(game->stage().hitTest(keyOnStage), key) << "clipped away: it takes no touch";
    eng::DisplayObject* seen = games().barItem("Square3"); // at 400
    EXPECT_EQ(game->stage().hitTest(seen->localToGlobal({0, 0})), seen);
}

// A second finger holds an arrow while the first drags an item: the row scrolls under the
// dragged item, which must land in its slot of the row as it now stands, not where it was
// pressed (where it would cover a neighbour and leave its own slot empty).
struct ScrollDuringDragCase {
    const char* name;
    int items;
    const char* scrollFirst; // an arrow held to its end before the drag, or nullptr
    const char* dragged;
    const char* arrow;
    int frames;
};
class ScrollDuringDrag : public Bar, public ::testing::WithParamInterface<ScrollDuringDragCase> {};

TEST_P(ScrollDuringDrag, LeavesTheDraggedItemInItsSlot) {
    const ScrollDuringDragCase& c = GetParam();
    enterRoom();
    giveFirst(c.items);
    if (c.scrollFirst) hold(c.scrollFirst, 60);
    auto& stage = game->stage();
    eng::Point from = centre(std::string("gameAll.games.speedControl.") + c.dragged);
    stage.pointerDown(from);
    stage.pointerMove({from.x, from.y - 200});
    ASSERT_TRUE(MyVar::IsClick);
    eng::Point arrow = centre(std::string("gameAll.games.") + c.arrow);
    stage.pointerDown(arrow);
    for (int i = 0; i < c.frames; ++i)
        game->frame();
    stage.pointerUp(arrow); // the drag ends with this finger's release
    wait(50);
    ASSERT_FALSE(MyVar::IsClick);
    std::vector<double> at = xs();
    for (size_t k = 1; k < at.size(); ++k)
        EXPECT_EQ(at[k], at[k - 1] + 100) << bar()[k] << " out of the row";
    EXPECT_EQ(games().barItem(c.dragged)->y(), 30);
}

INSTANTIATE_TEST_SUITE_P(
    Arrows, ScrollDuringDrag,
    ::testing::Values(ScrollDuringDragCase{"LeftArrow", 6, nullptr, "Square2", "Larrow", 5},
                      ScrollDuringDragCase{"LeftArrowToItsEnd", 5, nullptr, "Square1", "Larrow",
                                           30},
                      ScrollDuringDragCase{"RightArrow", 7, "Larrow", "Polygon1", "Rarrow", 7}),
    cases::byName);

// Let go, an arrow's row glides on at the same speed to the next slot boundary in the
// direction it moved, within the row's ends; a tap moves it one slot; a press on either arrow
// takes a glide over. Whatever was done, the row comes to rest with whole items in the window.
struct GlideCase {
    const char* name;
    int items;
    const char* scrollFirst; // an arrow held to its end before, or nullptr
    struct Press {
        const char* arrow;
        int heldFrames; // 0: a tap, press and release between two frames
        int framesAfter;
    };
    std::vector<Press> presses;
    double firstAtRest;                // item 1's x once the row rests
    const char* arrives = nullptr;     // picked up after the presses
    const char* leaves = nullptr;      // used up after the presses
    const char* leavesFirst = nullptr; // used up before them
};
class Glide : public Bar, public ::testing::WithParamInterface<GlideCase> {};

TEST_P(Glide, EndsOnASlotBoundaryInTheMovedDirection) {
    const GlideCase& c = GetParam();
    enterRoom();
    giveFirst(c.items);
    if (c.scrollFirst) {
        hold(c.scrollFirst, 60);
        frames(5);
    }
    auto useUp = [&](const char* item) {
        games().barItem(item)->setVisible(false);
        games().invSpliceFun(games().barItem(item));
    };
    if (c.leavesFirst) useUp(c.leavesFirst);
    double before = xs().front();
    for (const GlideCase::Press& p : c.presses)
        hold(p.arrow, p.heldFrames), frames(p.framesAfter);
    if (c.arrives) give(c.arrives);
    if (c.leaves) useUp(c.leaves);
    for (int i = 0; i < 60 && games().invMoveNum != 0; ++i) {
        before = xs().front();
        game->frame();
        EXPECT_EQ(std::abs(xs().front() - before), 10) << "it glides at the held speed";
    }
    EXPECT_EQ(games().invMoveNum, 0) << "the glide ends";
    std::vector<double> at = xs();
    EXPECT_EQ(at.front(), c.firstAtRest);
    for (size_t k = 1; k < at.size(); ++k)
        EXPECT_EQ(at[k], at[k - 1] + 100);
    EXPECT_LE(at.front(), 100) << "no glide past the left end";
    EXPECT_GE(at.back(), 400) << "no glide past the right end";
    frames(10);
    EXPECT_EQ(xs(), at) << "at rest";
}

INSTANTIATE_TEST_SUITE_P(
    Arrows, Glide,
    ::testing::Values(
        // Seven items stand right-aligned: item 1 at -200; left-aligned it is at 100.
        GlideCase{"TapLeft", 7, nullptr, {{"Larrow", 0, 0}}, -100},
        GlideCase{"TapRight", 7, "Larrow", {{"Rarrow", 0, 0}}, 0},
        GlideCase{"TwoTapsLeft", 7, nullptr, {{"Larrow", 0, 15}, {"Larrow", 0, 0}}, 0},
        GlideCase{"SecondTapInAGlide", 7, nullptr, {{"Larrow", 0, 3}, {"Larrow", 0, 0}}, 0},
        GlideCase{"HeldLeftPastASlot", 7, nullptr, {{"Larrow", 13, 0}}, 0},
        GlideCase{"HeldRightPastASlot", 7, "Larrow", {{"Rarrow", 4, 0}}, 0},
        GlideCase{"HeldLeftToABoundary", 7, nullptr, {{"Larrow", 10, 0}}, -100},
        GlideCase{"HeldIntoTheLeftEnd", 5, nullptr, {{"Larrow", 5, 0}}, 100},
        GlideCase{"TapAtTheLeftEnd", 7, "Larrow", {{"Larrow", 0, 0}}, 100},
        GlideCase{"TapAtTheRightEnd", 7, nullptr, {{"Rarrow", 0, 0}}, -200},
        GlideCase{"FourItemsDoNotMove", 4, nullptr, {{"Larrow", 0, 0}, {"Rarrow", 3, 0}}, 100},
        // Gliding right from -70 to -50, the right arrow is tapped: back to the slot at -100.
        GlideCase{
            "OtherArrowTappedInAGlide", 7, nullptr, {{"Larrow", 13, 2}, {"Rarrow", 0, 0}}, -100},
        // ... or held three frames (-50 to -80), then let go: on to -100 as well.
        GlideCase{
            "OtherArrowHeldInAGlide", 7, nullptr, {{"Larrow", 13, 2}, {"Rarrow", 3, 0}}, -100},
        // Pressed again in its glide to 0 (at -50), the same arrow owes one slot more.
        GlideCase{
            "SameArrowPressedInAGlide", 7, nullptr, {{"Larrow", 13, 2}, {"Larrow", 4, 0}}, 100},
        // At -170 on its way to -100 an eighth item comes: the row stands right-aligned, on a
        // slot, and the glide ends there.
        GlideCase{"AnItemArrivesInAGlide", 7, nullptr, {{"Larrow", 0, 3}}, -300, "Letter2"},
        // ... or item 1 goes: the others close the gap, so the row goes on to -100.
        GlideCase{
            "TheFirstItemLeavesInAGlide", 7, nullptr, {{"Larrow", 0, 3}}, -100, nullptr, "Key1"},
        // Six items, the right arrow's second slot: at -30 the last item goes, the row now
        // lies past its right end between two slots, and it glides back to the slot at 0.
        GlideCase{"TheLastItemLeavesInAGlide",
                  6,
                  "Larrow",
                  {{"Rarrow", 0, 15}, {"Rarrow", 0, 3}},
                  0,
                  nullptr,
                  "Square3"},
        // Five items at -100 .. 300 (the sixth used up): in the left arrow's glide to 0, the
        // right arrow has nothing to bring and leaves the glide going.
        GlideCase{"AnArrowWithNothingToBringInAGlide",
                  6,
                  nullptr,
                  {{"Larrow", 0, 2}, {"Rarrow", 0, 0}},
                  0,
                  nullptr,
                  nullptr,
                  "Square3"}),
    cases::byName);

// The mouse wheel over the bar: a notch does what a tap on the arrow of its way does (away from
// the player the left arrow, towards the player the right one), so the row glides one slot,
// within the same ends; elsewhere, or while input is blocked, the wheel does nothing.
struct WheelCase {
    const char* name;
    int items;
    const char* scrollFirst; // an arrow held to its end before, or nullptr
    const char* over;        // a path, or "" for the bar's background between the slots
    std::vector<int> turns;  // notches of each turn, three frames apart
    bool blocked;
    double firstAtRest;
};
class Wheel : public Bar, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(Wheel, TurnsTheRowAsTapsOnItsArrows) {
    const WheelCase& c = GetParam();
    enterRoom();
    giveFirst(c.items);
    if (c.scrollFirst) {
        hold(c.scrollFirst, 60);
        frames(5);
    }
    if (c.blocked) games().DisabledFunc();
    const eng::Point background{640, 740}; // the bar's strip, right of the last slot's item
    eng::Point at = *c.over ? centre(c.over) : background;
    for (int n : c.turns) {
        game->stage().wheel(at, n);
        frames(3);
    }
    frames(60);
    EXPECT_EQ(games().invMoveNum, 0) << "the glide ends";
    std::vector<double> rest = xs();
    EXPECT_EQ(rest.front(), c.firstAtRest);
    for (size_t k = 1; k < rest.size(); ++k)
        EXPECT_EQ(rest[k], rest[k - 1] + 100);
}

INSTANTIATE_TEST_SUITE_P(
    Notches, Wheel,
    ::testing::Values(
        // Seven items stand right-aligned: item 1 at -200; left-aligned it is at 100.
        WheelCase{
            "AwayOverAnItem", 7, nullptr, "gameAll.games.speedControl.Square1", {-1}, false, -100},
        WheelCase{"AwayOverTheBackground", 7, nullptr, "", {-1}, false, -100},
        WheelCase{
            "TowardsOverAnItem", 7, "Larrow", "gameAll.games.speedControl.Square1", {1}, false, 0},
        WheelCase{"OverTheLeftArrow", 7, nullptr, "gameAll.games.Larrow", {-1}, false, -100},
        WheelCase{"OverTheRightArrow", 7, "Larrow", "gameAll.games.Rarrow", {1}, false, 0},
        WheelCase{"TwoNotchesTwoSlots", 7, nullptr, "", {-2}, false, 0},
        WheelCase{"ANotchInAGlide", 7, nullptr, "", {-1, -1}, false, 0},
        WheelCase{"NoFurtherThanTheLeftEnd", 7, nullptr, "", {-5}, false, 100},
        WheelCase{"NothingAtTheRightEnd", 7, nullptr, "", {1}, false, -200},
        WheelCase{"FourItemsDoNotMove", 4, nullptr, "", {-1, 1}, false, 100},
        WheelCase{"NothingOverTheRoom", 7, nullptr, "gameAll.games.mv1", {-1, -1}, false, -200},
        WheelCase{"NothingWhileInputIsBlocked", 7, nullptr, "", {-1}, true, -200}),
    cases::byName);

TEST_F(Bar, WheelDoesNothingBeforeTheBarIsSetUp) {
    startGame();
    tap("gameAll.playbtn");
    touch(centre("gameAll.skipbtn"));
    wait(100);
    giveFirst(7);
    ASSERT_FALSE(games().getChildByName("speedControl")->visible());
    game->stage().wheel({640, 740}, -1);
    wait(2600); // the bar is set up meanwhile; the wheel before it is forgotten
    ASSERT_TRUE(games().getChildByName("speedControl")->visible());
    EXPECT_EQ(xs().front(), -200);
}

// The scroll step runs on the frames only while the row has somewhere to go: pressed, an arrow
// moves the row 10 every frame while it can; at rest (also with an arrow still held at the
// row's end, or with nothing to bring) no step keeps a frame coming.
struct StepCase {
    const char* name;
    int items;
    const char* arrow;
    int heldFrames;                // frames the arrow is held
    int moving;                    // the first of them move the row, the others do not
    const char* arrives = nullptr; // picked up as the arrow goes down
};
class ScrollStep : public Bar, public ::testing::WithParamInterface<StepCase> {
  protected:
    bool stepping() { return game->clock().hasStep(&games(), "invMoveFun"); }
};

TEST_P(ScrollStep, RunsOnlyWhileTheRowMoves) {
    const StepCase& c = GetParam();
    enterRoom();
    giveFirst(c.items);
    EXPECT_FALSE(stepping()) << "a bar at rest";
    EXPECT_FALSE(game->busy()) << "nothing keeps a frame coming";
    eng::Point p = centre(std::string("gameAll.games.") + c.arrow);
    game->stage().pointerDown(p);
    if (c.arrives) give(c.arrives);
    for (int i = 0; i < c.heldFrames; ++i) {
        double before = xs().front();
        EXPECT_EQ(stepping(), i < c.moving) << "held, frame " << i;
        game->frame();
        EXPECT_EQ(std::abs(xs().front() - before), i < c.moving ? 10 : 0) << "frame " << i;
    }
    game->stage().pointerUp(p);
    for (int i = 0; i < 60 && games().invMoveNum != 0; ++i) {
        EXPECT_TRUE(stepping()) << "the glide to a slot";
        game->frame();
    }
    EXPECT_EQ(games().invMoveNum, 0);
    EXPECT_FALSE(stepping()) << "at rest again";
    wait(100);
    EXPECT_FALSE(game->busy());
}

INSTANTIATE_TEST_SUITE_P(Arrows, ScrollStep,
                         ::testing::Values(StepCase{"HeldToTheLeftEnd", 7, "Larrow", 40, 30},
                                           StepCase{"HeldBetweenSlotsThenGliding", 7, "Larrow", 5,
                                                    5},
                                           StepCase{"HeldWithNothingToBring", 7, "Rarrow", 10, 0},
                                           StepCase{"FourItems", 4, "Larrow", 10, 0},
                                           StepCase{"AnItemArrivesWhileHeldWithNothingToBring", 4,
                                                    "Larrow", 15, 10, "Square2"}),
                         cases::byName);

struct WaitCase {
    const char* label;
    bool reachable;
    double answerAfterMs; // the probe's answer arrives this long after the start
    int pollsUntilSetUp;
};
class BarWait : public RoomTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(BarWait, EndsByTheProbesOutcome) {
    const WaitCase& c = GetParam();
    startGame();
    root().netStatus = 0; // the probe's answer comes when the case says
    tap("gameAll.playbtn");
    touch(centre("gameAll.skipbtn")); // the play screen starts now, and with it the polls
    if (c.answerAfterMs == 0) root().netStatus = c.reachable ? 1 : 2;
    auto* loader = shell().getChildByName("bLoader");
    EXPECT_TRUE(loader->visible());
    for (int poll = 1; poll <= 60; ++poll) {
        if (poll * 100 > c.answerAfterMs && root().netStatus == 0)
            root().netStatus = c.reachable ? 1 : 2;
        wait(100);
        bool ready = games().getChildByName("speedControl")->visible();
        if (poll < c.pollsUntilSetUp) {
            ASSERT_FALSE(ready) << "poll " << poll;
        } else {
            EXPECT_TRUE(ready) << "poll " << poll;
            EXPECT_FALSE(loader->visible());
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Probe, BarWait,
                         ::testing::Values(WaitCase{"ReachableAlready", true, 0, 1},
                                           WaitCase{"UnreachableAfterHalfASecond", false, 500, 25},
                                           WaitCase{"UnreachableAfterFourSeconds", false, 4000,
                                                    41}),
                         cases::byName);
