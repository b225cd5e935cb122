// The shell clip: every screen of the game as a frame ("start", "ins", "how", "game",
// "cong"), the pause flags, the exit dialog, the back key, the background, the app-list page,
// play again, and all sound.
#pragma once

#include "engine/core/clip.h"
#include "engine/platform/audio.h"
#include "play/SavedGame.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

class Root;

class Shell : public eng::Clip {
  public:
    Shell();

    // Pause state the play screen obeys.
    bool Pause = false;       // the clock does not count and swipes are ignored
    bool gameDisable = false; // an overlay holds the pause
    int backButOpt = 0;       // 1 while the exit dialog raised by the back key is up
    bool walkLoaded = false;  // the walkthrough player is ready

    // Sound.
    static constexpr int64_t kForever = 2147483647;
    std::string Bg = "bg";    // the music track
    eng::ChannelId sc = 0;    // the music playing now
    double soundVolume = 0.5; // music volume
    eng::ChannelId scm = 0;   // the effect started last
    double svol = 0.5;        // effects volume
    double myTransform() const { return soundVolume; }
    double tran() const { return svol; }

    // Operations of the screens and of the play screen.
    void gamepfun(); // exit dialog
    void cfun();     // continue
    // The dialog's default answer, CONTINUE tapped as a pointer would tap it: Enter or Space,
    // and a back press that the desktop's system answers for the game.
    void conDefaultFun();
    void reset(); // new game
    // CONTINUE: the saved game, entered as it was left.
    void contbtnfn();
    // The game CONTINUE chose, for the play screen to enter; nothing for a new game.
    std::optional<SavedGame> takeContinued() { return std::exchange(continued_, std::nullopt); }
    void RateQuitFun();
    void CheckKeypress(eng::Event& e);
    void sndOff();
    void sndOn();
    void NewAppMcfun();

    void startMusic();
    void restartMusic();
    void stopAllSound();
    void pauseSoundStop() { stopAllSound(); }
    void playSound1(const std::string& id);
    void setMusicVolume(double v);
    void setEffectsVolume(double v);
    void muteFun();     // opens the volume panel
    void soundClsFun(); // closes it

    // Ends the walkthrough video; the walkthrough sets it when its player loads.
    std::function<void()> delVideoFun;

    Root* root() const;

  private:
    std::optional<SavedGame> continued_;
    void setUp();
    void layOutStart();
    void wire(const char* button, const char* id, std::function<void()> fn);
    eng::DisplayObject* exitBg() const { return getChildByName("exitBg"); }
    eng::DisplayObject* soundMc() const { return getChildByName("soundMc"); }
    eng::DisplayObject* walkthroughPanel() const;
};
