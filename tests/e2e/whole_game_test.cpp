// The whole game through the command line: tests/e2e/whole_game.txt plays from the start
// screen through every pick-up, door, lock, board, puzzle and placement to "cong", then
// starts a second game. The state lines along the way are checked here.
#include "run.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

std::vector<std::string> bar(const json& line) {
    return line["bar"].get<std::vector<std::string>>();
}

TEST(WholeGame, FromTheStartScreenToCongAndIntoASecondGame) {
    std::string script = std::string(SOURCE_DIR) + "/tests/e2e/whole_game.txt";
    RunResult r = runGame(
        {"--headless", "--script", script, "--probe-url", "http://127.0.0.1:9/amfphp/gateway.php"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = r.lines();
    ASSERT_EQ(lines.size(), 10u) << r.out;
    std::vector<json> s;
    for (auto& l : lines)
        s.push_back(json::parse(l));
    auto store = [&](size_t i, const char* f) { return s[i]["store"][f].get<bool>(); };

    // The letters gathered, the first square taken, the first clue read.
    EXPECT_EQ(bar(s[0]), (std::vector<std::string>{"Letter1", "Letter2", "Square1", "Letter3"}));
    EXPECT_TRUE(store(0, "Polygons1_hitted"));
    EXPECT_TRUE(store(0, "Clue1_check"));
    // The line puzzle solved and its square taken; the letters' square too.
    EXPECT_EQ(bar(s[1]), (std::vector<std::string>{"Square1", "Square3", "Square2"}));
    EXPECT_TRUE(store(1, "LineDone"));
    EXPECT_TRUE(store(1, "Line_Done"));
    EXPECT_TRUE(store(1, "Letters_hitted"));
    // The safe opened: its symbol joins the two objects of the box.
    EXPECT_EQ(bar(s[2]), (std::vector<std::string>{"Ziboicon1", "Symbol2", "Paper1", "Symbol1"}));
    EXPECT_TRUE(store(2, "Check1"));
    EXPECT_TRUE(store(2, "box_1_hitted"));
    // The blue note's lock takes the note; the book's cog and the cog panel.
    EXPECT_EQ(bar(s[3]), (std::vector<std::string>{"Ziboicon1", "Symbol2", "Symbol1", "Symbol3"}));
    EXPECT_TRUE(store(3, "Check2"));
    EXPECT_TRUE(store(3, "Wheels_hitted"));
    // Locks 3 and 4 by the green and red notes.
    EXPECT_EQ(bar(s[4]), (std::vector<std::string>{"Ziboicon1", "Ziboicon2", "Round1", "Round2"}));
    EXPECT_TRUE(store(4, "Check3"));
    EXPECT_TRUE(store(4, "Check4"));
    // The fruit puzzle painted: the colour card comes into the bar with the fifth clue.
    EXPECT_EQ(bar(s[5]).back(), "Colorclue");
    EXPECT_TRUE(store(5, "Clue5_check"));
    for (const char* f : {"Yfruit", "Vfruit", "Rfruit", "Ofruit", "crt1"})
        EXPECT_TRUE(store(5, f)) << f;
    // The fruit lock and the medallions: the three icons in hand.
    EXPECT_EQ(bar(s[6]), (std::vector<std::string>{"Ziboicon1", "Ziboicon2", "Ziboicon3"}));
    EXPECT_TRUE(store(6, "Check5"));
    EXPECT_TRUE(store(6, "Rounds_hitted"));
    // Out of the room.
    EXPECT_EQ(s[7]["screen"], "cong");
    EXPECT_TRUE(store(7, "Ziboicons_hitted"));
    EXPECT_GT(s[7]["store"]["gcount"].get<int>(), 100);
    json sounds = s[7]["sounds"];
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "con"), 2);
    // Play again: every flag cleared, and a new game from the start.
    EXPECT_EQ(s[8]["screen"], "start");
    for (auto& [name, v] : s[8]["store"].items())
        EXPECT_FALSE(v.is_boolean() && v.get<bool>()) << name;
    EXPECT_EQ(s[8]["store"]["gcount"], 0);
    EXPECT_EQ(s[9]["screen"], "game");
    EXPECT_EQ(s[9]["view"], "main");
    EXPECT_EQ(s[9]["clock"], "00:02");
    EXPECT_TRUE(bar(s[9]).empty());
}

} // namespace
