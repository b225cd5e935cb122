// The library loader: every fault names its file and the problem; path data parses.
#include "engine/assets.h"
#include "engine/svgpath.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct LoadCase {
    const char* label;
    const char* json;     // nullptr: no library folder at all
    const char* expected; // part of the message
};

class LibraryFaults : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LibraryFaults, StopsWithAMessageNamingTheFileAndTheProblem) {
    const LoadCase& c = GetParam();
    fs::path dir = fs::temp_directory_path() / ("lib-" + std::string(c.label));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (c.json) {
        fs::create_directories(dir / "library");
        std::ofstream(dir / "library" / "screens.json") << c.json;
    }
    try {
        Library::load(dir.string());
        FAIL() << "loaded a broken library";
    } catch (const LibraryError& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
        // A fault of one file names it; a fault of the whole library names its folder.
        std::string where =
            c.json && std::string(c.label) != "noroot" ? "screens.json" : dir.string();
        EXPECT_NE(msg.find(where), std::string::npos) << msg;
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryFaults,
    ::testing::Values(
        LoadCase{"missing", nullptr, "asset library folder is missing"},
        LoadCase{"malformed", "{\"symbols\": {", "malformed JSON"},
        LoadCase{"undefined",
                 R"({"root": "Main", "symbols": {"Main": {"layers": [[{"symbol": "Nope"}]]}}})",
                 "places \"Nope\", which no file of the library defines"},
        LoadCase{"noroot",
                 R"({"symbols": {"A": {"shape": [{"rect": [0,0,1,1], "fill": "#000000"}]}}})",
                 "no file names the \"root\" symbol"},
        LoadCase{
            "colour",
            R"({"root": "A", "symbols": {"A": {"shape": [{"rect": [0,0,1,1], "fill": "red"}]}}})",
            "symbol A: bad colour \"red\""},
        LoadCase{
            "path",
            R"({"root": "A", "symbols": {"A": {"shape": [{"d": "M 0 0 L 5", "fill": "#000000"}]}}})",
            "bad path data"},
        LoadCase{
            "span",
            R"({"root": "A", "symbols": {"A": {"frames": 2, "layers": [[{"from": 1, "to": 3, "symbol": "A"}]]}}})",
            "span frames 1..3 outside 1..2"},
        LoadCase{
            "overlap",
            R"({"root": "A", "symbols": {"B": {"shape": [{"rect": [0,0,1,1], "fill": "#000000"}]},
                 "A": {"frames": 3, "layers": [[{"from": 1, "to": 2, "symbol": "B"}, {"from": 2, "to": 3, "symbol": "B"}]]}}})",
            "spans overlap"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Library, SymbolDefinedInTwoFilesIsRefused) {
    Library lib;
    lib.addDocument(R"({"symbols": {"A": {"text": "a"}}})", "one.json");
    try {
        lib.addDocument(R"({"symbols": {"A": {"text": "b"}}})", "two.json");
        FAIL();
    } catch (const LibraryError& e) {
        EXPECT_NE(
            std::string(e.what()).find("two.json: symbol A: defined twice (also in one.json)"),
            std::string::npos)
            << e.what();
    }
}

TEST(Library, BuildsNamedChildrenWithTheirPlacementAndClass) {
    Library lib;
    lib.addDocument(R"({"root": "R", "symbols": {
        "R": {"frames": 1, "mouseChildren": false, "layers": [
          [{"shape": [{"ellipse": [0, 0, 10, 5], "fill": "#112233"}], "name": "blob", "x": 4, "y": 6, "sx": 2}],
          [{"text": {"text": "Hi", "size": 20, "align": "center", "width": 80}, "name": "label", "visible": false}]]}}})",
                    "r.json");
    lib.validate();
    auto clip = lib.buildClip("R");
    EXPECT_EQ(clip->className, "R");
    EXPECT_FALSE(clip->mouseChildren);
    auto* blob = clip->getChildByName("blob");
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->x(), 4);
    EXPECT_EQ(blob->scaleX(), 2);
    Rect b = blob->getBounds(clip.get());
    EXPECT_NEAR(b.x, -16, 1e-6);
    EXPECT_NEAR(b.w, 40, 1e-6);
    auto* label = dynamic_cast<Text*>(clip->getChildByName("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Hi");
    EXPECT_FALSE(label->visible());
    EXPECT_EQ(label->style.align, TextStyle::Center);
    EXPECT_THROW(lib.build("Missing"), LibraryError);
}

TEST(SvgPath, CommandsOfBothCasesAndImplicitRepeats) {
    auto cmds = parseSvgPath("M10 10 h 20 v20 H10 Z m 5 5 l 1 1 2 2");
    ASSERT_EQ(cmds.size(), 8u);
    EXPECT_EQ(cmds[1].p[0].x, 30);
    EXPECT_EQ(cmds[2].p[0].y, 30);
    EXPECT_EQ(cmds[4].op, PathCmd::Close);
    EXPECT_EQ(cmds[5].op, PathCmd::Move);
    EXPECT_EQ(cmds[5].p[0].x, 15) << "relative move from the closed subpath's start";
    EXPECT_EQ(cmds[7].p[0].x, 18) << "implicit repeated relative line";
    auto arc = parseSvgPath("M0 0 A 10 10 0 0 1 20 0");
    ASSERT_GE(arc.size(), 2u);
    EXPECT_NEAR(arc.back().p[2].x, 20, 1e-9);
    Path p;
    p.cmds = arc;
    EXPECT_NEAR(pathBounds(p).y, -10, 0.5) << "the half circle bulges up to the radius";
    EXPECT_THROW(parseSvgPath("L 1 1"), std::invalid_argument);
    EXPECT_THROW(parseSvgPath("M 1 1 X 2"), std::invalid_argument);
}

} // namespace
