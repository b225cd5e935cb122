// The number locks: each opens on its code once its clue is known, hands its clue item out of
// the bar, and shows its compartment half a second later, whose door then opens by itself.
#include "room_harness.h"
#include "support/case_name.h"

#include <algorithm>

namespace {

using cases::PrintTo; // rows print as their names

struct LockCase {
    const char* label;
    const char* view;
    const char* cls;
    std::vector<int> code; // the frame each wheel must show, from m1
    const char* clue;
    const char* solved;
    const char* item; // taken out of the bar, or nullptr
    const char* doorFlag;
};

class Locks : public RoomTest, public ::testing::WithParamInterface<LockCase> {
  protected:
    std::string wheel(const LockCase& c, size_t i) {
        return std::string("gameAll.games.@") + c.cls + ".m" + std::to_string(i + 1);
    }
    // Taps every wheel on to its frame, without waiting between the taps.
    void setCode(const LockCase& c) {
        for (size_t i = 0; i < c.code.size(); ++i)
            for (int t = 1; t < c.code[i]; ++t)
                touch(centre(wheel(c, i)));
    }
};

TEST_P(Locks, OpenOnTheirCodeOnceTheClueIsKnown) {
    const LockCase& c = GetParam();
    enterRoom();
    if (c.item) give(c.item);
    give("Key1");
    flag(c.clue) = true;
    go(c.view);
    sounds();
    setCode(c);
    EXPECT_TRUE(flag(c.solved));
    std::vector<std::string> s = sounds();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[s.size() - 2], "butsound");
    EXPECT_EQ(s.back(), "puzzle fix");
    EXPECT_TRUE(games().swipe) << "input blocked from the winning tap";
    if (c.item) {
        EXPECT_EQ(bar(), std::vector<std::string>{"Key1"}) << "its clue item leaves the bar";
    }
    auto* lock = dynamic_cast<eng::Clip*>(find(std::string("gameAll.games.@") + c.cls));
    wait(450);
    EXPECT_EQ(lock->currentFrame(), 1);
    touch(centre(wheel(c, 0)));
    EXPECT_TRUE(sounds().empty()) << "no wheel reacts once solved";
    wait(100);
    EXPECT_EQ(lock->currentFrame(), 2);
    EXPECT_TRUE(games().swipe) << "until the door inside has opened";
    wait(1000);
    EXPECT_FALSE(games().swipe);
    EXPECT_TRUE(flag(c.doorFlag));
    // Entering the view of a solved lock shows the open compartment at once, silently.
    go("main");
    sounds();
    go(c.view);
    EXPECT_EQ(
        dynamic_cast<eng::Clip*>(find(std::string("gameAll.games.@") + c.cls))->currentFrame(), 2);
    EXPECT_TRUE(sounds().empty());
    EXPECT_FALSE(games().swipe);
}

TEST_P(Locks, TheRightCodeBeforeTheClueDoesNothingAndReentryStartsAgain) {
    const LockCase& c = GetParam();
    enterRoom();
    go(c.view);
    setCode(c);
    EXPECT_FALSE(flag(c.solved));
    EXPECT_FALSE(games().swipe);
    flag(c.clue) = true; // found later: the lock does not open by itself
    wait(600);
    EXPECT_FALSE(flag(c.solved));
    go("main");
    go(c.view);
    for (size_t i = 0; i < c.code.size(); ++i)
        EXPECT_EQ(dynamic_cast<eng::Clip*>(find(wheel(c, i)))->currentFrame(), 1);
    setCode(c);
    EXPECT_TRUE(flag(c.solved));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Locks,
    ::testing::Values(
        LockCase{"Safe",
                 "f16",
                 "Symbol77_391",
                 {3, 7, 6, 3, 2},
                 "Clue1_check",
                 "Check1",
                 nullptr,
                 "Check_1"},
        LockCase{"SafeWithItsLastWheelOnTwelve",
                 "f16",
                 "Symbol77_391",
                 {3, 7, 6, 3, 12},
                 "Clue1_check",
                 "Check1",
                 nullptr,
                 "Check_1"},
        LockCase{"RedBox",
                 "f21",
                 "Symbol92copy_415",
                 {10, 11, 7},
                 "Clue2_check",
                 "Check2",
                 "Paper1",
                 "Check_2"},
        LockCase{
            "TealBox", "f28", "hlhk_447", {4, 7}, "Clue3_check", "Check3", "Paper2", "Check_3"},
        LockCase{"GreenBox",
                 "f31",
                 "dzgxg_455",
                 {9, 8, 5},
                 "Clue4_check",
                 "Check4",
                 "Paper3",
                 "Check_4"},
        LockCase{"FruitBox",
                 "f35",
                 "gjf_491",
                 {4, 5, 3, 2},
                 "Clue5_check",
                 "Check5",
                 "Colorclue",
                 "Check_5"}),
    cases::byName);

using LockWheels = RoomTest;

TEST_F(LockWheels, AWheelOnItsLastFrameStaysThereButStillSoundsAndTests) {
    enterRoom();
    go("f28");
    const std::string m1 = "gameAll.games.@hlhk_447.m1";
    auto* w = dynamic_cast<eng::Clip*>(find(m1));
    for (int i = 0; i < 20; ++i)
        touch(centre(m1));
    EXPECT_EQ(w->currentFrame(), w->totalFrames());
    sounds();
    touch(centre(m1));
    EXPECT_EQ(w->currentFrame(), w->totalFrames());
    EXPECT_EQ(sounds(), std::vector<std::string>{"butsound"});
}

} // namespace
