// A script played in shares of the thread's time (as the web page plays one between the
// browser's turns) keeps its place inside a wait, frames, a drag or a swipe: cut after every
// frame, it prints what the same script prints in one run, with the clock and the frames where
// one run leaves them.
#include "app/headless_run.h"
#include "game/harness.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

struct Played {
    bool over = false;
    int status = -1;
    std::string out, err;
    double clockMs = 0;
    uint64_t frames = 0;
    int shares = 0;
};

class ScriptShares : public GameTest {
  protected:
    // Plays `script` on a fresh game: in one share, or in shares that each end after a frame
    // (or a command).
    Played play(const std::string& script, bool cutEveryFrame, int maxShares = 1) {
        game.reset();
        startGame();
        std::ostringstream out, err;
        Played p;
        eng::ScriptRun run(*game, script, "s.txt", headlessHooks(*game, nullptr), out, err);
        eng::TimeSlice slice;
        if (cutEveryFrame) slice.over = [] { return true; };
        while (!p.over && p.shares < maxShares) {
            p.over = run.play(slice);
            ++p.shares;
        }
        p.status = run.status();
        p.out = out.str();
        p.err = err.str();
        p.clockMs = game->clock().now();
        p.frames = game->framesTicked();
        return p;
    }
};

std::string wholeGame() {
    std::ifstream in(std::string(SOURCE_DIR) + "/tests/e2e/whole_game.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ScriptShares, CutAfterEveryFramePrintsWhatOneRunPrints) {
    const std::string enter = "frames 3\ntap gameAll.playbtn\ntap gameAll.skipbtn\nwait 2600\n";
    const struct {
        const char* label;
        std::string script;
        int status;
    } cases[] = {
        {"the whole game", wholeGame(), 0},
        {"swipes both ways, frames and a finger",
         enter + "swipe 900 300 200 300\nwait 1500\nstate\nswipe 200 300 900 300\nframes 45\n"
                 "touch 1 down 640 300\nwait 500\ntouch 1 up 640 300\nstate\n",
         0},
        {"a drag, then a refused line", enter + "drag 100 440 640 200\nwait 700\nstate\nbogus\n",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Played whole = play(c.script, false);
        const long commands = long(std::count(c.script.begin(), c.script.end(), '\n'));
        // A share ends after a frame or after a command, no sooner.
        const long mostShares = long(whole.frames) + commands + 1;
        const Played cut = play(c.script, true, int(2 * mostShares));
        EXPECT_LE(cut.shares, mostShares);
        EXPECT_EQ(whole.shares, 1);
        EXPECT_EQ(whole.status, c.status) << whole.err;
        ASSERT_TRUE(cut.over) << "the run in shares did not end";
        EXPECT_EQ(cut.status, whole.status);
        EXPECT_NE(whole.out.find("\"screen\""), std::string::npos) << "no state line";
        EXPECT_EQ(cut.out, whole.out);
        EXPECT_EQ(cut.err, whole.err);
        EXPECT_EQ(cut.clockMs, whole.clockMs);
        EXPECT_EQ(cut.frames, whole.frames);
        // Cut inside its commands, not only between them.
        EXPECT_GT(cut.shares, commands);
    }
}

} // namespace
