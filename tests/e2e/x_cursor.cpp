#include "x_cursor.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

namespace {

// One connection to the display for as long as it is needed.
class Connection {
  public:
    explicit Connection(const std::string& name) : d_(XOpenDisplay(name.c_str())) {
        int event = 0, error = 0;
        if (d_ && !XFixesQueryExtension(d_, &event, &error)) {
            XCloseDisplay(d_);
            d_ = nullptr;
        }
    }
    ~Connection() {
        if (d_) XCloseDisplay(d_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* get() const { return d_; }

  private:
    Display* d_;
};

std::optional<CursorImage> read(Display* d) {
    XFixesCursorImage* c = XFixesGetCursorImage(d);
    if (!c) return std::nullopt;
    CursorImage out{
        c->width, c->height, c->xhot, c->yhot,
        std::vector<unsigned long>(c->pixels, c->pixels + size_t(c->width) * c->height)};
    XFree(c);
    return out;
}

} // namespace

std::optional<CursorImage> shownCursor(const std::string& display) {
    Connection c(display);
    if (!c.get()) return std::nullopt;
    return read(c.get());
}

std::optional<CursorImage> fontCursor(const std::string& display, FontCursor shape) {
    Connection c(display);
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
