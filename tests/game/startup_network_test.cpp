// The network at start: the probe the game asks for as it starts goes out only once its first
// frame is drawn, so that starting the network (loading its library) never competes with the
// first screen; it then answers as before.
#include "harness.h"

#include <atomic>

namespace {

using namespace std::chrono_literals;

class StartUpNetwork : public GameTest {};

TEST_F(StartUpNetwork, TheProbeGoesOutOnceTheFirstFrameIsDrawn) {
    LocalServer probe;
    std::atomic<int> asked{0};
    probe.server.Get("/probe", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        res.set_content("ok", "text/plain");
    });
    ASSERT_TRUE(probe.start());
    startGame(probe.url("/probe"), 1280, 768, 0);
    std::this_thread::sleep_for(300ms); // time enough for a request begun at start to arrive
    EXPECT_EQ(asked.load(), 0) << "the probe went out before the first frame";
    EXPECT_EQ(root().netStatus, 0);
    EXPECT_EQ(game->framesTicked(), 0u);

    // Frame by frame, as the game's loop would: the probe goes out after the first.
    for (int i = 0; i < 600 && root().netStatus == 0; ++i) {
        wait(1000.0 / 60);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(root().netStatus, 1) << "the probe answered";
}

} // namespace
