// The network's library is opened when the first request goes out: a game whose libcurl is
// missing or broken plays on without a network, its probe failed as with no network, and says
// why on one line of stderr. The broken library is put first on the loader's search path.
#include "run.h"
#include "support/local_server.h"

#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A file that is not libcurl, written where the loader looks first.
enum class Broken { None, Garbage, Empty, OtherLibrary };

struct NetCase {
    const char* name;
    Broken broken;
    int netStatus;       // 1: the probe answered; 2: it failed
    const char* problem; // a part of the one line on stderr ("" for none)
};

class NetworkLibrary : public ::testing::TestWithParam<NetCase> {};

// The file of a library this test runs with, for one that is a library but not libcurl.
std::string fileOfCairo() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&cairo_version), &info) || !info.dli_fname) return "";
    return info.dli_fname;
}

TEST_P(NetworkLibrary, ProbeFailsAsWithoutANetworkAndTheGamePlaysOn) {
    const NetCase& c = GetParam();
    LocalServer probe;
    probe.server.Get("/probe", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    ASSERT_TRUE(probe.start());
    const fs::path dir = fs::temp_directory_path() /
                         ("er-late-" + std::to_string(getpid()) + "-" + std::string(c.name));
    fs::create_directories(dir);
    const fs::path lib = dir / "libcurl.so.4";
    if (c.broken == Broken::Garbage) std::ofstream(lib) << "not a library at all";
    if (c.broken == Broken::Empty) std::ofstream{lib};
    if (c.broken == Broken::OtherLibrary) {
        const std::string cairo = fileOfCairo();
        ASSERT_FALSE(cairo.empty());
        fs::copy_file(cairo, lib, fs::copy_options::overwrite_existing);
    }
    // Long enough for the probe's answer to come back.
    const std::string script =
        writeTemp("late.txt", "wait 1500\nstate\ntap gameAll.insbtn\nstate\n");
    RunResult r = runGame({"--headless", "--script", script, "--probe-url", probe.url("/probe")},
                          {}, 60, {"LD_LIBRARY_PATH=" + dir.string()});
    fs::remove_all(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = r.lines();
    ASSERT_EQ(lines.size(), 2u) << r.out << r.err;
    EXPECT_EQ(json::parse(lines[0])["root"]["netStatus"], c.netStatus);
    EXPECT_EQ(json::parse(lines[1])["screen"], "ins") << "the game plays on";
    if (*c.problem == '\0') {
        EXPECT_EQ(r.err.find("network:"), std::string::npos) << r.err;
        return;
    }
    const size_t at = r.err.find("network: no network (");
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.problem, at), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("network:", at + 1), std::string::npos) << "said once: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, NetworkLibrary,
    ::testing::Values(NetCase{"TheRealOne", Broken::None, 1, ""},
                      NetCase{"Garbage", Broken::Garbage, 2, "cannot load libcurl.so.4 ("},
                      NetCase{"Empty", Broken::Empty, 2, "cannot load libcurl.so.4 ("},
                      NetCase{"AnotherLibrary", Broken::OtherLibrary, 2,
                              "libcurl.so.4 has no curl_"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
