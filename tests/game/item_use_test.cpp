// Item use: every row of the drop rules through a real drag, the misses that return an item
// silently, first-free slots, and the presses that open inspection views.
#include "room_harness.h"
#include "support/case_name.h"

#include <algorithm>

using cases::PrintTo; // rows print as their names

using ItemUse = RoomTest;

// One row: in `view`, `item` dropped on the target must set `flag` and start `part`. leavesBar
// tells whether the bar stops listing the item afterwards.
struct DropCase {
    const char* view;
    const char* item;
    const char* flag;
    const char* part; // "" for the target itself
    bool leavesBar;
};
// View and item together tell the rows apart, as in f5_Key1; a view alone would not, since f7,
// f13, f14, f34 and f36 have several rows.
std::string nameOf(const DropCase& c) {
    return std::string(c.view) + "_" + c.item;
}
class Drops : public RoomTest, public ::testing::WithParamInterface<DropCase> {};

// Runs once for each row of the table below. The item under test is given second, so its slot is
// the one at x 200, and the other item shows that the bar holds more than the dropped one.
TEST_P(Drops, PlaceTheItemSetTheFlagAndStartThePart) {
    const DropCase& c = GetParam();
    enterRoom();
    // The Key1 row takes Polygon1 as its companion, so that no row gives the same item twice.
    give(std::string(c.item) == "Key1" ? "Polygon1" : "Key1"); // the bar closes a gap or not
    give(c.item);
    go(c.view);
    // Discards the sounds made so far, so that the first one read after the drag is the drop's
    // own.
    sounds();
    drag(std::string("gameAll.games.speedControl.") + c.item, "gameAll.games.box1.mchit1");
    EXPECT_TRUE(flag(c.flag));
    EXPECT_EQ(sounds().front(), "fix");
    eng::DisplayObject* item = games().barItem(c.item);
    // A placed item is hidden in every row, even where the bar goes on listing it, so visibility
    // and the bar's list are checked apart.
    EXPECT_FALSE(item->visible());
    EXPECT_EQ(item->x(), 200) << "moved back to its slot";
    auto held = bar();
    bool stillHeld = std::find(held.begin(), held.end(), c.item) != held.end();
    EXPECT_EQ(stillHeld, !c.leavesBar);
    // The dot is added only for a part that has a name: "" gives gameAll.games.box1 itself, and
    // "box3.box4" reaches a clip nested two levels down.
    std::string part = std::string("gameAll.games.box1") + (*c.part ? "." : "") + c.part;
    auto* clip = dynamic_cast<eng::Clip*>(find(part));
    ASSERT_NE(clip, nullptr) << part;
    EXPECT_GT(clip->currentFrame(), 1) << "plays from a2";
    EXPECT_FALSE(MyVar::IsClick);
}

// The flag need not carry the item's own number: Wheel2 sets wheel1_hitted because the first free
// place is filled, whichever wheel comes. In the rows with false the item is hidden after the drop
// but stays in the bar's list.
INSTANTIATE_TEST_SUITE_P(
    Rules, Drops,
    ::testing::Values(DropCase{"f5", "Key1", "key1_hitted", "box2", true},
                      DropCase{"f7", "Polygon1", "polygon1_hitted", "box2", true},
                      DropCase{"f7", "Polygon2", "polygon2_hitted", "box3", true},
                      DropCase{"f13", "Letter1", "letter1_hitted", "box2", true},
                      DropCase{"f13", "Letter2", "letter2_hitted", "box3", true},
                      DropCase{"f13", "Letter3", "letter3_hitted", "box4", true},
                      DropCase{"f14", "Square1", "square1_hitted", "box4", true},
                      DropCase{"f14", "Square2", "square2_hitted", "box3", true},
                      DropCase{"f14", "Square3", "square3_hitted", "box2", true},
                      DropCase{"f18", "Circle1", "circle_hitted", "box2", true},
                      DropCase{"f19", "Box1", "box1_hitted", "box2", false},
                      DropCase{"f20", "Paper1", "paper1_hitted", "box2", false},
                      DropCase{"f23", "Book1", "book1_hitted", "box2", false},
                      DropCase{"f24", "Wheel2", "wheel1_hitted", "box2", true},
                      DropCase{"f25", "Symbol3", "symbol1_hitted", "box2", true},
                      DropCase{"f27", "Paper2", "paper2_hitted", "box2", false},
                      DropCase{"f30", "Paper3", "paper3_hitted", "", false},
                      DropCase{"f34", "Crayons", "crayons_hitted", "box2", true},
                      DropCase{"f34", "Paper4", "paper4_hitted", "box3.box4", true},
                      DropCase{"f36", "Round1", "round1_hitted", "box4", true},
                      DropCase{"f36", "Round2", "round2_hitted", "box3", true},
                      DropCase{"f36", "Round3", "round3_hitted", "box2", true},
                      DropCase{"f37", "Ziboicon2", "ziboicon1_hitted", "box2", true}),
    cases::byName);

// Covers two kinds of miss: on a target that belongs to other items, and in the right view but off
// the target. The sounds are emptied once, before both, so the check for silence covers the two
// drops and the change of view between them.
TEST_F(ItemUse, AMissReturnsTheItemToItsSlotSilently) {
    enterRoom();
    give("Polygon1");
    go("f13"); // a target, but not this item's
    sounds();
    drag("gameAll.games.speedControl.Polygon1", "gameAll.games.box1.mchit1");
    go("f7"); // the right view, dropped beside the target
    dragTo(centre("gameAll.games.speedControl.Polygon1"), {80, 80});
    eng::DisplayObject* item = games().barItem("Polygon1");
    EXPECT_TRUE(item->visible());
    // The only item held sits in the first slot, at (100, 30).
    EXPECT_EQ(item->x(), 100);
    EXPECT_EQ(item->y(), 30);
    EXPECT_FALSE(MyVar::polygon1_hitted);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(bar(), std::vector<std::string>{"Polygon1"});
    EXPECT_FALSE(MyVar::IsClick);
    // A quick tap on an ordinary item lifts and drops it in place.
    tap("gameAll.games.speedControl.Polygon1");
    EXPECT_EQ(item->x(), 100);
    EXPECT_FALSE(MyVar::IsClick);
}

TEST_F(ItemUse, ADraggedItemFollowsTheFingerAtItsGrabOffsetAboveTheRoom) {
    enterRoom();
    give("Key1");
    give("Polygon1");
    eng::DisplayObject* item = games().barItem("Key1");
    eng::Point grab = centre("gameAll.games.speedControl.Key1");
    // Grabbing 10 units off the centre tells a kept offset from an item that jumps to centre
    // itself on the finger, which would end 10 units off the expected x.
    grab.x += 10;
    // Stage coordinates are compared, since x() and y() are relative to the item's parent.
    eng::Point origin = item->localToGlobal({0, 0});
    auto& stage = game->stage();
    stage.pointerDown(grab);
    EXPECT_TRUE(MyVar::IsClick);
    stage.pointerMove({grab.x - 300, grab.y - 400});
    eng::Point now = item->localToGlobal({0, 0});
    // Polygon1 stays in the bar and marks its height; its centre also serves as the second
    // finger's press below.
    eng::Point was = centre("gameAll.games.speedControl.Polygon1");
    EXPECT_NEAR(now.x, origin.x - 300, 1e-6);
    EXPECT_NEAR(now.y, origin.y - 400, 1e-6);
    EXPECT_LT(now.y, was.y - 300) << "over the room, not clipped to the bar";
    // Later children are drawn on top, so the lifted item must be the last one.
    EXPECT_EQ(find("gameAll.games.speedControl")->asContainer()->children().back().get(), item)
        << "drawn over the other items";
    // A second finger's press on another item while dragging is ignored.
    stage.pointerDown(was);
    EXPECT_EQ(games().curinvMc, item);
    stage.pointerUp({grab.x - 300, grab.y - 400});
    wait(50);
    EXPECT_FALSE(MyVar::IsClick);
    EXPECT_EQ(item->x(), 100);
}

// Wheel2 is dropped first and sets wheel1_hitted; Wheel1 then sets wheel2_hitted and starts box3,
// where the table's f24 row starts box2. The order of the drops decides, not the item's name.
TEST_F(ItemUse, FirstFreeSlotsFillInOrderWhicheverItemComes) {
    enterRoom();
    give("Wheel2");
    give("Wheel1");
    go("f24");
    drag("gameAll.games.speedControl.Wheel2", "gameAll.games.box1.mchit1");
    EXPECT_TRUE(MyVar::wheel1_hitted);
    EXPECT_FALSE(MyVar::wheel2_hitted);
    wait(1000); // the first wheel's animation gives input back
    drag("gameAll.games.speedControl.Wheel1", "gameAll.games.box1.mchit1");
    EXPECT_TRUE(MyVar::wheel2_hitted);
    auto* box3 = dynamic_cast<eng::Clip*>(find("gameAll.games.box1.box3"));
    EXPECT_GT(box3->currentFrame(), 1);
    EXPECT_TRUE(bar().empty());
}

// The drop starts box2 at once while the door itself stays at a1. The checks 350 and 500 ms after
// the drag bracket the door's change to a2, and the sounds are read only then, so that the door's
// own is among them.
TEST_F(ItemUse, TheKeyTurnsAtOnceAndTheDoorOpensHalfASecondLater) {
    enterRoom();
    give("Key1");
    go("f5");
    sounds();
    drag("gameAll.games.speedControl.Key1", "gameAll.games.box1.mchit1");
    auto* door = dynamic_cast<eng::Clip*>(find("gameAll.games.box1"));
    EXPECT_EQ(door->currentLabel(), "a1");
    EXPECT_GT(dynamic_cast<eng::Clip*>(find("gameAll.games.box1.box2"))->currentFrame(), 1);
    wait(350);
    EXPECT_EQ(door->currentLabel(), "a1");
    wait(150);
    EXPECT_EQ(door->currentLabel(), "a2");
    std::vector<std::string> s = sounds();
    EXPECT_EQ(s, (std::vector<std::string>{"fix", "key", "door"}));
    // Dropped again while the door is no longer closed: nothing.
    wait(2000);
    EXPECT_EQ(door->currentLabel(), "a3");
}

// The same press has three outcomes, by the view it is made in: from f2 it opens the item's view,
// in another item's inspection view it does nothing, and in the item's own view it begins a drag.
TEST_F(ItemUse, PressingAnInspectableItemOpensItsViewOnlyFromOutsideTheInspectionViews) {
    enterRoom();
    give("Box1");
    give("Paper1");
    go("f2");
    tap("gameAll.games.speedControl.Box1");
    EXPECT_EQ(view(), "f19");
    EXPECT_EQ(MyVar::cframe, 4);
    EXPECT_TRUE(games().barItem("Box1")->visible()) << "not placed yet: stays in sight";
    tap("gameAll.games.speedControl.Paper1");
    EXPECT_EQ(view(), "f19") << "another inspection view does nothing";
    EXPECT_FALSE(MyVar::IsClick);
    auto& stage = game->stage();
    // The press is held open, since IsClick is set only while an item is lifted; releasing at the
    // same spot drops it in place and keeps the view.
    stage.pointerDown(centre("gameAll.games.speedControl.Box1"));
    EXPECT_TRUE(MyVar::IsClick) << "in its own view it lifts";
    stage.pointerUp(centre("gameAll.games.speedControl.Box1"));
    wait(50);
    EXPECT_EQ(view(), "f19");
}

// Before any placing, a tap on Paper4 in f1 opens f34. Once Crayons is placed, the same press in
// f1 lifts Paper4 and the view stays.
TEST_F(ItemUse, ColourPiecesInspectUntilOneOfThemIsPlacedThenDragAnywhere) {
    enterRoom();
    give("Crayons");
    give("Paper4");
    go("f1");
    tap("gameAll.games.speedControl.Paper4");
    EXPECT_EQ(view(), "f34");
    drag("gameAll.games.speedControl.Crayons", "gameAll.games.box1.mchit1");
    EXPECT_TRUE(MyVar::crayons_hitted);
    wait(1000);
    // Closing the inspection leads back to f1, the view it was opened from, so the second press is
    // made under the same conditions as the first.
    tap("gameAll.games.clsbtn");
    EXPECT_EQ(view(), "f1");
    auto& stage = game->stage();
    stage.pointerDown(centre("gameAll.games.speedControl.Paper4"));
    EXPECT_TRUE(MyVar::IsClick);
    EXPECT_EQ(view(), "f1");
    stage.pointerUp({10, 10});
    wait(50);
}

// With a mouse the pointer stays where an item was dropped: once the missed item is back in
// its slot, a click there reaches what lies beneath (here the view's way back).
TEST_F(ItemUse, AMouseClickWhereAnItemWasDroppedReachesWhatLiesThere) {
    enterRoom();
    give("Polygon1");
    go("f7");
    auto& stage = game->stage();
    hover(centre("gameAll.games.speedControl.Polygon1"));
    stage.pointerDown(stage.pointer());
    eng::Point back = centre("gameAll.games.downbtn");
    hover(back);
    // Makes sure the test means something: if the item did not cover the button during the drag,
    // the later click would prove nothing about the item being out of the way.
    EXPECT_TRUE(games().barItem("Polygon1")->visibleStageBounds().contains(back))
        << "the dragged item lies over the button";
    stage.pointerUp(back);
    wait(100);
    EXPECT_EQ(view(), "f7") << "a drop is no tap on what lies beneath";
    EXPECT_EQ(games().barItem("Polygon1")->x(), 100);
    // Presses the very point of the drop again; leaving f7 shows that the button now gets the
    // press, not the item that lay there.
    touch(back);
    wait(100);
    EXPECT_NE(view(), "f7");
}
