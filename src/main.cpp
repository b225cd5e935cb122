// escape-room: play in a window, run a headless input script, or render a contact sheet.
#include "app/game.h"
#include "app/settings.h"
#include "engine/render/render.h"
#include "engine/run/script.h"
#include "engine/run/window.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

const char* kUsage =
    "usage: escape-room [--size WxH] [--fullscreen]\n"
    "       escape-room --headless --script FILE [--size WxH]\n"
    "       escape-room --sheet SYMBOL PNG\n"
    "settings: --probe-url URL --applist-url URL --store-url URL --rating-url URL\n"
    "          --promo-server URL --video-id ID --video-policy-host URL\n"
    "          --video-player-host URL --http-timeout-ms MS --assets DIR\n";

int usage(const std::string& problem) {
    std::cerr << "escape-room: " << problem << "\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) try {
    bool headless = false, fullscreen = false;
    std::string script, sheetSymbol, sheetPng, assets = ASSETS_DIR;
    int width = 1280, height = 768;
    Settings& s = settings();
    const std::pair<const char*, std::string Settings::*> urlFlags[] = {
        {"--probe-url", &Settings::probeUrl},
        {"--applist-url", &Settings::applistUrl},
        {"--store-url", &Settings::storeUrl},
        {"--rating-url", &Settings::ratingUrl},
        {"--promo-server", &Settings::promoServer},
        {"--video-id", &Settings::videoId},
        {"--video-policy-host", &Settings::videoPolicyHost},
        {"--video-player-host", &Settings::videoPlayerHost},
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        auto flag = std::find_if(std::begin(urlFlags), std::end(urlFlags),
                                 [&](auto& f) { return a == f.first; });
        if (flag != std::end(urlFlags)) {
            if (!value(&(s.*(flag->second)))) return usage(a + " needs a value");
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--fullscreen") {
            fullscreen = true;
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--script") {
            if (!value(&script)) return usage("--script needs a file");
        } else if (a == "--sheet") {
            if (!value(&sheetSymbol) || !value(&sheetPng)) return usage("--sheet needs SYMBOL PNG");
        } else if (a == "--size") {
            if (!value(&v) || std::sscanf(v.c_str(), "%dx%d", &width, &height) != 2 || width < 1 ||
                height < 1 || width > 16384 || height > 16384)
                return usage("--size needs WxH, for example 1280x768");
        } else if (a == "--assets") {
            if (!value(&assets)) return usage("--assets needs a folder");
        } else if (a == "--http-timeout-ms") {
            if (!value(&v) || std::atol(v.c_str()) < 1) return usage(a + " needs milliseconds");
            s.httpTimeoutMs = std::atol(v.c_str());
        } else {
            return usage("unknown option " + a);
        }
    }
    if (headless && script.empty()) return usage("--headless needs --script FILE");

    // The library is read before anything opens: a broken one stops here.
    std::shared_ptr<eng::Library> lib;
    try {
        lib = eng::Library::load(assets);
    } catch (const eng::LibraryError& e) {
        std::cerr << "escape-room: asset library: " << e.what() << "\n";
        return 1;
    }

    if (!sheetSymbol.empty()) {
        registerGameClasses();
        std::string error;
        if (!eng::renderSheet(*lib, sheetSymbol, sheetPng, &error)) {
            std::cerr << "escape-room: --sheet: " << error << "\n";
            return 1;
        }
        return 0;
    }

    if (headless) {
        std::ifstream in(script);
        if (!in) {
            std::cerr << "escape-room: cannot read the script " << script << "\n";
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        GameOptions opts{true, width, height, ""};
        auto rt = makeGame(lib, opts);
        eng::Renderer renderer(width, height);
        rt->afterFrame = [&] { renderer.drawIfChanged(rt->stage()); };
        rt->start();
        renderer.drawIfChanged(rt->stage());
        eng::ScriptHooks hooks;
        hooks.state = [&] { return stateJson(*rt); };
        hooks.shot = [&](const std::string& png, std::string* error) {
            if (renderer.width() != rt->stage().stageWidth() ||
                renderer.height() != rt->stage().stageHeight())
                renderer.resize(rt->stage().stageWidth(), rt->stage().stageHeight());
            renderer.draw(rt->stage());
            if (renderer.writePng(png)) return true;
            *error = "cannot write " + png;
            return false;
        };
        return eng::runScript(*rt, text.str(), script, hooks, std::cout, std::cerr);
    }

    eng::WindowOptions wopts{width, height, fullscreen, "Escape Room"};
    std::string error;
    if (!eng::openWindow(wopts, &error)) {
        std::cerr << "escape-room: no display to open a window on (" << error << ").\n"
                  << "To run without a window: escape-room --headless --script FILE\n";
        return 1;
    }
    std::string prefs;
    if (char* p = SDL_GetPrefPath("EscapeRoom", "escape-room")) {
        prefs = p;
        SDL_free(p);
    }
    GameOptions opts{false, width, height, prefs};
    int code;
    {
        auto rt = makeGame(lib, opts);
        rt->start();
        code = eng::runWindow(*rt, wopts);
    }
    eng::closeWindow();
    SDL_Quit();
    return code;
} catch (const eng::LibraryError& e) {
    // A fault of a library file that is parsed only when its symbols are first needed.
    std::cerr << "escape-room: asset library: " << e.what() << "\n";
    return 1;
}
