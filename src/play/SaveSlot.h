// Where the game in progress is kept between runs: one file, read once when the game is made
// and replaced whole (a new file renamed over the old) at every save. A slot with no file is
// closed: it neither reads nor writes (headless runs, unless told a file).
#pragma once

#include "SavedGame.h"

#include <optional>
#include <string>

class SaveSlot {
  public:
    // Opens the slot on `path` for a library of `mark` and reads what it holds: a save that is
    // missing, unreadable, too long or not a save of this game with this library is no save.
    void open(const std::string& path, const std::string& mark);
    void close();
    bool isOpen() const { return !path_.empty(); }
    const std::string& mark() const { return mark_; }

    // The saved game, or nullptr when there is none.
    const SavedGame* saved() const { return saved_ ? &*saved_ : nullptr; }
    bool exists() const { return saved_.has_value(); }

    // Keeps `game` (written whole, atomically); a failed write leaves the file as it was.
    void write(const SavedGame& game);
    // There is no saved game any more.
    void forget();

  private:
    std::string path_, mark_;
    std::optional<SavedGame> saved_;
};

// The slot of this run.
SaveSlot& saveSlot();

// The file of the saved game in the player's preference folder (SDL's, ending in '/').
std::string savedGameFile(const std::string& prefsDir);

// A save's bytes at most: far more than the whole game's state.
inline constexpr size_t kMaxSavedGameBytes = 64 << 10;
