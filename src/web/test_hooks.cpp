// The functions behind window.escapeRoom. A script run replaces the page's game with a fresh
// one made as `escape-room --headless` makes it, runs the script on it with the same hooks in
// shares between the browser's turns, then lets that game take the canvas over. Strings go
// back to the page as UTF-8 held here until the next call.
#include "web/test_hooks.h"

#include "app/game.h"
#include "app/headless_run.h"
#include "engine/core/safe_io.h"
#include "engine/core/utf8.h"
#include "engine/run/script.h"
#include "engine/run/window.h"
#include "play/SaveSlot.h"
#include "shell/Root.h"
#include "shell/Shell.h"
#include "state/MyVar.h"

#include <SDL.h>
#include <cairo.h>
#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace {

using json = nlohmann::ordered_json;

// A script run holds the page this long at most before it hands the browser its turn.
constexpr double kTurnSliceMs = 40;

// A script run in progress on the page's game: what it has printed and shot so far.
struct PageRun {
    std::ostringstream printed;
    json shots = json::object();
    std::unique_ptr<eng::Renderer> frames; // every frame drawn, when asked for
    std::shared_ptr<eng::FrameLog> log;    // every frame drawn and logged, when asked for
    std::unique_ptr<eng::ScriptRun> script;
    int status = 1;
    bool saves = false; // the run reads and writes the page's saved game
};

struct PageGame {
    std::shared_ptr<eng::Library> lib;
    std::unique_ptr<eng::Runtime> rt;
    std::unique_ptr<PageRun> run; // while a script runs
    std::string answer;           // the last run's {status, lines, shots}
};

PageGame& page() {
    static PageGame p;
    return p;
}

// The last answer handed to the page, alive until the next one.
const char* answer(std::string text) {
    static std::string held;
    held = std::move(text);
    return held.c_str();
}

std::string dump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 2]));
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// The renderer's picture as a PNG data URL.
bool pngDataUrl(const eng::Renderer& picture, std::string* url, std::string* error) {
    std::string bytes;
    auto append = [](void* into, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(into)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_status_t status = cairo_surface_write_to_png_stream(picture.surface(), append, &bytes);
    if (status != CAIRO_STATUS_SUCCESS) {
        *error = cairo_status_to_string(status);
        return false;
    }
    *url = "data:image/png;base64," + base64(bytes);
    return true;
}

Shell* shellOf(eng::Runtime& rt) {
    auto* root = dynamic_cast<Root*>(rt.root());
    return root ? dynamic_cast<Shell*>(root->getChildByName("gameAll")) : nullptr;
}

// The lines a run printed, out and err in the order they came.
json linesOf(const std::string& printed) {
    json lines = json::array();
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);)
        lines.push_back(eng::repairUtf8(line));
    return lines;
}

// The page's saved game: in the player's folder, which lives in the page's storage.
std::string pageSaveFile() {
    char* prefs = SDL_GetPrefPath("EscapeRoom", "escape-room");
    if (!prefs) return "";
    std::string file = savedGameFile(prefs);
    SDL_free(prefs);
    return file;
}

// Makes a fresh game of `width` x `height` and sets `text` up to run on it in shares; with
// `saves`, the game reads and writes the page's saved game, as `--save FILE` has it do.
void beginRun(const std::string& text, int width, int height, bool drawFrames, bool logFrames,
              bool saves) {
    PageGame& p = page();
    // One game at a time: the page's game stops and goes before the fresh one is made.
    eng::stopWindowLoop();
    p.rt.reset();
    MyVar::resetch();
    MyVar::gcount = 0;
    MyVar::cframe.reset();
    GameOptions opts{true, width, height, ""};
    if (saves) opts.saveFile = pageSaveFile();
    p.rt = makeGame(p.lib, opts);
    p.run = std::make_unique<PageRun>();
    p.run->saves = saves;
    eng::Runtime& rt = *p.rt;
    PageRun* run = p.run.get();
    try {
        // Drawn as the page would show each frame: what a playthrough's memory is measured with.
        // A frame log draws every frame itself, timed.
        if (logFrames) {
            run->log = std::make_shared<eng::FrameLog>();
            run->log->timeFill(width, height);
            nameViews(*run->log, rt);
        } else if (drawFrames) {
            run->frames = std::make_unique<eng::Renderer>(width, height);
            rt.afterFrame = [&rt, run] {
                eng::Renderer& frames = *run->frames;
                if (frames.width() != rt.stage().stageWidth() ||
                    frames.height() != rt.stage().stageHeight())
                    frames.resize(rt.stage().stageWidth(), rt.stage().stageHeight());
                frames.drawIfChanged(rt.stage());
            };
        }
        rt.start();
        eng::ScriptHooks hooks = headlessHooks(
            rt,
            [run](const eng::Renderer& picture, const std::string& name, std::string* error) {
                std::string url;
                if (!pngDataUrl(picture, &url, error)) return false;
                run->shots[eng::repairUtf8(name)] = url;
                return true;
            },
            run->log);
        run->script = std::make_unique<eng::ScriptRun>(rt, text, "script", std::move(hooks),
                                                       run->printed, run->printed);
    } catch (const eng::LibraryError& e) {
        run->printed << "escape-room: asset library: " << eng::printable(e.what(), 600) << "\n";
    } catch (const std::exception& e) {
        run->printed << "escape-room: " << eng::printable(e.what(), 600) << "\n";
    }
}

// The run's answer once it is over; the game it ran is the page's game from then on.
void endRun() {
    PageGame& p = page();
    PageRun& run = *p.run;
    if (run.script && run.script->over()) run.status = run.script->status();
    if (run.saves) saveGameNow(*p.rt); // as a headless run with --save ends
    p.rt->afterFrame = nullptr;
    json answer{
        {"status", run.status}, {"lines", linesOf(run.printed.str())}, {"shots", run.shots}};
    if (run.log) answer["frameLog"] = run.log->lines();
    p.answer = dump(answer);
    p.run.reset();
    eng::startWindowLoop(*p.rt);
}

// One share of the run: until it is over (-1), or for about kTurnSliceMs; then the real
// milliseconds worth waiting before the next share (more than 0 while the game's time waits
// for an answer the browser can deliver only once it has its turn).
double runShare() {
    PageRun& run = *page().run;
    const double until = emscripten_get_now() + kTurnSliceMs;
    eng::TimeSlice slice;
    slice.over = [until] { return emscripten_get_now() >= until; };
    slice.mayWait = false;
    try {
        if (run.script && !run.script->play(slice)) return run.script->waitMs();
    } catch (const eng::LibraryError& e) {
        run.printed << "escape-room: asset library: " << eng::printable(e.what(), 600) << "\n";
    } catch (const std::exception& e) {
        run.printed << "escape-room: " << eng::printable(e.what(), 600) << "\n";
    }
    endRun();
    return -1;
}

} // namespace

eng::Runtime* pageGame() {
    return page().rt.get();
}

void keepPageGame(std::shared_ptr<eng::Library> lib, std::unique_ptr<eng::Runtime> game) {
    page().lib = std::move(lib);
    page().rt = std::move(game);
}

extern "C" {

// Starts a script run as `escape-room --headless --script` runs one, on a fresh game: a side of
// 0 takes the page's stage size; `drawFrames` draws every frame as the page would; `logFrames`
// draws every frame so and logs each, as `--frame-log` does (the answer's `frameLog`, its lines);
// `saves` reads and writes the page's saved game. The page then calls er_run_share until the run is
// over and reads its answer with er_run_answer. Returns 0, or 1 when no run can start (with the
// reason as the answer).
EMSCRIPTEN_KEEPALIVE int er_run(const char* text, int width, int height, int drawFrames,
                                int logFrames, int saves) {
    PageGame& p = page();
    if (!p.lib || p.run) {
        p.answer = dump({{"status", 1},
                         {"lines",
                          {p.run ? "escape-room: a script is running already"
                                 : "escape-room: the page's game has not started"}},
                         {"shots", json::object()}});
        return 1;
    }
    if (width <= 0 || height <= 0) {
        width = p.rt ? p.rt->stage().stageWidth() : 0;
        height = p.rt ? p.rt->stage().stageHeight() : 0;
    }
    beginRun(text ? text : "", std::max(width, 1), std::max(height, 1), drawFrames != 0,
             logFrames != 0, saves != 0);
    return 0;
}

// Plays the run on for a share of about 40 ms. Returns -1 once it is over (its answer is
// ready), otherwise the milliseconds to let the browser have before the next share.
EMSCRIPTEN_KEEPALIVE double er_run_share() {
    return page().run ? runShare() : -1;
}

// The last run's answer, {status, lines, shots} as JSON (and frameLog when asked for).
EMSCRIPTEN_KEEPALIVE const char* er_run_answer() {
    return answer(page().answer);
}

// The `state` line of the page's game now, or "null" before it starts.
EMSCRIPTEN_KEEPALIVE const char* er_state() {
    return answer(page().rt ? stateJson(*page().rt) : "null");
}

// The visible stage bounds of the instance at a dotted path, in stage pixels, with the stage's
// size: {"x", "y", "width", "height", "stageWidth", "stageHeight"}, or "null".
EMSCRIPTEN_KEEPALIVE const char* er_bounds(const char* path) {
    eng::Runtime* rt = page().rt.get();
    std::string error;
    eng::DisplayObject* o = rt && path ? eng::resolvePath(*rt, path, &error) : nullptr;
    if (!o) return answer("null");
    eng::Rect r = o->visibleStageBounds();
    if (r.isNull) return answer("null");
    return answer(dump({{"x", r.x},
                        {"y", r.y},
                        {"width", r.w},
                        {"height", r.h},
                        {"stageWidth", rt->stage().stageWidth()},
                        {"stageHeight", rt->stage().stageHeight()}}));
}

// Whether the page's game is on its start screen.
EMSCRIPTEN_KEEPALIVE int er_on_start_screen() {
    Shell* shell = page().rt ? shellOf(*page().rt) : nullptr;
    return shell && shell->currentLabel() == "start";
}

} // extern "C"
