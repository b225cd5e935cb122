// An idle screen costs nothing: after its first frame nothing is drawn until something moves.
// In the room the clock's one-second tick is all that wakes the game, and it redraws the clock
// alone.
#include "room_harness.h"

#include "engine/render/render.h"
#include "play/ViewMap.h"
#include "support/local_server.h"

#include <condition_variable>
#include <mutex>

namespace {

TEST_F(GameTest, IdleStartScreenDrawsNoFrameAfterItsFirstForTenSeconds) {
    startGame();
    eng::Renderer renderer(1280, 768);
    game->afterFrame = [&] { renderer.drawIfChanged(game->stage()); };
    wait(500);
    ASSERT_EQ(state()["screen"], "start");
    uint64_t drawn = renderer.framesDrawn();
    ASSERT_GE(drawn, 1u);
    wait(10000);
    EXPECT_EQ(renderer.framesDrawn(), drawn);
    EXPECT_FALSE(game->busy()) << "nothing moves, so the loop may sleep";
    tap("gameAll.insbtn");
    EXPECT_EQ(renderer.framesDrawn(), drawn + 1) << "a change is drawn once";
    wait(10000);
    EXPECT_EQ(renderer.framesDrawn(), drawn + 1);
}

class RoomAtRest : public RoomTest {
  protected:
    eng::Renderer renderer{1280, 768};
    std::vector<eng::PixelRect> drawn; // what was drawn since the last count of wakes

    void SetUp() override {
        enterRoom();
        game->afterFrame = [this] {
            if (renderer.drawIfChanged(game->stage()))
                drawn.insert(drawn.end(), renderer.damage().begin(), renderer.damage().end());
        };
        wait(100);
    }
    // Plays on for `ms` in steps of 10 and counts what the window's loop would wake for in
    // that time: a frame while anything moves or a shape settles, and each timer coming due.
    int wakes(double ms) {
        drawn.clear();
        int n = 0;
        for (double t = 0; t < ms; t += 10) {
            double due = game->clock().nextTimerDue();
            if (game->moving() || renderer.settling()) ++n;
            wait(10);
            if (game->clock().now() >= due) ++n;
        }
        return n;
    }
    // Whether everything drawn lies on the clock: its text and the plaque close around it
    // (what a glyph may touch reaches a little past the text's box).
    ::testing::AssertionResult drawnOnTheClockOnly() {
        eng::Rect text = find("gameAll.games.times")->visibleStageBounds();
        double m = text.h / 2;
        eng::Rect clock{text.x - m, text.y - m, text.w + 2 * m, text.h + 2 * m};
        for (const eng::PixelRect& d : drawn)
            if (d.x < clock.x || d.y < clock.y || d.x + d.w > clock.x + clock.w ||
                d.y + d.h > clock.y + clock.h)
                return ::testing::AssertionFailure()
                       << "drawn at " << d.x << "," << d.y << " " << d.w << "x" << d.h
                       << ", off the clock at " << clock.x << "," << clock.y << " " << clock.w
                       << "x" << clock.h;
        return ::testing::AssertionSuccess();
    }
};

TEST_F(RoomAtRest, EveryViewWakesOnlyForTheClockAndRedrawsOnlyTheClock) {
    std::vector<std::string> labels = {"main"};
    for (int n = 1; n <= 37; ++n)
        labels.push_back(std::string("f").append(std::to_string(n)));
    for (const std::string& v : labels) {
        SCOPED_TRACE(v);
        go(v);
        ASSERT_EQ(view(), v);
        wait(1000); // a second after the view's last animation
        EXPECT_LE(wakes(3000), 3) << "the clock's tick, once a second";
        EXPECT_FALSE(game->clock().hasStep(&games(), "invMoveFun")) << "the bar rests";
        EXPECT_FALSE(drawn.empty()) << "the clock counts";
        EXPECT_TRUE(drawnOnTheClockOnly());
    }
}

TEST_F(RoomAtRest, WithTheClockPausedNothingIsDrawn) {
    back(); // the exit dialog holds the clock
    ASSERT_TRUE(state()["overlays"]["exitDialog"]);
    wait(1000);
    EXPECT_LE(wakes(3000), 3);
    EXPECT_TRUE(drawn.empty());
    tap("gameAll.exitBg.conBtn");
    wait(1000);
    EXPECT_LE(wakes(3000), 3);
    EXPECT_TRUE(drawnOnTheClockOnly());
}

// A request on its way (an icon, the click report) is no motion: its answer wakes the window,
// which sleeps meanwhile as at any rest.
TEST_F(RoomAtRest, ARequestOnItsWayWakesNothing) {
    LocalServer server;
    std::mutex lock;
    std::condition_variable release;
    bool answer = false;
    server.server.Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock g(lock);
        release.wait(g, [&] { return answer; });
        res.set_content("late", "text/plain");
    });
    ASSERT_TRUE(server.start());
    bool heard = false;
    game->http().get(server.url("/held"), [&](const eng::HttpResult&) { heard = true; });
    wait(1000);
    ASSERT_EQ(game->http().inFlight(), 1u);
    EXPECT_LE(wakes(3000), 3) << "the clock's tick, once a second";
    {
        std::lock_guard g(lock);
        answer = true;
    }
    release.notify_all();
    for (int i = 0; i < 100 && !heard; ++i)
        wait(50);
    EXPECT_TRUE(heard);
    server.stop();
}

} // namespace
