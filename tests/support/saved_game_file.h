// Saved games for tests: a save of this game with the library under test, whose fields a test
// gives over an empty game's, and a fresh file name for it.
#pragma once

#include "engine/core/assets.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>

// A file name of its own in the temporary folder, with no file there.
inline std::string freshSaveFile(const std::string& name) {
    auto p =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()) + ".json");
    std::filesystem::remove_all(p);
    return p.string();
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The text of a save: an empty game on "main", the fields of `fields` (a JSON object) over it.
inline std::string saveText(const std::string& fields = "{}") {
    nlohmann::ordered_json j = {{"kind", "escape-room saved game"},
                                {"layout", 1},
                                {"mark", eng::Library::load(ASSETS_DIR)->contentMark()},
                                {"flags", nlohmann::json::array()},
                                {"placed", nlohmann::json::object()},
                                {"bar", nlohmann::json::array()},
                                {"scroll", 0},
                                {"clock", 0},
                                {"view", "main"},
                                {"returnView", nullptr}};
    j.update(nlohmann::ordered_json::parse(fields));
    return j.dump(1);
}

inline void writeSave(const std::string& path, const std::string& fields = "{}") {
    std::ofstream(path, std::ios::binary) << saveText(fields);
}
