// The virtual clock: delays and timers owned by clips, per-frame steps, tweens, and frames
// skipped while nothing moves.
#include "engine/run/runtime.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Each test gets a fresh runtime with an empty library, and time passes when the test calls
// advance with a number of milliseconds. Work is registered on the clock under an owner, either
// null or a shape that onStage has put on the stage, and its callbacks count into locals of the
// test. The checks compare those counts with the time advanced. Taking an owner off the stage is
// how a test makes its pending work lapse.
struct ClockTest : ::testing::Test {
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    Runtime runtime{lib, 800, 480};
    // Bound to the runtime's own clock, so it must stay declared after runtime: members are
    // initialised in the order they are declared.
    Clock& clock = runtime.clock();
    std::shared_ptr<Shape> onStage() {
        auto s = std::make_shared<Shape>();
        runtime.stage().addChild(s);
        return s;
    }
};

TEST_F(ClockTest, DelaysFireInTimeOrderAtTheirTimes) {
    std::vector<std::pair<int, double>> fired;
    clock.delay(nullptr, 500, [&] { fired.push_back({500, clock.now()}); });
    clock.delay(nullptr, 100, [&] { fired.push_back({100, clock.now()}); });
    // Tagged 101 to tell it from the other delay of 100; equal times fire in the order they were
    // registered.
    clock.delay(nullptr, 100, [&] { fired.push_back({101, clock.now()}); });
    runtime.advance(99);
    EXPECT_TRUE(fired.empty());
    // One step from 99 to 1099 still shows each callback its own due time in now(), 100 or 500.
    runtime.advance(1000);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], (std::pair<int, double>{100, 100}));
    EXPECT_EQ(fired[1], (std::pair<int, double>{101, 100}));
    EXPECT_EQ(fired[2], (std::pair<int, double>{500, 500}));
}

TEST_F(ClockTest, DelayOfAClipThatLeftTheStageDoesNothing) {
    auto owner = onStage();
    auto dead = onStage();
    int ran = 0;
    clock.delay(owner.get(), 200, [&] { ++ran; });
    clock.delay(dead.get(), 200, [&] { ran += 10; });
    dead->removeFromParent();
    runtime.advance(300);
    EXPECT_EQ(ran, 1);
    std::weak_ptr<Shape> gone = dead;
    // This delay is registered when its owner is already off the stage, and it must not keep the
    // owner alive either.
    clock.delay(dead.get(), 10, [&] { ran += 100; });
    dead.reset();
    runtime.advance(50);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(ran, 1);
}

TEST_F(ClockTest, RepeatingTimerRunsUntilCancelledOrItsOwnerLeaves) {
    auto owner = onStage();
    int ticks = 0;
    TimerId id = clock.every(owner.get(), 100, [&] { ++ticks; });
    runtime.advance(350);
    EXPECT_EQ(ticks, 3);
    clock.cancel(id);
    runtime.advance(300);
    EXPECT_EQ(ticks, 3);
    clock.every(owner.get(), 100, [&] { ++ticks; });
    owner->removeFromParent();
    runtime.advance(300);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(clock.hasTimers());
}

TEST_F(ClockTest, StepsRunOncePerFrameAndAreIdempotent) {
    auto owner = onStage();
    int a = 0;
    clock.addStep(owner.get(), "s", [&] { ++a; });
    // The same owner and name again: the first step stays, since a replacement would leave 300
    // after three frames.
    clock.addStep(owner.get(), "s", [&] { a += 100; });
    runtime.advance(kFrameMs * 3 + 1);
    EXPECT_EQ(a, 3);
    clock.removeStep(owner.get(), "s");
    runtime.advance(kFrameMs * 3);
    EXPECT_EQ(a, 3);
}

TEST_F(ClockTest, TweenReachesItsTargetAndCallsItsCompletionOnce) {
    auto s = onStage();
    int done = 0;
    // The duration is in seconds, so advancing 250 ms is halfway and x should be near 50.
    clock.tween(s.get(), 0.5, {{Prop::X, 100}, {Prop::Alpha, 0}}, [&] { ++done; });
    runtime.advance(250);
    EXPECT_GT(s->x(), 30);
    EXPECT_LT(s->x(), 70);
    runtime.advance(300);
    EXPECT_DOUBLE_EQ(s->x(), 100);
    EXPECT_DOUBLE_EQ(s->alpha(), 0);
    EXPECT_EQ(done, 1);
    runtime.advance(500);
    EXPECT_EQ(done, 1);
}

TEST_F(ClockTest, NewTweenOfTheSamePropertyReplacesTheOld) {
    auto s = onStage();
    int first = 0;
    clock.tween(s.get(), 1, {{Prop::X, 100}}, [&] { ++first; });
    runtime.advance(100);
    clock.tween(s.get(), 0.2, {{Prop::X, -50}});
    runtime.advance(1500);
    EXPECT_DOUBLE_EQ(s->x(), -50);
    EXPECT_EQ(first, 0);
}

TEST_F(ClockTest, IdleTimeSkipsFramesButTimersStillFire) {
    int fired = 0;
    clock.delay(nullptr, 60000, [&] { ++fired; });
    uint64_t before = runtime.framesTicked();
    runtime.advance(120000);
    EXPECT_EQ(fired, 1);
    EXPECT_LT(runtime.framesTicked() - before, 10u) << "nothing moved, so frames were skipped";
    EXPECT_DOUBLE_EQ(clock.now(), 120000);
}

} // namespace
