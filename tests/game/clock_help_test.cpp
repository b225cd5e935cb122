// The clock, the help overlay and its panels, the set checks and the end of the game.
#include "room_harness.h"

using ClockHelp = RoomTest;

// Plays the room through taps, drags and waits in milliseconds, then compares state() snapshots
// and the MyVar flags and counter with what the player should find. A snapshot does not follow the
// game, so the tests fetch a new one after acting. Two switches matter throughout: Pause stops the
// clock, while games().swipe, when true, blocks input to the room. The tests on sets and icons add
// up their waits from the last drop, so changing one wait moves every later check.
TEST_F(ClockHelp, ClockShowsMinutesAndSecondsWithoutAnUpperBound) {
    enterRoom();
    auto clock = [&] { return state()["clock"].get<std::string>(); };
    struct Tick {
        int before;
        const char* shown;
    };
    // Each row straddles an edge: 58 ticks to 59, the last second under a minute; 59 to 60, which
    // rolls over to 01:00; 5998 to 5999, which is 99 * 60 + 59; and 5999 to 6000, where the
    // minutes grow a third digit instead of wrapping.
    for (Tick t :
         {Tick{58, "00:59"}, Tick{59, "01:00"}, Tick{5998, "99:59"}, Tick{5999, "100:00"}}) {
        // Setting the counter directly spares the test a hundred minutes of ticks; the text is
        // read only after a real tick has refreshed it.
        MyVar::gcount = t.before;
        wait(1000);
        EXPECT_EQ(clock(), t.shown);
        EXPECT_EQ(MyVar::gcount, t.before + 1);
    }
}

TEST_F(ClockHelp, HelpOverlayPausesTheClockAndItsVolumePanelLetsItRunAgain) {
    enterRoom();
    tap("gameAll.games.speedControl.helpBut");
    auto s = state();
    EXPECT_TRUE(s["overlays"]["help"]);
    EXPECT_TRUE(s["shell"]["Pause"]);
    EXPECT_TRUE(s["shell"]["gameDisable"]);
    // Baseline for the rest of the test: the counts expected below are at, at + 3 and at + 5.
    int at = MyVar::gcount;
    wait(10000);
    EXPECT_EQ(MyVar::gcount, at) << "paused ticks are lost";
    swipe(1000, 300, 500, 300);
    EXPECT_EQ(view(), "main");

    // Closing the volume panel clears Pause although the help overlay beneath it is still up, so
    // the clock and the overlay have to be checked separately.
    tap("gameAll.games.HelpMc.musicMc");
    EXPECT_TRUE(state()["overlays"]["volume"]);
    tap("gameAll.soundMc.cls");
    s = state();
    EXPECT_TRUE(s["overlays"]["help"]) << "the overlay stays";
    EXPECT_FALSE(s["shell"]["Pause"]);
    wait(3000);
    // The ten paused seconds are not made up later: this is at + 3, not at + 13.
    EXPECT_EQ(MyVar::gcount, at + 3) << "the clock counts again under the overlay";

    // The help button is tapped with its overlay still open; only the overlay's own close button
    // then ends both the overlay and the block on the game.
    tap("gameAll.games.speedControl.helpBut");
    tap("gameAll.games.HelpMc.clsBtn");
    s = state();
    EXPECT_FALSE(s["overlays"]["help"]);
    EXPECT_FALSE(s["shell"]["Pause"]);
    EXPECT_FALSE(s["shell"]["gameDisable"]);
    wait(2000);
    // Three ticks under the overlay plus these two; the second visit to the overlay adds none.
    EXPECT_EQ(MyVar::gcount, at + 5);
}

TEST_F(ClockHelp, PanelsSlideInAndOutOverTheOverlay) {
    enterRoom();
    tap("gameAll.games.speedControl.helpBut");
    // The panels are moved rather than created on demand, so these pointers serve for the whole
    // test. A y of 0 is a panel's shown position, and the three values below are where each one
    // waits.
    eng::DisplayObject* inst = games().getChildByName("instMc");
    eng::DisplayObject* cat = games().getChildByName("catMc");
    eng::DisplayObject* more = games().getChildByName("moreMc");
    EXPECT_EQ(inst->y(), -470);
    EXPECT_EQ(cat->y(), 600);
    EXPECT_EQ(more->y(), -600);
    tap("gameAll.games.HelpMc.instMc");
    wait(200);
    EXPECT_EQ(inst->y(), 0);
    tap("gameAll.games.instMc.clsBtn");
    wait(300);
    EXPECT_EQ(inst->y(), -470);

    tap("gameAll.games.HelpMc.mgame");
    wait(100);
    EXPECT_EQ(cat->y(), 0);
    // Choosing a category stores its number as text in str and swaps the panels: the categories go
    // back to 600 as the next panel comes to 0.
    tap("gameAll.games.catMc.it3");
    EXPECT_EQ(games().str, "3");
    EXPECT_EQ(cat->y(), 600);
    EXPECT_EQ(more->y(), 0);
    tap("gameAll.games.moreMc.closeBtn");
    EXPECT_EQ(cat->y(), 0) << "back at the categories";
    EXPECT_EQ(more->y(), -600);
    tap("gameAll.games.catMc.closeBtn");
    EXPECT_EQ(cat->y(), 600);
    EXPECT_TRUE(state()["overlays"]["help"]) << "the catalogue leaves the overlay open";
    // Unlike the volume panel, the catalogue leaves Pause set when it closes.
    EXPECT_TRUE(shell().Pause);
}

TEST_F(ClockHelp, WalkthroughPausesSilencesAndClosesByItsButtonOrTheBackKey) {
    enterRoom();
    tap("gameAll.games.speedControl.helpBut");
    tap("gameAll.games.HelpMc.wthrwMc");
    // The walkthrough replaces the help overlay instead of lying on top of it, so closing it leads
    // straight back to the room.
    auto s = state();
    EXPECT_TRUE(s["overlays"]["walkthrough"]);
    EXPECT_FALSE(s["overlays"]["help"]);
    EXPECT_TRUE(s["root"]["wthrw"]);
    EXPECT_FALSE(s["music"]);
    EXPECT_FALSE(visible("gameAll.games.wthrough1.wclsBtn")) << "the player is not ready";
    // With the close button still hidden, the back key has to undo everything by itself: overlay,
    // pause and silence.
    back();
    s = state();
    EXPECT_FALSE(s["overlays"]["walkthrough"]);
    EXPECT_FALSE(s["shell"]["Pause"]);
    EXPECT_TRUE(s["music"]);

    // Set by hand in place of the player's own ready signal, and before the walkthrough is opened,
    // so that its close button can be tapped.
    shell().walkLoaded = true;
    tap("gameAll.games.speedControl.helpBut");
    tap("gameAll.games.HelpMc.wthrwMc");
    tap("gameAll.games.wthrough1.wclsBtn");
    s = state();
    EXPECT_FALSE(s["overlays"]["walkthrough"]);
    EXPECT_FALSE(s["overlays"]["help"]) << "the game resumes at once";
    EXPECT_FALSE(s["root"]["wthrw"]);
    EXPECT_FALSE(s["shell"]["Pause"]);
    EXPECT_FALSE(s["shell"]["gameDisable"]);
    EXPECT_TRUE(s["music"]);
}

TEST_F(ClockHelp, ASetCheckFiresOnceWhenItsLastPieceIsPlaced) {
    enterRoom();
    for (const char* l : {"Letter1", "Letter2", "Letter3"})
        give(l);
    go("f13");
    drag("gameAll.games.speedControl.Letter1", "gameAll.games.box1.mchit1");
    // Each placement blocks input while it plays; without this second the next drag would meet a
    // blocked room.
    wait(1000);
    drag("gameAll.games.speedControl.Letter2", "gameAll.games.box1.mchit1");
    wait(1000);
    EXPECT_FALSE(MyVar::Letters_hitted);
    EXPECT_FALSE(games().swipe);
    drag("gameAll.games.speedControl.Letter3", "gameAll.games.box1.mchit1");
    EXPECT_TRUE(MyVar::Letters_hitted);
    EXPECT_TRUE(games().swipe);
    auto* board = dynamic_cast<eng::Clip*>(find("gameAll.games.box1"));
    wait(500);
    EXPECT_EQ(board->currentFrame(), 1);
    EXPECT_TRUE(games().swipe) << "the last letter's release leaves input blocked";
    // 700 ms after the drop the board switches to its solved frame; at 500 ms it had not.
    wait(200);
    EXPECT_EQ(board->currentFrame(), 2);
    wait(600); // the door inside opens by itself and gives input back
    EXPECT_FALSE(games().swipe);
    // A second flag, apart from Letters_hitted: the first says the set is complete, this one that
    // the door behind it has opened.
    EXPECT_TRUE(MyVar::Letters1_hitted);
    EXPECT_TRUE(visible("gameAll.games.box1.*.square3"));
}

TEST_F(ClockHelp, TheThirdIconSendsThePlayerToTheExitWallWithInputBlocked) {
    enterRoom();
    for (const char* z : {"Ziboicon1", "Ziboicon2", "Ziboicon3"})
        give(z);
    go("f37");
    // Dropped in the order 1, 3, 2, so the check must depend on all three being placed and not on
    // their numbers.
    drag("gameAll.games.speedControl.Ziboicon1", "gameAll.games.box1.mchit1");
    wait(1000);
    drag("gameAll.games.speedControl.Ziboicon3", "gameAll.games.box1.mchit1");
    wait(1000);
    drag("gameAll.games.speedControl.Ziboicon2", "gameAll.games.box1.mchit1");
    EXPECT_TRUE(MyVar::Ziboicons_hitted);
    EXPECT_FALSE(visible("gameAll.games.downbtn"));
    // The view changes between 300 and 600 ms after the last drop.
    wait(300);
    EXPECT_EQ(view(), "f37");
    wait(300);
    EXPECT_EQ(view(), "main");
    EXPECT_TRUE(games().swipe) << "the room takes no more part";
    // With input free this arrow leads from main to f1, so staying on main shows the block at
    // work.
    touch(centre("gameAll.games.rightbtn"));
    wait(100);
    EXPECT_EQ(view(), "main");
    back();
    EXPECT_TRUE(state()["overlays"]["exitDialog"]) << "the back key still works";
}

TEST_F(ClockHelp, CompletionStopsTheClockShowsCongAndTheNextGameStartsAfresh) {
    enterRoom();
    wait(3000);
    // Calls the ending directly, without the icons or the exit door.
    games().callCong();
    wait(100);
    EXPECT_EQ(state()["screen"], "cong");
    // Away from the room the clock is null, not an empty or frozen text.
    EXPECT_EQ(state()["clock"], nullptr);
    int at = MyVar::gcount;
    wait(3000);
    EXPECT_EQ(MyVar::gcount, at);
    tap("gameAll.plyAgain");
    tap("gameAll.playbtn");
    tap("gameAll.skipbtn");
    // The counter had run for three seconds before the end, so zero here means the new game reset
    // it.
    EXPECT_EQ(state()["clock"], "00:00");
    EXPECT_TRUE(bar().empty());
    EXPECT_EQ(view(), "main");
}
