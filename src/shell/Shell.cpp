/*
 * Runs the game's screens as frames: set-up leads to "start", and buttons wired as a frame is
 * entered lead on to the others. Pause stops play, and gameDisable marks a pause held by an
 * overlay, which outlasts the exit dialog. Stopping sound drops the music, so resuming starts the
 * track again at the stored volume. The parent Root keeps the network, web page, walkthrough and
 * background flags tested here.
 */
#include "Shell.h"

#include "Root.h"
#include "SoundPanel.h"
#include "app/settings.h"
#include "engine/run/runtime.h"
#include "play/SaveSlot.h"
#include "state/MyVar.h"

using eng::rt;

Shell::Shell() {
    addFrameScript(1, [this] { setUp(); });
    addFrameScript("start", [this] {
        stop();
        // Until the walkthrough player loads again, delVideoFun is not called.
        walkLoaded = false;
        layOutStart();
        // PLAY is a new game: the saved one is forgotten.
        wire("playbtn", "playbtnfn", [this] {
            saveSlot().forget();
            gotoAndStop("how");
        });
        wire("contbtn", "contbtnfn", [this] { contbtnfn(); });
        wire("wmc", "wmcfun", [this] {
            // The rating page needs a connection, so the tap does nothing while the probe is
            // pending (0) or has failed (2).
            if (root() && root()->netStatus == 1) root()->showRatingsPageNow();
        });
        wire("NewAppMc", "NewAppMcfun", [this] { NewAppMcfun(); });
        wire("insbtn", "insbtnfn", [this] { gotoAndStop("ins"); });
    });
    addFrameScript("ins", [this] {
        stop();
        wire("backBut", "backFun", [this] { gotoAndStop("start"); });
    });
    addFrameScript("how", [this] {
        stop();
        wire("skipbtn", "skipFunc", [this] { gotoAndStop("game"); });
    });
    addFrameScript("game", [this] { stop(); });
    addFrameScript("cong", [this] {
        stop();
        saveSlot().forget(); // the game is won: there is nothing left to continue
        wire("QuitBtn", "QuitFunc", [this] { gamepfun(); });
        wire("wmc", "wmcfun", [this] {
            if (root() && root()->netStatus == 1) root()->showRatingsPageNow();
        });
        wire("logoMc", "logoFunc", [] { rt().platform().openUrl(settings().storeUrl); });
        wire("plyAgain", "againFunc", [this] {
            // Clears the won game's flags and clock before the start screen can lead into another
            // game.
            reset();
            gotoAndStop("start");
        });
    });
}

namespace {
// Where PLAY stands while CONTINUE stands beside it (at its own place in the art).
constexpr double kPlayXBesideContinue = 440;
} // namespace

// CONTINUE shows beside PLAY while a saved game exists; otherwise PLAY stands alone, centred.
void Shell::layOutStart() {
    DisplayObject* cont = getChildByName("contbtn");
    const bool saved = saveSlot().exists();
    if (cont) cont->setVisible(saved);
    if (DisplayObject* play = getChildByName("playbtn"); play && cont && saved)
        play->setX(kPlayXBesideContinue);
}

void Shell::contbtnfn() {
    const SavedGame* saved = saveSlot().saved();
    if (!saved) return;
    reset();
    // A copy, made before the frame change so that it is ready when the play screen calls
    // takeContinued. The reset comes first so that nothing of the previous game remains under the
    // restored one.
    continued_ = *saved;
    gotoAndStop("game");
}

// Null when the parent is not a Root, so callers test the result.
Root* Shell::root() const {
    return dynamic_cast<Root*>(parent());
}

void Shell::wire(const char* button, const char* id, std::function<void()> fn) {
    if (DisplayObject* b = getChildByName(button))
        b->on("tap", id, [fn = std::move(fn)](eng::Event&) { fn(); });
}

void Shell::setUp() {
    // Touch arrives as touch points (the engine's only mode).
    if (exitBg()) exitBg()->setVisible(false);
    Pause = false;
    // Must precede the panel's setUp: this sets both volumes to 0.5, and the panel then replaces
    // them with the values its knobs show.
    startMusic();
    backButOpt = 0;
    gameDisable = false;
    if (auto* panel = dynamic_cast<SoundPanel*>(soundMc())) {
        panel->setVisible(false);
        panel->setUp();
    }
    auto& stage = rt().stage();
    stage.on("deactivate", "sndOff", [this](eng::Event&) { sndOff(); });
    stage.on("activate", "sndOn", [this](eng::Event&) { sndOn(); });
    rt().platform().keepAwake(true);
    stage.on("key", "CheckKeypress", [this](eng::Event& e) { CheckKeypress(e); });
    stage.on("dismiss", "conDefaultFun", [this](eng::Event&) { conDefaultFun(); });
    // On to "start" at once: the set-up frame has nothing of its own to show, so the first
    // picture a player sees is the start screen with its buttons.
    gotoAndStop("start");
}

// ---- exit dialog

void Shell::gamepfun() {
    auto wireDialog = [this] {
        exitBg()->setVisible(true);
        if (auto* dialog = exitBg()->asContainer()) {
            if (auto* con = dialog->getChildByName("conBtn"))
                con->on("tap", "conFunc", [this](eng::Event&) { cfun(); });
            if (auto* ex = dialog->getChildByName("exitBtn"))
                ex->on("tap", "exitApp", [this](eng::Event&) { RateQuitFun(); });
        }
    };
    // Has to come before wireDialog runs, which uses exitBg without a test.
    if (!exitBg()) return;
    if (!Pause) {
        Pause = true;
        wireDialog();
        stopAllSound();
    } else if (gameDisable) {
        wireDialog();
        bool walkthrough = root() && root()->wthrw;
        // With the walkthrough open, its video is ended, and only if its player has loaded;
        // otherwise all sound is stopped.
        if (!walkthrough) {
            stopAllSound();
        } else if (currentLabel() == "game" && walkLoaded && delVideoFun) {
            delVideoFun();
        }
    }
}

void Shell::cfun() {
    // An overlay beneath the dialog keeps its own pause: opened over the volume panel, the dialog
    // closes and Pause stays true.
    if (!gameDisable) Pause = false;
    if (!(root() && root()->wthrw)) restartMusic();
    backButOpt = 0;
    if (!exitBg()) return;
    exitBg()->setVisible(false);
    // Undoes the wiring of gamepfun, so conFunc and exitApp are attached only while the dialog is
    // up.
    if (auto* dialog = exitBg()->asContainer()) {
        if (auto* con = dialog->getChildByName("conBtn")) con->off("tap", "conFunc");
        if (auto* ex = dialog->getChildByName("exitBtn")) ex->off("tap", "exitApp");
    }
}

void Shell::conDefaultFun() {
    // While the dialog is closed conFunc is off the button, so Enter cannot run cfun.
    if (auto* dialog = exitBg() ? exitBg()->asContainer() : nullptr)
        rt().stage().tapObject(dialog->getChildByName("conBtn"));
}

void Shell::RateQuitFun() {
    rt().platform().requestExit(0);
}

void Shell::reset() {
    MyVar::IsClick = false;
    // resetch leaves the clock alone, so it is zeroed here.
    MyVar::gcount = 0;
    MyVar::resetch();
}

// ---- back key, background

eng::DisplayObject* Shell::walkthroughPanel() const {
    auto* games = dynamic_cast<eng::Container*>(getChildByName("games"));
    return games ? games->getChildByName("wthrough1") : nullptr;
}

void Shell::CheckKeypress(eng::Event& e) {
    if (e.key == eng::KeyAccept) conDefaultFun();
    if (e.key != eng::KeyBack) return; // menu, search and arrow keys are not the shell's
    Root* r = root();
    if (!r) return;
    // The web page covers everything else, so a back press closes it before the dialog or
    // walkthrough is considered.
    if (r->sw_view) {
        r->sw_view = false;
        rt().platform().closeWebView();
        e.consumed = true;
        return;
    }
    if (r->netStatus == 1 && backButOpt == 0) r->RatingPopup();
    // The first press finds 0, raises the dialog and is consumed; a second press with the dialog
    // still up finds 1 and falls through to the system.
    if (backButOpt == 0 && !r->wthrw) {
        backButOpt = 1;
        e.consumed = true;
        gamepfun();
        return;
    }
    eng::DisplayObject* panel = walkthroughPanel();
    if (backButOpt == 0 && r->wthrw && currentLabel() == "game" && panel && panel->visible()) {
        r->wthrw = false;
        if (walkLoaded && delVideoFun) delVideoFun();
        panel->setVisible(false);
        e.consumed = true;
        Pause = false;
        gameDisable = false;
        restartMusic();
    }
    // Not consumed: the system's default handling leaves the application.
}

void Shell::sndOff() {
    Root* r = root();
    // sndVar makes a repeated deactivate harmless and lets sndOn act only after a real trip to the
    // background.
    if (r && !r->sndVar) {
        r->sndVar = true;
        pauseSoundStop();
    }
}

void Shell::sndOn() {
    backButOpt = 0;
    Root* r = root();
    if (r && r->sndVar) {
        r->sndVar = false;
        // Coming back raises the exit dialog instead of resuming, and the music waits for cfun.
        gamepfun();
    }
}

void Shell::NewAppMcfun() {
    // Tells CheckKeypress that the next back press should close the page.
    if (Root* r = root()) r->sw_view = true;
    auto& stage = rt().stage();
    eng::Rect viewport{0, 0, double(stage.stageWidth()), double(stage.stageHeight())};
    rt().platform().showWebView(viewport, settings().applistUrl);
}

// ---- sound

void Shell::startMusic() {
    soundVolume = 0.5;
    sc = rt().audio().play(Bg, kForever, soundVolume);
    svol = 0.5;
}

void Shell::restartMusic() {
    // Playing again gives a new channel; sc must follow it or setMusicVolume would act on the old
    // one.
    sc = rt().audio().play(Bg, kForever, soundVolume);
}

void Shell::stopAllSound() {
    rt().audio().stopAll();
}

void Shell::playSound1(const std::string& id) {
    // A zero channel means nothing started, so scm keeps the earlier effect. Only the latest
    // effect follows the slider while it sounds.
    if (eng::ChannelId ch = rt().audio().play(id, 0, svol)) scm = ch;
}

void Shell::setMusicVolume(double v) {
    // Stored as well as applied, because restartMusic starts the track at this value.
    soundVolume = v;
    rt().audio().setVolume(sc, v);
}

void Shell::setEffectsVolume(double v) {
    svol = v;
    rt().audio().setVolume(scm, v);
}

void Shell::muteFun() {
    // Marks the pause as the panel's, so cfun does not lift it. Sound is left playing while the
    // volumes are adjusted.
    gameDisable = true;
    Pause = true;
    if (soundMc()) soundMc()->setVisible(true);
}

void Shell::soundClsFun() {
    gameDisable = false;
    Pause = false;
    if (soundMc()) soundMc()->setVisible(false);
}
