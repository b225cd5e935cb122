// A headless input script as a tester could write it: any bytes, run on a headless game from
// its start screen. A bad command, a number out of its range, a path that does not resolve or
// an object that is not visible is the reader reporting an error on its line, as it should.
#include "app/game.h"
#include "app/settings.h"
#include "engine/run/script.h"
#include "state/MyVar.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace {

// Game time one script may take, only to keep each run short: the reader accepts waits of an
// hour and a million frames, fine for a test but minutes of work for one fuzz input. A script
// is cut before the line that would take it past this; one drag of the longest the reader
// allows still fits, so that every drag reaches the reader.
constexpr double kMaxScriptMs = 20000;
// A drag moves the pointer this far each frame, at most this many frames (as the reader does).
constexpr double kDragStepPx = 8;
constexpr double kMaxDragFrames = 1000;

std::optional<double> finiteNumber(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (*end != 0 || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The game time a line asks for, at most (a drag between instances may cross the stage).
double gameTimeMs(const std::vector<std::string>& args) {
    std::vector<double> nums;
    for (size_t i = 1; i < args.size(); ++i)
        if (auto v = finiteNumber(args[i])) nums.push_back(*v);
    const std::string& cmd = args[0];
    if (cmd == "wait") return nums.empty() ? 0 : std::fabs(nums[0]);
    if (cmd == "frames") return nums.empty() ? 0 : std::fabs(nums[0]) * eng::kFrameMs;
    if (cmd == "swipe") return 3 * eng::kFrameMs;
    if (cmd != "drag") return 0;
    double frames = kMaxDragFrames;
    if (args.size() == 5 && nums.size() == 4)
        frames = std::clamp(std::hypot(nums[2] - nums[0], nums[3] - nums[1]) / kDragStepPx, 1.0,
                            kMaxDragFrames);
    return (frames + 1) * eng::kFrameMs;
}

// Cuts the script before the line that would take it past kMaxScriptMs.
void capGameTime(std::string& text) {
    std::istringstream in(text);
    double totalMs = 0;
    size_t kept = 0;
    for (std::string line; std::getline(in, line); kept = size_t(in.tellg())) {
        std::vector<std::string> args = eng::scriptWords(line);
        if (args.empty()) continue;
        totalMs += gameTimeMs(args);
        if (totalMs > kMaxScriptMs) {
            text.resize(kept);
            return;
        }
    }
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
    capGameTime(text);
    std::unique_ptr<eng::Runtime> game = freshGame();
    eng::Runtime& rt = *game;
    eng::ScriptHooks hooks;
    hooks.state = [&rt] { return stateJson(rt); };
    std::ostringstream out, err;
    eng::runScript(rt, text, "fuzz.txt", hooks, out, err);
    return 0;
}
