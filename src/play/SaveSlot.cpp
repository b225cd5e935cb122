#include "SaveSlot.h"

#include "engine/core/safe_io.h"

void SaveSlot::open(const std::string& path, const std::string& mark) {
    path_ = path;
    mark_ = mark;
    saved_.reset();
    if (path_.empty()) return;
    if (auto text = eng::readRegularFile(path_, kMaxSavedGameBytes))
        saved_ = readSavedGame(*text, mark_);
}

void SaveSlot::close() {
    path_.clear();
    mark_.clear();
    saved_.reset();
}

void SaveSlot::write(const SavedGame& game) {
    if (!isOpen()) return;
    SavedGame g = game;
    g.mark = mark_;
    // A folder that takes no file keeps the save of the last write that worked, as a failed
    // write leaves the file: nothing is said, the game goes on.
    if (eng::writeFileReplacing(path_, savedGameText(g))) saved_ = std::move(g);
}

void SaveSlot::forget() {
    if (!isOpen()) return;
    saved_.reset();
    eng::removeFile(path_);
}

SaveSlot& saveSlot() {
    static SaveSlot slot;
    return slot;
}

std::string savedGameFile(const std::string& prefsDir) {
    return prefsDir + "savedgame.json";
}
