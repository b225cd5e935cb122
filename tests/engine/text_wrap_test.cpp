// Text wrapped to a width for the device panels: breaks at spaces, cuts inside words that are
// wider than a line, never splits a character, and ends in an ellipsis when lines run out; an
// address of any length (8,000 characters, a megabyte) gives the same few lines.
#include "engine/platform/panel_kit.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cases::PrintTo; // rows print as their names

using Lines = std::vector<std::string>;
using eng::panel::measure;
using eng::panel::wrap;

const std::string kEllipsis = "\u2026";

eng::TextStyle smallText() {
    return eng::panel::styleOf(13, 0x000000, false, 0);
}

double widthOf(const std::string& s) {
    return measure(s, smallText());
}

bool endsWithEllipsis(const std::string& s) {
    return s.size() >= kEllipsis.size() &&
           s.compare(s.size() - kEllipsis.size(), kEllipsis.size(), kEllipsis) == 0;
}

struct WrapCase {
    const char* label;
    std::string text;
    std::string widthOfText; // the line width: as wide as this text
    size_t maxLines;
    Lines want;
};

class Wraps : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wraps, GiveTheirLines) {
    const WrapCase& c = GetParam();
    double width = c.widthOfText.empty() ? 0.5 : widthOf(c.widthOfText);
    EXPECT_EQ(wrap(c.text, smallText(), width, c.maxLines), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Wraps,
    ::testing::Values(
        WrapCase{"FitsOnOneLine", "aaa bbb", "aaa bbb", 3, {"aaa bbb"}},
        WrapCase{"BreaksAtASpace", "aaa bbb ccc", "aaa bbb", 3, {"aaa bbb", "ccc"}},
        WrapCase{"RunsOfSpacesCollapse", "  aaa \t  bbb  ", "aaa bbb", 3, {"aaa bbb"}},
        WrapCase{"NewLinesStartLines", "aaa\nbbb\n\nccc", "aaa bbb", 5, {"aaa", "bbb", "ccc"}},
        WrapCase{
            "AWordWiderThanALineIsCut", "x aaaaaaaaaa", "aaaa", 5, {"x", "aaaa", "aaaa", "aa"}},
        WrapCase{"CharactersAreNeverSplit",
                 "\u00e9\u00e9\u00e9\u00e9\u00e9",
                 "\u00e9\u00e9",
                 5,
                 {"\u00e9\u00e9", "\u00e9\u00e9", "\u00e9"}},
        WrapCase{"NothingFitsOneCharacterALine", "abc", "", 5, {"a", "b", "c"}},
        WrapCase{"TooManyLinesEndInAnEllipsis",
                 "aaa bbb ccc ddd",
                 "aaa bbb" + kEllipsis,
                 1,
                 {"aaa bbb" + kEllipsis}},
        WrapCase{"NoLinesAllowed", "aaa", "aaa", 0, {}}, WrapCase{"Empty", "", "aaa", 3, {}}),
    cases::byName);

struct LongText {
    const char* label;
    std::string text;
};

class LongTexts : public ::testing::TestWithParam<LongText> {};

// The panel's address line: 416 units wide, two lines at most.
TEST_P(LongTexts, GiveTwoFullLinesAndAnEllipsis) {
    const std::string& text = GetParam().text;
    const double width = 416;
    Lines lines = wrap(text, smallText(), width, 2);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_LE(widthOf(line), width + 1e-6) << line;
    ASSERT_TRUE(endsWithEllipsis(lines[1])) << lines[1];
    std::string shown = lines[0] + lines[1].substr(0, lines[1].size() - kEllipsis.size());
    EXPECT_EQ(text.compare(0, lines[0].size(), lines[0]), 0) << "the text, from its start";
    EXPECT_GT(shown.size(), lines[0].size());
    // The first line is cut where the next character would overflow it.
    std::string longer = text.substr(0, lines[0].size() + 1);
    if (text[lines[0].size()] != ' ') {
        EXPECT_GT(widthOf(longer), width);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LongTexts,
    ::testing::Values(LongText{"Address8000", "https://apps.test/" + std::string(8000, 'q')},
                      LongText{"AddressOfAMegabyte",
                               "https://apps.test/" + std::string(1 << 20, 'w')},
                      LongText{"AMegabyteOfWords",
                               [] {
                                   std::string s;
                                   while (s.size() < (1u << 20))
                                       s += "many words ";
                                   return s;
                               }()}),
    cases::byName);

// Text that measures nothing (bytes that are not UTF-8, zero-width characters) fits any width,
// yet still gives short lines: no line holds more than 4 KB.
TEST(UnmeasurableText, GivesShortLinesAndAnEllipsis) {
    std::string zeroWidth;
    while (zeroWidth.size() < (1u << 20))
        zeroWidth += "\u200b";
    const std::string texts[] = {std::string(1 << 20, '\xff'), std::string(1 << 20, '\x80'),
                                 zeroWidth};
    for (const std::string& text : texts) {
        Lines lines = wrap(text, smallText(), 416, 2);
        ASSERT_EQ(lines.size(), 2u);
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), 4096u + kEllipsis.size());
        EXPECT_TRUE(endsWithEllipsis(lines[1]));
    }
}

} // namespace
