// The library's index: for each JSON file of the library folder, its size, its mark and its
// outline, written by tools/make_library_index from the files, which stay what people edit.
// At start-up a file whose size and mark match its entry takes its outline from the index
// instead of being read for one; any other file (edited since, or new) is outlined as before.
#pragma once

#include "engine/core/library_outline.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The index's file, beside the JSON files in the library folder.
inline constexpr const char* kLibraryIndexFile = "library.index";

struct IndexEntry {
    std::string_view file; // the file's name in the library folder
    size_t size = 0;
    uint64_t mark = 0; // markOf the file's bytes
    FileOutline outline;
};
// The entries in the index's order, each file once. Names are views into the index's text.
using LibraryIndex = std::vector<IndexEntry>;

// The entry of the file named `file`, or null.
IndexEntry* findIndexEntry(LibraryIndex& index, std::string_view file);

// The index of the *.json files of `libraryFolder`, as the text of its file. A file not plain
// enough to outline has no entry (the loader parses it at once). Throws LibraryError when a
// file cannot be read.
std::string writeLibraryIndex(const std::string& libraryFolder);

// The entries of an index's text, viewing into it (the text must outlive them); a text that is
// no index, or any line of it that cannot be read, gives no entries at all, so that every file
// is outlined as it is read.
LibraryIndex readLibraryIndex(std::string_view text);

} // namespace eng
