// Redrawing only what changed must give the same pixels as drawing everything again, and
// must touch only the pixels near the change.
#include "engine/core/display.h"
#include "engine/core/stage.h"
#include "engine/render/render.h"
#include "support/pixel_difference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace eng;

std::shared_ptr<Shape> box(double x, double y, double w, double h, uint32_t rgb) {
    auto s = std::make_shared<Shape>();
    Path p;
    p.cmds = {{PathCmd::Move, {{x, y}}},
              {PathCmd::Line, {{x + w, y}}},
              {PathCmd::Line, {{x + w, y + h}}},
              {PathCmd::Line, {{x, y + h}}},
              {PathCmd::Close, {}}};
    p.fill = Paint::solid(rgb);
    Path edge = p;
    edge.fill = {};
    edge.stroke = Paint::solid(0x202020);
    edge.strokeWidth = 2;
    Path spot = p;
    spot.cmds = {{PathCmd::Move, {{x + 2, y + 2}}},
                 {PathCmd::Line, {{x + 6, y + 2}}},
                 {PathCmd::Line, {{x + 6, y + 6}}},
                 {PathCmd::Close, {}}};
    spot.fill = Paint::solid(0xFFFFFF);
    s->paths = {p, edge, spot}; // three paths: kept as an image
    return s;
}

struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(160, 120);
    std::shared_ptr<Shape> a = box(10, 10, 30, 20, 0xCC3333);
    std::shared_ptr<Shape> b = box(30, 20, 30, 30, 0x3333CC);
    std::shared_ptr<Container> group = std::make_shared<Container>();
    std::shared_ptr<Shape> inGroup = box(0, 0, 20, 20, 0x33AA33);
    std::shared_ptr<Text> label = std::make_shared<Text>();
    Scene() {
        stage->addChild(a);
        stage->addChild(b);
        group->setPos(100, 60);
        group->addChild(inGroup);
        stage->addChild(group);
        label->style.size = 12;
        label->setText("code");
        label->setPos(90, 10);
        stage->addChild(label);
    }
};

struct Change {
    const char* what;
    std::function<void(Scene&)> apply;
    bool small; // touches a small part of the screen only
};

TEST(Damage, RedrawingWhatChangedMatchesRedrawingEverything) {
    const Change changes[] = {
        {"move", [](Scene& s) { s.a->setX(s.a->x() + 7.5); }, true},
        {"hide", [](Scene& s) { s.b->setVisible(false); }, true},
        {"raise one above the other", [](Scene& s) { s.stage->addChild(s.a); }, true},
        {"remove", [](Scene& s) { s.group->removeFromParent(); }, true},
        {"add", [](Scene& s) { s.group->addChild(box(5, 5, 10, 10, 0x999900)); }, true},
        {"fade a container", [](Scene& s) { s.group->setAlpha(0.4); }, true},
        {"tint",
         [](Scene& s) {
             ColorTransform ct;
             ct.rOff = 120;
             s.group->setColorTransform(ct);
         },
         true},
        {"glow", [](Scene& s) { s.group->setGlow(Glow{}); }, true},
        {"clip",
         [](Scene& s) {
             s.group->setClipRect(Rect{100, 60, 8, 8});
         },
         true},
        {"text", [](Scene& s) { s.label->setText("coded"); }, true},
        {"rotate", [](Scene& s) { s.inGroup->setRotation(30); }, true},
        {"paths",
         [](Scene& s) {
             s.b->paths[0].fill.rgb = 0x00FF00;
             s.b->changed();
         },
         true},
        // A fresh shape often takes the memory of the one just discarded: it must still be
        // drawn as itself, not as the picture the list remembers at that address.
        {"replace by a look-alike",
         [](Scene& s) {
             s.b->removeFromParent();
             s.b.reset();
             s.b = box(30, 20, 30, 30, 0x33CC33);
             s.stage->addChildAt(s.b, 1);
         },
         true},
        {"move everything",
         [](Scene& s) {
             for (auto& c : s.stage->children())
                 c->setY(c->y() + 30);
         },
         false},
    };
    for (const Change& c : changes) {
        Scene scene;
        Renderer partial(160, 120);
        partial.drawIfChanged(*scene.stage);
        partial.drawIfChanged(*scene.stage);
        c.apply(scene);
        ASSERT_TRUE(partial.drawIfChanged(*scene.stage)) << c.what;
        long long drawn = 0;
        for (const PixelRect& r : partial.damage())
            drawn += (long long)r.w * r.h;
        if (c.small) {
            EXPECT_LT(drawn, 160 * 120 / 2) << c.what;
        }
        // What moved is drawn from its resting image, then exactly on the draw after.
        if (partial.settling()) {
            EXPECT_TRUE(partial.drawIfChanged(*scene.stage)) << c.what;
        }
        EXPECT_FALSE(partial.settling()) << c.what;
        Renderer whole(160, 120);
        whole.draw(*scene.stage);
        // cairo rasterises the antialiased edges of rotated art a few levels differently inside
        // a clip; stale or missing pixels differ by far more.
        EXPECT_LE(worstDifference(partial, whole), 16) << c.what;
        EXPECT_FALSE(partial.drawIfChanged(*scene.stage)) << c.what << ": nothing left to draw";
    }
}

TEST(Damage, AChangeThatPaintsNothingDrawsNothing) {
    Scene scene;
    Renderer r(160, 120);
    r.drawIfChanged(*scene.stage);
    scene.b->setVisible(false);
    scene.b->setX(50); // moves while hidden
    ASSERT_TRUE(r.drawIfChanged(*scene.stage));
    scene.b->setX(80);
    EXPECT_FALSE(r.drawIfChanged(*scene.stage));
    EXPECT_TRUE(r.damage().empty());
}

} // namespace
