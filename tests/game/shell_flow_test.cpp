// The shell's screens and buttons, play again, the layout, the probe and the rate buttons.
#include "harness.h"
#include "support/case_name.h"

#include <chrono>

namespace {

using cases::PrintTo; // rows print as their names

// Walks the shell once through its screens: start to the instructions and back, then on through
// "how" into the game. Each tap is followed by a fresh state() call, so a wrong turn is reported
// at the step where it happens.
TEST_F(GameTest, StartLeadsThroughHowIntoTheGameAndInstructionsBack) {
    startGame();
    EXPECT_EQ(state()["screen"], "start");
    tap("gameAll.insbtn");
    EXPECT_EQ(state()["screen"], "ins");
    tap("gameAll.backBut");
    EXPECT_EQ(state()["screen"], "start");
    tap("gameAll.playbtn");
    EXPECT_EQ(state()["screen"], "how");
    EXPECT_FALSE(visible("gameAll.games")) << "the play screen exists only on the game frame";
    tap("gameAll.skipbtn");
    EXPECT_EQ(state()["screen"], "game");
    ASSERT_TRUE(visible("gameAll.games"));
    EXPECT_EQ(shell().getChildByName("games")->className, "Sym312456bol1_36");
}

// Three round trips show the start screen four times. If its reactions piled up with each visit,
// the last tap would act more than once and could land beyond "how".
TEST_F(GameTest, RepeatedVisitsNeverDoubleAReaction) {
    startGame();
    for (int i = 0; i < 3; ++i) {
        tap("gameAll.insbtn");
        tap("gameAll.backBut");
    }
    tap("gameAll.playbtn");
    EXPECT_EQ(state()["screen"], "how") << "one tap moves one screen on";
}

TEST_F(GameTest, WalkLoadedIsClearedOnEveryStart) {
    startGame();
    // The flag is raised after the launch, so only the trip through the instructions and back can
    // have cleared it.
    shell().walkLoaded = true;
    tap("gameAll.insbtn");
    tap("gameAll.backBut");
    EXPECT_FALSE(shell().walkLoaded);
}

TEST_F(GameTest, PlayAgainClearsProgressAndTheClockButKeepsVolumes) {
    startGame();
    tap("gameAll.playbtn");
    tap("gameAll.skipbtn");
    // Progress is written straight into the store and the cong screen is shown directly, which
    // spares the test from playing the game through. The values are chosen so that a reset is
    // visible: true flags, a running gcount, and two volumes that differ from each other.
    MyVar::key1_taken = MyVar::Check3 = MyVar::close7 = MyVar::Move2 = MyVar::crt1 = true;
    MyVar::IsClick = true;
    MyVar::gcount = 321;
    MyVar::cframe = 9;
    shell().soundVolume = 0.2;
    shell().svol = 0.9;
    showScreen("cong");
    EXPECT_FALSE(visible("gameAll.games")) << "showing cong discards the play screen";
    tap("gameAll.plyAgain");
    auto s = state();
    EXPECT_EQ(s["screen"], "start");
    // The loop goes by type and not by a list of names, so each boolean in the snapshot has to be
    // false, including ones this test did not raise. Numbers skip it, because gcount must return
    // to 0 while cframe must keep its 9.
    for (auto& [name, value] : s["store"].items()) {
        if (value.is_boolean()) {
            EXPECT_FALSE(value.get<bool>()) << name;
        }
    }
    EXPECT_EQ(s["store"]["gcount"], 0);
    EXPECT_EQ(s["store"]["cframe"], 9) << "the return view is always written before it is read";
    EXPECT_DOUBLE_EQ(shell().soundVolume, 0.2);
    EXPECT_DOUBLE_EQ(shell().svol, 0.9);
}

TEST_F(GameTest, CongLogoOpensTheOtherGamesStorePage) {
    startGame();
    showScreen("cong");
    state(); // forget what was opened before
    tap("gameAll.logoMc");
    // Comparing with a one-element array also fails if a single tap opened the page twice.
    EXPECT_EQ(state()["opened"], nlohmann::json::array({"http://store.test/manor"}));
}

TEST_F(GameTest, QuitOnCongRaisesTheExitDialogWhoseExitLeavesWithCodeZero) {
    startGame();
    showScreen("cong");
    tap("gameAll.QuitBtn");
    auto s = state();
    EXPECT_TRUE(s["overlays"]["exitDialog"]);
    EXPECT_EQ(s["shell"]["backButOpt"], 0);
    // Quit only raises the dialog. The game has to be still running here, so that the exit seen
    // below can be credited to the dialog's own button.
    EXPECT_FALSE(exited());
    tap("gameAll.exitBg.exitBtn");
    // Starts at -1 so that the 0 checked below can only have been written by exited().
    int code = -1;
    EXPECT_TRUE(exited(&code));
    EXPECT_EQ(code, 0);
}

// ---- layout

struct SizeCase {
    int w, h;
};
std::string nameOf(const SizeCase& c) {
    return std::to_string(c.w) + "x" + std::to_string(c.h);
}
class Layout : public GameTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(Layout, ShellIsStretchedToTheStageInEachAxisAfterEveryResize) {
    startGame();
    // Looks the clips up by name on each call, so it holds no pointer across a resize or a change
    // of screen.
    auto check = [&](int w, int h) {
        auto* game1 = root().getChildByName("game1");
        auto* gameAll = root().getChildByName("gameAll");
        auto* aclip = root().getChildByName("aclip");
        auto* game2 = root().getChildByName("game2");
        auto* ref = root().getChildByName("ref");
        EXPECT_NEAR(game1->width(), w, 1e-6);
        EXPECT_NEAR(game1->height(), h, 1e-6);
        EXPECT_EQ(gameAll->y(), 0);
        // The two axes are compared separately because they may differ: at 1920x1080 the 800x480
        // design area needs 2.4 across and 2.25 down.
        EXPECT_DOUBLE_EQ(gameAll->scaleX(), game1->scaleX());
        EXPECT_DOUBLE_EQ(gameAll->scaleY(), game1->scaleY());
        EXPECT_DOUBLE_EQ(aclip->scaleX(), game1->scaleX());
        EXPECT_EQ(aclip->y(), -200);
        EXPECT_EQ(game2->y(), ref->y());
        // game2 starts at ref's height and takes whatever is left below it, so its height depends
        // on the stage and on where ref ended up.
        EXPECT_NEAR(game2->height(), h - ref->y(), 1e-6);
        EXPECT_NEAR(game2->width(), w, 1e-6);
        // The design area fills the stage exactly: no bars, no aspect kept.
        eng::Point corner = gameAll->localToGlobal(eng::Point{800, 480});
        EXPECT_NEAR(corner.x, w, 1e-6);
        EXPECT_NEAR(corner.y, h, 1e-6);
    };
    // Checks the size the game was started with, before any resize has had a chance to correct the
    // layout.
    check(1280, 768);
    auto [w, h] = GetParam();
    game->stage().resize(w, h);
    check(w, h);
    tap("gameAll.playbtn"); // a resize during the flow keeps working
    tap("gameAll.skipbtn");
    // Swapping the two values turns the wide sizes into tall ones: 800x480 becomes 580x800, and
    // 2400x1080 becomes 1180x2400.
    game->stage().resize(h + 100, w); // and another, in the game
    check(h + 100, w);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Layout,
                         ::testing::Values(SizeCase{800, 480}, SizeCase{1920, 1080},
                                           SizeCase{1024, 768}, SizeCase{2400, 1080}),
                         cases::byName);

// ---- connectivity probe and the rate buttons

TEST_F(GameTest, ProbeThatIsRefusedFailsAndTheRateButtonDoesNothing) {
    startGame(refusedUrl("/amfphp/gateway.php"));
    // netStatus is 0 while the probe is pending, 1 after an answer and 2 after a failure. It is
    // read without a waiting loop, so the refusal must have been handled by the time startGame
    // returns.
    EXPECT_EQ(root().netStatus, 2);
    state();
    tap("gameAll.wmc");
    EXPECT_TRUE(state()["opened"].empty());
    back(); // a back press is no rating occasion without the probe
    EXPECT_FALSE(state()["overlays"]["rating"]);
}

TEST_F(GameTest, ProbeThatSucceedsSetsUpTheRatingPrompt) {
    LocalServer server;
    std::string path;
    server.server.Get("/amfphp/gateway.php",
                      [&](const httplib::Request& r, httplib::Response& res) {
                          path = r.path;
                          res.set_content("ok", "text/plain");
                      });
    ASSERT_TRUE(server.start());
    startGame(server.url("/amfphp/gateway.php"));
    // Leaves the loop as soon as an outcome arrives and gives up after 50 waits of 20, so a probe
    // without an outcome fails the check below and does not hang the test.
    for (int i = 0; i < 50 && root().netStatus == 0; ++i)
        wait(20);
    EXPECT_EQ(root().netStatus, 1);
    EXPECT_EQ(path, "/amfphp/gateway.php");
    state();
    tap("gameAll.wmc");
    EXPECT_EQ(state()["opened"], nlohmann::json::array({"http://store.test/rate"}));

    // Launch occasions come with back presses while no dialog is up: the prompt shows at the
    // second one.
    back();
    EXPECT_TRUE(state()["overlays"]["exitDialog"]);
    EXPECT_FALSE(state()["overlays"]["rating"]);
    // The dialog has to be dismissed first, because a press made while it is up would not count as
    // the second occasion.
    tap("gameAll.exitBg.conBtn");
    back();
    auto s = state();
    EXPECT_TRUE(s["overlays"]["rating"]);
    EXPECT_TRUE(s["overlays"]["exitDialog"]);
    // The back key closes the prompt first ("later"), and leaves the dialog under it alone.
    back();
    s = state();
    EXPECT_FALSE(s["overlays"]["rating"]);
    EXPECT_TRUE(s["overlays"]["exitDialog"]);
    EXPECT_FALSE(exited());
}

TEST_F(GameTest, ProbeWithoutAnAnswerEndsByItsTimeOutAsAFailure) {
    LocalServer server;
    server.server.Get("/amfphp/gateway.php", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("late", "text/plain");
    });
    ASSERT_TRUE(server.start());
    // Launches by hand and not through startGame, because the short time-out must be in the
    // settings before start() asks for the probe. The static MyVar store would otherwise carry
    // values over from an earlier test in the same process.
    settings() = Settings{};
    MyVar::resetch();
    settings().probeUrl = server.url("/amfphp/gateway.php");
    settings().httpTimeoutMs = 300;
    game = makeGame(eng::Library::load(ASSETS_DIR), GameOptions{true, 800, 480, ""});
    game->start();
    EXPECT_EQ(root().netStatus, 0) << "pending until an outcome arrives";
    wait(100);
    tap("gameAll.playbtn"); // the player goes on meanwhile
    // Allows up to 100 waits of 50, which is 5000 against the server's delay of 1500. A probe that
    // ignored its time-out of 300 would therefore end as a success with status 1 and fail the next
    // check.
    for (int i = 0; i < 100 && root().netStatus == 0; ++i)
        wait(50);
    EXPECT_EQ(root().netStatus, 2) << "the time-out ends it before the late success arrives";
    EXPECT_EQ(state()["screen"], "how");
}

} // namespace
