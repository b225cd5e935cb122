// Views and navigation: the walls in a row, the close-ups and their return walls, the
// inspection views, arrows, swipes, hotspots and the one switch that blocks all input.
#include "PlayScreen.h"
#include "ViewMap.h"
#include "scenes/Pickup.h"

#include "engine/run/runtime.h"
#include "shell/Shell.h"
#include "state/MyVar.h"

#include <algorithm>
#include <array>
#include <cstring>

using eng::rt;

namespace {

using views::Hotspot;
using views::kCloseups;
using views::kHotspots;
using views::kInspection;
using views::kWalls;

// The five collectibles that lie in a view of the play screen itself.
struct ScreenPickup {
    const char* view;
    const char* item;
};
const ScreenPickup kScreenPickups[] = {{"f6", "polygon2"},
                                       {"f11", "letter2"},
                                       {"f17", "circle1"},
                                       {"f22", "book1"},
                                       {"f33", "paper4"}};

bool isIn(const std::string& label, const auto& list) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* l) { return label == l; });
}

const char* returnWall(const std::string& view) {
    for (auto& c : kCloseups)
        if (view == c.view) return c.wall;
    return nullptr;
}

int wallIndex(const std::string& view) {
    for (size_t i = 0; i < kWalls.size(); ++i)
        if (view == kWalls[i]) return static_cast<int>(i);
    return -1;
}

} // namespace

// ---- input blocking

void PlayScreen::DisabledFunc() {
    swipe = true;
    mouseChildren = false;
    mouseEnabled = false;
}

void PlayScreen::EnabledFunc() {
    // A pick-up on its way to the bar keeps input blocked until it ends, whatever else finishes
    // meanwhile (a placement's release while its door's item is taken): its end gives input
    // back, itself or by the door that closes after it. Left before then, the item would be lost.
    if (pickup::underWay()) return;
    swipe = false;
    mouseChildren = true;
    mouseEnabled = true;
}

// ---- showing views

void PlayScreen::showView(const std::string& label) {
    if (frameOfLabel(label)) gotoAndStop(label);
}

void PlayScreen::showView(int frame) {
    if (frame >= 2 && frame <= totalFrames()) gotoAndStop(frame);
}

void PlayScreen::enterView() {
    stop();
    strokeHeld_ = false; // a stroke ends with the view it was drawn in
    const std::string view = currentLabel();
    bool wall = wallIndex(view) >= 0, inspection = isIn(view, kInspection);
    if (!inspection) SwipeAndTap();

    auto* left = getChildByName("leftbtn");
    auto* right = getChildByName("rightbtn");
    auto* down = getChildByName("downbtn");
    bool showLeft = wall && view != "main", showRight = wall && view != "f3";
    bool showDown = !wall && !inspection;
    if (left) left->setVisible(showLeft);
    if (right) right->setVisible(showRight);
    if (down) down->setVisible(showDown);
    if (showLeft) wireTap(left, "leftbtnFun", [this] { leftbtnFun(); });
    if (showRight) wireTap(right, "rightbtnFun", [this] { rightbtnFun(); });
    if (showDown) wireTap(down, "downbtnFun", [this] { downbtnFun(); });
    if (inspection) wireTap(getChildByName("clsbtn"), "clsbtnfun", [this] { clsbtnfun(); });

    if (wall)
        for (const Hotspot& h : kHotspots) {
            if (view != h.wall || MyVar::isSet(h.deadOnce)) continue;
            eng::DisplayObject* spot = getChildByName(h.name);
            std::string id = std::string(h.name) + "fun";
            wireTap(spot, id, [this, spot, id, h] {
                if (std::strcmp(h.name, views::kLineSolved.name) == 0 && MyVar::LineDone) {
                    showView(views::kLineSolved.target);
                    return;
                }
                spot->off("tap", id);
                showView(h.target);
            });
        }

    for (const ScreenPickup& p : kScreenPickups)
        if (view == p.view) pickup::ready(*this, p.item, 12);

    if (view == "f15") MyVar::Clue1_check = true;
    // What a window draws ahead while the player looks at this view.
    rt().aheadFrames = [screen = std::weak_ptr<eng::DisplayObject>(weak_from_this())] {
        auto* self = dynamic_cast<PlayScreen*>(screen.lock().get());
        return self ? self->oneTapAway() : std::vector<eng::AheadFrame>{};
    };
}

// The views a tap can open from this one: the walls beside a wall and its live hotspots'
// close-ups, the wall a close-up returns to, the view an inspection view goes back to, and the
// inspection views of the items in the bar.
std::vector<eng::AheadFrame> PlayScreen::oneTapAway() const {
    std::vector<std::string> labels;
    const std::string view = currentLabel();
    const int wall = wallIndex(view);
    const bool inspection = isIn(view, kInspection);
    if (wall > 0) labels.push_back(kWalls[size_t(wall) - 1]);
    if (wall >= 0 && wall + 1 < int(kWalls.size())) labels.push_back(kWalls[size_t(wall) + 1]);
    for (const Hotspot& h : kHotspots)
        if (view == h.wall && !MyVar::isSet(h.deadOnce))
            labels.push_back(std::strcmp(h.name, views::kLineSolved.name) == 0 && MyVar::LineDone
                                 ? views::kLineSolved.target
                                 : h.target);
    if (const char* back = returnWall(view)) labels.push_back(back);
    std::vector<eng::AheadFrame> out;
    if (inspection && MyVar::cframe) out.push_back({this, *MyVar::cframe});
    if (!inspection)
        for (const eng::DisplayObject* item : andInvArray)
            if (const char* v = item && item->visible() ? inspectionOf(item->name) : nullptr)
                labels.push_back(v);
    for (const std::string& l : labels)
        if (int frame = frameOfLabel(l); frame && frame != currentFrame())
            out.push_back({this, frame});
    return out;
}

// ---- arrows

void PlayScreen::leftbtnFun() {
    playSound("Arrowsnd");
    if (auto* b = getChildByName("leftbtn")) b->off("tap", "leftbtnFun");
    int i = wallIndex(currentLabel());
    if (i > 0) showView(kWalls[size_t(i) - 1]);
}

void PlayScreen::rightbtnFun() {
    playSound("Arrowsnd");
    if (auto* b = getChildByName("rightbtn")) b->off("tap", "rightbtnFun");
    int i = wallIndex(currentLabel());
    if (i >= 0 && i + 1 < int(kWalls.size())) showView(kWalls[size_t(i) + 1]);
}

void PlayScreen::downbtnFun() {
    playSound("Arrowsnd");
    if (auto* b = getChildByName("downbtn")) b->off("tap", "downbtnFun");
    if (const char* wall = returnWall(currentLabel())) showView(wall);
}

// The keys tap the arrows themselves, so a hidden arrow, input blocked or anything over the
// arrow stops the key as it stops a finger.
void PlayScreen::arrowKeyFun(eng::Event& e) {
    const char* arrow = e.key == eng::KeyLeft    ? "leftbtn"
                        : e.key == eng::KeyRight ? "rightbtn"
                        : e.key == eng::KeyDown  ? "downbtn"
                                                 : nullptr;
    if (arrow) rt().stage().tapObject(getChildByName(arrow));
}

// ---- swipes

void PlayScreen::remov() {
    auto& stage = rt().stage();
    stage.off("touchBegin", "onTouchBegin");
    stage.off("touchEnd", "onTouchEnd");
    fingerX = fingerY = 0;
    touchStarts_.clear();
}

void PlayScreen::SwipeAndTap() {
    fingerX = fingerY = 0;
    touchStarts_.clear();
    auto& stage = rt().stage();
    stage.on("touchBegin", "onTouchBegin", [this](eng::Event& e) { onTouchBegin(e); });
    stage.on("touchEnd", "onTouchEnd", [this](eng::Event& e) { onTouchEnd(e); });
}

// A swipe is the touch begin and end of one finger: each end is judged from where its own finger
// began, once, whatever other fingers do meanwhile. A view that is entered (or a swipe that
// turns one) forgets every begin, so a finger already down then turns nothing when it lifts.
void PlayScreen::onTouchBegin(eng::Event& e) {
    fingerX = static_cast<int>(e.stage.x);
    fingerY = static_cast<int>(e.stage.y);
    touchStarts_[e.pointer] = {double(fingerX), double(fingerY)};
}

void PlayScreen::onTouchEnd(eng::Event& e) {
    auto start = touchStarts_.find(e.pointer);
    if (start == touchStarts_.end()) return;
    const double fromX = start->second.x, fromY = start->second.y;
    touchStarts_.erase(start);
    double x = e.stage.x, y = e.stage.y;
    eng::DisplayObject* vmc = getChildByName("vmc");
    double barLine = vmc ? localToGlobal(eng::Point{vmc->x(), vmc->y()}).y : 1e9;
    if ((shell() && shell()->Pause) || swipe || strokeHeld_ || !(y < barLine)) return;
    auto visible = [this](const char* n) {
        eng::DisplayObject* b = getChildByName(n);
        return b && b->visible();
    };
    bool across = y > fromY - 100 && y < fromY + 100;
    bool along = x > fromX - 100 && x < fromX + 100;
    int wall = wallIndex(currentLabel());
    if (x < fromX - 150 && across) {
        if (visible("rightbtn") && !MyVar::IsClick && wall >= 0 && wall + 1 < int(kWalls.size())) {
            remov();
            showView(kWalls[size_t(wall) + 1]);
        }
    } else if (x > fromX + 150 && across) {
        if (visible("leftbtn") && !MyVar::IsClick && wall > 0) {
            remov();
            showView(kWalls[size_t(wall) - 1]);
        }
    } else if (y < fromY - 150 && along) {
        const char* back = returnWall(currentLabel());
        if (visible("downbtn") && !MyVar::IsClick && back) {
            remov();
            showView(back);
        }
    }
}

// ---- inspection views

namespace {

// A bar item that shows its used look (frame 2) once its flag is set.
struct UsedLook {
    const char* item;
    const char* used;
};
const UsedLook kUsedLooks[] = {{"Box1", "box1_hitted"},
                               {"Paper1", "paper1_hitted"},
                               {"Book1", "book1_hitted"},
                               {"Paper3", "paper3_hitted"}};

// A part of a bar item shown, or hidden, once its flag is set: what the box still holds, what
// the colour card has been given.
struct PartLook {
    const char* item;
    const char* part;
    const char* flag;
    bool shown;
};
const PartLook kPartLooks[] = {{"Box1", "Symbol2", "symbol2_taken", false},
                               {"Box1", "Paper1", "paper1_taken", false},
                               {"Colorclue", "Crayons", "crayons_hitted", true},
                               {"Colorclue", "Paper4", "paper4_hitted", true}};

// The bar item each inspection view shows again when it closes.
struct ShownOnClose {
    const char* view;
    const char* item;
};
const ShownOnClose kShownOnClose[] = {{"f19", "Box1"},   {"f20", "Paper1"}, {"f23", "Book1"},
                                      {"f27", "Paper2"}, {"f30", "Paper3"}, {"f34", "Colorclue"}};

} // namespace

void PlayScreen::itemLook(const std::string& name) {
    for (const UsedLook& l : kUsedLooks)
        if (name == l.item && MyVar::isSet(l.used))
            if (auto* item = dynamic_cast<eng::Clip*>(barItem(name))) item->gotoAndStop(2);
    for (const PartLook& l : kPartLooks) {
        if (name != l.item || !MyVar::isSet(l.flag)) continue;
        auto* item = dynamic_cast<eng::Container*>(barItem(name));
        if (auto* part = item ? item->getChildByName(l.part) : nullptr) part->setVisible(l.shown);
    }
    if (name == "Colorclue") PaintFun();
}

void PlayScreen::clsbtnfun() {
    const std::string view = currentLabel();
    if (view == "f34") FruitFun();
    for (const ShownOnClose& s : kShownOnClose) {
        if (view != s.view) continue;
        if (auto* item = dynamic_cast<eng::Clip*>(barItem(s.item))) item->setVisible(true);
        // The colour card comes into the bar when its view first closes.
        if (view == "f34" && !MyVar::crt1) {
            MyVar::crt1 = true;
            andInvFunc(barItem("Colorclue"));
        }
        itemLook(s.item);
    }
    if (MyVar::cframe) showView(*MyVar::cframe);
}

eng::Clip* PlayScreen::target() const {
    return dynamic_cast<eng::Clip*>(getChildByName("box1"));
}
