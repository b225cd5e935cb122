// What the bar must hold: every carried object is either in the bar or used up. Objects of
// one group share their flags (the first free flag of the group is set whichever of them is
// placed), so they are counted together.
#pragma once

#include "state/MyVar.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

struct BarGroup {
    std::vector<const char*> items, taken, used;
};

inline const std::vector<BarGroup>& barGroups() {
    static const std::vector<BarGroup> groups = {
        {{"Key1"}, {"key1_taken"}, {"key1_hitted"}},
        {{"Polygon1"}, {"polygon1_taken"}, {"polygon1_hitted"}},
        {{"Polygon2"}, {"polygon2_taken"}, {"polygon2_hitted"}},
        {{"Square1"}, {"square1_taken"}, {"square1_hitted"}},
        {{"Square2"}, {"square2_taken"}, {"square2_hitted"}},
        {{"Square3"}, {"square3_taken"}, {"square3_hitted"}},
        {{"Letter1"}, {"letter1_taken"}, {"letter1_hitted"}},
        {{"Letter2"}, {"letter2_taken"}, {"letter2_hitted"}},
        {{"Letter3"}, {"letter3_taken"}, {"letter3_hitted"}},
        {{"Circle1"}, {"circle1_taken"}, {"circle_hitted"}},
        {{"Crayons"}, {"crayons_taken"}, {"crayons_hitted"}},
        {{"Paper4"}, {"paper4_taken"}, {"paper4_hitted"}},
        {{"Round1"}, {"round1_taken"}, {"round1_hitted"}},
        {{"Round2"}, {"round2_taken"}, {"round2_hitted"}},
        {{"Round3"}, {"round3_taken"}, {"round3_hitted"}},
        {{"Wheel1", "Wheel2"},
         {"wheel1_taken", "wheel2_taken"},
         {"wheel1_hitted", "wheel2_hitted"}},
        {{"Symbol1", "Symbol2", "Symbol3"},
         {"symbol1_taken", "symbol2_taken", "symbol3_taken"},
         {"symbol1_hitted", "symbol2_hitted", "symbol3_hitted"}},
        {{"Ziboicon1", "Ziboicon2", "Ziboicon3"},
         {"ziboicon1_taken", "ziboicon2_taken", "ziboicon3_taken"},
         {"ziboicon1_hitted", "ziboicon2_hitted", "ziboicon3_hitted"}},
    };
    return groups;
}

// What is wrong with the bar `held` against the store: an item listed twice, or a group
// whose taken objects are not all either used or held. Empty when the bar is right. With
// `groupsToo` false only the doubles are looked for (a pick-up may be on its way in).
inline std::string barProblem(const std::vector<std::string>& held, bool groupsToo = true) {
    std::set<std::string> unique;
    for (const std::string& item : held)
        if (!unique.insert(item).second) return item + " listed twice in the bar";
    if (!groupsToo) return "";
    for (const BarGroup& g : barGroups()) {
        int taken = 0, used = 0, inBar = 0;
        for (const char* f : g.taken)
            taken += MyVar::isSet(f);
        for (const char* f : g.used)
            used += MyVar::isSet(f);
        for (const char* i : g.items)
            inBar += int(unique.count(i));
        if (taken != used + inBar)
            return std::string(g.items[0]) + (taken > used + inBar ? " lost" : " doubled") +
                   ": taken " + std::to_string(taken) + ", used " + std::to_string(used) +
                   ", in the bar " + std::to_string(inBar);
    }
    return "";
}

// What is wrong with the store's record of which object went into which slot of a group that
// fills its first free slot: a slot filled without a record or recorded while empty, an object
// not of the group, or one placed twice or still held in `held`. Empty when all is well.
inline std::string placedProblem(const std::vector<std::string>& held) {
    size_t recorded = 0;
    for (const BarGroup& g : barGroups()) {
        if (g.items.size() < 2) continue;
        std::set<std::string> placed;
        for (const char* slot : g.used) {
            auto entry = MyVar::placed.find(slot);
            bool known = entry != MyVar::placed.end();
            if (known != MyVar::isSet(slot))
                return std::string(slot) + (known ? " records an object but is empty"
                                                  : " is filled but records no object");
            if (!known) continue;
            ++recorded;
            const std::string& item = entry->second;
            if (std::none_of(g.items.begin(), g.items.end(),
                             [&](const char* i) { return item == i; }))
                return std::string(slot) + " holds " + item + ", not one of its group";
            if (!placed.insert(item).second) return item + " placed twice";
            if (std::find(held.begin(), held.end(), item) != held.end())
                return item + " placed in " + slot + " and still in the bar";
        }
    }
    if (recorded != MyVar::placed.size()) return "a slot recorded that takes only one object";
    return "";
}
