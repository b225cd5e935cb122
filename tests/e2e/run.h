// Runs the game's executable with arguments (no shell) and collects its output and status.
// A run that has not ended after `limitSeconds` is killed: its test fails instead of hanging.
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Spawns the game with its standard output and error going to two files in the temporary folder,
// polls it until it ends or the limit passes, then reads both files back and deletes them. With
// files in place of pipes the child cannot block on a full pipe while the parent only polls.
// Scripts for a run are put on disk first by writeTemp, whose returned path goes into the
// arguments.
extern char** environ;

struct RunResult {
    int status = -1; // -1: it did not run, or was killed for running too long
    std::string out, err;
    // A final newline adds no empty entry: "a\nb\n" gives two lines, and empty output gives none.
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);)
            v.push_back(l);
        return v;
    }
};

inline std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// `unsetEnv` names variables the child must not see (DISPLAY, ...); `setEnv` adds NAME=value
// entries to what it sees.
inline RunResult runGame(std::vector<std::string> args, std::vector<std::string> unsetEnv = {},
                         int limitSeconds = 240, std::vector<std::string> setEnv = {}) {
    namespace fs = std::filesystem;
    // The process id keeps parallel test processes apart, the counter successive runs within one
    // process.
    static int n = 0;
    fs::path base = fs::temp_directory_path() /
                    ("er-run-" + std::to_string(getpid()) + "-" + std::to_string(++n));
    std::string outPath = base.string() + ".out", errPath = base.string() + ".err";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        bool drop = false;
        // The "=" belongs to the compared prefix, so unsetting DISPLAY leaves a variable such as
        // DISPLAY_X alone.
        for (auto& u : unsetEnv)
            if (kv.rfind(u + "=", 0) == 0) drop = true;
        // An inherited value of the same name goes first, so that the child does not get two
        // entries for one name.
        for (auto& set : setEnv)
            if (kv.rfind(set.substr(0, set.find('=') + 1), 0) == 0) drop = true;
        if (!drop) env.push_back(kv);
    }
    env.insert(env.end(), setEnv.begin(), setEnv.end());
    args.insert(args.begin(), GAME_BINARY);
    // These pointers lead into the strings of `args` and `env`, so neither vector may change
    // before the spawn.
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    RunResult r;
    bool killed = false;
    if (posix_spawn(&pid, GAME_BINARY, &fa, nullptr, argv.data(), envp.data()) == 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
        int st = 0;
        pid_t done = 0;
        while ((done = waitpid(pid, &st, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done == pid) {
            // A death by signal is told as shells tell it: signal 11 gives 139.
            r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        } else {
            kill(pid, SIGKILL);
            // Waiting again reaps the child and makes sure it has stopped writing before its files
            // are read; `status` stays -1.
            waitpid(pid, &st, 0);
            killed = true;
        }
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = readAll(outPath);
    r.err = readAll(errPath);
    if (killed) r.err += "\n[killed: still running after " + std::to_string(limitSeconds) + " s]";
    fs::remove(outPath);
    fs::remove(errPath);
    return r;
}

inline std::string writeTemp(const std::string& name, const std::string& text) {
    auto p = std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name);
    std::ofstream(p) << text;
    return p.string();
}
