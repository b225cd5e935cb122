// The room with the list of more games at hand: opening a category through the help overlay
// and counting the slots that show an icon.
#pragma once

#include "extras/MoreGames.h"
#include "room_harness.h"

#include <string>

class MoreGamesTest : public RoomTest {
  protected:
    MoreGames& list() { return *dynamic_cast<MoreGames*>(games().getChildByName("moreMc")); }
    void openCategory(int n) {
        tap("gameAll.games.speedControl.helpBut");
        tap("gameAll.games.HelpMc.mgame");
        wait(200);
        tap("gameAll.games.catMc.it" + std::to_string(n));
    }
    // Slots whose holder shows a picture.
    int filled() {
        int n = 0;
        for (int k = 1; k <= 10; ++k) {
            auto* s =
                dynamic_cast<eng::Container*>(list().getChildByName("refMc" + std::to_string(k)));
            for (auto& c : s->children())
                if (c->name.rfind("holder", 0) == 0 && c->asContainer()->numChildren() > 0) ++n;
        }
        return n;
    }
};
