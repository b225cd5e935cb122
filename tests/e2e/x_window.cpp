/*
 * Sends a window the close request of the WM_PROTOCOLS convention and looks for a window manager's
 * mark on the root, each over a connection of its own.
 */
#include "x_window.h"

#include "x_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool askWindowToClose(const std::string& display, unsigned long window) {
    XConnection c(display);
    if (!c.get()) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(c.get(), "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(c.get(), "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window. A
    // nonzero result doesn't prove delivery: a bad window id comes back later as an X error.
    const bool sent = XSendEvent(c.get(), window, False, NoEventMask, &e) != 0;
    XSync(c.get(), False);
    return sent;
}

bool windowManagerRuns(const std::string& display) {
    XConnection c(display);
    if (!c.get()) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(c.get(), "_NET_SUPPORTING_WM_CHECK", False);
    // A missing property also returns Success, with type None and count 0, so type and count
    // decide.
    const bool found =
        XGetWindowProperty(c.get(), DefaultRootWindow(c.get()), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &left, &data) == Success &&
        type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}
