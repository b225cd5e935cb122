// The outline of a library document, read without building it: the symbols it defines and what
// each places, which is all the loader needs to check a file it leaves to be parsed later.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

struct FileOutline {
    std::vector<std::string> defines;                        // in the file's order
    std::vector<std::pair<std::string, std::string>> places; // (placing, placed), a span each
    std::map<std::string, uint64_t> ownArt; // symbol -> its spans with a shape or text of their own
    bool operator==(const FileOutline&) const = default;
};

// Reads the outline of document `text` into `out` (which starts empty). Returns false when
// the document holds anything besides symbols, or is not plain enough to be sure (the file is
// then parsed at once). One pass over the text, no copies but the names it keeps: a text with
// escapes (a line break, an ellipsis) is stepped over, while a name or a key written with an
// escape leaves the file to the parser, so what the outline records is what the parser reads.
bool outlineDocument(std::string_view text, FileOutline* out);

} // namespace eng
