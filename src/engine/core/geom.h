// Points, rectangles, affine matrices and colour transforms of the clip engine.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

struct Point {
    double x = 0, y = 0;
};

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;

    double right() const { return x + w; }
    double bottom() const { return y + h; }
    bool contains(Point p) const {
        // All four edges count as inside, so a rectangle of zero size still contains its own
        // corner point; a null one contains nothing, whatever its numbers.
        return !isNull && p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    bool intersects(const Rect& o) const {
        return !isNull && !o.isNull && x <= o.right() && o.x <= right() && y <= o.bottom() &&
               o.y <= bottom();
    }
    Point centre() const { return {x + w / 2, y + h / 2}; }

    // A rectangle that holds nothing yet; unite() with it gives the other rectangle.
    static Rect null() {
        Rect r;
        // A flag is needed because zero width and height cannot mean "nothing": include() unites
        // with just such a rectangle to add a single point.
        r.isNull = true;
        return r;
    }
    void unite(const Rect& o) {
        if (o.isNull) return;
        if (isNull) {
            *this = o;
            return;
        }
        // All four edges are worked out before x and y are overwritten, since right() and bottom()
        // read them. {0, 0, 10, 10} united with {5, -5, 10, 10} gives {0, -5, 15, 15}.
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        x = l;
        y = t;
        w = r - l;
        h = b - t;
    }
    void include(Point p) { unite(Rect{p.x, p.y, 0, 0}); }
    // Declared last, so a rectangle written as four numbers leaves it false.
    bool isNull = false;
};

// 2-D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this then other: (other * this)(p) == other.apply(this->apply(p))
    Matrix then(const Matrix& o) const {
        // Order matters: scaling by 2 then moving by 10 gives tx = 10, while moving first gives tx
        // = 10 * 2 = 20.
        return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
                c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
    }
    Matrix inverted() const {
        double det = a * d - b * c;
        // A matrix flattened by a zero scale has no inverse; the all-zero result sends every point
        // to the origin instead of dividing by zero.
        if (std::fabs(det) < 1e-12) return {0, 0, 0, 0, 0, 0};
        Matrix m;
        m.a = d / det;
        m.b = -b / det;
        m.c = -c / det;
        m.d = a / det;
        // Uses the inverted a to d set just above, so that the point (tx, ty) goes back to the
        // origin.
        m.tx = -(m.a * tx + m.c * ty);
        m.ty = -(m.b * tx + m.d * ty);
        return m;
    }
    Rect apply(const Rect& r) const {
        if (r.isNull) return r;
        // Rotation can make any corner the outermost, so all four are taken. The result is the
        // upright box around them: a square of side 10 turned by 45 degrees gives one about 14.14
        // wide.
        Rect out = Rect::null();
        out.include(apply(Point{r.x, r.y}));
        out.include(apply(Point{r.right(), r.y}));
        out.include(apply(Point{r.x, r.bottom()}));
        out.include(apply(Point{r.right(), r.bottom()}));
        return out;
    }
    static Matrix compose(double x, double y, double sx, double sy, double rotationDeg) {
        if (rotationDeg == 0) return {sx, 0, 0, sy, x, y};
        double r = rotationDeg * M_PI / 180.0;
        double cs = std::cos(r), sn = std::sin(r);
        // Scale is applied first, then rotation, then the move to (x, y). With sx = 2 and 90
        // degrees, the point (1, 0) lands at about (x, y + 2).
        return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
    }
};

// Multiplies and offsets colour channels (0..1 multipliers, 0..255 offsets), as tinting does.
struct ColorTransform {
    double rMul = 1, gMul = 1, bMul = 1, aMul = 1;
    double rOff = 0, gOff = 0, bOff = 0, aOff = 0;
    bool identity() const {
        return rMul == 1 && gMul == 1 && bMul == 1 && aMul == 1 && rOff == 0 && gOff == 0 &&
               bOff == 0 && aOff == 0;
    }
};

} // namespace eng
