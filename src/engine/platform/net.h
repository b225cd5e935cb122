// HTTP GET on a libcurl worker thread. Outcomes become events on the event thread: they are
// delivered only by poll(), which the event loop calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace eng {

struct HttpResult {
    bool ok = false; // a response with status 200..399 arrived
    long status = 0; // 0 when no response arrived
    std::string body;
    std::string error; // why it failed: refused, time-out, bad status, ...
};

// What one request keeps of its answer. Every request ends by the client's time-out, however
// slowly the answer drips in, and follows at most five redirects.
struct HttpOptions {
    // Bytes of body kept at most: a longer body ends the request as a failure at once, without
    // reading the rest.
    size_t maxBody = 4u << 20;
    // Only the status matters: the request ends as soon as the final status and headers are in,
    // its body neither read nor waited for (an endless body is still an answer).
    bool statusOnly = false;
};

// The error of a body longer than `maxBody`: "response body larger than 1 MB" ("64 KB",
// "100 bytes"), the same from every client.
inline std::string bodyLimitText(size_t maxBody) {
    std::string size = std::to_string(maxBody) + " bytes";
    if (maxBody >= (1u << 20) && maxBody % (1u << 20) == 0)
        size = std::to_string(maxBody >> 20) + " MB";
    else if (maxBody >= 1024 && maxBody % 1024 == 0)
        size = std::to_string(maxBody >> 10) + " KB";
    return "response body larger than " + size;
}

class Http {
  public:
    virtual ~Http() = default;
    // Starts a request; `done` runs on the event thread, from poll(), exactly once, unless the
    // request is cancelled first. A request without an answer ends by its time-out as a
    // failure.
    virtual uint64_t get(const std::string& url, const HttpOptions& options,
                         std::function<void(const HttpResult&)> done) = 0;
    uint64_t get(const std::string& url, std::function<void(const HttpResult&)> done) {
        return get(url, HttpOptions{}, std::move(done));
    }
    virtual void cancel(uint64_t request) = 0;
    virtual size_t inFlight() const = 0;
    // Delivers finished outcomes; waits up to `waitMs` real milliseconds for one when none is
    // ready. Returns how many were delivered.
    virtual int poll(int waitMs = 0) = 0;
    // Called from the worker thread when an outcome is ready (to wake an idle event loop).
    virtual void setWakeup(std::function<void()> wake) = 0;
    // Between hold() and release() requests are taken but none begins: the runtime holds its
    // client until the game's first frame is drawn, so that starting the network (loading its
    // library) does not compete with the first screen. A client never held begins at once.
    virtual void hold() {}
    virtual void release() {}
};

std::unique_ptr<Http> makeCurlHttp(long timeoutMs);
#ifdef __EMSCRIPTEN__
// In a web page: the browser's fetch, with the same time-out and body limits.
std::unique_ptr<Http> makeFetchHttp(long timeoutMs);
#endif

struct Image;
// Decodes a PNG or JPEG held in memory into premultiplied ARGB32 pixels. Anything else, an image
// whose header, as the decoder reads it, is wider or taller than `maxSide` (refused before any
// pixel memory is taken), and a file that ends before its image does are refused (nullptr),
// at once and without a word on the output.
std::shared_ptr<Image> decodeImage(const std::string& bytes, int maxSide = 2048);

} // namespace eng
