// HTTP GET through the browser's fetch(). The browser runs the transfers on its own; their
// outcomes are queued by its callbacks, which run on the page's one thread between frames, and
// delivered to the game only by poll(). Each transfer has an AbortController: a cancelled
// request, one that runs past the time-out and a body that grows past its limit are aborted at
// once, so the browser stops reading them. A status-only request ends as soon as its status is
// in. Redirects are the browser's to follow; a request the other server does not allow across
// origins ends as a failure without a status, like a refused one.
#include "engine/platform/net.h"

#include <emscripten.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <utility>

namespace {

// Why a transfer ended without an answer (the `failure` given to httpFetchEnded).
enum Failure { NoFailure = 0, NoAnswer = 1, TimedOut = 2, BodyTooLong = 3 };

// Starts the browser's fetch of `url` as request `id`; when it ends, httpFetchEnded is called
// with its status, its body (in memory from httpBodyBuffer, null for none) and its Failure.
// The URL is read from the game's memory as UTF-8: it is data, never code.
EM_JS(void, startBrowserFetch,
      (double id, const char* urlPtr, double maxBody, int statusOnly, double timeoutMs), {
          var url = UTF8ToString(urlPtr);
          var live = Module.httpTransfers || (Module.httpTransfers = {});
          var controller = new AbortController();
          var over = false;
          var timer = 0;
          function end(status, bytes, failure) {
              if (over) return;
              over = true;
              clearTimeout(timer);
              delete live[id];
              controller.abort();
              var ptr = 0;
              var len = bytes ? bytes.length : 0;
              if (len) {
                  ptr = _httpBodyBuffer(len);
                  if (!ptr) {
                      len = 0;
                      failure = 3;
                  } else {
                      HEAPU8.set(bytes, ptr);
                  }
              }
              _httpFetchEnded(id, status, ptr, len, failure);
          }
          live[id] = function() {
              over = true;
              clearTimeout(timer);
              delete live[id];
              controller.abort();
          };
          timer = setTimeout(
              function() { end(0, null, 2); }, timeoutMs);
          fetch(url, {signal : controller.signal, credentials : "omit", redirect : "follow"})
              .then(function(res) {
                  if (over) return;
                  var ok = res.status >= 200 && res.status <= 399;
                  if (statusOnly || !ok || !res.body) return end(res.status, null, 0);
                  var reader = res.body.getReader();
                  var chunks = [];
                  var total = 0;
                  function pump() {
                      return reader.read().then(function(step) {
                          if (over) return;
                          if (step.done) {
                              var all = new Uint8Array(total);
                              var at = 0;
                              for (var i = 0; i < chunks.length; ++i) {
                                  all.set(chunks[i], at);
                                  at += chunks[i].length;
                              }
                              return end(res.status, all, 0);
                          }
                          total += step.value.length;
                          if (total > maxBody) return end(res.status, null, 3);
                          chunks.push(step.value);
                          return pump();
                      });
                  }
                  return pump();
              })
              .catch(function() { end(0, null, 1); });
      });

// Stops request `id` if it still runs; nothing of it is heard afterwards.
EM_JS(void, abortBrowserFetch, (double id), {
    var live = Module.httpTransfers;
    if (live && live[id]) live[id]();
});

} // namespace

namespace eng {
namespace {

class FetchHttp;

// Which client waits for each request; a request no longer listed (cancelled, or its client
// gone) ends unheard.
std::map<uint64_t, FetchHttp*>& clients() {
    static std::map<uint64_t, FetchHttp*> c;
    return c;
}
uint64_t g_lastId = 0; // ids are unique across clients: a new client never hears an old answer

class FetchHttp final : public Http {
  public:
    explicit FetchHttp(long timeoutMs) : timeoutMs_(timeoutMs > 0 ? timeoutMs : 1) {}
    ~FetchHttp() override {
        for (auto& [id, request] : requests_) {
            clients().erase(id);
            abortBrowserFetch(double(id));
        }
    }

    uint64_t get(const std::string& url, const HttpOptions& options,
                 std::function<void(const HttpResult&)> done) override {
        const uint64_t id = ++g_lastId;
        requests_[id] = {std::move(done), options};
        clients()[id] = this;
        startBrowserFetch(double(id), url.c_str(), double(options.maxBody),
                          options.statusOnly ? 1 : 0, double(timeoutMs_));
        return id;
    }

    void cancel(uint64_t request) override {
        if (!requests_.erase(request)) return;
        clients().erase(request);
        abortBrowserFetch(double(request));
    }

    size_t inFlight() const override { return requests_.size(); }

    // The browser's callbacks run between its turns, never while the game holds the thread, so
    // waiting here could only hold up the page: `waitMs` is not waited. Whoever must wait for
    // an answer hands the browser its turn instead (the page's loop between its turns, a
    // script run between its shares).
    int poll(int /*waitMs*/) override {
        int delivered = 0;
        while (!outcomes_.empty()) {
            auto [id, result] = std::move(outcomes_.front());
            outcomes_.pop_front();
            auto it = requests_.find(id);
            if (it == requests_.end()) continue; // cancelled
            auto done = std::move(it->second.done);
            requests_.erase(it);
            done(result);
            ++delivered;
        }
        return delivered;
    }

    void setWakeup(std::function<void()> wake) override { wake_ = std::move(wake); }

    // The browser's answer to request `id` becomes the game's outcome.
    void ended(uint64_t id, long status, std::string body, int failure) {
        auto it = requests_.find(id);
        if (it == requests_.end()) return;
        HttpResult res;
        res.status = status;
        if (failure == TimedOut) {
            res.status = 0;
            res.error = "timed out after " + std::to_string(timeoutMs_) + " ms";
        } else if (failure == BodyTooLong) {
            res.error = bodyLimitText(it->second.options.maxBody);
        } else if (failure != NoFailure || status == 0) {
            res.status = 0;
            res.error = "no answer (refused, offline, or not allowed across origins)";
        } else {
            res.ok = status >= 200 && status <= 399;
            if (!res.ok)
                res.error = "HTTP status " + std::to_string(status);
            else if (!it->second.options.statusOnly)
                res.body = std::move(body);
        }
        outcomes_.push_back({id, std::move(res)});
        if (wake_) wake_();
    }

  private:
    struct Request {
        std::function<void(const HttpResult&)> done;
        HttpOptions options;
    };
    const long timeoutMs_;
    std::map<uint64_t, Request> requests_;
    std::deque<std::pair<uint64_t, HttpResult>> outcomes_;
    std::function<void()> wake_;
};

} // namespace

std::unique_ptr<Http> makeFetchHttp(long timeoutMs) {
    return std::make_unique<FetchHttp>(timeoutMs);
}

} // namespace eng

// Called from the page's script: memory for a body it hands over, and the end of a transfer.
extern "C" {
EMSCRIPTEN_KEEPALIVE void* httpBodyBuffer(size_t bytes) {
    return std::malloc(bytes);
}

EMSCRIPTEN_KEEPALIVE void httpFetchEnded(double id, int status, char* body, size_t bytes,
                                         int failure) {
    std::string text;
    if (body) text.assign(body, bytes);
    std::free(body);
    auto it = eng::clients().find(uint64_t(id));
    if (it == eng::clients().end()) return;
    eng::FetchHttp* http = it->second;
    eng::clients().erase(it);
    http->ended(uint64_t(id), status, std::move(text), failure);
}
}
