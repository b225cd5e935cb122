// A game closed part-way and continued in a new run: tests/e2e/whole_game.txt is cut at a few
// points; a first run plays up to the cut with --save FILE and ends there, a second run with
// the same file taps CONTINUE on the start screen and plays the rest of the script to "cong".
#include "run.h"
#include "support/case_name.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

using cases::PrintTo; // rows print as their names

struct Cut {
    const char* label;
    const char* after; // the script's line the first run plays up to
    int more;          // and this many lines after it
};

const Cut kCuts[] = {
    {"AfterTheFirstPickUp", "tap gameAll.games.@Symbol7copy_342.key1", 1},
    {"WithADoorOpen", "tap gameAll.games.@ClockHolder.@Symbol45copy3_364.Move2", 1},
    {"WithABoardHalfFilled", "drag gameAll.games.speedControl.Letter2 gameAll.games.box1.mchit1",
     1},
    {"OnTheLinePuzzlesView", "tap gameAll.games.mv8", 0},
    {"InTheFruitPuzzle", "tap gameAll.games.box1.b2", 1},
    {"AfterTheFruitPuzzle", "tap gameAll.games.box1.d2", 2},
};

class Resume : public ::testing::TestWithParam<Cut> {};

std::vector<std::string> scriptLines() {
    std::istringstream in(readAll(std::string(SOURCE_DIR) + "/tests/e2e/whole_game.txt"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

std::string joined(std::vector<std::string>::const_iterator from,
                   std::vector<std::string>::const_iterator to) {
    std::string text;
    for (; from != to; ++from)
        text += *from + "\n";
    return text;
}

std::vector<json> states(const RunResult& r) {
    std::vector<json> s;
    for (auto& l : r.lines())
        s.push_back(json::parse(l));
    return s;
}

RunResult play(const std::string& name, const std::string& text, const std::string& save) {
    return runGame({"--headless", "--script", writeTemp(name, text), "--save", save, "--probe-url",
                    "http://127.0.0.1:9/amfphp/gateway.php"});
}

TEST_P(Resume, TheSecondRunContinuesAsTheFirstLeftOffAndPlaysToCong) {
    const Cut& cut = GetParam();
    const std::vector<std::string> lines = scriptLines();
    auto at = std::find(lines.begin(), lines.end(), cut.after);
    ASSERT_NE(at, lines.end()) << cut.after;
    const auto split = at + 1 + cut.more;
    const std::string save = writeTemp(std::string(cut.label) + ".json", "");
    std::filesystem::remove(save);

    RunResult first =
        play(std::string(cut.label) + "-1.txt", joined(lines.begin(), split) + "state\n", save);
    ASSERT_EQ(first.status, 0) << first.err;
    const json left = states(first).back();
    ASSERT_EQ(left["screen"], "game");
    EXPECT_TRUE(left["saved"]);
    ASSERT_TRUE(std::filesystem::is_regular_file(save));

    RunResult second = play(std::string(cut.label) + "-2.txt",
                            "frames 3\nstate\ntap gameAll.contbtn\nstate\nwait 2600\n" +
                                joined(split, lines.end()),
                            save);
    ASSERT_EQ(second.status, 0) << second.err;
    const std::vector<json> s = states(second);
    ASSERT_GE(s.size(), 3u) << second.out;
    EXPECT_EQ(s[0]["screen"], "start");
    EXPECT_TRUE(s[0]["saved"]);

    // The room as it was left: the view, the bar in its order, every flag, every slot's object
    // and the clock.
    const json& entered = s[1];
    EXPECT_EQ(entered["screen"], "game");
    EXPECT_EQ(entered["view"], left["view"]);
    EXPECT_EQ(entered["bar"], left["bar"]);
    EXPECT_EQ(entered["placed"], left["placed"]);
    json a = left["store"], b = entered["store"];
    EXPECT_EQ(b["gcount"].get<int>() - a["gcount"].get<int>(), 0) << "the clock goes on from there";
    for (json* store : {&a, &b})
        for (const char* field : {"cframe", "gcount"})
            store->erase(field);
    EXPECT_EQ(a, b);
    if (left["view"] == "f34") {
        EXPECT_EQ(entered["store"]["cframe"], left["store"]["cframe"])
            << "it closes to where it did";
    }

    // The rest of the game, to its end: "cong" forgets the saved game.
    auto cong =
        std::find_if(s.begin(), s.end(), [](const json& j) { return j["screen"] == "cong"; });
    ASSERT_NE(cong, s.end()) << second.out;
    EXPECT_TRUE((*cong)["store"]["Ziboicons_hitted"]);
    EXPECT_FALSE((*cong)["saved"]);
    EXPECT_FALSE(s.back()["saved"]) << "a second game has nothing kept until it makes progress";
    // The run ends in the second game, which is kept as it ends: a game with no progress.
    const json kept = json::parse(readAll(save));
    EXPECT_TRUE(kept["flags"].empty()) << kept.dump();
    EXPECT_TRUE(kept["bar"].empty()) << kept.dump();
}

INSTANTIATE_TEST_SUITE_P(WholeGame, Resume, ::testing::ValuesIn(kCuts), cases::byName);

} // namespace
