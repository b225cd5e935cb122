/*
 * Lets a box pick its resting frame from one flag: registerBoxes ties the class names in the table
 * to TwoFrameBox, whose first frame script reads that flag.
 */
#include "Boards.h"

#include "TableClasses.h"
#include "state/MyVar.h"

namespace {

const BoxRow kBoxes[] = {
    {"Symbol20_347", "Polygons_hitted"},
    {"Symbol54_374", "Letters_hitted"},
    {"Symbol63_384", "Squares_hitted"},
    {"Symbol174_398", "circle_hitted"},
    {"Symbol85copy2_403", "box1_hitted"},
    {"sfcopy_421", "book1_hitted"},
    {"jglkhjl_428", "Wheels_hitted"},
    {"dhg_435", "Symbols_hitted"},
    {"Symbol155_494", "Rounds_hitted"},
    // Lock 1 seen from its wall: its plate swung away once solved.
    {"ghkgkg_48", "Check1"},
};

} // namespace

std::span<const BoxRow> boxRows() {
    return kBoxes;
}

void registerBoxes() {
    registerRows<TwoFrameBox>(boxRows());
}

// The row is kept by reference and read later by the script, so it must outlive the box.
TwoFrameBox::TwoFrameBox(const BoxRow& row) : row_(row) {
    addFrameScript(1, [this] {
        stop();
        if (MyVar::isSet(row_.flag)) gotoAndStop(2);
    });
    addFrameScript(2, [this] { stop(); });
}
