// A library document as a file of assets/library could hold it: any bytes, loaded as one
// document and again as a file of a library folder (where it may wait to be parsed), then
// every symbol it defines built and its timeline walked, since many faults only show when a
// symbol becomes display objects. A LibraryError is the loader refusing the document or a
// symbol, as it should.
#include "engine/core/assets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Runs `step`; false when the loader refuses what it reads, as it should for a broken or
// hostile document. Any other exception escapes and is a fault.
template <class F> bool accepted(F step) {
    try {
        step();
        return true;
    } catch (const eng::LibraryError&) {
    }
    return false;
}

// Builds every symbol of the library and walks its timeline.
void buildAll(const eng::Library& lib) {
    for (auto& [name, def] : lib.symbols())
        accepted([&, &def = def, &name = name] {
            eng::ObjPtr o = lib.build(name);
            auto* clip = dynamic_cast<eng::Clip*>(o.get());
            if (!clip) return;
            int frames = clip->totalFrames();
            for (int f = 2; f <= std::min(frames, 40); ++f)
                clip->nextFrame();
            clip->gotoAndStop(frames);
            clip->gotoAndStop(1);
            for (auto& [label, frame] : def.labels)
                clip->gotoAndPlay(label);
            clip->advance();
        });
}

// The document as a file of a library folder beside a root file, read the way the game reads
// its library: a file that only defines symbols waits until one of them is needed, on what a
// quick outline of its text says it defines and places.
void loadAsFile(const std::string& text) {
    // A folder of this process's own, removed when it ends.
    static const struct Folder {
        std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("escape-room-fuzz-" + std::to_string(::getpid()));
        Folder() {
            std::filesystem::create_directories(dir / "library");
            std::ofstream(dir / "library" / "0_root.json")
                << R"({"root": "FuzzRoot", "symbols": {"FuzzRoot": {"frames": 2}}})";
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } folder;
    const std::filesystem::path& dir = folder.dir;
    std::ofstream(dir / "library" / "1_doc.json", std::ios::binary | std::ios::trunc) << text;
    std::shared_ptr<eng::Library> lib;
    if (!accepted([&] { lib = eng::Library::load(dir.string()); })) return;
    if (!accepted([&] { lib->loadAll(); })) return; // a waiting file reports its own faults
    // Load checked the references of the waiting file by its outline; once every file is
    // parsed, the full check must agree, or the outline misread the file.
    try {
        lib->validate();
    } catch (const eng::LibraryError& e) {
        std::fprintf(stderr, "load accepted a library that does not hold: %s\n", e.what());
        std::abort();
    }
    buildAll(*lib);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    // The document alone, built once the loader's checks of a whole library pass, as the game
    // builds only a library that loaded (one without a root of its own is refused here).
    eng::Library lib;
    if (accepted([&] {
            lib.addDocument(text, "fuzz.json");
            lib.validate();
        }))
        buildAll(lib);
    loadAsFile(text);
    return 0;
}
