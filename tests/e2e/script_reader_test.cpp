// The script reader on the running game: commands it refuses (NaN, infinities, absurd waits,
// counts, points and stage sizes), with the script's name and line in one escaped line, and
// the same commands at the edges of what is legal.
#include "game/harness.h"

#include <cmath>
#include <sstream>

namespace {

// Plays short scripts through eng::runScript on the game that SetUp starts, and checks the
// returned status, the error text and what the stage or the clock shows afterwards. Refusals are
// rows of one table, each expecting status 1 and a single error line that begins with the script's
// name and the number of the refused line. The tests of legal commands take values at the limits,
// or listen to the stage's events under the name "test" and compare what arrived. Those listeners
// write into local variables, so each such test takes them off at its end.
struct ScriptCase {
    const char* label;
    std::string script;
    int status;
    std::string message; // the error line's start, for a refused script
};

class ScriptReader : public GameTest {
  protected:
    void SetUp() override { startGame(); }
    // Runs `script` as the file "s.txt"; the error stream is kept in `err`.
    int run(const std::string& script, const std::string& name = "s.txt") {
        std::ostringstream out, errs;
        eng::ScriptHooks hooks;
        const int status = eng::runScript(*game, script, name, hooks, out, errs);
        // Replaced on each run, not added to, so a test that runs several scripts sees the errors
        // of the last one only.
        err = errs.str();
        return status;
    }
    std::string err;
};

TEST_F(ScriptReader, RefusesWhatCannotBeMeantOnTheLineThatSaysIt) {
    // This text stops just before the quoted token, which each row adds for itself; the four below
    // are shared by their rows unchanged.
    const std::string range = "a coordinate is a number from -100000 to 100000, not ";
    const std::string size = "resize takes a width and a height, whole pixels 1 to 16384";
    const std::string keys = "key takes one of Escape, Left, Right, Down, Return, space, Menu";
    const std::string notches = "wheel takes a point and whole notches from -100 to 100";
    const std::string fingers = "touch takes a finger 1 to 10, down, move or up, and a point";
    // The number of tokens decides which complaint is due: "tap nan" is one token and is looked up
    // as a path, while "tap 5 nan" is a bad point. Likewise "wheel 10 20" is expected to fail on
    // its point, not on its notches. The multi-line rows begin with a legal "frames 1", so the
    // number in their message has to be that of the later line.
    const ScriptCase cases[] = {
        {"wait NaN", "wait nan\n", 1, "s.txt:1: wait takes milliseconds from 0 to 3600000"},
        {"wait infinity", "wait inf\n", 1, "s.txt:1: wait takes milliseconds"},
        {"wait overflowing", "wait 1e400\n", 1, "s.txt:1: wait takes milliseconds"},
        {"wait negative", "wait -1\n", 1, "s.txt:1: wait takes milliseconds"},
        {"wait over an hour", "wait 3600001\n", 1, "s.txt:1: wait takes milliseconds"},
        {"wait two numbers", "wait 5 6\n", 1, "s.txt:1: wait takes milliseconds"},
        {"wait hexadecimal", "wait 0x10\n", 1, "s.txt:1: wait takes milliseconds"},
        {"frames NaN", "frames nan\n", 1, "s.txt:1: frames takes a whole count from 0 to 1000000"},
        {"frames fraction", "frames 2.5\n", 1, "s.txt:1: frames takes a whole count"},
        {"frames too many", "frames 1000001\n", 1, "s.txt:1: frames takes a whole count"},
        {"frames negative", "frames -1\n", 1, "s.txt:1: frames takes a whole count"},
        {"drag far away", "drag 0 0 1e9 1e9\n", 1, "s.txt:1: " + range + "\"1e9\""},
        {"tap infinite", "tap 1e309 5\n", 1, "s.txt:1: " + range + "\"1e309\""},
        {"tap negative infinity", "tap 5 -inf\n", 1, "s.txt:1: " + range + "\"-inf\""},
        {"tap NaN as a name", "tap nan\n", 1, "s.txt:1: path \"nan\" does not resolve"},
        {"tap half a point", "tap 5 nan\n", 1,
         "s.txt:1: a point is two numbers X Y or one instance path"},
        {"resize NaN", "resize nan 100\n", 1, "s.txt:1: " + size},
        {"resize infinite", "resize inf inf\n", 1, "s.txt:1: " + size},
        {"resize huge", "resize 1e308 100\n", 1, "s.txt:1: " + size},
        {"resize past int", "resize 3e9 100\n", 1, "s.txt:1: " + size},
        {"resize past the limit", "resize 100 16385\n", 1, "s.txt:1: " + size},
        {"resize zero", "resize 0 100\n", 1, "s.txt:1: " + size},
        {"resize fraction", "resize 100.5 100\n", 1, "s.txt:1: " + size},
        {"resize one side", "resize 100\n", 1, "s.txt:1: " + size},
        {"key without a name", "key\n", 1, "s.txt:1: " + keys},
        {"key of no such name", "key F13\n", 1, "s.txt:1: " + keys},
        {"key named in the wrong case", "key left\n", 1, "s.txt:1: " + keys},
        {"two keys", "key Left Right\n", 1, "s.txt:1: " + keys},
        {"wheel without notches", "wheel 10 20\n", 1,
         "s.txt:1: a point is two numbers X Y or one instance path"},
        {"wheel without a point", "wheel 3\n", 1, "s.txt:1: " + notches},
        {"wheel half a notch", "wheel 10 20 0.5\n", 1, "s.txt:1: " + notches},
        {"wheel of too many notches", "wheel 10 20 101\n", 1, "s.txt:1: " + notches},
        {"wheel NaN", "wheel 10 20 nan\n", 1, "s.txt:1: " + notches},
        {"wheel far away", "wheel 1e9 20 1\n", 1, "s.txt:1: " + range + "\"1e9\""},
        {"touch alone", "touch\n", 1, "s.txt:1: " + fingers},
        {"touch the mouse's number", "touch 0 down 5 5\n", 1, "s.txt:1: " + fingers},
        {"touch an eleventh finger", "touch 11 down 5 5\n", 1, "s.txt:1: " + fingers},
        {"touch half a finger", "touch 1.5 down 5 5\n", 1, "s.txt:1: " + fingers},
        {"touch a NaN finger", "touch nan down 5 5\n", 1, "s.txt:1: " + fingers},
        {"touch of no such step", "touch 1 hover 5 5\n", 1, "s.txt:1: " + fingers},
        {"touch without a point", "touch 1 down\n", 1, "s.txt:1: touch takes 1 point"},
        {"touch two points", "touch 1 down 5 5 6 6\n", 1, "s.txt:1: touch takes 1 point"},
        {"touch far away", "touch 1 down 1e9 5\n", 1, "s.txt:1: " + range + "\"1e9\""},
        {"a finger that is not down moves", "touch 2 move 5 5\n", 1,
         "s.txt:1: finger 2 is not down"},
        {"a finger that is not down lifts", "touch 10 up 5 5\n", 1,
         "s.txt:1: finger 10 is not down"},
        {"the line counts blanks and comments", "frames 1\n\n# a note\nwait soon\n", 1,
         "s.txt:4: wait takes milliseconds"},
        {"control bytes are escaped", "jump\x1b[2J\x07 1 2\n", 1,
         "s.txt:1: unknown command \"jump\\x1b[2J\\x07\""},
        {"a long token is cut", "tap " + std::string(60000, 'a') + "\n", 1, "s.txt:1: path \"aaaa"},
        {"a line of 10 MB", "frames 1\ntap " + std::string(10 << 20, 'a') + "\n", 1,
         "s.txt:2: the line is longer than 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The rows share one game, so the pointer and the stage size are compared with their
        // values just before the row, not with fixed ones. The clock is left out, because the
        // legal "frames 1" that opens two of the rows may advance it.
        const eng::Point before = game->stage().pointer();
        const int w = game->stage().stageWidth(), h = game->stage().stageHeight();
        EXPECT_EQ(run(c.script), c.status);
        // A match at position 0 is a test for a prefix, so a row may give only the start of its
        // message. The printed text is cut to 300 characters to keep a failure readable.
        EXPECT_EQ(err.rfind(c.message, 0), 0u) << err.substr(0, 300);
        // Exactly one newline, and it is the last character: together these two checks show that
        // nothing from the script broke the message into several lines.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line";
        EXPECT_EQ(err.back(), '\n');
        // A raw escape byte in the message would be obeyed by a terminal that shows it; the row
        // with control bytes expects it spelt out as \x1b.
        EXPECT_EQ(err.find('\x1b'), std::string::npos);
        // The row with a token of 60000 letters depends on this: its message starts by quoting the
        // token but has to stop long before its end.
        EXPECT_LT(err.size(), 1000u) << "cut, not echoed whole";
        // A refused command does nothing.
        EXPECT_EQ(game->stage().pointer().x, before.x);
        EXPECT_EQ(game->stage().pointer().y, before.y);
        EXPECT_EQ(game->stage().stageWidth(), w);
        EXPECT_EQ(game->stage().stageHeight(), h);
    }
}

// The name is escaped like the token. A newline in it would otherwise split the error in two; it
// comes out as the hexadecimal form \x0a.
TEST_F(ScriptReader, NamesTheScriptEscaped) {
    EXPECT_EQ(run("jump\n", "bad\nname\x1b.txt"), 1);
    EXPECT_EQ(err, "bad\\x0aname\\x1b.txt:1: unknown command \"jump\"\n");
}

TEST_F(ScriptReader, TakesTheEdgesOfWhatIsLegal) {
    eng::Clock& clock = game->clock();
    // A wait may have a fraction or a plus sign, whereas the table of refusals has "frames 2.5"
    // turned down. Frames are counted in time too: three of them advance the clock by three times
    // kFrameMs.
    const struct {
        const char* script;
        double advancesMs;
    } waits[] = {{"wait 0\n", 0},
                 {"wait 250.5\n", 250.5},
                 {"wait +40\n", 40},
                 {"frames 0\n", 0},
                 {"frames 3\n", 3 * eng::kFrameMs}};
    for (const auto& w : waits) {
        SCOPED_TRACE(w.script);
        // Time adds up over the rows, so only the difference is compared, with a small tolerance
        // for floating-point sums.
        const double t0 = clock.now();
        EXPECT_EQ(run(w.script), 0) << err;
        EXPECT_NEAR(clock.now() - t0, w.advancesMs, 1e-6);
    }

    // Both ends of the legal range for a side, 1 and 16384, and an ordinary size; 16385 is among
    // the refusals.
    const struct {
        const char* script;
        int w, h;
    } sizes[] = {
        {"resize 1 1\n", 1, 1}, {"resize 16384 2\n", 16384, 2}, {"resize 640 400\n", 640, 400}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.script);
        EXPECT_EQ(run(s.script), 0) << err;
        EXPECT_EQ(game->stage().stageWidth(), s.w);
        EXPECT_EQ(game->stage().stageHeight(), s.h);
    }
}

TEST_F(ScriptReader, KeysAndTheWheelReachTheGameAsTheWindowGivesThem) {
    std::vector<int> keys;
    std::vector<std::pair<int, eng::Point>> turns;
    game->stage().on("key", "test", [&](eng::Event& e) { keys.push_back(e.key); });
    game->stage().on("wheel", "test", [&](eng::Event& e) { turns.push_back({e.wheel, e.stage}); });
    EXPECT_EQ(run("key Left\nkey Right\nkey Down\nkey Return\nkey space\nkey Menu\n"), 0) << err;
    // Return and space both arrive as KeyAccept, hence two of them in a row for six different
    // names.
    EXPECT_EQ(keys, (std::vector<int>{eng::KeyLeft, eng::KeyRight, eng::KeyDown, eng::KeyAccept,
                                      eng::KeyAccept, eng::KeyMenu}));
    EXPECT_EQ(run("wheel 100 200 -3\nwheel gameAll.playbtn 100\nwheel 5 5 -100\n"), 0) << err;
    // A path given in place of a point stands for the centre of the object's visible bounds on the
    // stage, so the expected position is worked out from the button itself.
    const eng::Point play =
        eng::resolvePath(*game, "gameAll.playbtn", &err)->visibleStageBounds().centre();
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_EQ(turns[0].first, -3);
    EXPECT_EQ(turns[0].second.x, 100);
    EXPECT_EQ(turns[0].second.y, 200);
    EXPECT_EQ(turns[1].first, 100);
    EXPECT_EQ(turns[1].second.x, play.x);
    EXPECT_EQ(turns[1].second.y, play.y);
    EXPECT_EQ(turns[2].first, -100);
    EXPECT_EQ(game->stage().pointer().x, 5) << "the wheel turns where the pointer stands";
    // The listener is still on, so the earlier keys are cleared first. Escape has a run of its own
    // because it opens the exit dialog, which the state below must show.
    keys.clear();
    EXPECT_EQ(run("key Escape\n"), 0) << err;
    EXPECT_EQ(keys, std::vector<int>{eng::KeyBack}) << "Escape is the back key";
    EXPECT_TRUE(state()["overlays"]["exitDialog"]);
    game->stage().off("key", "test");
    game->stage().off("wheel", "test");
}

TEST_F(ScriptReader, AFingerComesDownOnceMovesAndLiftsOnceBesideTheMouse) {
    std::vector<std::string> seen;
    for (const char* type : {"press", "move", "release"})
        game->stage().on(type, "test", [&seen, type](eng::Event& e) {
            seen.push_back(std::string(type) + " " + std::to_string(e.pointer));
        });
    // The third line is refused, but the two before it keep their effect: finger 1 and the mouse
    // are still down when the next script starts.
    EXPECT_EQ(run("touch 1 down 5 5\npress 20 20\ntouch 1 down 6 6\n"), 1);
    EXPECT_EQ(err, "s.txt:3: finger 1 is already down\n");
    EXPECT_TRUE(game->stage().pointerIsDown(1));
    // Finger 1 may move and lift here without coming down again, as the stage holds its state
    // between scripts.
    EXPECT_EQ(run("touch 10 down 7 7\ntouch 1 move 8 8\nrelease 20 20\ntouch 1 up 8 8\n"), 0)
        << err;
    EXPECT_FALSE(game->stage().pointerIsDown(1));
    EXPECT_TRUE(game->stage().pointerIsDown(10));
    EXPECT_EQ(run("touch 1 up 8 8\n"), 1);
    EXPECT_EQ(err, "s.txt:1: finger 1 is not down\n");
    EXPECT_EQ(run("touch 10 up 7 7\n"), 0) << err;
    // Pointer 0 is the mouse. Coming down gives a move and then a press, while lifting gives a
    // release alone. The refused second "down" and second "up" of finger 1 leave no entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"move 1", "press 1", "move 0", "press 0", "move 10",
                                              "press 10", "move 1", "release 0", "release 1",
                                              "release 10"}));
    for (const char* type : {"press", "move", "release"})
        game->stage().off(type, "test");
}

TEST_F(ScriptReader, ADragMovesEveryFewPixelsButNeverMoreThanAThousandTimes) {
    std::vector<eng::Point> moves;
    // The position is read from the stage, not from the event, so the pointer must already have
    // moved when the listeners are called.
    game->stage().on("move", "test",
                     [&](eng::Event&) { moves.push_back(game->stage().pointer()); });
    // Two pixels need one move and 80 pixels take ten, 8 pixels each. The last drag is about
    // 282843 pixels long and is held to 1000 moves of some 283 pixels.
    const struct {
        const char* script;
        size_t moves; // the move to the start, then the drag's own
        eng::Point end;
    } drags[] = {
        {"drag 10 10 12 10\n", 1 + 1, {12, 10}},
        {"drag 0 0 80 0\n", 1 + 10, {80, 0}},
        {"drag -100000 -100000 100000 100000\n", 1 + 1000, {100000, 100000}},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.script);
        moves.clear();
        EXPECT_EQ(run(d.script), 0) << err;
        // A wrong count ends the test here, so back() is not called on an empty vector. The last
        // move has to land on the end point, whatever the size of the steps.
        ASSERT_EQ(moves.size(), d.moves);
        EXPECT_NEAR(moves.back().x, d.end.x, 1e-6);
        EXPECT_NEAR(moves.back().y, d.end.y, 1e-6);
    }
    game->stage().off("move", "test");
}

} // namespace
