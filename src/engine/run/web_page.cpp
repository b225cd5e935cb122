#ifdef __EMSCRIPTEN__

#include "engine/run/web_page.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace eng::web {

namespace {

// The page's script is JavaScript, not C++: the formatter leaves it as written.
// clang-format off
// `rects` holds x, y, width and height of each rectangle. The page keeps one ImageData of the
// canvas's size; each rectangle's pixels are turned from the renderer's ARGB (bytes B, G, R, A)
// into the canvas's RGBA there and put on the canvas alone. The canvas is opaque, as the game's
// frame is.
EM_JS(void, put_frame,
      (const void* pixels, int stride, int width, int height, const int* rects, int count), {
          var canvas = Module["canvas"];
          var page = Module["escapeRoomCanvas"];
          if (!page || page.canvas !== canvas) {
              page = Module["escapeRoomCanvas"] = {
                  canvas : canvas,
                  ctx : canvas.getContext("2d", {alpha : false})
              };
          }
          if (!page.image || page.image.width !== width || page.image.height !== height) {
              page.image = page.ctx.createImageData(width, height);
              page.out = new Uint32Array(page.image.data.buffer);
          }
          var from = HEAPU32;
          var out = page.out;
          var rowWords = stride >> 2;
          var base = pixels >> 2;
          for (var i = 0; i < count; i++) {
              var r = (rects >> 2) + i * 4;
              var x = HEAP32[r], y = HEAP32[r + 1], w = HEAP32[r + 2], h = HEAP32[r + 3];
              for (var row = y; row < y + h; row++) {
                  var s = base + row * rowWords + x;
                  var d = row * width + x;
                  for (var col = 0; col < w; col++) {
                      var p = from[s + col];
                      out[d + col] = (p & 0xff00ff00) | ((p >>> 16) & 0xff) | ((p & 0xff) << 16);
                  }
              }
              page.ctx.putImageData(page.image, 0, 0, x, y, w, h);
          }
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
    if (rects.empty()) return;
    put_frame(r.pixels(), r.stride(), r.width(), r.height(), &rects.front().x, int(rects.size()));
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
