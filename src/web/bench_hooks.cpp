// What the page's benchmark measures inside the page: a full frame of the page's game against
// a plain fill of a frame of the same size (the desktop's bench does the same).
#include "engine/render/plain_fill.h"
#include "engine/render/render.h"
#include "web/test_hooks.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// Mean milliseconds of one call of `fn`, over `calls` calls.
template <class F> double meanMs(F&& fn, int calls) {
    const double t0 = emscripten_get_now();
    for (int i = 0; i < calls; ++i)
        fn();
    return (emscripten_get_now() - t0) / calls;
}

} // namespace

extern "C" {

// A warm full frame of the page's game at its stage size (its still art kept, as after any
// change once the screen has rested) and a plain fill of the same buffer, each the mean of
// `calls`: {"frameMs", "fillMs", "width", "height"} as JSON, or "null" with no game.
EMSCRIPTEN_KEEPALIVE const char* er_bench_frame(int calls) {
    static std::string answer;
    eng::Runtime* rt = pageGame();
    if (!rt || calls < 1) return "null";
    const int w = rt->stage().stageWidth(), h = rt->stage().stageHeight();
    eng::Renderer renderer(w, h);
    for (int warm = 0; warm < 10; ++warm)
        renderer.draw(rt->stage());
    const double frameMs = meanMs([&] { renderer.draw(rt->stage()); }, calls);
    const eng::PlainFill fill(w, h);
    const double fillMs = meanMs(fill, calls * 4);
    answer = nlohmann::json{{"frameMs", frameMs}, {"fillMs", fillMs}, {"width", w}, {"height", h}}
                 .dump();
    return answer.c_str();
}

} // extern "C"
