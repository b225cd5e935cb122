#ifdef __EMSCRIPTEN__

#include "engine/run/web_page.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <memory>
#include <vector>

namespace eng::web {

namespace {

// The page's script is JavaScript, not C++: the formatter leaves it as written.
// clang-format off
// Puts `width` x `height` pixels already in the canvas's RGBA order, at `at` in the module's
// memory, on the canvas at (x, y). The canvas is opaque, as the game's frame is.
EM_JS(void, put_rgba, (const void* at, int x, int y, int width, int height), {
    var canvas = Module["canvas"];
    var page = Module["escapeRoomCanvas"];
    if (!page || page.canvas !== canvas) {
        page = Module["escapeRoomCanvas"] = {
            canvas : canvas,
            ctx : canvas.getContext("2d", {alpha : false})
        };
    }
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, at, width * height * 4);
    page.ctx.putImageData(new ImageData(bytes, width, height), x, y);
});

EM_JS(void, set_canvas_pixels, (int width, int height), {
    var canvas = Module["canvas"];
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
});

EM_JS(double, device_pixel_ratio, (), { return window.devicePixelRatio || 1; });

EM_JS(int, document_hidden, (), { return document.hidden ? 1 : 0; });

EM_JS(int, sounds_in, (), { return Module["pageSounds"].poll() ? 1 : 0; });

EM_JS(void, listen_to_page, (), {
    var send = function(what) {
        _escapeRoomPageEvent(what);
    };
    var resized = function() {
        send(0);
    };
    window.addEventListener("resize", resized);
    window.addEventListener("orientationchange", resized);
    // A change of pixel ratio (the browser's zoom, a window moved to another screen) matches
    // the media query of the ratio before it no more.
    var watchRatio = function() {
        if (!window.matchMedia) return;
        var query = window.matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
        var changed = function() {
            query.removeEventListener("change", changed);
            resized();
            watchRatio();
        };
        query.addEventListener("change", changed);
    };
    watchRatio();
    // The back button steps back from the page's own entry to the one before it: that is a
    // back press, and the entry comes back so the next press is one too. A reload stays on the
    // entry the page had pushed already.
    var entry = {escapeRoom : "back"};
    var current = history.state;
    if (!current || current.escapeRoom !== "back") history.pushState(entry, "");
    window.addEventListener(
        "popstate", function(e) {
            if (e.state && e.state.escapeRoom === "back") return;
            history.pushState(entry, "");
            send(1);
        });
    window.addEventListener(
        "pagehide", function() { send(2); });
    window.addEventListener(
        "pageshow", function(e) {
            if (e.persisted && !document.hidden) send(3);
        });
    // The browser keeps a page's audio waiting until the player has acted on the page: each
    // tap, click or key resumes it while it is not running (a phone may suspend it again when
    // the page goes to the background).
    var resume = function() {
        var sdl = Module["SDL2"];
        var audio = sdl && sdl.audioContext;
        if (audio && audio.state !== "running" && audio.state !== "closed") audio.resume();
    };
    [ "pointerdown", "pointerup", "touchend", "mousedown", "keydown", "click" ].forEach(
        function(type) { window.addEventListener(type, resume, true); });
});
// clang-format on

void pushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

} // namespace

CanvasPixels canvasPixels() {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    const double ratio = device_pixel_ratio();
    CanvasPixels px;
    px.width = std::max(1, int(std::lround(w * ratio)));
    px.height = std::max(1, int(std::lround(h * ratio)));
    return px;
}

void sizeCanvas(CanvasPixels px) {
    set_canvas_pixels(px.width, px.height);
}

void showFrame(const Renderer& r, const std::vector<PixelRect>& rects) {
    // Each rectangle's pixels are turned from the renderer's ARGB (bytes B, G, R, A) into the
    // canvas's RGBA here, where the loop is compiled, not in the page's script (a first frame
    // of a phone's 3 million pixels took the script some 20 ms).
    // The buffer is kept for the next frame, as large as the largest rectangle yet, and never
    // cleared: every pixel of a rectangle is written before it is put.
    static std::unique_ptr<uint32_t[]> rgba;
    static size_t kept = 0;
    const int rowWords = r.stride() / 4;
    for (const PixelRect& rect : rects) {
        if (rect.w <= 0 || rect.h <= 0) continue;
        const size_t pixels = size_t(rect.w) * size_t(rect.h);
        if (pixels > kept) {
            rgba.reset(new uint32_t[pixels]);
            kept = pixels;
        }
        uint32_t* out = rgba.get();
        for (int row = rect.y; row < rect.y + rect.h; ++row) {
            const uint32_t* from = r.pixels() + size_t(row) * rowWords + rect.x;
            for (int col = 0; col < rect.w; ++col) {
                const uint32_t p = from[col];
                *out++ = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
            }
        }
        put_rgba(rgba.get(), rect.x, rect.y, rect.w, rect.h);
    }
}

bool soundsIn() {
    return sounds_in() != 0;
}

bool pageHidden() {
    return document_hidden() != 0;
}

void listenToPage() {
    static bool listening = false;
    if (listening) return;
    listening = true;
    listen_to_page();
}

} // namespace eng::web

// What the page's script reports: 0 resized, 1 the back button, 2 hidden, 3 shown, 4 the
// sounds are in (a turn of the loop opens the sound device).
extern "C" EMSCRIPTEN_KEEPALIVE void escapeRoomPageEvent(int what) {
    switch (what) {
    case 0:
        eng::web::pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
        break;
    case 1: {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = SDLK_AC_BACK;
        e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        SDL_PushEvent(&e);
        break;
    }
    case 2:
        eng::web::pushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
        break;
    case 3:
        eng::web::pushWindowEvent(SDL_WINDOWEVENT_SHOWN);
        break;
    case 4: {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e);
        break;
    }
    default:
        break;
    }
}

#endif
