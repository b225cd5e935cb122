// The monkey's solver finishes the game from every kind of place a player can leave it in:
// each shell screen, the exit dialog, the help overlay and its panels, a close-up, an
// inspection view, an item held in mid-drag, a stroke of the line puzzle in progress, the
// web view. The game is put there by real input (and, where it takes some progress first,
// by the walkthrough's own steps), then the solver must reach "cong" with the bar right.
#include "monkey/checks.h"
#include "monkey/session.h"
#include "monkey/solver.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

using cases::PrintTo; // rows print as their names

struct Situation {
    const char* name;
    const char* progress; // the walkthrough is played until this flag is set; nullptr: none
    const char* input;    // then this script puts the game in the situation
    const char* expect;   // a path that shows the situation is reached; "webView": the web view
};

const char* const kEnter = "tap gameAll.playbtn\ntap gameAll.skipbtn\nwait 2600\n";

const Situation kSituations[] = {
    {"StartScreen", nullptr, "", "gameAll.playbtn"},
    {"Instructions", nullptr, "tap gameAll.insbtn\n", "gameAll.backBut"},
    {"HowToPlay", nullptr, "tap gameAll.playbtn\n", "gameAll.skipbtn"},
    {"WebViewOverTheStartScreen", nullptr, "tap gameAll.NewAppMc\n", "webView"},
    {"ExitDialogOfTheBackKey", "", "back\n", "gameAll.exitBg.conBtn"},
    {"ExitDialogAfterTheBackground", "", "background\nwait 500\nforeground\n",
     "gameAll.exitBg.conBtn"},
    {"HelpOverlay", "", "tap gameAll.games.speedControl.helpBut\nwait 300\n",
     "gameAll.games.HelpMc.clsBtn"},
    {"VolumePanel", "",
     "tap gameAll.games.speedControl.helpBut\nwait 300\ntap gameAll.games.HelpMc.musicMc\n",
     "gameAll.soundMc.cls"},
    {"WalkthroughPanel", "",
     "tap gameAll.games.speedControl.helpBut\nwait 300\ntap gameAll.games.HelpMc.wthrwMc\n",
     "gameAll.games.wthrough1"},
    {"InstructionsPanel", "",
     "tap gameAll.games.speedControl.helpBut\nwait 300\ntap gameAll.games.HelpMc.instMc\nwait "
     "500\n",
     "gameAll.games.instMc.clsBtn"},
    {"CatalogueAndTheBackKeyDialog", "",
     "tap gameAll.games.speedControl.helpBut\nwait 300\ntap gameAll.games.HelpMc.mgame\nwait "
     "500\nback\n",
     "gameAll.exitBg.conBtn"},
    {"CloseUp", "", "tap gameAll.games.mv1\n", "gameAll.games.downbtn"},
    {"KeyHeldInMidDrag", "key1_taken",
     "press gameAll.games.speedControl.Key1\nmove 500 200\nmove 600 250\n",
     "gameAll.games.speedControl.Key1"},
    {"StrokeOfTheLinePuzzleUnderWay", "letter3_hitted",
     "tap gameAll.games.rightbtn\ntap gameAll.games.mv8\npress "
     "gameAll.games.@Symbol42_358.mclip.m1\nmove gameAll.games.@Symbol42_358.mclip.m2\n",
     "gameAll.games.@Symbol42_358"},
    {"InspectionViewOfTheBox", "box1_taken", "tap gameAll.games.speedControl.Box1\n",
     "gameAll.games.clsbtn"},
};

class SolverFrom : public ::testing::TestWithParam<Situation> {};

TEST_P(SolverFrom, FinishesTheGame) {
    const Situation& sit = GetParam();
    Session s(eng::Library::load(ASSETS_DIR));
    s.wait(200);
    Solver solver(s);
    if (sit.progress) {
        ASSERT_EQ(s.run(kEnter), "");
        for (int i = 0; i < 80 && *sit.progress && !MyVar::isSet(sit.progress); ++i)
            solver.playNextStep();
        if (*sit.progress) {
            ASSERT_TRUE(MyVar::isSet(sit.progress)) << sit.progress;
        }
        // Back on a wall, so that the situation's own input starts from a known view.
        for (int i = 0; i < 4 && s.shown("gameAll.games.downbtn"); ++i)
            s.run("tap gameAll.games.downbtn\n");
        for (int i = 0; i < 4 && s.shown("gameAll.games.leftbtn"); ++i)
            s.run("tap gameAll.games.leftbtn\n");
    }
    ASSERT_EQ(s.run(sit.input), "");
    bool reached = std::string(sit.expect) == "webView" ? s.game().platform().webViewShown()
                                                        : s.find(sit.expect) != nullptr;
    ASSERT_TRUE(reached) << sit.expect << " is not shown";

    SolveResult r = solver.run();
    EXPECT_TRUE(r.finished) << r.stuck;
    EXPECT_EQ(s.screen(), "cong");
    EXPECT_TRUE(MyVar::Ziboicons_hitted);
    EXPECT_EQ(checks::stateProblem(s.state()), "");
}

INSTANTIATE_TEST_SUITE_P(Situations, SolverFrom, ::testing::ValuesIn(kSituations), cases::byName);

} // namespace
