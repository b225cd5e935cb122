// The game in a real SDL window on a virtual X display, played through X input: its first
// frame, PLAY and START, the exit dialog raised by Escape and answered by a second Escape, by
// Enter and by Space, the background (a hidden window, not one that lost the focus), the
// dialog's EXIT, the arrow keys, the wheel over the bar and the hand cursor; and a resting room
// that wakes only for its clock; a window's frame log. The same game runs headless beside it,
// driven through the taps the keys stand for: it tells where each button is and what the window
// should show.
#include "frame_compare.h"
#include "game/harness.h"
#include "support/case_name.h"
#include "support/thread_switches.h"
#include "virtual_display.h"
#include "x_cursor.h"

#include "engine/render/render.h"
#include "engine/run/frame_log.h"

#include <filesystem>
#include <fstream>

#include <fstream>
#include <sstream>

namespace {

using cases::PrintTo; // rows print as their names

using namespace std::chrono_literals;

constexpr int kWidth = 800, kHeight = 480; // the window, so the stage
// The screen leaves room around the window, where the pointer rests between clicks.
constexpr int kScreenWidth = 960, kScreenHeight = 600;
// Bounds for every wait: the sanitised build starts and draws slowly.
constexpr auto kPatience = 60s;
constexpr auto kCommand = 20s;

class Window : public GameTest {
  protected:
    VirtualDisplay display;
    Child player;
    std::string window;
    int windowX = 0, windowY = 0;
    std::string home;
    // Where SDL finds its sound: by default a device that plays into nothing.
    std::vector<std::string> sound = {"SDL_AUDIODRIVER=dummy"};
    std::vector<std::string> options; // more options for the game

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
        args.insert(args.end(), options.begin(), options.end());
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

    // Where the object at `path` stands in the window, by the headless game.
    eng::Point at(const std::string& path) {
        std::string error;
        eng::DisplayObject* o = eng::resolvePath(*game, path, &error);
        EXPECT_NE(o, nullptr) << error;
        return o ? o->visibleStageBounds().centre() : eng::Point{};
    }
    // Moves the pointer to `p` in the window and, with `button`, clicks it there (4 and 5 are
    // the wheel's notches away from and towards the player); then it rests off the window again.
    void pointAt(eng::Point p, const char* button = nullptr) {
        std::vector<std::string> args = {"mousemove", "--window", window, std::to_string(int(p.x)),
                                         std::to_string(int(p.y))};
        if (button) args.insert(args.end(), {"click", button});
        ASSERT_TRUE(display.xdotool(args, kCommand));
    }
    void rest() { ASSERT_TRUE(display.xdotool({"mousemove", "0", "0"}, kCommand)); }

    // Waits until the server shows `want` as the pointer's cursor.
    ::testing::AssertionResult cursorBecomes(const CursorImage& want) {
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        do {
            if (shownCursor(display.name()) == want) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return ::testing::AssertionFailure() << "the cursor never changed to the one expected";
    }

    // PLAY, then START, in both games: the room with its bar set up.
    void enterRoom() {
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
    }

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
    bool background; // the game went to the background: the exit dialog on its return
};

TEST_F(Window, EscapeNeverQuitsOnlyAHiddenWindowIsInTheBackgroundAndExitLeaves) {
    ASSERT_NO_FATAL_FAILURE(enterRoom());

    // Escape is the back key; pressed again it answers the dialog as CONTINUE does, and so do
    // Enter and Space: the game is left by EXIT alone.
    for (const char* answer : {"Escape", "Return", "space"}) {
        SCOPED_TRACE(answer);
        ASSERT_NO_FATAL_FAILURE(key("Escape"));
        back();
        ASSERT_TRUE(state()["overlays"]["exitDialog"]);
        ASSERT_TRUE(showsTheSame(clock())) << "Escape raises the exit dialog";
        ASSERT_NO_FATAL_FAILURE(key(answer));
        tap("gameAll.exitBg.conBtn");
        ASSERT_FALSE(state()["overlays"]["exitDialog"]);
        ASSERT_TRUE(showsTheSame(clock())) << "answered as CONTINUE, and the game goes on";
    }

    auto root = display.xdotool({"search", "--maxdepth", "0", "--name", ""}, kCommand);
    ASSERT_TRUE(root);
    std::string rootWindow = root->substr(0, root->find('\n'));
    const Leaving ways[] = {
        {"focus taken by another window",
         {{"windowfocus", "--sync", "ROOT"}},
         {{"windowfocus", "--sync", "WINDOW"}},
         false},
        {"window hidden and shown again, as minimising does without a window manager",
         {{"windowunmap", "--sync", "WINDOW"}},
         {{"windowmap", "--sync", "WINDOW"}, {"windowfocus", "--sync", "WINDOW"}},
         true},
    };
    auto run = [&](std::vector<std::string> command) {
        for (auto& word : command)
            word = word == "WINDOW" ? window : word == "ROOT" ? rootWindow : word;
        ASSERT_TRUE(display.xdotool(command, kCommand)) << command[0];
    };
    for (const Leaving& way : ways) {
        SCOPED_TRACE(way.label);
        for (auto& command : way.away)
            run(command);
        // Long enough for SDL to tell a focus that stays away (it waits 200 ms for it to come
        // back) and for the game's clock to wake the loop meanwhile.
        std::this_thread::sleep_for(1500ms);
        for (auto& command : way.back)
            run(command);
        if (way.background) {
            background();
            foreground();
            ASSERT_TRUE(state()["overlays"]["exitDialog"]);
            ASSERT_TRUE(showsTheSame(clock())) << "coming back raises the exit dialog";
            ASSERT_NO_FATAL_FAILURE(click("gameAll.exitBg.conBtn"));
        } else {
            // The game goes on as it was: the right arrow's key turns the wall, as it could
            // not under a dialog.
            ASSERT_NO_FATAL_FAILURE(key("Right"));
            tap("gameAll.games.rightbtn");
            ASSERT_EQ(state()["view"], "f1");
            ASSERT_TRUE(showsTheSame(clock())) << "nothing paused, no dialog";
            ASSERT_NO_FATAL_FAILURE(key("Left"));
            tap("gameAll.games.leftbtn");
        }
        ASSERT_FALSE(state()["overlays"]["exitDialog"]);
        ASSERT_TRUE(showsTheSame(clock()));
    }

    ASSERT_NO_FATAL_FAILURE(key("Escape"));
    back();
    ASSERT_NO_FATAL_FAILURE(click("gameAll.exitBg.exitBtn"));
    ASSERT_TRUE(exited());
    auto status = player.waitFor(kPatience);
    ASSERT_TRUE(status) << "EXIT leaves the game";
    EXPECT_EQ(*status, 0) << player.err();
}

// One step of play in both games: a key in the window where the headless game taps the arrow it
// stands for, a click in both, or the wheel over an object in the window where the headless
// game taps the bar arrow of that way.
struct Step {
    enum Kind { Key, Click, Wheel } kind;
    const char* what;  // the key, the clicked path, or the path the wheel turns over
    const char* twin;  // what the headless game taps (a key or the wheel); empty: nothing
    const char* notch; // the wheel's button: "4" away from the player, "5" towards
    double waitMs;     // what the step sets going lasts this long
};

TEST_F(Window, ArrowKeysTurnTheWallsTheWheelTurnsTheBarAndTheHandShowsWhatTakesATap) {
    ASSERT_NO_FATAL_FAILURE(rest());
    auto hand = fontCursor(display.name(), FontCursor::Hand);
    auto arrow = fontCursor(display.name(), FontCursor::Arrow);
    ASSERT_TRUE(hand && arrow) << "the server tells no cursor";
    ASSERT_NE(*hand, *arrow);
    ASSERT_NO_FATAL_FAILURE(enterRoom());

    // The pointer goes from what takes a tap to what does not and back, so each check sees the
    // cursor change.
    const struct {
        const char* label;
        const char* path; // empty: the point `p`
        eng::Point p;
        bool hand;
    } pointers[] = {
        {"the right arrow", "gameAll.games.rightbtn", {}, true},
        {"a bare corner of the wall", "", {3, 3}, false},
        {"a hotspot", "gameAll.games.mv1", {}, true},
        {"the bar's strip beside its slots", "", {400, 463}, false},
        {"the bar's help button", "gameAll.games.speedControl.helpBut", {}, true},
    };
    for (const auto& c : pointers) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(pointAt(*c.path ? at(c.path) : c.p));
        EXPECT_TRUE(cursorBecomes(c.hand ? *hand : *arrow));
    }
    ASSERT_NO_FATAL_FAILURE(rest());

    // Round the room by keys and clicks, picking up the five objects that lie in the views
    // themselves; then the wheel turns the row of five.
    const Step steps[] = {
        {Step::Key, "Right", "gameAll.games.rightbtn", nullptr, 500},
        {Step::Key, "Left", "gameAll.games.leftbtn", nullptr, 500},
        {Step::Key, "Left", "", nullptr, 100}, // no left arrow on main
        {Step::Key, "Down", "", nullptr, 100}, // nor a down arrow on a wall
        {Step::Key, "Right", "gameAll.games.rightbtn", nullptr, 500},
        {Step::Click, "gameAll.games.mv10", nullptr, nullptr, 500},
        {Step::Key, "Right", "", nullptr, 100}, // a close-up has the down arrow alone
        {Step::Click, "gameAll.games.circle1", nullptr, nullptr, 2000},
        {Step::Key, "Down", "gameAll.games.downbtn", nullptr, 500},
        {Step::Click, "gameAll.games.mv11", nullptr, nullptr, 500},
        {Step::Click, "gameAll.games.book1", nullptr, nullptr, 2000},
        {Step::Key, "Down", "gameAll.games.downbtn", nullptr, 500},
        {Step::Click, "gameAll.games.mv13", nullptr, nullptr, 500},
        {Step::Click, "gameAll.games.paper4", nullptr, nullptr, 2000},
        {Step::Key, "Down", "gameAll.games.downbtn", nullptr, 500},
        {Step::Key, "Right", "gameAll.games.rightbtn", nullptr, 500},
        {Step::Click, "gameAll.games.mv14", nullptr, nullptr, 500},
        {Step::Click, "gameAll.games.polygon2", nullptr, nullptr, 2000},
        {Step::Key, "Down", "gameAll.games.downbtn", nullptr, 500},
        {Step::Click, "gameAll.games.mv16", nullptr, nullptr, 500},
        {Step::Click, "gameAll.games.letter2", nullptr, nullptr, 2000},
        {Step::Key, "Down", "gameAll.games.downbtn", nullptr, 500},
        // Five items: the first stands left of the window.
        {Step::Wheel, "gameAll.games.speedControl.Letter2", "gameAll.games.Larrow", "4", 1000},
        {Step::Wheel, "gameAll.games.speedControl.Circle1", "gameAll.games.Rarrow", "5", 1000},
        {Step::Wheel, "gameAll.games.speedControl.Letter2", "", "5", 100}, // at the row's end
        {Step::Wheel, "gameAll.games.mv15", "", "4", 100},                 // over the room
        {Step::Key, "Left", "gameAll.games.leftbtn", nullptr, 500},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(&s - steps) + ": " + s.what +
                     (s.notch ? std::string(" notch ") + s.notch : ""));
        switch (s.kind) {
        case Step::Key:
            ASSERT_NO_FATAL_FAILURE(key(s.what));
            break;
        case Step::Click:
            ASSERT_NO_FATAL_FAILURE(click(s.what));
            break;
        case Step::Wheel:
            ASSERT_NO_FATAL_FAILURE(pointAt(at(s.what), s.notch));
            ASSERT_NO_FATAL_FAILURE(rest());
            break;
        }
        if (s.twin && *s.twin) tap(s.twin);
        wait(s.waitMs);
        ASSERT_TRUE(showsTheSame(clock()));
        // The window runs on the wall clock: what ends after the last frame changed (input let
        // go once a picked-up item has landed) is given the time it takes there too.
        std::this_thread::sleep_for(std::chrono::milliseconds(int(s.waitMs)));
    }
    EXPECT_EQ(state()["bar"],
              nlohmann::json::array({"Circle1", "Book1", "Paper4", "Polygon2", "Letter2"}));

    // A bar item takes a press (the hand); under the exit dialog nothing of the room does, and
    // the dialog's CONTINUE does.
    ASSERT_NO_FATAL_FAILURE(pointAt(at("gameAll.games.speedControl.Polygon2")));
    EXPECT_TRUE(cursorBecomes(*hand)) << "a bar item";
    ASSERT_NO_FATAL_FAILURE(key("Escape"));
    back();
    ASSERT_NO_FATAL_FAILURE(pointAt(at("gameAll.games.rightbtn")));
    EXPECT_TRUE(cursorBecomes(*arrow)) << "the arrow under the exit dialog";
    ASSERT_NO_FATAL_FAILURE(pointAt(at("gameAll.exitBg.conBtn")));
    EXPECT_TRUE(cursorBecomes(*hand)) << "the dialog's CONTINUE";
    ASSERT_NO_FATAL_FAILURE(rest());
    ASSERT_TRUE(showsTheSame(clock()));
}

// A window given --frame-log logs each frame it draws under the view it shows, and its file is
// written whenever the window comes to rest, while the game goes on.
class WindowFrameLog : public Window {
  protected:
    std::string log = (std::filesystem::temp_directory_path() /
                       ("er-window-frames-" + std::to_string(getpid()) + ".log"))
                          .string();
    WindowFrameLog() { options = {"--frame-log", log}; }
    ~WindowFrameLog() override { std::filesystem::remove(log); }
};

TEST_F(WindowFrameLog, LogsEachFrameUnderItsViewAndWritesTheFileAtRest) {
    ASSERT_NO_FATAL_FAILURE(enterRoom());
    ASSERT_NO_FATAL_FAILURE(click("gameAll.games.rightbtn"));
    wait(1000);
    ASSERT_TRUE(showsTheSame(clock()));
    // The views in the order the frames showed them, once each; and the frames of "f1".
    std::vector<std::string> views;
    std::vector<eng::LoggedFrame> wall;
    double fillMs = 0;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    do {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        views.clear();
        wall.clear();
        for (const eng::LoggedFrame& f : eng::readFrameLog(text.str(), &fillMs)) {
            if (views.empty() || views.back() != f.view) views.push_back(f.view);
            if (f.view == "f1") wall.push_back(f);
        }
        if (!wall.empty()) break;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    ASSERT_TRUE(player.running()) << player.err();
    EXPECT_GT(fillMs, 0);
    EXPECT_EQ(views, (std::vector<std::string>{"-", "main", "f1"}));
    ASSERT_FALSE(wall.empty()) << "the wall's frames were never written";
    EXPECT_EQ(wall.front().pixels, kWidth * kHeight) << "the wall's first frame is the stage";
}

// A resting room wakes the game once a second, for its clock, and for nothing else: every
// thread of the game together, as the kernel counts their context switches, whatever became
// of the sound. Only the sound device's own thread is left out, and only while the music
// plays through it.
struct RestCase {
    const char* label;
    std::vector<std::string> sound;
    bool device;              // a device opens (the music plays through it)
    bool brokenMixer = false; // the mixer's library found first is no library
};
class WindowAtRest : public Window, public ::testing::WithParamInterface<RestCase> {
  protected:
    WindowAtRest() {
        sound = GetParam().sound;
        if (!GetParam().brokenMixer) return;
        char dir[] = "/tmp/er-mixer-XXXXXX";
        if (!mkdtemp(dir)) return;
        libraries_ = dir;
        std::ofstream(libraries_ / "libSDL2_mixer-2.0.so.0") << "not a library";
        sound.push_back("LD_LIBRARY_PATH=" + libraries_.string());
    }
    ~WindowAtRest() override {
        if (!libraries_.empty()) std::filesystem::remove_all(libraries_);
    }
    std::filesystem::path libraries_;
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
    if (c.brokenMixer) {
        EXPECT_NE(player.err().find("audio: no sound (cannot load libSDL2_mixer-2.0.so.0 ("),
                  std::string::npos)
            << player.err();
    }
    const bool music = c.device && state()["music"].get<bool>();
    std::this_thread::sleep_for(1500ms); // a second after the last input and animation
    // A wake is a switch in which a thread gave up the processor to wait. Those in which the
    // processor was taken from it (by the X server, woken by a frame the game hands it, or by
    // the rest of the tests) are the machine's doing, not the game's, and are left out.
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
                      std::to_string(t.voluntary) + " (+" + std::to_string(t.preempted) + " taken)";
            if (!(device && music)) total += t.voluntary;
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
        RestCase{"DeviceIntoAFile", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"}, true},
        // The mixer's library cannot be loaded: the game plays on in silence.
        RestCase{"NoMixer", {"SDL_AUDIODRIVER=dummy"}, false, true}),
    cases::byName);

} // namespace
