// A sprite blended over the still layer in one pass gives exactly the pixels of cairo copying
// the layer and painting the sprite over it, wherever the sprite and the redrawn rectangle
// lie; and a renderer that draws sprites that way over still art shows what a full draw shows.
#include "engine/core/display.h"
#include "engine/core/stage.h"
#include "engine/render/layer_blit.h"
#include "engine/render/render.h"
#include "support/pixel_difference.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace eng;

constexpr int kW = 83, kH = 47; // odd sizes: rows that end in part of a run of eight

uint32_t* row(cairo_surface_t* s, int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                       size_t(y) * size_t(cairo_image_surface_get_stride(s)));
}

// Premultiplied pixels of every alpha: fully clear, fully opaque and all between, mixed and
// in runs (most rows start clear, then turn opaque, as a sprite's edges do).
cairo_surface_t* sprite(int w, int h, unsigned seed) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool mixed = y % 3 == 0 || x >= w / 2;
            uint32_t a = !mixed           ? (x < w / 4 ? 0 : 255)
                         : rng() % 4 == 0 ? 255
                         : rng() % 5 == 0 ? 0
                                          : rng() % 256;
            uint32_t px = a << 24;
            for (int shift : {0, 8, 16})
                px |= (a ? rng() % (a + 1) : 0) << shift;
            row(s, y)[x] = px;
        }
    cairo_surface_mark_dirty(s);
    return s;
}

// A layer whose unused top byte is not 0xFF, as the layer's need not be.
cairo_surface_t* layerOf(unsigned seed) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    cairo_surface_flush(s);
    std::mt19937 rng(seed);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            row(s, y)[x] = uint32_t(rng());
    cairo_surface_mark_dirty(s);
    return s;
}

cairo_surface_t* filled(uint32_t argb) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    cairo_surface_flush(s);
    for (int y = 0; y < kH; ++y)
        std::fill(row(s, y), row(s, y) + kW, argb);
    cairo_surface_mark_dirty(s);
    return s;
}

// What the renderer did before: the layer copied into the rectangle, the image painted over.
void twoPasses(cairo_surface_t* target, cairo_surface_t* layer, const PixelRect& r,
               cairo_surface_t* image, int ix, int iy) {
    cairo_t* cr = cairo_create(target);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, image, ix, iy);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
}

struct Placement {
    const char* what;
    PixelRect rect;
    int imageW, imageH, ix, iy;
};

TEST(LayerBlit, OnePassGivesTheCopyAndBlendOfTwo) {
    const Placement cases[] = {
        {"inside the rectangle", {0, 0, kW, kH}, 37, 21, 9, 11},
        {"wider than the rectangle", {10, 5, 30, 30}, 60, 40, 0, 0},
        {"off the left and top", {0, 0, kW, kH}, 30, 20, -13, -7},
        {"off the right and bottom", {0, 0, kW, kH}, 30, 20, kW - 11, kH - 6},
        {"rectangle past the target", {60, 30, 50, 40}, 40, 30, 50, 20},
        {"one pixel wide", {0, 0, kW, kH}, 1, 9, 40, 3},
        {"eight wide", {0, 0, kW, kH}, 8, 9, 3, 3},
        {"nine wide", {0, 0, kW, kH}, 9, 9, 3, 3},
        {"beside the rectangle", {0, 0, 20, 20}, 15, 15, 40, 5},
        {"rows above the image", {5, 0, 70, kH}, 64, 12, 6, 30},
    };
    for (const Placement& c : cases)
        for (bool vector : {true, false}) {
            const std::string what = std::string(c.what) + (vector ? " (wide)" : " (plain)");
            cairo_surface_t* layer = layerOf(7);
            cairo_surface_t* image = sprite(c.imageW, c.imageH, 11);
            cairo_surface_t* want = filled(0x80402010); // outside the rectangle: untouched
            cairo_surface_t* got = filled(0x80402010);
            twoPasses(want, layer, c.rect, image, c.ix, c.iy);
            detail::blendOverLayer(got, layer, c.rect, image, c.ix, c.iy, vector);
            cairo_surface_flush(got);
            int wrong = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (row(want, y)[x] != row(got, y)[x] && wrong++ == 0) firstX = x, firstY = y;
            EXPECT_EQ(wrong, 0) << what << ": first at " << firstX << "," << firstY;
            for (cairo_surface_t* s : {layer, image, want, got})
                cairo_surface_destroy(s);
        }
}

// --- the renderer ---------------------------------------------------------------------------

Path square(double x, double y, double side, uint32_t rgb, double alpha) {
    Path p;
    p.cmds = {{PathCmd::Move, {{x, y}}},
              {PathCmd::Line, {{x + side, y}}},
              {PathCmd::Line, {{x + side, y + side}}},
              {PathCmd::Line, {{x, y + side}}},
              {PathCmd::Close, {}}};
    p.fill = Paint::solid(rgb, alpha);
    return p;
}

// Nested translucent squares: detailed enough to be kept as an image, opaque in the middle.
std::shared_ptr<Shape> nested(double side) {
    auto s = std::make_shared<Shape>();
    for (int i = 0; i < 5; ++i)
        s->paths.push_back(square(i * side / 12, i * side / 12, side - i * side / 6,
                                  0x305070 + 0x181008 * uint32_t(i), 0.8));
    return s;
}

// Still art over the whole stage: a gradient and a few stripes.
std::shared_ptr<Shape> backdrop(double w, double h) {
    auto s = std::make_shared<Shape>();
    Path ground = square(0, 0, std::max(w, h), 0, 1);
    ground.fill.kind = Paint::Linear;
    ground.fill.p0 = {0, 0};
    ground.fill.p1 = {w, h};
    ground.fill.stops = {{0, 0xD0A070, 1}, {1, 0x203050, 1}};
    s->paths.push_back(ground);
    for (int i = 0; i < 4; ++i)
        s->paths.push_back(square(10 + 37 * i, 5 + 11 * i, 20, 0x60A040, 0.5));
    return s;
}

struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(200, 120);
    std::shared_ptr<Container> holder = std::make_shared<Container>();
    std::shared_ptr<Shape> sprite = nested(48);
    Scene() {
        stage->addChild(backdrop(200, 120));
        holder->addChild(sprite);
        stage->addChild(holder);
        sprite->setPos(30, 30);
    }
};

struct Motion {
    const char* what;
    std::function<void(Scene&)> setUp;
    std::function<void(Scene&, int)> step; // the sprite's n-th step
    // The sprite's image blended differs from its paths drawn straight by rounding alone
    // (and cairo antialiases a clip's edge between pixels a few levels differently over an
    // image); a sprite or layer in the wrong place differs by far more.
    int tolerance = 3;
};

TEST(LayerBlit, SpritesOverStillArtShowWhatAFullDrawShows) {
    const Motion motions[] = {
        {"whole pixels", [](Scene&) {}, [](Scene& s, int) { s.sprite->setX(s.sprite->x() + 7); }},
        {"fractions of a pixel", [](Scene&) {},
         [](Scene& s, int) { s.sprite->setPos(s.sprite->x() + 3.4, s.sprite->y() + 1.3); }},
        {"off the edge", [](Scene&) {},
         [](Scene& s, int n) { s.sprite->setPos(-20 - 3 * n, 100 + n); }},
        {"at half alpha", [](Scene& s) { s.sprite->setAlpha(0.5); },
         [](Scene& s, int) { s.sprite->setY(s.sprite->y() + 2); }},
        {"inside a clip that holds it",
         [](Scene& s) {
             s.holder->setClipRect(Rect{0, 0, 200, 120});
         },
         [](Scene& s, int) { s.sprite->setX(s.sprite->x() + 5); }},
        {"cut by a clip between pixels",
         [](Scene& s) {
             s.holder->setClipRect(Rect{40.5, 20.25, 60.5, 50.5});
         },
         [](Scene& s, int) { s.sprite->setX(s.sprite->x() + 4); }, 20},
        {"under an opaque shape",
         [](Scene& s) {
             auto lid = std::make_shared<Shape>();
             lid->paths = {square(45, 35, 30, 0x101010, 1)};
             s.stage->addChild(lid);
         },
         [](Scene& s, int) { s.sprite->setX(s.sprite->x() + 6); }},
        {"turning", [](Scene&) {},
         [](Scene& s, int) { s.sprite->setRotation(7 + s.sprite->rotation()); }},
    };
    for (const Motion& m : motions) {
        Scene scene;
        m.setUp(scene);
        Renderer partial(200, 120);
        for (int rest = 0; rest < 8; ++rest) // the backdrop rests: it is drawn into the layer
            partial.draw(*scene.stage);
        for (int n = 0; n < 6; ++n) {
            m.step(scene, n);
            ASSERT_TRUE(partial.drawIfChanged(*scene.stage)) << m.what;
            while (partial.settling()) // drawn exactly where it now is
                partial.drawIfChanged(*scene.stage);
            Renderer whole(200, 120);
            whole.draw(*scene.stage);
            EXPECT_LE(worstDifference(partial, whole, /*alphaToo=*/true), m.tolerance)
                << m.what << ", step " << n;
        }
    }
}

} // namespace
