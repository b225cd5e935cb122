// Several pointers on the stage at once (the mouse and fingers): each pointer's press, release
// and tap go by what that pointer pressed, every event carries its pointer, a drag follows
// only the pointer that started it, and the primary pointer is the one that came first.
#include "engine/core/stage.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

using cases::PrintTo; // rows print as their names

std::shared_ptr<Container> button(const std::string& name, double x, double y) {
    auto b = std::make_shared<Container>();
    b->name = name;
    b->setPos(x, y);
    auto s = std::make_shared<Shape>();
    Path p;
    p.cmds = {{PathCmd::Move, {{0, 0}}},
              {PathCmd::Line, {{50, 0}}},
              {PathCmd::Line, {{50, 50}}},
              {PathCmd::Line, {{0, 50}}},
              {PathCmd::Close, {}}};
    p.fill.kind = Paint::Solid;
    s->paths.push_back(p);
    b->addChild(s);
    return b;
}

struct Pointers : ::testing::Test {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(800, 480);
    std::shared_ptr<Container> a = button("a", 0, 0), b = button("b", 200, 0);
    std::vector<std::string> log;
    const Point onA{10, 10}, onB{210, 10}, nowhere{500, 400};
    Pointers() {
        stage->name = "stage";
        stage->addChild(a);
        stage->addChild(b);
        for (DisplayObject* o :
             {static_cast<DisplayObject*>(a.get()), static_cast<DisplayObject*>(b.get())})
            o->on("tap", "log", [this, o](Event& e) {
                log.push_back("tap " + o->name + " by " + std::to_string(e.pointer));
            });
    }
};

// Two pointers, each pressing and releasing where the case says, in the order it says.
struct TapCase {
    const char* name;
    struct Step {
        char what; // 'd' down, 'u' up
        int pointer;
        char on; // 'a', 'b' or ' ' for nothing
    };
    std::vector<Step> steps;
    std::vector<std::string> taps;
};
class PointerTaps : public Pointers, public ::testing::WithParamInterface<TapCase> {};

TEST_P(PointerTaps, GoByWhatEachPointerPressed) {
    for (const TapCase::Step& s : GetParam().steps) {
        Point p = s.on == 'a' ? onA : s.on == 'b' ? onB : nowhere;
        if (s.what == 'd')
            stage->pointerDown(p, s.pointer);
        else
            stage->pointerUp(p, s.pointer);
    }
    EXPECT_EQ(log, GetParam().taps);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, PointerTaps,
    ::testing::Values(
        // The first finger holds a, a second taps b meanwhile, then the first lifts on a.
        TapCase{"HoldAndTapAnother",
                {{'d', 1, 'a'}, {'d', 2, 'b'}, {'u', 2, 'b'}, {'u', 1, 'a'}},
                {"tap b by 2", "tap a by 1"}},
        // Lifted in the order they came down.
        TapCase{"Interleaved",
                {{'d', 1, 'a'}, {'d', 2, 'b'}, {'u', 1, 'a'}, {'u', 2, 'b'}},
                {"tap a by 1", "tap b by 2"}},
        // Each lifts on the other's button: no tap.
        TapCase{"Crossed", {{'d', 1, 'a'}, {'d', 2, 'b'}, {'u', 1, 'b'}, {'u', 2, 'a'}}, {}},
        // The mouse holds a while a finger presses and lifts off it elsewhere.
        TapCase{
            "MouseAndFinger",
            {{'d', kMousePointer, 'a'}, {'d', 3, 'a'}, {'u', 3, ' '}, {'u', kMousePointer, 'a'}},
            {"tap a by 0"}}),
    cases::byName);

TEST_F(Pointers, EveryTouchBeginAndEndReachesTheStageWithItsOwnPointAndPointer) {
    std::vector<std::string> seen;
    for (const char* type : {"touchBegin", "press", "move", "release", "touchEnd"})
        stage->on(type, "log", [&seen, type](Event& e) {
            seen.push_back(std::string(type) + " " + std::to_string(e.pointer) + " " +
                           std::to_string(int(e.stage.x)));
        });
    stage->pointerDown({100, 300}, 1);
    stage->pointerDown({400, 300}, 2);
    stage->pointerMove({450, 300}, 2);
    stage->pointerUp({120, 300}, 1);
    stage->pointerUp({450, 300}, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"touchBegin 1 100", "press 1 100", "touchBegin 2 400",
                                              "press 2 400", "move 2 450", "touchEnd 1 120",
                                              "release 1 120", "touchEnd 2 450", "release 2 450"}));
}

TEST_F(Pointers, ADragFollowsOnlyThePointerWhosePressStartedIt) {
    a->on("press", "drag", [this](Event&) { stage->startDrag(a.get()); });
    stage->pointerDown({10, 10}, 1);
    ASSERT_EQ(stage->dragged(), a.get());
    EXPECT_EQ(stage->dragPointer(), 1);
    stage->pointerDown({600, 300}, 2);
    stage->pointerMove({700, 400}, 2);
    stage->pointerMove({300, 100}); // the mouse, too
    EXPECT_EQ(a->x(), 0) << "other pointers leave it";
    stage->pointerUp({700, 400}, 2);
    stage->pointerMove({60, 30}, 1);
    EXPECT_EQ(a->x(), 50);
    EXPECT_EQ(a->y(), 20);
    stage->pointerUp({70, 30}, 1);
    EXPECT_EQ(a->x(), 60) << "its last move counts";
}

TEST_F(Pointers, ThePrimaryPointerIsTheOneThatCameWhileNoOtherWasDown) {
    stage->pointerMove({5, 5});
    EXPECT_EQ(stage->primaryPointer(), kMousePointer);
    stage->pointerDown({100, 100}, 1);
    stage->pointerDown({300, 300}, 2);
    stage->pointerMove({310, 310}, 2);
    EXPECT_EQ(stage->primaryPointer(), 1);
    EXPECT_EQ(stage->pointer().x, 100) << "the primary's place";
    EXPECT_EQ(stage->pointer(2).x, 310);
    EXPECT_TRUE(stage->pointerIsDown(2));
    stage->pointerUp({120, 100}, 1);
    EXPECT_FALSE(stage->pointerIsDown(1));
    EXPECT_EQ(stage->pointer().x, 120) << "where the primary lifted";
    stage->pointerMove({320, 320}, 2);
    EXPECT_EQ(stage->primaryPointer(), 1) << "a finger already down does not take it over";
    stage->pointerUp({320, 320}, 2);
    stage->pointerMove({40, 40});
    EXPECT_EQ(stage->primaryPointer(), kMousePointer) << "nothing down: the mouse's again";
    EXPECT_EQ(stage->pointer().x, 40);
}

} // namespace
