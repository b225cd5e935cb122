// The game installed and packaged: `cmake --install` lays out what a desktop expects under a
// prefix, and the Debian package, unpacked into a scratch folder, plays the whole game from
// there on its own assets. Each game runs in a scratch working folder, and once its asset
// folder is moved away it must refuse to start: it has nothing else to fall back on, neither
// the source tree nor the build tree.
#include "child.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const int kIconSides[] = {16, 32, 48, 64, 128, 256, 512};
const char* kProbe = "http://127.0.0.1:9/amfphp/gateway.php";

// A folder of the test's own, removed with everything in it when the test ends.
struct Scratch {
    fs::path dir;
    explicit Scratch(const std::string& name) {
        std::string tmpl = (fs::temp_directory_path() / ("er-" + name + "-XXXXXX")).string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
    }
    ~Scratch() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

// Runs a command to its end within `seconds`, in `cwd`, with HOME in the scratch folder.
RunResult run(std::vector<std::string> argv, const fs::path& cwd, int seconds = 120) {
    auto r = runCommand(std::move(argv), environmentWith({"HOME=" + cwd.string()}),
                        std::chrono::seconds(seconds), cwd.string());
    if (!r) {
        RunResult failed;
        failed.err = "did not start or did not end within " + std::to_string(seconds) + " s";
        return failed;
    }
    return *r;
}

std::string fileNames(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    std::string out;
    for (const auto& n : names)
        out += n + " ";
    return out;
}

// One installed icon: a PNG of `side` x `side`, its tile drawn in the middle and its rounded
// corner left clear (but for a trace of smoothing at the smallest sizes).
void expectIcon(const fs::path& png, int side) {
    cairo_surface_t* img = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS) << png;
    cairo_surface_flush(img);
    EXPECT_EQ(cairo_image_surface_get_width(img), side) << png;
    EXPECT_EQ(cairo_image_surface_get_height(img), side) << png;
    if (cairo_image_surface_get_width(img) == side && cairo_image_surface_get_height(img) == side) {
        const unsigned char* data = cairo_image_surface_get_data(img);
        const int stride = cairo_image_surface_get_stride(img);
        auto alpha = [&](int x, int y) {
            return reinterpret_cast<const uint32_t*>(data + y * stride)[x] >> 24;
        };
        EXPECT_EQ(alpha(side / 2, side / 2), 255u) << png << ": the middle is drawn";
        EXPECT_LT(alpha(0, 0), 32u) << png << ": the corner is clear";
    }
    cairo_surface_destroy(img);
}

// What a prefix holds once the game is installed under it: the program, the asset folder as
// the source has it, the menu entry, the icons and the manual page.
void expectGameLaidOut(const fs::path& prefix) {
    const fs::path program = prefix / "bin" / "escape-room";
    ASSERT_TRUE(fs::is_regular_file(program)) << program;
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);
    const fs::path source = fs::path(SOURCE_DIR) / "assets";
    for (const char* part : {"library", "sounds"}) {
        const fs::path installed = prefix / "share" / "escape-room" / part;
        ASSERT_TRUE(fs::is_directory(installed)) << installed;
        EXPECT_EQ(fileNames(installed), fileNames(source / part)) << part;
        for (const auto& e : fs::directory_iterator(source / part))
            EXPECT_EQ(readAll(installed / e.path().filename()), readAll(e.path())) << e.path();
    }
    for (int side : kIconSides) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        expectIcon(prefix / "share/icons/hicolor" / size / "apps/escape-room.png", side);
    }

    const fs::path entry = prefix / "share/applications/escape-room.desktop";
    ASSERT_TRUE(fs::is_regular_file(entry)) << entry;
    RunResult valid = run({"desktop-file-validate", entry.string()}, prefix);
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    EXPECT_EQ(valid.out + valid.err, "") << "no warnings or hints";
    const std::string desktop = readAll(entry);
    EXPECT_NE(desktop.find("\nExec=escape-room\n"), std::string::npos) << "runs the program";
    EXPECT_NE(desktop.find("\nIcon=escape-room\n"), std::string::npos) << "names the icon";

    // The manual page tells every option the program lists.
    const fs::path man = prefix / "share/man/man6/escape-room.6";
    ASSERT_TRUE(fs::is_regular_file(man)) << man;
    const std::string page = std::regex_replace(readAll(man), std::regex(R"(\\-)"), "-");
    RunResult help = run({program.string(), "--help"}, prefix);
    ASSERT_EQ(help.status, 0) << help.err;
    std::set<std::string> options;
    const std::regex option("--[a-z-]+");
    for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it)
        options.insert(it->str());
    EXPECT_GE(options.size(), 15u) << help.out;
    for (const auto& o : options)
        EXPECT_NE(page.find(o), std::string::npos) << o << " is missing from the manual page";
}

// The asset folder moved away, the program refuses to start and names where it looked; given
// the folder with --assets, it plays from wherever it is.
void expectNoFallBack(const fs::path& prefix, const fs::path& workDir, const std::string& script) {
    const fs::path program = prefix / "bin" / "escape-room";
    const fs::path assets = prefix / "share" / "escape-room", away = workDir / "moved-assets";
    fs::rename(assets, away);
    RunResult without = run({program.string(), "--headless", "--script", script}, workDir);
    EXPECT_EQ(without.status, 1) << without.out << without.err;
    EXPECT_TRUE(without.out.empty()) << without.out;
    EXPECT_NE(without.err.find("no asset folder beside the program"), std::string::npos)
        << without.err;
    EXPECT_NE(without.err.find('"' + assets.string() + '"'), std::string::npos) << without.err;

    RunResult given = run({program.string(), "--headless", "--assets", away.string(), "--script",
                           script, "--probe-url", kProbe},
                          workDir);
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_NE(given.out.find("\"screen\":\"start\""), std::string::npos) << given.out;
    fs::rename(away, assets);
}

TEST(Install, LaysOutTheGameUnderAPrefixWhoseProgramPlaysFromThere) {
    Scratch scratch("install");
    ASSERT_FALSE(scratch.dir.empty());
    const fs::path prefix = scratch.dir / "prefix", work = scratch.dir / "work";
    fs::create_directories(work);
    RunResult install =
        run({CMAKE_COMMAND, "--install", TOOLS_DIR, "--prefix", prefix.string(), "--strip"}, work);
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    expectGameLaidOut(prefix);

    std::ofstream(work / "play.txt") << "frames 3\ntap gameAll.playbtn\ntap gameAll.skipbtn\n"
                                        "wait 2600\ntap gameAll.games.rightbtn\nstate\n";
    RunResult game = run({(prefix / "bin/escape-room").string(), "--headless", "--script",
                          "play.txt", "--probe-url", kProbe},
                         work);
    ASSERT_EQ(game.status, 0) << game.err;
    auto lines = game.lines();
    ASSERT_EQ(lines.size(), 1u) << game.out;
    const json state = json::parse(lines[0]);
    EXPECT_EQ(state["screen"], "game");
    EXPECT_EQ(state["view"], "f1");
    EXPECT_EQ(state["sounds"], json::array({"bg", "Arrowsnd"}))
        << "the sounds of the installed folder";

    std::ofstream(work / "start.txt") << "frames 3\nstate\n";
    expectNoFallBack(prefix, work, "start.txt");
}

// The packages that hold `soname` ("libSDL2-2.0.so.0"), as dpkg knows them.
std::set<std::string> packagesHolding(const std::string& soname, const fs::path& cwd) {
    RunResult r = run({"dpkg", "-S", "*/" + soname}, cwd, 60);
    std::set<std::string> packages;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("diversion ", 0) == 0) continue;
        const std::string names = line.substr(0, line.find(": "));
        std::istringstream list(names);
        for (std::string p; std::getline(list, p, ',');) {
            p.erase(0, p.find_first_not_of(' '));
            packages.insert(p.substr(0, p.find(':'))); // without ":amd64"
        }
    }
    return packages;
}

TEST(Package, UnpackedPlaysTheWholeGameOnItsOwnAssets) {
    Scratch scratch("package");
    ASSERT_FALSE(scratch.dir.empty());
    const fs::path out = scratch.dir / "out", root = scratch.dir / "root",
                   play = scratch.dir / "play";
    fs::create_directories(play);
    RunResult pack = run({CPACK_COMMAND, "-G", "DEB", "-B", out.string(), "--config",
                          (fs::path(TOOLS_DIR) / "CPackConfig.cmake").string()},
                         play);
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    fs::path deb;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty()) << fileNames(out);
    EXPECT_EQ(deb.filename().string().rfind("escape-room_", 0), 0u) << deb;

    ASSERT_EQ(run({"dpkg-deb", "-x", deb.string(), root.string()}, play).status, 0);
    expectGameLaidOut(root / "usr");

    // Its dependencies name a package for every library the program links.
    RunResult fields = run({"dpkg-deb", "-f", deb.string(), "Package", "Depends"}, play);
    ASSERT_EQ(fields.status, 0) << fields.err;
    EXPECT_NE(fields.out.find("Package: escape-room\n"), std::string::npos) << fields.out;
    const std::string depends = fields.out.substr(fields.out.find("Depends:"));
    std::set<std::string> depended;
    const std::regex name(R"([:,|]\s*([a-z0-9][a-z0-9+.-]+))");
    for (std::sregex_iterator it(depends.begin(), depends.end(), name), end; it != end; ++it)
        depended.insert((*it)[1]);
    RunResult linked = run({"objdump", "-p", (root / "usr/bin/escape-room").string()}, play);
    ASSERT_EQ(linked.status, 0) << linked.err;
    const std::regex needed(R"(NEEDED\s+(\S+))");
    int libraries = 0;
    for (std::sregex_iterator it(linked.out.begin(), linked.out.end(), needed), end; it != end;
         ++it) {
        ++libraries;
        const std::set<std::string> holders = packagesHolding((*it)[1], play);
        bool named = false;
        for (const auto& p : holders)
            named = named || depended.count(p);
        EXPECT_TRUE(named) << (*it)[1] << " (in " << holders.size() << " packages) is not in "
                           << depends;
    }
    EXPECT_GE(libraries, 5) << "SDL2, cairo, pugixml, png, freetype...";
    // The libraries it opens on first use (the sound, the network, JPEG icons) are no NEEDED
    // entry of the program, yet the package must bring them.
    std::istringstream late(LATE_SONAMES);
    int opened = 0;
    for (std::string soname; late >> soname; ++opened) {
        EXPECT_EQ(linked.out.find(soname), std::string::npos) << soname << " is linked";
        const std::set<std::string> holders = packagesHolding(soname, play);
        bool named = false;
        for (const auto& p : holders)
            named = named || depended.count(p);
        EXPECT_TRUE(named) << soname << " (in " << holders.size() << " packages) is not in "
                           << depends;
    }
    EXPECT_EQ(opened, 3) << LATE_SONAMES;

    // The whole game, from a working folder of its own with the script copied into it.
    fs::copy_file(fs::path(SOURCE_DIR) / "tests/e2e/whole_game.txt", play / "whole_game.txt");
    const fs::path program = root / "usr/bin/escape-room";
    RunResult game =
        run({program.string(), "--headless", "--script", "whole_game.txt", "--probe-url", kProbe},
            play, 240);
    ASSERT_EQ(game.status, 0) << game.err;
    auto lines = game.lines();
    ASSERT_EQ(lines.size(), 10u) << game.out;
    EXPECT_EQ(json::parse(lines[7])["screen"], "cong");
    EXPECT_EQ(json::parse(lines[8])["screen"], "start") << "play again";
    EXPECT_EQ(json::parse(lines[9])["view"], "main");

    expectNoFallBack(root / "usr", play, "whole_game.txt");
}

} // namespace
