// Names for the rows of a table of cases, so that a case that fails says which it is.
//
//   INSTANTIATE_TEST_SUITE_P(Table, Locks, ::testing::ValuesIn(kLocks), cases::byName);
//
// A row is named by its `name` or `label`, or by a `nameOf(row)` beside it in its own file
// where the name is made of other fields (the view and the item of a drop, the parts of a
// combined table's row); a plain string or number names itself. The name becomes a test's name:
// kept as it is when it is one already, otherwise its words run together, each capitalised
// ("rotated and scaled" is "RotatedAndScaled").
//
// A file whose rows are printed in failure messages says `using cases::PrintTo;` in the
// namespace of its rows: gtest then prints a row as its name instead of its bytes.
#pragma once

#include <cctype>
#include <concepts>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace cases {

// Letters, digits and underscores only, as gtest takes for the name of a case.
inline std::string testName(std::string_view text) {
    auto fits = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    bool already = !text.empty();
    for (char c : text)
        already = already && fits(c);
    if (already) return std::string(text);
    std::string name;
    bool start = true;
    for (char c : text) {
        if (!fits(c)) {
            start = true;
            continue;
        }
        name += start ? char(std::toupper(static_cast<unsigned char>(c))) : c;
        start = false;
    }
    return name;
}

template <class Row>
concept HasNameOf = requires(const Row& r) {
    { nameOf(r) } -> std::convertible_to<std::string>;
};
template <class Row>
concept HasName = requires(const Row& r) {
    std::string(r.name);
};
template <class Row>
concept HasLabel = requires(const Row& r) {
    std::string(r.label);
};

// The row's name as its table writes it.
template <class Row> std::string caseName(const Row& row) {
    if constexpr (HasNameOf<Row>)
        return nameOf(row);
    else if constexpr (HasName<Row>)
        return std::string(row.name);
    else if constexpr (HasLabel<Row>)
        return std::string(row.label);
    else if constexpr (std::is_arithmetic_v<Row>)
        return std::to_string(row);
    else
        return std::string(row);
}

// The fourth argument of INSTANTIATE_TEST_SUITE_P.
inline constexpr auto byName = [](const auto& info) { return testName(caseName(info.param)); };

// Rows, and the enums that a combined table's rows are made of.
template <class Row>
concept NamedRow = (std::is_class_v<Row> && (HasNameOf<Row> || HasName<Row> || HasLabel<Row>)) ||
                   (std::is_enum_v<Row> && HasNameOf<Row>);

template <NamedRow Row> void PrintTo(const Row& row, std::ostream* os) {
    *os << caseName(row);
}

} // namespace cases
