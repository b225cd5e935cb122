// UTF-8 as it may be written: no overlong forms, no surrogates (U+D800..U+DFFF), nothing beyond
// U+10FFFF. Text from outside is checked or mended with these before it is shown, written out
// or handed on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// Bytes of the valid character that `text` starts with; 0 when it starts with none (a byte that
// begins no character, an overlong form, a surrogate, a sequence cut short) or is empty.
size_t utf8CharLength(std::string_view text);

bool isValidUtf8(std::string_view text);

// `text` with each byte that belongs to no valid character replaced by U+FFFD.
std::string repairUtf8(std::string_view text);

} // namespace eng
