// Writes the library's index (library/library.index, engine/core/library_index.h) from its
// JSON files, after loading the whole library, so that only a library that loads gets one:
//     make_library_index [ASSETS]           writes ASSETS/library/library.index
//     make_library_index [ASSETS] --check   exits 1 when the index there is not what it writes
// ASSETS is the source's assets folder unless given.
#include "engine/core/assets.h"
#include "engine/core/library_index.h"
#include "engine/core/library_limits.h"
#include "engine/core/safe_io.h"

#include <iostream>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    std::string assets = ASSETS_DIR;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--check")
            check = true;
        else
            assets = argv[i];
    }
    const std::string folder = assets + "/library";
    const std::string path = folder + "/" + eng::kLibraryIndexFile;
    try {
        eng::Library::load(assets)->loadAll();
        const std::string index = eng::writeLibraryIndex(folder);
        if (check) {
            if (eng::readRegularFile(path, eng::limits::kFileBytes) == index) return 0;
            std::cerr << path << " is not what make_library_index writes; run it again\n";
            return 1;
        }
        std::string why;
        if (!eng::writeFileReplacing(path, index, 0644, &why)) {
            std::cerr << path << ": cannot be written: " << why << "\n";
            return 1;
        }
    } catch (const eng::LibraryError& e) {
        std::cerr << "make_library_index: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
