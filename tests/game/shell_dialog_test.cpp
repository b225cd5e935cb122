// The exit dialog in all its states, the back key, the background and the app-list page.
#include "harness.h"
#include "support/case_name.h"

namespace {

// Drives the shell with taps, back presses and trips to the background, then checks the state it
// reports: screen, overlays, pause flags and music. The BackKey tests repeat the same steps on
// five screens, as the dialog has to behave alike over any of them. The plain GameTest cases cover
// what happens when the dialog meets another overlay, such as the volume panel, the rating prompt
// or the app-list page. Settings like systemBack are made before startGame.
class BackKey : public GameTest, public ::testing::WithParamInterface<const char*> {
  protected:
    // Brings the shell to a screen through its own buttons.
    void go(const std::string& screen) {
        // The conditions build on one another: "game" goes through "how" with PLAY and then skips
        // it, while "start" needs no tap. No button leads straight to "cong", so it is shown
        // directly.
        if (screen == "ins") tap("gameAll.insbtn");
        if (screen == "how" || screen == "game") tap("gameAll.playbtn");
        if (screen == "game") tap("gameAll.skipbtn");
        if (screen == "cong") showScreen("cong");
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_EQ(state()["screen"], screen);
    }
};

TEST_P(BackKey, FirstPressOpensTheDialogAndSilencesSecondLeaves) {
    startGame();
    go(GetParam());
    state();
    EXPECT_TRUE(state()["music"]);
    back();
    auto s = state();
    EXPECT_TRUE(s["overlays"]["exitDialog"]);
    // backButOpt at 1 records that the back key has been pressed, and it is what the next press
    // depends on.
    EXPECT_EQ(s["shell"]["backButOpt"], 1);
    EXPECT_TRUE(s["shell"]["Pause"]);
    EXPECT_FALSE(s["music"]);
    EXPECT_FALSE(exited());
    back();
    // Starts at -1 so that an exit code that was never filled in cannot pass for 0.
    int code = -1;
    EXPECT_TRUE(exited(&code)) << "the second press is left to the system";
    EXPECT_EQ(code, 0);
}

TEST_P(BackKey, ContinueHidesTheDialogAndRestartsTheMusicFromTheTop) {
    startGame();
    go(GetParam());
    back();
    state();
    tap("gameAll.exitBg.conBtn");
    auto s = state();
    EXPECT_FALSE(s["overlays"]["exitDialog"]);
    // Back at 0, the next press opens the dialog again instead of leaving, as the end of this test
    // shows.
    EXPECT_EQ(s["shell"]["backButOpt"], 0);
    EXPECT_FALSE(s["shell"]["Pause"]);
    EXPECT_EQ(s["sounds"], nlohmann::json::array({"bg"}));
    EXPECT_TRUE(s["music"]);
    EXPECT_EQ(s["screen"], GetParam()) << "the screen under the dialog keeps its state";
    back();
    EXPECT_TRUE(state()["overlays"]["exitDialog"]) << "after continue the back key opens it again";
    EXPECT_FALSE(exited());
}

TEST_P(BackKey, ReturnFromTheBackgroundShowsTheDialogWithTheMusicOff) {
    startGame();
    go(GetParam());
    background();
    auto s = state();
    EXPECT_TRUE(s["root"]["sndVar"]);
    EXPECT_FALSE(s["music"]);
    // Going to the background silences the game at once, but the dialog comes up only on return.
    EXPECT_FALSE(s["overlays"]["exitDialog"]);
    foreground();
    s = state();
    EXPECT_FALSE(s["root"]["sndVar"]);
    EXPECT_TRUE(s["overlays"]["exitDialog"]);
    // Unlike a dialog opened with the back key, this one comes up with the mark at 0, so it takes
    // two presses to leave from here, not one.
    EXPECT_EQ(s["shell"]["backButOpt"], 0);
    EXPECT_FALSE(s["music"]);
    // Long enough to catch music that would start again by itself after a delay.
    wait(5000);
    EXPECT_FALSE(state()["music"]) << "silent until continue";
    // Back while the reactivation dialog is up: it stays, and now a second press leaves.
    back();
    s = state();
    EXPECT_TRUE(s["overlays"]["exitDialog"]);
    EXPECT_EQ(s["shell"]["backButOpt"], 1);
    EXPECT_FALSE(exited());
    tap("gameAll.exitBg.conBtn");
    EXPECT_TRUE(state()["music"]);
}

// What the dialog's answer leaves: the same whether CONTINUE was tapped, Enter or Space was
// pressed, or the desktop answered a second back press.
nlohmann::json afterAnswer(nlohmann::json s) {
    // Picks out the parts that have to match between two ways of answering. Values such as the
    // clock are left out, because they run on between two readings on the game screen and would
    // make equal answers look different.
    return {{"screen", s["screen"]},     {"view", s["view"]},     {"shell", s["shell"]},
            {"overlays", s["overlays"]}, {"sounds", s["sounds"]}, {"music", s["music"]},
            {"store", s["store"]}};
}

TEST_P(BackKey, OnTheDesktopTheSecondPressAnswersContinueAndNeverLeaves) {
    // Selects the desktop's handling of the back key; it has to be set before the game starts.
    systemBack = eng::SystemBack::Dismisses;
    startGame();
    go(GetParam());
    back();
    // Read before the answer so that the sounds in the next reading are those of the answer alone.
    // The compared runs below also read the state between opening the dialog and answering it;
    // without that their sound lists could differ.
    state();
    tap("gameAll.exitBg.conBtn");
    nlohmann::json tapped = afterAnswer(state());
    // If the tap had not closed the dialog, the reference would be wrong and the comparisons below
    // would prove nothing, so the test stops here.
    ASSERT_FALSE(tapped["overlays"]["exitDialog"]);
    back();
    EXPECT_TRUE(state()["overlays"]["exitDialog"]);
    back();
    EXPECT_FALSE(exited()) << "the desktop never quits on a key";
    EXPECT_EQ(afterAnswer(state()), tapped) << "as CONTINUE: same sounds, same state";
    // The dialog raised by coming back from the background: the first press marks it, the
    // second answers it.
    background();
    foreground();
    back();
    EXPECT_TRUE(state()["overlays"]["exitDialog"]);
    back();
    EXPECT_FALSE(exited());
    // Held against the same reference as before: how the dialog was raised must leave no trace
    // once it is answered.
    EXPECT_EQ(afterAnswer(state()), tapped);
}

TEST_P(BackKey, EnterAndSpaceAnswerTheExitDialogAsContinueAndNothingElse) {
    startGame();
    go(GetParam());
    for (eng::Key k : {eng::KeyAccept, eng::KeyAccept}) {
        // Taken anew in each turn, so that a key press is compared with the state just before it.
        nlohmann::json before = afterAnswer(state());
        key(k);
        EXPECT_EQ(afterAnswer(state()), before) << "no dialog: the screen takes no Enter";
    }
    back();
    state();
    tap("gameAll.exitBg.conBtn");
    nlohmann::json tapped = afterAnswer(state());
    back();
    state();
    // The reference came from a tap on CONTINUE; the key has to leave the same screen, sounds and
    // pause flags.
    key(eng::KeyAccept);
    EXPECT_EQ(afterAnswer(state()), tapped);
    EXPECT_FALSE(exited());
}

// Five tests on five screens make 25 runs. A name added here needs a way to its screen in
// BackKey::go, whose last check otherwise fails.
INSTANTIATE_TEST_SUITE_P(Screens, BackKey, ::testing::Values("start", "ins", "how", "game", "cong"),
                         cases::byName);

TEST_F(GameTest, DialogCoversTheScreenSoItsButtonsCannotBeTapped) {
    startGame();
    back();
    eng::DisplayObject* play = shell().getChildByName("playbtn");
    eng::Point p = play->visibleStageBounds().centre();
    // Pressed by raw pointer at the centre of PLAY, so the touch goes to whatever lies on top
    // there. If it reached the button, the screen would change to "how".
    game->stage().pointerDown(p);
    game->stage().pointerUp(p);
    wait(100);
    EXPECT_EQ(state()["screen"], "start");
}

TEST_F(GameTest, BackgroundTwiceAndDialogAlreadyUpChangeNothingMore) {
    startGame();
    back();
    background();
    // A second deactivation without a return in between, and further down a second activation
    // without a departure, must both change nothing.
    background();
    foreground();
    auto s = state();
    EXPECT_TRUE(s["overlays"]["exitDialog"]);
    EXPECT_EQ(s["shell"]["backButOpt"], 0) << "activation clears the back-key state";
    foreground();
    EXPECT_TRUE(state()["overlays"]["exitDialog"]);
    // One CONTINUE is enough to end the pause: the repeated events have not added up to several
    // pauses to be undone one by one.
    tap("gameAll.exitBg.conBtn");
    s = state();
    EXPECT_FALSE(s["shell"]["Pause"]);
    EXPECT_TRUE(s["music"]);
}

TEST_F(GameTest, ContinueLeavesThePauseToTheOverlayThatHoldsIt) {
    startGame();
    tap("gameAll.playbtn");
    tap("gameAll.skipbtn");
    shell().muteFun(); // the volume panel, opened from the play screen's help
    EXPECT_TRUE(state()["overlays"]["volume"]);
    state();
    back();
    auto s = state();
    EXPECT_TRUE(s["overlays"]["exitDialog"]);
    EXPECT_FALSE(s["music"]) << "an overlay's pause still stops the sound";
    tap("gameAll.exitBg.conBtn");
    s = state();
    // CONTINUE normally clears Pause. Here the volume panel is still open, so Pause and
    // gameDisable have to stay set until the panel itself is closed.
    EXPECT_TRUE(s["shell"]["Pause"]);
    EXPECT_TRUE(s["shell"]["gameDisable"]);
    EXPECT_TRUE(s["overlays"]["volume"]);
    // Closing the panel releases both flags, which shows that the pause was handed over to it and
    // not left stuck.
    tap("gameAll.soundMc.cls");
    s = state();
    EXPECT_FALSE(s["shell"]["Pause"]);
    EXPECT_FALSE(s["shell"]["gameDisable"]);
    EXPECT_FALSE(s["overlays"]["volume"]);
}

TEST_F(GameTest, OnTheDesktopAnAnsweredDialogLeavesThePauseToTheOverlayThatHoldsIt) {
    systemBack = eng::SystemBack::Dismisses;
    startGame();
    tap("gameAll.playbtn");
    tap("gameAll.skipbtn");
    shell().muteFun(); // the volume panel, opened from the play screen's help
    back();
    // The second press answers the dialog on the desktop, so it must follow the same rule as the
    // tap in the test above: the panel keeps its pause.
    back();
    auto s = state();
    EXPECT_FALSE(s["overlays"]["exitDialog"]);
    EXPECT_TRUE(s["shell"]["Pause"]);
    EXPECT_TRUE(s["shell"]["gameDisable"]);
    EXPECT_TRUE(s["overlays"]["volume"]);
    EXPECT_FALSE(exited());
}

TEST_F(GameTest, EnterLeavesTheExitDialogAloneWhileTheRatingPromptCoversIt) {
    LocalServer server;
    server.server.Get("/amfphp/gateway.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    // The server has to be listening before the game starts, as the game is given its address at
    // the start.
    ASSERT_TRUE(server.start());
    startGame(server.url("/amfphp/gateway.php"));
    // Waits for the probe's answer in steps of 20 and stops as soon as netStatus leaves 0, after
    // 50 steps (1000 ms) at the latest. The ASSERT after it ends the test if the answer was not 1.
    for (int i = 0; i < 50 && root().netStatus == 0; ++i)
        wait(20);
    ASSERT_EQ(root().netStatus, 1);
    back(); // the first launch occasion
    tap("gameAll.exitBg.conBtn");
    back(); // the second shows the prompt over the dialog
    ASSERT_TRUE(state()["overlays"]["rating"]);
    // The key must not reach through the prompt: had it answered the dialog underneath, exitDialog
    // and Pause would be cleared.
    key(eng::KeyAccept);
    auto s = state();
    EXPECT_TRUE(s["overlays"]["rating"]);
    EXPECT_TRUE(s["overlays"]["exitDialog"]) << "CONTINUE lies under the prompt, out of reach";
    EXPECT_TRUE(s["shell"]["Pause"]);
}

TEST_F(GameTest, AppListPageIsClosedByTheBackKeyAlone) {
    startGame();
    state();
    tap("gameAll.NewAppMc");
    auto s = state();
    EXPECT_TRUE(s["root"]["sw_view"]);
    EXPECT_TRUE(s["overlays"]["webView"]);
    EXPECT_EQ(s["opened"], nlohmann::json::array({"http://apps.test/ourapp_mobile.html"}));
    // The page takes every touch.
    eng::Point p = shell().getChildByName("playbtn")->visibleStageBounds().centre();
    game->stage().pointerDown(p);
    game->stage().pointerUp(p);
    EXPECT_EQ(state()["screen"], "start");
    back();
    s = state();
    EXPECT_FALSE(s["root"]["sw_view"]);
    EXPECT_FALSE(s["overlays"]["webView"]);
    EXPECT_FALSE(s["overlays"]["exitDialog"]) << "the back key only closed the page";
    // The press was used up by the page and did not count towards leaving, so the next one would
    // open the dialog and not quit.
    EXPECT_EQ(s["shell"]["backButOpt"], 0);
    EXPECT_TRUE(s["music"]);
    tap("gameAll.NewAppMc");
    EXPECT_TRUE(state()["overlays"]["webView"]) << "a new page each time";
}

TEST_F(GameTest, AppListPageCoversTheStageAfterItGrowsAndStillTakesEveryTouch) {
    startGame();
    tap("gameAll.NewAppMc");
    game->stage().resize(1920, 1080);
    wait(100);
    auto s = state();
    EXPECT_TRUE(s["overlays"]["webView"]);
    EXPECT_EQ(s["opened"].size(), 1u) << "the page is not opened again";
    // Where the old stage ended, the page still lies over the game.
    eng::Point p = shell().getChildByName("playbtn")->visibleStageBounds().centre();
    // Makes sure that the point lies beyond the old width of 1280. Otherwise a page that had not
    // grown would cover it too, and the checks below would pass for the wrong reason.
    ASSERT_GT(p.x, 1280);
    eng::DisplayObject* hit = game->stage().hitTest(p);
    ASSERT_NE(hit, nullptr);
    // Names the object on top at that point, so a touch that merely misses PLAY does not count as
    // the page taking it.
    EXPECT_EQ(hit->name, "webView");
    game->stage().pointerDown(p);
    game->stage().pointerUp(p);
    EXPECT_EQ(state()["screen"], "start");
    back();
    EXPECT_FALSE(state()["overlays"]["webView"]);
    // Resizing again after the page has been closed shows that fitting it to the stage does not
    // bring it back.
    game->stage().resize(1280, 768);
    wait(100);
    EXPECT_FALSE(state()["overlays"]["webView"]) << "a closed page stays closed";
}

TEST_F(GameTest, MenuAndSearchKeysAreIgnored) {
    startGame();
    // Sent straight to the stage, where false is the expected answer for both keys. The checks
    // after the wait also catch a reaction that comes later.
    for (int key : {eng::KeyMenu, eng::KeySearch})
        EXPECT_FALSE(game->stage().dispatchStage("key", key));
    wait(100);
    EXPECT_FALSE(state()["overlays"]["exitDialog"]);
    EXPECT_FALSE(exited());
}

} // namespace
