/*
 * Plays a collectible's way into the bar as a chain on the clock: start grows the item, a short
 * delay follows, and a fade to alpha 0 ends in finish, which shows the bar item and acts on the
 * row's End. ready arms the tap that sets this off. Input is disabled in start and comes back in
 * finish, except for DoorCloses. The list in flying() is shared by all hosts, which lets underWay
 * answer without knowing the host.
 */
#include "Pickup.h"

#include "engine/run/runtime.h"
#include "play/PlayScreen.h"
#include "state/MyVar.h"

#include <vector>

using eng::rt;

namespace pickup {

namespace {

// Rows are handed out by pointer and captured by reference in the callbacks, so they must outlive
// every pick-up; this static table does.
const Row kRows[] = {
    {"key1", "Key1", 2.8, 1, -1, End::DoorCloses},
    {"polygon1", "Polygon1", 3, 0, -3, End::DoorCloses},
    {"polygon2", "Polygon2", 4, std::nullopt, std::nullopt, End::Plain},
    {"square1", "Square1", 3.5, -14, -6, End::DoorCloses},
    {"square2", "Square2", 2.7, -29, 4, End::DoorCloses},
    {"square3", "Square3", 2.3, -33, 8, End::DoorCloses},
    {"letter1", "Letter1", 2.3, 28, -9, End::PlainThenA4},
    {"letter2", "Letter2", 1.5, 317, 211, End::Plain},
    {"letter3", "Letter3", 2.2, 0, 0, End::DoorCloses},
    {"ziboicon1", "Ziboicon1", 2.1, 10, 1, End::DoorCloses},
    {"ziboicon2", "Ziboicon2", 2.2, -6, 0, End::DoorCloses},
    {"ziboicon3", "Ziboicon3", 2.3, -2, -1, End::DoorCloses},
    {"symbol1", "Symbol1", 2.5, 30, -8, End::DoorCloses},
    {"symbol2", "Symbol2", 2.3, -33, -21, End::BoxEmptied},
    {"symbol3", "Symbol3", 2, 7, -10, End::DoorCloses},
    {"circle1", "Circle1", 2.6, 320, 225, End::Plain},
    {"box1", "Box1", 2, 0, 3, End::DoorCloses},
    {"paper1", "Paper1", 2.3, -33, -21, End::BoxEmptied},
    {"paper2", "Paper2", 2.5, 5, 3, End::DoorCloses},
    {"paper3", "Paper3", 2.3, -2, 6, End::Plain},
    {"paper4", "Paper4", 2, 335, 215, End::Plain},
    {"wheel1", "Wheel1", 2.3, 3, 0, End::DoorCloses},
    {"wheel2", "Wheel2", 2.8, -45, 39, End::BookEmptied},
    {"book1", "Book1", 1.7, 314, 207, End::Plain},
    {"round1", "Round1", 2.6, std::nullopt, std::nullopt, End::DoorCloses},
    {"round2", "Round2", 3, 0, 0, End::DoorCloses},
    {"round3", "Round3", 2.5, 4, 0, End::DoorCloses},
    {"crayons", "Crayons", 2.8, -1, 2, End::DoorCloses},
};

// The collectibles whose pick-up has started and not finished.
std::vector<std::weak_ptr<eng::DisplayObject>>& flying() {
    static std::vector<std::weak_ptr<eng::DisplayObject>> items;
    return items;
}

// The flag's name is built from the id: key1 uses key1_taken.
bool& taken(const Row& r) {
    return MyVar::at(std::string(r.id) + "_taken");
}

void finish(eng::Clip& host, eng::DisplayObject& item, const Row& r) {
    // Expired entries go along with this item, since an item destroyed in flight never reaches
    // finish.
    std::erase_if(flying(), [&](auto& w) { return w.expired() || w.lock().get() == &item; });
    PlayScreen* ps = PlayScreen::of(&host);
    if (!ps) return;
    eng::DisplayObject* bar = ps->barItem(r.bar);
    auto plain = [&] {
        ps->EnabledFunc();
        item.setVisible(false);
        if (bar) bar->setVisible(true);
        ps->andInvFunc(bar);
    };
    auto leaveContainer = [&](const char* container) {
        eng::DisplayObject* c = ps->barItem(container);
        if (c) c->setVisible(false);
        ps->invSpliceFun(c);
        if (MyVar::cframe) ps->showView(*MyVar::cframe);
    };
    switch (r.end) {
    case End::DoorCloses:
        item.setVisible(false);
        if (bar) bar->setVisible(true);
        ps->andInvFunc(bar);
        host.gotoAndPlay("a4");
        break;
    case End::Plain:
        plain();
        break;
    case End::PlainThenA4:
        plain();
        host.gotoAndStop("a4");
        break;
    case End::BookEmptied:
        plain();
        leaveContainer("Book1");
        break;
    case End::BoxEmptied:
        plain();
        // start sets the flags, so the second object's finish sees both: with only symbol2 taken
        // the box stays, and paper1 then removes it.
        if (MyVar::symbol2_taken && MyVar::paper1_taken) leaveContainer("Box1");
        break;
    }
}

void start(eng::Clip& host, eng::DisplayObject& item, const Row& r, double glowStrength) {
    PlayScreen* ps = PlayScreen::of(&host);
    if (!ps) return;
    ps->playSound("collect");
    flying().push_back(item.weak_from_this());
    eng::Glow glow;
    glow.strength = glowStrength;
    item.setGlow(glow);
    // The handler name matches the one ready used; without this a second tap could start the
    // pick-up again.
    item.off("tap", std::string(r.id) + "fun");
    host.setChildIndex(&item, host.numChildren() - 1);
    ps->DisabledFunc();
    double fadeDelay = ps == &host ? 200 : 100;
    std::weak_ptr<eng::DisplayObject> hostRef = host.weak_from_this(),
                                      itemRef = item.weak_from_this();
    // Wraps a step so that it runs only while host and item both exist; the weak references keep
    // neither alive in the waiting callbacks.
    auto alive = [hostRef, itemRef](auto fn) {
        return [hostRef, itemRef, fn] {
            auto h = std::dynamic_pointer_cast<eng::Clip>(hostRef.lock());
            auto i = itemRef.lock();
            if (h && i) fn(*h, *i);
        };
    };
    auto fadeEnd = alive([&r](eng::Clip& h, eng::DisplayObject& i) { finish(h, i, r); });
    auto growEnd = alive([fadeDelay, fadeEnd](eng::Clip& h, eng::DisplayObject& i) {
        eng::DisplayObject* target = &i;
        rt().clock().delay(&h, fadeDelay, [target, fadeEnd, ref = i.weak_from_this()] {
            // target is a bare pointer, so the item is checked again after the delay.
            if (ref.lock()) rt().clock().tween(target, 0.3, {{eng::Prop::Alpha, 0}}, fadeEnd);
        });
    });
    // key1 grows to scale 2.8 at (1, -1); polygon2 has no point and stays at its own x and y.
    rt().clock().tween(&item, 0.3,
                       {{eng::Prop::X, r.x.value_or(item.x())},
                        {eng::Prop::Y, r.y.value_or(item.y())},
                        {eng::Prop::ScaleX, r.scale},
                        {eng::Prop::ScaleY, r.scale}},
                       growEnd);
    // Set at the start, not in finish: if the view is left in mid-flight, ready finds the item
    // taken and hides it.
    taken(r) = true;
}

} // namespace

const Row* row(const std::string& id) {
    for (const Row& r : kRows)
        if (id == r.id) return &r;
    return nullptr;
}

std::span<const Row> rows() {
    return kRows;
}

bool underWay() {
    // An item that is gone or no longer visible on the stage stops counting, even if finish never
    // ran for it.
    std::erase_if(flying(), [](auto& w) {
        auto item = w.lock();
        return !item || !item->visibleOnStage();
    });
    return !flying().empty();
}

void ready(eng::Clip& host, const std::string& id, double glowStrength) {
    const Row* r = row(id);
    eng::DisplayObject* item = host.getChildByName(id);
    if (!r || !item) return;
    if (taken(*r)) {
        item->setVisible(false);
        return;
    }
    item->setVisible(true);
    eng::Clip* h = &host;
    item->on("tap", id + "fun",
             [h, item, r, glowStrength](eng::Event&) { start(*h, *item, *r, glowStrength); });
}

} // namespace pickup
