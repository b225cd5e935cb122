// How often the threads of a process gave up the processor, as the kernel counts it: each
// thread's voluntary and involuntary context switches, read from /proc.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/types.h>

struct ThreadSwitches {
    std::string name;   // the thread's name (its comm)
    long voluntary = 0; // it waited: a wake-up
    long preempted = 0; // the processor was taken from it
    long switches() const { return voluntary + preempted; }
};

// Every thread of process `pid` now, by thread id.
inline std::map<long, ThreadSwitches> threadSwitches(pid_t pid) {
    std::map<long, ThreadSwitches> out;
    std::error_code ec;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        ThreadSwitches t;
        std::ifstream comm(task.path() / "comm");
        std::getline(comm, t.name);
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                t.voluntary = std::stol(line.substr(strlen("voluntary_ctxt_switches:")));
            if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                t.preempted = std::stol(line.substr(strlen("nonvoluntary_ctxt_switches:")));
        }
        out[std::stol(task.path().filename().string())] = t;
    }
    return out;
}

// The switches of each thread between two counts; a thread that came meanwhile counts all of
// its own.
inline std::map<long, ThreadSwitches> switchesSince(const std::map<long, ThreadSwitches>& before,
                                                    const std::map<long, ThreadSwitches>& after) {
    std::map<long, ThreadSwitches> out = after;
    for (auto& [id, t] : out)
        if (auto it = before.find(id); it != before.end()) {
            t.voluntary -= it->second.voluntary;
            t.preempted -= it->second.preempted;
        }
    return out;
}
