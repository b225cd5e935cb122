/*
 * Runs a stroke through pointer handlers: a press on a node starts it, moves extend it, and the
 * release judges it. down_fun hooks the move and release handlers on the stage, so up_fun or the
 * destructor must take them off again. pArr and the nodes' frames change together: a node whose
 * list runs empty goes to frame 2, and up_fun reads only the frames. reset puts both back for the
 * next attempt.
 */
#include "LinePuzzle.h"

#include "HitTest.h"
#include "engine/run/runtime.h"
#include "play/PlayScreen.h"
#include "state/MyVar.h"

#include <algorithm>

using eng::rt;

namespace {

// The open edges of every node at the start of an attempt, in the order they are tried.
const std::array<std::vector<int>, 11> kStart = {{
    {},
    {2, 3},
    {1, 3, 4, 5},
    {1, 2, 5, 6},
    {2, 5, 7, 8},
    {2, 3, 4, 6, 8, 9},
    {3, 5, 9, 10},
    {4, 8},
    {7, 4, 5, 9},
    {8, 5, 6, 10},
    {6, 9},
}};

constexpr double kLine = 6;
constexpr uint32_t kRed = 0xFF0000;

void erase(std::vector<int>& list, int v) {
    auto it = std::find(list.begin(), list.end(), v);
    if (it != list.end()) list.erase(it);
}

} // namespace

LinePuzzle::LinePuzzle() {
    addFrameScript(1, [this] {
        stop();
        mclip = dynamic_cast<eng::Clip*>(getChildByName("mclip"));
        if (!mclip) return;
        sp = std::make_shared<eng::Shape>();
        ln = std::make_shared<eng::Shape>();
        sp->name = "sp";
        ln->name = "ln";
        // Both shapes lie above the nodes, so they must not catch the presses meant for them.
        sp->mouseEnabled = ln->mouseEnabled = false;
        mclip->addChild(sp);
        mclip->addChild(ln);
        // Entry 0 is empty so that node numbers index the lists directly. Every node starts with
        // an even number of open edges, so a stroke that uses all of them ends where it began.
        pArr = kStart;
        if (!MyVar::LineDone) fun3();
    });
}

// Discarded in the middle of a stroke (a second finger took the down arrow): nothing of the
// stroke may stay behind on the stage.
LinePuzzle::~LinePuzzle() {
    if (!temp || !eng::hasRuntime()) return;
    auto& stage = rt().stage();
    stage.off("move", "move_fun");
    stage.off("release", "up_fun");
    stage.setPointerVisible(true);
}

eng::Clip* LinePuzzle::node(int n) const {
    return mclip ? dynamic_cast<eng::Clip*>(
                       mclip->getChildByName(std::string("m").append(std::to_string(n))))
                 : nullptr;
}

int LinePuzzle::numOf(const eng::Clip* n) const {
    for (int i = 1; i <= 10; ++i)
        if (node(i) == n) return i;
    return 0;
}

void LinePuzzle::fun3() {
    for (int i = 1; i <= 10; ++i)
        if (eng::Clip* n = node(i))
            n->on("press", "down_fun", [this, n](eng::Event& e) { down_fun(n, e.pointer); });
}

void LinePuzzle::down_fun(eng::Clip* n, int pointer) {
    // A set temp means a stroke is running, so a second finger cannot start another; a node on
    // frame 2 has no edge left to leave by.
    if (temp || !n || n->currentFrame() == 2) return;
    auto& stage = rt().stage();
    stage.setPointerVisible(false);
    temp = n;
    finger = pointer;
    if (PlayScreen* ps = PlayScreen::of(this)) ps->holdSwipes(true);
    stage.on("move", "move_fun", [this](eng::Event& e) {
        if (e.pointer == finger) move_fun();
    });
    stage.on("release", "up_fun", [this](eng::Event& e) {
        if (e.pointer == finger) up_fun();
    });
}

void LinePuzzle::move_fun() {
    if (!temp || !mclip) return;
    eng::Point p1{temp->x(), temp->y()};
    eng::Point at = mclip->globalToLocal(rt().stage().pointer(finger));
    sp->clear();
    sp->lineStyle(kLine, kRed);
    sp->moveTo(p1.x, p1.y);
    sp->lineTo(at.x, at.y);
    int pos = numOf(temp);
    std::vector<int> open = pArr[size_t(pos)];
    for (int i : open) {
        eng::Clip* n = node(i);
        if (!n || n == temp || n->currentFrame() != 1) continue;
        if (!HitTest::complexHitTestObject(*n, *sp)) continue;
        ln->lineStyle(kLine, kRed);
        ln->moveTo(p1.x, p1.y);
        ln->lineTo(n->x(), n->y());
        // An edge is listed at both ends and must go from both, or it could be drawn again
        // backwards: after 1 to 2, node 1 keeps {3} and node 2 keeps {3, 4, 5}.
        erase(pArr[size_t(i)], pos);
        erase(pArr[size_t(pos)], i);
        if (pArr[size_t(pos)].empty()) temp->gotoAndStop(2);
        if (pArr[size_t(i)].empty()) n->gotoAndStop(2);
        temp = n;
        // One move event draws at most one edge; the next starts from the new temp.
        break;
    }
}

void LinePuzzle::up_fun() {
    if (!temp) return;
    temp = nullptr;
    auto& stage = rt().stage();
    stage.setPointerVisible(true);
    stage.off("move", "move_fun");
    stage.off("release", "up_fun");
    if (sp) sp->clear();
    PlayScreen* ps = PlayScreen::of(this);
    if (ps) ps->holdSwipes(false);
    bool complete = true;
    for (int i = 1; i <= 10 && complete; ++i)
        complete = node(i) && node(i)->currentFrame() == 2;
    if (complete && !MyVar::LineDone) {
        MyVar::LineDone = true;
        if (ps) ps->playSound("puzzle fix");
        for (int i = 1; i <= 10; ++i)
            if (eng::Clip* n = node(i)) n->off("press", "down_fun");
        if (ps)
            if (auto* down = ps->getChildByName("downbtn")) down->setVisible(false);
        rt().clock().delay(this, 500, [this] {
            if (PlayScreen* p = PlayScreen::of(this)) p->showView("f9");
        });
        // Leaves before reset, so the finished drawing stays while the delay runs.
        return;
    }
    reset();
}

void LinePuzzle::reset() {
    if (ln) ln->clear();
    for (int i = 1; i <= 10; ++i)
        if (eng::Clip* n = node(i)) n->gotoAndStop(1);
    pArr = kStart;
}
