// The pixel-accurate touch test against small fixtures whose answers are known.
#include "scenes/HitTest.h"

#include "engine/core/stage.h"

#include <gtest/gtest.h>

namespace {

// Builds one closed path filled with a solid colour. Close draws the last side, so callers don't
// repeat the first point; pts[0] is read before the loop, so the list must hold at least one
// point.
std::shared_ptr<eng::Shape> polygon(std::vector<eng::Point> pts) {
    auto s = std::make_shared<eng::Shape>();
    eng::Path p;
    p.fill = eng::Paint::solid(0x336699);
    p.cmds.push_back({eng::PathCmd::Move, {pts[0]}});
    for (size_t i = 1; i < pts.size(); ++i)
        p.cmds.push_back({eng::PathCmd::Line, {pts[i]}});
    p.cmds.push_back({eng::PathCmd::Close, {}});
    s->paths.push_back(p);
    return s;
}

std::shared_ptr<eng::Shape> box(double x, double y, double w, double h) {
    return polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// SetUp puts the untransformed root on the stage, so a shape passed to add() is on the display
// tree and its own coordinates are stage coordinates.
class HitTestFixture : public ::testing::Test {
  protected:
    std::shared_ptr<eng::Stage> stage = std::make_shared<eng::Stage>(200, 200);
    std::shared_ptr<eng::Container> root = std::make_shared<eng::Container>();
    void SetUp() override { stage->addChild(root); }
    // The root keeps the shared ownership; the raw pointer returned is good as long as the object
    // stays its child.
    template <class T> T* add(std::shared_ptr<T> o) {
        root->addChild(o);
        return o.get();
    }
};

// The long sides lie on x + y = 40 and x + y = 50, which leaves an empty strip between the
// triangles, while the boxes 0..40 and 10..40 share 30 x 30 units.
TEST_F(HitTestFixture, BoxesThatOverlapWherePixelsDoNotMeetAreNoHit) {
    // Two triangles whose bounding boxes overlap in the middle, their pixels on either side.
    auto* a = add(polygon({{0, 0}, {40, 0}, {0, 40}}));
    auto* b = add(polygon({{40, 40}, {40, 10}, {10, 40}}));
    EXPECT_GT(HitTest::intersectionRectangle(*a, *b).w, 0);
    EXPECT_FALSE(HitTest::complexHitTestObject(*a, *b));
    eng::Rect r = HitTest::complexIntersectionRectangle(*a, *b);
    EXPECT_EQ(r.w, 0);
    EXPECT_EQ(r.h, 0);
}

TEST_F(HitTestFixture, OverlappingPixelsGiveTheirRectangleInRootUnits) {
    auto* a = add(box(10, 10, 30, 20));
    auto* b = add(box(30, 26, 40, 40)); // overlap: x 30..40, y 26..30 (10 x 4)
    EXPECT_TRUE(HitTest::complexHitTestObject(*a, *b));
    eng::Rect r1 = HitTest::complexIntersectionRectangle(*a, *b, 1);
    EXPECT_NEAR(r1.x, 30, 1);
    EXPECT_NEAR(r1.y, 26, 1);
    EXPECT_NEAR(r1.w, 10, 1);
    EXPECT_NEAR(r1.h, 4, 1);
    // The result comes back in root units whatever the accuracy. The tolerance is one pixel of the
    // test image, so it halves here, where a pixel covers half a unit.
    eng::Rect r2 = HitTest::complexIntersectionRectangle(*a, *b, 2); // a 20 x 8 image
    EXPECT_NEAR(r2.x, 30, 0.5);
    EXPECT_NEAR(r2.y, 26, 0.5);
    EXPECT_NEAR(r2.w, 10, 0.5);
    EXPECT_NEAR(r2.h, 4, 0.5);
}

TEST_F(HitTestFixture, AnOverlapNarrowerThanAPixelIsNoHit) {
    auto* a = add(box(0, 0, 20, 20));
    auto* b = add(box(19.5, 0, 20, 20)); // half a unit
    EXPECT_FALSE(HitTest::complexHitTestObject(*a, *b));
    EXPECT_TRUE(HitTest::complexHitTestObject(*a, *b, 4)) << "at four pixels a unit it is two";
}

// The holder's position and scale must both count: unscaled, a would end at x 60 and miss b, which
// starts at 65. With them a ends at 70, one unit short of c.
TEST_F(HitTestFixture, TransformsOfParentsCount) {
    auto holder = std::make_shared<eng::Container>();
    holder->setPos(50, 50);
    holder->setScaleX(2);
    root->addChild(holder);
    auto a = box(0, 0, 10, 10); // on the stage: x 50..70, y 50..60
    holder->addChild(a);
    auto* b = add(box(65, 55, 20, 20));
    auto* c = add(box(71, 50, 20, 20));
    EXPECT_TRUE(HitTest::complexHitTestObject(*a, *b));
    EXPECT_FALSE(HitTest::complexHitTestObject(*a, *c));
}

// Both boxes have the same coordinates, so only the missing parent can explain the empty result.
TEST_F(HitTestFixture, ObjectsOffTheDisplayTreeAreNeverHit) {
    auto* a = add(box(0, 0, 20, 20));
    auto loose = box(0, 0, 20, 20);
    EXPECT_FALSE(HitTest::complexHitTestObject(*a, *loose));
    EXPECT_EQ(HitTest::intersectionRectangle(*a, *loose).w, 0);
}

// The boxes overlap by 10 x 10, which leaves the accuracy as the only ground for an error. A try
// block, unlike EXPECT_THROW, lets both the text and the id be checked.
TEST_F(HitTestFixture, AnAccuracyOfZeroOrLessIsAnError) {
    auto* a = add(box(0, 0, 20, 20));
    auto* b = add(box(10, 10, 20, 20));
    for (double acc : {0.0, -1.0}) {
        try {
            HitTest::complexIntersectionRectangle(*a, *b, acc);
            FAIL() << "no error for " << acc;
        } catch (const HitTest::Error& e) {
            EXPECT_STREQ(e.what(), "ArgumentError: Error #5001: Invalid value for accurracy");
            EXPECT_EQ(e.id, 5001);
        }
    }
}

} // namespace
