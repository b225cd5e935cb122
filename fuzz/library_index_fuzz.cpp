// The library's index as a library folder could hold it: any bytes, beside a small library of
// a root file and two files that wait to be parsed, once sound and once with a span that places
// a symbol no file defines. Whatever the index says, the sound library that loads and parses
// must be the library its files make (the same symbols as without an index, every reference
// and placement holding once all is parsed), and the broken one must be refused with a
// LibraryError, at load or when its file is parsed: no index hides a fault of the files.
#include "engine/core/assets.h"
#include "engine/core/library_index.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A folder of this process's own, removed when it ends; `broken`: Spare places Missing.
struct Folder {
    fs::path dir;
    explicit Folder(bool broken)
        : dir(fs::temp_directory_path() / ("escape-room-index-fuzz-" + std::to_string(::getpid()) +
                                           (broken ? "-broken" : ""))) {
        fs::create_directories(dir / "library");
        const std::string rect = R"([{"rect": [0, 0, 5, 5], "fill": "#000000"}])";
        write("0_root.json",
              R"({"root": "Main", "symbols": {"Main": {"layers": [[{"symbol": "Door"}]]}}})");
        write("room.json", R"({"symbols": {"Door": {"frames": 2, "layers": [[{"symbol": "Knob"}],
              [{"symbol": "Art", "to": 1}, {"from": 2, "shape": )" +
                               rect + R"(}]]}, "Knob": {"shape": )" + rect + "}}}");
        write("zz_art.json", R"({"symbols": {"Art": {"layers": [[{"symbol": "Knob"}],
              [{"text": {"text": "a\nb"}}]]}, "Spare": )" +
                                 (broken ? std::string(R"({"layers": [[{"symbol": "Missing"}]]})")
                                         : R"({"shape": )" + rect + "}") +
                                 "}}");
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / "library" / name, std::ios::binary | std::ios::trunc) << text;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

std::set<std::string> symbolsOf(const eng::Library& lib) {
    std::set<std::string> out;
    for (auto& [name, def] : lib.symbols())
        out.insert(name);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Folder sound(false), broken(true);
    static const std::set<std::string> truth = symbolsOf(*eng::Library::load(sound.dir.string()));
    const std::string index(reinterpret_cast<const char*>(data), size);
    broken.write(eng::kLibraryIndexFile, index);
    try {
        eng::Library::load(broken.dir.string())->loadAll();
        std::fprintf(stderr, "an index hid a fault of the library's files\n");
        std::abort();
    } catch (const eng::LibraryError&) {
    }
    sound.write(eng::kLibraryIndexFile, index);
    std::shared_ptr<eng::Library> lib;
    try {
        lib = eng::Library::load(sound.dir.string());
        lib->loadAll();
    } catch (const eng::LibraryError&) {
        return 0; // refused: the index lied about a file
    }
    try {
        lib->validate();
    } catch (const eng::LibraryError& e) {
        std::fprintf(stderr, "a library loaded on its index does not hold: %s\n", e.what());
        std::abort();
    }
    if (symbolsOf(*lib) != truth) {
        std::fprintf(stderr, "a library loaded on its index has other symbols than its files\n");
        std::abort();
    }
    for (auto& name : truth)
        lib->build(name);
    return 0;
}
