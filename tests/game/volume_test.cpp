// Music and effects: start-up music, effects at the effects volume, and the volume panel's
// two sliders driven by dragging their knobs.
#include "harness.h"

#include "engine/platform/audio.h"

namespace {

// The fixture drives the volume panel as a player would and checks the outcome in three places:
// the shell's volume fields, the text on each knob and the recording audio backend. Both sliders
// live under "soundMc", "track_mc" for music and "sound_mc" for effects, and the helpers take that
// name and look the objects up afresh on each call. startGame() has to run first, since the
// helpers reach into the running game.
class VolumeTest : public GameTest {
  protected:
    // The cast to a reference throws std::bad_cast if the game runs on another audio backend, so a
    // test cannot go on with the wrong one.
    eng::RecordingAudio& audio() { return dynamic_cast<eng::RecordingAudio&>(game->audio()); }
    eng::DisplayObject* knob(const std::string& track) {
        auto* panel = shell().getChildByName("soundMc")->asContainer();
        return panel->child<eng::Container>(track)->getChildByName("slider_mc");
    }
    std::string knobText(const std::string& track) {
        return dynamic_cast<eng::Text*>(knob(track)->asContainer()->getChildByName("txt"))->text();
    }
    // Drags a knob by real input to a stage point, one frame per step.
    void dragKnob(const std::string& track, eng::Point to) {
        // The start point is taken once, before the press: the knob moves during the drag, and
        // steps measured from its current place would drift. From x 100 to x 200 the steps land on
        // 110, 120 and so on up to 200.
        eng::Point from = knob(track)->visibleStageBounds().centre();
        auto& stage = game->stage();
        stage.pointerMove(from);
        stage.pointerDown(from);
        for (int i = 1; i <= 10; ++i) {
            stage.pointerMove(
                {from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
            wait(eng::kFrameMs);
        }
        stage.pointerUp(to);
        wait(100);
    }
    eng::Rect trackOnStage(const std::string& track) {
        return shell().getChildByName("soundMc")->asContainer()->getChildByName(track)->getBounds(
            nullptr);
    }
};

TEST_F(VolumeTest, MusicLoopsFromStartUpAtHalfVolume) {
    startGame();
    const auto& first = audio().history().front();
    EXPECT_EQ(first.id, "bg");
    // This is the largest 32-bit signed value, so the music in effect never runs out of repeats;
    // an effect is recorded with 0.
    EXPECT_EQ(first.repeats, 2147483647);
    EXPECT_NEAR(first.volume, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(shell().soundVolume, 0.5) << "the knobs start at the middle of their travel";
    EXPECT_DOUBLE_EQ(shell().svol, 0.5);
    // The knob texts can be read while the panel is still hidden.
    EXPECT_EQ(knobText("track_mc"), "50");
    EXPECT_EQ(knobText("sound_mc"), "50");
    EXPECT_FALSE(state()["overlays"]["volume"]) << "the panel starts hidden";
}

TEST_F(VolumeTest, EffectsPlayOnceAtTheEffectsVolumeAndOverlap) {
    startGame();
    // Set directly, without the slider, so that only playSound1's use of the field is tested.
    shell().svol = 0.3;
    shell().playSound1("collect");
    // scm holds the channel of the latest effect, so it is copied before the next call replaces
    // it.
    eng::ChannelId first = shell().scm;
    shell().playSound1("door");
    EXPECT_NE(shell().scm, first);
    EXPECT_TRUE(audio().playing(first)) << "the second effect does not cut the first";
    EXPECT_NEAR(audio().volume(shell().scm), 0.3, 1e-9);
    EXPECT_EQ(audio().history().back().repeats, 0);
    shell().playSound1("no such sound");
    EXPECT_EQ(audio().history().back().id, "door") << "an id without an asset plays nothing";
    EXPECT_TRUE(audio().playing(shell().sc)) << "effects do not stop the music";
}

TEST_F(VolumeTest, KnobsSetTheVolumesFromEndToEnd) {
    startGame();
    // Despite its name, this call opens the panel, as the assertion below confirms.
    shell().muteFun();
    wait(100);
    ASSERT_TRUE(state()["overlays"]["volume"]);
    eng::Rect music = trackOnStage("track_mc");
    dragKnob("track_mc", {music.x - 200, music.y + 5}); // far past the left end
    EXPECT_DOUBLE_EQ(shell().soundVolume, 0);
    EXPECT_EQ(knobText("track_mc"), "0");
    EXPECT_DOUBLE_EQ(audio().volume(shell().sc), 0) << "the music channel is silenced";
    // The target is also 100 above the track: height has no effect on the volume.
    dragKnob("track_mc", {music.right() + 300, music.y - 100});
    EXPECT_DOUBLE_EQ(shell().soundVolume, 1);
    EXPECT_EQ(knobText("track_mc"), "100");
    EXPECT_NEAR(shell().svol, 0.5, 1e-9) << "the other slider is untouched";

    // The effects knob changes the effect playing now and every later one.
    shell().playSound1("con");
    // Kept because the "fix" effect further down puts its own channel in scm.
    eng::ChannelId playing = shell().scm;
    eng::Rect fx = trackOnStage("sound_mc");
    dragKnob("sound_mc", {fx.x + fx.w * 0.25, fx.y + fx.h / 2});
    double v = shell().svol;
    // The band around a quarter is loose; the exact value reached then serves as the reference for
    // the channel, the text and the next effect.
    EXPECT_GT(v, 0.05);
    EXPECT_LT(v, 0.45);
    EXPECT_DOUBLE_EQ(audio().volume(playing), v);
    // The text is a rounded whole percentage: 0.256 would show as 26, not 25.
    EXPECT_EQ(knobText("sound_mc"), std::to_string(static_cast<int>(std::lround(v * 100))));
    shell().playSound1("fix");
    EXPECT_DOUBLE_EQ(audio().volume(shell().scm), v);
}

TEST_F(VolumeTest, KnobMovesOnlyAlongItsTrackAndReleaseAnywhereStopsIt) {
    startGame();
    shell().muteFun();
    wait(100);
    double y0 = knob("track_mc")->y();
    eng::Rect music = trackOnStage("track_mc");
    eng::Point from = knob("track_mc")->visibleStageBounds().centre();
    auto& stage = game->stage();
    stage.pointerDown(from);
    eng::Point off{from.x + 40, from.y + 120}; // the finger slides off the knob and the panel
    stage.pointerMove(off);
    wait(100);
    EXPECT_EQ(knob("track_mc")->y(), y0);
    double during = shell().soundVolume;
    EXPECT_GT(during, 0.5);
    stage.pointerUp(off);
    wait(100);
    // A knob still held would follow to the track's left edge and lower the volume.
    stage.pointerMove({music.x, from.y});
    wait(100);
    EXPECT_DOUBLE_EQ(shell().soundVolume, during) << "released: the knob no longer follows";
}

// The knob is its own finger's: another finger's moves and release leave it held.
TEST_F(VolumeTest, AKnobFollowsAndStopsOnlyByTheFingerThatHoldsIt) {
    startGame();
    shell().muteFun();
    wait(100);
    eng::Rect music = trackOnStage("track_mc");
    eng::Point from = knob("track_mc")->visibleStageBounds().centre();
    auto& stage = game->stage();
    stage.pointerMove(from, 1);
    stage.pointerDown(from, 1);
    // The second finger presses off the track, then crosses to its left edge, which would pull the
    // volume down if the knob listened to it.
    stage.pointerDown({music.right() + 50, from.y + 150}, 2);
    stage.pointerMove({music.x, from.y + 150}, 2);
    wait(100);
    EXPECT_NEAR(shell().soundVolume, 0.5, 1e-9) << "another finger moves nothing";
    stage.pointerUp({music.x, from.y + 150}, 2);
    // This move shows that the second finger's release did not end the first one's drag.
    stage.pointerMove({music.right() + 100, from.y}, 1);
    wait(100);
    EXPECT_DOUBLE_EQ(shell().soundVolume, 1) << "still held by its own finger";
    stage.pointerUp({music.right() + 100, from.y}, 1);
    stage.pointerMove({music.x, from.y}, 1);
    wait(100);
    EXPECT_DOUBLE_EQ(shell().soundVolume, 1) << "let go by its own finger";
}

TEST_F(VolumeTest, VolumesSurviveAnExitDialogAndTheMusicRestartsAtTheMusicVolume) {
    startGame();
    shell().muteFun();
    wait(100);
    eng::Rect music = trackOnStage("track_mc");
    // Three quarters along keeps the volume away from the initial 0.5, so music restarted at the
    // start-up volume would fail the last check.
    dragKnob("track_mc", {music.x + music.w * 0.75, music.y + 5});
    double v = shell().soundVolume;
    tap("gameAll.soundMc.cls");
    back();
    tap("gameAll.exitBg.conBtn");
    EXPECT_EQ(audio().history().back().id, "bg");
    EXPECT_DOUBLE_EQ(audio().history().back().volume, v);
}

} // namespace
