// The walkthrough video player against a local server: loading the permission file and the
// player, readiness on the next turn, failures, real taps on the poster's play button, the
// page it opens, and the player going away with work still pending.
#include "engine/platform/platform_impl.h"
#include "engine/platform/video.h"
#include "engine/run/runtime.h"

#include "support/local_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// The tests run a video player over real HTTP to a server on this machine, with a headless
// platform that records the pages it is asked to open. The server's handlers log request paths
// from their own threads, so that log is shared under a mutex, while the player's callbacks append
// to plain lists that the test reads after advancing the runtime. A playing test puts the view on
// the stage, loads both addresses, advances until the player is ready, cues an id, taps the button
// and reads the opened page.
const std::string kPrefix = "https://video.example/watch?v=";

// The fixture owns the server, the runtime and the player. The mutex guards stopping_ and served_,
// which server threads touch; the remaining lists belong to the test's thread.
class VideoTest : public ::testing::Test {
  protected:
    // The routes are registered before the server starts, and the runtime gets its Http and
    // platform before the player is built, because the player's constructor is handed both.
    void SetUp() override {
        // Makes a handler that logs the path and answers with a fixed body. Copying the pointer is
        // enough, because the bodies are string literals and live as long as the program.
        auto answer = [this](const char* body) {
            return [this, body](const httplib::Request& req, httplib::Response& res) {
                record(req.path);
                res.set_content(body, "text/plain");
            };
        };
        server_.server.Get("/policy.xml", answer("<cross-domain-policy/>"));
        server_.server.Get("/player", answer("player"));
        server_.server.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
            record(req.path);
            res.status = 404;
        });
        // Held until the test ends.
        server_.server.Get("/held", [this](const httplib::Request& req, httplib::Response& res) {
            record(req.path);
            std::unique_lock lock(mu_);
            cv_.wait(lock, [this] { return stopping_; });
            res.set_content("late", "text/plain");
        });
        ASSERT_TRUE(server_.start());

        runtime_ = std::make_unique<eng::Runtime>(std::make_shared<eng::Library>(), 800, 480);
        runtime_->setHttp(eng::makeCurlHttp(3000));
        runtime_->setPlatform(eng::makeHeadlessPlatform(runtime_->stage()));
        player_ =
            std::make_unique<eng::VideoPlayer>(runtime_->http(), runtime_->platform(), kPrefix);
        player_->onReady = [this] { events_.push_back("ready"); };
        player_->onStateChange = [this](int s) { states_.push_back(s); };
    }

    // The player goes before the runtime whose Http it uses, since destroying it may still cancel
    // a request. The held handler is woken before the server is stopped, as it would otherwise
    // keep waiting on a server thread.
    void TearDown() override {
        player_.reset();
        runtime_.reset();
        {
            // The flag changes under the mutex so that a handler which has just found it false
            // cannot miss the notification before it sleeps.
            std::lock_guard lock(mu_);
            stopping_ = true;
        }
        cv_.notify_all();
        server_.stop();
    }

    std::string url(const std::string& path) const { return server_.url(path); }
    // Runs on a server thread. The lock ends with this call, which the held handler relies on: it
    // locks the same mutex again straight afterwards.
    void record(const std::string& path) {
        std::lock_guard lock(mu_);
        served_.push_back(path);
    }
    // Returns a copy made under the lock, so callers can compare it while the server goes on
    // logging.
    Strings served() {
        std::lock_guard lock(mu_);
        return served_;
    }
    // Waits (in real time) until the server has seen `n` requests.
    bool waitServed(size_t n) {
        // At most 500 tries 10 ms apart, so it gives up after about five seconds.
        for (int i = 0; i < 500; ++i) {
            if (served().size() >= n) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // The view inside a moved and scaled panel, as the play screen will place it.
    void placeView() {
        auto panel = std::make_shared<eng::Container>();
        // The offset and scale make the taps depend on the coordinate conversion: the middle of a
        // 650 by 450 view, (325, 225), lands on the stage at 75 + 260 = 335 and 15 + 180 = 195.
        panel->setPos(75, 15);
        panel->setScaleX(0.8);
        panel->setScaleY(0.8);
        panel->addChild(player_->view());
        runtime_->stage().addChild(panel);
    }

    // Besides the outcome, the callback notes whether the player already called itself ready at
    // that moment, which shows the order of loaded and ready.
    void load(const std::string& policy, const std::string& player) {
        player_->load(url(policy), url(player), [this](bool ok) {
            events_.push_back(ok ? "loaded" : "failed");
            readyWhenLoaded_ = player_->ready();
        });
    }
    // Brings the player to the point where a tap can play, then empties events_ so that a test
    // starts with a clean list.
    void loadReady() {
        placeView();
        load("/policy.xml", "/player");
        runtime_->advance(2000);
        ASSERT_TRUE(player_->ready());
        events_.clear();
    }

    eng::DisplayObject* child(const std::string& name) {
        return player_->view()->getChildByName(name);
    }
    // Null both when there is no such child and when the child is not a Text.
    eng::Text* text(const std::string& name) { return dynamic_cast<eng::Text*>(child(name)); }

    // A real tap: press and release at the centre of the object's bounds on the stage.
    void tapAt(const eng::DisplayObject& o) {
        // The point is worked out once, so the release lands where the press did even if the press
        // changes the object's bounds.
        eng::Point c = o.getBounds(nullptr).centre();
        runtime_->stage().pointerDown(c);
        runtime_->stage().pointerUp(c);
    }
    // Taps the button's place even while the button is hidden, which lets tests check that a
    // hidden button does not react.
    void tapPlay() { tapAt(*child("play")); }
    Strings opened() { return runtime_->platform().takeOpened(); }

    LocalServer server_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool stopping_ = false;
    Strings served_;

    // Declared before player_, so that it is destroyed after it.
    std::unique_ptr<eng::Runtime> runtime_;
    std::unique_ptr<eng::VideoPlayer> player_;
    Strings events_;
    std::vector<int> states_;
    bool readyWhenLoaded_ = false;
};

// ---- loading -------------------------------------------------------------------------------

TEST_F(VideoTest, LoadsPolicyThenPlayerAndIsReadyOnTheNextTurn) {
    placeView();
    eng::DisplayObject* play = child("play");
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->visible());
    ASSERT_NE(text("status"), nullptr);
    EXPECT_TRUE(text("status")->visible());
    EXPECT_EQ(text("status")->text(), "Loading...");

    load("/policy.xml", "/player");
    EXPECT_TRUE(events_.empty()) << "outcomes arrive only from the event loop";
    runtime_->advance(2000);

    EXPECT_EQ(served(), (Strings{"/policy.xml", "/player"}));
    EXPECT_EQ(events_, (Strings{"loaded", "ready"}));
    EXPECT_FALSE(readyWhenLoaded_) << "ready comes on the turn after loaded";
    EXPECT_TRUE(player_->ready());
    EXPECT_TRUE(play->visible());
    EXPECT_FALSE(text("status")->visible());
    // The ready turn is a single one and leaves nothing behind on the clock.
    EXPECT_FALSE(runtime_->clock().hasTimers());
    EXPECT_TRUE(states_.empty()) << "loading plays nothing";
}

TEST_F(VideoTest, FailureIsReportedOnceAndNothingIsRetried) {
    // Nothing listens on this port, so the connection is refused and the test's own server logs no
    // request.
    const std::string refused = "http://127.0.0.1:" + std::to_string(freePort()) + "/policy.xml";
    struct Case {
        const char* what;
        std::string policy, player;
        Strings served;
    };
    // The player is asked for only after the policy has arrived: with the policy missing just
    // /missing is served, and with the player missing both paths are.
    const Case cases[] = {
        {"policy missing", url("/missing"), url("/player"), {"/missing"}},
        {"player missing", url("/policy.xml"), url("/missing"), {"/policy.xml", "/missing"}},
        {"policy port refused", refused, url("/player"), {}},
    };
    placeView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(mu_);
            served_.clear();
        }
        events_.clear();
        player_->load(c.policy, c.player,
                      [this](bool ok) { events_.push_back(ok ? "loaded" : "failed"); });
        runtime_->advance(2000);
        runtime_->advance(5000); // long after: still nothing more
        // Exactly one entry: no second failure and no ready after it.
        EXPECT_EQ(events_, Strings{"failed"});
        EXPECT_EQ(served(), c.served);
        EXPECT_FALSE(player_->ready());
        EXPECT_FALSE(child("play")->visible());
        EXPECT_TRUE(text("status")->visible());
        EXPECT_EQ(text("status")->text(), "Video unavailable");
        EXPECT_EQ(runtime_->http().inFlight(), 0u);
    }
}

TEST_F(VideoTest, ReadyTurnBelongsToTheView) {
    // Loaded while the view is off the stage: the ready turn is the view's and is dropped.
    load("/policy.xml", "/player");
    runtime_->advance(2000);
    EXPECT_EQ(events_, Strings{"loaded"});
    EXPECT_FALSE(player_->ready());
}

TEST_F(VideoTest, LoadingAgainDropsTheFirstLoad) {
    placeView();
    Strings first;
    player_->load(url("/held"), url("/player"),
                  [&](bool ok) { first.push_back(ok ? "loaded" : "failed"); });
    // The first request must have reached the server before the second load starts, or there would
    // be nothing held to cancel.
    ASSERT_TRUE(waitServed(1));
    load("/policy.xml", "/player");
    // One request is the new policy file; had the held one survived there would be two.
    EXPECT_EQ(runtime_->http().inFlight(), 1u) << "the held request was cancelled";
    runtime_->advance(2000);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(events_, (Strings{"loaded", "ready"}));
}

TEST_F(VideoTest, WithoutARuntimeReadyFollowsLoadedAtOnce) {
    // The player's own Http and a stage of its own: no runtime, so no clock.
    auto http = eng::makeCurlHttp(3000);
    auto stage = std::make_shared<eng::Stage>(800, 480);
    auto platform = eng::makeHeadlessPlatform(*stage);
    // The player is let go before the runtime it was built on, in the same order as in TearDown.
    player_.reset();
    runtime_.reset();
    eng::VideoPlayer player(*http, *platform, kPrefix);
    player.onReady = [&] { events_.push_back("ready"); };
    player.load(url("/policy.xml"), url("/player"), [&](bool ok) {
        events_.push_back(ok ? "loaded" : "failed");
        readyWhenLoaded_ = player.ready();
    });
    // The loop ends as soon as nothing is in flight, so the request for the player has to start
    // before the poll that finishes the policy returns. The limit of 100 rounds keeps a stuck
    // request from hanging the test.
    for (int i = 0; i < 100 && http->inFlight() > 0; ++i)
        http->poll(50);
    EXPECT_EQ(events_, (Strings{"loaded", "ready"}));
    // Even without a clock the loaded callback runs first and sees a player that is not ready yet.
    EXPECT_FALSE(readyWhenLoaded_);
    EXPECT_TRUE(player.ready());
}

// ---- going away with work pending ------------------------------------------------------------

TEST_F(VideoTest, DestroyedWithARequestInFlightCancelsIt) {
    placeView();
    load("/held", "/player");
    ASSERT_TRUE(waitServed(1));
    ASSERT_EQ(runtime_->http().inFlight(), 1u);
    player_.reset();
    EXPECT_EQ(runtime_->http().inFlight(), 0u);
    runtime_->advance(4000); // past the time-out: nothing comes back
    EXPECT_TRUE(events_.empty());
}

TEST_F(VideoTest, DestroyedWhenLoadedCancelsTheReadyTurn) {
    placeView();
    player_->load(url("/policy.xml"), url("/player"), [this](bool ok) {
        events_.push_back(ok ? "loaded" : "failed");
        // The player is destroyed while its own callback is still running, so once the callback
        // returns it may touch nothing of its own.
        player_.reset(); // the game lets go of the player in its callback
    });
    runtime_->advance(2000);
    EXPECT_EQ(events_, Strings{"loaded"});
    EXPECT_FALSE(runtime_->clock().hasTimers());
}

TEST_F(VideoTest, PosterLeftInTheTreeByAGonePlayerIsInert) {
    loadReady();
    // With a video cued and the button visible, a live player would open a page here, so an empty
    // list can only come from the player being gone.
    player_->cueVideoById("abc", 1);
    // The stage's tree and this pointer share the view, which is why it outlives the player.
    auto view = player_->view();
    eng::DisplayObject* play = child("play");
    ASSERT_TRUE(play->visible());
    player_.reset();
    ASSERT_TRUE(view->onStage());
    tapAt(*play);
    EXPECT_TRUE(opened().empty());
}

// ---- playing -------------------------------------------------------------------------------

TEST_F(VideoTest, TapOpensTheCuedVideoAtItsWholeSecond) {
    loadReady();
    tapPlay(); // nothing cued yet
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(states_.empty());

    player_->cueVideoById("abc_DEF-123", 1);
    // Cueing reports 5, a tap that opens the page reports 1, and destroy, in a later test, reports
    // 0.
    EXPECT_EQ(states_, std::vector<int>{5});
    EXPECT_EQ(player_->cuedId(), "abc_DEF-123");
    EXPECT_EQ(player_->cuedStart(), 1);
    EXPECT_TRUE(opened().empty()) << "cueing stands ready, it does not play";

    tapPlay();
    EXPECT_EQ(opened(), Strings{kPrefix + "abc_DEF-123&t=1s"});
    EXPECT_EQ(states_, (std::vector<int>{5, 1}));
}

TEST_F(VideoTest, TapBeforeReadyDoesNothing) {
    placeView();
    // A cue is accepted and reported before anything has loaded; only the tap depends on being
    // ready.
    player_->cueVideoById("abc", 2);
    load("/missing", "/player");
    runtime_->advance(2000);
    tapPlay(); // where the hidden button sits
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(states_, std::vector<int>{5});
}

TEST_F(VideoTest, IdAndStartGoIntoThePageAddressSafely) {
    struct Case {
        std::string id;
        double start;
        std::string url; // after the prefix
    };
    // Converting NaN to an integer is undefined in C++, so the start has to be checked before it
    // is rounded.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Letters, digits, underscore and hyphen pass unchanged, and the other bytes become a percent
    // sign with two upper-case hex digits. An id therefore cannot add parameters of its own: &
    // turns into %26 and = into %3D. Even the dot is escaped. A start of 61.9 gives 61, while -5
    // and NaN give 0.
    const Case cases[] = {
        {"x&list=y/../", 1, "x%26list%3Dy%2F%2E%2E%2F&t=1s"},
        {"a b#c?d%e+f", 0, "a%20b%23c%3Fd%25e%2Bf&t=0s"},
        {"\xC3\xA9t\xC3\xA9", 12, "%C3%A9t%C3%A9&t=12s"}, // UTF-8, byte by byte
        {"zZ09_-", 61.9, "zZ09_-&t=61s"},                 // start rounded down
        {"neg", -5, "neg&t=0s"},
        {"nan", nan, "nan&t=0s"},
    };
    loadReady();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        player_->cueVideoById(c.id, c.start);
        tapPlay();
        // Reading the opened pages also empties the record, so each round sees only its own.
        EXPECT_EQ(opened(), Strings{kPrefix + c.url});
    }
}

TEST_F(VideoTest, DestroyEndsPlaybackAndTheSameViewPlaysTheNextCue) {
    loadReady();
    auto view = player_->view();
    player_->cueVideoById("first", 1);
    tapPlay();
    // Discards the first video's page, so that the later check sees only the second.
    opened();
    // This ends playback but keeps the view and the readiness, so the next cue plays without
    // another load.
    player_->destroy();
    EXPECT_EQ(states_, (std::vector<int>{5, 1, 0}));

    player_->cueVideoById("second", 3);
    EXPECT_EQ(player_->view(), view);
    EXPECT_TRUE(view->onStage());
    EXPECT_TRUE(child("play")->visible());
    tapPlay();
    EXPECT_EQ(opened(), Strings{kPrefix + "second&t=3s"});
    EXPECT_EQ(states_, (std::vector<int>{5, 1, 0, 5, 1}));
}

TEST_F(VideoTest, EmptyIdCuesNothing) {
    loadReady();
    // An empty id is dropped without a state change, and the tap that follows has nothing to open.
    player_->cueVideoById("", 4);
    EXPECT_TRUE(states_.empty());
    tapPlay();
    EXPECT_TRUE(opened().empty());
}

// ---- the poster ----------------------------------------------------------------------------

TEST_F(VideoTest, PosterIsLaidOutAtTheGivenSize) {
    struct Size {
        double w, h;
    };
    // The first size is the one the poster has before any setSize; the others cover wide, tall,
    // tiny and large shapes.
    const Size sizes[] = {{650, 450}, {320, 200}, {800, 150}, {200, 400}, {100, 60}, {1300, 900}};
    loadReady();
    auto view = player_->view();
    auto* play = dynamic_cast<eng::Container*>(child("play"));
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->mouseChildren);
    EXPECT_TRUE(play->wired("tap", "videoPlay"));
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // The starting size is not set, so the first round checks the layout a new player comes
        // with.
        if (s.w != 650 || s.h != 450) player_->setSize(s.w, s.h);
        // Measured in the view's own coordinates, so the 0.8 scale of the panel around it does not
        // count.
        eng::Rect poster = child("poster")->getBounds(view.get());
        EXPECT_NEAR(poster.x, 0, 1e-6);
        EXPECT_NEAR(poster.y, 0, 1e-6);
        EXPECT_NEAR(poster.w, s.w, 1e-6);
        EXPECT_NEAR(poster.h, s.h, 1e-6);
        eng::Rect button = play->getBounds(view.get());
        EXPECT_NEAR(button.centre().x, s.w / 2, 1e-6);
        // The bound grows with the shorter side: more than 9 at 100 by 60 and more than 135 at
        // 1300 by 900.
        EXPECT_GT(button.w, 0.15 * std::min(s.w, s.h)) << "a large button";
        eng::Rect title = text("title")->getBounds(view.get());
        eng::Rect hint = text("hint")->getBounds(view.get());
        EXPECT_EQ(text("title")->text(), "Walkthrough");
        EXPECT_EQ(text("hint")->text(), "Opens in your browser");
        // The button and both lines of text must stay inside the poster at each size, the smallest
        // included.
        for (const eng::Rect& r : {button, title, hint}) {
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.right(), s.w);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.bottom(), s.h);
        }
        EXPECT_GE(title.y, button.bottom()) << "the caption sits below the button";
        EXPECT_GE(hint.y, title.bottom());
        EXPECT_LT(text("hint")->style.size, text("title")->style.size);
    }
}

TEST_F(VideoTest, SizesThatAreNotPositiveAndFiniteAreIgnored) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A size other than the starting one, so that falling back to the start would show up as well
    // as taking a bad value.
    player_->setSize(400, 300);
    // One bad side rejects the whole pair: {400, -1} leaves the height at 300.
    const std::pair<double, double> bad[] = {{0, 300}, {400, -1}, {inf, 300}, {400, nan}};
    for (auto [w, h] : bad) {
        player_->setSize(w, h);
        eng::Rect poster = child("poster")->getBounds(player_->view().get());
        EXPECT_NEAR(poster.w, 400, 1e-6);
        EXPECT_NEAR(poster.h, 300, 1e-6);
    }
}

} // namespace
