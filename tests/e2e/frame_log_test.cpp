// The frame log of a headless run (`--frame-log FILE`): its plain fill first, then one line for
// each frame the run drew as a window draws it, with the pixels it redrew and the view it
// showed; and a run with the log plays exactly as one without it.
#include "engine/run/frame_log.h"
#include "run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

constexpr int kW = 640, kH = 384;
const std::string kEnterRoom = "frames 3\ntap gameAll.playbtn\nwait 300\ntap gameAll.skipbtn\n"
                               "wait 3000\n";

struct Logged {
    RunResult run;
    double fillMs = -1;
    std::string firstLine;
    std::vector<eng::LoggedFrame> frames;
};

Logged logged(const std::string& name, const std::string& script) {
    const std::string log = writeTemp(name + ".log", "");
    Logged l;
    l.run = runGame({"--headless", "--size", std::to_string(kW) + "x" + std::to_string(kH),
                     "--script", writeTemp(name + ".txt", script), "--frame-log", log,
                     "--probe-url", "http://127.0.0.1:9/amfphp/gateway.php"});
    const std::string text = readAll(log);
    l.firstLine = text.substr(0, text.find('\n'));
    l.frames = eng::readFrameLog(text, &l.fillMs);
    return l;
}

// What the frames logged after the script's first `after` milliseconds must show.
struct LogCase {
    const char* label;
    std::string script;
    double afterMs;                 // frames from this time on the clock are checked
    std::vector<std::string> views; // the views they show, in order, each once or more
    long long minPixels, maxPixels; // the pixels each of them redrew
    bool noneAfter;                 // none at all
};
void PrintTo(const LogCase& c, std::ostream* os) {
    *os << c.label;
}
class FrameLogOf : public ::testing::TestWithParam<LogCase> {};

TEST_P(FrameLogOf, AHeadlessRunIsTheFillThenEachDrawnFrame) {
    const LogCase& c = GetParam();
    Logged l = logged(c.label, c.script);
    ASSERT_EQ(l.run.status, 0) << l.run.err;
    ASSERT_EQ(l.firstLine.rfind("fill ", 0), 0u) << l.firstLine;
    EXPECT_GT(l.fillMs, 0);
    ASSERT_FALSE(l.frames.empty());
    EXPECT_EQ(l.frames[0].view, "-") << "the start screen is off the play screen";
    EXPECT_EQ(l.frames[0].pixels, kW * kH) << "the first picture is the whole stage";
    std::vector<std::string> views;
    const long long after = (long long)(c.afterMs * 30 / 1000);
    for (size_t i = 0; i < l.frames.size(); ++i) {
        const eng::LoggedFrame& f = l.frames[i];
        EXPECT_GE(f.ms, 0);
        if (i > 0) {
            EXPECT_GE(f.frame, l.frames[i - 1].frame) << "frames in the clock's order";
        }
        if (f.frame < after) continue;
        if (views.empty() || views.back() != f.view) views.push_back(f.view);
        EXPECT_GE(f.pixels, c.minPixels) << "frame " << f.frame << " of " << f.view;
        EXPECT_LE(f.pixels, c.maxPixels) << "frame " << f.frame << " of " << f.view;
    }
    if (c.noneAfter)
        EXPECT_TRUE(views.empty())
            << "a run at rest draws nothing; the first after rest shows " << views.front();
    else
        EXPECT_EQ(views, c.views);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FrameLogOf,
    ::testing::Values(
        // The start screen, once drawn, has nothing to draw for seconds.
        LogCase{"RestingOnTheStartScreen", "frames 3\nwait 5000\n", 500, {}, 0, 0, true},
        // The right arrow shows the next wall: its first frame redraws the whole stage under
        // the new view's name; then only the clock's tick, a sliver of the stage, each second.
        LogCase{"ATapOnTheRightArrow",
                kEnterRoom + "tap gameAll.games.rightbtn\nwait 300\nwait 2000\n",
                3400 + 1,
                {"f1"},
                1,
                kW* kH,
                false},
        LogCase{"RestingOnAWall",
                kEnterRoom + "wait 300\nwait 3000\n",
                3400,
                {"main"},
                1,
                kW* kH / 20,
                false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FrameLog, ATapThatChangesTheViewRedrawsTheStageUnderTheNewName) {
    Logged l = logged("turn", kEnterRoom + "tap gameAll.games.rightbtn\nwait 300\n" +
                                  "tap gameAll.games.leftbtn\nwait 300\n");
    ASSERT_EQ(l.run.status, 0) << l.run.err;
    std::vector<std::pair<std::string, long long>> turns; // the first frame of each view shown
    for (size_t i = 1; i < l.frames.size(); ++i)
        if (l.frames[i].view != l.frames[i - 1].view)
            turns.push_back({l.frames[i].view, l.frames[i].pixels});
    const std::vector<std::pair<std::string, long long>> want = {
        {"main", kW * kH}, {"f1", kW * kH}, {"main", kW * kH}};
    EXPECT_EQ(turns, want);
}

TEST(FrameLog, LeavesTheRunAsItPlaysWithoutIt) {
    // The whole game: its pauses are split at the frame where the game comes to rest, and
    // every frame is drawn; the state lines are those of a run without the log.
    const std::string script = readAll(std::string(SOURCE_DIR) + "/tests/e2e/whole_game.txt");
    Logged with = logged("whole", script);
    RunResult without =
        runGame({"--headless", "--size", std::to_string(kW) + "x" + std::to_string(kH), "--script",
                 writeTemp("whole-plain.txt", script), "--probe-url",
                 "http://127.0.0.1:9/amfphp/gateway.php"});
    ASSERT_EQ(without.status, 0) << without.err;
    ASSERT_EQ(with.run.status, 0) << with.run.err;
    EXPECT_EQ(with.run.lines(), without.lines());
    EXPECT_GT(with.frames.size(), 100u);
}

TEST(FrameLog, TheHelpNamesTheOption) {
    RunResult r = runGame({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--headless --script FILE [--size WxH] [--save FILE] [--frame-log FILE]"),
              std::string::npos)
        << r.out;
}

} // namespace
