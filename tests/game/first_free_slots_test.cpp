// Boards that take any of their objects in the first free slot: each slot shows the object
// dropped into it, not the one it is named after, in the close-up while it lands and once it
// rests, after the view is entered again and on the wall that shows the board; the store
// records which object went where, the state line tells it, and play again forgets it.
#include "room_harness.h"
#include "support/case_name.h"

#include <string>
#include <vector>

namespace {

using cases::PrintTo; // rows print as their names

struct FirstFreeBoard {
    const char* view;
    const char* wall;                // the wall that shows the board
    std::vector<const char*> flags;  // each slot's placed flag, in slot order
    std::vector<const char*> parts;  // ... its placement in the close-up
    std::vector<const char*> onWall; // ... its picture on the wall
    std::vector<const char*> drops;  // the objects, in an order unlike the slots'
    std::string name;
};

class FirstFreeSlots : public RoomTest, public ::testing::WithParamInterface<FirstFreeBoard> {
  protected:
    // The pictures that show in a slot: the visible ones among its pictures of every object.
    std::vector<std::string> shownIn(const std::string& slot) {
        std::vector<std::string> out;
        eng::DisplayObject* pictures = find(slot + ".picture");
        if (!pictures || !pictures->asContainer()) return out;
        for (auto& p : pictures->asContainer()->children())
            if (p->visibleOnStage()) out.push_back(p->name);
        return out;
    }
    std::vector<std::string> only(const char* item) { return {item}; }
    std::string part(const char* name) { return std::string("gameAll.games.box1.") + name; }
};

TEST_P(FirstFreeSlots, EachSlotShowsTheObjectDroppedIntoIt) {
    const FirstFreeBoard& b = GetParam();
    const size_t last = b.flags.size() - 1;
    enterRoom();
    for (const char* item : b.drops)
        give(item);
    go(b.view);
    nlohmann::json placed = nlohmann::json::object();
    for (size_t i = 0; i < last; ++i) {
        drag(std::string("gameAll.games.speedControl.") + b.drops[i], "gameAll.games.box1.mchit1");
        EXPECT_TRUE(flag(b.flags[i])) << b.drops[i] << " fills the first free slot";
        EXPECT_FALSE(flag(b.flags[i + 1]));
        EXPECT_EQ(shownIn(part(b.parts[i])), only(b.drops[i])) << "while it lands";
        placed[b.flags[i]] = b.drops[i];
        wait(1000);
    }
    EXPECT_EQ(state()["placed"], placed);
    EXPECT_EQ(nlohmann::json(MyVar::placed), placed);
    EXPECT_EQ(state()["store"].count("placed"), 0u) << "the store line keeps to the flags";

    auto everySlotShowsItsObject = [&](const std::string& where,
                                       const std::vector<const char*>& slots,
                                       const std::function<std::string(const char*)>& path) {
        for (size_t i = 0; i < last; ++i)
            EXPECT_EQ(shownIn(path(slots[i])), only(b.drops[i])) << where << ", slot " << i + 1;
        EXPECT_TRUE(shownIn(path(slots[last])).empty()) << where << ": the free slot is empty";
    };
    auto inCloseUp = [&](const char* p) { return part(p); };
    everySlotShowsItsObject("at rest", b.parts, inCloseUp);
    go(b.view);
    everySlotShowsItsObject("entered again", b.parts, inCloseUp);
    go(b.wall);
    everySlotShowsItsObject(std::string("on the wall ") + b.wall, b.onWall,
                            [](const char* p) { return std::string(p); });

    go(b.view);
    drag(std::string("gameAll.games.speedControl.") + b.drops[last], "gameAll.games.box1.mchit1");
    EXPECT_TRUE(flag(b.flags[last]));
    EXPECT_EQ(shownIn(part(b.parts[last])), only(b.drops[last])) << "the last one, landing";
    placed[b.flags[last]] = b.drops[last];
    EXPECT_EQ(state()["placed"], placed);

    showScreen("cong");
    tap("gameAll.plyAgain");
    EXPECT_TRUE(MyVar::placed.empty());
    EXPECT_EQ(state()["placed"], nlohmann::json::object()) << "play again forgets it";
}

INSTANTIATE_TEST_SUITE_P(
    Boards, FirstFreeSlots,
    ::testing::Values(FirstFreeBoard{"f24",
                                     "main",
                                     {"wheel1_hitted", "wheel2_hitted"},
                                     {"box2", "box3"},
                                     {"gameAll.games.@ghjfjghkj_53.@Symbol75_55",
                                      "gameAll.games.@ghjfjghkj_53.@Symbol80_54"},
                                     {"Wheel2", "Wheel1"},
                                     "Gears"},
                      FirstFreeBoard{"f25",
                                     "f2",
                                     {"symbol1_hitted", "symbol2_hitted", "symbol3_hitted"},
                                     {"box2", "box3", "box4"},
                                     {"gameAll.games.@hlhljl_279.@dh_282",
                                      "gameAll.games.@hlhljl_279.@fj_283",
                                      "gameAll.games.@hlhljl_279.@fhj_284"},
                                     {"Symbol3", "Symbol1", "Symbol2"},
                                     "Suits"},
                      FirstFreeBoard{"f37",
                                     "main",
                                     {"ziboicon1_hitted", "ziboicon2_hitted", "ziboicon3_hitted"},
                                     {"box2", "box3", "box4"},
                                     {"gameAll.games.@Symbol164_66.*.@hjlkhjl_39",
                                      "gameAll.games.@Symbol164_66.*.@khj_42",
                                      "gameAll.games.@Symbol164_66.*.@fhkjgh_43"},
                                     {"Ziboicon3", "Ziboicon1", "Ziboicon2"},
                                     "Icons"}),
    cases::byName);

} // namespace
