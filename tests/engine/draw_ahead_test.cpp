// Drawing ahead: while the game rests, the still art of the views one tap away is made into
// images, so that the first frame of such a view rasterises nothing; it never runs while
// something moves or the screen is not drawn, stops once the screen changes, and stays within
// the image budget. Images of a view left stay for its next showing, within the same budget.
#include "engine/core/clip.h"
#include "engine/render/pixel_budget.h"
#include "engine/render/render.h"
#include "engine/run/runtime.h"
#include "support/pixel_difference.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Art worth an image at any size (four paths, a gradient and outlines), `w` x `h` units at the
// origin.
std::string art(const char* colour, int w, int h) {
    return R"({"shape": [{"rect": [0, 0, )" + std::to_string(w) + ", " + std::to_string(h) +
           R"(], "fill": {"linear": [0, 0, )" + std::to_string(w) +
           R"(, 0], "stops": [[0, "#ff8800"], [1, ")" + colour + R"("]]}},
        {"d": "M4 4 L30 10 L12 28 Z", "fill": ")" +
           colour +
           R"(", "stroke": "#222222", "width": 3},
        {"rect": [8, 8, 20, 12, 3], "fill": "#00aa00"},
        {"d": "M40 6 L52 20 L40 34 Z", "fill": "#ffffff", "stroke": "#000000", "width": 2}]})";
}

// `views` rests on frame 1; each frame places its own art (from x 50), frame 3 inside a nested
// clip, and `edge`, apart from them, stays on screen throughout. Units are stage pixels.
std::string library(int w, int h) {
    return R"({"root": "Holder", "symbols": {
      "ArtA": )" +
           art("#0044ff", w, h) + R"(,
      "ArtB": )" +
           art("#aa00aa", w, h) + R"(,
      "ArtC": )" +
           art("#00aaaa", w, h) + R"(,
      "Edge": )" +
           art("#444444", 30, 30) + R"(,
      "Nest": {"frames": 1, "layers": [[{"symbol": "ArtC", "x": 2.5, "y": 1.25}]]},
      "Spinner": {"frames": 2, "layers": [[{"symbol": "Edge"}]]},
      "Views": {"frames": 3, "autoplay": false, "layers": [
        [{"from": 1, "to": 3, "symbol": "Edge", "name": "edge", "x": 0.5, "y": 100.5}],
        [{"from": 1, "to": 1, "symbol": "ArtA", "x": 60, "y": 10},
         {"from": 2, "to": 2, "symbol": "ArtB", "x": 50.75, "y": 12.5},
         {"from": 3, "to": 3, "symbol": "Nest", "x": 55, "y": 5, "sx": 1.2}]
      ]},
      "Holder": {"frames": 1, "layers": [[{"symbol": "Views", "name": "views"}]]}
    }})";
}

struct Room {
    std::shared_ptr<Library> lib;
    Runtime rt;
    Renderer screen;
    Clip* views = nullptr;
    Room(int w, int h, int artW, int artH)
        : lib([&] {
              auto l = std::make_shared<Library>();
              l->addDocument(library(artW, artH), "views.json");
              l->validate();
              return l;
          }()),
          rt(lib, w, h), screen(w, h) {
        rt.start();
        views = dynamic_cast<Clip*>(rt.root()->getChildByName("views"));
        rt.drawOn(&screen);
        rt.aheadFrames = [this] { return std::vector<AheadFrame>{{views, 2}, {views, 3}}; };
        screen.drawIfChanged(rt.stage());
    }
    int aheadSteps() {
        int steps = 0;
        while (rt.drawAhead() && steps < 1000)
            ++steps;
        return steps;
    }
};

// The pixels of `frame` shown after a rest, with or without drawing ahead in the rest, and the
// shapes its change rasterised.
struct Shown {
    std::vector<uint32_t> pixels;
    uint64_t rasterisedByTheChange = 0;
    size_t keptBefore = 0;
};
Shown show(int frame, bool drawAhead) {
    Room room(240, 140, 150, 90);
    if (!drawAhead) room.rt.aheadFrames = nullptr;
    room.aheadSteps();
    Shown out;
    out.keptBefore = room.screen.cachedBytes();
    const uint64_t made = room.screen.imagesMade();
    EXPECT_FALSE(room.rt.drawAhead()) << "done: the game rests fully";
    EXPECT_EQ(room.screen.imagesMade(), made);
    const uint64_t rasterised = room.screen.shapesRasterised();
    room.views->gotoAndStop(frame);
    EXPECT_TRUE(room.screen.drawIfChanged(room.rt.stage()));
    out.rasterisedByTheChange = room.screen.shapesRasterised() - rasterised;
    out.pixels = pixelsOf(room.screen);
    return out;
}

TEST(DrawAhead, TheViewDrawnAheadShowsWithoutRasterisingAndLooksTheSame) {
    for (int frame : {2, 3}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const Shown ahead = show(frame, true), plain = show(frame, false);
        EXPECT_GT(ahead.keptBefore, 0u) << "the next views' art is kept";
        EXPECT_EQ(ahead.rasterisedByTheChange, 0u) << "the change rasterised a shape again";
        EXPECT_GT(plain.rasterisedByTheChange, 0u) << "without drawing ahead the change does";
        EXPECT_TRUE(ahead.pixels == plain.pixels);
    }
}

TEST(DrawAhead, AViewLeftAndShownAgainNeedsNoNewImages) {
    Room room(240, 140, 150, 90);
    room.rt.aheadFrames = nullptr; // nothing drawn ahead: only what was shown is kept
    // On one thread, a view's shapes get their images when first shown (drawn in bands, they
    // are drawn straight, and get images only ahead).
    room.screen.setBanding(false);
    auto go = [&](int frame) {
        room.views->gotoAndStop(frame);
        room.screen.drawIfChanged(room.rt.stage());
    };
    for (int i = 0; i < 4; ++i) // long enough for the frame that stays to join the still layer
        for (int frame : {2, 1})
            go(frame);
    const uint64_t rasterised = room.screen.shapesRasterised();
    for (int frame : {2, 1, 2})
        go(frame);
    EXPECT_EQ(room.screen.shapesRasterised(), rasterised);
}

// Where drawing ahead must not run: it draws nothing and says nothing remains.
TEST(DrawAhead, NeverWhileSomethingMovesOrTheScreenIsBehind) {
    const struct {
        const char* what;
        std::function<void(Room&)> setUp;
    } cases[] = {
        {"no renderer shows the game", [](Room& r) { r.rt.drawOn(nullptr); }},
        {"the game names no views", [](Room& r) { r.rt.aheadFrames = nullptr; }},
        {"a clip plays",
         [](Room& r) {
             auto spinner = r.lib->buildClip("Spinner");
             r.views->addChild(spinner);
             spinner->play();
             r.screen.drawIfChanged(r.rt.stage());
         }},
        {"the screen is not drawn since it changed",
         [](Room& r) { r.views->getChildByName("edge")->setX(40); }},
        {"images are off", [](Room& r) { r.screen.setCaching(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Room room(240, 140, 150, 90);
        c.setUp(room);
        const uint64_t made = room.screen.imagesMade();
        EXPECT_FALSE(room.rt.drawAhead());
        EXPECT_EQ(room.screen.imagesMade(), made);
    }
}

TEST(DrawAhead, ChangeOnScreenStopsItUntilTheScreenIsDrawnAgain) {
    Room room(240, 140, 150, 90); // each view's art takes more than one step
    ASSERT_TRUE(room.rt.drawAhead()) << "more remains after the first piece";
    const uint64_t made = room.screen.imagesMade();
    EXPECT_GT(made, 0u);
    room.views->getChildByName("edge")->setY(3); // what a tap would do
    EXPECT_FALSE(room.rt.drawAhead());
    EXPECT_EQ(room.screen.imagesMade(), made);
    while (room.screen.drawIfChanged(room.rt.stage())) { // until what moved is drawn exactly
    }
    const uint64_t drawn = room.screen.imagesMade();
    room.aheadSteps(); // planned again for the screen as it is now
    EXPECT_GT(room.screen.imagesMade(), drawn);
    const uint64_t all = room.screen.imagesMade();
    room.views->gotoAndStop(3);
    room.screen.drawIfChanged(room.rt.stage());
    EXPECT_EQ(room.screen.imagesMade(), all);
}

TEST(DrawAhead, StaysWithinTheImageBudgetAndKeepsWhatIsOnScreen) {
    // Each view's art takes most of a screen: the budget holds about one.
    const int w = 1200, h = 1000;
    Room room(w, h, 1100, 900);
    room.views->gotoAndStop(2); // drawn through images from now on
    room.screen.drawIfChanged(room.rt.stage());
    room.views->gotoAndStop(1);
    room.screen.drawIfChanged(room.rt.stage());
    room.rt.aheadFrames = [&room] {
        return std::vector<AheadFrame>{{room.views, 2}, {room.views, 3}};
    };
    room.aheadSteps();
    EXPECT_LE(room.screen.cachedBytes(), imageBudget(w, h));
    const uint64_t made = room.screen.imagesMade();
    room.views->setY(1); // a whole pixel: the art on screen blits its kept image there
    room.screen.drawIfChanged(room.rt.stage());
    EXPECT_EQ(room.screen.imagesMade(), made) << "drawing ahead took the screen's images";
    EXPECT_LE(room.screen.cachedBytes(), imageBudget(w, h));
}

} // namespace
