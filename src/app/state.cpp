// The headless `state` line: screen, view, bar, clock, the root's and the shell's flags, the
// overlays, the sounds started since the last line, the music, opened URLs, the store's flags
// and which item went into each slot that takes any of several, and the hint shown.
#include "game.h"

#include "engine/core/utf8.h"
#include "play/HintLayer.h"
#include "play/PlayScreen.h"
#include "play/SaveSlot.h"
#include "shell/Root.h"
#include "shell/Shell.h"
#include "state/MyVar.h"

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// A null object counts as not shown, so a child lookup that found nothing can be passed straight
// in.
bool shown(eng::DisplayObject* o) {
    return o && o->visibleOnStage();
}

// The hint shown: null, {"tap": PATH}, {"drag": PATH, "onto": PATH} or {"stroke": [PATH, ...]}.
json hintJson(PlayScreen* play) {
    HintLayer* hint = play ? play->hint() : nullptr;
    // No play screen, no hint layer and a hint without paths all give null; past this point
    // paths[0] and back() are valid.
    if (!hint || hint->paths().empty()) return nullptr;
    const std::vector<std::string>& paths = hint->paths();
    switch (hint->kind()) {
    case plan::Action::Tap:
        return {{"tap", paths[0]}};
    case plan::Action::Drag:
        // The first path is what to drag and the last is where to; with a single path both keys
        // name it.
        return {{"drag", paths[0]}, {"onto", paths.back()}};
    case plan::Action::Stroke:
        return {{"stroke", paths}};
    case plan::Action::None:
        break;
    }
    return nullptr;
}

} // namespace

// Walks down by name from the root through the shell to the clip "games". A step that finds
// nothing, or finds another type, leaves null, and the answer is then empty.
std::string viewShown(eng::Runtime& rt) {
    auto* root = dynamic_cast<Root*>(rt.root());
    Shell* shell = root ? dynamic_cast<Shell*>(root->getChildByName("gameAll")) : nullptr;
    auto* games = shell ? dynamic_cast<eng::Clip*>(shell->getChildByName("games")) : nullptr;
    return games ? games->currentLabel() : "";
}

// The keys "root" and "shell" are left out when their object is absent; the other keys are written
// on each line, as null, false or an empty list where there is nothing to tell. The ordered JSON
// type keeps them in the order they are set here.
std::string stateJson(eng::Runtime& rt) {
    auto* root = dynamic_cast<Root*>(rt.root());
    Shell* shell = root ? dynamic_cast<Shell*>(root->getChildByName("gameAll")) : nullptr;
    auto* games = shell ? dynamic_cast<eng::Clip*>(shell->getChildByName("games")) : nullptr;
    json s;
    s["screen"] = shell ? json(shell->currentLabel()) : json(nullptr);
    const std::string view = viewShown(rt);
    s["view"] = !view.empty() ? json(view) : json(nullptr);

    // A "games" clip that is not a PlayScreen still gives a view, but an empty bar and no hint.
    auto* play = dynamic_cast<PlayScreen*>(games);
    s["bar"] = play ? json(play->heldItems()) : json::array();
    auto* times = games ? dynamic_cast<eng::Text*>(games->getChildByName("times")) : nullptr;
    s["clock"] = times ? json(times->text()) : json(nullptr);

    if (root)
        s["root"] = {{"netStatus", root->netStatus},
                     {"wthrw", root->wthrw},
                     {"sw_view", root->sw_view},
                     {"sndVar", root->sndVar}};
    if (shell)
        s["shell"] = {{"Pause", shell->Pause},
                      {"gameDisable", shell->gameDisable},
                      {"backButOpt", shell->backButOpt},
                      {"walkLoaded", shell->walkLoaded},
                      {"soundVolume", shell->soundVolume},
                      {"svol", shell->svol}};
    s["overlays"] = {
        {"exitDialog", shown(shell ? shell->getChildByName("exitBg") : nullptr)},
        {"volume", shown(shell ? shell->getChildByName("soundMc") : nullptr)},
        {"help", shown(games ? games->getChildByName("HelpMc") : nullptr)},
        {"walkthrough", shown(games ? games->getChildByName("wthrough1") : nullptr)},
        {"webView", rt.platform().webViewShown()},
        {"rating", rt.rating().shown()},
    };

    json sounds = json::array();
    if (auto* rec = dynamic_cast<eng::RecordingAudio*>(&rt.audio())) {
        // The recorder is told the time first, before it is asked for started sounds and, below,
        // whether the music is playing.
        rec->setTime(rt.clock().now());
        for (auto& p : rec->takeStarted())
            sounds.push_back(p.id);
    }
    s["sounds"] = sounds;
    s["music"] = shell && rt.audio().playing(shell->sc);
    // Addresses come from settings and servers: each goes in as valid UTF-8.
    json opened = json::array();
    // dump() throws on invalid UTF-8, so one unrepaired address would cost the whole line.
    for (const std::string& url : rt.platform().takeOpened())
        opened.push_back(eng::repairUtf8(url));
    s["opened"] = opened;

    json store = json::object();
    for (auto& f : MyVar::flags())
        store[f.name] = *f.value;
    // cframe is a pointer and may be null; the key is written either way.
    store["cframe"] = MyVar::cframe ? json(*MyVar::cframe) : json(nullptr);
    store["IsClick"] = MyVar::IsClick;
    store["gcount"] = MyVar::gcount;
    s["store"] = store;
    s["placed"] = MyVar::placed;
    s["hint"] = hintJson(play);
    s["saved"] = saveSlot().exists();
    return s.dump();
}
