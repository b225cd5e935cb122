// Runs a fuzz harness without libFuzzer: every file named on the command line (or held by a
// folder named there), then a fixed, repeatable set of mutations of those files. A fault
// shows as a sanitizer report, an uncaught exception or a crash, like under libFuzzer.
//
//   <harness> [-mutations=N] [-max_len=N] [-only=K] [-out=FILE] PATH...
//
// -mutations: how many mutated inputs to run after the files (2000 by default).
// -max_len: files longer than this are run as they are but not mutated (64 KiB by default).
// -only=K with -out=FILE writes mutation K to FILE instead of running anything, to keep an
// input that fails as a regression file. FUZZ_VERBOSE=1 names each input before it runs.
#include "fuzz/mutator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

struct Input {
    std::string name, bytes;
};

void collect(const fs::path& p, std::vector<Input>& out) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        std::vector<fs::path> files;
        for (auto& e : fs::directory_iterator(p, ec))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (auto& f : files)
            collect(f, out);
        return;
    }
    if (!fs::is_regular_file(p, ec)) return; // a folder of regressions may not exist yet
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out.push_back({p.string(), ss.str()});
}

void run(const std::string& name, const std::string& bytes, bool verbose) {
    if (verbose) std::cerr << "running " << name << "\n";
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool option(const std::string& arg, const char* key, long* value) {
    std::string prefix = std::string("-") + key + "=";
    if (arg.rfind(prefix, 0) != 0) return false;
    *value = std::strtol(arg.c_str() + prefix.size(), nullptr, 10);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    long mutations = 2000, maxLen = 64 << 10, only = -1;
    std::string out;
    std::vector<Input> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (option(a, "mutations", &mutations) || option(a, "max_len", &maxLen) ||
            option(a, "only", &only))
            continue;
        if (a.rfind("-out=", 0) == 0) {
            out = a.substr(5);
            continue;
        }
        collect(a, inputs);
    }
    bool verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
    std::vector<std::string> bases;
    for (auto& in : inputs)
        if (in.bytes.size() <= size_t(maxLen)) bases.push_back(in.bytes);
    if (bases.empty()) bases.push_back("");

    fuzz::Mutator mutator(bases);
    if (only >= 0) {
        std::string bytes = mutator.mutation(uint64_t(only));
        if (out.empty()) {
            run("mutation " + std::to_string(only), bytes, verbose);
        } else {
            std::ofstream(out, std::ios::binary) << bytes;
        }
        return 0;
    }
    for (auto& in : inputs)
        run(in.name, in.bytes, verbose);
    for (long k = 0; k < mutations; ++k)
        run("mutation " + std::to_string(k), mutator.mutation(uint64_t(k)), verbose);
    std::cout << "ran " << inputs.size() << " files and " << mutations << " mutations\n";
    return 0;
}
