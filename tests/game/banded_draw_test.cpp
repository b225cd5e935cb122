// A large redraw is drawn in bands of rows on several threads at once: the room's views come
// out as drawn on one thread, first shown and shown again (then partly through kept images).
#include "room_harness.h"
#include "support/pixel_difference.h"

#include "engine/render/render.h"

#include <string>
#include <vector>

namespace {

class BandedDraw : public RoomTest {
  protected:
    static constexpr int kW = 1280, kH = 768;
    // The pixels of the room as `screen` shows it after each tap of `taps`.
    std::vector<std::vector<uint32_t>> walk(bool banded, bool caching,
                                            const std::vector<std::string>& taps) {
        eng::Renderer screen(kW, kH);
        screen.setBanding(banded);
        screen.setCaching(caching);
        enterRoom(kW, kH);
        game->afterFrame = [&] { screen.drawIfChanged(game->stage()); };
        std::vector<std::vector<uint32_t>> shown;
        for (const std::string& path : taps) {
            tap(path);
            wait(1000);
            shown.push_back(pixelsOf(screen));
        }
        game->afterFrame = nullptr;
        game.reset();
        return shown;
    }
};

TEST_F(BandedDraw, TheRoomLooksTheSameDrawnInBands) {
    // Walls, a close-up and back, and the walls again (their shapes kept by then).
    const std::vector<std::string> taps = {
        "gameAll.games.rightbtn", "gameAll.games.mv11",     "gameAll.games.downbtn",
        "gameAll.games.rightbtn", "gameAll.games.leftbtn",  "gameAll.games.leftbtn",
        "gameAll.games.rightbtn", "gameAll.games.rightbtn",
    };
    // Each shape rasterised, or drawn from its image: a band's clip makes cairo round a level
    // apart here and there (a missed or doubled row would differ by far more), and so does a
    // shape drawn straight in a band where one thread blits the image it made on first sight.
    for (bool caching : {false, true}) {
        const auto banded = walk(true, caching, taps), single = walk(false, caching, taps);
        ASSERT_EQ(banded.size(), taps.size());
        ASSERT_EQ(single.size(), taps.size());
        for (size_t i = 0; i < taps.size(); ++i) {
            SCOPED_TRACE(std::string(caching ? "images kept" : "no images") + ", after tap " +
                         std::to_string(i + 1) + ": " + taps[i]);
            EXPECT_LE(worstDifference(banded[i], single[i], /*alphaToo=*/true), 1);
        }
    }
}

} // namespace
