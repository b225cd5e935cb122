// The monkey: from a seed, a random stream of events on the whole game in headless mode, from
// the start screen, with checks along the way and at its end; then the solver must still
// finish the game from wherever the stream left it. Every seed runs in a process of its own,
// so a crash is counted (and its sanitizer report shown) and the other seeds go on.
//
//   monkey [--seeds N] [--first-seed S] [--events N] [--jobs N]
//
// One line per seed and a summary; exit status 0 only when every seed passed. A seed that
// fails leaves its stream as a headless script, monkey-seed-S.txt, in the current folder.
#include "monkey/checks.h"
#include "monkey/random_play.h"
#include "monkey/session.h"
#include "monkey/solver.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One event in this many is a step of the walkthrough rather than random input.
constexpr unsigned kGuidedOneIn = 25;

struct Options {
    int seeds = 10;
    unsigned firstSeed = 1;
    int events = 1500;
    int jobs = 1;
};

enum class Outcome { Passed, CheckFailed, Stuck };

struct SeedResult {
    Outcome outcome = Outcome::Passed;
    int events = 0;
    std::string line; // what the seed's line says after its number
};

std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

void keepStream(unsigned seed, const std::string& stream, const std::string& state) {
    std::string name = "monkey-seed-" + std::to_string(seed) + ".txt";
    std::ofstream out(name);
    out << "# The monkey's stream of seed " << seed << ", as a headless script; the state\n"
        << "# where it stopped:\n# " << state << "\n"
        << stream;
}

// Every finger up, every animation over: nothing may be left held or blocked after this.
void settle(Session& s) {
    auto at = [&](eng::Point p) {
        return " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) + "\n";
    };
    std::string lines;
    for (int f = 1; f <= eng::kMaxFingers; ++f)
        if (s.stage().pointerIsDown(f))
            lines += "touch " + std::to_string(f) + " up" + at(s.stage().pointer(f));
    s.run(lines + "release" + at(s.stage().pointer(eng::kMousePointer)) + "wait 5000\n");
}

// Plays one seed to its end in this process.
SeedResult playSeed(std::shared_ptr<eng::Library> lib, unsigned seed, int events) {
    SeedResult r;
    Session s(std::move(lib));
    s.wait(200);
    RandomPlay monkey(s, seed);
    Solver guide(s);
    std::mt19937 guided(seed);
    std::string problem;
    auto check = [&](const std::string& p, const std::string& when) {
        if (problem.empty() && !p.empty()) problem = p + " (" + when + ")";
    };
    for (int i = 0; i < events && problem.empty(); ++i) {
        ++r.events;
        std::string when = "after event " + std::to_string(i + 1);
        if (guided() % kGuidedOneIn == 0) {
            guide.playNextStep();
        } else {
            std::string ev = monkey.next();
            check(s.run(ev.empty() ? "frames 1\n" : ev), when);
        }
        if (s.exited()) check("the game left", when);
        // Every event ends with its fingers up.
        if (MyVar::IsClick) check("the drag flag outlived its release", when);
        check(checks::barCheck(s), when);
        if ((i + 1) % 250 == 0 || i + 1 == events) check(checks::stateProblem(s.state()), when);
        if ((i + 1) % 2000 == 0 && problem.empty()) { // a pause: every animation ends
            settle(s);
            check(checks::settledProblem(s), when + " and a pause");
        }
    }
    if (problem.empty()) {
        settle(s);
        check(checks::settledProblem(s), "once the stream settled");
        check(checks::barCheck(s), "once the stream settled");
    }
    std::string from = s.screen() + (s.screen() == "game" ? " " + s.view() : "") + " with " +
                       std::to_string(Solver::stepsDone()) + " of " +
                       std::to_string(plan::steps().size()) + " steps done";
    if (!problem.empty()) {
        keepStream(seed, s.log(), s.state());
        r.outcome = Outcome::CheckFailed;
        r.line = "check failed: " + problem;
        return r;
    }
    SolveResult solved = Solver(s).run();
    std::string after = checks::stateProblem(s.state());
    if (after.empty() && solved.finished) after = checks::barCheck(s);
    if (!solved.finished) {
        keepStream(seed, s.log(), s.state());
        r.outcome = Outcome::Stuck;
        r.line = "STUCK from " + from + ": " + solved.stuck + "; state " + s.state();
    } else if (!after.empty()) {
        keepStream(seed, s.log(), s.state());
        r.outcome = Outcome::CheckFailed;
        r.line = "check failed at the end: " + after;
    } else {
        r.line = "finished from " + from + " in " + std::to_string(solved.steps) + " steps";
    }
    return r;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        char* end = nullptr;
        long v = std::strtol(argv[++i], &end, 10);
        if (!end || *end || v < 0 || v > 100000000) return false;
        if (a == "--seeds")
            o.seeds = int(v);
        else if (a == "--first-seed")
            o.firstSeed = unsigned(v);
        else if (a == "--events")
            o.events = int(v);
        else if (a == "--jobs" && v >= 1 && v <= 64)
            o.jobs = int(v);
        else
            return false;
    }
    return true;
}

struct Running {
    unsigned seed;
    int fd;
};

} // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        std::cerr << "usage: monkey [--seeds N] [--first-seed S] [--events N] [--jobs N]\n";
        return 2;
    }
    auto lib = eng::Library::load(ASSETS_DIR);
    lib->loadAll(); // parsed once here, shared by every seed's process
    std::cout.setf(std::ios::unitbuf);

    int crashes = 0, failed = 0, stuckStates = 0, completions = 0;
    long eventsPlayed = 0;
    std::map<pid_t, Running> running;
    unsigned next = opt.firstSeed, end = opt.firstSeed + unsigned(opt.seeds);

    auto reap = [&] {
        int status = 0;
        pid_t pid = wait(&status);
        auto it = running.find(pid);
        if (it == running.end()) return;
        Running run = it->second;
        running.erase(it);
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = read(run.fd, buf, sizeof buf)) > 0;)
            text.append(buf, size_t(n));
        close(run.fd);
        std::string seed = "seed " + std::to_string(run.seed) + ": ";
        bool exitedWell = WIFEXITED(status) && WEXITSTATUS(status) <= 2 && !text.empty();
        if (!exitedWell) {
            ++crashes;
            std::cout << seed << "CRASHED ("
                      << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                              : "status " + std::to_string(WEXITSTATUS(status)))
                      << "); replay with --first-seed " << run.seed << " --seeds 1\n";
            return;
        }
        size_t space = text.find(' ');
        long events = std::atol(text.substr(0, space).c_str());
        eventsPlayed += events;
        int outcome = WEXITSTATUS(status);
        if (outcome == 0) ++completions;
        if (outcome == 1) ++failed;
        if (outcome == 2) ++stuckStates;
        std::cout << seed << events << " events, " << text.substr(space + 1) << "\n";
    };

    while (next < end || !running.empty()) {
        if (next < end && int(running.size()) < opt.jobs) {
            int fds[2];
            if (pipe(fds) != 0) return 3;
            unsigned seed = next++;
            pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                alarm(1800); // a seed that hangs is ended and counted as a crash
                SeedResult r = playSeed(lib, seed, opt.events);
                std::string out = std::to_string(r.events) + " " + oneLine(r.line);
                if (write(fds[1], out.data(), out.size()) < 0) _exit(3);
                close(fds[1]);
                std::fflush(nullptr);
                _exit(r.outcome == Outcome::Passed ? 0 : r.outcome == Outcome::CheckFailed ? 1 : 2);
            }
            close(fds[1]);
            if (pid < 0) return 3;
            running[pid] = {seed, fds[0]};
            continue;
        }
        reap();
    }
    std::cout << "seeds " << opt.seeds << ", events " << eventsPlayed << ", crashes " << crashes
              << ", check failures " << failed << ", stuck states " << stuckStates
              << ", solver completions " << completions << "\n";
    return crashes || failed || stuckStates || completions != opt.seeds ? 1 : 0;
}
