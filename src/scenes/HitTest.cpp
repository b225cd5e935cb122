/*
 * Decides whether two display objects share drawn pixels, and where. Their bounding boxes are
 * compared first; only if these meet are both objects painted into an image the size of the
 * overlap, whose matching colour's bounds are scaled back to root units. An object on no stage
 * never counts as touching.
 */
#include "HitTest.h"

#include "engine/core/stage.h"
#include "engine/render/render.h"

namespace {

// The top of the object's display tree below the stage (the root clip), or nullptr.
const eng::DisplayObject* rootOf(const eng::DisplayObject& o) {
    const eng::DisplayObject* r = &o;
    while (r->parent() && !dynamic_cast<const eng::Stage*>(r->parent()))
        r = r->parent();
    return r->parent() ? r : nullptr;
}

bool boxesMeet(const eng::DisplayObject& a, const eng::DisplayObject& b) {
    return a.getBounds(nullptr).intersects(b.getBounds(nullptr));
}

} // namespace

bool HitTest::complexHitTestObject(const eng::DisplayObject& target1,
                                   const eng::DisplayObject& target2, double accurracy) {
    return complexIntersectionRectangle(target1, target2, accurracy).w != 0;
}

eng::Rect HitTest::intersectionRectangle(const eng::DisplayObject& target1,
                                         const eng::DisplayObject& target2) {
    const eng::DisplayObject *root1 = rootOf(target1), *root2 = rootOf(target2);
    if (!root1 || !root2 || !boxesMeet(target1, target2)) return eng::Rect{};
    // The root clip sits on the stage with no transform, so its space is the stage's.
    eng::Rect b1 = target1.getBounds(nullptr), b2 = target2.getBounds(nullptr);
    double x = std::max(b1.x, b2.x), y = std::max(b1.y, b2.y);
    // With x spans 0 to 10 and 6 to 20, x is 6 and w is min(4, 14) = 4.
    double w = std::min(b1.x + b1.w - x, b2.x + b2.w - x);
    double h = std::min(b1.y + b1.h - y, b2.y + b2.h - y);
    return eng::Rect{x, y, w, h};
}

eng::Rect HitTest::complexIntersectionRectangle(const eng::DisplayObject& target1,
                                                const eng::DisplayObject& target2,
                                                double accurracy) {
    // The negated comparison refuses NaN too.
    if (!(accurracy > 0)) throw Error();
    if (!rootOf(target1) || !rootOf(target2) || !boxesMeet(target1, target2)) return eng::Rect{};
    eng::Rect hit = intersectionRectangle(target1, target2);
    // Below one image pixel the size would truncate to 0: an overlap 0.6 wide misses at accurracy
    // 1, but at 2 it makes 1.2 and a one-pixel image.
    if (hit.w * accurracy < 1 || hit.h * accurracy < 1) return eng::Rect{};
    eng::RasterImage image(int(hit.w * accurracy), int(hit.h * accurracy), 0xFF000000);
    eng::ColorTransform red{1, 1, 1, 1, 255, -255, -255, 255};
    eng::ColorTransform white{1, 1, 1, 1, 255, 255, 255, 255};
    image.draw(target1, getDrawMatrix(target1, hit, accurracy), red,
               eng::RasterImage::Blend::Normal);
    // Difference over red gives |255-255|, |0-255|, |0-255|, which is cyan; over the black ground
    // white stays white, so the second object alone does not match.
    image.draw(target2, getDrawMatrix(target2, hit, accurracy), white,
               eng::RasterImage::Blend::Difference);
    eng::Rect r = image.boundsOf(0xFF00FFFF);
    if (r.w == 0) return eng::Rect{};
    // The division comes before hit is added, because hit is already in root units: 6 pixels at
    // accurracy 2 are 3 units.
    if (accurracy != 1) {
        r.x /= accurracy, r.y /= accurracy;
        r.w /= accurracy, r.h /= accurracy;
    }
    r.x += hit.x;
    r.y += hit.y;
    return r;
}

eng::Matrix HitTest::getDrawMatrix(const eng::DisplayObject& target, const eng::Rect& hitRectangle,
                                   double accurracy) {
    const eng::DisplayObject* root = rootOf(target);
    eng::Matrix t = root && root != &target ? root->concatenatedMatrix() : eng::Matrix{};
    eng::Point g = target.localToGlobal({0, 0});
    eng::Matrix m = target.concatenatedMatrix();
    // Taken relative to the overlap's corner, which lands on image pixel 0,0.
    m.tx = g.x - hitRectangle.x;
    m.ty = g.y - hitRectangle.y;
    m.a /= t.a;
    m.d /= t.d;
    if (accurracy != 1) {
        m.a *= accurracy, m.b *= accurracy, m.c *= accurracy, m.d *= accurracy;
        m.tx *= accurracy, m.ty *= accurracy;
    }
    return m;
}
