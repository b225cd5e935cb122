/*
 * Opens a cover or container once and remembers it in MyVar. The first frame either jumps to the
 * open state, waits for a tap on the handle or plays at once; the opening blocks the play screen's
 * input until its last frame, and the open frame hands the items to pickup.
 */
#include "Reveal.h"

#include "Pickup.h"
#include "TableClasses.h"
#include "play/PlayScreen.h"
#include "state/MyVar.h"

const std::vector<RevealRow>& revealRows() {
    // Static, because the registered builders and each Reveal keep references to these rows.
    static const std::vector<RevealRow> rows = {
        {"Symbol123_452", "Move5", "Move5", 10, 11, "move", 5, {"paper3"}},
        {"Symbol45copy3_364", "Move2", "Move2", 33, 34, nullptr, 5, {"letter1"}},
        {"Symbol86_406", nullptr, "box_1_hitted", 6, 7, "door", 7, {"symbol2", "paper1"}},
        {"SDSDScopy_424", nullptr, "book_1_hitted", 92, 93, nullptr, 5, {"wheel2"}},
    };
    return rows;
}

void registerReveals() {
    registerRows<Reveal>(std::span<const RevealRow>(revealRows()));
}

Reveal::Reveal(const RevealRow& row) : row_(row) {
    addFrameScript(1, [this] {
        stop();
        if (MyVar::isSet(row_.firstFlag)) {
            gotoAndStop("a3");
        } else if (row_.handle) {
            std::string id = std::string(row_.handle) + "fun";
            wireTap(getChildByName(row_.handle), id, [this, id] {
                // The handler goes first, so a second tap cannot restart the opening. For "Move5"
                // the id is "Move5fun".
                if (auto* h = getChildByName(row_.handle)) h->off("tap", id);
                MyVar::at(row_.handle) = true;
                gotoAndPlay("a2");
            });
        } else {
            play();
        }
    });
    addFrameScript(2, [this] {
        PlayScreen* ps = PlayScreen::of(this);
        if (!ps) return;
        if (row_.sound) ps->playSound(row_.sound);
        ps->DisabledFunc();
    });
    addFrameScript(row.openEnd, [this] {
        if (PlayScreen* ps = PlayScreen::of(this)) ps->EnabledFunc();
    });
    addFrameScript(row.open, [this] {
        stop();
        // Rows with a handle set their flag at the tap; Symbol86_406 has none, so box_1_hitted
        // waits until frame 7.
        if (!row_.handle) MyVar::at(row_.firstFlag) = true;
        for (const char* item : row_.items)
            pickup::ready(*this, item, row_.glow);
    });
}
