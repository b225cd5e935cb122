// The map of the room's views: the four walls in a row, the inspection views, each wall's
// hotspots and the close-ups they open, and the wall each close-up returns to. The play screen
// navigates by it; tools that walk the room read the same map.
#pragma once

#include <array>

namespace views {

inline constexpr std::array<const char*, 4> kWalls = {"main", "f1", "f2", "f3"};
inline constexpr std::array<const char*, 6> kInspection = {"f19", "f20", "f23",
                                                           "f27", "f30", "f34"};

struct Hotspot {
    const char* wall;
    const char* name;
    const char* target;
    const char* deadOnce; // the flag that leaves the hotspot dead; nullptr: always wired
};
inline constexpr Hotspot kHotspots[] = {
    {"main", "mv1", "f4", "key1_taken"},      {"main", "mv2", "f13", "square3_taken"},
    {"main", "mv3", "f16", "symbol1_taken"},  {"main", "mv4", "f24", "symbol3_taken"},
    {"main", "mv5", "f29", "paper3_taken"},   {"main", "mv6", "f37", nullptr},
    {"f1", "mv7", "f5", "polygon1_taken"},    {"f1", "mv8", "f8", "square2_taken"},
    {"f1", "mv9", "f14", "ziboicon1_taken"},  {"f1", "mv10", "f17", "circle1_taken"},
    {"f1", "mv11", "f22", "book1_taken"},     {"f1", "mv12", "f28", "round1_taken"},
    {"f1", "mv13", "f33", "paper4_taken"},    {"f2", "mv14", "f6", "polygon2_taken"},
    {"f2", "mv15", "f10", "letter1_taken"},   {"f2", "mv16", "f11", "letter2_taken"},
    {"f2", "mv17", "f18", "box1_taken"},      {"f2", "mv18", "f25", "ziboicon2_taken"},
    {"f2", "mv19", "f32", "crayons_taken"},   {"f2", "mv20", "f35", "round3_taken"},
    {"f3", "mv21", "f7", "square1_taken"},    {"f3", "mv22", "f12", "letter3_taken"},
    {"f3", "mv23", "f15", "Check1"},          {"f3", "mv24", "f21", "wheel1_taken"},
    {"f3", "mv25", "f26", "paper2_taken"},    {"f3", "mv26", "f31", "round2_taken"},
    {"f3", "mv27", "f36", "ziboicon3_taken"},
};
// Once the line is drawn, the line puzzle's hotspot opens the solved view instead.
inline constexpr Hotspot kLineSolved = {"f1", "mv8", "f9", "square2_taken"};

// Each close-up and the wall its down arrow returns to.
struct Closeup {
    const char* view;
    const char* wall;
};
inline constexpr Closeup kCloseups[] = {
    {"f4", "main"},  {"f5", "f1"},  {"f6", "f2"},  {"f7", "f3"},    {"f8", "f1"},  {"f9", "f1"},
    {"f10", "f2"},   {"f11", "f2"}, {"f12", "f3"}, {"f13", "main"}, {"f14", "f1"}, {"f15", "f3"},
    {"f16", "main"}, {"f17", "f1"}, {"f18", "f2"}, {"f21", "f3"},   {"f22", "f1"}, {"f24", "main"},
    {"f25", "f2"},   {"f26", "f3"}, {"f28", "f1"}, {"f29", "main"}, {"f31", "f3"}, {"f32", "f2"},
    {"f33", "f1"},   {"f35", "f2"}, {"f36", "f3"}, {"f37", "main"},
};

} // namespace views
