// Reading outside input without trusting it: files are read only when they are regular files
// of a bounded size (never a device, a FIFO or a folder), and text from files, scripts or
// servers is escaped and cut before it goes into a message.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The whole file when `path` names a regular file of at most `maxBytes` bytes; otherwise
// nothing, with the reason in `*error` (when given), for example "is not a regular file".
std::optional<std::string> readRegularFile(const std::string& path, size_t maxBytes,
                                           std::string* error = nullptr);

// `text` fit for a one-line message: control bytes and bytes that are not valid UTF-8 become
// \xNN, and text longer than `maxBytes` is cut, with the count of bytes left out.
std::string printable(std::string_view text, size_t maxBytes = 120);

// Whether `url` may be handed to a browser or a web view: an http or https address with a
// host, valid UTF-8 throughout, and no control bytes or spaces.
bool isWebUrl(std::string_view url);

} // namespace eng
