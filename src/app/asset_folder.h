// Where the game finds its asset folder when none is given: beside the program itself, never
// through a path fixed when it was built, so an installed or copied game runs wherever it is.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The folders looked at, in order, for a program in `programDir`: the installed layout
// (PREFIX/bin/escape-room beside PREFIX/share/escape-room), then a folder share/escape-room
// beside the program (the build tree, where the build links it to the source's assets).
std::vector<std::string> assetFolderCandidates(const std::string& programDir);

// The first of those that holds a library folder; nothing when none does.
std::optional<std::string> findAssetFolder(const std::string& programDir);
