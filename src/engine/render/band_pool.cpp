#include "engine/render/band_pool.h"

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif
#include <system_error>

namespace eng::detail {

namespace {

// The cores this process may run on (those it is pinned to, where it is).
int usableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    return int(std::thread::hardware_concurrency());
}

// The page has no threads: every band is drawn on the caller's.
int helpersFor(int cores) {
#ifdef __EMSCRIPTEN__
    cores = 1;
#endif
#if defined(__GLIBC__)
    // The helpers allocate little and briefly (cairo's masks and edges): an arena of its own for
    // each would keep some megabytes more resident for the whole run.
    if (cores > 1) mallopt(M_ARENA_MAX, 1);
#endif
    return std::clamp(cores - 1, 0, BandPool::kMostHelpers);
}

} // namespace

BandPool& BandPool::shared() {
    static BandPool pool(helpersFor(usableCores()));
    return pool;
}

BandPool::BandPool(int helpers) : helpers_(std::max(helpers, 0)) {}

BandPool::~BandPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

int BandPool::take() {
    return next_ < jobs_ ? next_++ : -1;
}

void BandPool::run(int jobs, const std::function<void(int)>& job) {
    if (jobs <= 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (threads_.empty() && helpers_ > 0) {
        try {
            for (int i = 0; i < helpers_; ++i)
                threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            helpers_ = int(threads_.size()); // as many as could be started
        }
    }
    job_ = &job;
    jobs_ = jobs;
    next_ = 0;
    unfinished_ = jobs;
    ++batch_;
    lock.unlock();
    wake_.notify_all();
    lock.lock();
    for (int i = take(); i >= 0; i = take()) {
        lock.unlock();
        job(i);
        lock.lock();
        --unfinished_;
    }
    done_.wait(lock, [this] { return unfinished_ == 0; });
    job_ = nullptr;
    jobs_ = 0;
}

void BandPool::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    unsigned seen = batch_;
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || (batch_ != seen && next_ < jobs_); });
        if (stopping_) return;
        seen = batch_;
        for (int i = take(); i >= 0; i = take()) {
            const std::function<void(int)>& job = *job_;
            lock.unlock();
            job(i);
            lock.lock();
            if (--unfinished_ == 0) done_.notify_all();
        }
    }
}

} // namespace eng::detail
