// Speed of the game: a full frame of the start screen against a plain fill of the same buffer,
// a headless run from process start to its first frame (wall time and peak memory) against
// spawning a process that does nothing, against the same run with only the shell's part of the
// library and against a library twice as large, the memory a walk through all of the room's
// views holds, and the frames of every view change over that walk in plain fills.
#include "app/game.h"
#include "app/settings.h"
#include "e2e/virtual_display.h"
#include "engine/core/library_index.h"
#include "engine/core/safe_io.h"
#include "engine/platform/panel_kit.h"
#include "engine/render/plain_fill.h"
#include "engine/render/render.h"
#include "engine/run/frame_log.h"
#include "engine/run/runtime.h"
#include "engine/run/script.h"
#include "play/PlayScreen.h"
#include "scenes/HitTest.h"
#include "scenes/LinePuzzle.h"
#include "state/MyVar.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Mean seconds of one call of `fn`, over at least `minSeconds` and 5 calls.
template <class F> double meanSeconds(F&& fn, double minSeconds) {
    int calls = 0;
    auto t0 = Clock::now();
    do {
        fn();
        ++calls;
    } while (calls < 5 || secondsSince(t0) < minSeconds);
    return secondsSince(t0) / calls;
}

// The baseline: one opaque solid paint over a frame buffer of the same size.
using eng::PlainFill;

// The game headless at the start screen, with no network: the probe goes to a port that
// refuses at once.
std::unique_ptr<eng::Runtime> startScreen(int w, int h) {
    MyVar::resetch(); // a fresh game: no progress from an earlier run in this process
    MyVar::gcount = 0;
    MyVar::cframe.reset();
    settings() = Settings{};
    settings().probeUrl = "http://127.0.0.1:9/amfphp/gateway.php";
    settings().applistUrl = "http://127.0.0.1:9/ourapp_mobile.html";
    auto rt = makeGame(eng::Library::load(ASSETS_DIR), GameOptions{true, w, h, ""});
    rt->start();
    rt->advance(200);
    return rt;
}

// The game in the room, past the start-of-game wait, at w x h.
struct Room {
    std::unique_ptr<eng::Runtime> rt;
    PlayScreen* games = nullptr;
    void tap(eng::Point p) {
        rt->stage().pointerDown(p);
        rt->stage().pointerUp(p);
    }
    bool tap(const std::string& path) {
        std::string error;
        eng::DisplayObject* o = eng::resolvePath(*rt, path, &error);
        if (o) tap(o->visibleStageBounds().centre());
        return o != nullptr;
    }
};

Room enterRoom(int w, int h) {
    Room room{startScreen(w, h)};
    room.tap("gameAll.playbtn");
    room.rt->advance(100);
    room.tap("gameAll.skipbtn");
    room.rt->advance(2600);
    auto* shell = dynamic_cast<eng::Container*>(room.rt->root()->getChildByName("gameAll"));
    room.games = shell ? dynamic_cast<PlayScreen*>(shell->getChildByName("games")) : nullptr;
    return room;
}

void BM_PlainFill(benchmark::State& state) {
    PlainFill fill(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        fill();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(fill.surface()));
    }
}

// One full draw of the start screen, as after any change; ratio_to_fill is its time over
// the time of a plain fill of the same buffer, measured in the same run. Warm: a full frame
// once the screen has rested (its still art in the layer); cold (range 2 = 0): a screen's
// first picture, every path rasterised.
void BM_StartScreenFrame(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    auto rt = startScreen(w, h);
    eng::Renderer renderer(w, h);
    for (int warm = 0; warm < 10; ++warm) // the still art into images and the layer
        renderer.draw(rt->stage());
    const bool warm = state.range(2) != 0;
    PlainFill fill(w, h);
    double fillBefore = meanSeconds(fill, 0.05);
    auto t0 = Clock::now();
    for (auto _ : state) {
        if (warm) {
            renderer.draw(rt->stage());
            benchmark::DoNotOptimize(renderer.pixels());
        } else {
            eng::Renderer first(w, h); // a screen's first picture: every path drawn
            first.draw(rt->stage());
            benchmark::DoNotOptimize(first.pixels());
        }
    }
    double frame = secondsSince(t0) / double(state.iterations());
    double fillSeconds = (fillBefore + meanSeconds(fill, 0.05)) / 2;
    state.counters["frame_ms"] = frame * 1e3;
    state.counters["cache_MiB"] = double(renderer.cachedBytes()) / (1 << 20);
    state.counters["fill_ms"] = fillSeconds * 1e3;
    state.counters["ratio_to_fill"] = frame / fillSeconds;
}

// The start screen as it runs: one displayed frame of logic (timelines, tweens, steps) and
// a draw only if something changed. ratio_to_fill as above.
void BM_StartScreenTick(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    auto rt = startScreen(w, h);
    eng::Renderer renderer(w, h);
    PlainFill fill(w, h);
    double fillSeconds = meanSeconds(fill, 0.05);
    uint64_t drawnBefore = renderer.framesDrawn();
    auto t0 = Clock::now();
    for (auto _ : state) {
        rt->advance(1000.0 / 30);
        renderer.drawIfChanged(rt->stage());
    }
    double tick = secondsSince(t0) / double(state.iterations());
    state.counters["drawn_share"] =
        double(renderer.framesDrawn() - drawnBefore) / double(state.iterations());
    state.counters["ratio_to_fill"] = tick / fillSeconds;
}

// ---- a headless run, from process start to the first frame ----------------------------

struct RunResult {
    double seconds = 0;
    double cpuSeconds = 0; // user and system time: less swayed by a busy machine than the wall
    long maxRssKb = 0;
    bool ok = false;
};

// Spawns `argv` (no shell) with its output thrown away, waits for it, measures it.
RunResult spawnAndWait(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    RunResult r;
    auto t0 = Clock::now();
    pid_t pid;
    int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return r;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return r;
    r.seconds = secondsSince(t0);
    r.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.maxRssKb = usage.ru_maxrss; // kilobytes on Linux
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// A child's peak memory counts the memory of the process that spawned it, up to its exec.
// The runs are therefore spawned by a small helper, forked at start-up before any
// benchmark has grown this process, and asked over a pipe.
struct Spawner {
    pid_t pid = -1;
    int request = -1, reply = -1;

    void start() {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(toChild[1]);
            close(fromChild[0]);
            serve(toChild[0], fromChild[1]);
            _exit(0);
        }
        close(toChild[0]);
        close(fromChild[1]);
        request = toChild[1];
        reply = fromChild[0];
    }
    ~Spawner() {
        if (pid <= 0) return;
        close(request);
        close(reply);
        waitpid(pid, nullptr, 0);
    }

    RunResult run(const std::vector<std::string>& args) {
        RunResult r;
        std::string msg;
        for (const std::string& a : args)
            msg += a + '\0';
        uint32_t size = uint32_t(msg.size());
        if (pid <= 0 || !writeAll(request, &size, sizeof size) ||
            !writeAll(request, msg.data(), size) || !readAll(reply, &r, sizeof r))
            return RunResult{};
        return r;
    }

  private:
    static bool writeAll(int fd, const void* data, size_t n) {
        auto* p = static_cast<const char*>(data);
        while (n > 0) {
            ssize_t k = write(fd, p, n);
            if (k <= 0) return false;
            p += k;
            n -= size_t(k);
        }
        return true;
    }
    static bool readAll(int fd, void* data, size_t n) {
        auto* p = static_cast<char*>(data);
        while (n > 0) {
            ssize_t k = read(fd, p, n);
            if (k <= 0) return false;
            p += k;
            n -= size_t(k);
        }
        return true;
    }
    static void serve(int in, int out) {
        uint32_t size;
        while (readAll(in, &size, sizeof size)) {
            std::string msg(size, '\0');
            if (!readAll(in, msg.data(), size)) return;
            std::vector<std::string> args;
            for (size_t at = 0; at < msg.size();) {
                size_t end = msg.find('\0', at);
                args.push_back(msg.substr(at, end - at));
                at = end + 1;
            }
            RunResult r = spawnAndWait(args);
            if (!writeAll(out, &r, sizeof r)) return;
        }
    }
};

Spawner& spawner() {
    static Spawner s;
    return s;
}

RunResult run(const std::vector<std::string>& args) {
    return spawner().run(args);
}

struct ScriptFile {
    std::string path;
    explicit ScriptFile(const std::string& text) {
        char name[] = "/tmp/escape-room-bench-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) return;
        path = name;
        bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
        close(fd);
        if (!written) path.clear();
    }
    ~ScriptFile() {
        if (!path.empty()) unlink(path.c_str());
    }
};

// The middle of `values` (the mean of the two middle ones for an even count).
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Process start to the first frame drawn, headless: the run ends right after drawing it
// (ESCAPE_ROOM_FIRST_PRESENT_ONLY), and the script's next line would fail, so a run that
// went past its first frame is no success. Each iteration times the floors (a process doing
// nothing, a program linking the game's libraries) in turn with the game, so that all three
// meet the machine in the same state; the ratios are of medians.
void BM_HeadlessFirstFrame(benchmark::State& state) {
    ScriptFile script("frames 1\nshot /nonexistent-folder/first-frame.png\n");
    if (script.path.empty()) {
        state.SkipWithError("cannot write the script file");
        return;
    }
    // No network: the probe goes to a port that refuses at once.
    std::vector<std::string> game = {"/usr/bin/env", "ESCAPE_ROOM_FIRST_PRESENT_ONLY=1",
                                     GAME_BINARY,    "--headless",
                                     "--script",     script.path,
                                     "--probe-url",  "http://127.0.0.1:9/amfphp/gateway.php"};
    // The floors through the same env, as the game.
    std::vector<std::string> nothing = {"/usr/bin/env", "/bin/true"};
    std::vector<std::string> linked = {"/usr/bin/env", EMPTY_LINKED};
    RunResult warm = run(game); // the first run pays for a cold disk cache
    if (!warm.ok) {
        state.SkipWithError("the game did not end at its first drawn frame (build escape-room)");
        return;
    }
    run(linked);
    std::vector<double> gameS, spawnS, linkedS;
    long peakKb = 0, linkedKb = 0;
    for (auto _ : state) {
        RunResult l = run(linked);
        RunResult r = run(game);
        RunResult n = run(nothing);
        if (!r.ok || !l.ok) {
            state.SkipWithError("a headless run or the empty program failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        gameS.push_back(r.seconds);
        linkedS.push_back(l.seconds);
        spawnS.push_back(n.seconds);
        peakKb = std::max(peakKb, r.maxRssKb);
        linkedKb = std::max(linkedKb, l.maxRssKb);
    }
    const double game1 = median(gameS), spawn1 = median(spawnS), linked1 = median(linkedS);
    state.counters["first_frame_ms"] = game1 * 1e3;
    state.counters["peak_rss_MiB"] = double(peakKb) / 1024;
    state.counters["ratio_to_spawn"] = spawn1 > 0 ? game1 / spawn1 : 0;
    state.counters["empty_linked_ms"] = linked1 * 1e3;
    state.counters["ratio_to_empty_linked"] = linked1 > 0 ? game1 / linked1 : 0;
    state.counters["rss_ratio_to_empty_linked"] = linkedKb ? double(peakKb) / linkedKb : 0;
}

// The shell's part of the library alone: its files, the sounds, and an empty play screen.
struct ShellOnlyLibrary {
    std::filesystem::path dir;
    ShellOnlyLibrary() {
        namespace fs = std::filesystem;
        char name[] = "/tmp/escape-room-shell-XXXXXX";
        if (!mkdtemp(name)) return;
        dir = name;
        fs::path lib = dir / "library", assets = ASSETS_DIR;
        std::error_code ec;
        fs::create_directories(lib, ec);
        for (const char* f : {"root", "shell", "screens", "dialogs", "sounds", "play"})
            fs::copy_file(assets / "library" / (std::string(f) + ".json"),
                          lib / (std::string(f) + ".json"), ec);
        // A copy: sounds are read only from inside the asset folder, never through a link out.
        fs::copy(assets / "sounds", dir / "sounds", fs::copy_options::recursive, ec);
        FILE* play = std::fopen((lib / "zz_play.json").c_str(), "w");
        if (play) {
            std::fputs("{\"symbols\": {\"Sym312456bol1_36\": {\"frames\": 1}}}\n", play);
            std::fclose(play);
        }
    }
    ~ShellOnlyLibrary() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

// Start-up with the whole library against start-up with the shell's files only, in one run:
// ratio_to_shell is what the room's art costs the first frame.
void BM_StartUpWithTheRoom(benchmark::State& state) {
    ScriptFile script("frames 1\n");
    ShellOnlyLibrary shellOnly;
    std::vector<std::string> full = {GAME_BINARY,   "--headless",
                                     "--script",    script.path,
                                     "--probe-url", "http://127.0.0.1:9/amfphp/gateway.php"};
    std::vector<std::string> shell = full;
    shell.insert(shell.end(), {"--assets", shellOnly.dir.string()});
    if (script.path.empty() || shellOnly.dir.empty() || !run(full).ok || !run(shell).ok) {
        state.SkipWithError("cannot run the game with both libraries");
        return;
    }
    double fullSeconds = 0, shellSeconds = 0;
    int rounds = 0;
    for (auto _ : state) {
        RunResult a = run(full), b = run(shell); // interleaved: both see the same machine
        state.SetIterationTime(a.seconds);
        fullSeconds += a.seconds;
        shellSeconds += b.seconds;
        ++rounds;
    }
    state.counters["full_ms"] = fullSeconds / rounds * 1e3;
    state.counters["shell_only_ms"] = shellSeconds / rounds * 1e3;
    state.counters["ratio_to_shell"] = fullSeconds / shellSeconds;
}

// A copy of the asset folder, and with `twinned` every room file beside it once more under a
// new name whose symbols are all renamed, so that the library is twice as large and nothing
// references the extra files (its index written again for them).
struct LibraryCopy {
    std::filesystem::path dir;
    explicit LibraryCopy(bool twinned) {
        namespace fs = std::filesystem;
        char name[] = "/tmp/escape-room-library-XXXXXX";
        if (!mkdtemp(name)) return;
        dir = name;
        fs::path assets = ASSETS_DIR;
        std::error_code ec;
        fs::copy(assets / "library", dir / "library", fs::copy_options::recursive, ec);
        if (!ec) fs::copy(assets / "sounds", dir / "sounds", fs::copy_options::recursive, ec);
        if (!ec && twinned)
            for (auto& e : fs::directory_iterator(assets / "library"))
                if (e.path().filename().string().rfind("room_", 0) == 0 && !writeTwin(e.path()))
                    ec = std::make_error_code(std::errc::invalid_argument);
        // The twins get their entries in the library's index, as its tool writes them.
        if (!ec && twinned) try {
                const std::string library = (dir / "library").string();
                if (!eng::writeFileReplacing(library + "/" + eng::kLibraryIndexFile,
                                             eng::writeLibraryIndex(library), 0644))
                    ec = std::make_error_code(std::errc::io_error);
            } catch (const eng::LibraryError&) {
                ec = std::make_error_code(std::errc::invalid_argument);
            }
        if (ec) remove();
    }
    ~LibraryCopy() { remove(); }

  private:
    void remove() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        dir.clear();
    }

    // The file again as library/NAME_twin.json, every string that names one of its symbols
    // written as "Twin_NAME" (the same bytes besides, so it is outlined as the file is).
    bool writeTwin(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream buf;
        buf << in.rdbuf();
        const std::string text = buf.str();
        std::set<std::string> names;
        try {
            const nlohmann::json doc = nlohmann::json::parse(text);
            for (auto& [symbol, _] : doc.at("symbols").items())
                names.insert(symbol);
        } catch (const nlohmann::json::exception&) {
            return false;
        }
        std::string out;
        out.reserve(text.size() + text.size() / 16);
        for (size_t i = 0; i < text.size();) {
            if (text[i] != '"') {
                out += text[i++];
                continue;
            }
            size_t end = i + 1;
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            std::string inner = text.substr(i + 1, end - i - 1);
            out += names.count(inner) ? "\"Twin_" + inner + "\"" : "\"" + inner + "\"";
            i = end + 1;
        }
        std::ofstream(dir / "library" / (file.stem().string() + "_twin.json")) << out;
        return true;
    }
};

// Start-up to the first drawn frame with a library twice as large, the extra files never
// referenced, against the same library as it is, runs alternated: ratio_to_plain is what the
// unused half costs start-up (medians of both), cpu_ratio_to_plain the same in processor time.
void BM_StartUpWithTwiceTheLibrary(benchmark::State& state) {
    ScriptFile script("frames 1\n");
    LibraryCopy plain(false), twice(true);
    std::vector<std::string> game = {GAME_BINARY,   "--headless",
                                     "--script",    script.path,
                                     "--probe-url", "http://127.0.0.1:9/amfphp/gateway.php",
                                     "--assets"};
    std::vector<std::string> onPlain = game, onTwice = game;
    onPlain.push_back(plain.dir.string());
    onTwice.push_back(twice.dir.string());
    if (script.path.empty() || plain.dir.empty() || twice.dir.empty() || !run(onPlain).ok ||
        !run(onTwice).ok) {
        state.SkipWithError("cannot run the game on both copies of the library");
        return;
    }
    std::vector<double> plainMs, twiceMs, plainCpuMs, twiceCpuMs;
    for (auto _ : state) {
        // Alternated, and each first in turn: both see the same machine, neither always follows
        // the other.
        const bool twiceFirst = twiceMs.size() % 2 == 0;
        RunResult a, b;
        if (twiceFirst) a = run(onTwice);
        b = run(onPlain);
        if (!twiceFirst) a = run(onTwice);
        if (!a.ok || !b.ok) {
            state.SkipWithError("a headless run failed");
            return;
        }
        state.SetIterationTime(a.seconds);
        twiceMs.push_back(a.seconds * 1e3);
        plainMs.push_back(b.seconds * 1e3);
        twiceCpuMs.push_back(a.cpuSeconds * 1e3);
        plainCpuMs.push_back(b.cpuSeconds * 1e3);
    }
    state.counters["twice_ms"] = median(twiceMs);
    state.counters["plain_ms"] = median(plainMs);
    state.counters["ratio_to_plain"] = median(twiceMs) / median(plainMs);
    state.counters["cpu_ratio_to_plain"] = median(twiceCpuMs) / median(plainCpuMs);
}

// Peak memory of a walk through all 38 views (each drawn at 1280 x 768) against a run that
// stays on the start screen.
void BM_RoomWalkMemory(benchmark::State& state) {
    long walkKb = 0, stayKb = 0;
    for (auto _ : state) {
        RunResult walk = run({ROOM_SHEET, "--walk"}), stay = run({ROOM_SHEET, "--stay"});
        if (!walk.ok || !stay.ok) {
            state.SkipWithError("room_sheet did not run (build it first)");
            return;
        }
        state.SetIterationTime(walk.seconds);
        walkKb = std::max(walkKb, walk.maxRssKb);
        stayKb = std::max(stayKb, stay.maxRssKb);
    }
    state.counters["walk_MiB"] = double(walkKb) / 1024;
    state.counters["start_screen_MiB"] = double(stayKb) / 1024;
    state.counters["above_start_MiB"] = double(walkKb - stayKb) / 1024;
}

// The frames of one view change: from the first frame that shows a view other than the frame
// before it, every frame that follows on the next frame of the clock, until the game rests.
struct ViewChange {
    bool firstVisit = false; // the view was never shown before
    std::vector<double> ms;
};

std::vector<ViewChange> viewChanges(const std::vector<eng::LoggedFrame>& frames) {
    std::vector<ViewChange> changes;
    std::set<std::string> shown;
    bool open = false; // the last frame belongs to the last change
    for (size_t i = 0; i < frames.size(); ++i) {
        const eng::LoggedFrame& f = frames[i];
        if (i > 0 && f.view != frames[i - 1].view && f.view != "-") {
            changes.push_back({shown.count(f.view) == 0, {f.ms}});
            open = true;
        } else if (open && i > 0 && f.frame <= frames[i - 1].frame + 1) {
            changes.back().ms.push_back(f.ms);
        } else {
            open = false;
        }
        shown.insert(f.view);
    }
    return changes;
}

// The median and the worst of `ms` in plain fills of `fillMs`.
std::pair<double, double> inFills(std::vector<double> ms, double fillMs) {
    if (ms.empty() || fillMs <= 0) return {0, 0};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2] / fillMs, ms.back() / fillMs};
}

// A view change's frames, at most this many plain fills each.
constexpr double kViewChangeLimit = 30;

// Every frame drawn from a tap that changes the view until what it set moving comes to rest,
// at 1920 x 1080, in plain fills of the same run's stage: over all 38 views walked twice
// (tools/view_walk: taps with a pause of 300 ms after each, the plan's steps between them
// where a view is not open yet), played by the game's headless run with --frame-log. Median
// and worst, of first visits and of revisits; a figure over the limit is said as OVER.
void BM_ViewChangeFrames(benchmark::State& state) {
    const std::string size = std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
    ScriptFile script(""), log("");
    if (script.path.empty() || log.path.empty() || !run({VIEW_WALK, script.path}).ok) {
        state.SkipWithError("view_walk did not walk every view twice (build it first)");
        return;
    }
    std::vector<std::string> game = {GAME_BINARY,   "--headless",
                                     "--script",    script.path,
                                     "--size",      size,
                                     "--frame-log", log.path,
                                     "--probe-url", "http://127.0.0.1:9/amfphp/gateway.php"};
    std::vector<double> first, again;
    double fillMs = 0;
    size_t firstChanges = 0, revisits = 0;
    for (auto _ : state) {
        RunResult r = run(game);
        if (!r.ok) {
            state.SkipWithError("the headless walk failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        std::ifstream in(log.path);
        std::stringstream text;
        text << in.rdbuf();
        for (const ViewChange& c : viewChanges(eng::readFrameLog(text.str(), &fillMs))) {
            std::vector<double>& into = c.firstVisit ? first : again;
            into.insert(into.end(), c.ms.begin(), c.ms.end());
            ++(c.firstVisit ? firstChanges : revisits);
        }
    }
    auto [firstMedian, firstWorst] = inFills(first, fillMs);
    auto [againMedian, againWorst] = inFills(again, fillMs);
    state.counters["fill_ms"] = fillMs;
    state.counters["first_median_fills"] = firstMedian;
    state.counters["first_worst_fills"] = firstWorst;
    state.counters["revisit_median_fills"] = againMedian;
    state.counters["revisit_worst_fills"] = againWorst;
    const double worst = std::max(firstWorst, againWorst);
    std::printf("%s  view-change frames at %s: first visits (%zu) median %.1f, worst %.1f; "
                "revisits (%zu) median %.1f, worst %.1f plain fills (limit %.0f)\n",
                worst <= kViewChangeLimit ? "ok  " : "OVER", size.c_str(), firstChanges,
                firstMedian, firstWorst, revisits, againMedian, againWorst, kViewChangeLimit);
}

// The line puzzle of "f8" at 1280 x 768: one pixel-accurate test of the rubber band against a
// node, and one pointer move from the middle node (six open edges, so up to six tests), each
// as a ratio to one full frame of the same view.
void BM_LinePuzzle(benchmark::State& state) {
    const int w = 1280, h = 768;
    auto rt = startScreen(w, h);
    auto tapName = [&](const char* name) {
        auto* shell = dynamic_cast<eng::Container*>(rt->root()->getChildByName("gameAll"));
        eng::Point p = shell->getChildByName(name)->visibleStageBounds().centre();
        rt->stage().pointerDown(p);
        rt->stage().pointerUp(p);
        rt->advance(100);
    };
    tapName("playbtn");
    tapName("skipbtn");
    rt->advance(2600);
    auto* shell = dynamic_cast<eng::Container*>(rt->root()->getChildByName("gameAll"));
    auto* games = dynamic_cast<PlayScreen*>(shell->getChildByName("games"));
    games->showView("f8");
    LinePuzzle* puzzle = nullptr;
    for (auto& c : games->children())
        if (auto* p = dynamic_cast<LinePuzzle*>(c.get())) puzzle = p;
    if (!puzzle || !puzzle->mclip) {
        state.SkipWithError("no line puzzle in f8");
        return;
    }
    auto node = [&](int n) {
        return dynamic_cast<eng::Clip*>(puzzle->mclip->getChildByName("m" + std::to_string(n)));
    };
    // The view's picture drawn afresh, as when the view is entered.
    double frame = meanSeconds(
        [&] {
            eng::Renderer renderer(w, h);
            renderer.draw(rt->stage());
        },
        0.2);

    // A band from node 5 towards node 6, as a stroke draws it.
    auto band = std::make_shared<eng::Shape>();
    band->lineStyle(6, 0xFF0000);
    band->moveTo(node(5)->x(), node(5)->y());
    band->lineTo(node(6)->x(), node(6)->y());
    puzzle->mclip->addChild(band);
    double test = meanSeconds(
        [&] { benchmark::DoNotOptimize(HitTest::complexHitTestObject(*node(6), *band)); }, 0.2);
    band->removeFromParent();

    // Moves that end out beside node 5's upper neighbours: each
    // tests the six open edges, two of them pixel by pixel, and takes none.
    auto& stage = rt->stage();
    eng::Point five = node(5)->localToGlobal({0, 0});
    stage.pointerDown(five);
    eng::Point a = puzzle->mclip->localToGlobal({-128, -16});
    eng::Point b = puzzle->mclip->localToGlobal({128, -16});
    bool flip = false;
    auto t0 = Clock::now();
    for (auto _ : state) {
        stage.pointerMove(flip ? a : b);
        flip = !flip;
    }
    double move = secondsSince(t0) / double(state.iterations());
    bool stayed = puzzle->temp == node(5);
    stage.pointerUp(five);
    if (!stayed) state.SkipWithError("a move took an edge: the figure is not between the nodes");
    state.counters["frame_ms"] = frame * 1e3;
    state.counters["hittest_ratio_to_frame"] = test / frame;
    state.counters["move_ratio_to_frame"] = move / frame;
    state.counters["move_ratio_to_frame_period"] = move * 30; // of a 30 fps frame's time
}

// A door opening in a close-up (the first cupboard of "main"), frame by frame as the window
// draws it at 30 frames a second: each frame redraws only what the door changed. Against a
// plain fill of the same buffer: the mean drawn frame (partial_ratio_to_fill), and a full
// frame of the same moment with the still art already kept (full_ratio_to_fill).
void BM_DoorOpening(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    PlainFill fill(w, h);
    double fillSeconds = meanSeconds(fill, 0.1);
    double partial = 0, full = 0, share = 0;
    int drawn = 0, fulls = 0;
    for (auto _ : state) {
        Room room = enterRoom(w, h);
        eng::Renderer renderer(w, h);
        if (!room.tap("gameAll.games.mv1")) {
            state.SkipWithError("no close-up to open");
            return;
        }
        room.rt->advance(100);
        renderer.drawIfChanged(room.rt->stage());
        renderer.drawIfChanged(room.rt->stage());
        if (!room.tap("gameAll.games.@Symbol7copy_342.Move1")) {
            state.SkipWithError("no door in the close-up");
            return;
        }
        for (int frame = 0; frame < 20; ++frame) {
            room.rt->advance(1000.0 / 30);
            auto t0 = Clock::now();
            bool did = renderer.drawIfChanged(room.rt->stage());
            double took = secondsSince(t0);
            if (!did) continue;
            partial += took;
            ++drawn;
            for (const eng::PixelRect& r : renderer.damage())
                share += double(r.w) * r.h / (double(w) * h);
            if (frame % 4 == 2) {
                eng::Renderer whole(w, h);
                for (int warm = 0; warm < 8; ++warm) // the still art into images and the layer
                    whole.draw(room.rt->stage());
                full += meanSeconds([&] { whole.draw(room.rt->stage()); }, 0.05);
                ++fulls;
            }
        }
    }
    if (drawn == 0) {
        state.SkipWithError("the door drew no frame");
        return;
    }
    state.counters["drawn_frames"] = drawn;
    state.counters["screen_share_drawn"] = share / drawn;
    state.counters["partial_ratio_to_fill"] = partial / drawn / fillSeconds;
    state.counters["full_ratio_to_fill"] = fulls ? full / fulls / fillSeconds : 0;
}

// An animation that changes a tenth of the screen: a detailed sprite a tenth of the screen's
// area moving over the start screen, one step a frame. Ratio to a plain fill.
void BM_TenthOfTheScreen(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    auto rt = startScreen(w, h);
    PlainFill fill(w, h);
    double fillSeconds = meanSeconds(fill, 0.1);
    double side = std::sqrt(0.1 * w * h); // a square of a tenth of the screen, moved by 1 %
    auto sprite = std::make_shared<eng::Shape>();
    for (int i = 0; i < 6; ++i) {
        eng::Path p;
        double inset = i * side / 14;
        p.cmds = {{eng::PathCmd::Move, {{inset, inset}}},
                  {eng::PathCmd::Line, {{side - inset, inset}}},
                  {eng::PathCmd::Line, {{side - inset, side - inset}}},
                  {eng::PathCmd::Line, {{inset, side - inset}}},
                  {eng::PathCmd::Close, {}}};
        p.fill = eng::Paint::solid(0x204060 + 0x101010 * uint32_t(i), 0.9);
        sprite->paths.push_back(p);
    }
    rt->stage().addChild(sprite);
    eng::Renderer renderer(w, h);
    auto step = [&] { sprite->setX(std::fmod(sprite->x() + w / 100.0, w - side)); };
    for (int warm = 0; warm < 10; ++warm) { // the screen's still art into images and the layer
        step();
        renderer.drawIfChanged(rt->stage());
    }
    double share = 0;
    int frames = 0;
    auto t0 = Clock::now();
    for (auto _ : state) {
        step();
        renderer.drawIfChanged(rt->stage());
        for (const eng::PixelRect& r : renderer.damage())
            share += double(r.w) * r.h / (double(w) * h);
        ++frames;
    }
    double frame = secondsSince(t0) / double(state.iterations());
    state.counters["screen_share_drawn"] = share / frames;
    state.counters["ratio_to_fill"] = frame / fillSeconds;
}

// The whole game as its script plays it (start screen to "cong" and into a second game), in
// this process, every changed frame drawn at 1280 x 768: virtual time against wall time.
void BM_WholePlaythrough(benchmark::State& state) {
    std::ifstream in(std::string(SOURCE_DIR) + "/tests/e2e/whole_game.txt");
    std::stringstream text;
    text << in.rdbuf();
    double virtualMs = 0, wallSeconds = 0;
    for (auto _ : state) {
        auto rt = startScreen(1280, 768);
        settings().promoServer = "http://127.0.0.1:9";
        settings().videoPolicyHost = "http://127.0.0.1:9";
        settings().videoPlayerHost = "http://127.0.0.1:9";
        eng::Renderer renderer(1280, 768);
        rt->afterFrame = [&] { renderer.drawIfChanged(rt->stage()); };
        eng::ScriptHooks hooks;
        hooks.state = [&] { return stateJson(*rt); };
        std::ostringstream out, err;
        double before = rt->clock().now();
        auto t0 = Clock::now();
        int status = eng::runScript(*rt, text.str(), "whole_game.txt", hooks, out, err);
        wallSeconds += secondsSince(t0);
        virtualMs += rt->clock().now() - before;
        if (status != 0) {
            state.SkipWithError(("the playthrough stopped: " + err.str()).c_str());
            return;
        }
    }
    state.counters["virtual_s"] = virtualMs / 1e3 / double(state.iterations());
    state.counters["wall_s"] = wallSeconds / double(state.iterations());
    state.counters["times_faster_than_virtual"] = virtualMs / 1e3 / wallSeconds;
}

// Peak memory of the whole playthrough, headless, as its own process, against the resident
// size of a program that links the same libraries and does nothing. Drawn (range 2 = 1): the
// same played by room_sheet --play, every changed frame drawn as a window draws it and drawn
// ahead whenever the game rests, every cache included.
void BM_PlaythroughMemory(benchmark::State& state) {
    const std::string script = std::string(SOURCE_DIR) + "/tests/e2e/whole_game.txt";
    const std::string w = std::to_string(state.range(0)), h = std::to_string(state.range(1));
    std::vector<std::string> game = {
        GAME_BINARY, "--headless", "--script",    script,
        "--size",    w + "x" + h,  "--probe-url", "http://127.0.0.1:9/amfphp/gateway.php"};
    if (state.range(2)) game = {ROOM_SHEET, "--play", script, w, h};
    long gameKb = 0, emptyKb = 0;
    for (auto _ : state) {
        RunResult a = run(game), b = run({EMPTY_LINKED});
        if (!a.ok || !b.ok) {
            state.SkipWithError("the playthrough or the empty program did not run");
            return;
        }
        state.SetIterationTime(a.seconds);
        gameKb = std::max(gameKb, a.maxRssKb);
        emptyKb = std::max(emptyKb, b.maxRssKb);
    }
    state.counters["peak_MiB"] = double(gameKb) / 1024;
    state.counters["empty_program_MiB"] = double(emptyKb) / 1024;
    state.counters["ratio_to_empty_program"] = double(gameKb) / double(emptyKb);
}

// The web view's address line for an address of `range(0)` characters: two lines at most,
// 416 units wide, as the panel lays it out.
void BM_WrapAddress(benchmark::State& state) {
    std::string url = "https://apps.test/" + std::string(size_t(state.range(0)), 'q');
    eng::TextStyle style = eng::panel::styleOf(13, 0, false, 480);
    for (auto _ : state)
        benchmark::DoNotOptimize(eng::panel::wrap(url, style, 416, 2));
}

// A window's start-up under a virtual X display: process start to the first frame shown in
// the window, against a minimal SDL2 + cairo program that opens a window and shows one frame
// the same way (through the window's surface). Sound goes to SDL's dummy driver.
void BM_WindowFirstPresent(benchmark::State& state) {
    VirtualDisplay display;
    std::string error;
    if (!display.start(1600, 1000, std::chrono::seconds(20), &error)) {
        state.SkipWithError(("no virtual display: " + error).c_str());
        return;
    }
    std::vector<std::string> env = {"/usr/bin/env", "DISPLAY=" + display.name(),
                                    "SDL_AUDIODRIVER=dummy", "ESCAPE_ROOM_FIRST_PRESENT_ONLY=1"};
    std::vector<std::string> game = env, floor = env;
    game.insert(game.end(), {GAME_BINARY, "--probe-url", "http://127.0.0.1:9/amfphp/gateway.php"});
    floor.push_back(WINDOW_FLOOR);
    if (!run(game).ok || !run(floor).ok) {
        state.SkipWithError("the game or the minimal window program did not present a frame");
        return;
    }
    // The floor in turn with the game, each round; the ratio is of medians.
    std::vector<double> gameS, floorS;
    long gameKb = 0;
    for (auto _ : state) {
        RunResult b = run(floor), a = run(game);
        if (!a.ok || !b.ok) {
            state.SkipWithError("a run did not present its first frame");
            return;
        }
        state.SetIterationTime(a.seconds);
        gameS.push_back(a.seconds);
        floorS.push_back(b.seconds);
        gameKb = std::max(gameKb, a.maxRssKb);
    }
    const double game1 = median(gameS), floor1 = median(floorS);
    state.counters["first_present_ms"] = game1 * 1e3;
    state.counters["minimal_window_ms"] = floor1 * 1e3;
    state.counters["ratio_to_minimal_window"] = floor1 > 0 ? game1 / floor1 : 0;
    state.counters["peak_rss_MiB"] = double(gameKb) / 1024;
}

} // namespace

BENCHMARK(BM_WrapAddress)->Arg(8000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFill)
    ->Args({1280, 768})
    ->Args({1920, 1080})
    ->MinTime(0.2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartScreenFrame)
    ->ArgNames({"w", "h", "cached"})
    ->Args({1280, 768, 1})
    ->Args({1920, 1080, 1})
    ->Args({1280, 768, 0})
    ->Args({1920, 1080, 0})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartScreenTick)->Args({1280, 768})->Iterations(90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessFirstFrame)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinePuzzle)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpWithTheRoom)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpWithTwiceTheLibrary)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomWalkMemory)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewChangeFrames)
    ->Args({1920, 1080})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    spawner().start(); // while this process is still small
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
BENCHMARK(BM_DoorOpening)
    ->Args({1280, 768})
    ->Args({1920, 1080})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenthOfTheScreen)->Args({1920, 1080})->Iterations(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePlaythrough)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaythroughMemory)
    ->ArgNames({"w", "h", "drawn"})
    ->Args({1280, 768, 0})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFirstPresent)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
