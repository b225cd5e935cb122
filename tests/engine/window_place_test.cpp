// Where the window opens: the remembered place read back from its file's text (and nothing
// from text the game did not write), and the place chosen from what is remembered, what the
// command line asks and the displays there are now.
#include "engine/run/window_place.h"

#include <gtest/gtest.h>

namespace {

using eng::PlaceRequest;
using eng::ScreenArea;
using eng::WindowPlace;

// The code under test works on plain values, so no window is opened. The first tests turn places
// into text and back, where parsing gives an empty optional for text it rejects; the text is
// assembled field by field from strings, so one field can be spoiled while the others stay valid.
// The last test runs a table of remembered places, requests and display areas through
// chooseWindowPlace and compares the result with the place expected. Results are compared field by
// field and put into words for failure messages.
std::string placeText(const std::string& x, const std::string& y, const std::string& w,
                      const std::string& h, const std::string& full = "0") {
    return "x=" + x + "\ny=" + y + "\nwidth=" + w + "\nheight=" + h + "\nfullscreen=" + full + "\n";
}

// Compares all five fields. A field added to WindowPlace has to be added here too, or the tests
// will not notice when it differs.
bool same(const WindowPlace& a, const WindowPlace& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           a.fullscreen == b.fullscreen;
}

// Gives text such as "700x420 at 37,55", with "full screen" added when the flag is set.
std::string show(const WindowPlace& p) {
    return std::to_string(p.width) + "x" + std::to_string(p.height) + " at " + std::to_string(p.x) +
           "," + std::to_string(p.y) + (p.fullscreen ? " full screen" : "");
}

TEST(WindowPlaceFile, WhatTheGameWroteReadsBack) {
    // Negative coordinates are valid, as for a display to the left of the first. The limits
    // themselves are accepted, and so is a side of 1: the parser does not apply the minimum window
    // size, which chooseWindowPlace does.
    const WindowPlace places[] = {
        {37, 55, 700, 420, false},
        {-1920, -40, 1280, 768, true},
        {0, 0, 1, 1, false},
        {eng::kMaxWindowCoordinate, -eng::kMaxWindowCoordinate, eng::kMaxWindowSide,
         eng::kMaxWindowSide, true},
    };
    for (const WindowPlace& p : places) {
        SCOPED_TRACE(show(p));
        auto back = eng::parseWindowPlace(eng::formatWindowPlace(p));
        // Stops here on an empty result, because the next line reads the value.
        ASSERT_TRUE(back);
        EXPECT_TRUE(same(*back, p)) << show(*back);
    }
    // Lines in any order, ended by CR LF, with keys the game does not know.
    auto p = eng::parseWindowPlace("fullscreen=1\r\nmonitor=2\r\nheight=420\r\nwidth=700\r\n\r\n"
                                   "y=55\r\nx=37");
    // The text also has an empty line in the middle and no line end after x=37, and neither spoils
    // it.
    ASSERT_TRUE(p);
    EXPECT_TRUE(same(*p, {37, 55, 700, 420, true})) << show(*p);
}

TEST(WindowPlaceFile, AnyOtherTextIsNoPlace) {
    // One past the limit, used below with both signs; the limit itself is accepted in the test
    // above.
    const std::string big = std::to_string(eng::kMaxWindowCoordinate + 1);
    const std::string side = std::to_string(eng::kMaxWindowSide + 1);
    // A field must be present and hold a whole decimal number and nothing else, so a plus sign, a
    // space, a fraction or a hex prefix rejects the text. The twenty nines are too large even for
    // 64 bits. An unknown key is harmless, but a line without an equals sign is not. The zero byte
    // after 55 would be missed by code that stops at the end of a C string, and the last text is
    // given its length because it contains one as well.
    const std::string texts[] = {
        "",
        "x=37\ny=55\nwidth=700\nheight=420\n",         // no fullscreen
        "y=55\nwidth=700\nheight=420\nfullscreen=0\n", // no x
        placeText("37", "55", "700", "420", "2"),
        placeText("37", "55", "0", "420"),
        placeText("37", "55", "700", "-420"),
        placeText("37", "55", side, "420"),
        placeText(big, "55", "700", "420"),
        placeText("37", "-" + big, "700", "420"),
        placeText("99999999999999999999", "55", "700", "420"),
        placeText("37", "55", "700.5", "420"),
        placeText("37", "55", "+700", "420"),
        placeText("37", "55", " 700", "420"),
        placeText("37", "55", "700 ", "420"),
        placeText("0x25", "55", "700", "420"),
        placeText("37", "55", "", "420"),
        placeText("37", "55", "700", "420") + "a line without its equals sign\n",
        placeText("37", std::string("55") + '\0', "700", "420"),
        std::string("\xff\xfe\x00\x01", 4),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        auto p = eng::parseWindowPlace(text);
        // The message is evaluated only when the check fails, which is when p does hold a value.
        EXPECT_FALSE(p) << show(*p);
    }
}

// Two displays side by side, the primary one first, the second with a panel along its top.
const std::vector<ScreenArea> kTwo = {{0, 0, 1920, 1080}, {1920, 30, 1280, 994}};

// One row of the table; the rows are brace-initialised, so the order of these fields matters.
struct Choice {
    const char* label;
    // Empty when no place is remembered.
    std::optional<WindowPlace> remembered;
    PlaceRequest asked;
    std::vector<ScreenArea> displays;
    WindowPlace opens;
};

TEST(WindowPlaceChoice, FitsTheDisplaysAndHonoursTheCommandLine) {
    // The third field marks the size as asked for on the command line, the fourth asks for full
    // screen. With both false the size counts only when nothing is remembered.
    const PlaceRequest byDefault{1280, 768, false, false};
    // Centring halves the space left over: (1920 - 1280) / 2 = 320 and (1080 - 768) / 2 = 156. On
    // the 960 by 600 display the default shrinks by 960 / 1280 = 0.75 to 960 by 576, leaving 12
    // above. A size from the command line is not shrunk, so 4000 by 3000 centres at -1040, -960.
    const Choice cases[] = {
        {"nothing remembered: the default size, centred on the first display",
         std::nullopt,
         byDefault,
         kTwo,
         {320, 156, 1280, 768, false}},
        {"nothing remembered on a small display: the default scaled down to fit",
         std::nullopt,
         byDefault,
         {{0, 0, 960, 600}},
         {0, 12, 960, 576, false}},
        {"remembered on the first display",
         WindowPlace{37, 55, 700, 420, false},
         byDefault,
         kTwo,
         {37, 55, 700, 420, false}},
        {"remembered on the second display",
         WindowPlace{2000, 100, 700, 420, false},
         byDefault,
         kTwo,
         {2000, 100, 700, 420, false}},
        {"mostly on the second display: moved onto it",
         WindowPlace{1800, 500, 700, 420, false},
         byDefault,
         kTwo,
         {1920, 500, 700, 420, false}},
        {"under the second display's panel: moved below it",
         WindowPlace{2000, 0, 700, 420, false},
         byDefault,
         kTwo,
         {2000, 30, 700, 420, false}},
        {"hanging off the bottom right: moved in",
         WindowPlace{1500, 900, 700, 420, false},
         byDefault,
         {{0, 0, 1600, 1000}},
         {900, 580, 700, 420, false}},
        {"on no display: centred on the first",
         WindowPlace{-5000, 9000, 700, 420, false},
         byDefault,
         kTwo,
         {610, 330, 700, 420, false}},
        {"a display that is gone: centred on the first",
         WindowPlace{2000, 100, 700, 420, false},
         byDefault,
         {{0, 0, 1920, 1080}},
         {610, 330, 700, 420, false}},
        {"larger than its display: the display's size",
         WindowPlace{2000, 100, 5000, 5000, false},
         byDefault,
         kTwo,
         {1920, 30, 1280, 994, false}},
        {"smaller than a window may be: the minimum",
         WindowPlace{37, 55, 10, 10, false},
         byDefault,
         kTwo,
         {37, 55, eng::kMinWindowWidth, eng::kMinWindowHeight, false}},
        {"a display smaller than the minimum: the display's size",
         WindowPlace{0, 0, 10, 10, false},
         byDefault,
         {{0, 0, 200, 100}},
         {0, 0, 200, 100, false}},
        {"remembered full screen",
         WindowPlace{37, 55, 700, 420, true},
         byDefault,
         kTwo,
         {37, 55, 700, 420, true}},
        {"--size wins over the remembered size, the position kept",
         WindowPlace{37, 55, 700, 420, false},
         {640, 400, true, false},
         kTwo,
         {37, 55, 640, 400, false}},
        {"--size larger than the display is kept as it is",
         std::nullopt,
         {4000, 3000, true, false},
         kTwo,
         {-1040, -960, 4000, 3000, false}},
        {"--fullscreen wins over a remembered window",
         WindowPlace{37, 55, 700, 420, false},
         {1280, 768, false, true},
         kTwo,
         {37, 55, 700, 420, true}},
        {"no displays told: as if one of the asked size stood at the origin",
         std::nullopt,
         byDefault,
         {},
         {0, 0, 1280, 768, false}},
    };
    for (const Choice& c : cases) {
        SCOPED_TRACE(c.label);
        // A remembered window goes to the display that holds most of it and is moved just far
        // enough to fit. At x 1800 and 700 wide, 120 columns lie on the first display and 580 on
        // the second, so x becomes 1920. On a 1600 by 1000 display the furthest place for 700 by
        // 420 is 900, 580.
        WindowPlace p = eng::chooseWindowPlace(c.remembered, c.asked, c.displays);
        EXPECT_TRUE(same(p, c.opens)) << show(p) << ", not " << show(c.opens);
    }
}

} // namespace
