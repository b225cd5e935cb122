// A child process that the test owns: started with its own environment and its output in
// files, waited for with a deadline, and killed and reaped when the test lets go of it, so a
// test that fails leaves nothing running.
#pragma once

#include "run.h"

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The environment of this process with `drop` left out and `add` ("NAME=value") put in.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& add,
                                                const std::vector<std::string>& drop = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        bool keep = true;
        for (auto& name : drop)
            if (kv.rfind(name + "=", 0) == 0) keep = false;
        for (auto& a : add)
            if (kv.rfind(a.substr(0, a.find('=') + 1), 0) == 0) keep = false;
        if (keep) env.push_back(kv);
    }
    env.insert(env.end(), add.begin(), add.end());
    return env;
}

class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { kill(); }

    // Starts `argv[0]` (looked up on PATH) with stdout and stderr in files of their own, in
    // the working folder `cwd` ("" keeps this one). Descriptors opened without close-on-exec
    // are inherited. False when it cannot start.
    bool start(std::vector<std::string> argv, std::vector<std::string> env,
               const std::string& cwd = "") {
        static int n = 0;
        base_ = (std::filesystem::temp_directory_path() /
                 ("er-child-" + std::to_string(getpid()) + "-" + std::to_string(++n)))
                    .string();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, (base_ + ".out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, (base_ + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
        std::vector<char*> a, e;
        for (auto& s : argv)
            a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : env)
            e.push_back(s.data());
        e.push_back(nullptr);
        bool ok = posix_spawnp(&pid_, a[0], &fa, nullptr, a.data(), e.data()) == 0;
        posix_spawn_file_actions_destroy(&fa);
        if (!ok) pid_ = 0;
        return ok;
    }

    // The exit status (128 + signal when killed), or nothing when it still runs at the
    // deadline.
    std::optional<int> waitFor(std::chrono::milliseconds limit) {
        if (status_) return status_;
        if (!pid_) return std::nullopt;
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                return status_;
            }
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    bool running() { return pid_ && !waitFor(std::chrono::milliseconds(0)); }
    pid_t pid() const { return pid_; }

    void kill() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            int st = 0;
            waitpid(pid_, &st, 0);
            status_ = 128 + SIGKILL;
        }
        if (!base_.empty()) {
            std::filesystem::remove(base_ + ".out");
            std::filesystem::remove(base_ + ".err");
        }
        base_.clear();
    }

    std::string out() const { return base_.empty() ? "" : readAll(base_ + ".out"); }
    std::string err() const { return base_.empty() ? "" : readAll(base_ + ".err"); }

  private:
    pid_t pid_ = 0;
    std::optional<int> status_;
    std::string base_;
};

// Runs a short command to its end (in `cwd` when given); nothing when it does not start or
// outlives `limit` (it is killed then).
inline std::optional<RunResult> runCommand(std::vector<std::string> argv,
                                           std::vector<std::string> env,
                                           std::chrono::milliseconds limit,
                                           const std::string& cwd = "") {
    Child c;
    if (!c.start(std::move(argv), std::move(env), cwd)) return std::nullopt;
    auto status = c.waitFor(limit);
    if (!status) return std::nullopt;
    RunResult r;
    r.status = *status;
    r.out = c.out();
    r.err = c.err();
    return r;
}
