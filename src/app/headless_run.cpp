#include "headless_run.h"

#include "game.h"

#include <memory>

eng::ScriptHooks headlessHooks(eng::Runtime& rt, KeepShot keep) {
    // Nobody sees a headless frame: one is drawn only when a shot asks for it, into a
    // renderer made at the first shot and kept at the stage's size.
    auto renderer = std::make_shared<std::unique_ptr<eng::Renderer>>();
    eng::ScriptHooks hooks;
    hooks.state = [&rt] { return stateJson(rt); };
    hooks.shot = [&rt, renderer, keep = std::move(keep)](const std::string& name,
                                                         std::string* error) {
        int w = rt.stage().stageWidth(), h = rt.stage().stageHeight();
        if (!*renderer)
            *renderer = std::make_unique<eng::Renderer>(w, h);
        else if ((*renderer)->width() != w || (*renderer)->height() != h)
            (*renderer)->resize(w, h);
        (*renderer)->draw(rt.stage());
        return keep(**renderer, name, error);
    };
    return hooks;
}
