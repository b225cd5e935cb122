#include "engine/run/window.h"

#include "engine/render/render.h"
#include "engine/run/frame_log.h"
#include "engine/run/window_input.h"
#include "engine/run/window_place.h"
#include "engine/run/window_scale.h"
#include "engine/run/window_touch.h"
#include "engine/run/x11_present.h"

#include <SDL.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#ifdef __EMSCRIPTEN__
#include "engine/core/time.h"
#include "engine/run/web_page.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>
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

#ifdef __EMSCRIPTEN__
// In a page the frame goes onto the canvas itself, whose backing store has the device's pixels
// (its size on the page times the pixel ratio); SDL reports the pointer in the window's units.
SDL_Surface* windowSurface(WindowScale* scale) {
    int w = 1, h = 1;
    SDL_GetWindowSize(g_window, &w, &h);
    const web::CanvasPixels px = web::canvasPixels();
    web::sizeCanvas(px);
    *scale = WindowScale(w, h, px.width, px.height);
    return nullptr;
}

void presentFrame(const Renderer& r, SDL_Surface*, bool all) {
    if (all)
        web::showFrame(r, {{0, 0, r.width(), r.height()}});
    else
        web::showFrame(r, r.damage());
}
#else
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
#endif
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
    // The page sizes the canvas (the stage fills it) and the loop gives it its pixels: SDL is
    // left no say in it. A window SDL may not resize keeps its units, in which it reports the
    // pointer across the canvas, whatever the canvas's size.
    Uint32 flags = 0;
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
#ifndef __EMSCRIPTEN__
    if (!SDL_GetWindowSurface(g_window)) {
        *error = SDL_GetError();
        return false;
    }
#endif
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
    explicit WindowLoop(Runtime& rt, std::shared_ptr<FrameLog> log = nullptr)
        : rt_(rt), surface_(windowSurface(&scale_)),
          renderer_(scale_.stageWidth(), scale_.stageHeight()),
          input_(rt, [this](int x, int y) { return toStage(x, y); }), log_(std::move(log)),
          last_(nowMs()) {
        rt_.stage().resize(scale_.stageWidth(), scale_.stageHeight());
        rt_.drawOn(&renderer_); // where drawing ahead lands while the window is idle
        if (log_ && !log_->filledAt(scale_.stageWidth(), scale_.stageHeight()))
            log_->timeFill(scale_.stageWidth(), scale_.stageHeight());
        rt_.http().setWakeup([] {
            SDL_Event e{};
            e.type = g_wakeEvent;
            SDL_PushEvent(&e);
        });
        SDL_DisableScreenSaver();
        present();
    }
    ~WindowLoop() {
        rt_.http().setWakeup({});
        rt_.drawOn(nullptr);
    }

    bool exitRequested(int* code) { return rt_.platform().exitRequested(code); }

    // How long the loop may sleep: until the next frame while something moves, the next
    // timer, or (-1) the next event.
    int timeoutMs() {
        if (rt_.moving() || renderer_.settling()) return static_cast<int>(kFrameMs);
        if (rt_.clock().hasTimers())
            return std::max(
                0, static_cast<int>(std::ceil(rt_.clock().nextTimerDue() - rt_.clock().now())));
        return -1;
    }

    // The loop is about to sleep with nothing moving or settling: the game draws ahead, a
    // bounded piece at a time, until that is done, input arrives or a timer comes due (a page,
    // whose browser delivers input only between turns, draws one piece a turn); then the frame
    // log (if any) is written, so a log is whole up to the game's last rest. True while more
    // remains to be drawn ahead.
    bool idle(bool onePiece) {
        if (rt_.moving() || renderer_.settling()) return false;
        bool more = true;
        while (more && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && !timerDue()) {
            more = rt_.drawAhead();
            if (onePiece) break;
        }
        if (log_) log_->flush();
        return more;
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
        rt_.catchUp(now - last_);
        last_ = now;
        input_.cursor();
        present();
#ifdef __EMSCRIPTEN__
        // The page's sounds come after its first frame, in a package of their own: the device
        // opens once they are in, and plays then what was asked for meanwhile (the music).
        if (!web::soundsIn()) return;
#endif
        rt_.audio().openDevice(); // put off until the game's first frames were shown
    }

  private:
    void present() {
        bool drew = log_ ? log_->draw(renderer_, rt_) : renderer_.drawIfChanged(rt_.stage());
        if (!drew && !showAll_) return;
        presentFrame(renderer_, surface_, showAll_);
        showAll_ = false;
    }

    // A timer of the game is due by now, in real time (the clock catches up at the next turn).
    bool timerDue() const {
        return rt_.clock().hasTimers() &&
               rt_.clock().nextTimerDue() <= rt_.clock().now() + (nowMs() - last_);
    }

    Point toStage(int x, int y) const {
        return scale_.toStage(x, y);
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            rt_.platform().requestExit(0);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // The cursor is chosen again once the mouse has moved or a button was let go.
            if (pointers_.handle(e, rt_.stage(), scale_) == WindowPointers::Outcome::Mouse &&
                e.type != SDL_MOUSEBUTTONDOWN)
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
    WindowPointers pointers_;
    std::shared_ptr<FrameLog> log_;
    bool showAll_ = true; // the next present shows the whole frame
    bool active_ = true;
    double last_;
};
} // namespace

#ifdef __EMSCRIPTEN__
namespace {
// The page's game between its turns. The browser calls a turn on an animation frame while
// something moves, on a time-out for the next timer, and not at all while the game rests:
// any event SDL queues (input, the page's own, a request's answer waking the loop) asks
// for one.
std::unique_ptr<WindowLoop> g_loop;
long g_frame = 0;      // the animation frame asked for, 0: none
long g_timer = 0;      // the time-out set, 0: none
double g_timerDue = 0; // when it fires, on emscripten_get_now's clock

void runTurn();

EM_BOOL onFrame(double, void*) {
    g_frame = 0;
    runTurn();
    return EM_FALSE;
}

void onTimer(void*) {
    g_timer = 0;
    runTurn();
}

// Asks for a turn in `ms` milliseconds (-1: none). Within a frame's time it is the next
// animation frame; a hidden page has none, so it waits for a time-out instead (which the
// browser may slow down). A turn asked for sooner is kept.
void askTurn(int ms) {
    if (ms < 0 || !g_loop) return;
    if (ms <= kFrameMs && !web::pageHidden()) {
        if (!g_frame) g_frame = emscripten_request_animation_frame(onFrame, nullptr);
        return;
    }
    const double due = emscripten_get_now() + ms;
    if (g_timer && g_timerDue <= due) return;
    if (g_timer) emscripten_clear_timeout(g_timer);
    g_timer = emscripten_set_timeout(onTimer, ms, nullptr);
    g_timerDue = due;
}

void runTurn() {
    if (g_frame) emscripten_cancel_animation_frame(g_frame);
    if (g_timer) emscripten_clear_timeout(g_timer);
    g_frame = g_timer = 0;
    if (!g_loop) return;
    g_loop->turn(nullptr);
    int timeout = g_loop->timeoutMs();
    if ((timeout < 0 || timeout > kFrameMs) && g_loop->idle(true)) timeout = 0;
    askTurn(timeout);
}

// Called as SDL queues each event, in the browser's handler of what caused it.
int wakeOnEvent(void*, SDL_Event* e) {
    // SDL marks the end of each poll with an event of its own: that is no news.
    if (e->type != SDL_POLLSENTINEL) askTurn(0);
    return 0;
}
} // namespace

// The browser owns the loop and the game lives on after main returns. Another game takes the
// canvas over from the one before it.
void startWindowLoop(Runtime& rt) {
    static bool watching = false;
    if (!watching) SDL_AddEventWatch(wakeOnEvent, nullptr);
    watching = true;
    web::listenToPage();
    g_loop.reset();
    g_loop = std::make_unique<WindowLoop>(rt);
    // A page opened behind another tab starts in the background.
    if (web::pageHidden()) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_HIDDEN;
        SDL_PushEvent(&e);
    }
    askTurn(0);
}

void stopWindowLoop() {
    if (g_loop) emscripten_cancel_main_loop();
    g_loop.reset();
}
#else
int runWindow(Runtime& rt, const WindowOptions& opts) {
    int code = 0;
    {
        WindowLoop loop(rt, opts.frameLog);
        // Start-up benchmarks time a run to its first frame on the screen, and no further: not
        // even to the end of the sound thread's last buffer.
        if (SDL_getenv("ESCAPE_ROOM_FIRST_PRESENT_ONLY")) std::_Exit(0);
        while (!loop.exitRequested(&code)) {
            // Sleep until there is something to do: an event, the next frame while something
            // moves, or the next timer.
            int timeout = loop.timeoutMs();
            if (timeout < 0 || timeout > kFrameMs) {
                loop.idle(false);
                timeout = loop.timeoutMs();
            }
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
