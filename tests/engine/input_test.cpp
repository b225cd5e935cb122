// Hit testing and pointer input: taps, bubbling, touches as one piece, release anywhere,
// dragging at the grab offset within bounds.
#include "engine/platform/platform_impl.h"
#include "engine/run/runtime.h"

#include <functional>
#include <gtest/gtest.h>

using namespace eng;

namespace {

// Builds a closed path in the shape's own coordinates. Only the fill's kind is set, since these
// tests never draw: the filled area matters as the region a pointer can hit.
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

// The name and position sit on the container, while the 50 by 50 square inside has no name. A
// button at (100, 100) thus covers 100 to 150 on both axes of its parent, and the tests expect the
// container, not the square, as the target.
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
    // Logs "type:listener<target", so one string shows both who heard the event and where it
    // landed. The handler keeps references to the fixture and to `o`, so both must outlive any
    // event sent to it.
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
    // The squares overlap from 120 to 150 on both axes: (130, 130) lies in both and (105, 105)
    // only in `low`. `high` is added last and so lies on top.
    auto low = button("low", 100, 100), high = button("high", 120, 120);
    panel->addChild(low);
    panel->addChild(high);
    stage->addChild(panel);
    // The casts give the braced list a single element type; without them the loop could not deduce
    // one from Container and Stage pointers.
    for (auto* o :
         {static_cast<DisplayObject*>(low.get()), static_cast<DisplayObject*>(high.get()),
          static_cast<DisplayObject*>(panel.get()), static_cast<DisplayObject*>(stage.get())})
        record(*o, "tap");
    tap({130, 130});
    // The order matters as well: the object hit comes first, then its parents up to the stage, and
    // the target stays `high` all the way.
    EXPECT_EQ(log, (std::vector<std::string>{"tap:high<high", "tap:panel<high", "tap:stage<high"}));
    log.clear();
    tap({105, 105});
    EXPECT_EQ(log.front(), "tap:low<low");
    log.clear();
    high->setVisible(false);
    tap({130, 130});
    EXPECT_EQ(log.front(), "tap:low<low") << "invisible objects are not hit";
    log.clear();
    // No object lies here, so the stage itself becomes the target.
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
    // The release goes to what lies under the pointer when it is let go, whatever was pressed, and
    // bubbles from there. The stage has no name in this test, hence the empty listener in
    // "release:<b".
    EXPECT_EQ(log, (std::vector<std::string>{"release:b<b", "release:<b"}));
}

TEST_F(InputTest, HitFollowsShapesExactlyThroughTransforms) {
    auto b = button("b", 100, 100);
    b->setScaleX(2);
    b->setRotation(90); // the square now covers x 0..100 (left of 100), y 100..200
    stage->addChild(b);
    // Scaling comes first and makes the square 100 wide and 50 high; the quarter turn then swings
    // it to the left of its origin and down. On the stage it spans x 50 to 100 and y 100 to 200,
    // so (60, 150) is inside and (110, 150) is outside.
    EXPECT_EQ(stage->hitTest({60, 150}), b.get());
    // Over empty stage the hit test gives null, although a tap there is still delivered to the
    // stage.
    EXPECT_EQ(stage->hitTest({110, 150}), nullptr);
    // A null reference object asks for the bounds in stage coordinates. The comparisons allow a
    // tiny error because the rotation works in floating point.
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
    // With its children closed to touches, the container is still hit through the child's area but
    // becomes the target itself.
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
    // The drag begins inside the press handler, while the pointer is still at the point of the
    // press, and the grab offset is taken from there. The rectangle limits the knob's position in
    // the track's coordinates, not the stage's.
    knob->on("press", "drag", [&](Event&) { stage->startDrag(knob.get(), Rect{0, 0, 200, 0}); });
    stage->pointerDown({125, 110}); // 5 px into the knob
    stage->pointerMove({175, 140});
    // The track starts at 100 and the grab is 5 into the knob, so 175 - 100 - 5 = 70. Vertically
    // the same sum gives 140 - 100 - 10 = 30, which the rectangle's zero height holds at 0.
    EXPECT_DOUBLE_EQ(knob->x(), 70);
    EXPECT_DOUBLE_EQ(knob->y(), 0) << "the rectangle has no height";
    // Unbounded, this would put the knob at 795, and the move to 0 below at -105; they stop at the
    // two ends, 200 and 0.
    stage->pointerMove({900, 110});
    EXPECT_DOUBLE_EQ(knob->x(), 200);
    stage->pointerMove({0, 110});
    EXPECT_DOUBLE_EQ(knob->x(), 0);
    stage->stopDrag();
    // Were the drag still on, this move would put the knob at 95.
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
    // The handler holds a raw pointer on purpose: a shared one, stored in the button's own
    // handler, would keep the button alive and the weak pointer below could not expire.
    b->on("tap", "remove", [&panel, raw](Event&) { panel->removeChild(raw); });
    panel->on("tap", "count", [&](Event&) { ++panelTaps; });
    std::weak_ptr<Container> weak = b;
    // From here the panel is the button's only lasting owner, so the handler gives up that
    // ownership in the middle of the dispatch. The tap must still go on to the panel, and the
    // button must be gone once the dispatch ends.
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
    // Stops the test here if an event is lost, as the next lines index into the list.
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0].x, 500);
    EXPECT_EQ(at[1].x, 100);
    EXPECT_EQ(presses, 0);
}

// The desktop's ways in: a panel on the stage holds a button; each case arranges the tree, then
// the hand cursor, a key standing for the button and the wheel over it follow the hit rules.
struct DesktopWays {
    // These tests go through a table of cases and need a fresh tree for each one, which a fixture
    // built once per test would not give.
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(800, 480);
    std::vector<std::string> log;
    void record(DisplayObject& o, const std::string& type) {
        o.on(type, "log", [this, type, &o](Event& e) {
            log.push_back(type + ":" + o.name + "<" + e.target->name);
        });
    }
    std::shared_ptr<Container> panel = std::make_shared<Container>();
    std::shared_ptr<Container> btn = button("btn", 100, 100);
    // Lies exactly over the button once added, but starts off the stage; only the cases that need
    // a cover add it.
    std::shared_ptr<Container> cover = button("cover", 100, 100);
    DesktopWays() {
        stage->name = "stage";
        panel->name = "panel";
        panel->addChild(btn);
        stage->addChild(panel);
    }
};

using Arrange = std::function<void(DesktopWays&)>;
struct WayCase {
    const char* label;
    Arrange arrange;
    bool reached; // a press on the button's centre reaches a tap or press handler
    bool tapped;  // a key standing for the button taps it: a finger could reach it
};

// The handlers are empty because only their presence counts. The two answers differ where the
// button can be hit but no tap or press handler below the stage would hear it: `reached` depends
// on handlers, `tapped` only on whether a press can land there.
const WayCase kWayCases[] = {
    {"a tap handler", [](DesktopWays& t) { t.btn->on("tap", "h", [](Event&) {}); }, true, true},
    {"a press handler", [](DesktopWays& t) { t.btn->on("press", "h", [](Event&) {}); }, true, true},
    {"a tap handler on its parent", [](DesktopWays& t) { t.panel->on("tap", "h", [](Event&) {}); },
     true, true},
    {"a release handler only", [](DesktopWays& t) { t.btn->on("release", "h", [](Event&) {}); },
     false, true},
    {"a move handler only", [](DesktopWays& t) { t.btn->on("move", "h", [](Event&) {}); }, false,
     true},
    {"no handler below the stage's", [](DesktopWays& t) { t.stage->on("tap", "h", [](Event&) {}); },
     false, true},
    {"hidden",
     [](DesktopWays& t) {
         t.btn->on("tap", "h", [](Event&) {});
         t.btn->setVisible(false);
     },
     false, false},
    {"covered by an object without handlers",
     [](DesktopWays& t) {
         t.btn->on("tap", "h", [](Event&) {});
         // Added after the panel, the cover lies on top and takes the press even though nothing
         // listens on it.
         t.stage->addChild(t.cover);
     },
     false, false},
    {"its parent takes no touches (input blocked)",
     [](DesktopWays& t) {
         t.btn->on("tap", "h", [](Event&) {});
         // Both flags are needed: one stops the panel from being a target, the other its children.
         t.panel->mouseEnabled = false;
         t.panel->mouseChildren = false;
     },
     false, false},
    {"a cover that takes no touches",
     [](DesktopWays& t) {
         t.btn->on("tap", "h", [](Event&) {});
         // The same two flags on a cover let the press through to the button beneath.
         t.cover->mouseEnabled = false;
         t.cover->mouseChildren = false;
         t.stage->addChild(t.cover);
     },
     true, true},
};

TEST(DesktopWaysTest, HandCursorWhereAPressWouldReachATapOrPressHandler) {
    for (const WayCase& c : kWayCases) {
        SCOPED_TRACE(c.label);
        DesktopWays t;
        c.arrange(t);
        // (125, 125) is the centre of the button, which spans 100 to 150.
        EXPECT_EQ(t.stage->takesTap({125, 125}), c.reached);
        EXPECT_FALSE(t.stage->takesTap({500, 400})) << "nothing there";
    }
}

TEST(DesktopWaysTest, AKeyTapsItsButtonOnlyWhereAPressWouldReachIt) {
    for (const WayCase& c : kWayCases) {
        SCOPED_TRACE(c.label);
        DesktopWays t;
        c.arrange(t);
        // Parks the pointer away from the button, so that the last check can tell whether the
        // key's tap moved it.
        t.stage->pointerMove({700, 50});
        for (DisplayObject* o :
             {static_cast<DisplayObject*>(t.btn.get()), static_cast<DisplayObject*>(t.panel.get()),
              static_cast<DisplayObject*>(t.stage.get())})
            t.record(*o, "tap");
        // Listening on the stage is enough, as events sent to the button would bubble up to it.
        for (const char* other : {"press", "release", "touchBegin", "touchEnd"})
            t.record(*t.stage, other);
        EXPECT_EQ(t.stage->tapObject(t.btn.get()), c.tapped);
        if (c.tapped)
            EXPECT_EQ(t.log,
                      (std::vector<std::string>{"tap:btn<btn", "tap:panel<btn", "tap:stage<btn"}))
                << "a tap, as a finger's, with no press, release or touch";
        else
            EXPECT_TRUE(t.log.empty()) << ::testing::PrintToString(t.log);
        EXPECT_EQ(t.stage->pointer().x, 700) << "the pointer stays where it is";
    }
}

TEST_F(InputTest, AKeyForAContainerTakingTouchesAsOnePieceTapsOnlyTheContainer) {
    auto panel = std::make_shared<Container>();
    panel->name = "panel";
    auto inner = button("inner", 0, 0);
    panel->addChild(inner);
    stage->addChild(panel);
    record(*inner, "tap");
    record(*panel, "tap");
    EXPECT_TRUE(stage->tapObject(panel.get())) << "a press inside it lands in it";
    // The tap lands on `inner`, the object a finger would hit inside the panel, and reaches the
    // panel by bubbling.
    EXPECT_EQ(log, (std::vector<std::string>{"tap:inner<inner", "tap:panel<inner"}));
    log.clear();
    panel->mouseChildren = false;
    EXPECT_FALSE(stage->tapObject(inner.get())) << "a finger's tap would go to the panel";
    EXPECT_TRUE(log.empty());
    auto loose = button("loose", 0, 0);
    EXPECT_FALSE(stage->tapObject(loose.get())) << "not on the stage";
    EXPECT_FALSE(stage->tapObject(nullptr));
}

TEST(DesktopWaysTest, WheelIsHeardByWhatAPressWouldLandOnAndItsParents) {
    DesktopWays t;
    std::vector<std::string> heard;
    for (DisplayObject* o :
         {static_cast<DisplayObject*>(t.btn.get()), static_cast<DisplayObject*>(t.panel.get()),
          static_cast<DisplayObject*>(t.stage.get())})
        o->on("wheel", "log", [&heard, o](Event& e) {
            heard.push_back(o->name + ":" + std::to_string(e.wheel) + "<" + e.target->name);
        });
    t.stage->wheel({125, 125}, -2);
    EXPECT_EQ(heard, (std::vector<std::string>{"btn:-2<btn", "panel:-2<btn", "stage:-2<btn"}));
    heard.clear();
    t.stage->wheel({500, 400}, 1);
    EXPECT_EQ(heard, std::vector<std::string>{"stage:1<stage"}) << "over nothing: the stage";
    heard.clear();
    t.stage->wheel({125, 125}, 0);
    EXPECT_TRUE(heard.empty()) << "no turn, no event";
    // With the panel blocked, the wheel finds nothing under the pointer and goes to the stage, as
    // over empty ground.
    t.panel->mouseEnabled = false;
    t.panel->mouseChildren = false;
    t.stage->wheel({125, 125}, 1);
    EXPECT_EQ(heard, std::vector<std::string>{"stage:1<stage"}) << "a blocked panel hears none";
}

// The device's keys: the back key goes to the game's handlers and, when none consumes it, to
// the system; any other key is a "key" event on the stage.
TEST(DeviceKeysTest, BackIsLeftToTheSystemUnlessConsumedOtherKeysReachTheStage) {
    for (eng::SystemBack back : {eng::SystemBack::LeavesApp, eng::SystemBack::Dismisses}) {
        // No library is needed, since the test uses only the runtime's stage, keys and platform.
        Runtime rt(nullptr, 800, 480);
        rt.setPlatform(makeHeadlessPlatform(rt.stage(), back));
        std::vector<int> keys;
        int dismissed = 0;
        bool consume = false;
        // Hears every key but consumes only the back key, and only while `consume` is set; it is
        // captured by reference so the test can switch it between presses.
        rt.stage().on("key", "log", [&](Event& e) {
            keys.push_back(e.key);
            e.consumed = consume && e.key == KeyBack;
        });
        rt.stage().on("dismiss", "log", [&](Event&) { ++dismissed; });
        for (Key k : {KeyLeft, KeyRight, KeyDown, KeyAccept, KeyMenu})
            rt.key(k);
        EXPECT_EQ(keys, (std::vector<int>{KeyLeft, KeyRight, KeyDown, KeyAccept, KeyMenu}));
        EXPECT_FALSE(rt.platform().exitRequested());
        EXPECT_EQ(dismissed, 0);
        consume = true;
        rt.key(KeyBack);
        EXPECT_FALSE(rt.platform().exitRequested()) << "consumed by the game";
        EXPECT_EQ(dismissed, 0);
        consume = false;
        rt.key(KeyBack);
        // An unconsumed back key has exactly one effect, depending on the system: it either asks
        // the app to exit or sends one "dismiss" event to the stage.
        EXPECT_EQ(rt.platform().exitRequested(), back == eng::SystemBack::LeavesApp);
        EXPECT_EQ(dismissed, back == eng::SystemBack::Dismisses ? 1 : 0);
    }
}

} // namespace

TEST_F(InputTest, MovesBubbleThroughTheObjectUnderThePointerWhileOneListens) {
    auto pad = button("pad", 0, 0);
    stage->addChild(pad);
    std::vector<std::string> seen;
    stage->on("move", "stage", [&](Event& e) { seen.push_back("stage:" + e.target->name); });
    stage->pointerMove({10, 10});
    // The pad lies under the pointer, but nothing on it listens for moves yet.
    ASSERT_EQ(seen.size(), 1u) << "the stage hears every move";
    pad->on("move", "pad", [&](Event&) { seen.push_back("pad"); });
    stage->pointerMove({10, 10});
    EXPECT_EQ(seen.back(), "stage:pad");
    // Counted from the end because the first move's entry is still in the list: the pad hears the
    // move before the stage does.
    EXPECT_EQ(seen[seen.size() - 2], "pad");
    pad->off("move", "pad");
    seen.clear();
    stage->pointerMove({10, 10});
    EXPECT_EQ(seen, std::vector<std::string>{"stage:"}) << "no listener below: the stage alone";
    pad->on("move", "pad", [&](Event&) { seen.push_back("pad"); });
    // No `off` is called this time: the pad is destroyed with its listener still attached, and the
    // next move must again go to the stage alone.
    pad->removeFromParent();
    pad.reset(); // a listener that goes away with its object
    seen.clear();
    stage->pointerMove({10, 10});
    EXPECT_EQ(seen, std::vector<std::string>{"stage:"});
}
