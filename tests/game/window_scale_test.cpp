// A window on a high-density screen, whose drawable has more pixels than the window has
// points: the stage takes the drawable's size, so the game is drawn at the screen's own
// density, and a pointer that the window system reports in points lands on the stage pixel
// where that point shows.
#include "harness.h"

#include "engine/render/render.h"
#include "engine/run/window_scale.h"

namespace {

struct Density {
    const char* label;
    int pointsW, pointsH, pixelsW, pixelsH;
    eng::Point at, lands; // a pointer at window point `at` lands on stage pixel `lands`
};

TEST(WindowScale, TheStageIsTheDrawableAndThePointerScalesToIt) {
    const Density cases[] = {
        {"one pixel a point", 800, 480, 800, 480, {13, 7}, {13, 7}},
        {"a 2x screen", 800, 480, 1600, 960, {13, 7}, {26, 14}},
        {"a 2x screen, far corner", 800, 480, 1600, 960, {800, 480}, {1600, 960}},
        {"a 1.5x screen", 800, 480, 1200, 720, {100, 40}, {150, 60}},
        {"a window drawn on fewer pixels than points", 1600, 960, 800, 480, {26, 14}, {13, 7}},
        {"a window with no size yet", 0, 0, 0, 0, {3, 4}, {3, 4}},
    };
    for (const Density& c : cases) {
        SCOPED_TRACE(c.label);
        const eng::WindowScale scale(c.pointsW, c.pointsH, c.pixelsW, c.pixelsH);
        EXPECT_EQ(scale.stageWidth(), std::max(1, c.pixelsW));
        EXPECT_EQ(scale.stageHeight(), std::max(1, c.pixelsH));
        const eng::Point p = scale.toStage(c.at.x, c.at.y);
        EXPECT_DOUBLE_EQ(p.x, c.lands.x);
        EXPECT_DOUBLE_EQ(p.y, c.lands.y);
    }
}

uint32_t channel(uint32_t argb, int shift) {
    return argb >> shift & 0xff;
}

class HighDensity : public GameTest {};

// The start screen of a window of 800 x 480 points, on a drawable of 1600 x 960 pixels.
TEST_F(HighDensity, TheFrameIsDrawnAtTwiceThePixelsAndATapLandsWhereItShows) {
    const eng::WindowScale scale(800, 480, 1600, 960);
    startGame(refusedUrl("/amfphp/gateway.php"), 800, 480);
    wait(1000);
    eng::Renderer once(800, 480);
    once.draw(game->stage());
    std::string error;
    eng::DisplayObject* play = eng::resolvePath(*game, "gameAll.playbtn", &error);
    ASSERT_NE(play, nullptr) << error;
    const eng::Point playAt = play->visibleStageBounds().centre(); // in points: one a pixel

    game->stage().resize(scale.stageWidth(), scale.stageHeight()); // laid out at once
    eng::Renderer twice(scale.stageWidth(), scale.stageHeight());
    twice.draw(game->stage());
    ASSERT_EQ(twice.width(), 1600);
    ASSERT_EQ(twice.height(), 960);

    // The same picture, each point drawn as two by two pixels: their mean is the point's
    // colour (apart from edges and text, which are smoothed and hinted for their own size; a
    // picture laid out for another stage size differs in most of its pixels), and the pixels
    // of a block differ where an edge crosses it, as they cannot when a frame of points is
    // only stretched.
    long differing = 0, detailed = 0;
    const uint32_t* one = once.pixels();
    const uint32_t* two = twice.pixels();
    const size_t oneRow = once.stride() / 4, twoRow = twice.stride() / 4;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x) {
            const uint32_t block[4] = {two[size_t(2 * y) * twoRow + 2 * x],
                                       two[size_t(2 * y) * twoRow + 2 * x + 1],
                                       two[size_t(2 * y + 1) * twoRow + 2 * x],
                                       two[size_t(2 * y + 1) * twoRow + 2 * x + 1]};
            bool far = false;
            for (int shift : {0, 8, 16}) {
                const uint32_t mean = (channel(block[0], shift) + channel(block[1], shift) +
                                       channel(block[2], shift) + channel(block[3], shift) + 2) /
                                      4;
                far = far || std::abs(int(mean) - int(channel(one[y * oneRow + x], shift))) > 48;
            }
            differing += far;
            detailed += !(block[0] == block[1] && block[1] == block[2] && block[2] == block[3]);
        }
    EXPECT_LE(differing, 800 * 480 * 3 / 100)
        << "the picture at twice the pixels is the same picture";
    EXPECT_GE(detailed, 800 * 480 / 100) << "drawn at twice the pixels, not stretched";

    // A click where PLAY shows in the window, in points, reaches it on the stage.
    const eng::Point p = scale.toStage(playAt.x, playAt.y);
    EXPECT_DOUBLE_EQ(p.x, 2 * playAt.x);
    EXPECT_DOUBLE_EQ(p.y, 2 * playAt.y);
    game->stage().pointerDown(p);
    game->stage().pointerUp(p);
    wait(1000);
    EXPECT_EQ(state()["screen"], "how");
}

} // namespace
