// The inventory bar: the connectivity wait, adding and removing with its layout rules, the
// four-slot window and scrolling while an arrow is held.
#include "room_harness.h"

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
    [](const auto& info) { return std::string(info.param.name); });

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
                         [](const auto& info) { return std::string(info.param.label); });
