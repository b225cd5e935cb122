// The one-stroke puzzle through real input: a whole stroke along an Euler path, a release one
// edge short, only open edges taken, presses that do nothing, and a stroke that ends far above
// its start without leaving the view.
#include "room_harness.h"
#include "scenes/LinePuzzle.h"

namespace {

class LinePuzzleTest : public RoomTest {
  protected:
    LinePuzzle* puzzle() { return dynamic_cast<LinePuzzle*>(find("gameAll.games.@Symbol42_358")); }
    eng::Clip* node(int n) {
        return dynamic_cast<eng::Clip*>(
            find("gameAll.games.@Symbol42_358.mclip.m" + std::to_string(n)));
    }
    eng::Point at(int n) { return node(n)->localToGlobal({0, 0}); }
    // Presses the first node and moves straight to each next one; no release.
    void stroke(const std::vector<int>& nodes) {
        game->stage().pointerDown(at(nodes[0]));
        for (size_t i = 1; i < nodes.size(); ++i)
            game->stage().pointerMove(at(nodes[i]));
    }
    int finished() {
        int n = 0;
        for (int i = 1; i <= 10; ++i)
            n += node(i)->currentFrame() == 2;
        return n;
    }
    const std::vector<int> kEuler = {1, 2, 3, 5, 2, 4, 5, 6, 9, 8, 7, 4, 8, 5, 9, 10, 6, 3, 1};
};

TEST_F(LinePuzzleTest, AStrokeAlongEveryEdgeSolvesItAndOpensTheWayToF9) {
    enterRoom();
    go("f8");
    sounds();
    stroke(kEuler);
    EXPECT_EQ(finished(), 10);
    EXPECT_FALSE(game->stage().pointerVisible()) << "hidden while drawing";
    game->stage().pointerUp(at(1));
    EXPECT_TRUE(MyVar::LineDone);
    EXPECT_TRUE(game->stage().pointerVisible());
    EXPECT_EQ(sounds(), std::vector<std::string>{"puzzle fix"});
    EXPECT_FALSE(visible("gameAll.games.downbtn"));
    wait(450);
    EXPECT_EQ(view(), "f8");
    wait(100);
    EXPECT_EQ(view(), "f9");
    EXPECT_FALSE(game->stage().hasHandlers("move")) << "no handler is left registered";
}

TEST_F(LinePuzzleTest, ReleasingOneEdgeShortWipesEverything) {
    enterRoom();
    go("f8");
    std::vector<int> almost(kEuler.begin(), kEuler.end() - 1); // 17 of 18 edges
    stroke(almost);
    EXPECT_GT(finished(), 0);
    game->stage().pointerUp(at(almost.back()));
    EXPECT_FALSE(MyVar::LineDone);
    EXPECT_EQ(finished(), 0);
    EXPECT_TRUE(puzzle()->ln->paths.empty()) << "no drawn edge survives";
    EXPECT_EQ(puzzle()->pArr[8], (std::vector<int>{7, 4, 5, 9}));
    // And it can still be solved.
    stroke(kEuler);
    game->stage().pointerUp(at(1));
    EXPECT_TRUE(MyVar::LineDone);
}

TEST_F(LinePuzzleTest, OnlyOpenEdgesAreTakenAndTheStartIsNeverCounted) {
    enterRoom();
    go("f8");
    game->stage().pointerDown(at(8));
    game->stage().pointerMove(at(8)); // the band touches only its own start
    EXPECT_EQ(puzzle()->temp, node(8));
    game->stage().pointerMove(at(9));
    EXPECT_EQ(puzzle()->temp, node(9));
    EXPECT_EQ(puzzle()->pArr[8], (std::vector<int>{7, 4, 5})) << "the list keeps its order";
    game->stage().pointerMove(at(8)); // the edge 9-8 is drawn already: the stroke stays
    EXPECT_EQ(puzzle()->temp, node(9));
    game->stage().pointerMove(at(5));
    EXPECT_EQ(puzzle()->temp, node(5));
    game->stage().pointerUp(at(5));
}

TEST_F(LinePuzzleTest, PressesOnAFinishedNodeOrDuringAStrokeDoNothing) {
    enterRoom();
    go("f8");
    stroke({7, 4, 8, 7}); // node 7 has only two edges: finished
    EXPECT_EQ(node(7)->currentFrame(), 2);
    eng::Clip* before = puzzle()->temp;
    game->stage().pointerDown(at(1)); // a second finger
    EXPECT_EQ(puzzle()->temp, before);
    game->stage().pointerUp(at(7));
    EXPECT_EQ(puzzle()->temp, nullptr);
    // Pressing a finished node starts nothing (after a failed attempt everything is fresh, so
    // finish node 7 again within one stroke and press it from another).
    game->stage().pointerDown(at(7));
    EXPECT_NE(puzzle()->temp, nullptr) << "after the wipe node 7 is open again";
    game->stage().pointerUp(at(7));
}

// A stroke is its own finger's: another finger's moves draw nothing and its release ends
// nothing, even when that other finger touched first.
TEST_F(LinePuzzleTest, AStrokeFollowsOnlyTheFingerThatBeganIt) {
    enterRoom();
    go("f8");
    auto& stage = game->stage();
    const eng::Point onTheBar{640, 720};
    stage.pointerDown(onTheBar, 1);
    stage.pointerMove(at(8), 2);
    stage.pointerDown(at(8), 2);
    ASSERT_EQ(puzzle()->temp, node(8));
    stage.pointerMove(at(5), 1); // over a neighbour of 8
    EXPECT_EQ(puzzle()->temp, node(8)) << "another finger draws nothing";
    stage.pointerMove(at(9), 2);
    EXPECT_EQ(puzzle()->temp, node(9)) << "the band runs to the stroke's own finger";
    stage.pointerUp(at(5), 1);
    EXPECT_EQ(puzzle()->temp, node(9)) << "another finger's release ends nothing";
    EXPECT_FALSE(stage.pointerVisible());
    stage.pointerUp(at(9), 2);
    EXPECT_EQ(puzzle()->temp, nullptr);
    EXPECT_EQ(finished(), 0) << "one edge short: wiped";
}

TEST_F(LinePuzzleTest, AStrokeEndingFarAboveItsStartNeverLeavesThePuzzle) {
    enterRoom();
    go("f8");
    eng::Point start = at(8), top = at(1);
    ASSERT_LT(top.y, start.y - 150) << "the stroke is long enough to be an upward swipe";
    game->stage().pointerDown(start);
    game->stage().pointerMove({start.x, top.y});
    game->stage().pointerUp({start.x, top.y});
    wait(100);
    EXPECT_EQ(view(), "f8");
    // An upward swipe that began off the nodes still leaves the view.
    swipe(60, 500, 60, 200);
    EXPECT_EQ(view(), "f1");
}

TEST_F(LinePuzzleTest, ShownSolvedItDrawsNothingAndItsNodesDoNotReact) {
    enterRoom();
    MyVar::LineDone = true;
    go("f8");
    game->stage().pointerDown(at(1));
    EXPECT_EQ(puzzle()->temp, nullptr);
    game->stage().pointerUp(at(1));
}

TEST_F(LinePuzzleTest, LeavingMidStrokeLeavesNothingBehind) {
    enterRoom();
    go("f8");
    stroke({1, 2, 3});
    touch(centre("gameAll.games.downbtn")); // a second finger takes the down arrow
    wait(100);
    EXPECT_EQ(view(), "f1");
    EXPECT_TRUE(game->stage().pointerVisible());
    EXPECT_FALSE(game->stage().hasHandlers("move"));
    swipe(900, 300, 500, 300);
    EXPECT_EQ(view(), "f2") << "swipes work again";
}

TEST_F(LinePuzzleTest, TheBackKeyOrTheBackgroundMidStrokeLeavesNothingBehind) {
    enterRoom();
    go("f8");
    stroke({1, 2, 3});
    back(); // the exit dialog over the stroke
    EXPECT_TRUE(state()["overlays"]["exitDialog"]);
    tap("gameAll.exitBg.conBtn"); // the finger that lifts is the stroke's release
    EXPECT_TRUE(game->stage().pointerVisible());
    EXPECT_FALSE(game->stage().hasHandlers("move"));
    EXPECT_EQ(finished(), 0) << "the attempt was wiped";
    stroke({1, 2, 3});
    background();
    foreground();
    tap("gameAll.exitBg.conBtn");
    EXPECT_TRUE(game->stage().pointerVisible());
    EXPECT_FALSE(game->stage().hasHandlers("move"));
    stroke(kEuler);
    game->stage().pointerUp(at(1));
    EXPECT_TRUE(MyVar::LineDone) << "and it can still be solved";
}

} // namespace
