#include "engine/run/window.h"

#include "engine/render/render.h"
#include "engine/run/window_input.h"
#include "engine/run/window_place.h"
#include "engine/run/window_scale.h"
#include "engine/run/x11_present.h"

#include <SDL.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

namespace {
SDL_Window* g_window = nullptr;
WindowPlace g_place;
std::unique_ptr<X11Present> g_x11; // on X11, frames go to the server without a round trip
Uint32 g_wakeEvent = 0;

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The game rasterises on the CPU, so frames go straight to the window's own surface: no GPU
// renderer to start, no texture to upload. The surface has the drawable's pixels (SDL makes it
// SDL_GetWindowSizeInPixels large), which a high-density screen has more of than the window
// has points.
SDL_Surface* windowSurface(WindowScale* scale) {
    SDL_Surface* s = SDL_GetWindowSurface(g_window);
    int w = 1, h = 1;
    SDL_GetWindowSize(g_window, &w, &h);
    *scale = WindowScale(w, h, s ? s->w : 0, s ? s->h : 0);
    return s;
}

// Copies the rectangles the last draw changed into the window's surface and shows them;
// `all` copies and shows the whole frame (a new surface, or the window was uncovered).
void presentFrame(const Renderer& r, SDL_Surface* s, bool all) {
    if (!s || s->w != r.width() || s->h != r.height()) return;
    std::vector<SDL_Rect> rects;
    if (all)
        rects.push_back({0, 0, r.width(), r.height()});
    else
        for (const PixelRect& d : r.damage())
            if (d.w > 0 && d.h > 0) rects.push_back({d.x, d.y, d.w, d.h});
    if (rects.empty()) return;
    if (g_x11) return g_x11->show(r.pixels(), r.stride(), r.width(), r.height(), rects);
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const int bpp = s->format->BytesPerPixel;
    for (const SDL_Rect& d : rects) {
        const auto* from = reinterpret_cast<const unsigned char*>(r.pixels()) +
                           size_t(d.y) * r.stride() + size_t(d.x) * 4;
        auto* to =
            static_cast<unsigned char*>(s->pixels) + size_t(d.y) * s->pitch + size_t(d.x) * bpp;
        SDL_ConvertPixels(d.w, d.h, SDL_PIXELFORMAT_ARGB8888, from, r.stride(), s->format->format,
                          to, s->pitch);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_UpdateWindowSurfaceRects(g_window, rects.data(), int(rects.size()));
}
} // namespace

bool startVideo(std::string* error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // The window's surface is plain memory shown by the window system, not a GPU texture: a
    // GL stack (tens of megabytes, a tenth of a second) would only copy what we drew.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to drawing nowhere; that is no window to play in
    // unless it was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
        !(asked && !std::strcmp(asked, driver))) {
        *error = std::string("no display found, SDL offers only the ") + driver + " driver";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    return true;
}

bool openWindow(const WindowOptions& opts, std::string* error) {
    if (!startVideo(error)) return false;
    std::optional<WindowPlace> remembered;
    if (!opts.placeFile.empty()) remembered = readWindowPlace(opts.placeFile);
    g_place = chooseWindowPlace(
        remembered, {opts.width, opts.height, opts.sizeGiven, opts.fullscreen}, usableDisplays());
#ifdef __EMSCRIPTEN__
    // SDL's web surface has the canvas's size in the page's units while a high-density canvas
    // has more pixels: the frame would fill a corner of it. The page's canvas keeps one pixel
    // per unit, which the browser scales up.
    Uint32 flags = SDL_WINDOW_RESIZABLE;
#else
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    if (g_place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    g_window = SDL_CreateWindow(opts.title.c_str(), g_place.x, g_place.y, g_place.width,
                                g_place.height, flags);
    if (!g_window) {
        *error = SDL_GetError();
        return false;
    }
    if (!SDL_GetWindowSurface(g_window)) {
        *error = SDL_GetError();
        return false;
    }
    g_wakeEvent = SDL_RegisterEvents(1);
    g_x11 = X11Present::open(g_window);
    return true;
}

void closeWindow() {
    g_x11.reset();
    if (g_window) SDL_DestroyWindow(g_window);
    g_window = nullptr;
}

namespace {
// One window's game between events: what a turn of the loop needs kept from one turn to the
// next. The desktop waits for events between turns; the browser calls a turn every frame.
class WindowLoop {
  public:
    explicit WindowLoop(Runtime& rt)
        : rt_(rt), surface_(windowSurface(&scale_)),
          renderer_(scale_.stageWidth(), scale_.stageHeight()),
          input_(rt, [this](int x, int y) { return toStage(x, y); }), last_(nowMs()) {
        rt_.stage().resize(scale_.stageWidth(), scale_.stageHeight());
        rt_.http().setWakeup([] {
            SDL_Event e{};
            e.type = g_wakeEvent;
            SDL_PushEvent(&e);
        });
        SDL_DisableScreenSaver();
        present();
    }
    ~WindowLoop() { rt_.http().setWakeup({}); }

    bool exitRequested(int* code) { return rt_.platform().exitRequested(code); }

    // How long the loop may sleep: until the next frame while something moves, the next
    // timer, or (-1) the next event.
    int timeoutMs() {
        if (rt_.busy() || renderer_.settling()) return static_cast<int>(kFrameMs);
        if (rt_.clock().hasTimers())
            return std::max(
                0, static_cast<int>(std::ceil(rt_.clock().nextTimerDue() - rt_.clock().now())));
        return -1;
    }

    // Handles `first` (when given) and every event waiting, then moves the clock on to now
    // and shows what changed.
    void turn(const SDL_Event* first) {
        if (first) handle(*first);
        SDL_Event e;
        while (SDL_PollEvent(&e))
            handle(e);
        SDL_ShowCursor(rt_.stage().pointerVisible() ? SDL_ENABLE : SDL_DISABLE);
        double now = nowMs();
        rt_.advance(now - last_);
        last_ = now;
        input_.cursor();
        present();
    }

  private:
    void present() {
        bool drew = renderer_.drawIfChanged(rt_.stage());
        if (!drew && !showAll_) return;
        presentFrame(renderer_, surface_, showAll_);
        showAll_ = false;
    }

    Point toStage(int x, int y) const { return scale_.toStage(x, y); }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            rt_.platform().requestExit(0);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                rt_.stage().pointerDown(toStage(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                rt_.stage().pointerUp(toStage(e.button.x, e.button.y));
            input_.pointerChanged();
            break;
        case SDL_MOUSEMOTION:
            rt_.stage().pointerMove(toStage(e.motion.x, e.motion.y));
            input_.pointerChanged();
            break;
        case SDL_MOUSEWHEEL:
            input_.wheel(e.wheel);
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11) {
                if (!e.key.repeat) toggleFullscreen(g_window, &g_place);
            } else {
                input_.key(e.key);
            }
            break;
        case SDL_WINDOWEVENT:
            // Only a window minimised or hidden is in the background: another window
            // taking the focus pauses nothing.
            switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                if (active_) rt_.stage().dispatchStage("deactivate");
                active_ = false;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                if (!active_) rt_.stage().dispatchStage("activate");
                active_ = true;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                surface_ = windowSurface(&scale_); // the old surface is gone with the size
                renderer_.resize(scale_.stageWidth(), scale_.stageHeight());
                rt_.stage().resize(scale_.stageWidth(), scale_.stageHeight());
                showAll_ = true;
                followPlace(g_window, &g_place);
                break;
            case SDL_WINDOWEVENT_MOVED:
                followPlace(g_window, &g_place);
                break;
            case SDL_WINDOWEVENT_CLOSE:
                rt_.platform().requestExit(0);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                showAll_ = true; // the frame is still drawn: it only needs showing again
                break;
            }
            break;
        default:
            break;
        }
    }

    Runtime& rt_;
    WindowScale scale_;
    SDL_Surface* surface_;
    Renderer renderer_;
    WindowInput input_;
    bool showAll_ = true; // the next present shows the whole frame
    bool active_ = true;
    double last_;
};
} // namespace

#ifdef __EMSCRIPTEN__
namespace {
std::unique_ptr<WindowLoop> g_loop; // the page's game between its turns
} // namespace

// The browser owns the loop: a turn runs on each of its animation frames, and the game lives
// on after main returns. Another game takes the canvas over from the one before it.
void startWindowLoop(Runtime& rt) {
    if (g_loop) emscripten_cancel_main_loop();
    g_loop.reset();
    g_loop = std::make_unique<WindowLoop>(rt);
    emscripten_set_main_loop_arg([](void* l) { static_cast<WindowLoop*>(l)->turn(nullptr); },
                                 g_loop.get(), 0, 0);
}

void stopWindowLoop() {
    if (g_loop) emscripten_cancel_main_loop();
    g_loop.reset();
}
#else
int runWindow(Runtime& rt, const WindowOptions& opts) {
    int code = 0;
    {
        WindowLoop loop(rt);
        // Start-up benchmarks time a run to its first frame on the screen, and no further: not
        // even to the end of the sound thread's last buffer.
        if (SDL_getenv("ESCAPE_ROOM_FIRST_PRESENT_ONLY")) std::_Exit(0);
        while (!loop.exitRequested(&code)) {
            // Sleep until there is something to do: an event, the next frame while something
            // moves, or the next timer.
            const int timeout = loop.timeoutMs();
            SDL_Event e;
            bool got = timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout);
            loop.turn(got ? &e : nullptr);
        }
    }
    keepPlace(g_window, &g_place, opts.placeFile);
    return code;
}
#endif

} // namespace eng
