// The game as a desktop window on a virtual X display: F11 between a window and the full
// screen, with the stage laid out as on any resize; the place the window remembers between
// runs in its preference file (size, position, full screen), and what it makes of a file it
// did not write; and the window manager's close, which ends the game at once with status 0.
// Full screen needs a window manager: evilwm, without borders, so that a window stands exactly
// where the game puts it.
#include "frame_compare.h"
#include "game/harness.h"
#include "support/case_name.h"
#include "virtual_display.h"
#include "x_window.h"

#include "engine/run/window_place.h"

#include <sstream>
#include <sys/stat.h>

namespace {

using cases::PrintTo; // rows print as their names

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kScreenWidth = 1600, kScreenHeight = 1000;
// Bounds for every wait: the sanitised build starts and draws slowly.
constexpr auto kPatience = 60s;
constexpr auto kCommand = 20s;

// A window's place on the screen.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << b.w << "x" << b.h << " at " << b.x << "," << b.y;
}

constexpr Box kFullScreen{0, 0, kScreenWidth, kScreenHeight};
// 1280 x 768, the default size, centred on the screen.
constexpr Box kDefault{160, 116, 1280, 768};

class Desktop : public GameTest {
  protected:
    VirtualDisplay display;
    Child windowManager;
    std::unique_ptr<Child> player; // the game in its window, one per run
    std::string window;            // its window's id
    fs::path home, prefs;          // the player's home and the game's preference folder there

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(display.start(kScreenWidth, kScreenHeight, kPatience, &error)) << error;
        char homeTemplate[] = "/tmp/er-home-XXXXXX";
        ASSERT_NE(mkdtemp(homeTemplate), nullptr);
        home = homeTemplate;
        fs::permissions(home, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        prefs = home / "EscapeRoom" / "escape-room";
    }

    void TearDown() override {
        if (player) player->kill();
        windowManager.kill();
        std::error_code ec;
        if (fs::exists(prefs, ec)) fs::permissions(prefs, fs::perms::owner_all, ec);
        if (!home.empty()) fs::remove_all(home, ec);
        GameTest::TearDown();
    }

    fs::path placeFile() const { return prefs / "window.txt"; }

    void startWindowManager() {
        ASSERT_TRUE(windowManager.start({"evilwm", "-bw", "0"}, display.clientEnv()))
            << "cannot start evilwm (is it installed?)";
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!windowManagerRuns(display.name()) && windowManager.running() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(windowManagerRuns(display.name())) << windowManager.err();
    }

    // Starts the game with `args` and waits for its window. `asAnotherUser`: as a user who
    // owns nothing here (when the tests run as root, who may write anywhere).
    void open(std::vector<std::string> args, bool asAnotherUser = false) {
        std::vector<std::string> argv;
        if (asAnotherUser && ::geteuid() == 0)
            argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        argv.push_back(GAME_BINARY);
        argv.insert(argv.end(), args.begin(), args.end());
        for (const char* flag :
             {"--probe-url", "--promo-server", "--video-policy-host", "--video-player-host",
              "--applist-url", "--store-url", "--rating-url"}) {
            argv.push_back(flag);
            argv.push_back(refusedUrl("/"));
        }
        player = std::make_unique<Child>();
        ASSERT_TRUE(
            player->start(argv, display.clientEnv({"SDL_AUDIODRIVER=dummy", "HOME=" + home.string(),
                                                   "XDG_DATA_HOME=" + home.string()})));
        auto found = display.xdotool(
            {"search", "--sync", "--onlyvisible", "--name", "^Escape Room$"}, kPatience);
        ASSERT_TRUE(found) << "no window appeared; the game says: " << player->err();
        window = found->substr(0, found->find('\n'));
    }

    Box geometry() {
        Box b;
        auto shell = display.xdotool({"getwindowgeometry", "--shell", window}, kCommand);
        if (!shell) return b;
        std::istringstream lines(*shell);
        for (std::string l; std::getline(lines, l);) {
            std::sscanf(l.c_str(), "X=%d", &b.x);
            std::sscanf(l.c_str(), "Y=%d", &b.y);
            std::sscanf(l.c_str(), "WIDTH=%d", &b.w);
            std::sscanf(l.c_str(), "HEIGHT=%d", &b.h);
        }
        return b;
    }

    // The window's place once it is `want`, or where it stands when patience runs out (the
    // window manager moves and sizes it in its own time).
    Box settlesAt(const Box& want) {
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        Box seen = geometry();
        while (!(seen == want) && player->running() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
            seen = geometry();
        }
        return seen;
    }

    void pressF11() {
        ASSERT_TRUE(display.xdotool({"windowfocus", "--sync", window}, kCommand));
        ASSERT_TRUE(display.xdotool({"key", "F11"}, kCommand));
    }

    // The window manager's close; the game ends at once with status 0.
    void closeWindow() {
        ASSERT_TRUE(askWindowToClose(display.name(), std::stoul(window)));
        auto status = player->waitFor(kPatience);
        ASSERT_TRUE(status) << "the game outlived its window's close";
        EXPECT_EQ(*status, 0) << player->err();
    }

    // Why the game is gone, or nothing while it runs.
    std::string ended() {
        if (player->running()) return "";
        return "the game ended with status " + std::to_string(player->waitFor(0ms).value_or(-1)) +
               ": " + player->err();
    }
};

// ---------------------------------------------------------------------------------------
// F11: the window fills the screen and the stage is laid out for it, as on any resize; F11
// again puts the window back where it stood, laid out as before.

using FullScreen = Desktop;

TEST_F(FullScreen, F11TogglesAndTheStageFollowsAsOnAResize) {
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    startGame(refusedUrl("/amfphp/gateway.php"), 800, 480);
    ASSERT_NO_FATAL_FAILURE(open({"--size", "800x480"}));
    const Box windowed{400, 260, 800, 480}; // centred
    ASSERT_EQ(settlesAt(windowed), windowed);
    wait(1000);
    const Box steps[] = {kFullScreen, windowed, kFullScreen, windowed};
    for (const Box& want : steps) {
        SCOPED_TRACE(::testing::PrintToString(want));
        ASSERT_NO_FATAL_FAILURE(pressF11());
        ASSERT_EQ(settlesAt(want), want);
        game->stage().resize(want.w, want.h); // the headless game resized as the window was
        wait(100);
        eng::Renderer expected(want.w, want.h);
        expected.draw(game->stage());
        ASSERT_TRUE(showsFrame(
            display, want.x, want.y, expected, {}, [&] { return ended(); }, kPatience))
            << "the stage is laid out for the window's new size";
    }
    ASSERT_NO_FATAL_FAILURE(closeWindow());
}

// ---------------------------------------------------------------------------------------
// The place remembered across two runs. The first run moves, sizes or fills the screen with
// its window and ends; the second opens where the first left off, unless the command line
// says otherwise, and F11 takes it to the other state.

struct Step {
    enum Kind { Move, Size, F11 } kind;
    Box then; // where the window stands after the step
};

struct Remembered {
    const char* label;
    std::vector<std::string> firstArgs;
    std::vector<Step> first;
    bool leaveByExit; // the exit dialog's EXIT ends the first run, not the window's close
    std::vector<std::string> secondArgs;
    Box opens, afterF11; // the second run's window, then after F11
};

const Box kMoved{37, 55, 1280, 768}, kMovedAndSized{37, 55, 700, 420};

const Remembered kRemembered[] = {
    {"moved and resized",
     {},
     {{Step::Move, kMoved}, {Step::Size, kMovedAndSized}},
     false,
     {},
     kMovedAndSized,
     kFullScreen},
    {"closed in full screen, which F11 leaves for where the window stood",
     {},
     {{Step::Move, kMoved}, {Step::Size, kMovedAndSized}, {Step::F11, kFullScreen}},
     false,
     {},
     kFullScreen,
     kMovedAndSized},
    {"the size on the command line wins over the remembered one",
     {},
     {{Step::Move, kMoved}, {Step::Size, kMovedAndSized}},
     false,
     {"--size", "640x400"},
     {37, 55, 640, 400},
     kFullScreen},
    {"--fullscreen wins over the remembered window",
     {},
     {{Step::Move, kMoved}, {Step::Size, kMovedAndSized}},
     false,
     {"--fullscreen"},
     kFullScreen,
     kMovedAndSized},
    {"left by EXIT in the exit dialog",
     {"--size", "800x480"},
     {{Step::Move, {37, 55, 800, 480}}},
     true,
     {},
     {37, 55, 800, 480},
     kFullScreen},
};

class RemembersItsPlace : public Desktop, public ::testing::WithParamInterface<Remembered> {};

TEST_P(RemembersItsPlace, AcrossTwoRuns) {
    const Remembered& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    ASSERT_NO_FATAL_FAILURE(open(c.firstArgs));
    for (const Step& s : c.first) {
        SCOPED_TRACE(::testing::PrintToString(s.then));
        const Box was = geometry();
        if (s.kind == Step::Move)
            ASSERT_TRUE(display.xdotool(
                {"windowmove", window, std::to_string(s.then.x), std::to_string(s.then.y)},
                kCommand));
        else if (s.kind == Step::Size)
            ASSERT_TRUE(display.xdotool(
                {"windowsize", window, std::to_string(s.then.w), std::to_string(s.then.h)},
                kCommand));
        else
            ASSERT_NO_FATAL_FAILURE(pressF11());
        ASSERT_EQ(settlesAt(s.then), s.then) << "from " << was;
    }
    if (c.leaveByExit) {
        // The headless game of the same size tells where EXIT is.
        startGame(refusedUrl("/amfphp/gateway.php"), 800, 480);
        wait(1000);
        ASSERT_TRUE(display.xdotool({"windowfocus", "--sync", window}, kCommand));
        ASSERT_TRUE(display.xdotool({"key", "Escape"}, kCommand));
        back();
        std::string error;
        eng::DisplayObject* exit = eng::resolvePath(*game, "gameAll.exitBg.exitBtn", &error);
        ASSERT_NE(exit, nullptr) << error;
        eng::Point p = exit->visibleStageBounds().centre();
        // The dialog shows in the window once its first frame does: wait for the frame.
        wait(100);
        eng::Renderer expected(800, 480);
        expected.draw(game->stage());
        const Box at = c.first.back().then;
        ASSERT_TRUE(showsFrame(
            display, at.x, at.y, expected, {}, [&] { return ended(); }, kPatience));
        ASSERT_TRUE(display.xdotool({"mousemove", "--window", window, std::to_string(int(p.x)),
                                     std::to_string(int(p.y)), "click", "1"},
                                    kCommand));
        auto status = player->waitFor(kPatience);
        ASSERT_TRUE(status) << "EXIT leaves the game";
        EXPECT_EQ(*status, 0) << player->err();
    } else {
        ASSERT_NO_FATAL_FAILURE(closeWindow());
    }

    ASSERT_NO_FATAL_FAILURE(open(c.secondArgs));
    EXPECT_EQ(settlesAt(c.opens), c.opens) << "the second run opens where the first left off";
    ASSERT_NO_FATAL_FAILURE(pressF11());
    EXPECT_EQ(settlesAt(c.afterF11), c.afterF11) << "F11 in the second run";
    ASSERT_NO_FATAL_FAILURE(closeWindow());
}

INSTANTIATE_TEST_SUITE_P(Desktop, RemembersItsPlace, ::testing::ValuesIn(kRemembered),
                         cases::byName);

// ---------------------------------------------------------------------------------------
// A preference file the game did not write, or a folder it cannot write to: the window opens
// on the screen, at the default place or at the nearest place that fits, never hangs on what
// lies there, and the window's close still ends the game with status 0. Where it can, it
// leaves its own place behind as a regular file.

struct BadFile {
    const char* label;
    std::function<void(const fs::path& prefs, const fs::path& file)> prepare;
    Box opens;
    enum After { Kept, LeftAsItWas, NoFile } after;
    bool asAnotherUser = false;
};

void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string place(int x, int y, int w, int h) {
    return "x=" + std::to_string(x) + "\ny=" + std::to_string(y) + "\nwidth=" + std::to_string(w) +
           "\nheight=" + std::to_string(h) + "\nfullscreen=0\n";
}

const BadFile kBadFiles[] = {
    {"no file", [](auto&, auto&) {}, kDefault, BadFile::Kept},
    {"corrupt text",
     [](auto&, auto& f) { writeText(f, "x=37\ny=55\nwidth=wide\nheight=420\nfullscreen=0\n"); },
     kDefault, BadFile::Kept},
    {"binary junk",
     [](auto&, auto& f) {
         std::string junk(900, '\0');
         for (size_t i = 0; i < junk.size(); ++i)
             junk[i] = char(i * 7919 % 251);
         writeText(f, junk);
     },
     kDefault, BadFile::Kept},
    {"a number out of range",
     [](auto&, auto& f) {
         writeText(f, "x=99999999999\ny=55\nwidth=700\nheight=420\nfullscreen=0\n");
     },
     kDefault, BadFile::Kept},
    {"a negative size", [](auto&, auto& f) { writeText(f, place(37, 55, -700, 420)); }, kDefault,
     BadFile::Kept},
    {"a huge file",
     [](auto&, auto& f) { writeText(f, place(37, 55, 700, 420) + std::string(1 << 20, '\n')); },
     kDefault, BadFile::Kept},
    {"a FIFO",
     [](auto& dir, auto& f) {
         fs::create_directories(dir);
         ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
     },
     kDefault, BadFile::Kept},
    {"a link to /dev/zero",
     [](auto& dir, auto& f) {
         fs::create_directories(dir);
         fs::create_symlink("/dev/zero", f);
     },
     kDefault, BadFile::Kept},
    {"a folder", [](auto&, auto& f) { fs::create_directories(f); }, kDefault, BadFile::LeftAsItWas},
    {"a position off every display",
     [](auto&, auto& f) { writeText(f, place(5000, 5000, 700, 420)); },
     {450, 290, 700, 420},
     BadFile::Kept},
    {"a position partly off the display",
     [](auto&, auto& f) { writeText(f, place(1500, -300, 700, 420)); },
     {900, 0, 700, 420},
     BadFile::Kept},
    {"a size larger than the display",
     [](auto&, auto& f) { writeText(f, place(10, 10, 9000, 9000)); }, kFullScreen, BadFile::Kept},
    {"a size smaller than a window may be",
     [](auto&, auto& f) { writeText(f, place(37, 55, 10, 10)); },
     {37, 55, 320, 192},
     BadFile::Kept},
    {"a file where the preference folder goes",
     [](auto& dir, auto&) { writeText(dir.parent_path(), "not a folder\n"); }, kDefault,
     BadFile::NoFile},
    {"a folder the game may not write to",
     [](auto& dir, auto& f) {
         writeText(f, place(37, 55, 700, 420));
         fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
         fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
     },
     {37, 55, 700, 420},
     BadFile::LeftAsItWas,
     true},
};

class BadPreferenceFile : public Desktop, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadPreferenceFile, OpensOnTheScreenAndClosesWithStatusZero) {
    const BadFile& c = GetParam();
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(c.prepare(prefs, placeFile()));
    struct stat before {};
    ::lstat(placeFile().c_str(), &before);
    const std::string text = fs::is_regular_file(placeFile()) && fs::file_size(placeFile()) < 4096
                                 ? readAll(placeFile())
                                 : "";
    ASSERT_NO_FATAL_FAILURE(open({}, c.asAnotherUser));
    const Box opened = settlesAt(c.opens);
    EXPECT_EQ(opened, c.opens);
    ASSERT_NO_FATAL_FAILURE(closeWindow());

    struct stat after {};
    const bool there = ::lstat(placeFile().c_str(), &after) == 0;
    switch (c.after) {
    case BadFile::Kept: {
        ASSERT_TRUE(there && S_ISREG(after.st_mode)) << "the place is kept as a regular file";
        auto kept = eng::readWindowPlace(placeFile());
        ASSERT_TRUE(kept) << readAll(placeFile());
        EXPECT_EQ((Box{kept->x, kept->y, kept->width, kept->height}), opened);
        EXPECT_FALSE(kept->fullscreen);
        break;
    }
    case BadFile::LeftAsItWas:
        ASSERT_TRUE(there);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        if (S_ISREG(after.st_mode)) {
            EXPECT_EQ(readAll(placeFile()), text);
        }
        EXPECT_NE(player->err().find("window: cannot keep its place in "), std::string::npos)
            << player->err();
        break;
    case BadFile::NoFile:
        EXPECT_FALSE(there);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, BadPreferenceFile, ::testing::ValuesIn(kBadFiles), cases::byName);

// A headless run has no window and no place to keep: it leaves the player's folders as they
// were, without even making the game's preference folder.
TEST(HeadlessRun, ReadsAndWritesNoPreferenceFile) {
    char homeTemplate[] = "/tmp/er-home-XXXXXX";
    ASSERT_NE(mkdtemp(homeTemplate), nullptr);
    const fs::path home = homeTemplate;
    const std::string script = writeTemp("place-headless.txt", "resize 700 420\nstate\n");
    RunResult r = runGame({"--headless", "--script", script, "--probe-url", refusedUrl("/")}, {},
                          240, {"HOME=" + home.string(), "XDG_DATA_HOME=" + home.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_empty(home)) << "something was written in the player's folders";
    fs::remove_all(home);
    fs::remove(script);
}

} // namespace
