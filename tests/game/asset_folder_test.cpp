// The asset folder a game given none finds beside itself: the installed layout first, then the
// build tree's link, and never a folder that holds no library.
#include "app/asset_folder.h"
#include "support/case_name.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using cases::PrintTo; // rows print as their names

struct Layout {
    const char* label;
    std::vector<const char*> folders; // made under the scratch root
    std::vector<const char*> files;   // made as empty files
    const char* link;                 // "" or a link build/share/escape-room to `linkTo`
    const char* linkTo;
    const char* found; // relative to the root, or nullptr for none
};

class AssetFolder : public ::testing::TestWithParam<Layout> {};

TEST_P(AssetFolder, IsTheFirstBesideTheProgramThatHoldsALibrary) {
    const Layout& c = GetParam();
    const fs::path root =
        fs::temp_directory_path() / ("er-assetfolder-" + std::to_string(getpid()) + "-" + c.label);
    fs::remove_all(root);
    fs::create_directories(root / "prefix" / "bin");
    for (const char* f : c.folders)
        fs::create_directories(root / f);
    for (const char* f : c.files) {
        fs::create_directories((root / f).parent_path());
        std::ofstream(root / f).put('\n');
    }
    if (*c.link) {
        fs::create_directories((root / c.link).parent_path());
        fs::create_directory_symlink(root / c.linkTo, root / c.link);
    }
    // The program as SDL names its folder: with a trailing slash.
    const std::string programDir = (root / "prefix" / "bin").string() + "/";
    auto found = findAssetFolder(programDir);
    if (c.found) {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(fs::path(*found), root / c.found);
    } else {
        EXPECT_FALSE(found.has_value()) << *found;
    }
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AssetFolder,
    ::testing::Values(
        Layout{"installed",
               {"prefix/share/escape-room/library"},
               {},
               "",
               "",
               "prefix/share/escape-room"},
        Layout{"buildTree",
               {"source/assets/library"},
               {},
               "prefix/bin/share/escape-room",
               "source/assets",
               "prefix/bin/share/escape-room"},
        Layout{"installedBeforeBuildTree",
               {"prefix/share/escape-room/library", "source/assets/library"},
               {},
               "prefix/bin/share/escape-room",
               "source/assets",
               "prefix/share/escape-room"},
        Layout{"installedWithoutLibraryIsPassedOver",
               {"prefix/share/escape-room/sounds", "source/assets/library"},
               {},
               "prefix/bin/share/escape-room",
               "source/assets",
               "prefix/bin/share/escape-room"},
        Layout{"libraryThatIsAFile", {}, {"prefix/share/escape-room/library"}, "", "", nullptr},
        Layout{
            "linkToAGoneSource", {}, {}, "prefix/bin/share/escape-room", "source/assets", nullptr},
        Layout{"assetsElsewhereOnly",
               {"assets/library", "prefix/assets/library"},
               {},
               "",
               "",
               nullptr}),
    cases::byName);

TEST(AssetFolder, CandidatesAreNamedPlainly) {
    EXPECT_EQ(assetFolderCandidates("/usr/bin/"),
              (std::vector<std::string>{"/usr/share/escape-room", "/usr/bin/share/escape-room"}));
}

} // namespace
