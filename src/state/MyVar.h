// The one store of game progress: process-wide fields read and written by name.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every progress flag, once. Each X(name) is a Boolean, false at start and after resetch().
#define MYVAR_FLAGS(X)                                                                             \
    X(close1)                                                                                      \
    X(close2)                                                                                      \
    X(close3)                                                                                      \
    X(close4)                                                                                      \
    X(close5)                                                                                      \
    X(close6)                                                                                      \
    X(close7)                                                                                      \
    X(close8)                                                                                      \
    X(close9) X(close10) X(close11) X(close12) X(close13) X(close14) X(close15) X(close16) X(      \
        close17) X(close18) X(key1_taken) X(polygon1_taken) X(polygon2_taken) X(square1_taken)     \
        X(square2_taken) X(square3_taken) X(letter1_taken) X(letter2_taken) X(letter3_taken) X(    \
            ziboicon1_taken) X(ziboicon2_taken) X(ziboicon3_taken) X(symbol1_taken)                \
            X(symbol2_taken) X(symbol3_taken) X(circle1_taken) X(box1_taken) X(paper1_taken) X(    \
                paper2_taken) X(paper3_taken) X(paper4_taken) X(wheel1_taken) X(wheel2_taken)      \
                X(book1_taken) X(round1_taken) X(round2_taken) X(round3_taken) X(crayons_taken) X( \
                    key1_hitted) X(polygon1_hitted) X(polygon2_hitted) X(letter1_hitted)           \
                    X(letter2_hitted) X(letter3_hitted) X(square1_hitted) X(square2_hitted) X(     \
                        square3_hitted) X(circle_hitted) X(box1_hitted) X(paper1_hitted)           \
                        X(paper2_hitted) X(paper3_hitted) X(paper4_hitted) X(book1_hitted) X(      \
                            wheel1_hitted) X(wheel2_hitted) X(symbol1_hitted) X(symbol2_hitted)    \
                            X(symbol3_hitted) X(crayons_hitted) X(round1_hitted) X(round2_hitted)  \
                                X(round3_hitted) X(ziboicon1_hitted) X(ziboicon2_hitted) X(        \
                                    ziboicon3_hitted) X(Polygons_hitted) X(Letters_hitted)         \
                                    X(Squares_hitted) X(Wheels_hitted) X(Symbols_hitted) X(        \
                                        Rounds_hitted) X(Ziboicons_hitted) X(Colorclues_hitted)    \
                                        X(Polygons1_hitted) X(Letters1_hitted) X(                  \
                                            Squares1_hitted) X(Wheels1_hitted) X(Symbols1_hitted)  \
                                            X(Rounds1_hitted) X(Check_1) X(Check_2) X(Check_3) X(  \
                                                Check_4) X(Check_5) X(Line_Done) X(circle1_hitted) \
                                                X(box_1_hitted) X(book_1_hitted) X(Move1) X(Move2) \
                                                    X(Move3) X(Move4) X(Move5) X(Move6)            \
                                                        X(Clue1_check) X(Clue2_check)              \
                                                            X(Clue3_check) X(Clue4_check)          \
                                                                X(Clue5_check) X(Check1) X(Check2) \
                                                                    X(Check3) X(Check4) X(Check5)  \
                                                                        X(LineDone) X(Yfruit)      \
                                                                            X(Vfruit) X(Rfruit)    \
                                                                                X(Ofruit) X(crt1)

struct MyVar {
#define MYVAR_DECLARE(name) static inline bool name = false;
    MYVAR_FLAGS(MYVAR_DECLARE)
#undef MYVAR_DECLARE

    // Frame number of the view shown when an inspection view opened; no value until then.
    static inline std::optional<int> cframe;
    // An inventory item is being dragged.
    static inline bool IsClick = false;
    // Seconds counted by the game clock in this game.
    static inline int gcount = 0;
    // Which object went into each slot that takes any of several (the first free one): the
    // slot's placed flag to the bar item dropped there, {"symbol1_hitted": "Symbol2"}.
    static inline std::map<std::string, std::string> placed;

    // Clears every progress flag, the drag flag and what went into the slots; cframe and
    // gcount stay.
    static void resetch();

    // Every Boolean flag by name, in declaration order (for the headless state dump).
    struct FlagRef {
        const char* name;
        bool* value;
    };
    static const std::vector<FlagRef>& flags();
    // The flag of that name, or nullptr when there is none (tables name flags as text).
    static bool* flag(std::string_view name);
    // Whether the flag of that name is set; no name, or an unknown one, is never set.
    static bool isSet(const char* name);
    // The flag of that name to read and write; an unknown name (which the table tests rule
    // out) gets a scratch flag that nothing reads, rather than a crash.
    static bool& at(std::string_view name);
};
