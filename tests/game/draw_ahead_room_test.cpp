// The room drawn as a window draws it, with the player pausing between taps: in each pause the
// game draws ahead the views one tap away. The taps then rasterise less than without drawing
// ahead (a wall beside the one shown nothing at all), and what they show is what a full redraw
// shows.
#include "room_harness.h"
#include "support/pixel_difference.h"

#include "engine/render/render.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each tap from where the one before left the room: hotspots, arrows and down arrows.
const struct Tap {
    const char* path;
    const char* opens;
    bool drawnAheadWhole; // everything it shows can be drawn ahead
} kTaps[] = {
    {"gameAll.games.mv1", "f4", false},      {"gameAll.games.downbtn", "main", false},
    {"gameAll.games.rightbtn", "f1", false}, {"gameAll.games.mv11", "f22", false},
    {"gameAll.games.downbtn", "f1", false},  {"gameAll.games.rightbtn", "f2", true},
    {"gameAll.games.leftbtn", "f1", true},
};

class DrawAheadRoom : public RoomTest {
  protected:
    static constexpr int kW = 400, kH = 240;
    // Plays the taps with a pause before each, drawn as a window draws; the images each tap
    // made, and how many pixels differed from a full redraw after them, past what
    // antialiasing explains.
    std::vector<uint64_t> play(bool drawAhead, int* differing) {
        eng::Renderer screen(kW, kH);
        // As the page draws, on one thread: a shape shown gets its image when first drawn, and
        // the images made are what a tap rasterised.
        screen.setBanding(false);
        enterRoom(kW, kH);
        if (drawAhead) game->drawOn(&screen);
        game->afterFrame = [&] { screen.drawIfChanged(game->stage()); };
        wait(100);
        std::vector<uint64_t> made;
        for (const Tap& t : kTaps) {
            for (int steps = 0; game->drawAhead() && steps < 10000; ++steps) {
            }
            wait(300); // the player's pause
            const uint64_t before = screen.imagesMade();
            tap(t.path);
            wait(1000); // until what the tap set moving rests
            EXPECT_EQ(view(), t.opens) << t.path;
            made.push_back(screen.imagesMade() - before);
            eng::Renderer whole(kW, kH);
            whole.draw(game->stage());
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) // past what antialiasing explains
                    *differing +=
                        channelDifference(pixelRow(screen, y)[x], pixelRow(whole, y)[x]) > 16;
        }
        game->drawOn(nullptr);
        game->afterFrame = nullptr;
        game.reset();
        return made;
    }
};

TEST_F(DrawAheadRoom, TapsRasteriseLessAfterAPauseAndShowTheSame) {
    int differingPlain = 0, differingAhead = 0;
    const std::vector<uint64_t> plain = play(false, &differingPlain);
    const std::vector<uint64_t> ahead = play(true, &differingAhead);
    ASSERT_EQ(plain.size(), std::size(kTaps));
    ASSERT_EQ(ahead.size(), std::size(kTaps));
    uint64_t allPlain = 0, allAhead = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(std::string(kTaps[i].path) + " -> " + kTaps[i].opens);
        EXPECT_LE(ahead[i], plain[i]);
        if (kTaps[i].drawnAheadWhole) {
            EXPECT_EQ(ahead[i], 0u);
        }
        allPlain += plain[i];
        allAhead += ahead[i];
    }
    EXPECT_LT(allAhead * 2, allPlain) << "drawing ahead spared less than half the rasterising";
    EXPECT_LE(differingAhead, differingPlain)
        << "drawn ahead, more pixels differ from a full redraw";
}

} // namespace
