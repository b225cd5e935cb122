/*
 * Turns a game in progress into JSON text and back, and view labels into frame numbers and back.
 * Writing puts down what it is handed; reading checks every field it uses and gives no game at all
 * when one fails. Resuming can therefore set flags, fill the bar and enter the view without
 * checking the names again.
 */
#include "SavedGame.h"

#include "BarItems.h"
#include "PlayScreen.h"
#include "ViewMap.h"
#include "state/MyVar.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <set>

using json = nlohmann::ordered_json;

namespace {

// What the file says it is: another program's file, or one of an older layout, is no save.
constexpr const char* kKind = "escape-room saved game";
constexpr int kLayout = 1;
// A clock beyond ten years of play is no clock of this game.
constexpr int kMaxClock = 10 * 365 * 24 * 3600;
constexpr int kHeldRow = 4; // items the window shows at once

bool isStringArray(const json& j) {
    return j.is_array() &&
           std::all_of(j.begin(), j.end(), [](const json& e) { return e.is_string(); });
}

// A number written as 3.0 is refused too. The range is checked in the wide type, before the
// narrowing to int could change the value.
std::optional<int> wholeIn(const json& j, int lo, int hi) {
    if (!j.is_number_integer()) return std::nullopt;
    const auto v = j.get<long long>();
    if (v < lo || v > hi) return std::nullopt;
    return int(v);
}

} // namespace

// Each view has one accepted spelling: "f1" gives 3 and "f37" gives 39, while "f0", "f07", "f3x"
// and "f38" give nothing.
std::optional<int> viewFrame(std::string_view label) {
    if (label == "main") return 2;
    if (label.size() < 2 || label[0] != 'f' || label[1] == '0') return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(label.data() + 1, label.data() + label.size(), n);
    if (ec != std::errc() || end != label.data() + label.size()) return std::nullopt;
    if (n < 1 || n + 2 > kLastViewFrame) return std::nullopt;
    return n + 2;
}

// Frame 1 and frames past the last view give "", which `viewFrame` refuses in turn.
std::string viewLabel(int frame) {
    if (frame == 2) return "main";
    if (frame < 3 || frame > kLastViewFrame) return "";
    return "f" + std::to_string(frame - 2);
}

bool isInspectionView(std::string_view label) {
    return std::any_of(views::kInspection.begin(), views::kInspection.end(),
                       [&](const char* v) { return label == v; });
}

// A key for comparing, not for storing: clock, scroll and view are left out, so that a ticking
// clock or a mere change of view causes no save.
std::string SavedGame::progress() const {
    json j;
    j["flags"] = flags;
    j["placed"] = placed;
    j["bar"] = bar;
    return j.dump();
}

std::string savedGameText(const SavedGame& game) {
    json j;
    j["kind"] = kKind;
    j["layout"] = kLayout;
    j["mark"] = game.mark;
    j["flags"] = game.flags;
    j["placed"] = game.placed;
    j["bar"] = game.bar;
    j["scroll"] = game.scroll;
    j["clock"] = game.clock;
    j["view"] = game.view;
    // The reader accepts only null here for a view that is no inspection view; an empty string
    // would make it refuse the save.
    j["returnView"] = game.returnView.empty() ? json(nullptr) : json(game.returnView);
    return j.dump(1) + "\n";
}

std::optional<SavedGame> readSavedGame(std::string_view text, std::string_view mark) {
    // With exceptions off, broken text gives a discarded value, which is no object and so ends
    // here.
    const json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    // A missing field reads as null, so the type checks below refuse it; only `returnView` may be
    // null. The static keeps the returned reference valid.
    auto field = [&](const char* name) -> const json& {
        static const json none;
        auto it = j.find(name);
        return it == j.end() ? none : *it;
    };
    if (field("kind") != kKind || field("layout") != kLayout) return std::nullopt;
    if (!field("mark").is_string() || field("mark").get<std::string>() != mark) return std::nullopt;

    SavedGame g;
    g.mark = std::string(mark);
    const json& flags = field("flags");
    if (!isStringArray(flags)) return std::nullopt;
    for (const json& f : flags) {
        std::string name = f.get<std::string>();
        if (!MyVar::flag(name) || std::count(g.flags.begin(), g.flags.end(), name))
            return std::nullopt;
        g.flags.push_back(std::move(name));
    }
    const json& placed = field("placed");
    if (!placed.is_object()) return std::nullopt;
    for (const auto& [slot, item] : placed.items()) {
        if (!MyVar::flag(slot) || !item.is_string() || !isBarItem(item.get<std::string>()))
            return std::nullopt;
        g.placed[slot] = item.get<std::string>();
    }
    const json& bar = field("bar");
    if (!isStringArray(bar)) return std::nullopt;
    std::set<std::string> held;
    for (const json& i : bar) {
        std::string name = i.get<std::string>();
        // `insert` reports a name already held; a repeated item would enter the bar row twice.
        if (!isBarItem(name) || !held.insert(name).second) return std::nullopt;
        g.bar.push_back(std::move(name));
    }
    // Six items allow a scroll of 0 to 2, three only 0. The size becomes an int first, as an
    // unsigned 3 - 4 would wrap round.
    const int furthest = std::max(0, int(g.bar.size()) - kHeldRow);
    auto scroll = wholeIn(field("scroll"), 0, furthest);
    auto clock = wholeIn(field("clock"), 0, kMaxClock);
    if (!scroll || !clock) return std::nullopt;
    g.scroll = *scroll;
    g.clock = *clock;

    const json& view = field("view");
    if (!view.is_string() || !viewFrame(view.get<std::string>())) return std::nullopt;
    g.view = view.get<std::string>();
    const json& back = field("returnView");
    if (isInspectionView(g.view)) {
        // An inspection view closes to a view that is none.
        if (!back.is_string() || !viewFrame(back.get<std::string>()) ||
            isInspectionView(back.get<std::string>()))
            return std::nullopt;
        g.returnView = back.get<std::string>();
    } else if (!back.is_null()) {
        return std::nullopt;
    }
    return g;
}
