// While a request is in flight the virtual clock keeps pace with real time, so an answer
// arrives at the virtual time at which it would arrive in play.
#include "engine/run/runtime.h"

#include "support/local_server.h"
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace eng;

TEST(Pacing, AnswerArrivesAtItsRealDelayOnTheVirtualClock) {
    LocalServer server;
    server.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content("done", "text/plain");
    });
    ASSERT_TRUE(server.start());
    {
        Runtime runtime(std::make_shared<Library>(), 800, 480);
        runtime.setHttp(makeCurlHttp(5000));
        double deliveredAt = -1;
        int delays = 0;
        runtime.clock().delay(nullptr, 100, [&] { ++delays; });
        runtime.http().get(server.url("/slow"), [&](const HttpResult& r) {
            EXPECT_TRUE(r.ok) << r.error;
            deliveredAt = runtime.clock().now();
        });
        runtime.advance(4000);
        EXPECT_EQ(delays, 1);
        EXPECT_GE(deliveredAt, 250) << "virtual time did not run ahead of the answer";
        EXPECT_LT(deliveredAt, 4000) << "the answer came during the wait, not after it";
    }
}

// In shares that may not wait (a web page, whose browser answers only between its turns), time
// stops short where it would run ahead of the answer and says how long is worth waiting; taken
// up again, it goes on from there, and the answer still arrives at its real delay.
TEST(Pacing, AShareThatMayNotWaitStopsShortOfTheAnswer) {
    LocalServer server;
    server.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content("done", "text/plain");
    });
    ASSERT_TRUE(server.start());
    {
        Runtime runtime(std::make_shared<Library>(), 800, 480);
        runtime.setHttp(makeCurlHttp(5000));
        double deliveredAt = -1;
        int delays = 0;
        runtime.clock().delay(nullptr, 100, [&] { ++delays; });
        runtime.http().get(server.url("/slow"), [&](const HttpResult& r) {
            EXPECT_TRUE(r.ok) << r.error;
            deliveredAt = runtime.clock().now();
        });
        TimeSlice slice;
        slice.mayWait = false;
        int stoppedShort = 0;
        for (Advanced a; !(a = runtime.advanceTo(4000, slice)).reached;) {
            ++stoppedShort;
            ASSERT_GT(a.waitMs, 0) << "stopped short with nothing to wait for";
            ASSERT_LE(a.waitMs, 2 * kFrameMs) << "virtual time ran ahead of real time";
            ASSERT_LT(runtime.clock().now(), 4000);
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(a.waitMs));
        }
        EXPECT_GT(stoppedShort, 0) << "the share waited for the answer itself";
        EXPECT_EQ(runtime.clock().now(), 4000);
        EXPECT_EQ(delays, 1);
        EXPECT_GE(deliveredAt, 250) << "virtual time did not run ahead of the answer";
        EXPECT_LT(deliveredAt, 4000) << "the answer came during the wait, not after it";
    }
}

// A window's turn moves the clock by the real time since the turn before: that time has passed
// already, so a request in flight must not make the turn wait for it once more (the first turn
// after a slow first frame would stand still for as long as that frame took).
namespace {
struct HangingHttp : Http {
    int longestWait = 0;
    uint64_t get(const std::string&, const HttpOptions&,
                 std::function<void(const HttpResult&)>) override {
        return 1;
    }
    void cancel(uint64_t) override {}
    size_t inFlight() const override { return 1; }
    int poll(int waitMs) override {
        longestWait = std::max(longestWait, waitMs);
        return 0;
    }
    void setWakeup(std::function<void()>) override {}
};
} // namespace

TEST(Pacing, TimeThatHasPassedIsNotWaitedForAgain) {
    Runtime runtime(std::make_shared<Library>(), 800, 480);
    auto http = std::make_unique<HangingHttp>();
    HangingHttp* seen = http.get();
    runtime.setHttp(std::move(http));
    runtime.catchUp(400);
    EXPECT_EQ(runtime.clock().now(), 400);
    EXPECT_EQ(seen->longestWait, 0) << "the turn waited for time that had passed";
    runtime.advance(40); // time still to come is waited for
    EXPECT_GT(seen->longestWait, 0);
}
