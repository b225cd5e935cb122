/*
 * Runs the doors from their frame scripts. Frame 1 decides how a door starts: at "a3" if it has
 * opened before, otherwise by a tap on its handle, by itself, or not at all from here. Opening and
 * closing block the play screen's input on their first frame and give it back on their last. At
 * "a3" the door readies its item and wires the close button; at "a5" it wires the open button,
 * which leads back to "a2", unless the item is taken.
 */
#include "Door.h"

#include "Pickup.h"
#include "TableClasses.h"
#include "engine/core/assets.h"
#include "play/PlayScreen.h"
#include "state/MyVar.h"

namespace {

const DoorRow kDoors[] = {
    {1, "Symbol7copy_342", "key1", DoorRow::Tap, "Move1", 7, 8, 14, 15},
    {2, "Symbol11_343", "polygon1", DoorRow::Item, "key1_hitted", 7, 8, 13, 14},
    {3, "Symbol19_356", "square1", DoorRow::Self, "Polygons1_hitted", 11, 12, 20, 21},
    {4, "Symbol36_362", "square2", DoorRow::Self, "Line_Done", 9, 10, 19, 20},
    {5, "Symbol49copy_372", "letter3", DoorRow::Tap, "Move3", 7, 8, 14, 15},
    {6, "Symbol50_383", "square3", DoorRow::Self, "Letters1_hitted", 8, 9, 16, 17},
    {7, "Symbol60copy_390", "ziboicon1", DoorRow::Self, "Squares1_hitted", 7, 8, 12, 13},
    {8, "Symbol76_396", "symbol1", DoorRow::Self, "Check_1", 9, 10, 19, 20},
    {9, "Symbol82_402", "box1", DoorRow::Self, "circle1_hitted", 9, 10, 18, 19},
    {10, "Symbol89copy_419", "wheel1", DoorRow::Self, "Check_2", 6, 7, 11, 12},
    {11, "fjgkgkjhl_434", "symbol3", DoorRow::Self, "Wheels1_hitted", 8, 9, 17, 18},
    {12, "bjhljh_441", "ziboicon2", DoorRow::Self, "Symbols1_hitted", 7, 8, 13, 14},
    {13, "Symbol116_442", "paper2", DoorRow::Tap, "Move4", 7, 8, 14, 15},
    {14, "bjljlhl_451", "round1", DoorRow::Self, "Check_3", 8, 9, 15, 16},
    {15, "jhcopy_459", "round2", DoorRow::Self, "Check_4", 8, 9, 14, 15},
    {16, "Symbol130copy2_460", "crayons", DoorRow::Tap, "Move6", 9, 10, 16, 17},
    {17, "bkjgkj_493", "round3", DoorRow::Self, "Check_5", 8, 9, 15, 16},
    {18, "Symbol153_500", "ziboicon3", DoorRow::Self, "Rounds1_hitted", 7, 8, 16, 17},
};

constexpr double kGlow = 5;

} // namespace

std::span<const DoorRow> doorRows() {
    return kDoors;
}

void registerDoors() {
    registerRows<Door>(doorRows());
}

// For a Tap door firstFlag names both the flag and the handle's child clip: door 1 uses "Move1"
// for both, beside "close1" and "open1".
Door::Door(const DoorRow& row)
    : row_(row), close_("close" + std::to_string(row.number)),
      open_("open" + std::to_string(row.number)), handle_(row.firstFlag) {
    addFrameScript(1, [this] { entry(); });
    addFrameScript(2, [this] {
        // Cleared on each opening because opened reads it: left true by the last closing, it would
        // send the reopened door straight to "a5".
        MyVar::at(close_) = false;
        if (PlayScreen* ps = PlayScreen::of(this)) {
            ps->playSound("door");
            ps->DisabledFunc();
        }
    });
    addFrameScript(row.openEnd, [this] {
        if (PlayScreen* ps = PlayScreen::of(this)) ps->EnabledFunc();
    });
    addFrameScript(row.open, [this] { opened(); });
    addFrameScript(row.open + 1, [this] {
        if (PlayScreen* ps = PlayScreen::of(this)) {
            ps->playSound("door");
            ps->DisabledFunc();
        }
    });
    addFrameScript(row.closeEnd, [this] {
        if (PlayScreen* ps = PlayScreen::of(this)) ps->EnabledFunc();
    });
    addFrameScript(row.closed, [this] { closedAgain(); });
}

void Door::entry() {
    stop();
    if (MyVar::at(row_.firstFlag)) {
        // A door last left closed comes this way too. The jump skips frame 2, so its close flag is
        // still true and opened passes it on to "a5".
        gotoAndStop("a3");
        return;
    }
    if (row_.kind == DoorRow::Tap) {
        wireTap(getChildByName(handle_), handle_ + "fun", [this] {
            if (auto* h = getChildByName(handle_)) h->off("tap", handle_ + "fun");
            MyVar::at(handle_) = true;
            gotoAndPlay("a2");
        });
    } else if (row_.kind == DoorRow::Self) {
        play();
    }
}

void Door::opened() {
    stop();
    // Set only here, on reaching "a3", so a Self door cut short while opening plays again from
    // frame 1; a Tap door sets its flag at the tap.
    if (row_.kind == DoorRow::Self) MyVar::at(row_.firstFlag) = true;
    // Tested before pickup::ready, so an item already taken is not offered again.
    if (MyVar::at(std::string(row_.item) + "_taken")) {
        if (auto* item = getChildByName(row_.item)) item->setVisible(false);
        gotoAndStop("a5");
        return;
    }
    pickup::ready(*this, row_.item, kGlow);
    if (MyVar::at(close_)) {
        gotoAndStop("a5");
        return;
    }
    wireTap(getChildByName(close_), close_ + "fun", [this] {
        if (auto* c = getChildByName(close_)) c->off("tap", close_ + "fun");
        MyVar::at(close_) = true;
        gotoAndPlay("a4");
    });
}

void Door::closedAgain() {
    stop();
    // With the item gone the open button stays unwired, and the door remains shut.
    if (MyVar::at(std::string(row_.item) + "_taken")) return;
    wireTap(getChildByName(open_), open_ + "fun", [this] {
        if (auto* o = getChildByName(open_)) o->off("tap", open_ + "fun");
        gotoAndPlay("a2");
    });
}
