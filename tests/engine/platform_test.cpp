// The headless device services: the web view panel over the stage, exit requests, and the
// rating dialog with its counts in memory and in a prefs file.
#include "engine/core/stage.h"
#include "engine/platform/platform_impl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

eng::DisplayObject* find(eng::DisplayObject* o, const std::string& name) {
    if (!o) return nullptr;
    if (o->name == name) return o;
    if (auto* c = o->asContainer())
        for (auto& ch : c->children())
            if (auto* hit = find(ch.get(), name)) return hit;
    return nullptr;
}

void expectRect(const eng::Rect& got, const eng::Rect& want) {
    EXPECT_NEAR(got.x, want.x, 0.5);
    EXPECT_NEAR(got.y, want.y, 0.5);
    EXPECT_NEAR(got.w, want.w, 0.5);
    EXPECT_NEAR(got.h, want.h, 0.5);
}

bool inside(const eng::Rect& inner, const eng::Rect& outer) {
    return inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 &&
           inner.right() <= outer.right() + 0.5 && inner.bottom() <= outer.bottom() + 0.5;
}

// A stage with some game content under whatever the services put on top.
class StageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        stage = std::make_shared<eng::Stage>(1280, 768);
        game = std::make_shared<eng::Container>();
        game->name = "game";
        auto floor = std::make_shared<eng::Shape>();
        floor->paths.push_back(rect({0, 0, 1280, 768}));
        game->addChild(floor);
        game->on("tap", "gameTap", [this](eng::Event&) { ++gameTaps; });
        stage->addChild(game);
    }

    static eng::Path rect(eng::Rect r) {
        eng::Path p;
        p.cmds = {{eng::PathCmd::Move, {{r.x, r.y}}},
                  {eng::PathCmd::Line, {{r.right(), r.y}}},
                  {eng::PathCmd::Line, {{r.right(), r.bottom()}}},
                  {eng::PathCmd::Line, {{r.x, r.bottom()}}},
                  {eng::PathCmd::Close, {}}};
        p.fill.kind = eng::Paint::Solid;
        return p;
    }

    void tapAt(eng::Point p) {
        stage->pointerDown(p);
        stage->pointerUp(p);
    }
    // Taps the centre of a named object, through the stage's hit testing.
    void tap(const std::string& name) {
        eng::DisplayObject* o = find(stage.get(), name);
        ASSERT_NE(o, nullptr) << name;
        tapAt(o->getBounds(nullptr).centre());
    }

    std::shared_ptr<eng::Stage> stage;
    std::shared_ptr<eng::Container> game;
    int gameTaps = 0;
};

// ---- web view ----------------------------------------------------------------------------

class WebViewTest : public StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        platform = eng::makeHeadlessPlatform(*stage);
    }
    std::unique_ptr<eng::Platform> platform;
};

TEST_F(WebViewTest, PanelCoversTheViewportAndTakesItsTouches) {
    const eng::Rect viewports[] = {{0, 0, 1280, 768}, {100, 60, 640, 400}};
    for (const eng::Rect& vp : viewports) {
        SCOPED_TRACE(vp.x);
        platform->showWebView(vp, "https://example.com/apps");
        ASSERT_TRUE(platform->webViewShown());
        ASSERT_EQ(stage->numChildren(), 2u);
        eng::DisplayObject* panel = stage->children().back().get();
        expectRect(panel->getBounds(nullptr), vp);
        eng::DisplayObject* card = find(panel, "card");
        ASSERT_NE(card, nullptr);
        eng::Point c = card->getBounds(nullptr).centre(), want = vp.centre();
        EXPECT_NEAR(c.x, want.x, 0.5);
        EXPECT_NEAR(c.y, want.y, 0.02 * vp.h); // its shadow falls below it
        EXPECT_TRUE(inside(card->getBounds(nullptr), vp));

        // Inside the viewport every touch goes to the panel, on the card or off it.
        for (eng::Point p : {vp.centre(), eng::Point{vp.x + 3, vp.y + 3},
                             eng::Point{vp.right() - 3, vp.bottom() - 3}})
            EXPECT_EQ(stage->hitTest(p), panel);
        tapAt(vp.centre());
        EXPECT_EQ(gameTaps, 0);

        platform->closeWebView();
        EXPECT_FALSE(platform->webViewShown());
        EXPECT_EQ(stage->numChildren(), 1u);
        EXPECT_EQ(stage->hitTest(vp.centre()), game.get());
    }
    // Outside a partial viewport the game is still there.
    platform->showWebView({100, 60, 640, 400}, "https://example.com/apps");
    EXPECT_EQ(stage->hitTest({1200, 700}), game.get());
}

TEST_F(WebViewTest, ShownPageIsRecordedAsOpenedOnce) {
    platform->showWebView({0, 0, 1280, 768}, "https://example.com/a");
    EXPECT_EQ(platform->takeOpened(), std::vector<std::string>{"https://example.com/a"});
    EXPECT_TRUE(platform->takeOpened().empty());

    // A new layout of the same page keeps one panel, on top, and does not open it again.
    platform->showWebView({0, 0, 800, 480}, "https://example.com/a");
    EXPECT_EQ(stage->numChildren(), 2u);
    expectRect(stage->children().back()->getBounds(nullptr), {0, 0, 800, 480});
    EXPECT_TRUE(platform->takeOpened().empty());

    platform->showWebView({0, 0, 800, 480}, "https://example.com/b");
    EXPECT_EQ(stage->numChildren(), 2u);
    EXPECT_EQ(platform->takeOpened(), std::vector<std::string>{"https://example.com/b"});

    platform->closeWebView();
    platform->showWebView({0, 0, 800, 480}, "https://example.com/b"); // opened again
    EXPECT_EQ(platform->takeOpened().size(), 1u);
}

TEST_F(WebViewTest, PanelTextsStayOnTheCard) {
    const std::string urls[] = {
        "https://example.com/",
        "https://example.com/a/very/long/path/that/would/never/fit/on/one/line/of/the/card/"
        "index.html?campaign=escape-room&source=more-apps&medium=panel&id=1234567890",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        platform->showWebView({0, 0, 1280, 768}, url);
        auto* card = find(stage.get(), "card");
        ASSERT_NE(card, nullptr);
        auto* text = dynamic_cast<eng::Text*>(find(card, "url"));
        ASSERT_NE(text, nullptr);
        std::string shown = text->text();
        std::erase(shown, '\n');
        EXPECT_EQ(shown.substr(0, 20), url.substr(0, 20));
        eng::Rect cardBounds = card->getBounds(nullptr);
        for (auto& ch : card->asContainer()->children()) {
            auto* t = dynamic_cast<eng::Text*>(ch.get());
            if (!t) continue;
            SCOPED_TRACE(t->text());
            // The box is the card's width; the widest line must fit inside it.
            eng::Text probe;
            probe.style = t->style;
            probe.style.width = 0;
            probe.setText(t->text());
            eng::Rect b = t->getBounds(nullptr);
            EXPECT_LE(probe.contentBounds().w * card->scaleX(), cardBounds.w);
            EXPECT_TRUE(inside(b, cardBounds));
        }
        platform->closeWebView();
    }
}

TEST_F(WebViewTest, ExitIsRememberedWithItsCode) {
    int code = -1;
    EXPECT_FALSE(platform->exitRequested(&code));
    EXPECT_EQ(code, -1);
    platform->requestExit(3);
    EXPECT_TRUE(platform->exitRequested(&code));
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(platform->exitRequested());
}

// A back press the game leaves to the system: a phone leaves the application; the desktop never
// quits on a key, it has the stage hear "dismiss" instead.
TEST_F(StageTest, BackLeftToTheSystemLeavesOnlyOnAPhone) {
    struct Case {
        const char* label;
        std::function<std::unique_ptr<eng::Platform>()> make;
        bool leaves;
    };
    const Case cases[] = {
        {"headless as a phone", [this] { return eng::makeHeadlessPlatform(*stage); }, true},
        {"headless as the desktop",
         [this] { return eng::makeHeadlessPlatform(*stage, eng::SystemBack::Dismisses); }, false},
        {"the desktop", [this] { return eng::makeDesktopPlatform(*stage); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int dismissed = 0;
        stage->on("dismiss", "count", [&](eng::Event&) { ++dismissed; });
        auto platform = c.make();
        platform->backLeftToSystem();
        int code = -1;
        EXPECT_EQ(platform->exitRequested(&code), c.leaves);
        EXPECT_EQ(code, c.leaves ? 0 : -1);
        EXPECT_EQ(dismissed, c.leaves ? 0 : 1);
        stage->off("dismiss", "count");
    }
}

TEST_F(WebViewTest, DestroyingThePlatformTakesThePanelAway) {
    platform->showWebView({0, 0, 1280, 768}, "https://example.com/");
    ASSERT_EQ(stage->numChildren(), 2u);
    platform.reset();
    EXPECT_EQ(stage->numChildren(), 1u);
}

// ---- rating prompt -------------------------------------------------------------------------

const char* kRateUrl = "https://example.com/rate";

class RatingTest : public StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        platform = eng::makeHeadlessPlatform(*stage);
        prefs = fs::temp_directory_path() /
                ("rating-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
        fs::remove(prefs);
    }
    void TearDown() override { fs::remove(prefs); }

    std::unique_ptr<eng::RatingPrompt> make(const std::string& path = "") {
        auto r = eng::makeRatingPrompt(*stage, *platform, path, kRateUrl);
        r->onRate = [this] { events += "rate "; };
        r->onLater = [this] { events += "later "; };
        r->onNever = [this] { events += "never "; };
        r->onDisplayed = [this] { events += "shown "; };
        return r;
    }
    static void create(eng::RatingPrompt& r, int uses, int days, int remind) {
        r.create("escape.room",
                 {"Enjoying the game?",
                  "If you like it, please take a moment to rate it. It helps "
                  "us a lot. Thanks for your support!",
                  "Rate Now", "Ask Me Later", "Don't ask again"},
                 uses, days, remind);
    }
    // Launches until the prompt shows; the number of launches it took, or 0 within `limit`.
    static int launchesUntilShown(eng::RatingPrompt& r, int limit = 10) {
        for (int i = 1; i <= limit; ++i) {
            r.launchOccasion();
            if (r.shown()) return i;
        }
        return 0;
    }
    void writePrefs(const std::string& text) { std::ofstream(prefs) << text; }
    static int64_t now() {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    std::unique_ptr<eng::Platform> platform;
    fs::path prefs;
    std::string events;
};

TEST_F(RatingTest, ShowsOnTheSecondOccasionAsTheTopmostPanel) {
    auto rating = make();
    EXPECT_TRUE(rating->supported());
    create(*rating, 2, 0, 0);
    rating->launchOccasion();
    EXPECT_FALSE(rating->shown());
    EXPECT_EQ(stage->numChildren(), 1u);
    EXPECT_EQ(events, "");

    rating->launchOccasion();
    ASSERT_TRUE(rating->shown());
    EXPECT_EQ(events, "shown ");
    ASSERT_EQ(stage->numChildren(), 2u);
    eng::DisplayObject* panel = stage->children().back().get();
    for (const char* name : {"rateNow", "later", "never"}) {
        eng::DisplayObject* b = find(panel, name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(stage->hitTest(b->getBounds(nullptr).centre()), b) << name;
    }
    // Everything else on the stage belongs to the dialog now.
    expectRect(panel->getBounds(nullptr), {0, 0, 1280, 768});
    for (eng::Point p : {eng::Point{4, 4}, eng::Point{1276, 764}}) {
        eng::DisplayObject* hit = stage->hitTest(p);
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit == panel || hit->parent() == panel);
    }
    tapAt({4, 4}); // the cover: nothing happens
    EXPECT_TRUE(rating->shown());
    EXPECT_EQ(gameTaps, 0);

    rating->launchOccasion(); // already up: not shown twice
    EXPECT_EQ(stage->numChildren(), 2u);
    EXPECT_EQ(events, "shown ");
}

struct Choice {
    const char* button;
    const char* events; // outcome events of the tap
    bool opensRatingPage;
    int remind;          // usesUntilRemind
    int showsAgainAfter; // launches until it shows again, 0 = never within 10
};

TEST_F(RatingTest, EachButtonHasItsOutcome) {
    const Choice choices[] = {
        {"rateNow", "shown rate ", true, 0, 0},
        {"never", "shown never ", false, 0, 0},
        {"later", "shown later ", false, 0, 2}, // as the first time
        {"later", "shown later ", false, 3, 3},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(std::string(c.button) + " remind " + std::to_string(c.remind));
        events.clear();
        auto rating = make();
        create(*rating, 2, 0, c.remind);
        ASSERT_EQ(launchesUntilShown(*rating), 2);
        platform->takeOpened();

        tap(c.button);
        EXPECT_FALSE(rating->shown());
        EXPECT_EQ(stage->numChildren(), 1u);
        EXPECT_EQ(events, c.events);
        auto opened = platform->takeOpened();
        if (c.opensRatingPage)
            EXPECT_EQ(opened, std::vector<std::string>{kRateUrl});
        else
            EXPECT_TRUE(opened.empty());
        EXPECT_EQ(launchesUntilShown(*rating), c.showsAgainAfter);
        EXPECT_EQ(gameTaps, 0);
        rating.reset();
    }
}

TEST_F(RatingTest, AutoPromptOffSuppressesTheDialog) {
    auto rating = make();
    create(*rating, 2, 0, 0);
    rating->setAutoPrompt(false);
    EXPECT_EQ(launchesUntilShown(*rating), 0);
    EXPECT_EQ(events, "");
    rating->setAutoPrompt(true);
    EXPECT_EQ(launchesUntilShown(*rating), 1); // the launches still counted
}

TEST_F(RatingTest, NothingHappensBeforeCreate) {
    auto rating = make();
    for (int i = 0; i < 5; ++i)
        rating->launchOccasion();
    rating->openRatingPage();
    EXPECT_FALSE(rating->shown());
    EXPECT_TRUE(platform->takeOpened().empty());

    create(*rating, 2, 0, 0);
    rating->openRatingPage();
    EXPECT_EQ(platform->takeOpened(), std::vector<std::string>{kRateUrl});
    EXPECT_FALSE(rating->shown());
    EXPECT_EQ(launchesUntilShown(*rating), 2); // the earlier launches did not count
}

TEST_F(RatingTest, DialogFollowsTheStageSize) {
    auto rating = make();
    create(*rating, 1, 0, 0);
    ASSERT_EQ(launchesUntilShown(*rating), 1);
    stage->resize(800, 480);
    ASSERT_TRUE(rating->shown());
    EXPECT_EQ(stage->numChildren(), 2u);
    eng::DisplayObject* panel = stage->children().back().get();
    expectRect(panel->getBounds(nullptr), {0, 0, 800, 480});
    EXPECT_TRUE(inside(find(panel, "card")->getBounds(nullptr), {0, 0, 800, 480}));
    tap("later");
    EXPECT_EQ(events, "shown later ");
}

TEST_F(RatingTest, CountsPersistInThePrefsFile) {
    {
        auto first = make(prefs.string());
        create(*first, 3, 0, 0);
        first->launchOccasion();
        first->launchOccasion();
        EXPECT_FALSE(first->shown());
    }
    ASSERT_TRUE(fs::exists(prefs));
    EXPECT_FALSE(fs::exists(prefs.string() + ".tmp"));
    {
        auto second = make(prefs.string());
        create(*second, 3, 0, 0);
        EXPECT_EQ(launchesUntilShown(*second), 1); // the third launch in all
        tap("never");
    }
    {
        auto third = make(prefs.string());
        create(*third, 3, 0, 0);
        EXPECT_EQ(launchesUntilShown(*third), 0);
    }
    // Without a prefs file every prompt starts from nothing.
    auto memory = make();
    create(*memory, 3, 0, 0);
    EXPECT_EQ(launchesUntilShown(*memory), 3);
}

TEST_F(RatingTest, DaysSinceTheFirstLaunchCount) {
    struct Case {
        int64_t firstAgo; // seconds
        int shownAfter;
    };
    const Case cases[] = {{3 * 86400, 1}, {86400, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstAgo);
        writePrefs("app=escape.room\nuses=0\nfirst=" + std::to_string(now() - c.firstAgo) +
                   "\nnever=0\nrated=0\nremind=0\n");
        auto rating = make(prefs.string());
        create(*rating, 1, 2, 0);
        EXPECT_EQ(launchesUntilShown(*rating), c.shownAfter);
    }
}

TEST_F(RatingTest, UnreadablePrefsGiveFreshCounts) {
    const std::string first = "first=" + std::to_string(now()) + "\n";
    const std::string corrupt[] = {
        "uses=7\n" + first + "this line has no equals sign\n",
        "uses=-4\n" + first,
        "uses=99999999999999999999999\n" + first,
        "uses=7x\n" + first,
        "uses=7\n" + first + "never=2\n",
        "uses=7\n", // no first launch
        "",
        std::string("\x00\xff\xfe", 3),
    };
    for (const std::string& text : corrupt) {
        SCOPED_TRACE(text);
        writePrefs(text);
        auto rating = make(prefs.string());
        create(*rating, 2, 0, 0);
        EXPECT_EQ(launchesUntilShown(*rating), 2); // seven earlier launches would show it at once
    }
    // The same counts, well formed, are taken; so is another app's file not.
    writePrefs("app=escape.room\nuses=7\n" + first);
    auto good = make(prefs.string());
    create(*good, 2, 0, 0);
    EXPECT_EQ(launchesUntilShown(*good), 1);
    good.reset();
    writePrefs("app=other.game\nuses=7\n" + first);
    auto other = make(prefs.string());
    create(*other, 2, 0, 0);
    EXPECT_EQ(launchesUntilShown(*other), 2);
}

TEST_F(RatingTest, MissingPrefsFolderIsCreated) {
    fs::path dir = prefs.string() + ".d";
    fs::remove_all(dir);
    fs::path file = dir / "rating.txt";
    {
        auto rating = make(file.string());
        create(*rating, 2, 0, 0);
        rating->launchOccasion();
    }
    {
        auto rating = make(file.string());
        create(*rating, 2, 0, 0);
        EXPECT_EQ(launchesUntilShown(*rating), 1);
    }
    fs::remove_all(dir);
}

// What may lie at the counts file, or at the name the counts were once written to before
// being renamed into place, in the prefs folder: other links, FIFOs, devices, folders and files
// than the game's own. Each case: the prompt never hangs or reads without end, takes no counts
// from anything but a small regular file of its own, never writes through a link (the file it
// leads to stays as it was), and leaves its counts as a regular file only its user may read,
// which the next prompt takes up.
using RatingFilesDeathTest = RatingTest;

TEST_F(RatingFilesDeathTest, TheCountsFileIsReadAndWrittenOnlyAsTheGamesOwn) {
    GTEST_FLAG_SET(death_test_style, "fast"); // no threads: the child shares the folders
    const fs::path dir = prefs.string() + ".d", counts = dir / "rating.txt",
                   outside = prefs.string() + ".outside", oldTemp = counts.string() + ".tmp";
    const std::string outsideText = "a file of the user's, not counts\n";
    const std::string sevenUses = "app=escape.room\nuses=7\nfirst=" + std::to_string(now()) + "\n";
    struct Case {
        const char* label;
        std::function<void()> before;
        bool saves; // false: a folder stands at the counts file, nothing can replace it
    };
    const Case cases[] = {
        {"nothing there", [] {}, true},
        {"a link at the old temporary name", [&] { fs::create_symlink(outside, oldTemp); }, true},
        {"the counts file a link", [&] { fs::create_symlink(outside, counts); }, true},
        {"a stale temporary file", [&] { std::ofstream(oldTemp) << sevenUses; }, true},
        {"a folder at the old temporary name", [&] { fs::create_directory(oldTemp); }, true},
        {"a FIFO at the old temporary name", [&] { ::mkfifo(oldTemp.c_str(), 0600); }, true},
        {"the counts file a FIFO", [&] { ::mkfifo(counts.c_str(), 0600); }, true},
        {"the counts file a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", counts); },
         true},
        {"the counts file a folder", [&] { fs::create_directory(counts); }, false},
        {"the counts file oversized",
         [&] { std::ofstream(counts) << sevenUses << std::string(8192, '\n'); }, true},
        {"the counts file garbage",
         [&] {
             std::string junk(4000, '\0');
             for (size_t i = 0; i < junk.size(); ++i)
                 junk[i] = char(i * 7919 % 251);
             std::ofstream(counts, std::ios::binary) << junk;
         },
         true},
    };
    auto run = [&] {
        alarm(60); // a read or a write that blocks fails the test instead of hanging it
        int wrong = 0;
        auto expect = [&](bool ok, const char* label, const char* what) {
            if (ok) return;
            std::fprintf(stderr, "%s: %s\n", label, what);
            ++wrong;
        };
        for (const Case& c : cases) {
            fs::remove_all(dir);
            fs::create_directories(dir);
            std::ofstream(outside) << outsideText;
            c.before();
            {
                auto rating = make(counts.string());
                create(*rating, 2, 0, 0);
                rating->launchOccasion();
                expect(!rating->shown(), c.label, "took counts it did not write");
            }
            std::ifstream in(outside);
            expect(std::string(std::istreambuf_iterator<char>(in), {}) == outsideText, c.label,
                   "wrote through a link");
            struct stat st {};
            expect(::lstat(counts.c_str(), &st) == 0 && S_ISREG(st.st_mode) == c.saves, c.label,
                   c.saves ? "the counts are not a regular file" : "the folder was replaced");
            expect(!c.saves || (st.st_mode & 0777) == 0600, c.label, "others may read the counts");
            size_t entries = 0;
            for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it)
                ++entries;
            const size_t left = 1 + (fs::exists(fs::symlink_status(oldTemp)) ? 1 : 0);
            expect(entries == left, c.label, "left a file of its own behind");
            auto again = make(counts.string());
            create(*again, 2, 0, 0);
            expect(launchesUntilShown(*again) == (c.saves ? 1 : 2), c.label,
                   "the saved launch was not taken up");
        }
        fs::remove_all(dir);
        fs::remove(outside);
        std::exit(wrong ? 1 : 0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0),
                "rating: cannot save the counts in .*rating.txt");
}

// A prefs folder the game may not write to: each save fails, is said once, and loses
// nothing: the counts file stays as it was and the counts of this run are kept in memory.
// Run in a fresh process as a user who cannot write the folder.
TEST_F(RatingFilesDeathTest, AFolderThatCannotBeWrittenLosesNothing) {
    GTEST_FLAG_SET(death_test_style, "fast"); // no threads: the child shares the folders
    const fs::path dir = prefs.string() + ".ro", counts = dir / "rating.txt";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string before = "app=escape.room\nuses=0\nfirst=" + std::to_string(now()) + "\n";
    std::ofstream(counts) << before;
    fs::permissions(counts, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    auto run = [&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(2);
        auto rating = make(counts.string());
        create(*rating, 3, 0, 0);
        const int shownAfter = launchesUntilShown(*rating);
        std::exit(shownAfter == 3 ? 0 : 1); // the launches still counted in memory
    };
    // One line, though every launch tried to save.
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0),
                "^rating: cannot save the counts in [^\n]*rating.txt \\(cannot create a file in "
                "[^\n]*: Permission denied\\)\n$");
    std::ifstream in(counts);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    size_t entries = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it)
        ++entries;
    EXPECT_EQ(entries, 1u);
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
}

// ---- what the panels' labels look like ------------------------------------------------------

// A label drawn on a plate of its own (a shape behind it, smaller than the card) reads as a
// button, so it must be one: a container that answers taps. A hint is plain text on the card.
void expectPlatesAreButtons(eng::DisplayObject* card) {
    ASSERT_NE(card, nullptr);
    const eng::Rect cardBounds = card->getBounds(nullptr);
    std::vector<eng::Text*> texts;
    std::vector<eng::Shape*> shapes;
    std::function<void(eng::DisplayObject*)> walk = [&](eng::DisplayObject* o) {
        if (auto* t = dynamic_cast<eng::Text*>(o)) texts.push_back(t);
        if (auto* s = dynamic_cast<eng::Shape*>(o)) shapes.push_back(s);
        if (auto* c = o->asContainer())
            for (auto& ch : c->children())
                walk(ch.get());
    };
    walk(card);
    ASSERT_FALSE(texts.empty());
    for (eng::Text* t : texts) {
        SCOPED_TRACE(t->text());
        const eng::Rect tb = t->getBounds(nullptr);
        for (eng::Shape* s : shapes) {
            const eng::Rect sb = s->getBounds(nullptr);
            if (sb.w * sb.h > 0.5 * cardBounds.w * cardBounds.h || !inside(tb, sb)) continue;
            bool answersTaps = false;
            for (eng::DisplayObject* o = t->parent(); o && o != card; o = o->parent())
                answersTaps = answersTaps || o->hasHandlers("tap");
            EXPECT_TRUE(answersTaps) << "drawn on a plate like a button, but no button";
        }
    }
}

TEST_F(RatingTest, OnlyButtonsLookLikeButtons) {
    for (const char* url : {"https://example.com/apps", "file:///apps"}) {
        SCOPED_TRACE(url);
        platform->showWebView({0, 0, 1280, 768}, url);
        expectPlatesAreButtons(find(stage->children().back().get(), "card"));
        platform->closeWebView();
    }
    auto rating = make();
    create(*rating, 1, 0, 0);
    rating->launchOccasion();
    ASSERT_TRUE(rating->shown());
    expectPlatesAreButtons(find(stage->children().back().get(), "card"));
}

} // namespace
