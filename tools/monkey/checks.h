// What must hold whatever the player did: the headless state line has exactly its keys, the
// bar neither lists an item twice nor loses one, and once every animation has had time to
// end no drag is left in progress and input is not left blocked. Each check returns what is
// wrong, or "" when all is well.
#pragma once

#include "bar_groups.h"
#include "session.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace checks {

// The state line: screen, view, bar, clock, root, shell, overlays, sounds, music, opened,
// store and placed, with the fields of each part, every field of the store by name, and the
// objects in the slots by their slot's flag.
inline std::string stateProblem(const std::string& line) {
    nlohmann::ordered_json s = nlohmann::ordered_json::parse(line, nullptr, false);
    if (s.is_discarded()) return "the state line is not JSON";
    auto keys = [](const nlohmann::ordered_json& o) {
        std::vector<std::string> k;
        for (auto& [name, v] : o.items())
            k.push_back(name);
        return k;
    };
    auto differs = [&](const nlohmann::ordered_json& o, const std::vector<std::string>& want,
                       const std::string& where) -> std::string {
        if (!o.is_object()) return where + " is not an object";
        std::vector<std::string> have = keys(o);
        if (have == want) return "";
        std::string list;
        for (auto& k : have)
            list += (list.empty() ? "" : ",") + k;
        return where + " has the keys " + list;
    };
    std::vector<std::string> store;
    for (const MyVar::FlagRef& f : MyVar::flags())
        store.push_back(f.name);
    for (const char* extra : {"cframe", "IsClick", "gcount"})
        store.push_back(extra);
    const std::pair<const char*, std::vector<std::string>> parts[] = {
        {"root", {"netStatus", "wthrw", "sw_view", "sndVar"}},
        {"shell", {"Pause", "gameDisable", "backButOpt", "walkLoaded", "soundVolume", "svol"}},
        {"overlays", {"exitDialog", "volume", "help", "walkthrough", "webView", "rating"}},
        {"store", store},
    };
    std::string p = differs(s,
                            {"screen", "view", "bar", "clock", "root", "shell", "overlays",
                             "sounds", "music", "opened", "store", "placed", "hint", "saved"},
                            "the state line");
    if (!p.empty()) return p;
    for (auto& [name, want] : parts)
        if (std::string q = differs(s[name], want, std::string("\"") + name + "\""); !q.empty())
            return q;
    if (!s["bar"].is_array()) return "\"bar\" is not a list";
    if (!s["placed"].is_object()) return "\"placed\" is not an object";
    if (!s["saved"].is_boolean()) return "\"saved\" is no yes or no";
    for (auto& [slot, item] : s["placed"].items())
        if (!item.is_string()) return "\"placed\" holds a slot " + slot + " that is no name";
    return "";
}

// The bar against the store; while input is blocked a pick-up may be on its way in, so then
// only doubles count. While no item is dragged and the row stands still, the held items also
// stand in one row at the slots' pitch (so the arrows bring each into the window), on whole
// slots, all in the window when there are too few for the arrows to scroll, and no item is
// shown in the bar that is not held.
inline std::string barCheck(Session& s) {
    PlayScreen* g = s.games();
    if (!g) return "";
    if (std::string p = barProblem(s.bar(), !g->swipe); !p.empty()) return p;
    if (std::string p = placedProblem(s.bar()); !p.empty()) return p;
    if (MyVar::IsClick || g->invMoveNum != 0 || g->andInvArray.size() < 2) return "";
    const auto& held = g->andInvArray;
    size_t n = held.size() - 1;
    std::string row = "; the row:";
    for (size_t k = 1; k <= n; ++k)
        row += " " + held[k]->name + "@" + std::to_string(int(held[k]->x()));
    for (size_t k = 1; k <= n; ++k) {
        const eng::DisplayObject* item = held[k];
        double x = item->x(), first = held[1]->x();
        if (item->y() != g->values || x != first + 100 * double(k - 1))
            return item->name + " stands out of the bar's row at " + std::to_string(int(x)) + ", " +
                   std::to_string(int(item->y())) + row;
        if (std::fmod(x, 100) != 0)
            return item->name + " rests between two slots at " + std::to_string(int(x)) + row;
        if (n < 4 && (x < 100 || x > 400))
            return item->name + " stands outside the bar's window at " + std::to_string(int(x)) +
                   row;
    }
    for (const eng::DisplayObject* item : g->invArray)
        if (item && item->visible() && std::find(held.begin() + 1, held.end(), item) == held.end())
            return item->name + " is shown in the bar but not held";
    return "";
}

// After every animation has had time to end (the caller waits): no drag flag, no input block
// (except once the exit door has opened, when the game is over), no pause without a dialog or
// an overlay that holds it.
inline std::string settledProblem(Session& s) {
    if (MyVar::IsClick) return "the drag flag is still set with no finger down";
    PlayScreen* g = s.games();
    if (g && g->swipe && !MyVar::Ziboicons_hitted && s.screen() == "game")
        return "input left blocked in view " + s.view();
    // With nothing over the room the game runs: its clock counts and swipes turn the views.
    bool overlay = s.shown("gameAll.exitBg") || s.shown("gameAll.soundMc") ||
                   s.shown("gameAll.games.HelpMc") || s.shown("gameAll.games.wthrough1");
    if (g && s.screen() == "game" && !overlay && s.shell()->Pause)
        return "the game stays paused with nothing over it in view " + s.view();
    return "";
}

} // namespace checks
