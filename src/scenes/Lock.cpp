/*
 * A tap turns a wheel and then compares all wheels with the row's code, so a lock can open only on
 * a tap. Opening needs the clue flag set and the solved flag unset; it then sets the solved flag,
 * which makes frame 1 skip to frame 2 the next time it runs. The rows are shared static data that
 * the locks hold by reference.
 */
#include "Lock.h"

#include "TableClasses.h"
#include "engine/run/runtime.h"
#include "play/PlayScreen.h"
#include "state/MyVar.h"

#include <algorithm>

using eng::rt;

namespace {

const std::vector<LockRow>& rows() {
    // The last wheel of Symbol77_391 passes on frame 2 or 12, its other wheels on one frame each.
    static const std::vector<LockRow> r = {
        {"Symbol77_391", {{3}, {7}, {6}, {3}, {2, 12}}, "Clue1_check", "Check1", nullptr},
        {"Symbol92copy_415", {{10}, {11}, {7}}, "Clue2_check", "Check2", "Paper1"},
        {"hlhk_447", {{4}, {7}}, "Clue3_check", "Check3", "Paper2"},
        {"dzgxg_455", {{9}, {8}, {5}}, "Clue4_check", "Check4", "Paper3"},
        {"gjf_491", {{4}, {5}, {3}, {2}}, "Clue5_check", "Check5", "Colorclue"},
    };
    return r;
}

} // namespace

std::span<const LockRow> lockRows() {
    return rows();
}

void registerLocks() {
    registerRows<NumberLock>(lockRows());
}

NumberLock::NumberLock(const LockRow& row) : row_(row) {
    addFrameScript(1, [this] {
        stop();
        if (MyVar::isSet(row_.solved)) {
            gotoAndStop(2);
            return;
        }
        for (eng::Clip* wheel : wheels())
            wheel->on("tap", "num_Fun", [this](eng::Event& e) { num_Fun(e); });
    });
    addFrameScript(2, [this] { stop(); });
}

std::vector<eng::Clip*> NumberLock::wheels() const {
    std::vector<eng::Clip*> out;
    for (size_t i = 1; i <= row_.code.size(); ++i)
        if (auto* w = dynamic_cast<eng::Clip*>(
                getChildByName(std::string("m").append(std::to_string(i)))))
            out.push_back(w);
    return out;
}

bool NumberLock::atCode() const {
    std::vector<eng::Clip*> ws = wheels();
    // wheels() leaves out missing wheels, which would shift the rest against the code, so a short
    // list never matches.
    if (ws.size() != row_.code.size()) return false;
    for (size_t i = 0; i < ws.size(); ++i) {
        const std::vector<int>& ok = row_.code[i];
        if (std::find(ok.begin(), ok.end(), ws[i]->currentFrame()) == ok.end()) return false;
    }
    return true;
}

void NumberLock::num_Fun(eng::Event& e) {
    PlayScreen* ps = PlayScreen::of(this);
    if (!ps) return;
    ps->playSound("butsound");
    clip = dynamic_cast<eng::Clip*>(e.currentTarget);
    // A wheel on its last frame is not turned further here.
    if (clip && clip->currentFrame() < clip->totalFrames()) clip->nextFrame();
    if (!atCode() || !MyVar::isSet(row_.clue) || MyVar::isSet(row_.solved)) return;
    ps->playSound("puzzle fix");
    ps->DisabledFunc();
    if (row_.barItem) {
        eng::DisplayObject* item = ps->barItem(row_.barItem);
        if (item) item->setVisible(false);
        ps->invSpliceFun(item);
    }
    // Set before the delay, so the result holds even if the lock goes away within the half second.
    MyVar::at(row_.solved) = true;
    for (eng::Clip* wheel : wheels())
        wheel->off("tap", "num_Fun");
    rt().clock().delay(this, 500, [this] { gotoAndStop(2); });
}
