// The bounds the library loader holds authored art to. Each is far beyond what real art needs
// (the room's coordinates stay within a few thousand units, its deepest placement is eight
// symbols, its longest timeline 115 frames, its largest symbol about 2000 display objects), so that
// only a broken or hostile file meets them, and each keeps the numbers the renderer and the
// timelines compute with finite and exact.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng::limits {

// Coordinates and sizes: placement x and y, path data, rects, ellipses, gradient points and
// radii, stroke and text widths (|v| at most this; widths and radii also at least 0).
inline constexpr double kCoord = 1e6;
// Scale factors (negative ones mirror): |sx|, |sy| at most this.
inline constexpr double kScale = 1e4;
// Rotation in degrees: |rot| at most this (a tween may spin many turns).
inline constexpr double kRotation = 1e5;
// Alpha of placements, paths and gradient stops, and gradient stop offsets: 0 to 1.
inline constexpr double kUnitMax = 1;
// Text: font size (above 0) and line height (a multiple of the size, above 0).
inline constexpr double kTextSize = 1000;
inline constexpr double kLineHeight = 100;
// Frames of one clip's timeline; spans, keys and labels lie within them.
inline constexpr int kFrames = 100000;
// Levels of placement below any symbol (a symbol placing a symbol placing ... ); deeper art,
// or a symbol that places itself through any chain, is refused when the library loads.
inline constexpr int kPlacementDepth = 64;
// Display objects one symbol builds in all: itself and everything its spans place, through
// every level, each span counted whether or not its frames overlap (the room's root builds
// 1977, its play screen 1783). Placements that fan out (a symbol placing the next one twice,
// thirty times over) would otherwise build more than memory holds; such a library is refused
// when it loads. At this bound the objects of one symbol take under a hundred megabytes.
inline constexpr uint64_t kInstances = 100000;
// Symbols built inside one another at run time: the library's own nesting plus what code
// builds while it is built; a guard against recursion, never reached by art that loaded.
inline constexpr int kBuildNesting = 4 * kPlacementDepth;
// Bytes of one library file, and of all of them together (the room's largest is about 200 KB).
inline constexpr size_t kFileBytes = size_t(16) << 20;
inline constexpr size_t kLibraryBytes = size_t(64) << 20;
// Files the library holds open from the load until they are parsed (the room has 16); a file
// beyond them keeps its text instead, so a library of many small files takes no more
// descriptors than this.
inline constexpr size_t kHeldFiles = 256;
// Bytes of an outside name or value quoted in a message.
inline constexpr size_t kQuote = 60;

} // namespace eng::limits
