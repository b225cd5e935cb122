// HTTP GET on one libcurl worker thread driving a multi handle. The event thread only queues
// requests and picks up outcomes; the worker never runs game code (apart from the wake-up
// function, which only nudges the event loop). With nothing in flight the worker sleeps until
// it is handed work, so an idle game's network never wakes.
#include "engine/platform/net.h"

#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace eng {
namespace {

constexpr int kMaxRedirects = 5;
// Upper bound of one wait of the worker while transfers run (curl's own time-outs and
// curl_multi_wakeup cut it short); with none running it waits for work without a time-out.
constexpr int kWorkerWaitMs = 500;

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("curl_global_init failed");
    });
}

// One transfer, owned by the worker from the moment it picks the request up.
struct Transfer {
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
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->stoppedAt);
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
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || (status >= 300 && status <= 399 && t->redirects)) return n;
    t->stoppedAt = status;
    return 0;
}

class CurlHttp final : public Http {
  public:
    explicit CurlHttp(long timeoutMs) : timeoutMs_(timeoutMs > 0 ? timeoutMs : 1) {
        globalInit();
        multi_ = curl_multi_init();
        if (!multi_) throw std::runtime_error("curl_multi_init failed");
        worker_ = std::thread([this] { run(); });
        pthread_setname_np(worker_.native_handle(), "http worker");
    }

    ~CurlHttp() override {
        {
            std::lock_guard lock(mu_);
            stop_ = true;
        }
        wakeWorker();
        worker_.join();
        for (auto& [id, t] : running_) {
            curl_multi_remove_handle(multi_, t->easy);
            curl_easy_cleanup(t->easy);
        }
        running_.clear();
        curl_multi_cleanup(multi_);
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
    void wakeWorker() {
        work_.notify_one();
        curl_multi_wakeup(multi_);
    }

    // ---- worker thread ----

    void run() {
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
            curl_multi_perform(multi_, &still);
            collect();
            if (!running_.empty()) curl_multi_poll(multi_, nullptr, 0, kWorkerWaitMs, nullptr);
        }
    }

    void begin(const Request& r) {
        auto t = std::make_unique<Transfer>();
        t->id = r.id;
        t->options = r.options;
        t->easy = curl_easy_init();
        if (!t->easy) {
            HttpResult res;
            res.error = "could not start the request";
            publish(r.id, std::move(res));
            return;
        }
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // One time-out for the whole exchange: a server that drips its answer a byte at a time
        // is cut off like one that never answers.
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs_);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs_);
        // An announced length over the limit fails before any body is read; a status-only
        // request stops before the body, whatever its length.
        if (!t->options.statusOnly)
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                             static_cast<curl_off_t>(t->options.maxBody));
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""); // whatever this libcurl decodes
        curl_easy_setopt(e, CURLOPT_USERAGENT, "EscapeRoom/1.0");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, readHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
            curl_easy_cleanup(e);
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
        curl_multi_remove_handle(multi_, it->second->easy);
        curl_easy_cleanup(it->second->easy);
        running_.erase(it);
    }

    void collect() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            if (!t) continue;
            publish(t->id, finish(*t, msg->data.result));
            CURL* e = t->easy;
            curl_multi_remove_handle(multi_, e);
            curl_easy_cleanup(e);
            running_.erase(t->id);
        }
    }

    static HttpResult finish(Transfer& t, CURLcode code) {
        HttpResult res;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &res.status);
        if (code == CURLE_WRITE_ERROR && t.stoppedAt > 0) {
            res.status = t.stoppedAt; // stopped on purpose once the status was known
            code = CURLE_OK;
        }
        if (code != CURLE_OK) {
            if (t.tooBig || code == CURLE_FILESIZE_EXCEEDED)
                res.error = bodyLimitText(t.options.maxBody);
            else if (code == CURLE_OPERATION_TIMEDOUT)
                res.error =
                    std::string("timed out: ") + (t.error[0] ? t.error : curl_easy_strerror(code));
            else
                res.error = t.error[0] ? t.error : curl_easy_strerror(code);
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
    CURLM* multi_ = nullptr;

    // Event thread only.
    uint64_t nextId_ = 1;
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

    std::thread worker_; // started once everything above exists, joined before it goes
};

} // namespace

std::unique_ptr<Http> makeCurlHttp(long timeoutMs) {
    return std::make_unique<CurlHttp>(timeoutMs);
}

} // namespace eng
