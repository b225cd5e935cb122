// The game in a real SDL window on a virtual X display, played through X input: its first
// frame, PLAY and START, the exit dialog raised by Escape and by leaving the window, and the
// dialog's EXIT; and a resting room that wakes only for its clock. The same game runs headless
// beside it, driven through the same taps: it tells where each button is and what the window
// should show.
#include "game/harness.h"
#include "support/thread_switches.h"
#include "virtual_display.h"

#include "engine/render/render.h"

#include <sstream>

namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 800, kHeight = 480; // the window, so the stage
// The screen leaves room around the window, where the pointer rests between clicks.
constexpr int kScreenWidth = 960, kScreenHeight = 600;
// Bounds for every wait: the sanitised build starts and draws slowly.
constexpr auto kPatience = 60s;
constexpr auto kCommand = 20s;

// How far a captured window is from the headless frame: pixels whose channels differ by more
// than a few steps, counted outside the masked parts.
struct Difference {
    long differing = 0, compared = 0;
    bool small() const { return differing * 200 <= compared; } // at most half a percent
};

Difference compare(const Picture& seen, const eng::Renderer& expected,
                   const std::vector<eng::Rect>& masks) {
    constexpr int kTolerance = 16;
    Difference d;
    for (int y = 0; y < seen.height; ++y)
        for (int x = 0; x < seen.width; ++x) {
            bool masked = false;
            for (auto& m : masks)
                masked = masked || m.contains({x + 0.5, y + 0.5});
            if (masked) continue;
            uint32_t want = expected.pixels()[size_t(y) * expected.stride() / 4 + x];
            uint32_t got = seen.at(x, y);
            ++d.compared;
            for (int shift : {0, 8, 16})
                if (std::abs(int(want >> shift & 0xff) - int(got >> shift & 0xff)) > kTolerance) {
                    ++d.differing;
                    break;
                }
        }
    return d;
}

class Window : public GameTest {
  protected:
    VirtualDisplay display;
    Child player;
    std::string window;
    int windowX = 0, windowY = 0;
    std::string home;
    // Where SDL finds its sound: by default a device that plays into nothing.
    std::vector<std::string> sound = {"SDL_AUDIODRIVER=dummy"};

    void SetUp() override {
        startGame(refusedUrl("/amfphp/gateway.php"), kWidth, kHeight);
        std::string error;
        ASSERT_TRUE(display.start(kScreenWidth, kScreenHeight, kPatience, &error)) << error;
        char homeTemplate[] = "/tmp/er-home-XXXXXX";
        ASSERT_NE(mkdtemp(homeTemplate), nullptr);
        home = homeTemplate;
        std::vector<std::string> args = {GAME_BINARY, "--size",
                                         std::to_string(kWidth) + "x" + std::to_string(kHeight)};
        for (const char* flag :
             {"--probe-url", "--promo-server", "--video-policy-host", "--video-player-host",
              "--applist-url", "--store-url", "--rating-url"}) {
            args.push_back(flag);
            args.push_back(refusedUrl("/"));
        }
        // No real sound device and no preference files of the person running the tests.
        std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=" + home};
        env.insert(env.end(), sound.begin(), sound.end());
        ASSERT_TRUE(player.start(args, display.clientEnv(env)));
        auto found = display.xdotool(
            {"search", "--sync", "--onlyvisible", "--name", "^Escape Room$"}, kPatience);
        ASSERT_TRUE(found) << "no window appeared; the game says: " << player.err();
        window = found->substr(0, found->find('\n'));
        auto geometry = display.xdotool({"getwindowgeometry", "--shell", window}, kCommand);
        ASSERT_TRUE(geometry);
        int w = 0, h = 0;
        std::istringstream lines(*geometry);
        for (std::string l; std::getline(lines, l);) {
            std::sscanf(l.c_str(), "X=%d", &windowX);
            std::sscanf(l.c_str(), "Y=%d", &windowY);
            std::sscanf(l.c_str(), "WIDTH=%d", &w);
            std::sscanf(l.c_str(), "HEIGHT=%d", &h);
        }
        ASSERT_EQ(w, kWidth) << *geometry;
        ASSERT_EQ(h, kHeight) << *geometry;
        ASSERT_TRUE(display.xdotool({"windowfocus", "--sync", window}, kCommand));
    }

    void TearDown() override {
        player.kill();
        if (!home.empty()) std::filesystem::remove_all(home);
        GameTest::TearDown();
    }

    // Waits until the window shows what the headless game shows now, leaving out `masks`.
    ::testing::AssertionResult showsTheSame(const std::vector<eng::Rect>& masks = {}) {
        eng::Renderer expected(kWidth, kHeight);
        expected.draw(game->stage());
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        Difference last;
        std::string error = "nothing captured";
        do {
            if (!player.running())
                return ::testing::AssertionFailure()
                       << "the game ended with status " << player.waitFor(0ms).value_or(-1) << ": "
                       << player.err();
            if (auto seen = display.capture(windowX, windowY, kWidth, kHeight, &error)) {
                last = compare(*seen, expected, masks);
                if (last.small()) return ::testing::AssertionSuccess();
                error = std::to_string(last.differing) + " of " + std::to_string(last.compared) +
                        " pixels differ";
            }
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return ::testing::AssertionFailure()
               << "the window never showed the headless frame: " << error;
    }

    // Clicks the centre of the object at `path` in the window, then taps it headless.
    void click(const std::string& path) {
        std::string error;
        eng::DisplayObject* o = eng::resolvePath(*game, path, &error);
        ASSERT_NE(o, nullptr) << error;
        eng::Point p = o->visibleStageBounds().centre();
        ASSERT_TRUE(display.xdotool({"mousemove", "--window", window, std::to_string(int(p.x)),
                                     std::to_string(int(p.y)), "click", "1"},
                                    kCommand));
        // The pointer rests off the window, so no cursor stands over what is compared.
        ASSERT_TRUE(display.xdotool({"mousemove", "0", "0"}, kCommand));
        tap(path);
    }

    void key(const std::string& name) { ASSERT_TRUE(display.xdotool({"key", name}, kCommand)); }

    // The clock counts real seconds in the window and virtual ones headless.
    std::vector<eng::Rect> clock() {
        std::string error;
        eng::DisplayObject* t = eng::resolvePath(*game, "gameAll.games.times", &error);
        EXPECT_NE(t, nullptr) << error;
        if (!t) return {};
        eng::Rect r = t->visibleStageBounds();
        return {eng::Rect{r.x - 4, r.y - 4, r.w + 8, r.h + 8}};
    }
};

// Ways of leaving the window and coming back to it, each a list of xdotool commands;
// "WINDOW" stands for the game's window, "ROOT" for the screen's root window.
struct Leaving {
    const char* label;
    std::vector<std::vector<std::string>> away, back;
};

TEST_F(Window, PlaysToTheRoomAndLeavesByTheExitDialog) {
    wait(1000);
    ASSERT_TRUE(showsTheSame()) << "the first frame is presented";

    ASSERT_NO_FATAL_FAILURE(click("gameAll.playbtn"));
    wait(1000);
    ASSERT_EQ(state()["screen"], "how");
    ASSERT_TRUE(showsTheSame()) << "PLAY leads to the how-to screen";

    ASSERT_NO_FATAL_FAILURE(click("gameAll.skipbtn"));
    wait(3000); // the loader stays over the room for two and a half seconds
    ASSERT_EQ(state()["screen"], "game");
    ASSERT_TRUE(showsTheSame(clock())) << "START leads into the room";

    ASSERT_NO_FATAL_FAILURE(key("Escape"));
    back();
    ASSERT_TRUE(state()["overlays"]["exitDialog"]);
    ASSERT_TRUE(showsTheSame(clock())) << "Escape raises the exit dialog";

    auto root = display.xdotool({"search", "--maxdepth", "0", "--name", ""}, kCommand);
    ASSERT_TRUE(root);
    std::string rootWindow = root->substr(0, root->find('\n'));
    const Leaving ways[] = {
        {"focus taken by another window",
         {{"windowfocus", "--sync", "ROOT"}},
         {{"windowfocus", "--sync", "WINDOW"}}},
        {"window hidden and shown again, as minimising does",
         {{"windowunmap", "--sync", "WINDOW"}},
         {{"windowmap", "--sync", "WINDOW"}, {"windowfocus", "--sync", "WINDOW"}}},
    };
    auto run = [&](std::vector<std::string> command) {
        for (auto& word : command)
            word = word == "WINDOW" ? window : word == "ROOT" ? rootWindow : word;
        ASSERT_TRUE(display.xdotool(command, kCommand)) << command[0];
    };
    for (const Leaving& way : ways) {
        SCOPED_TRACE(way.label);
        ASSERT_NO_FATAL_FAILURE(click("gameAll.exitBg.conBtn"));
        ASSERT_FALSE(state()["overlays"]["exitDialog"]);
        ASSERT_TRUE(showsTheSame(clock())) << "CONTINUE closes the dialog";
        for (auto& command : way.away)
            run(command);
        for (auto& command : way.back)
            run(command);
        background();
        foreground();
        ASSERT_TRUE(state()["overlays"]["exitDialog"]);
        ASSERT_TRUE(showsTheSame(clock())) << "coming back raises the exit dialog";
    }

    ASSERT_NO_FATAL_FAILURE(click("gameAll.exitBg.exitBtn"));
    ASSERT_TRUE(exited());
    auto status = player.waitFor(kPatience);
    ASSERT_TRUE(status) << "EXIT leaves the game";
    EXPECT_EQ(*status, 0) << player.err();
}

// A resting room wakes the game once a second, for its clock, and for nothing else: every
// thread of the game together, as the kernel counts their context switches, whatever became
// of the sound. Only the sound device's own thread is left out, and only while the music
// plays through it.
struct RestCase {
    const char* label;
    std::vector<std::string> sound;
    bool device; // a device opens (the music plays through it)
};
void PrintTo(const RestCase& c, std::ostream* os) {
    *os << c.label;
}
class WindowAtRest : public Window, public ::testing::WithParamInterface<RestCase> {
  protected:
    WindowAtRest() { sound = GetParam().sound; }
};

TEST_P(WindowAtRest, WakesOnlyForTheClock) {
    const RestCase& c = GetParam();
    wait(1000);
    ASSERT_TRUE(showsTheSame());
    ASSERT_NO_FATAL_FAILURE(click("gameAll.playbtn"));
    wait(1000);
    ASSERT_NO_FATAL_FAILURE(click("gameAll.skipbtn"));
    wait(3000);
    ASSERT_EQ(state()["screen"], "game");
    ASSERT_TRUE(showsTheSame(clock())) << "in the room, the bar set up";
    EXPECT_EQ(player.err().find("audio: no sound") == std::string::npos, c.device) << player.err();
    const bool music = c.device && state()["music"].get<bool>();
    std::this_thread::sleep_for(1500ms); // a second after the last input and animation
    // The X server, woken by a frame the game hands it, may be put on the game's processor and
    // take it from the game (an involuntary switch of the game's). Kept on processors of their
    // own, the game's event thread, its other threads and the X server count only their own
    // doing.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) >= 3) {
        std::vector<int> cpus;
        for (int i = 0; i < CPU_SETSIZE && cpus.size() < 3; ++i)
            if (CPU_ISSET(i, &allowed)) cpus.push_back(i);
        const pid_t game = player.pid();
        keepOnProcessor(game, cpus[0], [&](long id) { return id == game; });
        keepOnProcessor(game, cpus[1], [&](long id) { return id != game; });
        keepOnProcessor(display.serverPid(), cpus[2], [](long) { return true; });
    }
    // A 1 s clock ticks at most n + 1 times in n seconds and a bit. The count is taken a few
    // times over: a busy machine may take a processor from the game now and then, while a
    // fault costs its switches every time.
    std::string counts;
    bool rested = false;
    for (int attempt = 0; attempt < 3 && !rested; ++attempt) {
        auto start = std::chrono::steady_clock::now();
        auto before = threadSwitches(player.pid());
        std::this_thread::sleep_for(4s);
        auto after = threadSwitches(player.pid());
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        long total = 0;
        counts += "\n" + std::to_string(seconds) + " s:";
        for (auto& [id, t] : switchesSince(before, after)) {
            bool device = t.name.rfind("SDLAudioP", 0) == 0;
            counts += " " + t.name + (device && music ? " (left out)" : "") + " " +
                      std::to_string(t.switches);
            if (!(device && music)) total += t.switches;
        }
        rested = total <= long(seconds) + 1;
    }
    EXPECT_TRUE(rested) << "switches of each thread:" << counts;
    ASSERT_TRUE(player.running()) << player.err();
}

INSTANTIATE_TEST_SUITE_P(
    Sound, WindowAtRest,
    ::testing::Values(
        // ALSA with a configuration that names no device: SDL's audio starts, no device opens.
        RestCase{"NoDevice", {"SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=/dev/null"}, false},
        RestCase{"DeviceIntoNothing", {"SDL_AUDIODRIVER=dummy"}, true},
        RestCase{"DeviceIntoAFile", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"}, true}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
