#include "Boards.h"

#include "TableClasses.h"
#include "play/PlayScreen.h"
#include "state/MyVar.h"

namespace {

const BoxRow kBoxes[] = {
    {"Symbol20_347", "Polygons_hitted", false},
    {"Symbol54_374", "Letters_hitted", false},
    {"Symbol63_384", "Squares_hitted", false},
    {"Symbol174_398", "circle_hitted", false},
    {"Symbol85copy2_403", "box1_hitted", false},
    {"sfcopy_421", "book1_hitted", false},
    {"jglkhjl_428", "Wheels_hitted", false},
    {"dhg_435", "Symbols_hitted", false},
    {"Symbol155_494", "Rounds_hitted", false},
    // The colour card: its second frame is the fruit puzzle, shown with input given back.
    {"Symbol178_462", "Colorclues_hitted", true},
    // Lock 1 seen from its wall: its plate swung away once solved.
    {"ghkgkg_48", "Check1", false},
};

} // namespace

std::span<const BoxRow> boxRows() {
    return kBoxes;
}

void registerBoxes() {
    registerRows<TwoFrameBox>(boxRows());
}

TwoFrameBox::TwoFrameBox(const BoxRow& row) : row_(row) {
    addFrameScript(1, [this] {
        stop();
        bool* f = MyVar::flag(row_.flag);
        if (f && *f) gotoAndStop(2);
    });
    addFrameScript(2, [this] {
        stop();
        if (row_.enablesOnSecond)
            if (PlayScreen* ps = PlayScreen::of(this)) ps->EnabledFunc();
    });
}
