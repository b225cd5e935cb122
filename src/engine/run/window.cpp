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
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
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

int runWindow(Runtime& rt, const WindowOptions& opts) {
    WindowScale scale;
    SDL_Surface* surface = windowSurface(&scale);
    rt.stage().resize(scale.stageWidth(), scale.stageHeight());
    Renderer renderer(scale.stageWidth(), scale.stageHeight());
    rt.http().setWakeup([] {
        SDL_Event e{};
        e.type = g_wakeEvent;
        SDL_PushEvent(&e);
    });
    SDL_DisableScreenSaver();

    auto toStage = [&](int x, int y) { return scale.toStage(x, y); };
    WindowInput input(rt, toStage);
    bool showAll = true; // the next present shows the whole frame
    auto present = [&] {
        bool drew = renderer.drawIfChanged(rt.stage());
        if (!drew && !showAll) return;
        presentFrame(renderer, surface, showAll);
        showAll = false;
    };
    bool active = true;
    double last = nowMs();
    int code = 0;
    present();
    // Start-up benchmarks time a run to its first frame on the screen, and no further: not
    // even to the end of the sound thread's last buffer.
    if (SDL_getenv("ESCAPE_ROOM_FIRST_PRESENT_ONLY")) std::_Exit(0);
    while (!rt.platform().exitRequested(&code)) {
        // Sleep until there is something to do: an event, the next frame while something
        // moves, or the next timer.
        int timeout = -1;
        if (rt.busy() || renderer.settling())
            timeout = static_cast<int>(kFrameMs);
        else if (rt.clock().hasTimers())
            timeout = std::max(
                0, static_cast<int>(std::ceil(rt.clock().nextTimerDue() - rt.clock().now())));
        SDL_Event e;
        bool got = timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout);
        while (got) {
            switch (e.type) {
            case SDL_QUIT:
                rt.platform().requestExit(0);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    rt.stage().pointerDown(toStage(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    rt.stage().pointerUp(toStage(e.button.x, e.button.y));
                input.pointerChanged();
                break;
            case SDL_MOUSEMOTION:
                rt.stage().pointerMove(toStage(e.motion.x, e.motion.y));
                input.pointerChanged();
                break;
            case SDL_MOUSEWHEEL:
                input.wheel(e.wheel);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11) {
                    if (!e.key.repeat) toggleFullscreen(g_window, &g_place);
                } else {
                    input.key(e.key);
                }
                break;
            case SDL_WINDOWEVENT:
                // Only a window minimised or hidden is in the background: another window
                // taking the focus pauses nothing.
                switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    if (active) rt.stage().dispatchStage("deactivate");
                    active = false;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (!active) rt.stage().dispatchStage("activate");
                    active = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    surface = windowSurface(&scale); // the old surface is gone with the size
                    renderer.resize(scale.stageWidth(), scale.stageHeight());
                    rt.stage().resize(scale.stageWidth(), scale.stageHeight());
                    showAll = true;
                    followPlace(g_window, &g_place);
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    followPlace(g_window, &g_place);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    rt.platform().requestExit(0);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    showAll = true; // the frame is still drawn: it only needs showing again
                    break;
                }
                break;
            default:
                break;
            }
            got = SDL_PollEvent(&e);
        }
        SDL_ShowCursor(rt.stage().pointerVisible() ? SDL_ENABLE : SDL_DISABLE);
        double now = nowMs();
        rt.advance(now - last);
        last = now;
        input.cursor();
        present();
    }
    rt.http().setWakeup({});
    keepPlace(g_window, &g_place, opts.placeFile);
    return code;
}

} // namespace eng
