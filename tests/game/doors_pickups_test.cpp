// Doors and pick-ups: each door kind's states and transitions, the pick-up sequence with its
// timing and end variants, and the flags and bar that every later view reads.
#include "room_harness.h"
#include "support/case_name.h"

using cases::PrintTo; // rows print as their names

// Follows doors through their labels and picked-up objects from the tap to the bar. In the door
// tests a1 is a door never opened, a2 opening, a3 open, a4 closing and a5 closed again; MyVar
// flags carry that state from one visit to the next. Whatever animates holds games().swipe true
// until it ends, so each test waits for one step to finish before it starts the next. Some tests
// play the whole sequence, others set the flags and enter the view to check what is found there.
class Doors : public RoomTest {
  protected:
    // The name is simply appended to the games path, so a nested one such as "box1.@Symbol19_356"
    // works too.
    eng::Clip* door(const char* cls) {
        return dynamic_cast<eng::Clip*>(find(std::string("gameAll.games.") + cls));
    }
};

TEST_F(Doors, HandleDoorOpensClosesReopensAndKeepsItsStateAcrossViews) {
    enterRoom();
    tap("gameAll.games.mv1");
    eng::Clip* d = door("@Symbol7copy_342");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->currentLabel(), "a1");
    EXPECT_FALSE(visible("gameAll.games.@Symbol7copy_342.key1")) << "nothing shows through it";
    // Empties the list of sounds, so that the check below sees the opening alone.
    sounds();
    touch(centre("gameAll.games.@Symbol7copy_342.Move1"));
    // Just over one frame at 30 a second (33 ms): long enough for the tap to take effect, short
    // enough to catch the door in a2.
    wait(40);
    EXPECT_TRUE(MyVar::Move1);
    EXPECT_EQ(d->currentLabel(), "a2");
    EXPECT_TRUE(games().swipe) << "input blocked while it opens";
    EXPECT_EQ(sounds(), std::vector<std::string>{"door"});
    wait(300);
    EXPECT_EQ(d->currentLabel(), "a3");
    EXPECT_FALSE(games().swipe);

    tap("gameAll.games.@Symbol7copy_342.close1");
    wait(300);
    // A door shut by the player rests at a5, not back at a1, and from there it is open1 that opens
    // it, no longer Move1.
    EXPECT_EQ(d->currentLabel(), "a5");
    EXPECT_TRUE(MyVar::close1);
    EXPECT_FALSE(games().swipe);
    tap("gameAll.games.downbtn");
    tap("gameAll.games.mv1");
    // The clip found earlier belonged to the view that was left, so it is looked up again after
    // the return.
    d = door("@Symbol7copy_342");
    EXPECT_EQ(d->currentLabel(), "a5") << "shown closed at once on return";
    EXPECT_FALSE(games().swipe);

    tap("gameAll.games.@Symbol7copy_342.open1");
    wait(300);
    EXPECT_EQ(d->currentLabel(), "a3");
    // Were close1 left set, the door would be shown closed on the next visit although the player
    // had left it open.
    EXPECT_FALSE(MyVar::close1) << "reopening clears the close flag";
    tap("gameAll.games.downbtn");
    tap("gameAll.games.mv1");
    EXPECT_EQ(door("@Symbol7copy_342")->currentLabel(), "a3") << "open on return, no animation";
    EXPECT_FALSE(games().swipe);
}

TEST_F(Doors, TakingTheObjectClosesTheDoorForGoodAndKillsTheHotspot) {
    enterRoom();
    tap("gameAll.games.mv1");
    tap("gameAll.games.@Symbol7copy_342.Move1");
    // The key can be tapped only once the door has reached a3 and input is free again.
    wait(300);
    sounds();
    // No wait follows, so the checks below see what the tap itself does. Setting the flag at once
    // means the key counts as taken even while its animation is still running.
    touch(centre("gameAll.games.@Symbol7copy_342.key1"));
    EXPECT_TRUE(MyVar::key1_taken) << "set at the tap, before any frame";
    EXPECT_TRUE(games().swipe);
    EXPECT_EQ(sounds(), std::vector<std::string>{"collect"});
    eng::DisplayObject* key = find("gameAll.games.@Symbol7copy_342.key1");
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->glow().has_value());
    EXPECT_EQ(key->glow()->strength, 5);
    // Covers the 400 ms before an object in a door begins to fade and the fade itself, and ends
    // while the door is still closing.
    wait(750);
    EXPECT_EQ(bar(), std::vector<std::string>{"Key1"});
    EXPECT_TRUE(visible("gameAll.games.speedControl.Key1"));
    eng::Clip* d = door("@Symbol7copy_342");
    EXPECT_EQ(d->currentLabel(), "a4");
    EXPECT_TRUE(games().swipe) << "still blocked while the door closes";
    wait(300);
    EXPECT_EQ(d->currentLabel(), "a5");
    // Here it is the end of the door's closing that gives input back, not the end of the pick-up.
    EXPECT_FALSE(games().swipe);
    tap("gameAll.games.@Symbol7copy_342.open1");
    // Longer than the 300 ms a working door was given to open, so a late start would show as well.
    wait(400);
    EXPECT_EQ(d->currentLabel(), "a5") << "its reopen area is dead";
    tap("gameAll.games.downbtn");
    tap("gameAll.games.mv1");
    EXPECT_EQ(view(), "main") << "the hotspot to it is dead";
}

TEST_F(Doors, ATakenDoorNeverReopensAndShowsClosedOnReturn) {
    enterRoom();
    // The flags a finished pick-up leaves behind. The view is then entered with go(), as the
    // hotspot leading to it would be dead.
    MyVar::Move1 = MyVar::key1_taken = true;
    go("f4");
    eng::Clip* d = door("@Symbol7copy_342");
    EXPECT_EQ(d->currentLabel(), "a5");
    EXPECT_FALSE(visible("gameAll.games.@Symbol7copy_342.key1"));
    sounds();
    tap("gameAll.games.@Symbol7copy_342.open1");
    wait(400);
    EXPECT_EQ(d->currentLabel(), "a5");
    // A dead area must be silent too; a door sound here would mean the tap had still been handled.
    EXPECT_TRUE(sounds().empty());
}

TEST_F(Doors, SelfOpeningDoorOpensTheFirstTimeItIsShownOnly) {
    enterRoom();
    MyVar::Polygons_hitted = true; // the board of f7 is solved: its compartment shows
    go("f7");
    eng::Clip* d = door("box1.@Symbol19_356");
    ASSERT_NE(d, nullptr);
    // Entering the view is enough to start the opening; nothing has been tapped.
    EXPECT_EQ(d->currentLabel(), "a2");
    EXPECT_TRUE(games().swipe);
    wait(500);
    EXPECT_EQ(d->currentLabel(), "a3");
    // Records that the opening has been seen. The next entry reads it and goes straight to a3
    // without blocking input, where the first one began at a2.
    EXPECT_TRUE(MyVar::Polygons1_hitted);
    EXPECT_FALSE(games().swipe);
    go("f3");
    go("f7");
    EXPECT_EQ(door("box1.@Symbol19_356")->currentLabel(), "a3");
    EXPECT_FALSE(games().swipe);
}

TEST_F(Doors, KeyDoorOpensStraightToOpenOnceTheKeyIsPlaced) {
    enterRoom();
    MyVar::key1_hitted = true;
    go("f5");
    auto* d = dynamic_cast<eng::Clip*>(find("gameAll.games.box1"));
    // No a2 in between and no block on input: the opening belongs to the moment the key is
    // dropped, not to later visits.
    EXPECT_EQ(d->currentLabel(), "a3");
    auto* key = dynamic_cast<eng::Clip*>(find("gameAll.games.box1.box2"));
    EXPECT_EQ(key->currentLabel(), "a3") << "the key rests turned in the lock";
    EXPECT_FALSE(games().swipe);
}

// One pick-up to be timed. fadeStartsMs takes in both the growth and the delay after it: 400 for
// the object in a door, 500 for the one on the play screen.
struct PickupCase {
    const char* label;
    const char* view; // where the object lies, found ready
    const char* path;
    double fadeStartsMs; // after the tap
    const char* item;
};
class PickupTiming : public RoomTest, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(PickupTiming, GrowFadeAndArriveInTheBar) {
    const PickupCase& c = GetParam();
    enterRoom();
    MyVar::Move1 = true; // door 1 found open
    go(c.view);
    eng::DisplayObject* o = find(c.path);
    ASSERT_NE(o, nullptr) << c.path;
    touch(centre(c.path));
    // Brackets the start of the fade by 40 ms on each side, a little more than one frame. For the
    // key in the door the checks fall at 360 ms, still opaque, at 440 ms, fading, and at 760 ms,
    // hidden and in the bar.
    wait(c.fadeStartsMs - 40);
    EXPECT_EQ(o->alpha(), 1) << "still in full view until the delay after the grow";
    wait(80);
    EXPECT_LT(o->alpha(), 1);
    wait(320);
    EXPECT_FALSE(o->visible());
    EXPECT_EQ(bar(), std::vector<std::string>{c.item});
}

INSTANTIATE_TEST_SUITE_P(Variants, PickupTiming,
                         ::testing::Values(PickupCase{"InADoor", "f4",
                                                      "gameAll.games.@Symbol7copy_342.key1", 400,
                                                      "Key1"},
                                           PickupCase{"OnThePlayScreen", "f11",
                                                      "gameAll.games.letter2", 500, "Letter2"}),
                         cases::byName);

TEST_F(Doors, PlayScreenPickupsGrowWhereTheyStandOrTowardTheirPointAndUnblockAtTheEnd) {
    enterRoom();
    go("f6");
    eng::DisplayObject* p = find("gameAll.games.polygon2");
    // Kept from before the tap, to show that the object grows on the spot.
    double x = p->x(), y = p->y();
    touch(centre("gameAll.games.polygon2"));
    // Late enough for the growth to be complete, and well before the fade that begins at 500 ms on
    // the play screen.
    wait(320);
    EXPECT_EQ(p->x(), x);
    EXPECT_EQ(p->y(), y);
    EXPECT_EQ(p->scaleX(), 4);
    EXPECT_EQ(p->glow()->strength, 12);
    EXPECT_TRUE(games().swipe);
    wait(600);
    // No door has to close after this one, so the pick-up itself ends the block.
    EXPECT_FALSE(games().swipe) << "the plain end gives input back";
    EXPECT_EQ(bar(), std::vector<std::string>{"Polygon2"});
    go("f2");
    tap("gameAll.games.mv14");
    EXPECT_EQ(view(), "f2") << "its hotspot is dead now";
    // Enters directly, past the dead hotspot, to see what the view shows without its object.
    go("f6");
    EXPECT_FALSE(visible("gameAll.games.polygon2")) << "taken: hidden when the view is shown";
}

// The key turns in the cupboard's lock for about a second after it is dropped, while the door
// opens in half of that: the polygon taken before the key has turned still reaches the bar
// when the down arrow is tapped at once, since input stays blocked until its pick-up ends.
class TakenWhileTheKeyTurns : public RoomTest, public ::testing::WithParamInterface<int> {};

// The parameter is the time in milliseconds between dropping the key and tapping the polygon.
TEST_P(TakenWhileTheKeyTurns, ThePolygonReachesTheBarWhateverIsTappedMeanwhile) {
    enterRoom();
    MyVar::key1_taken = true;
    give("Key1");
    go("f5");
    drag("gameAll.games.speedControl.Key1", "gameAll.games.box1.mchit1");
    ASSERT_TRUE(MyVar::key1_hitted);
    wait(GetParam());
    // If the door were not open yet there would be nothing to tap, and the rest would test another
    // situation.
    ASSERT_TRUE(visible("gameAll.games.box1.polygon1"));
    touch(centre("gameAll.games.box1.polygon1"));
    ASSERT_TRUE(MyVar::polygon1_taken);
    // Tries the down arrow every 100 ms for a second whenever it is visible, so that a tap lands
    // soon after input could come free, the moment at which leaving might cut the pick-up short.
    for (int i = 0; i < 10; ++i) {
        wait(100);
        if (visible("gameAll.games.downbtn")) touch(centre("gameAll.games.downbtn"));
    }
    wait(2000);
    // An exact match: the polygon has arrived once, and the key, used up in the lock, is no longer
    // in the bar.
    EXPECT_EQ(bar(), std::vector<std::string>{"Polygon1"}) << "in view " << view();
}

// From 650 to 950 ms the door is already open while the key has not finished turning, so both
// animations overlap with the pick-up.
INSTANTIATE_TEST_SUITE_P(AfterTheDrop, TakenWhileTheKeyTurns,
                         ::testing::Values(650, 700, 750, 800, 850, 950), cases::byName);
