/*
 * Turns SVG path text, rounded rectangles and ellipses into lists of move, line, cubic and close
 * commands. The parser takes a command letter, pulls its numbers through a small reader that holds
 * the text position, and carries the pen, the subpath's start and the last control point from one
 * command to the next. Quadratic curves and arcs are rewritten as cubics, and the two shape
 * builders use the same arc conversion as the parser. Malformed text, and numbers or pen positions
 * beyond the coordinate limit, end the parse with an exception.
 */
#include "engine/core/svgpath.h"

#include "engine/core/library_limits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

// Holds a reference to the text, which must outlive the reader; `i` is the offset of the next
// unread character.
struct Reader {
    const std::string& s;
    size_t i = 0;
    void skip() {
        while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == ','))
            ++i;
    }
    bool atNumber() {
        skip();
        return i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-' ||
                                s[i] == '+' || s[i] == '.');
    }
    // Numbers need no separator where the text is clear without one, since strtod stops at the
    // first character that does not fit: "10-5" reads as 10 and -5, "0.5.5" as 0.5 and 0.5.
    double number() {
        skip();
        const char* start = s.c_str() + i;
        char* end = nullptr;
        double v = std::strtod(start, &end);
        // strtod also reads "nan", "inf" and hexadecimal: art has plain decimal numbers only,
        // of bounded size
        bool decimal =
            end != start && std::all_of(start, static_cast<const char*>(end), [](char ch) {
                return std::isdigit(static_cast<unsigned char>(ch)) || std::strchr("+-.eE", ch);
            });
        if (!decimal) throw std::invalid_argument("number expected at offset " + std::to_string(i));
        // An exponent passes the character test, so 1e999 arrives here as infinity and is refused.
        if (!(std::fabs(v) <= limits::kCoord))
            throw std::invalid_argument("number beyond " + std::to_string(int(limits::kCoord)) +
                                        " at offset " + std::to_string(i));
        i += static_cast<size_t>(end - start);
        return v;
    }
    // Takes a single character, because arc flags may be run together with what follows: "0150"
    // reads as flag 0, flag 1 and the number 50.
    double flag() {
        skip();
        if (i < s.size() && (s[i] == '0' || s[i] == '1')) return s[i++] - '0';
        throw std::invalid_argument("arc flag expected at offset " + std::to_string(i));
    }
};

void cubic(std::vector<PathCmd>& out, Point a, Point b, Point c) {
    out.push_back({PathCmd::Cubic, {a, b, c}});
}

// Endpoint arc to cubic segments (the SVG implementation notes' conversion).
void arc(std::vector<PathCmd>& out, Point p0, double rx, double ry, double phiDeg, bool large,
         bool sweep, Point p1) {
    if (rx == 0 || ry == 0) {
        out.push_back({PathCmd::Line, {p1}});
        return;
    }
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    double phi = phiDeg * M_PI / 180, cs = std::cos(phi), sn = std::sin(phi);
    double dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
    // Half the chord, turned into the ellipse's own axes. With the chord's middle as origin, the
    // arc runs from (x1, y1) to (-x1, -y1).
    double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
    // Above 1 the radii are too short to span the chord, and both grow by the same factor. With
    // radii 5 and ends 20 apart, lambda is 100 / 25 = 4, so the radii become 10.
    double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
    double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Two centres fit the ends and radii; the flags choose between them through the sign. Rounding
    // can leave `num` slightly below zero when the radii only just reach, hence the floor before
    // the root.
    double co = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den)) * (large == sweep ? -1 : 1);
    double cxp = co * rx * y1 / ry, cyp = -co * ry * x1 / rx;
    double cx = cs * cxp - sn * cyp + (p0.x + p1.x) / 2;
    double cy = sn * cxp + cs * cyp + (p0.y + p1.y) / 2;
    // The signed angle from u to v, between minus and plus half a turn.
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    double t1 = angle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
    double dt = angle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
    // The angle is brought round to the side the sweep flag asks for: a quarter turn forward with
    // sweep off becomes three quarters backward.
    if (!sweep && dt > 0) dt -= 2 * M_PI;
    if (sweep && dt < 0) dt += 2 * M_PI;
    // Radii or a chord near the limits of a double overflow the conversion: no arc is left to
    // draw, so the segment goes straight to its end, as with a zero radius.
    for (double v : {rx, ry, cx, cy, t1, dt})
        if (!std::isfinite(v)) {
            out.push_back({PathCmd::Line, {p1}});
            return;
        }
    // A segment covers a quarter turn at most. The small allowance keeps rounding from adding one:
    // a half turn gives 2 segments, not 3.
    int segs = static_cast<int>(std::ceil(std::fabs(dt) / (M_PI / 2) - 1e-9));
    segs = std::max(segs, 1);
    double step = dt / segs;
    // Handle length on a unit circle, about 0.552 for a quarter turn. It is negative for a
    // backward step, which keeps the handles pointing along the travel.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    // Takes a point of the unit circle to the ellipse: scaled by the radii, then turned, then
    // moved to the centre.
    auto pt = [&](double ex, double ey) {
        double x = rx * ex, y = ry * ey;
        return Point{cx + cs * x - sn * y, cy + sn * x + cs * y};
    };
    double t = t1;
    for (int n = 0; n < segs; ++n) {
        double ta = t, tb = t + step;
        Point c1 = pt(std::cos(ta) - k * std::sin(ta), std::sin(ta) + k * std::cos(ta));
        Point c2 = pt(std::cos(tb) + k * std::sin(tb), std::sin(tb) - k * std::cos(tb));
        Point e = pt(std::cos(tb), std::sin(tb));
        // The last segment ends on the given point itself, so rounding leaves no gap before the
        // next command.
        if (n == segs - 1) e = p1;
        cubic(out, c1, c2, e);
        t = tb;
    }
}

} // namespace

// Blank text gives an empty list. Numbers without a letter before them repeat the last command,
// except after a close.
std::vector<PathCmd> parseSvgPath(const std::string& d) {
    std::vector<PathCmd> out;
    Reader r{d};
    Point cur, start, lastCtrl;
    char prevCmd = 0, cmd = 0;
    while (true) {
        r.skip();
        if (r.i >= d.size()) break;
        char c = d[r.i];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            cmd = c;
            ++r.i;
        } else if (!cmd) {
            throw std::invalid_argument("path must start with a command");
        } else if (cmd == 'M') {
            // Further pairs after a move are lines: "M 0 0 10 0" gives a move and a line.
            cmd = 'L';
        } else if (cmd == 'm') {
            cmd = 'l';
        }
        bool rel = std::islower(static_cast<unsigned char>(cmd));
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
        // Relative points count from the pen as the command found it, so the cases move `cur`
        // after converting their points.
        auto P = [&](double x, double y) {
            return rel ? Point{cur.x + x, cur.y + y} : Point{x, y};
        };
        switch (up) {
        case 'M': {
            double x = r.number(), y = r.number();
            cur = start = P(x, y);
            out.push_back({PathCmd::Move, {cur}});
            break;
        }
        case 'L': {
            double x = r.number(), y = r.number();
            cur = P(x, y);
            out.push_back({PathCmd::Line, {cur}});
            break;
        }
        case 'H': {
            double x = r.number();
            cur = Point{rel ? cur.x + x : x, cur.y};
            out.push_back({PathCmd::Line, {cur}});
            break;
        }
        case 'V': {
            double y = r.number();
            cur = Point{cur.x, rel ? cur.y + y : y};
            out.push_back({PathCmd::Line, {cur}});
            break;
        }
        case 'C': {
            // Declarators are evaluated from left to right, so the numbers are read in text order.
            // As arguments of a single call their order would not be fixed.
            double a = r.number(), b = r.number(), c2 = r.number(), d2 = r.number(), e = r.number(),
                   f = r.number();
            Point p1 = P(a, b), p2 = P(c2, d2), p3 = P(e, f);
            cubic(out, p1, p2, p3);
            lastCtrl = p2;
            cur = p3;
            break;
        }
        case 'S': {
            double c2 = r.number(), d2 = r.number(), e = r.number(), f = r.number();
            char pu = static_cast<char>(std::toupper(static_cast<unsigned char>(prevCmd)));
            // The first control point mirrors the last one about the pen: pen (10, 0) and control
            // (8, 4) give (12, -4). After a command that is not a cubic curve it is the pen
            // itself.
            Point p1 = (pu == 'C' || pu == 'S')
                           ? Point{2 * cur.x - lastCtrl.x, 2 * cur.y - lastCtrl.y}
                           : cur;
            Point p2 = P(c2, d2), p3 = P(e, f);
            cubic(out, p1, p2, p3);
            lastCtrl = p2;
            cur = p3;
            break;
        }
        case 'Q':
        case 'T': {
            Point q;
            char pu = static_cast<char>(std::toupper(static_cast<unsigned char>(prevCmd)));
            if (up == 'Q') {
                double a = r.number(), b = r.number();
                q = P(a, b);
            } else {
                q = (pu == 'Q' || pu == 'T') ? Point{2 * cur.x - lastCtrl.x, 2 * cur.y - lastCtrl.y}
                                             : cur;
            }
            double e = r.number(), f = r.number();
            Point p3 = P(e, f);
            // The same curve as a cubic: both controls lie two thirds of the way from their end to
            // `q`. For x values 0, 3 and 6 they are 2 and 4.
            Point c1{cur.x + 2.0 / 3 * (q.x - cur.x), cur.y + 2.0 / 3 * (q.y - cur.y)};
            Point c2{p3.x + 2.0 / 3 * (q.x - p3.x), p3.y + 2.0 / 3 * (q.y - p3.y)};
            cubic(out, c1, c2, p3);
            // The quadratic's own control is kept, not the cubic ones, since a following T mirrors
            // it.
            lastCtrl = q;
            cur = p3;
            break;
        }
        case 'A': {
            double rx = r.number(), ry = r.number(), phi = r.number();
            bool large = r.flag() != 0, sweep = r.flag() != 0;
            double x = r.number(), y = r.number();
            Point p1 = P(x, y);
            arc(out, cur, rx, ry, phi, large, sweep, p1);
            cur = p1;
            break;
        }
        case 'Z':
            out.push_back({PathCmd::Close, {}});
            // The pen returns to the subpath's start, from which a relative command after the
            // close is measured.
            cur = start;
            break;
        default:
            throw std::invalid_argument(std::string("unknown path command '") + cmd + "'");
        }
        // Relative steps add up: the pen stays within the bounds of the numbers themselves.
        if (!(std::fabs(cur.x) <= limits::kCoord && std::fabs(cur.y) <= limits::kCoord))
            throw std::invalid_argument("path runs beyond " + std::to_string(int(limits::kCoord)) +
                                        " at offset " + std::to_string(r.i));
        prevCmd = cmd;
        // A close reads no numbers, so repeating it on a stray number would loop without end.
        // Clearing the command makes that number an error.
        if (up == 'Z') cmd = 0;
    }
    // Text that opens with another command, such as "L 5 5", is refused here, after it has all
    // been read.
    if (!out.empty() && out.front().op != PathCmd::Move)
        throw std::invalid_argument("path must start with M");
    return out;
}

std::vector<PathCmd> rectPath(double x, double y, double w, double h, double radius) {
    if (radius <= 0) {
        return {{PathCmd::Move, {{x, y}}},
                {PathCmd::Line, {{x + w, y}}},
                {PathCmd::Line, {{x + w, y + h}}},
                {PathCmd::Line, {{x, y + h}}},
                {PathCmd::Close, {}}};
    }
    // Corners may not overlap, so the radius stops at half the shorter side: 8 on a 40 by 10 box
    // becomes 5, and the short sides become half circles.
    double r = std::min({radius, w / 2, h / 2});
    std::vector<PathCmd> out;
    out.push_back({PathCmd::Move, {{x + r, y}}});
    out.push_back({PathCmd::Line, {{x + w - r, y}}});
    arc(out, {x + w - r, y}, r, r, 0, false, true, {x + w, y + r});
    out.push_back({PathCmd::Line, {{x + w, y + h - r}}});
    arc(out, {x + w, y + h - r}, r, r, 0, false, true, {x + w - r, y + h});
    out.push_back({PathCmd::Line, {{x + r, y + h}}});
    arc(out, {x + r, y + h}, r, r, 0, false, true, {x, y + h - r});
    out.push_back({PathCmd::Line, {{x, y + r}}});
    arc(out, {x, y + r}, r, r, 0, false, true, {x + r, y});
    out.push_back({PathCmd::Close, {}});
    return out;
}

std::vector<PathCmd> ellipsePath(double cx, double cy, double rx, double ry) {
    std::vector<PathCmd> out;
    out.push_back({PathCmd::Move, {{cx + rx, cy}}});
    // Two half turns, because an arc whose ends coincide does not define an ellipse.
    arc(out, {cx + rx, cy}, rx, ry, 0, false, true, {cx - rx, cy});
    arc(out, {cx - rx, cy}, rx, ry, 0, false, true, {cx + rx, cy});
    out.push_back({PathCmd::Close, {}});
    return out;
}

} // namespace eng
