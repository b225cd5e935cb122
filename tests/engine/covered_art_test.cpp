// What an opaque shape covers is not drawn beneath it, with the same pixels as drawing it all;
// and a large shape redrawn in a small part is drawn straight before it is worth an image.
#include "engine/core/display.h"
#include "engine/core/stage.h"
#include "engine/render/render.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace eng;

Path rect(double x, double y, double w, double h, Paint fill) {
    Path p;
    p.cmds = {{PathCmd::Move, {{x, y}}},
              {PathCmd::Line, {{x + w, y}}},
              {PathCmd::Line, {{x + w, y + h}}},
              {PathCmd::Line, {{x, y + h}}},
              {PathCmd::Close, {}}};
    p.fill = fill;
    return p;
}

Paint gradient(Paint::Kind kind, double alpha0, double alpha1) {
    Paint p;
    p.kind = kind;
    p.p0 = {10, 5};
    p.p1 = kind == Paint::Linear ? Point{70, 50} : Point{45, 0};
    p.stops = {{0, 0xC08040, alpha0}, {1, 0x204060, alpha1}};
    return p;
}

// A backdrop of gradients over the whole target, detailed enough to be kept as an image.
std::shared_ptr<Shape> backdrop() {
    auto s = std::make_shared<Shape>();
    s->paths = {rect(0, 0, 100, 70, gradient(Paint::Linear, 1, 1)),
                rect(0, 0, 100, 70, gradient(Paint::Radial, 0.4, 0)),
                rect(20, 10, 3, 50, Paint::solid(0x000000, 0.2))};
    return s;
}

// Each pixel as drawn by the renderer, and by the plain walk of the tree (no list, no cover).
std::vector<uint32_t> pixelsOf(const Renderer& r) {
    std::vector<uint32_t> out;
    for (int y = 0; y < r.height(); ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const unsigned char*>(r.pixels()) + size_t(y) * r.stride());
        out.insert(out.end(), row, row + r.width());
    }
    return out;
}

std::vector<uint32_t> walked(const DisplayObject& root, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    renderObject(cr, root);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(
            cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s));
        out.insert(out.end(), row, row + w);
    }
    cairo_surface_destroy(s);
    return out;
}

// Covers of several kinds over the backdrop, each scaled so that their edges fall inside
// pixels: what shows between or around them, and what stands on them, must be drawn as before.
struct CoverCase {
    const char* what;
    std::vector<Path> cover;
    double sx, sy, x, y;
};

TEST(CoveredArt, DrawsThePixelsOfTheWholeTree) {
    const CoverCase cases[] = {
        {"two halves meeting inside a row of pixels",
         {rect(0, 0, 100, 30.4, Paint::solid(0x806040)),
          rect(0, 30.4, 100, 39.6, gradient(Paint::Linear, 1, 1))},
         0.97,
         1.013,
         0.3,
         0.45},
        {"an opaque radial gradient over a part",
         {rect(12.5, 8.25, 50, 40, gradient(Paint::Radial, 1, 1))},
         1.1,
         0.9,
         -0.6,
         0.2},
        {"a faded cover and an outline hide nothing",
         {rect(0, 0, 100, 70, Paint::solid(0x406080, 0.5)),
          [] {
              Path p = rect(5, 5, 60, 40, Paint{});
              p.stroke = Paint::solid(0x000000);
              p.strokeWidth = 3;
              return p;
          }()},
         1,
         1,
         0,
         0},
        {"mirrored", {rect(0, 0, 100, 70, Paint::solid(0x506070))}, -0.9, 1, 91, 0.5},
    };
    for (const CoverCase& c : cases) {
        const int w = 97, h = 66;
        Stage stage(w, h);
        stage.addChild(backdrop());
        auto cover = std::make_shared<Shape>();
        cover->paths = c.cover;
        cover->setScaleX(c.sx);
        cover->setScaleY(c.sy);
        cover->setPos(c.x, c.y);
        stage.addChild(cover);
        auto above = std::make_shared<Shape>();
        above->paths = {rect(30, 25, 40, 12, Paint::solid(0xFFEE00, 0.5))};
        stage.addChild(above);
        Renderer r(w, h);
        r.draw(stage);
        const std::vector<uint32_t> drawn = pixelsOf(r), whole = walked(stage, w, h);
        long differing = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
            differing += drawn[i] != whole[i];
        EXPECT_EQ(differing, 0) << c.what;
    }
}

TEST(CoveredArt, AShapeWhollyCoveredIsNeverDrawn) {
    // Drawn through images from the second draw on: the hidden backdrop gets none.
    auto drawnBytes = [](bool withBackdrop) {
        Stage stage(97, 66);
        if (withBackdrop) stage.addChild(backdrop());
        auto cover = backdrop();
        cover->paths[0].cmds = rect(-1, -1, 102, 72, {}).cmds;
        stage.addChild(cover);
        Renderer r(97, 66);
        for (int i = 0; i < 3; ++i)
            r.draw(stage);
        return r.cachedBytes();
    };
    EXPECT_GT(drawnBytes(false), 0u);
    EXPECT_EQ(drawnBytes(true), drawnBytes(false));
}

TEST(CoveredArt, ABackdropRedrawnInASliverGetsItsImageOnlyWhenDrawnAgain) {
    Stage stage(200, 120);
    auto back = backdrop();
    back->setScaleX(2);
    back->setScaleY(1.7);
    stage.addChild(back);
    auto spot = std::make_shared<Shape>();
    spot->paths = {rect(10, 10, 8, 8, Paint::solid(0x00AA00))}; // one plain fill: no image
    stage.addChild(spot);
    Renderer r(200, 120);
    ASSERT_TRUE(r.drawIfChanged(stage)); // the first picture, drawn straight
    EXPECT_EQ(r.cachedBytes(), 0u);
    spot->paths[0].fill.rgb = 0xAA0000;
    spot->changed();
    ASSERT_TRUE(r.drawIfChanged(stage));
    EXPECT_EQ(r.cachedBytes(), 0u) << "a small part of the backdrop once: drawn straight";
    spot->paths[0].fill.rgb = 0x0000AA;
    spot->changed();
    ASSERT_TRUE(r.drawIfChanged(stage));
    EXPECT_GT(r.cachedBytes(), 0u) << "drawn again: kept as an image";
}

} // namespace
