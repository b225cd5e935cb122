// A headless input script as a tester could write it: any bytes, run on a headless game from
// its start screen. A bad command, a path that does not
// resolve or an object that is not visible is the reader reporting an error, as it should.
#include "app/game.h"
#include "app/settings.h"
#include "engine/run/script.h"
#include "state/MyVar.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

namespace {

constexpr double kMaxScriptMs = 12000; // of game time a script may ask for, to keep runs short
constexpr double kMaxCoordinate = 1e4; // stage pixels a point may lie away from the origin
constexpr double kMaxSide = 4096;      // pixels a side of a resized window

bool number(const std::string& s, double* v) {
    if (s.empty()) return false;
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    return *end == 0;
}

// Scripts the reader does not refuse yet are skipped so that the rest of it is fuzzed: waits
// and frame counts that are not finite, points far off any window (a drag moves eight pixels
// a frame) and windows resized beyond any screen. Returns false for those; otherwise cuts the
// script before the line that would take it past kMaxScriptMs, only to keep each run short.
bool runnable(std::string& text) {
    std::istringstream in(text);
    double totalMs = 0;
    size_t kept = 0;
    for (std::string line; std::getline(in, line); kept = size_t(in.tellg())) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> args;
        for (std::string w; words >> w;)
            args.push_back(w);
        if (args.empty()) continue;
        for (size_t i = 1; i < args.size(); ++i) {
            double v;
            if (!number(args[i], &v)) continue;
            if (!std::isfinite(v)) return false;
            if (args[0] == "wait") totalMs += std::fabs(v);
            if (args[0] == "frames") totalMs += std::fabs(v) * eng::kFrameMs;
            if (args[0] == "resize" && std::fabs(v) > kMaxSide) return false;
            if (std::fabs(v) > kMaxCoordinate) return false;
        }
        if (args[0] == "drag" || args[0] == "swipe") totalMs += 600;
        if (totalMs > kMaxScriptMs) {
            text.resize(kept);
            return true;
        }
    }
    return true;
}

// A fresh game for every script, from the start screen, on a library read once.
std::unique_ptr<eng::Runtime> freshGame() {
    static std::shared_ptr<eng::Library> lib = [] {
        settings() = Settings{};
        // No outside server: every request is refused at once.
        for (std::string* url : {&settings().probeUrl, &settings().promoServer,
                                 &settings().videoPolicyHost, &settings().videoPlayerHost})
            *url = "http://127.0.0.1:1";
        settings().httpTimeoutMs = 500;
        return eng::Library::load(ASSETS_DIR);
    }();
    MyVar::resetch();
    MyVar::gcount = 0;
    MyVar::cframe.reset();
    auto game = makeGame(lib, GameOptions{true, 1280, 768, ""});
    game->start();
    game->advance(200);
    return game;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!runnable(text)) return 0;
    std::unique_ptr<eng::Runtime> game = freshGame();
    eng::Runtime& rt = *game;
    eng::ScriptHooks hooks;
    hooks.state = [&rt] { return stateJson(rt); };
    std::ostringstream out, err;
    eng::runScript(rt, text, "fuzz.txt", hooks, out, err);
    return 0;
}
