// A game in progress as it is kept between runs: the store's flags, what went into the
// first-free slots, the bar's items in order and how far the row is scrolled, the clock, the
// view shown (and, on an inspection view, the view it returns to), and the mark of the library
// it was played with. What every entry rebuilds (lock wheels, a floating crayon, a stroke, an
// overlay or dialog) is not in it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SavedGame {
    std::vector<std::string> flags;            // the flags that are set, by name
    std::map<std::string, std::string> placed; // MyVar::placed
    std::vector<std::string> bar;              // the held items, in order
    int scroll = 0;                            // items scrolled out of the window on the left
    int clock = 0;                             // MyVar::gcount
    std::string view = "main";
    std::string returnView; // on an inspection view: the view it closes to (MyVar::cframe)
    std::string mark;       // the library it was played with

    // What a change of counts as progress: the flags, the slots and the bar.
    std::string progress() const;
    bool operator==(const SavedGame&) const = default;
};

// The file's text.
std::string savedGameText(const SavedGame& game);

// The game the text holds, when it is one of this game's saves made with the library of
// `mark`: JSON of the right shape, naming only flags, items and views the game knows, the
// scroll within the row. Nothing for anything else.
std::optional<SavedGame> readSavedGame(std::string_view text, std::string_view mark);

// The play screen's frame of a view label ("main" 2, "fN" N + 2), nothing for another label.
std::optional<int> viewFrame(std::string_view label);
// The label of a view's frame; "" for a frame that is no view.
std::string viewLabel(int frame);
// Whether a view is an inspection view (it opens from a bar item and closes to another view).
bool isInspectionView(std::string_view label);
