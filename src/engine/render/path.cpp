// Paths into cairo: tracing and stroke style, shared by drawing and the exact hit test.
#include "engine/render/draw_internal.h"

#include <cmath>

namespace eng {

namespace detail {

void tracePath(cairo_t* cr, const Path& path) {
    cairo_new_path(cr);
    for (const PathCmd& c : path.cmds) {
        switch (c.op) {
        case PathCmd::Move:
            cairo_move_to(cr, c.p[0].x, c.p[0].y);
            break;
        case PathCmd::Line:
            cairo_line_to(cr, c.p[0].x, c.p[0].y);
            break;
        case PathCmd::Cubic:
            cairo_curve_to(cr, c.p[0].x, c.p[0].y, c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y);
            break;
        case PathCmd::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

void setStrokeStyle(cairo_t* cr, const Path& path) {
    double w = path.strokeWidth;
    if (!(w > 0)) {
        // A hairline: one device pixel at any scale.
        double dx = 1, dy = 0;
        cairo_device_to_user_distance(cr, &dx, &dy);
        w = std::hypot(dx, dy);
    }
    cairo_set_line_width(cr, w);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
}

// A 1x1 context for measuring text and testing paths. Errors in cairo are sticky, so a
// context that fell into one is replaced.
cairo_t* scratch() {
    struct Scratch {
        cairo_surface_t* surface = nullptr;
        cairo_t* cr = nullptr;
        void make() {
            surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
            cr = cairo_create(surface);
        }
        void drop() {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
        Scratch() { make(); }
        ~Scratch() { drop(); }
    };
    thread_local Scratch s;
    if (cairo_status(s.cr) != CAIRO_STATUS_SUCCESS) {
        s.drop();
        s.make();
    }
    cairo_identity_matrix(s.cr);
    cairo_new_path(s.cr);
    return s.cr;
}

} // namespace detail

using namespace detail;

bool hitPath(const Path& path, Point p) {
    bool fill = path.fill.kind != Paint::None, stroke = path.stroke.kind != Paint::None;
    if ((!fill && !stroke) || path.cmds.empty()) return false;
    cairo_t* cr = scratch();
    tracePath(cr, path);
    bool hit = false;
    if (fill) {
        cairo_set_fill_rule(cr, path.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        hit = cairo_in_fill(cr, p.x, p.y);
    }
    if (!hit && stroke) {
        setStrokeStyle(cr, path);
        hit = cairo_in_stroke(cr, p.x, p.y);
    }
    cairo_new_path(cr);
    return hit;
}

} // namespace eng
