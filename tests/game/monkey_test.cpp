// A monkey in the room: seeded random taps, swipes, drags, several fingers, the back key and
// the background, in any order and at any speed. After every step no item is lost from the
// bar or listed twice and the drag flag never outlives its release; at the end, once every
// animation has had time to end, input is not left blocked.
#include "monkey/bar_groups.h"
#include "monkey/targets.h"
#include "room_harness.h"
#include "support/case_name.h"

#include <map>
#include <random>

namespace {

class Monkey : public RoomTest, public ::testing::WithParamInterface<unsigned> {
  protected:
    std::mt19937 rng;
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    eng::Point anywhere() {
        return {double(pick(game->stage().stageWidth())),
                double(pick(game->stage().stageHeight()))};
    }
    // A visible object of the play screen or the shell, to aim at what invites a tap.
    eng::Point somethingToTap() {
        eng::DisplayObject& from = pick(4) ? static_cast<eng::DisplayObject&>(games()) : shell();
        if (auto p = monkey::tappableIn(game->stage(), from, [&](int n) { return pick(n); }))
            return *p;
        return anywhere();
    }
    bool onExitButton(eng::Point p) {
        eng::DisplayObject* hit = game->stage().hitTest(p);
        return hit && hit->name == "exitBtn";
    }
    void checkBar(int step) {
        // While input is blocked a pick-up may be on its way into the bar.
        std::string problem = barProblem(bar(), !games().swipe);
        ASSERT_EQ(problem, "") << "at step " << step;
        ASSERT_EQ(placedProblem(bar()), "") << "at step " << step;
    }
};

TEST_P(Monkey, CannotLoseItemsOrLeaveInputBlocked) {
    rng.seed(GetParam());
    enterRoom();
    if (GetParam() % 2) { // half of the runs start in the middle of a game, with a full bar
        const std::pair<const char*, const char*> carried[] = {
            {"Box1", "box1_taken"},       {"Book1", "book1_taken"},
            {"Crayons", "crayons_taken"}, {"Paper4", "paper4_taken"},
            {"Letter1", "letter1_taken"}, {"Letter2", "letter2_taken"},
            {"Letter3", "letter3_taken"}, {"Wheel1", "wheel1_taken"},
            {"Circle1", "circle1_taken"}, {"Symbol1", "symbol1_taken"},
            {"Round2", "round2_taken"},   {"Square1", "square1_taken"}};
        for (auto [item, taken] : carried) {
            give(item);
            flag(taken) = true;
        }
    }
    auto& stage = game->stage();
    for (int step = 0; step < 1500 && !exited(); ++step) {
        // Dialogs and overlays are mostly closed again, so that the monkey plays on.
        const char* closers[] = {"gameAll.exitBg.conBtn", "gameAll.soundMc.cls",
                                 "gameAll.games.wthrough1.wclsBtn", "gameAll.games.HelpMc.clsBtn"};
        bool closed = false;
        for (const char* c : closers)
            if (!closed && visible(c) && pick(5) < 4) {
                tap(c);
                closed = true;
            }
        if (closed) continue;
        int what = pick(20);
        if (what < 8) {
            eng::Point p = pick(3) ? somethingToTap() : anywhere();
            if (onExitButton(p)) continue;
            stage.pointerDown(p);
            if (pick(4) == 0) wait(pick(600));
            stage.pointerUp(p);
        } else if (what < 11) {
            eng::Point a = anywhere(), b = anywhere();
            stage.touchBegin(a);
            stage.touchEnd(b);
        } else if (what < 15) {
            std::vector<std::string> held = bar();
            if (held.empty()) continue;
            eng::DisplayObject* item = games().barItem(held[size_t(pick(int(held.size())))]);
            if (!item->visibleOnStage()) continue; // hidden while it is inspected
            eng::Point from = item->visibleStageBounds().centre();
            eng::DisplayObject* target = find("gameAll.games.box1.mchit1");
            eng::Point to = target && pick(2) ? target->visibleStageBounds().centre() : anywhere();
            if (onExitButton(to)) continue;
            stage.pointerDown(from);
            int moves = 1 + pick(6);
            for (int i = 1; i <= moves; ++i)
                stage.pointerMove(
                    {from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves});
            if (pick(3) == 0) { // a second finger comes and goes meanwhile
                eng::Point other = somethingToTap();
                if (!onExitButton(other)) {
                    stage.pointerDown(other);
                    stage.pointerUp(other);
                }
            }
            stage.pointerUp(to);
            wait(2);
            ASSERT_FALSE(MyVar::IsClick) << "the drag flag outlived its release at step " << step;
        } else if (what == 15) {
            if (!visible("gameAll.exitBg.conBtn")) back(); // a second back leaves the game

        } else if (what == 16) {
            background();
            foreground();
        } else if (what == 17) {
            if (visible("gameAll.exitBg.conBtn")) tap("gameAll.exitBg.conBtn");
        } else {
            wait(pick(1500));
        }
        checkBar(step);
        if (::testing::Test::HasFatalFailure()) return;
    }
    ASSERT_FALSE(exited());
    // Let every animation end, clear any dialog, and the room must take input again.
    wait(5000);
    if (visible("gameAll.exitBg.conBtn")) tap("gameAll.exitBg.conBtn");
    if (!MyVar::Ziboicons_hitted) {
        EXPECT_FALSE(games().swipe) << "input left blocked";
    }
    EXPECT_FALSE(MyVar::IsClick);
    checkBar(-1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey, ::testing::Range(1u, 13u), cases::byName);

// The record of which object went into which slot, against the flags and the bar: each way it
// can go wrong is found.
TEST(PlacedRecord, DisagreeingWithTheFlagsOrTheBarIsFound) {
    struct Case {
        std::vector<const char*> filled;
        std::map<std::string, std::string> placed;
        std::vector<std::string> held;
        const char* problem; // "" when all is well
    };
    const Case cases[] = {
        {{"symbol1_hitted", "symbol2_hitted"},
         {{"symbol1_hitted", "Symbol3"}, {"symbol2_hitted", "Symbol1"}},
         {"Symbol2"},
         ""},
        {{"wheel1_hitted"}, {}, {}, "wheel1_hitted is filled but records no object"},
        {{}, {{"wheel1_hitted", "Wheel2"}}, {}, "wheel1_hitted records an object but is empty"},
        {{"ziboicon1_hitted"},
         {{"ziboicon1_hitted", "Symbol1"}},
         {},
         "ziboicon1_hitted holds Symbol1, not one of its group"},
        {{"symbol1_hitted", "symbol2_hitted"},
         {{"symbol1_hitted", "Symbol2"}, {"symbol2_hitted", "Symbol2"}},
         {},
         "Symbol2 placed twice"},
        {{"wheel1_hitted"},
         {{"wheel1_hitted", "Wheel2"}},
         {"Wheel2"},
         "Wheel2 placed in wheel1_hitted and still in the bar"},
        {{"key1_hitted"},
         {{"key1_hitted", "Key1"}},
         {},
         "a slot recorded that takes only one object"},
    };
    for (const Case& c : cases) {
        MyVar::resetch();
        for (const char* f : c.filled)
            *MyVar::flag(f) = true;
        MyVar::placed = c.placed;
        EXPECT_EQ(placedProblem(c.held), c.problem);
    }
    MyVar::resetch();
}

} // namespace
