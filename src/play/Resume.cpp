// The game kept between runs: what it is saved as, when it is saved, and entering the room
// again as it was left. The room's clips show their state from the flags whenever a view is
// entered, so what is entered again is the store, the bar and the view.
#include "PlayScreen.h"
#include "SaveSlot.h"

#include "engine/run/runtime.h"
#include "state/MyVar.h"

#include <algorithm>
#include <cmath>

using eng::rt;

namespace {

constexpr double kPitch = 100; // the bar's slot pitch: item 1 stands at 100 when unscrolled

} // namespace

SavedGame PlayScreen::snapshot() const {
    SavedGame g;
    for (const auto& f : MyVar::flags())
        if (*f.value) g.flags.push_back(f.name);
    g.placed = MyVar::placed;
    g.bar = heldItems();
    const int furthest = std::max(0, int(g.bar.size()) - 4);
    g.scroll = std::clamp(int(std::lround((kPitch - rowX()) / kPitch)), 0, furthest);
    g.clock = MyVar::gcount;
    g.view = currentLabel();
    if (isInspectionView(g.view)) {
        // An inspection view is entered again with the view it closes to; one without any
        // (never opened from a view) gives the first wall.
        std::string back = MyVar::cframe ? viewLabel(*MyVar::cframe) : "";
        if (back.empty() || isInspectionView(back))
            g.view = "main";
        else
            g.returnView = back;
    }
    return g;
}

bool PlayScreen::atRest() const {
    return !swipe && !MyVar::IsClick && invMoveNum == 0 && !rt().moving() &&
           !rt().clock().hasDelays();
}

void PlayScreen::keepSaved(bool now) {
    if (!saveSlot().isOpen()) return;
    keepAsked_ = keepAsked_ || now;
    if (!atRest()) return;
    SavedGame g = snapshot();
    std::string progress = g.progress();
    if (!keepAsked_ && progress == keptProgress_) return;
    keepAsked_ = false;
    keptProgress_ = std::move(progress);
    saveSlot().write(g);
}

// After every frame the progress is looked at; on the way to the background the whole game is
// kept (the page may be discarded there, the process ended).
void PlayScreen::watchProgress() {
    keptProgress_ = snapshot().progress();
    keepAsked_ = false;
    if (!saveSlot().isOpen()) return;
    rt().gameWatch = [this] { keepSaved(); };
    rt().stage().on("deactivate", "keepSaved", [this](eng::Event&) { keepSaved(true); });
}

void PlayScreen::resumeStore(const SavedGame& g) {
    MyVar::resetch();
    for (const std::string& f : g.flags)
        MyVar::at(f) = true;
    MyVar::placed = g.placed;
    MyVar::gcount = g.clock;
    MyVar::cframe.reset();
    if (auto frame = viewFrame(g.returnView)) MyVar::cframe = *frame;
}

void PlayScreen::resumeBar(const SavedGame& g) {
    for (const std::string& name : g.bar) {
        eng::DisplayObject* item = barItem(name);
        if (!item) continue;
        item->setVisible(true);
        andInvFunc(item);
    }
    // The row as it was scrolled: item k at its slot, `scroll` slots to the left.
    if (andInvArray.size() - 1 >= 4)
        for (size_t k = 1; k < andInvArray.size(); ++k)
            andInvArray[k]->setPos(kPitch * (double(k) - g.scroll), values);
    showClock();
}
