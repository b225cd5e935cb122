// What a headless run's `state` and `shot` commands do, for the command line and the web
// page alike: `state` is stateJson, `shot` draws the whole stage with the renderer and hands
// the picture to `keep` under the name the script gave it.
#pragma once

#include "engine/render/render.h"
#include "engine/run/script.h"

#include <functional>
#include <string>

using KeepShot =
    std::function<bool(const eng::Renderer& picture, const std::string& name, std::string* error)>;

eng::ScriptHooks headlessHooks(eng::Runtime& rt, KeepShot keep);
