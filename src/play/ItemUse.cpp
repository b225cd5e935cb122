// Item use: pressing a bar item opens its inspection view or lifts it; releasing drops it on
// the view's target, where a row of the drop rules may place it.
#include "PlayScreen.h"

#include "engine/run/runtime.h"
#include "state/MyVar.h"

#include <algorithm>
#include <vector>

using eng::rt;

namespace {

// Items that open a close-up of themselves when pressed, and whether they hide meanwhile.
struct Inspectable {
    const char* item;
    const char* view;
    const char* hiddenOnce; // hidden while inspected once this flag is set; nullptr: never
    bool alwaysHidden;
};
const Inspectable kInspectables[] = {
    {"Box1", "f19", "box1_hitted", false},     {"Paper1", "f20", "paper1_hitted", false},
    {"Book1", "f23", "book1_hitted", false},   {"Paper2", "f27", "paper2_hitted", false},
    {"Paper3", "f30", "paper3_hitted", false}, {"Crayons", "f34", nullptr, false},
    {"Paper4", "f34", nullptr, false},         {"Colorclue", "f34", nullptr, true},
};
const char* const kInspectionViews[] = {"f19", "f20", "f23", "f27", "f30", "f34"};

// One row of the drop rules. The item may be any of `items`; the flag set is the first of
// `flags` that is still false (no free flag: no drop), and the part that plays is the one
// at the same position. A part "" is the target itself.
struct DropRule {
    const char* view;
    std::vector<const char*> items;
    std::vector<const char*> flags;
    std::vector<const char*> parts;
    bool leavesBar;
    int check; // set check to run after, 0 for none
};
const std::vector<DropRule>& dropRules() {
    static const std::vector<DropRule> rules = {
        {"f5", {"Key1"}, {"key1_hitted"}, {"box2"}, true, 0},
        {"f7", {"Polygon1"}, {"polygon1_hitted"}, {"box2"}, true, 1},
        {"f7", {"Polygon2"}, {"polygon2_hitted"}, {"box3"}, true, 1},
        {"f13", {"Letter1"}, {"letter1_hitted"}, {"box2"}, true, 2},
        {"f13", {"Letter2"}, {"letter2_hitted"}, {"box3"}, true, 2},
        {"f13", {"Letter3"}, {"letter3_hitted"}, {"box4"}, true, 2},
        {"f14", {"Square1"}, {"square1_hitted"}, {"box4"}, true, 3},
        {"f14", {"Square2"}, {"square2_hitted"}, {"box3"}, true, 3},
        {"f14", {"Square3"}, {"square3_hitted"}, {"box2"}, true, 3},
        {"f18", {"Circle1"}, {"circle_hitted"}, {"box2"}, true, 0},
        {"f19", {"Box1"}, {"box1_hitted"}, {"box2"}, false, 0},
        {"f20", {"Paper1"}, {"paper1_hitted"}, {"box2"}, false, 0},
        {"f23", {"Book1"}, {"book1_hitted"}, {"box2"}, false, 0},
        {"f24",
         {"Wheel1", "Wheel2"},
         {"wheel1_hitted", "wheel2_hitted"},
         {"box2", "box3"},
         true,
         4},
        {"f25",
         {"Symbol1", "Symbol2", "Symbol3"},
         {"symbol1_hitted", "symbol2_hitted", "symbol3_hitted"},
         {"box2", "box3", "box4"},
         true,
         5},
        {"f27", {"Paper2"}, {"paper2_hitted"}, {"box2"}, false, 0},
        {"f30", {"Paper3"}, {"paper3_hitted"}, {""}, false, 0},
        {"f34", {"Crayons"}, {"crayons_hitted"}, {"box2"}, true, 8},
        {"f34", {"Paper4"}, {"paper4_hitted"}, {"box3.box4"}, true, 8},
        {"f36", {"Round1"}, {"round1_hitted"}, {"box4"}, true, 6},
        {"f36", {"Round2"}, {"round2_hitted"}, {"box3"}, true, 6},
        {"f36", {"Round3"}, {"round3_hitted"}, {"box2"}, true, 6},
        {"f37",
         {"Ziboicon1", "Ziboicon2", "Ziboicon3"},
         {"ziboicon1_hitted", "ziboicon2_hitted", "ziboicon3_hitted"},
         {"box2", "box3", "box4"},
         true,
         7},
    };
    return rules;
}

eng::Clip* partOf(eng::Clip* target, const std::string& path) {
    eng::DisplayObject* o = target;
    size_t start = 0;
    while (o && start < path.size()) {
        size_t dot = path.find('.', start);
        std::string name = path.substr(start, dot == std::string::npos ? dot : dot - start);
        auto* c = o->asContainer();
        o = c ? c->getChildByName(name) : nullptr;
        start = dot == std::string::npos ? path.size() : dot + 1;
    }
    return dynamic_cast<eng::Clip*>(o);
}

bool eitherColourPieceplaced() {
    return MyVar::crayons_hitted || MyVar::paper4_hitted;
}

} // namespace

const char* PlayScreen::inspectionOf(const eng::DisplayObject& item) const {
    for (const Inspectable& in : kInspectables) {
        if (item.name != in.item) continue;
        bool colourPiece = item.name == "Crayons" || item.name == "Paper4";
        return colourPiece && eitherColourPieceplaced() ? nullptr : in.view;
    }
    return nullptr;
}

const char* PlayScreen::inspectionOf(const std::string& item) {
    for (const Inspectable& in : kInspectables)
        if (item == in.item) return in.view;
    return nullptr;
}

void PlayScreen::bstartdrag(eng::DisplayObject* item, int finger) {
    if (MyVar::IsClick || !item || !item->visible()) return;
    pressPos = {item->x(), item->y()};
    curinvMc = item;
    const std::string view = currentLabel();
    for (const Inspectable& in : kInspectables) {
        if (item->name != in.item) continue;
        bool colourPiece = item->name == "Crayons" || item->name == "Paper4";
        if ((colourPiece && eitherColourPieceplaced()) || view == in.view) break;
        if (std::any_of(std::begin(kInspectionViews), std::end(kInspectionViews),
                        [&](const char* v) { return view == v; }))
            return;
        MyVar::cframe = currentFrame();
        if (in.alwaysHidden || MyVar::isSet(in.hiddenOnce)) item->setVisible(false);
        showView(in.view);
        return;
    }
    MyVar::IsClick = true;
    if (eng::Container* b = bar()) b->setChildIndex(item, b->numChildren() - 1);
    item->setClipRect(std::nullopt);
    // The item follows the finger that pressed it, and only that finger's release drops it.
    dragFinger = finger;
    rt().stage().startDrag(item);
    rt().stage().on("release", "bstopdrag", [this](eng::Event& e) {
        if (e.pointer == dragFinger) bstopdrag();
    });
}

void PlayScreen::bstopdrag() {
    if (!MyVar::IsClick || !curinvMc) return;
    auto& stage = rt().stage();
    stage.off("release", "bstopdrag");
    eng::DisplayObject* item = curinvMc;
    if (eng::Container* b = bar()) {
        auto it = initInd.find(item);
        if (it != initInd.end()) b->setChildIndex(item, size_t(it->second));
    }
    const std::string view = currentLabel();
    eng::Clip* box = target();
    eng::DisplayObject* hit = box ? box->getChildByName("mchit1") : nullptr;
    bool overlap = hit && item->getBounds(nullptr).intersects(hit->getBounds(nullptr));
    bool firstState =
        box && (view == "f5" ? box->currentLabel() == "a1" : box->currentFrame() == 1);
    for (const DropRule& rule : dropRules()) {
        if (view != rule.view || !overlap || !firstState) continue;
        if (std::none_of(rule.items.begin(), rule.items.end(),
                         [&](const char* n) { return item->name == n; }))
            continue;
        size_t slot = 0;
        while (slot < rule.flags.size() && MyVar::isSet(rule.flags[slot]))
            ++slot;
        if (slot == rule.flags.size()) break;
        playSound("fix");
        item->setVisible(false);
        if (rule.leavesBar) invSpliceFun(item);
        MyVar::at(rule.flags[slot]) = true;
        // Any of several items may fill the slot: the slot shows the one that came.
        if (rule.flags.size() > 1) MyVar::placed[rule.flags[slot]] = item->name;
        if (eng::Clip* part = partOf(box, rule.parts[slot])) part->gotoAndPlay("a2");
        if (view == "f5") {
            std::weak_ptr<eng::DisplayObject> door = box->weak_from_this();
            rt().clock().delay(box, 500, [door] {
                if (auto d = std::dynamic_pointer_cast<eng::Clip>(door.lock()))
                    d->gotoAndPlay("a2");
            });
        }
        if (rule.check) checkfun(rule.check);
        break;
    }
    rt().clock().cancel(delayTime);
    delayTime = rt().clock().every(this, 1, [this] { delayFun(); });
}

void PlayScreen::hideInspected() {
    const std::string view = currentLabel();
    for (const Inspectable& in : kInspectables) {
        eng::DisplayObject* item = barItem(in.item);
        bool held =
            std::find(andInvArray.begin() + 1, andInvArray.end(), item) != andInvArray.end();
        if (view == in.view && held && (in.alwaysHidden || MyVar::isSet(in.hiddenOnce)))
            item->setVisible(false);
    }
}

void PlayScreen::delayFun() {
    if (MyVar::IsClick && curinvMc) Leave();
}

void PlayScreen::Leave() {
    rt().clock().cancel(delayTime);
    delayTime = 0;
    MyVar::IsClick = false;
    // Back to its slot: where it was pressed, unless the row moved meanwhile (a second finger
    // held an arrow, or an item came into the bar or left it).
    eng::Point slot = slotOf(curinvMc, pressPos);
    curinvMc->setPos(slot.x, slot.y);
    if (rt().stage().dragged() == curinvMc) rt().stage().stopDrag();
    curinvMc->setClipRect(kBarWindow);
    curinvMc = nullptr;
}
