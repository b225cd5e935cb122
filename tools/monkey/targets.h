// Where random play aims a tap: a visible named object that would take it.
#pragma once

#include "engine/core/stage.h"

#include <functional>
#include <optional>
#include <vector>

namespace monkey {

// The centre of a visible named object under `from` (the exit dialog's exit button excepted)
// that a tap there would reach, it or something inside it; nothing when there is none. The
// candidates are drawn at random (`pick(n)` gives 0..n-1) until one takes the tap: as fair
// among those as testing them all, and far fewer hit tests.
inline std::optional<eng::Point> tappableIn(eng::Stage& stage, eng::DisplayObject& from,
                                            const std::function<int(int)>& pick) {
    std::vector<eng::DisplayObject*> all;
    std::function<void(eng::DisplayObject*)> walk = [&](eng::DisplayObject* o) {
        if (!o->visible()) return;
        if (!o->name.empty() && o->name != "exitBtn") all.push_back(o);
        if (auto* c = o->asContainer())
            for (auto& ch : c->children())
                walk(ch.get());
    };
    walk(&from);
    while (!all.empty()) {
        size_t i = size_t(pick(int(all.size())));
        eng::Point c = all[i]->visibleStageBounds().centre();
        for (eng::DisplayObject* h = stage.hitTest(c); h; h = h->parent())
            if (h == all[i]) return c;
        all.erase(all.begin() + long(i));
    }
    return std::nullopt;
}

} // namespace monkey
