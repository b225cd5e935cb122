// Marks of the library's bytes: 64 bits that change with any change of them, quick enough to
// take of every file at start-up (in the manner of xxHash64, eight bytes a step in four lanes).
// A mark tells art apart (a saved game of other art, an index written from other files); it is
// no guard against a file made to match one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

uint64_t markOf(std::string_view bytes);
std::string markText(uint64_t mark); // 16 lower-case hex digits

} // namespace eng
