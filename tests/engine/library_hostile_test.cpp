// Hostile library files: each is refused with one line that names the file, the symbol and the
// field at fault, or loads as it should; none crashes, hangs or reads without end.
#include "engine/core/assets.h"
#include "support/case_name.h"
#include "support/library_outcome.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace eng;
namespace fs = std::filesystem;

namespace {

using cases::PrintTo; // rows print as their names

// Writes one file of the library folder.
using Writer = std::function<void(const fs::path& library)>;

// The lambda copies name and text, because a Writer is kept in a case row and runs long after the
// arguments are gone. The temporary stream closes at the end of the statement, so the whole text
// is on disk before the next writer or the loader runs.
Writer file(std::string name, std::string text) {
    return [=](const fs::path& library) { std::ofstream(library / name) << text; };
}

// A root file whose root clip places `inner` (the symbols of its "symbols" object besides Main).
Writer rootPlacing(std::string inner, std::string symbols = "") {
    // The comma is added only when there are more symbols, since JSON allows none before a closing
    // brace. With symbols left empty, `inner` has to be defined by another file of the case, or
    // the placement names a missing symbol.
    return file("root.json", R"({"root": "Main", "symbols": {"Main": {"layers": [[{"symbol": ")" +
                                 inner + R"("}]]})" + (symbols.empty() ? "" : ", ") + symbols +
                                 "}}");
}

// The root clip with one span holding `span` (extra fields of the span) placing a shape.
Writer rootSpan(std::string span) {
    // The fixed text ends in a comma after the shape, so `span` must hold at least one field,
    // written without braces: "x": 5 gives {"shape": [...], "x": 5}. The three frames leave room
    // for keys, such as the one at frame 2 in hugeRotationInAKey.
    return file(
        "root.json",
        R"({"root": "Main", "symbols": {"Main": {"frames": 3, "layers": [[{"shape": [{"rect": [0, 0, 5, 5], "fill": "#000000"}], )" +
            span + "}]]}}}");
}

// A root clip and one more symbol `def` named Art that it places.
Writer rootWith(std::string def) {
    // `def` is the whole definition with its own braces. It is pasted in unchecked, which lets a
    // row put any fault it likes inside Art while the rest of the file stays valid.
    return rootPlacing("Art", R"("Art": )" + def);
}

// The layers of a clip that places `symbol` `times` times, one layer each, as a "layers" field.
std::string placing(const std::string& symbol, int times) {
    // placing("Leaf", 2) returns "layers": [[{"symbol": "Leaf"}],[{"symbol": "Leaf"}]]. There are
    // no braces around it, so the caller can set it inside a symbol's definition. The separate
    // layers let all the copies stand side by side from the first frame instead of following each
    // other in one layer.
    std::string s = R"("layers": [)";
    for (int i = 0; i < times; ++i)
        s += std::string(i ? "," : "") + R"([{"symbol": ")" + symbol + "\"}]";
    return s + "]";
}

// Symbols C0 > C1 > ... > C<n> each placing the next (`times` times), as the entries of a
// "symbols" object.
std::string chain(int n, int times = 1) {
    // Builds n + 1 symbols, because C<n> ends the chain as an empty clip of one frame. With
    // `times` at 2 the objects double at each step: a symbol with k symbols from itself to the end
    // builds 2^k - 1 of them. In a chain of 30, C14 to C30 are 17 symbols and make 131071, past
    // the bound of 100000, while C15 makes 65535 and passes. That is why the rows expect C14 to be
    // named, and C4 in a chain of 20.
    std::string s;
    auto name = [](int i) { return std::string("C").append(std::to_string(i)); };
    // Each entry can end in a comma because the C<n> entry always follows the loop, even when n is
    // 0.
    for (int i = 0; i < n; ++i)
        s += '"' + name(i) + "\": {" + placing(name(i + 1), times) + "},";
    return s + "\"C" + std::to_string(n) + R"(": {"frames": 1})";
}

// The root clip placing `first` of a chain of `n` symbols, in the root's file or in a file of
// its own (written only when the case runs: long chains are large).
Writer chainFrom(std::string first, int n, bool ownFile = false, int times = 1) {
    // `first` sets how deep the root goes. From C1 in a chain of 64, Main reaches C64 through 64
    // placements, and the unplaced C0 also has 64 below it, so both sit exactly on the limit. In a
    // chain of 65, C0 has 65 below it and is refused.
    return [=](const fs::path& library) {
        // The chain text is built inside the lambda, not when the row is made. The inner Writer is
        // called at once with the same folder.
        if (!ownFile) return rootPlacing(first, chain(n, times))(library);
        rootPlacing(first)(library);
        // This file has symbols but no "root", so the placement in root.json has to be resolved
        // across files.
        file("chain.json", "{\"symbols\": {" + chain(n, times) + "}}")(library);
    };
}

// The root clip placing Wide, which places Leaf (a shape) `times` times.
Writer fanOut(int times) {
    // Counts for the bound: Wide is one object plus `times` leaves, and Main adds one more. With
    // 99998 leaves Main builds 100000 and loads; with 99999 it builds 100001 and is refused, while
    // Wide alone, at exactly 100000, still passes. The refusal therefore names Main.
    return [=](const fs::path& library) {
        rootPlacing("Wide",
                    "\"Wide\": {" + placing("Leaf", times) +
                        R"(}, "Leaf": {"shape": [{"rect": [0, 0, 5, 5], "fill": "#000000"}]})")(
            library);
    };
}

// In a file that waits to be parsed: Wide places Art `times` times, and Art holds `spans`
// spans of its own shapes.
Writer ownArtFanOut(int times, int spans) {
    // Here most of the objects come from shapes written directly in spans, not from placed
    // symbols, so a count of placements alone would miss them. With 400 and 400, Art builds 1 +
    // 400 = 401 objects and Wide builds 1 + 400 * 401 = 160401.
    return [=](const fs::path& library) {
        rootPlacing("Wide")(library);
        std::string art = R"("Art": {"layers": [)";
        for (int i = 0; i < spans; ++i)
            art += std::string(i ? "," : "") +
                   R"([{"shape": [{"rect": [0, 0, 5, 5], "fill": "#000000"}]}])";
        // `art` is left open by the loop above; the closing text ends its layers, Art itself, the
        // symbols object and the document, in that order.
        file("wide.json",
             "{\"symbols\": {\"Wide\": {" + placing("Art", times) + "}, " + art + "]}}}")(library);
    };
}

// Nothing ever writes to this pipe, so an ordinary blocking open for reading would wait forever. A
// loader that opens the file before looking at its type hangs the test instead of failing it.
Writer fifo(std::string name) {
    return [=](const fs::path& library) { ::mkfifo((library / name).c_str(), 0600); };
}

// The target comes first in create_symlink and the link second. The target is kept as given, so an
// absolute path such as /dev/zero points outside the library folder, and reading it would never
// reach an end.
Writer symlinkTo(std::string name, std::string target) {
    return [=](const fs::path& library) { fs::create_symlink(target, library / name); };
}

// A file larger than any library file may be (sparse: it takes no room on disk).
Writer huge(std::string name) {
    // The file starts with a valid document, so its size is the first thing wrong with it. The
    // stream is closed before the resize, which then extends the file with zero bytes to 16777217,
    // one byte past the 16777216 named in the expected message.
    return [=](const fs::path& library) {
        std::ofstream(library / name) << R"({"symbols": {}})";
        fs::resize_file(library / name, (size_t(16) << 20) + 1);
    };
}

// One library folder and what must come of it. The label becomes part of a folder name, so it has
// to be unique among the rows and hold no slash. The writers run in the order listed.
struct HostileCase {
    const char* label;
    std::vector<Writer> files;
    // When the fault must show. AtLoad rows are refused by Library::load itself and WhenParsed
    // rows only once a waiting file is parsed. Never rows must load, parse and build completely,
    // and leave `says` empty.
    Fails fails;
    std::vector<std::string> says; // parts of the message: file, symbol, field, problem
};

class HostileLibrary : public ::testing::TestWithParam<HostileCase> {};

// Writes the case's files into a fresh folder, then takes the library through load, full parsing
// and building, and keeps how far it got and the message of the error that stopped it. Only
// LibraryError is caught: an exception of another type fails the test, since a refusal has to come
// in that form.
TEST_P(HostileLibrary, IsRefusedInOneLineOrLoads) {
    const HostileCase& c = GetParam();
    // The process id keeps test processes running at the same time out of each other's folders,
    // and the label does the same for the rows within one process.
    fs::path dir =
        fs::temp_directory_path() / ("lib-hostile-" + std::to_string(::getpid()) + "-" + c.label);
    // Clears what a crashed or killed run with the same process id may have left. An old file
    // would otherwise be loaded as part of this case.
    fs::remove_all(dir);
    // Library::load is given `dir`, while the files go into its "library" subfolder, so the two
    // paths must not be swapped.
    fs::create_directories(dir / "library");
    for (auto& w : c.files)
        w(dir / "library");
    std::string message;
    bool loaded = false;
    try {
        auto lib = Library::load(dir.string());
        // Set between load and loadAll on purpose: an error from load leaves it false, and an
        // error from loadAll or build leaves it true. This is what tells an AtLoad failure from a
        // WhenParsed one, so moving the line would blur the two.
        loaded = true;
        // Forces the waiting files to be parsed. Without it a wrong field in a file whose symbols
        // are not needed yet could go unnoticed, as with Odd in room.json, which nothing places.
        lib->loadAll();
        // Legal art builds: every symbol, to its deepest placement.
        for (auto& [name, def] : lib->symbols())
            lib->build(name);
    } catch (const LibraryError& e) {
        message = e.what();
    }
    // Done before the outcome is judged, so a failing expectation leaves no folder behind. The
    // message was copied out of the exception, so it does not depend on the files.
    fs::remove_all(dir);
    expectOutcome(c.fails, loaded, message, c.says);
}

// A complete symbol definition, braces included, so it can follow a name and colon directly. The
// two rows with a shape as root share it, one in root.json and one in a file that waits.
const std::string kShape = R"({"shape": [{"rect": [0, 0, 5, 5], "fill": "#000000"}]})";

// Each row breaks one rule and keeps the rest of its files legal, so the message can only be about
// that rule. Faults in how symbols place each other are expected at load even in a waiting file,
// while a wrong field there may wait until parsing. Some numbers are chosen to slip past a
// careless check: 4294967297 is 2^32 + 1 and would become the legal frame 1 if cut to 32 bits, and
// two relative steps of 900000 are each allowed but end at 1800000, beyond 1000000. The Never rows
// sit on the bounds, so a check made too strict fails too.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileLibrary,
    ::testing::Values(
        // Placements that never end, or go too deep for the stack.
        HostileCase{"self",
                    {rootPlacing("A", R"("A": {"layers": [[{"symbol": "A"}]]})")},
                    Fails::AtLoad,
                    {"root.json", "symbol A", "places itself (A > A)"}},
        HostileCase{"cycleThroughAWaitingFile",
                    {rootPlacing("A", R"("A": {"layers": [[{"symbol": "B"}]]})"),
                     file("room.json", R"({"symbols": {"B": {"layers": [[{"symbol": "A"}]]}}})")},
                    Fails::AtLoad,
                    {"symbol A", "places itself (A > B > A)"}},
        HostileCase{"chainOf20000",
                    {chainFrom("C0", 20000)},
                    Fails::AtLoad,
                    {"root.json", "levels deep, more than 64"}},
        HostileCase{"chainOf20000InAWaitingFile",
                    {chainFrom("C0", 20000, true)},
                    Fails::AtLoad,
                    {"chain.json", "levels deep, more than 64"}},
        HostileCase{"chainOf64Levels", {chainFrom("C1", 64)}, Fails::Never, {}},
        // Placements that fan out: too many display objects for memory, however shallow.
        HostileCase{"doublingChainOf30",
                    {chainFrom("C0", 30, false, 2)},
                    Fails::AtLoad,
                    {"root.json", "symbol C14",
                     "builds 131071 display objects with what it places, more than 100000",
                     "(C14 > C15 > C16"}},
        HostileCase{"doublingChainOf30InAWaitingFile",
                    {chainFrom("C0", 30, true, 2)},
                    Fails::AtLoad,
                    {"chain.json", "symbol C14", "builds 131071 display objects"}},
        HostileCase{"doublingChainOf20",
                    {chainFrom("C0", 20, false, 2)},
                    Fails::AtLoad,
                    {"root.json", "symbol C4", "more than 100000"}},
        HostileCase{
            "wideFanOut",
            {rootPlacing("Top", "\"Top\": {" + placing("Wide", 400) + R"(}, "Wide": {)" +
                                    placing("Leaf", 400) + R"(}, "Leaf": {"frames": 1})")},
            Fails::AtLoad,
            {"root.json", "symbol Top", "builds 160401 display objects", "(Top > Wide > Leaf"}},
        HostileCase{"ownArtFanOutInAWaitingFile",
                    {ownArtFanOut(400, 400)},
                    Fails::AtLoad,
                    {"wide.json", "symbol Wide", "builds 160401 display objects"}},
        HostileCase{"fanOutAtTheBound", {fanOut(100000 - 2)}, Fails::Never, {}},
        HostileCase{"fanOutJustPastTheBound",
                    {fanOut(100000 - 1)},
                    Fails::AtLoad,
                    {"root.json", "symbol Main", "builds 100001 display objects"}},
        HostileCase{"chainOf65Levels",
                    {chainFrom("C0", 65)},
                    Fails::AtLoad,
                    {"root.json", "symbol C0", "65 levels deep, more than 64"}},
        // Fields of the wrong type.
        HostileCase{"mouseChildren",
                    {rootWith(R"({"mouseChildren": "yes"})")},
                    Fails::AtLoad,
                    {"root.json", "symbol Art", "\"mouseChildren\" must be true or false"}},
        HostileCase{"autoplay",
                    {rootWith(R"({"autoplay": 1})")},
                    Fails::AtLoad,
                    {"symbol Art", "\"autoplay\" must be true or false, not 1"}},
        HostileCase{"name",
                    {rootSpan(R"("name": 5)")},
                    Fails::AtLoad,
                    {"root.json", "symbol Main, layer 1, span 1", "\"name\" must be a string"}},
        HostileCase{"tween",
                    {rootSpan(R"("tween": "yes")")},
                    Fails::AtLoad,
                    {"symbol Main, layer 1, span 1", "\"tween\" must be true or false"}},
        HostileCase{
            "symbol",
            {file("root.json",
                  R"({"root": "Main", "symbols": {"Main": {"layers": [[{"symbol": 5}]]}}})")},
            Fails::AtLoad,
            {"symbol Main, layer 1, span 1", "\"symbol\" must be a string"}},
        HostileCase{
            "evenodd",
            {rootWith(
                R"({"shape": [{"rect": [0, 0, 5, 5], "fill": "#000000", "evenodd": "yes"}]})")},
            Fails::AtLoad,
            {"symbol Art", "\"evenodd\" must be true or false"}},
        HostileCase{"align",
                    {rootWith(R"({"text": "Hi", "align": 3})")},
                    Fails::AtLoad,
                    {"symbol Art", "\"align\" must be a string, not 3"}},
        HostileCase{"bold",
                    {rootWith(R"({"text": "Hi", "bold": null})")},
                    Fails::AtLoad,
                    {"symbol Art", "\"bold\" must be true or false, not a null"}},
        HostileCase{"keyFrame",
                    {rootSpan(R"("keys": [{"frame": "two"}])")},
                    Fails::AtLoad,
                    {"span 1, key 1", "\"frame\" must be a whole number"}},
        HostileCase{"numberTooLargeForJson",
                    {rootSpan(R"("x": 1e400)")},
                    Fails::AtLoad,
                    {"root.json", "malformed JSON", "number overflow"}},
        HostileCase{
            "numberTooLargeInAWaitingFile",
            {rootPlacing("Late"), file("room.json", R"({"symbols": {"Late": {"frames": 1e400}}})")},
            Fails::WhenParsed,
            {"room.json", "malformed JSON"}},
        HostileCase{"wrongTypeInAWaitingFile",
                    {rootPlacing("Late"),
                     file("room.json", R"({"symbols": {"Late": {"mouseEnabled": "no"}}})")},
                    Fails::WhenParsed,
                    {"room.json", "symbol Late", "\"mouseEnabled\" must be true or false"}},
        // Escapes: a text may carry them and its file still waits; a name or a key spelled
        // with one is read as the parser reads it, at load.
        HostileCase{
            "faultAfterAnEscapedTextInAWaitingFile",
            {rootPlacing("Late"), file("room.json", R"({"symbols": {"Late": {"layers": [[{"text": )"
                                                    R"({"text": "LOADING\u2026\n\"on\"\\"}}]]},)"
                                                    R"( "Odd": {"frames": "many"}}})")},
            Fails::WhenParsed,
            {"room.json", "symbol Odd", "\"frames\" must be a whole number"}},
        HostileCase{"escapedNameOfAMissingSymbolInAWaitingFile",
                    {rootPlacing("Late"),
                     file("room.json",
                          R"({"symbols": {"Late": {"layers": [[{"symbol": "Mi\u0073sing"}]]}}})")},
                    Fails::AtLoad,
                    {"room.json", "symbol Late", "Missing"}},
        HostileCase{"escapedKeyPlacingAMissingSymbolInAWaitingFile",
                    {rootPlacing("Late"),
                     file("room.json",
                          R"({"symbols": {"Late": {"layers": [[{"s\u0079mbol": "Missing"}]]}}})")},
                    Fails::AtLoad,
                    {"room.json", "symbol Late", "Missing"}},
        HostileCase{"escapedNamesAreCheckedInAWaitingFile",
                    {rootPlacing("Late"),
                     file("room.json", R"({"symbols": {"L\u0061te": {"layers": [[{"symbol": )"
                                       R"("\u004fdd"}]]}, "Odd": {"frames": 1}}})")},
                    Fails::Never,
                    {}},
        // The game starts from a clip.
        HostileCase{"rootIsAShape",
                    {file("root.json", R"({"root": "Main", "symbols": {"Main": )" + kShape + "}}")},
                    Fails::AtLoad,
                    {"root.json", "symbol Main", "must be a clip, not a shape"}},
        HostileCase{"rootIsAText",
                    {file("root.json", R"({"root": "Main", "symbols": {"Main": {"text": "Hi"}}})")},
                    Fails::AtLoad,
                    {"root.json", "must be a clip, not a text"}},
        HostileCase{"rootIsAShapeInAWaitingFile",
                    {file("root.json", R"({"root": "Main"})"),
                     file("shapes.json", "{\"symbols\": {\"Main\": " + kShape + "}}")},
                    Fails::AtLoad,
                    {"shapes.json", "must be a clip, not a shape"}},
        HostileCase{"rootInAWaitingFile",
                    {file("root.json", R"({"root": "Main"})"),
                     file("shapes.json", R"({"symbols": {"Main": {"frames": 2}}})")},
                    Fails::Never,
                    {}},
        // Numbers that would leave the art nowhere on screen.
        HostileCase{"nanInPathData",
                    {rootWith(R"({"shape": [{"d": "M nan 0 L 5 5", "fill": "#000000"}]})")},
                    Fails::AtLoad,
                    {"root.json", "symbol Art", "bad path data in \"d\": number expected"}},
        HostileCase{"infinityInPathData",
                    {rootWith(R"({"shape": [{"d": "M 0 0 L -inf 5", "fill": "#000000"}]})")},
                    Fails::AtLoad,
                    {"symbol Art", "bad path data in \"d\""}},
        HostileCase{"hugeNumberInPathData",
                    {rootWith(R"({"shape": [{"d": "M 0 0 L 1e308 5", "fill": "#000000"}]})")},
                    Fails::AtLoad,
                    {"symbol Art", "number beyond 1000000"}},
        HostileCase{"relativeStepsRunAway",
                    {rootWith(R"({"shape": [{"d": "m 900000 0 l 900000 0", "fill": "#000000"}]})")},
                    Fails::AtLoad,
                    {"symbol Art", "path runs beyond 1000000"}},
        HostileCase{"hugeRect",
                    {rootWith(R"({"shape": [{"rect": [0, 0, 1e308, 5], "fill": "#000000"}]})")},
                    Fails::AtLoad,
                    {"symbol Art", "\"rect\" must be an array of 4 to 5 numbers", "not 1e+308"}},
        HostileCase{
            "hugeGradient",
            {rootWith(
                R"({"shape": [{"rect": [0, 0, 5, 5], "fill": {"radial": [0, 0, 1e308], "stops": [[0, "#000000"], [1, "#ffffff"]]}}]})")},
            Fails::AtLoad,
            {"symbol Art", "\"radial\""}},
        HostileCase{
            "hugeScale",
            {rootSpan(R"("sx": 1e308)")},
            Fails::AtLoad,
            {"symbol Main, layer 1, span 1", "\"sx\" must be a number from -10000 to 10000"}},
        HostileCase{"hugeRotationInAKey",
                    {rootSpan(R"("keys": [{"frame": 2, "rot": -1e308}])")},
                    Fails::AtLoad,
                    {"span 1, key 1", "\"rot\""}},
        HostileCase{"alphaAboveOne",
                    {rootSpan(R"("alpha": 2)")},
                    Fails::AtLoad,
                    {"span 1", "\"alpha\" must be a number from 0 to 1"}},
        HostileCase{
            "stopAlpha",
            {rootWith(
                R"({"shape": [{"rect": [0, 0, 5, 5], "fill": {"linear": [0, 0, 5, 0], "stops": [[0, "#000000", -1], [1, "#ffffff"]]}}]})")},
            Fails::AtLoad,
            {"symbol Art", "a stop's alpha must be a number from 0 to 1"}},
        HostileCase{"textSize",
                    {rootWith(R"({"text": "Hi", "size": 1e308})")},
                    Fails::AtLoad,
                    {"symbol Art", "\"size\""}},
        // Frame counts.
        HostileCase{"framesBeyondAnInt",
                    {rootWith(R"({"frames": 3e9})")},
                    Fails::AtLoad,
                    {"root.json", "symbol Art",
                     "\"frames\" must be a whole number from 1 to 100000, not 3000000000"}},
        HostileCase{"framesInPart",
                    {rootWith(R"({"frames": 2.5})")},
                    Fails::AtLoad,
                    {"symbol Art", "\"frames\" must be a whole number"}},
        HostileCase{"labelBeyondAnInt",
                    {rootWith(R"({"frames": 2, "labels": {"end": 4294967297}})")},
                    Fails::AtLoad,
                    {"symbol Art", "label \"end\" must be a frame from 1 to 2"}},
        HostileCase{"spanBeyondAnInt",
                    {rootSpan(R"("to": 3e9)")},
                    Fails::AtLoad,
                    {"span 1", "\"to\" must be a whole number"}},
        // Art at the edges of the bounds still loads and builds.
        HostileCase{"legalExtremes",
                    {rootWith(R"({"frames": 100000, "labels": {"last": 100000}, "layers": [[
                        {"from": 1, "to": 100000, "tween": true, "name": "far",
                         "x": -1000000, "y": 1000000, "sx": -10000, "sy": 0, "rot": 100000,
                         "alpha": 0, "keys": [{"frame": 100000, "x": 1000000, "rot": -100000}],
                         "shape": [{"d": "M -1000000 0 L 1000000 0 a 1000000 1000000 0 1 1 -5 5 Z",
                                    "fill": "#000000", "width": 1000000, "evenodd": true}]}]]})")},
                    Fails::Never,
                    {}},
        HostileCase{
            "wholeNumbersWrittenWithAPoint", {rootWith(R"({"frames": 2.0})")}, Fails::Never, {}},
        // Names from the file are quoted escaped and cut.
        HostileCase{"nameWithControlBytes",
                    {rootWith("{\"layers\": [[{\"symbol\": \"\\u001b[2J" + std::string(300, 'x') +
                              "\"}]]}")},
                    Fails::AtLoad,
                    {"symbol Art", "\\x1b[2J", "more bytes)"}},
        // Documents whose spans belong to no symbol's name: a value where a name should be,
        // or spans in an array instead of the symbols object.
        HostileCase{"symbolWithoutAName",
                    {rootWith(R"({"frames": 1})"),
                     file("room.json", R"({"symbols": {: {"layers": [[{"symbol": "Art"}]]}}})")},
                    Fails::AtLoad,
                    {"room.json", "malformed JSON"}},
        HostileCase{"spansOfAnArray",
                    {rootWith(R"({"frames": 1})"),
                     file("room.json", R"([[{"layers": [[{"symbol": "Art", "shape": []}]]}]])")},
                    Fails::AtLoad,
                    {"room.json", "the document must be an object"}},
        // Files that are not plain, bounded files.
        HostileCase{"fifo",
                    {rootWith(R"({"frames": 1})"), fifo("pipe.json")},
                    Fails::AtLoad,
                    {"pipe.json", "is not a regular file"}},
        HostileCase{"symlinkToDevZero",
                    {rootWith(R"({"frames": 1})"), symlinkTo("zero.json", "/dev/zero")},
                    Fails::AtLoad,
                    {"zero.json", "is not a regular file"}},
        HostileCase{"hugeFile",
                    {rootWith(R"({"frames": 1})"), huge("big.json")},
                    Fails::AtLoad,
                    {"big.json", "is larger than 16777216 bytes"}}),
    cases::byName);

// A document added without the load's checks still cannot build itself without end.
TEST(HostileDocument, ASymbolPlacingItselfIsRefusedWhenBuilt) {
    // Library::load is left out here, so build has to stop the recursion by itself. Without a
    // guard of its own it would go on until the stack ran out.
    Library lib;
    // Must succeed: it stands outside the try blocks, so an error thrown here fails the test. The
    // second argument is the file name that the build message has to begin with.
    lib.addDocument(R"({"root": "Loop", "symbols": {"Loop": {"layers": [[{"symbol": "Loop"}]]}}})",
                    "loop.json");
    // FAIL records a failure and returns from the test; it throws nothing, so the catch below
    // cannot swallow it. It is reached only if build returns normally.
    try {
        lib.build("Loop");
        FAIL() << "built";
    } catch (const LibraryError& e) {
        EXPECT_NE(std::string(e.what()).find("loop.json: symbol Loop: built inside other symbols"),
                  std::string::npos)
            << e.what();
    }
    // The same library is checked again after the failed build, so that failure must leave the
    // document in place. Here the wording differs: build reports how deeply it was nested, while
    // validate follows the placements and names the loop itself.
    try {
        lib.validate();
        FAIL() << "validated";
    } catch (const LibraryError& e) {
        EXPECT_NE(std::string(e.what()).find("places itself (Loop > Loop)"), std::string::npos)
            << e.what();
    }
}

} // namespace
