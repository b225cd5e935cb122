/*
 * Hashes the regular files directly inside the library folder into one running 64-bit value. A
 * listing that fails or a file that cannot be read gives the empty mark, not a hash of part of the
 * library.
 */
#include "library_mark.h"

#include "engine/core/safe_io.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr size_t kMaxLibraryFileBytes = 64 << 20;

// 64-bit FNV-1a, continued over each piece.
void mix(uint64_t& h, std::string_view bytes) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
}

} // namespace

std::string libraryMark(const std::string& assetFolder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(fs::path(assetFolder) / "library", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    if (ec) return "";
    // Directory order is unspecified, so without the sort the same files could give different
    // marks.
    std::sort(files.begin(), files.end());
    uint64_t h = 0xcbf29ce484222325ull;
    for (const fs::path& f : files) {
        auto bytes = eng::readRegularFile(f.string(), kMaxLibraryFileBytes);
        if (!bytes) return "";
        const std::string name = f.filename().string();
        // The length before each piece keeps "ab" + "c" apart from "a" + "bc".
        for (std::string_view piece : {std::string_view(name), std::string_view(*bytes)}) {
            // A file named a.json goes in as "6:a.json", then the length and bytes of its content.
            mix(h, std::to_string(piece.size()) + ":");
            mix(h, piece);
        }
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}
