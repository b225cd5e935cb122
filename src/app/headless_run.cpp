#include "headless_run.h"

#include "game.h"

#include <memory>

eng::ScriptHooks headlessHooks(eng::Runtime& rt, KeepShot keep,
                               std::shared_ptr<eng::FrameLog> log) {
    // A shot's renderer is made at the first shot and kept at the stage's size.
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
    if (!log) return hooks;
    // The window's picture: drawn after every frame, what changed only.
    auto window =
        std::make_shared<eng::Renderer>(rt.stage().stageWidth(), rt.stage().stageHeight());
    rt.drawOn(window.get()); // drawing ahead lands there (the frame hook below keeps it alive)
    rt.afterFrame = [&rt, window, log] {
        if (window->width() != rt.stage().stageWidth() ||
            window->height() != rt.stage().stageHeight())
            window->resize(rt.stage().stageWidth(), rt.stage().stageHeight());
        log->draw(*window, rt);
    };
    // A window idle, with nothing moving and no shape settling, draws ahead until that is done.
    hooks.pause = [&rt, window] {
        if (rt.moving() || window->settling()) return false;
        while (rt.drawAhead()) {
        }
        return true;
    };
    return hooks;
}

void nameViews(eng::FrameLog& log, eng::Runtime& rt) {
    log.setView([&rt] { return viewShown(rt); });
}
