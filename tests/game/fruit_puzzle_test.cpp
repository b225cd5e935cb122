// The fruit puzzle through real input: crayon then fruit paints a fruit, wrong orders do
// nothing, the crayon shows only above its line, the card keeps its paint across visits, and
// the fourth fruit earns the fifth clue; closing the view paints the colour card in the bar.
#include "room_harness.h"
#include "scenes/FruitPuzzle.h"

namespace {

class FruitPuzzleTest : public RoomTest {
  protected:
    // Into "f34" with the crayons and the card already placed.
    void openPuzzle() {
        enterRoom();
        MyVar::crayons_hitted = MyVar::paper4_hitted = MyVar::Colorclues_hitted = true;
        MyVar::cframe = 2;
        go("f34");
    }
    FruitPuzzle* puzzle() { return dynamic_cast<FruitPuzzle*>(find("gameAll.games.box1")); }
    std::string part(const char* name) { return std::string("gameAll.games.box1.") + name; }
    eng::Clip* fruit(const char* name) { return dynamic_cast<eng::Clip*>(find(part(name))); }
    void paint(const char* crayon, const char* fruitName) {
        tap(part(crayon));
        tap(part(fruitName));
        wait(400);
    }
};

TEST_F(FruitPuzzleTest, ShownAtOnceWithInputOnceBothPiecesLieThere) {
    openPuzzle();
    ASSERT_NE(puzzle(), nullptr);
    EXPECT_EQ(puzzle()->currentFrame(), 2);
    EXPECT_FALSE(games().swipe);
}

TEST_F(FruitPuzzleTest, CrayonThenItsFruitPaintsItAndWrongOrdersDoNothing) {
    openPuzzle();
    tap(part("a2")); // a fruit before its crayon
    EXPECT_EQ(fruit("a2")->currentFrame(), 1);
    tap(part("a1")); // yellow crayon
    EXPECT_EQ(puzzle()->DragMc, find(part("a1")));
    tap(part("b2")); // the violet fruit: nothing, the yellow crayon still floats
    EXPECT_EQ(fruit("b2")->currentFrame(), 1);
    EXPECT_FALSE(MyVar::Vfruit);
    EXPECT_EQ(puzzle()->DragMc, find(part("a1")));
    tap(part("b1")); // another crayon while one floats: nothing
    EXPECT_EQ(puzzle()->DragMc, find(part("a1")));
    tap(part("a2"));
    EXPECT_TRUE(MyVar::Yfruit);
    EXPECT_EQ(puzzle()->DragMc, nullptr);
    wait(400);
    EXPECT_EQ(fruit("a2")->currentLabel(), "a3");
    EXPECT_FALSE(visible(part("a1"))) << "the used crayon is put away";
    EXPECT_TRUE(game->stage().pointerVisible());
}

TEST_F(FruitPuzzleTest, ACarriedCrayonShowsOnlyAboveItsLine) {
    openPuzzle();
    tap(part("c1"));
    eng::DisplayObject* crayon = find(part("c1"));
    eng::Clip* p = puzzle();
    auto moveTo = [&](double puzzleY) {
        game->stage().pointerMove(p->localToGlobal({0, puzzleY}));
    };
    moveTo(-85);
    EXPECT_FALSE(crayon->visible()) << "at the line: hidden";
    EXPECT_TRUE(game->stage().pointerVisible());
    moveTo(-86);
    EXPECT_TRUE(crayon->visible());
    EXPECT_FALSE(game->stage().pointerVisible());
    double y0 = crayon->y();
    wait(100);
    EXPECT_LT(crayon->y(), y0) << "it floats towards the finger";
}

// A floating crayon that has reached the pointer rests there and keeps no frame coming; the
// next move of the pointer sets it floating again.
TEST_F(FruitPuzzleTest, AFloatingCrayonRestsOnThePointerUntilItMoves) {
    openPuzzle();
    tap(part("c1"));
    eng::DisplayObject* crayon = find(part("c1"));
    eng::Clip* p = puzzle();
    for (eng::Point to : {eng::Point{-150, -150}, eng::Point{120, -120}}) {
        game->stage().pointerMove(p->localToGlobal(to));
        EXPECT_TRUE(game->busy()) << "it floats";
        eng::Point from{crayon->x(), crayon->y()};
        wait(100);
        EXPECT_LT(std::hypot(to.x - crayon->x(), to.y - crayon->y()),
                  std::hypot(to.x - from.x, to.y - from.y));
        wait(2000);
        EXPECT_NEAR(crayon->x(), to.x, 1e-6);
        EXPECT_NEAR(crayon->y(), to.y, 1e-6);
        EXPECT_FALSE(game->busy()) << "at rest on the pointer";
    }
    tap(part("c2"));
    EXPECT_TRUE(MyVar::Rfruit) << "and its fruit still takes the paint";
}

// With a mouse the pointer rests where the crayon floats to: the crayon lies over its fruit
// when the button goes down there, and the click must reach the fruit beneath it.
TEST_F(FruitPuzzleTest, AMousePaintsEachFruitThroughItsFloatingCrayon) {
    openPuzzle();
    struct Case {
        const char *crayon, *wrongFruit, *fruit, *done;
    };
    for (const Case& c : {Case{"a1", "b2", "a2", "Yfruit"}, Case{"b1", "c2", "b2", "Vfruit"},
                          Case{"c1", "d2", "c2", "Rfruit"}, Case{"d1", nullptr, "d2", "Ofruit"}}) {
        SCOPED_TRACE(c.crayon);
        eng::DisplayObject* crayon = find(part(c.crayon));
        ASSERT_NE(crayon, nullptr);
        click(centre(part(c.crayon)));
        ASSERT_EQ(puzzle()->DragMc, crayon);
        if (c.wrongFruit) { // a fruit of another colour under it: nothing, it floats on
            eng::Point wrong = centre(part(c.wrongFruit));
            hover(wrong);
            wait(1000);
            touch(wrong);
            wait(100);
            EXPECT_EQ(fruit(c.wrongFruit)->currentFrame(), 1);
            EXPECT_EQ(puzzle()->DragMc, crayon);
        }
        eng::Point onFruit = centre(part(c.fruit));
        hover(onFruit);
        wait(1000);
        ASSERT_TRUE(crayon->visible());
        ASSERT_TRUE(crayon->visibleStageBounds().contains(onFruit)) << "the crayon lies over it";
        touch(onFruit);
        wait(400);
        ASSERT_TRUE(MyVar::isSet(c.done));
        EXPECT_EQ(puzzle()->DragMc, nullptr);
        EXPECT_EQ(fruit(c.fruit)->currentLabel(), "a3");
        EXPECT_FALSE(crayon->visible());
    }
    EXPECT_TRUE(MyVar::Clue5_check);
    EXPECT_TRUE(game->stage().pointerVisible());
}

// The crayon floats after the finger that touched first; a second finger's moves, below the
// line or anywhere, neither hide it nor draw it away.
TEST_F(FruitPuzzleTest, ACarriedCrayonFollowsTheFirstFingerNotASecond) {
    openPuzzle();
    auto& stage = game->stage();
    FruitPuzzle* p = puzzle();
    eng::DisplayObject* crayon = find(part("c1"));
    eng::Point c1 = centre(part("c1"));
    stage.pointerMove(c1, 1);
    stage.pointerDown(c1, 1);
    stage.pointerUp(c1, 1);
    ASSERT_EQ(p->DragMc, crayon);
    const eng::Point held{-150, -150}, second{120, 40}; // above the line, below it
    stage.pointerMove(p->localToGlobal(held), 1);
    stage.pointerDown(p->localToGlobal(held), 1);
    stage.pointerMove(p->localToGlobal({100, 30}), 2);
    stage.pointerDown(p->localToGlobal({100, 30}), 2);
    stage.pointerMove(p->localToGlobal(second), 2);
    EXPECT_TRUE(crayon->visible()) << "the second finger is below the line, the first above";
    wait(2000);
    EXPECT_NEAR(crayon->x(), held.x, 1e-6);
    EXPECT_NEAR(crayon->y(), held.y, 1e-6);
    stage.pointerUp(p->localToGlobal(second), 2);
    stage.pointerUp(p->localToGlobal(held), 1);
}

TEST_F(FruitPuzzleTest, PaintStaysAcrossVisitsAndTheFourthFruitEarnsTheClueOnce) {
    openPuzzle();
    paint("a1", "a2");
    paint("b1", "b2");
    paint("c1", "c2");
    tap(part("d1")); // floating when the view closes
    tap("gameAll.games.clsbtn");
    EXPECT_TRUE(game->stage().pointerVisible());
    EXPECT_FALSE(game->stage().hasHandlers("move")) << "nothing follows any more";
    EXPECT_FALSE(MyVar::Clue5_check);
    // The colour card in the bar shows what is painted.
    auto* card = dynamic_cast<eng::Container*>(games().barItem("Colorclue"));
    auto* spots = dynamic_cast<eng::Container*>(card->getChildByName("Paper4"));
    EXPECT_EQ(dynamic_cast<eng::Clip*>(spots->getChildByName("a2"))->currentFrame(), 2);
    EXPECT_EQ(dynamic_cast<eng::Clip*>(spots->getChildByName("d2"))->currentFrame(), 1);
    auto* crayons = dynamic_cast<eng::Container*>(card->getChildByName("Crayons"));
    EXPECT_FALSE(crayons->getChildByName("Yellow")->visible());
    EXPECT_TRUE(crayons->getChildByName("Orange")->visible());

    tap("gameAll.games.speedControl.Colorclue");
    ASSERT_EQ(view(), "f34");
    for (const char* f : {"a2", "b2", "c2"})
        EXPECT_EQ(fruit(f)->currentLabel(), "a3") << f;
    EXPECT_FALSE(visible(part("a1")));
    EXPECT_EQ(fruit("d2")->currentFrame(), 1);
    tap(part("d2"));
    EXPECT_FALSE(MyVar::Ofruit) << "the last colour still starts at its crayon";
    paint("d1", "d2");
    EXPECT_TRUE(MyVar::Clue5_check);
    tap("gameAll.games.clsbtn");
    tap("gameAll.games.speedControl.Colorclue"); // a later visit changes nothing
    EXPECT_TRUE(MyVar::Clue5_check);
    for (const char* f : {"a2", "b2", "c2", "d2"})
        EXPECT_EQ(fruit(f)->currentLabel(), "a3") << f;
    EXPECT_FALSE(game->stage().hasHandlers("move"));
}

} // namespace
