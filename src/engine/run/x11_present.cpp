/*
 * Puts the renderer's pixels on an X11 window over the connection SDL already holds. open() takes
 * only a window whose depth, colour masks, word size and byte order match the renderer's, which
 * lets show() hand over the pixels unconverted. Where X11 is not built in, open() gives nothing
 * and show() does nothing.
 */
#include "engine/run/x11_present.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <bit>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(ESCAPE_ROOM_X11)
#define X11_PRESENT 1
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace eng {

#if X11_PRESENT

struct X11Present::Impl {
    // SDL's connection and window, borrowed: only the graphics context made in open() is freed
    // here.
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
};

std::unique_ptr<X11Present> X11Present::open(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version to know which layout of the structure the caller expects, so it is
    // set before the query.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->display = info.info.x11.display;
    impl->window = info.info.x11.window;
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(impl->display, impl->window, &attrs) || !attrs.visual) return nullptr;
    impl->visual = attrs.visual;
    impl->depth = attrs.depth;
    // The renderer's pixels are 0xAARRGGBB words; a window of depth 24 takes them as they are
    // when its pixels are 32-bit words of the same layout in the same byte order.
    const bool layout = attrs.depth == 24 && attrs.visual->red_mask == 0xff0000 &&
                        attrs.visual->green_mask == 0xff00 && attrs.visual->blue_mask == 0xff;
    if (!layout) return nullptr;
    // A 1x1 image without data, made only to learn the pixel size and byte order Xlib uses for
    // this visual.
    XImage* probe = XCreateImage(impl->display, impl->visual, unsigned(impl->depth), ZPixmap, 0,
                                 nullptr, 1, 1, 32, 4);
    if (!probe) return nullptr;
    // The image's byte order is the X server's, which can differ from this machine's.
    const int host = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    const bool words = probe->bits_per_pixel == 32 && probe->byte_order == host;
    XDestroyImage(probe);
    if (!words) return nullptr;
    impl->gc = XCreateGC(impl->display, impl->window, 0, nullptr);
    if (!impl->gc) return nullptr;
    return std::unique_ptr<X11Present>(new X11Present(std::move(impl)));
}

// Needs the connection still open, so this object has to go before SDL closes its display.
X11Present::~X11Present() {
    if (impl_->gc) XFreeGC(impl_->display, impl_->gc);
}

void X11Present::show(const uint32_t* pixels, int stride, int width, int height,
                      const std::vector<SDL_Rect>& rects) {
    // The cast drops const only to suit Xlib's signature: XPutImage reads the pixels and does not
    // write them.
    XImage* image = XCreateImage(impl_->display, impl_->visual, unsigned(impl_->depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)),
                                 unsigned(width), unsigned(height), 32, stride);
    if (!image) return;
    // XPutImage copies the pixels into the connection before it returns; XFlush sends what
    // is left. No XSync: the answer is not waited for.
    for (const SDL_Rect& r : rects)
        XPutImage(impl_->display, impl_->window, impl_->gc, image, r.x, r.y, r.x, r.y,
                  unsigned(r.w), unsigned(r.h));
    XFlush(impl_->display);
    // XDestroyImage would free the data along with the image; null keeps the caller's buffer out
    // of it.
    image->data = nullptr; // the renderer's
    XDestroyImage(image);
}

#else

struct X11Present::Impl {};

std::unique_ptr<X11Present> X11Present::open(SDL_Window*) {
    return nullptr;
}
X11Present::~X11Present() = default;
void X11Present::show(const uint32_t*, int, int, int, const std::vector<SDL_Rect>&) {}

#endif

X11Present::X11Present(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

} // namespace eng
