// What a headless run's `state` and `shot` commands do, for the command line and the web
// page alike: `state` is stateJson, `shot` draws the whole stage with the renderer and hands
// the picture to `keep` under the name the script gave it. Given a frame log, the run draws
// as a window draws and logs each frame (see headlessHooks).
#pragma once

#include "engine/render/render.h"
#include "engine/run/frame_log.h"
#include "engine/run/script.h"

#include <functional>
#include <memory>
#include <string>

using KeepShot =
    std::function<bool(const eng::Renderer& picture, const std::string& name, std::string* error)>;

// Without `log`, nobody sees a frame: one is drawn only for a shot. With it, every changed
// frame is drawn after each frame of the game, as a window draws it, and logged; and a wait of
// eng::kPlayerPauseMs or more is the player's pause, where the game, once at rest, draws
// ahead what a window draws ahead while idle. `log` outlives the run's game.
eng::ScriptHooks headlessHooks(eng::Runtime& rt, KeepShot keep,
                               std::shared_ptr<eng::FrameLog> log = nullptr);

// Has `log` name the views of `rt`'s play screen as the `state` line names them.
void nameViews(eng::FrameLog& log, eng::Runtime& rt);
