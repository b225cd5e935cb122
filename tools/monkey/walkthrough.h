// The walkthrough of the whole room as a table: each step with the flags that show it is
// done, what it needs (flags, and one of some items in the bar), the view it is played in
// and its input. The steps are in an order that finishes the game, so the first step not yet
// done always has what it needs unless something was lost.
//
// Input lines (paths below the play screen `gameAll.games`, items in the bar):
//   take ITEM       open the door in front of ITEM if it is shut, then tap ITEM
//   drop A|B        drag the first of those items in the bar onto the view's target
//   dial CLASS N..  turn the wheels of that lock, from m1, to those frames
//   stroke BOARD A B..  press node A of BOARD, move over the others, release on the last
//   tap PATH, press PATH, move PATH, release PATH, wait MS   as in a script
#pragma once

#include <vector>

struct WalkStep {
    const char* what;
    std::vector<const char*> done;  // all set: done
    std::vector<const char*> flags; // needed
    std::vector<const char*> items; // one of them must be in the bar; empty: none needed
    const char* view;
    bool fresh; // entered anew even when it is shown (a lock's wheels start again)
    std::vector<const char*> input;
};

inline const std::vector<WalkStep>& walkthrough() {
    // One step a line.
    // clang-format off
    static const std::vector<WalkStep> steps = {
        {"the key", {"key1_taken"}, {}, {}, "f4", false, {"take key1"}},
        {"the key in the cupboard", {"key1_hitted"}, {}, {"Key1"}, "f5", false, {"drop Key1", "wait 1600"}},
        {"the first polygon", {"polygon1_taken"}, {"key1_hitted"}, {}, "f5", false, {"take polygon1"}},
        {"the pentagon", {"polygon2_taken"}, {}, {}, "f6", false, {"take polygon2"}},
        {"the clock's letter", {"letter1_taken"}, {}, {}, "f10", false, {"take letter1"}},
        {"the side table's letter", {"letter2_taken"}, {}, {}, "f11", false, {"take letter2"}},
        {"the polygon on its board", {"polygon1_hitted"}, {}, {"Polygon1"}, "f7", false, {"drop Polygon1"}},
        {"the pentagon on its board", {"polygon2_hitted"}, {}, {"Polygon2"}, "f7", false, {"drop Polygon2", "wait 1200"}},
        {"the polygon board's square", {"square1_taken"}, {"Polygons_hitted"}, {}, "f7", false, {"take square1"}},
        {"the third letter", {"letter3_taken"}, {}, {}, "f12", false, {"take letter3"}},
        {"the first clue", {"Clue1_check"}, {}, {}, "f15", false, {}},
        {"the first letter on its board", {"letter1_hitted"}, {}, {"Letter1"}, "f13", false, {"drop Letter1"}},
        {"the second letter on its board", {"letter2_hitted"}, {}, {"Letter2"}, "f13", false, {"drop Letter2"}},
        {"the third letter on its board", {"letter3_hitted"}, {}, {"Letter3"}, "f13", false, {"drop Letter3", "wait 1200"}},
        {"the letter board's square", {"square3_taken"}, {"Letters_hitted"}, {}, "f13", false, {"take square3"}},
        {"the line puzzle", {"LineDone"}, {}, {}, "f8", true, {"stroke @Symbol42_358.mclip m1 m2 m3 m5 m2 m4 m5 m6 m9 m8 m7 m4 m8 m5 m9 m10 m6 m3 m1", "wait 1200"}},
        {"the line puzzle's square", {"square2_taken"}, {"LineDone"}, {}, "f9", false, {"take square2"}},
        {"the first square on its board", {"square1_hitted"}, {}, {"Square1"}, "f14", false, {"drop Square1"}},
        {"the second square on its board", {"square2_hitted"}, {}, {"Square2"}, "f14", false, {"drop Square2"}},
        {"the third square on its board", {"square3_hitted"}, {}, {"Square3"}, "f14", false, {"drop Square3", "wait 1200"}},
        {"the square board's icon", {"ziboicon1_taken"}, {"Squares_hitted"}, {}, "f14", false, {"take ziboicon1"}},
        {"the disc", {"circle1_taken"}, {}, {}, "f17", false, {"take circle1"}},
        {"the disc in its place", {"circle_hitted"}, {}, {"Circle1"}, "f18", false, {"drop Circle1", "wait 1600"}},
        {"the box", {"box1_taken"}, {"circle_hitted"}, {}, "f18", false, {"take box1"}},
        {"the box opened", {"box1_hitted"}, {}, {"Box1"}, "f19", false, {"drop Box1", "wait 1000"}},
        {"the box's symbol", {"symbol2_taken"}, {"box1_hitted"}, {}, "f19", false, {"take symbol2"}},
        {"the box's note", {"paper1_taken"}, {"box1_hitted"}, {}, "f19", false, {"take paper1"}},
        {"the safe", {"Check1"}, {"Clue1_check"}, {}, "f16", true, {"dial Symbol77_391 3 7 6 3 2", "wait 1500"}},
        {"the safe's symbol", {"symbol1_taken"}, {"Check1"}, {}, "f16", false, {"take symbol1"}},
        {"the blue note read", {"Clue2_check"}, {}, {"Paper1"}, "f20", false, {"drop Paper1", "wait 1200"}},
        {"the red box", {"Check2"}, {"Clue2_check"}, {}, "f21", true, {"dial Symbol92copy_415 10 11 7", "wait 1500"}},
        {"the red box's cog", {"wheel1_taken"}, {"Check2"}, {}, "f21", false, {"take wheel1"}},
        {"the book", {"book1_taken"}, {}, {}, "f22", false, {"take book1"}},
        {"the book opened", {"book1_hitted"}, {}, {"Book1"}, "f23", false, {"drop Book1", "wait 4200"}},
        {"the book's cog", {"wheel2_taken"}, {"book1_hitted"}, {}, "f23", false, {"take wheel2"}},
        {"a cog on its panel", {"wheel1_hitted"}, {}, {"Wheel1", "Wheel2"}, "f24", false, {"drop Wheel1|Wheel2"}},
        {"the other cog on its panel", {"wheel2_hitted"}, {}, {"Wheel1", "Wheel2"}, "f24", false, {"drop Wheel1|Wheel2", "wait 1200"}},
        {"the cog panel's symbol", {"symbol3_taken"}, {"Wheels_hitted"}, {}, "f24", false, {"take symbol3"}},
        {"a symbol on the suit panel", {"symbol1_hitted"}, {}, {"Symbol1", "Symbol2", "Symbol3"}, "f25", false, {"drop Symbol1|Symbol2|Symbol3"}},
        {"a second symbol on the suit panel", {"symbol2_hitted"}, {}, {"Symbol1", "Symbol2", "Symbol3"}, "f25", false, {"drop Symbol1|Symbol2|Symbol3"}},
        {"the last symbol on the suit panel", {"symbol3_hitted"}, {}, {"Symbol1", "Symbol2", "Symbol3"}, "f25", false, {"drop Symbol1|Symbol2|Symbol3", "wait 1200"}},
        {"the suit panel's icon", {"ziboicon2_taken"}, {"Symbols_hitted"}, {}, "f25", false, {"take ziboicon2"}},
        {"the green note", {"paper2_taken"}, {}, {}, "f26", false, {"take paper2"}},
        {"the green note read", {"Clue3_check"}, {}, {"Paper2"}, "f27", false, {"drop Paper2", "wait 1200"}},
        {"the teal box", {"Check3"}, {"Clue3_check"}, {}, "f28", true, {"dial hlhk_447 4 7", "wait 1500"}},
        {"the teal box's medallion", {"round1_taken"}, {"Check3"}, {}, "f28", false, {"take round1"}},
        {"the painting's note", {"paper3_taken"}, {}, {}, "f29", false, {"take paper3"}},
        {"the painting's note read", {"Clue4_check"}, {}, {"Paper3"}, "f30", false, {"drop Paper3", "wait 1200"}},
        {"the green-grey box", {"Check4"}, {"Clue4_check"}, {}, "f31", true, {"dial dzgxg_455 9 8 5", "wait 1500"}},
        {"the green-grey box's medallion", {"round2_taken"}, {"Check4"}, {}, "f31", false, {"take round2"}},
        {"the crayons", {"crayons_taken"}, {}, {}, "f32", false, {"take crayons"}},
        {"the card", {"paper4_taken"}, {}, {}, "f33", false, {"take paper4"}},
        {"the crayons laid out", {"crayons_hitted"}, {}, {"Crayons"}, "f34", false, {"drop Crayons"}},
        {"the card laid out", {"paper4_hitted"}, {}, {"Paper4"}, "f34", false, {"drop Paper4", "wait 2000"}},
        {"the banana painted", {"Yfruit"}, {"Colorclues_hitted"}, {}, "f34", true, {"tap box1.a1", "tap box1.a2", "wait 400"}},
        {"the grapes painted", {"Vfruit"}, {"Colorclues_hitted"}, {}, "f34", true, {"tap box1.b1", "tap box1.b2", "wait 400"}},
        {"the strawberry painted", {"Rfruit"}, {"Colorclues_hitted"}, {}, "f34", true, {"tap box1.c1", "tap box1.c2", "wait 400"}},
        {"the orange painted", {"Ofruit"}, {"Colorclues_hitted"}, {}, "f34", true, {"tap box1.d1", "tap box1.d2", "wait 400"}},
        {"the fifth clue", {"Clue5_check"}, {"Yfruit", "Vfruit", "Rfruit", "Ofruit"}, {}, "f34", false, {"tap clsbtn"}},
        {"the fruit lock", {"Check5"}, {"Clue5_check"}, {}, "f35", true, {"dial gjf_491 4 5 3 2", "wait 1500"}},
        {"the fruit lock's medallion", {"round3_taken"}, {"Check5"}, {}, "f35", false, {"take round3"}},
        {"the first medallion on its panel", {"round1_hitted"}, {}, {"Round1"}, "f36", false, {"drop Round1"}},
        {"the second medallion on its panel", {"round2_hitted"}, {}, {"Round2"}, "f36", false, {"drop Round2"}},
        {"the third medallion on its panel", {"round3_hitted"}, {}, {"Round3"}, "f36", false, {"drop Round3", "wait 1200"}},
        {"the medallion panel's icon", {"ziboicon3_taken"}, {"Rounds_hitted"}, {}, "f36", false, {"take ziboicon3"}},
        {"an icon on the exit door", {"ziboicon1_hitted"}, {}, {"Ziboicon1", "Ziboicon2", "Ziboicon3"}, "f37", false, {"drop Ziboicon1|Ziboicon2|Ziboicon3"}},
        {"a second icon on the exit door", {"ziboicon2_hitted"}, {}, {"Ziboicon1", "Ziboicon2", "Ziboicon3"}, "f37", false, {"drop Ziboicon1|Ziboicon2|Ziboicon3"}},
        {"the last icon on the exit door", {"ziboicon3_hitted"}, {}, {"Ziboicon1", "Ziboicon2", "Ziboicon3"}, "f37", false, {"drop Ziboicon1|Ziboicon2|Ziboicon3", "wait 7000"}},
    };
    // clang-format on
    return steps;
}
