// Hit testing and pointer input: taps, bubbling, touches as one piece, release anywhere,
// dragging at the grab offset within bounds.
#include "engine/run/runtime.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

std::shared_ptr<Shape> square(double x, double y, double size) {
    auto s = std::make_shared<Shape>();
    Path p;
    p.cmds = {{PathCmd::Move, {{x, y}}},
              {PathCmd::Line, {{x + size, y}}},
              {PathCmd::Line, {{x + size, y + size}}},
              {PathCmd::Line, {{x, y + size}}},
              {PathCmd::Close, {}}};
    p.fill.kind = Paint::Solid;
    s->paths.push_back(p);
    return s;
}

std::shared_ptr<Container> button(const std::string& name, double x, double y) {
    auto b = std::make_shared<Container>();
    b->name = name;
    b->setPos(x, y);
    b->addChild(square(0, 0, 50));
    return b;
}

struct InputTest : ::testing::Test {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(800, 480);
    std::vector<std::string> log;
    void record(DisplayObject& o, const std::string& type) {
        o.on(type, "log", [this, type, &o](Event& e) {
            log.push_back(type + ":" + o.name + "<" + e.target->name);
        });
    }
    void tap(Point p) {
        stage->pointerDown(p);
        stage->pointerUp(p);
    }
};

TEST_F(InputTest, TapGoesToTheTopmostObjectAndBubblesToTheStage) {
    stage->name = "stage";
    auto panel = std::make_shared<Container>();
    panel->name = "panel";
    auto low = button("low", 100, 100), high = button("high", 120, 120);
    panel->addChild(low);
    panel->addChild(high);
    stage->addChild(panel);
    for (auto* o :
         {static_cast<DisplayObject*>(low.get()), static_cast<DisplayObject*>(high.get()),
          static_cast<DisplayObject*>(panel.get()), static_cast<DisplayObject*>(stage.get())})
        record(*o, "tap");
    tap({130, 130});
    EXPECT_EQ(log, (std::vector<std::string>{"tap:high<high", "tap:panel<high", "tap:stage<high"}));
    log.clear();
    tap({105, 105});
    EXPECT_EQ(log.front(), "tap:low<low");
    log.clear();
    high->setVisible(false);
    tap({130, 130});
    EXPECT_EQ(log.front(), "tap:low<low") << "invisible objects are not hit";
    log.clear();
    tap({700, 400});
    EXPECT_EQ(log, std::vector<std::string>{"tap:stage<stage"});
}

TEST_F(InputTest, PressAndReleaseOnDifferentObjectsIsNoTap) {
    auto a = button("a", 0, 0), b = button("b", 200, 0);
    stage->addChild(a);
    stage->addChild(b);
    record(*a, "tap");
    record(*b, "tap");
    record(*b, "release");
    record(*stage, "release");
    stage->pointerDown({10, 10});
    stage->pointerUp({210, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"release:b<b", "release:<b"}));
}

TEST_F(InputTest, HitFollowsShapesExactlyThroughTransforms) {
    auto b = button("b", 100, 100);
    b->setScaleX(2);
    b->setRotation(90); // the square now covers x 0..100 (left of 100), y 100..200
    stage->addChild(b);
    EXPECT_EQ(stage->hitTest({60, 150}), b.get());
    EXPECT_EQ(stage->hitTest({110, 150}), nullptr);
    Rect r = b->getBounds(nullptr);
    EXPECT_NEAR(r.x, 50, 1e-9);
    EXPECT_NEAR(r.w, 50, 1e-9);
    EXPECT_NEAR(r.h, 100, 1e-9);
}

TEST_F(InputTest, ContainerThatTakesTouchesAsOnePieceIsTheTarget) {
    auto outer = std::make_shared<Container>();
    outer->name = "outer";
    auto inner = button("inner", 0, 0);
    outer->addChild(inner);
    stage->addChild(outer);
    EXPECT_EQ(stage->hitTest({10, 10}), inner.get());
    outer->mouseChildren = false;
    EXPECT_EQ(stage->hitTest({10, 10}), outer.get());
    outer->mouseChildren = true;
    inner->mouseEnabled = false;
    EXPECT_EQ(stage->hitTest({10, 10}), outer.get()) << "a disabled container passes to its parent";
}

TEST_F(InputTest, DragKeepsTheGrabOffsetAndStaysInItsRectangle) {
    auto track = std::make_shared<Container>();
    track->setPos(100, 100);
    auto knob = button("knob", 20, 0);
    track->addChild(knob);
    stage->addChild(track);
    knob->on("press", "drag", [&](Event&) { stage->startDrag(knob.get(), Rect{0, 0, 200, 0}); });
    stage->pointerDown({125, 110}); // 5 px into the knob
    stage->pointerMove({175, 140});
    EXPECT_DOUBLE_EQ(knob->x(), 70);
    EXPECT_DOUBLE_EQ(knob->y(), 0) << "the rectangle has no height";
    stage->pointerMove({900, 110});
    EXPECT_DOUBLE_EQ(knob->x(), 200);
    stage->pointerMove({0, 110});
    EXPECT_DOUBLE_EQ(knob->x(), 0);
    stage->stopDrag();
    stage->pointerMove({200, 110});
    EXPECT_DOUBLE_EQ(knob->x(), 0);
}

TEST_F(InputTest, HandlerRemovingItsTargetDuringBubblingIsSafe) {
    auto panel = std::make_shared<Container>();
    auto b = button("b", 0, 0);
    panel->addChild(b);
    stage->addChild(panel);
    int panelTaps = 0;
    DisplayObject* raw = b.get();
    b->on("tap", "remove", [&panel, raw](Event&) { panel->removeChild(raw); });
    panel->on("tap", "count", [&](Event&) { ++panelTaps; });
    std::weak_ptr<Container> weak = b;
    b.reset();
    tap({10, 10});
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(panelTaps, 1);
}

TEST_F(InputTest, SwipeIsOnlyTouchBeginAndEndWithPositions) {
    std::vector<Point> at;
    stage->on("touchBegin", "b", [&](Event& e) { at.push_back(e.stage); });
    stage->on("touchEnd", "e", [&](Event& e) { at.push_back(e.stage); });
    int presses = 0;
    stage->on("press", "p", [&](Event&) { ++presses; });
    stage->touchBegin({500, 200});
    stage->touchEnd({100, 210});
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0].x, 500);
    EXPECT_EQ(at[1].x, 100);
    EXPECT_EQ(presses, 0);
}

} // namespace

TEST_F(InputTest, MovesBubbleThroughTheObjectUnderThePointerWhileOneListens) {
    auto pad = button("pad", 0, 0);
    stage->addChild(pad);
    std::vector<std::string> seen;
    stage->on("move", "stage", [&](Event& e) { seen.push_back("stage:" + e.target->name); });
    stage->pointerMove({10, 10});
    ASSERT_EQ(seen.size(), 1u) << "the stage hears every move";
    pad->on("move", "pad", [&](Event&) { seen.push_back("pad"); });
    stage->pointerMove({10, 10});
    EXPECT_EQ(seen.back(), "stage:pad");
    EXPECT_EQ(seen[seen.size() - 2], "pad");
    pad->off("move", "pad");
    seen.clear();
    stage->pointerMove({10, 10});
    EXPECT_EQ(seen, std::vector<std::string>{"stage:"}) << "no listener below: the stage alone";
    pad->on("move", "pad", [&](Event&) { seen.push_back("pad"); });
    pad->removeFromParent();
    pad.reset(); // a listener that goes away with its object
    seen.clear();
    stage->pointerMove({10, 10});
    EXPECT_EQ(seen, std::vector<std::string>{"stage:"});
}
