// The outline of a library document, read without building it: the symbols it defines and what
// each places, which is all the loader needs to check a file it leaves to be parsed later.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

// The names are views into the text the outline was read from (a library file, or the library's
// index): that text must outlive the outline.
struct FileOutline {
    std::vector<std::string_view> defines; // in the file's order
    // (placing, placed), a span each
    std::vector<std::pair<std::string_view, std::string_view>> places;
    // (symbol, its spans with a shape or text of their own), by name, each symbol once
    std::vector<std::pair<std::string_view, uint64_t>> ownArt;
    bool operator==(const FileOutline&) const = default;
};

// Reads the outline of document `text` into `out` (which starts empty). Returns false when
// the document holds anything besides symbols, or is not plain enough to be sure (the file is
// then parsed at once). One pass over the text, no copies: a text with escapes (a line
// break, an ellipsis) is stepped over, while a name or a key written with an
// escape leaves the file to the parser, so what the outline records is what the parser reads.
bool outlineDocument(std::string_view text, FileOutline* out);

} // namespace eng
