#include "game.h"

#include "engine/platform/platform_impl.h"
#include "extras/MoreGames.h"
#include "extras/Walkthrough.h"
#include "play/PlayScreen.h"
#include "play/SaveSlot.h"
#include "scenes/register.h"
#include "settings.h"
#include "shell/Root.h"
#include "shell/Shell.h"
#include "shell/SoundPanel.h"

#include <filesystem>

void registerGameClasses() {
    eng::registerClass<Root>("Main");
    eng::registerClass<Shell>("Symbol30_3");
    eng::registerClass<SoundPanel>("dgr15dcopy_11");
    eng::registerClass<PlayScreen>("Sym312456bol1_36");
    registerSceneClasses();
    eng::registerClass<MoreGames>("xxxxxxxxxxxx4_213");
    eng::registerClass<Walkthrough>("jillaale219copy2_186");
}

std::unique_ptr<eng::Runtime> makeGame(std::shared_ptr<eng::Library> lib, const GameOptions& opts) {
    registerGameClasses();
    const std::string assets = lib->folder();
    // A library of documents added by hand has no mark: its games are not kept.
    const std::string mark = opts.saveFile.empty() ? "" : lib->contentMark();
    if (mark.empty())
        saveSlot().close();
    else
        saveSlot().open(opts.saveFile, mark);
    auto sounds = lib->sounds();
    auto rt = std::make_unique<eng::Runtime>(std::move(lib), opts.width, opts.height);
#ifdef __EMSCRIPTEN__
    rt->setHttp(eng::makeFetchHttp(settings().httpTimeoutMs));
#else
    rt->setHttp(eng::makeCurlHttp(settings().httpTimeoutMs));
#endif
    // The probe asked for at start goes out once the first frame is drawn: starting the network
    // (loading its library) does not compete with the first screen.
    rt->http().hold();
    if (opts.headless) {
        // Each sound's file is read when the sound first plays.
        rt->setAudio(std::make_unique<eng::RecordingAudio>(
            std::function<double(const std::string&)>([assets, sounds](const std::string& id) {
                return eng::soundDurationMs(assets, sounds, id);
            })));
        rt->setPlatform(eng::makeHeadlessPlatform(rt->stage(), opts.back));
    } else {
        // The sound device opens once the first frame is shown (a web page's takes tens of
        // milliseconds to make); the music asked for meanwhile starts then.
        rt->setAudio(
            eng::makeLateAudio([assets, sounds] { return eng::makeMixerAudio(assets, sounds); }));
#ifdef __EMSCRIPTEN__
        rt->setPlatform(eng::makeWebPlatform(rt->stage()));
#else
        rt->setPlatform(eng::makeDesktopPlatform(rt->stage()));
#endif
    }
    std::string prefs;
    if (!opts.prefsDir.empty())
        prefs = (std::filesystem::path(opts.prefsDir) / "rating.txt").string();
    rt->setRating(eng::makeRatingPrompt(rt->stage(), rt->platform(), prefs, settings().ratingUrl));
    return rt;
}

void saveGameNow(eng::Runtime& rt) {
    auto* root = dynamic_cast<eng::Container*>(rt.root());
    auto* shell = root ? dynamic_cast<eng::Container*>(root->getChildByName("gameAll")) : nullptr;
    if (auto* play = shell ? dynamic_cast<PlayScreen*>(shell->getChildByName("games")) : nullptr)
        play->keepSaved(true);
}
