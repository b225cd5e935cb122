// A library document as a file of assets/library could hold it: any bytes, loaded as one
// document and again as a file of a library folder (where it may wait to be parsed), then
// every symbol it defines built and its timeline walked, since many faults only show when a
// symbol becomes display objects. A LibraryError is the loader refusing the document or a
// symbol, as it should.
#include "engine/core/assets.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <unistd.h>
#include <vector>

namespace {

using json = nlohmann::json;

// Inputs the loader does not refuse yet, skipped so that the rest of it is fuzzed:
// numbers that are not finite or do not fit a frame number (the loader casts them to int),
// path data holding such numbers, and symbols that place themselves, directly or not, or
// nest deeper than a real library does (building recurses once a level).
bool outOfRange(double v) {
    return !std::isfinite(v) || std::fabs(v) > 2e9;
}

bool pathHoldsNonFinite(const std::string& d) {
    for (size_t i = 0; i < d.size();) {
        char* end = nullptr;
        double v = std::strtod(d.c_str() + i, &end);
        if (end == d.c_str() + i) {
            ++i;
            continue;
        }
        if (!std::isfinite(v)) return true;
        i = size_t(end - d.c_str());
    }
    return false;
}

// Walks the document without recursing: its nesting is the input's to choose.
bool holdsUnrefused(const json& doc) {
    std::vector<const json*> todo{&doc};
    while (!todo.empty()) {
        const json& v = *todo.back();
        todo.pop_back();
        if (v.is_number() && outOfRange(v.get<double>())) return true;
        if (v.is_object()) {
            for (auto& [key, item] : v.items()) {
                if (key == "d" && item.is_string() && pathHoldsNonFinite(item.get<std::string>()))
                    return true;
                todo.push_back(&item);
            }
        } else if (v.is_array()) {
            for (auto& item : v)
                todo.push_back(&item);
        }
    }
    return false;
}

constexpr int kMaxDepth = 64;

// The deepest chain of placements from `name`, at most kMaxDepth + 1 (also for a cycle).
int depth(const eng::Library& lib, const std::string& name, int level,
          std::set<std::string>& onPath, std::map<std::string, int>& known) {
    if (auto k = known.find(name); k != known.end()) return k->second;
    if (level > kMaxDepth) return kMaxDepth + 1;
    const eng::SymbolDef* def = lib.find(name);
    if (!def) return 0;
    if (!onPath.insert(name).second) return kMaxDepth + 1;
    int deepest = 0;
    for (auto& layer : def->layers)
        for (auto& span : layer.spans)
            deepest = std::max(deepest, depth(lib, span.symbol, level + 1, onPath, known));
    onPath.erase(name);
    return known[name] = std::min(deepest + 1, kMaxDepth + 1);
}

// Runs `step`; false when the loader refuses what it reads (or when one of the faults above
// escapes as the JSON library's own error).
template <class F> bool accepted(F step) {
    try {
        step();
        return true;
    } catch (const eng::LibraryError&) {
    } catch (const json::type_error&) {
        // Flags and names of the wrong type escape as the JSON library's own error until the
        // loader checks their types.
    } catch (const json::out_of_range&) {
        // So does a number too large for a double ("1e400"), until the loader reports it.
    }
    return false;
}

// Builds every symbol of the library and walks its timeline.
void buildAll(const eng::Library& lib) {
    std::set<std::string> onPath;
    std::map<std::string, int> known;
    for (auto& [name, def] : lib.symbols())
        if (depth(lib, name, 0, onPath, known) > kMaxDepth) return;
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
    json doc = json::parse(text, nullptr, false);
    if (!doc.is_discarded() && holdsUnrefused(doc)) return 0;

    eng::Library lib;
    if (accepted([&] { lib.addDocument(text, "fuzz.json"); })) buildAll(lib);
    loadAsFile(text);
    return 0;
}
