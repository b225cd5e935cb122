// The bar's catalogue: the 29 items of `speedControl` in order (position k of the play screen's
// invArray holds kBarItems[k - 1]).
#pragma once

#include <algorithm>
#include <iterator>
#include <string_view>

inline constexpr const char* kBarItems[] = {
    "Key1",    "Polygon1",  "Polygon2",  "Square1",   "Square2",  "Square3", "Letter1", "Letter2",
    "Letter3", "Ziboicon1", "Ziboicon2", "Ziboicon3", "Symbol1",  "Symbol2", "Symbol3", "Circle1",
    "Box1",    "Paper1",    "Paper2",    "Paper3",    "Paper4",   "Wheel1",  "Wheel2",  "Book1",
    "Round1",  "Round2",    "Round3",    "Crayons",   "Colorclue"};

inline bool isBarItem(std::string_view name) {
    return std::any_of(std::begin(kBarItems), std::end(kBarItems),
                       [&](const char* item) { return name == item; });
}
