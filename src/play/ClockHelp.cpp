// The game clock, the help overlay and its panels, the set checks, the fruit puzzle's hooks
// and the end of the game.
#include "PlayScreen.h"

#include "engine/run/runtime.h"
#include "shell/Root.h"
#include "shell/Shell.h"
#include "state/MyVar.h"

#include <vector>

using eng::rt;

namespace {

// One row of the table: the flags that must all be set, and the flag that is raised once they are.
// The strings are the keys handed to MyVar::isSet and MyVar::at, so they have to match letter for
// letter. Rows are found by position, and checkfun treats row 7 apart, so their order matters.
struct SetCheck {
    std::vector<const char*> placed;
    const char* solved;
};
// checkfun1 .. checkfun8, by number.
const SetCheck kChecks[] = {
    {{"polygon1_hitted", "polygon2_hitted"}, "Polygons_hitted"},
    {{"letter1_hitted", "letter2_hitted", "letter3_hitted"}, "Letters_hitted"},
    {{"square1_hitted", "square2_hitted", "square3_hitted"}, "Squares_hitted"},
    {{"wheel1_hitted", "wheel2_hitted"}, "Wheels_hitted"},
    {{"symbol1_hitted", "symbol2_hitted", "symbol3_hitted"}, "Symbols_hitted"},
    {{"round1_hitted", "round2_hitted", "round3_hitted"}, "Rounds_hitted"},
    {{"ziboicon1_hitted", "ziboicon2_hitted", "ziboicon3_hitted"}, "Ziboicons_hitted"},
    {{"crayons_hitted", "paper4_hitted"}, "Colorclues_hitted"},
};

// Pads to at least two digits: 7 gives "07", 42 gives "42", and 100 stays "100", so long games
// widen the minutes.
std::string twoDigits(int v) {
    std::string digits = v < 10 ? "0" : "";
    return digits.append(std::to_string(v));
}

} // namespace

// ---- clock

void PlayScreen::setUpClock() {
    // The old timer goes first; otherwise a second call would leave two timers running and the
    // count would rise twice a second.
    rt().clock().cancel(gtime);
    gtime = rt().clock().every(this, 1000, [this] { gtimefun(); });
    ssec = smin = "";
    sec = min = 0;
    if (auto* t = dynamic_cast<eng::Text*>(getChildByName("times"))) t->setText("00:00");
}

// The timer keeps firing during a pause, but those ticks return before the count, so paused time
// is not added to the game time.
void PlayScreen::gtimefun() {
    if (shell() && shell()->Pause) return;
    ++MyVar::gcount;
    showClock();
}

// Works from the total of seconds in MyVar::gcount: 125 gives sec 5 and min 2, shown as "02:05".
// There is no hours part, so 3600 reads "60:00".
void PlayScreen::showClock() {
    sec = MyVar::gcount % 60;
    min = MyVar::gcount / 60;
    ssec = twoDigits(sec);
    smin = twoDigits(min);
    if (auto* t = dynamic_cast<eng::Text*>(getChildByName("times"))) t->setText(smin + ":" + ssec);
}

// ---- help overlay

void PlayScreen::setUpHelp() {
    for (const char* n : {"HelpMc", "wthrough1", "vidLoader", "pausemc"})
        if (auto* o = getChildByName(n)) o->setVisible(false);
    if (eng::Container* cat = part("catMc")) {
        // The lambda keeps the item's pointer, so that clickFunc can tell from its name which of
        // the four was tapped.
        for (const char* it : {"it1", "it2", "it3", "it4"}) {
            eng::DisplayObject* item = cat->getChildByName(it);
            wireTap(item, "clickFunc", [this, item] { clickFunc(item); });
        }
        wireTap(cat->getChildByName("closeBtn"), "catcloseFunc", [this] { catcloseFunc(); });
    }
    if (eng::Container* more = part("moreMc"))
        wireTap(more->getChildByName("closeBtn"), "closeFunc", [this] { closeFunc(); });
}

// Pause is what stops gtimefun from counting while the overlay is open. helpClsFunc lowers both
// flags again.
void PlayScreen::helpFunc() {
    if (!shell()) return;
    shell()->Pause = true;
    shell()->gameDisable = true;
    if (auto* help = getChildByName("HelpMc")) help->setVisible(true);
    helpEnaFun();
}

void PlayScreen::helpEnaFun() {
    eng::Container* help = part("HelpMc");
    if (!help) return;
    wireTap(help->getChildByName("clsBtn"), "helpClsFunc", [this] { helpClsFunc(); });
    wireTap(help->getChildByName("mgame"), "mgamesfun", [this] { mgamesfun(); });
    wireTap(help->getChildByName("wthrwMc"), "wthrwfun", [this] { wthrwfun(); });
    wireTap(help->getChildByName("musicMc"), "musicFunc", [this] { musicFunc(); });
    wireTap(help->getChildByName("instMc"), "instFunc", [this] { instFunc(); });
    wireTap(help->getChildByName("hintBtn"), "hintFunc", [this] { hintFunc(); });
}

void PlayScreen::helpDisFun() {
    eng::Container* help = part("HelpMc");
    if (!help) return;
    // The second string of each pair is the id helpEnaFun wired the button with; off() is given
    // that id, so the two lists must agree.
    for (auto [name, id] : {std::pair{"clsBtn", "helpClsFunc"}, std::pair{"mgame", "mgamesfun"},
                            std::pair{"wthrwMc", "wthrwfun"}, std::pair{"hintBtn", "hintFunc"}})
        if (auto* b = help->getChildByName(name)) b->off("tap", id);
    help->setVisible(false);
}

// The overlay is hidden even without a shell; just the flags are then left alone.
void PlayScreen::helpClsFunc() {
    if (shell()) shell()->Pause = false, shell()->gameDisable = false;
    helpDisFun();
}

// The overlay closes first, so the play screen is uncovered and no longer paused when showHint
// works out and draws the hint.
void PlayScreen::hintFunc() {
    helpClsFunc();
    showHint();
}

void PlayScreen::musicFunc() {
    if (shell()) shell()->muteFun();
}

// The panel slides to y 0, and its close button is wired from the tween's callback, through
// inscloseFunc.
void PlayScreen::instFunc() {
    if (auto* panel = getChildByName("instMc"))
        rt().clock().tween(panel, 0.2, {{eng::Prop::Y, 0}}, [this] { inscloseFunc(); });
}

// Closes nothing itself: it wires the button whose tap runs instMcClsFunc, which slides the panel
// back to -470.
void PlayScreen::inscloseFunc() {
    if (eng::Container* panel = part("instMc"))
        wireTap(panel->getChildByName("clsBtn"), "instMcClsFunc", [this] { instMcClsFunc(); });
}

void PlayScreen::instMcClsFunc() {
    if (auto* panel = getChildByName("instMc"))
        rt().clock().tween(panel, 0.2, {{eng::Prop::Y, -470}});
}

void PlayScreen::mgamesfun() {
    if (auto* cat = getChildByName("catMc")) rt().clock().tween(cat, 0.1, {{eng::Prop::Y, 0}});
}

// Keeps what follows the first two letters of the name, so "it3" gives "3"; a null item or a
// shorter name gives an empty string. Then catMc is moved to 600 and moreMc takes its place at 0.
void PlayScreen::clickFunc(eng::DisplayObject* item) {
    str = item && item->name.size() > 2 ? item->name.substr(2) : "";
    if (auto* list = dynamic_cast<Catalogue*>(getChildByName("moreMc"))) list->Main();
    if (auto* cat = getChildByName("catMc")) cat->setY(600);
    if (auto* more = getChildByName("moreMc")) more->setY(0);
}

void PlayScreen::catcloseFunc() {
    if (auto* cat = getChildByName("catMc")) cat->setY(600);
}

// The way back from clickFunc: the list is emptied through remove(), catMc returns to 0 and moreMc
// goes up to -600.
void PlayScreen::closeFunc() {
    if (auto* list = dynamic_cast<Catalogue*>(getChildByName("moreMc"))) list->remove();
    if (auto* cat = getChildByName("catMc")) cat->setY(0);
    if (auto* more = getChildByName("moreMc")) more->setY(-600);
}

void PlayScreen::wthrwfun() {
    eng::Container* panel = part("wthrough1");
    if (!panel || !shell()) return;
    panel->setVisible(true);
    eng::DisplayObject* close = panel->getChildByName("wclsBtn");
    if (close) close->setVisible(shell()->walkLoaded);
    if (root()) root()->wthrw = true;
    shell()->stopAllSound();
    // helpDisFun and not helpClsFunc: the overlay goes, but Pause and gameDisable stay raised
    // while this panel is open. wthrwClsFunc lowers them.
    helpDisFun();
    wireTap(close, "wthrwClsFunc", [this] { wthrwClsFunc(); });
}

void PlayScreen::wthrwClsFunc() {
    if (!shell()) return;
    shell()->restartMusic();
    if (root()) root()->wthrw = false;
    shell()->Pause = false;
    // The hook is tested before the call because it may not be set.
    if (shell()->delVideoFun) shell()->delVideoFun();
    shell()->gameDisable = false;
    if (eng::Container* panel = part("wthrough1")) {
        if (auto* close = panel->getChildByName("wclsBtn")) close->off("tap", "wthrwClsFunc");
        panel->setVisible(false);
    }
}

// ---- set checks

void PlayScreen::checkfun(int n) {
    // Rejects numbers outside the table, since n - 1 is used as an index without a further check.
    if (n < 1 || n > 8) return;
    const SetCheck& check = kChecks[n - 1];
    // A single unset flag ends the check, so it can be called after each placement and acts once
    // the set is complete.
    for (const char* f : check.placed)
        if (!MyVar::isSet(f)) return;
    // A pointer into the flag store serves both the test and the later write. Returning when the
    // flag is already up keeps the delayed step from being started again.
    bool* solved = &MyVar::at(check.solved);
    if (*solved) return;
    // The ziboicon set has no box to open: the down button is hidden and the main view follows
    // after 500 ms.
    if (n == 7) {
        *solved = true;
        if (auto* down = getChildByName("downbtn")) down->setVisible(false);
        rt().clock().delay(this, 500, [this] { showView("main"); });
        return;
    }
    DisabledFunc();
    *solved = true;
    // target() is asked when the 700 ms are over, not now, so the frame change goes to the box
    // that is current then, or is skipped if there is none.
    rt().clock().delay(this, 700, [this] {
        if (eng::Clip* box = target()) box->gotoAndStop(2);
    });
}

// ---- the fruit puzzle's hooks

void PlayScreen::FruitFun() {
    // Ends a drag whichever step it had reached: all four step ids are removed without asking
    // which one is active, and the pointer is shown again.
    auto& stage = rt().stage();
    stage.off("move", "MoveFun");
    if (eng::Clip* box = target())
        for (const char* step : {"enter_fun", "enter_fun1", "enter_fun2", "enter_fun3"})
            rt().clock().removeStep(box, step);
    stage.setPointerVisible(true);
    // Clue5_check rises only when all four fruits are done, in whatever order they were finished.
    if (MyVar::Yfruit && MyVar::Vfruit && MyVar::Rfruit && MyVar::Ofruit && !MyVar::Clue5_check)
        MyVar::Clue5_check = true;
}

void PlayScreen::PaintFun() {
    auto* card = dynamic_cast<eng::Container*>(barItem("Colorclue"));
    if (!card) return;
    auto* crayons = dynamic_cast<eng::Container*>(card->getChildByName("Crayons"));
    auto* paper = dynamic_cast<eng::Container*>(card->getChildByName("Paper4"));
    struct Paint {
        bool done;
        const char* crayon;
        const char* spot;
    };
    // The picture is derived from the fruit flags, so repeated calls give the same result. With
    // Vfruit set, for example, the Violet crayon is hidden and spot b2 goes to frame 2; fruits not
    // yet done are left as they are.
    for (const Paint& p :
         {Paint{MyVar::Vfruit, "Violet", "b2"}, Paint{MyVar::Yfruit, "Yellow", "a2"},
          Paint{MyVar::Rfruit, "Red", "c2"}, Paint{MyVar::Ofruit, "Orange", "d2"}}) {
        if (!p.done) continue;
        if (crayons)
            if (auto* c = crayons->getChildByName(p.crayon)) c->setVisible(false);
        if (paper)
            if (auto* spot = dynamic_cast<eng::Clip*>(paper->getChildByName(p.spot)))
                spot->gotoAndStop(2);
    }
}

// ---- completion

void PlayScreen::callCong() {
    // The hint, the clock and the invMoveFun step are stopped before the shell moves to "cong", so
    // none of them goes on working behind the closing screen. Zeroing gtime drops the id of the
    // cancelled timer.
    remov();
    clearHint();
    rt().clock().cancel(gtime);
    gtime = 0;
    rt().clock().removeStep(this, "invMoveFun");
    if (shell()) shell()->gotoAndStop("cong");
}
