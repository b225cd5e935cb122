// The library's index against the files it was written from: a file that matches its entry
// takes its outline from the index, a file edited since (or an index that cannot be read) is
// outlined as it is read, so that each check of the load still finds its fault; an index that
// matches a file's mark but not its text is caught once the file is parsed.
#include "engine/core/assets.h"
#include "engine/core/library_index.h"
#include "engine/core/library_limits.h"
#include "engine/core/library_mark.h"
#include "support/library_outcome.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <unistd.h>

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A library folder of its own, removed at the end.
struct Folder {
    fs::path dir;
    explicit Folder(const std::string& label)
        : dir(fs::temp_directory_path() /
              ("lib-index-" + std::to_string(::getpid()) + "-" + label)) {
        fs::remove_all(dir);
        fs::create_directories(dir / "library");
    }
    ~Folder() { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / "library" / name) << text;
    }
};

// The root clip places Door, which waits in room.json.
const std::string kRoot =
    R"({"root": "Main", "symbols": {"Main": {"layers": [[{"symbol": "Door"}]]}}})";
const std::string kShape = R"({"shape": [{"rect": [0, 0, 5, 5], "fill": "#000000"}]})";

// room.json with Door placing `placed`.
std::string roomPlacing(const std::string& placed) {
    return R"({"symbols": {"Door": {"layers": [[{"symbol": ")" + placed + R"("}]]}, "Knob": )" +
           kShape + "}}";
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

using Edit = std::function<std::string(const std::string&)>;
const Edit kAsWritten = [](const std::string& s) { return s; };

// What the loader met: Fails::AtLoad when Library::load refused, WhenParsed when only parsing
// every file or building every symbol did.
struct IndexCase {
    const char* label;
    std::string indexedRoom; // room.json when the index was written
    std::string room;        // room.json at load
    Edit index;              // the index at load, from the one written
    Fails fails;
    std::vector<std::string> says;
};

void PrintTo(const IndexCase& c, std::ostream* os) {
    *os << c.label;
}

class IndexAgainstFiles : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexAgainstFiles, EveryCheckStillFindsItsFault) {
    const IndexCase& c = GetParam();
    Folder f(c.label);
    f.write("root.json", kRoot);
    f.write("room.json", c.indexedRoom);
    const std::string index = writeLibraryIndex((f.dir / "library").string());
    ASSERT_NE(index.find("file\troom.json\t"), std::string::npos) << index;
    f.write(kLibraryIndexFile, c.index(index));
    f.write("room.json", c.room);
    std::string message;
    bool loaded = false;
    try {
        auto lib = Library::load(f.dir.string());
        loaded = true;
        lib->loadAll();
        for (auto& [name, def] : lib->symbols())
            lib->build(name);
    } catch (const LibraryError& e) {
        message = e.what();
    }
    expectOutcome(c.fails, loaded, message, c.says);
}

// An index that says Door places nothing (its line of what Door places dropped): it hides a
// fault of room.json only while it is believed.
const Edit kHidesThePlacement = [](const std::string& s) {
    return replaced(s, "p\tDoor\tNowhere\n", "");
};

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexAgainstFiles,
    ::testing::Values(
        IndexCase{
            "matching", roomPlacing("Knob"), roomPlacing("Knob"), kAsWritten, Fails::Never, {}},
        // Files edited after the index was written are outlined again.
        IndexCase{"editedToPlaceWhatIsNotDefined",
                  roomPlacing("Knob"),
                  roomPlacing("Nowhere"),
                  kAsWritten,
                  Fails::AtLoad,
                  {"room.json", "symbol Door places \"Nowhere\", which no file of the library"}},
        IndexCase{"editedInPlaceToTheSameSize",
                  roomPlacing("Knob"),
                  roomPlacing("Nowh"),
                  kAsWritten,
                  Fails::AtLoad,
                  {"room.json", "places \"Nowh\""}},
        IndexCase{"editedToPlaceItself",
                  roomPlacing("Knob"),
                  roomPlacing("Door"),
                  kAsWritten,
                  Fails::AtLoad,
                  {"room.json", "places itself (Door > Door)"}},
        IndexCase{"editedToDefineTheRootsSymbol",
                  roomPlacing("Knob"),
                  replaced(roomPlacing("Knob"), "\"Knob\": ", "\"Main\": "),
                  kAsWritten,
                  Fails::AtLoad,
                  {"defined twice"}},
        // An index that matches the file's mark but not its text is believed at load and
        // caught when the file is parsed.
        IndexCase{"lyingAboutWhatASymbolPlaces",
                  roomPlacing("Nowhere"),
                  roomPlacing("Nowhere"),
                  kHidesThePlacement,
                  Fails::WhenParsed,
                  {"room.json", "is not what library.index says of it"}},
        IndexCase{
            "lyingAboutWhatTheFileDefines",
            roomPlacing("Knob"),
            roomPlacing("Knob"),
            [](const std::string& s) { return replaced(s, "d\tDoor\n", "d\tDoor\nd\tGhost\n"); },
            Fails::WhenParsed,
            {"room.json", "is not what library.index says of it"}},
        // An index that cannot be read is none: the lie is not believed, the file is outlined.
        IndexCase{"lyingWithAnotherHeader",
                  roomPlacing("Nowhere"),
                  roomPlacing("Nowhere"),
                  [](const std::string& s) {
                      return replaced(kHidesThePlacement(s), "index 1", "index 2");
                  },
                  Fails::AtLoad,
                  {"places \"Nowhere\""}},
        IndexCase{"lyingAndCutShort",
                  roomPlacing("Nowhere"),
                  roomPlacing("Nowhere"),
                  [](const std::string& s) {
                      std::string t = kHidesThePlacement(s);
                      return t.substr(0, t.size() - 1);
                  },
                  Fails::AtLoad,
                  {"places \"Nowhere\""}},
        IndexCase{"lyingWithAnUnknownLine",
                  roomPlacing("Nowhere"),
                  roomPlacing("Nowhere"),
                  [](const std::string& s) { return kHidesThePlacement(s) + "x\tDoor\n"; },
                  Fails::AtLoad,
                  {"places \"Nowhere\""}},
        IndexCase{"lyingWithASizeThatIsNoNumber",
                  roomPlacing("Nowhere"),
                  roomPlacing("Nowhere"),
                  [](const std::string& s) {
                      return replaced(kHidesThePlacement(s), "file\troom.json\t",
                                      "file\troom.json\t+");
                  },
                  Fails::AtLoad,
                  {"places \"Nowhere\""}},
        IndexCase{"lyingWithTheFileTwice",
                  roomPlacing("Nowhere"),
                  roomPlacing("Nowhere"),
                  [](const std::string& s) {
                      std::string t = kHidesThePlacement(s);
                      size_t at = t.find("file\troom.json");
                      return t + t.substr(at, t.find('\n', at) + 1 - at);
                  },
                  Fails::AtLoad,
                  {"places \"Nowhere\""}},
        // Entries of files that are not there are of no account.
        IndexCase{"namingAFileThatIsNotThere",
                  roomPlacing("Knob"),
                  roomPlacing("Knob"),
                  [](const std::string& s) {
                      return s + "file\tgone.json\t10\t0123456789abcdef\nd\tGone\n";
                  },
                  Fails::Never,
                  {}}),
    [](const auto& info) { return std::string(info.param.label); });

// A file whose outline the index gave is read again when it is parsed: changed on disk since
// the load, it is outlined again and must still say what the checks at load took from the
// index; removed, it cannot be read.
// How room.json changes once the library has loaded: written over in place (the same file, as
// an editor that truncates and writes does), replaced by another file renamed over its name (as
// a package upgrade does), or removed.
enum class Change { InPlace, RenamedOver, Removed };

// A file the index outlined is held open from the load: a file renamed over its name or its
// name removed leaves the game as it loaded (Door still places Knob), and only the same file
// written over with another outline is caught, once parsed.
TEST(LibraryIndex, AFileChangedAfterTheLoadIsCheckedWhenParsed) {
    struct Case {
        const char* label;
        Change change;
        std::string room; // what room.json becomes (unused when removed)
        Fails fails;
        std::vector<std::string> says;
        const char* doorPlaces; // when it goes on
    } cases[] = {
        {"unchanged", Change::InPlace, roomPlacing("Knob"), Fails::Never, {}, "Knob"},
        {"otherArtSameOutline",
         Change::InPlace,
         replaced(roomPlacing("Knob"), "5, 5", "7, 7"),
         Fails::Never,
         {},
         "Knob"},
        {"nowPlacesWhatIsNotDefined",
         Change::InPlace,
         roomPlacing("Nowhere"),
         Fails::WhenParsed,
         {"room.json", "is not what library.index says of it"},
         ""},
        {"nowDefinesAnother",
         Change::InPlace,
         replaced(roomPlacing("Knob"), "\"Knob\": ", "\"Knob2\": "),
         Fails::WhenParsed,
         {"room.json", "is not what library.index says of it"},
         ""},
        {"cutShort",
         Change::InPlace,
         roomPlacing("Knob").substr(0, 30),
         Fails::WhenParsed,
         {"room.json", "is not what library.index says of it"},
         ""},
        {"renamedOverPlacingWhatIsNotDefined",
         Change::RenamedOver,
         roomPlacing("Nowhere"),
         Fails::Never,
         {},
         "Knob"},
        {"renamedOverDefiningAnother",
         Change::RenamedOver,
         replaced(roomPlacing("Knob"), "\"Knob\": ", "\"Knob2\": "),
         Fails::Never,
         {},
         "Knob"},
        {"renamedOverNotJson", Change::RenamedOver, "not json", Fails::Never, {}, "Knob"},
        {"removed", Change::Removed, "", Fails::Never, {}, "Knob"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        Folder f(std::string("changed-") + c.label);
        f.write("root.json", kRoot);
        f.write("room.json", roomPlacing("Knob"));
        f.write(kLibraryIndexFile, writeLibraryIndex((f.dir / "library").string()));
        const fs::path room = f.dir / "library" / "room.json";
        std::string message;
        bool loaded = false;
        std::string doorPlaces;
        try {
            auto lib = Library::load(f.dir.string());
            loaded = true;
            switch (c.change) {
            case Change::InPlace:
                f.write("room.json", c.room);
                break;
            case Change::RenamedOver:
                f.write("room.json.new", c.room);
                fs::rename(f.dir / "library" / "room.json.new", room);
                break;
            case Change::Removed:
                fs::remove(room);
                break;
            }
            lib->loadAll();
            for (auto& [name, def] : lib->symbols())
                lib->build(name);
            const SymbolDef* door = lib->find("Door");
            ASSERT_NE(door, nullptr);
            doorPlaces = door->layers.at(0).spans.at(0).symbol;
            EXPECT_NE(lib->find("Knob"), nullptr);
        } catch (const LibraryError& e) {
            message = e.what();
        }
        expectOutcome(c.fails, loaded, message, c.says);
        if (c.fails == Fails::Never) {
            EXPECT_EQ(doorPlaces, c.doorPlaces);
        }
    }
}

// The files the index outlines are held open only up to a bound, and each is closed once
// parsed or when the library goes; those beyond the bound keep their text, and every one of
// them, renamed over after the load, still loads as it was.
TEST(LibraryIndex, HoldsFilesOpenWithinABoundAndClosesThem) {
    auto openFiles = [] {
        size_t n = 0;
        for ([[maybe_unused]] auto& e : fs::directory_iterator("/proc/self/fd"))
            ++n;
        return n;
    };
    const size_t files = limits::kHeldFiles + 20;
    Folder f("held");
    std::string places;
    auto symbol = [](size_t i) { return "S" + std::to_string(i); };
    for (size_t i = 0; i < files; ++i) {
        places += std::string(i ? ", " : "") + R"([{"symbol": ")" + symbol(i) + R"("}])";
        f.write("part" + std::to_string(i) + ".json",
                R"({"symbols": {")" + symbol(i) + R"(": )" + kShape + "}}");
    }
    f.write("root.json", R"({"root": "Main", "symbols": {"Main": {"layers": [)" + places + "]}}}");
    f.write(kLibraryIndexFile, writeLibraryIndex((f.dir / "library").string()));

    const size_t before = openFiles();
    auto dropped = Library::load(f.dir.string());
    EXPECT_GT(openFiles(), before);
    dropped.reset();
    EXPECT_EQ(openFiles(), before) << "the library's files are closed with it";

    auto lib = Library::load(f.dir.string());
    const size_t whileWaiting = openFiles();
    EXPECT_GT(whileWaiting, before);
    EXPECT_LE(whileWaiting, before + limits::kHeldFiles);
    for (size_t i = 0; i < files; ++i) {
        const std::string name = "part" + std::to_string(i) + ".json";
        f.write(name + ".new", R"({"symbols": {"Other": )" + kShape + "}}");
        fs::rename(f.dir / "library" / (name + ".new"), f.dir / "library" / name);
    }
    ASSERT_NE(lib->find(symbol(0)), nullptr);
    EXPECT_EQ(openFiles(), whileWaiting - 1) << "a parsed file is closed";
    lib->loadAll();
    EXPECT_EQ(openFiles(), before);
    for (size_t i = 0; i < files; ++i)
        EXPECT_NE(lib->find(symbol(i)), nullptr) << symbol(i);
    EXPECT_EQ(lib->find("Other"), nullptr);
}

TEST(LibraryIndex, TheAssetsIndexIsWhatItsToolWrites) {
    const fs::path library = fs::path(ASSETS_DIR) / "library";
    EXPECT_EQ(readAll(library / kLibraryIndexFile), writeLibraryIndex(library.string()))
        << "run make_library_index again";
}

// Any one bit changed, anywhere, in bytes of each length the mark takes in its own way (the
// four lanes of 32 bytes, words of eight, a word of four, single bytes), changes the mark.
TEST(LibraryMark, ChangesWithAnyBitOfTheBytes) {
    for (size_t length : {1, 3, 4, 7, 8, 12, 31, 32, 33, 45, 64, 100}) {
        std::string bytes;
        for (size_t i = 0; i < length; ++i)
            bytes += char('a' + i % 26);
        const uint64_t mark = markOf(bytes);
        for (size_t at = 0; at < length; ++at)
            for (int bit : {0, 7}) {
                std::string changed = bytes;
                changed[at] = char(changed[at] ^ (1 << bit));
                EXPECT_NE(markOf(changed), mark)
                    << length << " bytes, byte " << at << " bit " << bit;
            }
        EXPECT_NE(markOf(bytes + '\0'), mark) << length << " bytes and a zero";
    }
}

// The library's mark tells apart libraries that differ in one byte, a file's name, or where
// bytes fall between two files.
TEST(LibraryMark, TellsLibrariesApart) {
    const std::string room = roomPlacing("Knob");
    struct Variant {
        const char* label;
        std::vector<std::pair<std::string, std::string>> files; // besides root.json
    };
    const Variant variants[] = {
        {"asIs", {{"room.json", room}, {"zz.json", R"({"symbols": {}})"}}},
        {"oneByte",
         {{"room.json", replaced(room, "5, 5", "5, 6")}, {"zz.json", R"({"symbols": {}})"}}},
        {"fileName", {{"rooms.json", room}, {"zz.json", R"({"symbols": {}})"}}},
        {"bytesMoved", {{"room.json", room + " "}, {"zz.json", R"({"symbols": {}} )"}}},
    };
    std::map<std::string, std::string> marks; // mark -> variant
    for (const Variant& v : variants) {
        Folder f(std::string("mark-") + v.label);
        f.write("root.json", kRoot);
        for (auto& [name, text] : v.files)
            f.write(name, text);
        const std::string mark = Library::load(f.dir.string())->contentMark();
        EXPECT_EQ(mark.size(), 16u) << v.label;
        auto [it, added] = marks.emplace(mark, v.label);
        EXPECT_TRUE(added) << v.label << " has the mark of " << it->second;
        Folder again(std::string("mark-again-") + v.label);
        again.write("root.json", kRoot);
        for (auto& [name, text] : v.files)
            again.write(name, text);
        EXPECT_EQ(Library::load(again.dir.string())->contentMark(), mark) << v.label;
    }
}

} // namespace
