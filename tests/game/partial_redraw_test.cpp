// Through a stretch of real play (views turning, a door opening, a pick-up flying to the bar,
// a drag), a renderer that redraws only what changed shows what a full redraw shows.
#include "room_harness.h"
#include "support/pixel_difference.h"

#include "engine/render/render.h"

#include <algorithm>

namespace {

// Channels differing by more than antialiasing can explain, and the worst of them.
struct Mismatch {
    long long pixels = 0;
    int worst = 0;
};

Mismatch compare(const eng::Renderer& a, const eng::Renderer& b) {
    Mismatch m;
    for (int y = 0; y < a.height(); ++y) {
        const uint32_t *ra = pixelRow(a, y), *rb = pixelRow(b, y);
        for (int x = 0; x < a.width(); ++x) {
            const int d = channelDifference(ra[x], rb[x]);
            m.worst = std::max(m.worst, d);
            if (d > 16) ++m.pixels;
        }
    }
    return m;
}

class PartialRedraw : public RoomTest {
  protected:
    eng::Renderer partial{1280, 768};
    long long redrawnPixels = 0;
    int partialFrames = 0;
    void enterAndWatch() {
        enterRoom();
        game->afterFrame = [&] {
            if (!partial.drawIfChanged(game->stage())) return;
            for (const eng::PixelRect& r : partial.damage())
                redrawnPixels += (long long)r.w * r.h;
            ++partialFrames;
        };
    }
    void expectSameAsFullRedraw(const char* when) {
        partial.drawIfChanged(game->stage());
        // What moved is drawn from its resting image until a draw finds it at rest.
        if (partial.settling()) partial.drawIfChanged(game->stage());
        EXPECT_FALSE(partial.settling()) << when;
        eng::Renderer whole(1280, 768);
        whole.draw(game->stage());
        Mismatch m = compare(partial, whole);
        EXPECT_EQ(m.pixels, 0) << when << " (worst channel difference " << m.worst << ")";
    }
};

TEST_F(PartialRedraw, ShowsWhatAFullRedrawShows) {
    enterAndWatch();
    expectSameAsFullRedraw("in the room");
    tap("gameAll.games.mv1");
    expectSameAsFullRedraw("a close-up");
    tap("gameAll.games.@Symbol7copy_342.Move1");
    for (int i = 0; i < 6; ++i) {
        wait(60);
        expectSameAsFullRedraw("the door opening");
    }
    wait(500);
    tap("gameAll.games.@Symbol7copy_342.key1");
    for (int i = 0; i < 4; ++i) {
        wait(150);
        expectSameAsFullRedraw("the key flying to the bar");
    }
    wait(1500);
    tap("gameAll.games.downbtn");
    tap("gameAll.games.rightbtn");
    tap("gameAll.games.mv7");
    expectSameAsFullRedraw("another close-up");
    auto& stage = game->stage();
    eng::Point from = centre("gameAll.games.speedControl.Key1");
    eng::Point to = centre("gameAll.games.box1.mchit1");
    stage.pointerDown(from);
    for (int i = 1; i <= 4; ++i) {
        stage.pointerMove({from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
        wait(20);
        expectSameAsFullRedraw("the key being dragged");
    }
    stage.pointerUp(to);
    wait(1600);
    expectSameAsFullRedraw("the cupboard opened with the key");
    EXPECT_GT(partialFrames, 0);
    EXPECT_LT(redrawnPixels, (long long)partialFrames * 1280 * 768)
        << "some frames redrew less than the whole screen";
}

} // namespace
