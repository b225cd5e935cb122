// The more-games list and the walkthrough against a real local HTTP server: the feed, the
// icons one by one, the click report, closing mid-way, every failure of the feed and the
// icons, and the video player's ready, close, reopen and new-game cases.
#include "engine/platform/video.h"
#include "extras/Walkthrough.h"
#include "more_games_harness.h"
#include "support/case_name.h"
#include "support/jpeg.h"
#include "support/png.h"

#include <atomic>
#include <cairo.h>
#include <mutex>
#include <set>

namespace {

using cases::PrintTo; // rows print as their names

// Builds a feed of n entries in one category, after an Escape_Game entry named "Not this one" that
// must not show up when another category is chosen. Entry i gets icon i.png and id 100 + i, so
// entry 7 is "Game 7" with icon 7.png and id 107. The text in extra is repeated inside each entry.
std::string feed(const std::string& category, int n, const std::string& iconBase,
                 const std::string& extra = "") {
    std::string x = "<games><Escape_Game><data><game_name>Not this one</game_name></data>"
                    "</Escape_Game><" +
                    category + ">";
    for (int i = 1; i <= n; ++i)
        x += "<data><game_name>Game " + std::to_string(i) + "</game_name><icon>" + iconBase +
             std::to_string(i) + ".png</icon><goole_play_link>https://store.test/game" +
             std::to_string(i) + "</goole_play_link><id>" + std::to_string(100 + i) + "</id>" +
             extra + "</data>";
    return x + "</" + category + "></games>";
}

// Fixture with a local HTTP server whose answers a test changes through the members below. The
// handlers run on the server's own threads and read those members at each request, so a change
// takes effect from the next request, even in the middle of a game.
class Extras : public MoreGamesTest {
  protected:
    LocalServer server;
    // Guards what the handlers share with the test thread. Don't hold it across a tap or a wait
    // that needs an answer from the server, since the handlers take it too and would stall.
    std::mutex lock;
    std::string feedBody; // what the feed answers
    int feedStatus = 200;
    std::set<int> badIcons;           // icons that answer 404
    std::string iconOverride;         // when set, every icon answers this
    std::vector<std::string> counted; // ids the counter received
    // Atomic, like iconDelayMs, because the handlers read both without taking the lock.
    std::atomic<bool> videoAnswers{true};
    std::atomic<int> iconDelayMs{0};

    void SetUp() override {
        server.server.Get("/admin/new_xmlview.php",
                          [this](const httplib::Request&, httplib::Response& res) {
                              std::lock_guard<std::mutex> g(lock);
                              res.status = feedStatus;
                              res.set_content(feedBody, "text/xml");
                          });
        server.server.Get(
            R"(/icons/(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
                // The delay comes before the lock is taken, so a slow icon doesn't hold up the
                // other handlers or a test that wants the lock meanwhile.
                if (iconDelayMs)
                    std::this_thread::sleep_for(std::chrono::milliseconds(iconDelayMs));
                std::lock_guard<std::mutex> g(lock);
                int n = std::stoi(req.matches[1]);
                if (badIcons.count(n)) {
                    res.status = 404;
                    return;
                }
                // Widths vary with the icon number, so neighbouring icons differ in size: icon 7
                // is 55 pixels wide, icon 8 is 56, all of them 40 high.
                res.set_content(iconOverride.empty() ? pngOfSize(48 + n % 50, 40) : iconOverride,
                                "image/png");
            });
        server.server.Get("/admin/", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> g(lock);
            // Only requests for the counter page leave an id behind, in order of arrival, so a
            // test can compare the whole list or just its growth.
            if (req.get_param_value("page") == "counter")
                counted.push_back(req.get_param_value("id"));
            res.set_content("ok", "text/plain");
        });
        server.server.Get("/crossdomain.xml",
                          [this](const httplib::Request&, httplib::Response& res) {
                              // The policy file and the player under /v/ follow the same switch,
                              // so the video service is either wholly there or answers 503
                              // throughout.
                              res.status = videoAnswers ? 200 : 503;
                              res.set_content("<cross-domain-policy/>", "text/xml");
                          });
        server.server.Get(R"(/v/.*)", [this](const httplib::Request&, httplib::Response& res) {
            res.status = videoAnswers ? 200 : 503;
            res.set_content("player", "application/octet-stream");
        });
        // Started once all routes are in place. A failed assertion in SetUp keeps the test body
        // from running, so no test goes on with an address that nobody serves.
        ASSERT_TRUE(server.start());
    }
    // Starts a game against the local server and goes through the play and skip buttons into the
    // room. The addresses are set before the first tap because the walkthrough player loads on the
    // way in. Set what the video service answers before calling this; the feed is asked for only
    // when a category opens, so its address and body may still change afterwards.
    void enter() {
        startGame();
        settings().promoServer = server.url("");
        settings().videoPolicyHost = server.url("");
        settings().videoPlayerHost = server.url("");
        tap("gameAll.playbtn");
        tap("gameAll.skipbtn");
        wait(2600);
    }
    bool loading() { return list().getChildByName("loadingMc")->visible(); }
    // Whether anything inside the loader turns.
    bool spinning(eng::DisplayObject* o = nullptr) {
        // Called without an argument, the search starts at the loader itself; the recursive calls
        // pass each child, and one playing clip at any depth is enough.
        if (!o) o = list().getChildByName("loadingMc");
        if (auto* c = dynamic_cast<eng::Clip*>(o); c && c->isPlaying()) return true;
        if (auto* c = o->asContainer())
            for (auto& ch : c->children())
                if (spinning(ch.get())) return true;
        return false;
    }
    // The names of the picked games, without duplicates, so a size of 10 proves ten different
    // games. Counting starts at 1 because the picks are numbered like the slots and element 0
    // stands for no slot.
    std::set<std::string> names() {
        std::set<std::string> out;
        for (size_t k = 1; k < list().picked.size(); ++k)
            out.insert(list().picked[k].name);
        return out;
    }
};

TEST_F(Extras, TwentyFiveEntriesFillTenSlotsWithTenDifferentGamesIconByIcon) {
    feedBody = feed("Dress_up_Game", 25, server.url("/icons/"));
    iconDelayMs = 60; // icons that take their time, to watch them come
    enter();
    openCategory(2);
    EXPECT_LT(filled(), 3);
    bool sawFiveWithLoaderGone = false;
    for (int i = 0; i < 200 && filled() < 10; ++i) {
        int before = filled();
        // Shorter than the 60 ms an icon takes, so with icons asked for one after another at most
        // one can arrive between two looks. A wait longer than the icon delay would let two arrive
        // and fail the check below.
        wait(50);
        EXPECT_LE(filled() - before, 1) << "one icon at a time";
        // Remembered rather than checked on the spot: the loader has to be gone at some look with
        // five to nine icons in, which shows that it doesn't stay until the tenth.
        if (filled() >= 5 && filled() < 10 && !loading()) sawFiveWithLoaderGone = true;
        if (filled() < 5) {
            EXPECT_TRUE(loading());
        }
    }
    EXPECT_EQ(filled(), 10) << list().FimgInd;
    EXPECT_FALSE(loading());
    EXPECT_TRUE(sawFiveWithLoaderGone) << "the loader goes once the fifth icon is in";
    EXPECT_EQ(names().size(), 10u) << "ten different games";
    for (const std::string& n : names())
        EXPECT_NE(n, "Not this one") << "only the chosen category";
    // Each title under its slot.
    auto* namesBox = dynamic_cast<eng::Container*>(list().getChildByName("nameCont"));
    ASSERT_EQ(namesBox->numChildren(), 10u);
    auto* slot1 = list().getChildByName("refMc1");
    EXPECT_EQ(namesBox->children()[0]->x(), slot1->x() - 10);
    EXPECT_EQ(namesBox->children()[0]->y(), slot1->y() + 102);
}

TEST_F(Extras, FewerEntriesFillOnlyTheirSlotsAndTenShowAll) {
    feedBody = feed("Kissing_Game", 7, server.url("/icons/"));
    enter();
    openCategory(3);
    for (int i = 0; i < 80 && filled() < 7; ++i)
        wait(100);
    // Extra time after the seventh icon, so that an eighth slot filled by mistake would still be
    // caught.
    wait(500);
    EXPECT_EQ(filled(), 7);
    // Seven picks plus the unused element 0.
    EXPECT_EQ(list().picked.size(), 8u);
    // The new body is served because reopening the category asks for the feed again. Ten entries
    // is the edge case where the feed exactly fills the slots and every game must appear.
    feedBody = feed("Kissing_Game", 10, server.url("/icons/"));
    tap("gameAll.games.moreMc.closeBtn");
    tap("gameAll.games.catMc.it3");
    for (int i = 0; i < 80 && filled() < 10; ++i)
        wait(100);
    EXPECT_EQ(filled(), 10);
    EXPECT_EQ(names().size(), 10u);
}

TEST_F(Extras, ATappedIconOpensItsStorePageAndTheServerCountsTheClick) {
    feedBody = feed("Hidden_Objects", 12, server.url("/icons/"));
    enter();
    openCategory(4);
    for (int i = 0; i < 80 && filled() < 3; ++i)
        wait(100);
    ASSERT_GE(filled(), 3);
    // Reading the state also forgets the pages opened so far, so the next reading holds only what
    // the tap below opened.
    state();
    tap("gameAll.games.moreMc.refMc3.holder3");
    wait(300);
    auto opened = state()["opened"];
    ASSERT_EQ(opened.size(), 1u) << "one page: the game's store page";
    // The picks are in random order, so the expected link and id come from the pick in slot 3 and
    // not from the third entry of the feed.
    EXPECT_EQ(opened[0], list().picked[3].link);
    std::lock_guard<std::mutex> g(lock);
    EXPECT_EQ(counted, std::vector<std::string>{list().picked[3].id});
}

TEST_F(Extras, ClosingWhileIconsLoadAndOpeningAnotherCategoryShowsOnlyTheNewOne) {
    feedBody = feed("Escape_Game", 10, server.url("/icons/"));
    enter();
    EXPECT_FALSE(spinning()) << "out of sight, the loader rests";
    iconDelayMs = 100;
    openCategory(1);
    EXPECT_TRUE(spinning());
    // With 100 ms an icon, the list is closed while icons are still on their way. Closing must
    // empty the slots and bring the loader back to its starting state, visible within the closed
    // list but not turning.
    wait(150);
    tap("gameAll.games.moreMc.closeBtn");
    EXPECT_EQ(filled(), 0);
    EXPECT_TRUE(loading());
    EXPECT_FALSE(spinning());
    iconDelayMs = 0;
    feedBody = feed("Dress_up_Game", 6, server.url("/icons/"));
    tap("gameAll.games.catMc.it2");
    for (int i = 0; i < 80 && filled() < 6; ++i)
        wait(100);
    // Leaves time for a late icon of the closed category to turn up; the count must still be the
    // six of the new one.
    wait(500);
    EXPECT_EQ(filled(), 6);
    for (const std::string& n : names())
        EXPECT_NE(n, "Not this one");
}

// One way for the feed to go wrong and how many slots still fill. The label is also the test's
// name, and FillNothingOrWhatTheyCanAndNeverHang compares it to pick out special cases, so
// renaming a row here means changing the comparison there.
struct FeedFault {
    const char* label;
    int status;
    const char* body; // "" for a refused server
    int filledSlots;
};
class FeedFaults : public Extras, public ::testing::WithParamInterface<FeedFault> {};

TEST_P(FeedFaults, FillNothingOrWhatTheyCanAndNeverHang) {
    const FeedFault& c = GetParam();
    feedStatus = c.status;
    feedBody = c.body;
    // The big feeds are built here and not in the table because their icon addresses need the
    // running server's address. At roughly 170 characters an entry, 20000 entries come to more
    // than three megabytes, from which nothing is shown, while 1000 entries still fill all ten
    // slots.
    if (std::string(c.label) == "Enormous")
        feedBody = feed("Dress_up_Game", 20000, server.url("/icons/"));
    if (std::string(c.label) == "AThousandEntries")
        feedBody = feed("Dress_up_Game", 1000, server.url("/icons/"));
    enter();
    // Changed after entering, so the game itself starts normally and only the request for the feed
    // is refused.
    if (std::string(c.label) == "Unreachable") settings().promoServer = refusedUrl("");
    openCategory(2);
    // For rows that expect no icons the condition is false at once, so the fixed wait that follows
    // is what gives a wrong icon the time to appear.
    for (int i = 0; i < 80 && filled() < c.filledSlots; ++i) // a loaded machine may be slow
        wait(100);
    wait(500);
    EXPECT_EQ(filled(), c.filledSlots);
    // The loader goes with the fifth icon, so a list that ends with fewer keeps showing it.
    if (c.filledSlots < 5) {
        EXPECT_TRUE(loading());
    }
    tap("gameAll.games.moreMc.closeBtn");
    EXPECT_EQ(games().getChildByName("moreMc")->y(), -600) << "the close button works";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FeedFaults,
    ::testing::Values(
        FeedFault{"Unreachable", 200, "", 0}, FeedFault{"Answers500", 500, "<games/>", 0},
        FeedFault{"NotXml", 200, "this is not xml <<<", 0},
        FeedFault{"WithoutTheCategory", 200, "<games><Escape_Game/></games>", 0},
        FeedFault{"WithoutData", 200, "<games><Dress_up_Game><x/></Dress_up_Game></games>", 0},
        FeedFault{"WithAnEntityBomb", 200,
                  "<!DOCTYPE g [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                  "<games><Dress_up_Game><data><game_name>&b;</game_name></data>"
                  "</Dress_up_Game></games>",
                  0},
        FeedFault{"AThousandEntries", 200, "", 10}, FeedFault{"Enormous", 200, "", 0}),
    cases::byName);

TEST_F(Extras, AMissingTitleIsEmptyAndABadIconStopsTheLoadingThere) {
    feedBody = "<games><Dress_up_Game>";
    for (int i = 1; i <= 8; ++i)
        feedBody += "<data><icon>" + server.url("/icons/") + std::to_string(i) +
                    ".png</icon><goole_play_link>javascript:alert(1)</goole_play_link><id>x" +
                    std::to_string(i) + "</id></data>";
    feedBody += "</Dress_up_Game></games>";
    // Three icons at 100 ms each leave about 300 ms between the picks and the request for the
    // fourth, while the loop below looks every 10 ms. Without the delay the fourth icon could be
    // served before it is marked bad.
    iconDelayMs = 100; // slow icons: the fourth pick is known well before its icon is asked for
    enter();
    // Whichever icon is picked fourth fails: every icon answers for its own number, so fail
    // them all but the first three picks after the pick is known.
    openCategory(2);
    // The picks appear together, before the icons are in, so seeing one beyond element 0 means all
    // eight are known.
    for (int i = 0; i < 200 && list().picked.size() < 2; ++i)
        wait(10);
    {
        std::lock_guard<std::mutex> g(lock);
        // Slots 4 to 8 are all marked, so no later icon could succeed either.
        for (size_t k = 4; k < list().picked.size(); ++k) {
            std::string icon = list().picked[k].icon;
            // Takes the number from the end of the address: for ".../icons/7.png" the text after
            // the last slash is "7.png", and stoi stops at the dot and gives 7.
            badIcons.insert(std::stoi(icon.substr(icon.rfind('/') + 1)));
        }
    }
    for (int i = 0; i < 80 && filled() < 3; ++i)
        wait(100);
    // Long enough for several more icons at 100 ms each, so a loader that went on after the
    // failure would be noticed.
    wait(1500);
    EXPECT_EQ(filled(), 3) << "loading stops at the slot that failed";
    auto* namesBox = dynamic_cast<eng::Container*>(list().getChildByName("nameCont"));
    ASSERT_EQ(namesBox->numChildren(), 3u);
    auto* label = namesBox->children()[0]->asContainer();
    EXPECT_EQ(dynamic_cast<eng::Text*>(label->getChildByName("imgTxt"))->text(), "");
    state();
    tap("gameAll.games.moreMc.refMc1.holder1");
    wait(300);
    EXPECT_TRUE(state()["opened"].empty()) << "only web addresses are opened";
    std::lock_guard<std::mutex> g(lock);
    EXPECT_TRUE(counted.empty()) << "an id that is not a number sends no report";
}

TEST_F(Extras, IconsThatAreNotImagesOrAreEnormousFillNothing) {
    // Three bodies served with status 200: a page that is no image, a PNG whose header claims
    // 50000 by 50000 pixels, and a JPEG with a misleading smaller frame. In a PNG the width and
    // height are the eight bytes from offset 16, after the signature and the chunk's length and
    // type. The explicit length of 8 is needed because the replacement contains zero bytes.
    for (std::string body :
         {std::string("<html>no</html>"),
          pngOfSize(4, 4).replace(16, 8, std::string("\x00\x00\xC3\x50\x00\x00\xC3\x50", 8)),
          // 1100 pixels a side behind a header of 8 that a careless reader would believe
          withSmallFrameHidden(jpegOfSize(1100, 1100), 0xFE)}) {
        iconOverride = body;
        feedBody = feed("Dress_up_Game", 10, server.url("/icons/"));
        enter();
        openCategory(2);
        wait(1500);
        EXPECT_EQ(filled(), 0);
        EXPECT_TRUE(loading());
        // Ends this game so that the next body is tried in a new one, with nothing left from the
        // round before.
        game.reset();
    }
}

// The feed's texts that are not UTF-8: each title is shown mended (each bad byte as U+FFFD), no
// store link is opened, and the state line stays JSON.
TEST_F(Extras, TextsThatAreNotUtf8AreMendedOrNotOpened) {
    const std::string mark = "\xEF\xBF\xBD"; // U+FFFD
    struct Case {
        std::string title, shown, link;
    } cases[] = {
        {"Caf\xE9", "Caf" + mark, "https://store.test/\xFF"},                           // Latin-1
        {"\xC0\xAF", mark + mark, "https://store.test/\xC0\xAF"},                       // overlong
        {"a\xED\xA0\x80", "a" + mark + mark + mark, "https://store.test/\xED\xA0\x80"}, // surrogate
        {"cut \xE2\x82", "cut " + mark + mark, "https://store.test/caf\xC3"},           // cut short
        {"\xF4\x90\x80\x80", mark + mark + mark + mark, "https://store.test/\xF4\x90\x80\x80"},
    };
    feedBody = "<games><Dress_up_Game>";
    // The id is the row's index. Picks come in random order, so the id of a pick is what leads
    // back to its row below: a pick with id "3" is checked against cases[3], whichever slot it
    // landed in.
    for (size_t i = 0; i < std::size(cases); ++i)
        feedBody += "<data><game_name>" + cases[i].title + "</game_name><icon>" +
                    server.url("/icons/") + std::to_string(i + 1) + ".png</icon><goole_play_link>" +
                    cases[i].link + "</goole_play_link><id>" + std::to_string(i) + "</id></data>";
    feedBody += "</Dress_up_Game></games>";
    enter();
    openCategory(2);
    const int n = int(std::size(cases));
    for (int i = 0; i < 80 && filled() < n; ++i)
        wait(100);
    // Must stop the test on failure, as the loop below indexes the picks and the titles up to n.
    ASSERT_EQ(filled(), n);
    auto* namesBox = dynamic_cast<eng::Container*>(list().getChildByName("nameCont"));
    ASSERT_EQ(namesBox->numChildren(), size_t(n));
    state();
    for (int k = 1; k <= n; ++k) {
        const Case& c = cases[std::stoi(list().picked[size_t(k)].id)];
        SCOPED_TRACE(c.shown);
        auto* label = namesBox->children()[size_t(k - 1)]->asContainer();
        EXPECT_EQ(dynamic_cast<eng::Text*>(label->getChildByName("imgTxt"))->text(), c.shown);
        tap("gameAll.games.moreMc.refMc" + std::to_string(k) + ".holder" + std::to_string(k));
        EXPECT_TRUE(state()["opened"].empty()) << "a link that is not UTF-8 is not opened";
    }
}

// The id goes to the click counter as the number it spells, in plain decimal, or not at all.
TEST_F(Extras, TheClickReportSendsTheIdAsAPlainDecimalNumber) {
    struct Case {
        const char* text;
        const char* sent; // nullptr: no report
    };
    // Two fills of nine, because a list has ten slots: with nine entries each one gets a slot and
    // none is left out by the random pick. The edges are 9223372036854775807, the largest signed
    // 64-bit number, which is sent; the next one up, which is not; and 18446744073709551616, which
    // is 2 to the 64th and would wrap to 0 in 64 bits.
    const std::vector<std::vector<Case>> fills = {
        {{"0042", "42"},
         {" 43 ", "43"},
         {"\n\t44\r\n", "44"},
         {"7", "7"},
         {"0", "0"},
         {"9223372036854775807", "9223372036854775807"},
         {"000000000000000000000000009", "9"},
         {"+5", nullptr},
         {"-1", nullptr}},
        {{"4.0", nullptr},
         {"", nullptr},
         {" ", nullptr},
         {"9223372036854775808", nullptr},
         {"18446744073709551616", nullptr},
         {"1e3", nullptr},
         {"0x10", nullptr},
         {"12a", nullptr},
         {"4 2", nullptr}},
    };
    enter();
    for (const std::vector<Case>& cases : fills) {
        feedBody = "<games><Hidden_Objects>";
        for (size_t i = 0; i < cases.size(); ++i)
            feedBody += "<data><game_name>" + std::to_string(i) + "</game_name><icon>" +
                        server.url("/icons/") + std::to_string(i + 1) +
                        ".png</icon><goole_play_link>https://store.test/game" + std::to_string(i) +
                        "</goole_play_link><id>" + cases[i].text + "</id></data>";
        feedBody += "</Hidden_Objects></games>";
        // The address tells the first fill from the second, which works because the loop variable
        // is a reference. The second fill closes the list first and reopens it from the category
        // menu.
        if (&cases == &fills.front()) {
            openCategory(4);
        } else {
            tap("gameAll.games.moreMc.closeBtn");
            tap("gameAll.games.catMc.it4");
        }
        const int n = int(cases.size());
        for (int i = 0; i < 80 && filled() < n; ++i)
            wait(100);
        ASSERT_EQ(filled(), n);
        for (int k = 1; k <= n; ++k) {
            // Here the name carries the row's index, since the id is what is being tested.
            const Case& c = cases[size_t(std::stoi(list().picked[size_t(k)].name))];
            SCOPED_TRACE(std::string("id \"") + c.text + "\"");
            size_t before;
            {
                std::lock_guard<std::mutex> g(lock);
                // Ids pile up over both fills, so each tap is judged by the growth of the list.
                // The lock is released before the tap, or the counter's handler could not record
                // the id.
                before = counted.size();
            }
            tap("gameAll.games.moreMc.refMc" + std::to_string(k) + ".holder" + std::to_string(k));
            // Waits for the report to finish, up to ten seconds; where no request is under way the
            // loop ends at once.
            for (int i = 0; i < 200 && game->http().inFlight() > 0; ++i)
                wait(50);
            std::lock_guard<std::mutex> g(lock);
            if (c.sent) {
                EXPECT_EQ(counted.size(), before + 1);
                // Checked again because EXPECT_EQ doesn't stop the test, and back() on an empty
                // list would be undefined.
                if (counted.size() == before + 1) {
                    EXPECT_EQ(counted.back(), c.sent);
                }
            } else {
                EXPECT_EQ(counted.size(), before) << "sent " << counted.back();
            }
        }
    }
}

using Walkthroughs = Extras;

// Goes through the player's life in one game: loaded on entering, shown, closed, shown again, then
// dropped by a new game. The pointer kept from the first showing proves that closing cues the same
// player again and doesn't build another.
TEST_F(Walkthroughs, ReadyPlayerShowsTheCloseButtonAndStaysCuedAcrossShowings) {
    enter();
    wait(500);
    EXPECT_TRUE(shell().walkLoaded);
    auto* panel = dynamic_cast<Walkthrough*>(games().getChildByName("wthrough1"));
    ASSERT_NE(panel->my_player, nullptr);
    EXPECT_EQ(panel->my_player->width(), 650);
    EXPECT_EQ(panel->my_player->height(), 450);
    tap("gameAll.games.speedControl.helpBut");
    tap("gameAll.games.HelpMc.wthrwMc");
    EXPECT_TRUE(visible("gameAll.games.wthrough1.wclsBtn"));
    eng::VideoPlayer* player = panel->my_player.get();
    tap("gameAll.games.wthrough1.wclsBtn");
    EXPECT_EQ(panel->my_player.get(), player) << "the same player";
    EXPECT_EQ(player->cuedId(), settings().videoId);
    EXPECT_EQ(player->cuedStart(), 1);
    tap("gameAll.games.speedControl.helpBut");
    tap("gameAll.games.HelpMc.wthrwMc");
    EXPECT_TRUE(visible("gameAll.games.wthrough1.wclsBtn")) << "at once on the second showing";
    tap("gameAll.games.wthrough1.wclsBtn");
    // A new game loads the player anew: hidden close button until it is ready.
    games().callCong();
    wait(100);
    tap("gameAll.plyAgain");
    // Play again clears the flag at once, before the new game has been entered; it is set again
    // only after the player has loaded anew on the way into the room.
    EXPECT_FALSE(shell().walkLoaded);
    tap("gameAll.playbtn");
    tap("gameAll.skipbtn");
    wait(2600);
    EXPECT_TRUE(shell().walkLoaded);
}

// The play button plays the walkthrough from 1 s on every opening, the first of a game included:
// the player stands ready with the game's video from the moment it is ready.
TEST_F(Walkthroughs, ThePlayButtonPlaysOnTheFirstOpeningAndAfterAClose) {
    enter();
    wait(500);
    auto* panel = dynamic_cast<Walkthrough*>(games().getChildByName("wthrough1"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->my_player, nullptr);
    // The page expected for the game's video; the start at one second is added as "&t=1s" where it
    // is compared.
    const std::string page = "https://www.youtube.com/watch?v=" + settings().videoId;
    for (const char* showing : {"first opening", "after a close"}) {
        SCOPED_TRACE(showing);
        state(); // forget what was opened before
        tap("gameAll.games.speedControl.helpBut");
        tap("gameAll.games.HelpMc.wthrwMc");
        ASSERT_TRUE(state()["overlays"]["walkthrough"]);
        tap("gameAll.games.wthrough1.vLoad.videoPlayer.play");
        // Compared as a whole list, so a second page opened by the same tap would fail too.
        EXPECT_EQ(state()["opened"], nlohmann::json::array({page + "&t=1s"}));
        EXPECT_EQ(panel->my_player->state(), eng::VideoPlayer::Playing);
        tap("gameAll.games.wthrough1.wclsBtn");
        EXPECT_FALSE(state()["overlays"]["walkthrough"]);
        // Back to cued after closing, which is what lets the second round of the loop play from
        // the same start.
        EXPECT_EQ(panel->my_player->state(), eng::VideoPlayer::Cued);
    }
}

TEST_F(Walkthroughs, WithoutTheServiceThereIsNoCloseButtonAndTheBackKeyCloses) {
    // Set before entering, because the player is asked for on the way into the room; changed
    // later, it would find the player already loaded.
    videoAnswers = false;
    enter();
    wait(500);
    EXPECT_FALSE(shell().walkLoaded);
    tap("gameAll.games.speedControl.helpBut");
    tap("gameAll.games.HelpMc.wthrwMc");
    EXPECT_FALSE(visible("gameAll.games.wthrough1.wclsBtn"));
    // With no close button on the panel, the back key is the way out, and it must also lift the
    // pause so that the game goes on.
    back();
    EXPECT_FALSE(state()["overlays"]["walkthrough"]);
    EXPECT_FALSE(shell().Pause);
}

} // namespace
