// The libcurl HTTP client against a local server: outcomes, failures, time-outs, delivery only
// from poll(), cancellation and a prompt shutdown.
#include "engine/platform/net.h"

#include "support/local_server.h"
#include "support/thread_switches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr size_t kCap = 4 * 1024 * 1024;

class NetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        server_.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server_.server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        server_.server.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        // ?n= more redirects before /hello.
        server_.server.Get("/hop", [](const httplib::Request& req, httplib::Response& res) {
            int n = std::stoi(req.get_param_value("n"));
            res.set_redirect(n > 0 ? "/hop?n=" + std::to_string(n - 1) : "/hello");
        });
        // Fixed-length body of ?n= bytes.
        server_.server.Get("/sized", [](const httplib::Request& req, httplib::Response& res) {
            size_t n = std::stoul(req.get_param_value("n"));
            res.set_content(std::string(n, 'x'), "application/octet-stream");
        });
        // Chunked body of ?n= bytes: the size is not known up front.
        server_.server.Get("/chunked", [](const httplib::Request& req, httplib::Response& res) {
            size_t n = std::stoul(req.get_param_value("n"));
            res.set_chunked_content_provider(
                "application/octet-stream", [n](size_t offset, httplib::DataSink& sink) {
                    if (offset >= n) {
                        sink.done();
                        return true;
                    }
                    std::string piece(std::min<size_t>(64 * 1024, n - offset), 'y');
                    return sink.write(piece.data(), piece.size());
                });
        });
        // Answers only after 2 s (or when the test ends).
        server_.server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mu_);
            cv_.wait_for(lock, 2s, [this] { return stopping_; });
            res.set_content("late", "text/plain");
        });
        // Answers once the test opens the gate (or when the test ends).
        server_.server.Get("/gate", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mu_);
            ++atGate_;
            cv_.notify_all();
            cv_.wait(lock, [this] { return gateOpen_ || stopping_; });
            res.set_content("through", "text/plain");
        });
        ASSERT_TRUE(server_.start());
    }

    void TearDown() override {
        {
            std::lock_guard lock(mu_);
            stopping_ = true;
        }
        cv_.notify_all();
        server_.stop();
    }

    std::string url(const std::string& path) const { return server_.url(path); }

    void openGate() {
        {
            std::lock_guard lock(mu_);
            gateOpen_ = true;
        }
        cv_.notify_all();
    }
    // Waits until `n` requests are held at the gate.
    bool waitAtGate(int n) {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, 10s, [&] { return atGate_ >= n; });
    }

    // Polls until the request's outcome arrives (or a generous real-time limit passes).
    static std::optional<eng::HttpResult> fetch(eng::Http& http, const std::string& u) {
        std::optional<eng::HttpResult> out;
        http.get(u, [&](const eng::HttpResult& r) { out = r; });
        for (int i = 0; i < 200 && !out; ++i)
            http.poll(50);
        return out;
    }

    LocalServer server_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool stopping_ = false;
    bool gateOpen_ = false;
    int atGate_ = 0;
};

struct Case {
    const char* path;
    bool ok;
    long status;
    size_t bodySize; // checked when ok
};

TEST_F(NetTest, OutcomeFollowsStatusAndRedirects) {
    const Case cases[] = {
        {"/hello", true, 200, 11},   // plain answer
        {"/moved", true, 200, 11},   // redirect followed to /hello
        {"/hop?n=4", true, 200, 11}, // five redirects: the most followed
        {"/hop?n=5", false, 302, 0}, // six
        {"/missing", false, 404, 0}, // client error
        {"/broken", false, 500, 0},  // server error
    };
    auto http = eng::makeCurlHttp(5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = fetch(*http, url(c.path));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->ok, c.ok);
        EXPECT_EQ(r->status, c.status);
        if (c.ok) {
            EXPECT_EQ(r->body, "hello world");
            EXPECT_TRUE(r->error.empty());
        } else {
            EXPECT_FALSE(r->error.empty());
        }
    }
    EXPECT_EQ(http->inFlight(), 0u);
}

TEST_F(NetTest, BodyIsCappedAtFourMegabytes) {
    const Case cases[] = {
        {"/sized?n=", true, 200, kCap},
        {"/sized?n=", false, 200, kCap + 1}, // refused from the announced length
        {"/chunked?n=", true, 200, kCap},
        {"/chunked?n=", false, 200, kCap + 1}, // refused while it streams in
    };
    auto http = eng::makeCurlHttp(10000);
    for (const Case& c : cases) {
        std::string u = url(c.path + std::to_string(c.bodySize));
        SCOPED_TRACE(u);
        auto r = fetch(*http, u);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(r->body.size(), c.bodySize);
        } else {
            EXPECT_NE(r->error.find("4 MB"), std::string::npos) << r->error;
        }
    }
}

struct OptionsCase {
    std::string path;
    eng::HttpOptions options;
    bool ok;
    long status;
    std::string body;  // checked when ok
    std::string error; // part of the message when it fails
};

eng::HttpOptions statusOnly() {
    eng::HttpOptions o;
    o.statusOnly = true;
    return o;
}
eng::HttpOptions limitedTo(size_t bytes) {
    eng::HttpOptions o;
    o.maxBody = bytes;
    return o;
}

TEST_F(NetTest, EachRequestKeepsWhatItsOptionsAllow) {
    const OptionsCase cases[] = {
        {"/hello", statusOnly(), true, 200, "", ""},
        {"/moved", statusOnly(), true, 200, "", ""}, // the redirect is followed first
        {"/missing", statusOnly(), false, 404, "", "404"},
        {"/hop?n=5", statusOnly(), false, 302, "", "redirect"},
        {"/chunked?n=67108864", statusOnly(), true, 200, "", ""}, // 64 MB, never read
        {"/sized?n=100", limitedTo(100), true, 200, std::string(100, 'x'), ""},
        {"/sized?n=101", limitedTo(100), false, 200, "", "100 bytes"},
        {"/chunked?n=65537", limitedTo(64 * 1024), false, 200, "", "64 KB"},
    };
    auto http = eng::makeCurlHttp(5000);
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<eng::HttpResult> r;
        http->get(url(c.path), c.options, [&](const eng::HttpResult& res) { r = res; });
        for (int i = 0; i < 200 && !r; ++i)
            http->poll(50);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->ok, c.ok);
        EXPECT_EQ(r->status, c.status);
        if (c.ok) {
            EXPECT_EQ(r->body, c.body);
        } else {
            EXPECT_NE(r->error.find(c.error), std::string::npos) << r->error;
        }
    }
}

TEST_F(NetTest, FailuresWithoutAResponse) {
    const int closed = freePort();
    const std::string cases[] = {
        "http://127.0.0.1:" + std::to_string(closed) + "/", // connection refused
        "file:///etc/hostname",                             // only http and https
        "ftp://127.0.0.1:" + std::to_string(server_.port) + "/",
        "not a url at all",
    };
    auto http = eng::makeCurlHttp(3000);
    for (const std::string& u : cases) {
        SCOPED_TRACE(u);
        auto r = fetch(*http, u);
        ASSERT_TRUE(r.has_value());
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(r->status, 0);
        EXPECT_TRUE(r->body.empty());
        EXPECT_FALSE(r->error.empty());
    }
}

TEST_F(NetTest, SlowServerEndsByTheTimeOut) {
    auto http = eng::makeCurlHttp(300);
    auto r = fetch(*http, url("/slow"));
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->ok); // the server would have answered 200 after 2 s
    EXPECT_EQ(r->status, 0);
    EXPECT_NE(r->error.find("timed out"), std::string::npos) << r->error;
}

TEST_F(NetTest, OutcomesArriveOnlyThroughPollOnTheCallingThread) {
    std::mutex m; // outlives the client, whose worker calls the wake-up
    std::condition_variable woke;
    int wakeups = 0;
    std::thread::id wakeThread;
    auto http = eng::makeCurlHttp(5000);
    http->setWakeup([&] {
        std::lock_guard lock(m);
        ++wakeups;
        wakeThread = std::this_thread::get_id();
        woke.notify_all();
    });

    int calls = 0;
    std::thread::id doneThread;
    eng::HttpResult got;
    http->get(url("/hello"), [&](const eng::HttpResult& r) {
        ++calls;
        doneThread = std::this_thread::get_id();
        got = r;
    });
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(woke.wait_for(lock, 10s, [&] { return wakeups > 0; }));
        EXPECT_NE(wakeThread, std::this_thread::get_id());
    }
    // The outcome is ready, but nothing runs until the event thread polls.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(http->inFlight(), 1u);

    EXPECT_EQ(http->poll(0), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(doneThread, std::this_thread::get_id());
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(http->inFlight(), 0u);

    EXPECT_EQ(http->poll(0), 0); // exactly once
    EXPECT_EQ(calls, 1);
}

TEST_F(NetTest, PollWaitsForAnOutcome) {
    auto http = eng::makeCurlHttp(5000);
    EXPECT_EQ(http->poll(100), 0); // nothing in flight: nothing to wait for
    int calls = 0;
    http->get(url("/hello"), [&](const eng::HttpResult&) { ++calls; });
    EXPECT_EQ(http->poll(10000), 1); // one call, woken as soon as it arrived
    EXPECT_EQ(calls, 1);
}

TEST_F(NetTest, HandlerMayStartTheNextRequest) {
    auto http = eng::makeCurlHttp(5000);
    std::string second;
    http->get(url("/hello"), [&](const eng::HttpResult&) {
        http->get(url("/missing"), [&](const eng::HttpResult& r) { second = r.body; });
    });
    for (int i = 0; i < 200 && second.empty(); ++i)
        http->poll(50);
    EXPECT_EQ(second, "no such page");
    EXPECT_EQ(http->inFlight(), 0u);
}

TEST_F(NetTest, RequestsRunConcurrently) {
    auto http = eng::makeCurlHttp(20000);
    bool gated = false;
    http->get(url("/gate"), [&](const eng::HttpResult& r) { gated = r.ok; });
    ASSERT_TRUE(waitAtGate(1));

    auto r = fetch(*http, url("/hello")); // answered while the first one is still held
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->ok);
    EXPECT_FALSE(gated);
    EXPECT_EQ(http->inFlight(), 1u);

    openGate();
    for (int i = 0; i < 200 && !gated; ++i)
        http->poll(50);
    EXPECT_TRUE(gated);
}

TEST_F(NetTest, CancelPreventsDelivery) {
    std::mutex m; // outlives the client, whose worker calls the wake-up
    std::condition_variable woke;
    int wakeups = 0;
    auto http = eng::makeCurlHttp(20000);
    http->setWakeup([&] {
        std::lock_guard lock(m);
        ++wakeups;
        woke.notify_all();
    });
    int cancelled = 0;
    auto never = [&](const eng::HttpResult&) { ++cancelled; };

    // Cancelled at once, before the worker may even have seen it.
    uint64_t early = http->get(url("/hello"), never);
    http->cancel(early);
    EXPECT_EQ(http->inFlight(), 0u);

    // Cancelled while the server holds it.
    uint64_t held = http->get(url("/gate"), never);
    ASSERT_TRUE(waitAtGate(1));
    EXPECT_EQ(http->inFlight(), 1u);
    http->cancel(held);
    EXPECT_EQ(http->inFlight(), 0u);
    openGate();

    // Cancelled after its outcome was queued, before poll().
    int before;
    {
        std::lock_guard lock(m);
        before = wakeups;
    }
    uint64_t queued = http->get(url("/hello"), never);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(woke.wait_for(lock, 10s, [&] { return wakeups > before; }));
    }
    http->cancel(queued);
    EXPECT_EQ(http->poll(0), 0);

    // A later request still gets through, and none of the cancelled ones ever ran.
    auto r = fetch(*http, url("/hello"));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->ok);
    http->cancel(queued); // cancelling twice is harmless
    EXPECT_EQ(http->poll(50), 0);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(http->inFlight(), 0u);
}

// With nothing in flight the worker sleeps until it is handed a request: it does not wake by
// itself after the last request, and before the first there is no worker (nor libcurl) at all.
TEST_F(NetTest, AnIdleWorkerDoesNotWake) {
    auto http = eng::makeCurlHttp(20000);
    auto hasWorker = [] {
        for (auto& [id, t] : threadSwitches(getpid()))
            if (t.name == "http worker") return true;
        return false;
    };
    auto worker = [] {
        for (auto& [id, t] : threadSwitches(getpid()))
            if (t.name == "http worker") return t.switches();
        ADD_FAILURE() << "no thread named \"http worker\"";
        return 0L;
    };
    auto idleWakes = [&] {
        std::this_thread::sleep_for(100ms); // the worker settles into its wait
        long before = worker();
        std::this_thread::sleep_for(1500ms);
        return worker() - before;
    };
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(hasWorker()) << "before the first request";
    auto r = fetch(*http, url("/hello"));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->ok);
    EXPECT_LE(idleWakes(), 1) << "after the last one";
    r = fetch(*http, url("/hello"));
    ASSERT_TRUE(r.has_value()) << "and it still answers";
    EXPECT_TRUE(r->ok);
}

TEST_F(NetTest, DestructorDoesNotWaitForPendingRequests) {
    std::atomic<int> calls = 0;
    {
        auto http = eng::makeCurlHttp(60000);
        http->get(url("/slow"), [&](const eng::HttpResult&) { ++calls; });
        http->get(url("/gate"), [&](const eng::HttpResult&) { ++calls; });
        ASSERT_TRUE(waitAtGate(1));
        EXPECT_EQ(http->inFlight(), 2u);
    } // returns although neither request has an answer yet
    EXPECT_EQ(calls, 0);
}

} // namespace
