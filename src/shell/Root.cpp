/*
 * Lays out the stage on the first frame and on each resize, and sends one request whose outcome
 * becomes netStatus. Success also creates the rating prompt, while failure stops listening for
 * outcomes. The rating calls do nothing where the platform has no support for them.
 */
#include "Root.h"

#include "app/settings.h"
#include "engine/run/runtime.h"

using eng::rt;

Root::Root() {
    addFrameScript(1, [this] { startUp(); });
}

void Root::startUp() {
    stop();
    // The stage maps one unit to one screen pixel from the top-left corner (the engine's only
    // mode), so only the layout is ours to keep.
    rt().stage().on("resize", "resizeBg", [this](eng::Event&) { resizeBg(); });
    scaleSetting();
    urlPath = settings().probeUrl;
    // The answer may come after this clip is gone, so the callback tests the weak pointer before
    // it touches any member.
    std::weak_ptr<DisplayObject> self = weak_from_this();
    // Only the outcome counts: the answer's status, never its body.
    eng::HttpOptions statusOnly;
    statusOnly.statusOnly = true;
    nloader = rt().http().get(urlPath, statusOnly, [this, self](const eng::HttpResult& r) {
        if (self.expired()) return;
        if (r.ok) {
            if (completionAttached_) checkConnection();
        } else if (errorAttached_) {
            failureConnection();
        }
    });
    netStatus = 0;
    checkNetStatus();
    wthrw = false;
    sw_view = false;
    sndVar = false;
}

void Root::scaleSetting() {
    auto& stage = rt().stage();
    double w = stage.stageWidth(), h = stage.stageHeight();
    DisplayObject* game1 = getChildByName("game1");
    DisplayObject* game2 = getChildByName("game2");
    DisplayObject* ref = getChildByName("ref");
    DisplayObject* aclip = getChildByName("aclip");
    DisplayObject* gameAll = getChildByName("gameAll");
    // game2 fills the stage from ref down to the bottom edge: with a stage 600 high and ref at y
    // 500, it becomes 100 high.
    if (game2 && ref) {
        game2->setPos(ref->x(), ref->y());
        game2->setHeight(h - ref->y());
        game2->setWidth(w);
    }
    if (game1) {
        game1->setHeight(h);
        game1->setWidth(w);
    }
    // Copies the scale that setWidth and setHeight have just given game1, so game1 must be sized
    // first.
    if (aclip && game1) {
        aclip->setScaleX(game1->scaleX());
        aclip->setY(-200);
    }
    if (gameAll && game1) {
        gameAll->setY(0);
        gameAll->setScaleX(game1->scaleX());
        gameAll->setScaleY(game1->scaleY());
    }
}

void Root::resizeBg() {
    scaleSetting();
}

void Root::checkNetStatus() {
    completionAttached_ = true;
    errorAttached_ = true;
}

// With both flags down, the probe's callback ignores the outcome, whichever it is.
void Root::remNetStatus() {
    completionAttached_ = false;
    errorAttached_ = false;
}

void Root::checkConnection() {
    netStatus = 1;
    ratingGameFun();
}

void Root::failureConnection() {
    netStatus = 2;
    remNetStatus();
}

void Root::ratingGameFun() {
    auto& prompt = rt().rating();
    if (!prompt.supported()) return;
    prompt.create("",
                  {"Rate This App", "If you like this app, please rate it!", "Rate Now",
                   "Ask Me Later", "Don't ask again"},
                  2, 0, 0);
    // The handlers capture this clip, so it must live as long as the prompt can call them.
    prompt.onRate = [this] { onDidRate(); };
    prompt.onLater = [this] { onDeclinedToRate(); };
    prompt.onNever = [this] { onWillNeverRate(); };
    prompt.onDisplayed = [this] { onRateDisplayed(); };
}

void Root::RatingPopup() {
    if (rt().rating().supported()) rt().rating().launchOccasion();
}

void Root::showRatingsPageNow() {
    if (rt().rating().supported()) rt().rating().openRatingPage();
}

void Root::onDidRate() {
    rt().rating().setAutoPrompt(false);
}
