// HTTP GET on one libcurl worker thread driving a multi handle. The event thread only queues
// requests and picks up outcomes; the worker never runs game code (apart from the wake-up
// function, which only nudges the event loop). With nothing in flight the worker sleeps until
// it is handed work, so an idle game's network never wakes. libcurl, and all it brings, is
// loaded by the worker, which starts with the first request that may begin (after the game's
// first frame, see Http::hold), so neither start-up nor the event thread waits for it; without
// it every request fails with the loader's reason.
#include "engine/platform/late_library.h"
#include "engine/platform/net.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <utility>
#include <vector>

namespace eng {
namespace {

constexpr int kMaxRedirects = 5;
// Upper bound of one wait of the worker while transfers run (curl's own time-outs and
// curl_multi_wakeup cut it short); with none running it waits for work without a time-out.
constexpr int kWorkerWaitMs = 500;

#ifndef ESCAPE_ROOM_CURL_SONAME
#define ESCAPE_ROOM_CURL_SONAME "libcurl.so.4"
#endif
#define CURL_FUNCTIONS(X)                                                                          \
    X(global_init, curl_global_init)                                                               \
    X(easy_init, curl_easy_init)                                                                   \
    X(easy_cleanup, curl_easy_cleanup)                                                             \
    X(easy_setopt, curl_easy_setopt)                                                               \
    X(easy_getinfo, curl_easy_getinfo)                                                             \
    X(easy_strerror, curl_easy_strerror)                                                           \
    X(multi_init, curl_multi_init)                                                                 \
    X(multi_cleanup, curl_multi_cleanup)                                                           \
    X(multi_add_handle, curl_multi_add_handle)                                                     \
    X(multi_remove_handle, curl_multi_remove_handle)                                               \
    X(multi_perform, curl_multi_perform)                                                           \
    X(multi_poll, curl_multi_poll)                                                                 \
    X(multi_wakeup, curl_multi_wakeup)                                                             \
    X(multi_info_read, curl_multi_info_read)

struct Curl {
    CURL_FUNCTIONS(ESCAPE_ROOM_LATE_MEMBER)
};

// libcurl's functions, set up for the whole process once; nullptr with the reason in *why.
const Curl* curlLibrary(std::string* why) {
    static const LateTable<Curl> table(ESCAPE_ROOM_CURL_SONAME, [](LateLibrary& lib, Curl& fns) {
        CURL_FUNCTIONS(ESCAPE_ROOM_LATE_RESOLVE)
    });
    const Curl* curl = table.get(why);
    if (!curl) return nullptr;
    static const bool initialised = curl->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) {
        *why = "curl_global_init failed";
        return nullptr;
    }
    return curl;
}

// One transfer, owned by the worker from the moment it picks the request up.
struct Transfer {
    const Curl* curl = nullptr;
    uint64_t id = 0;
    CURL* easy = nullptr;
    HttpOptions options;
    std::string body;
    bool tooBig = false;
    bool redirects = false; // the response being read names a Location to follow
    long stoppedAt = 0;     // the status a status-only transfer stopped at (0: not stopped)
    char error[CURL_ERROR_SIZE] = {};
};

bool startsNoCase(const char* data, size_t n, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= n || std::tolower(static_cast<unsigned char>(data[i])) != prefix[i]) return false;
    return true;
}

// Returning anything but the byte count aborts the transfer with CURLE_WRITE_ERROR.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->options.statusOnly) {
        // A body of a response whose headers did not stop the transfer (one that named a
        // redirect curl did not take): its status is the answer.
        t->curl->easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->stoppedAt);
        return 0;
    }
    if (n > t->options.maxBody - t->body.size()) {
        t->tooBig = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

// A status-only transfer stops at the blank line that ends the headers of the final response:
// not an interim 1xx, nor a redirect that curl goes on to follow.
size_t readHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (!t->options.statusOnly) return n;
    if (startsNoCase(data, n, "http/")) t->redirects = false; // a new response begins
    if (startsNoCase(data, n, "location:")) t->redirects = true;
    bool blank = n == 0 || data[0] == '\r' || data[0] == '\n';
    if (!blank) return n;
    long status = 0;
    t->curl->easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || (status >= 300 && status <= 399 && t->redirects)) return n;
    t->stoppedAt = status;
    return 0;
}

class CurlHttp final : public Http {
  public:
    // Nothing of libcurl's is touched until the first request: the worker starts then.
    explicit CurlHttp(long timeoutMs) : timeoutMs_(timeoutMs > 0 ? timeoutMs : 1) {}

    ~CurlHttp() override {
        if (!worker_.joinable()) return;
        {
            std::lock_guard lock(mu_);
            stop_ = true;
        }
        wakeWorker();
        worker_.join();
        for (auto& [id, t] : running_) {
            curl_->multi_remove_handle(multi_, t->easy);
            curl_->easy_cleanup(t->easy);
        }
        running_.clear();
        if (multi_) curl_->multi_cleanup(multi_);
    }

    using Http::get;
    uint64_t get(const std::string& url, const HttpOptions& options,
                 std::function<void(const HttpResult&)> done) override {
        uint64_t id = nextId_++;
        waiting_[id] = std::move(done);
        {
            std::lock_guard lock(mu_);
            incoming_.push_back({id, url, options});
        }
        if (!held_) startWorker();
        wakeWorker();
        return id;
    }

    void cancel(uint64_t request) override {
        if (waiting_.erase(request) == 0) return;
        {
            std::lock_guard lock(mu_);
            for (auto it = incoming_.begin(); it != incoming_.end(); ++it) {
                if (it->id == request) {
                    incoming_.erase(it);
                    return; // the worker never saw it
                }
            }
            cancels_.push_back(request);
        }
        wakeWorker();
    }

    size_t inFlight() const override { return waiting_.size(); }

    // Waits only while something is in flight: with nothing outstanding no outcome can come,
    // and the caller is better off back in its own loop at once.
    int poll(int waitMs) override {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        int delivered = 0;
        for (;;) {
            std::vector<Outcome> ready;
            {
                std::unique_lock lock(mu_);
                if (outcomes_.empty() && waitMs > 0 && !waiting_.empty())
                    cv_.wait_until(lock, deadline, [this] { return !outcomes_.empty(); });
                ready.assign(std::make_move_iterator(outcomes_.begin()),
                             std::make_move_iterator(outcomes_.end()));
                outcomes_.clear();
            }
            for (auto& o : ready) {
                // A handler may cancel or start other requests: look each one up afresh.
                auto it = waiting_.find(o.id);
                if (it == waiting_.end()) continue; // cancelled meanwhile
                auto done = std::move(it->second);
                waiting_.erase(it);
                if (done) done(o.result);
                ++delivered;
            }
            if (delivered > 0 || waitMs <= 0 || waiting_.empty() ||
                std::chrono::steady_clock::now() >= deadline)
                return delivered;
        }
    }

    void setWakeup(std::function<void()> wake) override {
        std::lock_guard lock(mu_);
        wake_ = std::move(wake);
    }

    void hold() override { held_ = true; }
    void release() override {
        held_ = false;
        if (!waiting_.empty()) startWorker();
    }

  private:
    struct Request {
        uint64_t id;
        std::string url;
        HttpOptions options;
    };
    struct Outcome {
        uint64_t id;
        HttpResult result;
    };

    // The worker waits on `work_` while nothing runs and in curl_multi_poll otherwise.
    // The worker, with the first request that may begin; it loads libcurl itself.
    void startWorker() {
        if (worker_.joinable()) return;
        worker_ = std::thread([this] { run(); });
        pthread_setname_np(worker_.native_handle(), "http worker");
    }

    // Before the worker has its multi handle it has not begun waiting in curl_multi_poll.
    void wakeWorker() {
        work_.notify_one();
        if (ready_.load(std::memory_order_acquire)) curl_->multi_wakeup(multi_);
    }

    // ---- worker thread ----

    void run() {
        std::string why;
        curl_ = curlLibrary(&why);
        if (curl_) {
            multi_ = curl_->multi_init();
            if (!multi_) why = "curl_multi_init failed";
        }
        if (!multi_) return refuseAll("no network (" + why + ")");
        ready_.store(true, std::memory_order_release);
        for (;;) {
            std::vector<Request> start;
            std::vector<uint64_t> drop;
            {
                std::unique_lock lock(mu_);
                if (running_.empty())
                    work_.wait(lock,
                               [this] { return stop_ || !incoming_.empty() || !cancels_.empty(); });
                if (stop_) return;
                start.assign(incoming_.begin(), incoming_.end());
                incoming_.clear();
                drop.swap(cancels_);
            }
            for (uint64_t id : drop)
                abort(id);
            for (auto& r : start)
                begin(r);

            int still = 0;
            curl_->multi_perform(multi_, &still);
            collect();
            if (!running_.empty()) curl_->multi_poll(multi_, nullptr, 0, kWorkerWaitMs, nullptr);
        }
    }

    // Without libcurl: every request fails at once with `why`, said once on stderr as well.
    void refuseAll(const std::string& why) {
        std::fprintf(stderr, "network: %s\n", why.c_str());
        for (;;) {
            std::vector<Request> refused;
            {
                std::unique_lock lock(mu_);
                work_.wait(lock, [this] { return stop_ || !incoming_.empty(); });
                if (stop_) return;
                refused.assign(incoming_.begin(), incoming_.end());
                incoming_.clear();
                cancels_.clear();
            }
            for (auto& r : refused) {
                HttpResult res;
                res.error = why;
                publish(r.id, std::move(res));
            }
        }
    }

    void begin(const Request& r) {
        auto t = std::make_unique<Transfer>();
        t->id = r.id;
        t->options = r.options;
        t->curl = curl_;
        t->easy = curl_->easy_init();
        if (!t->easy) {
            HttpResult res;
            res.error = "could not start the request";
            publish(r.id, std::move(res));
            return;
        }
        CURL* e = t->easy;
        curl_->easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_->easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_->easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
        curl_->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // One time-out for the whole exchange: a server that drips its answer a byte at a time
        // is cut off like one that never answers.
        curl_->easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs_);
        curl_->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs_);
        // An announced length over the limit fails before any body is read; a status-only
        // request stops before the body, whatever its length.
        if (!t->options.statusOnly)
            curl_->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                               static_cast<curl_off_t>(t->options.maxBody));
        curl_->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""); // whatever this libcurl decodes
        curl_->easy_setopt(e, CURLOPT_USERAGENT, "EscapeRoom/1.0");
        curl_->easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
        curl_->easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_->easy_setopt(e, CURLOPT_HEADERFUNCTION, readHeader);
        curl_->easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_->easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
        curl_->easy_setopt(e, CURLOPT_PRIVATE, t.get());
        if (curl_->multi_add_handle(multi_, e) != CURLM_OK) {
            curl_->easy_cleanup(e);
            HttpResult res;
            res.error = "could not start the request";
            publish(r.id, std::move(res));
            return;
        }
        running_[r.id] = std::move(t);
    }

    void abort(uint64_t id) {
        auto it = running_.find(id);
        if (it == running_.end()) return; // finished already; poll() drops its outcome
        curl_->multi_remove_handle(multi_, it->second->easy);
        curl_->easy_cleanup(it->second->easy);
        running_.erase(it);
    }

    void collect() {
        int left = 0;
        while (CURLMsg* msg = curl_->multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            if (!t) continue;
            publish(t->id, finish(*t, msg->data.result));
            CURL* e = t->easy;
            curl_->multi_remove_handle(multi_, e);
            curl_->easy_cleanup(e);
            running_.erase(t->id);
        }
    }

    HttpResult finish(Transfer& t, CURLcode code) {
        HttpResult res;
        curl_->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &res.status);
        if (code == CURLE_WRITE_ERROR && t.stoppedAt > 0) {
            res.status = t.stoppedAt; // stopped on purpose once the status was known
            code = CURLE_OK;
        }
        if (code != CURLE_OK) {
            if (t.tooBig || code == CURLE_FILESIZE_EXCEEDED)
                res.error = bodyLimitText(t.options.maxBody);
            else if (code == CURLE_OPERATION_TIMEDOUT)
                res.error = std::string("timed out: ") +
                            (t.error[0] ? t.error : curl_->easy_strerror(code));
            else
                res.error = t.error[0] ? t.error : curl_->easy_strerror(code);
            return res;
        }
        res.body = std::move(t.body);
        res.ok = res.status >= 200 && res.status <= 399;
        if (!res.ok) res.error = "HTTP status " + std::to_string(res.status);
        return res;
    }

    void publish(uint64_t id, HttpResult result) {
        std::function<void()> wake;
        {
            std::lock_guard lock(mu_);
            outcomes_.push_back({id, std::move(result)});
            wake = wake_;
        }
        cv_.notify_all();
        if (wake) wake();
    }

    const long timeoutMs_;
    // Set by the worker before it serves anything; ready_ once both are there.
    const Curl* curl_ = nullptr;
    CURLM* multi_ = nullptr;
    std::atomic<bool> ready_{false};

    // Event thread only.
    uint64_t nextId_ = 1;
    bool held_ = false;
    std::map<uint64_t, std::function<void(const HttpResult&)>> waiting_;

    // Shared, under mu_.
    std::mutex mu_;
    std::condition_variable cv_;   // an outcome came (poll waits on it)
    std::condition_variable work_; // a request came or the client goes (the idle worker waits)
    bool stop_ = false;
    std::deque<Request> incoming_;
    std::vector<uint64_t> cancels_;
    std::deque<Outcome> outcomes_;
    std::function<void()> wake_;

    // Worker only.
    std::map<uint64_t, std::unique_ptr<Transfer>> running_;

    std::thread worker_; // started with the first request, joined before the rest goes
};

} // namespace

std::unique_ptr<Http> makeCurlHttp(long timeoutMs) {
    return std::make_unique<CurlHttp>(timeoutMs);
}

} // namespace eng
