/*
 * Sets the play screen up on its first frame, afresh or from a kept game, and unhooks it from the
 * stage when it is destroyed. Frame 1 stops the clip and prepares help, clock, bar and hint before
 * a view is shown; each later view frame just enters its view. The small lookups climb from a
 * child to the screen, and from the screen to its shell and root, giving nullptr where the chain
 * breaks.
 */
#include "PlayScreen.h"
#include "HintLayer.h"

#include "engine/run/runtime.h"
#include "shell/Root.h"
#include "shell/Shell.h"
#include "state/MyVar.h"

using eng::rt;

void wireTap(eng::DisplayObject* o, const std::string& id, std::function<void()> fn) {
    if (o) o->on("tap", id, [fn = std::move(fn)](eng::Event&) { fn(); });
}

PlayScreen::PlayScreen() {
    addFrameScript(1, [this] { setUp(); });
    for (int frame = 2; frame <= kLastViewFrame; ++frame)
        addFrameScript(frame, [this] { enterView(); });
}

PlayScreen::~PlayScreen() {
    // Shown "cong" discards the play screen, whether or not the game ended by completion.
    if (!eng::hasRuntime()) return;
    // Handlers such as `arrowKeyFun` capture `this`: left on the stage, they would run on a
    // destroyed screen.
    auto& stage = rt().stage();
    for (auto [type, id] :
         {std::pair{"touchBegin", "onTouchBegin"}, std::pair{"touchEnd", "onTouchEnd"},
          std::pair{"release", "bstopdrag"}, std::pair{"move", "MoveFun"},
          std::pair{"key", "arrowKeyFun"}, std::pair{"touchBegin", "hintTouchBegin"},
          std::pair{"touchEnd", "hintTouchEnd"},
          std::pair{"deactivate", "keepSaved"}})
        stage.off(type, id);
    rt().gameWatch = nullptr;
    if (stage.dragged() == curinvMc) stage.stopDrag();
}

PlayScreen* PlayScreen::of(const eng::DisplayObject* o) {
    for (; o; o = o->parent())
        if (auto* ps = dynamic_cast<const PlayScreen*>(o)) return const_cast<PlayScreen*>(ps);
    return nullptr;
}

Shell* PlayScreen::shell() const {
    return dynamic_cast<Shell*>(parent());
}

Root* PlayScreen::root() const {
    return shell() ? shell()->root() : nullptr;
}

eng::Container* PlayScreen::part(const std::string& name) const {
    eng::DisplayObject* o = getChildByName(name);
    return o ? o->asContainer() : nullptr;
}

void PlayScreen::setUp() {
    stop();
    swipe = false;
    // A game continued from the start screen: the store as it was left, before any view reads it.
    std::optional<SavedGame> resumed = shell() ? shell()->takeContinued() : std::nullopt;
    if (resumed) resumeStore(*resumed);
    setUpHelp();
    setUpClock();
    setUpBar();
    setUpHint();
    if (resumed) resumeBar(*resumed);
    // The glow of the pick-ups that lie in the views themselves is built per pick-up.
    showView(resumed ? resumed->view : "main");
    SwipeAndTap();
    rt().stage().on("key", "arrowKeyFun", [this](eng::Event& e) { arrowKeyFun(e); });
    if (auto* card = dynamic_cast<eng::Container*>(barItem("Colorclue"))) {
        if (auto* c = card->getChildByName("Crayons")) c->setVisible(false);
        if (auto* p = card->getChildByName("Paper4")) p->setVisible(false);
    }
    // Comes after the parts of `Colorclue` are hidden above, so that a resumed game's flags have
    // the last word on how its items look.
    if (resumed) {
        for (const std::string& item : resumed->bar)
            itemLook(item);
        hideInspected();
    }
    // Last, because it takes the present state as already kept: before `resumeBar`, the resumed
    // items would count as new progress.
    watchProgress();
}

void PlayScreen::playSound(const std::string& id) {
    if (shell()) shell()->playSound1(id);
}
