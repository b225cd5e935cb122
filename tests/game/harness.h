// Drives the whole game headless through real input: taps at an object's centre, keys and
// the window's life, on the virtual clock; reads the store and the display tree.
#pragma once

#include "app/game.h"
#include "app/settings.h"
#include "engine/run/script.h"
#include "shell/Root.h"
#include "shell/Shell.h"
#include "state/MyVar.h"

#include "support/local_server.h"
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

class GameTest : public ::testing::Test {
  protected:
    std::unique_ptr<eng::Runtime> game;
    long httpTimeoutMs = 2000; // the game's HTTP time-out, set before startGame
    // Changes the settings that the game is built with (the rating page is fixed then).
    std::function<void(Settings&)> beforeBuild;
    // What a back press the game leaves to the system does: a phone's by default, the
    // desktop's with Dismisses. Set before startGame.
    eng::SystemBack systemBack = eng::SystemBack::LeavesApp;
    // The saved game's file, as --save gives it; empty: none is read or written.
    std::string saveFile;

    // Starts the game; the probe goes to `probeUrl` (a refusing port by default). Then the
    // game runs for `firstMs` (none: not even its first frame).
    void startGame(const std::string& probeUrl = refusedUrl("/amfphp/gateway.php"), int w = 1280,
                   int h = 768, double firstMs = 200) {
        MyVar::resetch();
        MyVar::gcount = 0;
        MyVar::cframe.reset();
        settings() = Settings{};
        settings().probeUrl = probeUrl;
        settings().httpTimeoutMs = httpTimeoutMs;
        settings().applistUrl = "http://apps.test/ourapp_mobile.html";
        settings().storeUrl = "http://store.test/manor";
        settings().ratingUrl = "http://store.test/rate";
        // No outside server: the catalogue and the video service refuse at once.
        settings().promoServer = refusedUrl("");
        settings().videoPolicyHost = refusedUrl("");
        settings().videoPlayerHost = refusedUrl("");
        if (beforeBuild) beforeBuild(settings());
        game = makeGame(eng::Library::load(ASSETS_DIR),
                        GameOptions{true, w, h, "", systemBack, saveFile});
        game->start();
        if (firstMs > 0) wait(firstMs);
    }
    void TearDown() override { game.reset(); }

    Root& root() { return *dynamic_cast<Root*>(game->root()); }
    Shell& shell() { return *dynamic_cast<Shell*>(root().getChildByName("gameAll")); }

    void wait(double ms) { game->advance(ms); }
    // Taps the centre of a visible object named by its dotted path; fails the test otherwise.
    void tap(const std::string& path) {
        std::string error;
        eng::DisplayObject* o = eng::resolvePath(*game, path, &error);
        ASSERT_NE(o, nullptr) << error;
        eng::Point p = o->visibleStageBounds().centre();
        game->stage().pointerDown(p);
        game->stage().pointerUp(p);
        wait(100);
    }
    bool visible(const std::string& path) {
        std::string error;
        return eng::resolvePath(*game, path, &error) != nullptr;
    }
    void back() {
        game->backKey();
        wait(100);
    }
    // A key of the window (Escape goes to back()).
    void key(eng::Key k) {
        game->key(k);
        wait(100);
    }
    // The wheel turned `notches` (positive towards the user) over the centre of a visible object.
    void wheel(const std::string& path, int notches) {
        std::string error;
        eng::DisplayObject* o = eng::resolvePath(*game, path, &error);
        ASSERT_NE(o, nullptr) << error;
        eng::Point p = o->visibleStageBounds().centre();
        game->stage().pointerMove(p);
        game->stage().wheel(p, notches);
        wait(100);
    }
    void background() {
        game->stage().dispatchStage("deactivate");
        wait(100);
    }
    void foreground() {
        game->stage().dispatchStage("activate");
        wait(100);
    }
    nlohmann::json state() { return nlohmann::json::parse(stateJson(*game)); }
    bool exited(int* code = nullptr) { return game->platform().exitRequested(code); }
    // Moves the shell to a screen that the shell's own flow reaches later (the end of a game).
    void showScreen(const std::string& label) {
        shell().gotoAndStop(label);
        wait(100);
    }
};
