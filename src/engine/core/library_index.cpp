/*
 * Writes the library index as lines of tab-separated fields and reads such text back. After a
 * header line, each "file" line opens an entry with name, size and mark, and the "d", "p" and "a"
 * lines that follow add definitions, placements and own-art counts to the entry opened last, so
 * line order carries meaning. The writer leaves out a file it cannot outline or whose names would
 * break the format. The reader is all or nothing: one line it cannot accept discards every entry.
 * A change to the line format has to be made in both.
 */
#include "engine/core/library_index.h"

#include "engine/core/assets.h"
#include "engine/core/library_limits.h"
#include "engine/core/library_mark.h"
#include "engine/core/safe_io.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <vector>

namespace eng {

namespace {

namespace fs = std::filesystem;

// The reader compares its first line with this whole text, so an index with any other header
// yields no entries.
constexpr std::string_view kHeader = "escape-room library index 1";

// A name the index can hold: its fields are split at tabs and lines.
bool writable(std::string_view name) {
    return name.find_first_of("\t\n") == std::string_view::npos;
}

// One name that cannot be held costs the file its whole entry, since a partial outline would pass
// for a complete one.
bool writable(const FileOutline& o) {
    for (auto d : o.defines)
        if (!writable(d)) return false;
    for (auto& [from, to] : o.places)
        if (!writable(from) || !writable(to)) return false;
    return true;
}

// The fields of one line, split at tabs: at most four, and their count (5 for a line of more).
struct Fields {
    std::string_view at[4];
    size_t count = 0;
};

Fields fields(std::string_view line) {
    Fields out;
    for (;;) {
        // Four fields are stored and text still remains, so the line has too many. The count of 5
        // matches no kind of line, which makes the reader refuse it.
        if (out.count == 4) {
            out.count = 5;
            return out;
        }
        const size_t tab = line.find('\t');
        // Empty fields count: "d" followed by a tab gives two fields, the second empty, and an
        // empty line gives one.
        out.at[out.count++] = line.substr(0, tab);
        if (tab == std::string_view::npos) return out;
        line.remove_prefix(tab + 1);
    }
}

template <class T> bool number(std::string_view s, T* out, int base = 10) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out, base);
    // The whole text must be digits of the base: "12x" stops before the end and is refused, as is
    // a number too large for T.
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

} // namespace

std::string writeLibraryIndex(const std::string& libraryFolder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // If the folder cannot be opened, ec is set and the loop has nothing to visit; the check after
    // it then throws.
    for (auto& e : fs::directory_iterator(libraryFolder, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    if (ec) throw LibraryError(libraryFolder + ": cannot be read: " + ec.message());
    // Directory order is unspecified; sorting makes the same files give the same text.
    std::sort(files.begin(), files.end());
    std::string out = std::string(kHeader) + "\n";
    for (auto& f : files) {
        std::string why;
        auto text = readRegularFile(f.string(), limits::kFileBytes, &why);
        if (!text) throw LibraryError(f.string() + ": cannot be read: " + why);
        FileOutline o;
        const std::string name = f.filename().string();
        if (!outlineDocument(*text, &o) || !writable(name) || !writable(o)) continue;
        // The reader takes these fields by position, and needs this line ahead of the file's other
        // lines.
        out += "file\t" + name + "\t" + std::to_string(text->size()) + "\t" +
               markText(markOf(*text)) + "\n";
        for (auto d : o.defines)
            out.append("d\t").append(d).append("\n");
        for (auto& [from, to] : o.places)
            out.append("p\t").append(from).append("\t").append(to).append("\n");
        for (auto& [symbol, spans] : o.ownArt)
            out.append("a\t").append(symbol).append("\t" + std::to_string(spans) + "\n");
    }
    return out;
}

// The pointer leads into the vector, so adding an entry may invalidate it.
IndexEntry* findIndexEntry(LibraryIndex& index, std::string_view file) {
    for (auto& e : index)
        if (e.file == file) return &e;
    return nullptr;
}

LibraryIndex readLibraryIndex(std::string_view text) {
    LibraryIndex index;
    IndexEntry* entry = nullptr;
    bool header = true;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        if (eol == std::string_view::npos) return {}; // cut short
        const std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol + 1);
        if (header) {
            if (line != kHeader) return {};
            header = false;
            continue;
        }
        const Fields l = fields(line);
        // Since f[0] is the kind, the values start at f[1].
        const std::string_view kind = l.at[0], *f = l.at;
        if (kind == "file" && l.count == 4) {
            // A file named twice makes the whole index invalid, rather than letting one entry win.
            if (findIndexEntry(index, f[1])) return {};
            entry = &index.emplace_back();
            entry->file = f[1];
            // Size is decimal; the mark must be exactly 16 hexadecimal digits, so a shortened one
            // is refused even though it would parse.
            if (!number(f[2], &entry->size) || f[3].size() != 16 || !number(f[3], &entry->mark, 16))
                return {};
        } else if (!entry) {
            // An outline line came before any "file" line, so it has no entry to belong to.
            return {};
        } else if (kind == "d" && l.count == 2) {
            entry->outline.defines.push_back(f[1]);
        } else if (kind == "p" && l.count == 3) {
            entry->outline.places.emplace_back(f[1], f[2]);
        } else if (kind == "a" && l.count == 3) {
            uint64_t spans = 0;
            auto& ownArt = entry->outline.ownArt;
            // by name, each once, as an outline holds them
            if (!number(f[2], &spans) || (!ownArt.empty() && ownArt.back().first >= f[1]))
                return {};
            ownArt.emplace_back(f[1], spans);
        } else {
            // Reached by an unknown kind, or by a known one with the wrong number of fields.
            return {};
        }
    }
    // Empty text never enters the loop and ends here.
    if (header) return {};
    return index;
}

} // namespace eng
