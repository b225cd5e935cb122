// HTTP GET through the browser's fetch (emscripten's fetch library, on XMLHttpRequest). The
// browser runs the transfers on its own; outcomes are queued by its callbacks, which run on
// the page's one thread between frames, and delivered to the game only by poll(). Redirects
// are the browser's to follow; a request the other server does not allow across origins ends
// as a failure without a status, like a refused one.
#include "engine/platform/net.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
#include <map>
#include <utility>

namespace eng {
namespace {

class FetchHttp;

bool& mayWait() {
    static bool on = false;
    return on;
}

// Who is waiting for each transfer the browser runs; a transfer no longer listed (cancelled,
// or its client gone) ends unheard.
struct Waiting {
    FetchHttp* http;
    uint64_t id;
    HttpOptions options;
};
std::map<emscripten_fetch_t*, Waiting>& waiting() {
    static std::map<emscripten_fetch_t*, Waiting> w;
    return w;
}

// "1 MB", "64 KB" or "100 bytes", for the message of a body that is too long.
std::string sizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

class FetchHttp final : public Http {
  public:
    explicit FetchHttp(long timeoutMs) : timeoutMs_(timeoutMs > 0 ? timeoutMs : 1) {}
    ~FetchHttp() override {
        for (auto it = waiting().begin(); it != waiting().end();) {
            if (it->second.http != this) {
                ++it;
                continue;
            }
            emscripten_fetch_t* f = it->first;
            it = waiting().erase(it);
            emscripten_fetch_close(f);
        }
    }

    uint64_t get(const std::string& url, const HttpOptions& options,
                 std::function<void(const HttpResult&)> done) override {
        const uint64_t id = ++lastId_;
        callbacks_[id] = std::move(done);
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(timeoutMs_);
        attr.onsuccess = &FetchHttp::ended;
        attr.onerror = &FetchHttp::ended;
        emscripten_fetch_t* f = emscripten_fetch(&attr, url.c_str());
        if (!f) {
            HttpResult res;
            res.error = "could not start the request";
            outcomes_.push_back({id, std::move(res)});
        } else {
            waiting()[f] = {this, id, options};
        }
        return id;
    }

    void cancel(uint64_t request) override {
        callbacks_.erase(request);
        for (auto it = waiting().begin(); it != waiting().end(); ++it)
            if (it->second.http == this && it->second.id == request) {
                emscripten_fetch_t* f = it->first;
                waiting().erase(it);
                emscripten_fetch_close(f);
                return;
            }
    }

    size_t inFlight() const override { return callbacks_.size(); }

    // The browser's callbacks run between its turns: in the page's own loop they ran before
    // this turn began, and waiting here would only hold up the page, so `waitMs` is not
    // waited; a script run gives the browser its turn instead (fetchMayWait).
    int poll(int waitMs) override {
        if (waitMs > 0 && mayWait() && outcomes_.empty() && !callbacks_.empty())
            emscripten_sleep(unsigned(waitMs));
        int delivered = 0;
        while (!outcomes_.empty()) {
            auto [id, result] = std::move(outcomes_.front());
            outcomes_.pop_front();
            auto it = callbacks_.find(id);
            if (it == callbacks_.end()) continue; // cancelled
            auto done = std::move(it->second);
            callbacks_.erase(it);
            done(result);
            ++delivered;
        }
        return delivered;
    }

    void setWakeup(std::function<void()> wake) override { wake_ = std::move(wake); }

  private:
    // Success and failure alike: the browser's answer becomes the game's outcome.
    static void ended(emscripten_fetch_t* f) {
        auto it = waiting().find(f);
        if (it == waiting().end()) return; // cancelled while the browser ran it
        Waiting w = it->second;
        waiting().erase(it);
        HttpResult res;
        res.status = f->status;
        if (res.status == 0) {
            res.error = "no answer (refused, timed out, or not allowed across origins)";
        } else if (!w.options.statusOnly && f->numBytes > w.options.maxBody) {
            res.error = "response body larger than " + sizeText(w.options.maxBody);
        } else {
            res.ok = res.status >= 200 && res.status <= 399;
            if (!res.ok)
                res.error = "HTTP status " + std::to_string(res.status);
            else if (!w.options.statusOnly && f->data)
                res.body.assign(f->data, size_t(f->numBytes));
        }
        emscripten_fetch_close(f);
        w.http->outcomes_.push_back({w.id, std::move(res)});
        if (w.http->wake_) w.http->wake_();
    }

    const long timeoutMs_;
    uint64_t lastId_ = 0;
    std::map<uint64_t, std::function<void(const HttpResult&)>> callbacks_;
    std::deque<std::pair<uint64_t, HttpResult>> outcomes_;
    std::function<void()> wake_;
};

} // namespace

void fetchMayWait(bool on) {
    mayWait() = on;
}

std::unique_ptr<Http> makeFetchHttp(long timeoutMs) {
    return std::make_unique<FetchHttp>(timeoutMs);
}

} // namespace eng
