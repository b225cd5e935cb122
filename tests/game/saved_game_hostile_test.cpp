// Saved games that are no saves of this game, or not whole: each is ignored. The start screen
// is as it is without one (PLAY alone, in its place), `saved` is false, and PLAY starts a
// new game. Beside them, the save they are made from is taken, so the table tests the files.
#include "harness.h"
#include "support/case_name.h"

#include "support/saved_game_file.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

using cases::PrintTo; // rows print as their names

// Feeds the game spoiled save files and checks that it starts as if there were none. A table row
// turns the text of one good save into bad bytes, or asks for no file or a folder at its path. The
// fixture picks the path, the parameterized test puts the file there, and only then starts the
// game, plays into the room and looks for traces of the save. A plain test on the same fixture
// loads the good text unchanged.
struct HostileSave {
    const char* label;
    // The file's bytes from a good save's text; nullptr for the cases below.
    std::string (*bytes)(const std::string& good);
    // The default lets rows with bytes stop after two values. The Missing and Folder rows have a
    // null function, so kind has to be checked before bytes is called.
    enum Kind { File, Missing, Folder } kind = File;
};

// Top-level fields are replaced whole, not merged: a new "flags" list drops both good flags
// instead of adding to them, while {"scroll": 2} leaves the rest of the save as it was.
std::string over(const std::string& good, const char* fields) {
    auto j = nlohmann::ordered_json::parse(good);
    j.update(nlohmann::ordered_json::parse(fields));
    return j.dump();
}

// A good save with something in each part: a flag, a slot, the bar, a scroll, the clock.
const char* const kGood = R"({"flags": ["key1_taken", "wheel1_hitted"],
                              "placed": {"wheel1_hitted": "Wheel2"},
                              "bar": ["Key1", "Polygon1", "Square1", "Letter1", "Letter2"],
                              "scroll": 1, "clock": 61, "view": "f24"})";

// Rows that shorten the bar also set scroll to 0, because the good save's scroll of 1 belongs to a
// row of five items and could be refused by itself. NotText passes its length, 11, since the zero
// bytes in the literal would otherwise end the string early. TooLong adds only spaces, which JSON
// allows, so length is all that is wrong with it.
const HostileSave kHostile[] = {
    {"Missing", nullptr, HostileSave::Missing},
    {"AFolder", nullptr, HostileSave::Folder},
    {"Empty", [](const std::string&) { return std::string(); }},
    {"CutInHalf", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
    {"CutBeforeItsLastBrace", [](const std::string& g) { return g.substr(0, g.rfind('}')); }},
    {"NotText", [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11); }},
    {"AList", [](const std::string&) { return std::string("[1, 2, 3]"); }},
    {"BytesFlipped",
     [](const std::string& g) {
         std::string s = g;
         // Changes bytes 7, 20, 33 and so on. XOR with a nonzero value alters every byte it
         // touches: '{' (0x7b) becomes '!' (0x21).
         for (size_t i = 7; i < s.size(); i += 13)
             s[i] = char(s[i] ^ 0x5a);
         return s;
     }},
    {"AnotherLibrary",
     [](const std::string& g) { return over(g, R"({"mark": "0123456789abcdef"})"); }},
    {"NoMark",
     [](const std::string& g) {
         // Done by hand because over() can replace or add a field but not take one away.
         auto j = nlohmann::ordered_json::parse(g);
         j.erase("mark");
         return j.dump();
     }},
    {"AnotherProgram", [](const std::string& g) { return over(g, R"({"kind": "notes"})"); }},
    {"AnotherLayout", [](const std::string& g) { return over(g, R"({"layout": 2})"); }},
    {"AnUnknownFlag",
     [](const std::string& g) { return over(g, R"({"flags": ["key1_taken", "door99_open"]})"); }},
    {"AFlagThatIsNoName", [](const std::string& g) { return over(g, R"({"flags": [true]})"); }},
    {"AnUnknownItem",
     [](const std::string& g) { return over(g, R"({"bar": ["Key1", "Spoon"], "scroll": 0})"); }},
    {"AnItemTwice",
     [](const std::string& g) { return over(g, R"({"bar": ["Key1", "Key1"], "scroll": 0})"); }},
    {"AnUnknownItemInASlot",
     [](const std::string& g) { return over(g, R"({"placed": {"wheel1_hitted": "Spoon"}})"); }},
    {"AnUnknownSlot",
     [](const std::string& g) { return over(g, R"({"placed": {"shelf_hitted": "Wheel2"}})"); }},
    {"AnUnknownView", [](const std::string& g) { return over(g, R"({"view": "f38"})"); }},
    {"AViewWrittenAnotherWay", [](const std::string& g) { return over(g, R"({"view": "f024"})"); }},
    {"AnInspectionViewClosingNowhere",
     [](const std::string& g) { return over(g, R"({"view": "f19", "returnView": null})"); }},
    {"AReturnViewOffAnInspectionView",
     [](const std::string& g) { return over(g, R"({"returnView": "f1"})"); }},
    {"AScrollPastTheRow", [](const std::string& g) { return over(g, R"({"scroll": 2})"); }},
    {"ANegativeScroll", [](const std::string& g) { return over(g, R"({"scroll": -1})"); }},
    {"ANegativeClock", [](const std::string& g) { return over(g, R"({"clock": -5})"); }},
    {"AClockOfText", [](const std::string& g) { return over(g, R"({"clock": "61"})"); }},
    {"AHugeClock", [](const std::string& g) { return over(g, R"({"clock": 1e300})"); }},
    {"TooLong", [](const std::string& g) { return g + std::string(70000, ' '); }},
    {"NestedDeeply",
     [](const std::string&) { return std::string(60000, '[') + std::string(60000, ']'); }},
};

class SavedGameFile : public GameTest {
  protected:
    void SetUp() override { saveFile = freshSaveFile("hostile-save"); }
    // remove_all also deletes the folder of the AFolder row, and does not fail when nothing is at
    // the path.
    void TearDown() override {
        GameTest::TearDown();
        std::filesystem::remove_all(saveFile);
    }
};

// The parameter is added in a class of its own, so that the good-save test can use SavedGameFile
// without a table row.
class HostileSavedGame : public SavedGameFile, public ::testing::WithParamInterface<HostileSave> {};

TEST_P(HostileSavedGame, IsIgnoredAndTheStartScreenIsAsWithout) {
    const HostileSave& c = GetParam();
    // A Missing row passes through both branches and leaves the path empty. The stream is a
    // temporary, closed at the end of its statement, so the file is complete before the game
    // starts; binary mode keeps the bytes as the row made them.
    if (c.kind == HostileSave::File)
        std::ofstream(saveFile, std::ios::binary) << c.bytes(saveText(kGood));
    else if (c.kind == HostileSave::Folder)
        std::filesystem::create_directory(saveFile);
    startGame();
    auto s = state();
    EXPECT_EQ(s["screen"], "start");
    EXPECT_FALSE(s["saved"]);
    EXPECT_FALSE(visible("gameAll.contbtn"));
    EXPECT_DOUBLE_EQ(shell().getChildByName("playbtn")->x(), 555) << "PLAY alone, in its place";
    tap("gameAll.playbtn");
    tap("gameAll.skipbtn");
    // As long as the wait in enterRoom of the room harness, so that the play screen is set up
    // before its view and bar are read.
    wait(2600);
    // The good save would give view f24 and five items, so "main" and an empty bar show that no
    // part of it was taken over.
    EXPECT_EQ(state()["view"], "main");
    EXPECT_TRUE(state()["bar"].empty());
}

INSTANTIATE_TEST_SUITE_P(SavedGame, HostileSavedGame, ::testing::ValuesIn(kHostile), cases::byName);

// The save the hostile ones are made from is a save: CONTINUE beside PLAY enters it.
TEST_F(SavedGameFile, TheGoodSaveOfTheTableIsContinued) {
    std::ofstream(saveFile, std::ios::binary) << saveText(kGood);
    startGame();
    EXPECT_TRUE(state()["saved"]);
    ASSERT_TRUE(visible("gameAll.contbtn"));
    EXPECT_LT(shell().getChildByName("playbtn")->x(), 555) << "PLAY makes room for CONTINUE";
    tap("gameAll.contbtn");
    // 61 seconds are one minute and one second. The clock is read right after the tap, before the
    // wait below lets it run on.
    EXPECT_EQ(state()["clock"], "01:01");
    wait(2600);
    auto s = state();
    EXPECT_EQ(s["view"], "f24");
    // The bar lists its items in saved order, including those scrolled out of sight by the scroll
    // of 1.
    EXPECT_EQ(s["bar"],
              nlohmann::json::array({"Key1", "Polygon1", "Square1", "Letter1", "Letter2"}));
    EXPECT_EQ(s["placed"], nlohmann::json({{"wheel1_hitted", "Wheel2"}}));
    EXPECT_TRUE(s["store"]["wheel1_hitted"]);
}

} // namespace
