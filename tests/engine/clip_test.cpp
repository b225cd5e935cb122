// Timeline entry rules, frame scripts, labels, tweened spans and idempotent wiring.
#include "engine/run/runtime.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// A clip with four frames: `keeper` spans 1-3, `once` sits on frame 2 only, `mover` is
// tweened from x 0 on frame 1 to x 30 on frame 4.
const char* kLib = R"({
  "root": "Holder",
  "symbols": {
    "Dot": {"shape": [{"rect": [0, 0, 10, 10], "fill": "#ff0000"}]},
    "Box": {"frames": 1, "layers": [[{"symbol": "Dot", "name": "dot"}]]},
    "Holder": {"frames": 1, "layers": [[{"symbol": "Timeline", "name": "tl"}]]},
    "Timeline": {"frames": 4, "labels": {"one": 1, "two": 2, "four": 4}, "layers": [
      [{"from": 1, "to": 3, "symbol": "Box", "name": "keeper", "x": 5}],
      [{"from": 2, "to": 2, "symbol": "Box", "name": "once"}],
      [{"symbol": "Dot", "name": "mover", "x": 0, "keys": [{"frame": 4, "x": 30}], "tween": true}]
    ]}
  }
})";

// Stands in for the "Timeline" symbol's class and logs each frame whose script runs, so a test can
// compare the exact order of entries.
class Recorder : public Clip {
  public:
    std::vector<int> entered;
    Recorder() {
        for (int f = 1; f <= 4; ++f)
            addFrameScript(f, [this, f] { entered.push_back(f); });
        // Frame 1 already has the logging script from the loop. Scripts on one frame add up, so
        // entering it both logs 1 and stops the clip.
        addFrameScript(1, [this] { stop(); });
    }
};

struct ClipTest : ::testing::Test {
    std::shared_ptr<Library> lib = [] {
        auto l = std::make_shared<Library>();
        l->addDocument(kLib, "test.json");
        l->validate();
        return l;
    }();
    // Declared after lib because members are initialised in declaration order and the runtime
    // takes the library.
    Runtime runtime{lib, 800, 480};
    Recorder* tl = nullptr;
    void SetUp() override {
        // Has to precede start(), which brings up the tree holding "tl"; the cast below gives null
        // for a plain Clip.
        registerClass<Recorder>("Timeline");
        runtime.start();
        tl = dynamic_cast<Recorder*>(runtime.root()->getChildByName("tl"));
        ASSERT_NE(tl, nullptr);
    }
    void TearDown() override {
        // The registration isn't tied to this fixture's runtime, so a plain Clip is put back for
        // whatever test builds "Timeline" next.
        registerClass("Timeline", [] { return std::make_shared<Clip>(); });
    }
};

TEST_F(ClipTest, FirstFrameScriptRunsOnceWhenPlaced) {
    EXPECT_EQ(tl->entered, std::vector<int>{1});
    EXPECT_EQ(tl->currentFrame(), 1);
    EXPECT_FALSE(tl->isPlaying());
}

TEST_F(ClipTest, SpanChildIsTheSameInstanceAcrossItsSpan) {
    DisplayObject* keeper = tl->getChildByName("keeper");
    ASSERT_NE(keeper, nullptr);
    // The empty handler is only a marker: wired() later tells this instance from a rebuilt one.
    keeper->on("tap", "k", [](Event&) {});
    tl->gotoAndStop(2);
    tl->gotoAndStop(3);
    EXPECT_EQ(tl->getChildByName("keeper"), keeper);
    EXPECT_TRUE(keeper->wired("tap", "k"));
    tl->gotoAndStop(4);
    EXPECT_EQ(tl->getChildByName("keeper"), nullptr);
    tl->gotoAndStop(1);
    DisplayObject* again = tl->getChildByName("keeper");
    ASSERT_NE(again, nullptr);
    // The marker decides this, not the pointer, since a new child could be allocated at the old
    // address.
    EXPECT_FALSE(again->wired("tap", "k")) << "re-entering the span builds the child fresh";
    EXPECT_EQ(again->x(), 5);
}

TEST_F(ClipTest, OneFrameChildIsBuiltFreshOnEveryEntry) {
    tl->gotoAndStop(2);
    DisplayObject* once = tl->getChildByName("once");
    ASSERT_NE(once, nullptr);
    once->on("tap", "o", [](Event&) {});
    tl->gotoAndStop(3);
    EXPECT_EQ(tl->getChildByName("once"), nullptr);
    tl->gotoAndStop("two");
    ASSERT_NE(tl->getChildByName("once"), nullptr);
    EXPECT_FALSE(tl->getChildByName("once")->wired("tap", "o"));
}

TEST_F(ClipTest, ScriptsRunOnEachEntryButNotOnStayingPut) {
    tl->gotoAndStop(2);
    tl->gotoAndStop(2);
    tl->gotoAndStop("four");
    tl->gotoAndStop(1);
    // 1 comes from start(), then 2, nothing for the repeated 2, then 4 and 1 again.
    EXPECT_EQ(tl->entered, (std::vector<int>{1, 2, 4, 1}));
    EXPECT_EQ(tl->currentLabel(), "one");
    tl->gotoAndStop(3);
    EXPECT_EQ(tl->currentLabel(), "two") << "nearest label before the frame";
    // Frames count from 1, so 0 is free to mean no such label; going to one leaves the clip where
    // it was.
    EXPECT_EQ(tl->frameOfLabel("missing"), 0);
    tl->gotoAndStop("missing");
    EXPECT_EQ(tl->currentFrame(), 3);
}

TEST_F(ClipTest, PlayingAdvancesOncePerFrameAndWraps) {
    tl->gotoAndPlay(3);
    runtime.frame();
    EXPECT_EQ(tl->currentFrame(), 4);
    runtime.frame();
    EXPECT_EQ(tl->currentFrame(), 1) << "frame 1's script stops it";
    runtime.frame();
    EXPECT_EQ(tl->currentFrame(), 1);
}

TEST_F(ClipTest, TweenedSpanInterpolatesBetweenKeys) {
    DisplayObject* mover = tl->getChildByName("mover");
    tl->gotoAndStop(2);
    // One of the three steps from frame 1 to frame 4: 0 + 30 * 1/3 = 10.
    EXPECT_DOUBLE_EQ(mover->x(), 10);
    tl->gotoAndStop(4);
    EXPECT_DOUBLE_EQ(mover->x(), 30);
    EXPECT_EQ(tl->getChildByName("mover"), mover);
}

TEST_F(ClipTest, ChildrenAddedByCodeStayAboveTheTimeline) {
    auto extra = std::make_shared<Shape>();
    extra->name = "extra";
    tl->addChild(extra);
    tl->gotoAndStop(2);
    ASSERT_EQ(tl->children().back().get(), extra.get());
    // Frame 2 holds keeper, once, mover and extra at indexes 0 to 3: a child entering later takes
    // its layer's place instead of going on top.
    EXPECT_EQ(tl->childIndex(tl->getChildByName("once")), 1);
}

TEST(Wiring, SameIdTwiceKeepsOneHandlerAndOffRemovesIt) {
    Shape s;
    int calls = 0;
    s.on("tap", "f", [&](Event&) { ++calls; });
    s.on("tap", "f", [&](Event&) { calls += 100; });
    s.on("tap", "g", [&](Event&) { ++calls; });
    Event e;
    e.type = "tap";
    s.dispatch(e);
    // The first "f" and "g" add one each. Had the second "f" replaced the first, this would be
    // 101.
    EXPECT_EQ(calls, 2);
    s.off("tap", "f");
    s.dispatch(e);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(s.wired("tap", "f"));
}

TEST(Wiring, HandlerUnwiringAnotherStopsItInTheSameDispatch) {
    Shape s;
    int second = 0;
    // "first" was wired earlier and runs earlier, so the removal takes effect before the dispatch
    // reaches "second".
    s.on("tap", "first", [&](Event&) { s.off("tap", "second"); });
    s.on("tap", "second", [&](Event&) { ++second; });
    Event e;
    e.type = "tap";
    s.dispatch(e);
    EXPECT_EQ(second, 0);
}

} // namespace
