// Headless input scripts: one command a line, `#` comments. Points are stage pixels or a
// dotted instance path from the root (`gameAll.playbtn`, `@Class` for the first visible child
// of that authored class, `*` for any one level): the centre of that object's visible bounds.
#pragma once

#include "engine/run/runtime.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct ScriptHooks {
    std::function<std::string()> state; // one line of JSON
    std::function<bool(const std::string& png, std::string* error)> shot;
    // After every command: a web page gives the browser its turn here now and then, so that
    // a long script does not hold the page.
    std::function<void()> between;
};

// Runs a script to its end, to an error, or until the game asks to exit. Returns the process
// status: 0 at the end, the game's exit code, or 1 with a message on `err` for a bad command,
// a path that does not resolve or an object that is not visible.
int runScript(Runtime& rt, const std::string& text, const std::string& name,
              const ScriptHooks& hooks, std::ostream& out, std::ostream& err);

// The words of one script line, its `#` comment left out: the command, then its arguments.
std::vector<std::string> scriptWords(std::string line);

// Resolves a dotted path from the root clip. Sets *error and returns nullptr when it does not
// resolve or its object is not visible.
DisplayObject* resolvePath(Runtime& rt, const std::string& path, std::string* error);

} // namespace eng
