// The mark of the library a game is played with: a hash of the names and bytes of the files
// in the asset folder's `library`, so that a saved game is continued only with the art it was
// saved with.
#pragma once

#include <string>

// Sixteen hexadecimal digits; "" when the folder cannot be read.
std::string libraryMark(const std::string& assetFolder);
