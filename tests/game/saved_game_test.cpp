// The game kept between runs, through real input: when it is saved, what CONTINUE enters, and
// PLAY forgetting it.
#include "room_harness.h"

#include "support/saved_game_file.h"

#include <filesystem>

namespace {

using nlohmann::json;

// Plays the game with a save path set and compares what is on disk with what the game holds in
// memory. Some tests start without a file and watch when one appears; others write a save first,
// start the game and then choose CONTINUE or PLAY. The helpers read the file afresh on each call,
// so a check sees the disk as it is at that moment. The path, and any file written in advance,
// must be in place before startGame or enterRoom.
class SavedGameTest : public RoomTest {
  protected:
    void SetUp() override { saveFile = freshSaveFile("saved-game-test"); }
    void TearDown() override {
        RoomTest::TearDown();
        // Several tests end with no file on disk; remove then returns false and does not throw.
        std::filesystem::remove(saveFile);
    }
    // What the file holds now; null when there is no file.
    json kept() {
        // No file is a normal answer here, as tests ask before the first save. A file that is
        // there but incomplete makes the parse throw, which fails the test.
        if (!std::filesystem::exists(saveFile)) return nullptr;
        return json::parse(readText(saveFile));
    }
    bool keptFlag(const char* name) {
        // A named copy is needed because begin and end must belong to the same object; two calls
        // of kept() would give iterators into two different ones.
        json k = kept();
        return !k.is_null() &&
               std::find(k["flags"].begin(), k["flags"].end(), name) != k["flags"].end();
    }
};

TEST_F(SavedGameTest, EachActionIsKeptOnceItHasEndedNeverHalfWay) {
    enterRoom();
    EXPECT_TRUE(kept().is_null()) << "a game without progress is not written while it runs";
    tap("gameAll.games.mv1");
    tap("gameAll.games.@Symbol7copy_342.Move1");
    wait(500);
    EXPECT_TRUE(keptFlag("Move1")) << "the door opened";
    tap("gameAll.games.@Symbol7copy_342.key1");
    // The key flies to the bar: taken, not yet held.
    EXPECT_TRUE(MyVar::key1_taken);
    EXPECT_FALSE(keptFlag("key1_taken")) << "a pick-up on its way is not kept";
    // Gives the key time to land in the bar. Only then do the flag and the held item appear in the
    // file, together.
    wait(1500);
    EXPECT_TRUE(keptFlag("key1_taken"));
    EXPECT_EQ(kept()["bar"], json::array({"Key1"}));
    EXPECT_EQ(kept()["view"], "f4");
    EXPECT_TRUE(state()["saved"]);
}

TEST_F(SavedGameTest, TheBackgroundKeepsTheViewAndTheClock) {
    enterRoom();
    tap("gameAll.games.rightbtn");
    tap("gameAll.games.mv7");
    EXPECT_TRUE(kept().is_null()) << "walking around is no progress";
    // The clock may tick while the game goes to the background, so the saved value is bounded by
    // readings from before and after: with 12 and 13, either is right.
    const int clock = MyVar::gcount;
    background();
    ASSERT_FALSE(kept().is_null());
    EXPECT_EQ(kept()["view"], "f5");
    EXPECT_GE(kept()["clock"].get<int>(), clock);
    EXPECT_LE(kept()["clock"].get<int>(), MyVar::gcount);
}

TEST_F(SavedGameTest, PlayForgetsTheSavedGameAndStartsAnew) {
    writeSave(saveFile, R"({"flags": ["key1_taken"], "bar": ["Key1"], "view": "f4"})");
    startGame();
    EXPECT_TRUE(state()["saved"]);
    EXPECT_TRUE(visible("gameAll.contbtn"));
    tap("gameAll.playbtn");
    // Checked before the skip button is tapped: PLAY itself drops the save, not the entry into the
    // room.
    EXPECT_FALSE(state()["saved"]);
    EXPECT_FALSE(std::filesystem::exists(saveFile));
    tap("gameAll.skipbtn");
    wait(2600);
    EXPECT_TRUE(bar().empty());
    EXPECT_FALSE(MyVar::key1_taken);
    EXPECT_EQ(view(), "main");
}

TEST_F(SavedGameTest, ContinueSetsTheBarUpAsItWasLeft) {
    // Six items, the row one slot on; the box used and emptied of its symbol; the card with
    // its crayons given and one fruit painted.
    writeSave(saveFile, R"({"flags": ["box1_taken", "box1_hitted", "symbol2_taken",
                                      "crayons_taken", "crayons_hitted", "Yfruit", "crt1",
                                      "key1_taken", "polygon1_taken", "polygon2_taken",
                                      "square1_taken"],
                            "bar": ["Key1", "Polygon1", "Box1", "Polygon2", "Square1",
                                    "Colorclue"],
                            "scroll": 1, "clock": 125, "view": "f2"})");
    startGame();
    tap("gameAll.contbtn");
    // 125 seconds are 2 minutes and 5 seconds.
    EXPECT_EQ(state()["clock"], "02:05");
    wait(2600);
    EXPECT_EQ(state()["screen"], "game");
    EXPECT_EQ(view(), "f2");
    EXPECT_EQ(bar(), (std::vector<std::string>{"Key1", "Polygon1", "Box1", "Polygon2", "Square1",
                                               "Colorclue"}));
    // andInvArray is counted from 1. With the row scrolled by one, item k lies at 100 * (k - 1):
    // the first at 0, the sixth at 500.
    for (size_t k = 1; k <= 6; ++k)
        EXPECT_EQ(games().andInvArray[k]->x(), 100.0 * double(k - 1)) << k << ": one slot on";
    EXPECT_DOUBLE_EQ(find("gameAll.games.Rarrow")->alpha(), 1) << "more to scroll to";
    auto* box = dynamic_cast<eng::Clip*>(games().barItem("Box1"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentFrame(), 2) << "the used box";
    // The saved flags name the symbol as taken but no paper, so one is hidden and the other still
    // shows in the box.
    EXPECT_FALSE(box->getChildByName("Symbol2")->visible());
    EXPECT_TRUE(box->getChildByName("Paper1")->visible());
    auto* card = dynamic_cast<eng::Container*>(games().barItem("Colorclue"));
    ASSERT_NE(card, nullptr);
    auto* crayons = dynamic_cast<eng::Container*>(card->getChildByName("Crayons"));
    ASSERT_NE(crayons, nullptr);
    EXPECT_TRUE(crayons->visible());
    EXPECT_FALSE(card->getChildByName("Paper4")->visible());
    // Yellow is gone because Yfruit is among the saved flags; Red stays, as no flag for a red
    // fruit is.
    EXPECT_FALSE(crayons->getChildByName("Yellow")->visible()) << "the painted fruit's crayon";
    EXPECT_TRUE(crayons->getChildByName("Red")->visible());
    // Pressing the held box still opens it: the bar takes input as before.
    tap("gameAll.games.Larrow");
    // Lets the row come to rest before the box in it is pressed.
    wait(500);
    tap("gameAll.games.speedControl.Box1");
    EXPECT_EQ(view(), "f19");
}

TEST_F(SavedGameTest, CongForgetsTheSavedGame) {
    writeSave(saveFile, R"({"flags": ["key1_taken"], "bar": ["Key1"], "view": "f4"})");
    startGame();
    tap("gameAll.contbtn");
    // Jumps straight to the screen, since only its effect on the save matters here and not the
    // play that leads to it.
    showScreen("cong");
    EXPECT_FALSE(state()["saved"]);
    EXPECT_FALSE(std::filesystem::exists(saveFile));
    tap("gameAll.plyAgain");
    EXPECT_FALSE(visible("gameAll.contbtn"));
}

TEST_F(SavedGameTest, WithoutAFileNothingIsReadOrWritten) {
    writeSave(saveFile, R"({"flags": ["key1_taken"], "bar": ["Key1"], "view": "f4"})");
    const std::string untouched = readText(saveFile);
    const std::string file = saveFile;
    // An empty path means playing without a save file. It has to be cleared before enterRoom,
    // which starts the game.
    saveFile.clear();
    enterRoom();
    EXPECT_FALSE(state()["saved"]);
    tap("gameAll.games.mv1");
    tap("gameAll.games.@Symbol7copy_342.Move1");
    wait(500);
    // Opening the door and going to the background both write a save in the tests above, so both
    // are done here to show that neither does now.
    background();
    // Comparing the whole text catches a rewrite as well as a deletion.
    EXPECT_EQ(readText(file), untouched);
    // TearDown deletes whatever saveFile names, so without this the file written above would stay
    // behind.
    saveFile = file;
}

} // namespace
