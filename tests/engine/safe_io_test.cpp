#include "engine/core/safe_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(SafeIo, ReadsOnlyRegularFilesWithinTheLimit) {
    fs::path dir = fs::temp_directory_path() / ("safe_io_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    { std::ofstream(dir / "ten") << "0123456789"; }
    ::mkfifo((dir / "fifo").c_str(), 0600);
    struct Case {
        std::string path;
        size_t limit;
        bool ok;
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

TEST(SafeIo, PrintableEscapesControlBytesAndCutsLongText) {
    EXPECT_EQ(eng::printable("plain words"), "plain words");
    EXPECT_EQ(eng::printable("a\x1b[2Jb\n"), "a\\x1b[2Jb\\x0a");
    EXPECT_EQ(eng::printable("caf\xc3\xa9 \xff"), "caf\xc3\xa9 \\xff");
    EXPECT_EQ(eng::printable(std::string(1000, 'x'), 4), "xxxx... (996 more bytes)");
}

TEST(SafeIo, OnlyHttpAndHttpsAddressesAreWebAddresses) {
    for (const char* ok :
         {"http://a.example/x", "HTTPS://a.example", "https://a.example:8080/p?q=1"})
        EXPECT_TRUE(eng::isWebUrl(ok)) << ok;
    for (const char* bad : {"", "http://", "https:///etc/passwd", "file:///etc/passwd",
                            "javascript:alert(1)", "ftp://a.example", "http://a b",
                            "http://a.example/\n", "mailto:x@a.example", " http://a.example"})
        EXPECT_FALSE(eng::isWebUrl(bad)) << bad;
}

} // namespace
