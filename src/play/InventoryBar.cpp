// The inventory bar `speedControl`: 29 items, a row of held items with a four-slot window,
// scrolling while an arrow is held and gliding on to the next slot once it is let go, and the
// connectivity wait that sets it up. The scroll step runs on the frames only while the row has
// somewhere to go, so a bar at rest keeps no frame coming.
#include "BarItems.h"
#include "PlayScreen.h"

#include "engine/run/runtime.h"
#include "shell/Root.h"
#include "shell/Shell.h"
#include "state/MyVar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using eng::rt;

namespace {

constexpr double kPitch = 100;

// The way the row moves while an arrow is held: +1 right (the left arrow), -1 left.
double direction(int invMoveNum) {
    return invMoveNum == 1 ? 1 : -1;
}
// The first slot boundary from the row's position `x` in direction `d`; `x` itself counts
// unless `strict`.
double boundary(double x, double d, bool strict) {
    double b = d > 0 ? std::ceil(x / kPitch) : std::floor(x / kPitch);
    if (strict && b * kPitch == x) b += d;
    return b * kPitch;
}
// Whether a row whose item 1 stands at `x` shows whole items in the window.
bool onSlot(double x) {
    return std::fmod(x, kPitch) == 0;
}
// Of two positions, the one further in direction `d`.
double further(double a, double b, double d) {
    return d > 0 ? std::max(a, b) : std::min(a, b);
}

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
    for (const char* name : kBarItems) {
        eng::DisplayObject* item = b ? b->getChildByName(name) : nullptr;
        if (!item) continue;
        invArray.push_back(item);
        item->setVisible(false);
        if (auto* c = item->asContainer()) c->mouseChildren = false;
        item->setClipRect(kBarWindow);
        initInd[item] = b->childIndex(item);
        item->on("press", "bstartdrag",
                 [this, item](eng::Event& e) { bstartdrag(item, e.pointer); });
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
    // Dim while the row has nothing to scroll to (a continued game may come with more).
    setArrowsAlpha(*this, andInvArray.size() - 1 >= 5 ? 1 : 0.5);
    wireTap(b->getChildByName("helpBut"), "helpFunc", [this] { helpFunc(); });
    for (const char* n : {"helpBut", "pausebut"})
        if (auto* o = getChildByName(n)) o->setVisible(false);
    auto arrow = [this](const char* name, int held, const char* pressId, const char* releaseId) {
        eng::DisplayObject* a = getChildByName(name);
        if (!a) return;
        // Only the finger that pressed an arrow lets it go: another finger's release over it
        // (an item dropped there) leaves the row moving.
        a->on("press", pressId, [this, held](eng::Event& e) {
            invArrowFinger = e.pointer;
            invArrowDown(held);
        });
        a->on("release", releaseId, [this](eng::Event& e) {
            if (e.pointer == invArrowFinger) invArrowUp();
        });
    };
    arrow("Larrow", 1, "invLeftMoves", "invLeftStop");
    arrow("Rarrow", 2, "invRightMoves", "invRightStop");
    for (eng::DisplayObject* o :
         {static_cast<eng::DisplayObject*>(b), getChildByName("Larrow"), getChildByName("Rarrow")})
        if (o) o->on("wheel", "invWheelFun", [this](eng::Event& e) { invWheelFun(e.wheel); });
}

void PlayScreen::andInvFunc(eng::DisplayObject* item) {
    if (!item) return;
    andInvArray.push_back(item);
    size_t n = andInvArray.size() - 1;
    item->setPos(kPitch * double(n), values);
    if (n >= 5) setArrowsAlpha(*this, 1);
    if (n >= 4) invRevArrangeFun();
    invRelaid();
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
    invRelaid();
}

// A press on either arrow takes the row over, also from a glide: one slot on from where the
// row stands, or from where the glide of the same arrow was going. An arrow that has nothing to
// bring into the window leaves a glide of the other one going.
void PlayScreen::invArrowDown(int held) {
    if (invGlide && !canScroll(held)) return;
    double d = direction(held), next = boundary(rowX(), d, true);
    invTarget = invGlide && invMoveNum == held ? further(invTarget + d * kPitch, next, d) : next;
    invMoveNum = held;
    invGlide = false;
    invStepWhileMoving();
}

// Towards the user the row brings later items in, as the right arrow does; away, earlier ones.
// A turn of more notches than the row has items moves it no further.
void PlayScreen::invWheelFun(int notches) {
    int held = notches > 0 ? 2 : 1;
    int taps = std::min(std::abs(notches), int(invArray.size()));
    for (int i = 0; i < taps; ++i) {
        invArrowDown(held);
        invArrowUp();
    }
}

// Let go: the row stops at once where it stands on its target, and glides on otherwise.
void PlayScreen::invArrowUp() {
    if (invMoveNum == 0) return;
    double d = direction(invMoveNum), x = rowX();
    invTarget = further(invTarget, boundary(x, d, false), d);
    if (x == invTarget || (!canScroll(invMoveNum) && onSlot(x)))
        invMoveNum = 0;
    else
        invGlide = true;
    invStepWhileMoving();
}

// Whether the held arrow `invMoveNum` still has items to bring into the window.
bool PlayScreen::canScroll(int held) const {
    size_t n = andInvArray.size() - 1;
    if (n < 4) return false;
    return held == 1 ? rowX() < 100 : rowX() + kPitch * double(n - 1) > 400;
}

double PlayScreen::rowX() const {
    // Any held item but one being dragged tells where the row stands.
    for (size_t k = 1; k < andInvArray.size(); ++k)
        if (!(MyVar::IsClick && andInvArray[k] == curinvMc))
            return andInvArray[k]->x() - kPitch * double(k - 1);
    return kPitch;
}

// The row was laid out anew while it scrolls (an item came or went): a glide ends on the first
// slot boundary from where the row now stands, and a held arrow counts its slot from there.
void PlayScreen::invRelaid() {
    if (invMoveNum == 0) return;
    double x = rowX();
    invTarget = boundary(x, direction(invMoveNum), false);
    if (invGlide && x == invTarget) {
        invMoveNum = 0;
        invGlide = false;
    }
    invStepWhileMoving();
}

// The scroll step is on the frames while an arrow is held over a row it can move or the row
// glides; otherwise it is taken off, and a press, a release or an item that comes or goes
// (what could give the row somewhere to go again) looks again.
void PlayScreen::invStepWhileMoving() {
    if (invMoveNum != 0 && (invGlide || canScroll(invMoveNum)))
        rt().clock().addStep(this, "invMoveFun", [this] { invMoveFun(); });
    else
        rt().clock().removeStep(this, "invMoveFun");
}

void PlayScreen::invMoveFun() {
    auto stop = [this] {
        invMoveNum = 0;
        invGlide = false;
        invStepWhileMoving();
    };
    auto shift = [this](double dx) {
        for (size_t k = 1; k < andInvArray.size(); ++k)
            andInvArray[k]->setX(andInvArray[k]->x() + dx);
    };
    if (invGlide && !canScroll(invMoveNum)) {
        // At the row's end: done on a slot; between two (an item went meanwhile), back to the
        // slot it came from.
        double x = rowX();
        if (onSlot(x)) {
            stop();
            return;
        }
        invMoveNum = 3 - invMoveNum;
        invTarget = boundary(x, direction(invMoveNum), false);
    }
    if (invMoveNum == 1 && canScroll(1)) {
        shift(10);
        if (!canScroll(1)) {
            stop();
            invArrangeFun();
        }
    } else if (invMoveNum == 2 && canScroll(2)) {
        shift(-10);
        if (!canScroll(2)) {
            stop();
            invRevArrangeFun();
        }
    }
    double x = rowX();
    if (invGlide && onSlot(x) && (x - invTarget) * direction(invMoveNum) >= 0) stop();
    invStepWhileMoving();
}
