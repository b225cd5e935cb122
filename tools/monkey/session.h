// One headless game in this process, on the virtual clock, with every server refused at once:
// input goes in as lines of the headless script language, the shell, the play screen and the
// store are read back.
#pragma once

#include "app/game.h"
#include "app/settings.h"
#include "engine/run/script.h"
#include "play/PlayScreen.h"
#include "shell/Root.h"
#include "shell/Shell.h"
#include "state/MyVar.h"

#include <memory>
#include <sstream>
#include <string>

class Session {
  public:
    explicit Session(std::shared_ptr<eng::Library> lib) {
        MyVar::resetch();
        MyVar::gcount = 0;
        MyVar::cframe.reset();
        settings() = Settings{};
        const std::string refused = "http://127.0.0.1:9";
        settings().probeUrl = refused + "/amfphp/gateway.php";
        settings().applistUrl = refused + "/ourapp_mobile.html";
        settings().promoServer = refused;
        settings().videoPolicyHost = refused;
        settings().videoPlayerHost = refused;
        settings().httpTimeoutMs = 2000;
        game_ = makeGame(std::move(lib), GameOptions{true, 1280, 768, ""});
        game_->start();
    }

    eng::Runtime& game() { return *game_; }
    eng::Stage& stage() { return game_->stage(); }

    Shell* shell() const {
        auto* root = dynamic_cast<Root*>(game_->root());
        return root ? dynamic_cast<Shell*>(root->getChildByName("gameAll")) : nullptr;
    }
    Root* root() const { return dynamic_cast<Root*>(game_->root()); }
    PlayScreen* games() const {
        Shell* s = shell();
        return s ? dynamic_cast<PlayScreen*>(s->getChildByName("games")) : nullptr;
    }
    std::string screen() const { return shell() ? shell()->currentLabel() : ""; }
    std::string view() const { return games() ? games()->currentLabel() : ""; }
    std::vector<std::string> bar() const {
        return games() ? games()->heldItems() : std::vector<std::string>{};
    }

    // The visible object at a dotted path from the root, or nullptr.
    eng::DisplayObject* find(const std::string& path) {
        std::string error;
        return eng::resolvePath(*game_, path, &error);
    }
    bool shown(const std::string& path) { return find(path) != nullptr; }

    // Runs script lines. Returns the script's error message, or "" when every line ran.
    std::string run(const std::string& lines) {
        log_ += lines;
        std::ostringstream out, err;
        eng::ScriptHooks hooks;
        hooks.state = [this] { return stateJson(*game_); };
        eng::runScript(*game_, lines, "play", hooks, out, err);
        std::string e = err.str();
        while (!e.empty() && e.back() == '\n')
            e.pop_back();
        return e;
    }
    void wait(double ms) {
        log_ += "wait " + std::to_string(int(ms)) + "\n";
        game_->advance(int(ms));
    }
    // Every line of input so far, as a script that plays this game again from its start.
    const std::string& log() const { return log_; }
    std::string state() { return stateJson(*game_); }
    bool exited() const { return game_->platform().exitRequested(); }

  private:
    std::unique_ptr<eng::Runtime> game_;
    std::string log_;
};
