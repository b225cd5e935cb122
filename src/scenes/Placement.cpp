/*
 * Builds slots whose behaviour hangs on four frames of a timeline: frame 1 waits or skips ahead,
 * frame 2 blocks input, the release frame gives it back, and the frame after that is the resting
 * place. The table supplies the flags, the kind and the release frame. The placed flag is only
 * read here, never set.
 */
#include "Placement.h"

#include "PlacedPicture.h"
#include "TableClasses.h"
#include "play/PlayScreen.h"
#include "state/MyVar.h"

namespace {

using K = PlacementRow;
const PlacementRow kPlacements[] = {
    {"Symbol33_350", "polygon1_hitted", K::Member, "Polygons_hitted", 16},
    {"Symbol34_353", "polygon2_hitted", K::Member, "Polygons_hitted", 16},
    {"Symbol56_377", "letter1_hitted", K::Member, "Letters_hitted", 15},
    {"Symbol59_381", "letter2_hitted", K::Member, "Letters_hitted", 15},
    {"Symbol58_379", "letter3_hitted", K::Member, "Letters_hitted", 15},
    {"Symbol70_389", "square1_hitted", K::Member, "Squares_hitted", 15},
    {"Symbol71_388", "square2_hitted", K::Member, "Squares_hitted", 15},
    {"Symbol72_387", "square3_hitted", K::Member, "Squares_hitted", 15},
    {"k_431", "wheel1_hitted", K::Member, "Wheels_hitted", 15},
    {"bl_433", "wheel2_hitted", K::Member, "Wheels_hitted", 15},
    {"gk_438", "symbol1_hitted", K::Member, "Symbols_hitted", 15},
    {"l_440", "symbol2_hitted", K::Member, "Symbols_hitted", 15},
    {"jl_439", "symbol3_hitted", K::Member, "Symbols_hitted", 15},
    {"Symbol161_499", "round1_hitted", K::Member, "Rounds_hitted", 15},
    {"Symbol160_498", "round2_hitted", K::Member, "Rounds_hitted", 15},
    {"Symbol159_497", "round3_hitted", K::Member, "Rounds_hitted", 15},
    {"vhj_504", "ziboicon1_hitted", K::Member, "Ziboicons_hitted", 15},
    {"fcgj_508", "ziboicon2_hitted", K::Member, "Ziboicons_hitted", 15},
    {"gj_509", "ziboicon3_hitted", K::Member, "Ziboicons_hitted", 15},
    {"fjhkjgk_463", "crayons_hitted", K::Member, "Colorclues_hitted", 18},
    {"hjlhl_473", "paper4_hitted", K::Member, "Colorclues_hitted", 17},
    {"Symbol177_401", "circle_hitted", K::Opener, nullptr, 13},
    {"cgjgj_404", "box1_hitted", K::Opener, nullptr, 8},
    {"Symbol97_422", "book1_hitted", K::Opener, nullptr, 18},
    {"Symbol84copy_413", "paper1_hitted", K::Clue, "Clue2_check", 23},
    {"Symbol84_444", "paper2_hitted", K::Clue, "Clue3_check", 23},
    {"Symbol1copy9_453", "paper3_hitted", K::Clue, "Clue4_check", 21},
    {"Symbol14_344", "key1_hitted", K::Key, nullptr, 31},
};

} // namespace

std::span<const PlacementRow> placementRows() {
    return kPlacements;
}

void registerPlacements() {
    registerRows<Placement>(placementRows());
}

Placement::Placement(const PlacementRow& row) : row_(row) {
    // Release 16 gives a rest on frame 17.
    int last = row.release + 1;
    addFrameScript(1, [this, last] {
        stop();
        // A slot filled earlier jumps to its rest, past the key sound, the input block and the
        // release.
        if (MyVar::isSet(row_.placed)) gotoAndStop(last);
    });
    addFrameScript(2, [this] {
        showPlacedPicture(*this, row_.placed);
        PlayScreen* ps = PlayScreen::of(this);
        if (!ps) return;
        if (row_.kind == PlacementRow::Key) ps->playSound("key");
        ps->DisabledFunc();
    });
    addFrameScript(row.release, [this] {
        PlayScreen* ps = PlayScreen::of(this);
        if (!ps) return;
        // Input stays blocked when a member finds its group flag already set, as polygon2_hitted's
        // slot may with Polygons_hitted. The kind is tested first because other is null for
        // openers and the key.
        if (row_.kind != PlacementRow::Member || !MyVar::isSet(row_.other)) ps->EnabledFunc();
    });
    addFrameScript(last, [this] {
        stop();
        // Repeated here because the jump from frame 1 passes frame 2 by.
        showPlacedPicture(*this, row_.placed);
        if (row_.kind == PlacementRow::Opener) {
            // An opener has no flag to set: its parent board moves to frame 2 whenever the slot
            // comes to rest, including after the jump.
            if (auto* board = dynamic_cast<eng::Clip*>(parent())) board->gotoAndStop(2);
        } else if (row_.kind == PlacementRow::Clue) {
            // This is the flag a number lock reads: Clue2_check lets Symbol92copy_415 open.
            MyVar::at(row_.other) = true;
        }
    });
}
