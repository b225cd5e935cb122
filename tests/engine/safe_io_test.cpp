/*
 * Makes real files, reads them through the engine and checks the bytes or the refusal that comes
 * back, then feeds strings to the helpers that escape, check and mend text. Each test that writes
 * files does so in a folder of its own, named with the process id, and removes it at the end.
 * Tables of cases drive the file and UTF-8 tests. Two of the file tests pass one buffer to read
 * after read, so a result has to be compared before the next read reuses it.
 */
#include "engine/core/safe_io.h"
#include "engine/core/utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9. The other
// refusals are paths a plain read handles badly: /dev/zero never ends, and opening a FIFO for
// reading normally blocks until a writer comes, so a reader that lets either through may hang here
// instead of failing.
TEST(SafeIo, ReadsOnlyRegularFilesWithinTheLimit) {
    fs::path dir = fs::temp_directory_path() / ("safe_io_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    { std::ofstream(dir / "ten") << "0123456789"; }
    ::mkfifo((dir / "fifo").c_str(), 0600);
    struct Case {
        std::string path;
        size_t limit;
        bool ok;
        // Compared as a whole, so the reason must not contain the path; it is empty when the read
        // succeeds.
        std::string why;
    } cases[] = {
        {(dir / "ten").string(), 10, true, ""},
        {(dir / "ten").string(), 9, false, "is larger than 9 bytes"},
        {"/dev/zero", 1 << 20, false, "is not a regular file"},
        {(dir / "fifo").string(), 1 << 20, false, "is not a regular file"},
        {dir.string(), 1 << 20, false, "is not a regular file"},
        {(dir / "missing").string(), 10, false, "No such file or directory"},
    };
    for (auto& c : cases) {
        // Fresh for each case, so a reason left by one refusal cannot pass for the next one's.
        std::string why;
        auto text = eng::readRegularFile(c.path, c.limit, &why);
        EXPECT_EQ(text.has_value(), c.ok) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        if (c.ok) {
            EXPECT_EQ(*text, "0123456789");
        }
    }
    fs::remove_all(dir);
}

// One buffer read into file after file, larger and smaller in turn: each read gives that file's
// bytes and no more (nothing of a larger file read before), and a refused file leaves the next
// read whole.
TEST(SafeIo, ReadsFileAfterFileIntoOneBuffer) {
    fs::path dir = fs::temp_directory_path() / ("safe_io_into_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Gives n bytes that run through 23 characters from first and start again: bytes(3, 'A') is
    // "ABC", and bytes(5000, 'a') repeats a to w. Different starting characters make bytes left
    // over from another file show up in the comparison.
    auto bytes = [](size_t n, char first) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += char(first + i % 23);
        return s;
    };
    // The order of the rows matters. 5000 bytes come before 3 and then 0, so a buffer that is not
    // cut back would show old bytes; 9000 makes it grow again; the refused 20 bytes come just
    // before a file that exactly fills its limit of 10.
    struct Case {
        std::string text;
        size_t limit;
        std::string why; // empty: read
    } cases[] = {
        {bytes(5000, 'a'), 1 << 20, ""},
        {bytes(3, 'A'), 1 << 20, ""},
        {"", 1 << 20, ""},
        {bytes(9000, 'b'), 1 << 20, ""},
        {bytes(20, 'c'), 10, "is larger than 10 bytes"},
        {bytes(10, 'B'), 10, ""},
    };
    std::string buffer;
    int n = 0;
    for (auto& c : cases) {
        const fs::path file = dir / ("f" + std::to_string(n++));
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read.
        std::ofstream(file, std::ios::binary) << c.text;
        std::string why;
        auto read = eng::readRegularFileInto(file.string(), c.limit, &buffer, &why);
        EXPECT_EQ(why, c.why) << file;
        ASSERT_EQ(read.has_value(), c.why.empty()) << file;
        if (read) {
            EXPECT_EQ(*read, c.text) << file;
            // The result points into the buffer itself and is no copy, so it holds only until the
            // buffer is next changed.
            EXPECT_EQ(read->data(), buffer.data()) << file;
        }
    }
    fs::remove_all(dir);
}

// A file kept open as it was read reads, from its start and as many bytes as it had, what it
// held then, whatever is renamed over its name or whether the name is removed; only the same
// file written over reads otherwise. Its position does not matter, and a closed one reads
// nothing.
TEST(SafeIo, AKeptFileReadsAsItWasUnlessWrittenOver) {
    fs::path dir = fs::temp_directory_path() / ("safe_io_kept_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "f";
    const std::string first = "first text of the file";
    struct Case {
        const char* label;
        // Runs after the file has been read and while it is still held open.
        std::function<void()> change;
        std::string reads;
    } cases[] = {
        {"unchanged", [] {}, first},
        {"renamedOver",
         [&] {
             std::ofstream(dir / "new") << "another file";
             // Renaming gives the name to another file; the open one still refers to the old
             // contents, which live on until it is closed.
             fs::rename(dir / "new", file);
         },
         first},
        {"removed", [&] { fs::remove(file); }, first},
        {"writtenOverInPlace", [&] { std::ofstream(file) << "other text of the file"; },
         "other text of the file"},
        {"cutShortInPlace", [&] { std::ofstream(file) << "first"; }, "first"},
        {"grownInPlace", [&] { std::ofstream(file, std::ios::app) << " and more"; }, first},
    };
    std::string buffer;
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Puts the starting text back for each row: opening truncates what the last row changed,
        // or creates the file again after it was removed.
        std::ofstream(file) << first;
        eng::OpenFile kept;
        auto read = eng::readRegularFileInto(file.string(), 1 << 20, &buffer, &kept);
        ASSERT_TRUE(read.has_value());
        ASSERT_TRUE(kept.isOpen());
        // The length at the time of reading bounds the later reads. With 22 bytes, the grown file
        // still gives only the first 22, while the one cut to "first" gives its 5 bytes and no
        // error.
        const size_t size = read->size();
        c.change();
        std::string why;
        EXPECT_EQ(kept.readFromStart(size, &why), c.reads);
        EXPECT_EQ(why, "");
        EXPECT_EQ(kept.readFromStart(size, &why), c.reads) << "read again from its start";
        // Moving hands the open file over: the source must report itself closed, and the target
        // must still read the same bytes.
        eng::OpenFile moved = std::move(kept);
        EXPECT_FALSE(kept.isOpen());
        EXPECT_EQ(moved.readFromStart(size), c.reads);
        moved.close();
        EXPECT_EQ(moved.readFromStart(size, &why), std::nullopt);
        EXPECT_EQ(why, "is not open");
    }
    // A refused file hands nothing over.
    eng::OpenFile kept;
    EXPECT_FALSE(eng::readRegularFileInto("/dev/zero", 1 << 20, &buffer, &kept).has_value());
    EXPECT_FALSE(kept.isOpen());
    fs::remove_all(dir);
}

// Control bytes and bytes that are not valid UTF-8 become a backslash, an x and two lowercase hex
// digits, while a valid two-byte character stays as it is. The cut counts bytes: 1000 with a limit
// of 4 leaves 996 to report.
TEST(SafeIo, PrintableEscapesControlBytesAndCutsLongText) {
    EXPECT_EQ(eng::printable("plain words"), "plain words");
    EXPECT_EQ(eng::printable("a\x1b[2Jb\n"), "a\\x1b[2Jb\\x0a");
    EXPECT_EQ(eng::printable("caf\xc3\xa9 \xff"), "caf\xc3\xa9 \\xff");
    EXPECT_EQ(eng::printable(std::string(1000, 'x'), 4), "xxxx... (996 more bytes)");
}

TEST(SafeIo, OnlyHttpAndHttpsAddressesAreWebAddresses) {
    for (const char* ok : {"http://a.example/x", "HTTPS://a.example",
                           "https://a.example:8080/p?q=1", "https://a.example/caf\xC3\xA9"})
        EXPECT_TRUE(eng::isWebUrl(ok)) << ok;
    // Refused for an empty host, another scheme, a space or control character anywhere, or bytes
    // that are not UTF-8: a lone FF, an overlong slash, a surrogate, a character cut short.
    // Failures print through printable because some of these hold raw control bytes.
    for (const char* bad :
         {"", "http://", "https:///etc/passwd", "file:///etc/passwd", "javascript:alert(1)",
          "ftp://a.example", "http://a b", "http://a.example/\n", "mailto:x@a.example",
          " http://a.example", "https://a.example/\xFF", "https://a.example/\xC0\xAF",
          "https://a.example/\xED\xA0\x80", "https://a.example/caf\xC3"})
        EXPECT_FALSE(eng::isWebUrl(bad)) << eng::printable(bad);
}

// The bytes of a character that is not valid UTF-8 are each replaced by U+FFFD; valid text is
// kept as it is. Printable text shows the same bytes escaped.
TEST(SafeIo, Utf8IsCheckedAndMendedBytewise) {
    const std::string bad = "\xEF\xBF\xBD"; // U+FFFD
    // ByteFF splits its literal in two because b is a hex digit and would otherwise be taken into
    // the \xFF escape. The ReplacementCharacter row shows that U+FFFD already in the text counts
    // as valid, so finding it does not prove that something was mended.
    struct Case {
        const char* label;
        std::string text;
        std::string mended; // the text itself when it is valid
    } cases[] = {
        {"Empty", "", ""},
        {"Ascii", "plain words", "plain words"},
        {"TwoBytes", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"ThreeBytes", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"FourBytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"LastCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"LastBeforeSurrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"ReplacementCharacter", bad, bad},
        {"ByteFF",
         "a\xFF"
         "b",
         "a" + bad + "b"},
        {"StrayContinuation", "\x80x", bad + "x"},
        {"OverlongSlash", "\xC0\xAF", bad + bad},
        {"OverlongThree", "\xE0\x80\xAF", bad + bad + bad},
        {"OverlongFour", "\xF0\x80\x80\xAF", bad + bad + bad + bad},
        {"LoneHighSurrogate", "\xED\xA0\x80", bad + bad + bad},
        {"LoneLowSurrogate", "\xED\xBF\xBF", bad + bad + bad},
        {"BeyondU10FFFF", "\xF4\x90\x80\x80", bad + bad + bad + bad},
        {"LeadF5", "\xF5\x80\x80\x80", bad + bad + bad + bad},
        {"CutAtTheEnd", "caf\xC3", "caf" + bad},
        {"CutBeforeAscii",
         "\xE2\x82"
         "x",
         bad + bad + "x"},
        {"CutFourByte", "\xF0\x9F\x98", bad + bad + bad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Validity has no column of its own: a row is valid exactly when its mended text equals
        // its text.
        EXPECT_EQ(eng::isValidUtf8(c.text), c.mended == c.text);
        EXPECT_EQ(eng::repairUtf8(c.text), c.mended);
        EXPECT_TRUE(eng::isValidUtf8(eng::repairUtf8(c.text)));
        // Every invalid row must show at least one escape, and every valid row must come through
        // printable unchanged, so the two functions have to agree on which bytes are bad.
        if (c.mended != c.text) {
            EXPECT_NE(eng::printable(c.text).find("\\x"), std::string::npos)
                << eng::printable(c.text);
        } else {
            EXPECT_EQ(eng::printable(c.text), c.text);
        }
    }
}

} // namespace
