// Headless input scripts: one command a line, `#` comments. Points are stage pixels or a
// dotted instance path from the root (`gameAll.playbtn`, `@Class` for the first visible child
// of that authored class, `*` for any one level): the centre of that object's visible bounds.
#pragma once

#include "engine/run/runtime.h"

#include <deque>
#include <functional>
#include <iosfwd>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace eng {

struct ScriptHooks {
    std::function<std::string()> state; // one line of JSON
    std::function<bool(const std::string& png, std::string* error)> shot;
    // The player's pause, a `wait` of kPlayerPauseMs or more: asked after each of its frames
    // (from the first on) until it answers true, once the game rests and whatever a window
    // would do while idle is done. Left empty, a wait is only time passing.
    std::function<bool()> pause;
};

// A wait this long is a player pausing between taps, as people do.
constexpr double kPlayerPauseMs = 300;

// A script played in shares of the thread's time: it keeps its place (the line, and what is
// left of a command that takes time: a wait, frames, a drag or a swipe), so that a web page can
// hand the browser its turn between shares. Played in one share, it is runScript.
class ScriptRun {
  public:
    ScriptRun(Runtime& rt, const std::string& text, std::string name, ScriptHooks hooks,
              std::ostream& out, std::ostream& err);

    // Plays on until the script is over (true) or `slice` ends (false), between two commands
    // or between two frames of one.
    bool play(const TimeSlice& slice = {});
    bool over() const { return status_.has_value(); }
    // Once over: 0 at the end, the game's exit code, or 1 after a message on `err` for a bad
    // command, a path that does not resolve or an object that is not visible.
    int status() const { return status_.value_or(1); }
    // After a share that ended short: the real milliseconds worth waiting before the next
    // (more than 0 while the game's time waits for the network to catch up).
    double waitMs() const { return waitMs_; }

  private:
    // Time to move on by, then what happens after it (a drag's next move, a swipe's end).
    struct Step {
        double ms;
        std::function<void()> after;
    };
    // Reads and acts on one line; false after a message for a line that is refused.
    bool command(const std::string& line);
    // What is left of a player's pause that ends at `end` on the clock: a frame at a time
    // until the pause hook has had its turn, then the rest at once.
    void pauseUntil(double end, bool asked);
    void end(int status) { status_ = status; }

    Runtime& rt_;
    std::istringstream in_;
    std::string name_;
    ScriptHooks hooks_;
    std::ostream& out_;
    std::ostream& err_;
    int lineNo_ = 0;
    std::deque<Step> steps_;        // what is left of the command in progress
    std::optional<double> stepEnd_; // where the clock goes for the first of them, once begun
    bool commandDone_ = false;      // a command has ended: the exit is looked for
    std::optional<int> status_;
    double waitMs_ = 0;
};

// Runs a script to its end, to an error, or until the game asks to exit. Returns the process
// status, as ScriptRun::status.
int runScript(Runtime& rt, const std::string& text, const std::string& name,
              const ScriptHooks& hooks, std::ostream& out, std::ostream& err);

// The words of one script line, its `#` comment left out: the command, then its arguments.
std::vector<std::string> scriptWords(std::string line);

// Resolves a dotted path from the root clip. Sets *error and returns nullptr when it does not
// resolve or its object is not visible.
DisplayObject* resolvePath(Runtime& rt, const std::string& path, std::string* error);

} // namespace eng
