// The hint: asked for through the help overlay's hint button, read from the state line and
// followed by input alone, it leads from a new game, and from places random play leaves, to
// "cong"; each kind shows its ring around what it names and never hides it; it goes with the
// next touch (or, for a drag, with the release of the touch that began on its item), lets that
// touch through to what lies beneath, changes no progress, and is gone under the exit dialog.
#include "engine/render/render.h"
#include "monkey/session.h"
#include "monkey/solver.h"
#include "play/HintLayer.h"
#include "support/case_name.h"
#include "support/pixel_difference.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using cases::PrintTo; // rows print as their names

using json = nlohmann::json;

const char* const kEnter = "tap gameAll.playbtn\ntap gameAll.skipbtn\nwait 2600\n";

json flags() {
    json out = json::object();
    for (auto& f : MyVar::flags())
        out[f.name] = *f.value;
    return out;
}

class Hints : public ::testing::Test {
  protected:
    Session s{eng::Library::load(ASSETS_DIR)};
    Hints() { s.wait(200); } // the start screen comes up

    // Plays the plan until `flag` is set, then stands on the first wall.
    void progressTo(const char* flag) {
        ASSERT_EQ(s.run(kEnter), "");
        Solver solver(s);
        for (int i = 0; i < 200 && !MyVar::isSet(flag); ++i)
            solver.playNextStep();
        ASSERT_TRUE(MyVar::isSet(flag)) << flag;
        s.wait(2000);
        for (const char* back : {"clsbtn", "downbtn", "leftbtn"})
            for (int i = 0; i < 4 && s.shown(std::string("gameAll.games.") + back); ++i)
                s.run(std::string("tap gameAll.games.") + back + "\nwait 300\n");
        ASSERT_EQ(s.view(), "main");
    }
    // The player's way to a hint: the help button, then the overlay's hint button. The hint
    // the state line shows afterwards, and whether asking changed any flag.
    json ask() {
        if (s.run("tap gameAll.games.speedControl.helpBut\nwait 300\n") != "" ||
            !s.shown("gameAll.games.HelpMc.hintBtn"))
            return nullptr;
        // A door or a pick-up that blocks input meanwhile leaves the overlay's buttons dead
        // until it is done: the player taps again.
        for (int i = 0; i < 30 && s.shown("gameAll.games.HelpMc.hintBtn"); ++i) {
            json before = flags();
            EXPECT_EQ(s.run("tap gameAll.games.HelpMc.hintBtn\n"), "");
            if (s.shown("gameAll.games.HelpMc.hintBtn")) {
                s.wait(200);
                continue;
            }
            EXPECT_EQ(flags(), before) << "asking for a hint changes no progress";
            json st = json::parse(s.state());
            EXPECT_FALSE(st["overlays"]["help"]);
            EXPECT_FALSE(st["shell"]["Pause"]) << "the hint button closes the overlay";
            return st["hint"];
        }
        ADD_FAILURE() << "the hint button never answered: " << s.state();
        return nullptr;
    }
    // Does what `hint` says, by input alone.
    std::string follow(const json& hint) {
        if (hint.contains("tap")) return s.run("tap " + hint["tap"].get<std::string>() + "\n");
        if (hint.contains("drag"))
            return s.run("drag " + hint["drag"].get<std::string>() + " " +
                         hint["onto"].get<std::string>() + "\n");
        std::string lines;
        for (size_t i = 0; i < hint["stroke"].size(); ++i)
            lines += (i ? "move " : "press ") + hint["stroke"][i].get<std::string>() + "\n";
        return s.run(lines + "release " + hint["stroke"].back().get<std::string>() + "\n");
    }
    // Asks and follows until "cong"; a hint that cannot be followed fails at once.
    void followToTheEnd() {
        int asked = 0, empty = 0;
        while (s.screen() != "cong" && asked < 1500 && empty < 200) {
            json hint = ask();
            ++asked;
            if (hint.is_null()) {
                ++empty; // something on its way, or the exit door opening
                s.wait(300);
                continue;
            }
            ASSERT_EQ(follow(hint), "") << hint.dump();
            s.wait(300);
        }
        EXPECT_EQ(s.screen(), "cong") << "after " << asked << " hints; " << s.state();
        EXPECT_TRUE(MyVar::Ziboicons_hitted);
    }
    HintLayer& layer() { return *s.games()->hint(); }
};

TEST_F(Hints, FollowedAloneFromANewGameTheyReachTheEnd) {
    ASSERT_EQ(s.run(kEnter), "");
    followToTheEnd();
}

// Places random play leaves the game in, reached by real input.
struct Place {
    const char* name;
    const char* progress;
    const char* input;
};
const Place kPlaces[] = {
    {"ItemsInTheBar", "letter2_taken", ""},
    {"DoorsOpen", "box1_taken",
     "tap gameAll.games.rightbtn\ntap gameAll.games.rightbtn\ntap gameAll.games.rightbtn\ntap "
     "gameAll.games.mv21\nwait 1500\n"},
    {"HalfDrawnLine", "square3_taken",
     "tap gameAll.games.rightbtn\ntap gameAll.games.mv8\npress "
     "gameAll.games.@Symbol42_358.mclip.m1\nmove gameAll.games.@Symbol42_358.mclip.m2\nmove "
     "gameAll.games.@Symbol42_358.mclip.m3\n"},
    {"FloatingCrayon", "Colorclues_hitted",
     "tap gameAll.games.speedControl.Colorclue\nwait 500\ntap gameAll.games.box1.c1\nmove 300 "
     "200\nwait 300\n"},
};

class HintsFrom : public Hints, public ::testing::WithParamInterface<Place> {};

TEST_P(HintsFrom, FollowedAloneTheyReachTheEnd) {
    progressTo(GetParam().progress);
    ASSERT_EQ(s.run(GetParam().input), "");
    // A finger still down lifts, as a player's would before reaching for the help button.
    s.run("release 400 200\nframes 1\n");
    followToTheEnd();
}

INSTANTIATE_TEST_SUITE_P(Places, HintsFrom, ::testing::ValuesIn(kPlaces), cases::byName);

// Pixels of the stage as drawn now.
std::vector<uint32_t> drawn(Session& s, int w, int h) {
    eng::Renderer r(w, h);
    r.draw(s.stage());
    return pixelsOf(r);
}

// Each kind of hint once: what the state line names, and in the picture a ring around the
// object that leaves the object itself as it was drawn.
struct Kind {
    const char* name;
    const char* progress; // nullptr: a new game
    const char* input;    // then this, before asking
    const char* key;      // "tap", "drag", "stroke"
    const char* path;     // the first path the hint names
};
const Kind kKinds[] = {
    {"HotspotOnTheWall", nullptr, "", "tap", "gameAll.games.mv1"},
    {"ArrowToAnotherWall", "key1_taken", "", "tap", "gameAll.games.rightbtn"},
    {"DoorInFrontOfTheItem", nullptr, "tap gameAll.games.mv1\n", "tap",
     "gameAll.games.@Symbol7copy_342.Move1"},
    {"ItemDraggedOntoItsTarget", "key1_taken",
     "tap gameAll.games.rightbtn\ntap gameAll.games.mv7\n", "drag",
     "gameAll.games.speedControl.Key1"},
    {"TheWholeStroke", "square3_taken", "tap gameAll.games.rightbtn\ntap gameAll.games.mv8\n",
     "stroke", "gameAll.games.@Symbol42_358.mclip.m1"},
    {"TheNextCrayon", "Colorclues_hitted", "tap gameAll.games.speedControl.Colorclue\nwait 500\n",
     "tap", "gameAll.games.box1.a1"},
    {"TheFloatingCrayonsFruit", "Colorclues_hitted",
     "tap gameAll.games.speedControl.Colorclue\nwait 500\ntap gameAll.games.box1.c1\nmove 300 "
     "200\nwait 300\n",
     "tap", "gameAll.games.box1.c2"},
    {"TheNextWheelOfALock", "paper1_taken",
     "tap gameAll.games.mv3\nwait 500\ntap gameAll.games.@Symbol77_391.m1\n", "tap",
     "gameAll.games.@Symbol77_391.m1"},
};

class HintKinds : public Hints, public ::testing::WithParamInterface<Kind> {};

TEST_P(HintKinds, NamedInTheStateAndRingedInThePicture) {
    const Kind& k = GetParam();
    if (k.progress)
        progressTo(k.progress);
    else
        ASSERT_EQ(s.run(kEnter), "");
    ASSERT_EQ(s.run(k.input), "");
    json hint = ask();
    ASSERT_TRUE(hint.contains(k.key)) << hint.dump();
    const json& first = hint[k.key].is_array() ? hint[k.key][0] : hint[k.key];
    EXPECT_EQ(first, k.path);
    if (hint.contains("drag")) {
        EXPECT_EQ(hint["onto"], "gameAll.games.box1.mchit1");
    }
    if (hint.contains("stroke")) {
        EXPECT_EQ(hint["stroke"].size(), 19u);
    }

    eng::DisplayObject* o = s.find(k.path);
    ASSERT_NE(o, nullptr);
    const int w = 1280, h = 768;
    std::vector<uint32_t> with = drawn(s, w, h);
    layer().clear();
    std::vector<uint32_t> without = drawn(s, w, h);
    eng::Rect r = o->visibleStageBounds();
    eng::Point c = r.centre();
    // The ring: changed pixels on every side of the object, and around it, not on it.
    int sides = 0;
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        bool changed = false;
        double half = (dx ? r.w : r.h) / 2;
        for (int d = int(half); d < int(half * 1.3 + 40) && !changed; ++d) {
            int x = int(c.x) + dx * d, y = int(c.y) + dy * d;
            if (x < 0 || y < 0 || x >= w || y >= h) break;
            changed = with[size_t(y) * w + x] != without[size_t(y) * w + x];
        }
        sides += changed;
    }
    EXPECT_GE(sides, 3) << "a ring around " << k.path;
    long inside = 0, kept = 0;
    for (int y = int(r.y + r.h * 0.3); y < int(r.y + r.h * 0.7); ++y)
        for (int x = int(r.x + r.w * 0.3); x < int(r.x + r.w * 0.7); ++x) {
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            ++inside;
            kept += with[size_t(y) * w + x] == without[size_t(y) * w + x];
        }
    EXPECT_GE(kept, inside * 95 / 100) << "the hint hides what it points at";
}

INSTANTIATE_TEST_SUITE_P(Kinds, HintKinds, ::testing::ValuesIn(kKinds), cases::byName);

TEST_F(Hints, ATapHintGoesWithTheNextTouchWhichReachesWhatLiesBeneath) {
    ASSERT_EQ(s.run(kEnter), "");
    ASSERT_EQ(ask(), (json{{"tap", "gameAll.games.mv1"}}));
    // The ring lies over the cupboard's hotspot: the tap goes through to it.
    ASSERT_EQ(s.run("tap gameAll.games.mv1\nframes 2\n"), "");
    EXPECT_EQ(s.view(), "f4");
    EXPECT_TRUE(json::parse(s.state())["hint"].is_null());
    // A touch anywhere else takes it away too, and so do 6 s.
    ASSERT_FALSE(ask().is_null());
    ASSERT_EQ(s.run("tap 20 300\nframes 1\n"), "");
    EXPECT_TRUE(json::parse(s.state())["hint"].is_null());
    ASSERT_FALSE(ask().is_null());
    s.wait(5800);
    EXPECT_FALSE(json::parse(s.state())["hint"].is_null());
    s.wait(400);
    EXPECT_TRUE(json::parse(s.state())["hint"].is_null());
}

TEST_F(Hints, ADragHintLastsWhileTheTouchOnItsItemLastsAndGoesWithItsRelease) {
    progressTo("key1_taken");
    ASSERT_EQ(s.run("tap gameAll.games.rightbtn\ntap gameAll.games.mv7\n"), "");
    json hint = ask();
    ASSERT_TRUE(hint.contains("drag")) << hint.dump();
    // Held on its item past 6 s, and let go where it does not drop.
    ASSERT_EQ(s.run("press gameAll.games.speedControl.Key1\nmove 100 60\nwait 7000\n"), "");
    EXPECT_EQ(json::parse(s.state())["hint"], hint) << "held on its item, past 6 s";
    ASSERT_EQ(s.run("release 100 60\nwait 300\n"), "");
    EXPECT_FALSE(MyVar::key1_hitted);
    EXPECT_TRUE(json::parse(s.state())["hint"].is_null());
    // Begun anywhere else, a touch takes it at once.
    ASSERT_FALSE(ask().is_null());
    ASSERT_EQ(s.run("press 700 100\n"), "");
    EXPECT_TRUE(json::parse(s.state())["hint"].is_null());
    s.run("release 700 100\n");
}

TEST_F(Hints, TheExitDialogTakesTheHintAway) {
    ASSERT_EQ(s.run(kEnter), "");
    for (const char* raise : {"back\nframes 2\n", "background\nwait 500\nforeground\nframes 2\n"}) {
        SCOPED_TRACE(raise);
        ASSERT_FALSE(ask().is_null());
        ASSERT_EQ(s.run(raise), "");
        ASSERT_TRUE(s.shown("gameAll.exitBg.conBtn"));
        ASSERT_EQ(s.run("tap gameAll.exitBg.conBtn\nframes 2\n"), "");
        EXPECT_TRUE(json::parse(s.state())["hint"].is_null());
        EXPECT_EQ(layer().numChildren(), 0u) << "nothing of it is drawn";
    }
}

} // namespace
