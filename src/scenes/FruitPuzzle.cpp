#include "FruitPuzzle.h"

#include "engine/run/runtime.h"
#include "play/PlayScreen.h"
#include "state/MyVar.h"

#include <cmath>

using eng::rt;

namespace {

// The expected taps of every colour: its crayon (1), then its fruit (2).
constexpr int kSequence[] = {0, 1, 2};
// Above this line (the puzzle's own y) a carried crayon is seen; below it, the pointer.
constexpr double kLine = -85;
// Closer to the pointer than this (the puzzle's own units, far below a pixel) a carried
// element has caught up: it is put on the pointer and rests there until the pointer moves.
constexpr double kCaughtUp = 0.01;

// An untappable crayon takes no touches at all, itself or through its parts: the one that
// floats after the pointer lies over its fruit when the fruit is tapped, and a mouse's click
// there must reach the fruit.
void takeTouches(eng::DisplayObject* crayon, bool on) {
    if (!crayon) return;
    crayon->mouseEnabled = on;
    if (eng::Container* c = crayon->asContainer()) c->mouseChildren = on;
}

class PaintedFruit : public eng::Clip {
  public:
    PaintedFruit() {
        addFrameScript("a3", [this] { stop(); });
    }
};

} // namespace

void registerFruitPuzzle() {
    eng::registerClass<FruitPuzzle>("Symbol178_462");
    for (const char* fruit : {"Fruit_banana", "Fruit_grapes", "Fruit_strawberry", "Fruit_orange"})
        eng::registerClass<PaintedFruit>(fruit);
}

FruitPuzzle::FruitPuzzle()
    : colours{{{"a1", "a2", "Yfruit", "checkClkFun1", "enter_fun"},
               {"b1", "b2", "Vfruit", "checkClkFun2", "enter_fun3"},
               {"c1", "c2", "Rfruit", "checkClkFun3", "enter_fun1"},
               {"d1", "d2", "Ofruit", "checkClkFun4", "enter_fun2"}}} {
    addFrameScript(1, [this] {
        stop();
        if (MyVar::Colorclues_hitted) gotoAndStop(2);
    });
    addFrameScript(2, [this] { startPuzzle(); });
}

void FruitPuzzle::startPuzzle() {
    stop();
    PlayScreen* ps = PlayScreen::of(this);
    if (ps) ps->EnabledFunc();
    for (Colour& c : colours)
        c.tapCount = c.correct = 0, c.carried = nullptr;
    DragMc = nullptr;
    if (!MyVar::Clue5_check)
        rt().stage().on("move", "MoveFun", [this](eng::Event& e) { primaryMoved(e); });
    else if (ps)
        ps->FruitFun();
    for (size_t i = 0; i < colours.size(); ++i) {
        if (!MyVar::isSet(colours[i].done)) {
            wireCrayon(i);
        } else if (auto* fruit = dynamic_cast<eng::Clip*>(getChildByName(colours[i].fruit))) {
            fruit->gotoAndStop("a3");
        }
    }
}

void FruitPuzzle::wireCrayon(size_t i) {
    eng::DisplayObject* crayon = getChildByName(colours[i].crayon);
    if (!crayon) return;
    takeTouches(crayon, true);
    crayon->on("tap", colours[i].tap, [this, i, crayon](eng::Event&) { checkClkFun(i, crayon); });
}

int FruitPuzzle::numOf(size_t i, const eng::DisplayObject* element) const {
    return element && element->name == colours[i].crayon ? 1 : 2;
}

void FruitPuzzle::FunFalse() {
    for (Colour& c : colours)
        if (auto* crayon = getChildByName(c.crayon)) {
            crayon->off("tap", c.tap);
            takeTouches(crayon, false);
        }
}

void FruitPuzzle::checkClkFun(size_t i, eng::DisplayObject* element) {
    Colour& c = colours[i];
    auto& stage = rt().stage();
    c.carried = element;
    stage.setPointerVisible(false);
    ++c.tapCount;
    DragMc = element;
    eng::DisplayObject* fruit = getChildByName(c.fruit);
    if (fruit) fruit->on("tap", c.tap, [this, i, fruit](eng::Event&) { checkClkFun(i, fruit); });
    follow(i);
    stage.on("move", "MoveFun", [this](eng::Event& e) { primaryMoved(e); });
    FunFalse();
    if (c.tapCount < int(std::size(kSequence)) && numOf(i, element) == kSequence[c.tapCount] &&
        c.correct + 1 == c.tapCount)
        ++c.correct;
    bool& done = MyVar::at(c.done);
    if (c.correct < 2 || done) return;
    done = true;
    DragMc = nullptr;
    if (PlayScreen* ps = PlayScreen::of(this)) ps->FruitFun();
    if (auto* crayon = getChildByName(c.crayon)) crayon->off("tap", c.tap);
    if (fruit) fruit->off("tap", c.tap);
    c.carried = nullptr;
    for (size_t j = 0; j < colours.size(); ++j)
        if (j != i && !MyVar::isSet(colours[j].done)) wireCrayon(j);
    if (auto* crayon = getChildByName(c.crayon)) crayon->setVisible(false);
    if (auto* f = dynamic_cast<eng::Clip*>(fruit)) f->gotoAndPlay(2);
}

// The follow handler runs on the frames while the carried element makes its way to the pointer;
// once there it rests, and the next move of the pointer (MoveFun) starts it again.
void FruitPuzzle::follow(size_t i) {
    rt().clock().addStep(this, colours[i].follow, [this, i] {
        eng::DisplayObject* carried = colours[i].carried;
        eng::Point finger = globalToLocal(rt().stage().pointer());
        double dx = carried ? finger.x - carried->x() : 0,
               dy = carried ? finger.y - carried->y() : 0;
        if (std::abs(dx) < kCaughtUp && std::abs(dy) < kCaughtUp) {
            if (carried) carried->setPos(finger.x, finger.y);
            rt().clock().removeStep(this, colours[i].follow);
            return;
        }
        carried->setPos(carried->x() + dx * 0.2, carried->y() + dy * 0.2);
    });
}

// The carried element floats after the primary pointer (the mouse, or the finger that touched
// first): a second finger's moves leave it where it goes.
void FruitPuzzle::primaryMoved(const eng::Event& e) {
    if (e.pointer == rt().stage().primaryPointer()) MoveFun();
}

void FruitPuzzle::MoveFun() {
    if (!DragMc) return;
    for (size_t i = 0; i < colours.size(); ++i)
        if (colours[i].carried) follow(i);
    eng::Point finger = globalToLocal(rt().stage().pointer());
    bool below = finger.y >= kLine;
    DragMc->setVisible(!below);
    rt().stage().setPointerVisible(below);
}
