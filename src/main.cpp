// escape-room: play in a window, run a headless input script, or render a contact sheet.
#include "app/asset_folder.h"
#include "app/game.h"
#include "app/headless_run.h"
#include "app/settings.h"
#include "engine/core/safe_io.h"
#include "engine/render/render.h"
#include "engine/run/frame_log.h"
#include "engine/run/script.h"
#include "engine/run/window.h"
#include "play/SaveSlot.h"

#include <SDL.h>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#ifdef __EMSCRIPTEN__
#include "web/page_query.h"
#include "web/test_hooks.h"
#include <emscripten/html5.h>
#else
#include <future>
#endif
#include <iostream>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace {

const char* kUsage =
    "usage: escape-room [--size WxH] [--fullscreen] [--save FILE] [--frame-log FILE]\n"
    "       escape-room --headless --script FILE [--size WxH] [--save FILE] [--frame-log FILE]\n"
    "       escape-room --sheet SYMBOL PNG\n"
    "settings: --probe-url URL --applist-url URL --store-url URL --rating-url URL\n"
    "          --promo-server URL --video-id ID --video-policy-host URL\n"
    "          --video-player-host URL --http-timeout-ms MS --assets DIR\n";

constexpr size_t kMaxScriptBytes = 16 << 20;
constexpr long kMaxStageSide = 16384;
constexpr long kMaxHttpTimeoutMs = 10 * 60 * 1000;

// A mistake on the command line: one line saying what is wrong, status 2.
int usage(const std::string& problem) {
    std::cerr << "escape-room: " << problem << " (escape-room --help lists the options)\n";
    return 2;
}

// An option's value as it goes into a message.
std::string quoted(std::string_view text) {
    return "\"" + eng::printable(text) + "\"";
}

// All of `text` as a whole decimal number from `lo` to `hi`.
std::optional<long> wholeIn(std::string_view text, long lo, long hi) {
    long v = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || at != end || v < lo || v > hi) return std::nullopt;
    return v;
}

// "WxH" with whole sides the stage can have.
bool parseSize(std::string_view text, int* width, int* height) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto w = wholeIn(text.substr(0, x), 1, kMaxStageSide);
    auto h = wholeIn(text.substr(x + 1), 1, kMaxStageSide);
    if (!w || !h) return false;
    *width = int(*w);
    *height = int(*h);
    return true;
}

// The asset folder beside the program (see app/asset_folder.h), or "" after saying where it
// looked.
std::string assetFolderBesideProgram() {
    char* base = SDL_GetBasePath();
    if (!base) {
        std::cerr << "escape-room: cannot tell where the program is ("
                  << eng::printable(SDL_GetError())
                  << "); give the asset folder with --assets DIR\n";
        return "";
    }
    const std::string programDir = base;
    SDL_free(base);
    if (auto found = findAssetFolder(programDir)) return *found;
    std::cerr << "escape-room: no asset folder beside the program (looked in";
    const char* sep = " ";
    for (const auto& dir : assetFolderCandidates(programDir)) {
        std::cerr << sep << quoted(dir);
        sep = " and ";
    }
    std::cerr << "); give one with --assets DIR\n";
    return "";
}

std::string libraryProblem(const eng::LibraryError& e) {
    return "escape-room: asset library: " + eng::printable(e.what(), 600);
}

// The settings given by text, each a field of Settings.
const std::pair<const char*, std::string Settings::*> kTextFlags[] = {
    {"--probe-url", &Settings::probeUrl},
    {"--applist-url", &Settings::applistUrl},
    {"--store-url", &Settings::storeUrl},
    {"--rating-url", &Settings::ratingUrl},
    {"--promo-server", &Settings::promoServer},
    {"--video-id", &Settings::videoId},
    {"--video-policy-host", &Settings::videoPolicyHost},
    {"--video-player-host", &Settings::videoPlayerHost},
};
const char* const kTimeoutFlag = "--http-timeout-ms";

// What the command line asks for, besides the settings.
struct Run {
    bool headless = false, fullscreen = false;
    std::string script, sheetSymbol, sheetPng, assets, save, frameLog;
    int width = 1280, height = 768;
    std::set<std::string> given;
};

// Reads `args` into *run and settings(). Returns the status to end with at once (the help,
// or a mistake said on stderr), or nothing to go on.
std::optional<int> readArguments(const std::vector<std::string>& args, Run* run) {
    Settings& s = settings();
    const size_t n = args.size();
    for (size_t i = 0; i < n; ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a.rfind("--", 0) != 0) return usage("unexpected argument " + quoted(a));
        if (!run->given.insert(a).second) return usage(quoted(a) + " is given twice");
        // The next argument, unless it is missing or another option.
        auto value = [&](std::string* out) {
            if (i + 1 >= n || args[i + 1].rfind("--", 0) == 0 || args[i + 1].empty()) return false;
            *out = args[++i];
            return true;
        };
        std::string v;
        auto flag = std::find_if(std::begin(kTextFlags), std::end(kTextFlags),
                                 [&](auto& f) { return a == f.first; });
        if (flag != std::end(kTextFlags)) {
            if (!value(&(s.*(flag->second)))) return usage(a + " needs a value");
        } else if (a == "--headless") {
            run->headless = true;
        } else if (a == "--fullscreen") {
            run->fullscreen = true;
        } else if (a == "--script") {
            if (!value(&run->script)) return usage("--script needs a file");
        } else if (a == "--sheet") {
            if (!value(&run->sheetSymbol) || !value(&run->sheetPng))
                return usage("--sheet needs SYMBOL PNG");
        } else if (a == "--size") {
            if (!value(&v)) return usage("--size needs WxH, for example 1280x768");
            if (!parseSize(v, &run->width, &run->height))
                return usage("--size " + quoted(v) + " is not WxH with whole sides from 1 to " +
                             std::to_string(kMaxStageSide));
        } else if (a == "--save") {
            if (!value(&run->save)) return usage("--save needs a file");
        } else if (a == "--frame-log") {
            if (!value(&run->frameLog)) return usage("--frame-log needs a file");
        } else if (a == "--assets") {
            if (!value(&run->assets)) return usage("--assets needs a folder");
        } else if (a == kTimeoutFlag) {
            if (!value(&v)) return usage(a + " needs milliseconds");
            auto ms = wholeIn(v, 1, kMaxHttpTimeoutMs);
            if (!ms)
                return usage(a + " " + quoted(v) + " is not whole milliseconds from 1 to " +
                             std::to_string(kMaxHttpTimeoutMs));
            s.httpTimeoutMs = *ms;
        } else {
            return usage("unknown option " + quoted(a));
        }
    }
    if (!run->sheetSymbol.empty() && (run->headless || run->fullscreen))
        return usage("--sheet goes with neither --headless nor --fullscreen");
    if (run->headless && run->script.empty()) return usage("--headless needs --script FILE");
    if (!run->script.empty() && !run->headless) return usage("--script runs only with --headless");
    if (run->headless && run->fullscreen)
        return usage("--fullscreen needs a window, not --headless");
    if (!run->frameLog.empty() && !run->sheetSymbol.empty())
        return usage("--frame-log goes with a window or --headless, not --sheet");
    return std::nullopt;
}

#ifdef __EMSCRIPTEN__
// The page's query string as arguments: each of its keys that names a setting (`probe-url`,
// `http-timeout-ms`, ...) as that option with its value, decoded by the browser. Other keys
// are the page's business, not the game's.
std::vector<std::string> queryArguments() {
    std::vector<std::string> args;
    for (const auto& [key, value] : pageQuery()) {
        const std::string option = "--" + key;
        const bool setting =
            option == kTimeoutFlag || std::any_of(std::begin(kTextFlags), std::end(kTextFlags),
                                                  [&](auto& f) { return option == f.first; });
        if (!setting) continue;
        args.push_back(option);
        args.push_back(value);
    }
    return args;
}
#endif

} // namespace

int main(int argc, char** argv) try {
    Run run;
#ifdef __EMSCRIPTEN__
    // A page's settings come from its address, read as the command line's. One that the
    // command line would refuse is said on the console, and the game starts as it would
    // with none given: a player who follows a bad link still gets the game.
    (void)argc;
    (void)argv;
    if (readArguments(queryArguments(), &run)) {
        std::cerr << "escape-room: the settings in the page's address are set aside; the game "
                     "starts with its own\n";
        settings() = Settings{};
        run = Run{};
    }
#else
    if (auto status = readArguments(std::vector<std::string>(argv + 1, argv + argc), &run))
        return *status;
#endif
    bool headless = run.headless, fullscreen = run.fullscreen;
    std::string script = run.script, sheetSymbol = run.sheetSymbol, sheetPng = run.sheetPng,
                assets = run.assets;
    int width = run.width, height = run.height;
    std::set<std::string>& given = run.given;
    // The frame log is timed and its file written first, so a path it cannot have is said at
    // once, before anything else is opened.
    std::shared_ptr<eng::FrameLog> frameLog;
    if (!run.frameLog.empty()) {
        frameLog = std::make_shared<eng::FrameLog>();
        frameLog->timeFill(width, height);
        std::string why;
        if (!frameLog->keepIn(run.frameLog, &why)) {
            std::cerr << "escape-room: cannot write the frame log " << quoted(run.frameLog) << ": "
                      << eng::printable(why) << "\n";
            return 1;
        }
    }
    // Said once the run is over, when the frame log's last lines could not be written.
    [[maybe_unused]] auto writeFrameLog = [&] {
        std::string why;
        if (frameLog && !frameLog->flush(&why))
            std::cerr << "escape-room: cannot write the frame log " << quoted(run.frameLog) << ": "
                      << eng::printable(why) << "\n";
    };
    if (assets.empty()) assets = assetFolderBesideProgram();
    if (assets.empty()) return 1;

    if (!sheetSymbol.empty()) {
        std::shared_ptr<eng::Library> lib = eng::Library::load(assets);
        registerGameClasses();
        std::string error;
        if (!eng::renderSheet(*lib, sheetSymbol, sheetPng, &error)) {
            std::cerr << "escape-room: --sheet: " << eng::printable(error, 600) << "\n";
            return 1;
        }
        return 0;
    }

    if (headless) {
        std::string error;
        std::optional<std::string> text = eng::readRegularFile(script, kMaxScriptBytes, &error);
        if (!text) {
            std::cerr << "escape-room: cannot read the script " << quoted(script) << ": "
                      << eng::printable(error) << "\n";
            return 1;
        }
        std::shared_ptr<eng::Library> lib = eng::Library::load(assets);
        // A script's run keeps a game only in the file it is told: scripts stay repeatable.
        GameOptions opts{true, width, height, ""};
        opts.saveFile = run.save;
        auto rt = makeGame(lib, opts);
        rt->start();
        // Start-up benchmarks time a headless run to its first frame drawn, as a window's run
        // to its first frame shown, and no further.
        if (std::getenv("ESCAPE_ROOM_FIRST_PRESENT_ONLY"))
            rt->afterFrame = [&rt] {
                eng::Renderer(rt->stage().stageWidth(), rt->stage().stageHeight())
                    .draw(rt->stage());
                std::_Exit(0);
            };
        if (frameLog) nameViews(*frameLog, *rt);
        eng::ScriptHooks hooks = headlessHooks(
            *rt,
            [](const eng::Renderer& picture, const std::string& png, std::string* error) {
                std::string why;
                if (picture.writePng(png, &why)) return true;
                *error = "cannot write " + png + ": " + why;
                return false;
            },
            frameLog);
        const int code = eng::runScript(*rt, *text, script, hooks, std::cout, std::cerr);
        saveGameNow(*rt);
        writeFrameLog();
        return code;
    }

    // The display is reached first, while this is the only thread; then the library is
    // parsed while SDL opens the window. A broken library still stops the game before it
    // starts, whether or not a window opened.
    std::string error;
    const bool video = eng::startVideo(&error);
#ifdef __EMSCRIPTEN__
    // A web page has one thread: the library is parsed before the canvas is taken.
    std::shared_ptr<eng::Library> lib = eng::Library::load(assets);
    // The stage is the page's: the canvas's size in the page's own units.
    double pageW = 0, pageH = 0;
    if (emscripten_get_element_css_size("#canvas", &pageW, &pageH) == EMSCRIPTEN_RESULT_SUCCESS &&
        pageW >= 1 && pageH >= 1) {
        width = int(pageW);
        height = int(pageH);
        given.insert("--size");
    }
#else
    auto loading = std::async(std::launch::async, [&] { return eng::Library::load(assets); });
#endif
    // The player's own folder (found while the library is parsed): the rating prompt's counts and
    // the window's place.
    std::string prefs;
    if (char* p = video ? SDL_GetPrefPath("EscapeRoom", "escape-room") : nullptr) {
        prefs = p;
        SDL_free(p);
    }
    eng::WindowOptions wopts;
    wopts.width = width;
    wopts.height = height;
    wopts.sizeGiven = given.count("--size") > 0;
    wopts.fullscreen = fullscreen;
#ifndef __EMSCRIPTEN__
    if (!prefs.empty()) wopts.placeFile = prefs + "window.txt";
#endif
    const bool windowOpen = video && eng::openWindow(wopts, &error);
#ifndef __EMSCRIPTEN__
    std::shared_ptr<eng::Library> lib = loading.get();
#endif
    if (!windowOpen) {
        std::cerr << "escape-room: no display to open a window on (" << eng::printable(error)
                  << "); to run without a window: escape-room --headless --script FILE\n";
        return 1;
    }
    GameOptions opts{false, width, height, prefs};
    // The game in progress is kept in the player's folder (the page's storage on the web).
    opts.saveFile = !run.save.empty() ? run.save : prefs.empty() ? "" : savedGameFile(prefs);
#ifdef __EMSCRIPTEN__
    // The page keeps the game after main returns: the browser calls its turns.
    // It is the page's game before its first frame is drawn, so the page knows that frame.
    auto game = makeGame(lib, opts);
    game->start();
    eng::Runtime& live = *game;
    keepPageGame(lib, std::move(game));
    eng::startWindowLoop(live);
    return 0;
#else
    int code;
    {
        auto rt = makeGame(lib, opts);
        rt->start();
        if (frameLog) nameViews(*frameLog, *rt);
        wopts.frameLog = frameLog;
        code = eng::runWindow(*rt, wopts);
        saveGameNow(*rt);
        writeFrameLog();
    }
    eng::closeWindow();
    SDL_Quit();
    return code;
#endif
} catch (const eng::LibraryError& e) {
    // A broken library, found at load or in a file parsed only when its symbols are first
    // needed: one line, and the window (if one opened) closed.
    std::cerr << libraryProblem(e) << "\n";
    eng::closeWindow();
    SDL_Quit();
    return 1;
}
