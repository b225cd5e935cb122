#include "Walkthrough.h"

#include "app/settings.h"
#include "engine/platform/video.h"
#include "engine/run/runtime.h"
#include "play/PlayScreen.h"
#include "shell/Shell.h"

using eng::rt;

Walkthrough::Walkthrough() {
    addFrameScript(1, [this] {
        stop();
        startUp();
    });
}

Walkthrough::~Walkthrough() = default;

void Walkthrough::startUp() {
    const Settings& s = settings();
    loading_ = std::make_unique<eng::VideoPlayer>(rt().http(), rt().platform(),
                                                  "https://www.youtube.com/watch?v=");
    eng::VideoPlayer* player = loading_.get();
    player->onReady = [this] { onPlayerReady(); };
    player->onStateChange = [](int) {};
    if (auto* spot = dynamic_cast<eng::Container*>(getChildByName("vLoad")))
        spot->addChild(player->view());
    std::string id = eng::percentEncodeId(s.videoId);
    player->load(s.videoPolicyHost + "/crossdomain.xml",
                 s.videoPlayerHost + "/v/" + id + "?version=3", [this](bool ok) {
                     if (ok) my_player = std::move(loading_);
                 });
    if (PlayScreen* ps = PlayScreen::of(this))
        if (Shell* shell = ps->shell()) // outlives this panel: it asks whether the panel still is
            shell->delVideoFun = [panel = weak_from_this()] {
                if (auto p = std::dynamic_pointer_cast<Walkthrough>(panel.lock())) p->delVideoFun();
            };
}

void Walkthrough::onPlayerReady() {
    PlayScreen* ps = PlayScreen::of(this);
    if (ps && ps->shell()) ps->shell()->walkLoaded = true;
    if (auto* close = getChildByName("wclsBtn")) close->setVisible(true);
    if (!my_player) return;
    my_player->setSize(650, 450);
    // The player stands ready with the game's video at 1 s from the start, so the first showing
    // plays too, as every later one does once delVideoFun has cued it again.
    my_player->cueVideoById(settings().videoId, 1);
}

void Walkthrough::delVideoFun() {
    if (!my_player) return;
    my_player->destroy();
    my_player->cueVideoById(settings().videoId, 1);
}
