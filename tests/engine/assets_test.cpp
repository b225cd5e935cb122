// The library loader: every fault names its file and the problem; path data parses.
#include "engine/core/assets.h"
#include "engine/core/svgpath.h"
#include "support/case_name.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace eng;
namespace fs = std::filesystem;

namespace {

using cases::PrintTo; // rows print as their names

// `label` also names the case's temporary folder and singles out the "noroot" row in the test
// body. Labels must therefore differ from each other and be usable in a path, and renaming that
// row changes which place its message has to name.
struct LoadCase {
    const char* label;
    const char* json;     // nullptr: no library folder at all
    const char* expected; // part of the message
};

class LibraryFaults : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LibraryFaults, StopsWithAMessageNamingTheFileAndTheProblem) {
    const LoadCase& c = GetParam();
    fs::path dir = fs::temp_directory_path() / ("lib-" + std::string(c.label));
    // An earlier run that stopped midway may have left its folder, and a leftover `library` in it
    // would spoil the "missing" case.
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (c.json) {
        fs::create_directories(dir / "library");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the loader reads it.
        std::ofstream(dir / "library" / "screens.json") << c.json;
    }
    try {
        Library::load(dir.string());
        // FAIL() returns from the test at once, so the removal at the end is skipped on this path
        // and the next run's first removal clears the folder.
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

// Expected texts are fragments, so the wording around them may change freely. Spans include both
// end frames: in "overlap", 1..2 and 2..3 on one layer collide at frame 2. In "span", A has 2
// frames and its span ends at 3; A also places itself there, but the range is the fault the
// message must give.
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
    cases::byName);

// The second addDocument itself throws, without a validate() call, and its message must name both
// files: the one being added first, then the one that already holds the symbol.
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
    // The ellipse is given as centre and radii, so it covers x from -10 to 10. Scaling by 2 makes
    // that -20 to 20, and the placement at x 4 moves it to -16 to 24: left edge -16, width 40 in
    // the clip's coordinates.
    Rect b = blob->getBounds(clip.get());
    EXPECT_NEAR(b.x, -16, 1e-6);
    EXPECT_NEAR(b.w, 40, 1e-6);
    // A hidden child is still found by its name; the cast also proves that a "text" entry became a
    // Text.
    auto* label = dynamic_cast<Text*>(clip->getChildByName("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Hi");
    EXPECT_FALSE(label->visible());
    EXPECT_EQ(label->style.align, TextStyle::Center);
    EXPECT_THROW(lib.build("Missing"), LibraryError);
}

// A path's "alpha" fades what it paints: its fill, or its outline of one colour when it is only
// an outline (a highlight line, a wood grain); around a faded fill the outline stays whole, and
// a gradient outline's stops say how faded it is.
TEST(Library, APathsAlphaFadesItsFillOrAnOutlineOfItsOwn) {
    struct Case {
        const char* path;
        double fill, stroke; // alpha of each paint, -1: none
    } cases[] = {
        {R"({"d": "M 0 0 H 10", "stroke": "#fff3dc", "alpha": 0.35})", -1, 0.35},
        {R"({"rect": [0, 0, 4, 4], "fill": "#000000", "stroke": "#7a4a22", "alpha": 0.1})", 0.1, 1},
        {R"({"rect": [0, 0, 4, 4], "fill": "#000000", "alpha": 0.2})", 0.2, -1},
        {R"({"d": "M 0 0 H 10", "stroke": "#3b2616"})", -1, 1},
        {R"({"d": "M 0 0 H 10", "stroke": {"linear": [0, 0, 1, 0], "stops": [[0, "#ffffff", 0.22],
             [1, "#ffffff", 0.22]]}, "alpha": 0.22})",
         -1, 0.22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Library lib;
        lib.addDocument(std::string(R"({"symbols": {"S": {"shape": [)") + c.path + "]}}}",
                        "s.json");
        // A symbol that has only a "shape" builds as a Shape itself, with no clip around it, so
        // the cast applies to the built object directly.
        auto shape = std::dynamic_pointer_cast<Shape>(lib.build("S"));
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->paths.size(), 1u);
        const Path& p = shape->paths[0];
        EXPECT_EQ(p.fill.kind == Paint::None ? -1 : p.fill.alpha, c.fill);
        // A gradient is judged by its first stop. In the last row the stops and the path both say
        // 0.22, and the result must stay 0.22; multiplying the two would give 0.0484.
        const double outline = p.stroke.kind == Paint::None    ? -1
                               : p.stroke.kind == Paint::Solid ? p.stroke.alpha
                                                               : p.stroke.stops[0].alpha;
        EXPECT_DOUBLE_EQ(outline, c.stroke);
    }
}

TEST(SvgPath, CommandsOfBothCasesAndImplicitRepeats) {
    // Traced: move to (10,10), h to (30,10), v to (30,30), H to (10,30), then Z returns to
    // (10,10). The relative move gives (15,15), and the two lines (16,16) and (18,18): eight
    // commands, the last from the repeated pair without a letter.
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
    // The arc comes back as curve commands, and the third point of the last one is where the arc
    // ends.
    EXPECT_NEAR(arc.back().p[2].x, 20, 1e-9);
    Path p;
    p.cmds = arc;
    // The ends lie 20 apart with radius 10, so the centre is (10,0). Sweep flag 1 with y pointing
    // down takes the arc over the top, to y = -10.
    EXPECT_NEAR(pathBounds(p).y, -10, 0.5) << "the half circle bulges up to the radius";
    // Path data must open with a move, and an unknown letter is refused. The parser throws
    // std::invalid_argument, while the "path" row above expects a LibraryError from the loader for
    // bad path data.
    EXPECT_THROW(parseSvgPath("L 1 1"), std::invalid_argument);
    EXPECT_THROW(parseSvgPath("M 1 1 X 2"), std::invalid_argument);
}

} // namespace

// Files that only define symbols are parsed when one of their symbols is first needed; their
// faults of reference and of duplication are still found when the library loads.
class LazyLibrary : public ::testing::Test {
  protected:
    // One folder a test: the tests of this suite may run at the same time.
    fs::path dir = fs::temp_directory_path() /
                   ("lib-lazy-" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The root places "Late", which no file defines yet, so each test has to write a file that
    // defines it before loading.
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "library");
        file("a_root.json",
             R"({"root": "R", "symbols": {"R": {"layers": [[{"symbol": "Late"}]]}}})");
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writing a name again replaces that file's content, which lets one test go through several
    // libraries in turn.
    void file(const char* name, const char* json) { std::ofstream(dir / "library" / name) << json; }
    // Hands the message back instead of throwing, so a test can check one failing load after
    // another.
    std::string loadError() {
        try {
            Library::load(dir.string());
        } catch (const LibraryError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(LazyLibrary, AWaitingFileIsParsedWhenItsSymbolIsNeeded) {
    file("b_room.json", R"({"symbols": {"Late": {"frames": 3, "labels": {"end": 3}},
                            "Other": {"shape": [{"rect": [0, 0, 5, 5], "fill": "#102030"}]}}})");
    auto lib = Library::load(dir.string());
    // Asking for "Late" is enough to have its file parsed, and the pointer must show the parsed
    // frames and labels.
    const SymbolDef* late = lib->find("Late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->frames, 3);
    EXPECT_EQ(late->labels.at("end"), 3);
    ASSERT_NE(lib->find("Other"), nullptr) << "the rest of its file came with it";
    EXPECT_EQ(lib->find("Other")->paths.size(), 1u);
    EXPECT_EQ(lib->find("Nowhere"), nullptr);
    // R, Late and Other; the failed lookup of "Nowhere" added no entry.
    EXPECT_EQ(lib->symbols().size(), 3u);
}

TEST_F(LazyLibrary, DanglingReferencesAndDuplicatesOfWaitingFilesFailTheLoad) {
    file("b_room.json", R"({"symbols": {"Late": {"layers": [[{"symbol": "Missing"}]]}}})");
    std::string msg = loadError();
    EXPECT_NE(msg.find("Missing"), std::string::npos) << msg;
    EXPECT_NE(msg.find("b_room.json"), std::string::npos) << msg;

    // Overwriting the file removes the dangling reference, leaving the second definition of "Late"
    // as the only fault to report.
    file("b_room.json", R"({"symbols": {"Late": {"frames": 1}}})");
    file("c_more.json", R"({"symbols": {"Late": {"frames": 2}}})");
    msg = loadError();
    EXPECT_NE(msg.find("defined twice"), std::string::npos) << msg;
}

TEST_F(LazyLibrary, AFaultInsideAWaitingFileIsReportedWhenItIsParsed) {
    // This is well-formed JSON whose "frames" has the wrong type. Names and references are in
    // order, so load() must succeed, and the fault appears only once loadAll() parses the file.
    file("b_room.json", R"({"symbols": {"Late": {"frames": "many"}}})");
    auto lib = Library::load(dir.string());
    EXPECT_THROW(lib->loadAll(), LibraryError);
}

TEST(Library, AClipMadeToRestStaysOnItsFirstFrameUntilPlayed) {
    Library lib;
    lib.addDocument(
        R"({"symbols": {"Spin": {"frames": 4}, "Wheel": {"frames": 4, "autoplay": false}}})",
        "t.json");
    auto spin = lib.buildClip("Spin"), wheel = lib.buildClip("Wheel");
    wheel->runPendingScripts(); // as when it is placed
    EXPECT_TRUE(spin->isPlaying());
    EXPECT_FALSE(wheel->isPlaying());
    // Resting must hold through an advance, leaving the clip on frame 1. After play() the next
    // advance reaches frame 2, so "autoplay": false affects the start and doesn't lock the clip.
    wheel->advance();
    EXPECT_EQ(wheel->currentFrame(), 1);
    wheel->play();
    wheel->advance();
    EXPECT_EQ(wheel->currentFrame(), 2);
}
