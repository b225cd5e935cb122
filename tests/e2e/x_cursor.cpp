/*
 * Copies the picture of the cursor an X server is showing into plain values, over a connection
 * that lives for that one call, after putting a cursor font shape on the root window when a
 * reference picture is wanted.
 */
#include "x_cursor.h"

#include "x_connection.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

namespace {

std::optional<CursorImage> read(Display* d) {
    int event = 0, error = 0;
    if (!XFixesQueryExtension(d, &event, &error)) return std::nullopt;
    XFixesCursorImage* c = XFixesGetCursorImage(d);
    if (!c) return std::nullopt;
    // XFixes gives each 32-bit pixel in an unsigned long, 64 bits wide on 64-bit Linux, so the
    // copy counts elements, not bytes.
    CursorImage out{
        c->width, c->height, c->xhot, c->yhot,
        std::vector<unsigned long>(c->pixels, c->pixels + size_t(c->width) * c->height)};
    XFree(c);
    return out;
}

} // namespace

std::optional<CursorImage> shownCursor(const std::string& display) {
    XConnection c(display);
    if (!c.get()) return std::nullopt;
    return read(c.get());
}

std::optional<CursorImage> fontCursor(const std::string& display, FontCursor shape) {
    XConnection c(display);
    if (!c.get()) return std::nullopt;
    Display* d = c.get();
    Window root = DefaultRootWindow(d);
    Cursor cursor = XCreateFontCursor(d, shape == FontCursor::Hand ? XC_hand2 : XC_left_ptr);
    XDefineCursor(d, root, cursor);
    XSync(d, False);
    std::optional<CursorImage> image = read(d);
    XUndefineCursor(d, root);
    XFreeCursor(d, cursor);
    XSync(d, False);
    return image;
}
