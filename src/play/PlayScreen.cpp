#include "PlayScreen.h"

#include "shell/Shell.h"

PlayScreen::PlayScreen() {
    addFrameScript(1, [this] {
        stop();
        if (auto* help = getChildByName("helpBut"))
            help->on("tap", "helpFunc", [this](eng::Event&) { helpFunc(); });
    });
}

Shell* PlayScreen::shell() const {
    return dynamic_cast<Shell*>(parent());
}

void PlayScreen::helpFunc() {
    if (shell()) shell()->muteFun();
}
