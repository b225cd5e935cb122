// The game's sounds: the committed WAV files are exactly what tools/make_sounds writes, the
// library lists exactly those files, and every file is a clean, short, unclipped sound (the
// music a seamless loop).
#include "engine/platform/audio.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kCommitted = fs::path(SOURCE_DIR) / "assets" / "sounds";
const std::string kTool = std::string(TOOLS_DIR) + "/make_sounds";

// A file that cannot be opened reads as an empty string, so callers see a difference in content
// and not an error.
std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Looks at the folder itself and not below it; other extensions are ignored. The set makes two
// folders comparable whatever order the listing gives.
std::set<std::string> wavNames(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".wav") out.insert(e.path().filename().string());
    return out;
}

// std::system returns a wait status, not an exit code, so it has to be unpacked; -1 stands for a
// command that did not exit normally, such as one ended by a signal.
int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A 16-bit mono PCM WAV as the tool writes it: the 44-byte header, then the samples.
struct Wav {
    // The zeros double as the sign of a rejected file: parse returns them untouched, and the
    // format check then fails.
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    std::vector<int16_t> samples;
};

Wav parse(const std::string& b) {
    // Values are little-endian: bytes 22 56 give 0x5622, which is 22050. The cast to uint8_t keeps
    // a byte of 0x80 or more from being sign-extended where char is signed.
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    Wav w;
    // compare returns nonzero on a difference. Both stored sizes must match the real one: with
    // 2205 samples the file has 4454 bytes, so offset 4 holds 4446 and offset 40 holds 4410. The
    // size test comes first because the others read at fixed offsets.
    if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 8, "WAVEfmt ") ||
        b.compare(36, 4, "data") || u32(4) != b.size() - 8 || u32(40) != b.size() - 44)
        return w;
    w.format = u16(20);
    w.channels = u16(22);
    w.rate = u32(24);
    w.bits = u16(34);
    for (size_t i = 44; i + 1 < b.size(); i += 2)
        w.samples.push_back(int16_t(u16(i)));
    return w;
}

// Runs the tool once for the whole suite, into a temporary folder that the tests share and only
// read.
class SoundAssets : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X characters.
        char tmpl[] = "/tmp/make-sounds-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        generated_ = tmpl;
        ASSERT_TRUE(fs::exists(kTool)) << kTool << " is missing: build the make_sounds target";
        // The quotes keep paths with spaces as single arguments in the shell.
        ASSERT_EQ(run("\"" + kTool + "\" \"" + generated_.string() + "\""), 0);
    }
    static void TearDownTestSuite() { fs::remove_all(generated_); }
    static fs::path generated_;
};
fs::path SoundAssets::generated_;

TEST_F(SoundAssets, TheCommittedFilesAreExactlyTheToolsOutput) {
    const auto made = wavNames(generated_);
    // Without this, two empty folders would compare equal and the test would pass with nothing
    // checked.
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(wavNames(kCommitted), made) << "regenerate with: make_sounds assets/sounds";
    for (const auto& name : made) {
        const std::string fresh = readAll(generated_ / name);
        const std::string kept = readAll(kCommitted / name);
        if (fresh == kept) continue;
        // The form with both ends stops at the shorter text, so a file that was merely cut off is
        // reported at the byte where it ends.
        const auto diff = std::mismatch(fresh.begin(), fresh.end(), kept.begin(), kept.end());
        ADD_FAILURE() << name << " differs from the tool's output at byte "
                      << (diff.first - fresh.begin()) << " (sizes " << fresh.size() << " and "
                      << kept.size() << ")";
    }
}

TEST_F(SoundAssets, TheLibraryListsEverySoundIdWithItsFile) {
    const auto doc =
        nlohmann::json::parse(readAll(fs::path(SOURCE_DIR) / "assets" / "library" / "sounds.json"));
    ASSERT_TRUE(doc.at("symbols").is_object());
    EXPECT_TRUE(doc.at("symbols").empty());
    const auto& sounds = doc.at("sounds");
    std::set<std::string> ids, files;
    for (const auto& [id, path] : sounds.items()) {
        ids.insert(id);
        // The file name follows from the id, with spaces as underscores: "puzzle fix" must map to
        // sounds/puzzle_fix.wav.
        std::string file = id;
        std::replace(file.begin(), file.end(), ' ', '_');
        EXPECT_EQ(path.get<std::string>(), "sounds/" + file + ".wav") << id;
        files.insert(fs::path(path.get<std::string>()).filename().string());
    }
    const std::set<std::string> game = {"bg",   "Arrowsnd", "butsound", "collect",    "fix",
                                        "door", "move",     "key",      "puzzle fix", "con"};
    EXPECT_EQ(ids, game);
    // Equality works both ways: no listed sound lacks its file, and no committed WAV goes
    // unlisted.
    EXPECT_EQ(files, wavNames(kCommitted));
}

TEST_F(SoundAssets, EachIsCleanShortAndUnclipped) {
    std::map<std::string, std::string> files;
    for (const auto& name : wavNames(kCommitted))
        files[name] = name;
    const auto durations = eng::soundDurationsMs(kCommitted.string(), files);
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        const Wav w = parse(readAll(kCommitted / file));
        ASSERT_EQ(w.format, 1);
        ASSERT_EQ(w.channels, 1);
        ASSERT_EQ(w.bits, 16);
        ASSERT_EQ(w.rate, 22050u);
        ASSERT_GT(w.samples.size(), 1u);
        const double seconds = double(w.samples.size()) / w.rate;
        ASSERT_TRUE(durations.count(name));
        // One sample lasts about 0.045 ms at 22050 Hz, so this tolerance catches a duration that
        // is off by a single sample.
        EXPECT_NEAR(durations.at(name), seconds * 1000, 0.01);

        int peak = 0;
        // Widened to int before abs, since the magnitude of -32768 does not fit in 16 bits.
        for (int16_t s : w.samples)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_GT(peak, 8000) << "hardly audible";
        const int first = w.samples.front(), last = w.samples.back();
        if (name == "bg.wav") {
            EXPECT_GE(seconds, 16);
            EXPECT_LE(seconds, 24);
            EXPECT_LT(fs::file_size(kCommitted / file), 1200000u);
            // Looping, the last sample runs into the first: that step must be no steeper than
            // the music's steps around it, or the join clicks.
            const size_t n = w.samples.size();
            // Holds the steepest of the 31 steps at each end of the music. If that is 300, the
            // step across the join may be up to 600.
            int around = 0;
            for (size_t i = 1; i < 32; ++i)
                around = std::max({around, std::abs(w.samples[i] - w.samples[i - 1]),
                                   std::abs(w.samples[n - i] - w.samples[n - i - 1])});
            EXPECT_LE(std::abs(last - first), 2 * around) << "a click where the loop joins";
        } else {
            EXPECT_GE(seconds, 0.1);
            EXPECT_LE(seconds, 1.5);
            // Faded at both ends: no click when it starts or stops.
            EXPECT_LE(std::abs(first), 64);
            EXPECT_LE(std::abs(last), 64);
        }
    }
}

TEST(MakeSoundsTool, FailsWhenItCannotWrite) {
    ASSERT_TRUE(fs::exists(kTool)) << kTool << " is missing: build the make_sounds target";
    // The exit codes tell the two failures apart: 1 for a folder that cannot be written, 2 for a
    // call without a folder. The error output is discarded to keep the test log quiet.
    EXPECT_EQ(run("\"" + kTool + "\" /nonexistent/folder 2>/dev/null"), 1);
    EXPECT_EQ(run("\"" + kTool + "\" 2>/dev/null"), 2);
}

} // namespace
