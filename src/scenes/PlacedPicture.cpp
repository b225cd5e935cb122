/*
 * Looks up the slot's recorded object and leaves visible only the picture of that name.
 */
#include "PlacedPicture.h"

#include "state/MyVar.h"

void showPlacedPicture(eng::Container& slot, const char* placedFlag) {
    auto entry = placedFlag ? MyVar::placed.find(placedFlag) : MyVar::placed.end();
    if (entry == MyVar::placed.end()) return;
    eng::DisplayObject* pictures = slot.getChildByName("picture");
    eng::Container* all = pictures ? pictures->asContainer() : nullptr;
    // Checked before the loop, which would otherwise hide every picture for an unknown name.
    if (!all || !all->getChildByName(entry->second)) return;
    for (auto& p : all->children())
        p->setVisible(p->name == entry->second);
}
