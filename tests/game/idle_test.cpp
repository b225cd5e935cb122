// An idle screen costs nothing: after its first frame nothing is drawn until something moves.
#include "harness.h"

#include "engine/render/render.h"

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

} // namespace
