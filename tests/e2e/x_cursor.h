// The pointer's cursor as an X server shows it, read through XFixes, so a test sees the cursor
// a window asked for. Kept apart from the X headers, whose macros (None, Bool) clash with ours.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CursorImage {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> argb;
    bool operator==(const CursorImage&) const = default;
};

// The cursor shown now on `display` (":N"); nothing when it cannot be read.
std::optional<CursorImage> shownCursor(const std::string& display);

// SDL's system cursors on X are the cursor font's shapes: the arrow is left_ptr, the hand hand2.
enum class FontCursor { Arrow, Hand };
// How `shape` looks on `display`: it is set on the root window for a moment and read back, so
// the pointer must stand over the root, outside every window.
std::optional<CursorImage> fontCursor(const std::string& display, FontCursor shape);
