// The command line: a headless script through the shell, script errors, options read
// strictly, files that are no script or no sound, a broken asset library, no display, and the
// contact sheet.
#include "run.h"
#include "support/case_name.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using nlohmann::json;

namespace {

using cases::PrintTo; // rows print as their names

// Arguments for a run without a window, with the script stored in a file and the probe sent to a
// loopback address. The file's name matters: script faults are reported with it, as in
// "script.txt:2:".
std::vector<std::string> headless(const std::string& script) {
    return {"--headless", "--script", writeTemp("script.txt", script), "--probe-url",
            "http://127.0.0.1:9/amfphp/gateway.php"};
}

TEST(Cli, ScriptWalksTheShellAndItsStateLinesShowEachStep) {
    // Each `state` prints one JSON line, so the checks below find a step by counting them: index 0
    // comes before the first tap, 5 after `back`, 7 after `background`, 9 with the volume panel
    // open, and 11 after the panel is closed. Adding or removing a `state` shifts every later
    // index.
    RunResult r = runGame(headless(R"(# the shell, end to end
frames 3
state
tap gameAll.insbtn
state
tap gameAll.backBut
state
tap gameAll.playbtn
state
tap gameAll.skipbtn
frames 2
state
back
state
tap gameAll.exitBg.conBtn
state
background
state
foreground
state
tap gameAll.exitBg.conBtn
wait 2600
tap gameAll.games.speedControl.helpBut
tap gameAll.games.HelpMc.musicMc
state
drag gameAll.soundMc.track_mc.slider_mc 0 300
drag gameAll.soundMc.sound_mc.slider_mc 1279 500
state
tap gameAll.soundMc.cls
state
)"));
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = r.lines();
    // The script holds twelve `state` commands. This has to be an assertion that stops the test,
    // since the checks below index up to 11.
    ASSERT_EQ(lines.size(), 12u) << r.out;
    std::vector<json> s;
    for (auto& l : lines)
        s.push_back(json::parse(l));
    // Dialogs and panels are overlays and leave the screen's name alone: from index 4 on it stays
    // "game", although the exit dialog and the volume panel open and close meanwhile.
    const char* screens[] = {"start", "ins",  "start", "how",  "game", "game",
                             "game",  "game", "game",  "game", "game", "game"};
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_EQ(s[i]["screen"], screens[i]) << "line " << i;
    EXPECT_EQ(s[0]["sounds"], json::array({"bg"}));
    EXPECT_TRUE(s[0]["music"]);
    EXPECT_EQ(s[0]["root"]["netStatus"], 2);
    // back: the dialog, silence; continue: the music again from the top
    EXPECT_TRUE(s[5]["overlays"]["exitDialog"]);
    // Index 5 follows `back` and index 6 the tap on the dialog's conBtn, so the pair shows the
    // dialog opening with the music stopped, then closing with "bg" playing again.
    EXPECT_EQ(s[5]["shell"]["backButOpt"], 1);
    EXPECT_FALSE(s[5]["music"]);
    EXPECT_FALSE(s[6]["overlays"]["exitDialog"]);
    EXPECT_EQ(s[6]["sounds"], json::array({"bg"}));
    // background, then foreground: the dialog with the music still off
    EXPECT_TRUE(s[7]["root"]["sndVar"]);
    EXPECT_FALSE(s[7]["music"]);
    // No `back` was given here: coming to the foreground must itself show the dialog. That is why
    // the script taps conBtn once more before it goes on to the volume panel.
    EXPECT_TRUE(s[8]["overlays"]["exitDialog"]);
    EXPECT_FALSE(s[8]["music"]);
    // the volume panel and its sliders
    EXPECT_TRUE(s[9]["overlays"]["volume"]);
    EXPECT_TRUE(s[9]["shell"]["Pause"]);
    // The two drags end on opposite sides, at x 0 and x 1279, and the state printed after them
    // must hold 0.0 for one volume and 1.0 for the other.
    EXPECT_EQ(s[10]["shell"]["soundVolume"], 0.0);
    EXPECT_EQ(s[10]["shell"]["svol"], 1.0);
    EXPECT_FALSE(s[11]["overlays"]["volume"]);
    // Closing the panel must lift the pause yet leave the volume at the 0.0 the drag gave it.
    EXPECT_FALSE(s[11]["shell"]["Pause"]);
    EXPECT_EQ(s[11]["shell"]["soundVolume"], 0.0) << "volumes stay for the run";
    // Copies of the saved values before the first tap and after the last one, so erasing a key
    // here leaves the parsed lines as they were.
    json before = s[0]["store"], after = s[11]["store"];
    before.erase("gcount"), after.erase("gcount"); // the clock counts while the game is shown
    EXPECT_EQ(after, before) << "the shell alone changes no progress";
}

TEST(Cli, ExitButtonEndsTheScriptWithStatusZero) {
    // `back` opens the exit dialog, whose exitBtn then ends the run. The `state` after it is there
    // to be skipped: had the script gone on, its line would show up in the output.
    RunResult r = runGame(headless("frames 3\nback\ntap gameAll.exitBg.exitBtn\nstate\n"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty()) << "nothing runs after the exit: " << r.out;
}

TEST(Cli, SecondBackLeavesTheApplication) {
    // The first `back` only opens the dialog; the second, given while it is open, ends the run
    // with status 0 before `state` can print.
    RunResult r = runGame(headless("frames 3\nback\nback\nstate\n"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
}

// One faulty script and the part of the error text that identifies its fault. The message is
// searched for within stderr, so a row need not spell out the whole line.
struct ScriptFault {
    const char* label;
    const char* script;
    const char* message;
};
class ScriptFaults : public ::testing::TestWithParam<ScriptFault> {};

TEST_P(ScriptFaults, StopTheScriptWithStatusOneAndSayWhy) {
    RunResult r = runGame(headless(GetParam().script));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // This bears on the "unresolved" row, whose script goes on to tap playbtn and print the state.
    // That tap leads to the "how" screen, so finding it in the output would mean the script ran
    // past its fault.
    EXPECT_EQ(r.out.find("\"screen\":\"how\""), std::string::npos) << "nothing after the fault";
}

// In "unresolved" the bad path stands on the second line, after `frames 3`, hence the ":2:" in its
// message. In "invisible" the path does exist, but the exit dialog holding the button has not been
// opened. "point" gives one number where a pair or a path is wanted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptFaults,
    ::testing::Values(
        ScriptFault{"unresolved", "frames 3\ntap gameAll.nothere\ntap gameAll.playbtn\nstate\n",
                    "script.txt:2: path \"gameAll.nothere\" does not resolve"},
        ScriptFault{"invisible", "frames 3\ntap gameAll.exitBg.conBtn\n",
                    "\"gameAll.exitBg.conBtn\" is not visible"},
        ScriptFault{"command", "frames 3\njump 1 2\n", "unknown command \"jump\""},
        ScriptFault{"point", "tap 10\n", "a point is two numbers X Y or one instance path"},
        ScriptFault{"wait", "wait soon\n", "wait takes milliseconds"}),
    cases::byName);

// `@PlayButton` finds an instance by its class and `*` stands in for the parent's name. The two
// taps must lead to the same screens, "how" and then "game", as the plain names playbtn and
// skipbtn do in the shell's walk.
TEST(Cli, PathsMatchClassesAndWildcards) {
    RunResult r =
        runGame(headless("frames 3\ntap gameAll.@PlayButton\nstate\ntap *.skipbtn\nstate\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = r.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0])["screen"], "how");
    EXPECT_EQ(json::parse(lines[1])["screen"], "game");
}

// What the start-up benchmark times: with ESCAPE_ROOM_FIRST_PRESENT_ONLY a headless run goes
// as far as its first frame (drawn, then the run ends at once with status 0), no shorter and no
// further, wherever that frame comes in the script.
TEST(Cli, FirstPresentOnlyEndsAHeadlessRunAtItsFirstFrame) {
    // Each row puts the first frame at another place. In the second, two `state` lines come before
    // `frames 3` and one after it, so 2 are printed. In the third, a run going on past its first
    // frame would reach a shot into a folder that does not exist.
    const struct {
        const char* script;
        size_t lines; // state lines printed before the first frame
    } cases[] = {
        {"state\nframes 1\nstate\n", 1},
        {"state\nstate\nframes 3\nstate\n", 2},
        {"frames 1\nshot /nonexistent-folder/first.png\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        RunResult r = runGame(headless(c.script), {}, 60, {"ESCAPE_ROOM_FIRST_PRESENT_ONLY=1"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.lines().size(), c.lines) << r.out;
        // An exact match, so that even a complaint about the third row's shot, which must never be
        // tried, fails the test.
        EXPECT_EQ(r.err, "");
    }
}

TEST(Cli, ShotWritesAPngOfTheStageSize) {
    // Creates the file empty just to have a path; the bytes checked below can then only come from
    // the run.
    std::string png = writeTemp("shot.png", "");
    RunResult r = runGame({"--headless", "--size", "640x400", "--script",
                           writeTemp("shot.txt", "frames 3\nshot " + png + "\n"), "--probe-url",
                           "http://127.0.0.1:9/x"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string data = readAll(png);
    // Stops the test on a short file, because the header fields read below reach up to byte 23.
    ASSERT_GT(data.size(), 24u);
    // A PNG starts with a byte that is no letter, followed by these three.
    EXPECT_EQ(data.substr(1, 3), "PNG");
    // Reads four bytes as a big-endian number. For 640 they are 00 00 02 80, giving 2 << 8 = 512
    // plus 128. The casts matter where char is signed: 0x80 would otherwise widen to -128 and set
    // all the higher bits.
    auto be32 = [&](size_t at) {
        return (unsigned char)data[at] << 24 | (unsigned char)data[at + 1] << 16 |
               (unsigned char)data[at + 2] << 8 | (unsigned char)data[at + 3];
    };
    // The header chunk's data begins at byte 16, after the 8-byte signature and the chunk's 4-byte
    // length and 4-byte type: first the width, then the height.
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 400u);
}

// ---- options are read strictly: one line saying what is wrong, and nothing opens

// Stand-ins in a case's arguments for files made when it runs.
std::string standIn(const std::string& arg) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("er-cli-" + std::to_string(getpid()));
    fs::create_directories(dir);
    if (arg == "SCRIPT") return writeTemp("ok.txt", "frames 1\n");
    if (arg == "FIFO") {
        const fs::path fifo = dir / "fifo.txt";
        // mkfifo fails on an existing path, hence the check. Nothing ever writes to this FIFO, so
        // a game that simply opened it for reading would block instead of reporting an error.
        if (!fs::exists(fifo)) mkfifo(fifo.c_str(), 0600);
        return fifo.string();
    }
    if (arg == "FOLDER") return dir.string();
    if (arg == "MISSING") return (dir / "missing.txt").string();
    // The parent folder is never made, so a file at this path can be neither opened nor created.
    if (arg == "NOFOLDER") return (dir / "no-such-folder" / "frames.txt").string();
    if (arg == "HUGE") { // one byte over what a script may hold, sparse on disk
        const fs::path huge = dir / "huge.txt";
        std::ofstream(huge).close();
        // 16 << 20 is 16777216, the limit quoted in the "ScriptIsTooLarge" message; one more byte
        // is the smallest size that must be refused. Growing the file this way writes no data.
        fs::resize_file(huge, (16u << 20) + 1);
        return huge.string();
    }
    return arg;
}

struct OptionCase {
    const char* label;
    std::vector<std::string> args;
    int status; // 2: a mistake in the options; 1: a file that cannot be used
    std::string message;
};
class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, AreRefusedInOneLineWithoutOpeningAnything) {
    const OptionCase& c = GetParam();
    std::vector<std::string> args;
    for (const auto& a : c.args)
        args.push_back(standIn(a));
    // Without a display: a run that went on to open a window would say so.
    RunResult r = runGame(args, {"DISPLAY", "WAYLAND_DISPLAY"}, 60);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Counts line ends, so the message must be a single line and must be ended by a newline.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    // The "ControlBytes" row passes a raw escape byte; the message must show it as the text \x1b,
    // so that it cannot act on the terminal.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "control bytes are escaped";
    // The "LongToken" row passes an option of 100002 bytes, which must come back shortened, with a
    // note of how many more bytes there were.
    EXPECT_LT(r.err.size(), 1000u) << "long values are cut";
    // With no display to be had, a run that got as far as its window would mention it; its absence
    // shows that the refusal came first.
    EXPECT_EQ(r.err.find("display"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

// Sizes are tried just outside both ends of 1 to 16384, with 0 and 16385, and with twenty digits,
// too many for a 64-bit integer. "ScriptNameIsAnOption" makes sure that the next option is not
// swallowed as a file name. Rows with status 1 have valid options but name a file that cannot be
// used, so they need a complete, otherwise correct command line to get that far.
INSTANTIATE_TEST_SUITE_P(
    Cases, Options,
    ::testing::Values(
        OptionCase{"SizeWithJunk",
                   {"--size", "100x100junk"},
                   2,
                   "--size \"100x100junk\" is not WxH with whole sides from 1 to 16384"},
        OptionCase{"SizeZero", {"--size", "0x100"}, 2, "--size \"0x100\" is not WxH"},
        OptionCase{"SizeNegative", {"--size", "100x-5"}, 2, "--size \"100x-5\" is not WxH"},
        OptionCase{"SizeOverflow", {"--size", "99999999999999999999x100"}, 2, "is not WxH"},
        OptionCase{"SizeTooLarge", {"--size", "16385x100"}, 2, "is not WxH"},
        OptionCase{"SizeFraction", {"--size", "100.5x100"}, 2, "is not WxH"},
        OptionCase{"SizeOneNumber", {"--size", "1280"}, 2, "is not WxH"},
        OptionCase{"SizeMissing", {"--size"}, 2, "--size needs WxH"},
        OptionCase{"TimeoutWithJunk",
                   {"--http-timeout-ms", "5abc"},
                   2,
                   "--http-timeout-ms \"5abc\" is not whole milliseconds from 1 to 600000"},
        OptionCase{"TimeoutZero", {"--http-timeout-ms", "0"}, 2, "is not whole milliseconds"},
        OptionCase{"TimeoutNegative", {"--http-timeout-ms", "-1"}, 2, "is not whole milliseconds"},
        OptionCase{"TimeoutOverflow",
                   {"--http-timeout-ms", "99999999999999999999"},
                   2,
                   "is not whole milliseconds"},
        OptionCase{"ScriptWithoutHeadless",
                   {"--script", "SCRIPT"},
                   2,
                   "--script runs only with --headless"},
        OptionCase{"HeadlessWithoutScript", {"--headless"}, 2, "--headless needs --script FILE"},
        OptionCase{"ScriptNameIsAnOption", {"--script", "--headless"}, 2, "--script needs a file"},
        OptionCase{"ScriptTwice",
                   {"--headless", "--script", "SCRIPT", "--script", "SCRIPT"},
                   2,
                   "\"--script\" is given twice"},
        OptionCase{
            "SizeTwice", {"--size", "10x10", "--size", "20x20"}, 2, "\"--size\" is given twice"},
        OptionCase{"Unknown", {"--frobnicate"}, 2, "unknown option \"--frobnicate\""},
        OptionCase{"Stray", {"play"}, 2, "unexpected argument \"play\""},
        OptionCase{"ControlBytes", {"--\x1b[2Jwipe"}, 2, "unknown option \"--\\x1b[2Jwipe\""},
        OptionCase{"LongToken", {"--" + std::string(100000, 'y')}, 2, "more bytes)"},
        OptionCase{"SheetWithHeadless",
                   {"--headless", "--sheet", "Symbol30_3", "x.png"},
                   2,
                   "--sheet goes with neither --headless nor --fullscreen"},
        OptionCase{"ScriptIsADevice",
                   {"--headless", "--script", "/dev/zero"},
                   1,
                   "cannot read the script \"/dev/zero\": is not a regular file"},
        OptionCase{"ScriptIsAFifo",
                   {"--headless", "--script", "FIFO"},
                   1,
                   "fifo.txt\": is not a regular file"},
        OptionCase{"ScriptIsAFolder",
                   {"--headless", "--script", "FOLDER"},
                   1,
                   "\": is not a regular file"},
        OptionCase{"ScriptIsMissing",
                   {"--headless", "--script", "MISSING"},
                   1,
                   "missing.txt\": No such file or directory"},
        OptionCase{"FrameLogMissing",
                   {"--headless", "--script", "SCRIPT", "--frame-log"},
                   2,
                   "--frame-log needs a file"},
        OptionCase{"FrameLogTwice",
                   {"--frame-log", "a.txt", "--frame-log", "b.txt"},
                   2,
                   "\"--frame-log\" is given twice"},
        OptionCase{"FrameLogWithSheet",
                   {"--sheet", "Symbol30_3", "x.png", "--frame-log", "a.txt"},
                   2,
                   "--frame-log goes with a window or --headless, not --sheet"},
        OptionCase{"FrameLogInNoFolder",
                   {"--headless", "--script", "SCRIPT", "--frame-log", "NOFOLDER"},
                   1,
                   "cannot write the frame log \""},
        OptionCase{"FrameLogIsAFolder",
                   {"--headless", "--script", "SCRIPT", "--frame-log", "FOLDER"},
                   1,
                   "cannot write the frame log \""},
        // Said before a window is asked for: the run has no display, and says nothing of it.
        OptionCase{"FrameLogOfAWindowInNoFolder",
                   {"--frame-log", "NOFOLDER"},
                   1,
                   "no-such-folder/frames.txt\": "},
        OptionCase{"ScriptIsTooLarge",
                   {"--headless", "--script", "HUGE"},
                   1,
                   "huge.txt\": is larger than 16777216 bytes"}),
    cases::byName);

// The counterpart of the refusals above: the largest side, the smallest side and the longest
// time-out are each accepted, and the picture really gets that size.
TEST(Cli, StrictOptionsStillTakeEveryLegalValue) {
    std::string png = writeTemp("edge.png", "");
    RunResult r = runGame({"--headless", "--size", "16384x1", "--http-timeout-ms", "600000",
                           "--script", writeTemp("edge.txt", "frames 1\nshot " + png + "\n"),
                           "--probe-url", "http://127.0.0.1:9/x"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string data = readAll(png);
    ASSERT_GT(data.size(), 24u);
    // The length 8 is needed because the text begins with a zero byte, where a plain C string
    // would end. 16384 is 0x4000, so the width is 00 00 40 00 and the height 00 00 00 01.
    EXPECT_EQ(data.substr(16, 8), std::string("\0\0\x40\0\0\0\0\x01", 8)) << "16384 x 1";
}

// ---- a sound file that is a device, a FIFO or a folder is no sound; the game runs on

class UnusableSound : public ::testing::TestWithParam<const char*> {};

TEST_P(UnusableSound, IsLeftOutWithoutBlocking) {
    namespace fs = std::filesystem;
    // As a std::string, the comparisons below compare the text; on the bare pointers they would
    // compare addresses.
    const std::string kind = GetParam();
    const fs::path dir =
        fs::temp_directory_path() / ("er-sounds-" + std::to_string(getpid()) + kind);
    // Starts from an empty folder, since copying onto files left there by an earlier run would
    // fail.
    fs::remove_all(dir);
    fs::create_directories(dir / "sounds");
    const fs::path assets = fs::path(SOURCE_DIR) / "assets";
    // A link is enough for the library. When the folder is removed at the end, only the link goes,
    // not the real library behind it.
    fs::create_directory_symlink(assets / "library", dir / "library");
    // Copies: sounds are read only from inside the asset folder, a link out of it is no sound.
    for (const auto& e : fs::directory_iterator(assets / "sounds"))
        fs::copy_file(e.path(), dir / "sounds" / e.path().filename());
    // The music, which the start screen plays at once, is the unusable file.
    const fs::path music = dir / "sounds" / "bg.wav";
    // The copied music has to go first: neither a link, a FIFO nor a folder can be created over an
    // existing file.
    fs::remove(music);
    if (kind == "device") fs::create_symlink("/dev/zero", music);
    if (kind == "fifo") {
        // Without the FIFO the music would merely be missing, which is another case, so the test
        // stops here.
        ASSERT_EQ(mkfifo(music.c_str(), 0600), 0);
    }
    if (kind == "folder") fs::create_directory(music);

    // The first `state` is taken on the start screen, where the music would play; the second after
    // a tap in the game that changes the view and plays a sound of its own.
    RunResult r = runGame({"--headless", "--assets", dir.string(), "--script",
                           writeTemp("sound.txt", "frames 3\nstate\ntap gameAll.playbtn\ntap "
                                                  "gameAll.skipbtn\nwait 2600\ntap "
                                                  "gameAll.games.rightbtn\nstate\n"),
                           "--probe-url", "http://127.0.0.1:9/x"},
                          {}, 60);
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = r.lines();
    ASSERT_EQ(lines.size(), 2u) << r.out;
    const json first = json::parse(lines[0]), second = json::parse(lines[1]);
    // With a usable file this list holds "bg", as the shell's walk expects of its first line.
    EXPECT_EQ(first["sounds"], json::array()) << "no music to start";
    EXPECT_FALSE(first["music"]);
    EXPECT_EQ(second["view"], "f1") << "the game goes on";
    // The exact list proves two things: the arrow's sound plays, and the music has not joined in
    // later.
    EXPECT_EQ(second["sounds"], json::array({"Arrowsnd"})) << "the other sounds still play";
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnusableSound, ::testing::Values("device", "fifo", "folder"),
                         cases::byName);

// ---- a broken library stops before any window, naming the file and the problem

struct LibraryCase {
    // Also part of the test folder's name, which keeps the cases apart.
    const char* label;
    const char* file; // written into library/ (nullptr: no library folder)
    const char* content;
    // Searched for within stderr; the path of the faulty file is checked separately.
    const char* message;
};
class BrokenLibrary : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(BrokenLibrary, StopsWithOneClearMessageAndStatusOne) {
    namespace fs = std::filesystem;
    const LibraryCase& c = GetParam();
    fs::path dir = fs::temp_directory_path() / ("er-lib-" + std::to_string(getpid()) + c.label);
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (c.file) {
        fs::create_directories(dir / "library");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the game reads it.
        std::ofstream(dir / "library" / c.file) << c.content;
    }
    // The library is parsed while the window opens. Without a display it must still fail on
    // the library, not on the window; with a window opened meanwhile (SDL's offscreen driver,
    // asked for by name) it closes it and says only what is wrong with the library.
    RunResult noDisplay =
        runGame({"--assets", dir.string()}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    // Here the window can open, so the fault is found with a window present; in the run above it
    // is found with none. Both must end alike.
    RunResult window = runGame({"--assets", dir.string()}, {"DISPLAY", "WAYLAND_DISPLAY"}, 240,
                               {"SDL_VIDEODRIVER=offscreen"});
    for (const RunResult* r : {&noDisplay, &window}) {
        EXPECT_EQ(r->status, 1);
        EXPECT_NE(r->err.find(c.message), std::string::npos) << r->err;
        // The case without a library folder has no file to name; its message speaks of the folder.
        if (c.file) {
            EXPECT_NE(r->err.find((dir / "library" / c.file).string()), std::string::npos)
                << r->err;
        }
        EXPECT_EQ(r->err.find("display"), std::string::npos) << r->err;
        std::istringstream lines(r->err);
        // Only lines with the game's own prefix are counted, which lets other lines through in the
        // run without a display.
        int ours = 0;
        for (std::string l; std::getline(lines, l);)
            ours += l.rfind("escape-room:", 0) == 0;
        EXPECT_EQ(ours, 1) << "one message: " << r->err;
    }
    // Probing for a display, SDL's drivers may have their own say; with a window there is none.
    EXPECT_EQ(std::count(window.err.begin(), window.err.end(), '\n'), 1)
        << "one message: " << window.err;
    fs::remove_all(dir);
}

// "malformed" breaks off inside a list. In "placesItself" Main places Loop and Loop places Main, a
// circle reported from Loop's side as Loop > Main > Loop. "undefined" and "rootIsAShape" are valid
// JSON whose contents break the library's rules.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLibrary,
    ::testing::Values(
        LibraryCase{"missing", nullptr, "", "the asset library folder is missing"},
        LibraryCase{"malformed", "screens.json", "{\"root\": \"Main\", \"symbols\": [",
                    "malformed JSON"},
        LibraryCase{
            "undefined", "root.json",
            R"({"root": "Main", "symbols": {"Main": {"layers": [[{"symbol": "Gone", "name": "gameAll"}]]}}})",
            "places \"Gone\", which no file of the library defines"},
        LibraryCase{"placesItself", "root.json",
                    R"({"root": "Main", "symbols": {"Main": {"layers": [[{"symbol": "Loop"}]]},
                "Loop": {"layers": [[{"symbol": "Main"}]]}}})",
                    "symbol Loop: places itself (Loop > Main > Loop)"},
        LibraryCase{
            "rootIsAShape", "root.json",
            R"({"root": "Main", "symbols": {"Main": {"shape": [{"rect": [0, 0, 5, 5], "fill": "#000000"}]}}})",
            "symbol Main: the root symbol must be a clip, not a shape"}),
    cases::byName);

// A file that only defines symbols is parsed when they are first needed: its fault stops the
// game then, in one line, as a fault found at load does.
TEST(Cli, AFaultOfAFileParsedOnceNeededStopsWithOneMessageAndStatusOne) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("er-lib-" + std::to_string(getpid()) + "late");
    fs::remove_all(dir);
    fs::create_directories(dir / "library");
    // This file is sound in itself: it names the root and places Late, which makes the game look
    // for that symbol in the other file.
    std::ofstream(dir / "library" / "root.json")
        << R"({"root": "Start", "symbols": {"Start": {"layers": [[{"symbol": "Late"}]]}}})";
    // With no "root" of its own, this file only defines symbols. Its fault is a string where true
    // or false is required.
    std::ofstream(dir / "library" / "room.json")
        << R"({"symbols": {"Late": {"frames": 2, "mouseChildren": "yes"}}})";
    auto args = headless("frames 1\nstate\n");
    args.insert(args.end(), {"--assets", dir.string()});
    RunResult r = runGame(args);
    // Cleans up before the checks, so a failed one leaves nothing behind; from here on `dir` only
    // serves to spell the expected path.
    fs::remove_all(dir);
    EXPECT_EQ(r.status, 1);
    // The script's `state` would print a line, so empty output shows that the run stopped before
    // reaching it.
    EXPECT_EQ(r.out, "");
    // Compared whole rather than searched, which rules out a second message and fixes the order:
    // the library prefix, the file, the symbol, the fault.
    EXPECT_EQ(r.err, "escape-room: asset library: " + (dir / "library" / "room.json").string() +
                         ": symbol Late: \"mouseChildren\" must be true or false, not a string\n");
}

TEST(Cli, NoDisplaySaysSoAndPointsToHeadless) {
    // SDL_VIDEODRIVER is dropped too, because it could name a driver that needs no display, such
    // as the offscreen one, and the window would then open.
    RunResult r = runGame({"--probe-url", "http://127.0.0.1:9/x"},
                          {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

TEST(Cli, SheetRendersEveryFrameOfASymbol) {
    std::string png = writeTemp("sheet.png", "");
    RunResult r = runGame({"--sheet", "Symbol30_3", png});
    ASSERT_EQ(r.status, 0) << r.err;
    // The file was created empty, so its size shows that the run wrote a picture into it.
    EXPECT_GT(readAll(png).size(), 1000u);
    // A symbol the library does not have must end with status 1 and be named in the message.
    r = runGame({"--sheet", "NoSuchSymbol", png});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("NoSuchSymbol"), std::string::npos) << r.err;
}

} // namespace
