// The machine's other cores for drawing: a large redraw (the first picture of a screen, a view
// that replaces the one before) is cut into bands of whole rows, drawn at once on several
// threads. The threads are started on the first large redraw and wait, asleep, for the next.
// In the page, which has no threads, every band is drawn on the caller's.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng::detail {

class BandPool {
  public:
    // The pool of this process: as many helpers as the machine has cores besides the
    // caller's, at most kMostHelpers.
    static BandPool& shared();
    explicit BandPool(int helpers);
    ~BandPool();
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;

    // Threads that draw besides the caller's.
    int helpers() const { return helpers_; }
    // Calls job(0) .. job(jobs - 1), each once, on the helpers and the caller, and returns when
    // all have returned. Jobs must not throw. Not to be called from a job.
    void run(int jobs, const std::function<void(int)>& job);

    static constexpr int kMostHelpers = 7;

  private:
    void work();
    // The next job of the current batch, or -1 when none is left.
    int take();

    int helpers_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int jobs_ = 0, next_ = 0, unfinished_ = 0;
    unsigned batch_ = 0;
    bool stopping_ = false;
};

} // namespace eng::detail
