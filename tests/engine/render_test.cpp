// Rendering of known display trees to known pixels.
#include "engine/core/assets.h"
#include "engine/core/display.h"
#include "engine/core/stage.h"
#include "engine/render/render.h"
#include "support/case_name.h"
#include "support/pixel_difference.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using cases::PrintTo; // rows print as their names

using eng::Container;
using eng::Path;
using eng::PathCmd;
using eng::Renderer;
using eng::Shape;

struct Rgb {
    int r, g, b;
};

Rgb pixel(const Renderer& r, int x, int y) {
    const auto* row =
        reinterpret_cast<const unsigned char*>(r.pixels()) + static_cast<size_t>(y) * r.stride();
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    // The frame is cleared to opaque white, so premultiplied values are the colour itself.
    return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
}

bool isWhite(Rgb c) {
    return c.r == 255 && c.g == 255 && c.b == 255;
}

Path rectPath(double x, double y, double w, double h, uint32_t rgb) {
    Path p;
    p.cmds = {{PathCmd::Move, {{x, y}}},
              {PathCmd::Line, {{x + w, y}}},
              {PathCmd::Line, {{x + w, y + h}}},
              {PathCmd::Line, {{x, y + h}}},
              {PathCmd::Close, {}}};
    p.fill.kind = eng::Paint::Solid;
    p.fill.rgb = rgb;
    return p;
}

std::shared_ptr<Shape> rectShape(double x, double y, double w, double h, uint32_t rgb) {
    auto s = std::make_shared<Shape>();
    s->paths.push_back(rectPath(x, y, w, h, rgb));
    return s;
}

std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("render_test_" + std::to_string(getpid()) + "_" + name))
        .string();
}

// Draws a tree on a fresh white frame.
class RenderTest : public ::testing::Test {
  protected:
    Renderer r{64, 64};
    std::shared_ptr<Container> root = std::make_shared<Container>();
    void draw() { r.draw(*root); }
};

TEST_F(RenderTest, FilledRectCoversExactlyItsPixels) {
    root->addChild(rectShape(10, 20, 30, 15, 0xFF0000));
    draw();
    Rgb in = pixel(r, 11, 21);
    EXPECT_EQ(in.r, 255);
    EXPECT_EQ(in.g, 0);
    EXPECT_EQ(in.b, 0);
    // Corners just inside are red, pixels just beyond each edge are untouched.
    EXPECT_EQ(pixel(r, 10, 20).g, 0);
    EXPECT_EQ(pixel(r, 39, 34).g, 0);
    EXPECT_TRUE(isWhite(pixel(r, 9, 25)));
    EXPECT_TRUE(isWhite(pixel(r, 40, 25)));
    EXPECT_TRUE(isWhite(pixel(r, 20, 19)));
    EXPECT_TRUE(isWhite(pixel(r, 20, 35)));
}

// A 10x10 black square at the origin of a transformed container.
struct TransformCase {
    const char* what;
    double x, y, sx, sy, rot;
    int inX, inY;   // a pixel that must be covered
    int outX, outY; // a pixel that must stay white
};

std::string nameOf(const TransformCase& c) {
    return c.what;
}

class TransformedShape : public RenderTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(TransformedShape, LandsWhereTheMatrixPutsIt) {
    const TransformCase& c = GetParam();
    auto box = std::make_shared<Container>();
    box->setPos(c.x, c.y);
    box->setScaleX(c.sx);
    box->setScaleY(c.sy);
    box->setRotation(c.rot);
    box->addChild(rectShape(0, 0, 10, 10, 0x000000));
    root->addChild(box);
    draw();
    EXPECT_EQ(pixel(r, c.inX, c.inY).r, 0) << c.what;
    EXPECT_TRUE(isWhite(pixel(r, c.outX, c.outY))) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Render, TransformedShape,
    ::testing::Values(
        // covers x 20..30: beyond 30 stays white
        TransformCase{"translated", 20, 30, 1, 1, 0, 25, 35, 32, 35},
        // scaled 3x: covers 5..35 in x, 5..20 in y
        TransformCase{"scaled", 5, 5, 3, 1.5, 0, 33, 18, 33, 22},
        // rotated 90 degrees about (40,10): the square spans x 30..40, y 10..20
        TransformCase{"rotated", 40, 10, 1, 1, 90, 32, 18, 45, 15},
        // rotated 45 degrees, scaled 2: a diamond hanging from (32,2); its right-hand corner
        // is at about (46,16), the top-left of its bounding box is empty
        TransformCase{"rotated and scaled", 32, 2, 2, 2, 45, 32, 20, 20, 6}),
    cases::byName);

TEST_F(RenderTest, NestedTransformsConcatenate) {
    auto outer = std::make_shared<Container>();
    outer->setPos(10, 10);
    outer->setScaleX(2);
    outer->setScaleY(2);
    auto inner = std::make_shared<Container>();
    inner->setPos(5, 5); // (20,20) on the frame
    inner->addChild(rectShape(0, 0, 5, 5, 0x000000));
    outer->addChild(inner);
    root->addChild(outer);
    draw();
    EXPECT_EQ(pixel(r, 21, 21).r, 0);
    EXPECT_EQ(pixel(r, 29, 29).r, 0);
    EXPECT_TRUE(isWhite(pixel(r, 18, 25)));
    EXPECT_TRUE(isWhite(pixel(r, 31, 25)));
}

TEST_F(RenderTest, ContainerAlphaBlendsItsChildrenAsOnePicture) {
    // Two overlapping black squares in a half-transparent container: the overlap is no
    // darker than the rest, as the container is composited once.
    auto box = std::make_shared<Container>();
    box->setAlpha(0.5);
    box->addChild(rectShape(10, 10, 20, 20, 0x000000));
    box->addChild(rectShape(20, 20, 20, 20, 0x000000));
    root->addChild(box);
    draw();
    Rgb single = pixel(r, 12, 12), overlap = pixel(r, 25, 25);
    EXPECT_NEAR(single.r, 128, 2);
    EXPECT_EQ(single.r, overlap.r);
    EXPECT_TRUE(isWhite(pixel(r, 5, 5)));
}

TEST_F(RenderTest, GroupedContainerLosesNoPixels) {
    // A container drawn as a group (here: through a colour transform that changes nothing
    // visible) must look as it does drawn directly: thick strokes, text and glows included.
    Renderer plain(96, 96), grouped(96, 96);
    auto box = std::make_shared<Container>();
    Path ring = rectPath(10, 10, 30, 30, 0);
    ring.fill.kind = eng::Paint::None;
    ring.stroke.kind = eng::Paint::Solid;
    ring.strokeWidth = 12;
    auto s = std::make_shared<Shape>();
    s->paths = {ring};
    s->setRotation(10);
    auto t = std::make_shared<eng::Text>();
    t->style.size = 22;
    t->setText("Wj");
    t->setPos(50, 60);
    auto glowing = rectShape(78, 2, 10, 10, 0x000000); // its glow reaches past the others
    glowing->setGlow(eng::Glow{0x0000FF, 1, 8, 8, 3});
    box->addChild(s);
    box->addChild(t);
    box->addChild(glowing);
    box->setPos(4, 4);
    root->addChild(box);
    plain.draw(*root);
    eng::ColorTransform ct;
    ct.rMul = 0.9999;
    box->setColorTransform(ct);
    grouped.draw(*root);
    int differing = 0, drawn = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            Rgb a = pixel(plain, x, y), b = pixel(grouped, x, y);
            drawn += !isWhite(a);
            differing +=
                std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1;
        }
    EXPECT_GT(drawn, 500);
    EXPECT_EQ(differing, 0);
}

// Text that is not UTF-8 (a byte of 0xFF, a surrogate, a cut-short character) is drawn with a
// replacement character, and what is drawn after it in the same frame still appears.
TEST_F(RenderTest, TextThatIsNotUtf8SpoilsNothingDrawnAfterIt) {
    for (const char* text : {"ab\xFF"
                             "cd",
                             "\xED\xA0\x80", "caf\xC3"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        eng::Renderer frame(64, 64);
        Container tree;
        auto t = std::make_shared<eng::Text>();
        t->style.size = 12;
        t->setText(text);
        tree.addChild(t);
        tree.addChild(rectShape(10, 40, 20, 10, 0x0000FF));
        frame.draw(tree);
        Rgb c = pixel(frame, 20, 45);
        EXPECT_EQ(c.b, 255);
        EXPECT_EQ(c.r, 0);
        EXPECT_GT(eng::layoutText(t->style, t->text()).lines.at(0).advance, 0);
    }
}

TEST_F(RenderTest, LeafAlphaMultipliesItsPaint) {
    auto s = rectShape(10, 10, 20, 20, 0x0000FF);
    s->setAlpha(0.25);
    root->addChild(s);
    draw();
    Rgb c = pixel(r, 15, 15);
    EXPECT_NEAR(c.r, 191, 2);
    EXPECT_NEAR(c.g, 191, 2);
    EXPECT_EQ(c.b, 255);
}

TEST_F(RenderTest, InvisibleAndZeroScaledChildrenDrawNothingAndSpoilNothing) {
    auto hidden = rectShape(0, 0, 30, 30, 0x000000);
    hidden->setVisible(false);
    auto flat = rectShape(0, 0, 30, 30, 0x000000);
    flat->setScaleX(0); // a clip mid-flip: its matrix cannot be inverted
    auto after = rectShape(40, 40, 10, 10, 0x00FF00);
    root->addChild(hidden);
    root->addChild(flat);
    root->addChild(after);
    draw();
    EXPECT_TRUE(isWhite(pixel(r, 15, 15)));
    EXPECT_EQ(pixel(r, 45, 45).g, 255); // a later sibling still draws
    EXPECT_EQ(pixel(r, 45, 45).r, 0);
}

TEST_F(RenderTest, ColorTransformTintsAContainer) {
    auto box = std::make_shared<Container>();
    box->addChild(rectShape(10, 10, 20, 20, 0xFFFFFF));
    eng::ColorTransform ct;
    ct.rMul = 0;
    ct.bOff = -255;
    box->setColorTransform(ct);
    root->addChild(box);
    draw();
    Rgb c = pixel(r, 20, 20);
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 0);
    EXPECT_TRUE(isWhite(pixel(r, 5, 5))); // transparent parts stay transparent
}

TEST_F(RenderTest, GradientsRunFromTheirFirstStopToTheirLast) {
    Path lin = rectPath(0, 0, 64, 32, 0);
    lin.fill.kind = eng::Paint::Linear;
    lin.fill.p0 = {0, 0};
    lin.fill.p1 = {64, 0};
    lin.fill.stops = {{0, 0xFF0000, 1}, {1, 0x0000FF, 1}};
    Path rad = rectPath(0, 32, 64, 32, 0);
    rad.fill.kind = eng::Paint::Radial;
    rad.fill.p0 = {32.5, 48.5}; // the centre of pixel (32,48)
    rad.fill.p1 = {16, 0};
    rad.fill.stops = {{0, 0x000000, 1}, {1, 0xFFFFFF, 0}}; // fades out to nothing
    auto s = std::make_shared<Shape>();
    s->paths = {lin, rad};
    root->addChild(s);
    draw();
    Rgb left = pixel(r, 0, 10), right = pixel(r, 63, 10), mid = pixel(r, 32, 10);
    EXPECT_GT(left.r, 245);
    EXPECT_LT(left.b, 10);
    EXPECT_GT(right.b, 245);
    EXPECT_LT(right.r, 10);
    EXPECT_NEAR(mid.r, 127, 6);
    EXPECT_LT(pixel(r, 32, 48).r, 10);                 // centre: the first stop
    EXPECT_TRUE(isWhite(pixel(r, 2, 60)));             // past the radius: transparent last stop
    EXPECT_GT(pixel(r, 40, 48).r, pixel(r, 33, 48).r); // lighter outwards
}

// The stops of a paint, on a cairo gradient drawn to compare with.
void addStops(cairo_pattern_t* g, const std::vector<eng::GradientStop>& stops) {
    for (const eng::GradientStop& stop : stops)
        cairo_pattern_add_color_stop_rgba(g, stop.offset, (stop.rgb >> 16 & 255) / 255.0,
                                          (stop.rgb >> 8 & 255) / 255.0, (stop.rgb & 255) / 255.0,
                                          stop.alpha);
}

TEST(RadialGradient, MatchesTheExactGradientUnderATransform) {
    // Radial gradients are drawn from a cached texture; they must land where cairo's own
    // radial gradient would, at every scale and past their radius. A faint one spread wide is
    // drawn from the nearest texel and stays within a level or two; a sharp ring blown up is
    // smoothed, as the nearest texel would show its steps.
    struct Case {
        const char* name;
        double scale, radius;
        std::vector<eng::GradientStop> stops;
        int tolerance;
    };
    const std::vector<eng::GradientStop> colours{
        {0, 0xFFFF00, 1}, {0.5, 0xFF0000, 0.8}, {1, 0x0000FF, 0.3}};
    const Case cases[] = {
        {"shrunk", 0.5, 30, colours, 6},
        {"as authored", 1, 30, colours, 6},
        {"grown", 3, 30, colours, 6},
        {"a faint shading spread wide", 4, 60, {{0, 0x402010, 0}, {1, 0x402010, 0.2}}, 2},
        {"a sharp ring blown up", 4, 60, {{0, 0xFFFFFF, 1}, {0.1, 0x000000, 1}}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renderer r(128, 128);
        Path p = rectPath(0, 0, 100, 100, 0);
        p.fill.kind = eng::Paint::Radial;
        p.fill.p0 = {45, 55};
        p.fill.p1 = {c.radius, 0};
        p.fill.stops = c.stops;
        auto s = std::make_shared<Shape>();
        s->paths = {p};
        s->setPos(64 - 45 * c.scale, 64 - 55 * c.scale);
        s->setScaleX(c.scale);
        s->setScaleY(c.scale);
        Container root;
        root.addChild(s);
        r.draw(root);

        cairo_surface_t* ref = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 128, 128);
        cairo_t* cr = cairo_create(ref);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_translate(cr, 64 - 45 * c.scale, 64 - 55 * c.scale);
        cairo_scale(cr, c.scale, c.scale);
        cairo_pattern_t* g = cairo_pattern_create_radial(45, 55, 0, 45, 55, c.radius);
        addStops(g, c.stops);
        cairo_rectangle(cr, 0, 0, 100, 100);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_destroy(cr);
        const int worst = worstDifference(r, ref);
        cairo_surface_destroy(ref);
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(LinearGradient, MatchesTheExactGradientUnderATransform) {
    // A linear gradient upright on screen is drawn from one row of colours, a texel a device
    // column; each pixel must get the colour cairo's own gradient gives it, past the gradient's
    // ends too, and out to a thick stroke's edges. Level or slanted, it is cairo's own.
    struct Case {
        const char* name;
        double scaleX, scaleY, degrees;
        double stroke; // 0: a fill over the whole target (no edge to smooth); else its width
    };
    const Case cases[] = {
        {"as authored", 1, 1, 0, 0},     {"grown", 3, 2, 0, 0},
        {"shrunk", 0.4, 0.7, 0, 0},      {"mirrored", -1, 1, 0, 0},
        {"upside down", 1, -1, 0, 0},    {"a quarter turn", 1, 1, 90, 0},
        {"a thick stroke", 1, 1, 0, 24}, {"a thick stroke grown", 2.5, 1, 0, 10},
        {"slanted", 1, 1, 30, 0},        {"slanted and mirrored", -1.5, 0.8, 140, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Black to white to blue over 40 user units: steep enough that a column read half a
        // pixel off is two levels out.
        const double half = c.stroke > 0 ? 20 : 200;
        Path p = rectPath(-half, -half, 2 * half, 2 * half, 0);
        eng::Paint gradient;
        gradient.kind = eng::Paint::Linear;
        gradient.p0 = {-20, 5};
        gradient.p1 = {20, 5};
        gradient.stops = {{0, 0x000000, 1}, {0.5, 0xFFFFFF, 0.6}, {1, 0x3060FF, 1}};
        if (c.stroke > 0) {
            p.fill = eng::Paint{};
            p.stroke = gradient;
            p.strokeWidth = c.stroke;
        } else {
            p.fill = gradient;
        }
        auto s = std::make_shared<Shape>();
        s->paths = {p};
        s->setPos(64.3, 63.6);
        s->setScaleX(c.scaleX);
        s->setScaleY(c.scaleY);
        s->setRotation(c.degrees);
        Container root;
        root.addChild(s);
        Renderer r(128, 128);
        r.draw(root);

        cairo_surface_t* ref = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 128, 128);
        cairo_t* cr = cairo_create(ref);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_translate(cr, 64.3, 63.6);
        cairo_rotate(cr, c.degrees * M_PI / 180);
        cairo_scale(cr, c.scaleX, c.scaleY);
        cairo_pattern_t* g = cairo_pattern_create_linear(-20, 5, 20, 5);
        addStops(g, gradient.stops);
        cairo_rectangle(cr, -half, -half, 2 * half, 2 * half);
        cairo_set_source(cr, g);
        if (c.stroke > 0) {
            cairo_set_line_width(cr, c.stroke);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
        cairo_pattern_destroy(g);
        cairo_destroy(cr);
        const int worst = worstDifference(r, ref);
        cairo_surface_destroy(ref);
        EXPECT_LE(worst, 1);
    }
}

TEST_F(RenderTest, EvenOddFillLeavesAHole) {
    Path p = rectPath(8, 8, 48, 48, 0x000000);
    Path inner = rectPath(24, 24, 16, 16, 0x000000);
    p.cmds.insert(p.cmds.end(), inner.cmds.begin(), inner.cmds.end());
    auto s = std::make_shared<Shape>();
    s->paths = {p};
    root->addChild(s);
    draw();
    EXPECT_EQ(pixel(r, 32, 32).r, 0); // non-zero: the inner square is filled too
    s->paths[0].evenOdd = true;
    draw();
    EXPECT_TRUE(isWhite(pixel(r, 32, 32)));
    EXPECT_EQ(pixel(r, 12, 12).r, 0);
}

TEST_F(RenderTest, StrokeDrawsOnThePathOnly) {
    Path p = rectPath(10, 10, 40, 40, 0);
    p.fill.kind = eng::Paint::None;
    p.stroke.kind = eng::Paint::Solid;
    p.stroke.rgb = 0x000000;
    p.strokeWidth = 4;
    auto s = std::make_shared<Shape>();
    s->paths = {p};
    root->addChild(s);
    draw();
    EXPECT_EQ(pixel(r, 30, 10).r, 0);
    EXPECT_EQ(pixel(r, 10, 30).r, 0);
    EXPECT_TRUE(isWhite(pixel(r, 30, 30)));
    EXPECT_TRUE(isWhite(pixel(r, 30, 5)));
}

TEST_F(RenderTest, BitmapIsDrawnThroughItsTransform) {
    auto img = std::make_shared<eng::Image>();
    img->width = 2;
    img->height = 2;
    img->pixels.assign(4, 0xFF00FF00);
    auto b = std::make_shared<eng::Bitmap>();
    b->image = img;
    b->setPos(20, 20);
    b->setScaleX(10);
    b->setScaleY(10);
    root->addChild(b);
    draw();
    EXPECT_EQ(pixel(r, 30, 30).g, 255);
    EXPECT_EQ(pixel(r, 30, 30).r, 0);
    EXPECT_EQ(pixel(r, 39, 30).r, 0); // smoothing does not fade the edges
    EXPECT_TRUE(isWhite(pixel(r, 40, 30)));
    EXPECT_TRUE(isWhite(pixel(r, 30, 19)));
}

// Glow: a black square with a red glow; the glow lights pixels just outside the square and
// leaves the square itself black.
class GlowTest : public RenderTest {
  protected:
    std::shared_ptr<Shape> square = rectShape(0, 0, 10, 10, 0x000000);
    std::shared_ptr<Container> holder = std::make_shared<Container>();
    void SetUp() override {
        eng::Glow g;
        g.color = 0xFF0000;
        g.blurX = g.blurY = 6;
        g.strength = 2;
        square->setGlow(g);
        holder->addChild(square);
        root->addChild(holder);
    }
    static bool reddish(Rgb c) { return c.r > c.g + 20 && c.r > c.b + 20; }
    static bool lit(Rgb c) { return !isWhite(c); }
};

TEST_F(GlowTest, LightsPixelsJustOutsideTheShape) {
    holder->setPos(27, 27);
    draw();
    EXPECT_TRUE(reddish(pixel(r, 25, 32)));
    EXPECT_TRUE(reddish(pixel(r, 32, 38)));
    EXPECT_EQ(pixel(r, 32, 32).r, 0); // painted under the object
    EXPECT_TRUE(isWhite(pixel(r, 10, 10)));
    EXPECT_TRUE(isWhite(pixel(r, 32, 45)));
}

TEST_F(GlowTest, SpreadsInDeviceSpaceUnderScale) {
    // 4 px beyond the edge: out of reach of a 6 px blur, in reach of the same glow drawn
    // at twice the size.
    holder->setPos(10, 10);
    draw();
    EXPECT_FALSE(lit(pixel(r, 24, 15)));
    holder->setScaleX(2);
    holder->setScaleY(2);
    draw();
    EXPECT_EQ(pixel(r, 25, 25).r, 0);
    EXPECT_TRUE(reddish(pixel(r, 32, 20)));
}

TEST_F(GlowTest, FollowsARotatedObject) {
    // Rotated 45 degrees about its corner at (32,16): the diamond's left corner is near
    // (25,23); its glow lights the pixels just past that corner and past the top one, and
    // the empty corner of the bounding box beyond the glow stays white.
    holder->setPos(32, 16);
    holder->setRotation(45);
    draw();
    EXPECT_TRUE(reddish(pixel(r, 23, 23)));
    EXPECT_TRUE(reddish(pixel(r, 32, 14)));
    EXPECT_EQ(pixel(r, 32, 24).r, 0);
    EXPECT_TRUE(isWhite(pixel(r, 24, 15)));
}

TEST_F(GlowTest, FadesWithTheObjectsAlpha) {
    holder->setPos(27, 27);
    draw();
    int full = pixel(r, 25, 32).g;
    square->setAlpha(0.3);
    draw();
    EXPECT_GT(pixel(r, 25, 32).g, full + 20); // lighter halo
    EXPECT_GT(pixel(r, 32, 32).r, 150);       // and a lighter square
}

TEST_F(RenderTest, TextDrawsInsideItsBoundsOnly) {
    Renderer big(240, 120);
    auto t = std::make_shared<eng::Text>();
    t->style.size = 20;
    t->style.rgb = 0x000000;
    t->style.align = eng::TextStyle::Center;
    t->style.width = 160;
    t->setText("Escape\nthe room");
    t->setPos(40, 20);
    root->addChild(t);
    big.draw(*root);
    eng::Rect b = t->contentBounds();
    b.x += 40;
    b.y += 20;
    int inside = 0, outside = 0;
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x) {
            if (pixel(big, x, y).r > 128) continue;
            bool in = x >= b.x - 2 && x <= b.right() + 2 && y >= b.y - 2 && y <= b.bottom() + 2;
            (in ? inside : outside)++;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
    // Both lines are drawn: dark pixels in the upper and the lower half of the box.
    auto darkRow = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < big.width(); ++x)
                if (pixel(big, x, y).r < 128) return true;
        return false;
    };
    EXPECT_TRUE(darkRow(int(b.y), int(b.y + b.h / 2)));
    EXPECT_TRUE(darkRow(int(b.y + b.h / 2), int(b.bottom())));
}

struct AlignCase {
    eng::TextStyle::Align align;
    double expectedX; // of a line 'advance' wide in a 200 px box
};

TEST(TextLayout, AlignsEachLineInsideTheBox) {
    for (auto [align, x] :
         {AlignCase{eng::TextStyle::Left, 0}, AlignCase{eng::TextStyle::Center, 0.5},
          AlignCase{eng::TextStyle::Right, 1}}) {
        eng::TextStyle st;
        st.size = 16;
        st.width = 200;
        st.align = align;
        eng::TextLayout l = eng::layoutText(st, "ab\n\nwide line");
        ASSERT_EQ(l.lines.size(), 3u);
        for (const eng::TextLine& line : l.lines)
            EXPECT_NEAR(line.x, x * (200 - line.advance), 1e-9);
        EXPECT_EQ(l.lines[1].advance, 0);
        EXPECT_GT(l.lines[2].advance, l.lines[0].advance);
        EXPECT_NEAR(l.lines[0].baseline, l.ascent, 1e-9);
        EXPECT_NEAR(l.lines[2].baseline - l.lines[0].baseline, 2 * 16 * 1.2, 1e-9);
        EXPECT_EQ(l.box.w, 200);
    }
}

TEST(TextLayout, BoldIsWiderAndUnusableSizesGiveNoLines) {
    eng::TextStyle st;
    st.size = 20;
    double regular = eng::layoutText(st, "Hello").box.w;
    st.bold = true;
    EXPECT_GT(eng::layoutText(st, "Hello").box.w, regular);
    st.size = 0;
    EXPECT_TRUE(eng::layoutText(st, "Hello").lines.empty());
}

// Bounds, hit tests and drawing must agree on where a text field's lines are.
TEST(TextLayout, AgreesWithTextBounds) {
    eng::Text t;
    t.style.size = 18;
    t.setText("Find the key\nunder the rug");
    eng::Rect b = t.contentBounds();
    eng::Rect l = eng::layoutText(t.style, t.text()).box;
    EXPECT_NEAR(l.w, b.w, 0.5);
    EXPECT_NEAR(l.h, b.h, 0.5);
}

TEST(Renderer, DrawsOnlyWhenSomethingChanged) {
    eng::Stage stage(32, 32);
    auto s = rectShape(0, 0, 8, 8, 0x000000);
    stage.addChild(s);
    Renderer r(32, 32);
    EXPECT_TRUE(r.drawIfChanged(stage));
    EXPECT_FALSE(r.drawIfChanged(stage));
    EXPECT_EQ(r.framesDrawn(), 1u);
    s->setX(10);
    EXPECT_TRUE(r.drawIfChanged(stage));
    EXPECT_EQ(pixel(r, 12, 4).r, 0);
    EXPECT_TRUE(isWhite(pixel(r, 4, 4)));
    EXPECT_FALSE(r.drawIfChanged(stage));
    s->setX(10); // the same value is no change
    EXPECT_FALSE(r.drawIfChanged(stage));
    r.resize(48, 40);
    EXPECT_TRUE(r.drawIfChanged(stage));
    EXPECT_EQ(r.width(), 48);
    EXPECT_EQ(r.height(), 40);
    EXPECT_FALSE(r.drawIfChanged(stage));
    r.resize(48, 40); // the same size is no change
    EXPECT_FALSE(r.drawIfChanged(stage));
    eng::Stage other(32, 32);
    EXPECT_TRUE(r.drawIfChanged(other));
    EXPECT_EQ(r.framesDrawn(), 4u);
}

// The renderer keeps static shapes as images between draws; what it shows must not differ
// from drawing every path, and a changed shape must never come from a stale image.
class ShapeCacheTest : public ::testing::Test {
  protected:
    std::shared_ptr<Container> root = std::make_shared<Container>();
    std::shared_ptr<Shape> art = std::make_shared<Shape>();
    void SetUp() override {
        root = std::make_shared<Container>();
        art = std::make_shared<Shape>();
        Path grad = rectPath(4, 4, 40, 30, 0);
        grad.fill.kind = eng::Paint::Linear;
        grad.fill.p0 = {4, 0};
        grad.fill.p1 = {44, 0};
        grad.fill.stops = {{0, 0xFF8800, 1}, {1, 0x0044FF, 0.5}};
        Path ring = rectPath(10, 10, 20, 20, 0);
        ring.fill.kind = eng::Paint::None;
        ring.stroke.kind = eng::Paint::Solid;
        ring.stroke.rgb = 0x222222;
        ring.strokeWidth = 3;
        Path square = rectPath(30, 20, 8, 8, 0x00AA00);
        Path hole = rectPath(32, 22, 4, 4, 0);
        square.cmds.insert(square.cmds.end(), hole.cmds.begin(), hole.cmds.end());
        art->paths = {grad, ring, square};
        art->setPos(3.25, 5.5);
        art->setRotation(12);
        auto faded = std::make_shared<Container>();
        faded->setAlpha(0.6);
        faded->setPos(20.5, 20);
        auto copy = std::make_shared<Shape>(*art);
        faded->addChild(copy);
        root->addChild(art);
        root->addChild(faded);
    }
    int cachedAgainstDirect(int draws) {
        Renderer cached(80, 80), direct(80, 80);
        direct.setCaching(false);
        for (int i = 0; i < draws; ++i)
            cached.draw(*root);
        direct.draw(*root);
        return worstDifference(cached, direct);
    }
};

TEST_F(ShapeCacheTest, CachedDrawsMatchDirectDrawing) {
    EXPECT_LE(cachedAgainstDirect(3), 1);
}

TEST_F(ShapeCacheTest, ChangedPathsAreDrawnAfresh) {
    // Each change goes straight into the paths and is marked: the kept image must not be
    // reused.
    const std::pair<const char*, std::function<void(Shape&)>> changes[] = {
        {"fill colour", [](Shape& s) { s.paths[2].fill.rgb = 0xFF00FF; }},
        {"stroke width", [](Shape& s) { s.paths[1].strokeWidth = 6; }},
        {"gradient stop", [](Shape& s) { s.paths[0].fill.stops[1].rgb = 0x00FF00; }},
        {"a point", [](Shape& s) { s.paths[2].cmds[2].p[0].y += 9; }},
        {"fill rule", [](Shape& s) { s.paths[2].evenOdd = true; }},
        {"alpha", [](Shape& s) { s.setAlpha(0.5); }},
    };
    for (const auto& [what, change] : changes) {
        SetUp(); // a fresh tree
        Renderer cached(80, 80), direct(80, 80);
        direct.setCaching(false);
        for (int i = 0; i < 3; ++i)
            cached.draw(*root);
        ASSERT_GT(cached.cachedBytes(), 0u);
        change(*art);
        art->changed();
        cached.draw(*root);
        direct.draw(*root);
        EXPECT_LE(worstDifference(cached, direct), 1) << what;
    }
}

TEST_F(ShapeCacheTest, KeepsWhatWasDrawnForWhenItShowsAgain) {
    Renderer r(80, 80);
    r.draw(*root);
    EXPECT_EQ(r.cachedBytes(), 0u); // the first picture is drawn straight
    r.draw(*root);
    size_t both = r.cachedBytes(); // drawn again: through images
    EXPECT_GT(both, 0u);
    r.draw(*root);
    EXPECT_EQ(r.cachedBytes(), both);
    const uint64_t made = r.imagesMade();
    art->setVisible(false);
    r.draw(*root);
    EXPECT_EQ(r.cachedBytes(), both); // the hidden shape's image stays while there is room
    art->setVisible(true);
    r.draw(*root);
    EXPECT_EQ(r.imagesMade(), made) << "shown again, it is drawn from the image it had";
    r.setCaching(false);
    EXPECT_EQ(r.cachedBytes(), 0u);
}

TEST_F(ShapeCacheTest, MovedShapesLandWhereTheyMoved) {
    for (double dx : {1.0, 7.0, 0.5, -2.25}) {
        Renderer cached(80, 80), direct(80, 80);
        direct.setCaching(false);
        for (int i = 0; i < 3; ++i)
            cached.draw(*root);
        art->setX(art->x() + dx);
        cached.draw(*root);
        cached.draw(*root);
        direct.draw(*root);
        EXPECT_LE(worstDifference(cached, direct), 1) << "moved by " << dx;
    }
}

TEST(Renderer, WritesAPngOfItsSize) {
    Renderer r(37, 21);
    Container root;
    root.addChild(rectShape(0, 0, 10, 10, 0x123456));
    r.draw(root);
    std::string file = tempPath("frame.png");
    ASSERT_TRUE(r.writePng(file));
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(s), 37);
    EXPECT_EQ(cairo_image_surface_get_height(s), 21);
    uint32_t first = *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    EXPECT_EQ(first & 0xFFFFFF, 0x123456u);
    cairo_surface_destroy(s);
    std::filesystem::remove(file);
    EXPECT_FALSE(r.writePng("/nonexistent-dir/frame.png"));
}

// Both writers of pictures, a shot and a contact sheet, replace a link at their file with the
// picture and leave the file it led to as it was.
TEST(Renderer, PicturesReplaceALinkInsteadOfWritingThroughIt) {
    Renderer r(8, 8);
    Container root;
    root.addChild(rectShape(0, 0, 8, 8, 0x123456));
    r.draw(root);
    eng::Library lib;
    lib.addDocument(
        R"({"symbols": {"Dot": {"shape": [{"rect": [0, 0, 4, 4], "fill": "#00ff00"}]}}})",
        "dot.json");
    const struct {
        const char* label;
        std::function<bool(const std::string&)> write;
    } writers[] = {
        {"shot", [&](const std::string& png) { return r.writePng(png); }},
        {"sheet",
         [&](const std::string& png) {
             std::string error;
             return eng::renderSheet(lib, "Dot", png, &error);
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.label);
        const std::string png = tempPath(std::string(w.label) + ".png"),
                          outside = tempPath(std::string(w.label) + ".outside");
        std::filesystem::remove(png);
        { std::ofstream(outside) << "not a picture"; }
        std::filesystem::create_symlink(outside, png);
        ASSERT_TRUE(w.write(png));
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(png)));
        cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
        EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
        std::ifstream in(outside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a picture");
        std::filesystem::remove(png);
        std::filesystem::remove(outside);
    }
}

struct HitCase {
    const char* what;
    bool fill, stroke, evenOdd;
    eng::Point p;
    bool hit;
};

TEST(HitPath, FollowsFillRuleAndStroke) {
    // A 40x40 square at (0,0) with a 10x10 square inside at (15,15).
    Path base = rectPath(0, 0, 40, 40, 0);
    Path inner = rectPath(15, 15, 10, 10, 0);
    base.cmds.insert(base.cmds.end(), inner.cmds.begin(), inner.cmds.end());
    base.strokeWidth = 4;
    const HitCase cases[] = {
        {"fill inside", true, false, false, {5, 5}, true},
        {"fill outside", true, false, false, {45, 5}, false},
        {"non-zero hole is filled", true, false, false, {20, 20}, true},
        {"even-odd hole is empty", true, false, true, {20, 20}, false},
        {"stroke on the edge outside the fill", false, true, false, {41, 20}, true},
        {"stroke-only middle is empty", false, true, false, {8, 8}, false},
        {"no paint is never hit", false, false, false, {5, 5}, false},
    };
    for (const HitCase& c : cases) {
        Path p = base;
        p.fill.kind = c.fill ? eng::Paint::Solid : eng::Paint::None;
        p.stroke.kind = c.stroke ? eng::Paint::Solid : eng::Paint::None;
        p.evenOdd = c.evenOdd;
        EXPECT_EQ(eng::hitPath(p, c.p), c.hit) << c.what;
    }
}

const char* kSheetLibrary = R"({"symbols": {
  "Blinker": {"frames": 3, "labels": {"off": 3}, "layers": [[
    {"from": 1, "to": 1, "shape": [{"rect": [0, 0, 40, 30], "fill": "#ff0000"}]},
    {"from": 2, "to": 2, "shape": [{"rect": [0, 0, 40, 30], "fill": "#0000ff"}]}
  ]]},
  "Dot": {"shape": [{"ellipse": [10, 10, 10, 10], "fill": "#00ff00"}]}
}})";

struct SheetColours {
    int width = 0, height = 0, red = 0, blue = 0, green = 0;
};

SheetColours readSheet(const std::string& file) {
    SheetColours out;
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        out.width = cairo_image_surface_get_width(s);
        out.height = cairo_image_surface_get_height(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                uint32_t p = reinterpret_cast<const uint32_t*>(
                    data + size_t(y) * cairo_image_surface_get_stride(s))[x];
                uint32_t rgb = p & 0xFFFFFF;
                out.red += rgb == 0xFF0000;
                out.blue += rgb == 0x0000FF;
                out.green += rgb == 0x00FF00;
            }
    }
    cairo_surface_destroy(s);
    return out;
}

TEST(ContactSheet, ShowsEveryFrameOfAClip) {
    eng::Library lib;
    lib.addDocument(kSheetLibrary, "sheet.json");
    std::string file = tempPath("sheet.png"), error;
    ASSERT_TRUE(eng::renderSheet(lib, "Blinker", file, &error)) << error;
    SheetColours c = readSheet(file);
    // Three cells side by side: red art on frame 1, blue on frame 2, nothing on frame 3.
    EXPECT_GT(c.width, 3 * 40);
    EXPECT_GT(c.height, 30);
    EXPECT_GT(c.red, 500);
    EXPECT_EQ(c.red, c.blue);
    EXPECT_EQ(c.green, 0);
    std::filesystem::remove(file);
}

TEST(ContactSheet, ShowsAShapeSymbolAsOneCell) {
    eng::Library lib;
    lib.addDocument(kSheetLibrary, "sheet.json");
    std::string file = tempPath("dot.png"), error;
    ASSERT_TRUE(eng::renderSheet(lib, "Dot", file, &error)) << error;
    EXPECT_GT(readSheet(file).green, 200);
    std::filesystem::remove(file);
}

TEST(ContactSheet, ReportsUnknownSymbolsAndUnwritableFiles) {
    eng::Library lib;
    lib.addDocument(kSheetLibrary, "sheet.json");
    std::string error;
    EXPECT_FALSE(eng::renderSheet(lib, "Nope", tempPath("x.png"), &error));
    EXPECT_NE(error.find("Nope"), std::string::npos);
    error.clear();
    EXPECT_FALSE(eng::renderSheet(lib, "Dot", "/nonexistent-dir/dot.png", &error));
    EXPECT_NE(error.find("/nonexistent-dir/dot.png"), std::string::npos);
}

} // namespace

TEST(Renderer, AClipRectShowsAndTakesTouchesOnlyInsideIt) {
    auto stage = std::make_shared<eng::Stage>(60, 20);
    auto row = std::make_shared<Container>();
    stage->addChild(row);
    auto item = std::make_shared<Container>();
    item->addChild(rectShape(0, 0, 60, 20, 0xFF0000));
    item->setClipRect(eng::Rect{20, 0, 20, 20}); // in the row's space
    row->addChild(item);
    Renderer r(60, 20);
    r.draw(*stage);
    auto px = [&](int x) { return r.pixels()[size_t(x)] & 0xFFFFFF; };
    EXPECT_EQ(px(10), 0xFFFFFFu) << "outside: not drawn";
    EXPECT_EQ(px(30), 0xFF0000u);
    EXPECT_EQ(px(50), 0xFFFFFFu);
    EXPECT_EQ(stage->hitTest({10, 10}), nullptr);
    EXPECT_EQ(stage->hitTest({30, 10}), item.get());
    item->setClipRect(std::nullopt);
    r.draw(*stage);
    EXPECT_EQ(px(10), 0xFF0000u);
}

TEST_F(ShapeCacheTest, ShapesOffTheTargetAreNeitherDrawnNorKept) {
    Renderer r(80, 80);
    art->setPos(500, 500); // parked outside, as a panel waiting to slide in
    for (int i = 0; i < 3; ++i)
        r.draw(*root);
    size_t withArtAway = r.cachedBytes();
    art->setPos(3.25, 5.5);
    r.draw(*root);
    r.draw(*root);
    EXPECT_GT(r.cachedBytes(), withArtAway);
}
