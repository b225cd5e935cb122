// The inventory bar `speedControl`: 29 items, a row of held items with a four-slot window,
// scrolling while an arrow is held, and the connectivity wait that sets it up.
#include "PlayScreen.h"

#include "engine/run/runtime.h"
#include "shell/Root.h"
#include "shell/Shell.h"

#include <algorithm>

using eng::rt;

namespace {

// The catalogue, in order: position k of invArray holds kItems[k - 1].
const char* const kItems[] = {
    "Key1",    "Polygon1",  "Polygon2",  "Square1",   "Square2",  "Square3", "Letter1", "Letter2",
    "Letter3", "Ziboicon1", "Ziboicon2", "Ziboicon3", "Symbol1",  "Symbol2", "Symbol3", "Circle1",
    "Box1",    "Paper1",    "Paper2",    "Paper3",    "Paper4",   "Wheel1",  "Wheel2",  "Book1",
    "Round1",  "Round2",    "Round3",    "Crayons",   "Colorclue"};

constexpr double kPitch = 100;

void setArrowsAlpha(PlayScreen& ps, double a) {
    for (const char* n : {"Larrow", "Rarrow"})
        if (auto* arrow = ps.getChildByName(n)) arrow->setAlpha(a);
}

} // namespace

eng::Container* PlayScreen::bar() const {
    return part("speedControl");
}

eng::DisplayObject* PlayScreen::barItem(const std::string& name) const {
    eng::Container* b = bar();
    return b ? b->getChildByName(name) : nullptr;
}

std::vector<std::string> PlayScreen::heldItems() const {
    std::vector<std::string> out;
    for (size_t k = 1; k < andInvArray.size(); ++k)
        out.push_back(andInvArray[k]->name);
    return out;
}

eng::Point PlayScreen::slotOf(const eng::DisplayObject* item, eng::Point fallback) const {
    auto it = std::find(andInvArray.begin() + 1, andInvArray.end(), item);
    if (it == andInvArray.end()) return fallback;
    size_t k = size_t(it - andInvArray.begin());
    if (andInvArray.size() == 2) return {kPitch, values};
    size_t neighbour = k == 1 ? 2 : k - 1;
    return {andInvArray[neighbour]->x() + kPitch * (double(k) - double(neighbour)), values};
}

void PlayScreen::setUpBar() {
    eng::Container* b = bar();
    invArray.assign(1, nullptr);
    for (const char* name : kItems) {
        eng::DisplayObject* item = b ? b->getChildByName(name) : nullptr;
        if (!item) continue;
        invArray.push_back(item);
        item->setVisible(false);
        if (auto* c = item->asContainer()) c->mouseChildren = false;
        item->setClipRect(kBarWindow);
        initInd[item] = b->childIndex(item);
        item->on("press", "bstartdrag", [this, item](eng::Event&) { bstartdrag(item); });
    }
    values = 30;
    andInvArray.assign(1, nullptr);
    invMoveNum = 0;
    if (shell())
        if (auto* loader = shell()->getChildByName("bLoader")) loader->setVisible(true);
    netCnt = 0;
    rt().clock().cancel(netPoll);
    netPoll = rt().clock().every(this, 100, [this] { checkNetFun(); });
}

void PlayScreen::checkNetFun() {
    ++netCnt;
    int status = root() ? root()->netStatus : 2;
    if (status == 1 || (netCnt >= 25 && status == 2)) {
        netCnt = 0;
        if (shell())
            if (auto* loader = shell()->getChildByName("bLoader")) loader->setVisible(false);
        rt().clock().cancel(netPoll);
        netPoll = 0;
        invSetUpFun();
    }
}

void PlayScreen::invSetUpFun() {
    eng::Container* b = bar();
    eng::DisplayObject* ref = getChildByName("refInvMc");
    if (!b) return;
    b->setVisible(true);
    if (auto* bg = b->getChildByName("invBg")) {
        bg->setVisible(true);
        if (ref) bg->setScaleX(ref->scaleX()), bg->setScaleY(ref->scaleY());
    }
    if (auto* m = getChildByName("invmc")) m->setVisible(false);
    if (ref) b->setPos(ref->x(), ref->y());
    setArrowsAlpha(*this, 0.5);
    wireTap(b->getChildByName("helpBut"), "helpFunc", [this] { helpFunc(); });
    for (const char* n : {"helpBut", "pausebut"})
        if (auto* o = getChildByName(n)) o->setVisible(false);
    auto arrow = [this](const char* name, int held, const char* pressId, const char* releaseId) {
        eng::DisplayObject* a = getChildByName(name);
        if (!a) return;
        a->on("press", pressId, [this, held](eng::Event&) { invMoveNum = held; });
        a->on("release", releaseId, [this](eng::Event&) { invMoveNum = 0; });
    };
    arrow("Larrow", 1, "invLeftMoves", "invLeftStop");
    arrow("Rarrow", 2, "invRightMoves", "invRightStop");
    rt().clock().addStep(this, "invMoveFun", [this] { invMoveFun(); });
}

void PlayScreen::andInvFunc(eng::DisplayObject* item) {
    if (!item) return;
    andInvArray.push_back(item);
    size_t n = andInvArray.size() - 1;
    item->setPos(kPitch * double(n), values);
    if (n >= 5) setArrowsAlpha(*this, 1);
    if (n >= 4) invRevArrangeFun();
}

void PlayScreen::invRevArrangeFun() {
    size_t n = andInvArray.size() - 1;
    for (size_t k = n; k >= 1; --k)
        andInvArray[k]->setPos(400 - kPitch * double(n - k), values);
}

void PlayScreen::invArrangeFun() {
    for (size_t k = 1; k < andInvArray.size(); ++k)
        andInvArray[k]->setPos(kPitch * double(k), values);
}

void PlayScreen::invResetFun(size_t k) {
    andInvArray[k]->setPos(andInvArray[k]->x() - kPitch, values);
    for (size_t i = k + 1; i < andInvArray.size(); ++i)
        andInvArray[i]->setPos(andInvArray[i - 1]->x() + kPitch, values);
}

void PlayScreen::invSpliceFun(eng::DisplayObject* item) {
    auto it = std::find(andInvArray.begin() + 1, andInvArray.end(), item);
    if (item && it != andInvArray.end()) {
        size_t k = size_t(it - andInvArray.begin());
        andInvArray.erase(it);
        if (k <= andInvArray.size() - 1) invResetFun(k);
    }
    if (andInvArray.size() - 1 <= 4) {
        setArrowsAlpha(*this, 0.5);
        invArrangeFun();
    }
}

void PlayScreen::invMoveFun() {
    size_t n = andInvArray.size() - 1;
    if (n < 4) return;
    auto shift = [this](double dx) {
        for (size_t k = 1; k < andInvArray.size(); ++k)
            andInvArray[k]->setX(andInvArray[k]->x() + dx);
    };
    if (invMoveNum == 1) {
        if (andInvArray[1]->x() < 100) {
            shift(10);
            if (andInvArray[1]->x() >= 100) {
                invMoveNum = 0;
                invArrangeFun();
            }
        }
    } else if (invMoveNum == 2 && andInvArray[n]->x() > 400) {
        shift(-10);
        if (andInvArray[n]->x() <= 400) {
            invMoveNum = 0;
            invRevArrangeFun();
        }
    }
}
