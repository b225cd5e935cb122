#include "Walkthrough.h"

#include "app/settings.h"
#include "engine/runtime.h"
#include "engine/video.h"
#include "play/PlayScreen.h"
#include "shell/Shell.h"

using eng::rt;

Walkthrough::Walkthrough() {
    addFrameScript(1, [this] {
        stop();
        startUp();
    });
}

Walkthrough::~Walkthrough() {
    if (!eng::hasRuntime()) return;
    if (PlayScreen* ps = PlayScreen::of(this))
        if (Shell* shell = ps->shell()) shell->delVideoFun = nullptr;
}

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
        if (Shell* shell = ps->shell()) shell->delVideoFun = [this] { delVideoFun(); };
}

void Walkthrough::onPlayerReady() {
    PlayScreen* ps = PlayScreen::of(this);
    if (ps && ps->shell()) ps->shell()->walkLoaded = true;
    if (auto* close = getChildByName("wclsBtn")) close->setVisible(true);
    if (my_player) my_player->setSize(650, 450);
}

void Walkthrough::delVideoFun() {
    if (!my_player) return;
    my_player->destroy();
    my_player->cueVideoById(settings().videoId, 1);
}
