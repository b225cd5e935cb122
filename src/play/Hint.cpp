// The hint: the plan's next action, shown on the hint layer above everything of the play
// screen. It is worked out from the game as it stands each time it is asked for, and changes
// nothing of the game's progress.
#include "HintLayer.h"
#include "PlayScreen.h"

#include "engine/run/runtime.h"
#include "shell/Shell.h"

using eng::rt;

void PlayScreen::setUpHint() {
    if (hint_) clearHint();
    hint_ = std::make_shared<HintLayer>();
    addChild(hint_);
    // The exit dialog takes the hint away: play resumes without it.
    hint_->dismissed = [this] {
        eng::DisplayObject* dialog = shell() ? shell()->getChildByName("exitBg") : nullptr;
        return dialog && dialog->visibleOnStage();
    };
    auto& stage = rt().stage();
    stage.on("touchBegin", "hintTouchBegin", [this](eng::Event& e) {
        if (hint_) hint_->touchBegan(e.stage, e.pointer);
    });
    stage.on("touchEnd", "hintTouchEnd", [this](eng::Event& e) {
        if (hint_) hint_->touchEnded(e.pointer);
    });
}

void PlayScreen::showHint() {
    if (!hint_) return;
    hint_->show(plan::nextAction(*this));
    // The layer stays above all of the play screen, whatever a view has added since.
    setChildIndex(hint_.get(), numChildren() - 1);
}

void PlayScreen::clearHint() {
    if (hint_) hint_->clear();
}
