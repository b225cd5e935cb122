// Every request the game makes (the connectivity probe, the catalogue's feed and icons, the
// walkthrough's video service) against every way a server can fail: the game keeps answering
// taps while the request hangs, the request ends as the game's own failure, and a body longer
// than the request's limit stops the transfer. Then the addresses the game hands to the
// browser: only web pages get through, whichever door they come by.
#include "engine/platform/video.h"
#include "extras/Walkthrough.h"
#include "more_games_harness.h"
#include "support/case_name.h"
#include "support/png.h"

#include <atomic>
#include <cairo.h>
#include <condition_variable>
#include <mutex>
#include <poll.h>

namespace {

using cases::PrintTo; // rows print as their names

using namespace std::chrono_literals;

// The size test comes first because the subtraction is unsigned and would wrap when the tail is
// longer than the string. For "/ok/icons/3.png" and ".png" it compares the 4 characters from
// position 15 - 4 = 11. An empty tail matches every string.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A server that answers one byte at a time and never gets to the end of its headers.
class DripServer {
  public:
    // Binds to port 0 on the loopback address, so the system picks a free port, which getsockname
    // then reads back for url(). Call it before url(), which would otherwise give port 0. On
    // failure no thread is started, and a socket already made is left for the destructor to close.
    bool start() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fd_, 8) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return false;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
        return true;
    }
    // The order matters: the thread polls and accepts on fd_, so it is told to stop and joined
    // before the socket is closed. The joinable test covers a server that never started.
    ~DripServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    // Serves one client at a time, while others queue in the listen backlog. The 25 characters of
    // the head go out first, then the letter a without end, so the X-Drip header never finishes.
    // With a byte about every 20 ms, a limit on silence alone would not end the request; within
    // 1200 ms a client gets at most about 60 bytes.
    void run() {
        const std::string head = "HTTP/1.1 200 OK\r\nX-Drip: ";
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // Waits at most 20 ms for a client so that stop_ is looked at again. A plain blocking
            // accept would hold up the destructor's join when no client comes.
            if (::poll(&p, 1, 20) <= 0) continue;
            int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            for (size_t i = 0; !stop_; ++i) {
                char ch = i < head.size() ? head[i] : 'a';
                // A client that gave up closes its end. MSG_NOSIGNAL turns the write into an error
                // that ends the loop, where SIGPIPE would by default kill the whole test process.
                if (::send(client, &ch, 1, MSG_NOSIGNAL) != 1) break;
                std::this_thread::sleep_for(20ms);
            }
            ::close(client);
        }
    }
    int fd_ = -1, port_ = 0;
    // Atomic because the destructor sets it on the test's thread while run() reads it on the
    // server's.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

enum class Host { Refused, Drip, Local };

// One way for a server to fail. The label becomes the second part of the test's name, so keep it
// unique and to letters and digits, as GoogleTest requires of parameter names.
struct Fault {
    const char* label;
    Host host;
    const char* prefix; // the local server's path for this fault
    int probeStatus;    // netStatus once the probe ends
    bool hangs;         // the request is still waiting when the first tap comes
};

// The probe's expected status depends on whether a successful answer begins, not on its body:
// nonsense, a wrong type or an oversized body still gives 1, while a refusal, a time-out, an error
// status or endless redirects give 2. The other requests are expected to fail on every row.
const Fault kFaults[] = {
    {"Refused", Host::Refused, "", 2, false},
    {"TimeOut", Host::Local, "/timeout", 2, true},
    {"Status500", Host::Local, "/500", 2, false},
    {"NotXml", Host::Local, "/notxml", 1, false},
    {"HugeBody", Host::Local, "/huge", 1, false},
    {"SlowDrip", Host::Drip, "", 2, true},
    {"NotAnImage", Host::Local, "/notimage", 1, false},
    {"RedirectLoop", Host::Local, "/loop", 2, false},
};

enum class Request { Probe, Feed, Icons, Video };

// Runs each fault against each request. The server's handlers run on other threads than the test,
// so iconBase and stopping are touched under the lock once the server is up, and the two counters
// are atomic.
class NetworkFaults : public MoreGamesTest,
                      public ::testing::WithParamInterface<std::tuple<Fault, Request>> {
  protected:
    LocalServer server;
    DripServer drip;
    std::mutex lock;
    std::condition_variable release;
    bool stopping = false;
    std::string iconBase;            // where the good feed's icons are
    std::atomic<int> hugeServed{0};  // huge bodies begun
    std::atomic<int> hugeStopped{0}; // huge bodies the client hung up on

    // The first part of a path picks the fault and the rest is what the game itself asks for, so
    // one handler per fault serves all requests. The handlers are registered before the server
    // starts.
    void SetUp() override {
        httpTimeoutMs = 1200; // long beside a tap, short for the table
        auto& s = server.server;
        // What each request expects, so that only the fault can make it fail.
        auto good = [this](const std::string& path) {
            // The feed is built when it is requested, so a test may still change iconBase after
            // the server has started.
            if (endsWith(path, "/admin/new_xmlview.php")) return goodFeed();
            if (endsWith(path, ".png")) return pngOfSize(40, 40);
            if (endsWith(path, "/crossdomain.xml")) return std::string("<cross-domain-policy/>");
            return std::string("ok");
        };
        s.Get(R"(/ok/.*)", [good](const httplib::Request& req, httplib::Response& res) {
            res.set_content(good(req.path), "application/octet-stream");
        });
        // Holds the request open until TearDown sets stopping. The wait gives up the lock while it
        // sleeps, so goodFeed() can still run, and its condition guards against waking too early
        // or missing a notice already sent.
        s.Get(R"(/timeout/.*)", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock g(lock);
            release.wait(g, [this] { return stopping; });
            res.set_content("late", "text/plain");
        });
        // The body is well-formed XML, so the status alone marks this answer as a failure.
        s.Get(R"(/500/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("<games/>", "text/xml");
        });
        s.Get(R"(/notxml/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("this is not xml <<<", "text/xml");
        });
        s.Get(R"(/notimage/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>no</html>", "image/png");
        });
        // Redirects to the very path that was asked for, so following it leads back here until the
        // client gives up.
        s.Get(R"(/loop/.*)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.path);
        });
        // What the request expects, followed by 64 MB of padding that a reader of the whole
        // body would take in its stride (spaces after XML, bytes after a PNG's end).
        s.Get(R"(/huge/.*)", [this, good](const httplib::Request& req, httplib::Response& res) {
            std::string start = good(req.path);
            ++hugeServed;
            // A chunked answer announces no length, so the client cannot refuse it up front and
            // has to count what arrives. The offset is the number of bytes already sent: at 0 the
            // good answer goes out, then padding in 64 KB pieces. After the 22 bytes of the policy
            // file, that is 1024 pieces before the offset passes 64 MB.
            res.set_chunked_content_provider(
                "application/octet-stream", [this, start](size_t offset, httplib::DataSink& sink) {
                    constexpr size_t kTotal = 64u << 20;
                    if (offset >= kTotal) {
                        sink.done();
                        return true;
                    }
                    std::string piece =
                        offset == 0 ? start
                                    : std::string(64 * 1024, endsWith(start, ">") ? ' ' : '\0');
                    // A failed write means that the client has hung up. It is counted before false
                    // ends the transfer, so a body adds at most one to hugeStopped.
                    if (sink.write(piece.data(), piece.size())) return true;
                    ++hugeStopped;
                    return false;
                });
        });
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(drip.start());
        iconBase = server.url("/ok/icons/");
    }
    // The game goes first, while the server it talks to still exists. Handlers parked in the
    // time-out wait are then released, as they could hold up the server's stop. The server must be
    // stopped here and not left to its destructor: lock and release are declared after it, so they
    // are destroyed before it, and the handlers use both.
    void TearDown() override {
        game.reset();
        {
            std::lock_guard g(lock);
            stopping = true;
        }
        release.notify_all();
        server.stop();
    }

    // Lists ten games, with icons 1.png to 10.png under iconBase. It runs on a server thread,
    // hence the lock.
    std::string goodFeed() {
        std::lock_guard g(lock);
        std::string x = "<games><Dress_up_Game>";
        for (int i = 1; i <= 10; ++i)
            x += "<data><game_name>Game " + std::to_string(i) + "</game_name><icon>" + iconBase +
                 std::to_string(i) + ".png</icon><goole_play_link>https://store.test/" +
                 std::to_string(i) + "</goole_play_link><id>" + std::to_string(i) + "</id></data>";
        return x + "</Dress_up_Game></games>";
    }
    // Gives the address to which a request adds its own path. A time-out gives the local server's
    // address plus "/timeout", so the probe asks for "/timeout/amfphp/gateway.php". The prefix
    // counts for the local server only.
    std::string base(const Fault& f) {
        switch (f.host) {
        case Host::Refused:
            return refusedUrl("");
        case Host::Drip:
            return drip.url("");
        case Host::Local:
            break;
        }
        return server.url(f.prefix);
    }

    size_t inFlight() { return game->http().inFlight(); }
    // Lets the game run until `done` holds (or a generous limit passes).
    template <class F> void runUntil(F done) {
        // Gives up after 200 waits of 50 ms, 10 seconds in all and well past the 1200 ms request
        // limit. It reports nothing when it gives up, so callers check the outcome themselves.
        for (int i = 0; i < 200 && !done(); ++i)
            wait(50);
    }
    void play() {
        tap("gameAll.playbtn");
        tap("gameAll.skipbtn");
    }
    // The list is put away by moving it to y = -600, so its position tells whether it is open.
    bool listShown() { return games().getChildByName("moreMc")->y() != -600; }
};

// Each branch follows the same course: start the request, tap while it may still be waiting, let
// it end, then check the state that the failure leaves. Whether it was still waiting is asserted
// only for faults that hang, since the others may end before the tap.
TEST_P(NetworkFaults, EndAsTheGamesFailureWhileTapsStillWork) {
    const auto& [fault, request] = GetParam();
    const std::string at = base(fault);
    switch (request) {
    case Request::Probe: {
        startGame(at + "/amfphp/gateway.php");
        bool pending = root().netStatus == 0;
        touch(centre("gameAll.insbtn"));
        EXPECT_EQ(shell().currentLabel(), "ins");
        if (fault.hangs) {
            EXPECT_TRUE(pending && root().netStatus == 0) << "the tap came while the probe hung";
        }
        runUntil([&] { return root().netStatus != 0; });
        EXPECT_EQ(root().netStatus, fault.probeStatus);
        break;
    }
    case Request::Feed:
    case Request::Icons: {
        startGame();
        if (request == Request::Feed) {
            settings().promoServer = at;
        } else {
            // The feed comes from the good server but names icons under the faulty address, such
            // as "/notimage/icons/1.png", so only the icons can fail. This has to be set before
            // the category is opened and the feed fetched.
            settings().promoServer = server.url("/ok");
            std::lock_guard g(lock);
            iconBase = at + "/icons/";
        }
        play();
        wait(2600);
        openCategory(2);
        // Waits until the feed has been read, so that the request counted next is one for an icon
        // and not the feed itself.
        if (request == Request::Icons) runUntil([&] { return list().picked.size() > 1; });
        bool pending = inFlight() > 0;
        tap("gameAll.games.moreMc.closeBtn");
        EXPECT_FALSE(listShown()) << "the close button works";
        if (fault.hangs) {
            EXPECT_TRUE(pending) << "the tap came while the request hung";
        }
        tap("gameAll.games.catMc.it2");
        ASSERT_TRUE(listShown());
        // For icons, an empty queue is not enough: the games must have been picked too, or the
        // wait could end before any icon was asked for.
        runUntil([&] {
            return inFlight() == 0 && (request == Request::Feed || list().picked.size() > 1);
        });
        EXPECT_EQ(inFlight(), 0u);
        EXPECT_EQ(filled(), 0);
        EXPECT_TRUE(list().getChildByName("loadingMc")->visible());
        if (request == Request::Feed) {
            // Element 0 holds no game, so a size of 1 means none, and the 11 expected below means
            // all ten.
            EXPECT_EQ(list().entries.size(), 1u) << "nothing read";
        } else {
            EXPECT_EQ(list().picked.size(), 11u) << "the feed itself was fine";
            EXPECT_EQ(list().FimgInd, 1) << "loading stops at the first slot";
        }
        break;
    }
    case Request::Video: {
        // A probe that answers at once ends the start-of-game wait at its first poll, so the
        // room takes taps while the player is still loading.
        startGame(server.url("/ok/amfphp/gateway.php"));
        // Both addresses are set before play(), because the player starts loading once the room is
        // entered.
        settings().videoPolicyHost = at;
        settings().videoPlayerHost = at;
        play();
        wait(100);
        bool pending = inFlight() > 0;
        tap("gameAll.games.mv1");
        EXPECT_EQ(view(), "f4") << "the room answers while the player loads";
        if (fault.hangs) {
            EXPECT_TRUE(pending) << "the tap came while the request hung";
        }
        runUntil([&] { return inFlight() == 0; });
        wait(2600);
        auto* panel = dynamic_cast<Walkthrough*>(games().getChildByName("wthrough1"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->my_player, nullptr);
        EXPECT_FALSE(shell().walkLoaded);
        go("main");
        tap("gameAll.games.speedControl.helpBut");
        tap("gameAll.games.HelpMc.wthrwMc");
        EXPECT_TRUE(state()["overlays"]["walkthrough"]);
        // With no close button showing, the back key is the way out that the end of this branch
        // tries.
        EXPECT_FALSE(visible("gameAll.games.wthrough1.wclsBtn"));
        auto* status =
            dynamic_cast<eng::Text*>(find("gameAll.games.wthrough1.vLoad.videoPlayer.status"));
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text(), "Video unavailable");
        back();
        EXPECT_FALSE(state()["overlays"]["walkthrough"]) << "the back key closes it";
        break;
    }
    }
    // The server notices a hang-up on its own threads, some time after the client's request has
    // ended, so this sleeps in real time, for up to 500 times 10 ms. The check that a body was
    // served at all keeps 0 == 0 from passing.
    if (std::string(fault.label) == "HugeBody") {
        for (int i = 0; i < 500 && hugeStopped < hugeServed; ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_GT(hugeServed, 0);
        EXPECT_EQ(hugeStopped, hugeServed) << "every transfer stops at its request's limit";
    }
}

std::string nameOf(Request r) {
    switch (r) {
    case Request::Probe:
        return "Probe";
    case Request::Feed:
        return "Feed";
    case Request::Icons:
        return "Icons";
    case Request::Video:
        return "Video";
    }
    return "";
}

// A case is named by what it asks for, then by what goes wrong.
std::string nameOf(const std::tuple<Fault, Request>& c) {
    // A time-out of the feed is named "FeedTimeOut".
    return nameOf(std::get<1>(c)) + std::get<0>(c).label;
}

INSTANTIATE_TEST_SUITE_P(Table, NetworkFaults,
                         ::testing::Combine(::testing::ValuesIn(kFaults),
                                            ::testing::Values(Request::Probe, Request::Feed,
                                                              Request::Icons, Request::Video)),
                         cases::byName);

// ---- addresses handed to the browser -------------------------------------------------------

struct Address {
    const char* label;
    std::string url;
    bool opened; // a web page, handed to the browser
};

// 18 + 8000 = 8018 characters. It must stay above kAddresses, which copies it: globals in one file
// are initialised in the order they are written.
const std::string kLongAddress = "https://apps.test/" + std::string(8000, 'q');

// The rows vary the scheme, the host and the encoding one at a time. In a new row, mind that a hex
// escape swallows every hex digit after it: "\xFFpage" works because p is not one.
const Address kAddresses[] = {
    {"Https", "https://apps.test/page", true},
    {"Http", "http://apps.test/page", true},
    {"EightThousandCharacters", kLongAddress, true},
    {"File", "file:///etc/passwd", false},
    {"Script", "javascript:alert(document.cookie)", false},
    {"NoHost", "http:///etc/passwd", false},
    {"Empty", "", false},
    {"Utf8", "https://apps.test/caf\xC3\xA9", true},
    {"ByteFF", "https://apps.test/\xFFpage", false},
    {"OverlongUtf8", "https://apps.test/\xC0\xAF", false},
    {"LoneSurrogate", "https://apps.test/\xED\xA0\x80", false},
    {"CutShortCharacter", "https://apps.test/caf\xC3", false},
};

// The doors by which an address leaves the game: the app-list page (its web view), the other
// game's store page, and the store's rating page.
enum class Door { AppList, StoreLink, RatingPage };

class BrowserAddresses : public RoomTest,
                         public ::testing::WithParamInterface<std::tuple<Address, Door>> {
  protected:
    LocalServer server;
    // The server is there for the connectivity probe alone, which needs a good answer before the
    // doors are tried.
    void SetUp() override {
        server.server.Get("/amfphp/gateway.php",
                          [](const httplib::Request&, httplib::Response& res) {
                              res.set_content("ok", "text/plain");
                          });
        ASSERT_TRUE(server.start());
    }
    // The web view's card, which lies on the stage above the game.
    eng::Container* card() {
        for (auto& child : game->stage().children())
            if (child->name == "webView" && child->asContainer())
                if (auto* c = child->asContainer()->getChildByName("card")) return c->asContainer();
        return nullptr;
    }
    // Collects the texts directly on the card. The result is empty when no card is up, so a test
    // that finds it non-empty may use card() without a null check.
    std::vector<std::string> cardTexts() {
        std::vector<std::string> out;
        if (eng::Container* c = card())
            for (auto& child : c->children())
                if (auto* t = dynamic_cast<eng::Text*>(child.get())) out.push_back(t->text());
        return out;
    }
};

TEST_P(BrowserAddresses, OnlyWebPagesReachTheBrowser) {
    const auto& [address, door] = GetParam();
    const std::string& url = address.url;
    // The rating address has to be in the settings before the game is built, unlike the two set
    // after the start. The hook is therefore assigned before startGame().
    beforeBuild = [&](Settings& s) { s.ratingUrl = url; };
    startGame(server.url("/amfphp/gateway.php"));
    // Allows the probe up to 5 seconds. Status 1 is required so that a page that fails to open is
    // not put down to a failed or unfinished probe.
    for (int i = 0; i < 100 && root().netStatus == 0; ++i)
        wait(50);
    ASSERT_EQ(root().netStatus, 1);
    settings().applistUrl = url;
    settings().storeUrl = url;
    state();
    nlohmann::json opened;
    switch (door) {
    case Door::AppList: {
        tap("gameAll.NewAppMc");
        auto s = state();
        opened = s["opened"];
        EXPECT_TRUE(s["overlays"]["webView"]) << "the panel stands for the page either way";
        EXPECT_TRUE(root().sw_view);
        std::vector<std::string> texts = cardTexts();
        ASSERT_FALSE(texts.empty());
        eng::Text* shown = dynamic_cast<eng::Text*>(card()->getChildByName("url"));
        if (address.opened) {
            ASSERT_NE(shown, nullptr);
            std::string lines = shown->text();
            size_t breaks = size_t(std::count(lines.begin(), lines.end(), '\n'));
            EXPECT_LE(breaks, 1u) << "two lines at most";
            // The long address is cut and must end in an ellipsis, while the short ones must
            // appear unchanged, without a line break.
            if (url.size() > 200) {
                EXPECT_TRUE(endsWith(lines, "\u2026")) << lines;
            } else {
                EXPECT_EQ(lines, url);
            }
        } else {
            EXPECT_EQ(shown, nullptr) << "an address that is not a page is not shown";
            for (const std::string& t : texts) {
                // Searching for an empty string succeeds at position 0 in any text, so the empty
                // address would fail this check for no reason.
                if (!url.empty()) {
                    EXPECT_EQ(t.find(url), std::string::npos) << t;
                }
            }
        }
        back();
        EXPECT_FALSE(state()["overlays"]["webView"]) << "the back key closes the panel";
        break;
    }
    case Door::StoreLink:
        showScreen("cong");
        tap("gameAll.logoMc");
        opened = state()["opened"];
        break;
    case Door::RatingPage:
        tap("gameAll.wmc");
        opened = state()["opened"];
        break;
    }
    if (address.opened) {
        // Exactly one page is opened, with its address unaltered: the long one arrives with all
        // 8018 characters although the card shows it cut.
        EXPECT_EQ(opened, nlohmann::json::array({url}));
    } else {
        EXPECT_TRUE(opened.empty()) << opened.dump();
    }
}

std::string nameOf(Door d) {
    switch (d) {
    case Door::AppList:
        return "AppList";
    case Door::StoreLink:
        return "StoreLink";
    case Door::RatingPage:
        return "RatingPage";
    }
    return "";
}

// A case is named by what it asks for, then by what goes wrong.
std::string nameOf(const std::tuple<Address, Door>& c) {
    return nameOf(std::get<1>(c)) + std::get<0>(c).label;
}

// Twelve addresses through three doors make 36 cases, with names such as "StoreLinkUtf8".
INSTANTIATE_TEST_SUITE_P(Table, BrowserAddresses,
                         ::testing::Combine(::testing::ValuesIn(kAddresses),
                                            ::testing::Values(Door::AppList, Door::StoreLink,
                                                              Door::RatingPage)),
                         cases::byName);

} // namespace
