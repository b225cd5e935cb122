// The first steps of a game through the command line: the key from its cabinet, the cupboard
// it opens, both polygons, the board they complete and the square behind it; then the disc
// that opens the cabinet of the box, the box opened and emptied, and the book opened and
// emptied. Every pick-up is followed by a state line, which must show the bar and the flags
// the room's rules predict.
#include "run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

using nlohmann::json;

namespace {

const char* kScript = R"(# from the start screen to the first square
frames 3
tap gameAll.playbtn
tap gameAll.skipbtn
wait 2600
tap gameAll.games.mv1
tap gameAll.games.@Symbol7copy_342.Move1
wait 400
tap gameAll.games.@Symbol7copy_342.key1
wait 1200
state
tap gameAll.games.downbtn
tap gameAll.games.rightbtn
tap gameAll.games.mv7
drag gameAll.games.speedControl.Key1 gameAll.games.box1.mchit1
wait 1500
tap gameAll.games.box1.polygon1
wait 1200
state
tap gameAll.games.downbtn
tap gameAll.games.rightbtn
tap gameAll.games.mv14
tap gameAll.games.polygon2
wait 1000
state
tap gameAll.games.downbtn
tap gameAll.games.rightbtn
tap gameAll.games.mv21
drag gameAll.games.speedControl.Polygon1 gameAll.games.box1.mchit1
wait 1000
drag gameAll.games.speedControl.Polygon2 gameAll.games.box1.mchit1
wait 2000
tap gameAll.games.box1.*.square1
wait 1500
state
tap gameAll.games.downbtn
tap gameAll.games.leftbtn
tap gameAll.games.leftbtn
tap gameAll.games.mv10
tap gameAll.games.circle1
wait 1200
tap gameAll.games.downbtn
tap gameAll.games.rightbtn
tap gameAll.games.mv17
drag gameAll.games.speedControl.Circle1 gameAll.games.box1.mchit1
wait 1500
tap gameAll.games.box1.*.box1
wait 1500
state
tap gameAll.games.speedControl.Box1
drag gameAll.games.speedControl.Box1 gameAll.games.box1.mchit1
wait 1000
tap gameAll.games.box1.*.symbol2
wait 1000
state
tap gameAll.games.box1.*.paper1
wait 1000
state
tap gameAll.games.downbtn
tap gameAll.games.leftbtn
tap gameAll.games.mv11
tap gameAll.games.book1
wait 1200
tap gameAll.games.speedControl.Book1
drag gameAll.games.speedControl.Book1 gameAll.games.box1.mchit1
wait 4000
tap gameAll.games.box1.*.wheel2
wait 1000
state
)";

// The flags that are true, by name.
std::set<std::string> setFlags(const json& line) {
    std::set<std::string> out;
    for (auto& [name, v] : line["store"].items())
        if (v.is_boolean() && v.get<bool>()) out.insert(name);
    return out;
}

TEST(RoomScenario, KeyDoorPolygonsAndTheFirstSquare) {
    RunResult r = runGame({"--headless", "--script", writeTemp("room.txt", kScript), "--probe-url",
                           "http://127.0.0.1:9/amfphp/gateway.php"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = r.lines();
    ASSERT_EQ(lines.size(), 8u) << r.out;
    std::vector<json> s;
    for (auto& l : lines)
        s.push_back(json::parse(l));

    EXPECT_EQ(s[0]["view"], "f4");
    EXPECT_EQ(s[0]["bar"], json::array({"Key1"}));
    EXPECT_EQ(setFlags(s[0]), (std::set<std::string>{"Move1", "key1_taken"}));
    EXPECT_EQ(s[0]["sounds"], json::array({"bg", "door", "collect", "door"}));

    EXPECT_EQ(s[1]["view"], "f5");
    EXPECT_EQ(s[1]["bar"], json::array({"Polygon1"}));
    EXPECT_EQ(setFlags(s[1]),
              (std::set<std::string>{"Move1", "key1_taken", "key1_hitted", "polygon1_taken"}));
    EXPECT_EQ(s[1]["sounds"],
              json::array({"Arrowsnd", "Arrowsnd", "fix", "key", "door", "collect", "door"}));

    EXPECT_EQ(s[2]["view"], "f6");
    EXPECT_EQ(s[2]["bar"], json::array({"Polygon1", "Polygon2"}));
    EXPECT_TRUE(s[2]["store"]["polygon2_taken"]);

    EXPECT_EQ(s[3]["view"], "f7");
    EXPECT_EQ(s[3]["bar"], json::array({"Square1"}));
    EXPECT_EQ(setFlags(s[3]),
              (std::set<std::string>{"Move1", "key1_taken", "key1_hitted", "polygon1_taken",
                                     "polygon2_taken", "polygon1_hitted", "polygon2_hitted",
                                     "Polygons_hitted", "Polygons1_hitted", "square1_taken"}));
    EXPECT_FALSE(s[3]["store"]["IsClick"]);
    EXPECT_NE(s[3]["clock"], "00:00");

    // The disc opens the cabinet of the box; the box is taken.
    EXPECT_EQ(s[4]["view"], "f18");
    EXPECT_EQ(s[4]["bar"], json::array({"Square1", "Box1"}));
    for (const char* f : {"circle1_taken", "circle_hitted", "circle1_hitted", "box1_taken"})
        EXPECT_TRUE(s[4]["store"][f]) << f;
    // Opened in its own view: one object taken, the box stays with the other inside.
    EXPECT_EQ(s[5]["view"], "f19");
    EXPECT_EQ(s[5]["bar"], json::array({"Square1", "Box1", "Symbol2"}));
    EXPECT_TRUE(s[5]["store"]["box1_hitted"]);
    EXPECT_TRUE(s[5]["store"]["box_1_hitted"]);
    EXPECT_EQ(s[5]["store"]["cframe"], 20);
    // Both taken: the box leaves the bar and the view returns.
    EXPECT_EQ(s[6]["view"], "f18");
    EXPECT_EQ(s[6]["bar"], json::array({"Square1", "Symbol2", "Paper1"}));
    // The book, opened and emptied likewise.
    EXPECT_EQ(s[7]["view"], "f22");
    EXPECT_EQ(s[7]["bar"], json::array({"Square1", "Symbol2", "Paper1", "Wheel2"}));
    for (const char* f : {"book1_taken", "book1_hitted", "book_1_hitted", "wheel2_taken"})
        EXPECT_TRUE(s[7]["store"][f]) << f;
}

} // namespace
