/*
 * Builds the candidate paths without touching the disk, then probes them in order, so the first
 * one holding a library folder wins.
 */
#include "app/asset_folder.h"

#include <filesystem>

namespace fs = std::filesystem;

std::vector<std::string> assetFolderCandidates(const std::string& programDir) {
    const fs::path dir = programDir;
    return {(dir / ".." / "share" / "escape-room").lexically_normal().string(),
            (dir / "share" / "escape-room").lexically_normal().string()};
}

std::optional<std::string> findAssetFolder(const std::string& programDir) {
    for (const std::string& dir : assetFolderCandidates(programDir)) {
        // With ec, a path that cannot be examined counts as no folder instead of throwing.
        std::error_code ec;
        if (fs::is_directory(fs::path(dir) / "library", ec)) return dir;
    }
    return std::nullopt;
}
